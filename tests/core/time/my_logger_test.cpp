/*
 * Checks that the four MyLogger calls put nothing in the engine's log, by listening to it while
 * they run.
 */
#include "core/time/my_logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"

namespace {

TEST(MyLoggerTest, MessagesAreDropped) {
  std::vector<std::string> lines;
  auto id = engine::Log::AddListener([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  MyLogger::Log("enemy manager: no pool");
  MyLogger::LogInBuild("tome utility: no data");
  MyLogger::LogError("hoarder: nothing to hoard");
  MyLogger::LogErrorInBuild("summoner: no credits");
  // The listener refers to the local vector, so it must go before the test ends.
  engine::Log::RemoveListener(id);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
