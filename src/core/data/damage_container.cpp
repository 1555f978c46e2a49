#include "core/data/damage_container.h"

#include <stdexcept>

#include "core/util/my_color_utility.h"

engine::Color DamageContainer::GetColor() const {
  if (damageEffect != EDamageEffect::None) {
    // An effect without a palette entry shows like a plain hit rather than failing the hit.
    try {
      return MyColorUtility::GetDamageEffectColor(damageEffect);
    } catch (const std::out_of_range&) {
    }
  }
  if (crit) return engine::Color(1, 235.0f / 255, 4.0f / 255, 1);
  return engine::Color(1, 1, 1, 1);
}
