/*
 * Adds, upgrades, toggles and ticks the weapons held in a run. They sit in one vector of kind and
 * owned weapon, which GetWeapon searches from the front; toggling and the level checks go through
 * that search. AddWeapon appends only after the search found nothing, so it never makes a second
 * entry for a kind.
 */
#include "run/inventory/weapon_inventory.h"

#include "core/data/data_manager.h"
#include "run/inventory/inventory_utility.h"
#include "engine/log/log.h"
#include "progression/challenges_tracker.h"

void WeaponInventory::AddWeapon(const WeaponData* weaponData, const StatModifierList* upgradeOffer) {
  // Tested before the lookup, so the challenge blocks upgrades as well as new weapons.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_WEAPONS) || !weaponData) return;
  const EWeapon kind = weaponData->eWeapon;
  WeaponBase* held = GetWeapon(kind);
  if (held) {
    held->Upgrade(upgradeOffer);
  } else {
    DataManager* data = DataManager::Instance;
    if (!data) {
      engine::Log::Error("WeaponInventory.AddWeapon: no data registry for weapon {0}", kind);
      return;
    }
    // Built before the vector grows: if the registry lookup throws, the inventory is unchanged.
    auto weapon = std::make_unique<WeaponBase>(data->GetWeapon(kind));
    // This raw pointer stays valid when the vector reallocates, because the owning pointers move
    // and the weapons do not.
    held = weapon.get();
    weapons.emplace_back(kind, std::move(weapon));
  }
  if (weaponData->hasCrosshair) hasAimableWeapon = true;
  A_WeaponAdded.Raise(held);
}

void WeaponInventory::ToggleWeapon(EWeapon eWeapon, bool enable) {
  WeaponBase* weapon = GetWeapon(eWeapon);
  if (!weapon) return;
  if (enable) weapon->Enable();
  else weapon->Disable();
  // Raised for each call on a held weapon, even if it was already in the requested state.
  A_WeaponToggled.Raise(weapon);
}

void WeaponInventory::Tick() {
  // Nothing called from Use may add a weapon: appending can reallocate the vector and invalidate
  // this loop's iterators.
  for (auto& [kind, weapon] : weapons) {
    (void)kind;
    weapon->Use();
  }
}

WeaponBase* WeaponInventory::GetWeapon(EWeapon eWeapon) const {
  for (const auto& [kind, weapon] : weapons)
    if (kind == eWeapon) return weapon.get();
  return nullptr;
}

int WeaponInventory::GetWeaponLevel(EWeapon eWeapon) const {
  const WeaponBase* weapon = GetWeapon(eWeapon);
  return weapon ? weapon->level : 0;
}

bool WeaponInventory::IsMaxLevel(EWeapon eWeapon) const {
  const WeaponBase* weapon = GetWeapon(eWeapon);
  return weapon && weapon->level >= weapon->weaponData->GetMaxLevel();
}

bool WeaponInventory::IsMaxed() const {
  if (GetNumWeapons() < InventoryUtility::GetNumAvailableWeaponSlots()) return false;
  for (const auto& [kind, weapon] : weapons)
    if (!IsMaxLevel(kind)) return false;
  return true;
}

// The entries stay in the vector after their cleanup; the weapons are destroyed together with it.
void WeaponInventory::Cleanup() {
  for (auto& [kind, weapon] : weapons) {
    (void)kind;
    weapon->Cleanup();
  }
}
