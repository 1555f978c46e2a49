#pragma once
// The effects the items show through the stage's effect hub. The hub sits above the items, so the
// run layer installs these at boot; not installed, or outside a stage (no hub, no pools, no
// template, no player), an item shows nothing and otherwise works as before.
#include <functional>
#include <string>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"

struct ItemEffects {
  // The hub's pooled hit effect for a damage source, at the hit and facing back along `moveDir`.
  static inline std::function<void(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy,
                                   const std::string& source, bool useSfx)>
      enemyHitEffect;
  QR_SCOPE(Process, enemyHitEffect);
  // A fresh copy of a glove's effect template from the hub (an effect player), made active; the
  // power glove's sits under the player's feet, 0.01 above them. None without the hub, its
  // template or (for the power glove) the player's feet.
  static inline std::function<engine::GameObject*(EItem glove)> makeGloveEffect;
  QR_SCOPE(Process, makeGloveEffect);
  // Plays the effect player on the object (particles and sound, throttled by the player itself).
  static inline std::function<void(engine::GameObject& effect)> playEffect;
  QR_SCOPE(Process, playEffect);

  // A new campfire object from the hub's campfire template (inactive, carrying a Campfire); none
  // without the hub or the template.
  static inline std::function<engine::GameObject*()> makeCampfire;
  QR_SCOPE(Process, makeCampfire);

  // The hub's open normal chest at the point, turned toward the player; none without the hub.
  static inline std::function<void(engine::Vector3 point)> spawnOpenChest;
  QR_SCOPE(Process, spawnOpenChest);

  // The hub's zap effect at a point; the passives' sounds (the bullseye blast, the player's flex).
  static inline std::function<void(engine::Vector3 pos)> zapEffect;
  QR_SCOPE(Process, zapEffect);
  static inline std::function<void()> bullseyeSound;
  QR_SCOPE(Process, bullseyeSound);
  static inline std::function<void()> flexSound;
  QR_SCOPE(Process, flexSound);

  // The electric plug's discharge around the player and the mirror's flash at `pos` facing `dir`
  // (size in metres); each shows nothing without the hub's template. A popup text at a point.
  static inline std::function<void()> electricalPlugEffect;
  QR_SCOPE(Process, electricalPlugEffect);
  static inline std::function<void(engine::Vector3 pos, engine::Vector3 dir, float size)> spawnMirrorFx;
  QR_SCOPE(Process, spawnMirrorFx);
  static inline std::function<void(const std::string& text, engine::Color color, engine::Vector3 pos, int size)>
      popupText;
  QR_SCOPE(Process, popupText);

  static void ElectricalPlugEffect() {
    if (electricalPlugEffect) electricalPlugEffect();
  }
  static void SpawnMirrorFx(engine::Vector3 pos, engine::Vector3 dir, float size) {
    if (spawnMirrorFx) spawnMirrorFx(pos, dir, size);
  }
  static void PopupText(const std::string& text, engine::Color color, engine::Vector3 pos, int size) {
    if (popupText) popupText(text, color, pos, size);
  }

  static void ZapEffect(engine::Vector3 pos) {
    if (zapEffect) zapEffect(pos);
  }
  static void BullseyeSound() {
    if (bullseyeSound) bullseyeSound();
  }
  static void FlexSound() {
    if (flexSound) flexSound();
  }
  // The hub's ghost launched from the player (a full pool adds the damage to a ghost in flight);
  // the magnet effect on the player; a new lantern blast object from the hub's template (inactive)
  // and its size.
  static inline std::function<void(float damage, float duration, const std::string& source)> spawnGhost;
  QR_SCOPE(Process, spawnGhost);
  static inline std::function<void()> magnetEffect;
  QR_SCOPE(Process, magnetEffect);
  static inline std::function<engine::GameObject*()> makeLanternExplosion;
  QR_SCOPE(Process, makeLanternExplosion);
  static inline std::function<void(engine::GameObject& blast, float radius)> setLanternRadius;
  QR_SCOPE(Process, setLanternRadius);

  static void SpawnGhost(float damage, float duration, const std::string& source) {
    if (spawnGhost) spawnGhost(damage, duration, source);
  }
  static void MagnetEffect() {
    if (magnetEffect) magnetEffect();
  }
  static engine::GameObject* MakeLanternExplosion() {
    return makeLanternExplosion ? makeLanternExplosion() : nullptr;
  }
  static void SetLanternRadius(engine::GameObject& blast, float radius) {
    if (setLanternRadius) setLanternRadius(blast, radius);
  }
  static void SpawnOpenChest(engine::Vector3 point) {
    if (spawnOpenChest) spawnOpenChest(point);
  }
  static engine::GameObject* MakeCampfire() { return makeCampfire ? makeCampfire() : nullptr; }
  static void EnemyHitEffect(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy,
                             const std::string& source, bool useSfx) {
    if (enemyHitEffect) enemyHitEffect(hitPos, moveDir, hitEnemy, source, useSfx);
  }
  static engine::GameObject* MakeGloveEffect(EItem glove) {
    return makeGloveEffect ? makeGloveEffect(glove) : nullptr;
  }
  static void PlayEffect(engine::GameObject& effect) {
    if (playEffect) playEffect(effect);
  }
};
