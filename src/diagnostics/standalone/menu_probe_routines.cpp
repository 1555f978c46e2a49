/*
 * Checks tier locking, focus recovery and restricted chest navigation in the main menu through
 * three coroutines, which Install attaches to the probe chain by key. Install therefore has to run
 * before the chain starts a row. Each routine changes shared menu or input state for a while, and
 * small scope guards give the progress and the navigation flag back when the coroutine's locals
 * are destroyed. The routines log what they observe and give no verdict of their own.
 */
#include "diagnostics/standalone/menu_probe_routines.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "core/data/map_data.h"
#include "core/input/my_input_manager.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_native_input.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/my_button.h"
#include "ui/framework/selection_group.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/menu_probes.h"
#include "ui/menus/run_config.h"

namespace {

float Now() {
  return engine::Time::realtimeSinceStartup();
}

// The event system's navigation flag, switched off while a probe reads the controller itself and
// given back at its end.
class NavigationHold {
 public:
  // Without a current event system nothing is saved or switched, and the destructor then has
  // nothing to restore.
  NavigationHold() : system_(engine::EventSystem::current()) {
    if (system_) {
      saved_ = system_->sendNavigationEvents;
      system_->sendNavigationEvents = false;
    }
  }
  // As a local of a coroutine this also runs when the routine is destroyed in the middle of a
  // wait. The handle is tested because the event system may be gone by then.
  ~NavigationHold() {
    if (engine::EventSystem* system = system_.get()) system->sendNavigationEvents = saved_;
  }
  // A copy would write the saved flag back a second time, possibly while the other hold is still
  // meant to be in force.
  NavigationHold(const NavigationHold&) = delete;
  NavigationHold& operator=(const NavigationHold&) = delete;
  bool present() const { return static_cast<bool>(system_); }

 private:
  engine::Handle<engine::EventSystem> system_;
  bool saved_ = true;
};

// A button's click as its listeners take it, whether or not the button takes input now.
void Click(SelectionGroupToggleSingleButton& button) {
  engine::Button* engineButton = button.GetButton();
  if (!engineButton) return;
  // Copied first, because a listener may add or remove listeners and so invalidate an iteration
  // over the live list.
  const std::vector<std::function<void()>> listeners = engineButton->onClick;
  for (const auto& listener : listeners)
    if (listener) listener();
}

template <class F>
struct Finally {
  F f;
  ~Finally() { f(); }
};
// Lets the guard be written with a bare lambda in braces, whose type cannot be named.
template <class F>
Finally(F) -> Finally<F>;

}  // namespace

void MainMenuProbeRoutines::Install() {
  // Rows whose key is not matched keep the start function they already have.
  for (MenuProbes::Row& row : MenuProbes::Chain()) {
    const std::string key = row.key;
    if (key == "quillrun_selection_probe")
      row.start = [](MainMenu& menu) { menu.StartRoutine(ProbeSelection(&menu)); };
    else if (key == "quillrun_focus_recovery_probe")
      row.start = [](MainMenu& menu) { menu.StartRoutine(ProbeFocusRecovery()); };
    else if (key == "quillrun_chest_navigation_probe")
      row.start = [](MainMenu& menu) { menu.StartRoutine(ProbeChestNavigation()); };
  }
}

// After its opening delay this runs to the end without another wait, so no frame passes while the
// player's progress is swapped out, and the raw pointers taken after the delay stay usable.
engine::Routine MainMenuProbeRoutines::ProbeSelection(engine::Handle<MainMenu> menuHandle) {
  co_await engine::RealSeconds(2);
  MainMenu* menu = menuHandle.get();
  MapSelectionUi* selection = menu ? menu->mapSelectionUi.get() : nullptr;
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile* progression = saves ? saves->progression.get() : nullptr;
  if (!selection || !progression) {
    engine::Log::Info("Selection probe: missing tier buttons");
    co_return;
  }
  // The player's own progress goes back, and the window is rebuilt from it, on every way out.
  MenuMeta saved = std::move(progression->menuMeta);
  progression->menuMeta = MenuMeta{};
  // Declared after the saved progress, so it is destroyed first, while the value it moves back is
  // still alive. The progress goes back before Init, which would otherwise rebuild the window from
  // the test data.
  Finally restore{[&] {
    progression->menuMeta = std::move(saved);
    selection->Init();
  }};

  selection->gameObject().SetActive(true);
  selection->Init();
  SelectionGroupToggleSingle* tiers = selection->tierSelectionGroup.get();
  SelectionGroupToggleSingleButton* tier0 = tiers ? tiers->GetButton(0) : nullptr;
  SelectionGroupToggleSingleButton* tier1 = tiers ? tiers->GetButton(1) : nullptr;
  SelectionGroupToggleSingleButton* tier2 = tiers ? tiers->GetButton(2) : nullptr;
  RunConfig* config = selection->runConfig.get();
  if (!tier0 || !tier1 || !tier2 || !config || !config->mapData) {
    engine::Log::Info("Selection probe: missing tier buttons");
    co_return;
  }
  const bool lockedBefore = !tier1->canSelect();
  // Click calls the listeners directly, so this shows whether the selection logic itself turns
  // down a locked tier, not just the button.
  Click(*tier1);
  const int lockedClickTier = config->mapTierIndex;
  // Marks tier index 0 as completed on the current map; the refresh that follows comes before
  // canSelect is read again, so that the buttons reflect the new progress.
  progression->menuMeta.SetTierCompletion(config->mapData->eMap, 0);
  if (MapStatsWindow* stats = selection->mapStatsWindow.get()) stats->RefreshTiers();
  const bool unlockedAfter = tier1->canSelect();
  Click(*tier1);
  const int selectedTier = config->mapTierIndex;
  const std::string stage = config->stageData ? config->stageData->name : "none";
  const auto& stages = config->mapData->stages;
  // Tier index 1 is expected to use the second stage, and the size test keeps the index in range:
  // a map with one stage gives false.
  const bool stageMatches =
      config->stageData && stages && stages->size() > 1 && (*stages)[1] == config->stageData;
  int maps = 0;
  // Counts up to the first index without a button, so buttons 0 to 3 give 4.
  if (SelectionGroupToggleSingle* group = selection->mapSelectionGroup.get())
    while (group->GetButton(maps)) ++maps;
  const bool tier2Locked = !tier2->canSelect();
  const int savedTier = progression->menuMeta.GetLastSelectedTier(config->mapData->eMap);
  engine::Log::Info(
      "Selection probe: maps={0}, map={1}, lockedBefore={2}, lockedClickTier={3}, unlockedAfter={4}, "
      "selectedTier={5}, stage={6}, stageMatches={7}, tier2Locked={8}, savedTier={9}",
      maps, config->mapData->name, lockedBefore, lockedClickTier, unlockedAfter, selectedTier, stage,
      stageMatches, tier2Locked, savedTier);
}

engine::Routine MainMenuProbeRoutines::ProbeFocusRecovery() {
  float until = Now() + 60;
  const auto windowReady = [] {
    Window* window = WindowManager::activeWindow.get();
    MyButton* start = window ? window->startBtn.get() : nullptr;
    return start && start->gameObject().activeInHierarchy();
  };
  while (Now() < until && !windowReady()) co_await engine::NextFrame();
  // Fetched again because the loop also ends on timeout. A window with an inactive start button is
  // still accepted here.
  Window* window = WindowManager::activeWindow.get();
  if (!window || !window->startBtn || !engine::EventSystem::current()) {
    engine::Log::Info("Focus recovery probe: missing window or event system");
    co_return;
  }
  // Copied now, since the window may be gone after the waits that follow.
  const std::string windowName = window->gameObject().name();
  // With the event system's own navigation off, it cannot move the selection itself while the
  // probe waits for the menu to recover it.
  NavigationHold hold;
  co_await engine::RealSeconds(1);
  ButtonManager::SetNull();
  engine::Log::Info("Focus recovery probe: cleared selection in {0}", windowName);
  co_await engine::RealSeconds(1);
  // If a button is already selected at this point, the loop below ends at once and the result
  // names that button.
  engine::Log::Info("Focus recovery probe: waiting for navigation, selected={0}",
                    ButtonManager::GetCurrentButton() != nullptr);
  until = Now() + 30;
  while (Now() < until && !ButtonManager::GetCurrentButton()) co_await engine::NextFrame();
  MyButton* selected = ButtonManager::GetCurrentButton();
  engine::Log::Info("Focus recovery probe: result={0}",
                    selected ? selected->gameObject().name() : std::string("<none>"));
}

// Applies the restriction, then samples the axis every frame until both cases have been logged
// once or 45 seconds are over.
engine::Routine MainMenuProbeRoutines::ProbeChestNavigation() {
  co_await engine::NextFrame();
  NavigationHold hold;
  AndroidNativeInput::RefreshChestHorizontalNavigation(true, false);
  engine::Log::Info("Chest navigation probe: ready");
  const float until = Now() + 45;
  bool loggedA = false, loggedPad = false;
  while (Now() < until && !(loggedA && loggedPad)) {
    const float x = MyInputManager::GetAxis(MyInputManager::UIHorizontal);
    const bool aHeld = engine::Input::GetKey(engine::KeyCode::A);
    if (!loggedA && aHeld) {
      loggedA = true;
      engine::Log::Info("Chest navigation probe: A axis={0}", x);
    }
    // Needs a clear deflection without the A key: -0.5 is logged, 0.2 is not, and nothing counts
    // while A is held, so the two cases cannot be mixed up.
    if (!loggedPad && std::fabs(x) > 0.3f && !aHeld) {
      loggedPad = true;
      engine::Log::Info("Chest navigation probe: direction axis={0}", x);
    }
    co_await engine::NextFrame();
  }
  // Lifts the restriction set before the loop, on timeout as well as after both cases were seen.
  AndroidNativeInput::RefreshChestHorizontalNavigation(false, false);
  engine::Log::Info("Chest navigation probe: done A={0} direction={1}", loggedA, loggedPad);
}
