/*
 * Tests edits of the generator pattern held in BusBSamples: counting, block operations, repeating
 * a run to the pattern end, copy and paste, moving rows, and the pattern file. Ranges passed in
 * count steps from 1, so step 1 is BusBSamples[0]. The StepRange these calls return counts from 0.
 * steps() reads samples by 0-based index, inclusive at both ends.
 */
#include "generator_edit.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tralvex::logic {
namespace {

std::vector<int> steps(const LogicState& s, int first, int last) {
    return std::vector<int>(s.BusBSamples.begin() + first, s.BusBSamples.begin() + last + 1);
}

TEST(GeneratorEdit, CountingWrapsAndTheSeedStays) {
    LogicState s;
    s.BusBSamples[0] = 0xFE;
    // The first step keeps its seed. Each following step adds the increment and wraps at 8 bits,
    // so 0xFE, 0xFF, 0x00, 0x01; counting down by 2 from 0x01 gives 0xFF, 0xFD.
    GeneratorCount(s, {1, 4}, 1, true);
    EXPECT_EQ(steps(s, 0, 3), (std::vector<int>{0xFE, 0xFF, 0x00, 0x01}));
    s.BusBSamples[10] = 0x01;
    GeneratorCount(s, {11, 13}, 2, false);
    EXPECT_EQ(steps(s, 10, 12), (std::vector<int>{0x01, 0xFF, 0xFD}));
    // A one-step range leaves the seed alone and returns first == last.
    StepRange one = GeneratorCount(s, {11, 11}, 5, true);
    EXPECT_EQ(s.BusBSamples[10], 0x01);
    EXPECT_EQ(one.first, one.last);
}

TEST(GeneratorEdit, BlockOpsAndMultiply) {
    LogicState s;
    s.BusBSamples[0] = 0x0F;
    s.BusBSamples[1] = 0xA0;
    // Inverting bit 7 on steps 1..2 turns 0x0F into 0x8F and 0xA0 into 0x20.
    GeneratorBlockOp(s, {1, 2}, BlockOp::ChannelInvert, 7);
    EXPECT_EQ(steps(s, 0, 1), (std::vector<int>{0x8F, 0x20}));
    StepRange r = GeneratorMultiply(s, {1, 2});
    EXPECT_EQ(r.last, 1023);
    EXPECT_EQ(steps(s, 1020, 1023), (std::vector<int>{0x8F, 0x20, 0x8F, 0x20}));
    GeneratorBlockOp(s, {3, 1024}, BlockOp::All1);
    // After All1, only bit 5 of step 1 (0x8F, bit 5 clear) is repeated. Each later step keeps its
    // other bits and becomes 0xFF with bit 5 cleared, which is 0xDF.
    GeneratorMultiply(s, {1, 1}, 5); // only bit 5 of step 0 (clear) is repeated
    EXPECT_EQ(s.BusBSamples[500], 0xDF);
}

TEST(GeneratorEdit, ClipboardUpAndDown) {
    LogicState s;
    // Index k holds k + 1, truncated to 8 bits.
    for (int k = 0; k < 1024; ++k)
        s.BusBSamples[k] = static_cast<std::uint8_t>(k + 1);
    GeneratorCopy(s, {1, 10});
    RowSelection sel{1020, 1020};
    // Ten copied steps pasted at step 1020 fit only five, indices 1019..1023. Nothing follows the
    // pasted run, so the selection stays. Pasted at 100, the selection moves past the run to 110.
    StepRange r = GeneratorPaste(s, sel);
    EXPECT_EQ(r.first, 1019);
    EXPECT_EQ(r.last, 1023);
    EXPECT_EQ(sel.top, 1020) << "nothing after the pasted run: the selection stays";
    EXPECT_EQ(steps(s, 1019, 1023), (std::vector<int>{1, 2, 3, 4, 5}));
    sel = {100, 100};
    GeneratorPaste(s, sel);
    EXPECT_EQ(sel.top, 110);

    sel = {1, 3};
    // Selected rows 1..3 shift one up and a zero fills the last. The selection becomes 1..2.
    GeneratorUp(s, sel);
    EXPECT_EQ(steps(s, 0, 2), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(sel.top, 1);
    EXPECT_EQ(sel.bottom, 2);
    sel = {1023, 1024};
    // Moving down at the end drops the last value (5) and puts a zero before the shifted 4.
    GeneratorDown(s, sel);
    EXPECT_EQ(steps(s, 1022, 1023), (std::vector<int>{0, 4}));
    EXPECT_EQ(sel.top, 1024);
}

TEST(GeneratorPatternFile, RoundTripAndRefusals) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "tralvex_pattern";
    fs::create_directories(dir);
    LogicState s;
    for (int k = 0; k < 1024; ++k)
        s.BusBSamples[k] = static_cast<std::uint8_t>(k * 7);
    SaveGeneratorPattern(s, dir / "p.dat");
    // The pattern file is exactly 1024 bytes, one per step.
    EXPECT_EQ(fs::file_size(dir / "p.dat"), 1024u);
    LogicState loaded;
    LoadGeneratorPattern(loaded, dir / "p.dat");
    EXPECT_EQ(steps(loaded, 0, 1023), steps(s, 0, 1023));

    // A ten-byte file and a missing file are both refused with a UserError that names the file.
    // The pattern loaded before is left untouched.
    std::ofstream(dir / "short.dat") << "0123456789";
    for (const fs::path& bad : {dir / "short.dat", dir / "missing.dat"}) {
        try {
            LoadGeneratorPattern(loaded, bad);
            ADD_FAILURE() << bad << " was loaded";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.filename().string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(steps(loaded, 0, 1023), steps(s, 0, 1023)) << "the pattern is kept";
    }
    fs::remove_all(dir);
}

TEST(GeneratorPatternFile, ExtensionIsAddedUnlessTheNameHoldsDat) {
    // ".dat" is appended unless the name already contains ".dat" in any letter case, anywhere in
    // it; "x.DAT.bak" is kept as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"gen/a", "gen/a.dat"}, {"a.txt", "a.txt.dat"}, {"x.DAT.bak", "x.DAT.bak"},
        {"p.dat", "p.dat"},     {"P.Dat", "P.Dat"},
    };
    for (const auto& [name, saved] : cases)
        EXPECT_EQ(WithPatternExtension(name), saved) << name;
}

} // namespace
} // namespace tralvex::logic
