#include "run/boot/platform_startup.h"

#include "engine/loop/loop.h"
#include "platform/android/input/android_launcher_control_choice.h"
#include "platform/android/input/android_native_trigger_sampler.h"
#include "platform/android/input/android_touch_controls.h"

void RegisterPlatformStartupHooks() {
  using engine::StartupPhase;
  engine::Engine::AddStartupHook(StartupPhase::BeforeSceneLoad,
                                 [] { AndroidLauncherControlChoice::Install(); });
  engine::Engine::AddStartupHook(StartupPhase::BeforeSceneLoad,
                                 [] { AndroidNativeTriggerSampler::Install(); });
  engine::Engine::AddStartupHook(StartupPhase::BeforeSceneLoad, [] { AndroidTouchControls::Install(); });
}
