/*
 * Answers what the pickups ask about the player's effects and item rewards: an installed hook's
 * result is returned as it is, otherwise the reward is worked out from the copy count, with one
 * MyRandom roll where chance decides.
 */
#include "pickups/pickup_services.h"

#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/util/my_random.h"

bool PickupServices::HasStatusEffect(EStatusEffect kind) {
  PlayerStatusEffects* effects = StatusEffects();
  return effects && effects->HasStatusEffect(kind);
}

int PickupServices::ExtraShards(int copies) {
  if (getExtraShards) return getExtraShards(copies);
  double chance = 0.12 * copies;
  return MyRandom::Get().NextDouble() < chance ? 1 : 0;
}

int PickupServices::ExtraGold(int copies) {
  if (getExtraGold) return getExtraGold(copies);
  float x = 0.15f * static_cast<float>(copies);
  int certain = 0;
  float chance = x;
  // Ten copies give x = 1.5, so 1 gold is certain and a second comes with chance 0.5; up to six
  // copies x stays below 1 and is itself the chance.
  if (x > 1) {
    certain = static_cast<int>(std::floor(x));
    chance = x - static_cast<float>(certain);
  }
  return certain + (MyRandom::Get().NextDouble() < static_cast<double>(chance) ? 1 : 0);
}

float PickupServices::RewardMultiplier(int copies) {
  if (getRewardMultiplier) return getRewardMultiplier(copies);
  return 1 + 0.18f * static_cast<float>(copies);
}

// A hook added to the header has to be cleared here too, or it outlives the reset.
void PickupServices::Reset() {
  playerTransform = nullptr;
  hasInventory = nullptr;
  statusEffects = nullptr;
  addXp = nullptr;
  playXp = nullptr;
  playGold = nullptr;
  playSilver = nullptr;
  addSilver = nullptr;
  changeGold = nullptr;
  canHeal = nullptr;
  itemAmount = nullptr;
  getExtraShards = nullptr;
  getExtraGold = nullptr;
  getRewardMultiplier = nullptr;
  playerXp = nullptr;
  spawnPickupOrb = nullptr;
  goldBurstEffect = nullptr;
}
