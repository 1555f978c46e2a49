#include <gtest/gtest.h>

#include "engine/log/assert.h"
#include "run/boot/run_hooks.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Programmer errors fail the test that made them.
  engine::SetAssertsFatal(true);
  // The hooks the boot's root installs in the program, so that a test of one subsystem sees the
  // layers above it as the game does. The real-boot test (tests/app/) removes them and proves the
  // boot puts every one back.
  InstallRunHooks();
  return RUN_ALL_TESTS();
}
