/*
 * Checks and performs the splice of a patch, stored from kPatchAreaStart in the sample buffers,
 * into the main diagram. CheckPatchSplice classifies the period ratio. SplicePatch calls it again,
 * plans the gap and the resampled length, and throws before any write when the plan would pass
 * kMainDiagramLimit. So a failed splice leaves LogicState as it was. Only after the plan passes
 * does it hide the patch, zero the gap and copy.
 */
#include "patch_splice.h"

#include "logic_capture.h"
#include "usb_cmd.h"
#include "user_error.h"

#include <cmath>

namespace tralvex::logic {

const char* const kSpliceRatioError =
    "Из-за различия времен дискретизации более чем в 10 раз между\r\nосновной диаграммой и вклейкой склеивание "
    "выполнить невозможно.\r\nРекомендуется проводить измерения на одной частоте дискретизации.";
const char* const kSpliceWarningText =
    "Из-за различия времен дискретизации более чем в 5 раз между основной\r\nдиаграммой и вклейкой склеивание "
    "приведет к существенному искажению вклейки.\r\nДля устранения искажений рекомендуется проводить измерения на "
    "одной частоте дискретизации.\r\n\r\nВыполнить склеивание? ";
const char* const kSpliceOverflowError =
    "Склеивание выполнить невозможно: основная диаграмма превысила бы 102400 отсчетов.\r\nСместите вклейку влево "
    "или проводите измерения на одной частоте дискретизации.";

SpliceCheck CheckPatchSplice(const LogicState& s) {
    // r is the main period over the patch period, that is, how many patch samples one main sample
    // spans. A 10 µs main period and a 2 µs patch period give 5, which is still Ready; a ratio of
    // 6 asks first.
    double r = s.LogicSamplePeriod / s.PatchSamplePeriod;
    if (r > 10 || r < 0.1)
        throw UserError(kSpliceRatioError);
    return r > 5 || r < 0.2 ? SpliceCheck::AskFirst : SpliceCheck::Ready;
}

void SplicePatch(LogicState& s) {
    if (s.patchCount == 0 || s.BusASampleCount == 0)
        return;
    CheckPatchSplice(s);
    const double p = s.LogicSamplePeriod;
    const double r = p / s.PatchSamplePeriod;
    const bool twoBuses = s.LanRegim == kBusBInput;
    const std::size_t n = s.patchCount;
    const double g = s.patchStartUs;
    const double h = s.patchTrace().lastUs();

    // Plan first: the gap's samples, where the patch starts and how many samples it gives.
    // Shifted starts are sums of periods, so a tiny excess is rounding, not a gap.
    std::size_t filled = s.BusASampleCount;
    // Grows the diagram with low samples until its last sample reaches the patch start g. The 1e-9
    // tolerance keeps a rounding excess from adding a sample.
    while (g > static_cast<double>(filled - 1) * p + p * 1e-9)
        ++filled;
    auto start = static_cast<std::size_t>(RoundHalfEven(g / p));
    std::size_t steps = 0;
    // Counts the resampled samples: x steps through patch indices by r. For example, n = 10 and r
    // = 2.5 give x = 0, 2.5, 5, 7.5, so 4 steps.
    for (double x = 0; x < static_cast<double>(n); x += r)
        ++steps;
    if (filled > kMainDiagramLimit || start + steps > kMainDiagramLimit)
        throw UserError(kSpliceOverflowError);

    HidePatch(s);
    for (std::size_t k = s.BusASampleCount; k < filled; ++k) {
        s.BusASamples[k] = 0;
        if (twoBuses)
            s.BusBSamples[k] = 0;
    }
    std::size_t i = start;
    for (double x = 0; x < static_cast<double>(n); x += r, ++i) {
        // Truncating x takes the patch sample at or before each main sample's time.
        auto from = kPatchAreaStart + static_cast<std::size_t>(x);
        s.BusASamples[i] = s.BusASamples[from];
        if (twoBuses)
            s.BusBSamples[i] = s.BusBSamples[from];
    }
    // The main diagram ends at its last sample not later than the patch's end.
    while (i > 0 && h < RoundHalfEven(static_cast<double>(i - 1) * p * 1e5) / 1e5)
        --i;
    s.BusASampleCount = i;
    if (twoBuses) {
        s.BusBSampleCount = i;
        // Bus B then takes bus A's length and the main period.
        s.busBTracePeriod = p;
    }
}

} // namespace tralvex::logic
