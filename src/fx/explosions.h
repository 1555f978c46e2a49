#pragma once
// Growing, fading explosion spheres: the nuke powerup's (`Explosion`, as wide as the powerup's
// blast radius) and the lantern item's (`LanternExplosion`, as wide as the item asks). Both grow
// along a circular in-out ease over `lifeTime` of game time, one physics step at a time, fade
// out over the last fifth of the eased progress, and then go (or, with disableOnFinish, switch
// off so they can be enabled again). A sphere shakes the player camera when it is made.
#include <optional>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class ExplosionSphere : public engine::Component {
 public:
  engine::Handle<engine::Material> material;       // the renderer's own copy, gone with the sphere
  engine::Handle<engine::GameObject> explosionFx;  // extra effect, detached when the sphere is made
  std::optional<engine::CameraShakePreset> shakePreset;  // played on the player camera when made
  float sizeMultiplier = 1;
  float lifeTime = 1;  // seconds of game time
  bool disableOnFinish = false;
  engine::Color startColor{1, 1, 1, 1};
  float startAlpha = 1;
  engine::Vector3 desiredSize{1, 1, 1}, startSize;
  float myTime = 0;

  // The circular in-out ease of t in [0, 1] (outside it, its end values).
  static float InOutCirc(float t);

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnDestroy() override;
};

// The nuke's sphere: it ends (1, 1, 1) x the powerup blast radius x sizeMultiplier across.
class Explosion : public ExplosionSphere {
 public:
  void Start() override;
};

// The lantern's sphere: its start size is the template's, its end size set by SetRadius. Without a
// renderer it only grows.
class LanternExplosion : public ExplosionSphere {
 public:
  void SetRadius(float radius) { desiredSize = engine::Vector3::one * radius; }
};

// Kept for the lamp template that still carries it; it does nothing.
class LampExplosion : public engine::Component {};
