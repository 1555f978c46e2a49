#pragma once
// The diagnostic launch switches the menus read: at the main menu's start (a preselected desert
// map, then the first switched-on row of the menu probe chain) and when map selection starts a
// run (the graveyard map, the crypt-limit challenge). Each line they log is for a runner that
// reads the log; without any switch nothing here changes a run or logs a thing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class MainMenu;
class MapSelectionUi;

class MenuProbes {
 public:
  struct Row {
    const char* key;                          // a boolean launch extra
    std::function<void(MainMenu&)> start;     // none: the row is read but starts nothing
  };

  // The displayed controller binding of an action ("Jump"); the platform layer installs it.
  static inline std::function<std::string(std::string_view action)> displayBinding;

  // The chain in the order it is read; only the first switched-on row acts.
  static std::vector<Row>& Chain();
  // Installs Launch as the main menu's probe launcher and OnStartMap as map selection's start hook.
  static void Install();
  static void Uninstall();
  static bool Installed();

  // "quillrun_desert_probe" in its own pass, then the chain.
  static void Launch(MainMenu& menu);
  // "quillrun_graveyard_probe", then "quillrun_crypt_limit_probe".
  static void OnStartMap(MapSelectionUi& selection);

  static void LogChallengeReload();
  static void LogRebindReload();
};
