#pragma once
// Programmer errors (a broken invariant, a call in the wrong state). In test runs they are fatal
// (the test harness switches that on), so a wrong call fails the test that made it; in the game
// they log one error line naming what failed and the caller degrades safely.
//
//   QR_ASSERT(tier >= 0 && tier <= 2, "tier {0} out of range", tier);
#include <string_view>

#include "engine/text/text.h"

namespace engine {

void SetAssertsFatal(bool fatal);
bool AssertsFatal();
// Logs "Assertion failed: <condition> (<file>:<line>): <message>"; aborts when fatal.
void AssertFailed(std::string_view condition, std::string_view file, int line, std::string_view message);

}  // namespace engine

#define QR_ASSERT(cond, ...)                                                                    \
  do {                                                                                          \
    if (!(cond)) ::engine::AssertFailed(#cond, __FILE__, __LINE__, ::engine::Format(__VA_ARGS__)); \
  } while (0)
