#include "run/boot/scope_resets.h"

#include "run/boot/boot_scene.h"
#include "run/run/map_controller.h"

void ScopeResets::Install() {
  stageScenes.clear();
  runPlayed = false;
  runEnding = false;
  engine::SceneManager::sceneLoaded.Remove(&ScopeResets::OnSceneLoaded);
  engine::SceneManager::sceneLoaded.Add(&ScopeResets::OnSceneLoaded);
  engine::SceneManager::sceneUnloaded.Remove(&ScopeResets::OnSceneUnloaded);
  engine::SceneManager::sceneUnloaded.Add(&ScopeResets::OnSceneUnloaded);
  engine::SceneManager::activeSceneChanged.Remove(&ScopeResets::OnActiveSceneChanged);
  engine::SceneManager::activeSceneChanged.Add(&ScopeResets::OnActiveSceneChanged);
}

void ScopeResets::Remove() {
  engine::SceneManager::sceneLoaded.Remove(&ScopeResets::OnSceneLoaded);
  engine::SceneManager::sceneUnloaded.Remove(&ScopeResets::OnSceneUnloaded);
  engine::SceneManager::activeSceneChanged.Remove(&ScopeResets::OnActiveSceneChanged);
}

void ScopeResets::EndRun() {
  for (const auto& [handle, stage] : stageScenes)
    if (stage) {
      runEnding = true;
      return;
    }
  ResetRun();
}

void ScopeResets::ResetRun() {
  engine::ResetScope(engine::Scope::Run);
  runPlayed = false;
  runEnding = false;
}

void ScopeResets::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode) {
  const std::string name = scene.name();
  const bool stage = name != kBootScene && name != MapController::mainMenuSceneName;
  stageScenes[scene.handle] = stage;
  if (stage) runPlayed = true;
}

void ScopeResets::OnSceneUnloaded(engine::Scene scene) {
  auto it = stageScenes.find(scene.handle);
  if (it == stageScenes.end()) return;
  const bool stage = it->second;
  stageScenes.erase(it);
  if (!stage) return;
  if (runEnding)
    ResetRun();
  else
    engine::ResetScope(engine::Scope::Stage);
}

// Raised once the old scenes of a single load are gone and before the new one is built: a run that
// is left for the menu ends here, so nothing the menu sets up is reset after it.
void ScopeResets::OnActiveSceneChanged(engine::Scene, engine::Scene next) {
  if (runPlayed && next.name() == MapController::mainMenuSceneName) ResetRun();
}
