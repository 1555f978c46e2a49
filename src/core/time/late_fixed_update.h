#pragma once
// Turns each physics step into one late announcement, for listeners that must act after the
// step's other work (the item inventory's late step). Its type runs last in the engine's execution
// order. Every scene the game builds holds exactly one (CreateInScene), so the announcement comes
// once per step in every scene; none of them outlives its scene.
#include "engine/core/core.h"

class LateFixedUpdate : public engine::Component {
 public:
  static constexpr int executionOrder = 32000;

  static inline engine::Event<> A_LateUpdate;

  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(executionOrder); }

  // The scene's announcer, on an object of its own.
  static LateFixedUpdate* CreateInScene() {
    return engine::GameObject::Create("LateFixedUpdate")->AddComponent<LateFixedUpdate>();
  }

  void FixedUpdate() override {
    if (A_LateUpdate.HasSubscribers()) A_LateUpdate.Raise();
  }
};
