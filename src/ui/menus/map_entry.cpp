/*
 * Draws one map row from its MapData and the state of its achievement. Set does all the drawing
 * and runs again with the stored map on enable and on a locale change, which picks up a new unlock
 * or language. OnMapSelected listens to a static event shared by the entries and clears the "new"
 * mark in the save and on the badge together.
 */
#include "ui/menus/map_entry.h"

#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/progress_buttons.h"

namespace {

ProgressionSaveFile* LoadedProgression() {
  SaveManager* m = SaveManager::Instance;
  return m && SaveManager::loaded && m->progression ? m->progression.get() : nullptr;
}

}  // namespace

void MapEntry::Awake() {
  MapSelectionUi::A_MapSelected.Add(this, &MapEntry::OnMapSelected);
  engine::Localization::SelectedLocaleChanged.Add(this, &MapEntry::OnLocaleChanged);
}

void MapEntry::OnDestroy() {
  MapSelectionUi::A_MapSelected.Remove(this, &MapEntry::OnMapSelected);
  engine::Localization::SelectedLocaleChanged.Remove(this, &MapEntry::OnLocaleChanged);
}

void MapEntry::OnEnable() {
  if (mapData_) Set(mapData_);
}

void MapEntry::OnLocaleChanged(const engine::Locale&) {
  if (mapData_) Set(mapData_);
}

void MapEntry::Set(std::shared_ptr<MapData> map) {
  mapData_ = std::move(map);
  if (!mapData_) return;
  const MyAchievement* requirement = mapData_->achievementRequirement.get();
  // A map with no requirement, or with a disabled one, counts as open.
  const bool unlocked = !requirement || !requirement->isEnabled || MyAchievements::IsUnlocked(requirement);
  if (engine::Image* icon = mapIcon.get()) icon->sprite = FindMenuIcon(mapData_->icon);
  if (engine::Label* name = t_name.get()) name->SetText(unlocked ? mapData_->GetName() : "??");
  if (engine::Label* description = t_description.get()) {
    if (unlocked) {
      description->SetText(mapData_->GetDescription());
    } else {
      // This branch runs only when the map is locked, which implies a requirement, so the pointer
      // is not null here.
      description->SetText(LocalizationUtility::GetLocalizedString("Other", "REQUIRES", "Requires", true) +
                           ":<size=85%>\n" + requirement->GetUnlockDescription());
    }
  }
  if (engine::GameObject* lock = locked.get()) lock->SetActive(!unlocked);
  if (unlocked)
    if (engine::GameObject* badge = notificationIcon.get()) {
      ProgressionSaveFile* p = LoadedProgression();
      // Without loaded progression the badge is hidden.
      badge->SetActive(p && p->newMaps.Contains(mapData_->GetInternalName()));
    }
  // A locked entry stays visible but cannot be chosen; MapSelectionUi::OnMapSelected also turns
  // away a button that is not selectable.
  if (SelectionGroupToggleSingleButton* button = buttonScript.get()) button->CanSelect(unlocked);
}

void MapEntry::OnMapSelected(SelectionGroupToggleSingleButton*, MapData* selectedMap) {
  engine::GameObject* badge = notificationIcon.get();
  // The event arrives for other maps' entries too, so an entry whose eMap differs stops here, as
  // does one with no badge showing.
  if (!mapData_ || !selectedMap || selectedMap->eMap != mapData_->eMap || !badge || !badge->activeSelf()) return;
  if (ProgressionSaveFile* p = LoadedProgression()) p->newMaps.Remove(mapData_->GetInternalName());
  badge->SetActive(false);
}
