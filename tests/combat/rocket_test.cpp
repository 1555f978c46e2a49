// Homing rockets: the up phase, re-targeting after the target dies, a launch inside an enemy, the
// weapon's and the item's hit records, the ground burst, the 3 s life, and a weapon rocket that
// ends with its projectile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "combat/projectile_rocket.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "run/pools/pool_manager.h"
#include "support/combat_stage.h"
#include "support/stat_run.h"
#include "engine/render/render.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Flies homing rockets from two sources and checks whom they hit and with what record. An item's
// rocket comes straight from the pool through ItemRocket and is started by its own Set. A weapon's
// rocket belongs to a projectile, which Launch takes from the combat services and starts by hand.
// Both report through the damage event, whose amount, proc coefficient and source are collected in
// hits. Set can already end a flight, so listeners have to be in place before it, while SetTarget
// follows it.
class RocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) {
      hits.push_back({e, dc.damage, dc.procCoefficient, dc.damageSource});
    });
    WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([this](ProjectileBase* p) { spawned.emplace_back(p); });
  }
  // The static event would otherwise keep a lambda that points to this fixture after its end.
  void TearDown() override { Enemy::A_Damage.Clear(); }
  Rocket* ItemRocket() {
    engine::GameObject* go = stage->pools->rocketPool->Get().get();
    return go ? go->GetComponent<Rocket>() : nullptr;
  }
  std::unique_ptr<WeaponBase> Rockets(float duration = 3) {
    auto data = stage->MakeWeaponData(EWeapon::Rockets);
    data->attack = "attacks/Rockets";
    data->spawnOffset = {0, 0, 0};
    data->critChance = -0.01f;
    data->attackDuration = duration;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  ProjectileRocket* Launch(WeaponBase& weapon, float attackMultiplier) {
    WeaponAttack* attack = CombatContext::services.takeAttack(weapon);
    // The attack has to know its weapon, owner and multiplier before a projectile is taken from
    // it. The projectile is then activated and placed, and Set comes last because it starts the
    // flight from there.
    attack->SetAttack(&weapon, &stage->player->transform(), attackMultiplier);
    attack->StopAttackNoCoroutine();  // this flight only, not the attack's own burst
    ProjectileBase* p = CombatContext::services.takeProjectile(*attack);
    p->gameObject().SetActive(true);
    p->transform().SetPosition(stage->player->transform().position());
    p->Set(&weapon, attack, 0);
    // Null if the template carries another projectile class, which is why the callers assert on
    // the result.
    return dynamic_cast<ProjectileRocket*>(p);
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  struct Hit {
    Enemy* enemy;
    float damage;
    float proc;
    std::string source;
  };
  std::vector<Hit> hits;
  std::vector<engine::Handle<ProjectileBase>> spawned;
};

TEST_F(RocketTest, TheUpPhaseFollowsThePlayersProjectileSpeedAndStaysFinite) {
  struct Case {
    float stat, upTime;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The up time is 0.5 s divided by the stat, so 2 gives 0.25. Zero, negative and NaN all give 50,
  // the same as a stat of 0.01, which keeps the division finite.
  for (const Case& c : {Case{1, 0.5f}, Case{2, 0.25f}, Case{0, 50}, Case{-1, 50}, Case{nan, 50}}) {
    SCOPED_TRACE(c.stat);
    float base = PlayerStatsNew::GetBaseValue(EStat::ProjectileSpeedMultiplier);
    // A flat modifier is added to the base value, so the difference is passed in to make the total
    // exactly the case's number.
    testsupport::StatRun run(
        StatModifierList{MakeStatModifier(EStat::ProjectileSpeedMultiplier, EStatModifyType::Flat, c.stat - base)});
    run.BecomeStagePlayer();
    run.PhysicsStepAt(MyTime::time);
    Rocket* rocket = ItemRocket();
    ASSERT_NE(rocket, nullptr);
    rocket->Set({0, 20, 0}, 5, 1, nullptr, true, "Item");
    EXPECT_FLOAT_EQ(rocket->upTime, c.upTime);
    EXPECT_TRUE(std::isfinite(rocket->projectileSpeed));
    EXPECT_GE(rocket->projectileSpeed, 0);
    // Ends this flight before the next case changes the stat and takes a rocket from the pool
    // again.
    rocket->ProjectileDone();
  }
}

TEST_F(RocketTest, ARocketWhoseTargetDiesFliesStraightAndSearchesAtMostTwiceASecond) {
  Enemy* first = stage->AddDummy({0, 0, 12}, 10000);
  Rocket* rocket = ItemRocket();
  rocket->Set({0, 0, 0}, 5, 1, nullptr, true, "Item");
  rocket->SetTarget(first);
  stage->Steps(30);  // past the up phase, bending towards the target
  // The enemy is dead but its object still exists, so the rocket has to notice the death itself
  // and cannot wait for an empty handle.
  first->hp = 0;
  stage->Steps(1);   // the search finds nobody else within 30
  const float searchedAt = MyTime::time;
  EXPECT_EQ(rocket->targetEnemy.get(), nullptr);
  const Vector3 straight = rocket->lastDirection;
  // 20 units to the side is within the search radius of 30, so nothing but the search interval
  // delays the find.
  Enemy* second = stage->AddDummy(rocket->transform().position() + Vector3(20, 0, 0), 10000);
  // Bounded by 2 s of game time, so a rocket that never searches again fails the checks below and
  // does not loop forever.
  while (!rocket->targetEnemy.get() && MyTime::time < searchedAt + 2) {
    Vector3 before = rocket->transform().position();
    stage->Steps(1);
    if (!rocket->targetEnemy.get())
      EXPECT_LT(Vector3::Distance((rocket->transform().position() - before).normalized(), straight), 1e-4f);
  }
  EXPECT_EQ(rocket->targetEnemy.get(), second);
  // The tolerance is one step of 0.02 s plus rounding, since a search can happen just on a step.
  EXPECT_NEAR(MyTime::time - searchedAt, 0.5f, 0.021f);
}

TEST_F(RocketTest, ARocketLaunchedInsideAnEnemyBurstsDuringSet) {
  Enemy* enemy = stage->AddDummy({3, 0, 0}, 10000);
  Rocket* rocket = ItemRocket();
  int done = 0;
  // Subscribed before Set, because the burst and its event happen inside that call. No step is run
  // in this test.
  rocket->A_ProjectileDone.AddLambda([&] { ++done; });
  rocket->Set({3, 0, 0}, 7, 0.3f, nullptr, true, "Item");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].enemy, enemy);
  EXPECT_FALSE(rocket->gameObject().activeSelf()) << "back in the rocket pool";
  EXPECT_EQ(done, 1);
}

TEST_F(RocketTest, AWeaponRocketHitsWithoutTheAttackMultiplierAndAnItemRocketWithItsOwnRecord) {
  Enemy* enemy = stage->AddDummy({0, 0, 6}, 10000);
  auto weapon = Rockets();
  // A multiplier of 4 makes the difference plain: if it entered the rocket's damage, the hit would
  // be four times the weapon's value.
  ProjectileRocket* projectile = Launch(*weapon, /*attackMultiplier=*/4);
  ASSERT_NE(projectile, nullptr);
  // 120 steps are 2.4 s, enough for the up phase and the turn but less than the rocket's 3 s of
  // life.
  stage->Steps(120);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].damage, weapon->GetValue(EStat::DamageMultiplier));
  EXPECT_EQ(hits[0].source, "Rockets");
  EXPECT_FALSE(projectile->gameObject().activeSelf()) << "the rocket's burst finished its projectile";

  hits.clear();
  Rocket* item = ItemRocket();
  // Damage, proc coefficient and source are handed over here and must arrive unchanged in the hit,
  // with no weapon involved.
  item->Set({0, 0, 0}, 7, 0.3f, nullptr, true, "Item");
  item->SetTarget(enemy);
  stage->Steps(120);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].damage, 7);
  EXPECT_FLOAT_EQ(hits[0].proc, 0.3f);
  EXPECT_EQ(hits[0].source, "Item");
}

TEST_F(RocketTest, AGroundHitShowsTheExplosionAheadAndHurtsNobody) {
  // The slab is 1 thick, so its underside is at y 3.5, in the way of a rocket rising from the
  // origin.
  stage->AddWall({0, 4, 0}, {10, 1, 10});       // a ceiling straight above the launch
  Enemy* near = stage->AddDummy({1.5f, 2.5f, 0}, 10000);  // beside the impact point, not in the path
  (void)near;
  Rocket* rocket = ItemRocket();
  rocket->Set({0, 0, 0}, 7, 1, nullptr, true, "Item");
  rocket->nextFindTime = 1e9f;  // it flies straight up, never homing on the enemy beside its path
  for (int i = 0; i < 200 && rocket->gameObject().activeSelf(); ++i) {
    // Worked out before the step, while the rocket still flies, because the step that hits also
    // returns it to the pool.
    Vector3 ahead = rocket->transform().position() + rocket->transform().forward();
    stage->Steps(1);
    if (!rocket->gameObject().activeSelf()) {
      EXPECT_TRUE(hits.empty());
      // The explosion pool's newest object sits one unit ahead of where the rocket stopped.
      bool found = false;
      // The effect is recognised by the name of its renderer's parent. The 0.6 allowance covers
      // the distance the rocket still travels within its last step.
      for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>())
        if (engine::Transform* root = r->transform().parent();
            root && root->gameObject().name().find("Explosion") != std::string::npos)
          found = found || Vector3::Distance(root->position(), ahead) < 0.6f;
      EXPECT_TRUE(found);
      EXPECT_EQ(stage->pools->explosionPool->CountAll(), 1);
    }
  }
  EXPECT_FALSE(rocket->gameObject().activeSelf());
  EXPECT_TRUE(hits.empty());
}

TEST_F(RocketTest, ARocketEndsAfterThreeSeconds) {
  Rocket* rocket = ItemRocket();
  rocket->Set({0, 0, 0}, 7, 1, nullptr, true, "Item");
  // 148 steps are 2.96 s, just short of the limit, and three more make 3.02 s. The stage is empty,
  // so no hit can end the flight earlier.
  stage->Steps(148);
  EXPECT_TRUE(rocket->gameObject().activeSelf());
  stage->Steps(3);
  EXPECT_FALSE(rocket->gameObject().activeSelf());
}

TEST_F(RocketTest, AWeaponRocketStopsWithItsTimedOutProjectile) {
  Enemy* far = stage->AddDummy({0, 0, 25}, 10000);
  auto weapon = Rockets(/*duration=*/0.5f);
  ProjectileRocket* projectile = Launch(*weapon, 1);
  ASSERT_NE(projectile, nullptr);
  // 0.6 s, past the projectile's 0.5 s and too early for the rocket to have reached the enemy 25
  // units away.
  stage->Steps(30);
  EXPECT_FALSE(projectile->gameObject().activeSelf());
  // The rocket is an object of its own beside the projectile, so its position can still be read
  // after the projectile has been switched off.
  Vector3 stoppedAt = projectile->rocket->transform().position();
  far->transform().SetPosition(stoppedAt);  // even an enemy right on it is not hit
  // Two more seconds, in which a rocket that was still running would move on or hit the enemy now
  // standing on it.
  stage->Steps(100);
  EXPECT_EQ(projectile->rocket->transform().position(), stoppedAt);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
