#pragma once
// Marks a hot loop function to be compiled a second time for AVX2 where the compiler can do so;
// the better version is picked when the program loads. The build forbids contracting a
// multiplication and an addition into one fused operation, so both versions compute exactly the
// same numbers; only the vector width differs. A marked function must not throw (GCC 12 lets
// no exception out of the load-time dispatch: the program terminates), so it gets its buffers
// from its caller and only computes.

//
// Not under ThreadSanitizer: the load-time dispatch runs before its runtime is ready and crashes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TRALVEX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TRALVEX_VECTOR_CLONES
#endif
