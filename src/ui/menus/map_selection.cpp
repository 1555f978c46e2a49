/*
 * Builds the map list and keeps the chosen map, tier and challenge in one RunConfig, which
 * StartMap hands on. Init binds the groups, creates the entries and restores the earlier choice. A
 * map choice goes through OnMapSelected, which also restores that map's tier, and a tier choice
 * through OnTierSelected; both write the tier with ApplyTier, relink the navigation and raise
 * A_RunConfigChanged. The flags isSelectingMap and newMapSelected let the tier handler tell a
 * player's repeated choice from one that follows a map change.
 */
#include "ui/menus/map_selection.h"

#include <algorithm>
#include <cctype>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/log/log.h"
#include "progression/challenge_data.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/music_selection_ui.h"

namespace {

ProgressionSaveFile* LoadedProgression() {
  SaveManager* m = SaveManager::Instance;
  return m && SaveManager::loaded && m->progression ? m->progression.get() : nullptr;
}

// A map without a stage list counts as having zero stages, which callers must handle.
int NumStages(const MapData& map) { return map.stages ? static_cast<int>(map.stages->size()) : 0; }

MapEntry* EntryOf(SelectionGroupToggleSingleButton* btn) { return btn ? btn->GetComponent<MapEntry>() : nullptr; }

// Ordinal comparison with ASCII letters folded, as the mod names are compared.
int CompareIgnoreCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::toupper(static_cast<unsigned char>(a[i]));
    const int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With equal common parts the shorter string comes first: "Alp" against "alps" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void ExplicitNavigation(engine::Selectable& s) { s.navigation.mode = engine::Navigation::Mode::Explicit; }

}  // namespace

// ---- [MapSelectionWindow] -----------------------------------------------------------------------

std::vector<std::shared_ptr<MapData>> MapSelectionWindow::SortMaps(const std::vector<std::shared_ptr<MapData>>& maps) {
  // Null maps are dropped before sorting, because the comparator dereferences its arguments.
  std::vector<std::shared_ptr<MapData>> sorted;
  for (const auto& m : maps)
    if (m) sorted.push_back(m);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    const auto* ea = dynamic_cast<const VantreloExternalMapData*>(a.get());
    const auto* eb = dynamic_cast<const VantreloExternalMapData*>(b.get());
    if ((ea != nullptr) != (eb != nullptr)) return ea == nullptr;  // built-in maps first
    const int oa = ea ? 0 : a->unlockOrder, ob = eb ? 0 : b->unlockOrder;
    if (oa != ob) return oa < ob;
    if (!ea) return false;  // equal built-ins keep the registry's order
    if (int c = CompareIgnoreCase(ea->displayName, eb->displayName); c != 0) return c < 0;
    // The id settles equal names, so two external maps with the same name keep a fixed order
    // whatever order they were loaded in.
    return ea->externalId < eb->externalId;
  });
  return sorted;
}

void MapSelectionWindow::InitButtons() {
  engine::GameObject* prefab = mapEntryPrefab.get();
  DataManager* data = DataManager::Instance;
  // The flag is set only once the prefab and the data exist, so a call made too early can be
  // repeated, while a call after success adds no duplicate rows.
  if (initialized || !prefab || !data) return;
  initialized = true;
  const std::vector<std::shared_ptr<MapData>> maps = SortMaps(data->maps);
  std::vector<engine::Button*> buttons;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    // The prefab object itself becomes the first row and only the rest are copies beside it: three
    // maps need two copies.
    engine::GameObject* entryObject = i == 0 ? prefab : engine::Instantiate(*prefab, prefab->transform().parent());
    if (MapEntry* entry = entryObject->GetComponent<MapEntry>()) entry->Set(maps[i]);
    if (engine::Button* b = entryObject->GetComponent<engine::Button>()) buttons.push_back(b);
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    engine::Navigation& nav = buttons[i]->navigation;
    nav.mode = engine::Navigation::Mode::Explicit;
    // Only links between neighbours are written; the first button's up link and the last one's
    // down link keep what they had.
    if (i > 0) nav.selectOnUp = buttons[i - 1];
    if (i + 1 < buttons.size()) nav.selectOnDown = buttons[i + 1];
  }
  // The group collects its buttons only after all rows exist.
  if (SelectionGroupToggleSingle* group = selectionGroup.get()) group->FindButtons();
}

// ---- [MapSelectionUi] ---------------------------------------------------------------------------

int MapSelectionUi::RestoredTier(int lastSelected, int highestCompleted, int numStages) {
  if (lastSelected < 0) return 0;
  // The cap is one tier past the highest completed, within the map's stages. With 3 stages, a
  // highest completed of 0 and a last selected of 2, the cap is 1 and tier 1 is restored. With no
  // stages the cap is -1, and the outer max turns that into 0.
  const int cap = std::min(highestCompleted + 1, numStages - 1);
  return std::max(0, std::min(lastSelected, cap));
}

int MapSelectionUi::TierToRestore() const {
  if (!runConfig || !runConfig->mapData) return 0;
  const MapData& map = *runConfig->mapData;
  ProgressionSaveFile* p = LoadedProgression();
  // Without loaded progression there is no record to restore, so the first tier is used.
  if (!p) return 0;
  return RestoredTier(p->menuMeta.GetLastSelectedTier(map.eMap), p->menuMeta.GetHighestCompletedTier(map.eMap),
                      NumStages(map));
}

void MapSelectionUi::Awake() {
  Window::Awake();
  BindSelectionGroups();
}

void MapSelectionUi::OnDestroy() {
  Window::OnDestroy();
  // The groups remembered at binding are used here, so the listener comes off the right one even
  // if the public handles have changed since.
  if (SelectionGroupToggleSingle* g = boundMapGroup_.get()) g->A_ButtonSelected.Remove(this, &MapSelectionUi::OnMapSelected);
  if (SelectionGroupToggleSingle* g = boundTierGroup_.get())
    g->A_ButtonSelected.Remove(this, &MapSelectionUi::OnTierSelected);
}

void MapSelectionUi::BindSelectionGroups() {
  if (SelectionGroupToggleSingle* g = mapSelectionGroup.get()) {
    // Awake and Init both come through here; removing first keeps a single subscription, without
    // which one click would be handled twice.
    g->A_ButtonSelected.Remove(this, &MapSelectionUi::OnMapSelected);
    g->A_ButtonSelected.Add(this, &MapSelectionUi::OnMapSelected);
    boundMapGroup_ = g;
  }
  if (SelectionGroupToggleSingle* g = tierSelectionGroup.get()) {
    g->A_ButtonSelected.Remove(this, &MapSelectionUi::OnTierSelected);
    g->A_ButtonSelected.Add(this, &MapSelectionUi::OnTierSelected);
    boundTierGroup_ = g;
  }
}

void MapSelectionUi::Init() {
  if (!runConfig) runConfig = std::make_shared<RunConfig>();
  if (ChallengesUi* list = challengesUi.get()) {
    // The callbacks are stored in the challenge list and may outlive this window, so they capture
    // a handle and do nothing once it is gone.
    engine::Handle<MapSelectionUi> self = this;
    list->mapSelectionUi.runConfig = [self]() -> RunConfig* { return self ? self->runConfig.get() : nullptr; };
    list->mapSelectionUi.setChallenge = [self](std::shared_ptr<const ChallengeData> c) {
      if (self) self->SetChallenge(std::move(c));
    };
  }
  // The default fills only an empty choice; a map already in the config stays.
  if (!runConfig->mapData) runConfig->mapData = defaultMapData;
  BindSelectionGroups();
  if (MapSelectionWindow* list = mapButtonsWindow.get()) list->InitButtons();
  if (SelectionGroupToggleSingle* maps = mapSelectionGroup.get()) {
    maps->FindButtons();
    // There is no count to go by: the loop ends when GetButton returns null.
    for (int i = 0;; ++i) {
      SelectionGroupToggleSingleButton* b = maps->GetButton(i);
      if (!b) break;
      MapEntry* entry = EntryOf(b);
      // Pointers are compared, so the entry must hold the very same MapData object as the config.
      if (entry && entry->mapData() && runConfig->mapData && entry->mapData() == runConfig->mapData) {
        maps->ForceSelect(i);
        break;
      }
    }
  }
  if (SelectionGroupToggleSingle* tiers = tierSelectionGroup.get()) tiers->FindButtons();
  if (MapStatsWindow* stats = mapStatsWindow.get()) stats->RefreshTiers();
  // This runs even when no entry matched the map, and ApplyTier is called directly so that the
  // config gets its tier and stage without a tier group too.
  if (runConfig->mapData) {
    const int tier = TierToRestore();
    if (SelectionGroupToggleSingle* tiers = tierSelectionGroup.get()) tiers->ForceSelect(tier);
    ApplyTier(tier);
  }
  LinkMapAndTierNavigation();
  A_RunConfigChanged.Raise(runConfig.get());
}

void MapSelectionUi::ClearChallenge() {
  // The list drops its toggle and hands the empty choice back through SetChallenge.
  if (ChallengesUi* list = challengesUi.get()) list->SetNone();
  else SetChallenge(nullptr);
}

void MapSelectionUi::SetChallenge(std::shared_ptr<const ChallengeData> challengeData) {
  if (!runConfig) return;
  // A null challenge means none is chosen.
  runConfig->challenge = std::move(challengeData);
  A_RunConfigChanged.Raise(runConfig.get());
}

void MapSelectionUi::OnMapSelected(SelectionGroupToggleSingleButton* btn) {
  MapEntry* entry = EntryOf(btn);
  if (!entry || !entry->mapData() || !btn->canSelect()) return;
  if (!runConfig) runConfig = std::make_shared<RunConfig>();
  const std::shared_ptr<MapData> map = entry->mapData();
  // Must be worked out before mapBtn is overwritten below, or every choice would look repeated.
  const bool repeated = btn == mapBtn.get();
  // While this is set, a tier selection caused by ForceSelect below cannot move the hover on to
  // the start button.
  isSelectingMap = true;
  // A challenge does not carry over to another map; the test has to come before the config takes
  // the new map.
  if (runConfig->mapData != map) ClearChallenge();
  mapBtn = btn;
  runConfig->mapData = map;
  if (MapStatsWindow* stats = mapStatsWindow.get()) stats->RefreshTiers();
  const int tier = TierToRestore();
  if (SelectionGroupToggleSingle* tiers = tierSelectionGroup.get()) {
    // Choosing the same map again leads on to its tier button instead of leaving the hover on the
    // map.
    if (repeated)
      if (SelectionGroupToggleSingleButton* tierBtn = tiers->GetButton(tier)) ButtonManager::ForceHoverButton(tierBtn);
    tiers->ForceSelect(tier);
  }
  isSelectingMap = false;
  // Set after ForceSelect, because OnTierSelected clears this flag and would otherwise use it up
  // before the player's own tier choice.
  if (!repeated) newMapSelected = true;
  ApplyTier(tier);
  LinkMapAndTierNavigation();
  A_MapSelected.Raise(btn, map.get());
  MusicSelectionUi::A_MapSelected.Raise();
  A_RunConfigChanged.Raise(runConfig.get());
}

void MapSelectionUi::OnTierSelected(SelectionGroupToggleSingleButton* btn) {
  SelectionGroupToggleSingle* tiers = tierSelectionGroup.get();
  if (!btn || !btn->canSelect() || !tiers || !runConfig || !runConfig->mapData) return;
  selectedBtn = btn;
  // Kept before ApplyTier overwrites the index, so that the test below can recognise a repeated
  // choice.
  const int previous = runConfig->mapTierIndex;
  const int tier = tiers->GetSelectedIndex();
  // A different tier drops the challenge, just as a different map does.
  if (tier != runConfig->mapTierIndex) ClearChallenge();
  ApplyTier(tier);
  LinkMapAndTierNavigation();
  // Choosing the chosen tier again leads on to the start button, except right after a map change.
  if (tier == previous && !newMapSelected && !isSelectingMap)
    if (MyButton* confirm = btnConfirm.get()) ButtonManager::ForceHoverButton(confirm);
  newMapSelected = false;
  A_RunConfigChanged.Raise(runConfig.get());
}

void MapSelectionUi::ApplyTier(int tier) {
  if (!runConfig || !runConfig->mapData) return;
  const MapData& map = *runConfig->mapData;
  const int stages = NumStages(map);
  // With no stages the config is left untouched; the clamp below would otherwise get an upper
  // bound of -1, which is below its lower one.
  if (stages == 0) return;
  // An index out of range is pulled in rather than refused: tier 5 of 3 stages becomes 2, which
  // keeps the stage lookup within the list.
  tier = std::clamp(tier, 0, stages - 1);
  runConfig->mapTierIndex = tier;
  runConfig->stageData = (*map.stages)[static_cast<std::size_t>(tier)];
  // The clamped tier is recorded for this map only when progression is loaded; the config is set
  // either way.
  if (ProgressionSaveFile* p = LoadedProgression()) p->menuMeta.SetTier(map.eMap, tier);
}

void MapSelectionUi::LinkMapAndTierNavigation() {
  SelectionGroupToggleSingle* maps = mapSelectionGroup.get();
  SelectionGroupToggleSingle* tiers = tierSelectionGroup.get();
  SelectionGroupToggleSingleButton* chosenMap = mapBtn.get();
  // Until a map button has been chosen there is nothing to link to, and the existing links stay.
  if (!chosenMap || !maps || !tiers) return;
  SelectionGroupToggleSingleButton* chosenTier = tiers->GetButton(tiers->GetSelectedIndex());
  engine::Button* mapButton = chosenMap->GetButton();
  engine::Button* tierButton = chosenTier ? chosenTier->GetButton() : nullptr;
  if (!mapButton || !tierButton) return;
  for (const auto& h : maps->buttons)
    if (SelectionGroupToggleSingleButton* b = h.get())
      if (engine::Button* ui = b->GetButton()) {
        ExplicitNavigation(*ui);
        // Right from any map leads to the chosen tier and left from any tier leads to the chosen
        // map, so these links go stale with each new choice and both selection handlers set them
        // again.
        ui->navigation.selectOnRight = tierButton;
      }
  bool first = true;
  for (const auto& h : tiers->buttons)
    if (SelectionGroupToggleSingleButton* b = h.get())
      if (engine::Button* ui = b->GetButton()) {
        ExplicitNavigation(*ui);
        ui->navigation.selectOnLeft = mapButton;
        // Only the first tier button present also leads up to the chosen map.
        if (first) ui->navigation.selectOnUp = mapButton;
        first = false;
      }
}

void MapSelectionUi::StartMap() {
  // The probe runs before the guards, so it is called even for a start that is then refused.
  if (startMapProbe) startMapProbe(*this);
  if (isStartingRun) return;
  if (!runConfig) {
    engine::Log::Error("Cannot start a run because the map selection has no RunConfig.");
    return;
  }
  // Nothing here resets this flag, so a second press cannot start another run; the missing-config
  // path returns before it is set and leaves a later try possible.
  isStartingRun = true;
  if (startNewMap) startNewMap(runConfig);
}
