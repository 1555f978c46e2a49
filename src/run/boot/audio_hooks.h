#pragma once
// The sounds of the layers below the effects: the pickups' experience, gold and silver sounds and
// the menu buttons' select, confirm and custom sounds, played through the shared sound service, and
// map selection's jukebox previews through the music controller.
// Called by InstallRunHooks.
void InstallAudioHooks();
void RemoveAudioHooks();
bool AudioHooksInstalled();
