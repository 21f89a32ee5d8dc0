/*
 * Edits the generator pattern in BusBSamples, one byte per step. Each operation turns a 1-based
 * RowSelection into 0-based steps and returns the StepRange it touched. Copy, cut and paste share
 * GeneratorClipboard and its length, and Up, Down and Paste also move the caller's selection.
 * Pattern files are read whole and written atomically as kPatternSteps raw bytes.
 */
#include "generator_edit.h"

#include "atomic_write.h"
#include "user_error.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tralvex::logic {

namespace {

constexpr int kLastStep = static_cast<int>(kPatternSteps) - 1;

std::uint8_t& step(LogicState& s, int k) {
    return s.BusBSamples[static_cast<std::size_t>(k)];
}

StepRange block(RowSelection sel) {
    return {sel.top - 1, sel.bottom - 1};
}

} // namespace

StepRange GeneratorBlockOp(LogicState& s, RowSelection sel, BlockOp op, int channel) {
    // This is the single channel bit used by the Channel ops; the All ops ignore it.
    auto m = static_cast<std::uint8_t>(1u << channel);
    for (int k = sel.top - 1; k <= sel.bottom - 1; ++k) {
        std::uint8_t& b = step(s, k);
        switch (op) {
        case BlockOp::All0:
            b = 0x00;
            break;
        case BlockOp::All1:
            b = 0xFF;
            break;
        case BlockOp::AllInvert:
            b = static_cast<std::uint8_t>(~b);
            break;
        case BlockOp::Channel0:
            b = static_cast<std::uint8_t>(b & ~m);
            break;
        case BlockOp::Channel1:
            b = static_cast<std::uint8_t>(b | m);
            break;
        case BlockOp::ChannelInvert:
            b = static_cast<std::uint8_t>(b ^ m);
            break;
        }
    }
    return block(sel);
}

StepRange GeneratorCount(LogicState& s, RowSelection sel, int stepSize, bool up) {
    for (int k = sel.top - 1; k <= sel.bottom - 2; ++k)
        step(s, k + 1) = static_cast<std::uint8_t>(up ? step(s, k) + stepSize : step(s, k) - stepSize);
    return block(sel);
}

StepRange GeneratorMultiply(LogicState& s, RowSelection sel, std::optional<int> channel) {
    // With no channel the mask covers all eight bits, so whole bytes are copied.
    auto m = static_cast<std::uint8_t>(channel ? 1u << *channel : 0xFFu);
    int length = sel.bottom - sel.top + 1;
    // d starts just after the block and j cycles through it: rows 1..3 (steps 0..2) fill step 3
    // from 0, step 4 from 1, step 5 from 2, then step 6 from 0 again.
    for (int d = sel.bottom, j = 0; d <= kLastStep; ++d, j = (j + 1) % length) {
        std::uint8_t b = step(s, sel.top - 1 + j);
        step(s, d) = static_cast<std::uint8_t>((step(s, d) & ~m) | (b & m));
    }
    return {sel.top - 1, kLastStep};
}

void GeneratorCopy(LogicState& s, RowSelection sel) {
    s.GeneratorClipboardLength = static_cast<std::size_t>(sel.bottom - sel.top + 1);
    std::memcpy(s.GeneratorClipboard.data(), &step(s, sel.top - 1), s.GeneratorClipboardLength);
}

StepRange GeneratorCut(LogicState& s, RowSelection sel) {
    GeneratorCopy(s, sel);
    // Copy runs first so the clipboard gets the bytes before they are zeroed.
    return GeneratorBlockOp(s, sel, BlockOp::All0);
}

StepRange GeneratorPaste(LogicState& s, RowSelection& sel) {
    int length = static_cast<int>(s.GeneratorClipboardLength);
    for (int j = 0; j < length && sel.top - 1 + j <= kLastStep; ++j)
        step(s, sel.top - 1 + j) = s.GeneratorClipboard[static_cast<std::size_t>(j)];
    // a is the last step written: row 10 with 5 bytes writes steps 9..13 and moves the selection
    // to row 15. An empty clipboard gives a = top - 2, which is an empty range, and the selection
    // stays on its row.
    int a = std::min(sel.top + length - 2, kLastStep);
    StepRange changed{sel.top - 1, a};
    if (a < kLastStep)
        sel = {a + 2, a + 2};
    return changed;
}

StepRange GeneratorUp(LogicState& s, RowSelection& sel) {
    for (int k = std::max(sel.top - 2, 0); k <= sel.bottom - 2; ++k)
        step(s, k) = step(s, k + 1);
    // The loop has shifted every byte up one step, so the block's old last step is the one left
    // behind.
    step(s, sel.bottom - 1) = 0;
    StepRange changed{std::max(sel.top - 2, 0), sel.bottom - 1};
    sel = {std::max(sel.top - 1, 1), std::max(sel.bottom - 1, 1)};
    return changed;
}

StepRange GeneratorDown(LogicState& s, RowSelection& sel) {
    // Walking from the bottom copies each byte before it is overwritten; the byte at step 1023 has
    // nowhere to go and is lost.
    for (int k = sel.bottom - 1; k >= sel.top - 1; --k)
        if (k + 1 <= kLastStep)
            step(s, k + 1) = step(s, k);
    step(s, sel.top - 1) = 0;
    StepRange changed{sel.top - 1, std::min(sel.bottom, kLastStep)};
    sel = {std::min(sel.top, kLastStep) + 1, std::min(sel.bottom, kLastStep) + 1};
    return changed;
}

StepRange GeneratorNew(LogicState& s) {
    std::fill(s.BusBSamples.begin(), s.BusBSamples.begin() + kPatternSteps, 0);
    return {0, kLastStep};
}

StepRange LoadGeneratorPattern(LogicState& s, const std::filesystem::path& path) {
    return ReadGeneratorPattern(s, ReadWholeFile(path, kSmallFileLimit), path.string());
}

StepRange ReadGeneratorPattern(LogicState& s, std::string_view bytes, const std::string& fileName) {
    // The check comes before the copy, so a short file leaves the pattern untouched; bytes past
    // 1024 are ignored.
    if (bytes.size() < kPatternSteps)
        throw UserError("Невозможно открыть выбранный файл:\r\n" + fileName +
                        "\r\nФайл данных генератора должен содержать 1024 байта, а содержит " +
                        std::to_string(bytes.size()) + ".");
    std::memcpy(s.BusBSamples.data(), bytes.data(), kPatternSteps);
    return {0, kLastStep};
}

std::string WithPatternExtension(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The upper-case copy is only searched, and the name is returned in its own case.
    return upper.find(".DAT") == std::string::npos ? name + ".dat" : name;
}

void SaveGeneratorPattern(const LogicState& s, const std::filesystem::path& path) {
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(s.BusBSamples.data()), kPatternSteps));
}

} // namespace tralvex::logic
