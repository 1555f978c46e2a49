#pragma once
// The "MainMenu" scene: the menu's camera rig over the scenery dressed as the chosen map, and the
// menu canvas with its tabs: the main buttons, the character window (grid, preview, hats), map
// selection with its statistics, records, challenge window and jukebox, credits, the leaderboard,
// and the tabs whose windows come later (a back button).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scope.h"

class MainMenu;

struct MainMenuScene {
  // Where the scenery's content file is read from (the boot sets it).
  static inline std::string contentDir;
  QR_SCOPE(Process, contentDir);
  // Further dressing of the built menu (windows that later parts add): each dresser runs on the
  // menu before it wakes.
  static inline std::vector<std::function<void(MainMenu&)>> dressers;
  QR_SCOPE(Process, dressers);
  // Opens a window by name ("Challenges"); the scene installs it for its own windows.
  static inline std::function<void(const std::string& name, MainMenu& menu)> openWindow;
  QR_SCOPE(Process, openWindow);
};

// Registers the scene under the run controller's main-menu name.
void RegisterMainMenuScene();
// Builds the scene's contents into the scene being built.
MainMenu* BuildMainMenu();
