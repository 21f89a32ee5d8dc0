/*
 * Models the instrument's side of the USB link. write() logs each frame and passes it, under one
 * mutex, to the loader or the command handler. Those set up capture orders, calibration, ADC width
 * or the update image, and queue replies. read() hands out the queued replies and, once their time
 * has come, recorder blocks. Analogue and recorder samples come from sampleRaw, which reads the
 * scenario source through the true conversion and rounds it to the ADC width. Each capture command
 * drops the other capture kinds, and an analogue frame is only filled when a block is first read
 * after its readyAt.
 */
#include "instrument.h"

#include "capture_timing.h"
#include "diagnostic_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tralvex::sim {

namespace {
// Upper bound on the assembled update image. Data past it still counts towards its block, but it
// is not stored.
constexpr std::size_t kMaxImage = 16384 + kUpdateBlockSize;

// Rounds to the nearest nanosecond; for example, 1.5e-9 s becomes 2 ns.
Nanos toNanos(double seconds) {
    return Nanos(static_cast<long long>(std::llround(seconds * 1e9)));
}

// Bit 0 of a gain code names channel A, and a clear bit 1 means the x10 range. Code 1 is channel A
// on x10, and code 3 is channel A without x10.
bool gainIsA(std::uint8_t code) {
    return (code & 1) != 0;
}
bool gainIsX10(std::uint8_t code) {
    return (code & 2) == 0;
}
} // namespace

Instrument::Instrument(Clock& clock, Scenario scenario)
    : clock_(clock), scenario_(std::move(scenario)), inLoader_(scenario_.startInLoader),
      stored_(scenario_.storedCalibration), logicEngine_(scenario_.logic) {}

InstrumentFaults Instrument::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

// Setting faults re-arms the one-time short block, so each new fault set can shorten one more
// reply.
void Instrument::setFaults(const InstrumentFaults& f) {
    std::lock_guard lock(mutex_);
    faults_ = f;
    shortBlockUsed_ = false;
}

bool Instrument::inLoader() const {
    std::lock_guard lock(mutex_);
    return inLoader_;
}

bool Instrument::adc8Bit() const {
    std::lock_guard lock(mutex_);
    return adc8Bit_;
}

std::optional<CalibrationValues> Instrument::storedCalibration() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

std::vector<std::uint8_t> Instrument::flashedImage() const {
    std::lock_guard lock(mutex_);
    return flashed_;
}

std::vector<CommandBytes> Instrument::commandLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void Instrument::clearCommandLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// Loader mode, stored calibration, ADC width, faults and the command log survive. A generator
// pattern that is playing is cut at its current step.
void Instrument::reset() {
    std::lock_guard lock(mutex_);
    replies_.clear();
    analog_.reset();
    logic_.reset();
    recorder_.reset();
    logicEngine_.cancelCapture(seconds(clock_.now()));
    updateExpected_ = updateReceived_ = 0;
}

// Empty writes are dropped before the lock is taken. After 100000 logged frames, further frames
// are still handled but no longer logged.
void Instrument::write(const std::uint8_t* data, std::size_t n) {
    if (n == 0)
        return;
    if (LogEnabled(LogArea::Simulator)) {
        char line[80];
        std::snprintf(line, sizeof line, "команда 0x%02X, %zu байт", static_cast<unsigned>(data[0]), n);
        LogLine(LogArea::Simulator, line);
    }
    std::lock_guard lock(mutex_);
    if (log_.size() < 100000)
        log_.emplace_back(data, data + n);
    if (inLoader_)
        handleLoader(data, n);
    else
        handleCommand(data, n);
}

// Dispatches on the first byte. A frame shorter than its command's minimum length is ignored
// without a reply.
void Instrument::handleCommand(const std::uint8_t* data, std::size_t n) {
    switch (data[0]) {
    case cmdStatus:
        if (!faults_.ignoreStatus)
            queue({kStatusMeasuring});
        else
            LogLine(LogArea::Simulator, "сбой: запрос состояния оставлен без ответа");
        break;
    // Entering the loader drops every capture and any partly received image. Replies already
    // queued stay queued.
    case cmdUpdateMode:
        inLoader_ = true;
        analog_.reset();
        logic_.reset();
        recorder_.reset();
        image_.clear();
        updateExpected_ = updateReceived_ = 0;
        break;
    case cmdAnalogCapture:
        if (n >= 9)
            startAnalogCapture(data);
        break;
    case cmdRecorderStart:
        // When both gain bytes are equal, only the channel named by bit 0 is on. When they differ,
        // both channels are on, and each channel's range comes from data[1] if that byte names the
        // channel, else from data[2]. For example, bytes 1 and 2 give A on x10 and B off x10.
        if (n >= 3) {
            RecorderStream s;
            s.channelOnA = data[1] != data[2] || gainIsA(data[1]);
            s.channelOnB = data[1] != data[2] || !gainIsA(data[1]);
            s.rangeX10A = gainIsX10(gainIsA(data[1]) ? data[1] : data[2]);
            s.rangeX10B = gainIsX10(gainIsA(data[1]) ? data[2] : data[1]);
            s.adc8Bit = adc8Bit_;
            s.start = clock_.now();
            analog_.reset();
            logic_.reset();
            recorder_ = s;
        }
        break;
    case cmdLogicCapture:
        // When the engine finds no start, the order keeps readyAt at its maximum, so block reads
        // are never answered.
        if (n >= 11) {
            analog_.reset();
            recorder_.reset();
            auto plan = logicEngine_.startCapture(data, seconds(clock_.now()));
            LogicOrder order;
            if (plan) {
                order.readyAt = toNanos(plan->readyAt);
                order.frame = plan->frame;
            }
            logic_ = order;
        }
        break;
    case cmdReadCalibration: {
        // With nothing stored, the reply is all 0xFF. The shortCalibration fault cuts the reply;
        // for example, 10 sends only the first 10 bytes, and a value larger than the reply leaves
        // it whole.
        std::vector<std::uint8_t> reply(kCalibrationBytes, 0xFF);
        if (stored_)
            EncodeCalibration(*stored_, reply.data());
        if (faults_.shortCalibration >= 0)
            reply.resize(std::min<std::size_t>(reply.size(), static_cast<std::size_t>(faults_.shortCalibration)));
        queue(std::move(reply));
        break;
    }
    case cmdWriteCalibration:
        if (n >= 1 + kCalibrationBytes)
            stored_ = DecodeCalibration(data + 1);
        break;
    case cmdAdc8Bit:
        adc8Bit_ = true;
        break;
    case cmdAdc10Bit:
        adc8Bit_ = false;
        break;
    case cmdReleaseOutputs:
        logicEngine_.releaseOutputs(seconds(clock_.now()));
        break;
    case cmdReadBlock:
        if (n >= 2)
            answerReadBlock(data[1]);
        break;
    case cmdGeneratorBlock:
        // Both a full data block and a block number inside the frame are required.
        if (n >= 2 + kBlockSize && data[1] < kBlocksPerFrame)
            logicEngine_.setGeneratorBlock(data[1], data + 2);
        break;
    default:
        break; // unknown codes are ignored, as by the firmware
    }
}

// While an update block's byte count is outstanding, every write is taken as data, possibly spread
// over several writes. Commands are recognised again only once the count is met.
void Instrument::handleLoader(const std::uint8_t* data, std::size_t n) {
    // Each update block gets a one-byte reply: 1, or 0 when failAckBlock names this block.
    auto acknowledge = [this] {
        const bool fail = faults_.failAckBlock == updateBlock_;
        if (fail)
            LogLine(LogArea::Simulator, "сбой: блок обновления " + std::to_string(updateBlock_) + " не подтверждён");
        queue({static_cast<std::uint8_t>(fail ? 0 : 1)});
    };
    if (updateReceived_ < updateExpected_) {
        // Image data of the current block; it is never read as a command.
        std::size_t at = kUpdateBlockSize * static_cast<std::size_t>(updateBlock_) + updateReceived_;
        // Bytes in a write past the expected count are dropped; they are not read as a command.
        std::size_t take = std::min(n, updateExpected_ - updateReceived_);
        if (at + take <= kMaxImage) {
            if (image_.size() < at + take)
                image_.resize(at + take, 0xFF);
            std::copy(data, data + take, image_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        updateReceived_ += take;
        if (updateReceived_ >= updateExpected_)
            acknowledge();
        return;
    }
    switch (data[0]) {
    case cmdStatus:
        if (!faults_.ignoreStatus)
            queue({kStatusLoader});
        break;
    case cmdUpdateBlock:
        if (n >= 4) {
            updateBlock_ = data[1];
            // The length is big-endian in bytes 2 and 3 and capped at one update block; 0x01 0x00
            // asks for 256 bytes.
            updateExpected_ = std::min<std::size_t>((data[2] << 8) | data[3], kUpdateBlockSize);
            updateReceived_ = 0;
            if (updateExpected_ == 0)
                acknowledge();
        }
        break;
    case cmdUpdateMode:
        inLoader_ = false;
        // Leaving the loader commits the image as flashed, even if no block arrived, in which case
        // the flashed image is empty.
        flashed_ = image_;
        break;
    default:
        break;
    }
}

// raw = (Uo - volts) / K, using the scenario's true conversion for this channel and range. The
// result is rounded to 8 bits (step 256) or 10 bits (step 64) and returned left-aligned in 16
// bits. For example, with 10 bits, raw 1000 gives 1000 / 64 = 15.6, which rounds to code 16 and
// returns 1024.
std::uint16_t Instrument::sampleRaw(bool channelA, bool rangeX10, bool adc8Bit, double t, std::uint64_t index) const {
    const AnalogSource& src = channelA ? scenario_.channelA : scenario_.channelB;
    int at = CalibrationIndex(channelA, rangeX10);
    double uo = scenario_.trueConversion[at];
    double k = scenario_.trueConversion[at + 1];
    double raw = (uo - src.valueAt(t, index)) / k;
    double step = adc8Bit ? 256.0 : 64.0;
    // A conversion factor of 0 gives no number (0 / 0); the ADC reads its lowest code then, as
    // it saturates at either end for a level beyond its range.
    if (std::isnan(raw))
        raw = 0.0;
    double code = std::clamp(std::nearbyint(raw / step), 0.0, adc8Bit ? 255.0 : 1023.0);
    return static_cast<std::uint16_t>(code * step);
}

void Instrument::startAnalogCapture(const std::uint8_t* cmd) {
    logic_.reset();
    recorder_.reset();
    analog_.reset();
    AnalogOrder o;
    std::uint8_t g1 = cmd[1], g2 = cmd[2];
    // A zero second gain byte means one channel, chosen by bit 0 of the first byte, with that
    // byte's range. Otherwise both channels stay on, each with the range of its own byte.
    if (g2 == 0) {
        o.channelOnA = gainIsA(g1);
        o.channelOnB = !o.channelOnA;
        o.rangeX10A = o.rangeX10B = gainIsX10(g1);
    } else {
        o.rangeX10A = gainIsX10(g1);
        o.rangeX10B = gainIsX10(g2);
    }
    o.adc8Bit = adc8Bit_;
    // The rate field is big-endian, in tens of conversions per second. 0x01 0xF4 is 500, giving
    // 5000 conversions/s. With both channels on, each channel then samples every 0.4 ms.
    unsigned field = (cmd[3] << 8) | cmd[4];
    if (field == 0)
        return; // no rate: the instrument would never finish
    o.conversionRate = field * 10.0;
    bool both = o.channelOnA && o.channelOnB;
    double period = (both ? 2.0 : 1.0) / o.conversionRate; // per channel
    // A frame holds 1024 conversions at 8 bits or 512 at 10 bits; with both channels on, they are
    // split evenly between the two.
    std::size_t count = (o.adc8Bit ? 1024u : 512u) / (both ? 2u : 1u);

    Nanos start = clock_.now();
    double t0 = seconds(start);
    double first = t0;
    std::uint8_t flags = cmd[5];
    // The trigger search samples the source channel at its own sample times, with B half a period
    // late when both channels are on. It looks for a sample past the level that follows one that
    // was not. Because before starts true and k = 0 is skipped, a level already past at the order
    // does not count.
    if (flags != 0) {
        bool sourceA = (flags & kTriggerSourceA) != 0;
        bool rising = (flags & kTriggerRising) != 0;
        bool x10 = sourceA ? o.rangeX10A : o.rangeX10B;
        unsigned code = (cmd[6] << 8) | cmd[7];
        // Volts rise while the raw value falls (volts = Uo - K * raw).
        auto beyond = [&](std::uint16_t raw) { return rising ? raw <= code : raw >= code; };
        double offset = (!sourceA && both) ? period / 2.0 : 0.0;
        // The search covers 20 s of samples, capped at 200000; at a 0.4 ms period that is 50000
        // samples.
        auto limit = static_cast<std::uint64_t>(std::min(200000.0, 20.0 / period));
        bool found = false;
        bool before = true;
        for (std::uint64_t k = 0; k < limit; ++k) {
            double t = t0 + offset + static_cast<double>(k) * period;
            bool now = beyond(sampleRaw(sourceA, x10, o.adc8Bit, t, static_cast<std::uint64_t>(t * 1e9)));
            if (k > 0 && !before && now) {
                // The edge sample's time is moved back by the offset, so first is always on
                // channel A's timeline, the same one fillAnalogFrame uses.
                first = t - offset;
                found = true;
                break;
            }
            before = now;
        }
        if (!found) {
            analog_ = o; // never completes: no edge, no frame
            return;
        }
    }
    o.firstSample = toNanos(first);
    // For example, 512 single-channel conversions at 5000/s take 0.2 ms each, so the frame is
    // ready 102.4 ms after the first sample.
    o.readyAt = toNanos(first + static_cast<double>(count) * period);
    analog_ = o;
}

// Rebuilds the frame on the trigger search's timeline: even conversions are A, odd ones are B half
// a period later. 10-bit values are stored low byte first; 8-bit values keep only the high byte.
// The complete flag makes this run once per order.
void Instrument::fillAnalogFrame(AnalogOrder& o) const {
    bool both = o.channelOnA && o.channelOnB;
    double period = (both ? 2.0 : 1.0) / o.conversionRate;
    double first = seconds(o.firstSample);
    std::size_t conversions = o.adc8Bit ? 1024 : 512;
    for (std::size_t i = 0; i < conversions; ++i) {
        bool channelA = both ? (i % 2 == 0) : o.channelOnA;
        std::size_t position = both ? i / 2 : i;
        double t = first + static_cast<double>(position) * period + ((both && !channelA) ? period / 2.0 : 0.0);
        bool x10 = channelA ? o.rangeX10A : o.rangeX10B;
        std::uint16_t raw = sampleRaw(channelA, x10, o.adc8Bit, t, static_cast<std::uint64_t>(t * 1e9));
        if (o.adc8Bit) {
            o.frame[i] = static_cast<std::uint8_t>(raw >> 8);
        } else {
            o.frame[2 * i] = static_cast<std::uint8_t>(raw & 0xFF);
            o.frame[2 * i + 1] = static_cast<std::uint8_t>(raw >> 8);
        }
    }
    o.complete = true;
}

// Blocks past the frame, and the block named by stallBlock, get no reply at all.
void Instrument::answerReadBlock(std::uint8_t block) {
    if (block >= kBlocksPerFrame)
        return;
    if (static_cast<int>(block) == faults_.stallBlock) {
        LogLine(LogArea::Simulator, "сбой: блок " + std::to_string(block) + " оставлен без ответа");
        return;
    }
    Nanos now = clock_.now();
    const Frame* frame = nullptr;
    // The analogue order is checked first, but at most one capture kind exists at a time, because
    // each capture command resets the others.
    if (analog_ && now >= analog_->readyAt) {
        if (!analog_->complete)
            fillAnalogFrame(*analog_);
        frame = &analog_->frame;
    } else if (logic_ && now >= logic_->readyAt) {
        frame = &logic_->frame;
    }
    if (!frame)
        return; // capture not complete: no answer, the read times out
    std::size_t length = kBlockSize;
    if (static_cast<int>(block) == faults_.shortBlock && !shortBlockUsed_) {
        shortBlockUsed_ = true;
        length = 100;
        LogLine(LogArea::Simulator, "сбой: блок " + std::to_string(block) + " укорочен до 100 байт");
    }
    auto begin = frame->begin() + static_cast<std::ptrdiff_t>(kBlockSize * block);
    queue(std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(length)));
}

// A block holds kBlockSize conversions at 8 bits, or half as many at 10 bits. It is ready once its
// last conversion has been sampled. If perBlock were 64 with both channels on, block 0's last
// conversion is per-channel sample 31, so it is ready 32 sample periods after start.
Nanos Instrument::recorderBlockReady(const RecorderStream& s, std::uint64_t block) const {
    std::uint64_t perBlock = kBlockSize / (s.adc8Bit ? 1 : 2);
    std::uint64_t channels = (s.channelOnA && s.channelOnB) ? 2 : 1;
    std::uint64_t lastSample = ((block + 1) * perBlock - 1) / channels; // per channel
    return s.start + kRecorderSamplePeriod * static_cast<long long>(lastSample + 1);
}

// Uses the same time layout as fillAnalogFrame, continuing from conversion block * perBlock, so
// consecutive blocks neither overlap nor leave gaps.
std::vector<std::uint8_t> Instrument::recorderBlock(const RecorderStream& s, std::uint64_t block) const {
    std::vector<std::uint8_t> bytes(kBlockSize);
    std::size_t perBlock = kBlockSize / (s.adc8Bit ? 1 : 2);
    bool both = s.channelOnA && s.channelOnB;
    double period = seconds(kRecorderSamplePeriod);
    for (std::size_t j = 0; j < perBlock; ++j) {
        std::uint64_t conversion = block * perBlock + j;
        bool channelA = both ? (conversion % 2 == 0) : s.channelOnA;
        std::uint64_t sample = both ? conversion / 2 : conversion;
        double t = seconds(s.start) + static_cast<double>(sample) * period + ((both && !channelA) ? period / 2 : 0.0);
        std::uint16_t raw = sampleRaw(channelA, channelA ? s.rangeX10A : s.rangeX10B, s.adc8Bit, t,
                                      static_cast<std::uint64_t>(t * 1e9));
        if (s.adc8Bit) {
            bytes[j] = static_cast<std::uint8_t>(raw >> 8);
        } else {
            bytes[2 * j] = static_cast<std::uint8_t>(raw & 0xFF);
            bytes[2 * j + 1] = static_cast<std::uint8_t>(raw >> 8);
        }
    }
    return bytes;
}

// Queued replies come first; a recorder block is only made when the queue is empty. If the next
// block is not due yet, the reply is empty and carries its readyAt so the caller can wait. Under
// stallStream the reply is empty with no time. A reply longer than maxLength is split, and the
// rest stays at the front for the next read.
InstrumentReply Instrument::read(std::size_t maxLength) {
    std::lock_guard lock(mutex_);
    InstrumentReply reply;
    if (maxLength == 0)
        return reply;
    const bool streamStalled = recorder_ && faults_.stallStream >= 0 &&
                               recorder_->blocksSent >= static_cast<std::uint64_t>(faults_.stallStream);
    if (replies_.empty() && recorder_ && !streamStalled) {
        Nanos ready = recorderBlockReady(*recorder_, recorder_->blocksSent);
        if (clock_.now() < ready) {
            reply.readyAt = ready;
            return reply;
        }
        queue(recorderBlock(*recorder_, recorder_->blocksSent++));
    }
    if (replies_.empty())
        return reply;
    auto& front = replies_.front();
    if (front.size() <= maxLength) {
        reply.bytes = std::move(front);
        replies_.pop_front();
    } else {
        reply.bytes.assign(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(maxLength));
        front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(maxLength));
    }
    return reply;
}

} // namespace tralvex::sim
