// The pre-attack items change the player's damage factor of one hit while its record is built:
// each tests the hit's enemy (or its crit) and adds to the shared per-hit modifier.
#include "items/pre_attack_items.h"

#include <gtest/gtest.h>

#include <memory>

#include "combat/weapon_utility.h"
#include "core/stats/stat_components.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/physics/physics.h"
#include "items/item_no_implementation.h"
#include "support/item_stage.h"

namespace {

using engine::Vector3;

// Holds a full item stage per test, on which hits are built through WeaponUtility so that the held
// items' hooks run on the way to the damage.
class PreAttackItemsTest : public testing::Test {
 public:
  void SetUp() override { world = std::make_unique<itemtest::ItemStage>(11); }
  void TearDown() override { world.reset(); }

  // The player's other damage of 10 on the enemy, built as every item and passive hit is.
  float HitFor(Enemy* enemy) {
    // With the player's multiplier at 1 the result is 10 times the factor the items produced, so
    // 13 reads as an addition of 0.3.
    return WeaponUtility::GetDamageContainer(nullptr, 10, 1, "Test", Vector3::zero, enemy).damage;
  }
  // A dummy whose movement last measured `distance` to its target (its steering stays off).
  Enemy* Runner(Vector3 at, float distance) {
    Enemy* e = world->stage.AddDummy(at);
    auto* body = e->gameObject().AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    auto* movement = e->gameObject().AddComponent<EnemyMovementRb>();
    movement->rb = body;
    movement->SetEnabled(false);
    // Set by hand and kept, because the disabled movement does not measure it again. BrassKnuckles
    // is checked against this stored distance, not against the dummy's position.
    movement->distanceToTarget = distance;
    e->enemyMovement = movement;
    return e;
  }

  std::unique_ptr<itemtest::ItemStage> world;
};

TEST_F(PreAttackItemsTest, EachItemChangesTheFactorOnlyForTheHitsItCaresAbout) {
  struct Case {
    const char* what;
    EItem item;
    int copies;
    // A function rather than a pointer, since each case builds its own world and the enemy must be
    // made in that one.
    std::function<Enemy*(PreAttackItemsTest&)> enemy;
    float damage;   // of a 10 hit with the player's DamageMultiplier 1
    bool modified;  // whether the record's modifier was touched at all
  };
  const Case cases[] = {
      {"BossBuster on an elite", EItem::BossBuster, 2,
       [](PreAttackItemsTest& t) {
         return t.world->stage.AddDummy({0, 1, 5}, 100, EEnemyFlag::Elite);
       },
       13, true},
      {"BossBuster on a stage boss", EItem::BossBuster, 1,
       [](PreAttackItemsTest& t) {
         return t.world->stage.AddDummy({0, 1, 5}, 100, EEnemyFlag::StageBoss);
       },
       11.5f, true},
      {"BossBuster on a normal enemy", EItem::BossBuster, 2,
       [](PreAttackItemsTest& t) {
         return t.world->stage.AddDummy({0, 1, 5});
       },
       10, false},
      {"BrassKnuckles at 10 from its target", EItem::BrassKnuckles, 1,
       [](PreAttackItemsTest& t) {
         // The reach of one copy is inclusive at 10 and ends before 10.5; a second copy raises the
         // addition from 0.25 to 0.5 and still counts at 12.
         return t.Runner({0, 1, 5}, 10);
       },
       12.5f, true},
      {"BrassKnuckles at 10.5", EItem::BrassKnuckles, 1,
       [](PreAttackItemsTest& t) {
         return t.Runner({0, 1, 5}, 10.5f);
       },
       10, false},
      {"BrassKnuckles x2 reaches 12", EItem::BrassKnuckles, 2,
       [](PreAttackItemsTest& t) {
         return t.Runner({0, 1, 5}, 12);
       },
       15, true},
      {"TacticalGlasses at 90 %", EItem::TacticalGlasses, 1,
       [](PreAttackItemsTest& t) {
         Enemy* e = t.world->stage.AddDummy({0, 1, 5});
         // Exactly 90 % still counts and adds 0.2; 89.9 % adds nothing.
         e->hp = 90;
         return e;
       },
       12, true},
      {"TacticalGlasses at 89.9 %", EItem::TacticalGlasses, 1,
       [](PreAttackItemsTest& t) {
         Enemy* e = t.world->stage.AddDummy({0, 1, 5});
         e->hp = 89.9f;
         return e;
       },
       10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the old stage before the next one is made; a plain assignment would build the new one
    // while the old still lived.
    world.reset();
    world = std::make_unique<itemtest::ItemStage>(11);
    world->items().AddItem(c.item, c.copies);
    Enemy* enemy = c.enemy(*this);
    EXPECT_FLOAT_EQ(HitFor(enemy), c.damage);
    // The modifier is shared between hits, so it is read right after the hit of this case.
    EXPECT_EQ(WeaponUtility::ItemModifier().hasModifications, c.modified);
  }
}

TEST_F(PreAttackItemsTest, GiantForkGrantsCritChanceAndTurnsCritsIntoMegacritsByTheProcCoefficient) {
  world->items().AddItem(EItem::GiantFork, 3);
  world->Steps(1);
  EXPECT_NEAR(world->run.Stat(EStat::CritChance), 0.45f, 1e-5f) << "+0.15 a copy over the test's 0";
  auto* fork = dynamic_cast<ItemGiantFork*>(world->items().GetItem(EItem::GiantFork));
  ASSERT_NE(fork, nullptr);
  EXPECT_FLOAT_EQ(fork->finalMegacritMultiplier, 4.3f);
  Enemy* enemy = world->stage.AddDummy({0, 1, 5});
  struct Case {
    bool crit;
    float proc;
    double chance;
  };
  // Three copies give 0.42 at a proc coefficient of 1, and the coefficient scales the chance: 0.42
  // x 0.5 = 0.21. A hit that is no crit never turns.
  for (Case c : {Case{true, 1, 0.42}, Case{true, 0.5f, 0.21}, Case{false, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << (c.crit ? "crit" : "no crit") << " at pc " << c.proc);
    constexpr int kDraws = 20000;
    int megacrits = 0;
    for (int i = 0; i < kDraws; ++i) {
      // A fresh record and modifier for every draw, because a megacrit marks both and would carry
      // over to the next.
      DamageContainer dc(c.proc, "Test");
      dc.crit = c.crit;
      dc.enemy = enemy;
      StatComponents modifier;
      world->items().PreAttack(dc, modifier);
      if (dc.damageEffect == EDamageEffect::Megacrit) {
        ++megacrits;
        EXPECT_FLOAT_EQ(modifier.multiplicativeValue, 4.3f);
      } else {
        EXPECT_FLOAT_EQ(modifier.multiplicativeValue, 1);
      }
    }
    // The standard error of 20000 draws at 0.42 is about 0.0035, so the margin of 0.012 is more
    // than three times that.
    EXPECT_NEAR(megacrits / static_cast<double>(kDraws), c.chance, 0.012);
  }
}

// A stand-in that multiplies every hit by 2, to show how a second multiplier combines.
class DoublingItem : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  bool HasPreAttackProc() override { return true; }
  void PreAttack(DamageContainer&, StatComponents& m) override { m.AddMultiplier(2); }
};

TEST_F(PreAttackItemsTest, TwoItemsOnOneHitAddTheirAdditionsAndMultiplyTheirMultipliers) {
  ItemInventory& items = world->items();
  items.AddItem(EItem::BossBuster);
  items.AddItem(EItem::TacticalGlasses);
  items.AddItem(EItem::GiantFork, 8);  // a megacrit chance above 1: every crit, x 5.05
  items.items[EItem::Anvil] = std::make_unique<DoublingItem>(EItem::Anvil, &items);
  items.items[EItem::Anvil]->amount = 1;
  items.itemsWithPreAttackProcs.Add(EItem::Anvil);
  Enemy* elite = world->stage.AddDummy({0, 1, 5}, 100, EEnemyFlag::Elite);
  DamageContainer dc(1, "Test");
  dc.crit = true;
  dc.enemy = elite;
  StatComponents modifier;
  items.PreAttack(dc, modifier);
  EXPECT_FLOAT_EQ(modifier.additiveValue, 0.35f) << "0.15 + 0.2";
  EXPECT_FLOAT_EQ(modifier.multiplicativeValue, 5.05f * 2);
  StatComponents player;
  player.SetValues(1, 1, 1);
  // Additions sum first and multipliers multiply afterwards: 1 x (1 + 0.35) x 10.1 = 13.635.
  EXPECT_FLOAT_EQ(player.GetFinalValue(modifier), 1.35f * 10.1f);
}

}  // namespace
