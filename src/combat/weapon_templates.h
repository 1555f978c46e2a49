#pragma once
// The attack templates the weapon pools copy: one attack object per weapon kind ("attacks/<Weapon>",
// the name the weapon data carries), holding the template of its projectile. Only kinds whose
// projectile class exists have one; the others have no template yet, and their pools stay empty.
// The effects of the stage's named pools that weapons use ("effects/Rocket", "effects/Explosion")
// are found the same way.
#include <functional>
#include <string_view>

#include "engine/core/core.h"
#include "engine/core/scope.h"

class WeaponTemplates {
 public:
  // The template, made on first request (and again after an engine reset removed it); none for
  // an unknown name.
  static engine::GameObject* Find(std::string_view name);
  // Whether a template exists for that name without making it.
  static bool Has(std::string_view name);
  // Called on every template as it is made, with its name: the run layer dresses the weapons'
  // objects with their muzzles, trails and sounds (effects and audio sit above combat). Unset:
  // the templates stay bare and silent.
  static inline std::function<void(std::string_view name, engine::GameObject& made)> dress;
  QR_SCOPE(Process, dress);  // installed at boot with the combat services
};
