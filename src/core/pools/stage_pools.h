#pragma once
// The stage's named object pools. The pool manager (run layer) is one and builds them; the
// subsystems below the run take and return objects through Current(), which the run layer
// installs at boot. Outside a stage there is none.
#include <functional>
#include <memory>

#include "core/pools/pool_components.h"

class StagePools {
 public:
  using PoolPtr = std::shared_ptr<GameObjectPool>;

  // ---- [Named pools] in build order ---------------------------------------------------------------
  PoolPtr footstepPool, bulletHitPool, ghostPool, angrySoulPool, rocketPool, bullseyePool, explosionPool, poisonPool,
      critEffectPool, megaCritPool, executePool, grandmaTonicPool, quinMaskPool, spicyMeatballPool, zorvPool, snekPool,
      orbPool, bloodmarkPool, eatPool, cursedHitPool, charmPool, cactusPool, damageNumbersPool, xpPool, goldPool,
      silverPool, pickupeffectPool, goldBurstPool, powerupPool, borgorPool, tumbleweedPool, tumbleweedBreakPool,
      firefieldPool, lightningStrikePool, chainLightningPool, freezeFxPool, warningSpherePool, warningTubePool,
      enemyPool, enemySpawnFxPool, enemyStatusSymbolsPool;

  // The stage's pool manager; not installed or outside a stage: none.
  static inline std::function<StagePools*()> findCurrent;
  static StagePools* Current() { return findCurrent ? findCurrent() : nullptr; }

 protected:
  StagePools() = default;
  ~StagePools() = default;
};
