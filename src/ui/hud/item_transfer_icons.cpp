#include "ui/hud/item_transfer_icons.h"

#include "core/data/unlockable_base.h"
#include "core/time/my_time.h"

void StealWeaponWui::Set(const UnlockableBase& unlockable, engine::Transform* targetTransform, engine::Vector3 offset,
                         float hover, float move, float iconScale, bool scaleDown) {
  icon = unlockable.GetIcon();
  target = targetTransform;
  targetOffset = offset;
  hoverTime = hover;
  moveTime = move;
  scale = iconScale;
  useScaleDown = scaleDown;
  timer = 0;
  start_ = transform().position();
  transform().SetLocalScale(engine::Vector3::one * scale);
}

void StealWeaponWui::Update() {
  timer += MyTime::deltaTime;
  if (timer < hoverTime) return;
  const float t = moveTime > 0 ? engine::Mathf::Clamp01((timer - hoverTime) / moveTime) : 1.0f;
  engine::Vector3 to = start_;
  if (engine::Transform* aim = target.get()) to = aim->position() + targetOffset;
  transform().SetPosition(engine::Vector3::Lerp(start_, to, t));
  if (useScaleDown) transform().SetLocalScale(engine::Vector3::one * (scale * (1 - t)));
  if (t >= 1) engine::Destroy(gameObject());
}

void ReturnWeaponWui::Set(const UnlockableBase& unlockable) {
  icon = unlockable.GetIcon();
  timer = 0;
}

void ReturnWeaponWui::Update() {
  timer += MyTime::deltaTime;
  if (timer >= lifetime) engine::Destroy(gameObject());
}
