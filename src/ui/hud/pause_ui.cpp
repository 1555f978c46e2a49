/*
 * Runs the pause window and two components beside it. Pause and Resume switch the window's object,
 * while the clock work hangs on OnEnable and OnDisable, so hiding the object some other way goes
 * through the same steps. Inside the window GoToWindow swaps pages and `current` remembers the one
 * shown. PauseHandler calls Pause when the app is paused or a controller is lost, and leaves any
 * refusal to CanPause. ResetRunUi works apart from them: in its Update it checks whether a restart
 * is allowed, then starts, advances or drops the hold.
 */
#include "ui/hud/pause_ui.h"

#include <algorithm>
#include <exception>

#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"

namespace {
bool PromptOpen() {
  AlwaysUi* root = AlwaysUi::Instance;
  DynamicWindows* windows = root ? root->dynamicWindows.get() : nullptr;
  return windows && windows->HasWindows();
}
bool ConsoleOpen() { return UiManager::debugConsoleOpen && UiManager::debugConsoleOpen(); }
}  // namespace

// ---- PauseUi ---------------------------------------------------------------------------------------

void PauseUi::Awake() {
  if (!current) GoToWindow(main.get());
}

bool PauseUi::IsPaused() const { return gameObject().activeInHierarchy(); }

bool PauseUi::ClosedThisFrame() const { return closedAtFrame == engine::Time::frameCount(); }

bool PauseUi::CanPause() const {
  if (!RunState::HasStage() || HudRunServices::InCutscene() || IsPaused() || !RunState::IsPlaying()) return false;
  UiManager* ui = UiManager::Instance.get();
  EncounterWindows* queue = ui ? ui->encounterWindows.get() : nullptr;
  return queue && !queue->HasEncounter();
}

void PauseUi::Pause() {
  if (!CanPause() || IsPaused()) return;
  gameObject().SetActive(true);
  if (UpgradeInventoryUI* view = inventory.get()) {
    view->Refresh();
    if (engine::Transform* parent = view->transform().parent())
      UiUtility::RebuildUi(parent->gameObject().GetComponent<engine::RectTransform>());
  }
}

void PauseUi::Resume() { gameObject().SetActive(false); }

void PauseUi::Toggle() {
  // The cancel that took a sub-page back to the main page in this frame does not also close it.
  if (backAtFrame == engine::Time::frameCount()) return;
  // activeInHierarchy is false for the main page while the window around it is closed, so the same
  // test sends a closed window to Pause, although the page's own flag may still be on.
  const engine::GameObject* page = main.get();
  if (page && page->activeInHierarchy()) Resume();
  else Pause();
}

void PauseUi::GoToWindow(engine::GameObject* page) {
  // Asking for the page already shown switches it off and on, which also puts the hover back on
  // its first usable button; a null page leaves none shown.
  if (engine::GameObject* shown = current.get()) shown->SetActive(false);
  current = page;
  if (!page) return;
  page->SetActive(true);
  // The keyboard and controller start on the page's first button (Back on the sub-pages).
  for (MyButton* b : page->GetComponentsInChildren<MyButton>(false))
    if (engine::Button* eb = b->GetButton(); eb && eb->interactable()) {
      ButtonManager::ForceHoverButton(b);
      break;
    }
}

void PauseUi::Back() {
  GoToMain();
  // Toggle compares this stamp: if a cancel goes back to the main page in frame 500, a Toggle in
  // frame 500 does nothing, and one in frame 501 closes the window.
  backAtFrame = engine::Time::frameCount();
}

void PauseUi::OnEnable() {
  // Has to be read before the call below; afterwards it would be true at each opening, and closing
  // would leave the clock stopped.
  wasGamePaused = MyTime::paused;
  MyTime::Pause();
  ProbeLine("enable");
}

void PauseUi::OnDisable() {
  closedAtFrame = engine::Time::frameCount();
  if (!wasGamePaused) MyTime::Unpause();
  ProbeLine("disable");
}

void PauseUi::ProbeLine(const char* what) const {
  if (!HudRunServices::GameplayInputProbeActive()) return;
  engine::Log::Info("Gameplay input probe pause {0}: frame={1}, start={2}, escape={3}, cancel={4}", what,
                    engine::Time::frameCount(), engine::Input::GetKeyDown(engine::JoystickButton(10)),
                    engine::Input::GetKeyDown(engine::KeyCode::Escape),
                    MyInputManager::GetButtonDown(MyInputManager::UICancel));
}

void PauseUi::Update() {
  const engine::GameObject* mainPage = main.get();
  const engine::GameObject* mapPage = map.get();
  const bool onPage = (mainPage && mainPage->activeInHierarchy()) || (mapPage && mapPage->activeInHierarchy());
  if (!IsPaused() || !onPage || PromptOpen() || ConsoleOpen()) return;
  // The map lasts as long as the button is held. Releasing the button also leaves a map opened
  // from the menu, and the settings page is left alone because it fails `onPage`.
  if (MyInputManager::GetButtonDown(MyInputManager::MapOverlay)) GoToMap();
  if (MyInputManager::GetButtonUp(MyInputManager::MapOverlay)) GoToMain();
}

std::string PauseUi::Localized(std::string_view table, std::string_view key, std::string_view fallback) {
  try {
    std::optional<std::string> entry = LocalizationUtility::TryGetEntry(table, key);
    if (entry && !entry->empty()) return *entry;
  } catch (const std::exception&) {
  } catch (...) {
  }
  return std::string(fallback);
}

void PauseUi::Restart() {
  AlwaysUi* root = AlwaysUi::Instance;
  DynamicWindows* windows = root ? root->dynamicWindows.get() : nullptr;
  // With no prompt window available nothing happens, so the run is not restarted unconfirmed. The
  // callback captures nothing and does not depend on this window still existing.
  if (!windows) return;
  windows->NewWindowPrompt(Localized("Game_PauseUi", "RESTART", "Restart"),
                           Localized("DynamicWindows", "RESTART", "Do you want to restart?"),
                           [] { HudRunServices::RestartRun(); });
}

void PauseUi::Exit() {
  AlwaysUi* root = AlwaysUi::Instance;
  DynamicWindows* windows = root ? root->dynamicWindows.get() : nullptr;
  if (!windows) return;
  windows->NewWindowPrompt(
      Localized("Main Menu", "MENU_BUTTON_EXIT_GAME", "Exit"),
      Localized("DynamicWindows", "EXIT_RUN", "Are you sure you want to end your run and go to the menu?"),
      [] { HudRunServices::LoadMenu(); });
}

// ---- PauseHandler ----------------------------------------------------------------------------------

std::map<std::string, int> PauseHandler::ReadJoysticks() {
  // Counting by name lets the loss of one of two equal controllers show: {Pad: 2} becomes {Pad:
  // 1}, although the name is still there.
  std::map<std::string, int> counts;
  for (const std::string& name : engine::Input::GetJoystickNames())
    if (!name.empty()) ++counts[name];
  return counts;
}

void PauseHandler::Start() { connectedJoysticks = ReadJoysticks(); }

void PauseHandler::Update() {
  const float now = engine::Time::realtimeSinceStartup();
  if (now < nextJoystickPoll) return;
  nextJoystickPoll = now + 0.25f;
  std::map<std::string, int> fresh = ReadJoysticks();
  for (const auto& [name, count] : connectedJoysticks) {
    auto it = fresh.find(name);
    if (it != fresh.end() && it->second >= count) continue;
    // Reached for a missing name or a lower count, so plugging in a controller does not pause. The
    // assignment replaces the map being iterated, and `name` and `count` must not be used after
    // it; the return below ends the loop in time.
    connectedJoysticks = std::move(fresh);
    const SaveManager* saves = SaveManager::Instance;
    const bool wanted = saves && saves->config && saves->config->cfControlSettings.pause_on_controller_disconnect != 0;
    if (wanted)
      if (PauseUi* pause = pauseUi.get()) pause->Pause();
    return;
  }
  connectedJoysticks = std::move(fresh);
}

void PauseHandler::OnApplicationPause(bool paused) {
  // Coming back to the app does not resume the game; the window stays open until it is closed.
  if (!paused) return;
  if (PauseUi* pause = pauseUi.get()) pause->Pause();
}

// ---- ResetRunUi ------------------------------------------------------------------------------------

float ResetRunUi::GetHoldTime() {
  const SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? saves->config->cfGameSettings.quick_reset_time : 1.0f;
}

void ResetRunUi::Update() {
  if (captionFade_ >= 0) {
    captionFade_ += engine::Time::unscaledDeltaTime();
    if (engine::Label* caption = text.get()) caption->crossFadeAlpha = std::clamp(captionFade_ / 0.15f, 0.0f, 1.0f);
    if (captionFade_ >= 0.15f) captionFade_ = -1;
  }
  if (!EncounterWindows::playerExists || !EncounterWindows::playerExists()) {
    StopProgress();
    return;
  }
  UiManager* ui = UiManager::Instance.get();
  EncounterWindows* queue = ui ? ui->encounterWindows.get() : nullptr;
  // The clock may also be stopped on the death screen, so a stopped clock blocks the restart only
  // for a living player.
  const bool dead = EncounterWindows::playerIsDead && EncounterWindows::playerIsDead();
  if (!HudRunServices::PlayerHasInventory() || ConsoleOpen() || !queue || queue->HasEncounter() ||
      (MyTime::paused && !dead) || !HudRunServices::TransitionIdle()) {
    // A refused frame drops the hold for good: StartProgress answers to a new press, not to a
    // button still held down.
    StopProgress();
    return;
  }
  if (holding) UpdateProgress();
  const SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config || saves->config->cfGameSettings.quick_reset == 0) return;
  if (MyInputManager::GetButtonDown(MyInputManager::QuickReset)) StartProgress();
  if (!MyInputManager::GetButton(MyInputManager::QuickReset)) StopProgress();
}

void ResetRunUi::StartProgress() {
  if (engine::GameObject* panel = content.get()) panel->SetActive(true);
  startedHoldingTime = engine::Time::time();
  holding = true;
  UpdateProgress();
  if (!holding) return;  // a hold time of 0 restarted at once
  if (engine::Label* caption = text.get()) {
    caption->gameObject().SetActive(true);
    caption->crossFadeAlpha = 0;
    captionFade_ = 0;
  }
}

void ResetRunUi::UpdateProgress() {
  const float hold = GetHoldTime();
  // A hold time of 0 or less counts as full at once, which also avoids the division. With 2
  // seconds set, half a second of holding fills 0.25.
  const float progress = hold > 0 ? std::clamp((engine::Time::time() - startedHoldingTime) / hold, 0.0f, 1.0f) : 1.0f;
  if (engine::Image* bar = progressBar.get()) bar->fillAmount = progress;
  if (progress < 1) return;
  // `holding` is cleared first, so the next Update does not ask for the restart again.
  StopProgress();
  HudRunServices::RestartRun();
}

void ResetRunUi::StopProgress() {
  if (engine::GameObject* panel = content.get()) panel->SetActive(false);
  holding = false;
  if (engine::Label* caption = text.get()) caption->gameObject().SetActive(false);
  captionFade_ = -1;
}
