#pragma once
// The launch intent's extras and the platform bridge, as the desktop build stands them in.
//
// Extras come from whoever starts the program (the command line: --ez/--ei/--ef/--es and
// --extras FILE), as a phone's launch intent carries them; switches act when set, with no further
// gate. The bridge answers the platform calls the game makes (package, folders, devices and their
// vibrators, dialogs, the launcher's static methods, activities) and records what was asked of it;
// any call can be scripted to fail, and then reports the failure as the platform would.
//
// Index: [Extras] [Bridge]
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [Extras] -----------------------------------------------------------------------------------

#define QR_EXTRATYPE(X) X(Boolean, 0) X(Int, 1) X(Float, 2) X(String, 3)
QR_ENUM(ExtraType, uint8_t, QR_EXTRATYPE)

class LaunchExtras {
 public:
  // The extras the game reads. Tests script them directly.
  static LaunchExtras& Instance();

  // Typed reads never fail: a missing key, an extra of another type, or a value that does not
  // parse strictly (text.h: bool "true"/"false" in any case, int32, finite float; no blanks)
  // gives the default.
  bool GetBooleanExtra(std::string_view key, bool defaultValue) const;
  int32_t GetIntExtra(std::string_view key, int32_t defaultValue) const;
  float GetFloatExtra(std::string_view key, float defaultValue) const;
  // None when absent or not a string extra.
  std::optional<std::string> GetStringExtra(std::string_view key) const;
  std::string GetStringExtra(std::string_view key, std::string_view defaultValue) const;
  bool HasExtra(std::string_view key) const;

  // Stores the value as given; a later put of the same key replaces it, type included.
  void Put(ExtraType type, std::string key, std::string value);
  void PutBoolean(std::string key, bool value);
  void PutInt(std::string key, int32_t value);
  void PutFloat(std::string key, float value);
  void PutString(std::string key, std::string value);
  void Remove(std::string_view key);
  void Clear();
  std::size_t size() const { return extras_.size(); }

  // The type of a flag's letter ("ez", "ei", "ef", "es"), else none.
  static std::optional<ExtraType> TypeOfFlag(std::string_view letters);
  // What a value of that type must be ("a whole number"), when `value` does not parse as one;
  // none when it does. Text values always do.
  static std::optional<std::string_view> CheckValue(ExtraType type, std::string_view value);

  // One extra per line: "ez|ei|ef|es KEY VALUE". For es the value is the rest of the line after
  // the key's separating blank (it may hold blanks; nothing after the key is the empty text).
  // Blank lines and lines starting with "#" are skipped. A malformed line (a typed value that does
  // not parse as its type included) is an error naming `source` and the line number; nothing is
  // added then.
  // (The command line reads --extras files through the file system and hands the text here.)
  Status AddFromText(std::string_view text, std::string_view source);

 private:
  struct Extra {
    ExtraType type;
    std::string value;  // the text as given; typed reads parse it
  };
  const Extra* Find(std::string_view key, ExtraType type) const;
  std::map<std::string, Extra, std::less<>> extras_;
};

// ---- [Bridge] -----------------------------------------------------------------------------------

#define QR_BRIDGECALL(X)                                                                           \
  X(GetIntent, 0) X(GetExtra, 1) X(GetPackageName, 2) X(GetFilesDir, 3) X(GetCacheDir, 4)          \
  X(GetLanguage, 5) X(GetInputDeviceIds, 6) X(GetInputDevice, 7) X(GetSystemVibrator, 8)           \
  X(CreateVibrationEffect, 9) X(Vibrate, 10) X(CancelVibration, 11) X(RunOnUiThread, 12)           \
  X(ShowAlertDialog, 13) X(StartActivity, 14) X(CallLauncher, 15) X(GetSharedPreferences, 16)
QR_ENUM(BridgeCall, uint8_t, QR_BRIDGECALL)

// Input-source bits of a device (Android's published values).
inline constexpr uint32_t kSourceGamepad = 0x00000401;
inline constexpr uint32_t kSourceJoystick = 0x01000010;
inline constexpr uint32_t kSourceKeyboard = 0x00000101;
inline constexpr uint32_t kSourceTouchscreen = 0x00001002;

struct InputDeviceInfo {
  int id = 0;
  std::string name;
  uint32_t sources = 0;      // kSource* bits
  bool hasVibrator = false;  // the device's own vibrator reports one
};

// The device id that stands for the phone's own vibrator (the "vibrator" system service).
inline constexpr int kSystemVibrator = -1;

struct VibrationEffect {
  int64_t milliseconds = 0;
  int amplitude = 0;  // 1..255
};

struct VibrationRecord {
  int deviceId = 0;  // kSystemVibrator for the phone's own
  bool cancel = false;
  VibrationEffect effect;  // unused for a cancel
};

struct DialogRecord {
  std::string title;
  std::string message;
  std::string button;
};

// Where the bridge's devices come from on the desktop: the window's controllers stand in for the
// phone's input devices, and vibrations sent to them reach the pads. Without a host the devices are
// the scripted list.
struct BridgeDeviceHost {
  std::function<std::vector<InputDeviceInfo>()> devices;
  std::function<void(int deviceId, const VibrationEffect* effect)> vibrate;  // null effect: cancel
};

class PlatformBridge {
 public:
  PlatformBridge() { Reset(); }
  static PlatformBridge& Instance();

  // ---- set-up (app and tests) ----
  // Back to a fresh bridge: default package, no folders, no devices, nothing recorded or failing.
  void Reset();
  void SetPackageName(std::string name) { packageName_ = std::move(name); }
  void SetFolders(std::string filesDir, std::string cacheDir);
  void SetLanguage(std::string language) { language_ = std::move(language); }
  void SetDevices(std::vector<InputDeviceInfo> devices) { devices_ = std::move(devices); }
  void SetSystemVibrator(bool present) { systemVibrator_ = present; }
  // The desktop's controllers as devices (Reset removes the host).
  void SetDeviceHost(BridgeDeviceHost host) { host_ = std::move(host); }
  bool hasDeviceHost() const { return static_cast<bool>(host_.devices); }
  // The launcher activity's static methods exist (it may be missing), and what
  // acknowledgeControlChoice answers.
  void SetLauncher(bool present, bool acknowledges = true);
  // Runs when an activity is started (a test's stand-in for the picker); else only recorded.
  void SetActivityHandler(std::function<void(const std::string& className)> handler);
  // Shows each alert dialog after it is recorded (the desktop's window draws it); else only
  // recorded. Reset removes it.
  void SetDialogHost(std::function<void(const DialogRecord& dialog)> host) { dialogHost_ = std::move(host); }
  // From now on `call` fails with `message`, `times` times (-1: until cleared).
  void FailCall(BridgeCall call, std::string message = {}, int times = -1);
  void ClearFailures();

  // ---- inspection ----
  const std::vector<std::string>& calls() const { return calls_; }  // "GetExtra quillrun_x", ...
  const std::vector<VibrationRecord>& vibrations() const { return vibrations_; }
  const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
  const std::vector<std::string>& launcherCalls() const { return launcherCalls_; }  // "showImportResult(True)"
  const std::vector<std::string>& startedActivities() const { return activities_; }
  std::size_t pendingUiTasks() const { return uiTasks_.size(); }

  // ---- the calls game code makes ----
  // Every call is recorded and may fail as scripted. Reads of the intent gate on GetIntent and
  // GetExtra, then answer from LaunchExtras::Instance().
  Status GetIntent();
  Result<bool> GetBooleanExtra(std::string_view key, bool defaultValue);
  Result<int32_t> GetIntExtra(std::string_view key, int32_t defaultValue);
  Result<float> GetFloatExtra(std::string_view key, float defaultValue);
  Result<std::optional<std::string>> GetStringExtra(std::string_view key);

  Result<std::string> GetPackageName();
  Result<std::string> GetFilesDir();  // absolute path; a failure when none is set
  Result<std::string> GetCacheDir();
  Result<std::string> GetLanguage();  // two-letter code, "en" by default

  Result<std::vector<int>> GetInputDeviceIds();
  Result<std::optional<InputDeviceInfo>> GetInputDevice(int id);  // none for an unknown id
  Result<bool> HasSystemVibrator();
  // Fails, as the platform does, for a duration below 1 ms or an amplitude outside 1..255.
  Result<VibrationEffect> CreateOneShot(int64_t milliseconds, int amplitude);
  // On a device id, or kSystemVibrator. A device without a vibrator fails.
  Status Vibrate(int deviceId, const VibrationEffect& effect);
  Status CancelVibration(int deviceId);

  // Queues the task for the UI thread; RunUiTasks (once per frame, from the app) runs the queue.
  Status RunOnUiThread(std::function<void()> task);
  void RunUiTasks();
  Status ShowAlertDialog(std::string title, std::string message, std::string button);
  Status StartActivity(std::string className);

  // The launcher activity's static methods.
  Result<bool> AcknowledgeControlChoice(int choice);
  Status ShowImportResult(bool success);
  Status ShowProfileImportResult(std::string status);

  // A gate for platform objects that live in other modules (shared preferences): records the call
  // and answers its scripted failure.
  Status Attempt(BridgeCall call, std::string_view detail = {});

 private:
  Status LauncherCall(std::string text);

  struct Failure {
    std::string message;
    int times = -1;
  };

  std::string packageName_;
  std::string filesDir_, cacheDir_;
  std::string language_;
  std::vector<InputDeviceInfo> devices_;
  BridgeDeviceHost host_;
  bool systemVibrator_ = false;
  bool launcherPresent_ = false;
  bool launcherAcknowledges_ = true;
  std::function<void(const std::string&)> activityHandler_;
  std::function<void(const DialogRecord&)> dialogHost_;
  std::map<BridgeCall, Failure> failures_;

  std::vector<std::string> calls_;
  std::vector<VibrationRecord> vibrations_;
  std::vector<DialogRecord> dialogs_;
  std::vector<std::string> launcherCalls_;
  std::vector<std::string> activities_;
  std::vector<std::function<void()>> uiTasks_;
};

// The package the desktop build runs as unless --package says otherwise.
inline constexpr std::string_view kDefaultPackageName = "com.quillrun.nativeport";
// The launcher activity class whose static methods the game calls.
inline constexpr std::string_view kLauncherClass = "com.quillrun.launcher.SplitDataLauncher";

}  // namespace engine
