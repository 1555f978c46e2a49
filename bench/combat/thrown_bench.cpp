// Area weapons over a crowd of 550 registered dummies spread over 60 x 60 m:
//  - BM_AreaWeaponsFrame: one frame of one physics step with 30 axes, 30 bananas and 30 weapon
//    fire fields among them, every one of them checking (the game clock is moved past their
//    cooldowns each frame), then the three class tallies paid late in the frame.
//  - BM_SniperShot: one sniper shot straight through the crowd along a line of 60 of them.
// "hits" is the damage records per iteration; "allocs" is the heap allocations per iteration once the first
// iterations have warmed up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/firefield.h"
#include "combat/projectile_instant.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "run/boot/combat_services.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "support/allocation_counter.h"

namespace {

constexpr int kGround = 6, kEnemy = 8, kEnemies = 550, kEach = 30;

struct Crowd {
  EnemyData dummyData;
  engine::GameObject* player = nullptr;
  engine::Transform* model = nullptr;
  std::vector<std::shared_ptr<WeaponData>> datas;
  std::vector<std::unique_ptr<WeaponBase>> weapons;
  std::vector<Enemy*> enemies;

  Crowd() {
    engine::Engine::Reset();
    EnemyTargeting::Reset();  // no scan answer of an earlier crowd
    MyTime::time = 10;
    MyTime::paused = false;
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = 1 << kGround;
    gm->whatIsGroundAndObjects = 1 << kGround;
    gm->whatIsEnemy = 1 << kEnemy;
    gm->whatIsProjectileRaycast = (1 << kGround) | (1 << kEnemy);
    gm->whatIsProjectileObstruction = 1 << kGround;
    gm->StartPlaying();
    auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    InstallCombatServices();
    player = engine::GameObject::Create("Player");
    player->transform().SetPosition({0, 1, -80});  // far from the crowd: no banana is caught
    model = &engine::GameObject::Create("Model", &player->transform())->transform();
    CombatContext::services.player = [this](CombatPlayer& out) {
      out.transform = &player->transform();
      out.model = model;
      out.feetPosition = player->transform().position();  // level with the dummies' feet
      return true;
    };
    dummyData.hp = 100000000;
    engine::RandomStream random(7);
    for (int i = 0; i < kEnemies; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Dummy");
      go->SetLayer(kEnemy);
      go->transform().SetPosition({random.Range(-30.0f, 30.0f), 1, random.Range(-30.0f, 30.0f)});
      auto* capsule = go->AddComponent<engine::CapsuleCollider>();
      Enemy* enemy = go->AddComponent<Enemy>();
      enemy->id = i + 1;
      enemy->enemyData = &dummyData;
      enemy->hp = enemy->maxHp = 100000000;
      enemy->collider = capsule;
      manager->RegisterEnemy(enemy);
      enemies.push_back(enemy);
    }
    engine::Physics::SyncTransforms();
    engine::Engine::RunFrames(1);  // the pools start
    ProjectileBase::logHits = false;
  }
  ~Crowd() {
    ProjectileBase::logHits = true;
    RemoveCombatServices();
    engine::Engine::Reset();
  }
  WeaponBase* Weapon(EWeapon kind, const char* attack) {
    auto data = std::make_shared<WeaponData>();
    data->eWeapon = kind;
    data->damage = 1;
    data->projectiles = 1;
    data->attackDuration = 100000;
    data->maxDuration = 0;
    data->projectileSpeed = 0.2f;
    data->spawnProjectileRange = 100;
    data->attack = attack;
    (void)data->Init();
    datas.push_back(data);
    weapons.push_back(std::make_unique<WeaponBase>(data));
    return weapons.back().get();
  }
  // A projectile of the weapon's template, set up as its attack would.
  template <class P>
  P* Spawn(WeaponBase* weapon, int index) {
    engine::GameObject* t = WeaponTemplates::Find(weapon->weaponData->attack);
    WeaponAttack* attack = engine::Instantiate(*t)->GetComponent<WeaponAttack>();
    attack->SetAttack(weapon, &player->transform(), 1);
    attack->isAttacking = false;  // the benchmark places its projectiles itself
    ProjectileBase* taken = CombatContext::services.takeProjectile(*attack);
    taken->gameObject().SetActive(true);
    taken->transform().SetPosition(player->transform().position());
    P* p = dynamic_cast<P*>(taken);
    p->Set(weapon, attack, index);
    return p;
  }
};

void BM_AreaWeaponsFrame(benchmark::State& state) {
  Crowd crowd;
  WeaponBase* axe = crowd.Weapon(EWeapon::Axe, "attacks/Axe");
  WeaponBase* banana = crowd.Weapon(EWeapon::Bananarang, "attacks/Bananarang");
  WeaponBase* flames = crowd.Weapon(EWeapon::Flamewalker, "attacks/Axe");
  engine::RandomStream random(11);
  std::vector<ProjectileAxe*> axes;
  std::vector<ProjectileBanana*> bananas;
  std::vector<engine::Vector3> bananaSpots;
  for (int i = 0; i < kEach; ++i) {
    ProjectileAxe* a = crowd.Spawn<ProjectileAxe>(axe, 0);
    a->moveTimer = 1;  // landed
    a->transform().SetPosition({random.Range(-25.0f, 25.0f), 1, random.Range(-25.0f, 25.0f)});
    axes.push_back(a);
    ProjectileBanana* b = crowd.Spawn<ProjectileBanana>(banana, i);
    bananaSpots.push_back({random.Range(-25.0f, 25.0f), 1, random.Range(-25.0f, 25.0f)});
    bananas.push_back(b);
    engine::GameObject* fieldObject = engine::GameObject::Create("Field");
    Firefield* field = fieldObject->AddComponent<Firefield>();
    const engine::Vector3 at{random.Range(-25.0f, 25.0f), 1, random.Range(-25.0f, 25.0f)};
    field->Set(at, at, 4, 100000, 1, flames, "Flamewalker");
  }
  int active = 0;
  for (ProjectileBanana* b : bananas) active += b->gameObject().activeSelf();
  long allocations = 0;
  int64_t frames = 0;
  int64_t hits = 0;
  const auto counted = Enemy::A_Damage.AddLambda([&hits](Enemy*, DamageContainer&) { ++hits; });
  for (auto _ : state) {
    for (int i = 0; i < kEach; ++i) {
      bananas[static_cast<size_t>(i)]->transform().SetPosition(bananaSpots[static_cast<size_t>(i)]);
      if (engine::Rigidbody* body = bananas[static_cast<size_t>(i)]->rb.get())
        body->SetPosition(bananaSpots[static_cast<size_t>(i)]);
    }
    MyTime::time += 0.5f;  // past every cooldown: every projectile and field checks this frame
    const bool count = frames >= 3;
    testsupport::g_allocations = 0;
    testsupport::g_counting = count;
    engine::Engine::RunFrame(engine::Time::fixedDeltaTime());
    testsupport::g_counting = false;
    if (count) allocations += testsupport::g_allocations;
    ++frames;
  }
  Enemy::A_Damage.RemoveToken(counted);
  state.counters["allocs"] =
      frames > 3 ? static_cast<double>(allocations) / static_cast<double>(frames - 3) : 0;
  state.counters["hits"] = frames > 0 ? static_cast<double>(hits) / static_cast<double>(frames) : 0;
  state.counters["bananas"] = active;
}
BENCHMARK(BM_AreaWeaponsFrame)->Unit(benchmark::kMicrosecond);

void BM_SniperShot(benchmark::State& state) {
  Crowd crowd;
  // A line of 60 of the crowd in front of the player.
  for (int i = 0; i < 60; ++i)
    crowd.enemies[static_cast<size_t>(i)]->transform().SetPosition({0, 1, -70.0f + 2 * i});
  engine::Physics::SyncTransforms();
  WeaponBase* sniper = crowd.Weapon(EWeapon::Sniper, "attacks/Sniper");
  engine::GameObject* t = WeaponTemplates::Find("attacks/Sniper");
  WeaponAttack* attack = engine::Instantiate(*t)->GetComponent<WeaponAttack>();
  attack->SetAttack(sniper, &crowd.player->transform(), 1);
  attack->isAttacking = false;
  auto* shot = dynamic_cast<ProjectileSniper*>(CombatContext::services.takeProjectile(*attack));
  engine::GameObject* go = &shot->gameObject();
  long allocations = 0;
  int64_t shots = 0;
  int64_t hits = 0;
  const auto counted = Enemy::A_Damage.AddLambda([&hits](Enemy*, DamageContainer&) { ++hits; });
  for (auto _ : state) {
    // Each shot ends before the next (its bullet would fly on); the same object is taken again.
    MyTime::time += 0.1f;
    shot->ProjectileDone();
    CombatContext::services.takeProjectile(*attack);
    go->SetActive(true);
    go->transform().SetPositionAndRotation(crowd.player->transform().position(),
                                           engine::Quaternion::identity);
    const bool count = shots >= 3;
    testsupport::g_allocations = 0;
    testsupport::g_counting = count;
    shot->Set(sniper, attack, 0);
    testsupport::g_counting = false;
    if (count) allocations += testsupport::g_allocations;
    ++shots;
  }
  Enemy::A_Damage.RemoveToken(counted);
  state.counters["allocs"] =
      shots > 3 ? static_cast<double>(allocations) / static_cast<double>(shots - 3) : 0;
  state.counters["hits"] = shots > 0 ? static_cast<double>(hits) / static_cast<double>(shots) : 0;
}
BENCHMARK(BM_SniperShot)->Unit(benchmark::kMicrosecond);

}  // namespace
