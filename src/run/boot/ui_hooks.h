#pragma once
// The menus' side of the run hooks: what the button family and the navigation components read of
// the run and of the platform (the stage player's gold, a controller binding being captured).
// Called by InstallRunHooks.
void InstallUiHooks();
void RemoveUiHooks();
// True once every menu hook is set.
bool UiHooksInstalled();
