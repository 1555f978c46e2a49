#pragma once
// The main menu's and map selection's side of the run hooks: the run controller's configuration
// for the run summary and the start of a run from the menu. Called by InstallRunHooks.
void InstallMenuHooks();
void RemoveMenuHooks();
// True once every hook of the main menu and map selection is set.
bool MenuHooksInstalled();
