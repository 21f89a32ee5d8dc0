#pragma once
// Editing the generator pattern (BusBSamples[0..1023], step k = byte k, bit n = output Bn) by
// blocks of table rows, and the pattern file: 1024 raw bytes. A selection is rows top..bottom
// (1..1024), i.e. steps top - 1 .. bottom - 1. Each operation returns the steps it changed, for
// the table and the chart to refresh.

#include "logic_state.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tralvex::logic {

struct StepRange {
    int first = 0, last = -1; // last < first: nothing changed
};
struct RowSelection {
    int top = 1, bottom = 1;
};

enum class BlockOp { All0, All1, AllInvert, Channel0, Channel1, ChannelInvert };
StepRange GeneratorBlockOp(LogicState& s, RowSelection sel, BlockOp op, int channel = 0);
// INC / DEC: the first step is the seed; each next one is the previous plus or minus step (1..9).
StepRange GeneratorCount(LogicState& s, RowSelection sel, int step, bool up);
// Repeats the block (or only one channel's bit of it) from the step after it to the end.
StepRange GeneratorMultiply(LogicState& s, RowSelection sel, std::optional<int> channel = std::nullopt);
void GeneratorCopy(LogicState& s, RowSelection sel);
StepRange GeneratorCut(LogicState& s, RowSelection sel);
// Pastes at the first selected step; past step 1023 nothing is written. The selection moves to
// the row after the pasted run when there is one.
StepRange GeneratorPaste(LogicState& s, RowSelection& sel);
// Moves the block one step up or down; the step it moves onto is overwritten and the step it
// leaves becomes 0. The selection follows.
StepRange GeneratorUp(LogicState& s, RowSelection& sel);
StepRange GeneratorDown(LogicState& s, RowSelection& sel);
StepRange GeneratorNew(LogicState& s);

// Reads a pattern file: its first 1024 bytes become the pattern. A file that cannot be read or
// holds fewer than 1024 bytes is refused with UserError and the pattern is kept.
StepRange LoadGeneratorPattern(LogicState& s, const std::filesystem::path& path);
// The same for a file's bytes; `fileName` names the file in the message.
StepRange ReadGeneratorPattern(LogicState& s, std::string_view bytes, const std::string& fileName);
// The name a pattern is saved under: ".dat" is added unless the name holds ".DAT" anywhere
// (any case), so "x.DAT.bak" stays as it is.
std::string WithPatternExtension(const std::string& name);
// Writes the 1024 pattern bytes (atomically; UserError when it cannot be written).
void SaveGeneratorPattern(const LogicState& s, const std::filesystem::path& path);

} // namespace tralvex::logic
