#pragma once
// A stage for the attack kinds: the enemy stage, the kinds registered, warning circles and tubes
// in their pools, and a player: a capsule body on the "Player" layer whose hits land in a
// recorder (the fight services' health) and whose status effects are real.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/effects/player_status_effects.h"
#include "core/effects/status_effect_target.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_kinds.h"
#include "enemies/enemy_special_attack.h"
#include "enemies/enemy_stage.h"
#include "enemies/fight_services.h"

namespace engine {
// Vectors in failure messages.
inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine

namespace attacktest {

using namespace enemytest;
inline constexpr int kPlayer = 11;

// Every hit the player takes.
struct HitRecorder : IStatusEffectTarget {
  struct Hit {
    float damage, knockback;
    engine::Vector3 direction;
    std::string source;
    DcFlags flags;
    Enemy* enemy;
    float time;
  };
  std::vector<Hit> hits;
  int GetMaxHp() const override { return 1000; }
  bool WillDamageKill(float, bool) const override { return false; }
  void DamagePlayerExternal(float damage, float knockback, const engine::Vector3& direction, bool,
                            const std::string& source, DcFlags flags, EDamageEffect,
                            engine::Handle<Enemy> enemy) override {
    hits.push_back({damage, knockback, direction, source, flags, enemy.get(), MyTime::time});
  }
};

class AttackStageTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    engine::LayerMask::SetLayerName(kPlayer, "Player");
    gm->whatIsPlayer = 1 << kPlayer;
    // The player floats where a test puts it: the ground and the enemies do not push it.
    engine::Physics::IgnoreLayerCollision(kPlayer, kGround, true);
    engine::Physics::IgnoreLayerCollision(kPlayer, kEnemy, true);
    RegisterSpecialAttackKinds();
    engine::GameObject* circle = engine::GameObject::CreateTemplate("Circle");
    circle->AddComponent<CircleWarning>()->filler =
        &engine::GameObject::Create("Filler", &circle->transform())->transform();
    pools->warningSpherePool = PoolManager::CreateObjectPool(circle, 2000);
    engine::GameObject* tube = engine::GameObject::CreateTemplate("Tube");
    tube->AddComponent<TubeWarning>()->filler =
        &engine::GameObject::Create("Filler", &tube->transform())->transform();
    pools->warningTubePool = PoolManager::CreateObjectPool(tube, 500);

    playerObject = engine::GameObject::Create("Player");
    playerObject->SetLayer(kPlayer);
    auto* capsule = playerObject->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2);
    player = playerObject->AddComponent<engine::Rigidbody>();
    player->SetUseGravity(false);
    PlacePlayer({0, 1.1f, 0});
    saved.health = FightServices::playerHealth;
    saved.effects = FightServices::playerStatusEffects;
    saved.body = RunState::stagePlayerBody;
    saved.stage = RunState::stageIndex;
    FightServices::playerHealth = [this]() -> IStatusEffectTarget* { return &recorder; };
    FightServices::playerStatusEffects = [this]() -> PlayerStatusEffects* { return &effects; };
    RunState::stagePlayerBody = [this] { return engine::Handle<engine::Rigidbody>(player); };
    RunState::stageIndex = [this] { return stageIndex; };
  }
  void TearDown() override {
    FightServices::playerHealth = saved.health;
    FightServices::playerStatusEffects = saved.effects;
    RunState::stagePlayerBody = saved.body;
    RunState::stageIndex = saved.stage;
    SpecialAttackRegistry::Clear();
    SpecialAttackRegistry::ClearKinds();
    effects.OnDestroy();
    EnemyStageTest::TearDown();
  }

  void PlacePlayer(engine::Vector3 at, engine::Vector3 velocity = engine::Vector3::zero) {
    playerObject->transform().SetPosition(at);
    player->SetPosition(at);
    player->SetVelocity(velocity);
    engine::Physics::SyncTransforms();
  }

  // A record of `kind` with its own numbers, registered under `name`; the template is built.
  std::shared_ptr<const EnemySpecialAttack> Record(const std::string& name, const std::string& kind,
                                                   EEnemyAttack key, float chargeTime, float radius,
                                                   std::map<std::string, float, std::less<>> fields,
                                                   bool effect = true) {
    auto r = std::make_shared<EnemySpecialAttack>();
    r->attackName = name;
    r->kind = kind;
    r->eAttack = key;
    r->attackChargeTime = chargeTime;
    r->attackRadius = radius;
    r->kindFields = std::move(fields);
    r->effect.present = effect;
    r->duration = 5;
    SpecialAttackRegistry::Register(r);
    auto found = SpecialAttackRegistry::Find(name);
    EXPECT_TRUE(found && found->attackPrefab) << name << " has a template";
    return found;
  }

  // A risen enemy that stands still, with `damage` as its hits' damage.
  Enemy* Attacker(engine::Vector3 at = {10, 0, 0}) {
    Enemy* e = Risen(at);
    e->SetSpeedMultiplier(0);
    return e;
  }

  // The attack's object from its pool, started as the controller starts it.
  template <class Kind>
  Kind* Use(const std::shared_ptr<const EnemySpecialAttack>& record, Enemy* attacker) {
    engine::GameObject* go = EnemySpecialAttackPrefab::takeAttackObject(*record);
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    auto* kind = go->GetComponent<Kind>();
    EXPECT_NE(kind, nullptr);
    if (!kind) return nullptr;
    kind->specialAttack = record;
    kind->isActive = true;
    kind->enemy = attacker;
    kind->Init();
    return kind;
  }

  // The warning circles filling now, by their positions.
  static std::vector<engine::Vector3> Circles() {
    std::vector<engine::Vector3> out;
    for (CircleWarning* w : engine::FindObjectsOfType<CircleWarning>())
      if (w->gameObject().activeInHierarchy()) out.push_back(w->transform().position());
    return out;
  }
  static int Tubes() {
    int n = 0;
    for (TubeWarning* w : engine::FindObjectsOfType<TubeWarning>())
      if (w->gameObject().activeInHierarchy()) ++n;
    return n;
  }

  HitRecorder recorder;
  PlayerStatusEffects effects;
  engine::GameObject* playerObject = nullptr;
  engine::Rigidbody* player = nullptr;
  int stageIndex = 0;
  struct {
    std::function<IStatusEffectTarget*()> health;
    std::function<PlayerStatusEffects*()> effects;
    std::function<engine::Handle<engine::Rigidbody>()> body;
    std::function<int()> stage;
  } saved;
};

}  // namespace attacktest
