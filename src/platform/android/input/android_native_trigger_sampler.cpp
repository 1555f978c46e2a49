#include "platform/android/input/android_native_trigger_sampler.h"

#include "engine/loop/loop.h"
#include "platform/android/input/android_native_input.h"

AndroidNativeTriggerSampler* AndroidNativeTriggerSampler::Install() {
  if (AndroidNativeTriggerSampler* live = installed_.get()) return live;
  engine::GameObject* go = engine::GameObject::Create(kObjectName);
  engine::DontDestroyOnLoad(go);
  AndroidNativeTriggerSampler* sampler = go->AddComponent<AndroidNativeTriggerSampler>();
  installed_ = sampler;
  return sampler;
}

void AndroidNativeTriggerSampler::RegisterStartupHook() {
  static bool registered = false;
  auto add = [] { engine::Engine::AddStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { Install(); }); };
  add();
  if (registered) return;
  registered = true;
  engine::Engine::OnReset(add);
}

void AndroidNativeTriggerSampler::Update() {
  AndroidNativeInput::SampleTriggers();
  // The menus' event system would get its submit/cancel override here; the scenes bring no UI
  // event system yet, so there is nothing to install it on.
  lastEventSystem = {};
}
