// The spectrum page's data files: both amplitude spectra as drawn, and on opening the page's
// buttons restored and the stored spectra drawn as a new frame without a transform.

#include "chart_series.h"
#include "common/analog_data_file.h"
#include "fft/fft_page.h"

namespace tralvex {

int FftPage::dataFileKind() const {
    return static_cast<int>(DataFileKind::Spectrum);
}

bool FftPage::hasData() const {
    return srFFT_Ch1->count() > 0 || srFFT_Ch2->count() > 0;
}

void FftPage::saveData(const std::filesystem::path& file) {
    // The page's own spectra: the shared volts arrays may hold another page's capture by now.
    SaveAnalogArrays(*this, DataFileKind::Spectrum, ctx, SpectrumA, SpectrumB, file);
}

void FftPage::openData(const std::filesystem::path& file) {
    OpenAnalogArrays(*this, DataFileKind::Spectrum, ctx, file);
    // The stored spectra count as taken at the rate just restored.
    latch_.SpectrumSampleRate = ctx.acq.SampleRate;
    latch_.CaptureCount = ctx.acq.SampleCount;
    ProcessSpectrumFrame(false);
}

} // namespace tralvex
