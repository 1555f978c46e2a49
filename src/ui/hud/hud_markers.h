#pragma once
// HUD components that other subsystems only hold or switch: the minimap camera (the player root
// keeps a reference for others), the zap passive's charge bar (the player root switches its
// objects on and off) and the floating damage number (the effect hub takes it from its pool).
#include "engine/core/core.h"

class MinimapCamera : public engine::Component {};

class ZapBar : public engine::Component {
 public:
  float charge = 0;  // 0..1 of the zap passive
};

class DamageNumbers : public engine::Component {
 public:
  float fadeTime = 0.6f;  // seconds of game time until it is returned
};
