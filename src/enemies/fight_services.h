#pragma once
// What the enemies' attacks and the boss arenas ask of the layers above them: the player's health
// and status effects, its weapons and items, the effect hub, the HUD's score popups, the music and
// the player camera. The run layer installs every hook at boot (src/run/boot/fight_hooks.cpp);
// until then each answers as a stage without those objects would: no player to hurt, no weapons,
// no effects, nothing shown.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/enums/weapon.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"

class IStatusEffectTarget;
class PlayerStatusEffects;
class UnlockableBase;

struct FightServices {
  // One weapon the player holds, in the weapon inventory's order (the order they were added).
  struct HeldWeapon {
    EWeapon kind = EWeapon::None;
    bool enabled = true;
    const UnlockableBase* data = nullptr;  // the weapon's data asset; may be none
  };

  // ---- The player ------------------------------------------------------------------------------
  // The stage player's health (DamagePlayerExternal); none without a player or inventory.
  static inline std::function<IStatusEffectTarget*()> playerHealth;
  QR_SCOPE(Process, playerHealth);
  // The stage player's status effects (poison, slow, freeze, bleed); none without them.
  static inline std::function<PlayerStatusEffects*()> playerStatusEffects;
  QR_SCOPE(Process, playerStatusEffects);
  // PlayerHealth::A_Died: the player's death. None until installed.
  static inline engine::Event<>* playerDied = nullptr;
  QR_SCOPE(Process, playerDied);

  // The player movement's last grounded body position; none without a movement.
  static inline std::function<std::optional<engine::Vector3>()> lastGroundedPosition;
  QR_SCOPE(Process, lastGroundedPosition);
  // PlayerMovement::TeleportPlayerBackToBounds: the player 4 m above `ground`, still, its jumps back.
  static inline std::function<void(engine::Vector3 ground)> teleportPlayerBackToBounds;
  QR_SCOPE(Process, teleportPlayerBackToBounds);

  // ---- The player's inventory ------------------------------------------------------------------
  static inline std::function<void(std::vector<HeldWeapon>&)> heldWeapons;  // cleared, then filled
  QR_SCOPE(Process, heldWeapons);
  static inline std::function<void(EWeapon, bool)> toggleWeapon;
  QR_SCOPE(Process, toggleWeapon);
  // The number of Wrench items the player holds as the Wrench's own class; none otherwise.
  static inline std::function<std::optional<int>()> wrenchAmount;
  QR_SCOPE(Process, wrenchAmount);

  // ---- Effects and the HUD ---------------------------------------------------------------------
  // The effect hub's steal effect: the item's icon hovers, then flies to `target` + offset; false
  // without the hub.
  static inline std::function<bool(const UnlockableBase&, engine::Transform& target, engine::Vector3 offset,
                                   float hoverTime, float moveTime, float scale)>
      takeItem;
  QR_SCOPE(Process, takeItem);
  // The effect hub's give-back effect; false without the hub.
  static inline std::function<bool(const UnlockableBase&)> giveItem;
  QR_SCOPE(Process, giveItem);
  // A positive score popup with sound on the HUD (description, header, size).
  static inline std::function<void(const std::string& description, const std::string& header, float size)>
      scorePopup;
  QR_SCOPE(Process, scorePopup);
  // The music controller plays the stage's music; false without one.
  static inline std::function<bool()> playStageMusic;
  QR_SCOPE(Process, playStageMusic);
  // The player camera's object on or off.
  static inline std::function<void(bool)> setPlayerCameraActive;
  QR_SCOPE(Process, setPlayerCameraActive);
  // The point below `pos` on the stage's ground within maxDistance, or `pos` itself.
  static inline std::function<engine::Vector3(engine::Vector3 pos, float maxDistance)> rayToGround;
  QR_SCOPE(Process, rayToGround);

  // ---- Combat --------------------------------------------------------------------------------
  // CombatScaling.GetDamageMultiplierAddition(): the run's time, final-swarm and stage additions to
  // enemy damage (0 without a run).
  static inline std::function<float()> damageMultiplierAddition;
  QR_SCOPE(Process, damageMultiplierAddition);

  // ---- Wrappers with the defaults above --------------------------------------------------------
  static IStatusEffectTarget* Health() { return playerHealth ? playerHealth() : nullptr; }
  static ::PlayerStatusEffects* StatusEffects() {
    return playerStatusEffects ? playerStatusEffects() : nullptr;
  }
  static void HeldWeapons(std::vector<HeldWeapon>& out) {
    out.clear();
    if (heldWeapons) heldWeapons(out);
  }
  static void ToggleWeapon(EWeapon kind, bool enable) {
    if (toggleWeapon) toggleWeapon(kind, enable);
  }
  static std::optional<int> WrenchAmount() { return wrenchAmount ? wrenchAmount() : std::nullopt; }
  static float DamageMultiplierAddition() { return damageMultiplierAddition ? damageMultiplierAddition() : 0.0f; }
  static engine::Vector3 RayToGround(engine::Vector3 pos, float maxDistance) {
    return rayToGround ? rayToGround(pos, maxDistance) : pos;
  }

  // Every hook above is set.
  static bool IsInstalled();
  // Back to the not-installed state.
  static void Reset();
};
