#pragma once
// How long the instrument takes to produce what it was asked for: an analogue or logic capture
// at the rate it was given, and one block of the recorder stream. The session uses them to ask for a
// capture no earlier than it can be complete, and to give the stream's reads time to fill.

#include "clock.h"

#include <cstdint>

namespace tralvex {

// The recorder stream takes one sample per channel every 10 ms.
constexpr std::chrono::milliseconds kRecorderSamplePeriod{10};

// The standard read timeout of the recorder stream; slower formats get more (see below).
constexpr unsigned kRecorderReadTimeoutMs = 1000;
// Time left for the USB bus and a busy window thread beyond the block's own fill time.
constexpr unsigned kRecorderReadMarginMs = 500;

// Time from the capture command to the last conversion of a frame without trigger: 1024
// conversions with 8-bit samples, 512 with 10-bit, at the rate field's tens of conversions per
// second (both channels counted together). Zero for a zero rate (nothing is captured).
Nanos AnalogCaptureDuration(std::uint16_t rateField, bool adc8Bit);

// Time from the logic capture command to its last sample without trigger: 1024 samples of bus
// A, or 512 pairs with both buses, at the period its code gives (bus mode byte as sent, flags
// included).
Nanos LogicCaptureDuration(std::uint8_t busMode, std::uint8_t periodHigh, std::uint8_t periodLow);

// Time the recorder stream needs to fill one 128-byte block: 128 or 64 samples, shared by the
// channels that are on.
Nanos RecorderBlockFillTime(bool adc8Bit, bool bothChannels);

// Read timeout for one block of the recorder stream: the fill time plus a margin, never less
// than the standard 1000 ms. With 8-bit samples of one channel a block takes 1.28 s.
unsigned RecorderReadTimeoutMs(bool adc8Bit, bool bothChannels);

} // namespace tralvex
