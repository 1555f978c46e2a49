/*
 * Drives rumble by walking the input devices and handing the usable vibrators to a callback.
 * Shake, Stop and Available differ in the callback they pass to ForEachVibrator, which picks the
 * devices, falls back to the phone and reports failures. The shared state is the `warned` flag:
 * once it is set, later bridge failures end a walk silently.
 */
#include "platform/android/input/android_controller_vibration.h"

#include <algorithm>
#include <cmath>

#include "engine/launch/launch.h"
#include "engine/log/log.h"

namespace {

bool IsController(uint32_t sources) {
  // The whole mask has to match; a plain non-zero test would also accept a device that shares just
  // some of its bits.
  return (sources & engine::kSourceJoystick) == engine::kSourceJoystick ||
         (sources & engine::kSourceGamepad) == engine::kSourceGamepad;
}

void Warn(const std::string& message) {
  if (AndroidControllerVibration::warned) return;
  AndroidControllerVibration::warned = true;
  engine::Log::Warning("Controller vibration unavailable: {0}", message);
}

}  // namespace

void AndroidControllerVibration::ForEachVibrator(const std::function<engine::Status(int deviceId)>& action) {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  auto ids = bridge.GetInputDeviceIds();
  if (!ids) return Warn(ids.message());
  bool sawController = false;
  bool drove = false;
  for (int id : *ids) {
    auto device = bridge.GetInputDevice(id);
    if (!device) return Warn(device.message());
    // An id with no device behind it is skipped like a keyboard would be, so it does not end the
    // walk as a bridge failure does.
    if (!*device || !IsController((*device)->sources)) continue;
    sawController = true;
    if (!(*device)->hasVibrator) continue;
    if (engine::Status s = action(id); !s) return Warn(s.message());
    drove = true;
  }
  // With two controllers of which one has a vibrator, `drove` is true and the phone stays still.
  if (!sawController || drove) return;
  // Controllers that cannot rumble: the phone in the player's hands does it instead.
  auto phone = bridge.HasSystemVibrator();
  if (!phone) return Warn(phone.message());
  if (!*phone) return;
  if (engine::Status s = action(engine::kSystemVibrator); !s) Warn(s.message());
}

bool AndroidControllerVibration::Available() {
  bool called = false;
  // Uses the same selection as Shake but only notes the visit, so asking makes nothing vibrate.
  ForEachVibrator([&called](int) {
    called = true;
    return engine::Status::Ok();
  });
  return called;
}

int64_t AndroidControllerVibration::Milliseconds(float duration) {
  // 0.25 s gives 250; 0.0004 s truncates to 0 and is raised to 1.
  return std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(duration) * 1000.0));
}

int AndroidControllerVibration::Amplitude(float intensity) {
  // 0.5 gives 127.5 and so 128; 0.001 rounds to 0 and is clamped to 1.
  const double scaled = std::nearbyint(static_cast<double>(intensity) * 255.0);  // to even
  return static_cast<int>(std::clamp(scaled, 1.0, 255.0));
}

engine::Status AndroidControllerVibration::Shake(float intensity, float duration) {
  // The negated comparisons also turn away NaN, which `intensity <= 0` would let through.
  if (!(intensity > 0) || !(duration > 0)) return engine::Status::Ok();
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  auto effect = bridge.CreateOneShot(Milliseconds(duration), Amplitude(intensity));
  if (!effect) return effect.error();
  ForEachVibrator([&](int deviceId) { return bridge.Vibrate(deviceId, *effect); });
  return engine::Status::Ok();
}

void AndroidControllerVibration::Stop() {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  ForEachVibrator([&](int deviceId) { return bridge.CancelVibration(deviceId); });
}
