#pragma once
// Pools of debuff objects per kind. Pools are emptied at every stage start, so no debuff object
// outlives the stage whose enemies held it.
#include <map>
#include <memory>
#include <vector>

#include "enemies/enemy_debuff.h"
#include "enemies/debuff_type.h"

class DebuffFactory {
 public:
  static inline std::map<EDebuff, std::vector<std::shared_ptr<EnemyDebuff>>> debuffPools;

  static void Init();
  static void Cleanup();
  // Clears every pool and then the pool table.
  static void Reset();
  // Hands a debuff that ended back to the pool of its kind; a missing object is ignored.
  static void ReturnDebuff(EDebuff kind, std::shared_ptr<EnemyDebuff> debuff);
};
