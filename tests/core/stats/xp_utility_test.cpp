/*
 * Checks the conversion between experience totals and levels: LevelToXp gives the total a level
 * starts at, XpToLevel finds the level for a total, and the progress functions place a total
 * between two such thresholds. Init builds the shared table once for the suite, and the tests just
 * read it. The edges matter most: negative input and the last level, which has no successor.
 */
#include "core/stats/xp_utility.h"

#include <gtest/gtest.h>

namespace {

class XpUtilityTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { XpUtility::Init(); }
};

TEST_F(XpUtilityTest, TableMatchesTheCurve) {
  struct Row {
    int level, xp;
  };
  const Row rows[] = {{0, 0},   {1, 7},     {2, 23},   {3, 45},  {4, 74},    {5, 108},   {6, 149},
                      {7, 196}, {8, 250},   {9, 310},  {10, 377}, {20, 1415}, {50, 8732}, {100, 35642}};
  for (const Row& r : rows) EXPECT_EQ(XpUtility::LevelToXp(r.level), r.xp) << "level " << r.level;
  EXPECT_EQ(XpUtility::LevelToXp(11) - XpUtility::LevelToXp(10), 74);
  EXPECT_EQ(XpUtility::LevelToXp(101) - XpUtility::LevelToXp(100), 731);
}

TEST_F(XpUtilityTest, LevelsFromExperience) {
  struct Row {
    int xp, level;
  };
  // Totals on both sides of a threshold: level 2 starts at 23, so 22 is still level 1. 100 lies
  // between 74 and 108, so it is level 4.
  const Row rows[] = {{-5, 0}, {0, 0}, {6, 0}, {7, 1}, {22, 1}, {23, 2}, {100, 4}, {108, 5}};
  for (const Row& r : rows) EXPECT_EQ(XpUtility::XpToLevel(r.xp), r.level) << "xp " << r.xp;
  EXPECT_EQ(XpUtility::XpToLevel(XpUtility::LevelToXp(XpUtility::maxLevel)), XpUtility::maxLevel);
}

TEST_F(XpUtilityTest, LevelBoundsAndProgress) {
  const int last = XpUtility::LevelToXp(XpUtility::maxLevel);
  EXPECT_GT(last, 9999);
  EXPECT_EQ(XpUtility::LevelToXp(10000), last) << "past the table the curve stays at its last entry";
  EXPECT_EQ(XpUtility::LevelToXp(2000000000), last);
  EXPECT_EQ(XpUtility::LevelToXp(-1), 0);
  EXPECT_EQ(XpUtility::XpToNextLevelTotal(0), 7);
  EXPECT_EQ(XpUtility::CurrentLevelProgress(0), 0.0f);
  // 30 experience: level 2 (23..45), 7 into a level 22 wide.
  EXPECT_EQ(XpUtility::XpTotalCurrentLevel(30), 23);
  EXPECT_EQ(XpUtility::XpTotalNextLevel(30), 45);
  EXPECT_EQ(XpUtility::XpOnCurrentLevel(30), 7);
  EXPECT_EQ(XpUtility::XpToNextLevel(30), 15);
  EXPECT_FLOAT_EQ(XpUtility::CurrentLevelProgress(30), 7.0f / 22.0f);
}

TEST_F(XpUtilityTest, TheLastLevelHasNoWidthAndAFullBar) {
  const int last = XpUtility::LevelToXp(XpUtility::maxLevel);
  // The largest int is included because nothing above the last threshold may overflow or run past
  // the table.
  for (int xp : {last, last + 1, 2147483647}) {
    EXPECT_EQ(XpUtility::XpToLevel(xp), XpUtility::maxLevel) << xp;
    EXPECT_EQ(XpUtility::XpToNextLevelTotal(xp), 0) << xp;
    EXPECT_EQ(XpUtility::XpTotalNextLevel(xp), last) << xp;
    EXPECT_EQ(XpUtility::CurrentLevelProgress(xp), 1.0f) << xp;
  }
  // One below the last entry is still an ordinary level with a bar below full.
  EXPECT_EQ(XpUtility::XpToLevel(last - 1), XpUtility::maxLevel - 1);
  // The last level reports a full bar although its width is 0, so the level below must stay under
  // 1.
  EXPECT_LT(XpUtility::CurrentLevelProgress(last - 1), 1.0f);
  EXPECT_GT(XpUtility::XpToNextLevelTotal(last - 1), 0);
}

}  // namespace
