#pragma once
// The guard of the tests that draw in the program's own window. CI has offscreen GL (Mesa), so
// there a missing context is a fault and the test fails; elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/render.h"

#define QR_NEED_OFFSCREEN_GL()                                                            \
  do {                                                                                    \
    if (engine::RenderSystem::backend() != engine::RenderBackend::GL) {                   \
      const char* ci = std::getenv("CI");                                                 \
      if (ci && std::string(ci) == "true") FAIL() << "no offscreen GL context under CI"; \
      GTEST_SKIP() << "no offscreen GL here";                                             \
    }                                                                                     \
  } while (0)
