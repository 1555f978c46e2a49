// An exploding enemy's blast on the test floor: it pushes enemies by their distance from the
// centre, hurts and pushes a player inside it through the player's own doors, and never damages
// an enemy.
#include "combat/combat_explosion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/enemy_data.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "core/pools/pool_components.h"
#include "fx/effect_manager.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

class CombatExplosionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->gameManager->whatIsPlayer = 1 << testsupport::kPlayerLayer;
    stage->gameManager->whatIsEnemy = 1 << testsupport::kEnemyLayer;
    stage->AddPlayer(Vector3(0, 0, 0));
    stage->SetAimableWeapon(false);  // the player root's own inventory, with its health
    stage->RunSteps(30);
    engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    PlayerHealth::A_TakeDamage.AddLambda([this](PlayerHealth*, const DamageContainer& dc, bool) { hits.push_back(dc); });
  }
  void TearDown() override {
    PlayerHealth::A_TakeDamage.Clear();
    PlayerHealth::A_CheckStopDamage.Clear();
    CombatExplosion::A_PlayerInBlast.Clear();
    engine::Engine::Reset();
    EnemyManager::Instance.Reset();
    stage.reset();
  }

  // A standing enemy body (capsule of radius 1.5) registered with the enemy manager.
  Enemy& AddEnemy(Vector3 at) {
    engine::GameObject* go = engine::GameObject::Create("Enemy");
    go->SetLayer(testsupport::kEnemyLayer);
    go->transform().SetPosition(at);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(1.5f);
    capsule->SetHeight(3);
    auto* enemy = go->AddComponent<Enemy>();
    enemy->id = nextEnemyId++;
    enemy->hp = enemy->maxHp = 10;
    enemy->collider = capsule;
    enemy->enemyMovement = go->AddComponent<EnemyMovementRb>();
    EnemyManager::Instance->RegisterEnemy(enemy);
    return *enemy;
  }
  CombatExplosion& Blast(Vector3 at, float radius, float playerDamage, float playerKnockback, float enemyKnockback) {
    engine::GameObject* go = engine::GameObject::Create("Explosion");
    go->transform().SetPosition(at);
    auto* blast = go->AddComponent<CombatExplosion>();
    // Set right after creation, as the effect hub does: the blast acts when its object starts.
    blast->radius = radius;
    blast->playerDamage = playerDamage;
    blast->playerKnockback = playerKnockback;
    blast->enemyKnockback = enemyKnockback;
    return *blast;
  }
  Vector3 PlayerPosition() const { return stage->player.rb->position(); }
  PlayerHealth& Health() { return *stage->player.player->inventory->playerHealth; }
  void Frame() { engine::Engine::RunFrame(engine::Time::fixedDeltaTime()); }

  std::unique_ptr<PlayerStage> stage;
  std::vector<DamageContainer> hits;
  int nextEnemyId = 1;
};

TEST_F(CombatExplosionTest, EnemiesArePushedByTheirDistanceFromTheCentre) {
  EXPECT_FLOAT_EQ(CombatExplosion::EnemyKnockbackFactor(3, 8), 0.7f);
  EXPECT_FLOAT_EQ(CombatExplosion::EnemyKnockbackFactor(1 + 0.3f * 8 - 0.01f, 8), 0.7f);
  EXPECT_FLOAT_EQ(CombatExplosion::EnemyKnockbackFactor(5, 8), 0.5f);
  EXPECT_FLOAT_EQ(CombatExplosion::EnemyKnockbackFactor(9, 8), 0);
  EXPECT_FLOAT_EQ(CombatExplosion::EnemyKnockbackFactor(12, 8), 0);

  // Far from the player: the blast reaches enemies only.
  Vector3 centre(20, 1.5f, 20);
  Enemy& near = AddEnemy(centre + Vector3(3, 0, 0));
  Enemy& middle = AddEnemy(centre + Vector3(0, 0, -5));
  Enemy& edge = AddEnemy(centre + Vector3(-9, 0, 0));  // its body still reaches into the sphere
  // The push goes through the enemies' knockback rule: k = push + 1 - resistance (1 here), x 10.
  Blast(centre, 8, 0, 0, 4);
  Frame();

  struct Row {
    Enemy* enemy;
    float push;
    Vector3 away;
  };
  const Row rows[] = {{&near, 28, Vector3(1, 0.4f, 0)}, {&middle, 20, Vector3(0, 0.4f, -1)}, {&edge, 0, Vector3::zero}};
  for (const Row& r : rows) {
    Vector3 v = r.enemy->enemyMovement->knockbackVelocity;
    EXPECT_NEAR(v.magnitude(), r.push, 1e-4f) << r.push;
    if (r.push > 0) {
      EXPECT_NEAR(Vector3::Angle(v, r.away), 0, 0.01f) << r.push;  // away from the centre, lifted by 0.4
    }
    EXPECT_FLOAT_EQ(r.enemy->hp, 10);  // never damaged
  }
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(stage->player.movement->pushed);
}

TEST_F(CombatExplosionTest, APlayerInsideIsHurtFromTheBlastAndPushedAwayAndUp) {
  Vector3 centre = PlayerPosition() + Vector3(-3, 0, 0);
  Enemy& enemy = AddEnemy(centre + Vector3(0, 0.5f, -3));
  int hpBefore = Health().hp;
  Blast(centre, 5, 12, 20, 10);
  Vector3 before = stage->player.rb->velocity();
  Frame();

  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].damage, 12);
  EXPECT_EQ(hits[0].damageSource, "Enemy");
  EXPECT_NEAR(Vector3::Distance(hits[0].direction, Vector3(1, 0, 0)), 0, 1e-4f);
  EXPECT_FLOAT_EQ(hits[0].knockback, 0);
  EXPECT_EQ(Health().hp, hpBefore - 12);

  PlayerMovement& m = *stage->player.movement;
  EXPECT_TRUE(m.pushed);
  Vector3 push = Vector3::Normalize(Vector3(1, 0.75f, 0)) * 20;
  EXPECT_TRUE(stage->player.rb->velocity() != before);
  // The push sets the velocity at once; a step of gravity and contact follows it here.
  EXPECT_NEAR(stage->player.rb->velocity().x - before.x, push.x, 0.05f);
  EXPECT_GT(stage->player.rb->velocity().y, push.y - 1);
  EXPECT_GT(enemy.enemyMovement->knockbackVelocity.magnitude(), 0);  // enemies in reach too
}

TEST_F(CombatExplosionTest, OnlyADamagingOrPushingBlastThatReachesThePlayerTouchesIt) {
  struct Row {
    const char* name;
    float distance, damage, knockback;
    bool hurt, pushed;
  };
  const Row rows[] = {
      {"outside the radius", 7, 12, 20, false, false},
      {"neither damage nor push", 2, 0, 0, false, false},
      {"push only", 2, 0, 20, false, true},
      {"damage only", 2, 12, 0, true, false},
  };
  for (const Row& r : rows) {
    hits.clear();
    Health().damageCooldown = 0;
    stage->player.movement->pushed = false;
    int caught = 0;
    auto token = CombatExplosion::A_PlayerInBlast.AddLambda([&](const CombatExplosion&) { ++caught; });
    Blast(PlayerPosition() + Vector3(0, 0, r.distance), 5, r.damage, r.knockback, 0);
    Frame();
    CombatExplosion::A_PlayerInBlast.RemoveToken(token);
    EXPECT_EQ(caught, r.hurt || r.pushed ? 1 : 0) << r.name;
    EXPECT_EQ(hits.size(), r.hurt ? 1u : 0u) << r.name;
    EXPECT_EQ(stage->player.movement->pushed, r.pushed) << r.name;
    stage->RunSteps(10);
  }
}

TEST_F(CombatExplosionTest, AStoppedHitHurtsNothingButStillPushes) {
  // What an aegis charge does: the health's stop check takes the damage away.
  PlayerHealth::A_CheckStopDamage.AddLambda([](DamageContainer& dc, bool) { dc.damage = 0; });
  int hpBefore = Health().hp;
  Blast(PlayerPosition() + Vector3(2, 0, 0), 5, 12, 20, 0);
  Frame();
  EXPECT_EQ(Health().hp, hpBefore);
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(stage->player.movement->pushed);
}

TEST_F(CombatExplosionTest, ABlastActsOnceEvenWhenItsObjectIsEnabledAgain) {
  Enemy& enemy = AddEnemy(Vector3(10, 1.5f, 0));
  CombatExplosion& blast = Blast(Vector3(12, 1.5f, 0), 8, 0, 0, 4);
  Frame();
  float once = enemy.enemyMovement->knockbackVelocity.magnitude();
  EXPECT_NEAR(once, 28, 1e-4f);
  blast.gameObject().SetActive(false);
  blast.gameObject().SetActive(true);
  Frame();
  Frame();
  EXPECT_NEAR(enemy.enemyMovement->knockbackVelocity.magnitude(), once, 1e-4f);
}

// What an exploding spider leaves behind: the effect hub's blast at its centre, with the spider's
// damage.
TEST_F(CombatExplosionTest, TheEffectHubsSpiderBlastHurtsAndPushesThePlayer) {
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  // The blast template as the stage's effect data makes it: its pushes, gone after 2 s.
  engine::GameObject* blastTemplate = engine::GameObject::CreateTemplate("SpiderExplosion");
  auto* templateBlast = blastTemplate->AddComponent<CombatExplosion>();
  templateBlast->playerKnockback = 15;
  templateBlast->enemyKnockback = 1.5f;
  blastTemplate->AddComponent<DestroyObject>()->time = 2;
  hub->americanExplosionEffect = blastTemplate;
  EnemyData spider;
  spider.damage = 9;
  Enemy& enemy = AddEnemy(PlayerPosition() + Vector3(3, 0.5f, 0));
  enemy.enemyData = &spider;
  Enemy& neighbour = AddEnemy(PlayerPosition() + Vector3(6, 0.5f, 0));
  int hpBefore = Health().hp;
  CombatExplosion* blast = hub->SpawnExplosion(enemy);
  ASSERT_NE(blast, nullptr);
  EXPECT_FLOAT_EQ(blast->radius, EffectManager::explosionRadius);
  Frame();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].damage, 9);
  EXPECT_FALSE(hits[0].enemy) << "the blast, not the spider, deals it";
  EXPECT_EQ(Health().hp, hpBefore - 9);
  EXPECT_TRUE(stage->player.movement->pushed);
  EXPECT_LT(stage->player.rb->velocity().x, -5);  // away from the spider
  EXPECT_GT(neighbour.enemyMovement->knockbackVelocity.x, 0);
  EXPECT_FLOAT_EQ(neighbour.hp, 10);
  // The blast's object goes after a while; it never acts again.
  for (int i = 0; i < 150; ++i) Frame();
  EXPECT_EQ(engine::GameObject::Find("SpiderExplosion(Clone)"), nullptr);
  EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
