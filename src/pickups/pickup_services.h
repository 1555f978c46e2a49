#pragma once
// What the pickups need of the layers above them: the player, its inventory and items, and the
// stage's effect hub. The run layer installs the player and inventory hooks at boot; the effect
// hub installs its own while it lives. Not installed, a hook reads as "no player" / "nothing".
#include <functional>
#include <optional>

#include "core/enums/item.h"
#include "core/enums/pickup.h"
#include "core/enums/status_effect.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"

class PlayerStatusEffects;

struct PickupServices {
  // ---- [Player] (run layer) ---------------------------------------------------------------------
  // The stage player's root transform; none without a player.
  static inline std::function<engine::Transform*()> playerTransform;
  QR_SCOPE(Process, playerTransform);
  // The player's run inventory exists.
  static inline std::function<bool()> hasInventory;
  QR_SCOPE(Process, hasInventory);
  static inline std::function<PlayerStatusEffects*()> statusEffects;
  QR_SCOPE(Process, statusEffects);
  static inline std::function<void(int)> addXp;       // the inventory's own rules apply (no_xp, dead)
  QR_SCOPE(Process, addXp);
  static inline std::function<void(int)> addSilver;   // ignored while the player is dead
  QR_SCOPE(Process, addSilver);
  static inline std::function<void(int)> changeGold;  // x GoldIncreaseMultiplier, the inventory's cap
  QR_SCOPE(Process, changeGold);
  static inline std::function<bool()> canHeal;        // hp above 0 and below max
  QR_SCOPE(Process, canHeal);
  // The player's experience total; none without experience data.
  static inline std::function<std::optional<int>()> playerXp;
  QR_SCOPE(Process, playerXp);
  // Copies of an item the player's item inventory holds; 0 without one.
  static inline std::function<int(EItem)> itemAmount;
  QR_SCOPE(Process, itemAmount);

  // ---- [Effect hub] (installed while the stage's hub lives) -------------------------------------
  static inline std::function<void(EPickup, engine::Vector3)> spawnPickupOrb;
  QR_SCOPE(Process, spawnPickupOrb);
  static inline std::function<void(engine::Vector3)> goldBurstEffect;
  QR_SCOPE(Process, goldBurstEffect);

  static engine::Transform* PlayerTransform() { return playerTransform ? playerTransform() : nullptr; }
  static bool HasInventory() { return hasInventory && hasInventory(); }
  static PlayerStatusEffects* StatusEffects() { return statusEffects ? statusEffects() : nullptr; }
  static bool HasStatusEffect(EStatusEffect kind);
  static void AddXp(int amount) {
    if (addXp) addXp(amount);
  }
  static void AddSilver(int amount) {
    if (addSilver) addSilver(amount);
  }
  static void ChangeGold(int amount) {
    if (changeGold) changeGold(amount);
  }
  static bool CanHeal() { return canHeal && canHeal(); }
  static std::optional<int> PlayerXp() { return playerXp ? playerXp() : std::nullopt; }
  static int ItemAmount(EItem item) { return itemAmount ? itemAmount(item) : 0; }

  // ---- [Sound] (the audio manager; none exists yet, so nothing plays until one installs these) ----
  // The experience, gold and silver sounds, played at the moment each is collected.
  static inline std::function<void()> playXp;
  QR_SCOPE(Process, playXp);
  static inline std::function<void()> playGold;
  QR_SCOPE(Process, playGold);
  static inline std::function<void()> playSilver;
  QR_SCOPE(Process, playSilver);
  static void PlayXp() {
    if (playXp) playXp();
  }
  static void PlayGold() {
    if (playGold) playGold();
  }
  static void PlaySilver() {
    if (playSilver) playSilver();
  }

  // ---- [Item rewards] ---------------------------------------------------------------------------
  // The held items' own rules, installed by the run layer (it reads the item objects). Without
  // them the same rules by copy count: Echo Shard 1 extra experience pickup with chance 0.12 per
  // copy; Golden Glove 0.15 extra gold per copy, the whole part certain and the rest a chance;
  // Pumpkin x (1 + 0.18 per copy).
  static inline std::function<int(int copies)> getExtraShards;
  QR_SCOPE(Process, getExtraShards);
  static inline std::function<int(int copies)> getExtraGold;
  QR_SCOPE(Process, getExtraGold);
  static inline std::function<float(int copies)> getRewardMultiplier;
  QR_SCOPE(Process, getRewardMultiplier);
  static int ExtraShards(int copies);
  static int ExtraGold(int copies);
  static float RewardMultiplier(int copies);

  // Back to "not installed" (tests).
  static void Reset();
};
