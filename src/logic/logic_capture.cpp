/*
 * Updates LogicState when whole data arrives or the bus mode changes. A frame lands either in the
 * main diagram at buffer start or, in patch mode, in the patch area from kPatchAreaStart. While
 * bus B is not the generator, its pattern is parked in GeneratorClipboard. Role changes, loads and
 * Clear drop the pending patch through HidePatch.
 */
#include "logic_capture.h"

#include "logic_periods.h"
#include "time_axis.h"

#include <algorithm>

namespace tralvex::logic {

void CompleteLogicCapture(LogicState& s, const Frame& frame, bool patchMode) {
    bool patch = patchMode && s.BusASampleCount > 0;
    bool twoBuses = s.LanRegim == kBusBInput;
    std::size_t base = patch ? kPatchAreaStart : 0;
    std::size_t count = twoBuses ? kCaptureSamples / 2 : kCaptureSamples;

    if (twoBuses) {
        for (std::size_t i = 0; i < count; ++i) {
            // Two-bus frames interleave the buses: even bytes are bus A and odd bytes are bus B.
            s.BusASamples[base + i] = frame[2 * i];
            s.BusBSamples[base + i] = frame[2 * i + 1];
        }
    } else {
        std::copy(frame.begin(), frame.end(), s.BusASamples.begin() + static_cast<std::ptrdiff_t>(base));
    }

    if (patch) {
        // Only the first patch is placed at the main diagram's last sample time; for example, 1000
        // samples at 0.5 µs put it at 499.5 µs. Later patches keep the start, whether it was
        // shifted or not.
        if (s.patchCount == 0)
            s.patchStartUs = s.busATrace().lastUs();
        s.patchCount = count;
        s.patchHasBusB = twoBuses;
        s.PatchSamplePeriod = s.RunSamplePeriod;
        return;
    }
    s.LogicSamplePeriod = s.RunSamplePeriod;
    s.BusASampleCount = count;
    if (twoBuses) {
        s.BusBSampleCount = count;
        s.busBTracePeriod = s.RunSamplePeriod;
    }
}

void SelectLogicPeriod(LogicState& s, int tag) {
    s.GeneratorSamplePeriod = LogicPeriodForTag(tag, s.LanRegim);
    ApplyLogicTimeAxis(s);
    s.LastLANTimeTag = tag;
}

void HidePatch(LogicState& s) {
    s.patchCount = 0;
    s.patchHasBusB = false;
}

bool ShiftPatch(LogicState& s, bool right) {
    if (s.patchCount == 0)
        return false;
    const double step = s.LogicSamplePeriod;
    if (right) {
        s.patchStartUs += step;
        return true;
    }
    // Starts are sums of periods: what is left below one period's billionth is rounding.
    const double start = s.patchStartUs - step;
    // With period 0.5, a start of 0.5 moves to exactly 0.0; from 0, the move would reach -0.5 and
    // is refused.
    if (start < -step * 1e-9)
        return false;
    s.patchStartUs = start < step * 1e-9 ? 0.0 : start;
    return true;
}

bool ApplyBusBRole(LogicState& s, std::uint8_t lanRegim) {
    // This is read before LanRegim is overwritten. Switching between the two non-generator roles
    // moves no pattern.
    bool wasGenerator = s.LanRegim == kBusBGenerator;
    bool generator = lanRegim == kBusBGenerator;
    s.LanRegim = lanRegim;
    auto pattern = s.BusBSamples.begin();
    if (wasGenerator && !generator) {
        s.BusBSampleCount = 0;
        std::copy(pattern, pattern + kPatternSteps, s.GeneratorClipboard.begin());
        s.GeneratorClipboardLength = 0;
    } else if (!wasGenerator && generator) {
        std::copy(s.GeneratorClipboard.begin(), s.GeneratorClipboard.end(), pattern);
        s.BusBSampleCount = kPatternSteps;
    }
    // Tag 0 means the role's fastest period, so the last clicked tag is applied again for the new
    // role.
    SelectLogicPeriod(s, s.LastLANTimeTag);
    HidePatch(s);
    return !generator;
}

void LoadLogicDiagram(LogicState& s, std::span<const std::uint8_t> busA, std::span<const std::uint8_t> busB) {
    const std::size_t count = std::min(busA.size(), kMainDiagramLimit);
    HidePatch(s);
    std::copy_n(busA.begin(), count, s.BusASamples.begin());
    s.BusASampleCount = count;
    s.RunSamplePeriod = s.PatchSamplePeriod = s.LogicSamplePeriod = s.GeneratorSamplePeriod;
    if (s.LanRegim == kBusBInput) {
        // Bus B is made as long as bus A: with 2000 A bytes and 1500 B bytes, B samples 1500..1999
        // are zeroed.
        const std::size_t countB = std::min(busB.size(), count);
        std::copy_n(busB.begin(), countB, s.BusBSamples.begin());
        std::fill(s.BusBSamples.begin() + static_cast<std::ptrdiff_t>(countB),
                  s.BusBSamples.begin() + static_cast<std::ptrdiff_t>(count), 0);
        s.BusBSampleCount = count;
        s.busBTracePeriod = s.GeneratorSamplePeriod;
    }
}

void ClearLogicData(LogicState& s) {
    s.BusASampleCount = 0;
    s.BusBSampleCount = 0;
    HidePatch(s);
    if (s.LanRegim == kBusBGenerator) {
        std::fill(s.BusBSamples.begin(), s.BusBSamples.begin() + kPatternSteps, 0);
        // The zeroed pattern stays drawn at its full length.
        s.BusBSampleCount = kPatternSteps;
    }
}

} // namespace tralvex::logic
