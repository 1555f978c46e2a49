#pragma once
// The HUD meters' reads of the player, the run's inventory, the pickups and the effects.
void InstallHudHooks();
void RemoveHudHooks();
bool HudHooksInstalled();
