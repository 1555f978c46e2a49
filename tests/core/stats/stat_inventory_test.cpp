/*
 * Exercises StatInventory, which holds permanent, timed and named moving modifiers and queues the
 * stats they touch until its tick announces them through the static A_StatsChanged delegate. The
 * fixture records the announcements in a vector, so the tests can compare order and duplicates as
 * well as presence. Some tests drive a bare inventory by hand, while others use StatRun, whose
 * physics steps also recompute the player's stats, to show when a stored change becomes readable.
 * Time is the static MyTime::time, set directly or moved on by the step's argument.
 */
#include "core/stats/stat_inventory.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"
#include "support/stat_run.h"

namespace {

using testsupport::StatRun;

// The recording listener captures this while the delegate it joins is static, so the statics are
// reset after a test as well as before it. In SetUp the listener is added after the reset, because
// the reset would otherwise be free to drop it.
class StatInventoryTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStatStatics();
    StatInventory::A_StatsChanged.AddLambda([this](EStat s) { announced.push_back(s); });
  }
  void TearDown() override {
    testsupport::ResetStatStatics();
    engine::Engine::Reset();
  }

  // Runs the stored modifiers of one stat through ApplyModifiers and returns just the flat part,
  // so an Addition or Multiplication modifier would not show here. It needs no tick first: it
  // reads what is stored, not what has been announced.
  static float Sum(const StatInventory& inv, EStat stat) {
    StatAccumulator acc;
    inv.ApplyModifiers(stat, acc);
    return acc.flat;
  }

  // Stats in the order they were announced, repeats included. Tests clear it after their set-up
  // ticks so that later checks see new announcements alone.
  std::vector<EStat> announced;
};

// Luck is touched three times and Armor once, through the permanent, timed and moving stores. The
// queue keeps the order of first touch and holds a stat once, so one tick raises two announcements
// for four changes.
TEST_F(StatInventoryTest, ChangesAreAnnouncedOnlyInTheTickOnceEach) {
  StatInventory inv;
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), true, 0, false);
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), true, 0, false);
  inv.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 1), false, 30, false);
  inv.ChangeMovingStat("card", MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1));
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(inv.refreshStats(), (std::vector<EStat>{EStat::Luck, EStat::Armor}));

  inv.Tick();
  EXPECT_EQ(announced, (std::vector<EStat>{EStat::Luck, EStat::Armor}));
  EXPECT_TRUE(inv.refreshStats().empty());
  // The first tick emptied the queue, so a second one has nothing to announce and the count stays
  // at two.
  inv.Tick();
  EXPECT_EQ(announced.size(), 2u);
  // Two permanent changes of 1 plus the moving one of 1 give 3. Equal permanent changes stay
  // separate entries, and the moving one is not among them.
  EXPECT_FLOAT_EQ(Sum(inv, EStat::Luck), 3);
  EXPECT_EQ(inv.permanentChanges.at(EStat::Luck).size(), 2u);
}

TEST_F(StatInventoryTest, PermanentChangeOfStepNIsReadInStepNPlusOne) {
  StatRun run;
  run.PhysicsStepAt(0.02f);
  run.statInventory.ChangeStat(MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f),
                               true, 0, false);
  // The rest of step N: the stats already ran; the stat inventory announces at its tick.
  run.statusEffects.Tick();
  // This tick comes after the step's stats have run, so the announcement is out while the value
  // still reads 1. The next step recomputes it to 1 + 0.1.
  run.statInventory.Tick();
  EXPECT_EQ(announced, std::vector<EStat>{EStat::DamageMultiplier});
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageMultiplier), 1);

  run.PhysicsStepAt(0.04f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageMultiplier), 1.1f);
}

TEST_F(StatInventoryTest, TimedChangeEndsAtItsExpirationTime) {
  StatRun run;
  MyTime::time = 10;
  run.statInventory.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 0.5f), false, 5, false);
  // The stored time is absolute: the current time 10 plus the duration 5.
  EXPECT_FLOAT_EQ(run.statInventory.temporaryChanges.at(EStat::Luck).front().expirationTime, 15);
  // Two steps are needed before the value can be read: the first announces the change at its end,
  // the second recomputes the stat.
  run.PhysicsStepAt(10.02f);
  run.PhysicsStepAt(10.04f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::Luck), 0.5f);

  announced.clear();
  run.PhysicsStepAt(14.99f);
  EXPECT_TRUE(announced.empty());
  EXPECT_FLOAT_EQ(run.Stat(EStat::Luck), 0.5f);

  // The end is inclusive: at exactly 15 the change is removed and announced. The stat's key goes
  // with its last entry, so no empty list is left in the map. The value drops to 0 one step later.
  run.PhysicsStepAt(15);
  EXPECT_EQ(announced, std::vector<EStat>{EStat::Luck});
  EXPECT_EQ(run.statInventory.temporaryChanges.count(EStat::Luck), 0u);
  run.PhysicsStepAt(15.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::Luck), 0);
}

// The changes end at 3, 5 and 3, so the first and last go in the same tick while the middle one
// stays. The amounts 1, 2 and 4 make any subset's sum unique, so a sum of 2 proves which one
// survived.
TEST_F(StatInventoryTest, TimedChangesEndingTogetherAreAnnouncedOnceAndOthersStay) {
  StatInventory inv;
  MyTime::time = 1;
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), false, 2, false);
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 2), false, 4, false);
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 4), false, 2, false);
  inv.Tick();
  announced.clear();

  MyTime::time = 3;
  inv.Tick();
  EXPECT_EQ(announced, std::vector<EStat>{EStat::Luck});
  ASSERT_EQ(inv.temporaryChanges.at(EStat::Luck).size(), 1u);
  EXPECT_FLOAT_EQ(Sum(inv, EStat::Luck), 2);
}

TEST_F(StatInventoryTest, ATimeoutOfZeroNeverShowsInTheValue) {
  StatRun run;
  MyTime::time = 5;
  // These end at 5 + 0 = 5 and 5 - 1 = 4, so both are already over when the inventory ticks in the
  // first step, before a recomputation can read the 9.
  run.statInventory.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 9), false, 0, false);
  run.statInventory.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 9), false, -1, false);
  std::vector<float> luckSeen;
  // Samples Luck at every update raised for it, so a value that appeared for a single step would
  // be caught too.
  PlayerStatsNew::A_StatUpdate.AddLambda([&](EStat s) {
    if (s == EStat::Luck) luckSeen.push_back(run.Stat(EStat::Luck));
  });
  run.PhysicsStepAt(5.02f);
  run.PhysicsStepAt(5.04f);
  // One sample means the stat was still recomputed once, for the queued change, and found nothing
  // to add.
  EXPECT_EQ(luckSeen, std::vector<float>{0});
  EXPECT_TRUE(run.statInventory.temporaryChanges.empty());
}

TEST_F(StatInventoryTest, MovingStatsAreReplacedAndRemovedByName) {
  StatInventory inv;
  // The name is the key: the second call replaces the first, so the sum is 3 and not 4.
  inv.ChangeMovingStat("bloodMagic", MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 1));
  inv.ChangeMovingStat("bloodMagic", MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 3));
  EXPECT_FLOAT_EQ(Sum(inv, EStat::DamageMultiplier), 3);
  // Empties the queue filled by the two changes above, so the checks below see what the removals
  // queue. An unknown name queues nothing.
  inv.Tick();
  announced.clear();

  inv.RemoveMovingStat("absent");
  EXPECT_TRUE(inv.refreshStats().empty());
  inv.RemoveMovingStat("bloodMagic");
  EXPECT_EQ(inv.refreshStats(), std::vector<EStat>{EStat::DamageMultiplier});
  EXPECT_FLOAT_EQ(Sum(inv, EStat::DamageMultiplier), 0);
  EXPECT_TRUE(inv.movingStats.empty());
}

// Reusing a name for another stat must refresh the old stat as well as the new one. Without the
// Luck announcement, its readers would keep the 1 that is no longer stored.
TEST_F(StatInventoryTest, AMovingStatThatChangesStatRefreshesBoth) {
  StatInventory inv;
  inv.ChangeMovingStat("timer", MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1));
  inv.Tick();
  announced.clear();
  inv.ChangeMovingStat("timer", MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 1));
  inv.Tick();
  EXPECT_EQ(announced, (std::vector<EStat>{EStat::Luck, EStat::Armor}));
  EXPECT_FLOAT_EQ(Sum(inv, EStat::Luck), 0);
}

TEST_F(StatInventoryTest, StoredModifiersAreSharedWithTheirOwner) {
  StatRun run;
  StatModifierPtr bonus = MakeStatModifier(EStat::XpIncreaseMultiplier, EStatModifyType::Addition, 0.1f);
  run.statInventory.ChangeMovingStat("level", bonus);
  run.PhysicsStepAt(0.02f);
  run.PhysicsStepAt(0.04f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::XpIncreaseMultiplier), 1.1f);

  bonus->modification = 0.5f;  // seen at the stat's next recomputation, whatever causes it
  // Storing the same pointer again is what queues the refresh here. The result is 1 + 0.5, not 1 +
  // 0.1 + 0.5, since the name still has one entry.
  run.statInventory.ChangeMovingStat("level", bonus);
  run.PhysicsStepAt(0.06f);
  run.PhysicsStepAt(0.08f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::XpIncreaseMultiplier), 1.5f);
}

// The listener adds a change in the middle of the tick's announcements. That change must wait in
// the queue for the following tick instead of joining, or being lost from, the round in progress.
// The flag limits the listener to one change.
TEST_F(StatInventoryTest, AChangeMadeWhileAnnouncingIsAnnouncedNextTick) {
  StatInventory inv;
  bool once = false;
  StatInventory::A_StatsChanged.AddLambda([&](EStat s) {
    if (s == EStat::Luck && !once) {
      once = true;
      inv.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 1), true, 0, false);
    }
  });
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), true, 0, false);
  inv.Tick();
  EXPECT_EQ(announced, std::vector<EStat>{EStat::Luck});
  inv.Tick();
  EXPECT_EQ(announced, (std::vector<EStat>{EStat::Luck, EStat::Armor}));
}

TEST_F(StatInventoryTest, ShrineLogGetsPermanentChangesOnlyWithAHud) {
  StatInventory inv;
  // Without a UiManager the log stays empty, but the change itself is stored as usual.
  inv.ChangeStat(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), true, 0, true);
  EXPECT_TRUE(ShrineLogs::shownLog.empty());
  EXPECT_EQ(inv.permanentChanges.at(EStat::Luck).size(), 1u);

  engine::GameObject::Create("Hud")->AddComponent<UiManager>();
  ASSERT_TRUE(UiManager::Instance);
  // Of these three changes, the second does not ask for a log entry and the third is timed, so
  // just the first reaches the shrine log.
  inv.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.5f), true, 0, true);
  inv.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.5f), true, 0, false);
  inv.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.5f), false, 5, true);
  ASSERT_EQ(ShrineLogs::shownLog.size(), 1u);
  EXPECT_EQ(ShrineLogs::shownLog[0]->stat, EStat::Armor);
}

TEST_F(StatInventoryTest, BadModifiersAreRefused) {
  StatInventory inv;
  // Capturing starts before the calls because each refusal is expected to log one line: a null
  // permanent change, a null moving change and a stat value outside the enum. None may leave an
  // entry or a queued refresh.
  testsupport::LogCapture log;
  inv.ChangeStat(nullptr, true, 0, false);
  inv.ChangeMovingStat("x", nullptr);
  inv.ChangeStat(MakeStatModifier(static_cast<EStat>(99), EStatModifyType::Flat, 1), true, 0, false);
  EXPECT_TRUE(inv.refreshStats().empty());
  EXPECT_TRUE(inv.permanentChanges.empty());
  EXPECT_TRUE(inv.movingStats.empty());
  EXPECT_EQ(log.lines.size(), 3u);
}

}  // namespace
