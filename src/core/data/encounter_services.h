#pragma once
// What the encounter records' effects reach of the run: the player's gold, health and stat
// changes, the chest price, the paying charge shrine, the Wrench and the HUD's score popups. All of
// it lives above the base layer; the run layer installs these at boot. Not installed: no player,
// so gold and health effects are refused and nothing is applied.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/scope.h"

class StatInventory;

struct EncounterServices {
  static inline std::function<std::optional<float>()> playerGold;
  QR_SCOPE(Process, playerGold);
  static inline std::function<void(int)> changeGold;
  QR_SCOPE(Process, changeGold);
  // (hp, maxHp) of the player's health.
  static inline std::function<std::optional<std::pair<float, float>>()> playerHealth;
  QR_SCOPE(Process, playerHealth);
  static inline std::function<void(int amount)> heal;            // overheal allowed
  QR_SCOPE(Process, heal);
  static inline std::function<void(float amount)> damageExternal;  // source "Enemy", no knockback
  QR_SCOPE(Process, damageExternal);
  static inline std::function<StatInventory*()> playerStatInventory;
  QR_SCOPE(Process, playerStatInventory);
  static inline std::function<float()> chestPrice;
  QR_SCOPE(Process, chestPrice);
  // The charge shrine now paying out is golden.
  static inline std::function<bool()> lastRewardShrineGolden;
  QR_SCOPE(Process, lastRewardShrineGolden);
  // The held Wrench's factor for fresh stat offers; none without the Wrench.
  static inline std::function<std::optional<float>()> wrenchMultiplier;
  QR_SCOPE(Process, wrenchMultiplier);
  // A score popup on the HUD: (description, header).
  static inline std::function<void(const std::string&, const std::string&)> addScore;
  QR_SCOPE(Process, addScore);
};
