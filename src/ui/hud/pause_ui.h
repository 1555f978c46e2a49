#pragma once
// The pause window of the stage's HUD, the watcher that opens it when the app goes to the
// background or a controller is unplugged, and the quick-reset bar.
//
// The window is open exactly while its own object is active. Opening stores whether the game
// clock was already paused and pauses it; closing resumes it only when it was not, because the
// clock's pause is one flag that a reward window or the death sequence may also hold. No pause
// opens over a reward window (or in the frame one closed), in a cutscene or before play starts.
//
// Other HUD parts hang on the main page: `inventory` is the run's inventory view and `itemsPanel`
// an empty panel beside it that the items HUD fills; both lie under the PauseUi's object, so a
// part can find the window with GetComponentInParent<PauseUi>(true).
#include <map>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class UpgradeInventoryUI;

class PauseUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> main;     // buttons, the inventory view, the stats panel
  engine::Handle<engine::GameObject> options;  // the settings page
  engine::Handle<engine::GameObject> map;      // the map page
  engine::Handle<engine::GameObject> current;  // the page shown; at most one is
  engine::Handle<UpgradeInventoryUI> inventory;
  engine::Handle<engine::RectTransform> itemsPanel;  // left empty here: the items HUD fills it
  bool wasGamePaused = false;
  int closedAtFrame = -1;
  int backAtFrame = -1;  // the frame in which a sub-page's Back last went to the main page

  void Pause();
  void Resume();
  // From the main page closes; from the settings or map page it calls Pause, which refuses.
  void Toggle();
  bool IsPaused() const;
  // The window was hidden during the current engine frame.
  bool ClosedThisFrame() const;
  bool CanPause() const;

  void GoToMain() { GoToWindow(main.get()); }
  // A sub-page's Back (clicked, submitted or cancelled): the main page, and the cancel that did
  // it in this frame does not also close the window.
  void Back();
  void GoToOptions() { GoToWindow(options.get()); }
  void GoToMap() { GoToWindow(map.get()); }
  void GoToWindow(engine::GameObject* page);

  // Confirmation prompts on the persistent UI; accepting restarts the run or leaves to the menu.
  void Restart();
  void Exit();
  // The table's entry, or `fallback` when the table or entry is missing or empty or the lookup fails.
  static std::string Localized(std::string_view table, std::string_view key, std::string_view fallback);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProbeLine(const char* what) const;
};

// Opens the pause window when the app goes to the background and, with the control setting
// `pause_on_controller_disconnect`, when a controller is unplugged (polled every 0.25 s of real time).
class PauseHandler : public engine::Component {
 public:
  engine::Handle<PauseUi> pauseUi;
  std::map<std::string, int> connectedJoysticks;  // name -> controllers of that name
  float nextJoystickPoll = 0;

  // The connected controllers' names, counted; empty names are left out.
  static std::map<std::string, int> ReadJoysticks();

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
};

// Holding QuickReset for `quick_reset_time` seconds of engine time restarts the run. It works in
// play and on the death screen, never in the pause window, a reward window or a transition.
class ResetRunUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> content;  // the panel with the bar, shown while holding
  engine::Handle<engine::Image> progressBar;   // fill amount = progress
  engine::Handle<engine::Label> text;          // the caption, faded in while holding
  float startedHoldingTime = 0;
  bool holding = false;

  static float GetHoldTime();
  void Update() override;

 private:
  void StartProgress();
  void UpdateProgress();
  void StopProgress();
  float captionFade_ = -1;  // real seconds into the caption's fade-in; < 0 when not fading
};
