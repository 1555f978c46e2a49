#pragma once
// The desktop edition's translations over the game's own texts. Once the main menu is reached with
// the saves loaded, the active generation's string tables of the selected language replace the
// entries that both editions have under the same table, key id and key name; every later language
// choice applies again one frame after it was made (a choice overtaken within that frame applies
// nothing). Entries are only replaced, never added, and "SettingsControls" is left alone.
//
// Index: [Overlay] [Runtime]
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/localization/localization.h"
#include "engine/routines/routines.h"
#include "platform/android/import/android_import_error.h"

// ---- [Overlay] ----------------------------------------------------------------------------------
class AndroidOriginalLocalizationOverlay {
 public:
  struct Change {
    engine::StringTable* Table;  // the game's table
    uint64_t Id;                 // the entry's key id
    std::string Value;           // the desktop edition's text
  };
  // Matches every stored table before the first change, so a refusal leaves the game's tables as
  // they were; returns the number of entries replaced.
  static int Apply(const std::vector<const engine::StringTable*>* originalTables,
                   const engine::Locale* locale);
};

// ---- [Runtime] ----------------------------------------------------------------------------------
class AndroidOriginalLocalizationRuntime : public engine::Component {
 public:
  static constexpr std::string_view kObjectName = "Original localization runtime";
  static constexpr std::string_view ProbeExtra = "quillrun_original_localization_runtime_probe";
  static constexpr std::string_view SplitPackage = "com.quillrun.nativeport.splittest";
  static constexpr std::string_view TestPackage = "com.quillrun.nativeport.test";
  static constexpr std::string_view MainMenuScene = "MainMenu";

  bool started = false;                // listening for language changes
  static inline bool Ready = false;  // set with `started`
  QR_SCOPE(Process, Ready);
  static inline int AppliedCount = 0;  // applications that succeeded
  QR_SCOPE(Process, AppliedCount);

  // The start-up hook (after the first scene).
  static void Install();
  static void RegisterStartupHook();

  void Start() override;
  void OnDestroy() override;
  void Changed(const engine::Locale& locale);

 private:
  engine::Routine WaitForMenu();
  engine::Routine ApplyOnNextFrame(std::string code);
};
