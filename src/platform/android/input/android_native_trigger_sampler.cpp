/*
 * Runs the input sampling from a persistent component and keeps the UI's device override attached
 * to the current event system. RegisterStartupHook arranges for Install, Install makes the object,
 * and its Update does both jobs each frame, sampling first.
 */
#include "platform/android/input/android_native_trigger_sampler.h"

#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_native_input.h"
#include "platform/android/input/android_ui_input_override.h"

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
  // Shared by the direct call and the reset callback. The static flag guards only the latter, so
  // repeated registration does not pile up reset callbacks.
  auto add = [] { engine::Engine::AddStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { Install(); }); };
  add();
  if (registered) return;
  registered = true;
  engine::Engine::OnReset(add);
}

void AndroidNativeTriggerSampler::Update() {
  AndroidNativeInput::SampleTriggers();
  // Each new event system reads submit and cancel through the device override.
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) {
    // Forgetting the old system makes the next one count as new.
    lastEventSystem = {};
    return;
  }
  // The override goes on once the module exists, and again whenever something cleared it.
  engine::StandaloneInputModule* module = es->inputModule();
  if (!module) return;
  // Both tests are needed: the first notices a replaced event system, the second an override that
  // was cleared on the same one.
  if (lastEventSystem.get() == &es->gameObject() && module->inputOverride.get()) return;
  AndroidUiInputOverride* o = es->GetComponent<AndroidUiInputOverride>();
  // An override component already on the object is reused, so reinstalling does not stack a second
  // one.
  if (!o) o = es->gameObject().AddComponent<AndroidUiInputOverride>();
  lastEventSystem = &es->gameObject();
  module->inputOverride = o;
}
