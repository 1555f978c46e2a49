/*
 * Moves its own transform towards the chosen pose by a fraction of the remaining gap each frame.
 */
#include "ui/menus/menu_camera.h"

#include "engine/loop/loop.h"
#include "engine/math/math.h"

void MenuCamera::Update() {
  engine::Transform* target = currentTransform.get();
  if (!target) return;
  // At 60 frames a second t is 0.025.
  const float t = engine::Mathf::Clamp01(engine::Time::deltaTime() * 1.5f);
  engine::Transform& self = transform();
  const engine::Vector3 position = self.position();
  self.SetPosition(position + (target->position() - position) * t);
  self.SetRotation(engine::Quaternion::Lerp(self.rotation(), target->rotation(), t));
}
