/*
 * Reads the process's memory figures for the soak: resident size from the kernel's status file,
 * and heap in use from AddressSanitizer's allocator count in an instrumented build, else from the
 * C library's mallinfo2.
 */
#include "process_memory.h"

#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// GCC marks an AddressSanitizer build with __SANITIZE_ADDRESS__, and Clang reports it through
// __has_feature.
#define TRALVEX_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRALVEX_SOAK_ASAN 1
#endif
#endif

#ifdef TRALVEX_SOAK_ASAN
// Declared by the sanitizer's allocator interface, whose header not every compiler package ships.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace tralvex::soak {

std::size_t residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 tests the prefix: a line "VmRSS:   5120 kB" gives 5120, and reading
        // stops at " kB".
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::size_t kib = 0;
            fields >> kib;
            return kib;
        }
    }
    return 0;
}

std::size_t heapInUseBytes() {
#ifdef TRALVEX_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in allocated arena chunks and hblkhd bytes in mmapped blocks, so large
    // blocks count too.
    return info.uordblks + info.hblkhd;
#endif
}

const char* heapCounterName() {
#ifdef TRALVEX_SOAK_ASAN
    return "allocated bytes (AddressSanitizer, quarantine excluded)";
#else
    return "bytes in use (malloc)";
#endif
}

} // namespace tralvex::soak
