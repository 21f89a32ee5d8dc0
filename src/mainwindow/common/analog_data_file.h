#pragma once
// What the data files of the oscilloscope, spectrum and recorder pages share: the head taken
// from the page's buttons, and restoring those buttons from a file in the order their handlers
// need. The ADC-width handler re-runs the channel handlers of every page with that page's own
// buttons, so the page's channel handlers run again after it, before the time base.

#include "csv_export.h"
#include "data_file.h"
#include "shell/page.h"

#include <QAction>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tralvex {

// The head as the page's buttons and the ADC-width item stand; no values yet.
template <class Page> DataFileContent AnalogDataFileHead(const Page& page, DataFileKind kind, const PageContext& ctx) {
    DataFileContent content;
    content.kind = kind;
    const int channels = page.onChSetting();
    content.channelA = (channels & 1) != 0;
    content.channelB = (channels & 2) != 0;
    content.rangeCodeA = static_cast<std::uint8_t>(std::clamp(page.voltDivSetting(1), 0, 255));
    content.rangeCodeB = static_cast<std::uint8_t>(std::clamp(page.voltDivSetting(2), 0, 255));
    const QAction* tenBit = ctx.shell.menuAction(QStringLiteral("miAnalog10bit"));
    content.tenBit = tenBit ? tenBit->isChecked() : !ctx.acq.Adc8Bit;
    content.tag = page.tagDivSetting();
    return content;
}

// Channels, ranges, ADC width, the channel handlers and the time base, as if set by hand; the
// sample count, rate and period of the shared state follow.
template <class Page> void RestoreAnalogPageControls(Page& page, const PageContext& ctx, const DataFileContent& file) {
    const int channels = (file.channelA ? 1 : 0) | (file.channelB ? 2 : 0);
    page.applyOnChSetting(channels);
    page.applyVoltDivSetting(1, file.rangeCodeA);
    page.applyVoltDivSetting(2, file.rangeCodeB);
    if (QAction* width =
            ctx.shell.menuAction(file.tenBit ? QStringLiteral("miAnalog10bit") : QStringLiteral("miAnalog8bit")))
        width->trigger(); // checks the item and runs its handler, even when it was checked already
    page.applyOnChSetting(channels);
    page.applyTagDivSetting(file.tag);
}

// "Экспорт в CSV" of an analogue page: `count` rows at x = i * step of each channel that has
// values (an empty vector is a channel that is off); nothing to export without a channel.
inline std::function<std::string()> AnalogCsvExport(CsvXAxis axis, double step, std::size_t count,
                                                    std::vector<double> a, std::vector<double> b) {
    if (a.empty() && b.empty())
        return {};
    if (!a.empty())
        count = std::min(count, a.size());
    if (!b.empty())
        count = std::min(count, b.size());
    return [axis, step, count, a = std::move(a), b = std::move(b)] {
        std::vector<CsvChannel> channels;
        if (!a.empty())
            channels.push_back({"A", &a});
        if (!b.empty())
            channels.push_back({"B", &b});
        return AnalogCsv({axis, nullptr, 0.0, step}, channels, count);
    };
}

// The first `count` values of an array, or none for a channel that is off.
inline std::vector<double> shownValues(bool on, const SampleArray& values, std::size_t count) {
    if (!on)
        return {};
    return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(count, values.size()))};
}

// Oscilloscope and spectrum files: the head and both arrays whole.
template <class Page>
DataFileContent AnalogArraysContent(const Page& page, DataFileKind kind, const PageContext& ctx, const SampleArray& a,
                                    const SampleArray& b) {
    DataFileContent content = AnalogDataFileHead(page, kind, ctx);
    content.valuesA.assign(a.begin(), a.end());
    content.valuesB.assign(b.begin(), b.end());
    return content;
}

// Oscilloscope and spectrum files: the buttons restored, then the stored arrays in VoltsA and
// VoltsB for the page to process as a frame that needs no conversion.
template <class Page> void OpenAnalogArrays(Page& page, const PageContext& ctx, const DataFileContent& content) {
    RestoreAnalogPageControls(page, ctx, content);
    std::copy(content.valuesA.begin(), content.valuesA.end(), ctx.acq.VoltsA.begin());
    std::copy(content.valuesB.begin(), content.valuesB.end(), ctx.acq.VoltsB.begin());
}

} // namespace tralvex
