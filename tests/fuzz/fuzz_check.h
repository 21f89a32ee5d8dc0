#pragma once
// What every fuzz target shares: a check that stops the run with the input kept when a property
// of the reader does not hold (libFuzzer keeps any input that aborts).

#include <cstdio>
#include <cstdlib>

namespace tralvex::fuzz {

inline void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

} // namespace tralvex::fuzz
