#include "uart.h"

#include "generator_pattern.h"

#include <algorithm>
#include <cmath>

namespace tralvex {

int ParseUartBaud(std::string_view text) {
    return ParseRate(text, 300, 115200, "Задана не верная скорость обмена.",
                     "Задайте, пожалуйста, скорость обмена в пределах 300 - 115 200 бод.");
}

namespace {

// Reads bits of one frame. Each bit is the majority of k samples (a tie reads 0); when the bit
// time is not a whole number of samples the window steps back a sample whenever it has run ahead
// of the bits read, so it never drifts out of the frame.
class BitReader {
public:
    BitReader(const LogicTrace& line, double bitTime)
        : s_(line.samples.data()), n_(line.size()), mask_(line.mask), period_(line.period), bitTime_(bitTime),
          k_(std::max<std::size_t>(3, static_cast<std::size_t>(std::ceil(bitTime / line.period)))) {}

    std::size_t p = 0;

    void beginFrame() {
        bits_ = 0;
        samples_ = 0;
    }

    // 0 or 1, or -1 when the trace ends inside the bit.
    int read() {
        if (n_ - p < k_) {
            p = n_;
            return -1;
        }
        std::size_t highs = 0;
        for (std::size_t i = 0; i < k_; ++i)
            highs += (s_[p + i] & mask_) != 0;
        p += k_;
        samples_ += k_;
        ++bits_;
        if (static_cast<double>(samples_) * period_ > static_cast<double>(bits_) * bitTime_) {
            --p;
            --samples_;
        }
        return 2 * highs > k_ ? 1 : 0;
    }

private:
    const std::uint8_t* s_;
    std::size_t n_;
    std::uint8_t mask_;
    double period_;
    double bitTime_;
    std::size_t k_;
    std::size_t bits_ = 0;
    std::size_t samples_ = 0;
};

} // namespace

UartLine UartDecodeLine(const LogicTrace& line, int baud, std::size_t startSample, const UartOptions& options,
                        std::string_view lineName, std::size_t rowLimit) {
    UartLine out;
    const double bitTime = 1e6 / baud;
    if (!(bitTime / line.period > 2.0)) {
        out.error = "Для декодирования временной диаграммы необходимо\r\nчтобы частота дискретизации по каналу " +
                    std::string(lineName) +
                    " была \r\nкак минимум в 2 раза больше чем скорость передачи.\r\nУвеличите частоту "
                    "дискретизации до " +
                    std::to_string(2LL * baud) + " Гц";
        return out;
    }
    const std::size_t n = line.size();
    if (startSample >= n)
        return out;

    // A marker on idle finds the next falling edge; a marker inside a start bit goes back to the
    // last high sample before it.
    BitReader r(line, bitTime);
    r.p = startSample;
    if (line.high(r.p)) {
        r.p = RunEnd(line, r.p, n, true);
    } else {
        while (r.p > 0 && !line.high(r.p))
            --r.p;
    }

    const bool parity = options.parity != UartParity::None;
    while (r.p < n && out.bytes.size() < rowLimit) {
        const std::size_t frameStart = r.p;
        r.beginFrame();
        const int start = r.read();
        if (start < 0)
            break;
        if (start == 1) { // a glitch, not a start bit
            r.p = RunEnd(line, r.p, n, true);
            continue;
        }
        int value = 0;
        bool cut = false;
        for (int i = 0; i < options.dataBits && !cut; ++i) {
            const int b = r.read();
            cut = b < 0;
            value |= (b > 0 ? 1 : 0) << i;
        }
        // Parity is read past but not verified.
        if (cut || (parity && r.read() < 0))
            break;
        const int stop = r.read();
        if (stop < 0)
            break;
        if (stop == 0) {
            r.p = frameStart;
            r.read();
        } else {
            out.bytes.push_back({static_cast<std::uint8_t>(value), frameStart, frameStart * line.period});
        }
        r.p = RunEnd(line, r.p, n, true);
    }
    return out;
}

} // namespace tralvex
