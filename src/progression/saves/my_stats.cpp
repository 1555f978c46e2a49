/*
 * Raises and reads named statistics held in the save manager's statistics model, and decides when
 * they are written out. Changes go through AddValue or SetValueForce into Changed, which marks
 * them unsaved and tells listeners. A pause then starts the save, and the manager's saved event
 * clears the mark. Init has to run before pauses or save events have an effect here.
 */
#include "progression/saves/my_stats.h"

#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"

StatsSaveFile* MyStats::Model() {
  SaveManager* manager = SaveManager::Instance;
  return manager ? manager->stats.get() : nullptr;
}

float MyStats::Now() { return clock ? clock() : engine::Time::time(); }

float MyStats::GetStat(std::string_view name) {
  StatsSaveFile* model = Model();
  if (!model) return 0.0f;
  const MyStat* stat = model->stats.Find(std::string(name));
  return stat ? stat->value : 0.0f;
}

bool MyStats::HasStat(std::string_view name) {
  StatsSaveFile* model = Model();
  return model && model->stats.Contains(std::string(name));
}

engine::Status MyStats::AddValue(EMyStat stat, float value) { return AddValue(std::string(engine::EnumName(stat)), value); }

engine::Status MyStats::AddValue(const std::string& name, float value) {
  StatsSaveFile* model = Model();
  if (!model) return engine::Status::Fail(engine::Format("Statistic {0} changed before the saves were loaded", name));
  if (!model->stats.Contains(name)) model->stats.Set(name, MyStat(name, 0.0f));
  MyStat& stat = *model->stats.Find(name);
  // With 3 stored, adding -1 gives 2 and is refused; adding 0 passes and still counts as a change.
  const float next = stat.value + value;
  // Written as "not at least" so that a NaN, which compares false both ways, is refused too:
  // once stored it would stick to the statistic for good.
  if (!(next >= stat.value))
    return engine::Status::Fail(engine::Format("Cannot decrease statistic {0} from {1} to {2}", name, stat.value, next));
  stat.value = next;
  Changed(name, stat);
  return {};
}

void MyStats::SetValueForce(const std::string& name, float value) {
  StatsSaveFile* model = Model();
  if (!model) {
    engine::Log::Warning("Statistic {0} forced before the saves were loaded", name);
    return;
  }
  MyStat& stat = model->stats[name];
  // The index above may have just created an entry with an empty name, so the name is filled in
  // every time.
  stat.name = name;
  stat.value = value;
  Changed(name, stat);
}

void MyStats::Changed(const std::string& name, const MyStat& stat) {
  hasUnsavedChanges = true;
  A_StatUpdated.Raise(name, stat);
}

void MyStats::Init() {
  // If the saves were loaded before Init, the loaded event has already gone by and cannot clear
  // the mark.
  if (SaveManager::loaded) hasUnsavedChanges = false;
  // Unsubscribing first keeps a second Init from registering each handler twice.
  Cleanup();
  SaveManager::A_SavesLoaded.Add(&MyStats::OnSavesLoaded);
  SaveManager::A_StatsSaved.Add(&MyStats::OnStatsSaved);
  MyTime::A_Pause.Add(&MyStats::OnPause);
}

void MyStats::Cleanup() {
  SaveManager::A_SavesLoaded.Remove(&MyStats::OnSavesLoaded);
  SaveManager::A_StatsSaved.Remove(&MyStats::OnStatsSaved);
  MyTime::A_Pause.Remove(&MyStats::OnPause);
}

void MyStats::OnSavesLoaded() { hasUnsavedChanges = false; }
void MyStats::OnStatsSaved() { hasUnsavedChanges = false; }

void MyStats::OnPause(bool paused) {
  const float now = Now();
  if (now < nextSaveTimeReady) {
    // Inside the cool-down: whatever changed is written at the first pause after it.
    hasUnsavedChanges = true;
    return;
  }
  if (!paused || !hasUnsavedChanges) return;
  // With a 5 second cool-down, a save at 12 s blocks pauses before 17 s. The unsaved mark stays
  // set until OnStatsSaved runs, so a save that does not report success is tried again at a later
  // pause.
  nextSaveTimeReady = now + saveCooldown;
  if (SaveManager::Instance) SaveManager::Instance->SaveStats();
}
