// The rumble driver over the platform bridge: which vibrators a request reaches, the effect it makes,
// and the once-only warning of a failing bridge.
#include <gtest/gtest.h>

#include "engine/launch/launch.h"
#include "platform/android/input/android_controller_vibration.h"
#include "support/engine_fixture.h"

namespace {

using engine::InputDeviceInfo;
using engine::PlatformBridge;

// Runs the rumble code against the platform bridge, which records vibrations in place of hardware
// and can be told to fail a chosen call. A test describes the connected devices, calls the driver
// and reads back the device ids and effects that arrived. The bridge is a shared instance and the
// warned flag is static, so both are reset first; otherwise an earlier test could use up the
// single warning.
class Vibration : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformBridge::Instance().Reset();
    AndroidControllerVibration::warned = false;
  }
  void TearDown() override { PlatformBridge::Instance().Reset(); }
  static InputDeviceInfo Pad(int id, bool rumble) { return {id, "Pad", engine::kSourceGamepad, rumble}; }
  // Ids come in the order the vibrations were requested, which the row with two pads relies on.
  static std::vector<int> Vibrated() {
    std::vector<int> ids;
    for (const auto& v : PlatformBridge::Instance().vibrations()) ids.push_back(v.deviceId);
    return ids;
  }
};

TEST_F(Vibration, TheDevicesDecideWhichVibratorsAreDriven) {
  struct Row {
    const char* what;
    std::vector<InputDeviceInfo> devices;
    bool available;
    std::vector<int> vibrated;
  };
  const Row rows[] = {
      {"no controller: the phone stays still", {}, false, {}},
      {"a keyboard is no controller", {{3, "Keys", engine::kSourceKeyboard, true}}, false, {}},
      {"a controller without rumble: the phone", {Pad(4, false)}, true, {engine::kSystemVibrator}},
      {"two with rumble: both, not the phone", {Pad(4, true), Pad(9, true)}, true, {4, 9}},
      {"a joystick counts", {{5, "Stick", engine::kSourceJoystick, true}}, true, {5}},
      {"one of each: only the one that rumbles", {Pad(4, false), Pad(6, true)}, true, {6}},
  };
  for (const Row& r : rows) {
    PlatformBridge& b = PlatformBridge::Instance();
    // Clears the devices and recorded vibrations of the previous row, so the ids compared below
    // belong to this row alone.
    b.Reset();
    b.SetSystemVibrator(true);
    b.SetDevices(r.devices);
    EXPECT_EQ(AndroidControllerVibration::Available(), r.available) << r.what;
    // Having nothing to vibrate is a success, not an error.
    EXPECT_TRUE(AndroidControllerVibration::Shake(0.5f, 0.15f)) << r.what;
    EXPECT_EQ(Vibrated(), r.vibrated) << r.what;
  }
}

// Amplitude is intensity times 255: 0.5 gives 127.5, rounded to 128, and 0.2 gives 51. Tiny
// requests are raised to 1, as 0.4 ms would truncate to 0 and 0.255 would round to 0. Intensity
// 1.5 is capped at 255.
TEST_F(Vibration, ShakeMakesOneEffectOfTruncatedMillisecondsAndEvenRoundedAmplitude) {
  struct Row { float intensity, duration; int64_t ms; int amplitude; };
  const Row rows[] = {{0.5f, 0.15f, 150, 128}, {0.001f, 0.0004f, 1, 1}, {1.5f, 1, 1000, 255}, {0.2f, 0.15f, 150, 51}};
  PlatformBridge& b = PlatformBridge::Instance();
  b.SetDevices({Pad(2, true)});
  for (const Row& r : rows) {
    ASSERT_TRUE(AndroidControllerVibration::Shake(r.intensity, r.duration));
    const auto& v = b.vibrations().back();
    EXPECT_EQ(v.effect.milliseconds, r.ms) << r.intensity << "/" << r.duration;
    EXPECT_EQ(v.effect.amplitude, r.amplitude) << r.intensity << "/" << r.duration;
  }
  // The minimum of 1 holds only for positive input: zero intensity or zero duration succeeds
  // without making an effect.
  const std::size_t made = b.vibrations().size();
  EXPECT_TRUE(AndroidControllerVibration::Shake(0, 1));
  EXPECT_TRUE(AndroidControllerVibration::Shake(1, 0));
  EXPECT_EQ(b.vibrations().size(), made);
  AndroidControllerVibration::Stop();
  // Stop is recorded in the same list, as an entry marked cancel.
  EXPECT_TRUE(b.vibrations().back().cancel);
}

TEST_F(Vibration, ABridgeErrorIsWarnedOnceAndAnEffectErrorReachesTheCaller) {
  PlatformBridge& b = PlatformBridge::Instance();
  b.SetDevices({Pad(2, true)});
  testsupport::LogCapture log;
  b.FailCall(engine::BridgeCall::GetInputDevice, "binder died");
  EXPECT_FALSE(AndroidControllerVibration::Available());
  EXPECT_FALSE(AndroidControllerVibration::Available());
  b.ClearFailures();
  // A failed Vibrate is swallowed: Shake still returns true, and the warning is already spent on
  // the first Available call.
  b.FailCall(engine::BridgeCall::Vibrate, "vibrator busy");
  EXPECT_TRUE(AndroidControllerVibration::Shake(0.5f, 0.1f));
  int warnings = 0;
  for (const auto& l : log.lines) warnings += l.find("Controller vibration unavailable: ") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(log.Contains("W Controller vibration unavailable: binder died"));
  b.ClearFailures();
  // Failing to build the effect is treated differently from a failing device: the error comes back
  // in the status with the bridge's message.
  b.FailCall(engine::BridgeCall::CreateVibrationEffect, "no effect class");
  engine::Status s = AndroidControllerVibration::Shake(0.5f, 0.1f);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("no effect class"), std::string::npos);
}

}  // namespace
