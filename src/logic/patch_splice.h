#pragma once
// Splicing a pending patch into the main diagram: a gap before it is filled with low samples
// at the main period, the patch is resampled to the main period (each new sample takes the
// patch sample at or before its time), and the main diagram ends with the patch.

#include "logic_state.h"

namespace tralvex::logic {

extern const char* const kSpliceRatioError;    // periods more than 10 times apart
extern const char* const kSpliceWarningText;   // more than 5 times apart: ask first
extern const char* const kSpliceOverflowError; // the result would not fit the main diagram

enum class SpliceCheck { Ready, AskFirst };

// Whether the periods allow a splice; throws UserError when they are too far apart.
SpliceCheck CheckPatchSplice(const LogicState& s);

// Splices the pending patch (nothing when none is pending). Throws UserError, changing nothing,
// when the periods are too far apart or the result would pass the main diagram's 102 400
// samples.
void SplicePatch(LogicState& s);

} // namespace tralvex::logic
