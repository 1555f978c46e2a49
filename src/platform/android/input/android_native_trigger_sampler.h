#pragma once
// Samples the gameplay button actions once per frame before any other component's per-frame call
// (execution order -32000, the earliest the game declares), on a persistent object made before
// the first scene loads. It never stops sampling, in menus as in play.
#include "engine/core/core.h"

class AndroidNativeTriggerSampler : public engine::Component {
 public:
  static constexpr int kExecutionOrder = -32000;
  static constexpr const char* kObjectName = "Android native trigger input";

  // The UI event system the input override was last installed on.
  engine::Handle<engine::GameObject> lastEventSystem;

  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(kExecutionOrder); }

  // The start-up hook: makes the persistent sampler object. A second call while one lives
  // returns the existing sampler, so the states are never sampled twice in a frame.
  static AndroidNativeTriggerSampler* Install();
  // Registers Install to run before the first scene loads (again after every engine reset).
  static void RegisterStartupHook();

  void Update() override;

 private:
  static inline engine::Handle<AndroidNativeTriggerSampler> installed_;
};
