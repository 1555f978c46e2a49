#include "world/stage_services.h"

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
  startPortalCamera = nullptr;
  stopPortalCamera = nullptr;
  focusPlayer = nullptr;
  placeCamera = nullptr;
  hasHud = nullptr;
  showCinematicBarsAtOnce = nullptr;
  hideCinematicBars = nullptr;
  startStageTitle = nullptr;
  setMinimapMesh = nullptr;
  setMinimapScale = nullptr;
  shakeController = nullptr;
  setCryptTeleport = nullptr;
}
