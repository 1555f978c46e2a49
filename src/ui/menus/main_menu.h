#pragma once
// The controller of the "MainMenu" scene: one tab shown at a time, the five menu buttons earned
// by the number of runs played (each revealed once with a short animation), the camera's two
// views, a prompt before quitting, and the announcement that the menu is open.
#include <functional>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/routines/routines.h"
#include "ui/framework/my_button.h"

class MapSelectionUi;
class MenuCamera;

class MainMenu : public engine::Component {
 public:
  static inline engine::Event<> A_MenuOpened;

  engine::Handle<MenuCamera> menuCamera;
  engine::Handle<engine::GameObject> btnUnlocks, btnQuests, btnShop, leaderboards, quickQuests;
  engine::Handle<MyButton> btnPlay;
  bool isAnimating = false;
  engine::Handle<engine::GameObject> blockRaycastOverlay;
  engine::Handle<engine::GameObject> newButtonParticles;
  engine::Handle<MapSelectionUi> mapSelectionUi;
  engine::Handle<engine::GameObject> tabMenu, tabCharacters, tabMaps, tabShop, tabUnlocks, tabLogs, settings,
      credits, quests, leaderboardsFull;
  engine::Handle<engine::GameObject> currentTab;

  // The sound of a revealed button (the sound manager's, installed by the run layer); none: silent.
  static inline std::function<void()> playNewButtonSound;
  // Reads the menu's launch switches once the map selection is set up (the probes install it).
  static inline std::function<void(MainMenu&)> probeLauncher;

  void GoToMenu();
  void GoToCharacterSelection();
  void GoToMapSelection();
  void GoToShop() { SetWindow(tabShop.get()); }
  void GoToCredits() { SetWindow(credits.get()); }
  void GoToUnlocks() { SetWindow(tabUnlocks.get()); }
  void GoToQuests() { SetWindow(quests.get()); }
  void GoToLogs() { SetWindow(tabLogs.get()); }
  void GoToSettings() { SetWindow(settings.get()); }
  void GoToLeaderboards() { SetWindow(leaderboardsFull.get()); }
  void ExitGame();
  void SetWindow(engine::GameObject* tab);
  void RefreshButtons();
  // The column of main buttons as shown: a button with explicit links (Play, once the mods
  // opener sits to its right) is linked up and down to its shown neighbours in the column, whose
  // earned entries come and go; its left and right links stay.
  void LinkMainButtons();
  // Shows or hides one gated button; a newly open gate sets its flag and joins `revealed`.
  void UpdateButton(engine::GameObject* button, bool unlocked, bool& shownFlag,
                    std::vector<engine::GameObject*>& revealed);
  engine::Routine AnimateNewButtons(std::vector<engine::Handle<engine::GameObject>> buttons);

  // The reveal's growth curve: quadratic ease in and out.
  static float EaseInOutQuad(float x) { return x < 0.5f ? 2 * x * x : 1 - (-2 * x + 2) * (-2 * x + 2) / 2; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnSavesLoaded() { RefreshButtons(); }
};
