#pragma once
// The hit record, used in both directions (player -> enemy and enemy -> player). Each damage path
// reuses one static record that every call resets, so a receiver that keeps a hit copies it.
#include <string>
#include <string_view>

#include "core/enums/damage.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

class Enemy;

struct DamageContainer {
  // The source of records that have no better name (the spelling is the one saved data knows).
  static constexpr std::string_view unknownDamageSource = "Unkown";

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
  int damageBlockedByArmor = 0;        // what the player's armour absorbed (hits on the player)
  DcFlags flags = DcFlags::None;
  bool canProcJoe = false;

  DamageContainer() = default;
  DamageContainer(float procCoefficientValue, std::string_view source) { Reuse(procCoefficientValue, source); }

  // Every field back for a new hit, with the given proc coefficient and source. Keeps the source
  // text's buffer, so refilling a shared record allocates nothing once it has held a long name.
  void Reuse(float procCoefficientValue, std::string_view source) {
    direction = engine::Vector3(0, 0, 0);
    damage = 0;
    crit = false;
    isExecute = false;
    knockback = 0;
    enemy = nullptr;
    damageEffect = EDamageEffect::None;
    element = EElement::Neutral;
    procCoefficient = procCoefficientValue;
    damageSource.assign(source);
    damageBlockedByArmor = 0;
    flags = DcFlags::None;
    canProcJoe = false;
  }
  // Takes every field of `other` (a receiver keeping a hit copies it into a record of its own).
  void Copy(const DamageContainer& other) { *this = other; }
  void Reset() { *this = DamageContainer(); }

  // The damage number's colour: the effect's colour, else yellow for a crit and white otherwise.
  engine::Color GetColor() const;
};
