#pragma once
// Turns each physics step into one late announcement, for listeners that must act after the
// step's other work. Its type runs last in the engine's execution order.
#include "engine/core/core.h"

class LateFixedUpdate : public engine::Component {
 public:
  static constexpr int executionOrder = 32000;

  static inline engine::Event<> A_LateUpdate;

  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(executionOrder); }

  void FixedUpdate() override {
    if (A_LateUpdate.HasSubscribers()) A_LateUpdate.Raise();
  }
};
