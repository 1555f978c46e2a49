#pragma once
// The crypt's side of the stage scene: the generator's piece templates from the stage data, its
// navigation surface, the boss room, the exit door's template, and the stage hooks that set up the
// end piece's door.
#include "engine/core/core.h"

class RsgController;
namespace engine {
class Light;
}

// The crypt's exit door (an InteractableCryptLeave on a marker), built once per engine life.
engine::GameObject* CryptLeaveTemplate();
// Named templates the crypt's pieces ask for; none for other names.
engine::GameObject* CryptTemplate(std::string_view name);
// Dresses the scene's crypt generator under its parent object.
void BuildCryptScene(RsgController& rsg, engine::Light* sun);
void InstallCryptStageServices();
