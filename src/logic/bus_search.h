#pragma once
// Markers over the lane chart: the bus bytes and times they show, the search for a bus value
// with marker 1 put on the hit, and placing a marker on a time chosen by another window.
// Marker positions are chart pixels; the window owns them and gives the plot's geometry.

#include "logic_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tralvex::logic {

enum class LogicBus { A, B };

// The bus byte under a time (µs and axis units) on a trace; 0 outside the data.
std::uint8_t BusStateAt(const BusBuffer& samples, double timeUs, double timeAxis, const LogicTrace& trace);

// The sample period of the searched bus in axis units.
double SearchUnitPeriod(const LogicState& s, LogicBus bus);

// The search fields: BIN, HEX, DEC. The low 8 bits of the parsed field become SearchValue; a
// DEC text that is not a number throws UserError and changes nothing.
enum class SearchField { Bin, Hex, Dec };
void SyncSearchFields(LogicState& s, SearchField edited, std::string_view text);
struct SearchFieldTexts {
    std::string bin, hex, dec;
};
SearchFieldTexts SearchFieldTextsFor(std::uint8_t value);

struct PlotGeometry {
    int left = 0;  // pixel of the plot area's left edge
    int width = 1; // pixels across the plot area
};

// Where a marker goes: either the window is centred on the time and the marker sits in the
// middle of the plot, or the window is at the start or end of the data and the marker's line
// is at linePixel.
struct MarkerPlacement {
    double lo = 0.0, hi = 0.0; // new window, axis units
    bool centred = false;
    int linePixel = 0; // the plot's centre when centred
};

struct SearchOutcome {
    std::optional<MarkerPlacement> marker1; // a hit: LastFoundIndex is set and the window moves
    std::string message;                    // no data or no hit: the text of the message box
};

// Searches SearchValue forward or backward from marker 1 (its time in axis units), or from the
// last hit. A hit places marker 1 and moves the window.
SearchOutcome SearchBusValue(LogicState& s, LogicBus bus, bool forward, double marker1Time, const PlotGeometry& plot);

// Puts a marker on a time in µs from the capture start on a channel's trace (0..15), moving
// the window so that it is in view.
MarkerPlacement MoveLANMarkerToTime(LogicState& s, int channel, double timeUs, const PlotGeometry& plot);

// The readout texts under the markers.
struct MarkerReadouts {
    std::string time1, time2, difference;
    bool differencePositive = false; // T1 < T2: green, otherwise purple
    std::string busABin1, busAHex1, busBBin1, busBHex1;
    std::string busABin2, busAHex2, busBBin2, busBHex2;
};
MarkerReadouts UpdateLogicMarkerReadouts(const LogicState& s, double t1, double t2, LogicBus searchSource);

// "%5.0f" above 10000, "%5.1f" above 1000, else "%5.2f" (chosen by the magnitude), then the unit.
std::string LogicMarkerTimeText(double v, bool inMs);

} // namespace tralvex::logic
