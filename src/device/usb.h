#pragma once
// The device session: the one road to the instrument. It takes over the instrument when the
// backend reports it attached, moves command frames and data frames, resets the instrument
// and runs the start-up handshake (firmware state and calibration table).
//
// Transfers come from the window thread and from one worker at a time. A mutex is held for
// one transfer at a time, so a reset from the window thread still cuts in between two block
// reads of a frame wait; every caller passes its own buffers.

#include "clock.h"
#include "usb_backend.h"
#include "usb_cmd.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tralvex {

extern const char* const kOpenFailedText;
extern const char* const kLoaderRunningText;
extern const char* const kCalibrationRejectedText;

// Every Uo and K finite and every K above 0: a table the conversion can use.
bool CalibrationTableUsable(const CalibrationValues& table);

class UsbSession {
public:
    static constexpr unsigned WriteTimeout = 50;       // ms, every write
    static constexpr unsigned DefaultReadTimeout = 50; // ms, every read unless the recorder streams
    static constexpr unsigned RecorderReadTimeout = 1000;
    static constexpr auto AttachWait = std::chrono::seconds(1);

    explicit UsbSession(UsbBackend& backend, Clock& clock = realClock());
    ~UsbSession(); // stops the backend: no callback outlives the session
    UsbSession(const UsbSession&) = delete;
    UsbSession& operator=(const UsbSession&) = delete;

    // Opens the backend and waits up to one second for the instrument to attach.
    bool UsbOpen();
    void UsbClose();
    // Resets the instrument, then sends the ADC width (the instrument's width follows adc8Bit).
    void UsbReset(bool adc8Bit);
    // Byte counts actually moved, 0 on any failure. A short transfer returns its count.
    std::size_t UsbWrite(const std::uint8_t* buffer, std::size_t n);
    std::size_t UsbWrite(const CommandBytes& frame) { return UsbWrite(frame.data(), frame.size()); }
    std::size_t UsbRead(std::uint8_t* buffer, std::size_t n);
    // Eight block requests; true when all 1024 bytes arrived. Blocks already read stay in raw.
    bool ReadFrame(Frame& raw);
    // Open, reset, refuse an instrument in its update loader, read its calibration table into
    // `table` (kept when the instrument holds none). Throws UserError with the user's text. A
    // stored table that is not usable leaves `table` as it was and throws
    // UserError(kCalibrationRejectedText) once the instrument is ready for use.
    void StartDevice(CalibrationValues& table, bool adc8Bit);

    // Backend callbacks (on the backend's event thread).
    bool OnDeviceAttach(DeviceHandle device);
    void OnDeviceDetach(DeviceHandle device);

    void setReadTimeout(unsigned ms) { readTimeout_.store(ms); }
    unsigned readTimeout() const { return readTimeout_.load(); }
    DeviceHandle deviceHandle() const { return device_.load(); }
    bool isOpen() const { return backendOpen_; }
    Clock& clock() { return clock_; }

private:
    std::size_t transfer(std::uint8_t pipe, std::uint8_t* buffer, std::size_t n, unsigned timeoutMs);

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
    std::mutex transferMutex_;
};

} // namespace tralvex
