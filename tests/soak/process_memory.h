#pragma once
// What the process holds in memory, for the soak's before-and-after figures.

#include <cstddef>

namespace tralvex::soak {

// VmRSS of /proc/self/status in KiB (0 when it cannot be read).
std::size_t residentKiB();

// Bytes of the heap handed out and not yet freed. Under AddressSanitizer this is the
// sanitizer's own count, which leaves out its quarantine of freed blocks; otherwise the C
// library's count of blocks in use.
std::size_t heapInUseBytes();

// What heapInUseBytes() counts, for the report.
const char* heapCounterName();

} // namespace tralvex::soak
