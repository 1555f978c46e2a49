/*
 * Records completed achievements in the progression save and answers questions about unlocks,
 * purchases and switches from it. Statistic changes are only queued by name when they happen; the
 * per-frame update later compares them with the targets and completes what was reached through
 * TryUnlock. Tracking starts once both the data registry and the saves are loaded, whichever comes
 * last. A completion only marks the progress as unsaved, and a later pause writes it, limited by a
 * cool-down.
 */
#include "progression/my_achievements.h"

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/progression_data.h"
#include "core/data/unlockable_base.h"
#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"

namespace {

// Null without a save manager or a progression model. The manager keeps ownership.
ProgressionSaveFile* ProgressionFile() {
  SaveManager* saves = SaveManager::Instance;
  return saves ? saves->progression.get() : nullptr;
}

bool SavesLoaded() { return SaveManager::Instance && SaveManager::loaded; }

std::shared_ptr<MyAchievement> Find(std::string_view name) {
  DataManager* data = DataManager::Instance;
  return data ? data->GetAchievement(name) : nullptr;
}

}  // namespace

float MyAchievements::Now() { return engine::Time::time(); }

void MyAchievements::Init() {
  // Covers the case where data and saves were loaded before this call. If not, the load events
  // subscribed below try again.
  TryStartStatTracking();
  MyStats::A_StatUpdated.Add(&MyAchievements::OnStatUpdated);
  SaveManager::A_SavesLoaded.Add(&MyAchievements::OnProgressionLoaded);
  DataManager::A_DataLoaded.Add(&MyAchievements::OnDataLoaded);
  MyTime::A_Pause.Add(&MyAchievements::OnPause);
  SaveManager::A_ProgressionSaved.Add(&MyAchievements::OnProgressionSaved);
  // The data assets ask through this whether an achievement is unlocked.
  DataServices::isAchievementUnlocked = [](const MyAchievement& a) { return IsUnlocked(&a); };
  DataServices::isUnlockableUnlocked = [](const UnlockableBase& u) { return IsUnlocked(&u, nullptr); };
}

void MyAchievements::Cleanup() {
  MyStats::A_StatUpdated.Remove(&MyAchievements::OnStatUpdated);
  SaveManager::A_SavesLoaded.Remove(&MyAchievements::OnProgressionLoaded);
  DataManager::A_DataLoaded.Remove(&MyAchievements::OnDataLoaded);
  MyTime::A_Pause.Remove(&MyAchievements::OnPause);
  SaveManager::A_ProgressionSaved.Remove(&MyAchievements::OnProgressionSaved);
  DataServices::isAchievementUnlocked = nullptr;
  DataServices::isUnlockableUnlocked = nullptr;
}

bool MyAchievements::TryUnlock(const std::string& unlockName) {
  ProgressionSaveFile* progression = ProgressionFile();
  // A name already recorded stops here, so its events are not raised a second time.
  if (!progression || progression->achievements.Contains(unlockName)) return false;
  DataManager* data = DataManager::Instance;
  std::shared_ptr<MyAchievement> achievement = data ? data->GetAchievement(unlockName) : nullptr;
  if (!achievement || !achievement->isEnabled) return false;
  // Recorded before the events go out, so a listener that asks about this achievement already
  // finds it completed.
  progression->CompleteAchievement(*achievement);
  hasUnsavedChanges = true;
  A_TryUnlock.Raise(unlockName);
  A_Unlocked.Raise(achievement.get());
  return true;
}

bool MyAchievements::IsUnlocked(const MyAchievement* achievement) {
  if (!achievement || !achievement->isEnabled) return true;
  return IsUnlocked(achievement->internalName);
}

bool MyAchievements::CheckAchievementValue(std::string_view achievementName, double value) {
  const std::shared_ptr<MyAchievement> achievement = Find(achievementName);
  if (!achievement || !achievement->IsUsingTargetValue()) return false;
  // Compared as double, which holds every int target exactly; a float would round some above
  // 16777216.
  return value >= static_cast<double>(achievement->targetValue);
}

int MyAchievements::GetAchievementTargetValue(std::string_view achName) {
  const std::shared_ptr<MyAchievement> achievement = Find(achName);
  return achievement ? achievement->targetValue : 0;
}

float MyAchievements::GetAchievementTargetValueFloat(std::string_view achName) {
  const std::shared_ptr<MyAchievement> achievement = Find(achName);
  return achievement ? achievement->targetValueFloat : 0.0f;
}

int MyAchievements::NumCompletedAchievements() {
  ProgressionSaveFile* progression = ProgressionFile();
  return progression ? static_cast<int>(progression->achievements.size()) : 0;
}

int MyAchievements::NumTotalAchievements() {
  DataManager* data = DataManager::Instance;
  if (!data) return 0;
  int total = 0;
  for (const auto& achievement : data->unsortedAchievements)
    if (achievement && achievement->isEnabled && !achievement->IsHiddenInMenus()) ++total;
  return total;
}

bool MyAchievements::AreAllQuestsCompleted() {
  if (!DataManager::Instance || !ProgressionFile()) return false;
  return NumCompletedAchievements() >= NumTotalAchievements();
}

void MyAchievements::GetAchievementTypeProgress(EAchievementType type, int& completed, int& total,
                                                int& unclaimed) {
  // Zeroed first, so the caller gets defined numbers even when there is no registry.
  completed = total = unclaimed = 0;
  DataManager* data = DataManager::Instance;
  if (!data) return;
  const ProgressionSaveFile* progression = ProgressionFile();
  for (const auto& achievement : data->unsortedAchievements) {
    if (!achievement || achievement->achievementType != type || !achievement->isEnabled ||
        !achievement->IsVisible())
      continue;
    ++total;
    // Disabled entries were skipped above, so this really asks the completed set. Without saves
    // the total is still counted, while completed and unclaimed stay 0.
    if (!IsUnlocked(achievement.get())) continue;
    ++completed;
    if (progression && !progression->claimedAchievements.Contains(achievement->internalName)) ++unclaimed;
  }
}

bool MyAchievements::IsUnlocked(std::string_view unlockName) {
  ProgressionSaveFile* progression = ProgressionFile();
  return progression && progression->achievements.Contains(std::string(unlockName));
}

// Checks up to two requirements, an achievement and the purchase of another unlockable, and writes
// one coloured line for each into the optional string. With neither requirement the answer is true
// and the text empty. The unlockable's own price plays no part here; IsPurchased looks at that.
bool MyAchievements::IsUnlocked(const UnlockableBase* unlockable, std::string* requirementsString) {
  std::string text;
  bool result = true;
  // A null unlockable is locked, whereas a null achievement counts as unlocked.
  if (!unlockable) {
    if (requirementsString) *requirementsString = text;
    return false;
  }
  if (!unlockable->isEnabled) {
    if (requirementsString) *requirementsString = "Available in the full release";
    return false;
  }
  auto colorFor = [](bool met) {
    return met ? MyColorUtility::requirementCompletedColor : MyColorUtility::requirementMissingColor;
  };
  if (const MyAchievement* requirement = unlockable->GetUnlockRequirement()) {
    bool met = IsUnlocked(requirement);
    text += "<color=" + colorFor(met) + ">* " + requirement->GetUnlockRequirement() + "\n";
    result = met;
  }
  // Evaluated even when the achievement is missing, so the text lists both requirements. The
  // result needs both to be met.
  if (const UnlockableBase* purchase = unlockable->GetUnlockableRequirement()) {
    bool met = IsPurchased(purchase);
    text += "<color=" + colorFor(met) + ">* Purchase " + purchase->GetUnlockableTypeDisplayString() + " - " +
            purchase->GetName() + "\n";
    result = result && met;
  }
  if (requirementsString) *requirementsString = text;
  return result;
}

bool MyAchievements::IsPurchased(const UnlockableBase* unlockable) {
  if (!unlockable) return false;
  // Free unlockables count as bought, even without saves.
  if (unlockable->GetPrice() <= 0) return true;
  ProgressionSaveFile* progression = ProgressionFile();
  return progression && progression->purchases.Contains(unlockable->GetInternalName());
}

bool MyAchievements::IsActivated(const UnlockableBase* unlockable) {
  if (!unlockable || !unlockable->isEnabled) return false;
  // Only these can be off. For the others an entry in the inactivated set is ignored.
  bool switchable =
      (unlockable->GetPrice() > 0 && unlockable->GetUnlockRequirement()) || unlockable->canAlwaysToggle;
  if (!switchable) return true;
  ProgressionSaveFile* progression = ProgressionFile();
  // The save lists what is switched off, so an unlisted unlockable is on, as is everything when no
  // progression is loaded.
  return !(progression && progression->inactivated.Contains(unlockable->GetInternalName()));
}

bool MyAchievements::CanToggleActivation(const UnlockableBase* unlockable) {
  ProgressionSaveFile* progression = ProgressionFile();
  // The Toggler only governs changing the switch; IsActivated does not ask for it, so an earlier
  // choice holds either way.
  if (!unlockable || !progression || progression->GetShopItemLevel(EShopItem::Toggler) <= 0) return false;
  if (unlockable->canAlwaysToggle) return true;
  if (unlockable->GetPrice() <= 0 || !unlockable->GetUnlockRequirement()) return false;
  // Characters and hats stay on unless marked canAlwaysToggle.
  return !dynamic_cast<const CharacterData*>(unlockable) && !dynamic_cast<const HatData*>(unlockable);
}

bool MyAchievements::IsAvailable(const UnlockableBase* unlockable) {
  // Null fails the first test and a disabled unlockable the second.
  return IsPurchased(unlockable) && IsActivated(unlockable) && IsUnlocked(unlockable, nullptr);
}

void MyAchievements::TryStartStatTracking() {
  DataManager* data = DataManager::Instance;
  // Returns without setting the flag while something is still missing, so a later load event can
  // try again. Once it has passed, further calls do nothing, which keeps achievements from being
  // listed twice.
  if (startedTracking || !data || !SavesLoaded()) return;
  startedTracking = true;
  for (const auto& achievement : data->unsortedAchievements) {
    if (!achievement || achievement->statName.empty()) continue;
    // Catches up on targets the saved statistics already meet, as no further update of that
    // statistic may come.
    if (!IsUnlocked(achievement->internalName) &&
        MyStats::GetStat(achievement->statName) >= static_cast<float>(achievement->targetValue)) {
      TryUnlock(achievement->internalName);
    }
    // Asked again because the attempt above may just have completed it. The list holds plain
    // pointers; the registry's entries must outlive them.
    if (!IsUnlocked(achievement->internalName)) statTrackers[achievement->statName].push_back(achievement.get());
  }
}

void MyAchievements::OnStatUpdated(const std::string& statName, const MyStat&) {
  // Only tracked statistics are queued, and the set merges repeats: fifty changes between two
  // checks cost one comparison.
  if (statTrackers.count(statName)) queuedStatNames.insert(statName);
}

void MyAchievements::Update() {
  if (queuedStatNames.empty() || !(Now() > nextStatTrackersCheck)) return;
  nextStatTrackersCheck = Now() + statTrackersCooldown;
  // Copied and cleared before the loop, because TryUnlock raises events whose listeners may change
  // statistics and queue names again. Those wait for the next check.
  std::vector<std::string> queued(queuedStatNames.begin(), queuedStatNames.end());
  queuedStatNames.clear();
  for (const std::string& statName : queued) {
    auto it = statTrackers.find(statName);
    // A name queued during the previous check can have lost its list at the end of that same
    // check.
    if (it == statTrackers.end()) continue;
    float value = MyStats::GetStat(statName);
    std::vector<const MyAchievement*>& list = it->second;
    // Drops each achievement whose target is reached. With a target of 100, a value of 99 keeps it
    // listed and 100 completes and removes it.
    std::erase_if(list, [&](const MyAchievement* achievement) {
      if (value < static_cast<float>(achievement->targetValue)) return false;
      TryUnlock(achievement->internalName);
      return true;  // also when TryUnlock answered false: it will not be checked again
    });
    // Without a list, later changes of this statistic are no longer queued.
    if (list.empty()) statTrackers.erase(it);
  }
}

void MyAchievements::OnProgressionLoaded() { TryStartStatTracking(); }

void MyAchievements::OnDataLoaded() { TryStartStatTracking(); }

void MyAchievements::OnPause(bool paused) {
  if (Now() < nextSaveTimeReady) {
    // Inside the cool-down: keep the change for a later pause.
    hasUnsavedChanges = true;
    return;
  }
  // Resuming does not save; only entering a pause does. After a save at 100 s, a pause at 103 s
  // writes nothing and one at 105 s may save again.
  if (paused && hasUnsavedChanges) {
    nextSaveTimeReady = Now() + saveCooldown;
    if (SaveManager* saves = SaveManager::Instance) saves->SaveProgression();
  }
}

// Cleared on the saved event rather than when saving is requested, so the mark stays until that
// event arrives.
void MyAchievements::OnProgressionSaved() { hasUnsavedChanges = false; }
