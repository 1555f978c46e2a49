#include "items/passives/passive_ability.h"

#include "core/data/character_data.h"

std::unique_ptr<PassiveAbility> PassiveAbilityFactory::CreatePassiveAbility(const PassiveData* passive) {
  if (!passive) return std::make_unique<PassiveAbility>(EPassive::None);
  // The behaviours per kind join here as they are written; until then a passive answers its kind
  // (so the wall climb is recognised) and changes nothing.
  return std::make_unique<PassiveAbility>(passive->ePassive);
}
