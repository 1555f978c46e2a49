/*
 * Checks the damage that experience pickups deal to enemies they fly into while the player holds
 * ShatteredWisdom. The damage is worked out when a pickup becomes active, from base damage, copies
 * and the pickup's value, and again when another pickup merges into it. After each physics step
 * the damager sweeps along the pickup's latest movement and hits what lies there. Tests therefore
 * place a pickup, run a step so its starting point is known, then move it and run another.
 */
#include "items/xp_damager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "fx/effect_manager.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "run/pools/pool_manager.h"
#include "run/stage/stage_pickups.h"
#include "support/combat_stage.h"

namespace {

// Ten of these steps make up the 0.2 s between two hits on the same collider.
constexpr double kStep = 0.02;

// A combat stage with the stage's pickups (the real templates), a player holding the items of
// `items`, and dummies to fly experience through.
class XpDamagerTest : public testing::Test {
 protected:
  void SetUp() override {
    stage = std::make_unique<combattest::CombatStage>([this](combattest::CombatStage& s) {
      // Far from the flight paths, so its pickup sphere collects nothing.
      s.player->transform().SetPosition({0, 0, -100});
      s.player->AddComponent<MyPlayer>();
      hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
      AddStagePickups(*s.pools, *hub, *s.player);
    });
    // The hooks are global, so the previous ones are kept here and put back in TearDown. With a
    // base damage of 10, one copy and a pickup value of 1, a hit costs 10 health.
    savedFind = ItemInventory::findPlayerItemInventory;
    savedBaseDamage = ItemPlayer::baseDamage;
    ItemInventory* held = &items;
    ItemInventory::findPlayerItemInventory = [held] { return held; };
    ItemPlayer::baseDamage = [] { return 10.0f; };
    engine::Engine::RunFrames(1, kStep);  // pools and the pickup manager start
  }
  void TearDown() override {
    // The items go first, while the hooks they may use are still in place, and the stage goes
    // last. The damager's effect hook can refer to a test's locals and the damage record to an
    // enemy of this stage, so both are cleared before the next test.
    items.Cleanup();
    ItemInventory::findPlayerItemInventory = savedFind;
    ItemPlayer::baseDamage = savedBaseDamage;
    ItemShatteredWisdom::damage = 0;
    XpDamager::enemyHitEffect = nullptr;
    XpDamager::reuseDc = nullptr;
    stage.reset();
  }

  // An experience pickup of `value` at `at`, held still (no bob) so the test moves it.
  Pickup* Xp(engine::Vector3 at, int value) {
    Pickup* p = PickupManager::Instance->SpawnPickup(EPickup::Xp, at, value, false, 0);
    EXPECT_NE(p, nullptr);
    p->animatePosition = false;
    p->transform().SetPosition(at);
    return p;
  }
  // Moves the pickup to `to`, then one physics step.
  static void FlyTo(Pickup& p, engine::Vector3 to) {
    p.transform().SetPosition(to);
    engine::Engine::RunFrames(1, kStep);
  }

  std::unique_ptr<combattest::CombatStage> stage;
  EffectManager* hub = nullptr;
  ItemInventory items;
  std::function<ItemInventory*()> savedFind;
  std::function<float()> savedBaseDamage;
};

// Copying the template has to redirect the reference as well. A damager still bound to the
// template's pickup would work with the wrong value and position.
TEST_F(XpDamagerTest, TheExperienceTemplateCarriesADamagerOfItsPickup) {
  engine::GameObject* xp = stage->pools->xpPrefab.get();
  ASSERT_NE(xp, nullptr);
  XpDamager* damager = xp->GetComponent<XpDamager>();
  ASSERT_NE(damager, nullptr);
  EXPECT_EQ(damager->pickup.get(), xp->GetComponent<Pickup>());
  Pickup* spawned = Xp({0, 1, 0}, 1);
  XpDamager* copy = spawned->GetComponent<XpDamager>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->pickup.get(), spawned) << "a copy points at its own pickup";
}

// Adding the item does not arm pickups that are already active. Switching the object off and on
// makes the damager look again, and the hit then costs 10 x 1 copy x value 2 = 20.
TEST_F(XpDamagerTest, HarmlessUnlessTheItemWasHeldWhenThePickupBecameActive) {
  Enemy* dummy = stage->AddDummy({3, 1, 0});
  Pickup* early = Xp({1, 1, 0}, 2);
  items.AddItem(EItem::ShatteredWisdom);
  engine::Engine::RunFrames(1, kStep);
  FlyTo(*early, {2, 1, 0});
  EXPECT_FLOAT_EQ(dummy->hp, 100) << "active before the item: harmless";
  EXPECT_FALSE(early->GetComponent<XpDamager>()->isEnabled);

  early->gameObject().SetActive(false);
  early->gameObject().SetActive(true);
  // Puts the pickup back at x = 1 and lets a step pass, so the next flight is again one unit
  // towards the dummy.
  early->transform().SetPosition({1, 1, 0});
  engine::Engine::RunFrames(1, kStep);
  FlyTo(*early, {2, 1, 0});
  EXPECT_FLOAT_EQ(dummy->hp, 100 - 10 * 2) << "armed again: base damage x copies x value";
}

// The sweep starts at the pickup's new position and extends by the length of its last move. From x
// = 1 it falls short of the dummy at x = 3; from x = 2 it reaches it and takes 10 x 2 copies = 20.
// The second dummy stands 3 units to the side and stays unhurt.
TEST_F(XpDamagerTest, AFlyingPickupHitsAlongItsLastStepThroughTheOtherDamageRecord) {
  items.AddItem(EItem::ShatteredWisdom, 2);  // damage 20 per value
  Enemy* ahead = stage->AddDummy({3, 1, 0});
  Enemy* aside = stage->AddDummy({3, 1, 3});
  std::vector<std::pair<engine::Vector3, engine::Vector3>> effects;
  XpDamager::enemyHitEffect = [&](engine::Vector3 at, engine::Vector3 dir) { effects.emplace_back(at, dir); };
  Pickup* p = Xp({0, 1, 0}, 1);
  engine::Engine::RunFrames(1, kStep);
  EXPECT_FLOAT_EQ(ahead->hp, 100) << "a still pickup two units away touches nothing";
  // One step of 6 units: the sweep starts where the pickup now is and reaches ahead by the step.
  FlyTo(*p, {1, 1, 0});
  EXPECT_FLOAT_EQ(ahead->hp, 100) << "the sweep from x=1 reaches x=2.4 only";
  FlyTo(*p, {2, 1, 0});
  EXPECT_FLOAT_EQ(ahead->hp, 80);
  EXPECT_FLOAT_EQ(aside->hp, 100);
  ASSERT_NE(XpDamager::reuseDc, nullptr);
  const DamageContainer& dc = *XpDamager::reuseDc;
  EXPECT_EQ(dc.damageSource, "ShatteredWisdom");
  EXPECT_FLOAT_EQ(dc.procCoefficient, 0.5f);
  EXPECT_NEAR(dc.direction.x, 1, 1e-5);
  EXPECT_EQ(dc.enemy, ahead);
  ASSERT_EQ(effects.size(), 1u);
  // The effect is placed at the pickup, x = 2, not at the enemy, and points along the flight.
  EXPECT_NEAR(effects[0].first.x, 2, 1e-5);
  EXPECT_NEAR(effects[0].second.x, 1, 1e-5);
}

TEST_F(XpDamagerTest, TheSameColliderIsHitOncePerFifthOfASecondOfGameTime) {
  items.AddItem(EItem::ShatteredWisdom);
  Enemy* dummy = stage->AddDummy({3, 1, 0});
  Pickup* p = Xp({2.2f, 1, 0}, 1);
  // Touching the dummy's side in every step (0.02 s apart): hits come 0.2 s apart.
  float x = 2.2f;
  std::vector<float> hitTimes;
  float last = dummy->hp;
  for (int i = 0; i < 25; ++i) {
    // Swings between 2.2 and 2.25, so that each step has a movement to sweep along while the
    // pickup stays beside the dummy.
    x = x < 2.22f ? 2.25f : 2.2f;
    FlyTo(*p, {x, 1, 0});
    // Hits are read from falling health. At 10 a hit the dummy's 100 health lasts well beyond the
    // 0.5 s of this loop, which has room for about three hits.
    if (dummy->hp < last) hitTimes.push_back(MyTime::time);
    last = dummy->hp;
  }
  ASSERT_GE(hitTimes.size(), 2u);
  EXPECT_LT(hitTimes.size(), 5u);
  for (size_t i = 1; i < hitTimes.size(); ++i) EXPECT_GE(hitTimes[i] - hitTimes[i - 1], 0.2f - 1e-4f);
}

// Damage follows the value: 3 x 10 = 30 at first, then (3 + 4) x 10 = 70 on the same damager. The
// step in between is needed because the merge finds the earlier pickup through the physics world.
TEST_F(XpDamagerTest, AMergeRaisesTheSurvivingDamagersDamage) {
  items.AddItem(EItem::ShatteredWisdom);
  Pickup* p = PickupManager::Instance->SpawnPickup(EPickup::Xp, {0, 1, 0}, 3, false, 0);
  ASSERT_NE(p, nullptr);
  XpDamager* damager = p->GetComponent<XpDamager>();
  EXPECT_FLOAT_EQ(damager->damage, 30);
  engine::Engine::RunFrames(1, kStep);  // the pickup is in the physics world
  Pickup* merged = PickupManager::Instance->SpawnPickup(EPickup::Xp, {0, 1, 0}, 4, false, 0);
  ASSERT_EQ(merged, p) << "the new value folds into the pickup already there";
  EXPECT_FLOAT_EQ(damager->damage, 70);
}

}  // namespace
