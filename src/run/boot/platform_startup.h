#pragma once
// The Android layer's start-up hooks: before the first scene the launcher's control choice, the
// input sampler, the touch overlay and the desktop text import; after it the stored texts' and
// atlases' runtimes (the edition's constants are read from `contentDir`). The program registers
// them once before it boots (the engine forgets start-up hooks at every reset).
#include <string>

void RegisterPlatformStartupHooks(const std::string& contentDir);
