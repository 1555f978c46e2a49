#pragma once
// Which weapons and tomes a level-up may offer: what the player has earned (unlocked, bought and
// switched on), plus whatever the player already holds so it stays upgradable, minus what was
// banished this run. Nothing of this is stored: each call asks the registry, the progression and
// the stage player's inventory afresh.
#include <memory>
#include <vector>

class TomeData;
class WeaponData;

class UnlockUtility {
 public:
  // The unlock shop's factor on an unlockable's listed price (halves to even).
  static constexpr float UNLOCKABLE_PRICE_MULTIPLIER = 1.75f;

  // In registry order, then held weapons not already listed; none at all under "no_weapons".
  static std::vector<std::shared_ptr<WeaponData>> GetAvailableWeapons();
  // The same for tomes (no challenge rule). No tome appears twice.
  static std::vector<std::shared_ptr<TomeData>> GetAvailableTomes();
};
