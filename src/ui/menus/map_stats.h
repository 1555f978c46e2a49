#pragma once
// Beside the map list: which tiers of the chosen map are open and won, what the chosen run will be
// (stages, silver multiplier, challenge), whether its challenge list may be opened, and the tier's
// records (runs, best kills, fastest win, the characters that won it). Both only read progression
// and the map selection's configuration.
#include <map>
#include <vector>

#include "core/data/map_data.h"
#include "core/enums/map.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/framework/selection_group.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/run_config.h"

class MapSelectionUi;

class MapStatsWindow : public engine::Component {
 public:
  engine::Handle<engine::Label> t_mapSpecs;
  engine::Handle<SelectionGroupToggleSingle> tierSelection;
  engine::Handle<SelectionGroupToggleSingle> challengeSelection;
  std::vector<engine::Handle<SelectionGroupToggleSingleButtonTier>> tierButtons;  // index = tier
  engine::Handle<MapSelectionUi> mapSelectionUi;
  engine::Handle<MyButton> btnChallenges;
  engine::Handle<engine::GameObject> newChallengesIndicator;
  std::map<int, float> tierSilverMultipliers;  // kept for scenes that set it; nothing reads it

  // Visibility, lock and completion of every tier button.
  void RefreshTiers();
  // RefreshTiers, the challenges button and badge, and the run summary.
  void Refresh();
  // The stage has at least one enabled challenge.
  static bool HasEnabledChallenges(const StageData* stage);

  void Awake() override;
  void Start() override { Refresh(); }
  void OnDestroy() override;

 private:
  void OnButtonSelected(SelectionGroupToggleSingleButton*) { Refresh(); }
  void OnRunConfigChanged(RunConfig*) { Refresh(); }
  void OnMapSelected(SelectionGroupToggleSingleButton*, MapData*) { Refresh(); }
  engine::Handle<SelectionGroupToggleSingle> boundTiers_, boundChallenges_;
};

class MapStatsInfoUi : public engine::Component {
 public:
  engine::Handle<engine::Label> t_mapName, t_mapRuns, t_tier, t_highscore, t_fastestTime;
  engine::Handle<engine::Image> mapIcon;
  engine::Handle<engine::Image> characterIconPrefab;
  std::vector<engine::Handle<engine::Image>> characterIcons;  // slot 0 is the template; never destroyed
  bool characterIconsMade = false;
  EMap currentMap = EMap::None;
  int currentTier = 0;

  void SetConfig(RunConfig* runConfig);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
};
