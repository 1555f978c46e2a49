#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include <string>

#include "engine/assets/assets.h"
#include "engine/log/assert.h"
#include "run/boot/run_hooks.h"

#if defined(__SANITIZE_ADDRESS__)
// Defined by tests/support/software_gl.h in the programs that draw with the software GL driver.
extern "C" __attribute__((weak)) int quillrun_test_draws_with_software_gl();

// The sanitizer defaults of every test program; ASAN_OPTIONS is read after them and wins.
//
// Every program loads the software GL driver (below), whose LLVM keeps its thread-locals in a block
// that glibc allocates with malloc the first time they are used. GCC 12's sanitizer runtime
// tracks such blocks by watching __tls_get_addr and guesses each one's size: a block whose address
// is 16 past a page boundary is taken for glibc 2.19's memalign'd layout, and the size is read from
// the 16 bytes before it, which here are the allocator's chunk header. The leak check at exit then
// scans that made-up range and crashes ("Tracer caught signal 11"). Where the block lands depends
// only on what was allocated before it, down to the length of the program's own path in argv[0],
// so the same test crashed every time under ctest and never when started by a relative path. The
// blocks are ordinary heap chunks reachable from the thread's DTV, so the leak check still sees
// what they point to without the tracking.
extern "C" const char* __asan_default_options() {
  if (quillrun_test_draws_with_software_gl) return "intercept_tls_get_addr=0:alloc_dealloc_mismatch=0";
  return "intercept_tls_get_addr=0";
}
#endif

namespace {

// The software GL driver is loaded and unloaded with each context. Its own leaks then point into
// an unloaded library, where no suppression can name it; kept loaded, they are reported under its
// name and scripts/sanitizers/lsan.supp suppresses exactly those.
void KeepTheSoftwareGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  for (const char* library :
       {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
    (void)dlopen(library, RTLD_NOW | RTLD_NODELETE);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  KeepTheSoftwareGlDriverLoaded();
  // Programmer errors fail the test that made them.
  engine::SetAssertsFatal(true);
  // The program's resource store, as the boot sets it.
  engine::Resources::SetRoot(std::string(QUILLRUN_SOURCE_DIR) + "/content/resources");
  // The hooks the boot's root installs in the program, so that a test of one subsystem sees the
  // layers above it as the game does. The real-boot test (tests/app/) removes them and proves the
  // boot puts every one back.
  InstallRunHooks();
  return RUN_ALL_TESTS();
}
