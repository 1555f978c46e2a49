#pragma once
// The Android layer's start-up hooks that run before the first scene: the launcher's control
// choice, the input sampler and the touch overlay. The program registers them once before it boots
// (the engine forgets start-up hooks at every reset).
void RegisterPlatformStartupHooks();
