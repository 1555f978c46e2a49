#pragma once
// The "MainMenu" scene: the menu's camera rig over a plain backdrop (sky and ground) and the menu
// canvas with its tabs: the main buttons, character selection, map selection with its statistics
// and records, credits, the leaderboard, and the tabs whose windows come later (a back button).
#include <functional>
#include <string>
#include <vector>

class MainMenu;

struct MainMenuScene {
  // Windows of the menu that other parts build (the character window, the challenge list, the
  // scenery): each dresser runs on the built menu before it wakes.
  static inline std::vector<std::function<void(MainMenu&)>> dressers;
  // Opens a window by name ("Challenges") when its owner installed the opener.
  static inline std::function<void(const std::string& name, MainMenu& menu)> openWindow;
};

// Registers the scene under the run controller's main-menu name.
void RegisterMainMenuScene();
// Builds the scene's contents into the scene being built.
MainMenu* BuildMainMenu();
