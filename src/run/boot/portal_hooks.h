#pragma once
// The altars' and portals' side of the run hooks: the stage's experience pull, the run's stage
// order, the HUD's objective arrow and end screen, the player's teleport and the end of a won run.
// Called by InstallRunHooks.
void InstallPortalHooks();
void RemovePortalHooks();
bool PortalHooksInstalled();
