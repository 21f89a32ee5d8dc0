/*
 * Builds the MOSI and SCK waveform for SPI bytes in the generator pattern. SpiHalfSteps writes two
 * half-clock steps per bit for both lines. SpiEncode checks the request and derives the clock
 * period. It sets the idle levels and plays the steps into the pattern, turning the sample indices
 * PlaySteps returns into byte start times in µs.
 */
#include "spi.h"

#include <array>

namespace tralvex {

SpiSteps SpiHalfSteps(std::span<const std::uint8_t> bytes, const SpiOptions& options) {
    SpiSteps s;
    s.mosi.reserve(bytes.size() * 16);
    s.sck.reserve(bytes.size() * 16);
    // The data level holds over the whole bit; the sampling edge falls in its middle, and with the
    // second-edge phase the other edge falls on its start.
    const auto first = static_cast<std::uint8_t>(options.polarity ^ options.phase);
    for (std::uint8_t byte : bytes) {
        for (int k = 0; k < 8; ++k) {
            const auto b = static_cast<std::uint8_t>((byte >> (options.lsbFirst ? k : 7 - k)) & 1);
            s.mosi.insert(s.mosi.end(), {b, b});
            s.sck.insert(s.sck.end(), {first, static_cast<std::uint8_t>(1 - first)});
        }
    }
    return s;
}

SpiEncoded SpiEncode(const SpiEncodeRequest& r) {
    RequireGeneratorBus(r.busBIsGenerator);
    RequireGeneratorChannel(r.mosiChannel, "передачи (MOSI)");
    RequireGeneratorChannel(r.sckChannel, "синхронизации (SCK)");
    RequireDistinctChannels(r.mosiChannel, r.sckChannel, "передачи данных (MOSI)", "MOSI", "SCK");
    const int clock = ParseRate(r.clockText, 5, 500, "Задана не верная тактовая частота.",
                                "Задайте, пожалуйста, тактовую частоту в пределах 5 - 500 кГц.");
    if (r.bytes.empty())
        ThrowNoData("BIN (MOSI) | HEX");
    // The clock is in kHz, so 100 gives a 10 µs period.
    const double clockPeriod = 1000.0 / clock;
    RequireGeneratorRate(clockPeriod, r.generatorPeriod, 2, clock, "кГц");

    const SpiSteps steps = SpiHalfSteps(r.bytes, r.options);
    SpiEncoded out;
    const auto mosiMask = static_cast<std::uint8_t>(1u << (r.mosiChannel - 8));
    const auto sckMask = static_cast<std::uint8_t>(1u << (r.sckChannel - 8));
    out.pattern.mask = static_cast<std::uint8_t>(mosiMask | sckMask);
    // MOSI idles high, SCK at its polarity.
    out.pattern.levels.fill(static_cast<std::uint8_t>(mosiMask | (r.options.polarity ? sckMask : 0)));
    const std::array<StepTrack, 2> tracks = {StepTrack{mosiMask, steps.mosi}, StepTrack{sckMask, steps.sck}};
    // The ratio is half clock periods per generator sample, e.g. a 1 µs period at 100 kHz gives
    // 0.2; 16 half steps make one byte.
    const auto frames = PlaySteps(out.pattern.levels, MarkerSample(r.markerTime, r.generatorPeriod),
                                  2.0 * r.generatorPeriod / clockPeriod, tracks, 16);
    for (std::size_t j : frames)
        out.byteTimes.push_back(static_cast<double>(j) * r.generatorPeriod);
    return out;
}

} // namespace tralvex
