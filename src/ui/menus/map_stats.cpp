/*
 * Turns the run configuration held by the map selection window into tier buttons, a run summary
 * and a record panel. The window component redraws on tier, challenge, map and configuration
 * events, reading the configuration through its handle to the selection window. The info component
 * takes the configuration as the event's argument, and once more from the window component beside
 * it when enabled. Both join static events in Awake and must leave them in OnDestroy, since those
 * events outlive the scene objects. Without a chosen map both return early; without loaded
 * progression the tiers and summary are still drawn, the records are not.
 */
#include "ui/menus/map_stats.h"

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/util/my_color_utility.h"
#include "progression/challenge_data.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/map_selection.h"

namespace {

// Null until the save manager exists, has loaded and holds progression, so callers need a single
// test. The pointer is borrowed from the manager; fetch it again for each refresh rather than
// storing it.
ProgressionSaveFile* LoadedProgression() {
  SaveManager* m = SaveManager::Instance;
  return m && SaveManager::loaded && m->progression ? m->progression.get() : nullptr;
}

bool IsModMap(const MapData& map) { return dynamic_cast<const VantreloExternalMapData*>(&map) != nullptr; }

// A non-null result guarantees a map too, which is why callers dereference mapData without testing
// it.
RunConfig* ConfigWithMap(const engine::Handle<MapSelectionUi>& window) {
  MapSelectionUi* ui = window.get();
  if (!ui || !ui->runConfig || !ui->runConfig->mapData) return nullptr;
  return ui->runConfig.get();
}

void Text(const engine::Handle<engine::Label>& label, const std::string& text) {
  if (engine::Label* l = label.get()) l->SetText(text);
}

}  // namespace

// ---- MapStatsWindow ----

void MapStatsWindow::Awake() {
  if (SelectionGroupToggleSingle* g = tierSelection.get()) {
    g->A_ButtonSelected.Add(this, &MapStatsWindow::OnButtonSelected);
    // Remembers the group that was joined, so OnDestroy leaves that same one even if tierSelection
    // points elsewhere by then.
    boundTiers_ = g;
  }
  if (SelectionGroupToggleSingle* g = challengeSelection.get()) {
    g->A_ButtonSelected.Add(this, &MapStatsWindow::OnButtonSelected);
    boundChallenges_ = g;
  }
  MapSelectionUi::A_RunConfigChanged.Add(this, &MapStatsWindow::OnRunConfigChanged);
  MapSelectionUi::A_MapSelected.Add(this, &MapStatsWindow::OnMapSelected);
}

void MapStatsWindow::OnDestroy() {
  if (SelectionGroupToggleSingle* g = boundTiers_.get()) g->A_ButtonSelected.Remove(this, &MapStatsWindow::OnButtonSelected);
  if (SelectionGroupToggleSingle* g = boundChallenges_.get())
    g->A_ButtonSelected.Remove(this, &MapStatsWindow::OnButtonSelected);
  MapSelectionUi::A_RunConfigChanged.Remove(this, &MapStatsWindow::OnRunConfigChanged);
  MapSelectionUi::A_MapSelected.Remove(this, &MapStatsWindow::OnMapSelected);
}

// Stops at the first enabled challenge. Names the registry does not know are passed over, and a
// null stage or absent registry counts as having none.
bool MapStatsWindow::HasEnabledChallenges(const StageData* stage) {
  DataManager* data = DataManager::Instance;
  if (!stage || !data) return false;
  for (const std::string& name : stage->challenges) {
    std::shared_ptr<MyAchievement> challenge = data->GetAchievement(name);
    if (challenge && challenge->isEnabled) return true;
  }
  return false;
}

void MapStatsWindow::RefreshTiers() {
  RunConfig* config = ConfigWithMap(mapSelectionUi);
  if (!config || tierButtons.empty()) return;
  const MapData& map = *config->mapData;
  ProgressionSaveFile* p = LoadedProgression();
  // With no progression, -1 makes no tier completed and leaves tier 0 alone selectable, because
  // the loop opens tiers up to highest + 1. With highest = 1, tiers 0 and 1 are completed, tier 2
  // is open and tier 3 is locked.
  const int highest = p ? p->menuMeta.GetHighestCompletedTier(map.eMap) : -1;
  // The graveyard is one long run: it has a single tier.
  const int shown = map.eMap == EMap::Graveyard ? 1 : static_cast<int>(tierButtons.size());
  for (std::size_t i = 0; i < tierButtons.size(); ++i) {
    SelectionGroupToggleSingleButtonTier* b = tierButtons[i].get();
    if (!b) continue;
    const int tier = static_cast<int>(i);
    b->gameObject().SetActive(tier < shown);
    b->CanSelect(tier <= highest + 1);
    b->SetCompleted(tier <= highest, config->mapData);
  }
  // Comes after the loop, so the group looks up its buttons with their new visibility already set.
  if (SelectionGroupToggleSingle* g = tierSelection.get()) g->FindButtons();
}

void MapStatsWindow::Refresh() {
  RunConfig* config = ConfigWithMap(mapSelectionUi);
  if (!config) return;
  RefreshTiers();
  const MapData& map = *config->mapData;
  SelectionGroupToggleSingle* tiers = tierSelection.get();
  // The summary follows the tier group's selection and falls back on the configuration without a
  // group. The challenges button and badge below go by the configuration's tier instead.
  const int shownTier = tiers ? tiers->GetSelectedIndex() : config->mapTierIndex;
  const int numStages = shownTier + 1;  // a tier-t run has t + 1 stages
  if (ProgressionSaveFile* p = LoadedProgression()) {
    // Built-in maps pass without a look at their stage, while a mod map needs an enabled challenge
    // in it. The button additionally needs the configured tier to be completed.
    const bool challengesPossible = !IsModMap(map) || HasEnabledChallenges(config->stageData.get());
    if (MyButton* b = btnChallenges.get()) {
      if (challengesPossible && p->menuMeta.IsTierCompleted(map.eMap, config->mapTierIndex)) b->SetInteractable(true);
      else b->SetInteractableButKeepSelectionOn(false);
    }
    if (engine::GameObject* badge = newChallengesIndicator.get())
      badge->SetActive(challengesPossible &&
                       p->menuMeta.GetMapProgress(map.eMap).tierChallengeNotifications.Contains(config->mapTierIndex));
  }
  if (t_mapSpecs) {
    std::string specs =
        LocalizationUtility::GetLocalizedString("ChallengesUi", "STAGES", {{"numStages", std::to_string(numStages)}});
    specs += "\n<sprite name=silver> ";
    specs += config->GetFormattedSilverMultiplier();
    specs += "x ";
    specs += LocalizationUtility::GetStatName(EStat::SilverIncreaseMultiplier);
    specs += "\n";
    // The line break before this is added either way, so without a challenge the text ends in an
    // empty line.
    if (config->challenge) specs += "<color=orange>" + config->challenge->GetDisplayName() + "</color>";
    t_mapSpecs->SetText(specs);
  }
}

// ---- MapStatsInfoUi ----

void MapStatsInfoUi::Awake() { MapSelectionUi::A_RunConfigChanged.Add(this, &MapStatsInfoUi::SetConfig); }

void MapStatsInfoUi::OnDestroy() { MapSelectionUi::A_RunConfigChanged.Remove(this, &MapStatsInfoUi::SetConfig); }

// Fills the panel at once instead of waiting for the next configuration event. The configuration
// may still be null here; SetConfig accepts that.
void MapStatsInfoUi::OnEnable() {
  MapStatsWindow* window = GetComponent<MapStatsWindow>();
  if (window && window->mapSelectionUi) SetConfig(window->mapSelectionUi->runConfig.get());
}

// Without a configuration, a map or loaded progression the panel keeps what it showed before.
void MapStatsInfoUi::SetConfig(RunConfig* runConfig) {
  ProgressionSaveFile* p = LoadedProgression();
  if (!runConfig || !runConfig->mapData || !p) return;
  const MapData& map = *runConfig->mapData;
  const int tier = runConfig->mapTierIndex;
  if (engine::Image* icon = mapIcon.get()) icon->sprite = FindMenuIcon(map.icon);
  Text(t_mapName, map.GetName());
  if (engine::Label* label = t_tier.get()) {
    const std::string word = LocalizationUtility::TryGetEntry("Other", "TIER").value_or("Tier");
    label->SetText(word + " " + std::to_string(tier + 1));
    const engine::Color c = MyColorUtility::GetTierColor(tier);
    // Moves a channel a quarter of the way to 1: 0.2 becomes 0.4, and 1 stays 1, so an opaque
    // colour stays opaque.
    auto lighter = [](float v) { return v + (1.0f - v) * 0.25f; };
    label->color = engine::Color(lighter(c.r), lighter(c.g), lighter(c.b), lighter(c.a));
  }
  MapProgress& progress = p->menuMeta.GetMapProgress(map.eMap);
  Text(t_mapRuns, std::to_string(progress.GetNumTierRuns(tier)) + " " +
                      LocalizationUtility::TryGetEntry("Other", "RUNS").value_or("Runs"));
  Text(t_highscore, progress.GetTierHighscoreString(tier));
  Text(t_fastestTime, progress.GetTierFastestTimeString(tier));

  // Runs once: the list starts over with the template as its first slot, and later calls reuse the
  // copies added since.
  if (!characterIconsMade) {
    characterIconsMade = true;
    characterIcons.clear();
    if (characterIconPrefab) characterIcons.push_back(characterIconPrefab);
  }
  for (const auto& slot : characterIcons)
    if (engine::Image* image = slot.get()) image->gameObject().SetActive(false);
  DataManager* data = DataManager::Instance;
  std::size_t used = 0;
  for (ECharacter character : progress.GetTierCompletionCharacters(tier)) {
    std::shared_ptr<CharacterData> characterData;
    if (!data || !data->TryGetCharacterData(character, characterData) || !characterData) continue;
    // Reuses the next slot and copies the template when there is none or its image is gone. Three
    // winners with one slot use the template and add two copies; a later tier with one winner
    // leaves those copies hidden.
    engine::Image* image = used < characterIcons.size() ? characterIcons[used].get() : nullptr;
    if (!image) {
      engine::Image* prefab = characterIconPrefab.get();
      if (!prefab) break;
      engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), prefab->transform().parent());
      image = copy->GetComponent<engine::Image>();
      if (used < characterIcons.size()) characterIcons[used] = image;
      else characterIcons.push_back(image);
    }
    // Advances only for characters whose data was found, so a skipped one leaves no gap in the
    // row.
    ++used;
    image->gameObject().SetActive(true);
    image->sprite = FindMenuIcon(characterData->icon);
  }
  currentMap = map.eMap;
  currentTier = tier;
}
