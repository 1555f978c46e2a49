/*
 * Switches the menu's tabs, shows the buttons whose gates are open and plays a reveal for those
 * opened for the first time. RefreshButtons is the centre: it runs from Start, when saves load and
 * on the way back to the menu, sets each gated button through UpdateButton, relinks the column and
 * hands new buttons to AnimateNewButtons. That routine holds isAnimating, the overlay and the
 * global ButtonManager::enabled for its whole run, and OnDestroy gives them back if the scene goes
 * first.
 */
#include "ui/menus/main_menu.h"

#include <algorithm>

#include "core/input/my_input_manager.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/menu_camera.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/navigation.h"

void MainMenu::Awake() {
  // The starting tab is recorded so that the first SetWindow knows what to hide.
  currentTab = tabMenu;
  MyTime::Unpause();
  SaveManager::A_SavesLoaded.Add(this, &MainMenu::OnSavesLoaded);
}

void MainMenu::Start() {
  // Saves that are not loaded yet are skipped here; OnSavesLoaded refreshes the buttons once they
  // arrive.
  if (SaveManager* saves = SaveManager::Instance; saves && SaveManager::loaded) {
    saves->SaveProgression();
    saves->SaveStats();
  }
  RefreshButtons();
  if (MapSelectionUi* maps = mapSelectionUi.get()) {
    maps->Init();
    if (probeLauncher) probeLauncher(*this);
  }
  MyInputManager::RefreshHorizontalNavigationForChests(false);
  // Raised last, so listeners find the buttons and the map selection already set up.
  A_MenuOpened.Raise();
}

void MainMenu::OnDestroy() {
  SaveManager::A_SavesLoaded.Remove(this, &MainMenu::OnSavesLoaded);
  // Leaving mid-reveal must not leave the menus without hovering.
  if (isAnimating) {
    ButtonManager::enabled = true;
    if (engine::GameObject* overlay = blockRaycastOverlay.get()) overlay->SetActive(false);
    isAnimating = false;
  }
}

void MainMenu::SetWindow(engine::GameObject* tab) {
  if (!tab) return;
  tab->SetActive(true);
  engine::GameObject* previous = currentTab.get();
  // Without the second test, reopening the current tab would hide it right after showing it.
  if (previous && previous != tab) previous->SetActive(false);
  currentTab = tab;
}

void MainMenu::GoToMenu() {
  SetWindow(tabMenu.get());
  // The news marks follow what the windows just cleared (visits, badges, claims).
  if (MenuAlerts* alerts = GetComponent<MenuAlerts>()) alerts->Refresh();
  if (MenuCamera* camera = menuCamera.get()) camera->GoToMain();
  RefreshButtons();
}

void MainMenu::GoToCharacterSelection() {
  // SetWindow ignores a null tab by itself, but the camera would still move, so the whole step
  // stops here.
  if (!tabCharacters) return;
  SetWindow(tabCharacters.get());
  if (MenuCamera* camera = menuCamera.get()) camera->GoToCharacters();
  RefreshButtons();
}

void MainMenu::GoToMapSelection() {
  if (!tabMaps) return;
  if (SaveManager* saves = SaveManager::Instance) saves->SaveConfig();
  SetWindow(tabMaps.get());
}

void MainMenu::ExitGame() {
  AlwaysUi* root = AlwaysUi::Instance;
  DynamicWindows* windows = root ? root->dynamicWindows.get() : nullptr;
  if (!windows) return;
  windows->NewWindowPrompt(LocalizationUtility::GetLocalizedString("Main Menu", "MENU_BUTTON_EXIT_GAME"),
                           LocalizationUtility::GetLocalizedString("DynamicWindows", "EXIT_GAME"),
                           [] { engine::Application::Quit(); });
}

void MainMenu::UpdateButton(engine::GameObject* button, bool unlocked, bool& shownFlag,
                            std::vector<engine::GameObject*>& revealed) {
  if (!button) return;
  button->SetActive(unlocked);
  // The flag lives in the preferences, so a button joins the reveal list once; a gate that closes
  // again hides the button but leaves the flag set.
  if (unlocked && !shownFlag) {
    shownFlag = true;
    revealed.push_back(button);
  }
}

void MainMenu::RefreshButtons() {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !SaveManager::loaded || !saves->progression || !saves->config) return;
  const MenuMeta& meta = saves->progression->menuMeta;
  Preferences& prefs = saves->config->preferences;
  std::vector<engine::GameObject*> revealed;
  UpdateButton(btnUnlocks.get(), meta.HasMenuUnlocks(), prefs.hasShownUnlocks, revealed);
  UpdateButton(btnQuests.get(), meta.HasMenuQuests(), prefs.hasShownQuests, revealed);
  UpdateButton(btnShop.get(), meta.HasMenuShop(), prefs.hasShownShop, revealed);
  UpdateButton(leaderboards.get(), meta.HasLeaderboards(), prefs.hasShownLeaderboards, revealed);
  UpdateButton(quickQuests.get(), meta.HasQuickQuests(), prefs.hasShownQuickQuests, revealed);
  // This reads which buttons are active, so it follows the updates above, and it comes before the
  // early return because links can change without any reveal.
  LinkMainButtons();
  // A second reveal would release the hover lock and the overlay while the first still runs, so
  // only one may run at a time.
  if (revealed.empty() || isAnimating || !gameObject().activeInHierarchy()) return;
  // The routine lasts many frames, and handles let it notice a button destroyed in the meantime.
  std::vector<engine::Handle<engine::GameObject>> handles(revealed.begin(), revealed.end());
  StartRoutine(AnimateNewButtons(std::move(handles)));
}

void MainMenu::LinkMainButtons() {
  MyButton* play = btnPlay.get();
  engine::Transform* column = play ? play->transform().parent() : nullptr;
  if (!column) return;
  std::vector<engine::Selectable*> shown;
  for (int i = 0; i < column->childCount(); ++i) {
    engine::GameObject& child = column->GetChild(i)->gameObject();
    if (!child.activeSelf()) continue;
    if (auto* s = child.GetComponent<engine::Selectable>()) shown.push_back(s);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    engine::Navigation& nav = shown[i]->navigation;
    // A button in another mode keeps its own links but still serves as a neighbour. With Play, a
    // hidden entry and Quests in the column, Play's down link goes to Quests.
    if (nav.mode != engine::Navigation::Mode::Explicit) continue;
    nav.selectOnUp = i > 0 ? shown[i - 1] : nullptr;
    nav.selectOnDown = i + 1 < shown.size() ? shown[i + 1] : nullptr;
  }
}

// The list is taken by value so that the coroutine owns it across its waits.
engine::Routine MainMenu::AnimateNewButtons(std::vector<engine::Handle<engine::GameObject>> buttons) {
  ButtonManager::enabled = false;
  if (engine::GameObject* overlay = blockRaycastOverlay.get()) overlay->SetActive(true);
  isAnimating = true;
  // All the new buttons shrink to nothing before the wait, so none is seen at full size ahead of
  // its turn.
  for (const auto& h : buttons)
    if (engine::GameObject* b = h.get()) {
      b->SetActive(true);
      b->transform().SetLocalScale(engine::Vector3::zero);
    }
  UiUtility::RebuildUi(&transform());
  co_await engine::RealSeconds(1.0f);
  for (const auto& h : buttons) {
    engine::GameObject* b = h.get();
    if (!b) continue;
    b->SetActive(true);
    if (engine::GameObject* particles = newButtonParticles.get()) {
      engine::GameObject* burst = engine::Instantiate(*particles, particles->transform().parent());
      burst->transform().SetPosition(b->transform().position());
      burst->SetActive(true);
      engine::Destroy(burst, 0.8f);
    }
    if (playNewButtonSound) playNewButtonSound();
    float t = 0;
    for (;;) {
      // The handle is resolved again after each frame's wait, since the button may be gone by
      // then.
      if (engine::GameObject* grown = h.get()) {
        // Growth takes a quarter of a second: t = 0.0625 gives a scale of 0.125, t = 0.125 gives
        // 0.5, and from t = 0.25 the cap gives exactly 1. The exit test comes after the scale is
        // set, so the last frame ends at full size.
        const float s = EaseInOutQuad(std::min(1.0f, t * 4));
        grown->transform().SetLocalScale({s, s, s});
      }
      if (t >= 0.25f) break;
      co_await engine::NextFrame();
      t += engine::Time::deltaTime();
    }
    co_await engine::RealSeconds(0.6f);
  }
  ButtonManager::enabled = true;
  if (engine::GameObject* overlay = blockRaycastOverlay.get()) overlay->SetActive(false);
  isAnimating = false;
  if (MyButton* play = btnPlay.get()) ButtonManager::ForceHoverButton(play);
}
