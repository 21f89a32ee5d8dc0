/*
 * Tests the logic analyser's bus value search, the syncing of the search fields, marker moves by
 * time and the marker readouts. busAWith builds a 1024-sample bus A capture at 1 µs. The search
 * tests call SearchBusValue again on the same state, so LastFoundIndex carries the search from hit
 * to hit. Each result is checked through the axis window it leaves and the marker pixel that kPlot
 * gives.
 */
#include "bus_search.h"
#include "logic_capture.h"
#include "time_axis.h"
#include "usb_cmd.h"
#include "user_error.h"

#include <gtest/gtest.h>

namespace tralvex::logic {
namespace {

// Marker pixels are 40 plus the sample's place in the window times 600 over the window width. For
// example, sample 1023 at the window's right end lands on 640.
constexpr PlotGeometry kPlot{40, 600};

// 1024 samples of bus A at 1 µs holding 0x5A at the given indices, 0 elsewhere; window 0..127.
LogicState busAWith(std::initializer_list<int> hits) {
    LogicState s;
    // With bus B unused, the whole frame becomes 1024 bus A samples.
    ApplyBusBRole(s, kBusBUnused);
    SelectLogicPeriod(s, 1);
    Frame f{};
    for (int i : hits)
        f[static_cast<std::size_t>(i)] = 0x5A;
    // CompleteLogicCapture takes the trace period from RunSamplePeriod, so it is set before the
    // call.
    s.RunSamplePeriod = 1.0;
    CompleteLogicCapture(s, f, false);
    s.SearchValue = 0x5A;
    return s;
}

TEST(BusSearch, ForwardStartsAtTheSampleUnderMarker1ThenStepsFromHitToHit) {
    LogicState s = busAWith({3, 500, 700});
    // Marker 1 at 500.4 lies on sample 500, which is itself a hit. The 127-wide window centres on
    // it as 500 ± 63.5, and the marker sits mid-plot at 40 + 300 = 340.
    SearchOutcome r = SearchBusValue(s, LogicBus::A, true, 500.4, kPlot);
    ASSERT_TRUE(r.marker1);
    EXPECT_EQ(s.LastFoundIndex, 500);
    EXPECT_TRUE(r.marker1->centred);
    EXPECT_EQ(r.marker1->linePixel, 340);
    EXPECT_DOUBLE_EQ(s.axis.lo, 500 - 63.5);
    EXPECT_DOUBLE_EQ(s.axis.hi, 500 + 63.5);

    // Once a hit is held, the search goes on from it. The marker time 0.0 therefore does not bring
    // it back to sample 3.
    SearchBusValue(s, LogicBus::A, true, 0.0, kPlot);
    EXPECT_EQ(s.LastFoundIndex, 700);
    r = SearchBusValue(s, LogicBus::A, true, 0.0, kPlot);
    EXPECT_FALSE(r.marker1);
    EXPECT_EQ(r.message, "Комбинация: 01011010 (0x5A) не найдена.");
    EXPECT_EQ(s.LastFoundIndex, 700) << "no hit keeps the last one";
}

TEST(BusSearch, BackwardAndHitsNearTheEdgesPutTheWindowAtTheDataEnds) {
    LogicState s = busAWith({3, 1020});
    // Searching backward from beyond the data finds 1020. The window cannot centre there, so it is
    // pinned to 896..1023. The pixel works out to 40 + round(124·600/127) = 40 + 586.
    SearchOutcome r = SearchBusValue(s, LogicBus::A, false, 5000.0, kPlot); // beyond the data
    ASSERT_TRUE(r.marker1);
    EXPECT_EQ(s.LastFoundIndex, 1020);
    EXPECT_FALSE(r.marker1->centred);
    EXPECT_DOUBLE_EQ(s.axis.hi, 1023.0);
    EXPECT_DOUBLE_EQ(s.axis.lo, 1023.0 - 127.0);
    EXPECT_EQ(r.marker1->linePixel, 40 + static_cast<int>(RoundHalfEven((1020 - 896) * 600 / 127.0)));

    // The next hit back is 3. The window is pinned at the start, so the pixel is 40 +
    // round(1800/127) = 54.
    r = SearchBusValue(s, LogicBus::A, false, 0.0, kPlot);
    ASSERT_TRUE(r.marker1);
    EXPECT_EQ(s.LastFoundIndex, 3);
    EXPECT_DOUBLE_EQ(s.axis.lo, 0.0);
    EXPECT_EQ(r.marker1->linePixel, 40 + static_cast<int>(RoundHalfEven(3 * 600 / 127.0)));
}

TEST(BusSearch, AnEmptyBusIsReported) {
    LogicState s;
    ApplyBusBRole(s, kBusBUnused);
    // A state with no capture reports each bus in its own message.
    EXPECT_EQ(SearchBusValue(s, LogicBus::A, true, 0, kPlot).message, "Шина А не содержит данных для поиска.");
    EXPECT_EQ(SearchBusValue(s, LogicBus::B, false, 0, kPlot).message, "Шина B не содержит данных для поиска.");
}

TEST(BusSearch, FieldsSyncThroughTheLowEightBits) {
    LogicState s;
    // Only the low eight bits are kept: 300 − 256 = 44, which is 0x2C or 00101100.
    SyncSearchFields(s, SearchField::Dec, "300");
    EXPECT_EQ(s.SearchValue, 44);
    SearchFieldTexts t = SearchFieldTextsFor(s.SearchValue);
    EXPECT_EQ(t.bin, "00101100");
    EXPECT_EQ(t.hex, "2C");
    EXPECT_EQ(t.dec, "44");
    SyncSearchFields(s, SearchField::Hex, "a5");
    EXPECT_EQ(s.SearchValue, 0xA5);
    // Empty text, nine binary digits, non-binary or non-hex characters, three hex digits and a
    // minus sign all throw UserError. SearchValue keeps its earlier 0xA5.
    EXPECT_THROW(SyncSearchFields(s, SearchField::Dec, ""), UserError);
    for (const char* notBinary : {"0120", "101010101", "1 0"})
        EXPECT_THROW(SyncSearchFields(s, SearchField::Bin, notBinary), UserError) << notBinary;
    for (const char* notHex : {"G1", "ABC", "-1"})
        EXPECT_THROW(SyncSearchFields(s, SearchField::Hex, notHex), UserError) << notHex;
    EXPECT_EQ(s.SearchValue, 0xA5);
}

TEST(MoveLANMarkerToTime, ClampsToTheTraceAndConvertsToMs) {
    LogicState s = busAWith({});
    // A time far past the data clamps to sample 1023 at the right edge (pixel 640). A negative
    // time clamps to 0 at the left edge (pixel 40).
    MarkerPlacement p = MoveLANMarkerToTime(s, 2, 1e9, kPlot);
    EXPECT_FALSE(p.centred);
    EXPECT_DOUBLE_EQ(p.hi, 1023.0);
    EXPECT_EQ(p.linePixel, 640);
    p = MoveLANMarkerToTime(s, 2, -5, kPlot);
    EXPECT_DOUBLE_EQ(p.lo, 0.0);
    EXPECT_EQ(p.linePixel, 40);

    // With a 200 µs period the axis is in ms, so 15000 µs centres the window on 15.
    s.RunSamplePeriod = 200.0;
    SelectLogicPeriod(s, 200);
    CompleteLogicCapture(s, Frame{}, false);
    p = MoveLANMarkerToTime(s, 0, 15000.0, kPlot); // 15 ms on an axis in ms
    EXPECT_TRUE(p.centred);
    EXPECT_DOUBLE_EQ((p.lo + p.hi) / 2, 15.0);
}

TEST(MarkerReadouts, TimesBusBytesAndTheSignedDifference) {
    LogicState s = busAWith({10});
    // Sample 10 holds 0x5A, and its binary is split into nibbles. The difference is marker 2 minus
    // marker 1, here 2.0 − 10.5 = −8.50.
    MarkerReadouts r = UpdateLogicMarkerReadouts(s, 10.5, 2.0, LogicBus::A);
    EXPECT_EQ(r.busABin1, "0101.1010");
    EXPECT_EQ(r.busAHex1, "0x5A");
    EXPECT_EQ(r.busAHex2, "0x00");
    EXPECT_EQ(r.time1, "10.50 мкс");
    EXPECT_EQ(r.difference, "-8.50 мкс");
    EXPECT_FALSE(r.differencePositive);
    // The value is shown as given, with the unit the flag picks. Fewer decimals appear as the
    // magnitude grows: 10.50, −1234.6, 12346.
    EXPECT_EQ(LogicMarkerTimeText(12345.6, true), "12346 мс");
    EXPECT_EQ(LogicMarkerTimeText(-1234.56, false), "-1234.6 мкс");
    EXPECT_EQ(UpdateLogicMarkerReadouts(s, 5000.0, -1.0, LogicBus::A).busAHex1, "0x00") << "outside the data";
}

} // namespace
} // namespace tralvex::logic
