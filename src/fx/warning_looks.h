#pragma once
// The look of a ground-circle warning: its ring is as wide as the circle it warns of (the warning
// scales only its growing disc), and stays flat.
#include "engine/core/core.h"
#include "enemies/enemy_special_attack.h"

class WarningRing : public engine::Component {
 public:
  engine::Handle<CircleWarning> warning;
  engine::Handle<engine::Transform> ring;
  float thickness = 0.02f;  // the ring's own height

  void LateUpdate() override {
    CircleWarning* w = warning.get();
    engine::Transform* r = ring.get();
    if (!w || !r) return;
    const engine::Vector3 d = w->desiredScale;
    r->SetLocalScale({d.x, thickness, d.z});
  }
};
