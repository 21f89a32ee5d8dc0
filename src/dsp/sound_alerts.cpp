/*
 * Decides which sound-alert conditions fire after a frame. Each index maps through
 * SoundConditionAt to a channel, a measured kind and a relation. Check reads that channel's
 * parameter and tests it against the condition's threshold with ConditionHolds.
 * SoundAlertConditions keeps the thresholds and the previous results, so repeated Check calls
 * report only the rising edges. SoundForComboItem turns a combo state into an AlertSound, and
 * PlanAlertSounds merges the sounds of one test's fired conditions.
 */
#include "sound_alerts.h"

#include <charconv>

namespace tralvex {

namespace {

// Both tables are indexed by the enum values, so their order must follow the enums' numbering.
constexpr std::string_view kKindCodes[] = {"Uc", "Uv", "Fr"};
constexpr std::string_view kRelationCodes[] = {"M", "L", "E"};

double measured(const TSignalParams& p, AlertKind kind) {
    switch (kind) {
    case AlertKind::Uc:
        return p.Uc;
    case AlertKind::Uv:
        return p.Uv;
    case AlertKind::Fr:
        return p.F;
    }
    // This is reached only for a kind outside the three enumerators.
    return 0.0;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string SoundConditionCode(const SoundCondition& c) {
    // Example: kind Uv with relation Less gives "UvL".
    return std::string(kKindCodes[static_cast<int>(c.kind)]) +
           std::string(kRelationCodes[static_cast<int>(c.relation)]);
}

std::optional<SoundCondition> FindSoundCondition(std::string_view kindRelation, int channel) {
    // A channel other than 1 or 2 cannot match any condition, so it is rejected before the search.
    if (channel != 1 && channel != 2)
        return std::nullopt;
    for (std::size_t i = 0; i < kSoundConditionCount; ++i) {
        const SoundCondition c = SoundConditionAt(i);
        if (c.channel == channel && SoundConditionCode(c) == kindRelation)
            return c;
    }
    return std::nullopt;
}

double DefaultSoundThreshold(AlertKind kind, AlertRelation relation) {
    static constexpr double kLevels[] = {5.0, 1.0, 2.5};
    static constexpr double kFrequencies[] = {2000.0, 500.0, 1000.0};
    const auto r = static_cast<std::size_t>(relation);
    // Both tables are indexed by relation in the order Greater, Less, Equal. For example, Fr with
    // Less gives 500 and Uc with Equal gives 2.5.
    return kind == AlertKind::Fr ? kFrequencies[r] : kLevels[r];
}

AlertSound SoundForComboItem(int index, std::string_view text) {
    AlertSound sound;
    // Index -1 is free text typed into the combo. Empty text means no sound.
    if (index == -1) {
        if (!text.empty()) {
            sound.type = AlertSound::Type::WavFile;
            sound.wavPath = std::string(text);
        }
        return sound;
    }
    // Index 0 and any other negative index give no sound.
    if (index <= 0)
        return sound;
    // Example: "100 Гц, 1 гудок" trims to "100" and "1000 Гц, 2 гудка" to "1000". Any text whose
    // first four characters, after trimming, are not a whole integer gives no sound.
    const std::string_view digits = trimmed(text.substr(0, 4));
    int frequency = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), frequency);
    if (error != std::errc() || end != digits.data() + digits.size())
        return sound;
    sound.type = AlertSound::Type::Tone;
    sound.tone = {frequency, index % 2 == 1 ? 1 : 2};
    return sound;
}

double EqualTolerance(const SoundCondition& c, double oscRangeMvA, double oscRangeMvB) {
    if (c.kind == AlertKind::Fr)
        return kFrequencyTolerance;
    // Example: a 20000 mV range gives a tolerance of 1.0.
    return (c.channel == 1 ? oscRangeMvA : oscRangeMvB) / 20000.0;
}

bool ConditionHolds(AlertRelation relation, double value, double threshold, double tolerance) {
    if (threshold == kNoThreshold)
        return false;
    switch (relation) {
    case AlertRelation::Greater:
        return value > threshold;
    case AlertRelation::Less:
        return value < threshold;
    case AlertRelation::Equal:
        // The window is open at both ends, so a value exactly at threshold ± tolerance does not
        // hold.
        return threshold - tolerance < value && value < threshold + tolerance;
    }
    return false;
}

SoundAlertConditions::SoundAlertConditions() {
    for (std::size_t i = 0; i < kSoundConditionCount; ++i) {
        const SoundCondition c = SoundConditionAt(i);
        SoundThresholds[i] = DefaultSoundThreshold(c.kind, c.relation);
    }
}

std::vector<std::size_t> SoundAlertConditions::Check(const SoundAlertInputs& in) {
    std::vector<std::size_t> fired;
    for (std::size_t i = 0; i < kSoundConditionCount; ++i) {
        const SoundCondition c = SoundConditionAt(i);
        if (!(c.channel == 1 ? in.channelOnA : in.channelOnB))
            continue;
        const double value = measured(c.channel == 1 ? in.a : in.b, c.kind);
        const bool holds =
            ConditionHolds(c.relation, value, SoundThresholds[i], EqualTolerance(c, in.oscRangeMvA, in.oscRangeMvB));
        if (holds && !SoundStates[i])
            fired.push_back(i);
        // The state is stored even when false, which rearms the condition so it fires again on its
        // next rise.
        SoundStates[i] = holds;
    }
    return fired;
}

AlertSoundPlan PlanAlertSounds(std::span<const AlertSound> firedInOrder) {
    AlertSoundPlan plan;
    for (const AlertSound& sound : firedInOrder) {
        if (sound.type == AlertSound::Type::Tone && !plan.tone)
            plan.tone = sound.tone;
        else if (sound.type == AlertSound::Type::WavFile)
            plan.wavPath = sound.wavPath;
    }
    return plan;
}

} // namespace tralvex
