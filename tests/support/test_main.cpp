#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include "engine/log/assert.h"
#include "run/boot/run_hooks.h"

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
  // The hooks the boot's root installs in the program, so that a test of one subsystem sees the
  // layers above it as the game does. The real-boot test (tests/app/) removes them and proves the
  // boot puts every one back.
  InstallRunHooks();
  return RUN_ALL_TESTS();
}
