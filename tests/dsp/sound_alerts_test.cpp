#include "sound_alerts.h"

#include <gtest/gtest.h>

#include <vector>

namespace tralvex {
namespace {

using Kind = AlertKind;
using Rel = AlertRelation;

TEST(SoundConditions, IndexOrderCodesAndDefaults) {
    // Channel A first, within a channel Uc, Uv, Fr, within a kind M, L, E.
    const char* codes[] = {"UcM", "UcL", "UcE", "UvM", "UvL", "UvE", "FrM", "FrL", "FrE"};
    for (std::size_t i = 0; i < kSoundConditionCount; ++i) {
        const SoundCondition c = SoundConditionAt(i);
        EXPECT_EQ(c.channel, i < 9 ? 1 : 2) << i;
        EXPECT_EQ(SoundConditionCode(c), codes[i % 9]) << i;
        EXPECT_EQ(SoundConditionIndex(c), i);
        const auto found = FindSoundCondition(codes[i % 9], c.channel);
        ASSERT_TRUE(found);
        EXPECT_EQ(SoundConditionIndex(*found), i);
    }
    EXPECT_FALSE(FindSoundCondition("UcX", 1));
    EXPECT_FALSE(FindSoundCondition("UcM", 3));

    const SoundAlertConditions fresh;
    const double expected[] = {5, 1, 2.5, 5, 1, 2.5, 2000, 500, 1000};
    for (std::size_t i = 0; i < kSoundConditionCount; ++i) {
        EXPECT_EQ(fresh.SoundThresholds[i], expected[i % 9]) << i;
        EXPECT_FALSE(fresh.SoundStates[i]);
    }
}

// One condition enabled, the others disabled, one measured value: does it fire on a first test?
TEST(SoundConditions, ConditionTable) {
    struct Case {
        const char* name;
        SoundCondition condition;
        double threshold;
        double value;
        double rangeMvA, rangeMvB;
        bool fires;
    } cases[] = {
        {"Uc above", {1, Kind::Uc, Rel::Greater}, 5, 5.01, 20000, 20000, true},
        {"Uc at the greater threshold", {1, Kind::Uc, Rel::Greater}, 5, 5.0, 20000, 20000, false},
        {"Uc below", {1, Kind::Uc, Rel::Less}, 1, 0.99, 20000, 20000, true},
        {"Uc at the less threshold", {1, Kind::Uc, Rel::Less}, 1, 1.0, 20000, 20000, false},
        // 2,5 on the 20 V range: 1.5 < v < 3.5, strict on both sides.
        {"2.5 on 20 V, 1.5", {1, Kind::Uc, Rel::Equal}, 2.5, 1.5, 20000, 20000, false},
        {"2.5 on 20 V, 1.51", {1, Kind::Uc, Rel::Equal}, 2.5, 1.51, 20000, 20000, true},
        {"2.5 on 20 V, 3.49", {1, Kind::Uc, Rel::Equal}, 2.5, 3.49, 20000, 20000, true},
        {"2.5 on 20 V, 3.5", {1, Kind::Uc, Rel::Equal}, 2.5, 3.5, 20000, 20000, false},
        // 0.1 V range: 5 mV either side.
        {"2.5 on 0.1 V, 2.504", {1, Kind::Uc, Rel::Equal}, 2.5, 2.504, 100, 20000, true},
        {"2.5 on 0.1 V, 2.506", {1, Kind::Uc, Rel::Equal}, 2.5, 2.506, 100, 20000, false},
        // Channel B takes its own range: 1 V range -> 50 mV.
        {"B Uv equal, own range in", {2, Kind::Uv, Rel::Equal}, 1, 1.04, 20000, 1000, true},
        {"B Uv equal, own range out", {2, Kind::Uv, Rel::Equal}, 1, 1.06, 20000, 1000, false},
        {"B Uv above", {2, Kind::Uv, Rel::Greater}, 5, 7, 20000, 20000, true},
        // Frequency: 20 Hz whatever the range.
        {"F 1000, 981", {1, Kind::Fr, Rel::Equal}, 1000, 981, 100, 100, true},
        {"F 1000, 980", {1, Kind::Fr, Rel::Equal}, 1000, 980, 100, 100, false},
        {"F 1000, 1019.9", {2, Kind::Fr, Rel::Equal}, 1000, 1019.9, 20000, 20000, true},
        {"F 1000, 1020", {2, Kind::Fr, Rel::Equal}, 1000, 1020, 20000, 20000, false},
        {"F above", {2, Kind::Fr, Rel::Greater}, 2000, 2500, 20000, 20000, true},
        // A frequency not determined is 0, and 0 is below any positive threshold.
        {"F = 0 is below 500", {1, Kind::Fr, Rel::Less}, 500, 0, 20000, 20000, true},
        // A threshold that is not a number never holds, whatever the value.
        {"disabled less", {1, Kind::Uc, Rel::Less}, kNoThreshold, -1e9, 20000, 20000, false},
        {"disabled greater", {2, Kind::Fr, Rel::Greater}, kNoThreshold, 2e6, 20000, 20000, false},
        {"disabled equal", {1, Kind::Uv, Rel::Equal}, kNoThreshold, kNoThreshold, 20000, 20000, false},
    };
    for (const Case& c : cases) {
        SoundAlertConditions conditions;
        conditions.SoundThresholds.fill(kNoThreshold);
        const std::size_t index = SoundConditionIndex(c.condition);
        conditions.SoundThresholds[index] = c.threshold;
        SoundAlertInputs in;
        in.oscRangeMvA = c.rangeMvA;
        in.oscRangeMvB = c.rangeMvB;
        TSignalParams& p = c.condition.channel == 1 ? in.a : in.b;
        (c.condition.kind == Kind::Uc ? p.Uc : c.condition.kind == Kind::Uv ? p.Uv : p.F) = c.value;

        const std::vector<std::size_t> fired = conditions.Check(in);
        EXPECT_EQ(fired, c.fires ? std::vector<std::size_t>{index} : std::vector<std::size_t>{}) << c.name;
        EXPECT_EQ(conditions.SoundStates[index], c.fires) << c.name;
    }
}

TEST(SoundConditions, SoundsOnceWhileTrueAndAgainAfterOneFrameBelow) {
    SoundAlertConditions conditions;
    conditions.SoundThresholds.fill(kNoThreshold);
    const std::size_t ucAbove = SoundConditionIndex({1, Kind::Uc, Rel::Greater});
    conditions.SoundThresholds[ucAbove] = 5.0;

    SoundAlertInputs in;
    std::vector<int> soundedAt;
    const double levels[] = {6, 7, 6.5, 8, 4, 6, 6, 5, 5.6};
    for (int frame = 0; frame < static_cast<int>(std::size(levels)); ++frame) {
        in.a.Uc = levels[frame];
        if (!conditions.Check(in).empty())
            soundedAt.push_back(frame);
        // A changed threshold does not reset the previous result.
        if (frame == 2)
            conditions.SoundThresholds[ucAbove] = 5.5;
    }
    EXPECT_EQ(soundedAt, (std::vector<int>{0, 5, 8}));
}

TEST(SoundConditions, SeveralFireInTestOrderAndOffChannelsAreSkipped) {
    SoundAlertConditions conditions; // the default thresholds
    SoundAlertInputs in;
    in.a = {6.0, 0.5, 0, 0, 0};    // Uc > 5, Uv < 1, F = 0 < 500
    in.b = {2.5, 2.5, 0, 0, 1000}; // would fire Uc=, Uv=, F=
    in.channelOnB = false;
    EXPECT_EQ(conditions.Check(in), (std::vector<std::size_t>{0, 4, 7}));

    // Channel B comes on: its conditions are tested from now on, channel A's stay true and quiet.
    in.channelOnB = true;
    EXPECT_EQ(conditions.Check(in), (std::vector<std::size_t>{11, 14, 17}));

    // Switched off while true, back on still true: no second sound for the same stretch.
    in.channelOnB = false;
    EXPECT_TRUE(conditions.Check(in).empty());
    in.channelOnB = true;
    EXPECT_TRUE(conditions.Check(in).empty());
}

TEST(SoundChoice, ComboItems) {
    struct Case {
        int index;
        const char* text;
        AlertSound expected;
    } cases[] = {
        {0, "нет", {}},
        {1, "100 Гц, 1 гудок", {AlertSound::Type::Tone, {100, 1}, ""}},
        {12, "1000 Гц, 2 гудка", {AlertSound::Type::Tone, {1000, 2}, ""}},
        {14, "1500 Гц, 2 гудка", {AlertSound::Type::Tone, {1500, 2}, ""}},
        {15, "2000 Гц, 1 гудок", {AlertSound::Type::Tone, {2000, 1}, ""}},
        {-1, "/home/user/wav/сигнал.wav", {AlertSound::Type::WavFile, {}, "/home/user/wav/сигнал.wav"}},
        {-1, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundForComboItem(c.index, c.text), c.expected) << c.index << " " << c.text;
    // Every tone item of the list carries its pitch in its first four characters.
    for (int i = 1; i < static_cast<int>(kSoundItems.size()); ++i)
        EXPECT_EQ(SoundForComboItem(i, kSoundItems[i]).type, AlertSound::Type::Tone) << i;
}

TEST(SoundChoice, OnlyTheFirstToneOfOneTestAndTheLastFile) {
    const AlertSound tone1500{AlertSound::Type::Tone, {1500, 2}, ""};
    const AlertSound tone100{AlertSound::Type::Tone, {100, 1}, ""};
    const AlertSound fileA{AlertSound::Type::WavFile, {}, "a.wav"};
    const AlertSound fileB{AlertSound::Type::WavFile, {}, "b.wav"};
    const AlertSound none{};

    const AlertSound mixed[] = {none, tone1500, fileA, tone100, fileB};
    const AlertSoundPlan plan = PlanAlertSounds(mixed);
    EXPECT_EQ(plan.tone, (Tone{1500, 2}));
    EXPECT_EQ(plan.wavPath, "b.wav");

    const AlertSound quiet[] = {none, none};
    const AlertSoundPlan nothing = PlanAlertSounds(quiet);
    EXPECT_FALSE(nothing.tone);
    EXPECT_FALSE(nothing.wavPath);
}

} // namespace
} // namespace tralvex
