// One physics step (a frame of one step) among 550 enemies with a combat aura, an ice aura, a
// 49-orb ring and a laser standing at the player, plus 50 exploding-shot blasts in the step.
// Every enemy has a huge health so none dies; hits are not logged. The counters report the
// blasts' and standing attacks' hits per step and the heap allocations per step once warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/chunkers_attack.h"
#include "combat/combat_context.h"
#include "combat/damage_auras.h"
#include "combat/laser_beam_attack.h"
#include "combat/projectile_explosives.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "core/data/enemy_data.h"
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

// Measures the cost, hits and heap use of standing attacks and blasts in one crowded scene. Field
// builds the scene in a fixed order: managers and services first, then the dummies, one frame to
// start the pools, and last the weapons with their attacks and shots. Step then fires the blasts
// by hand and runs a single engine frame, which drives the standing attacks. The benchmark warms
// the scene up before it counts, and reads hits through the static damage event. As the engine and
// its services are process-wide, only one Field may be alive at a time.
constexpr int kGround = 6, kEnemy = 8;

std::unique_ptr<WeaponBase> MakeWeapon(EWeapon kind, float projectiles, bool aura) {
  auto data = std::make_shared<WeaponData>();
  data->eWeapon = kind;
  data->damage = 1;
  data->projectiles = static_cast<int>(projectiles);
  data->endCooldown = 0.3f;
  data->attackDuration = 1e6f;
  data->maxDuration = 0;
  data->isAura = aura;
  data->spawnProjectileRange = 40;
  // The template path is built from the enum's name, and the caller dereferences the lookup's
  // result without a check, so a kind passed for an aura needs a template under that name.
  data->attack = "attacks/" + std::string(engine::EnumName(kind));
  (void)data->Init();
  return std::make_unique<WeaponBase>(data);
}

struct Field {
  EnemyData dummyData;
  engine::GameObject* player = nullptr;
  engine::GameObject* ground = nullptr;
  std::vector<std::unique_ptr<WeaponBase>> weapons;
  std::vector<ProjectileExploding*> shots;

  Field() {
    engine::Engine::Reset();
    MyTime::time = 10;
    MyTime::paused = false;
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = gm->whatIsGroundAndObjects = 1 << kGround;
    gm->whatIsEnemy = 1 << kEnemy;
    gm->whatIsProjectileRaycast = (1 << kGround) | (1 << kEnemy);
    gm->whatIsProjectileObstruction = 1 << kGround;
    gm->StartPlaying();
    auto* manager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    // Set before the first frame, because the pools start in that frame.
    pools->explosionFx = WeaponTemplates::Find("effects/Explosion");
    player = engine::GameObject::Create("Player");
    ground = engine::GameObject::Create("Ground");
    ground->SetLayer(kGround);
    // The box is 1 m high, so its top lies at -1.5 + 0.5 = -1, level with the lower end of a 2 m
    // capsule centred at height 0.
    ground->transform().SetPosition({0, -1.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    InstallCombatServices();
    // The callback captures this Field, so it must not be called once the Field is gone; the
    // destructor removes the services for that reason too.
    CombatContext::services.player = [this](CombatPlayer& out) {
      out.transform = &player->transform();
      out.feetPosition = player->transform().position();
      out.modelForward = engine::Vector3::forward;
      return true;
    };
    dummyData.hp = 1e9f;
    engine::RandomStream random(7);
    for (int i = 0; i < 550; ++i) {
      engine::GameObject* go = engine::GameObject::Create("Dummy");
      go->SetLayer(kEnemy);
      // The radius is drawn evenly, not the area, so the crowd is densest near the player: about
      // half the dummies stand within 15.75 m, which is only about 28% of the disc.
      const float r = random.Range(1.5f, 30.0f), a = random.Range(0.0f, 6.2831853f);
      go->transform().SetPosition({r * std::cos(a), 0, r * std::sin(a)});
      auto* capsule = go->AddComponent<engine::CapsuleCollider>();
      capsule->SetRadius(0.5f);
      capsule->SetHeight(2);
      Enemy* enemy = go->AddComponent<Enemy>();
      enemy->id = static_cast<uint32_t>(i + 1);
      enemy->enemyData = &dummyData;
      enemy->hp = enemy->maxHp = 1e9f;
      enemy->collider = capsule;
      manager->RegisterEnemy(enemy);
    }
    engine::Physics::SyncTransforms();
    ProjectileBase::logHits = false;
    engine::Engine::RunFrames(1);  // the pools start

    for (EWeapon kind : {EWeapon::Aura, EWeapon::Frostwalker, EWeapon::Chakram, EWeapon::Whip}) {
      // The weapon is stored before its attack gets a raw pointer to it. Later growth of the
      // vector moves the unique_ptrs but not the weapons, so these pointers stay valid.
      weapons.push_back(MakeWeapon(kind, kind == EWeapon::Chakram ? 49 : 1, true));
      engine::GameObject* made = engine::Instantiate(*WeaponTemplates::Find(weapons.back()->weaponData->attack),
                                                     &player->transform(), false);
      made->SetActive(true);
      made->GetComponent<ConstantAttack>()->Set(weapons.back().get());
    }
    weapons.push_back(MakeWeapon(EWeapon::Spear, 1, false));
    WeaponBase* spear = weapons.back().get();
    auto* attack = engine::Instantiate(*WeaponTemplates::Find("attacks/Spear"), engine::Vector3::zero,
                                       engine::Quaternion::identity)
                       ->GetComponent<WeaponAttack>();
    attack->SetAttack(spear, &player->transform(), 1);
    // Here the attack only supplies the projectile prefab and the shots' weaponAttack link, so it
    // is stopped as soon as it is set up.
    attack->StopAttackNoCoroutine();
    engine::GameObject* shotTemplate = attack->prefabProjectile.get();
    for (int i = 0; i < 50; ++i) {
      engine::GameObject* go = engine::Instantiate(*shotTemplate, engine::Vector3::zero, engine::Quaternion::identity);
      go->SetActive(true);
      auto* shot = go->GetComponent<ProjectileExploding>();
      // The links are assigned directly and Set is not called, so these two fields are the setup
      // the shots get here before their blasts.
      shot->weaponBase = spear;
      shot->weaponAttack = attack;
      // Spreads the blasts over a grid of ten columns 5 m apart and five rows 8 m apart. Shot 37
      // lands at x = 7 * 5 - 22 = 13, z = 3 * 8 - 16 = 8.
      go->transform().SetPosition({static_cast<float>(i % 10) * 5 - 22, 0, static_cast<float>(i / 10) * 8 - 16});
      shots.push_back(shot);
      go->SetActive(false);  // only the blasts run, not the flights
    }
  }
  // The engine is reset in the body, before the members go, because enemies, attacks and shots
  // hold raw pointers to the dummy data and the weapons.
  ~Field() {
    ProjectileBase::logHits = true;
    RemoveCombatServices();
    engine::Engine::Reset();
  }
  void Step() {
    // Calls the hit handler directly with the ground's collider, which works on the inactive shots
    // because it is a plain method call and needs no engine update.
    for (ProjectileExploding* shot : shots) shot->Hitscan(*ground->GetComponent<engine::BoxCollider>());
    engine::Engine::RunFrame(engine::Time::fixedDeltaTime());
  }
};

void BM_StandingAttacksAndBlastsStep(benchmark::State& state) {
  Field field;
  long hits = 0;
  // The handler refers to a local variable but is registered on a static event, so it has to be
  // removed by its token before this function returns.
  const auto token = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer&) { ++hits; });
  for (int i = 0; i < 120; ++i) field.Step();  // warm: books, buffers and the beam's points exist
  // Drops the warm-up's hits, so that dividing by the iteration count covers measured steps only.
  hits = 0;
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    // Counting is on only around Step, which keeps the benchmark loop's own allocations out of the
    // figure.
    testsupport::g_counting = true;
    field.Step();
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  Enemy::A_Damage.RemoveToken(token);
  state.counters["hitsPerStep"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["allocsPerStep"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StandingAttacksAndBlastsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
