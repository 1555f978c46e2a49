/*
 * Keeps a HUD marker over a world-space target. SetTarget stores the target and its limits, and
 * Show and Hide only start a scale transition; Update does the rest. Each frame it advances the
 * scale, moves the marker, starts hiding on timeout or when the player is near, and deactivates
 * the marker once it has shrunk away.
 */
#include "ui/hud/objective_arrow.h"

#include <algorithm>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

void ObjectiveArrow::Awake() {
  Instance = this;
  if (engine::RectTransform* marker = tutorialArrow.get()) {
    marker->transform().SetLocalScale({0, 0, 0});
    marker->gameObject().SetActive(false);
  }
  targetSize = {0, 0, 0};
}

void ObjectiveArrow::SetTarget(engine::Transform* newTarget, engine::Vector3 newOffset,
                               float newHideAtDistance, float newTimeout, float newScaleMultiplier) {
  target = newTarget;
  offset = newOffset;
  hideAtDistance = newHideAtDistance;
  timeout = newTimeout;
  scaleMultiplier = newScaleMultiplier;
  // Both the timeout and the minimum display time count from this moment.
  targetAtTime = MyTime::time;
  Show();
}

void ObjectiveArrow::ClearTarget() {
  // The target goes first because Update reactivates the marker while one is set. The marker then
  // shrinks at its last position.
  target.Reset();
  Hide();
}

void ObjectiveArrow::StartTransition(engine::Vector3 to) {
  engine::RectTransform* marker = tutorialArrow.get();
  fromScale = marker ? marker->transform().localScale() : engine::Vector3{0, 0, 0};
  // The drawn scale carries the multiplier; the transition runs on the bare size.
  if (scaleMultiplier != 0) fromScale = fromScale / scaleMultiplier;
  targetSize = to;
  timer = 0;
}

void ObjectiveArrow::Show() {
  if (engine::RectTransform* marker = tutorialArrow.get()) marker->gameObject().SetActive(true);
  StartTransition({1, 1, 1});
}

void ObjectiveArrow::Hide() {
  StartTransition({0, 0, 0});
}

bool ObjectiveArrow::IsHidden() const {
  const engine::RectTransform* marker = tutorialArrow.get();
  return !marker || marker->transform().localScale().magnitude() < 0.001f;
}

engine::Vector2 ObjectiveArrow::MarkerPosition(const engine::Camera& camera,
                                               const engine::RectTransform& area, engine::Vector3 aimPoint) {
  const engine::Vector3 cameraPosition = camera.transform().position();
  const engine::Vector3 forward = camera.transform().forward();
  const engine::Vector3 toPoint = aimPoint - cameraPosition;
  const engine::Vector3 direction =
      toPoint.magnitude() <= 1e-5f ? engine::Vector3{0, 0, 0} : toPoint.normalized();
  // A point behind the camera would project to the wrong side, so it is mirrored to the front.
  // With the camera at the origin facing +z, (3, 0, -10) becomes (3, 0, 10).
  if (engine::Vector3::Dot(direction, forward) <= 0)
    aimPoint = aimPoint - forward * (2 * engine::Vector3::Dot(forward, aimPoint - cameraPosition));
  const engine::Vector3 screen = camera.WorldToScreenPoint(aimPoint);
  engine::Vector2 local;
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, {screen.x, screen.y}, nullptr,
                                                                   local);
  const engine::Vector2 size = area.size();
  // Off-screen targets are held at the edge, at most kEdge of the area's size from its centre on
  // each axis.
  local.x = std::clamp(local.x, -kEdge * size.x, kEdge * size.x);
  local.y = std::clamp(local.y, -kEdge * size.y, kEdge * size.y);
  return local;
}

void ObjectiveArrow::Update() {
  engine::RectTransform* marker = tutorialArrow.get();
  if (!marker) return;
  if (timer < 1) {
    // Unscaled time lets the transition finish even while game time is slowed or stopped.
    timer += engine::Time::unscaledDeltaTime() / scaleTime;
    const engine::Vector3 size = fromScale + (targetSize - fromScale) * std::clamp(timer, 0.0f, 1.0f);
    marker->transform().SetLocalScale(size * scaleMultiplier);
  }
  if (engine::Transform* aim = target.get()) {
    marker->gameObject().SetActive(true);
    engine::Camera* camera = engine::Camera::main();
    if (engine::RectTransform* area = canvasRect.get(); camera && area)
      marker->anchoredPosition = MarkerPosition(*camera, *area, aim->position() + offset);
    if (MyTime::time >= targetAtTime + timeout) Hide();
    // The minimum time keeps the marker visible briefly when the target is set with the player
    // already beside it.
    if (const auto player = RunState::StagePlayerPosition())
      if (engine::Vector3::Distance(*player, aim->position()) < hideAtDistance &&
          MyTime::time - targetAtTime > minTime)
        Hide();
  }
  if (marker->gameObject().activeSelf() && IsHidden()) marker->gameObject().SetActive(false);
}
