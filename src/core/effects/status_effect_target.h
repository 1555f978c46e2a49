#pragma once
// What the status effects need of the player they sit on: its health, for the damage over time of
// bleed and poison, and whether poison can take hold. The player's health and root object answer
// it; the run inventory hands it to its status effects once the health exists.
#include <string>

#include "core/enums/damage.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

class Enemy;

class IStatusEffectTarget {
 public:
  virtual ~IStatusEffectTarget() = default;

  virtual int GetMaxHp() const = 0;
  // Whether the damage would bring health plus overheal to 0 or below (false when the shield
  // would take it and is not ignored).
  virtual bool WillDamageKill(float damage, bool ignoreShield) const = 0;
  virtual void DamagePlayerExternal(float damage, float knockback, const engine::Vector3& direction,
                                    bool ignoreShield, const std::string& damageSource, DcFlags flags,
                                    EDamageEffect damageEffect, engine::Handle<Enemy> enemy) = 0;
  // True while poison cannot take hold: Athena with her aegis shield up.
  virtual bool IsPoisonWarded() const { return false; }
};
