#pragma once
// The pause window's, quick reset's and end screens' side of the run hooks (HudRunServices): the
// game manager's cutscene, the run's restart, the way to the menu, the transition screen and the
// player's inventory. Called by InstallRunHooks.
void InstallEndScreenHooks();
void RemoveEndScreenHooks();
bool EndScreenHooksInstalled();
