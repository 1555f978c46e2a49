#pragma once
// The stage scenes until stage generation exists: a flat floor with the stage's managers, its HUD
// root and the player, registered as "GeneratedMap" and as "FinalBossMap". Its controller does
// what the generator and the spawn portal will: it registers the stage's instances, places the
// player at the centre, and lets the stage be played.
#include "engine/core/core.h"

class HeadlessStageController : public engine::Component {
 public:
  static constexpr float floorHalfSize = 100;

  engine::Handle<engine::GameObject> gameManagerObject;
  engine::Handle<engine::GameObject> playerObject;

  void Start() override;
};

// Registers both stage scenes, each only when no other builder has claimed its name.
void RegisterHeadlessStageScenes();
