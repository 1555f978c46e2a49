#pragma once
// What the player may hold: weapon and tome slots and the maximum levels, read from the stage
// player's inventory. The level-up, moai and merchant draws join here with the offers.
class IUpgradable;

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
};
