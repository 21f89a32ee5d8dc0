/*
 * Turns capture settings into the time a capture or a recorder block takes to fill: analog frames
 * from the rate field, logic frames from the period code, and recorder blocks from the fixed
 * sample period. The recorder read timeout is the block fill time plus a margin, with a fixed
 * floor.
 */
#include "capture_timing.h"

#include "usb_cmd.h"

#include <algorithm>

namespace tralvex {

Nanos AnalogCaptureDuration(std::uint16_t rateField, bool adc8Bit) {
    // A rate field of zero gives a zero duration instead of dividing by zero.
    if (rateField == 0)
        return Nanos(0);
    const long long conversions = adc8Bit ? 1024 : 512;
    const long long perSecond = 10LL * rateField;
    // 8-bit mode makes 1024 conversions and 10-bit mode 512, at ten times the rate field per
    // second. For example, rate 100 in 8-bit mode gives 1024e9 / 1000 ns, about 1.024 s.
    return Nanos(conversions * 1'000'000'000LL / perSecond);
}

Nanos LogicCaptureDuration(std::uint8_t busMode, std::uint8_t periodHigh, std::uint8_t periodLow) {
    const std::uint8_t regim = busMode & 0x0Fu;
    const double periodUs = LogicPeriodFromCode(periodHigh, periodLow, regim);
    // In mode 2 the frame is split between two buses, so half the samples; the span is (samples -
    // 1) periods, converted from µs to ns.
    const double samples = regim == 2 ? kFrameSize / 2 : kFrameSize;
    return Nanos(static_cast<long long>((samples - 1) * periodUs * 1e3));
}

Nanos RecorderBlockFillTime(bool adc8Bit, bool bothChannels) {
    // Samples per block: halved for 2-byte samples and halved again when both channels share the
    // block.
    const long long samples = static_cast<long long>(kBlockSize / (adc8Bit ? 1 : 2)) / (bothChannels ? 2 : 1);
    return std::chrono::duration_cast<Nanos>(kRecorderSamplePeriod * samples);
}

unsigned RecorderReadTimeoutMs(bool adc8Bit, bool bothChannels) {
    const auto fill =
        std::chrono::duration_cast<std::chrono::milliseconds>(RecorderBlockFillTime(adc8Bit, bothChannels));
    // The timeout is never shorter than kRecorderReadTimeoutMs.
    return std::max(kRecorderReadTimeoutMs, static_cast<unsigned>(fill.count()) + kRecorderReadMarginMs);
}

} // namespace tralvex
