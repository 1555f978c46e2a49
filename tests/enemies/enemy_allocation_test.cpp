// A stage full of chasing enemies taking hits allocates nothing in the enemies' own work once it is
// warmed up: the manager's snapshots, each enemy's step and movement, the hits with their
// knockback and events.
#include <gtest/gtest.h>

#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_stage.h"
#include "support/allocation_counter.h"

namespace {

using enemytest::EnemyStageTest;

TEST_F(EnemyStageTest, ASteadyStageOfHitEnemiesAllocatesNothing) {
  data->despawnTime = 0;
  engine::GameObject* player = engine::GameObject::Create("Target");
  auto* target = player->AddComponent<engine::Rigidbody>();
  target->SetIsKinematic(true);
  target->SetPosition({0, 1, 0});
  std::vector<Enemy*> horde;
  for (int i = 0; i < 100; ++i) {
    Enemy* e = Spawn({static_cast<float>(i % 10) * 3 - 15, 0, static_cast<float>(i / 10) * 3 + 20}, EEnemyFlag::None, 0, true);
    ASSERT_NE(e, nullptr);
    e->target = target;
    e->hp = e->maxHp = 1e9f;
    horde.push_back(e);
  }
  int heard = 0;
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer&) { ++heard; });
  DamageContainer dc;
  auto hitAll = [&] {
    for (Enemy* e : horde) {
      dc.damage = 1;
      dc.knockback = 0.05f;  // a nudge: k = 0.05, 0.5 m/s
      dc.direction = {0, 0, 1};
      e->DamageFromPlayerWeapon(dc);
      Enemy* found = nullptr;
      manager->GetEnemy(e->collider.get(), found);
    }
  };
  Seconds(1);
  // Long enough for the crowd to settle round its target: new contact pairs stop forming.
  for (int i = 0; i < 400; ++i) {
    hitAll();
    Frames(1);
  }
  // A cast that starts inside a collider grows the physics queries' buffer on its first use; the
  // wall tests of sunk-in enemies take that path sooner or later.
  engine::Physics::Raycast({0, -0.05f, 0}, engine::Vector3::forward, 1.5f, 1 << enemytest::kGround,
                           engine::QueryTriggerInteraction::Ignore);
  // The enemies' own work, counted apart from the physics world's: the hits and the manager's
  // pass (every enemy's step, movement, teleport and fall checks, debuff ticks) on a moving clock.
  testsupport::g_allocations = 0;
  testsupport::g_counting = true;
  for (int i = 0; i < 50; ++i) {
    hitAll();
    MyTime::time += 0.02f;
    manager->FixedUpdate();
  }
  testsupport::g_counting = false;
  EXPECT_EQ(testsupport::g_allocations, 0);
  EXPECT_EQ(heard, 450 * 100) << "every hit accepted";
  EXPECT_GT(horde[0]->enemyMovement->distanceToTarget, 0);
}

}  // namespace
