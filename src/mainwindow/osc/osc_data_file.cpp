// The oscilloscope's data files: both volts arrays as the traces were drawn from them, and on
// opening the page's buttons restored and the stored volts processed and drawn as a new frame.

#include "chart_series.h"
#include "common/analog_data_file.h"
#include "osc/osc_page.h"

namespace tralvex {

int OscPage::dataFileKind() const {
    return static_cast<int>(DataFileKind::Oscilloscope);
}

bool OscPage::hasData() const {
    return srOsc_Ch1->count() > 0 || srOsc_Ch2->count() > 0;
}

void OscPage::keepShownVolts() {
    // The volts arrays are shared: a spectrum or recorder run after this frame overwrites them,
    // while the traces still show this frame.
    shownVoltsA = ctx.acq.VoltsA;
    shownVoltsB = ctx.acq.VoltsB;
}

DataFileContent OscPage::dataFileContent() const {
    return AnalogArraysContent(*this, DataFileKind::Oscilloscope, ctx, shownVoltsA, shownVoltsB);
}

void OscPage::openData(const DataFileContent& file) {
    OpenAnalogArrays(*this, ctx, file);
    // The stored frame counts as taken with the settings just restored.
    latch.CaptureCount = ctx.acq.SampleCount;
    latch.CapturePeriod = ctx.acq.SamplePeriod;
    ProcessOscFrame(false);
}

QString OscPage::exportFormat() const {
    return QStringLiteral("CSV");
}

std::function<std::string()> OscPage::exportText() const {
    // The frame as drawn: its own sample count and period, the channels that have a trace.
    const std::size_t count = latch.CaptureCount;
    return AnalogCsvExport(CsvXAxis::TimeSeconds, latch.CapturePeriod, count,
                           shownValues(srOsc_Ch1->count() > 0, shownVoltsA, count),
                           shownValues(srOsc_Ch2->count() > 0, shownVoltsB, count));
}

} // namespace tralvex
