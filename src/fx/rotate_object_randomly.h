#pragma once
// Spins its object about a random axis at a random speed, in game time.
#include "engine/core/core.h"
#include "engine/math/math.h"

class RotateObjectRandomly : public engine::Component {
 public:
  float minSpeed = 20;  // degrees per second
  float maxSpeed = 60;

  engine::Vector3 axis{0, 1, 0};
  float speed = 0;

  void Start() override { FindNewRotation(); }
  // Resets the rotation and picks a new spin: a speed between the limits, an axis whose three
  // components are each random in -1..1.
  void FindNewRotation();
  void Update() override;
};
