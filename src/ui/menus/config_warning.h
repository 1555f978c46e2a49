#pragma once
// The window that tells the player the saved data could not be loaded: the reason and the failing
// file, and four ways on (try again, load the backups, reset the failing file, continue without
// saving). It lives on the persistent UI root, so it exists in every scene; the save manager's
// public Load opens it after every failed load that has a reason.
#include <string>

#include "engine/core/core.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"
#include "ui/framework/localization_utility.h"

class TextSizer;

class ConfigWarning : public engine::Component {
 public:
  static inline engine::Handle<ConfigWarning> Instance;  // the single live window

  engine::Handle<engine::GameObject> overlay;        // the visible part, shown and hidden as a whole
  engine::Handle<engine::Label> t_warning;           // the message
  engine::Handle<TextSizer> textSizer;               // sizes the message box to the text
  engine::Handle<engine::RectTransform> layoutRoot;  // rebuilt after the text changes; optional
  std::string configFilePath;  // the failing path of the last shown failure; the file Reset deletes

  // What the window was last asked to show, for inspection.
  std::string reason;
  int timesShown = 0;

  // Waits one frame, then shows the failure (a second call in between shows the later one too).
  void ShowWarning(const std::string& e, const std::string& filePath);
  void RefreshFile();
  void LoadBackup();
  void ResetFile();
  void IgnoreWarning();
  void HideWarning();
  void OpenFile() {}
  bool visible() const;

  // The key's text in "MainMenuOther"; the fallback when the lookup fails, is empty or is the
  // missing-entry marker.
  static std::string Localized(std::string_view key, const LocalizationUtility::Arguments& args,
                               const std::string& fallback);
  static std::string Localized(std::string_view key, const std::string& fallback) {
    return Localized(key, {}, fallback);
  }

  void Awake() override;
  void OnDestroy() override;

  // The window under `parent` (a stretched overlay with a centred panel, the sized message and
  // the four buttons), inactive until a failure is shown.
  static ConfigWarning* Create(engine::Transform& parent);

 private:
  engine::Routine Show(std::string e, std::string filePath);
  void ShowNow(const std::string& e, const std::string& filePath);
};
