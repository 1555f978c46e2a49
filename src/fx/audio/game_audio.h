#pragma once
// The persistent sound objects of the game, made once at boot: the shared sound service with its
// pickup, door and menu sounds, the saved volumes on the mixer, and the whole-mix low-pass.
#include "engine/core/core.h"

namespace game_audio {
// Builds "Audio" (kept across scene loads) from the registered clips and the current mixer; missing
// clips leave their sounds silent.
engine::GameObject* Build();
}  // namespace game_audio
