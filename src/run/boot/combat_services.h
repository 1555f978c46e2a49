#pragma once
// Connects combat to the stage around it: the game manager's layer masks, the stage's player, its
// items and status effects, the weapon pools, the muzzle flash, the attack templates and the
// aiming settings. The root object installs these at boot and removes them when it goes.
void InstallCombatServices();
void RemoveCombatServices();
