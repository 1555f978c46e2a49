#pragma once
// The run tests start after booting the real program: the first enabled map at tier 0 from its
// first stage, with the first character, through the test-run starter (straight away when the
// first scene has no main menu, as right after boot).
#include <string>

#include "run/run/default_run.h"

namespace testsupport {

inline bool StartFirstMapTestRun() {
  std::string error;
  return StartTestRun("", 0, "", {}, error);
}

}  // namespace testsupport
