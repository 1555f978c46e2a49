#pragma once
// Runs the game clock first in every frame and physics step, as the root object does, for the
// benchmarks that build their own stage.
#include "core/time/my_time.h"
#include "engine/core/core.h"

namespace benchsupport {

class ClockDriver : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-30000); }
  void Update() override { MyTime::Update(); }
  void FixedUpdate() override { MyTime::FixedUpdate(); }
};

}  // namespace benchsupport
