#pragma once
// The stage's HUD root: the one door through which other subsystems reach the in-run interface.
// Absent outside a stage. It hides the HUD proper until the spawn portal has delivered the player,
// fades it out under the `show_hud` setting (still active, so meters keep updating), and turns the
// "UIAbort" and "UICancel" actions into opening and closing the pause window.
#include <any>
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/hud/encounter_windows.h"

class AlertUi;
class ColorFilterUI;
class DeathScreen;
class ObjectiveArrow;
class ObjectiveUi;
class MapTitle;
class PauseUi;
class ScoreUi;
class ServerFeed;
class ShrineLogs;

class UiManager : public engine::Component {
 public:
  static inline engine::Handle<UiManager> Instance;
  // The debug console is open (it lives above the HUD; the run layer installs the check).
  static inline std::function<bool()> debugConsoleOpen;

  engine::Handle<DeathScreen> deathScreen;
  engine::Handle<ScoreUi> scoreUi;
  engine::Handle<EncounterWindows> encounterWindows;
  engine::Handle<PauseUi> pause;
  engine::Handle<ShrineLogs> shrineLogs;
  engine::Handle<AlertUi> alertUi;
  engine::Handle<ServerFeed> feed;
  engine::Handle<MapTitle> mapTile;  // the stage title banner
  engine::Handle<ColorFilterUI> colorFilterUi;
  engine::Handle<ObjectiveUi> objective;
  engine::Handle<ObjectiveArrow> objectiveArrow;
  engine::Handle<engine::GameObject> hud;        // the HUD proper: meters, counters, items
  engine::Handle<engine::CanvasGroup> hudGroup;  // fades the whole HUD

  // Registers the HUD root once; a second one destroys its own object. Safe to call repeatedly.
  void TryInit();
  // Applies `show_hud` to the HUD's alpha (the stage's HUD probe forces it visible).
  void RefreshHud();
  bool inited() const { return inited_; }

  void Awake() override { TryInit(); }
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSettingUpdated(const std::string& settingName, const std::any& oldValue, const std::any& newValue);
  void OnPortalOpen();
  void OnPortalClose();
  bool inited_ = false;
  bool subscribed_ = false;
};
