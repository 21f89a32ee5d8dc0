/*
 * Turns bytes into a UART bit stream and plays it onto one generator channel. UartFrameBits lays
 * out each frame as a 0 start bit, the data bits least significant first, an optional parity bit
 * and the stop bits as 1s. UartEncode runs the bus, channel, rate and data checks, fills the
 * pattern with the idle high level, then plays the bits from the marker's sample and returns each
 * frame's start time.
 */
#include "uart.h"

namespace tralvex {

int UartFrameLength(const UartOptions& options) {
    // The count of bits in one frame; 8 data bits, even parity and 1 stop bit give 1 + 8 + 1 + 1 =
    // 11.
    return 1 + options.dataBits + (options.parity != UartParity::None ? 1 : 0) + options.stopBits;
}

std::vector<std::uint8_t> UartFrameBits(std::span<const std::uint8_t> bytes, const UartOptions& options) {
    std::vector<std::uint8_t> bits;
    bits.reserve(bytes.size() * static_cast<std::size_t>(UartFrameLength(options)));
    for (std::uint8_t byte : bytes) {
        bits.push_back(0);
        int ones = 0;
        for (int i = 0; i < options.dataBits; ++i) {
            const int b = (byte >> i) & 1;
            ones += b;
            bits.push_back(static_cast<std::uint8_t>(b));
        }
        // Even parity makes the count of 1s over data and parity even: 0x07 with 8 data bits has
        // three 1s, so the bit is 1. Odd parity gives the opposite bit.
        if (options.parity == UartParity::Even)
            bits.push_back(ones % 2 == 1);
        else if (options.parity == UartParity::Odd)
            bits.push_back(ones % 2 == 0);
        for (int i = 0; i < options.stopBits; ++i)
            bits.push_back(1);
    }
    return bits;
}

UartEncoded UartEncode(const UartEncodeRequest& request) {
    RequireGeneratorBus(request.busBIsGenerator);
    RequireGeneratorChannel(request.txdChannel, "передачи (TxD)");
    const int baud = ParseUartBaud(request.baudText);
    if (request.bytes.empty())
        ThrowNoData("BIN (TxD) | HEX");
    // The bit time in microseconds; 9600 baud gives about 104.17.
    const double bitTime = 1e6 / baud;
    RequireGeneratorRate(bitTime, request.generatorPeriod, 2, baud, "Гц");

    const std::vector<std::uint8_t> bits = UartFrameBits(request.bytes, request.options);
    UartEncoded out;
    // Bus B channels are numbered from 8, so channel 9 gives mask 0x02.
    out.pattern.mask = static_cast<std::uint8_t>(1u << (request.txdChannel - 8));
    out.pattern.levels.fill(out.pattern.mask); // the line idles high over the whole pattern
    const StepTrack track{out.pattern.mask, bits};
    // The frame length groups the bits, so the returned sample indices come one per byte; each is
    // scaled by the period into byteTimes.
    const auto frames = PlaySteps(out.pattern.levels, MarkerSample(request.markerTime, request.generatorPeriod),
                                  request.generatorPeriod / bitTime, {&track, 1},
                                  static_cast<std::size_t>(UartFrameLength(request.options)));
    for (std::size_t j : frames)
        out.byteTimes.push_back(static_cast<double>(j) * request.generatorPeriod);
    return out;
}

} // namespace tralvex
