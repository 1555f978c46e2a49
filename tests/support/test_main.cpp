#include <gtest/gtest.h>

#include "engine/log/assert.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Programmer errors fail the test that made them.
  engine::SetAssertsFatal(true);
  return RUN_ALL_TESTS();
}
