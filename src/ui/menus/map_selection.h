#pragma once
// Map selection, the last window of the main menu before a run: a list of map entries, one toggle
// per difficulty tier and the challenge list beside them. The window owns the RunConfig the menu
// builds; confirming hands it to the run controller.
//  - MapSelectionUi: the window; binds both toggle groups, remembers the tier per map, starts the run.
//  - MapSelectionWindow: the map list, made once from a template entry and linked for navigation.
//  - MapMenu, MapPrefabUi: an older map menu kept for scenes that still carry it; it does nothing.
//
// Index: [MapSelectionWindow] [MapSelectionUi] [MapMenu]
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/framework/selection_group.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/run_config.h"

struct ChallengeData;
class ChallengesUi;
class MapStatsWindow;

// ---- [MapSelectionWindow] -----------------------------------------------------------------------

class MapSelectionWindow : public engine::Component {
 public:
  // The first entry: it carries a MapEntry and an engine button; the others are copies of it.
  engine::Handle<engine::GameObject> mapEntryPrefab;
  engine::Handle<SelectionGroupToggleSingle> selectionGroup;
  bool initialized = false;

  // Makes the entries, once per scene, when the template and the data registry are there.
  void InitButtons();
  // Built-in maps first by unlockOrder, then mod maps by display name (case ignored), then by
  // external id; ties keep the given order. Missing maps are dropped.
  static std::vector<std::shared_ptr<MapData>> SortMaps(const std::vector<std::shared_ptr<MapData>>& maps);
};

// ---- [MapSelectionUi] ---------------------------------------------------------------------------

class MapSelectionUi : public Window {
 public:
  engine::Handle<SelectionGroupToggleSingle> mapSelectionGroup;
  engine::Handle<SelectionGroupToggleSingle> tierSelectionGroup;  // one button per tier, in tier order
  engine::Handle<SelectionGroupToggleSingleButton> selectedBtn;   // the tier button chosen last
  engine::Handle<SelectionGroupToggleSingleButton> mapBtn;        // the map entry chosen last
  engine::Handle<ChallengesUi> challengesUi;                      // this window's challenge list
  engine::Handle<MapStatsWindow> mapStatsWindow;
  engine::Handle<MapSelectionWindow> mapButtonsWindow;
  std::shared_ptr<RunConfig> runConfig;  // made by Init, kept for the life of the window
  engine::Handle<MyButton> btnConfirm;   // its click starts the run
  std::shared_ptr<MapData> defaultMapData;
  bool isSelectingMap = false;
  bool newMapSelected = false;
  bool isStartingRun = false;

  static inline engine::Event<RunConfig*> A_RunConfigChanged;
  static inline engine::Event<SelectionGroupToggleSingleButton*, MapData*> A_MapSelected;
  static inline engine::Event<> A_MapSelectionEnabled;  // nothing here raises it

  // The run controller's start of a run (the run layer installs it).
  static inline std::function<void(std::shared_ptr<RunConfig>)> startNewMap;
  // Runs first in StartMap: the launch switches that may replace the map or the challenge.
  static inline std::function<void(MapSelectionUi&)> startMapProbe;

  void Init();
  void SetChallenge(std::shared_ptr<const ChallengeData> challengeData);
  void StartMap();
  void StartBossFightTest() {}
  void ApplyTier(int tier);
  void LinkMapAndTierNavigation();
  void BindSelectionGroups();

  void Awake() override;
  void OnDestroy() override;

  // The tier a map choice restores: the remembered tier while it is at most one above the highest
  // completed tier and within the map's stages, else 0 (also without progression).
  static int RestoredTier(int lastSelected, int highestCompleted, int numStages);

 private:
  void OnMapSelected(SelectionGroupToggleSingleButton* btn);
  void OnTierSelected(SelectionGroupToggleSingleButton* btn);
  void ClearChallenge();
  int TierToRestore() const;
  // The groups the handlers were added to, so the destruction step removes them from those.
  engine::Handle<SelectionGroupToggleSingle> boundMapGroup_, boundTierGroup_;
};

// ---- [MapMenu] ----------------------------------------------------------------------------------

class MapPrefabUi : public engine::Component {
 public:
  engine::Handle<engine::Image> i_map;
  engine::Handle<engine::Label> t_name;
  std::shared_ptr<MapData> mapData;
  static inline engine::Event<MapData*> A_SelectMap;  // never raised

  void SetMap(std::shared_ptr<MapData>) {}
  void OnSelect() {}
};

class MapMenu : public engine::Component {
 public:
  engine::Handle<engine::Transform> mapGridParent;
  engine::Handle<MapPrefabUi> mapPrefabUi;
  engine::Handle<MyButton> b_confirm;
  engine::Handle<engine::GameObject> windowBackEscape;
  std::vector<engine::Handle<MyButton>> mapButtons;
  engine::Handle<engine::Label> t_buttonDisabledText;
  engine::Handle<MyButton> selectedButton;
  std::shared_ptr<MapData> selectedMap;

  void RefreshArrow() {}
  void OnSelectMap(MapData*) {}
  void OnConfirmMap() {}
  void StartMap() {}
  void Start() override {}
  void Update() override {}
  void OnDestroy() override {}
};
