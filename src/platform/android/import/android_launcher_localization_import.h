#pragma once
// The launcher's hand-over of the desktop edition's data: when the launch carries
// "quillrun_import_original_texts", the archive the launcher left in the cache folder is imported
// into the store before the first scene loads, removed once imported, and the outcome is reported
// back to the launcher.
#include <string_view>

class AndroidLauncherLocalizationImport {
 public:
  static constexpr std::string_view Extra = "quillrun_import_original_texts";
  static constexpr std::string_view Archive = "quillrun-original-texts.pending.zip";

  // The start-up hook (before the first scene, once per process).
  static void Run();
  // Adds Run to the engine's start-up hooks, again after each engine reset.
  static void RegisterStartupHook();
};
