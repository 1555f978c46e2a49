/*
 * Moves a world icon through two phases, each driven by a 0 to 1 timer that Advance steps on the
 * game clock. Both classes need Set first: it loads the sprite, places the icon at the player with
 * zero size and resets the timers. Each Update then asks for the player's position again, so the
 * icon follows a moving player, and turns the icon to the camera last. The phases meet at the
 * point above the player's head, where the rise ends and the flight or the sinking begins.
 */
#include "ui/hud/item_transfer_icons.h"

#include <cmath>

#include "core/data/unlockable_base.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "ui/hud/icon_manager.h"

namespace transfer_curves {

// Slow at both ends: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
float QuadraticInOut(float t) {
  return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
}

// Gentler at the ends and steeper in the middle than the quadratic: 0.25 gives about 0.067 and
// 0.75 about 0.933. The max keeps the square root from seeing a negative number.
float CircularInOut(float t) {
  if (t < 0.5f) return (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2;
  const float u = 2 - 2 * t;
  return (std::sqrt(std::max(0.0f, 1 - u * u)) + 1) / 2;
}

}  // namespace transfer_curves

namespace {

using transfer_curves::CircularInOut;
using transfer_curves::QuadraticInOut;

// Progress by `delta` over `duration`; a duration of 0 (or less) ends the phase at once.
float Advance(float value, float delta, float duration) {
  // Written as a negated test so that NaN also ends the phase, and there is no division by zero.
  if (!(duration > 0)) return 1;
  return engine::Mathf::Clamp01(value + delta / duration);
}

void ShowIcon(engine::Image* image, std::string& iconName, const UnlockableBase& unlockable) {
  // The name is recorded even when there is no image to show it.
  iconName = unlockable.GetIcon();
  if (!image) return;
  IconManager* icons = IconManager::Instance.get();
  image->sprite = icons && !iconName.empty() ? icons->GetIcon(iconName) : nullptr;
}

// The icon turns to the camera, so its face is always seen.
void FaceCamera(engine::Transform& t) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Vector3 away = t.position() - camera->transform().position();
  // An icon right at the camera gives no direction to look along, so it keeps its last rotation.
  if (away.sqrMagnitude() > 1e-6f) t.SetRotation(engine::Quaternion::LookRotation(away));
}

void GrowToward(engine::Transform& t, float target) {
  // Closes part of the gap each frame: at 60 frames a second k is about 0.067, so growing from 0
  // toward 1.5 starts with a step of 0.1. The cap at 1 stops a long frame from overshooting.
  const float k = std::min(1.0f, 4 * engine::Time::unscaledDeltaTime());
  const float s = t.localScale().x;
  const float next = s + (target - s) * k;
  t.SetLocalScale({next, next, next});
}

}  // namespace

// ---- Steal --------------------------------------------------------------------------------------

void StealWeaponWui::Set(const UnlockableBase& unlockable, engine::Transform* targetTransform,
                         engine::Vector3 offset, float hoverTime, float flightTime, float iconScale,
                         bool scaleDown) {
  ShowIcon(icon.get(), iconName, unlockable);
  target = targetTransform;
  targetOffset = offset;
  scale = iconScale;
  useScaleDown = scaleDown;
  moveTime = flightTime;
  if (auto p = TransferIconServices::player ? TransferIconServices::player() : std::nullopt)
    transform().SetPosition(p->position);
  transform().SetLocalScale(engine::Vector3::zero);
  timer = moveUpTimer = 0;
  phase = 0;
  floatAbovePlayerHeadTime = hoverTime;
  // The rise never outlasts the hover, so the icon is at head height when phase 0 ends. A hover of
  // 2 rises for 0.75 and stays 1.25 seconds; a hover of 0.5 rises all the way through.
  moveUpTime = std::min(hoverTime, 0.75f);
}

void StealWeaponWui::Update() {
  const auto player = TransferIconServices::player ? TransferIconServices::player() : std::nullopt;
  if (!player) {
    engine::Destroy(gameObject());
    return;
  }
  const float dt = MyTime::deltaTime;
  const engine::Vector3 above = player->position + engine::Vector3::up * player->height;
  if (phase == 0) {
    GrowToward(transform(), scale);
    timer = Advance(timer, dt, floatAbovePlayerHeadTime);
    moveUpTimer = Advance(moveUpTimer, dt, moveUpTime);
    transform().SetPosition(player->position +
                            engine::Vector3::up * (player->height * CircularInOut(moveUpTimer)));
    if (timer >= 1) {
      phase = 1;
      timer = 0;
    }
  } else {
    // The target is checked only in this phase, so one lost during the hover ends the icon when
    // the flight begins.
    engine::Transform* aim = target.get();
    if (!aim) {
      engine::Destroy(gameObject());
      return;
    }
    timer = Advance(timer, dt, moveTime);
    const float e = engine::Mathf::Clamp01(QuadraticInOut(timer));
    // Both ends are read again each frame, so the path bends with a moving player or target and
    // still ends on the target.
    transform().SetPosition(engine::Vector3::Lerp(above, aim->position() + targetOffset, e));
    // Size is tied to the eased progress: with scale 2, a timer of 0.25 gives e = 0.125 and a size
    // of 1.75.
    const float s = scale * (1 - e);
    transform().SetLocalScale({s, s, s});
    if (timer >= 1) {
      engine::Destroy(gameObject());
      return;
    }
  }
  FaceCamera(transform());
}

// ---- Return -------------------------------------------------------------------------------------

void ReturnWeaponWui::Set(const UnlockableBase& unlockable) {
  ShowIcon(icon.get(), iconName, unlockable);
  if (auto p = TransferIconServices::player ? TransferIconServices::player() : std::nullopt)
    transform().SetPosition(p->position);
  transform().SetLocalScale(engine::Vector3::zero);
  timer = moveUpTimer = 0;
  phase = 0;
  scale = 1.5f;
  // Uses the hover field as it stands, so a different hover time has to be set before this call.
  moveUpTime = std::min(floatAbovePlayerHeadTime, 0.75f);
}

void ReturnWeaponWui::Update() {
  const auto player = TransferIconServices::player ? TransferIconServices::player() : std::nullopt;
  if (!player) {
    engine::Destroy(gameObject());
    return;
  }
  const float dt = MyTime::deltaTime;
  const engine::Vector3 above = player->position + engine::Vector3::up * player->height;
  if (phase == 0) {
    GrowToward(transform(), scale);
    timer = Advance(timer, dt, floatAbovePlayerHeadTime);
    moveUpTimer = Advance(moveUpTimer, dt, moveUpTime);
    transform().SetPosition(player->position +
                            engine::Vector3::up * (player->height * CircularInOut(moveUpTimer)));
    if (timer >= 1) {
      phase = 1;
      timer = 0;
    }
  } else {
    timer = Advance(timer, dt, scaleDownTime);
    const float e = engine::Mathf::Clamp01(CircularInOut(timer));
    transform().SetPosition(engine::Vector3::Lerp(above, player->position, e));
    // Shrinks on engine time, apart from the timer, so it goes on under the pause while the
    // sinking stops. After one second about 2 percent of the size is left.
    GrowToward(transform(), 0);
    if (timer >= 1) {
      engine::Destroy(gameObject());
      return;
    }
  }
  FaceCamera(transform());
}
