/*
 * Turns a failed check into a single error line in the log and, when g_fatal is set, repeats it on
 * stderr and aborts. Otherwise AssertFailed returns, so the calling code runs on past the broken
 * condition.
 */
#include "engine/log/assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log/log.h"

namespace engine {
namespace {
bool g_fatal = false;
}

void SetAssertsFatal(bool fatal) { g_fatal = fatal; }
bool AssertsFatal() { return g_fatal; }

void AssertFailed(std::string_view condition, std::string_view file, int line, std::string_view message) {
  std::string text = "Assertion failed: ";
  text += condition;
  text += " (";
  text += file;
  text += ":";
  text += std::to_string(line);
  text += ")";
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  Log::Write(LogLevel::Error, text);
  if (g_fatal) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
  }
}

}  // namespace engine
