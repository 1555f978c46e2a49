/*
 * Empties the program-wide hooks of DataServices, so its wrappers answer with their defaults
 * again, for example 0 from GetSilver() and 40 from GetWeaponMaxLevel(); a hook added to the
 * struct needs a line here, or it survives Reset().
 */
#include "core/data/data_services.h"

void DataServices::Reset() {
  isAchievementUnlocked = nullptr;
  getLifetimeStat = nullptr;
  isAchievementClaimed = nullptr;
  getCharacterRank = nullptr;
  getShopItemLevel = nullptr;
  getSilver = nullptr;
  isUnlockableUnlocked = nullptr;
  getWeaponLevel = nullptr;
  getTomeLevel = nullptr;
  getWeaponMaxLevel = nullptr;
  getTomeMaxLevel = nullptr;
  getUpgradeOffer = nullptr;
  getEliteEnemyXpMultiplier = nullptr;
  createItem = nullptr;
  createPassive = nullptr;
  describeItem = nullptr;
  describePassive = nullptr;
  describeWeaponUpgrade = nullptr;
  describeTomeUpgrade = nullptr;
  describeTomeModifier = nullptr;
  describeSpecialTome = nullptr;
  findTemplate = nullptr;
  findMaterial = nullptr;
  localize = nullptr;
}
