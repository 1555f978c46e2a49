#pragma once
// The generated stage scene "GeneratedMap": the stage's managers, HUD root, player and camera, the
// stage generator with every part it drives, its templates (portal, boss spawners and portals,
// crypt exits) and the transition screen; the generator's hooks into the run, the player, the
// camera and the HUD are installed as the scene is built.
// Registers the scene (replacing another builder of that name).
void RegisterGeneratedMapScene();
// The hooks alone (a stage built some other way).
void InstallStageServices();
