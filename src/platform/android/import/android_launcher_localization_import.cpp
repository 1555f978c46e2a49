/*
 * Runs the hand-over as a row of early exits followed by one guarded import. Until the cache
 * folder is known, a missing answer from the bridge ends Run silently; after that, the launcher is
 * told the outcome. Exceptions raised while opening or importing the archive become a warning and
 * a false result.
 */
#include "platform/android/import/android_launcher_localization_import.h"

#include <exception>

#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "platform/android/import/android_original_localization_store.h"

void AndroidLauncherLocalizationImport::Run() {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  // A failing bridge before the archive is opened ends the hook without importing or reporting.
  if (!bridge.GetIntent()) return;
  auto wanted = bridge.GetBooleanExtra(Extra, false);
  if (!wanted || !*wanted) return;
  auto cache = bridge.GetCacheDir();
  if (!cache) return;
  const std::string path = *cache + "/" + std::string(Archive);

  bool succeeded = false;
  engine::FileSystem& fs = engine::FileSystem::Current();
  try {
    auto file = fs.OpenUnder(*cache, Archive);
    if (!file) throw std::runtime_error(file.message());
    const std::string generation = AndroidOriginalLocalizationStore::Import(
        file->get(), AndroidOriginalLocalizationStore::DefaultRoot());
    // Only the text after the last slash is logged; without a slash, npos + 1 wraps to 0 and the
    // whole string is used.
    engine::Log::Info("Launcher original game text import succeeded: {0}",
                      generation.substr(generation.rfind('/') + 1));
    // Set last, so a failed import leaves the archive in the cache folder.
    succeeded = true;
  } catch (const std::exception& e) {
    engine::Log::Warning("Launcher original game text import failed: {0}", e.what());
  }
  if (succeeded && fs.Exists(path))
    if (engine::Status s = fs.Delete(path); !s)
      engine::Log::Warning("Could not clear temporary localization ZIP: {0}", s.message());
  if (engine::Status s = bridge.ShowImportResult(succeeded); !s)
    engine::Log::Warning("Could not display localization import result: {0}", s.message());
}

void AndroidLauncherLocalizationImport::RegisterStartupHook() {
  engine::Engine::AddStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { Run(); });
}
