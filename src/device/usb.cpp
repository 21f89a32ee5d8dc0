#include "usb.h"

#include "user_error.h"

#include <cmath>

namespace tralvex {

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
    bool ok = backend_.setInterface(device);
    attachStatusOk_.store(ok);
    if (!ok)
        device_.store(0);
    {
        std::lock_guard lock(attachMutex_);
        attachSignalled_ = true;
    }
    attachEvent_.notify_all();
    return ok;
}

void UsbSession::OnDeviceDetach(DeviceHandle device) {
    // Only the instrument in use is forgotten; a refused second one leaving changes nothing.
    DeviceHandle current = device;
    device_.compare_exchange_strong(current, 0);
}

std::size_t UsbSession::transfer(std::uint8_t pipe, std::uint8_t* buffer, std::size_t n, unsigned timeoutMs) {
    std::lock_guard lock(transferMutex_);
    DeviceHandle device = device_.load();
    if (device == 0 || n == 0)
        return 0;
    std::size_t transferred = 0;
    UsbStatus status = backend_.transferInterrupt(device, pipe, buffer, n, transferred, timeoutMs);
    return status == UsbStatus::Ok ? transferred : 0;
}

std::size_t UsbSession::UsbWrite(const std::uint8_t* buffer, std::size_t n) {
    // The backend's interface takes a mutable buffer for both directions; an OUT transfer
    // only reads it.
    return transfer(kPipeOut, const_cast<std::uint8_t*>(buffer), n, WriteTimeout);
}

std::size_t UsbSession::UsbRead(std::uint8_t* buffer, std::size_t n) {
    return transfer(kPipeIn, buffer, n, readTimeout_.load());
}

void UsbSession::UsbReset(bool adc8Bit) {
    {
        std::lock_guard lock(transferMutex_);
        DeviceHandle device = device_.load();
        if (device != 0)
            backend_.resetDevice(device);
    }
    clock_.sleepFor(std::chrono::milliseconds(50));
    UsbWrite(CodeOnlyFrame(adc8Bit ? cmdAdc8Bit : cmdAdc10Bit));
    clock_.sleepFor(std::chrono::milliseconds(50));
}

bool UsbSession::ReadFrame(Frame& raw) {
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block) {
        UsbWrite(ReadBlockFrame(block));
        if (UsbRead(raw.data() + kBlockSize * block, kBlockSize) != kBlockSize)
            return false;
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
    table = stored;
}

bool CalibrationTableUsable(const CalibrationValues& table) {
    for (std::size_t i = 0; i < table.size(); i += 2)
        if (!std::isfinite(table[i]) || !std::isfinite(table[i + 1]) || !(table[i + 1] > 0.0))
            return false;
    return true;
}

} // namespace tralvex
