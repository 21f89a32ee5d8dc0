// Reading of the protocol keys of the [logic] section (format in protocol_sources.h).
#include "protocol_sources.h"
#include "scenario.h"
#include "scenario_numbers.h"

#include <charconv>
#include <cmath>
#include <map>

namespace tralvex::sim {

namespace {

// Reads a protocol key's value as space-separated name=value pairs. A value in double quotes may
// hold spaces but no quote. It records which names were read, so checkAllUsed can reject unknown
// ones, and which bus the pins came from.
class Words {
public:
    Words(const std::string& key, const std::string& value) : key_(key) {
        std::size_t i = 0;
        while (i < value.size()) {
            // Only spaces separate pairs; a tab stays part of the name or value.
            while (i < value.size() && value[i] == ' ')
                ++i;
            std::size_t eq = value.find('=', i);
            // Trailing spaces end the loop here rather than failing the '=' check.
            if (i >= value.size())
                break;
            if (eq == std::string::npos)
                fail("ожидается имя=значение");
            // The name runs up to the next '=' found anywhere after i.
            std::string name = value.substr(i, eq - i);
            std::string v;
            i = eq + 1;
            // Quoted: text="Hi there" gives Hi there, and parsing goes on right after the closing
            // quote.
            if (i < value.size() && value[i] == '"') {
                std::size_t close = value.find('"', i + 1);
                if (close == std::string::npos)
                    fail("нет закрывающей кавычки");
                v = value.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                // Unquoted values end at the next space, so "baud=" gives an empty value.
                std::size_t end = value.find(' ', i);
                end = end == std::string::npos ? value.size() : end;
                v = value.substr(i, end - i);
                i = end;
            }
            // A repeated name keeps its last value.
            words_[name] = v;
        }
    }

    [[noreturn]] void fail(const std::string& why) const {
        throw ScenarioError("Сценарий, раздел [logic]: неверное значение ключа " + key_ + " (" + why + ").");
    }
    bool has(const std::string& name) const { return words_.count(name) != 0; }
    std::string text(const std::string& name, const std::string& fallback) {
        // The name is marked used even when absent, so a name that is only read with a fallback
        // still counts as known.
        used_[name] = true;
        auto it = words_.find(name);
        return it == words_.end() ? fallback : it->second;
    }
    double number(const std::string& name, double fallback, double lo, double hi) {
        // An absent name returns the fallback without any range check. A present one must parse
        // and lie in the inclusive range lo..hi, so baud=9600 passes 50..2e6.
        if (!has(name))
            return fallback;
        std::string t = text(name, "");
        double v = 0.0;
        if (!ReadScenarioNumber(t, v) || !(v >= lo && v <= hi))
            fail(name + ": число от " + ScenarioNumberText(lo) + " до " + ScenarioNumberText(hi));
        return v;
    }
    std::uint8_t byte(const std::string& name, std::uint8_t fallback) {
        // Same rules as parseLogicByte, but the error text comes from this key's fail().
        return has(name) ? byte(text(name, "")) : fallback;
    }
    std::uint8_t byte(const std::string& text) const {
        bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        unsigned v = 0;
        const char* end = text.data() + text.size();
        auto [stop, ec] = std::from_chars(text.data() + (hex ? 2 : 0), end, v, hex ? 16 : 10);
        if (text.empty() || ec != std::errc() || stop != end || v > 255)
            fail("байт «" + text + "»: 0..255 или 0x00..0xFF");
        return static_cast<std::uint8_t>(v);
    }
    std::vector<std::uint8_t> bytes(const std::string& name, std::vector<std::uint8_t> fallback) {
        if (!has(name))
            return fallback;
        std::vector<std::uint8_t> out;
        std::string list = text(name, "");
        // Comma-separated: "0x01,0x60" gives {1, 0x60}. Because the loop runs while i <= size, an
        // empty list or a trailing comma produces an empty item, which byte() rejects.
        for (std::size_t i = 0; i <= list.size();) {
            std::size_t comma = list.find(',', i);
            comma = comma == std::string::npos ? list.size() : comma;
            out.push_back(byte(list.substr(i, comma - i)));
            i = comma + 1;
        }
        return out;
    }
    // Pins "a0".."b7"; all of one source on one bus.
    std::vector<int> pins(const std::string& name, std::vector<int> fallback, std::size_t count) {
        if (!has(name))
            return fallback;
        std::vector<int> out;
        std::string list = text(name, "");
        for (std::size_t i = 0; i <= list.size();) {
            std::size_t comma = list.find(',', i);
            comma = comma == std::string::npos ? list.size() : comma;
            std::string p = list.substr(i, comma - i);
            // Each item is exactly a letter and a digit: "b3" gives pin 3 on bus b.
            if (p.size() != 2 || (p[0] != 'a' && p[0] != 'b') || p[1] < '0' || p[1] > '7')
                fail(name + ": линии a0..a7 или b0..b7");
            // bus_ persists across calls on one Words, so SPI pins "a1,a2,b3,a4" fail at b3.
            if (bus_ != 0 && bus_ != p[0])
                fail("все линии одного источника на одной шине");
            bus_ = p[0];
            out.push_back(p[1] - '0');
            i = comma + 1;
        }
        // The count is set by the protocol: one pin for UART and 1-Wire, two for I2C, four for
        // SPI.
        if (out.size() != count)
            fail(name + ": нужно линий: " + std::to_string(count));
        return out;
    }
    // Without a pins name the fallback pins are taken to be on bus A.
    char bus() const { return bus_ == 0 ? 'a' : bus_; }
    void checkAllUsed() const {
        for (const auto& [name, v] : words_)
            if (used_.count(name) == 0)
                fail("неизвестное имя " + name);
    }

private:
    std::string key_;
    std::map<std::string, std::string> words_;
    std::map<std::string, bool> used_;
    char bus_ = 0;
};

// "uart", "uart2", ...: the protocol's name without the number.
// The protocol of a key: its name without a trailing number ("uart2" -> "uart", "i2c3" -> "i2c").
std::string protocolOf(const std::string& key) {
    std::size_t end = key.size();
    // Only trailing digits are removed, so "12" gives an empty name and "2uart" stays as it is.
    while (end > 0 && key[end - 1] >= '0' && key[end - 1] <= '9')
        --end;
    return key.substr(0, end);
}

} // namespace

// Keys of other protocols give nullopt, so the caller can handle them elsewhere. A key of a known
// protocol either yields a source or throws.
std::optional<ProtocolSource> parseProtocolSource(const std::string& key, const std::string& value) {
    std::string protocol = protocolOf(key);
    if (protocol != "uart" && protocol != "spi" && protocol != "i2c" && protocol != "onewire")
        return std::nullopt;
    Words w(key, value);
    LogicSourcePtr source;
    if (protocol == "uart") {
        UartTraffic t;
        t.pin = w.pins("pin", {0}, 1)[0];
        t.baud = w.number("baud", t.baud, 50, 2e6);
        t.bits = static_cast<int>(w.number("bits", t.bits, 5, 9));
        std::string parity = w.text("parity", "none");
        if (parity != "none" && parity != "even" && parity != "odd")
            w.fail("parity: none, even или odd");
        // Parity is stored as its first letter, n, e or o, which makeUartSource tests.
        t.parity = parity[0];
        t.stopBits = w.number("stop", 1, 1, 2);
        if (w.has("text") && w.has("bytes"))
            w.fail("text или bytes, не оба");
        std::string text = w.text("text", "");
        // Text bytes are taken as the raw characters of the quoted or unquoted value.
        t.bytes = w.has("text") ? std::vector<std::uint8_t>(text.begin(), text.end()) : w.bytes("bytes", {0x55});
        t.gapUs = w.number("gap", t.gapUs, 0, 1e6);
        t.pauseUs = w.number("pause", t.pauseUs, 1, 1e7);
        source = makeUartSource(t);
    } else if (protocol == "spi") {
        SpiTraffic t;
        auto p = w.pins("pins", {1, 2, 3, 4}, 4);
        // The pins list gives SCK, MOSI, MISO and CS in that order.
        t.sck = p[0], t.mosi = p[1], t.miso = p[2], t.cs = p[3];
        t.rate = w.number("rate", t.rate, 100, 1e7);
        // The number is range-checked before truncation, so mode=2.7 becomes 2.
        t.mode = static_cast<int>(w.number("mode", 0, 0, 3));
        std::string order = w.text("order", "msb");
        if (order != "msb" && order != "lsb")
            w.fail("order: msb или lsb");
        t.msbFirst = order == "msb";
        t.out = w.bytes("out", {0x9F, 0, 0, 0});
        t.in = w.bytes("in", {0xFF, 0xEF, 0x40, 0x18});
        t.gapUs = w.number("gap", t.gapUs, 0, 1e6);
        t.pauseUs = w.number("pause", t.pauseUs, 1, 1e7);
        source = makeSpiSource(t);
    } else if (protocol == "i2c") {
        I2cTraffic t;
        auto p = w.pins("pins", {5, 6}, 2);
        t.scl = p[0], t.sda = p[1];
        t.speed = w.number("speed", t.speed, 1000, 1e6);
        // Only seven address bits are kept: 0x90 becomes 0x10.
        t.address = w.byte("addr", t.address) & 0x7F;
        t.write = w.bytes("write", {0x01, 0x60});
        t.read = static_cast<int>(w.number("read", t.read, 0, 64));
        t.data = w.bytes("data", {0x60, 0xA0});
        // Without this name the struct's own missing value stays in place.
        if (w.has("missing"))
            t.missing = w.byte("missing", 0) & 0x7F;
        t.pauseUs = w.number("pause", t.pauseUs, 1, 1e7);
        source = makeI2cSource(t);
    } else {
        OneWireTraffic t;
        t.pin = w.pins("pin", {7}, 1)[0];
        t.rom = w.bytes("rom", {0x28, 0x5E, 0x2A, 0x1D, 0x06, 0x00, 0x00});
        // Exactly seven bytes are required here; makeOneWireSource appends the eighth, a CRC.
        if (t.rom.size() != 7)
            w.fail("rom: семь байтов, код семейства и серийный номер");
        t.temperature = w.number("temperature", t.temperature, -55, 125);
        t.pauseUs = w.number("pause", t.pauseUs, 1, 1e7);
        source = makeOneWireSource(t);
    }
    // Runs after every known name has been read, so a misspelled name fails only after the rest
    // have parsed.
    w.checkAllUsed();
    // The bus letter comes from the pins given, 'a' when none were.
    return ProtocolSource{w.bus(), source};
}

} // namespace tralvex::sim
