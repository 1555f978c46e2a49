#pragma once
// What the player may hold (weapon and tome slots, the maximum levels, read from the stage
// player's inventory) and the draws of three offer screens: the level-up choice, the moai's items
// and the shady merchant's items. Every draw uses the shared generator (MyRandom), except the
// rarity rolls and the merchant's golden-ring chance, which use the engine's random.
#include <memory>
#include <vector>

#include "core/enums/item.h"

class IUpgradable;
class ItemData;

class InventoryUtility {
 public:
  static constexpr int MAX_WEAPON_LEVEL_BASE = 40;
  static constexpr int MAX_TOME_LEVEL_BASE = 99;

  // 1 under "minimalist"; otherwise the bought level of the shop upgrade + 2.
  static int GetNumAvailableWeaponSlots();
  static int GetNumAvailableTomeSlots();
  // The slot boxes the level-up screen shows.
  static int GetNumMaxWeaponSlots() { return 4; }
  static int GetNumMaxTomeSlots() { return 4; }
  // A slot of that kind is free (false without a stage player).
  static bool CanUnlockWeapons();
  static bool CanUnlockTomes();
  // Tomes and weapons need a free slot of their kind; anything else can always be taken.
  static bool CanUnlockItem(const IUpgradable& upgradable);

  // 40 plus the steel pot's levels; 99 plus the wizard's hat's levels.
  static int GetWeaponMaxLevel();
  static int GetNumExtraWeaponLevels();
  static int GetTomeMaxLevel();
  static int GetNumExtraTomeLevels();
  static int GetNumUpgrades() { return 3; }

  // The level-up offer: up to three distinct weapons and tomes below their maximum level, each
  // pick an upgrade of something held with chance 1/n (n the offer's size) while both held and
  // new candidates remain; new ones only while a slot of their kind is free.
  static std::vector<std::shared_ptr<IUpgradable>> GetRandomUpgrades();
  // 2 draws in mode 0, else 3; luck x0.5 in mode 0, x1.5 in mode 2; mode 3 draws from the
  // Legendary pool whatever the roll. An empty pool makes its draw yield nothing.
  static std::vector<std::shared_ptr<ItemData>> GetRandomItemsMoai(int moaiLuckMode);
  // Three draws, never below `itemRarity`, at half the player's luck. The golden ring is in the
  // merchant's pool only one time in 400.
  static std::vector<std::shared_ptr<ItemData>> GetRandomItemsShadyGuy(EItemRarity itemRarity);
};
