#pragma once
// Sample periods of the logic page: what each period button's Tag selects in each bus B role,
// the period code sent for it, and the unit of the time axis that follows from it.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace tralvex::logic {

// Tags of the period buttons, slowest first; Tag 0 is the fastest period of the bus mode.
constexpr std::array<int, 12> kLogicPeriodTags = {2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1, 0};

double FastestLogicPeriod(std::uint8_t lanRegim);
// The period in µs a button of this Tag selects in this bus mode.
double LogicPeriodForTag(int tag, std::uint8_t lanRegim);
// The (high, low) period code of cmdLogicCapture for a period in µs.
std::pair<std::uint8_t, std::uint8_t> LogicPeriodCodeFor(double periodUs, std::uint8_t lanRegim);
// Periods of 100 µs and more are shown in ms.
bool LogicAxisInMs(double periodUs);
// The object name of the period button of a Tag.
std::string LogicTimeDivButtonName(int tag);

// Caption and hint of the Tag 0 button, which name the mode's fastest period.
struct FastestPeriodTexts {
    const char* caption;
    const char* hint;
};
FastestPeriodTexts FastestPeriodButtonTexts(std::uint8_t lanRegim);

} // namespace tralvex::logic
