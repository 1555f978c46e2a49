/*
 * Grants XP to a PlayerXp backed by a stat run and checks what its two static events report. The
 * fixture records each added amount and each level raised, so the tests compare those lists with
 * the expected ones.
 */
#include "player/player_xp.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/stats/xp_utility.h"
#include "support/stat_run.h"

namespace {

class PlayerXpTest : public testing::Test {
 protected:
  void SetUp() override {
    XpUtility::Init();
    testsupport::ResetStatStatics();
    PlayerXp::A_XpAdded.Clear();
    PlayerXp::A_LevelUp.Clear();
    PlayerXp::A_XpAdded.AddLambda([this](PlayerXp*, int amount) { added.push_back(amount); });
    PlayerXp::A_LevelUp.AddLambda([this](int level) { levels.push_back(level); });
  }
  void TearDown() override {
    // The lambdas capture this fixture and the events are static, so they must go before it is
    // destroyed.
    PlayerXp::A_XpAdded.Clear();
    PlayerXp::A_LevelUp.Clear();
  }
  std::vector<int> added, levels;
};

struct MultiplierCase {
  StatModifier modifier;  // on XpIncreaseMultiplier (base 1)
  std::vector<int> amounts;
  std::vector<int> added;
};

TEST_F(PlayerXpTest, TheMultiplierIsClampedAndItsFractionsCarryOver) {
  // At 1.5 each grant of 1 is worth 1.5: 1 is added and 0.5 kept, then 2, then 1 again. A negative
  // multiplier adds 0, and 1 + 24 is held to 10, so 3 gives 30.
  const MultiplierCase cases[] = {
      {{EStat::XpIncreaseMultiplier, EStatModifyType::Addition, 0.5f}, {1, 1, 1}, {1, 2, 1}},
      {{EStat::XpIncreaseMultiplier, EStatModifyType::Multiplication, -1}, {5}, {0}},
      {{EStat::XpIncreaseMultiplier, EStatModifyType::Addition, 24}, {3}, {30}},
  };
  for (const MultiplierCase& c : cases) {
    added.clear();
    testsupport::StatRun run({std::make_shared<StatModifier>(c.modifier)});
    PlayerXp xp;
    xp.playerStats = run.stats.get();
    for (int amount : c.amounts) xp.AddXp(amount);
    EXPECT_EQ(added, c.added) << c.modifier.modification;
  }
}

TEST_F(PlayerXpTest, ManyLevelsAtOnceRaiseOneLevelUp) {
  testsupport::StatRun run;
  PlayerXp xp;
  xp.playerStats = run.stats.get();
  xp.AddXp(100);
  // The event carries the level reached, not one call per level passed.
  EXPECT_EQ(levels, (std::vector<int>{4}));
  EXPECT_EQ(xp.level, 4);
  xp.AddXp(1);
  EXPECT_EQ(levels.size(), 1u);
}

// A script may grant the largest int per kill: the total saturates instead of turning negative.
TEST_F(PlayerXpTest, HugeGrantsSaturateTheTotal) {
  testsupport::StatRun run;
  PlayerXp xp;
  xp.playerStats = run.stats.get();
  xp.AddXp(2147483647);
  xp.AddXp(2147483647);
  EXPECT_EQ(xp.xp, 2147483647);
  for (int a : added) EXPECT_GE(a, 0);
  EXPECT_GT(xp.level, 0);
}

}  // namespace
