#pragma once
// The chart recorder's rules that need no window: the elapsed-time label, the auto-stop time,
// the automatic view (follow the newest frame, or step a screen at a time while averaging), the
// user's scrolling and the scroll bar's state over the record.

#include <QString>

#include <cstdint>
#include <optional>

class QLocale;

namespace tralvex {

struct RecAxisRange {
    double min = 0.0;
    double max = 0.0;
};

// Whole seconds between two millisecond ticks, rounded to the nearest; the ticks wrap as 32-bit
// unsigned numbers, so a recording across the wrap still counts right.
std::uint32_t RecElapsedSeconds(std::uint32_t startTickMs, std::uint32_t nowTickMs);

// "1д 01:01:01 (90061 сек)": days (only when there are any), the rest of the day in the locale's
// time format, then the seconds in all.
QString RecElapsedText(std::uint32_t seconds, const QLocale& locale);

// The auto-stop edit as a recording starts: an empty edit becomes "100", hours above 40 become
// "40"; seconds = 60^unitIndex x the number (unitIndex 0 seconds, 1 minutes, 2 hours). Anything
// but a whole number the edit can hold (a pasted text, a negative number) is refused with a
// UserError naming the edit, so no recording starts that would stop after its first frame.
struct RecAutoStop {
    QString text;
    std::uint32_t seconds = 0;
};
RecAutoStop RecAutoStopFromInput(const QString& text, int unitIndex);
inline constexpr int kRecAutoStopMaxHours = 40;
inline constexpr int kRecAutoStopMaxNumber = 999; // three digits
extern const char* const kRecAutoStopCaption;

// Keys the auto-stop edit takes: control characters (editing keys) and digits.
bool RecAutoStopKeyAccepted(char16_t ch);

// The view while averaging: the screen of `sampleCount` points that holds the newest point.
RecAxisRange RecAveragingPageRange(long long newestPointCount, int sampleCount, double period);

// The view after the scroll bar moved by `delta` seconds, or nothing when the moved view would
// leave the record [0, last].
std::optional<RecAxisRange> RecScrollRange(double axisMin, double axisMax, int delta, double last);

// The scroll bar over the record, in whole seconds as the bar counts: maximum, page size and
// position. When the whole record is in view, maximum and page are both kRecScrollWhole.
struct RecScrollBarState {
    int maximum = 0;
    int pageSize = 0;
    int position = 0;
};
inline constexpr int kRecScrollWhole = 1'000'000;
RecScrollBarState RecScrollBarFor(double last, double axisMin, double axisMax, bool recording);

} // namespace tralvex
