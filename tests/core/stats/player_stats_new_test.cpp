/*
 * Checks how a player's stats are worked out and kept up to date. Sources such as items, tomes,
 * status effects, the stat inventory and the passive announce a changed stat through static
 * events. The stats object queues that stat, and its next pass recomputes the value from its
 * sources and raises A_StatUpdate. PhysicsStepAt runs the whole step in order, while Tick runs the
 * stats' pass alone. The last tests read the same values through the static PlayerStats, which
 * first has to find the current player.
 */
#include "core/stats/player_stats_new.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/stats/player_stats.h"
#include "support/engine_fixture.h"
#include "support/stat_run.h"

namespace {

using testsupport::CallbackItem;
using testsupport::StatRun;

class PlayerStatsNewTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::ResetStatStatics(); }
  // The static events hold lambdas that point at this fixture or at a test's local StatRun, so
  // they have to go before another test raises them.
  void TearDown() override { testsupport::ResetStatStatics(); }

  // Counts A_StatUpdate per stat from now on.
  void CountUpdates() {
    // Called before a StatRun is built, this also records the announcements made while building;
    // called afterwards, only later ones.
    PlayerStatsNew::A_StatUpdate.AddLambda([this](EStat s) { updates.push_back(s); });
  }
  int UpdatesOf(EStat stat) const {
    int n = 0;
    for (EStat s : updates) n += s == stat;
    return n;
  }

  std::vector<EStat> updates;
};

// The base values of the 57 stats by id, written out independently of the implementation.
constexpr std::array<float, 57> kExpectedBase = {
    100, 10, 0, 0, 0, 0.01f, 0, 0, 1,     1,  // MaxHealth .. SizeMultiplier
    1,   1,  1, 0, 0, 1,     0, 0, 0.01f, 1,  // DurationMultiplier .. CritDamage
    1,   1,  1, 1, 1, 1,     7, 0, 0,     5,  // FireDamage .. PickupRange
    0,   1,  1, 1, 1, 0,     0, 0, 0,     1,  // Luck .. EliteSpawnIncrease
    1,   1,  0, 0, 0, 0,     0, 0, 1,     1,  // PowerupBoostMultiplier .. SilverIncreaseMultiplier
    1,   1,  1, 1, 1, 1,     1,               // EnemyAmountMultiplier .. PoisonDamageMultiplier
};

TEST_F(PlayerStatsNewTest, FreshRunReadsTheBaseValuesAndAnnouncesEveryStatOnce) {
  CountUpdates();
  StatRun run;

  std::vector<EStat> inIdOrder;
  for (int id = 0; id < 57; ++id) inIdOrder.push_back(static_cast<EStat>(id));
  EXPECT_EQ(updates, inIdOrder);

  for (int id = 0; id < 57; ++id) {
    const EStat stat = static_cast<EStat>(id);
    SCOPED_TRACE(engine::EnumName(stat));
    EXPECT_EQ(PlayerStatsNew::GetBaseValue(stat), kExpectedBase[id]);
    EXPECT_EQ(run.stats->GetRawStat(stat), kExpectedBase[id]);
    // On a fresh run only evasion reads differently from its raw value: 0.01 / 1.01 x 0.999, about
    // 0.0099. The comparison is exact, so the order of the float operations here matters.
    const float expected = stat == EStat::Evasion ? 0.01f / (0.01f + 1.0f) * 0.999f : kExpectedBase[id];
    EXPECT_EQ(run.Stat(stat), expected);
    const StatComponents& parts = run.stats->GetStatComponents(stat);
    EXPECT_EQ(parts.baseValue, kExpectedBase[id]);
    EXPECT_EQ(parts.additiveValue, 1.0f);
    EXPECT_EQ(parts.multiplicativeValue, 1.0f);
  }
  EXPECT_NEAR(run.Stat(EStat::Evasion), 0.0099f, 1e-5f);
  // The first values are computed while the run is built, not left for a pass.
  EXPECT_TRUE(run.stats->queuedUpdateStats().empty());
}

// Valid ids run from 0 to 56. This lookup answers 0 outside them, unlike GetStat and GetRawStat,
// which throw.
TEST_F(PlayerStatsNewTest, BaseValueOfAnIdOutsideTheTableIsZero) {
  EXPECT_EQ(PlayerStatsNew::GetBaseValue(static_cast<EStat>(-1)), 0.0f);
  EXPECT_EQ(PlayerStatsNew::GetBaseValue(static_cast<EStat>(57)), 0.0f);
  EXPECT_EQ(PlayerStatsNew::GetBaseValue(static_cast<EStat>(1000)), 0.0f);
}

// One row of the value table. raw is the plain result of the formula. unclamped, in spite of its
// name, already has the limits and mappings applied. getStat is what callers read, which for
// projectiles and bounces also drops the fraction.
struct ValueCase {
  const char* what;
  EStat stat;
  std::vector<StatModifier> modifiers;
  float getStat;    // through GetStat
  float unclamped;  // stored value
  float raw;
};

TEST_F(PlayerStatsNewTest, ValueRuleClampsAndSpecialMappings) {
  const float kNoMod = 1;
  // The formula is (base + flats) x (1 + additions) x multiplications; the first row gives (1 +
  // 0.5) x (1 + 0.4) x 2 = 4.2. Evasion has base 0.01, so a flat 0.99 makes raw 1, and 1 / 2 x
  // 0.999 = 0.4995. Max health is held at 1 from below and at 2^31 from above, while raw keeps the
  // full result.
  const std::vector<ValueCase> cases = {
      {"the worked example",
       EStat::DamageMultiplier,
       {{EStat::DamageMultiplier, EStatModifyType::Addition, 0.25f},
        {EStat::DamageMultiplier, EStatModifyType::Addition, 0.15f},
        {EStat::DamageMultiplier, EStatModifyType::Flat, 0.5f},
        {EStat::DamageMultiplier, EStatModifyType::Multiplication, 2}},
       4.2f,
       4.2f,
       4.2f},
      {"projectiles read whole",
       EStat::Projectiles,
       {{EStat::Projectiles, EStatModifyType::Flat, 2.9f}},
       2,
       2.9f,
       2.9f},
      {"bounces read whole",
       EStat::ProjectileBounces,
       {{EStat::ProjectileBounces, EStatModifyType::Flat, 1.99f}},
       1,
       1.99f,
       1.99f},
      {"armour raw 0.75",
       EStat::Armor,
       {{EStat::Armor, EStatModifyType::Flat, 0.75f}},
       0.4995f,
       0.4995f,
       0.75f},
      {"evasion raw 1",
       EStat::Evasion,
       {{EStat::Evasion, EStatModifyType::Flat, 0.99f}},
       0.4995f,
       0.4995f,
       1.0f},
      {"multiplied by 0",
       EStat::MaxHealth,
       {{EStat::MaxHealth, EStatModifyType::Multiplication, 0}},
       1,
       1,
       0},
      {"max health past 2^31",
       EStat::MaxHealth,
       {{EStat::MaxHealth, EStatModifyType::Flat, 3e9f}},
       2147483648.0f,
       2147483648.0f,
       3e9f + 100},
      {"an unknown modify type changes nothing",
       EStat::DamageMultiplier,
       {{EStat::DamageMultiplier, static_cast<EStatModifyType>(7), 5}},
       kNoMod,
       kNoMod,
       kNoMod},
      {"a modifier of another stat changes nothing",
       EStat::DamageMultiplier,
       {{EStat::AttackSpeed, EStatModifyType::Flat, 5}},
       kNoMod,
       kNoMod,
       kNoMod},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    StatModifierList mods;
    for (const StatModifier& m : c.modifiers) mods.push_back(std::make_shared<StatModifier>(m));
    // The modifiers go in as the character's own, so they count from the start and no pass is
    // needed.
    StatRun run(mods);
    EXPECT_FLOAT_EQ(run.Stat(c.stat), c.getStat);
    EXPECT_FLOAT_EQ(run.stats->GetUnclampedStat(c.stat), c.unclamped);
    EXPECT_FLOAT_EQ(run.stats->GetRawStat(c.stat), c.raw);
  }
}

TEST_F(PlayerStatsNewTest, ArmourOfRawThreeQuartersIsExactlyTheStoredHalfOf0999) {
  StatRun run({MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.75f)});
  // Exact equality, where the table test allows a small float error. Armour reaches half of 0.999
  // at raw 0.75, evasion only at raw 1.
  EXPECT_EQ(run.Stat(EStat::Armor), 0.4995f);
  EXPECT_EQ(PlayerStatsNew::CheckFinalValue(EStat::Armor, 0.75f), 0.4995f);
  EXPECT_EQ(PlayerStatsNew::CheckFinalValue(EStat::Evasion, 1.0f), 0.4995f);
  EXPECT_EQ(PlayerStatsNew::CheckFinalValue(EStat::MaxHealth, 0.5f), 1.0f);
  EXPECT_EQ(PlayerStatsNew::CheckFinalValue(EStat::Luck, -3.0f), -3.0f);
}

TEST_F(PlayerStatsNewTest, EverySourceIsWalkedAndThePartsAreKept) {
  StatRun run({MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 1)});  // character: F 1
  // Without this the passive would not count as a source and its 0.25 would be missing from A.
  run.AttachPassive();
  run.tomes.Hold(ETome::Damage, {EStat::DamageMultiplier, EStatModifyType::Multiplication, 1.5f});  // M 1.5
  run.HoldItem(EItem::Beer).SetStat({EStat::DamageMultiplier, EStatModifyType::Addition, 0.5f});    // A 0.5
  run.statusEffects.AddTimed(EStatusEffect::Rage, 100,
                             {{EStat::DamageMultiplier, EStatModifyType::Multiplication, 2}});  // M 2
  run.statInventory.ChangeStat(MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 1), true, 0,
                               false);
  run.statInventory.ChangeStat(MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.25f),
                               false, 100, false);
  run.statInventory.ChangeMovingStat("kills",
                                     MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 1));
  run.passive.SetStat({EStat::DamageMultiplier, EStatModifyType::Addition, 0.25f});  // A 0.25

  run.PhysicsStepAt(1);  // the stat inventory announces its three changes at the end of this step
  // Needed because changes announced at the end of one step are taken up by the pass of the next.
  run.PhysicsStepAt(1.02f);

  // F = 1 + 1 + 1 = 3, A = 0.5 + 0.25 + 0.25 = 1, M = 1.5 x 2 = 3.
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageMultiplier), 3 * ((1 + 3) * (1 + 1)));
  // The stored parts multiply back to the value: base 1 + flats 3 = 4, 1 + additions 1 = 2, and 3,
  // so 4 x 2 x 3 = 24.
  const StatComponents& parts = run.stats->GetStatComponents(EStat::DamageMultiplier);
  EXPECT_FLOAT_EQ(parts.baseValue, 4);
  EXPECT_FLOAT_EQ(parts.additiveValue, 2);
  EXPECT_FLOAT_EQ(parts.multiplicativeValue, 3);
}

TEST_F(PlayerStatsNewTest, TwoChangesBeforeAPassRecomputeOnce) {
  StatRun run;
  CountUpdates();
  CallbackItem& item = run.HoldItem(EItem::Beer);
  item.SetStat({EStat::Luck, EStatModifyType::Flat, 0.1f});
  item.SetStat({EStat::Luck, EStatModifyType::Flat, 0.2f});  // replaces the first
  run.statusEffects.AddTimed(EStatusEffect::Haste, 10, {{EStat::Luck, EStatModifyType::Flat, 0.3f}});
  // Three changes to Luck leave one entry, as a stat that is already queued is not queued again.
  EXPECT_EQ(run.stats->queuedUpdateStats(), std::vector<EStat>{EStat::Luck});
  EXPECT_TRUE(updates.empty());

  run.stats->Tick();
  EXPECT_EQ(UpdatesOf(EStat::Luck), 1);
  // The item's 0.2 plus the status effect's 0.3; if the item's second SetStat added to its first,
  // this would be 0.6.
  EXPECT_FLOAT_EQ(run.Stat(EStat::Luck), 0.5f);
  run.stats->Tick();
  EXPECT_EQ(UpdatesOf(EStat::Luck), 1);
}

TEST_F(PlayerStatsNewTest, AStatQueuedDuringAPassWaitsForTheNextPass) {
  StatRun run;
  run.AttachPassive();
  // A listener that reacts to the luck update by changing the pickup range.
  PlayerStatsNew::A_StatUpdate.AddLambda([&](EStat s) {
    // Runs inside the pass that is announcing Luck. The new entry must not join the list being
    // walked, or listeners that change stats in turn could keep one pass running without end.
    if (s == EStat::Luck) run.passive.SetStat({EStat::PickupRange, EStatModifyType::Flat, 5});
  });
  run.passive.SetStat({EStat::Luck, EStatModifyType::Flat, 1});

  run.stats->Tick();
  EXPECT_FLOAT_EQ(run.Stat(EStat::Luck), 1);
  EXPECT_FLOAT_EQ(run.Stat(EStat::PickupRange), 5);
  EXPECT_EQ(run.stats->queuedUpdateStats(), std::vector<EStat>{EStat::PickupRange});

  run.stats->Tick();
  EXPECT_FLOAT_EQ(run.Stat(EStat::PickupRange), 10);
}

TEST_F(PlayerStatsNewTest, ForcedPassInsideAPassDoesNotDisturbIt) {
  StatRun run;
  run.AttachPassive();
  PlayerStatsNew::A_StatUpdate.AddLambda([&](EStat s) {
    if (s == EStat::Luck) {
      run.passive.SetStat({EStat::PickupRange, EStatModifyType::Flat, 5});
      // Unlike a queued change left for the next Tick, this works off the queue right here, so
      // PickupRange becomes 5 + 5 = 10 within the outer pass.
      run.stats->ForceUpdateStats();
    }
  });
  run.passive.SetStat({EStat::Luck, EStatModifyType::Flat, 1});
  // Queued after Luck, so it is still waiting when the nested pass runs. It would stay at 7 if the
  // outer pass lost its place.
  run.passive.SetStat({EStat::JumpHeight, EStatModifyType::Flat, 1});

  run.stats->Tick();
  EXPECT_FLOAT_EQ(run.Stat(EStat::PickupRange), 10);
  EXPECT_FLOAT_EQ(run.Stat(EStat::JumpHeight), 8);  // still reached after the nested pass
}

TEST_F(PlayerStatsNewTest, ItemChangesAreReadInTheirStepStatInventoryChangesOneStepLater) {
  StatRun run;
  int step = 0;
  CallbackItem& item = run.HoldItem(EItem::Beer);
  item.onTick = [&](CallbackItem& self) {
    // Acts in step 1 alone, so what shows up in step 2 can only be left over from step 1.
    if (step != 1) return;
    // Both made during the item inventory's tick of step 1, before the stats' pass.
    self.SetStat({EStat::Luck, EStatModifyType::Flat, 1});
    run.statInventory.ChangeStat(MakeStatModifier(EStat::PickupRange, EStatModifyType::Flat, 5), true, 0,
                                 false);
  };

  step = 1;
  // Within a step the items tick, then the stats make their pass, then the stat inventory
  // announces. The item's change is therefore in time for this pass.
  run.PhysicsStepAt(0.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::Luck), 1);
  EXPECT_FLOAT_EQ(run.Stat(EStat::PickupRange), 5);  // announced at the end of step 1, not read yet

  step = 2;
  run.PhysicsStepAt(0.04f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::PickupRange), 10);
}

TEST_F(PlayerStatsNewTest, TomeLevelsAndThePassiveAreHeardOnlyOnceAttached) {
  StatRun run;
  run.tomes.Hold(ETome::Agility, {EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 1.2f});
  run.stats->Tick();
  EXPECT_FLOAT_EQ(run.Stat(EStat::MoveSpeedMultiplier), 1.2f);

  // A passive change before the passive is attached is queued but contributes nothing.
  run.passive.SetStat({EStat::JumpHeight, EStatModifyType::Flat, 3});
  run.stats->Tick();
  EXPECT_FLOAT_EQ(run.Stat(EStat::JumpHeight), 7);
  run.AttachPassive();
  // Setting it again queues JumpHeight once more, now with the passive among the sources. The
  // result is 7 + 3 = 10 and not 13, because the new change replaces the passive's earlier one.
  run.passive.SetStat({EStat::JumpHeight, EStatModifyType::Flat, 3});
  run.stats->Tick();
  EXPECT_FLOAT_EQ(run.Stat(EStat::JumpHeight), 10);
}

TEST_F(PlayerStatsNewTest, AfterOnDestroyNoSourceIsHeard) {
  StatRun run;
  // The source events are static and outlive the run, so a handler left behind would call into a
  // stats object that is gone. The sources still change below, but nothing may reach the queue.
  run.stats->OnDestroy();
  run.stats->OnDestroy();  // a second call is harmless
  run.HoldItem(EItem::Beer).SetStat({EStat::Luck, EStatModifyType::Flat, 1});
  run.statusEffects.AddTimed(EStatusEffect::Haste, 10, {{EStat::Armor, EStatModifyType::Flat, 1}});
  run.tomes.Hold(ETome::Damage, {EStat::DamageMultiplier, EStatModifyType::Multiplication, 2});
  EXPECT_TRUE(run.stats->queuedUpdateStats().empty());
  EXPECT_EQ(ItemInventory::A_StatsChanged.Count(), 0);
  EXPECT_EQ(TomeStatSource::A_TomeUpgrade.Count(), 0);
  EXPECT_EQ(PlayerStatusEffects::A_StatusModifiedStat.Count(), 0);
  EXPECT_EQ(StatInventory::A_StatsChanged.Count(), 0);
  EXPECT_EQ(PassiveAbility::A_StatModified.Count(), 0);
}

TEST_F(PlayerStatsNewTest, DestroyedStatsStopListening) {
  { StatRun run; }
  // Leaving the scope is enough: destruction gives up the events without an explicit OnDestroy.
  EXPECT_EQ(ItemInventory::A_StatsChanged.Count(), 0);
  EXPECT_EQ(TomeStatSource::A_TomeUpgrade.Count(), 0);
}

TEST_F(PlayerStatsNewTest, UnknownStatsAreRefused) {
  StatRun run;
  testsupport::LogCapture log;
  // 57 is the first id past the end. Queueing an unknown id logs it and drops it, while reading
  // one throws.
  run.stats->QueueUpdateStat(static_cast<EStat>(57));
  run.stats->QueueUpdateStat(static_cast<EStat>(-3));
  EXPECT_TRUE(run.stats->queuedUpdateStats().empty());
  EXPECT_TRUE(log.Contains("unknown stat 57"));
  EXPECT_THROW(run.stats->GetStat(static_cast<EStat>(57)), std::out_of_range);
  EXPECT_THROW(run.stats->GetRawStat(static_cast<EStat>(-1)), std::out_of_range);
}

// ---- The facade ----------------------------------------------------------------------------------

TEST_F(PlayerStatsNewTest, FacadeWithoutAPlayerFailsWithTheStatsName) {
  EXPECT_FALSE(PlayerStats::HasStats());
  // Turns a call that throws into the text of its error and one that returns into "no error", so
  // failures compare as strings. Only logic_error and its subclasses are caught.
  auto message = [](auto call) {
    try {
      call();
    } catch (const std::logic_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { PlayerStats::GetStat(EStat::Luck); }), "Failed to get stat: Luck");
  EXPECT_EQ(message([] { PlayerStats::GetStatRaw(EStat::Luck); }), "Failed to get raw stat: Luck");
  // The parts share GetStat's wording; the raw read has a message of its own.
  EXPECT_EQ(message([] { PlayerStats::GetStatComponents(EStat::Armor); }), "Failed to get stat: Armor");

  // A stage whose player has no inventory yet answers the same way.
  PlayerStats::findPlayerStats = [] { return static_cast<PlayerStatsNew*>(nullptr); };
  EXPECT_FALSE(PlayerStats::HasStats());
  EXPECT_EQ(message([] { PlayerStats::GetStat(EStat::Luck); }), "Failed to get stat: Luck");
}

TEST_F(PlayerStatsNewTest, FacadeReadsTheStagePlayer) {
  StatRun run({MakeStatModifier(EStat::Projectiles, EStatModifyType::Flat, 2.9f)});
  // Makes the facade resolve to this run's stats; without it the reads below would throw as in the
  // test before.
  run.BecomeStagePlayer();
  ASSERT_TRUE(PlayerStats::HasStats());
  EXPECT_EQ(PlayerStats::GetStat(EStat::Projectiles), 2.0f);
  EXPECT_FLOAT_EQ(PlayerStats::GetStatRaw(EStat::Projectiles), 2.9f);
  // The live parts: combat code reads them without copying.
  EXPECT_EQ(&PlayerStats::GetStatComponents(EStat::Armor), &run.stats->statValuesMap[EStat::Armor]);
}

}  // namespace
