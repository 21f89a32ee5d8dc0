#pragma once
// The device session: the one road to the instrument. It takes over the instrument when the
// backend reports it attached, moves command frames and data frames, resets the instrument
// and runs the start-up handshake (firmware state and calibration table).
//
// Transfers come from the window thread and from one worker at a time. A mutex is held for
// one transfer at a time, so a reset from the window thread still cuts in between two block
// reads of a frame wait; every caller passes its own buffers. A reset does not wait for a read
// in flight: it cuts every transfer begun before it short and goes next. A caller's own stop
// token cuts its transfers and waits short too, so a worker asked to stop leaves at once.
//
// The session follows the orders it sends: it asks for an analogue capture no earlier than the
// capture can be complete (earlier requests are not answered and cost a whole read timeout),
// and gives the recorder stream's reads the time its format needs to fill a block.

#include "clock.h"
#include "usb_backend.h"
#include "usb_cmd.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace tralvex {

// How transfers ended short since the session was made. Callers still see byte counts (0 on a
// failure); these tell the kinds apart for the log and for tests.
struct UsbFailureCounts {
    std::uint64_t timeouts = 0;  // nothing, or not all, arrived in time
    std::uint64_t noDevice = 0;  // unplugged, or no instrument taken over
    std::uint64_t errors = 0;    // the USB library reported a transfer error
    std::uint64_t cancelled = 0; // cut by a reset or by the caller's stop request
};

extern const char* const kOpenFailedText;
extern const char* const kLoaderRunningText;
extern const char* const kCalibrationRejectedText;

// Every Uo and K finite and every K above 0: a table the conversion can use.
bool CalibrationTableUsable(const CalibrationValues& table);

class UsbSession {
public:
    static constexpr unsigned WriteTimeout = 50;          // ms, every write
    static constexpr unsigned DefaultReadTimeout = 50;    // ms, every read unless the recorder streams
    static constexpr unsigned RecorderReadTimeout = 1000; // the stream's; raised for slow formats
    static constexpr auto AttachWait = std::chrono::seconds(1);

    explicit UsbSession(UsbBackend& backend, Clock& clock = realClock());
    ~UsbSession(); // stops the backend: no callback outlives the session
    UsbSession(const UsbSession&) = delete;
    UsbSession& operator=(const UsbSession&) = delete;

    // Opens the backend and waits up to one second for the instrument to attach.
    bool UsbOpen();
    void UsbClose();
    // Resets the instrument, then sends the ADC width (the instrument's width follows adc8Bit).
    // Transfers in flight on other threads end at once with nothing read.
    void UsbReset(bool adc8Bit);
    // Byte counts actually moved, 0 on any failure. A short transfer returns its count.
    std::size_t UsbWrite(const std::uint8_t* buffer, std::size_t n);
    std::size_t UsbWrite(const CommandBytes& frame) { return UsbWrite(frame.data(), frame.size()); }
    // A stop request on `stop` ends the read at once (0, or what had arrived).
    std::size_t UsbRead(std::uint8_t* buffer, std::size_t n, std::stop_token stop = {});
    // Eight block requests; true when all 1024 bytes arrived. Blocks already read stay in raw.
    // Waits first until the last analogue capture sent can be complete; `stop` ends the wait
    // and the reads at once (false).
    bool ReadFrame(Frame& raw, std::stop_token stop = {});
    // Open, reset, refuse an instrument in its update loader, read its calibration table into
    // `table` (kept when the instrument holds none). Throws UserError with the user's text. A
    // stored table that is not usable leaves `table` as it was and throws
    // UserError(kCalibrationRejectedText) once the instrument is ready for use.
    void StartDevice(CalibrationValues& table, bool adc8Bit);

    // Backend callbacks (on the backend's event thread).
    bool OnDeviceAttach(DeviceHandle device);
    void OnDeviceDetach(DeviceHandle device);

    // The recorder's start command raises the read timeout to what its stream format needs.
    void setReadTimeout(unsigned ms) { readTimeout_.store(ms); }
    unsigned readTimeout() const { return readTimeout_.load(); }
    DeviceHandle deviceHandle() const { return device_.load(); }
    bool isOpen() const { return backendOpen_; }
    Clock& clock() { return clock_; }
    UsbFailureCounts failureCounts() const;

private:
    std::size_t transfer(std::uint8_t pipe, std::uint8_t* buffer, std::size_t n, unsigned timeoutMs,
                         const std::stop_token& stop);
    std::size_t transferLocked(std::uint8_t pipe, std::uint8_t* buffer, std::size_t n, unsigned timeoutMs,
                               const std::stop_token& stop);
    std::stop_token enterTransfer();
    std::unique_lock<std::mutex> takeOver();
    void followOrder(const std::uint8_t* frame, std::size_t n);
    void noteFailure(UsbStatus status, std::uint8_t pipe, std::size_t transferred, std::size_t n, unsigned timeoutMs);

    UsbBackend& backend_;
    Clock& clock_;
    bool backendOpen_ = false;

    // Device context shared with the callbacks.
    std::atomic<DeviceHandle> device_{0};
    std::atomic<bool> attachStatusOk_{false};
    std::mutex attachMutex_;
    std::condition_variable attachEvent_;
    bool attachSignalled_ = false;

    std::atomic<unsigned> readTimeout_{DefaultReadTimeout};
    std::atomic<std::uint64_t> timeouts_{0}, noDevice_{0}, errors_{0}, cancelled_{0};
    std::mutex transferMutex_;

    // Reset priority: a reset cuts what runs (the token of every transfer begun before it is
    // stopped) and transfers that arrive meanwhile wait until it holds the transfer lock.
    std::mutex resetMutex_;
    std::condition_variable resetTookOver_;
    int resetsWaiting_ = 0;
    std::stop_source resetStop_;

    // What the instrument was last told.
    std::atomic<int> adcWidth_{-1};            // 8 or 10; -1 before the first width command
    std::atomic<long long> captureReadyAt_{0}; // clock time (ns) of the earliest complete capture
};

} // namespace tralvex
