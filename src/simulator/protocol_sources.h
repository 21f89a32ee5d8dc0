#pragma once
// Serial-bus traffic on the simulated logic inputs: UART, SPI, I2C and 1-Wire exchanges with
// realistic timing (bit times that are no whole number of sample periods, uneven gaps), each
// repeated after a pause. One exchange is laid out once as a list of level changes; the source
// then answers for any time by looking the time up in that list.
//
// Scenario, section [logic], keys uart, spi, i2c, onewire (a number may follow: uart2). The
// value is a list of name=value words; times are in µs, byte lists are comma-separated
// decimal or 0x hex, a text is in double quotes (UTF-8 bytes are sent as they are).
//   uart    = pin=a0 baud=115200 bits=8 parity=none|even|odd stop=1|1.5|2
//             text="..." or bytes=... gap=<µs between bytes> pause=<µs>
//   spi     = pins=<sck>,<mosi>,<miso>,<cs> rate=<Hz> mode=0..3 order=msb|lsb
//             out=<master bytes> in=<slave bytes> gap=<µs between bytes> pause=<µs>
//   i2c     = pins=<scl>,<sda> speed=100000|400000 addr=<7-bit> write=<bytes> read=<count>
//             data=<bytes the slave returns> missing=<7-bit address nobody answers> pause=<µs>
//             One cycle: a write of `write`; a write of its first byte, a repeated start and a
//             read of `read` bytes (the last one NACKed); an address nobody ACKs.
//   onewire = pin=<pin> rom=<7 bytes: family and serial> temperature=<°C> pause=<µs>
//             One cycle: reset and presence, READ ROM; SKIP ROM and CONVERT T; MATCH ROM and
//             READ SCRATCHPAD (nine bytes, the last a Dallas CRC, as a thermometer answers).
// Pins are a0..a7 or b0..b7; all pins of one source are on the same bus.

#include "logic_sources.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tralvex::sim {

// A cycle of level changes repeated for ever: change k sets the levels at startOf(cycle) +
// steps[k].at. Before the first change of a cycle the levels are those the cycle ends with.
class WaveformSource final : public LogicSource {
public:
    struct Step {
        double at;           // seconds from the cycle's start
        std::uint8_t levels; // of the channels this source drives
    };
    WaveformSource(std::uint8_t channels, std::vector<Step> steps, double cycleSeconds);

    std::uint8_t levelsAt(double t) const override;
    double nextChangeAfter(double t) const override;
    double cycleSeconds() const { return cycle_; }

private:
    std::vector<Step> steps_;
    double cycle_;
};

struct UartTraffic {
    int pin = 0;
    double baud = 115200.0;
    int bits = 8;      // 5..9
    char parity = 'n'; // n, e, o
    double stopBits = 1.0;
    std::vector<std::uint8_t> bytes;
    double gapUs = 30.0;
    double pauseUs = 2000.0;
};

struct SpiTraffic {
    int sck = 1, mosi = 2, miso = 3, cs = 4;
    double rate = 1e6;
    int mode = 0;
    bool msbFirst = true;
    std::vector<std::uint8_t> out, in;
    double gapUs = 2.0;
    double pauseUs = 500.0;
};

struct I2cTraffic {
    int scl = 5, sda = 6;
    double speed = 100000.0;
    std::uint8_t address = 0x48;
    std::vector<std::uint8_t> write;
    int read = 2;
    std::vector<std::uint8_t> data;
    std::optional<std::uint8_t> missing;
    double pauseUs = 1000.0;
};

struct OneWireTraffic {
    int pin = 7;
    std::vector<std::uint8_t> rom; // family code and serial, 7 bytes; the CRC is added
    double temperature = 23.5;
    double pauseUs = 3000.0;
};

LogicSourcePtr makeUartSource(const UartTraffic& t);
LogicSourcePtr makeSpiSource(const SpiTraffic& t);
LogicSourcePtr makeI2cSource(const I2cTraffic& t);
LogicSourcePtr makeOneWireSource(const OneWireTraffic& t);

// The 1-Wire CRC (x^8 + x^5 + x^4 + 1, reflected), as ROM codes and scratchpads carry it.
std::uint8_t DallasCrc8(const std::uint8_t* data, std::size_t n);
// The nine scratchpad bytes of a thermometer at a temperature (1/16 °C steps).
std::vector<std::uint8_t> ThermometerScratchpad(double celsius);

// A protocol key of the [logic] section and the bus its pins are on ('a' or 'b'); nothing when
// the key names no protocol. Throws ScenarioError on a bad value.
struct ProtocolSource {
    char bus;
    LogicSourcePtr source;
};
std::optional<ProtocolSource> parseProtocolSource(const std::string& key, const std::string& value);

// The built-in traffic: UART on A0, SPI on A1..A4, I2C on A5/A6, 1-Wire on A7.
std::vector<LogicSourcePtr> builtInProtocolSources();

} // namespace tralvex::sim
