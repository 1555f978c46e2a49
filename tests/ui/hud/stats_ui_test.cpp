// The player's stats panel: the short stat texts, the rows and spacers made once, and refreshing
// on stat changes only while it shows.
#include "core/stats/stat_utility.h"
#include "ui/hud/stats_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/stat_run.h"
#include "ui/hud/pause_window.h"

namespace {

TEST(StatFormatTest, EachStatHasItsFormat) {
  struct Case {
    EStat stat;
    float value;
    bool precise;
    const char* shown;
  };
  // Some values change before they are formatted: crit damage is doubled, 1.5 to "3.0x", and the
  // XP multiplier stops at 10, so 12 shows "10.0x". Halves round up: 2.25 gives "2.3x", where
  // plain printf rounding would give 2.2. The precise flag adds a second decimal to duration and
  // powerup chance but not to size, which stays "1.2x", and move speed has two decimals without
  // it.
  const Case cases[] = {
      {EStat::CritDamage, 1.5f, false, "3.0x"},
      {EStat::XpIncreaseMultiplier, 12, false, "10.0x"},
      {EStat::XpIncreaseMultiplier, 2.25f, false, "2.3x"},
      {EStat::Armor, 0.25f, false, "25%"},
      {EStat::Difficulty, 1.5f, false, "150%"},
      {EStat::MoveSpeedMultiplier, 1.234f, false, "1.23x"},
      {EStat::MaxHealth, 1234.4f, false, "1,234"},
      {EStat::PickupRange, 12.6f, false, "13"},
      {EStat::EnemyHpMultiplier, 1.5f, false, "2"},
      {EStat::DamageMultiplier, 1.25f, false, "1.3x"},
      {EStat::DurationMultiplier, 1.24f, false, "1.2x"},
      {EStat::DurationMultiplier, 1.24f, true, "1.24x"},
      {EStat::PowerupChance, 1.24f, true, "1.24x"},
      {EStat::SizeMultiplier, 1.24f, true, "1.2x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatUtility::FormatStat(c.stat, c.value, c.precise), c.shown) << engine::EnumName(c.stat) << " " << c.value;
}

class StatsPanelTest : public testsupport::EngineTest {
 protected:
  // Clears the static stat state before the panel is built. The panel hangs under a holder of its
  // own, so a test can hide and show it by switching the holder.
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetStatStatics();
    engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
    holder = engine::ui::CreateChild(canvas->transform(), "Holder");
    panel = BuildStatsPanel(holder->transform(), {0, 0});
  }
  void TearDown() override {
    // The hook is static, so a test that sets it would otherwise change the number format in later
    // ones.
    StatsUi::preciseExternalPassive = nullptr;
    testsupport::ResetStatStatics();
    EngineTest::TearDown();
  }
  // The panel's children in sibling order: 'r' for a row, 's' for a spacer, active ones only.
  std::string Layout() const {
    // Walks the children of the template's parent. The inactive ones are skipped, which keeps the
    // hidden template out, and a child without a StatEntry counts as a spacer.
    std::string out;
    engine::Transform* parent = panel->entryPrefab->transform().parent();
    for (int i = 0; i < parent->childCount(); ++i) {
      engine::GameObject& child = parent->GetChild(i)->gameObject();
      if (!child.activeSelf()) continue;
      out += child.GetComponent<StatEntry>() ? 'r' : 's';
    }
    return out;
  }
  engine::RectTransform* holder = nullptr;
  StatsUi* panel = nullptr;
};

TEST_F(StatsPanelTest, RowsAreMadeOnceInFiveGroupsAndRefreshOnlyWhileShowing) {
  // Switching off and on triggers the refresh on enable. Without a player it must make no rows, or
  // the panel would later count as built.
  holder->gameObject().SetActive(false);
  holder->gameObject().SetActive(true);
  EXPECT_TRUE(panel->entries.empty()) << "nothing before the player has stats";

  // The stats are computed before the run becomes the stage's player, so the refresh that follows
  // finds finished values.
  testsupport::StatRun run;
  run.stats->ForceUpdateStats();
  run.BecomeStagePlayer();
  holder->gameObject().SetActive(false);
  holder->gameObject().SetActive(true);  // the refresh on enable
  // 8 + 6 + 6 + 4 + 7 rows make 31, and the four spacers between the groups bring the visible
  // children to 35.
  ASSERT_EQ(panel->entries.size(), 31u);
  EXPECT_EQ(Layout(), std::string(8, 'r') + "s" + std::string(6, 'r') + "s" + std::string(6, 'r') + "s" +
                          std::string(4, 'r') + "s" + std::string(7, 'r'))
      << "spacers after rows 8, 14, 20 and 24";
  StatEntry& first = *panel->entries.front();
  EXPECT_EQ(first.stat, EStat::MaxHealth);
  EXPECT_EQ(first.t_value->text(), StatUtility::FormatStat(EStat::MaxHealth, run.Stat(EStat::MaxHealth), false));
  EXPECT_EQ(panel->entries.back()->stat, EStat::PowerupChance);

  // A stat notification refreshes every row while the panel shows...
  first.t_value->SetText("stale");
  // Row 16 lies in the third group and does not show Armor, and neither does the first. Both
  // changing on an Armor event proves that all rows are refreshed, not just the one named.
  panel->entries[16]->t_value->SetText("stale");
  PlayerStatsNew::A_StatUpdate.Raise(EStat::Armor);
  EXPECT_NE(first.t_value->text(), "stale");
  EXPECT_NE(panel->entries[16]->t_value->text(), "stale");
  // ...and is ignored while hidden; showing again catches up.
  holder->gameObject().SetActive(false);
  first.t_value->SetText("stale");
  PlayerStatsNew::A_StatUpdate.Raise(EStat::Armor);
  EXPECT_EQ(first.t_value->text(), "stale");
  // Set while the panel is hidden, so the refresh on enable is the first to ask for it.
  StatsUi::preciseExternalPassive = [] { return true; };
  holder->gameObject().SetActive(true);
  EXPECT_NE(first.t_value->text(), "stale");
  EXPECT_EQ(panel->entries[16]->stat, EStat::DurationMultiplier);
  // The row for duration must now have the form with two decimals, which ties the hook to the
  // precise flag of FormatStat.
  EXPECT_EQ(panel->entries[16]->t_value->text(),
            StatUtility::FormatStat(EStat::DurationMultiplier, run.Stat(EStat::DurationMultiplier), true));
  // Three refreshes have run since the rows were made, and none of them added a row or a spacer.
  EXPECT_EQ(panel->entries.size(), 31u) << "rows are made once";
  EXPECT_EQ(Layout().size(), 35u);
}

}  // namespace
