#pragma once
// The generated stage scene "GeneratedMap": the stage's managers, HUD root, player and camera, the
// stage generator with every part it drives, its templates (portal, boss spawners and portals,
// crypt exits) and the transition screen; the generator's hooks into the run, the player, the
// camera and the HUD are installed as the scene is built.
#include "engine/core/core.h"

class EffectManager;
class GameManager;
class MyPlayer;
class PlayerCamera;
class PoolManager;
class UiManager;
namespace engine {
class Light;
}

// What every stage scene holds, built by BuildStageSceneCommon: the layers and tags, the stage
// hooks, the sun, the game, enemy and pool managers, the effect hub, the HUD with its minimap mesh,
// the player and its camera, the transition screen and the world box (a trigger far around the
// stage, out of every ground search).
struct StageSceneCommon {
  GameManager* gm = nullptr;
  engine::Light* sun = nullptr;
  engine::GameObject* worldBox = nullptr;
  PoolManager* pools = nullptr;
  EffectManager* hub = nullptr;
  UiManager* ui = nullptr;
  MyPlayer* player = nullptr;
  PlayerCamera* camera = nullptr;
  int ground = 0, playerLayer = 0;  // the layers' indices
};
StageSceneCommon BuildStageSceneCommon();
// The spawn portal's template: four posts around a glowing pane.
engine::GameObject* SpawnPortalTemplate();
// The stage's water plane, off until generation places it: its two surfaces, its trigger on the
// "Water" layer and the lava look the floor-is-lava rule gives it.
class Water;
Water* BuildWater();
// The world box's shell (off until a stage builder places it).
engine::GameObject* BuildWorldCollider();

// Registers the scene (replacing another builder of that name).
void RegisterGeneratedMapScene();
// The hooks alone (a stage built some other way).
void InstallStageServices();
