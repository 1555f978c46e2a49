#pragma once
// The run-setup windows' side of the run hooks (character, hat and challenge choice, the menu
// scenery): the icon manager's rank and placeholder icons for the character window, and the
// engine particle system of a coin burst for the menu's attractor. Called by InstallRunHooks.
void InstallRunSetupHooks();
void RemoveRunSetupHooks();
bool RunSetupHooksInstalled();
