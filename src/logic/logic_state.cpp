/*
 * Builds the chart traces from LogicState fields: the main traces start at buffer index 0 and time
 * 0, and the patch starts at kPatchAreaStart and patchStartUs.
 */
#include "logic_state.h"

#include <algorithm>

namespace tralvex::logic {

LogicTrace LogicState::busATrace() const {
    return {0, BusASampleCount, 0.0, LogicSamplePeriod};
}

double LogicState::busBPeriod() const {
    return LanRegim == kBusBGenerator ? GeneratorSamplePeriod : busBTracePeriod;
}

LogicTrace LogicState::busBTrace() const {
    return {0, BusBSampleCount, 0.0, busBPeriod()};
}

LogicTrace LogicState::patchTrace() const {
    return {kPatchAreaStart, patchCount, patchStartUs, PatchSamplePeriod};
}

double LogicDataEnd(const LogicState& s) {
    double endUs = std::max({s.busATrace().lastUs(), s.busBTrace().lastUs(), s.patchTrace().lastUs()});
    // For example, 1500 µs on a ms axis gives 1.5.
    return endUs / s.axis.divisor();
}

} // namespace tralvex::logic
