#pragma once
// The hit record, used in both directions (player -> enemy and enemy -> player). Each damage path
// reuses one static record that every call resets, so a receiver that keeps a hit copies it.
#include <string>

#include "core/enums/damage.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

class Enemy;

struct DamageContainer {
  engine::Vector3 direction{0, 0, 0};  // knockback direction, normalised by the receiver
  float damage = 0;
  bool crit = false;
  bool isExecute = false;
  float knockback = 0;
  engine::Handle<Enemy> enemy;         // the enemy hit (or dealing the hit); may be absent
  EDamageEffect damageEffect = EDamageEffect::None;
  EElement element = EElement::Neutral;
  float procCoefficient = 1;           // on-hit items run only while above 0
  std::string damageSource;            // weapon, item or effect name; "mod:<id>" for mod items
  float damageBlockedByArmor = 0;
  DcFlags flags = DcFlags::None;
  bool canProcJoe = false;

  // Takes every field of `other` (a receiver keeping a hit copies it into a record of its own).
  void Copy(const DamageContainer& other) { *this = other; }
  void Reset() { *this = DamageContainer(); }
};
