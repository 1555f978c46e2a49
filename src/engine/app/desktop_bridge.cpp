/*
 * Gives PlatformBridge a desktop device host of two callbacks, one listing the controllers Input
 * reports as gamepads and one turning vibration requests into rumble, tied together by the
 * joystick id that the list hands out and Rumble takes.
 */
#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"

namespace engine {

void InstallDesktopBridge() {
  PlatformBridge& bridge = PlatformBridge::Instance();
  bridge.SetSystemVibrator(false);
  BridgeDeviceHost host;
  host.devices = [] {
    std::vector<InputDeviceInfo> devices;
    for (const ControllerInfo& c : Input::controllers()) {
      InputDeviceInfo d;
      d.id = c.joystick;
      d.name = c.name;
      d.sources = kSourceGamepad | kSourceJoystick;
      d.hasVibrator = c.canRumble;
      devices.push_back(std::move(d));
    }
    return devices;
  };
  host.vibrate = [](int deviceId, const VibrationEffect* effect) {
    if (deviceId <= 0) return;  // the phone's own vibrator: none on the desktop
    if (!effect) {
      Input::Rumble(deviceId, 0, 0, 0);
      return;
    }
    // An amplitude of 51 for 250 ms becomes 0.2 for 0.25 s.
    const float strength = static_cast<float>(effect->amplitude) / 255.0f;
    Input::Rumble(deviceId, strength, strength, static_cast<float>(effect->milliseconds) / 1000.0f);
  };
  bridge.SetDeviceHost(std::move(host));
}

}  // namespace engine
