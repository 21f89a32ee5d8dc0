/*
 * Handles the lane chart's markers: finding a bus byte, searching for a value, and moving the view
 * window so that a time is in view. Both the search and the placement of a marker on a time choose
 * between centring the window on the time and pinning it to the start or end of the data. atEdge
 * and centredOn compute the window and marker pixel, and applyWindow stores the window in the
 * state's axis. The search keeps LastFoundIndex in the state, so repeated searches step on from
 * the previous hit. The readouts turn marker times into text and bus bytes.
 */
#include "bus_search.h"

#include "logic_periods.h"
#include "usb_cmd.h"
#include "usb_math.h"
#include "user_error.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace tralvex::logic {

namespace {

std::string hexByte(std::uint8_t b) {
    // Two hex digits and the terminator fit in four bytes.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

int roundToInt(double v) {
    return static_cast<int>(RoundHalfEven(v));
}

// The window is put at the data's start or end and the marker on the time within it.
MarkerPlacement atEdge(double x, double width, double last, bool atStart, const PlotGeometry& plot) {
    MarkerPlacement p;
    p.lo = atStart ? 0.0 : last - width;
    p.hi = atStart ? width : last;
    // Axis units map to pixels in proportion to the window: lo 0, width 100, a plot 500 pixels
    // wide at left 40, and x = 30 give pixel 190.
    p.linePixel = plot.left + roundToInt((x - p.lo) * plot.width / width);
    return p;
}

MarkerPlacement centredOn(double x, double width, const PlotGeometry& plot) {
    // The marker line sits at the plot's middle, with integer division of the width.
    return {x - width / 2.0, x + width / 2.0, true, plot.left + plot.width / 2};
}

// Only the window is stored; the caller uses centred and linePixel to draw the marker.
void applyWindow(LogicState& s, const MarkerPlacement& p) {
    s.axis.lo = p.lo;
    s.axis.hi = p.hi;
}

} // namespace

std::uint8_t BusStateAt(const BusBuffer& samples, double timeUs, double timeAxis, const LogicTrace& trace) {
    // A negative axis time or an empty trace gives 0, as does a time after the trace's last
    // sample.
    if (timeAxis < 0.0 || trace.empty() || timeUs > trace.lastUs())
        return 0;
    // The index is truncated: with start 0, period 2 and time 5 µs it is 2.
    auto i = static_cast<std::size_t>(std::trunc((timeUs - trace.startUs) / trace.periodUs));
    return i < trace.count ? samples[trace.first + i] : 0;
}

double SearchUnitPeriod(const LogicState& s, LogicBus bus) {
    bool generator = bus == LogicBus::B && s.LanRegim == kBusBGenerator;
    double p = generator ? s.GeneratorSamplePeriod : s.LogicSamplePeriod;
    // Whether the axis is in ms is decided from the generator's sample period for either bus; in
    // that case the period is divided by 1000.
    return LogicAxisInMs(s.GeneratorSamplePeriod) ? p / 1000.0 : p;
}

void SyncSearchFields(LogicState& s, SearchField edited, std::string_view text) {
    long long v = 0;
    // Only the field's own digits: anything else would search for a value never typed.
    if (edited == SearchField::Bin) {
        if (text.size() > 8 || text.find_first_not_of("01") != std::string_view::npos)
            throw UserError("Поле «BIN:»: «" + std::string(text) +
                            "» не является двоичным числом.\r\nВведите до 8 цифр 0 и 1.");
        v = BinToByte(text);
    } else if (edited == SearchField::Hex) {
        if (text.size() > 2 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos)
            throw UserError("Поле «HEX:»: «" + std::string(text) +
                            "» не является шестнадцатеричным числом.\r\nВведите до 2 цифр 0-9, A-F.");
        v = HexToByte(text);
    } else {
        // The DEC field accepts any integer, including negative ones, and keeps only its low byte:
        // 300 becomes 44.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            throw UserError("«" + std::string(text) + "» не является целым числом.");
    }
    s.SearchValue = static_cast<std::uint8_t>(v & 0xFF);
}

SearchFieldTexts SearchFieldTextsFor(std::uint8_t value) {
    return {ByteToBin(value, false), hexByte(value), std::to_string(value)};
}

SearchOutcome SearchBusValue(LogicState& s, LogicBus bus, bool forward, double marker1Time, const PlotGeometry& plot) {
    bool busB = bus == LogicBus::B;
    long count = static_cast<long>(busB ? s.BusBSampleCount : s.BusASampleCount);
    if (count == 0)
        return {std::nullopt, busB ? "Шина B не содержит данных для поиска." : "Шина А не содержит данных для поиска."};
    const BusBuffer& samples = busB ? s.BusBSamples : s.BusASamples;
    double p = SearchUnitPeriod(s, bus);
    // With no previous hit the search starts at marker 1's sample (time 7.5 with p = 2 starts at
    // 3). Otherwise it starts one step past the last hit in the search direction.
    long start =
        s.LastFoundIndex == -1 ? static_cast<long>(std::trunc(marker1Time / p)) : s.LastFoundIndex + (forward ? 1 : -1);
    long hit = -1;
    if (forward) {
        // The start is clamped into the data, so a marker before the start or after the end still
        // searches the whole range in that direction.
        for (long i = std::max(start, 0L); i < count && hit < 0; ++i)
            if (samples[static_cast<std::size_t>(i)] == s.SearchValue)
                hit = i;
    } else {
        for (long i = std::min(start, count - 1); i >= 0 && hit < 0; --i)
            if (samples[static_cast<std::size_t>(i)] == s.SearchValue)
                hit = i;
    }
    if (hit < 0) {
        SearchFieldTexts f = SearchFieldTextsFor(s.SearchValue);
        return {std::nullopt, "Комбинация: " + f.bin + " (0x" + f.hex + ")" + " не найдена."};
    }

    s.LastFoundIndex = hit;
    double width = s.axis.width();
    // m is the window's width in samples.
    double m = RoundHalfEven(width / p);
    LogicTrace trace = busB ? s.busBTrace() : s.busATrace();
    double last = trace.lastUs() / s.axis.divisor();
    double x = static_cast<double>(hit) * p;
    double h = static_cast<double>(hit);
    // With m = 100, a hit at 30 pins the window to the start, and a hit at 500 out of 1000 samples
    // centres it.
    MarkerPlacement placed = h > m / 2.0 && h < static_cast<double>(trace.count) - 1.0 - m
                                 ? centredOn(x, width, plot)
                                 : atEdge(x, width, last, h <= m / 2.0, plot);
    applyWindow(s, placed);
    return {placed, {}};
}

MarkerPlacement MoveLANMarkerToTime(LogicState& s, int channel, double timeUs, const PlotGeometry& plot) {
    double t = timeUs / s.axis.divisor();
    double width = s.axis.width();
    LogicTrace trace = channel < 8 ? s.busATrace() : s.busBTrace();
    double last = trace.lastUs() / s.axis.divisor();
    // The time is converted to axis units and clamped into the data, so a time outside it lands on
    // the first or last sample.
    t = std::min(std::max(t, 0.0), last);
    // Centred only if half a window fits before the time and a whole window after it; otherwise
    // the side is chosen by whether t lies in the first half window.
    MarkerPlacement placed = width / 2.0 <= t && t <= last - width ? centredOn(t, width, plot)
                                                                   : atEdge(t, width, last, t < width / 2.0, plot);
    applyWindow(s, placed);
    return placed;
}

std::string LogicMarkerTimeText(double v, bool inMs) {
    double magnitude = std::fabs(v);
    // -12345.6 has a magnitude above 10000, so it prints as "-12346"; the sign is kept.
    const char* format = magnitude > 10000 ? "%5.0f" : magnitude > 1000 ? "%5.1f" : "%5.2f";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return std::string(buf) + (inMs ? " мс" : " мкс");
}

MarkerReadouts UpdateLogicMarkerReadouts(const LogicState& s, double t1, double t2, LogicBus searchSource) {
    MarkerReadouts r;
    bool inMs = s.axis.inMs;
    // Marker times are in axis units, and this factor converts them to µs for the sample lookup.
    double toUs = s.axis.divisor();
    r.time1 = LogicMarkerTimeText(t1, inMs);
    r.time2 = LogicMarkerTimeText(t2, inMs);
    r.difference = LogicMarkerTimeText(t2 - t1, inMs);
    r.differencePositive = t1 < t2;

    LogicTrace a = s.busATrace();
    LogicTrace b = s.busBTrace();
    bool hit = s.LastFoundIndex >= 0;
    // After a hit, marker 1's readout for the searched bus shows SearchValue itself rather than
    // the byte found by a lookup at t1.
    std::uint8_t a1 = hit && searchSource == LogicBus::A ? s.SearchValue : BusStateAt(s.BusASamples, t1 * toUs, t1, a);
    std::uint8_t b1 = hit && searchSource == LogicBus::B ? s.SearchValue : BusStateAt(s.BusBSamples, t1 * toUs, t1, b);
    std::uint8_t a2 = BusStateAt(s.BusASamples, t2 * toUs, t2, a);
    std::uint8_t b2 = BusStateAt(s.BusBSamples, t2 * toUs, t2, b);
    auto fill = [](std::uint8_t v, std::string& bin, std::string& hex) {
        bin = ByteToBin(v, true);
        hex = "0x" + hexByte(v);
    };
    fill(a1, r.busABin1, r.busAHex1);
    fill(b1, r.busBBin1, r.busBHex1);
    fill(a2, r.busABin2, r.busAHex2);
    fill(b2, r.busBBin2, r.busBHex2);
    return r;
}

} // namespace tralvex::logic
