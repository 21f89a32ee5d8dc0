/*
 * Tests how CompleteLogicCapture spreads one frame over the bus traces and the patch area, and how
 * ApplyBusBRole parks and restores the generator pattern. countingFrame puts i + offset, wrapped
 * to 8 bits, in byte i, so every sample shows where it came from. Patch mode depends on state left
 * by earlier captures: whether the main diagram is empty and where the patch starts.
 */
#include "logic_capture.h"

#include <gtest/gtest.h>

namespace tralvex::logic {
namespace {

Frame countingFrame(int offset) {
    Frame f{};
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<std::uint8_t>(i + offset);
    return f;
}

TEST(CompleteLogicCapture, OneBusTakes1024SamplesTwoBusesTake512Pairs) {
    Frame f = countingFrame(0);
    LogicState one;
    one.LanRegim = kBusBUnused;
    one.BusBSampleCount = 0;
    one.RunSamplePeriod = 2.0;
    CompleteLogicCapture(one, f, false);
    EXPECT_EQ(one.BusASampleCount, 1024u);
    EXPECT_EQ(one.BusBSampleCount, 0u) << "bus B traces are left alone";
    EXPECT_EQ(one.BusASamples[1023], 0xFF);
    EXPECT_EQ(one.LogicSamplePeriod, 2.0);

    LogicState two;
    two.LanRegim = kBusBInput;
    two.RunSamplePeriod = 5.0;
    // With bus B as an input, the bytes alternate, even ones to bus A and odd ones to bus B. So
    // A[3] = 6, B[3] = 7 and B[511] = 1023 wrapped to 0xFF.
    CompleteLogicCapture(two, f, false);
    EXPECT_EQ(two.BusASampleCount, 512u);
    EXPECT_EQ(two.BusBSampleCount, 512u);
    EXPECT_EQ(two.BusASamples[3], 6);
    EXPECT_EQ(two.BusBSamples[3], 7);
    EXPECT_EQ(two.BusBSamples[511], 0xFF);
    EXPECT_EQ(two.busBTrace().periodUs, 5.0);
}

TEST(CompleteLogicCapture, WithPatchModeASecondCaptureBecomesThePatchAfterTheMainDiagram) {
    LogicState s;
    s.RunSamplePeriod = 1.0;
    CompleteLogicCapture(s, countingFrame(0), true); // the main diagram is empty: it becomes it
    ASSERT_EQ(s.patchCount, 0u);
    s.RunSamplePeriod = 2.0;
    // The second capture goes to kPatchAreaStart with its own 2.0 period. It starts at 1023 µs,
    // the last sample of the 1 µs main diagram.
    CompleteLogicCapture(s, countingFrame(100), true);
    EXPECT_EQ(s.BusASampleCount, 1024u);
    EXPECT_EQ(s.BusASamples[0], 0) << "the main diagram stays";
    EXPECT_EQ(s.patchCount, 1024u);
    EXPECT_EQ(s.BusASamples[kPatchAreaStart], 100);
    EXPECT_DOUBLE_EQ(s.patchStartUs, 1023.0);
    EXPECT_EQ(s.PatchSamplePeriod, 2.0);
    EXPECT_EQ(s.LogicSamplePeriod, 1.0);

    // A start moved by the user is kept. LogicDataEnd then is that start plus the patch's 1023
    // steps of 2 µs.
    s.patchStartUs = 1100.0; // shifted by the user: a new capture replaces it there
    CompleteLogicCapture(s, countingFrame(7), true);
    EXPECT_DOUBLE_EQ(s.patchStartUs, 1100.0);
    EXPECT_EQ(s.BusASamples[kPatchAreaStart], 7);
    EXPECT_DOUBLE_EQ(LogicDataEnd(s), 1100.0 + 1023 * 2.0);
}

TEST(BusBRole, LeavingTheGeneratorParksThePatternAndComingBackRestoresIt) {
    LogicState s;
    for (std::size_t i = 0; i < kPatternSteps; ++i)
        s.BusBSamples[i] = static_cast<std::uint8_t>(i * 3);
    s.GeneratorClipboardLength = 5;
    // Leaving the generator clears the bus B count and the clipboard. Coming back through the
    // unused role restores the parked pattern even after bus B was overwritten.
    ApplyBusBRole(s, kBusBInput);
    EXPECT_EQ(s.BusBSampleCount, 0u);
    EXPECT_EQ(s.GeneratorClipboardLength, 0u);
    s.BusBSamples.fill(0xEE); // two-bus captures overwrite bus B
    ApplyBusBRole(s, kBusBUnused);
    ApplyBusBRole(s, kBusBGenerator);
    EXPECT_EQ(s.BusBSampleCount, kPatternSteps);
    EXPECT_EQ(s.BusBSamples[10], 30);
    EXPECT_EQ(s.GeneratorClipboardLength, 0u) << "the restored pattern leaves nothing to paste";
}

} // namespace
} // namespace tralvex::logic
