/*
 * Computes the chart recorder's rules that need no window, each as a plain function of its
 * arguments with no state kept between calls. They cover the elapsed-time label from millisecond
 * ticks, the auto-stop seconds from the edit's text and unit, and the key filter for that edit.
 * They also give the view ranges and the scroll bar's state over a record spanning [0, last]
 * seconds. The page passes in its axis limits and the newest point's time.
 */
#include "rec/rec_rules.h"

#include "numbers.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

double round3(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

// The locale's long time format without the time zone, which a duration does not have.
QString durationTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

std::uint32_t RecElapsedSeconds(std::uint32_t startTickMs, std::uint32_t nowTickMs) {
    // Unsigned subtraction wraps, so start 4294967000 and now 500 give 796 ms.
    const std::uint32_t ms = nowTickMs - startTickMs;
    // Widening to 64 bits keeps the +500 from overflowing near the top; 1499 ms gives 1 s, 1500 ms
    // gives 2 s.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(ms) + 500) / 1000);
}

QString RecElapsedText(std::uint32_t seconds, const QLocale& locale) {
    const std::uint32_t days = seconds / 86400;
    const std::uint32_t rest = seconds % 86400;
    const QTime time(static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    QString text;
    if (days > 0)
        text = QString::number(days) + QStringLiteral("д ");
    text += locale.toString(time, durationTimeFormat(locale));
    text += QStringLiteral(" (") + QString::number(seconds) + QStringLiteral(" сек)");
    return text;
}

const char* const kRecAutoStopCaption = "Автоостанов через";

RecAutoStop RecAutoStopFromInput(const QString& text, int unitIndex) {
    RecAutoStop result;
    result.text = text.isEmpty() ? QStringLiteral("100") : text;
    auto value = static_cast<long long>(requireNumberField(
        result.text,
        {.caption = QString::fromUtf8(kRecAutoStopCaption), .low = 0, .high = kRecAutoStopMaxNumber, .integer = true}));
    // The hour cap is applied only after the number passed validation, and the text is rewritten
    // so the edit shows the capped value.
    if (unitIndex == 2 && value > kRecAutoStopMaxHours) {
        value = kRecAutoStopMaxHours;
        result.text = QString::number(value);
    }
    // The factor is 1, 60 or 3600; 5 in minutes gives 300 s.
    const double factor = std::pow(60.0, std::clamp(unitIndex, 0, 2));
    result.seconds = static_cast<std::uint32_t>(std::llround(factor * static_cast<double>(value)));
    return result;
}

bool RecAutoStopKeyAccepted(char16_t ch) {
    // Codes below 32 are editing keys such as backspace.
    return ch < 32 || (ch >= u'0' && ch <= u'9');
}

RecAxisRange RecAveragingPageRange(long long newestPointCount, int sampleCount, double period) {
    // Truncation toward zero: before the first point the first screen shows.
    const long long page = (newestPointCount - 1) / sampleCount;
    const double n = sampleCount;
    // Example: 600 points, 512 per screen, period 0.01 gives page 1, range 5.12 to 10.23. With 0
    // points, (−1)/512 truncates to 0, so the first screen shows.
    return {n * period * static_cast<double>(page), (n * static_cast<double>(page + 1) - 1.0) * period};
}

std::optional<RecAxisRange> RecScrollRange(double axisMin, double axisMax, int delta, double last) {
    double newMin = round3(axisMin + delta);
    double newMax = round3(axisMax + delta);
    // A view starting under one second snaps to 0 and keeps its width: 0.4 to 10.4 becomes 0 to
    // 10.
    if (newMin < 1.0) {
        newMax -= newMin;
        newMin = 0.0;
    }
    // A view past the newest point is pulled back to end at it. A record shorter than the view
    // then gives a negative start and no range.
    if (last < newMax) {
        newMin -= newMax - last;
        newMax = last;
    }
    if (newMin >= 0.0 && newMax <= last)
        return RecAxisRange{newMin, newMax};
    return std::nullopt;
}

RecScrollBarState RecScrollBarFor(double last, double axisMin, double axisMax, bool recording) {
    RecScrollBarState s;
    s.maximum = static_cast<int>(std::lround(last));
    s.pageSize = static_cast<int>(std::lround(std::min(last, axisMax - axisMin)));
    const int min = static_cast<int>(std::lround(axisMin));
    // While recording, a view at the end keeps the thumb at the end.
    s.position = recording && min + s.pageSize >= s.maximum ? s.maximum - 1 : min;
    // The record fits in view, so both values are replaced by the sentinel the page checks for.
    if (s.pageSize == s.maximum)
        s.maximum = s.pageSize = kRecScrollWhole;
    return s;
}

} // namespace tralvex
