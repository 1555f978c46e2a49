#pragma once
// The effects the items show through the stage's effect hub. The hub sits above the items, so the
// run layer installs these at boot; not installed, or outside a stage (no hub, no pools, no
// template, no player), an item shows nothing and otherwise works as before.
#include <functional>
#include <string>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

struct ItemEffects {
  // The hub's pooled hit effect for a damage source, at the hit and facing back along `moveDir`.
  static inline std::function<void(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy,
                                   const std::string& source, bool useSfx)>
      enemyHitEffect;
  // A fresh copy of a glove's effect template from the hub (an effect player), made active; the
  // power glove's sits under the player's feet, 0.01 above them. None without the hub, its
  // template or (for the power glove) the player's feet.
  static inline std::function<engine::GameObject*(EItem glove)> makeGloveEffect;
  // Plays the effect player on the object (particles and sound, throttled by the player itself).
  static inline std::function<void(engine::GameObject& effect)> playEffect;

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
