#pragma once
// The crypt's and graves' side of the run hooks: the player's teleports, the screen transition,
// the door sound, the music and the HUD's crypt objectives. Called by InstallRunHooks.
void InstallCryptHooks();
void RemoveCryptHooks();
bool CryptHooksInstalled();
