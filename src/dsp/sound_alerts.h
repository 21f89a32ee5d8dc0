#pragma once
// The sound alerts' conditions on the measured signal parameters: for each channel, DC level,
// AC level and frequency above, below or equal to a threshold (eighteen conditions), tested after
// every analogue frame. A condition sounds when it has just become true; the window owns the
// controls and the players, this part decides what sounds.

#include "tone_pcm.h"
#include "usb_math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

// The measured value a condition looks at: "Uc" DC level, "Uv" AC level, "Fr" frequency.
enum class AlertKind : std::uint8_t { Uc = 0, Uv = 1, Fr = 2 };
// "M" greater than, "L" less than, "E" equal to (within a tolerance).
enum class AlertRelation : std::uint8_t { Greater = 0, Less = 1, Equal = 2 };

inline constexpr std::size_t kSoundConditionCount = 18;
// The threshold of a condition whose text is not a number: such a condition is never true.
inline constexpr double kNoThreshold = 1'000'000.0;
// Tolerance of the frequency's equal condition.
inline constexpr double kFrequencyTolerance = 20.0;

struct SoundCondition {
    int channel = 1; // 1 channel A, 2 channel B
    AlertKind kind = AlertKind::Uc;
    AlertRelation relation = AlertRelation::Greater;
};

// Condition i = 9 x (channel - 1) + 3 x kind + relation: channel A first, within a channel Uc,
// Uv, Fr, within a kind M, L, E. This is also the order of the test.
constexpr std::size_t SoundConditionIndex(const SoundCondition& c) {
    return 9 * static_cast<std::size_t>(c.channel - 1) + 3 * static_cast<std::size_t>(c.kind) +
           static_cast<std::size_t>(c.relation);
}
constexpr SoundCondition SoundConditionAt(std::size_t i) {
    return {static_cast<int>(i / 9) + 1, static_cast<AlertKind>(i / 3 % 3), static_cast<AlertRelation>(i % 3)};
}

// "UcM", "UvL", "FrE"...: the middle part of the names of the condition's controls.
std::string SoundConditionCode(const SoundCondition& c);
// The condition of a code and a channel ("UvL", 2); none for anything else.
std::optional<SoundCondition> FindSoundCondition(std::string_view kindRelation, int channel);

// Thresholds before the user changes them: 5, 1, 2.5 (V) for Uc and Uv; 2000, 500, 1000 Hz.
double DefaultSoundThreshold(AlertKind kind, AlertRelation relation);

// The sound combo's items 1 .. 16 ("100 Гц, 1 гудок" ...), UTF-8; item 0 is "нет".
inline constexpr std::string_view kNoSoundItem = "нет";
inline constexpr std::array<std::string_view, 17> kSoundItems = {
    kNoSoundItem,       "100 Гц, 1 гудок",  "100 Гц, 2 гудка",  "200 Гц, 1 гудок",  "200 Гц, 2 гудка",
    "300 Гц, 1 гудок",  "300 Гц, 2 гудка",  "500 Гц, 1 гудок",  "500 Гц, 2 гудка",  "700 Гц, 1 гудок",
    "700 Гц, 2 гудка",  "1000 Гц, 1 гудок", "1000 Гц, 2 гудка", "1500 Гц, 1 гудок", "1500 Гц, 2 гудка",
    "2000 Гц, 1 гудок", "2000 Гц, 2 гудка",
};

// What a condition plays: nothing, a tone, or a WAV file.
struct AlertSound {
    enum class Type : std::uint8_t { None, Tone, WavFile };
    Type type = Type::None;
    Tone tone;           // Type::Tone
    std::string wavPath; // Type::WavFile, UTF-8
    bool operator==(const AlertSound&) const = default;
};

// The sound of a combo state: index 0 nothing; index -1 the WAV file whose path is the text;
// otherwise a tone whose pitch is the integer in the first four characters of the text and that
// beeps once for an odd index and twice for an even one.
AlertSound SoundForComboItem(int index, std::string_view text);

// One test's inputs: both channels' parameters and flags, and the oscilloscope's ranges in mV
// (used for the tolerances also after a spectrum frame).
struct SoundAlertInputs {
    TSignalParams a;
    TSignalParams b;
    bool channelOnA = true;
    bool channelOnB = true;
    double oscRangeMvA = 20000.0;
    double oscRangeMvB = 20000.0;
};

// Half-width of the equal condition's window: one twentieth of the channel's oscilloscope range
// for the levels (1 V on the 20 V range), 20 Hz for the frequency.
double EqualTolerance(const SoundCondition& c, double oscRangeMvA, double oscRangeMvB);
// M: v > t; L: v < t; E: t - tolerance < v < t + tolerance; never true for kNoThreshold.
bool ConditionHolds(AlertRelation relation, double value, double threshold, double tolerance);

// The thresholds and the results of the previous test. Only the window thread uses it.
class SoundAlertConditions {
public:
    SoundAlertConditions();

    // Tests the conditions in index order and returns those that have just become true (false
    // at the previous test, or never tested). A channel that is off is not measured: its
    // parameters are left over from an earlier frame (or zero), so its conditions are skipped
    // and keep their previous results.
    std::vector<std::size_t> Check(const SoundAlertInputs& in);

    std::array<double, kSoundConditionCount> SoundThresholds{};
    std::array<bool, kSoundConditionCount> SoundStates{};
};

// The sounds to start for the conditions that fired in one test, given in test order. A tone
// already started wins over later ones, so only the first tone plays; a WAV file replaces the one
// playing, so the last file is what is heard.
struct AlertSoundPlan {
    std::optional<Tone> tone;
    std::optional<std::string> wavPath;
};
AlertSoundPlan PlanAlertSounds(std::span<const AlertSound> firedInOrder);

} // namespace tralvex
