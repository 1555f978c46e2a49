// The player-event items on a combat stage with a real player health: hits go through the health's
// damage entry, so what is evaded or stopped raises no hit-taken event, and each item answers the
// events a live player raises with the hits, stats, slow motion and pulses it promises.
#include "items/player_event_items.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/effects/player_status_effects.h"
#include "enemies/enemy_debuff.h"
#include "event_items_fixture.h"
#include "items/item_mirror.h"

namespace {

using engine::Vector3;
using eventitems::EventItemsTest;
using eventitems::HitLog;

// Adds the stacks still waiting in debuffsToAdd to those of the running debuff, so a test may read
// the count straight after a hit, whether or not the enemy has stepped since.
int PoisonStacks(const Enemy& e) {
  int stacks = 0;
  if (auto it = e.debuffsToAdd.find(EDebuff::Poison); it != e.debuffsToAdd.end()) stacks += it->second.stacks;
  if (auto it = e.debuffs.find(EDebuff::Poison); it != e.debuffs.end() && it->second)
    stacks += it->second->GetStacks();
  return stacks;
}

TEST_F(EventItemsTest, AStoppedHitRaisesNoHitTakenButThePlugStillDischarges) {
  Hold<ItemCactus>(EItem::Cactus);
  auto& cloak = Hold<ItemCowardsCloak>(EItem::CowardsCloak);
  auto& shield = Hold<ItemGoldenShield>(EItem::GoldenShield);
  Hold<ItemSpeedBoi>(EItem::SpeedBoi);
  auto& barrel = Hold<ItemToxicBarrel>(EItem::ToxicBarrel);
  auto& plug = Hold<ItemElectricPlug>(EItem::ElectricPlug, 2);
  EXPECT_FLOAT_EQ(plug.radius, 12 + 4 * Stat(EStat::SizeMultiplier));
  EXPECT_EQ(plug.targets, 10);
  // The dummies stand from x 3 to 9.5 at z 2, the last one about 9.7 from the origin, so all 14
  // lie inside the plug's radius of more than 12 and only the target limit of 10 can leave four
  // out.
  std::vector<Enemy*> near;
  for (int i = 0; i < 14; ++i)
    near.push_back(world->stage.AddDummy({3.0f + 0.5f * static_cast<float>(i), 1, 2}, 1000));
  Enemy* far = world->stage.AddDummy({40, 1, 0}, 1000);
  int taken = 0;
  auto token =
      ItemPlayer::A_TakeDamage.AddLambda([&](PlayerHealth*, const DamageContainer&, bool) { taken += 1; });
  // The time freeze is what stops the hit; without it the 8 damage would land and the hit-taken
  // items would answer.
  world->run.statusEffects.AddTimed(EStatusEffect::TimeFreeze, 5, {});
  health->hp = 10;  // a hit that landed would leave the player below half
  HitLog log;
  HitPlayer(8, near[0]);

  EXPECT_EQ(taken, 0);
  EXPECT_EQ(health->hp, 10);
  EXPECT_TRUE(log.From("Cactus").empty());
  EXPECT_EQ(cloak.stacks, 0);
  // Zero is the value before a first payout, so it shows that the shield never started its timer.
  // The barrel below is read the same way.
  EXPECT_FLOAT_EQ(shield.readyAtTime, 0);
  EXPECT_FLOAT_EQ(barrel.readyAtTime, 0);
  EXPECT_FLOAT_EQ(MyTime::timeScale, 1);
  EXPECT_EQ(PoisonStacks(*near[0]), 0);
  const auto zaps = log.From("ElectricPlug");
  ASSERT_EQ(zaps.size(), 10u) << "6 + 4 (a - 1) of the 14 within reach";
  for (const auto& zap : zaps) {
    EXPECT_NE(zap.enemy, far);
    EXPECT_FLOAT_EQ(zap.dc.damage, 0.8f * world->baseDamage * Stat(EStat::DamageMultiplier));
    EXPECT_FLOAT_EQ(zap.dc.procCoefficient, 0.5f);
    EXPECT_EQ(zap.dc.element, EElement::Lightning);
    EXPECT_FLOAT_EQ(zap.dc.knockback, 1.5f * Stat(EStat::KnockbackMultiplier));
  }
  // The handler refers to the local counter, so it must leave the static event before the function
  // returns.
  ItemPlayer::A_TakeDamage.RemoveToken(token);
}

TEST_F(EventItemsTest, TheCactusFiresEvenlyAboutTheModelsUpAxisAndHitsWhatItsSpinesReach) {
  struct Case {
    int copies, spines;
  };
  // Both 25 and 30 copies give 50 spines, which pins the upper limit as well as the growth from 3.
  for (Case c : {Case{1, 3}, Case{25, 50}, Case{30, 50}}) {
    SCOPED_TRACE(c.copies);
    // Adds just the difference to the current count, so the passes add 1, 24 and 5 copies to the
    // same stack.
    world->items().AddItem(EItem::Cactus, c.copies - world->items().GetAmount(EItem::Cactus));
    auto* cactus = dynamic_cast<ItemCactus*>(world->items().GetItem(EItem::Cactus));
    ASSERT_NE(cactus, nullptr);
    HitPlayer(1);
    ASSERT_EQ(static_cast<int>(cactus->projectileDirections.size()), c.spines);
    for (int i = 0; i < c.spines; ++i) {
      const Vector3 d = cactus->projectileDirections[static_cast<std::size_t>(i)];
      // The angle runs from the forward z axis toward x. Spine 0 points straight ahead and, with
      // three spines, the next ones are expected at 120 and 240 degrees.
      const float angle = std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
      const float expected = static_cast<float>(i) * 360.0f / static_cast<float>(c.spines);
      // atan2 returns -180 to 180, so the spine at 240 reads as -120. The difference of -360 folds
      // to 0 through remainder, where a plain comparison would fail.
      EXPECT_NEAR(std::remainder(angle - expected, 360.0f), 0, 0.01f) << i;
      EXPECT_NEAR(d.y, 0, 1e-5f);
    }
    health->hp = 100;
  }
  // One copy: three spines; an enemy ahead within 15 is hit once, one behind the wall of range not.
  while (world->items().GetAmount(EItem::Cactus) > 0) world->items().RemoveItem(EItem::Cactus, true);
  ASSERT_EQ(world->items().GetAmount(EItem::Cactus), 0);
  Hold<ItemCactus>(EItem::Cactus);
  Enemy* ahead = world->stage.AddDummy({0, 0, 6}, 1000);
  Enemy* beyond = world->stage.AddDummy({0, 0, -30}, 1000);
  HitLog log;
  HitPlayer(1);
  const auto spines = log.From("Cactus");
  ASSERT_EQ(spines.size(), 1u);
  EXPECT_EQ(spines[0].enemy, ahead);
  EXPECT_FLOAT_EQ(spines[0].dc.damage, (5 + Stat(EStat::Thorns)) * Stat(EStat::DamageMultiplier));
  EXPECT_FLOAT_EQ(spines[0].dc.procCoefficient, 0.5f);
  EXPECT_NE(spines[0].enemy, beyond);
}

TEST_F(EventItemsTest, TheCloakSpeedsUpAfterHitsAndCalmsDownAfterItsTimer) {
  const float before = Stat(EStat::MoveSpeedMultiplier);
  auto& cloak = Hold<ItemCowardsCloak>(EItem::CowardsCloak);
  StepTo(20);
  const float held = Stat(EStat::MoveSpeedMultiplier);
  // Holding one copy adds a plain 0.05; the hit stacks then scale the held value, which is why
  // they are compared as a ratio.
  EXPECT_NEAR(held - before, 0.05f, 1e-4f);
  HitPlayer(5);
  // A step must pass after a hit before the stat is read, since the table takes up changed
  // modifiers at its tick.
  StepTo(20.1f);
  EXPECT_NEAR(Stat(EStat::MoveSpeedMultiplier) / held, 1.3f, 1e-4f);
  HitPlayer(5);
  HitPlayer(5);
  StepTo(20.2f);
  // Three hits so far but two stacks: one copy stops there, and each stack is worth 0.3 of the
  // held speed, giving 1.6.
  EXPECT_EQ(cloak.stacks, 2);
  EXPECT_NEAR(Stat(EStat::MoveSpeedMultiplier) / held, 1.6f, 1e-4f);
  // 2 + 0.5 a seconds after the last hit the stacks are gone.
  StepTo(22.5f);
  // The last hit fell at 20.1 and one copy waits 2.5 s, so the stacks end at 22.6: still there at
  // 22.5, gone at 22.8.
  EXPECT_EQ(cloak.stacks, 2);
  StepTo(22.8f);
  EXPECT_EQ(cloak.stacks, 0);
  StepTo(22.9f);
  EXPECT_NEAR(Stat(EStat::MoveSpeedMultiplier), held, 1e-4f);
}

TEST_F(EventItemsTest, TheGoldenShieldPaysByLevelAndLittleForTheOwnHitsAtTheirOwnPace) {
  // The level has to be in place before the shield is gained, because goldOnHit is already worked
  // out at that point: 6 + floor(2.4) = 8.
  RunState::stageCharacterLevel = [] { return std::optional<int>(12); };
  auto& shield = Hold<ItemGoldenShield>(EItem::GoldenShield);
  EXPECT_EQ(shield.goldOnHit, 8) << "6 + whole part of 0.2 x 12";
  MyTime::time = 20;
  HitPlayer(1);
  EXPECT_FLOAT_EQ(shield.readyAtTime, 20.1f);
  // A self-hit within 0.1 s of the payout pays nothing and does not start its own timer.
  MyTime::time = 20.05f;
  HitPlayer(1, nullptr, DcFlags::None, "Kevin");
  EXPECT_FLOAT_EQ(shield.nextSelfDamageReadyTime, 0);
  MyTime::time = 20.2f;
  // 20.2 is past the 20.1 set by the first payout, so this self-hit pays. It sets both timers:
  // 20.3 for hits in general and 20.4 for self-hits.
  HitPlayer(1, nullptr, DcFlags::None, "HealthRegen");
  EXPECT_FLOAT_EQ(shield.nextSelfDamageReadyTime, 20.4f);
  MyTime::time = 20.35f;
  // 20.35 is past the general timer at 20.3 but before the self-hit timer at 20.4, and the two
  // sources share that one timer, so readyAtTime does not move.
  HitPlayer(1, nullptr, DcFlags::None, "Kevin");
  EXPECT_FLOAT_EQ(shield.readyAtTime, 20.3f) << "the second self-hit came inside 0.2 s";
  // Takes the static level source away again so that later tests do not see level 12.
  RunState::stageCharacterLevel = nullptr;
}

TEST_F(EventItemsTest, TheHolyBookReleasesTheHealsOfItsWaitAsOnePulse) {
  auto& book = Hold<ItemHolyBook>(EItem::HolyBook);
  EXPECT_FLOAT_EQ(book.radius, 6);
  Enemy* inside = world->stage.AddDummy({4, 1, 0}, 100000);
  Enemy* outside = world->stage.AddDummy({0, 1, 9}, 100000);
  float radius = 0;
  int uses = 0;
  auto token = ItemHolyBook::A_OnUse.AddLambda([&](float r) {
    radius = r;
    uses += 1;
  });
  // The book's own maximum health arrives as a heal too: released first, in a pulse of its own.
  StepTo(10);
  StepTo(12);
  uses = 0;
  HitLog log;
  MyTime::time = 20;
  for (float heal : {3.0f, 4.0f, 5.0f}) ItemPlayer::A_Heal.Raise(health.get(), heal, false);
  ItemPlayer::A_Heal.Raise(health.get(), 50, true);  // the shield recharging never counts
  StepTo(20);
  auto pulses = log.From("HolyBook");
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].enemy, inside);
  // 3 + 4 + 5 = 12 healed points make the damage; had the shield's 50 been counted, the factor
  // would be 62.
  EXPECT_FLOAT_EQ(pulses[0].dc.damage, 0.5f * world->baseDamage * 12 * Stat(EStat::DamageMultiplier));
  EXPECT_EQ(uses, 1);
  EXPECT_FLOAT_EQ(radius, 6 * Stat(EStat::SizeMultiplier));
  // Heals during the 1.5 s wait are kept for the next pulse.
  ItemPlayer::A_Heal.Raise(health.get(), 2, false);
  StepTo(21);
  EXPECT_EQ(log.From("HolyBook").size(), 1u);
  StepTo(21.6f);
  pulses = log.From("HolyBook");
  ASSERT_EQ(pulses.size(), 2u);
  // The factor is 2, not 14: a pulse empties the store.
  EXPECT_FLOAT_EQ(pulses[1].dc.damage, 0.5f * world->baseDamage * 2 * Stat(EStat::DamageMultiplier));
  EXPECT_NE(pulses[1].enemy, outside);
  ItemHolyBook::A_OnUse.RemoveToken(token);
}

TEST_F(EventItemsTest, TheMirrorReflectsTowardTheAttackerAndRecharges) {
  std::vector<bool> ready;
  auto token = ItemMirror::A_MirrorReady.AddLambda([&](bool r) { ready.push_back(r); });
  auto& mirror = Hold<ItemMirror>(EItem::Mirror, 8);
  // One copy waits 7 s and two wait 6 s, yet eight wait 4 s rather than 0: the cooldown has a
  // lower bound.
  EXPECT_FLOAT_EQ(mirror.cooldown, 4);
  EXPECT_FLOAT_EQ(mirror.damageMultiplier, 3);
  EXPECT_FALSE(ready.empty());
  EXPECT_TRUE(ready.back());
  // The attacker and its neighbour stand on the forward side, the third dummy behind the player,
  // so the reflection has to follow the attacker's direction rather than strike all around.
  Enemy* attacker = world->stage.AddDummy({0, 1, 4}, 100000);
  Enemy* besideIt = world->stage.AddDummy({1, 1, 6}, 100000);
  Enemy* behind = world->stage.AddDummy({0, 1, -4}, 100000);
  StepTo(20);
  ASSERT_TRUE(mirror.canReflect);
  HitLog log;
  HitPlayer(10, attacker);
  EXPECT_EQ(health->hp, 100) << "a normal hit is stopped";
  EXPECT_FALSE(ready.back());
  const auto reflected = log.From("Mirror");
  ASSERT_EQ(reflected.size(), 2u);
  for (const auto& r : reflected) {
    EXPECT_TRUE(r.enemy == attacker || r.enemy == besideIt);
    EXPECT_NE(r.enemy, behind);
    EXPECT_FLOAT_EQ(r.dc.damage, 10 * 3 * Stat(EStat::DamageMultiplier));
    EXPECT_EQ(r.dc.enemy.get(), attacker) << "the record names the attacker";
    EXPECT_FLOAT_EQ(r.dc.procCoefficient, 1);
    EXPECT_FLOAT_EQ(r.dc.knockback, 3 * Stat(EStat::KnockbackMultiplier));
  }
  EXPECT_TRUE(world->run.statusEffects.HasStatusEffect(EStatusEffect::Invulnerability));
  // Not ready again before 4 s; ready in the first step past it.
  StepTo(23.9f);
  EXPECT_FALSE(mirror.canReflect);
  StepTo(24.1f);
  EXPECT_TRUE(mirror.canReflect);
  EXPECT_TRUE(ready.back());
  // A boss hit keeps a quarter; a hit without an attacker is not reflected.
  world->run.statusEffects.RemoveAllStatusEffects();
  // With the status effects cleared, no leftover invulnerability can stop this hit. A quarter of
  // 40 is 10, so the health falls from 100 to 90.
  HitPlayer(40, attacker, DcFlags::BossDamage);
  EXPECT_EQ(health->hp, 90);
  // The mirror fired at 24.1 and needs 4 s, so 28.3 finds it ready again; the absent attacker is
  // what keeps it from reflecting, and the charge stays unspent.
  StepTo(28.3f);
  HitPlayer(7, nullptr);
  EXPECT_EQ(health->hp, 83);
  EXPECT_TRUE(mirror.canReflect);
  while (world->items().GetAmount(EItem::Mirror) > 0) world->items().RemoveItem(EItem::Mirror, true);
  EXPECT_FALSE(ready.back()) << "cleanup says the mirror is gone";
  ItemMirror::A_MirrorReady.RemoveToken(token);
}

TEST_F(EventItemsTest, TheMirrorSaysReadyOnEveryCountChangeAlsoWhileRecharging) {
  std::vector<bool> ready;
  auto token = ItemMirror::A_MirrorReady.AddLambda([&](bool r) { ready.push_back(r); });
  auto& mirror = Hold<ItemMirror>(EItem::Mirror);
  EXPECT_FLOAT_EQ(mirror.cooldown, 7);
  Enemy* attacker = world->stage.AddDummy({0, 1, 4}, 100000);
  StepTo(20);
  HitPlayer(10, attacker);
  ASSERT_FALSE(ready.back());
  world->items().AddItem(EItem::Mirror, 1);
  EXPECT_TRUE(ready.back()) << "a count change says ready";
  // The event and canReflect part ways here: listeners hear ready after the added copy, while the
  // recharge begun by the hit goes on.
  EXPECT_FALSE(mirror.canReflect) << "while it still recharges";
  EXPECT_FLOAT_EQ(mirror.cooldown, 6);
  ItemMirror::A_MirrorReady.RemoveToken(token);
}

TEST_F(EventItemsTest, AReflectedHitNeverReachesTheHitTakenItems) {
  Hold<ItemMirror>(EItem::Mirror);
  Hold<ItemCactus>(EItem::Cactus);
  auto& cloak = Hold<ItemCowardsCloak>(EItem::CowardsCloak);
  Enemy* attacker = world->stage.AddDummy({0, 1, 4}, 100000);
  StepTo(20);
  HitLog log;
  HitPlayer(10, attacker);
  EXPECT_FALSE(log.From("Mirror").empty());
  EXPECT_TRUE(log.From("Cactus").empty()) << "the mirror changed the live record to nothing";
  EXPECT_EQ(cloak.stacks, 0);
  // The next hit, with the mirror spent, lands and the cactus answers it.
  HitPlayer(10, attacker);
  EXPECT_FALSE(log.From("Cactus").empty());
  EXPECT_EQ(cloak.stacks, 1);
}

TEST_F(EventItemsTest, ThePhantomShroudArmsOneAttackAndStacksUntilItsTimeout) {
  auto& shroud = Hold<ItemPhantomShroud>(EItem::PhantomShroud);
  StepTo(20);
  const float damageBefore = Stat(EStat::DamageMultiplier), attackSpeedBefore = Stat(EStat::AttackSpeed);
  ItemPlayer::A_Evaded.Raise(engine::Handle<Enemy>());
  ItemPlayer::A_Evaded.Raise(engine::Handle<Enemy>());
  StepTo(20.1f);
  EXPECT_EQ(shroud.stacks, 2);
  // Each evade is worth 0.5 damage and 0.25 attack speed, so two give 1.0 and 0.5.
  EXPECT_NEAR(Stat(EStat::DamageMultiplier) - damageBefore, 1.0f, 1e-4f);
  EXPECT_NEAR(Stat(EStat::AttackSpeed) - attackSpeedBefore, 0.5f, 1e-4f);
  StatComponents first, second;
  first.Recycle();
  second.Recycle();
  DamageContainer dc;
  shroud.PreAttack(dc, first);
  // Two evades came before, yet just the first attack is doubled: evades arm a single attack and
  // do not save up several.
  shroud.PreAttack(dc, second);
  EXPECT_FLOAT_EQ(first.multiplicativeValue, 2);
  EXPECT_FLOAT_EQ(second.multiplicativeValue, 1) << "once per evade";
  StepTo(23.1f);
  EXPECT_EQ(shroud.stacks, 0);
  StepTo(23.2f);
  EXPECT_NEAR(Stat(EStat::DamageMultiplier), damageBefore, 1e-4f);
}

TEST_F(EventItemsTest, TheScarfStoresItsBonusOnlyWhenTheStateChanges) {
  auto& scarf = Hold<ItemScarf>(EItem::Scarf);
  EXPECT_FLOAT_EQ(scarf.lastValueSet, 0) << "gained on the ground";
  int changes = 0;
  auto token = ItemInventory::A_StatsChanged.AddLambda([&](EStat stat) {
    if (stat == EStat::DamageMultiplier) changes += 1;
  });
  ItemPlayer::A_Grounded.Raise(true);
  EXPECT_EQ(changes, 0) << "grounded again stores nothing";
  ItemPlayer::A_Grounded.Raise(false);
  EXPECT_FLOAT_EQ(scarf.lastValueSet, 0.5f);
  const int afterJump = changes;
  EXPECT_GT(afterJump, 0);
  // A repeated landing or jump report must not raise A_StatsChanged again, since the value to
  // store is the same.
  ItemPlayer::A_Grounded.Raise(false);
  EXPECT_EQ(changes, afterJump);
  ItemPlayer::A_Grounded.Raise(true);
  EXPECT_FLOAT_EQ(scarf.lastValueSet, 0);
  ItemInventory::A_StatsChanged.RemoveToken(token);
}

TEST_F(EventItemsTest, SpeedBoiSlowsTimeBelowHalfTheBarAndItsBonusEndsWithTheSlowMotion) {
  auto& boi = Hold<ItemSpeedBoi>(EItem::SpeedBoi);
  EXPECT_FLOAT_EQ(boi.duration, 10);
  int slowdowns = 0;
  auto token = ItemSpeedBoi::A_Slowdown.AddLambda([&] { slowdowns += 1; });
  StepTo(20);
  const float damage = Stat(EStat::DamageMultiplier);
  HitPlayer(40);
  EXPECT_FLOAT_EQ(MyTime::timeScale, 1) << "60 of 100 is not below half";
  HitPlayer(15);
  EXPECT_FLOAT_EQ(MyTime::timeScale, 0.3f);
  EXPECT_FLOAT_EQ(MyTime::timescaleTimeRemaining, 10);
  EXPECT_EQ(slowdowns, 1);
  StepTo(20.1f);
  EXPECT_NEAR(Stat(EStat::DamageMultiplier), 2 * damage, 1e-4f);
  // Ending the slow motion early shows that the damage bonus hangs on the time scale and not on
  // the 10 s having passed.
  MyTime::ResetTimeScale();
  StepTo(20.2f);
  EXPECT_NEAR(Stat(EStat::DamageMultiplier), damage, 1e-4f);
  // Locked for duration + 10 s of game time.
  HitPlayer(5);
  EXPECT_EQ(slowdowns, 1);
  // The trigger at 20 locks the item until 20 + 10 + 10 = 40, so the hit at 20.2 is ignored and
  // the one at 40.3 counts.
  MyTime::time = 40.3f;
  HitPlayer(5);
  EXPECT_EQ(slowdowns, 2);
  RunState::A_StageStarted.Raise();
  StepTo(40.4f);
  EXPECT_NEAR(Stat(EStat::DamageMultiplier), damage, 1e-4f);
  ItemSpeedBoi::A_Slowdown.RemoveToken(token);
}

TEST_F(EventItemsTest, TheToxicBarrelPoisonsAroundThePlayerAtMostEveryQuarterSecond) {
  Hold<ItemToxicBarrel>(EItem::ToxicBarrel, 2);
  Enemy* inside = world->stage.AddDummy({8, 1, 0}, 1000);
  Enemy* outside = world->stage.AddDummy({0, 1, 11}, 1000);
  float radius = 0;
  auto token = ItemToxicBarrel::A_OnUse.AddLambda([&](float r) { radius = r; });
  MyTime::time = 20;
  HitPlayer(1);
  EXPECT_EQ(PoisonStacks(*inside), 10);
  EXPECT_EQ(PoisonStacks(*outside), 0);
  EXPECT_FLOAT_EQ(radius, 9 * Stat(EStat::SizeMultiplier));
  // 20.2 is inside the quarter second after the first use, so the stacks stay at 10.
  MyTime::time = 20.2f;
  HitPlayer(1);
  EXPECT_EQ(PoisonStacks(*inside), 10);
  ItemToxicBarrel::A_OnUse.RemoveToken(token);
}

TEST_F(EventItemsTest, AfterTheLastCopyNoEventChangesAnything) {
  for (EItem item : {EItem::Cactus, EItem::CowardsCloak, EItem::ElectricPlug, EItem::GoldenShield,
                     EItem::HolyBook, EItem::Mirror, EItem::PhantomShroud, EItem::Scarf, EItem::SpeedBoi,
                     EItem::ToxicBarrel, EItem::Feathers})
    world->items().AddItem(item, 2);
  for (EItem item : {EItem::Cactus, EItem::CowardsCloak, EItem::ElectricPlug, EItem::GoldenShield,
                     EItem::HolyBook, EItem::Mirror, EItem::PhantomShroud, EItem::Scarf, EItem::SpeedBoi,
                     EItem::ToxicBarrel, EItem::Feathers})
    while (world->items().GetAmount(item) > 0) world->items().RemoveItem(item, true);
  // Each item has to leave its event with the last copy; a handler left behind would run for an
  // item the inventory has dropped.
  EXPECT_EQ(ItemPlayer::A_TakeDamage.Count(), 0);
  EXPECT_EQ(ItemPlayer::A_DamagePlayerCalled.Count(), 0);
  EXPECT_EQ(ItemPlayer::A_CheckStopDamage.Count(), 0);
  EXPECT_EQ(ItemPlayer::A_Heal.Count(), 0);
  EXPECT_EQ(ItemPlayer::A_Evaded.Count(), 0);
  EXPECT_EQ(ItemPlayer::A_Jumped.Count(), 0);
  EXPECT_EQ(ItemPlayer::A_Grounded.Count(), 0);
  Enemy* enemy = world->stage.AddDummy({2, 1, 0}, 1000);
  HitLog log;
  // With 10 health and an enemy 2 away, this hit would set off the slow motion, the spines and the
  // plug if a subscription had stayed.
  health->hp = 10;
  HitPlayer(8, enemy);
  EXPECT_TRUE(log.hits.empty());
  EXPECT_FLOAT_EQ(MyTime::timeScale, 1);
}

}  // namespace
