#pragma once
// The objectives', maps', input tips' and debug overlay's reads of the player, the altars, the
// inventory and the settings rows' control texts.
void InstallMapHooks();
void RemoveMapHooks();
bool MapHooksInstalled();
