#pragma once
// The HUD's objective arrow: points at a target until the player comes within `hideWithin` or the
// timeout runs out. It keeps what it was last asked to show; its look comes with the HUD's
// objectives.
#include "engine/core/core.h"
#include "engine/math/math.h"

class ObjectiveArrow : public engine::Component {
 public:
  static inline engine::Handle<ObjectiveArrow> Instance;

  engine::Handle<engine::Transform> target;
  engine::Vector3 offset{0, 0, 0};
  float hideWithin = 0;
  float timeout = 0;
  float scale = 1;
  int timesSet = 0;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance.get() == this) Instance.Reset();
  }
  void SetTarget(engine::Transform* newTarget, engine::Vector3 newOffset, float newHideWithin, float newTimeout,
                 float newScale) {
    target = newTarget;
    offset = newOffset;
    hideWithin = newHideWithin;
    timeout = newTimeout;
    scale = newScale;
    ++timesSet;
  }
};
