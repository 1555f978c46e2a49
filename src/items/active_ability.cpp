#include "items/active_ability.h"

#include "core/time/my_time.h"

bool AbilityDash::Use() {
  if (isDashing) return false;
  isDashing = true;
  dashTimeLeft = duration;
  return true;
}

void AbilityDash::Tick() {
  if (!isDashing) return;
  dashTimeLeft -= MyTime::fixedDeltaTime;
  if (dashTimeLeft <= 0) {
    dashTimeLeft = 0;
    isDashing = false;
  }
}

std::unique_ptr<ActiveAbility> ActiveAbilityFactory::CreateAbility(EAbiltiyActive ability) {
  if (ability == EAbiltiyActive::Dash) return std::make_unique<AbilityDash>(0.2f, 40.0f);
  return nullptr;
}
