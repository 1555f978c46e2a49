#pragma once
// Standing attacks: an aura weapon fires no bursts; it holds one attack object under the player's
// feet for as long as it is held and enabled, and that object deals damage on its own schedule.
// AuraAttacks (on the player) mirrors the held, enabled aura weapons into such objects and turns
// them late in every frame by the game clock, so they stand still while the game is paused.
//
// The weapon inventory and the player's inventory event sit above combat: the run layer points
// the event hooks below at them at boot, and says through `heldWeapons` what the player holds.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/enums/stat.h"
#include "core/enums/weapon.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

class PlayerInventory;
class WeaponBase;

// The component of an aura weapon's attack object. Subclasses recompute size, cooldown and damage
// in the two update handlers; a weapon-stat update arrives for every weapon, so they compare it.
class ConstantAttack : public engine::Component {
 public:
  WeaponBase* weaponBase = nullptr;

  // Stores the weapon, then Init.
  void Set(WeaponBase* weapon);
  virtual void Init() = 0;
  virtual void OnWeaponStatUpdate(EStat stat, EWeapon weapon) = 0;
  virtual void OnStatUpdate(EStat stat) = 0;
  // Degrees per second divided by 20.
  virtual float GetAuraRotationSpeed() = 0;
  // True for an attack that turns itself.
  virtual bool IsManualRotation() { return false; }

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Event<EStat>::Token statToken_ = 0, weaponStatToken_ = 0;
};

class AuraAttacks : public engine::Component {
 public:
  // At most one standing attack per weapon, in weapon order.
  std::map<EWeapon, engine::Handle<ConstantAttack>> auras;
  // The Aegis weapon's attack while it stands.
  engine::Handle<ConstantAttack> aegisAttack;

  // Installed by the run layer: the weapon inventory's added, removed and toggled events and the
  // player's inventory-initialised event. Not installed: the holder hears nothing of them.
  static inline engine::Event<WeaponBase*>* weaponAddedEvent = nullptr;
  static inline engine::Event<WeaponBase*>* weaponRemovedEvent = nullptr;
  static inline engine::Event<WeaponBase*>* weaponToggledEvent = nullptr;
  static inline engine::Event<PlayerInventory*>* inventoryInitializedEvent = nullptr;
  // The stage player's held weapons, in acquisition order; false when there is no player or no
  // inventory yet.
  static inline std::function<bool(std::vector<WeaponBase*>& weapons)> heldWeapons;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void OnInventoryInitialized(PlayerInventory* inventory);
  // OnWeaponAdded for every held weapon; nothing without a player or its inventory.
  void Refresh();
  void OnWeaponAdded(WeaponBase* weaponBase);
  void OnWeaponRemoved(WeaponBase* weaponBase);
  void OnWeaponToggle(WeaponBase* weaponBase);

  // The ground's normal one ray below origin (from 1 up, 51 down); `fallback` when nothing is hit
  // or the hit is tagged "CameraIgnore".
  static engine::Vector3 GroundAxis(engine::Vector3 origin, engine::Vector3 fallback, int groundMask);

 private:
  bool subscribed_ = false;
  std::array<engine::Event<WeaponBase*>*, 3> events_{};
  engine::Event<PlayerInventory*>* inventoryEvent_ = nullptr;
  std::array<uint64_t, 4> tokens_{};
  std::vector<WeaponBase*> heldScratch_;
};

// A damage zone that deals nothing: its operations are empty.
class DamageZone : public engine::Component {
 public:
  WeaponBase* weaponBase = nullptr;
  float cooldown = 0;
  engine::Handle<engine::Component> trailRenderer;
  float defaultRadius = 0;
  float radius = 0;
  float nextCheckDamageTime = 0;

  void Set(WeaponBase* weapon) { (void)weapon; }
  void UpdateSize() {}
  void FixedUpdate() override {}
};
