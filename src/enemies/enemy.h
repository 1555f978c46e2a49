#pragma once
// One enemy of the stage. This holds what weapons, items, targeting and the economy read and call:
// health, flags, the damage entries, death, debuff requests and the static damage and death
// events. Movement, attacks, visuals and pooling grow around it.
#include <map>
#include <memory>

#include "combat/damage_container.h"
#include "core/enums/enemy.h"
#include "enemies/debuff_type.h"
#include "enemies/enemy_debuff.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

struct EnemyData;
class EnemyMovementRb;
namespace engine {
class CapsuleCollider;
}

class Enemy : public engine::Component {
 public:
  // One pending debuff application, applied at the enemy's next debuff update.
  struct AddDebuffContainer {
    EDebuff eDebuff = EDebuff::Poison;
    DamageContainer dc;
    bool hasDc = false;
    float duration = 0;
    int stacks = 0;
  };

  // ---- State ---------------------------------------------------------------------------------
  int id = 0;                        // key in the enemy manager's table
  float hp = 0;                      // current health
  float maxHp = 0;
  float armor = 0;                   // 0..1, the share of a hit taken away
  EEnemyFlag enemyFlag = EEnemyFlag::None;
  const EnemyData* enemyData = nullptr;  // registry asset; lives as long as the program
  float meshRadius = 0.5f;           // horizontal radius of the model, read only
  bool isInvulnerable = false;
  bool isTeleporting = false;
  float echoDamage = 0;              // damage banked by an active Echo debuff
  engine::Handle<engine::CapsuleCollider> collider;
  engine::Handle<EnemyMovementRb> enemyMovement;
  engine::Handle<engine::Transform> visualModel;  // the model; its position is the enemy's feet

  std::map<EDebuff, std::shared_ptr<EnemyDebuff>> debuffs;  // active
  std::map<EDebuff, AddDebuffContainer> debuffsToAdd;       // pending

  static inline engine::Event<Enemy*, DamageContainer&> A_Damage;
  static inline engine::Event<Enemy*, DamageContainer&> A_EnemyDied;

  // ---- Operations ----------------------------------------------------------------------------
  // Queues a debuff; further requests before it applies add their stacks and keep the longer
  // duration. `dc` may be absent. Nothing for an invulnerable enemy.
  void AddDebuff(EDebuff eDebuff, const DamageContainer* dc, float duration, int stacks);
  void RemoveDebuff(EDebuff debuff, bool fromDeath);
  bool HasDebuff(EDebuff debuff) const { return debuffs.count(debuff) != 0; }

  bool CanTakeDamage() const { return hp > 0 && !isTeleporting && !isInvulnerable; }
  // The player's hits; `dc.damage` is scaled in place, so later readers see the final amount.
  void DamageFromPlayerWeapon(DamageContainer& dc);
  void DamageFromPlayerOther(DamageContainer& dc);
  // Kill zones, hazards and scripts: the same intake without on-hit procs.
  void DamageExternal(DamageContainer& dc);

  // Once per enemy life: health to 0, stop, raise A_EnemyDied(this, dc).
  void EnemyDied(DamageContainer& dc);

  engine::Vector3 GetCenterPosition() const;
  engine::Vector3 GetFeetPosition() const;

  bool IsBoss() const { return (enemyFlag & EEnemyFlag::AnyBoss) != EEnemyFlag::None; }
  bool IsStageBoss() const { return HasFlag(enemyFlag, EEnemyFlag::StageBoss); }
  bool IsElite() const { return HasFlag(enemyFlag, EEnemyFlag::Elite); }
  bool IsDead() const { return hp <= 0; }
  bool IsDeadOrDyingNextFrame() const { return hp <= 0 || releaseNextFrame_; }

  // Takes the enemy out of play at the end of the next frame.
  void ReleaseToPoolNextFrame();

  void Update() override;

 private:
  void Damage(DamageContainer& dc);
  void RunOnHitProcs(DamageContainer& dc);

  bool hasDied_ = false;
  bool releaseNextFrame_ = false;
  int64_t releaseFrame_ = 0;
};
