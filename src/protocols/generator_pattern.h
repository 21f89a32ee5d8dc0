#pragma once
// What the encoders write into the generator pattern of bus B, and the checks every encoder makes
// before it writes anything. An encoder returns the levels of its own channels over the whole
// pattern; the caller copies them in with applyTo, so the other channels stay as they were.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

inline constexpr std::size_t kPatternSteps = 1024;

struct GeneratedPattern {
    std::uint8_t mask = 0;                               // the channels the encoder drives
    std::array<std::uint8_t, kPatternSteps> levels{};    // their levels, only bits of mask set
    void applyTo(std::span<std::uint8_t> pattern) const; // pattern holds at least 1024 steps
};

// One line driven from a list of steps, 1 = high.
struct StepTrack {
    std::uint8_t mask;
    std::span<const std::uint8_t> steps;
};

// Plays the tracks' steps onto samples from `first` on, x advancing by stepsPerSample per sample,
// until the steps run out or the samples end (what does not fit is dropped). Returns the samples
// on which a step whose index is a multiple of frameSteps is first played (none for frameSteps 0):
// the start samples of the frames.
std::vector<std::size_t> PlaySteps(std::span<std::uint8_t> samples, std::size_t first, double stepsPerSample,
                                   std::span<const StepTrack> tracks, std::size_t frameSteps);

// The checks of the generating commands, each throwing UserError with the window's text.
void RequireGeneratorBus(bool busBIsGenerator);
// role completes "в качестве канала ..." (e.g. "передачи (TxD)").
void RequireGeneratorChannel(int channel, std::string_view role);
// dataRole completes "Канал ..." (e.g. "передачи данных (MOSI)"); the line names are short ("MOSI").
void RequireDistinctChannels(int data, int clock, std::string_view dataRole, std::string_view dataName,
                             std::string_view clockName);
// The typed rate as a whole number in [low, high]; notInteger heads the message for other text.
int ParseRate(std::string_view text, int low, int high, std::string_view notInteger, std::string_view outOfRange);
// stepTime / period must exceed factor; the message asks for factor × rate in the given unit.
void RequireGeneratorRate(double stepTime, double period, int factor, long long rate, std::string_view unit);
// columns names the table columns to fill, e.g. "BIN (TxD) | HEX".
[[noreturn]] void ThrowNoData(std::string_view columns);

} // namespace tralvex
