/*
 * Exercises timed player effects from start to end: pickups and direct calls start them, a repeat
 * refreshes them, a tick deals damage over time and removes what has run out. Tests of stats use a
 * StatRun, where a changed modifier shows up in the stat only after a later physics step. Tests of
 * damage use a bare PlayerStatusEffects with a recording health as its target. Time moves only
 * when a test sets it, and the announcements arrive through static events that the fixture
 * collects in three vectors.
 */
#include "core/effects/player_status_effects.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "pickups/pickup.h"
#include "support/stat_run.h"
#include "ui/hud/levelup_screen.h"

namespace {

using testsupport::StatRun;

class PlayerStatusEffectsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStatStatics();
    // The listeners capture this fixture and sit on static events, so none of them may stay
    // registered once the test is over.
    PlayerStatusEffects::A_StatusEffectAdded.AddLambda(
        [this](EStatusEffect e, bool isNew) { added.emplace_back(e, isNew); });
    PlayerStatusEffects::A_StatusEffectRemoved.AddLambda([this](EStatusEffect e) { removed.push_back(e); });
    PlayerStatusEffects::A_StatusModifiedStat.AddLambda([this](EStat s) { modified.push_back(s); });
  }
  void TearDown() override {
    testsupport::ResetStatStatics();
    engine::Engine::Reset();
  }

  // A run whose PowerupBoostMultiplier reads `boost`.
  static void SetBoost(StatRun& run, float boost) {
    // The multiplier rests at 1 and the modifier is flat, so only the difference is added: a boost
    // of 1.5 is passed as 0.5.
    run.statInventory.ChangeMovingStat(
        "boost", MakeStatModifier(EStat::PowerupBoostMultiplier, EStatModifyType::Flat, boost - 1));
    // The inventory is ticked before the stats that are read from it, which makes the boost
    // readable without a physics step or a change of game time.
    run.statInventory.Tick();
    run.stats->Tick();
    // A fatal assertion inside a helper leaves only the helper. The calling test goes on, so a
    // wrong boost shows up as this failure plus follow-up ones.
    ASSERT_FLOAT_EQ(run.Stat(EStat::PowerupBoostMultiplier), boost);
  }

  // Game time advanced in 50 Hz steps from `from` to `to`, ticking the effects each step.
  static void RunEffects(PlayerStatusEffects& effects, float from, float to) {
    for (int i = 0;; ++i) {
      // Computed from the step index and not by adding 0.02 repeatedly, so rounding errors do not
      // pile up over a long run.
      const float t = from + 0.02f * static_cast<float>(i);
      // The small tolerance keeps the last step when rounding puts it a hair above `to`.
      if (t > to + 1e-4f) break;
      MyTime::time = t;
      effects.Tick();
    }
  }

  std::vector<std::pair<EStatusEffect, bool>> added;
  std::vector<EStatusEffect> removed;
  std::vector<EStat> modified;
};

TEST_F(PlayerStatusEffectsTest, HasteRefreshKeepsTheFirstStrength) {
  StatRun run;
  run.BecomeStagePlayer();
  run.statusEffects.OnPickupTriggered(EPickup::Haste);
  const StatusEffect& haste = run.statusEffects.statusEffects.at(EStatusEffect::Haste);
  // Haste lasts 20 seconds at a boost of 1, and the clock starts at 0.
  EXPECT_FLOAT_EQ(haste.expirationTime, 20);
  run.PhysicsStepAt(0.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::MoveSpeedMultiplier), 1.75f);

  // The doubled boost is used for the length of the refresh only, 20 x 2 = 40 seconds. The stored
  // modifier keeps the 1.75 of the first pickup.
  SetBoost(run, 2);
  MyTime::time = 10;
  run.statusEffects.OnPickupTriggered(EPickup::Haste);
  ASSERT_EQ(run.statusEffects.statusEffects.size(), 1u);
  // Looked up again after the refresh, so the checks do not depend on the earlier reference still
  // naming the current entry.
  const StatusEffect& refreshed = run.statusEffects.statusEffects.at(EStatusEffect::Haste);
  EXPECT_FLOAT_EQ(refreshed.expirationTime, 10 + 40);  // the new length counts from now
  EXPECT_FLOAT_EQ(refreshed.addedTime, 0);
  ASSERT_EQ(refreshed.modifiers.size(), 1u);
  EXPECT_FLOAT_EQ(refreshed.modifiers[0].modification, 1.75f);
  // The flag is true for a new effect and false for a refresh.
  EXPECT_EQ(added, (std::vector<std::pair<EStatusEffect, bool>>{{EStatusEffect::Haste, true},
                                                                {EStatusEffect::Haste, false}}));
  // A refresh announces the stat again even though its strength did not change.
  EXPECT_EQ(modified, (std::vector<EStat>{EStat::MoveSpeedMultiplier, EStat::MoveSpeedMultiplier}));
  run.PhysicsStepAt(10.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::MoveSpeedMultiplier), 1.75f);
}

TEST_F(PlayerStatusEffectsTest, SecondHasteTenSecondsLaterLastsUntilThirty) {
  StatRun run;
  run.BecomeStagePlayer();
  run.statusEffects.OnPickupTriggered(EPickup::Haste);
  MyTime::time = 10;
  run.statusEffects.OnPickupTriggered(EPickup::Haste);
  // The second pickup at 10 moves the end to 10 + 20 = 30. The remaining time is not added on top,
  // which would give 40.
  run.PhysicsStepAt(29.98f);
  EXPECT_TRUE(run.statusEffects.HasStatusEffect(EStatusEffect::Haste));
  run.PhysicsStepAt(30);
  EXPECT_FALSE(run.statusEffects.HasStatusEffect(EStatusEffect::Haste));
  EXPECT_EQ(removed, std::vector<EStatusEffect>{EStatusEffect::Haste});
  run.PhysicsStepAt(30.02f);
  // The stat is read one step after the removal, when the stats have been worked out without the
  // modifier.
  EXPECT_FLOAT_EQ(run.Stat(EStat::MoveSpeedMultiplier), 1);
}

TEST_F(PlayerStatusEffectsTest, RageScalesWithTheBoostTakenAtPickup) {
  StatRun run;
  run.BecomeStagePlayer();
  // The boost has to be in place before the pickup, since that is when it is read. It scales the
  // length, 15 x 1.5 = 22.5 seconds, and the strength, 1.5 x 1.5 = 2.25.
  SetBoost(run, 1.5f);
  run.statusEffects.OnPickupTriggered(EPickup::Rage);
  EXPECT_FLOAT_EQ(run.statusEffects.statusEffects.at(EStatusEffect::Rage).expirationTime, 22.5f);
  run.PhysicsStepAt(0.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageMultiplier), 2.25f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::AttackSpeed), 3);
}

struct PickupCase {
  EPickup pickup;
  EStatusEffect effect;
  float seconds;  // at a boost of 1
  EStat stat;     // a stat it changes, or MaxHealth for none
  float statValue;
};

TEST_F(PlayerStatusEffectsTest, PowerupPickups) {
  const std::vector<PickupCase> cases = {
      {EPickup::Time, EStatusEffect::TimeFreeze, 12, EStat::MaxHealth, 100},
      {EPickup::Shield, EStatusEffect::Shield, 15, EStat::DamageReductionMultiplier, 1},
      {EPickup::Rage, EStatusEffect::Rage, 15, EStat::DamageMultiplier, 1.5f},
      {EPickup::Haste, EStatusEffect::Haste, 20, EStat::MoveSpeedMultiplier, 1.75f},
      {EPickup::Stonks, EStatusEffect::Stonks, 15, EStat::MaxHealth, 100},
  };
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(engine::EnumName(c.pickup));
    // A fresh run for each row, so the count of one below cannot be disturbed by the effect of the
    // row before.
    StatRun run;
    run.BecomeStagePlayer();
    // Starting at 2 and not 0 shows that the end is counted from the pickup: the time freeze ends
    // at 2 + 12 = 14.
    MyTime::time = 2;
    run.statusEffects.TestPickup(c.pickup);
    ASSERT_TRUE(run.statusEffects.HasStatusEffect(c.effect));
    EXPECT_EQ(run.statusEffects.statusEffects.size(), 1u);
    EXPECT_FLOAT_EQ(run.statusEffects.statusEffects.at(c.effect).expirationTime, 2 + c.seconds);
    run.PhysicsStepAt(2.02f);
    EXPECT_FLOAT_EQ(run.Stat(c.stat), c.statValue);
  }
}

TEST_F(PlayerStatusEffectsTest, CollectedPickupsReachTheEffectsUntilDestroyed) {
  StatRun run;
  run.BecomeStagePlayer();
  auto* shield = engine::GameObject::Create("Shield")->AddComponent<Pickup>();
  shield->ePickup = EPickup::Shield;
  // Nothing calls the effects directly here. Trigger raises the static pickup event, and the
  // effects have subscribed to it themselves.
  shield->Trigger();
  EXPECT_TRUE(run.statusEffects.HasStatusEffect(EStatusEffect::Shield));

  run.statusEffects.OnDestroy();
  auto* haste = engine::GameObject::Create("Haste")->AddComponent<Pickup>();
  haste->ePickup = EPickup::Haste;
  haste->Trigger();
  EXPECT_FALSE(run.statusEffects.HasStatusEffect(EStatusEffect::Haste));
  // A count of zero shows that the handler was really taken off the event, not just that it
  // ignored the haste.
  EXPECT_EQ(Pickup::A_PickupTriggered.Count(), 0);
}

TEST_F(PlayerStatusEffectsTest, OtherPickupsAreIgnoredEvenWithoutAPlayer) {
  PlayerStatusEffects effects;
  // These kinds must be sorted out before the player's boost is read. Otherwise a simple Xp pickup
  // without a player would throw, as Rage does below. The cast value stands for a kind the
  // switch-over to effects does not know.
  for (EPickup p : {EPickup::Xp, EPickup::Gold, EPickup::Health, EPickup::Nuke, EPickup::Magnet,
                    EPickup::Silver, static_cast<EPickup>(77)})
    effects.OnPickupTriggered(p);
  EXPECT_TRUE(effects.statusEffects.empty());
  EXPECT_TRUE(added.empty());
  // A powerup needs the player's boost.
  EXPECT_THROW(effects.OnPickupTriggered(EPickup::Rage), std::logic_error);
}

TEST_F(PlayerStatusEffectsTest, HarmfulEffects) {
  // The run is not made the stage player here; the harmful effects start without that step.
  StatRun run;
  run.statusEffects.SlowPlayer(3);
  run.PhysicsStepAt(0.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::MoveSpeedMultiplier), 0.5f);
  run.statusEffects.FreezePlayer(3);
  run.PhysicsStepAt(0.04f);
  // Slow and freeze multiply with each other: 0.5 x 0.075 = 0.0375.
  EXPECT_FLOAT_EQ(run.Stat(EStat::MoveSpeedMultiplier), 0.5f * 0.075f);
  run.statusEffects.BleedPlayer(2);
  run.statusEffects.PoisonPlayer(2);
  run.statusEffects.BossPoisonPlayer(2);
  for (EStatusEffect e : {EStatusEffect::Slow, EStatusEffect::Freeze, EStatusEffect::Bleed,
                          EStatusEffect::Poison, EStatusEffect::BossPoison})
    EXPECT_TRUE(run.statusEffects.HasStatusEffect(e)) << engine::EnumName(e);
  // The clock still stands at 0.04 from the last step, so two seconds end at 2.04.
  EXPECT_FLOAT_EQ(run.statusEffects.statusEffects.at(EStatusEffect::Bleed).expirationTime, 2.04f);
  // Slow began at 0 and ended at 3, bleed ended at 2.04, so one step at 3.04 clears both.
  run.PhysicsStepAt(3.04f);
  EXPECT_FALSE(run.statusEffects.HasStatusEffect(EStatusEffect::Slow));
  EXPECT_FALSE(run.statusEffects.HasStatusEffect(EStatusEffect::Bleed));
}

TEST_F(PlayerStatusEffectsTest, AnEffectEndingNowIsRemovedInThisTick) {
  PlayerStatusEffects effects;
  MyTime::time = 1;
  // Added at 1 for 2 seconds, it ends at 3. It is still there at 2.99 and gone in the tick where
  // the time equals the end, so the end itself no longer belongs to the effect.
  effects.AddTimed(EStatusEffect::Stonks, 2, {});
  MyTime::time = 2.99f;
  effects.Tick();
  EXPECT_TRUE(effects.HasStatusEffect(EStatusEffect::Stonks));
  MyTime::time = 3;
  effects.Tick();
  EXPECT_FALSE(effects.HasStatusEffect(EStatusEffect::Stonks));
}

struct PoisonCase {
  EStatusEffect kind;
  int maxHp;
  // The expected damage of one hit, after rounding and the minimum of 1.
  float perSecond;
};

TEST_F(PlayerStatusEffectsTest, PoisonDealsAShareOfMaxHealthEverySecond) {
  // Ordinary poison takes 1 % of max health and the boss kind 3 %, rounded to whole numbers with
  // halves going to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  const std::vector<PoisonCase> cases = {
      {EStatusEffect::Poison, 7, 1},    // 0.07 raised to 1
      {EStatusEffect::Poison, 250, 2},  // 2.5 to even
      {EStatusEffect::Poison, 350, 4},  // 3.5 to even
      {EStatusEffect::Poison, 1000, 10}, {EStatusEffect::BossPoison, 100, 3},
  };
  for (const PoisonCase& c : cases) {
    SCOPED_TRACE(testing::Message() << engine::EnumName(c.kind) << " at " << c.maxHp);
    // New effects for each row also start a new poison cycle, so the first hit falls on the first
    // tick.
    PlayerStatusEffects effects;
    testsupport::RecordingHealth health;
    health.maxHp = c.maxHp;
    health.hp = static_cast<float>(c.maxHp);
    effects.target = &health;
    MyTime::time = 0.02f;
    // 100 seconds outlast the run, so the number of hits depends on the one-second cycle alone.
    effects.AddTimed(c.kind, 100, {});
    RunEffects(effects, 0.02f, 3.01f);  // hits at 0.02, 1.02, 2.02 (and not at 3.02)
    ASSERT_EQ(health.hits.size(), 3u);
    for (const auto& hit : health.hits) {
      EXPECT_FLOAT_EQ(hit.damage, c.perSecond);
      EXPECT_TRUE(hit.ignoreShield);
      EXPECT_EQ(hit.source, "Poison");
      EXPECT_EQ(hit.flags, DcFlags::IgnoreArmor | DcFlags::BypassAegis | DcFlags::BypassEvade);
      // Pins the number behind the three flags as well as their names.
      EXPECT_EQ(static_cast<int>(hit.flags), 21);
      EXPECT_EQ(hit.effect, EDamageEffect::Poison);
    }
  }
}

TEST_F(PlayerStatusEffectsTest, BothPoisonsHitInTheSameStep) {
  PlayerStatusEffects effects;
  testsupport::RecordingHealth health;
  effects.target = &health;
  MyTime::time = 0.5f;
  effects.PoisonPlayer(10);
  effects.BossPoisonPlayer(10);
  // Both kinds share one timer, so it may move on only after both have had their turn. If ordinary
  // poison moved it first, the boss poison would miss this step. With 100 max health the hits are
  // 1 and 3, and the next cycle is due at 0.5 + 1 = 1.5.
  effects.Tick();
  ASSERT_EQ(health.hits.size(), 2u);
  EXPECT_FLOAT_EQ(health.hits[0].damage, 1);
  EXPECT_FLOAT_EQ(health.hits[1].damage, 3);
  EXPECT_FLOAT_EQ(effects.nextPoisonTime, 1.5f);
}

TEST_F(PlayerStatusEffectsTest, BleedDealsFiveEveryHalfSecond) {
  PlayerStatusEffects effects;
  testsupport::RecordingHealth health;
  effects.target = &health;
  MyTime::time = 1;
  effects.BleedPlayer(100);
  // The next bleed comes at the first tick strictly after half a second.
  std::vector<float> hitTimes;
  // The times are exact in binary, so the comparison at the half second is not blurred by
  // rounding. The hit at 1.0 makes the next one due at 1.5, where nothing happens yet; 1.625 hits
  // and makes it 2.125, and 2.25 hits again.
  for (float t : {1.0f, 1.25f, 1.5f, 1.625f, 2.0f, 2.125f, 2.25f}) {
    MyTime::time = t;
    const std::size_t before = health.hits.size();
    effects.Tick();
    if (health.hits.size() != before) hitTimes.push_back(t);
  }
  EXPECT_EQ(hitTimes, (std::vector<float>{1.0f, 1.625f, 2.25f}));
  for (const auto& hit : health.hits) {
    EXPECT_FLOAT_EQ(hit.damage, 5);
    EXPECT_EQ(hit.source, "Bleed");
    EXPECT_EQ(hit.flags, DcFlags::BypassAll);
    EXPECT_EQ(hit.effect, EDamageEffect::None);
    EXPECT_TRUE(hit.ignoreShield);
  }
  // Three hits of 5 leave 85 of 100.
  EXPECT_FLOAT_EQ(health.hp, 85);
}

// A hit is dealt only if health plus overheal is strictly greater than its damage. For bleed, 3 +
// 2 = 5 is held back and 5 + 1 = 6 goes through. A shield of 50 does not help, because these hits
// pass it by.
TEST_F(PlayerStatusEffectsTest, DamageOverTimeNeverKills) {
  struct Row {
    EStatusEffect kind;
    float hp, overheal, shield;
    bool hits;
  };
  const std::vector<Row> rows = {
      {EStatusEffect::Bleed, 5, 0, 0, false},   // exactly lethal
      {EStatusEffect::Bleed, 3, 2, 0, false},   // overheal counts
      {EStatusEffect::Bleed, 2, 0, 50, false},  // the shield is ignored
      {EStatusEffect::Bleed, 5, 1, 0, true},
      {EStatusEffect::BossPoison, 3, 0, 0, false},  // 3 % of 100
      {EStatusEffect::BossPoison, 3.5f, 0, 0, true},
      {EStatusEffect::Poison, 1, 0, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << engine::EnumName(r.kind) << " hp " << r.hp << " overheal "
                                    << r.overheal);
    PlayerStatusEffects effects;
    testsupport::RecordingHealth health;
    health.hp = r.hp;
    health.overheal = r.overheal;
    health.shield = r.shield;
    effects.target = &health;
    // Starting at 1 makes the next bleed due at 1.5 and the next poison at 2, even in the rows
    // where the hit is held back.
    MyTime::time = 1;
    effects.AddTimed(r.kind, 10, {});
    effects.Tick();
    EXPECT_EQ(health.hits.size(), r.hits ? 1u : 0u);
    // The cycle moves on either way.
    EXPECT_FLOAT_EQ(r.kind == EStatusEffect::Bleed ? effects.nextBleedTime : effects.nextPoisonTime,
                    r.kind == EStatusEffect::Bleed ? 1.5f : 2.0f);
  }
}

TEST_F(PlayerStatusEffectsTest, NoEffectsMeansNoDamageOverTime) {
  PlayerStatusEffects effects;
  testsupport::RecordingHealth health;
  effects.target = &health;
  MyTime::time = 5;
  effects.Tick();
  // An active effect that is not a poison must not start the cycle. The timer stays at 0, so a
  // poison caught later hits on its first tick and does not wait for a cycle already running.
  effects.AddTimed(EStatusEffect::Haste, 10, {});
  effects.Tick();
  EXPECT_TRUE(health.hits.empty());
  EXPECT_FLOAT_EQ(effects.nextPoisonTime, 0);
}

TEST_F(PlayerStatusEffectsTest, LevelUpChoiceGivesAQuarterSecondOfInvulnerability) {
  StatRun run;
  MyTime::time = 4;
  // Closing the level-up screen raises a static event, and the effects answer it with
  // invulnerability from 4 to 4.25.
  LevelupScreen::A_LevelUpClose.Raise();
  ASSERT_TRUE(run.statusEffects.HasStatusEffect(EStatusEffect::Invulnerability));
  EXPECT_FLOAT_EQ(run.statusEffects.statusEffects.at(EStatusEffect::Invulnerability).expirationTime, 4.25f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageReductionMultiplier), 0);  // not before the next stat pass
  run.PhysicsStepAt(4.02f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageReductionMultiplier), 1);
  run.PhysicsStepAt(4.24f);
  EXPECT_TRUE(run.statusEffects.HasStatusEffect(EStatusEffect::Invulnerability));
  run.PhysicsStepAt(4.26f);
  EXPECT_FALSE(run.statusEffects.HasStatusEffect(EStatusEffect::Invulnerability));
  // The effect was removed in the step before, and the stat is read after one more step so that
  // the stats have caught up.
  run.PhysicsStepAt(4.28f);
  EXPECT_FLOAT_EQ(run.Stat(EStat::DamageReductionMultiplier), 0);

  run.statusEffects.OnDestroy();
  LevelupScreen::A_LevelUpClose.Raise();
  EXPECT_FALSE(run.statusEffects.HasStatusEffect(EStatusEffect::Invulnerability));
  // OnDestroy must drop this subscription as well as the pickup one, or the event would go on
  // calling a destroyed object.
  EXPECT_EQ(LevelupScreen::A_LevelUpClose.Count(), 0);
}

TEST_F(PlayerStatusEffectsTest, PoisonIsWardedOffWhileTheAegisIsUp) {
  PlayerStatusEffects effects;
  testsupport::RecordingHealth health;
  // The effects ask their target about the ward before adding ordinary poison, so neither an
  // effect nor an announcement appears.
  health.poisonWarded = true;
  effects.target = &health;
  effects.PoisonPlayer(5);
  EXPECT_FALSE(effects.HasStatusEffect(EStatusEffect::Poison));
  EXPECT_TRUE(added.empty());
  effects.BossPoisonPlayer(5);  // the ward is against ordinary poison only
  EXPECT_TRUE(effects.HasStatusEffect(EStatusEffect::BossPoison));
}

TEST_F(PlayerStatusEffectsTest, RemovingAnnouncesEvenWhenNothingWasActive) {
  PlayerStatusEffects effects;
  effects.RemoveStatusEffect(EStatusEffect::Rage);
  EXPECT_EQ(removed, std::vector<EStatusEffect>{EStatusEffect::Rage});
  // The removal is announced without a check, but stats are announced from the modifiers of a
  // removed effect, and here there were none.
  EXPECT_TRUE(modified.empty());

  effects.AddTimed(
      EStatusEffect::Rage, 5,
      {PlayerStatusEffects::Modifier(EStat::DamageMultiplier, EStatModifyType::Multiplication, 2),
       PlayerStatusEffects::Modifier(EStat::AttackSpeed, EStatModifyType::Multiplication, 3)});
  effects.AddTimed(EStatusEffect::Shield, 5,
                   {PlayerStatusEffects::Modifier(EStat::Armor, EStatModifyType::Flat, 1)});
  effects.AddTimed(EStatusEffect::Stonks, 5, {});
  // Adding the effects announced their stats too, and the first removal is still recorded, so both
  // lists are emptied to see only what follows.
  modified.clear();
  removed.clear();
  effects.RemoveAllStatusEffects();
  EXPECT_TRUE(effects.statusEffects.empty());
  EXPECT_EQ(removed.size(), 3u);
  // Three effects go and three stats are announced, but not one apiece: Rage brings two, Shield
  // one and Stonks none. The order is checked as well.
  EXPECT_EQ(modified, (std::vector<EStat>{EStat::DamageMultiplier, EStat::AttackSpeed, EStat::Armor}));
}

}  // namespace
