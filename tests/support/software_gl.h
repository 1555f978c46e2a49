#pragma once
// Included by the test files that draw with the software GL driver (Mesa llvmpipe); several files of
// one test program may include it (the definition below is weak, so the copies are one).
//
// Under AddressSanitizer: the driver's LLVM JIT frees with free() what it allocated with operator
// new, which ASan reports as an alloc-dealloc mismatch and which no suppression file can name. Only
// these programs, which load the driver, turn that one check off; every other check stays, and the
// rest of the suite keeps this one too.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((weak, used)) const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
#endif
