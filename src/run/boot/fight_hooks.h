#pragma once
// The enemies' attacks' and the boss arenas' side of the run hooks: the stage player's health,
// status effects, weapons and Wrench items, the effect hub's steal and give-back effects, the
// HUD's score popups, the stage music, the player camera and the ground below a point. Called by
// InstallRunHooks.
void InstallFightHooks();
void RemoveFightHooks();
bool FightHooksInstalled();
