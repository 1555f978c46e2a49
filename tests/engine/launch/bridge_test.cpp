/*
 * Drives PlatformBridge, a scriptable object that answers Android-style platform calls from state
 * set beforehand and records what it was asked to do. The tests set up extras, folders, devices or
 * a launcher, make calls, and then read the recorded lists. FailCall makes a chosen call fail with
 * a given message, either a set number of times or until cleared. The bridge and the launch extras
 * are process-wide singletons, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/launch/launch.h"

namespace {

using engine::BridgeCall;
using engine::InputDeviceInfo;
using engine::LaunchExtras;
using engine::PlatformBridge;

class BridgeTest : public testing::Test {
 protected:
  void SetUp() override {
    PlatformBridge::Instance().Reset();
    LaunchExtras::Instance().Clear();
  }
  // Resetting afterwards as well keeps scripted failures and extras from leaking into tests in the
  // same process that do not use this fixture.
  void TearDown() override { SetUp(); }
  PlatformBridge& bridge = PlatformBridge::Instance();
};

TEST_F(BridgeTest, ExtraReadsGoThroughTheIntentAndCanFail) {
  LaunchExtras::Instance().PutBoolean("quillrun_desert_probe", true);
  LaunchExtras::Instance().PutString("quillrun_spawn_character", "Zoraziv");
  ASSERT_TRUE(bridge.GetIntent());
  EXPECT_TRUE(*bridge.GetBooleanExtra("quillrun_desert_probe", false));
  EXPECT_EQ(*bridge.GetIntExtra("quillrun_missing", 4), 4);
  EXPECT_EQ(*bridge.GetStringExtra("quillrun_spawn_character"), "Zoraziv");
  // There are two layers here: the outer result says whether the call worked, the inner optional
  // whether the extra exists. A missing key is a successful call with an empty optional.
  EXPECT_FALSE(bridge.GetStringExtra("quillrun_missing")->has_value());

  // The typed reads all count as GetExtra and share this budget of two: the boolean read uses the
  // first failure, the float read the second, and the third read succeeds.
  bridge.FailCall(BridgeCall::GetExtra, "java.lang.IllegalStateException: intent gone", 2);
  auto first = bridge.GetBooleanExtra("quillrun_desert_probe", false);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.message(), "java.lang.IllegalStateException: intent gone");
  EXPECT_FALSE(bridge.GetFloatExtra("x", 1));
  EXPECT_TRUE(bridge.GetBooleanExtra("quillrun_desert_probe", false)) << "the scripted failure was used up";

  // With no message and no count given, the text is made from the call name and the failure does
  // not wear off.
  bridge.FailCall(BridgeCall::GetIntent);
  auto intent = bridge.GetIntent();
  ASSERT_FALSE(intent);
  EXPECT_EQ(intent.message(), "GetIntent failed");
  EXPECT_FALSE(bridge.GetIntent()) << "-1 times: fails until cleared";
  bridge.ClearFailures();
  EXPECT_TRUE(bridge.GetIntent());

  const std::vector<std::string>& calls = bridge.calls();
  ASSERT_GE(calls.size(), 2u);
  // Entry 0 is the GetIntent at the top of the test. Putting extras is not a bridge call and
  // leaves no entry.
  EXPECT_EQ(calls[1], "GetExtra quillrun_desert_probe");
}

TEST_F(BridgeTest, PackageFoldersAndLanguage) {
  EXPECT_EQ(*bridge.GetPackageName(), "com.quillrun.nativeport");
  EXPECT_FALSE(bridge.GetFilesDir()) << "no folders until the app sets them";
  bridge.SetPackageName("com.quillrun.nativeport.test");
  bridge.SetFolders("/data/files", "/data/cache");
  EXPECT_EQ(*bridge.GetPackageName(), "com.quillrun.nativeport.test");
  EXPECT_EQ(*bridge.GetFilesDir(), "/data/files");
  EXPECT_EQ(*bridge.GetCacheDir(), "/data/cache");
  EXPECT_EQ(*bridge.GetLanguage(), "en");
  bridge.FailCall(BridgeCall::GetCacheDir, "no cache");
  EXPECT_EQ(bridge.GetCacheDir().message(), "no cache");
  EXPECT_TRUE(bridge.GetFilesDir()) << "only the scripted call fails";
}

TEST_F(BridgeTest, DevicesAndVibrationsAreRecorded) {
  // The last field says whether the device can vibrate; it is what makes Vibrate fail for device 7
  // below. Sources are bit flags, so the pad carries two.
  bridge.SetDevices({
      InputDeviceInfo{3, "pad", engine::kSourceGamepad | engine::kSourceJoystick, true},
      InputDeviceInfo{7, "keyboard", engine::kSourceKeyboard, false},
  });
  bridge.SetSystemVibrator(true);
  EXPECT_EQ(*bridge.GetInputDeviceIds(), (std::vector<int>{3, 7}));
  auto pad = bridge.GetInputDevice(3);
  ASSERT_TRUE(pad && pad->has_value());
  EXPECT_EQ((*pad)->name, "pad");
  // An unknown id is not a failed call: the result is good and the optional inside is empty.
  EXPECT_FALSE(bridge.GetInputDevice(99)->has_value());
  EXPECT_TRUE(*bridge.HasSystemVibrator());

  auto effect = bridge.CreateOneShot(120, 128);
  ASSERT_TRUE(effect);
  ASSERT_TRUE(bridge.Vibrate(3, *effect));
  ASSERT_TRUE(bridge.Vibrate(engine::kSystemVibrator, *effect));
  EXPECT_FALSE(bridge.Vibrate(7, *effect)) << "a keyboard has no vibrator";
  ASSERT_TRUE(bridge.CancelVibration(3));
  // The refused vibration on the keyboard left no record, so the three entries are the pad, the
  // system vibrator and the cancel.
  ASSERT_EQ(bridge.vibrations().size(), 3u);
  EXPECT_EQ(bridge.vibrations()[0].deviceId, 3);
  EXPECT_EQ(bridge.vibrations()[0].effect.milliseconds, 120);
  EXPECT_EQ(bridge.vibrations()[0].effect.amplitude, 128);
  EXPECT_EQ(bridge.vibrations()[1].deviceId, engine::kSystemVibrator);
  EXPECT_TRUE(bridge.vibrations()[2].cancel);

  // Each pair breaks one limit: a duration of 0, an amplitude of 0, and an amplitude of 256, one
  // more than fits in a byte.
  for (auto [ms, amp] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{10, 256}}) {
    SCOPED_TRACE(amp);
    EXPECT_FALSE(bridge.CreateOneShot(ms, amp));
  }
  bridge.FailCall(BridgeCall::Vibrate, "vibrator service died");
  EXPECT_FALSE(bridge.Vibrate(3, *effect));
  EXPECT_EQ(bridge.vibrations().size(), 3u) << "a failed call records nothing";
}

TEST_F(BridgeTest, DialogsUiTasksActivitiesAndLauncher) {
  int ran = 0;
  ASSERT_TRUE(bridge.RunOnUiThread([&] {
    ++ran;
    ASSERT_TRUE(bridge.ShowAlertDialog("Mod error", "rogue: bad manifest", "OK"));
    // Posted from the UI thread: runs on the next turn, not in this one.
    ASSERT_TRUE(bridge.RunOnUiThread([&] { ++ran; }));
  }));
  EXPECT_EQ(ran, 0) << "posted, not run";
  // One turn runs only the tasks that were waiting when it began. The first turn brings ran to 1
  // and leaves the nested task pending; the second brings it to 2.
  bridge.RunUiTasks();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(bridge.pendingUiTasks(), 1u);
  bridge.RunUiTasks();
  EXPECT_EQ(ran, 2);
  ASSERT_EQ(bridge.dialogs().size(), 1u);
  EXPECT_EQ(bridge.dialogs()[0].message, "rogue: bad manifest");

  std::string picked;
  bridge.SetActivityHandler([&](const std::string& cls) { picked = cls; });
  ASSERT_TRUE(bridge.StartActivity("ModPickerActivity"));
  EXPECT_EQ(picked, "ModPickerActivity");
  EXPECT_EQ(bridge.startedActivities(), (std::vector<std::string>{"ModPickerActivity"}));

  EXPECT_TRUE(*bridge.AcknowledgeControlChoice(1));
  ASSERT_TRUE(bridge.ShowImportResult(false));
  ASSERT_TRUE(bridge.ShowProfileImportResult("imported"));
  EXPECT_EQ(bridge.launcherCalls(), (std::vector<std::string>{"acknowledgeControlChoice(1)", "showImportResult(False)",
                                                              "showProfileImportResult(imported)"}));
  // The launcher exists but answers false, so the call succeeds and carries that false. With
  // SetLauncher(false) below there is no launcher and the call itself fails.
  bridge.SetLauncher(true, false);
  EXPECT_FALSE(*bridge.AcknowledgeControlChoice(0));
  bridge.SetLauncher(false);
  auto missing = bridge.ShowImportResult(true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(), "Class not found: com.quillrun.launcher.SplitDataLauncher");
  // Three earlier calls plus AcknowledgeControlChoice(0); the call that found no launcher is not
  // recorded.
  EXPECT_EQ(bridge.launcherCalls().size(), 4u);

  bridge.FailCall(BridgeCall::GetSharedPreferences, "no prefs");
  EXPECT_EQ(bridge.Attempt(BridgeCall::GetSharedPreferences, "quillrun_mod_state").message(), "no prefs");
  // The call log also keeps failed calls, unlike the vibration and launcher lists.
  EXPECT_EQ(bridge.calls().back(), "GetSharedPreferences quillrun_mod_state");
}

}  // namespace
