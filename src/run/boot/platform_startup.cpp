#include "run/boot/platform_startup.h"

#include "engine/loop/loop.h"
#include "platform/android/import/android_launcher_localization_import.h"
#include "platform/android/import/android_original_atlas_runtime.h"
#include "platform/android/import/android_original_atlas_zip.h"
#include "platform/android/import/android_original_localization_runtime.h"
#include "platform/android/input/android_launcher_control_choice.h"
#include "platform/android/input/android_native_trigger_sampler.h"
#include "platform/android/input/android_touch_controls.h"

void RegisterPlatformStartupHooks(const std::string& contentDir) {
  using engine::StartupPhase;
  engine::Engine::AddStartupHook(StartupPhase::BeforeSceneLoad,
                                 [] { AndroidLauncherControlChoice::Install(); });
  engine::Engine::AddStartupHook(StartupPhase::BeforeSceneLoad,
                                 [] { AndroidNativeTriggerSampler::Install(); });
  engine::Engine::AddStartupHook(StartupPhase::BeforeSceneLoad, [] { AndroidTouchControls::Install(); });
  // The desktop edition's data: a queued archive is imported before the first scene, so that the
  // stored texts and atlases, which start after it, already find the new generation.
  AndroidOriginalAtlasZip::editionFile = contentDir + "/data/desktop_edition.json";
  AndroidLauncherLocalizationImport::RegisterStartupHook();
  AndroidOriginalLocalizationRuntime::RegisterStartupHook();
  AndroidOriginalAtlasRuntime::RegisterStartupHook();
}
