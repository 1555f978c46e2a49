#pragma once
// The final-boss stage scene "FinalBossMap": the common stage parts and the fixed arena, with its
// twelve pylons, the orb templates, the fight controller, the opening (meteor, fly-around rig)
// and the final portal, which shows once the boss has left play. The arena's builder dresses it
// for the run's map and stage as the scene loads.
// Registers the scene (replacing another builder of that name).
void RegisterFinalBossMapScene();
