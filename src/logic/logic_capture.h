#pragma once
// What changes the logic data as a whole: a received frame, the bus B role, the period
// buttons, the shell's Clear command.

#include "logic_state.h"
#include "usb_cmd.h"

#include <cstdint>
#include <span>

namespace tralvex::logic {

// Stores a received frame: 1024 bytes of bus A, or in the two-bus mode 512 (bus A, bus B)
// pairs. With patch mode on and a main diagram present it becomes the patch (placed at the
// pending patch's start, else at the main diagram's last sample), otherwise the main diagram.
// Samples are timed with RunSamplePeriod, the period the capture was sent with.
void CompleteLogicCapture(LogicState& s, const Frame& frame, bool patchMode);

// A period button was clicked: GeneratorSamplePeriod follows its Tag and the time axis is
// re-applied. Captured data keeps its own period.
void SelectLogicPeriod(LogicState& s, int tag);

// Applies a bus B role. Leaving the generator parks the pattern in GeneratorClipboard (with
// length 0, so it cannot be pasted); entering it brings the pattern back. The fastest period
// follows the role, and a pending patch is dropped. Returns true when the bus B outputs must
// be released (cmdReleaseOutputs), i.e. bus B is no longer the generator.
bool ApplyBusBRole(LogicState& s, std::uint8_t lanRegim);

// Drops the pending patch.
void HidePatch(LogicState& s);

// Moves the pending patch one main-diagram period left or right. A left move that would put
// its start before time 0 is not made. Returns whether the patch moved.
bool ShiftPatch(LogicState& s, bool right);

// A stored main diagram (an opened data file) replaces the shown one: bus A and, in the
// two-bus mode, bus B (as long as bus A; ignored in the other modes, where bus B keeps the
// generator pattern or what it showed). All periods become the selected one, the period the
// file was saved with. A pending patch is dropped. Counts above the main diagram's length are
// cut to it.
void LoadLogicDiagram(LogicState& s, std::span<const std::uint8_t> busA, std::span<const std::uint8_t> busB);

// The shell's Clear command: no traces; in generator mode the pattern is cleared and drawn.
void ClearLogicData(LogicState& s);

} // namespace tralvex::logic
