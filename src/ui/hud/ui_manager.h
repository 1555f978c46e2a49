#pragma once
// The stage's HUD root: the one door through which other subsystems reach the in-run interface.
// Absent outside a stage.
#include "engine/core/core.h"
#include "ui/hud/encounter_windows.h"

class AlertUi;
class ColorFilterUi;
class DeathScreen;
class ScoreUi;
class ServerFeed;
class ShrineLogs;

class UiManager : public engine::Component {
 public:
  static inline engine::Handle<UiManager> Instance;

  engine::Handle<EncounterWindows> encounterWindows;
  engine::Handle<AlertUi> alertUi;
  engine::Handle<ShrineLogs> shrineLogs;
  engine::Handle<ScoreUi> scoreUi;
  engine::Handle<ServerFeed> feed;
  engine::Handle<ColorFilterUi> colorFilterUi;
  engine::Handle<DeathScreen> deathScreen;

  // Registers the HUD root once; a second one destroys its own object. Safe to call repeatedly.
  void TryInit();
  void Awake() override { TryInit(); }

 private:
  bool inited_ = false;
};
