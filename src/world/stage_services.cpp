/*
 * Resolves template names across the layers and empties the hooks that the inline wrappers test
 * before calling.
 */
#include "world/stage_services.h"

#include "world/stage_assets.h"

// The first match wins: the installed hook, then props, then rails. A hook template therefore
// hides a prop or rail of the same name, and null means that none of the three knows it.
engine::GameObject* StageServices::FindTemplate(std::string_view name) {
  if (findTemplate)
    if (engine::GameObject* t = findTemplate(name)) return t;
  if (engine::GameObject* t = StageAssets::PropTemplate(name)) return t;
  return StageAssets::RailTemplate(name);
}

// An empty function makes each wrapper fall back to its default. A hook added to the struct needs
// a line here too, or it would outlive the reset along with whatever it captured.
void StageServices::Reset() {
  currentMap = nullptr;
  currentStage = nullptr;
  isFirstStage = nullptr;
  isLastStage = nullptr;
  skipPortalAnimation = nullptr;
  groundAndObjectsMask = nullptr;
  createInstances = nullptr;
  startPlaying = nullptr;
  setCutscene = nullptr;
  startDungeon = nullptr;
  playerObject = nullptr;
  spawnPlayer = nullptr;
  pauseInventory = nullptr;
  forceMovingAnimation = nullptr;
  setSpawnDirection = nullptr;
  playerFeet = nullptr;
  playerVelocity = nullptr;
  playerHealth = nullptr;
  touchingTornado = nullptr;
  effectTemplate = nullptr;
  startPortalCamera = nullptr;
  stopPortalCamera = nullptr;
  focusPlayer = nullptr;
  placeCamera = nullptr;
  hasHud = nullptr;
  showCinematicBarsAtOnce = nullptr;
  hideCinematicBars = nullptr;
  startStageTitle = nullptr;
  setUpCryptLeave = nullptr;
  setMinimapMesh = nullptr;
  setMinimapScale = nullptr;
  shakeController = nullptr;
  setCryptTeleport = nullptr;
  findTemplate = nullptr;
  enableSilverPots = nullptr;
  extraPotsSmall = nullptr;
  extraPotsBig = nullptr;
  extraShrines = nullptr;
  chestIncreaseStat = nullptr;
  lifetimeRuns = nullptr;
  containsCursedShrine = nullptr;
  isAchievementDone = nullptr;
  bananaQuestTemplate = nullptr;
  refreshMusicFilter = nullptr;
}
