#pragma once
// Pools of debuff objects per kind. Pools are emptied at every stage start, so no debuff object
// outlives the stage whose enemies held it.
#include <map>
#include <memory>
#include <vector>

#include "core/data/damage_container.h"
#include "enemies/debuff_type.h"
#include "enemies/enemy_debuff.h"

class Enemy;

class DebuffFactory {
 public:
  static inline std::map<EDebuff, std::vector<std::shared_ptr<EnemyDebuff>>> debuffPools;
  // Objects each kind's pool has made this stage; a pool makes at most 2 x the enemy pool's size.
  static inline std::map<EDebuff, int> createdCounts;

  static void Init();
  static void Cleanup();
  // Clears every pool and then the pool table.
  static void Reset();
  // A ready debuff of the kind on the enemy (stacks added, ticks set), or none when the kind makes
  // no object (Charm) or its pool is used up.
  static std::shared_ptr<EnemyDebuff> GetDebuff(EDebuff kind, Enemy& enemy, const DamageContainer* dc, float duration,
                                                int stacks);
  // Hands a debuff that ended back to the pool of its kind; a missing object is ignored.
  static void ReturnDebuff(EDebuff kind, std::shared_ptr<EnemyDebuff> debuff);
  // A new object of the kind's class; none for kinds without one.
  static std::shared_ptr<EnemyDebuff> CreateDebuff(EDebuff kind);
};
