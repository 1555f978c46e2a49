#pragma once
// The persistent sound objects of the game, made once at boot: the shared sound service with its
// pickup, door and menu sounds, the saved volumes on the mixer, the whole-mix low-pass and the
// controller rumble of the player's hurts and landings, and the music.
#include "engine/core/core.h"

namespace game_audio {
// Builds "Audio" (kept across scene loads) from the registered clips and the current mixer; missing
// clips leave their sounds silent.
engine::GameObject* Build();
// A stage's ambience: the map's loop, the crypt's while in a crypt.
engine::GameObject* BuildStageAmbience();
}  // namespace game_audio
