/*
 * Builds the lists of weapons and tomes that can be offered at this moment. Both functions go
 * through the same steps: registry entries the progression allows, then what the stage player
 * holds, then removal of the banished ones. Removal comes last so that it also strikes a banished
 * weapon or tome the player is holding.
 */
#include "run/offers/unlock_utility.h"

#include <algorithm>

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"

namespace {

// Null without a stage player and also for a player without an inventory, so callers have one test
// for both.
PlayerInventory* StagePlayerInventory() {
  MyPlayer* player = MyPlayer::Instance.get();
  return player ? player->inventory.get() : nullptr;
}

// Appends unless already there: an insertion-ordered set.
template <class T>
void AddOnce(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
  // Null pointers are dropped here, so neither list contains one.
  if (!item) return;
  // Shared pointers compare by address: a held weapon counts as already listed only if it points
  // to the same asset as the registry.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveBanished(std::vector<std::shared_ptr<T>>& list) {
  // Before the first run there is no banished set, and the list stays whole.
  if (!RunUnlockables::banishedUpgradables) return;
  const auto& banished = *RunUnlockables::banishedUpgradables;
  // The set holds base pointers, so T must derive from UnlockableBase and its full definition must
  // be included.
  std::erase_if(list, [&](const std::shared_ptr<T>& item) { return banished.count(item.get()) != 0; });
}

}  // namespace

std::vector<std::shared_ptr<WeaponData>> UnlockUtility::GetAvailableWeapons() {
  std::vector<std::shared_ptr<WeaponData>> weapons;
  // Returns before the held weapons are added, so under this challenge a weapon already held is
  // not offered either.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_WEAPONS)) return weapons;
  if (DataManager* data = DataManager::Instance)
    for (const auto& weapon : data->GetAllWeapons())
      if (weapon && MyAchievements::IsAvailable(weapon.get())) AddOnce(weapons, weapon);
  // A held weapon stays upgradable even when the player has since switched it off.
  if (PlayerInventory* inventory = StagePlayerInventory(); inventory && inventory->weaponInventory)
    for (const auto& [eWeapon, weapon] : inventory->weaponInventory->weapons)
      if (weapon) AddOnce(weapons, weapon->weaponData);
  RemoveBanished(weapons);
  return weapons;
}

std::vector<std::shared_ptr<TomeData>> UnlockUtility::GetAvailableTomes() {
  std::vector<std::shared_ptr<TomeData>> tomes;
  DataManager* data = DataManager::Instance;
  if (data)
    for (const auto& tome : data->GetAllTomes())
      if (tome && MyAchievements::IsAvailable(tome.get())) AddOnce(tomes, tome);
  // The level table stores just the tome kinds, so the registry is needed to get their assets.
  // Held weapons carry their own asset, which is why that list needs no registry at this step.
  if (PlayerInventory* inventory = StagePlayerInventory(); data && inventory && inventory->tomeInventory)
    for (const auto& entry : inventory->tomeInventory->tomeLevels) AddOnce(tomes, data->GetTome(entry.key));
  RemoveBanished(tomes);
  return tomes;
}
