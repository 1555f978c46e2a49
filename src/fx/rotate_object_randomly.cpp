/*
 * Draws a random spin once, then turns the object by it every frame.
 */
#include "fx/rotate_object_randomly.h"

#include "core/time/my_time.h"
#include "engine/random/random.h"

void RotateObjectRandomly::FindNewRotation() {
  transform().SetLocalRotation(engine::Quaternion::identity);
  speed = engine::Random::Range(minSpeed, maxSpeed);
  axis = engine::Vector3(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                         engine::Random::Range(-1.0f, 1.0f));
}

void RotateObjectRandomly::Update() {
  // The axis is not normalised, so its length scales the rate: speed 60 with axis (0.5, 0, 0)
  // turns 30 degrees per second.
  engine::Vector3 turn = axis * (speed * MyTime::deltaTime);
  transform().Rotate(turn);
}
