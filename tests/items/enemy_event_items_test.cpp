// The enemy-event items on a combat stage with a real player health and a seeded shared generator:
// kills grow the run bonuses at most once a second, crits heal, the dagger executes only records
// that allow it, Kevin never takes the last point, and the doll curses and replaces its enemies.
#include "items/enemy_event_items.h"

#include <gtest/gtest.h>

#include "combat/weapon_utility.h"
#include "core/stats/stat_components.h"
#include "enemies/enemy_movement_rb.h"
#include "interactables/small_rewards.h"
#include "items/item_projectile.h"
#include "run/pools/pool_manager.h"
#include "event_items_fixture.h"

namespace {

using eventitems::EventItemsTest;
using eventitems::HitLog;

// A player hit of `damage` on the enemy through the real intake.
void PlayerHit(Enemy& enemy, float damage, float proc = 1, bool crit = false, bool execute = false) {
  // The record is built by hand, so each test chooses the flags itself. The proc coefficient, crit
  // and execute arguments are the three things the items under test tell hits apart by.
  DamageContainer dc(proc, "Test");
  dc.damage = damage;
  dc.crit = crit;
  dc.isExecute = execute;
  dc.enemy = &enemy;
  enemy.DamageFromPlayerOther(dc);
}

TEST_F(EventItemsTest, DemonicSoulGrowsTwoStacksAKillUpToItsCapAndLosingACopyCutsIt) {
  auto& soul = Hold<ItemDemonicSoul>(EItem::DemonicSoul, 2);
  EXPECT_EQ(soul.maxStacks, 2000);
  // StepTo sets the clock and runs one step, so the stat read next already includes whatever the
  // soul writes at 20. The growth is measured against that value.
  StepTo(20);
  const float before = Stat(EStat::DamageMultiplier);
  // Each dummy has 1 hp and takes 5, so every pass is one kill. At two stacks a kill, 1100 kills
  // would make 2200, so it is the cap and not the number of kills that ends the count at 2000. The
  // clock stays at 20 throughout.
  for (int i = 0; i < 1100; ++i) PlayerHit(*world->stage.AddDummy({30, 1, 0}, 1), 5);
  EXPECT_EQ(soul.stacks, 2000);
  // More than a second after the step at 20, so the next write of the bonus is due. 2000 stacks
  // show as +2.0, which is 0.001 a stack.
  StepTo(21.1f);
  EXPECT_NEAR(Stat(EStat::DamageMultiplier) - before, 2.0f, 1e-3f);
  // One copy fewer halves the cap to 1000 and trims the stacks at once, without a step. The
  // multiplier follows only at the next write, hence the step to 22.2 before it is read again.
  world->items().RemoveItem(EItem::DemonicSoul, true);
  EXPECT_EQ(soul.stacks, 1000);
  StepTo(22.2f);
  EXPECT_NEAR(Stat(EStat::DamageMultiplier) - before, 1.0f, 1e-3f);
}

TEST_F(EventItemsTest, DemonicBloodRaisesTheMaximumOnceASecond) {
  auto& blood = Hold<ItemDemonicBlood>(EItem::DemonicBlood);
  EXPECT_EQ(blood.maxStacks, 200);
  StepTo(20);
  const float before = Stat(EStat::MaxHealth);
  // With one copy, 50 kills are worth 25 maximum health, half a point each, and stay well under
  // the 200 cap checked above.
  for (int i = 0; i < 50; ++i) PlayerHit(*world->stage.AddDummy({30, 1, 0}, 1), 5);
  StepTo(20.5f);
  EXPECT_FLOAT_EQ(Stat(EStat::MaxHealth), before) << "written at most once a second";
  StepTo(21.1f);
  EXPECT_FLOAT_EQ(Stat(EStat::MaxHealth) - before, 25);
}

TEST_F(EventItemsTest, JoesDaggerExecutesOnlyRecordsThatAllowItAndCountsExecutionsOnce) {
  auto& dagger = Hold<ItemJoesDagger>(EItem::JoesDagger);
  int executions = 0;
  for (int i = 0; i < 4000; ++i) {
    // The time is computed from i and not added up, so the 0.1 s step taken inside the loop does
    // not carry over. Passes lie 0.31 s apart, just beyond the 0.3 s pause after an execution, so
    // every pass gets a fresh roll.
    MyTime::time = 20 + 0.31f * static_cast<float>(i);
    DamageContainer dc(1, "Test");
    dc.canProcJoe = true;
    StatComponents modifier;
    dagger.PreAttack(dc, modifier);
    if (dc.isExecute) {
      executions += 1;
      EXPECT_EQ(dc.damageSource, "JoesDagger");
      // None within 0.3 s of an execution.
      DamageContainer next(1, "Test");
      next.canProcJoe = true;
      MyTime::time += 0.1f;
      // Fifty tries inside the pause: if the dagger still rolled here, a single lucky draw among
      // all the loop's executions would show.
      for (int j = 0; j < 50; ++j) dagger.PreAttack(next, modifier);
      EXPECT_FALSE(next.isExecute);
    }
    // This record leaves canProcJoe at its default. In most passes no execution came just before,
    // so it is the missing permission and not the pause that keeps it from executing.
    DamageContainer item(1, "Cactus");
    dagger.PreAttack(item, modifier);
    EXPECT_FALSE(item.isExecute) << "item records never execute";
  }
  // More than 15 and fewer than 70 in 4000 rolls brackets a chance of about one percent. The range
  // is wide so that a different sequence of draws still fits.
  EXPECT_GT(executions, 15);
  EXPECT_LT(executions, 70);
  // The weapon builder marks its records, the other builder only thorns.
  EXPECT_TRUE(WeaponUtility::GetDamageContainer(nullptr, 1, 1, "Thorns", {}, nullptr).canProcJoe);
  // The two calls differ only in the source name, so the name alone decides whether the record may
  // execute.
  EXPECT_FALSE(WeaponUtility::GetDamageContainer(nullptr, 1, 1, "Cactus", {}, nullptr).canProcJoe);

  // Executions of any source count; two 0.1 s apart count once; bosses never.
  MyTime::time = 5000;
  // The execute flag is set by hand from here on, so the stack count does not depend on the
  // dagger's own roll.
  Enemy* a = world->stage.AddDummy({30, 1, 0}, 1000);
  Enemy* b = world->stage.AddDummy({30, 1, 3}, 1000);
  Enemy* boss = world->stage.AddDummy({30, 1, 6}, 1000, EEnemyFlag::StageBoss);
  PlayerHit(*a, 5, 1, false, true);
  MyTime::time = 5000.1f;
  PlayerHit(*b, 5, 1, false, true);
  EXPECT_EQ(dagger.stacks, 1);
  // Well past the 0.3 s pause, so the pause cannot be the reason the next two hits go uncounted:
  // the first strikes a boss and the second carries no execute flag.
  MyTime::time = 5001;
  PlayerHit(*boss, 5, 1, false, true);
  PlayerHit(*b, 5);
  EXPECT_EQ(dagger.stacks, 1);
  StepTo(5002);
  // One execution with one copy held is worth 0.01. The value is kept so that the next check can
  // show that adding copies does not rescale it.
  const float gathered = dagger.accumulatedDamaged;
  EXPECT_FLOAT_EQ(gathered, 0.01f);
  // The bonus gathered stays when copies change; new executions add the new per-copy amount.
  world->items().AddItem(EItem::JoesDagger, 2);
  EXPECT_FLOAT_EQ(dagger.accumulatedDamaged, gathered);
  MyTime::time = 5010;
  PlayerHit(*a, 5, 1, false, true);
  // Three copies are held now, so this execution adds 0.03 to the 0.01 gathered earlier.
  // Recomputing the whole bonus from two executions at three copies would give 0.06 instead.
  EXPECT_FLOAT_EQ(dagger.accumulatedDamaged, 0.04f);
}

TEST_F(EventItemsTest, KevinPunchesForCountedHitsButNeverTakesTheLastPoint) {
  Hold<ItemKevin>(EItem::Kevin, 4);
  std::vector<int> punched;
  // The event is static and the lambda refers to a local vector, so the token has to be removed
  // before the test returns.
  auto token = ItemKevin::A_PunchedByKevin.AddLambda([&](int n) { punched.push_back(n); });
  Enemy* enemy = world->stage.AddDummy({30, 1, 0}, 100000);
  HitLog log;
  StepTo(20);
  // The hits are only counted here; the health is taken by the step that follows. Five hits at
  // four copies cost five points, 100 to 95.
  for (int i = 0; i < 5; ++i) PlayerHit(*enemy, 1);
  StepTo(20.02f);
  EXPECT_EQ(health->hp, 95) << "four copies: exactly 1 a counted hit";
  ASSERT_FALSE(punched.empty());
  EXPECT_EQ(punched.back(), 1);
  // No hit landed since the last step, and the event reports 0 where it reported 1 before.
  // Listeners are therefore also told when the punching stops.
  StepTo(20.04f);
  EXPECT_EQ(punched.back(), 0);
  // Past the shield and every stop: the hit bypasses evasion and the aegis and ignores the shield.
  health->shield = health->maxShield = 50;
  PlayerHit(*enemy, 1);
  StepTo(20.06f);
  EXPECT_EQ(health->hp, 94);
  EXPECT_FLOAT_EQ(health->shield, 50);
  health->shield = health->maxShield = 0;
  // At 2 hp at most one point goes per step, and at 1 hp nothing is counted or taken.
  health->hp = 2;
  for (int i = 0; i < 5; ++i) PlayerHit(*enemy, 1);
  StepTo(20.08f);
  EXPECT_EQ(health->hp, 1);
  for (int i = 0; i < 5; ++i) PlayerHit(*enemy, 1);
  StepTo(20.10f);
  // A second step without new hits gives any leftover count a chance to be paid, so the check
  // below also covers a punch that arrives late.
  StepTo(20.12f);
  EXPECT_EQ(health->hp, 1);
  ItemKevin::A_PunchedByKevin.RemoveToken(token);
}

TEST_F(EventItemsTest, OneKevinCostsAPointForAQuarterOfTheHits) {
  Hold<ItemKevin>(EItem::Kevin);
  // Both values are raised together. About 500 points will go in a single step, which the
  // fixture's 100 hp could not cover.
  health->maxHp = health->hp = 10000;
  Enemy* enemy = world->stage.AddDummy({30, 1, 0}, 1e9f);
  StepTo(20);
  for (int i = 0; i < 2000; ++i) PlayerHit(*enemy, 1);
  StepTo(20.02f);
  const int taken = 10000 - health->hp;
  // A quarter of 2000 hits is 500, with a standard deviation of about 19. The limits lie 70 to
  // each side, some three and a half deviations, so an unlucky draw is rare and a wrong chance
  // still shows.
  EXPECT_GT(taken, 430);
  EXPECT_LT(taken, 570);
}

TEST_F(EventItemsTest, TheCursedDollCursesTwoAndReplacesTheDead) {
  auto& doll = Hold<ItemCursedDoll>(EItem::CursedDoll);
  EXPECT_EQ(doll.maxNumCursedEnemies, 2);
  Enemy* first = world->stage.AddDummy({30, 1, 0}, 100);
  Enemy* second = world->stage.AddDummy({30, 1, 3}, 100);
  Enemy* third = world->stage.AddDummy({30, 1, 6}, 100);
  HitLog log;
  StepTo(20);
  auto curses = log.From("CursedDoll");
  ASSERT_EQ(curses.size(), 2u);
  for (const auto& c : curses) {
    EXPECT_FLOAT_EQ(c.dc.damage, 30);
    EXPECT_EQ(c.dc.damageEffect, EDamageEffect::Cursed);
    EXPECT_FLOAT_EQ(c.dc.procCoefficient, 1);
  }
  // Which two of the three are picked is not fixed here, so the untouched one is found by its full
  // health. If the first two were both hit, it must be the third.
  const Enemy* untouched = first->hp == 100 ? first : second->hp == 100 ? second : third;
  EXPECT_FLOAT_EQ(untouched->hp, 100);
  StepTo(20.5f);
  EXPECT_EQ(log.From("CursedDoll").size(), 2u) << "once a second";
  // The extra 0.01 puts each step safely past the full second. Together with the hit at 20 this
  // makes four rounds: three hits of 30 leave 10 hp, and the fourth kills.
  for (float t : {21.0f, 22.0f, 23.0f}) StepTo(t + 0.01f);
  // Four curse hits of 30 kill the first two; the doll has moved on to the third.
  EXPECT_LT(third->hp, 100);
  Enemy* boss = world->stage.AddDummy({30, 1, 9}, 100000, EEnemyFlag::StageBoss);
  // With the first two dead, at least one of the doll's two places is free for the boss, and five
  // more rounds leave ample time for it to be cursed.
  for (float t : {24.0f, 25.0f, 26.0f, 27.0f, 28.0f}) StepTo(t + 0.01f);
  bool bossHit = false;
  for (const auto& c : log.From("CursedDoll"))
    if (c.enemy == boss) {
      bossHit = true;
      // A stage boss takes a share of the player's base damage, not the 30 that the ordinary
      // dummies took.
      EXPECT_FLOAT_EQ(c.dc.damage, 0.7f * world->baseDamage);
    }
  EXPECT_TRUE(bossHit);
}

TEST_F(EventItemsTest, TheDemonBladeHealsOnCritsWhileThePlayerCanLifesteal) {
  Hold<ItemDemonBlade>(EItem::DemonBlade, 4);
  Enemy* enemy = world->stage.AddDummy({30, 1, 0}, 100000);
  // Half health leaves room to lifesteal, without which no crit would heal.
  health->hp = 50;
  PlayerHit(*enemy, 1, 1, true);
  PlayerHit(*enemy, 1, 1, false);
  // A crit whose proc coefficient is 0 must not heal either. Of the three hits only the first
  // qualifies, so exactly one heal is expected.
  PlayerHit(*enemy, 1, 0, true);
  ASSERT_EQ(world->heals.size(), 1u);
  EXPECT_FLOAT_EQ(world->heals[0].amount, 1);
  EXPECT_TRUE(world->heals[0].allowOverheal);
  // Full health and no room for overheal: the player has nothing to gain, so the next crit adds no
  // heal and the one counted below is the earlier one.
  health->hp = health->maxHp;
  health->overheal = health->maxOverheal = 0;
  PlayerHit(*enemy, 1, 1, true);
  EXPECT_EQ(world->heals.size(), 1u) << "nothing to lifesteal";
}

TEST_F(EventItemsTest, AfterTheLastCopyNoEnemyEventChangesAnything) {
  // Two copies of each, so that an item subscribing once per copy would show up as too many
  // handlers in the counts below.
  for (EItem item : {EItem::Borgar, EItem::CursedDoll, EItem::DemonBlade, EItem::DemonicBlood,
                     EItem::DemonicSoul, EItem::JoesDagger, EItem::Kevin, EItem::SoulHarvester})
    world->items().AddItem(item, 2);
  // Counted while the items are held and compared afterwards, because the events may have other
  // listeners whose number does not matter here.
  const int damageHandlers = Enemy::A_Damage.Count();
  const int deathHandlers = Enemy::A_EnemyDied.Count();
  for (EItem item : {EItem::Borgar, EItem::CursedDoll, EItem::DemonBlade, EItem::DemonicBlood,
                     EItem::DemonicSoul, EItem::JoesDagger, EItem::Kevin, EItem::SoulHarvester})
    while (world->items().GetAmount(item) > 0) world->items().RemoveItem(item, true);
  EXPECT_EQ(damageHandlers - Enemy::A_Damage.Count(), 3) << "blade, dagger and Kevin: one handler each";
  EXPECT_EQ(deathHandlers - Enemy::A_EnemyDied.Count(), 3) << "burger, blood and soul";
  Enemy* enemy = world->stage.AddDummy({30, 1, 0}, 100000);
  health->hp = 50;
  // The kind of hit that would heal through the blade and count for Kevin, if either were still
  // listening.
  PlayerHit(*enemy, 1, 1, true);
  // Kevin takes health on a step and not on the hit itself, so the health check would prove
  // nothing without this one.
  StepTo(20);
  EXPECT_TRUE(world->heals.empty());
  EXPECT_EQ(health->hp, 50);
}

}  // namespace

namespace {

// The stage's pools with a burger and a soul template, as the stage builders give them.
class EnemyEventPoolsTest : public EventItemsTest {
 protected:
  void BeforeStart(combattest::CombatStage& stage) override {
    engine::GameObject* burger = engine::GameObject::CreateTemplate("Burger");
    burger->AddComponent<Borgar>();
    stage.pools->borgor = burger;
    engine::GameObject* soul = engine::GameObject::CreateTemplate("AngrySoul");
    soul->AddComponent<ItemProjectile>()->ignoreGroundCollision = true;
    stage.pools->angrySoul = soul;
  }
  // A dummy whose movement says how far it is from its target.
  Enemy* WalkingDummy(engine::Vector3 at, float distanceToTarget) {
    // 1 hp, so the 5 damage the tests deal always kills.
    Enemy* enemy = world->stage.AddDummy(at, 1);
    auto* body = enemy->gameObject().AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    // A kinematic body without gravity and a disabled movement keep the dummy, and the distance
    // set by hand, from changing by themselves.
    body->SetIsKinematic(true);
    auto* movement = enemy->gameObject().AddComponent<EnemyMovementRb>();
    movement->rb = body;
    movement->SetEnabled(false);
    movement->distanceToTarget = distanceToTarget;
    enemy->enemyMovement = movement;
    return enemy;
  }
  // Pooled burgers waiting for reuse still exist as objects, so only the active ones count as
  // dropped.
  static int Active(const std::vector<Borgar*>& burgers) {
    int n = 0;
    for (Borgar* b : burgers) n += b->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  }
};

TEST_F(EnemyEventPoolsTest, TheBurgerDropsForAboutTwoPercentOfNearKillsAndNeverFarOnes) {
  Hold<ItemBorgor>(EItem::Borgar);
  int burgers = 0;
  for (int i = 0; i < 400; ++i) {
    // Near and far dummies stand at the same spot. The burger goes by the distance stored in the
    // movement, not by the position, and exactly 35 already counts as far.
    Enemy* far = WalkingDummy({30, 1, 0}, 35);
    PlayerHit(*far, 5);
  }
  EXPECT_EQ(Active(engine::FindObjectsOfType<Borgar>(true)), 0) << "no burger at 35 or more";
  for (int i = 0; i < 400; ++i) {
    Enemy* near = WalkingDummy({30, 1, 0}, 34);
    PlayerHit(*near, 5);
    // Overwritten and not added to, since every call counts all the burgers dropped so far.
    burgers = Active(engine::FindObjectsOfType<Borgar>(true));
  }
  // Two percent of 400 kills is 8, so 2 to 20 leaves room for chance on both sides.
  EXPECT_GE(burgers, 2);
  EXPECT_LE(burgers, 20);
  for (Borgar* b : engine::FindObjectsOfType<Borgar>())
    if (b->gameObject().activeInHierarchy()) {
      EXPECT_EQ(b->flatHeal, 10);
      EXPECT_FLOAT_EQ(b->ratioHeal, 0.08f);
      // The larger of the two heals wins and they are not added: 0.08 of 1000 is 80, above the
      // flat 10, while 0.08 of 50 is only 4, so the flat 10 applies.
      EXPECT_EQ(Borgar::HealFor(b->ratioHeal, b->flatHeal, 1000), 80);
      EXPECT_EQ(Borgar::HealFor(b->ratioHeal, b->flatHeal, 50), 10);
    }
}

TEST_F(EnemyEventPoolsTest, EveryReleaseSendsTwoSoulsKilledOrNot) {
  Hold<ItemSoulHarvester>(EItem::SoulHarvester, 2);
  Enemy* despawned = world->stage.AddDummy({30, 1, 0}, 1000);
  // Released without having taken any damage, so the souls here come from the release and not from
  // a kill.
  despawned->ReleaseToPool();
  std::vector<ItemProjectile*> souls;
  for (ItemProjectile* p : engine::FindObjectsOfType<ItemProjectile>())
    if (p->gameObject().activeInHierarchy()) souls.push_back(p);
  ASSERT_EQ(souls.size(), 2u);
  for (ItemProjectile* soul : souls) {
    // The 9 comes off after the multiplication: a base damage of 10 would give 10 * 2 * 1.75 - 9 =
    // 26.
    EXPECT_FLOAT_EQ(soul->damage, world->baseDamage * 2 * 1.75f - 9);
    EXPECT_FLOAT_EQ(soul->procCoefficient, 0.85f);
    EXPECT_EQ(soul->damageSource, "SoulHarvester");
    EXPECT_FLOAT_EQ(soul->range, 50);
    EXPECT_NEAR(soul->expirationTime - MyTime::time, 3.5f, 0.05f);
  }
  Enemy* killed = world->stage.AddDummy({30, 1, 4}, 1);
  PlayerHit(*killed, 5);
  // Dying and being released together must send one pair of souls. Two from the first enemy and
  // two from this one make the 4 below; a pair for the death as well would make 6.
  killed->ReleaseToPool();
  int active = 0;
  for (ItemProjectile* p : engine::FindObjectsOfType<ItemProjectile>()) active += p->gameObject().activeInHierarchy();
  EXPECT_EQ(active, 4);
}

TEST_F(EventItemsTest, TheDollSkipsTeleportingEnemiesCursesAtMostFiveAtOnceAndForgetsReleasedOnes) {
  auto& doll = Hold<ItemCursedDoll>(EItem::CursedDoll, 5);
  EXPECT_EQ(doll.maxNumCursedEnemies, 10);
  std::vector<Enemy*> enemies;
  // Twelve enemies less the teleporting one leave eleven candidates for ten places, so it is the
  // doll's maximum that stops the count at 10 and not a lack of targets.
  for (int i = 0; i < 12; ++i) enemies.push_back(world->stage.AddDummy({30, 1, 2.0f * static_cast<float>(i)}, 1e6f));
  enemies[0]->state = EEnemyState::Teleporting;
  StepTo(20);
  EXPECT_EQ(doll.cursedEnemies.size(), 5u) << "five new curses a check";
  EXPECT_FALSE(doll.IsCursed(enemies[0]));
  StepTo(21.01f);
  EXPECT_EQ(doll.cursedEnemies.size(), 10u);
  EXPECT_FALSE(doll.IsCursed(enemies[0]));
  // The pointer is taken before the release, which removes the entry from the list; afterwards the
  // front would be a different enemy.
  Enemy* cursed = doll.cursedEnemies.front().get();
  cursed->ReleaseToPool();
  EXPECT_FALSE(doll.IsCursed(cursed));
  // Checked without a step in between: the doll drops the enemy on release itself, before a pooled
  // enemy can come back into use still cursed.
  EXPECT_EQ(doll.cursedEnemies.size(), 9u);
}

}  // namespace

namespace {

// A soul template without its projectile: a broken template must not leave objects out.
class BareSoulPoolTest : public EventItemsTest {
 protected:
  void BeforeStart(combattest::CombatStage& stage) override {
    stage.pools->angrySoul = engine::GameObject::CreateTemplate("BareSoul");
  }
};

TEST_F(BareSoulPoolTest, ASoulWithoutItsProjectileGoesStraightBackToItsPool) {
  Hold<ItemSoulHarvester>(EItem::SoulHarvester);
  ASSERT_TRUE(world->stage.pools->angrySoulPool);
  Enemy* enemy = world->stage.AddDummy({30, 1, 0}, 1000);
  enemy->ReleaseToPool();
  const auto& pool = *world->stage.pools->angrySoulPool;
  // Without this the next check would also pass for a pool that was never used, with 0 inactive
  // out of 0.
  EXPECT_GT(pool.CountAll(), 0) << "the harvester asked for souls";
  EXPECT_EQ(pool.CountInactive(), pool.CountAll()) << "every one went back";
}

}  // namespace
