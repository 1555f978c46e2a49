#pragma once
// A fresh headless engine per test, and a log capture for asserting on logged lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Reset(); }
  void TearDown() override { engine::Engine::Reset(); }
};

// Collects every log line (level letter + message) while alive.
class LogCapture {
 public:
  LogCapture() {
    id_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
      lines.push_back(std::string(1, "IWE"[static_cast<int>(level)]) + " " + std::string(message));
    });
  }
  ~LogCapture() { engine::Log::RemoveListener(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Contains(std::string_view fragment) const {
    for (const auto& l : lines)
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }
  int Errors() const {
    int n = 0;
    for (const auto& l : lines) n += l[0] == 'E';
    return n;
  }

  std::vector<std::string> lines;

 private:
  engine::Log::ListenerId id_ = 0;
};

}  // namespace testsupport
