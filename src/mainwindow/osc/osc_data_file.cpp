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

void OscPage::saveData(const std::filesystem::path& file) {
    SaveAnalogArrays(*this, DataFileKind::Oscilloscope, ctx, shownVoltsA, shownVoltsB, file);
}

void OscPage::openData(const std::filesystem::path& file) {
    OpenAnalogArrays(*this, DataFileKind::Oscilloscope, ctx, file);
    // The stored frame counts as taken with the settings just restored.
    latch.CaptureCount = ctx.acq.SampleCount;
    latch.CapturePeriod = ctx.acq.SamplePeriod;
    ProcessOscFrame(false);
}

} // namespace tralvex
