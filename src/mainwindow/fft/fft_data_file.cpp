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

DataFileContent FftPage::dataFileContent() const {
    // The page's own spectra: the shared volts arrays may hold another page's capture by now.
    return AnalogArraysContent(*this, DataFileKind::Spectrum, ctx, SpectrumA, SpectrumB);
}

void FftPage::openData(const DataFileContent& file) {
    OpenAnalogArrays(*this, ctx, file);
    // The stored spectra count as taken at the rate just restored.
    latch_.SpectrumSampleRate = ctx.acq.SampleRate;
    latch_.CaptureCount = ctx.acq.SampleCount;
    ProcessSpectrumFrame(false);
}

QString FftPage::exportFormat() const {
    return QStringLiteral("CSV");
}

std::function<std::string()> FftPage::exportText() const {
    // The lines as drawn: half the frame's samples, spaced rate / count apart.
    if (latch_.CaptureCount == 0)
        return {};
    const std::size_t lines = latch_.CaptureCount / 2u;
    return AnalogCsvExport(CsvXAxis::FrequencyHz, latch_.SpectrumSampleRate / latch_.CaptureCount, lines,
                           shownValues(srFFT_Ch1->count() > 0, SpectrumA, lines),
                           shownValues(srFFT_Ch2->count() > 0, SpectrumB, lines));
}

} // namespace tralvex
