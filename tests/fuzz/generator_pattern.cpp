// Generator pattern files: the first 1024 bytes become the pattern, a shorter file is refused
// and leaves the pattern as it was.
#include "fuzz_check.h"
#include "generator_edit.h"
#include "user_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace tralvex;
using namespace tralvex::logic;
using tralvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The buffer is large; only the pattern and the steps after it are looked at.
    static auto state = std::make_unique<LogicState>();
    const auto watched = state->BusBSamples.begin() + 2 * kPatternSteps;
    std::fill(state->BusBSamples.begin(), watched, 0x5A);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ReadGeneratorPattern(*state, bytes, "g.dat");
        Check(size >= kPatternSteps, "a short pattern is refused");
        Check(std::equal(data, data + kPatternSteps, state->BusBSamples.begin()), "the pattern is the file's head");
        Check(std::all_of(state->BusBSamples.begin() + kPatternSteps, watched, [](auto b) { return b == 0x5A; }),
              "only the pattern is written");
    } catch (const UserError&) {
        Check(size < kPatternSteps, "a whole pattern is taken");
        Check(std::all_of(state->BusBSamples.begin(), watched, [](auto b) { return b == 0x5A; }),
              "a refused pattern changes nothing");
    }
    return 0;
}
