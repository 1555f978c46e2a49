/*
 * Holds what the passives share and builds the one that fits a character. Stat changes stay in the
 * passive's own modifiers and are looked up here by stat and modify type. Level-ups come from one
 * player event, joined and left through the two functions below. The factory turns passive data
 * into a new object that the caller owns; it does not call Init on it.
 */
#include "items/passives/passive_ability.h"

#include <typeinfo>

#include "core/data/character_data.h"
#include "core/data/external_data.h"
#include "items/item_player.h"
#include "items/passives/combat_passives.h"
#include "items/passives/level_passives.h"
#include "items/passives/time_passives.h"

// The 0 for nothing stored is returned for Multiplication too, so it is not a neutral factor there
// and cannot be told from a stored 0.
float PassiveAbility::GetStat(EStat stat, EStatModifyType type) const {
  auto it = statModifiers.find(stat);
  if (it == statModifiers.end()) return 0;
  for (const StatModifier& m : it->second.GetModifiers())
    if (m.modifyType == type) return m.modification;
  return 0;
}

void PassiveAbility::ListenToLevelUps() {
  if (ItemPlayer::levelUpEvent) ItemPlayer::levelUpEvent->Add(this, &PassiveAbility::LevelUpHandler);
}

// Has to name the same object and handler as ListenToLevelUps. The defaulted destructor does not
// unsubscribe, so Cleanup must run before the passive is destroyed.
void PassiveAbility::StopListeningToLevelUps() {
  if (ItemPlayer::levelUpEvent) ItemPlayer::levelUpEvent->Remove(this, &PassiveAbility::LevelUpHandler);
}

std::unique_ptr<PassiveAbility> PassiveAbilityFactory::CreatePassiveAbility(const PassiveData* passive) {
  if (!passive) return std::make_unique<PassiveAbilityMissing>();
  // Compares the exact dynamic type, which makes the static_cast below valid; a class derived from
  // it would not match and would go to the switch.
  if (typeid(*passive) == typeid(VantreloLevelPassiveData)) {
    // Calling an empty std::function would throw.
    if (!createContentPackagePassive) return std::make_unique<PassiveAbilityMissing>();
    return createContentPackagePassive(static_cast<const VantreloLevelPassiveData&>(*passive));
  }
  switch (passive->ePassive) {
    case EPassive::RngBlessing:
      return std::make_unique<PassiveAbilityRngBlessing>();
    case EPassive::Reinforced:
      return std::make_unique<PassiveAbilityReinforced>();
    case EPassive::Flowstate:
      return std::make_unique<PassiveAbilityFlowstate>();
    case EPassive::CritHappens:
      return std::make_unique<PassiveAbilityCritHappens>();
    case EPassive::Warrior:
      return std::make_unique<PassiveAbilityWarrior>();
    case EPassive::WallClimb:
      return std::make_unique<PassiveAbilityWallClimb>();
    case EPassive::Quantum:
      return std::make_unique<PassiveAbilityQuantumXp>();
    case EPassive::Vampire:
      return std::make_unique<PassiveAbilityVampire>();
    case EPassive::Curse:
      return std::make_unique<PassiveAbilityCurse>();
    case EPassive::Gamba:
      return std::make_unique<PassiveAbilityGamba>();
    case EPassive::SpeedDemon:
      return std::make_unique<PassiveAbilitySpeedDemon>();
    case EPassive::Float:
      return std::make_unique<PassiveAbilityFloating>();
    case EPassive::Enduring:
      return std::make_unique<PassiveAbilityEnduring>();
    case EPassive::Stonks:
      return std::make_unique<PassiveAbilityStonks>();
    case EPassive::LockIn:
      return std::make_unique<PassiveAbilityLockIn>();
    case EPassive::Hoarder:
      return std::make_unique<PassiveAbilityHoarder>();
    case EPassive::Bullseye:
      return std::make_unique<PassiveAbilityBullseye>();
    case EPassive::Flex:
      return std::make_unique<PassiveAbilityFlex>();
    case EPassive::Plague:
      return std::make_unique<PassiveAbilityPlague>();
    case EPassive::Shadowstep:
      return std::make_unique<PassiveAbilityShadowstep>();
    case EPassive::Zap:
      return std::make_unique<PassiveAbilityZooma>();
    default:
      return std::make_unique<PassiveAbilityMissing>();
  }
}
