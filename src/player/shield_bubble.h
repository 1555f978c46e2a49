#pragma once
// The shield power-up's bubble around the player: it grows in, blinks three times a second in its
// last 3 s, and in its last 0.3 s shrinks and fades its sound out, then destroys itself. Another
// shield pickup while it lives restarts its time, and it grows back. Everything runs on the game
// clock. ShieldBubbleSpawner, on the player, makes a bubble from its template when a shield is
// picked up and none is alive.
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class Pickup;

class Shield : public engine::Component {
 public:
  engine::Vector3 defaultScale{1, 1, 1};  // the configured scale, read when created
  float destroyTimer = 0;                  // game seconds left
  engine::Handle<engine::Renderer> renderer;
  engine::Handle<engine::Material> shieldMaterial;
  engine::Handle<engine::AudioSource> sfx;
  float defaultVolume = 1;
  static constexpr float scaleTime = 0.3f;
  static constexpr float blinkTime = 3.0f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void UpdateAlpha(float alpha);
  void OnPickup(Pickup* pickup);

 private:
  bool subscribed_ = false;
};

class ShieldBubbleSpawner : public engine::Component {
 public:
  engine::Handle<engine::GameObject> bubbleTemplate;
  engine::Handle<Shield> bubble;  // the live bubble, if any

  void OnEnable() override;
  void OnDisable() override;
  void OnPickup(Pickup* pickup);

 private:
  bool subscribed_ = false;
};
