/*
 * Runs the instrument session on top of a UsbBackend. UsbOpen starts the backend and waits for the
 * attach callback to claim one device. Every transfer then runs under one mutex and with a stop
 * token that a reset can fire, so UsbReset cancels a read in flight and goes ahead of transfers
 * still waiting. followOrder inspects each fully written command frame and records the ADC width,
 * when a capture will be complete and how long recorder reads may take; ReadFrame uses these
 * before asking for a frame's blocks.
 */
#include "usb.h"

#include "capture_timing.h"
#include "diagnostic_log.h"
#include "user_error.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tralvex {

namespace {
// A stop token that fires when either of two others does.
class EitherStop {
public:
    // If a token is already stopped when its callback registers, that callback runs here in the
    // constructor, so the combined token starts out stopped too.
    EitherStop(const std::stop_token& a, const std::stop_token& b) : onA_(a, Fire{&source_}), onB_(b, Fire{&source_}) {}
    std::stop_token token() const { return source_.get_token(); }

private:
    struct Fire {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };
    // Declared before the two callbacks so that it exists when they are constructed, and destroyed
    // only after them.
    std::stop_source source_;
    std::stop_callback<Fire> onA_;
    std::stop_callback<Fire> onB_;
};
} // namespace

const char* const kOpenFailedText =
    "Не удалось проинициализировать устройство.\r\n\r\nВозможные причины:\r\n"
    "Устройство не было подключено до запуска программы или\r\nустройство занято другой программой.";

const char* const kLoaderRunningText = "Устройство находится в режиме обновления.\r\n\r\nВозможные причины:\r\n"
                                       "Последнее обновление не было корректно завершено.\r\n"
                                       "Перейдите в окно обновления и еще раз выполните прошивку.";

const char* const kCalibrationRejectedText =
    "Таблица калибровки, записанная в устройстве, повреждена: её коэффициенты не годятся для измерений.\r\n"
    "Используется встроенная таблица калибровки. Выполните калибровку устройства заново.";

UsbSession::UsbSession(UsbBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

UsbSession::~UsbSession() {
    UsbClose();
}

bool UsbSession::UsbOpen() {
    // Closing first lets UsbOpen be called again. The attach state is cleared before init because
    // init may deliver an attach from the backend's thread at once.
    UsbClose();
    device_.store(0);
    attachStatusOk_.store(false);
    {
        std::lock_guard lock(attachMutex_);
        attachSignalled_ = false;
    }
    UsbBackend::Callbacks callbacks;
    callbacks.attach = [this](DeviceHandle d) { return OnDeviceAttach(d); };
    callbacks.detach = [this](DeviceHandle d) { OnDeviceDetach(d); };
    backendOpen_ = backend_.init(std::move(callbacks));
    bool signalled = false;
    if (backendOpen_) {
        std::unique_lock lock(attachMutex_);
        signalled = attachEvent_.wait_for(lock, AttachWait, [this] { return attachSignalled_; });
    }
    if (backendOpen_ && signalled && attachStatusOk_.load())
        return true;
    UsbClose();
    return false;
}

void UsbSession::UsbClose() {
    if (backendOpen_) {
        backend_.uninit();
        backendOpen_ = false;
    }
    device_.store(0);
}

bool UsbSession::OnDeviceAttach(DeviceHandle device) {
    DeviceHandle none = 0;
    // A second instrument with the same ids is refused while one is in use.
    if (!device_.compare_exchange_strong(none, device))
        return false;
    // Only the caller that won the exchange claims the interface. On failure device_ goes back to
    // 0 so a later attach can still take the slot, and the false return lets the backend close the
    // device.
    bool ok = backend_.setInterface(device);
    LogLine(LogArea::Usb, ok ? "прибор подключён" : "прибор подключён, но интерфейс 0 занять не удалось");
    attachStatusOk_.store(ok);
    if (!ok)
        device_.store(0);
    {
        std::lock_guard lock(attachMutex_);
        attachSignalled_ = true;
    }
    // The flag is set under the mutex so that a waiter in UsbOpen cannot miss it between its check
    // and its wait; the attach result travels in attachStatusOk_.
    attachEvent_.notify_all();
    return ok;
}

void UsbSession::OnDeviceDetach(DeviceHandle device) {
    // Only the instrument in use is forgotten; a refused second one leaving changes nothing.
    DeviceHandle current = device;
    if (device_.compare_exchange_strong(current, 0))
        LogLine(LogArea::Usb, "прибор отключён");
}

std::stop_token UsbSession::enterTransfer() {
    std::unique_lock lock(resetMutex_);
    // New transfers wait here while any reset sits between requesting its stop and taking the
    // transfer mutex, so they cannot slip in ahead of it.
    resetTookOver_.wait(lock, [this] { return resetsWaiting_ == 0; });
    return resetStop_.get_token();
}

std::unique_lock<std::mutex> UsbSession::takeOver() {
    {
        std::lock_guard lock(resetMutex_);
        ++resetsWaiting_;
        // Swapping in a fresh source before stopping the old one cancels every transfer holding an
        // old token, while transfers that enter after the reset get an unstopped one.
        std::exchange(resetStop_, std::stop_source{}).request_stop();
    }
    // Blocks until the transfer in flight, now cancelled, returns; the lock is handed to the
    // caller and held for that whole reset step.
    std::unique_lock transferLock(transferMutex_);
    {
        std::lock_guard lock(resetMutex_);
        --resetsWaiting_;
    }
    resetTookOver_.notify_all();
    return transferLock;
}

std::size_t UsbSession::transferLocked(std::uint8_t pipe, std::uint8_t* buffer, std::size_t n, unsigned timeoutMs,
                                       const std::stop_token& stop) {
    if (n == 0)
        return 0;
    DeviceHandle device = device_.load();
    if (device == 0 || stop.stop_requested()) {
        noteFailure(device == 0 ? UsbStatus::NoDevice : UsbStatus::Cancelled, pipe, 0, n, timeoutMs);
        return 0;
    }
    std::size_t transferred = 0;
    UsbStatus status = backend_.transferInterrupt(device, pipe, buffer, n, transferred, timeoutMs, stop);
    // Any status other than Ok returns 0 even when some bytes moved; the partial count reaches
    // only the log.
    if (status != UsbStatus::Ok) {
        noteFailure(status, pipe, transferred, n, timeoutMs);
        return 0;
    }
    return transferred;
}

void UsbSession::noteFailure(UsbStatus status, std::uint8_t pipe, std::size_t transferred, std::size_t n,
                             unsigned timeoutMs) {
    const char* what = "";
    switch (status) {
    case UsbStatus::Timeout:
        timeouts_.fetch_add(1);
        what = "истекло время ожидания";
        break;
    case UsbStatus::NoDevice:
        noDevice_.fetch_add(1);
        what = "прибор не подключён";
        break;
    case UsbStatus::Cancelled:
        cancelled_.fetch_add(1);
        what = "прервано сбросом или остановкой";
        break;
    case UsbStatus::Error:
    case UsbStatus::Ok:
        errors_.fetch_add(1);
        what = "ошибка передачи";
        break;
    }
    // The counters grow even with logging off; the line is composed only when the Usb area is
    // enabled.
    if (!LogEnabled(LogArea::Usb))
        return;
    std::string line = pipe == kPipeOut ? "запись" : "чтение";
    line += " (" + std::to_string(n) + " байт, ожидание " + std::to_string(timeoutMs) + " мс): " + what +
            ", передано " + std::to_string(transferred);
    LogLine(LogArea::Usb, line);
}

UsbFailureCounts UsbSession::failureCounts() const {
    return {timeouts_.load(), noDevice_.load(), errors_.load(), cancelled_.load()};
}

std::size_t UsbSession::transfer(std::uint8_t pipe, std::uint8_t* buffer, std::size_t n, unsigned timeoutMs,
                                 const std::stop_token& stop) {
    // The token is taken before the mutex, so a reset that starts while this call waits for the
    // mutex still cancels it: transferLocked sees the stop and returns 0.
    EitherStop cut(stop, enterTransfer());
    std::lock_guard lock(transferMutex_);
    return transferLocked(pipe, buffer, n, timeoutMs, cut.token());
}

void UsbSession::followOrder(const std::uint8_t* frame, std::size_t n) {
    // The width is read before the switch, so an analogue capture is timed with the width that an
    // earlier frame set.
    const bool adc8Bit = adcWidth_.load() == 8;
    switch (frame[0]) {
    case cmdAdc8Bit:
        adcWidth_.store(8);
        break;
    case cmdAdc10Bit:
        adcWidth_.store(10);
        break;
    case cmdAnalogCapture:
        if (n >= 5) {
            // An unknown width counts as 10 bits, the shorter capture: asking too early costs a
            // read timeout, asking too late would cost every frame.
            const auto rate = static_cast<std::uint16_t>((frame[3] << 8) | frame[4]);
            // The rate is big-endian in bytes 3 and 4, so 0x01, 0x2C gives 300. The ready time is
            // absolute on the session clock.
            captureReadyAt_.store((clock_.now() + AnalogCaptureDuration(rate, adc8Bit)).count());
        }
        break;
    case cmdRecorderStart:
        captureReadyAt_.store(0);
        if (n >= 3) {
            // An unknown width counts as 8 bits, the slower stream.
            const bool eightBit = adcWidth_.load() != 10;
            const bool both = frame[1] != frame[2];
            // The timeout only grows: a later start with a faster format keeps the longer timeout
            // of an earlier one.
            readTimeout_.store(std::max(readTimeout_.load(), RecorderReadTimeoutMs(eightBit, both)));
        }
        break;
    case cmdLogicCapture:
        // A frame shorter than four bytes clears the ready time instead of guessing it.
        captureReadyAt_.store(n >= 4 ? (clock_.now() + LogicCaptureDuration(frame[1], frame[2], frame[3])).count() : 0);
        break;
    default:
        break;
    }
}

std::size_t UsbSession::UsbWrite(const std::uint8_t* buffer, std::size_t n) {
    // The backend's interface takes a mutable buffer for both directions; an OUT transfer
    // only reads it.
    std::size_t written = transfer(kPipeOut, const_cast<std::uint8_t*>(buffer), n, WriteTimeout, {});
    // Only a complete, non-empty write updates the timing state, so a frame that failed to go out
    // leaves the previous expectations in place.
    if (written == n && n > 0)
        followOrder(buffer, n);
    return written;
}

std::size_t UsbSession::UsbRead(std::uint8_t* buffer, std::size_t n, std::stop_token stop) {
    return transfer(kPipeIn, buffer, n, readTimeout_.load(), stop);
}

void UsbSession::UsbReset(bool adc8Bit) {
    // Cleared first so that a ReadFrame after the reset does not wait for a capture set up before
    // it.
    captureReadyAt_.store(0);
    {
        auto lock = takeOver();
        DeviceHandle device = device_.load();
        if (device != 0)
            backend_.resetDevice(device);
        LogLine(LogArea::Usb, device != 0 ? "сброс прибора" : "сброс: прибор не подключён");
    }
    // The pause runs after the takeover lock is released, so other transfers may proceed
    // meanwhile; only the width write below takes over again.
    clock_.sleepFor(std::chrono::milliseconds(50));
    const CommandBytes width = CodeOnlyFrame(adc8Bit ? cmdAdc8Bit : cmdAdc10Bit);
    std::size_t written = 0;
    {
        // The width goes out next too: a frame wait polling meanwhile must not hold it back.
        auto lock = takeOver();
        written = transferLocked(kPipeOut, const_cast<std::uint8_t*>(width.data()), width.size(), WriteTimeout, {});
    }
    if (written == width.size())
        followOrder(width.data(), width.size());
    clock_.sleepFor(std::chrono::milliseconds(50));
}

bool UsbSession::ReadFrame(Frame& raw, std::stop_token stop) {
    // A request before the capture is complete is not answered and costs a whole read timeout.
    const Nanos readyAt(captureReadyAt_.load());
    if (readyAt > clock_.now()) {
        EitherStop cut(stop, enterTransfer());
        // The wait ends early with false on the caller's stop or on a reset, which fires the token
        // from enterTransfer.
        if (!clock_.waitUntil(readyAt, cut.token()))
            return false;
    }
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block) {
        const CommandBytes request = ReadBlockFrame(block);
        // The request's own result is not checked; a request that did not go out shows up as a
        // short read of the block.
        transfer(kPipeOut, const_cast<std::uint8_t*>(request.data()), request.size(), WriteTimeout, stop);
        // Blocks land back to back, block b starting at byte kBlockSize*b, so the frame is
        // complete only after all kBlocksPerFrame reads succeed.
        if (UsbRead(raw.data() + kBlockSize * block, kBlockSize, stop) != kBlockSize) {
            if (LogEnabled(LogArea::Usb))
                LogLine(LogArea::Usb,
                        "кадр не получен: блок " + std::to_string(block) + " из " + std::to_string(kBlocksPerFrame));
            return false;
        }
    }
    return true;
}

void UsbSession::StartDevice(CalibrationValues& table, bool adc8Bit) {
    if (!UsbOpen())
        throw UserError(kOpenFailedText);
    UsbReset(adc8Bit);

    std::uint8_t status = 0;
    UsbWrite(CodeOnlyFrame(cmdStatus));
    // No status byte at all means nobody answers: the same as no instrument.
    if (UsbRead(&status, 1) != 1)
        throw UserError(kOpenFailedText);
    if (status == kStatusLoader)
        throw UserError(kLoaderRunningText);

    std::uint8_t reply[kCalibrationBytes] = {};
    UsbWrite(CodeOnlyFrame(cmdReadCalibration));
    // A short reply is treated like "no table stored": the table in use stays.
    if (UsbRead(reply, kCalibrationBytes) != kCalibrationBytes || reply[0] == 0xFF)
        return;
    const CalibrationValues stored = DecodeCalibration(reply);
    // A table that would turn every sample into "nan В" or flip its sign is no table at all; the
    // one in use stays, and the user learns why the readouts do not follow the instrument's.
    if (!CalibrationTableUsable(stored))
        throw UserError(kCalibrationRejectedText);
    // table is written only after the check, so on every refusal the caller's table stays as it
    // was.
    table = stored;
}

bool CalibrationTableUsable(const CalibrationValues& table) {
    // Entries are checked in pairs at index i and i+1: both must be finite and the second strictly
    // positive, and the negated comparison also rejects NaN. An empty table passes.
    for (std::size_t i = 0; i < table.size(); i += 2)
        if (!std::isfinite(table[i]) || !std::isfinite(table[i + 1]) || !(table[i + 1] > 0.0))
            return false;
    return true;
}

} // namespace tralvex
