// An analyser window's Decode over a full main diagram: 102 400 samples of a UART line at 9600
// baud sampled every 10 µs (about 980 frames), and of an SPI bus with a byte every 80 samples
// (1025 bytes kept), decoded and written into the window's table. Run with
// --benchmark_repetitions=9 for the median.
#include "lan_spi.h"
#include "lan_uart.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

using namespace tralvex;

constexpr std::size_t kSamples = 102400;

class BenchPage : public LogicPageAccess {
public:
    std::vector<std::uint8_t> busA = std::vector<std::uint8_t>(kSamples, 0xFF);
    std::array<std::uint8_t, 1024> pattern{};
    double period = 10.0;

    LogicBuffers buffers() const override { return {busA, pattern, period, period, false}; }
    double markerTime(int) const override { return 0.0; }
    QStringList LANChannelNames() const override {
        QStringList names;
        for (int c = 0; c < 16; ++c)
            names << QStringLiteral("Канал %1").arg(c);
        return names;
    }
    int channelCount() const override { return 16; }
    std::span<std::uint8_t> generatorPattern() override { return pattern; }
    void RefreshGeneratorRange(std::size_t, std::size_t) override {}
    void MoveLANMarkerToTime(int, int, double) override {}
    QWidget* mainWindow() const override { return nullptr; }
};

void BM_UartWindowDecode(benchmark::State& state) {
    BenchPage page;
    const double bitSamples = 1e6 / 9600 / page.period;
    std::size_t i = 20;
    for (unsigned k = 0; i + 12 * bitSamples < kSamples; ++k) {
        const std::uint8_t byte = static_cast<std::uint8_t>(k * 37 + 11);
        const std::uint8_t bits[] = {byte};
        const std::vector<std::uint8_t> frame = UartFrameBits(bits, {});
        const std::size_t start = i;
        for (std::size_t b = 0; b < frame.size(); ++b)
            for (auto s = start + static_cast<std::size_t>(b * bitSamples);
                 s < start + static_cast<std::size_t>((b + 1) * bitSamples); ++s)
                page.busA[s] = frame[b] ? 0xFF : 0xFE;
        i = start + static_cast<std::size_t>(frame.size() * bitSamples) + 1;
    }
    TfmLAN_UART window(page);
    window.findChild<QComboBox*>("cbBaud")->setCurrentText("9600");
    for (auto _ : state)
        window.spbtDeCodeClick();
    state.counters["rows"] = static_cast<double>(window.RxByteCount());
}
BENCHMARK(BM_UartWindowDecode)->Unit(benchmark::kMillisecond);

void BM_SpiWindowDecode(benchmark::State& state) {
    BenchPage page;
    page.period = 1.0;
    // SCK on A0 toggling every 4 samples, MOSI on A1 and MISO on A2 changing with it.
    for (std::size_t s = 0; s < kSamples; ++s) {
        const std::size_t half = s / 4;
        page.busA[s] = static_cast<std::uint8_t>((half & 1) | ((half * 7 >> 3) & 2) | ((half * 5 >> 2) & 4));
    }
    TfmLAN_SPI window(page);
    window.findChild<QComboBox*>("cbChSCK")->setCurrentIndex(0);
    window.findChild<QComboBox*>("cbChMOSI")->setCurrentIndex(1);
    window.findChild<QComboBox*>("cbChMISO")->setCurrentIndex(2);
    for (auto _ : state)
        window.spbtDeCodeClick();
    state.counters["rows"] = static_cast<double>(window.MosiByteCount());
}
BENCHMARK(BM_SpiWindowDecode)->Unit(benchmark::kMillisecond);

} // namespace
