#pragma once
// What the HUD meters read of the subsystems above the interface (the player, the run's inventory,
// the pickups, the effects). The run layer installs every member at boot (src/run/boot/
// hud_hooks.cpp); each one not installed reads as "no player": the meter skips that step.
// Events are the owners' own static events, reached through pointers so a test that clears an
// event keeps the HUD subscribed to the same object.
#include <functional>
#include <optional>

#include "core/data/damage_container.h"
#include "core/enums/pickup.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"

class PlayerHealth;
class PlayerInventory;
class PlayerStatusEffects;
class PlayerXp;
class StatInventory;
class WeaponBase;

// The player's health model as the bars draw it.
struct HudHealth {
  int hp = 0;
  int maxHp = 0;
  float overheal = 0;
  float maxOverheal = 0;
  float shield = 0;
  float maxShield = 0;
  // Whole points of health plus overheal.
  int CombinedHp() const { return static_cast<int>(static_cast<float>(hp) + overheal); }
  int CombinedMaxHp() const { return static_cast<int>(static_cast<float>(maxHp) + overheal); }
};

// What the crosshair reads of the player each frame.
struct HudAim {
  bool hasWeaponInventory = false;  // the inventory, its weapon inventory and weapon map exist
  bool hasAimableWeapon = false;
  bool hasInput = false;
  bool aiming = false;
  bool hasMovement = false;
  int movementState = 0;  // EMovementState flags; Airborne alone is 16
  float speed = 0;        // the whole velocity's length
};

struct HudServices {
  // ---- events of the owners above ----
  static inline engine::Event<PlayerHealth*, const DamageContainer&, bool>* takeDamage = nullptr;
  QR_SCOPE(Process, takeDamage);
  static inline engine::Event<PlayerHealth*, float, bool>* heal = nullptr;
  QR_SCOPE(Process, heal);
  static inline engine::Event<PlayerHealth*>* maxValuesChanged = nullptr;
  QR_SCOPE(Process, maxValuesChanged);
  static inline engine::Event<PlayerHealth*>* overhealUpdate = nullptr;
  QR_SCOPE(Process, overhealUpdate);
  static inline engine::Event<PlayerXp*, int>* xpAdded = nullptr;
  QR_SCOPE(Process, xpAdded);
  static inline engine::Event<int>* levelUp = nullptr;
  QR_SCOPE(Process, levelUp);
  static inline engine::Event<PlayerInventory*, int>* goldChange = nullptr;
  QR_SCOPE(Process, goldChange);
  static inline engine::Event<>* chestPriceIncreased = nullptr;
  QR_SCOPE(Process, chestPriceIncreased);
  static inline engine::Event<WeaponBase*>* weaponAdded = nullptr;
  QR_SCOPE(Process, weaponAdded);
  static inline engine::Event<WeaponBase*>* weaponRemoved = nullptr;
  QR_SCOPE(Process, weaponRemoved);

  // ---- reads ----
  // The stage player's inventory (none without a game manager or player).
  static inline std::function<PlayerInventory*()> playerInventory;
  QR_SCOPE(Process, playerInventory);
  static inline std::function<PlayerHealth*(const PlayerInventory&)> healthOf;
  QR_SCOPE(Process, healthOf);
  static inline std::function<HudHealth(const PlayerHealth&)> readHealth;
  QR_SCOPE(Process, readHealth);
  static inline std::function<PlayerXp*(const PlayerInventory&)> xpOf;
  QR_SCOPE(Process, xpOf);
  static inline std::function<int(const PlayerXp&)> xpTotal;
  QR_SCOPE(Process, xpTotal);
  static inline std::function<int(const PlayerXp&)> xpLevel;
  QR_SCOPE(Process, xpLevel);
  static inline std::function<int(const PlayerInventory&)> goldOf;
  QR_SCOPE(Process, goldOf);
  static inline std::function<StatInventory*(const PlayerInventory&)> statInventoryOf;
  QR_SCOPE(Process, statInventoryOf);
  static inline std::function<PlayerStatusEffects*(const PlayerInventory&)> statusEffectsOf;
  QR_SCOPE(Process, statusEffectsOf);
  // The chest price now, in gold.
  static inline std::function<int()> chestPrice;
  QR_SCOPE(Process, chestPrice);
  // The stage player's danger level 0..1 (none without a player or its effects).
  static inline std::function<std::optional<float>()> dangerValue;
  QR_SCOPE(Process, dangerValue);
  // The player camera's forward and position and the player's position (none without them).
  struct CameraView {
    engine::Vector3 cameraForward, cameraPosition, playerPosition;
  };
  static inline std::function<std::optional<CameraView>()> cameraView;
  QR_SCOPE(Process, cameraView);
  static inline std::function<std::optional<HudAim>()> aim;
  QR_SCOPE(Process, aim);
  // The stage's duration in seconds.
  static inline std::function<float()> stageTimeMax;
  QR_SCOPE(Process, stageTimeMax);
  // The letterbox bars are showing.
  static inline std::function<bool()> cinematicBarsShowing;
  QR_SCOPE(Process, cinematicBarsShowing);
  // The enemy is marked by the bullseye passive.
  static inline std::function<bool(const class Enemy&)> isMarkedEnemy;
  QR_SCOPE(Process, isMarkedEnemy);

  // Helpers over the hooks (all answer "none" when a hook or its object is missing).
  static PlayerInventory* Inventory() { return playerInventory ? playerInventory() : nullptr; }
  static PlayerHealth* Health(const PlayerInventory* inventory) {
    return inventory && healthOf ? healthOf(*inventory) : nullptr;
  }
  static PlayerXp* Xp(const PlayerInventory* inventory) { return inventory && xpOf ? xpOf(*inventory) : nullptr; }
  static StatInventory* Stats(const PlayerInventory* inventory) {
    return inventory && statInventoryOf ? statInventoryOf(*inventory) : nullptr;
  }
  static PlayerStatusEffects* StatusEffects(const PlayerInventory* inventory) {
    return inventory && statusEffectsOf ? statusEffectsOf(*inventory) : nullptr;
  }
  // Every event pointer and every read above is installed.
  static bool Installed();
};
