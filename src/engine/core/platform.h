#pragma once
// The platform the game believes it runs on. Android on every build: the game's Android paths (touch
// controls, the launcher, mods, the platform bridge) are the ones this program has, and the
// desktop build stands each of them in.
#include <cstdint>

#include "engine/text/enum.h"

namespace engine {

#define QR_RUNTIMEPLATFORM(X)                                                                      \
  X(OSXEditor, 0) X(OSXPlayer, 1) X(WindowsPlayer, 2) X(WindowsEditor, 7) X(IPhonePlayer, 8)        \
  X(Android, 11) X(LinuxPlayer, 13) X(LinuxEditor, 16)
QR_ENUM(RuntimePlatform, int32_t, QR_RUNTIMEPLATFORM)

inline constexpr RuntimePlatform kRuntimePlatform = RuntimePlatform::Android;

}  // namespace engine
