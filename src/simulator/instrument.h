#pragma once
// A model of the instrument's firmware. It takes the command frames written to the OUT pipe
// and produces the bytes the IN pipe delivers, on the clock it is given: analogue captures
// (8/10 bit, one or two channels, dividers, rate, edge triggers), the recorder stream, logic
// captures with the generator, calibration storage and the update loader. Thread-safe: the
// libusb test harness calls it from umockdev's thread, the session from its callers' threads.

#include "clock.h"
#include "logic_engine.h"
#include "scenario.h"
#include "usb_cmd.h"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace tralvex::sim {

// Faults a test can script.
struct InstrumentFaults {
    int stallBlock = -1;       // this block number of a capture is never answered
    int shortBlock = -1;       // this block number is answered once with 100 bytes only
    int failAckBlock = -1;     // this update block is acknowledged with 0
    bool ignoreStatus = false; // no reply to cmdStatus
    int shortCalibration = -1; // when >= 0: the calibration reply has this many bytes
    int stallStream = -1;      // when >= 0: the recorder stream delivers no block past this many
};

// What an IN read finds.
struct InstrumentReply {
    std::vector<std::uint8_t> bytes; // empty: nothing to deliver yet
    Nanos readyAt{Nanos::max()};     // when empty: the time something will be ready, if known
};

class Instrument {
public:
    Instrument(Clock& clock, Scenario scenario = Scenario::builtIn());

    // One OUT transfer.
    void write(const std::uint8_t* data, std::size_t n);
    // One IN transfer of at most maxLength bytes, as far as the instrument holds it now.
    InstrumentReply read(std::size_t maxLength);
    // USB reset: the capture order, the recorder stream and undelivered replies are dropped.
    void reset();

    Clock& clock() { return clock_; }
    InstrumentFaults faults() const;
    void setFaults(const InstrumentFaults& f);
    bool inLoader() const;
    bool adc8Bit() const;
    std::optional<CalibrationValues> storedCalibration() const;
    std::vector<std::uint8_t> flashedImage() const; // image of the last completed update
    std::vector<CommandBytes> commandLog() const;   // every command frame received, in order
    void clearCommandLog();
    const Scenario& scenario() const { return scenario_; }

private:
    struct AnalogOrder {
        bool channelOnA = true, channelOnB = true;
        bool rangeX10A = false, rangeX10B = false;
        bool adc8Bit = false;
        double conversionRate = 0; // conversions per second, both channels together
        Nanos readyAt{Nanos::max()};
        Nanos firstSample{0};
        bool complete = false;
        Frame frame{};
    };
    struct RecorderStream {
        bool channelOnA = true, channelOnB = true;
        bool rangeX10A = false, rangeX10B = false;
        bool adc8Bit = false;
        Nanos start{0};
        std::uint64_t blocksSent = 0;
    };
    struct LogicOrder {
        Nanos readyAt{Nanos::max()};
        Frame frame{};
    };

    void handleCommand(const std::uint8_t* data, std::size_t n);
    void handleLoader(const std::uint8_t* data, std::size_t n);
    void startAnalogCapture(const std::uint8_t* cmd);
    void answerReadBlock(std::uint8_t block);
    // 16-bit raw value of a channel at time t through the true conversion of its divider.
    std::uint16_t sampleRaw(bool channelA, bool rangeX10, bool adc8Bit, double t, std::uint64_t index) const;
    void fillAnalogFrame(AnalogOrder& order) const;
    std::vector<std::uint8_t> recorderBlock(const RecorderStream& s, std::uint64_t block) const;
    Nanos recorderBlockReady(const RecorderStream& s, std::uint64_t block) const;
    void queue(std::vector<std::uint8_t> reply) { replies_.push_back(std::move(reply)); }
    double seconds(Nanos t) const { return static_cast<double>(t.count()) * 1e-9; }

    Clock& clock_;
    Scenario scenario_;
    mutable std::mutex mutex_;
    InstrumentFaults faults_;
    bool inLoader_ = false;
    bool adc8Bit_ = false;
    std::optional<CalibrationValues> stored_;
    std::deque<std::vector<std::uint8_t>> replies_;
    std::optional<AnalogOrder> analog_;
    std::optional<LogicOrder> logic_;
    std::optional<RecorderStream> recorder_;
    LogicEngine logicEngine_;
    bool shortBlockUsed_ = false;
    // Update loader.
    std::vector<std::uint8_t> image_;
    std::vector<std::uint8_t> flashed_;
    int updateBlock_ = -1;
    std::size_t updateExpected_ = 0;
    std::size_t updateReceived_ = 0;
    std::vector<CommandBytes> log_;
};

} // namespace tralvex::sim
