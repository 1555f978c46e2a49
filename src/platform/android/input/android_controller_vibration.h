#pragma once
// The rumble driver behind the controller-shake gate: the vibrators of the connected game
// controllers through the platform bridge, or the phone's own when every connected controller lacks
// one. Nothing vibrates without a connected controller. No device list is kept: every call asks the
// bridge again, so controllers that come and go are followed.
#include <functional>

#include "engine/core/result.h"

class AndroidControllerVibration {
 public:
  // The bridge-unavailable warning was logged in this process.
  static inline bool warned = false;

  // At least one vibrator would be driven now.
  static bool Available();
  // One vibration of `intensity` (0..1) for `duration` seconds on every vibrator. Nothing for a
  // non-positive intensity or duration. A failure to make the effect is returned to the caller;
  // failures while driving the vibrators are the once-only warning.
  static engine::Status Shake(float intensity, float duration);
  static void Stop();
  // Runs `action` on each vibrator to drive (a device id, or the phone's own). A bridge failure
  // ends the walk; the first one in the process is logged as "Controller vibration unavailable: ".
  static void ForEachVibrator(const std::function<engine::Status(int deviceId)>& action);

  // The bridge's effect of a request: milliseconds at least 1 (truncated), amplitude 1..255 (halves
  // to even).
  static int64_t Milliseconds(float duration);
  static int Amplitude(float intensity);
};
