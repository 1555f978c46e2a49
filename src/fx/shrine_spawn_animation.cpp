/*
 * Raises an object from below its place back up to it: Activate sets both end points and the
 * timer, and FixedUpdate moves it until the time is used up.
 */
#include "fx/shrine_spawn_animation.h"

#include <algorithm>
#include <cmath>

#include "core/time/my_time.h"
#include "fx/player_camera_shake.h"

void ShrineSpawnAnimation::Activate() {
  started = true;
  timer = 0;
  gameObject().SetActive(true);
  // The resting place is wherever the object stands at this call, so it must be positioned
  // beforehand.
  fromPos = transform().position() - engine::Vector3::up * offset;
  toPos = fromPos + engine::Vector3::up * offset;
  transform().SetPosition(fromPos);
  PlayerCameraShake::Play(shakePreset);
}

void ShrineSpawnAnimation::FixedUpdate() {
  if (!started || timer >= moveOverTime) return;
  timer = std::min(timer + MyTime::fixedDeltaTime, moveOverTime);
  const float t = moveOverTime > 0 ? timer / moveOverTime : 1.0f;
  // Halfway through the time this is about 0.87, so a 3 metre rise has already covered 2.6.
  const float eased = std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));  // out-circular
  transform().SetPosition(engine::Vector3::Lerp(fromPos, toPos, engine::Mathf::Clamp01(eased)));
}
