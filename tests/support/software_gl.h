#pragma once
// Included by the test files that draw with the software GL driver (Mesa llvmpipe); several files of
// one test program may include it (the definition below is weak, so the copies are one).
//
// Under AddressSanitizer: the driver's LLVM JIT frees with free() what it allocated with operator
// new, which ASan reports as an alloc-dealloc mismatch and which no suppression file can name. Only
// these programs, which draw with the driver, turn that one check off (the sanitizer options are
// made in tests/support/test_main.cpp); every other check stays, and the rest of the suite keeps
// this one too.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((weak, used)) int quillrun_test_draws_with_software_gl() { return 1; }
#endif
