/*
 * Loads the capture and passes it through one protocol decoder, returning CSV text. Each decoder
 * turns its results into Rows (a time, a name and a value) and sorts them stably by time before
 * rendering them. UART and SPI share the line,time_us,hex layout, and I2C writes
 * time_us,event,value. 1-Wire writes its rows in the decoder's order with a quoted description.
 * Marker times in µs become start samples through MarkerSample and the trace's period.
 */
#include "decode_run.h"

#include "decode_capture.h"
#include "i2c.h"
#include "user_error.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tralvex::cli {

namespace {

// Microseconds to the nanosecond, without trailing zeros.
std::string timeText(double us) {
    char text[48];
    // Three decimals, then trailing zeros and a bare point are stripped. For example 12.500 gives
    // "12.5" and 100.000 gives "100", because the point stops the stripping. A value such as
    // -0.0004 becomes "-0" and is written as "0".
    std::snprintf(text, sizeof text, "%.3f", us);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string hexText(unsigned value) {
    char text[8];
    // Only the low byte is printed, so the text is always two hex digits, for example 0x1AB gives
    // "AB".
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// A CSV field; quoted only when it holds a separator, a quote or a line break.
std::string field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // Quotes inside the text are doubled, for example a"b gives "a""b".
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// One decoded element: its time, what it is (a line or an event) and its value.
struct Row {
    double time;
    std::string name;
    std::string value;
};

// Rows of equal time keep the order they were added in.
void sortByTime(std::vector<Row>& rows) {
    // Being stable keeps the order of rows with equal times, such as miso before mosi, or I2C
    // events stamped at the same time.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
}

// Bytes of one or two lines: "line,time_us,hex".
std::string lineCsv(std::vector<Row> rows) {
    // `rows` is taken by value, so sorting it changes only this copy.
    sortByTime(rows);
    std::string out = "line,time_us,hex\n";
    for (const Row& r : rows)
        out += r.name + ',' + timeText(r.time) + ',' + r.value + '\n';
    return out;
}

std::string uart(const DecodeCapture& capture, const DecodeOptions& o) {
    std::vector<Row> rows;
    std::string errors;
    // Unset channels are skipped. Errors from both lines are gathered, so an RxD error does not
    // stop TxD from being decoded, but any error discards all rows.
    auto decode = [&](int channel, double marker, const char* name, const char* line) {
        if (channel == kNoChannel)
            return;
        const LogicTrace trace = capture.trace(channel);
        const UartLine decoded = UartDecodeLine(trace, o.baud, MarkerSample(marker, trace.period), o.uart, name);
        if (!decoded.error.empty())
            errors += (errors.empty() ? "" : "\r\n") + decoded.error;
        for (const UartByte& b : decoded.bytes)
            rows.push_back({b.time, line, hexText(b.value)});
    };
    decode(o.rx, o.marker1, "RxD", "rx");
    // RxD is decoded from marker 1 and TxD from marker 2.
    decode(o.tx, o.marker2, "TxD", "tx");
    if (!errors.empty())
        throw UserError(errors);
    return lineCsv(std::move(rows));
}

std::string spi(const DecodeCapture& capture, const DecodeOptions& o) {
    const LogicTrace sck = capture.trace(o.sck);
    // A line that was not asked for is read from the other one and not written.
    const LogicTrace miso = capture.trace(o.miso != kNoChannel ? o.miso : o.mosi);
    const LogicTrace mosi = capture.trace(o.mosi != kNoChannel ? o.mosi : o.miso);
    std::vector<Row> rows;
    // One byte can give two rows at the same time, miso first; only the lines that were asked for
    // are written.
    for (const SpiByte& b : SpiDecode(sck, miso, mosi, MarkerSample(o.marker1, sck.period), o.spi)) {
        if (o.miso != kNoChannel)
            rows.push_back({b.time, "miso", hexText(b.miso)});
        if (o.mosi != kNoChannel)
            rows.push_back({b.time, "mosi", hexText(b.mosi)});
    }
    return lineCsv(std::move(rows));
}

std::string i2c(const DecodeCapture& capture, const DecodeOptions& o) {
    const LogicTrace scl = capture.trace(o.scl);
    const LogicTrace sda = capture.trace(o.sda);
    const I2cDecoded decoded = I2cDecode(scl, sda, MarkerSample(o.marker1, scl.period));
    // Any value other than Ack or Nack prints as "?ACK"; None is filtered out before this is
    // called.
    auto ack = [](I2cAck a) { return a == I2cAck::Ack ? "ACK" : a == I2cAck::Nack ? "NACK" : "?ACK"; };
    std::vector<Row> rows;
    for (const I2cRow& r : decoded.rows) {
        // The slots of `t` are: 0 start, 1 address, 2 rw, 3 address ack, 4 data, 5 data ack, 6
        // stop.
        const auto& t = r.times;
        if (r.start)
            rows.push_back({t[0], "start", ""});
        if (r.hasAddress) {
            rows.push_back({t[1], "address", hexText(r.address)});
            rows.push_back({t[2], "rw", r.read ? "R" : "W"});
            if (r.addressAck != I2cAck::None)
                rows.push_back({t[3], "ack", ack(r.addressAck)});
        }
        if (r.hasData) {
            rows.push_back({t[4], "data", hexText(r.data)});
            if (r.dataAck != I2cAck::None)
                rows.push_back({t[5], "ack", ack(r.dataAck)});
        }
        if (r.stop)
            rows.push_back({t[6], "stop", ""});
    }
    // The rows from each I2C row are flattened, so they are sorted again across rows.
    sortByTime(rows);
    std::string out = "time_us,event,value\n";
    for (const Row& r : rows)
        out += timeText(r.time) + ',' + r.name + ',' + r.value + '\n';
    return out;
}

std::string oneWire(const DecodeCapture& capture, const DecodeOptions& o) {
    const LogicTrace dq = capture.trace(o.dq);
    std::string out = "time_us,code,description\n";
    for (const OneWireRow& r : OneWireDecode(dq, MarkerSample(o.marker1, dq.period), o.device))
        out += timeText(r.time) + ',' + OneWireCodeText(r) + ',' + field(r.description) + '\n';
    return out;
}

} // namespace

std::string RunDecode(const DecodeOptions& o) {
    const DecodeCapture capture = LoadDecodeCapture(o);
    switch (o.protocol) {
    case DecodeProtocol::Uart:
        return uart(capture, o);
    case DecodeProtocol::Spi:
        return spi(capture, o);
    case DecodeProtocol::I2c:
        return i2c(capture, o);
    case DecodeProtocol::OneWire:
        return oneWire(capture, o);
    }
    // Reached only if the protocol value is outside the enum.
    return {};
}

} // namespace tralvex::cli
