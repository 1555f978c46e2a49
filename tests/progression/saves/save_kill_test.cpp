// The save path stopped dead: a child process saves in a loop, with every change a new silver
// and kill count, and is killed with SIGKILL at seeded random moments. After every kill each file
// holds a version that loads (the old or the new one), its backup loads too, and no version older
// than the one before the last completed save comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "progression/saves/json_overlay.h"
#include "saves_fixture.h"

namespace {

using savetest::Decrypted;
using savetest::ReadFile;
using savetest::SavesTest;

class SaveKillTest : public SavesTest {
 protected:
  std::string reason, path;
};

// The silver of a progression file that loads, -1 when it does not.
int SilverIn(const std::string& path) {
  if (!SaveManager::CheckSaveFile(path)) return -1;
  ProgressionSaveFile model;
  bool isNull = false;
  if (!saves::ReadDocument(Decrypted(ReadFile(path)), model, isNull)) return -1;
  return model.silver;
}

TEST_F(SaveKillTest, RandomKillsInASaveLoopLeaveEveryFileOldOrNew) {
  ASSERT_TRUE(NewManager().Load(0, false, reason, path)) << reason;
  manager->progression->silver = 1;
  ASSERT_TRUE(manager->SaveProgression());
  manager->progression->silver = 2;
  ASSERT_TRUE(manager->SaveProgression());
  ASSERT_TRUE(manager->SaveStats());
  const std::string progression = ProgressionPath();
  const std::string stats = StatsPath();

  std::mt19937 random(4242);
  std::uniform_int_distribution<int> delayMicros(0, 12000);
  int lastSilver = SilverIn(progression);
  ASSERT_EQ(lastSilver, 2);
  int savesSeen = 0;
  constexpr int kKills = 200;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      // Saves as the game does: every save a change, silver first, then the statistics; a byte
      // down the pipe after each pair.
      for (int silver = lastSilver + 1;; ++silver) {
        manager->progression->silver = silver;
        manager->stats->stats["kills"].value = static_cast<float>(silver);
        manager->SaveProgression();
        manager->SaveStats();
        (void)!::write(saved[1], "s", 1);
      }
    }
    ::close(saved[1]);
    // The kill falls at a random moment after the child's first pair of saves, however slowly the
    // machine runs it (under the sanitizers a pair can take longer than the longest delay).
    char byte = 0;
    ASSERT_EQ(::read(saved[0], &byte, 1), 1) << "the child saved once";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    ::close(saved[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const int now = SilverIn(progression);
    ASSERT_GE(now, lastSilver) << "the main progression file is lost or went back";
    const int backup = SilverIn(progression + ".bak");
    ASSERT_GE(backup, 1) << "the backup does not load";
    EXPECT_LT(backup, now) << "the backup holds the main's version";
    EXPECT_TRUE(SaveManager::CheckSaveFile(stats)) << SaveManager::CheckSaveFile(stats).message();
    if (std::filesystem::exists(stats + ".bak"))
      EXPECT_TRUE(SaveManager::CheckSaveFile(stats + ".bak"))
          << SaveManager::CheckSaveFile(stats + ".bak").message();
    if (now > lastSilver) ++savesSeen;
    lastSilver = now;
  }
  // Saves went on between the kills.
  EXPECT_GT(savesSeen, kKills / 4);
}

}  // namespace
