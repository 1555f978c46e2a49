#pragma once
// The HUD's objective arrow: a marker over one place in the world (a key, a portal, a gate, the
// next shrine), kept inside the HUD and mirrored to the front when the place is behind the camera.
// It hides once `timeout` game seconds passed, or once the player came within `hideAtDistance`
// after a grace of `minTime`; only a new SetTarget shows it again. The marker's size transition
// runs on real time, the timeouts on game time.
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"

namespace engine {
class Camera;
}

class ObjectiveArrow : public engine::Component {
 public:
  static inline engine::Handle<ObjectiveArrow>
      Instance;  // the stage HUD's arrow (stage scope: set by its Awake)

  engine::Handle<engine::Transform> target;
  engine::Vector3 offset;
  engine::Handle<engine::RectTransform> tutorialArrow;  // the marker
  engine::Handle<engine::RectTransform> canvasRect;     // the HUD area the marker moves in
  float hideAtDistance = 0;                             // world units, player to target without the offset
  float timeout = 0;                                    // game seconds from SetTarget
  float targetAtTime = 0;                               // MyTime::time at SetTarget
  float minTime = 2;                                    // game seconds before the distance rule applies
  float scaleMultiplier = 1;
  engine::Vector3 targetSize{0, 0, 0};
  engine::Vector3 fromScale{0, 0, 0};
  float timer = 1;         // 0..1 of the size transition
  float scaleTime = 0.5f;  // real seconds

  // Each marker coordinate stays within this share of the HUD rectangle's size on its axis.
  static constexpr float kEdge = 0.425f;

  void SetTarget(engine::Transform* newTarget, engine::Vector3 newOffset, float newHideAtDistance,
                 float newTimeout, float newScaleMultiplier);
  void ClearTarget();
  void Show();
  void Hide();
  bool IsHidden() const;

  // Where the marker goes in `canvasRect`'s own coordinates for a world point seen by `camera`.
  static engine::Vector2 MarkerPosition(const engine::Camera& camera, const engine::RectTransform& area,
                                        engine::Vector3 aimPoint);

  void Awake() override;
  void Update() override;
  void OnDestroy() override {
    if (Instance.get() == this) Instance.Reset();
  }

 private:
  void StartTransition(engine::Vector3 to);
};
