/*
 * Keeps a table of interactable counts in step with the stage. Changes arrive as events: a
 * placement only restarts a countdown, which FixedUpdate runs down to a full Init, while uses and
 * crypt changes go straight to Refresh. Each row asks the installed tally for its own numbers by
 * debug name and switches itself on or off by RunState::IsCrypt. The panel's Refresh does nothing
 * while the panel is inactive, so turning it on has to refresh it too.
 */
#include "ui/hud/shrine_information_ui.h"

#include <algorithm>

#include "core/run_state/run_state.h"
#include "engine/text/text.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/navigation.h"
#include "world/map_generation_controller.h"

using S = ShrineInformationServices;

// ---- Row ----------------------------------------------------------------------------------------

void ShrineInformationPrefab::Set(const std::string& name) {
  debugName = name;
  if (engine::Label* l = t_name.get()) l->SetText(name);
  Refresh();
}

bool ShrineInformationPrefab::CanShow() const {
  const bool cryptRow = debugName == S::cryptChests || debugName == S::cryptPots;
  // Inside the crypt the answer is cryptRow and outside it the opposite, so a row never shows in
  // both places.
  return RunState::IsCrypt() ? cryptRow : !cryptRow;
}

void ShrineInformationPrefab::Refresh() {
  const bool show = CanShow();
  gameObject().SetActive(show);
  if (!show) return;
  // A missing tally or an unknown name reads as 0 / 0.
  const auto counts = S::tally ? S::tally(debugName) : std::nullopt;
  SetValue(counts ? counts->first : 0, counts ? counts->second : 0);
}

void ShrineInformationPrefab::SetValue(int current, int max) {
  if (engine::Label* l = t_values.get()) l->SetText(engine::Format("{0} / {1}", current, max));
}

// ---- Panel --------------------------------------------------------------------------------------

void ShrineInformationUi::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  CurrentSettings::A_SettingUpdated.Add(this, &ShrineInformationUi::OnSettingUpdate);
  MapGenerationController::A_GenerationComplete.Add(this, &ShrineInformationUi::OnMapGenerated);
  RunState::A_DungeonStarted.Add(this, &ShrineInformationUi::OnDungeon);
  RunState::A_DungeonEnded.Add(this, &ShrineInformationUi::OnDungeon);
  // Remembered so that OnDestroy unsubscribes from the very events joined here, even if the
  // services are installed anew in between.
  usedEvent_ = S::interactableUsed;
  spawnedEvent_ = S::interactableSpawned;
  if (usedEvent_) usedEvent_->Add(this, &ShrineInformationUi::OnInteractableStatusUpdate);
  if (spawnedEvent_) spawnedEvent_->Add(this, &ShrineInformationUi::OnInteractableSpawned);
}

void ShrineInformationUi::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  CurrentSettings::A_SettingUpdated.Remove(this, &ShrineInformationUi::OnSettingUpdate);
  MapGenerationController::A_GenerationComplete.Remove(this, &ShrineInformationUi::OnMapGenerated);
  RunState::A_DungeonStarted.Remove(this, &ShrineInformationUi::OnDungeon);
  RunState::A_DungeonEnded.Remove(this, &ShrineInformationUi::OnDungeon);
  if (usedEvent_) usedEvent_->Remove(this, &ShrineInformationUi::OnInteractableStatusUpdate);
  if (spawnedEvent_) spawnedEvent_->Remove(this, &ShrineInformationUi::OnInteractableSpawned);
  usedEvent_ = spawnedEvent_ = nullptr;
}

void ShrineInformationUi::CheckVisible() {
  engine::GameObject* panel = parent.get();
  const SaveManager* saves = SaveManager::Instance;
  if (!panel || !saves || !saves->config) return;
  const bool show = saves->config->cfGameSettings.debug_shrines == 1;
  // Must come before Refresh, which returns at once for an inactive panel.
  panel->SetActive(show);
  if (show) Refresh();
}

void ShrineInformationUi::OnSettingUpdate(const std::string& key, const std::any&, const std::any&) {
  if (key == "debug_shrines") CheckVisible();
}

void ShrineInformationUi::OnMapGenerated() {
  CheckVisible();
  Refresh();
}

void ShrineInformationUi::OnInteractableSpawned(const std::string&) { ticksUntilInit = 5; }

void ShrineInformationUi::OnInteractableStatusUpdate(const std::string&) { Refresh(); }

void ShrineInformationUi::FixedUpdate() {
  if (ticksUntilInit > 0) --ticksUntilInit;
  // Fires once, since -1 is neither counted down nor equal to 0. Placements just before steps 1
  // and 3 give 4, 3, then 4, 3, 2, 1, 0, so a single Init runs in step 7. The starting value of 5
  // brings a first build even without a placement.
  if (ticksUntilInit == 0) {
    ticksUntilInit = -1;
    Init();
  }
}

void ShrineInformationUi::Init() {
  for (auto& e : entries)
    if (e) engine::Destroy(e->gameObject());
  entries.clear();
  engine::GameObject* row = prefab.get();
  if (!row) return;
  ++rebuilds;
  // Copied while active and hidden again after the loop; Set decides for each copy whether it
  // stays visible.
  row->SetActive(true);
  std::vector<std::string> names = S::names ? S::names() : std::vector<std::string>{};
  std::sort(names.begin(), names.end());  // ordinal
  for (const std::string& name : names) {
    engine::GameObject* copy = engine::Instantiate(*row, row->transform().parent(), false);
    auto* entry = copy->GetComponent<ShrineInformationPrefab>();
    if (!entry) {
      engine::Destroy(*copy);
      continue;
    }
    entry->Set(name);
    entries.emplace_back(entry);
  }
  row->SetActive(false);
  Refresh();
}

void ShrineInformationUi::Refresh() {
  engine::GameObject* panel = parent.get();
  if (!panel || !panel->activeSelf()) return;
  for (auto& e : entries)
    if (e) e->Refresh();
  // Rows may have switched on or off above, so the layout is redone after all of them.
  Rebuild();
}

void ShrineInformationUi::Rebuild() {
  if (engine::GameObject* panel = parent.get()) UiUtility::RebuildUi(&panel->transform());
}
