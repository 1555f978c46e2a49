#pragma once
// The mods menu: a "Mods" button beside the main menu's Play button and, behind it, a full-screen
// panel listing the installed Lua stat mods with an On/Off toggle each, six to a page, with
// Previous, Next, Back and "Import ZIP". It sits on the main menu controller's object and builds
// every element itself on a canvas of its own (no templates, no window framework); its texts are
// built in, in English or Spanish (Spanish when the selected locale's code starts with "es").
//
// Import: "Import ZIP" starts the picker activity on the platform's UI thread; the picker copies
// the chosen file to the cache folder and answers with a text sent to the scene object
// "AndroidModImportReceiver" ("ok", "cancel" or an error), which reaches OnImportResult.
//
// Index: [Receiver] [Menu]
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "mods/lua/android_lua_mods.h"

class AndroidModsMenu;
class MainMenu;

// The picker activity's class and the hand-over file in the cache folder.
inline constexpr const char* kModPickerActivity = "ModPickerActivity";
inline constexpr const char* kModImportFile = "quillrun-mod-import.zip";

// ---- [Receiver] ---------------------------------------------------------------------------------

// On the menu's object, made at the first import; owns the named child the picker answers.
class AndroidModImportReceiver : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AndroidModImportReceiver";
  engine::Handle<AndroidModsMenu> menu;
  engine::Handle<engine::GameObject> receiver;

  // Creates the child "AndroidModImportReceiver" with its callback once.
  void EnsureObject();
  // Forwards to the menu while it exists; an answer for a menu that is gone is dropped.
  void Complete(std::string_view result);
};

// On the child object the picker sends its answer to by name.
class AndroidModImportCallback : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) {
    t.Method("OnPickerResult", &AndroidModImportCallback::OnPickerResult);
  }
  engine::Handle<AndroidModImportReceiver> owner;
  void OnPickerResult(std::string_view result);
};

// ---- [Menu] -------------------------------------------------------------------------------------

class AndroidModsMenu : public engine::Component {
 public:
  static constexpr int kRowsPerPage = 6;

  engine::Handle<MainMenu> menu;
  engine::Handle<engine::GameObject> canvasObject;
  engine::Handle<engine::GameObject> panel;              // inactive while closed
  engine::Handle<engine::Button> opener;                 // "Mods"
  engine::Handle<engine::Button> play;                   // the main menu's Play
  engine::Navigation originalPlayNavigation;             // given back on destruction
  std::vector<engine::Handle<engine::GameObject>> rows;  // every text and button of the last draw
  std::vector<AndroidLuaMods::ModInfo> mods;
  int page = 0;
  bool open = false;
  std::string status;  // the last import's result line; empty for none

  // The drawn buttons of the last draw, for navigation and selection (also read by tests).
  std::vector<engine::Handle<engine::Button>> rowButtons;
  engine::Handle<engine::Button> previousButton, nextButton, backButton, importButton;

  void Show();
  void Hide();
  void Draw(int selectedRow);
  void Import();
  void OnImportResult(std::string_view result);
  // True when the selected locale's code starts with "es" (ASCII case ignored).
  static bool Spanish();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Button* MakeButton(engine::Transform& parent, const std::string& label, engine::Vector2 position,
                             engine::Vector2 size, std::function<void()> action);
  engine::Button* AddButton(const std::string& label, engine::Vector2 position, engine::Vector2 size,
                            std::function<void()> action);
  void AddText(const std::string& text, engine::Vector2 position, engine::Vector2 size, float fontSize,
               engine::Color color);
  void Toggle(int index, int row);
  bool Visible() const;

  std::function<void()> pickerTask_;  // made once, reused by every import
};
