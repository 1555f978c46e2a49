/*
 * Keeps the typed extras given at launch and answers the game's platform calls from settings held
 * in memory. Extras are stored as text with a type and read back only under that same type; they
 * come from the Put methods or, line by line, from AddFromText. Each platform call on the bridge
 * goes through Attempt, which records it and may return a failure planned with FailCall, before
 * any setting is read or any host callback runs. Extras and bridge are one instance each per
 * process, and the bridge's extra getters read from the shared extras. UI tasks are only queued
 * until RunUiTasks is called.
 */
#include "engine/launch/launch.h"

#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Extras] -----------------------------------------------------------------------------------

namespace {

// A carriage return does not count as blank, so AddFromText has to strip it from the line end
// before it splits the line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Keeps the recording bounded in a long session; tests look at recent calls only.
template <class T>
void Record(std::vector<T>& log, T entry) {
  // The log grows to 8192 entries and then drops its oldest 4096 in one go, so the costly shift
  // happens once in thousands of calls. Trimming comes before the push, so the new entry is always
  // kept.
  constexpr std::size_t kKeep = 4096;
  if (log.size() >= 2 * kKeep) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(kKeep));
  log.push_back(std::move(entry));
}

}  // namespace

// Built on first use, which avoids any dependence on the order of static initialisation.
LaunchExtras& LaunchExtras::Instance() {
  static LaunchExtras extras;
  return extras;
}

// A key stored under another type is treated like a missing one. After `es count 5` a read of
// count as Int finds nothing, and the getter returns its default, although the text would parse.
// The pointer lasts until the entry is removed or the extras are cleared.
const LaunchExtras::Extra* LaunchExtras::Find(std::string_view key, ExtraType type) const {
  const auto it = extras_.find(key);
  if (it == extras_.end() || it->second.type != type) return nullptr;
  return &it->second;
}

// The text is parsed on each read. The default therefore covers three cases: no such key, another
// type, and text that does not parse, which is possible because Put stores what it gets unchecked.
bool LaunchExtras::GetBooleanExtra(std::string_view key, bool defaultValue) const {
  const Extra* e = Find(key, ExtraType::Boolean);
  return e ? ParseBoolStrict(e->value).value_or(defaultValue) : defaultValue;
}

int32_t LaunchExtras::GetIntExtra(std::string_view key, int32_t defaultValue) const {
  const Extra* e = Find(key, ExtraType::Int);
  return e ? ParseInt32Strict(e->value).value_or(defaultValue) : defaultValue;
}

float LaunchExtras::GetFloatExtra(std::string_view key, float defaultValue) const {
  const Extra* e = Find(key, ExtraType::Float);
  return e ? ParseFloatStrict(e->value).value_or(defaultValue) : defaultValue;
}

// nullopt means missing or of another type. An extra set to the empty string is present and comes
// back as an empty string.
std::optional<std::string> LaunchExtras::GetStringExtra(std::string_view key) const {
  const Extra* e = Find(key, ExtraType::String);
  if (!e) return std::nullopt;
  return e->value;
}

std::string LaunchExtras::GetStringExtra(std::string_view key, std::string_view defaultValue) const {
  const Extra* e = Find(key, ExtraType::String);
  return e ? e->value : std::string(defaultValue);
}

// Looks at the key alone, so this can be true while a getter for another type still returns its
// default.
bool LaunchExtras::HasExtra(std::string_view key) const { return extras_.find(key) != extras_.end(); }

// Type and value are replaced together: a key has one type at a time, and putting an Int over a
// String hides the key from the String getters.
void LaunchExtras::Put(ExtraType type, std::string key, std::string value) {
  extras_.insert_or_assign(std::move(key), Extra{type, std::move(value)});
}

void LaunchExtras::PutBoolean(std::string key, bool value) {
  Put(ExtraType::Boolean, std::move(key), value ? "true" : "false");
}
void LaunchExtras::PutInt(std::string key, int32_t value) { Put(ExtraType::Int, std::move(key), ToText(value)); }
void LaunchExtras::PutFloat(std::string key, float value) { Put(ExtraType::Float, std::move(key), ToText(value)); }
void LaunchExtras::PutString(std::string key, std::string value) {
  Put(ExtraType::String, std::move(key), std::move(value));
}

void LaunchExtras::Remove(std::string_view key) {
  if (auto it = extras_.find(key); it != extras_.end()) extras_.erase(it);
}

void LaunchExtras::Clear() { extras_.clear(); }

// The letters must match exactly, in lower case.
std::optional<ExtraType> LaunchExtras::TypeOfFlag(std::string_view letters) {
  if (letters == "ez") return ExtraType::Boolean;
  if (letters == "ei") return ExtraType::Int;
  if (letters == "ef") return ExtraType::Float;
  if (letters == "es") return ExtraType::String;
  return std::nullopt;
}

// Returns nothing when the value is fine, otherwise the words that complete "the value is not
// ...". They are string literals, so the returned view stays valid. The parsers are the ones the
// getters use, so a value accepted here can also be read later.
std::optional<std::string_view> LaunchExtras::CheckValue(ExtraType type, std::string_view value) {
  switch (type) {
    case ExtraType::Boolean:
      if (!ParseBoolStrict(value)) return "true or false";
      break;
    case ExtraType::Int:
      if (!ParseInt32Strict(value)) return "a whole number";
      break;
    case ExtraType::Float:
      if (!ParseFloatStrict(value)) return "a finite number";
      break;
    case ExtraType::String:
      break;
  }
  return std::nullopt;
}

// Reads one extra per line, such as `ei level 3`. Every line is checked before the first is
// stored, so an error leaves the extras as they were. Where a key occurs twice, the later line
// wins, in its type as well. Blank lines and comments are skipped but still counted, which keeps
// the reported line numbers true to the text.
Status LaunchExtras::AddFromText(std::string_view text, std::string_view source) {
  struct Line {
    ExtraType type;
    std::string key, value;
  };
  std::vector<Line> parsed;
  int number = 0;
  std::size_t pos = 0;
  // The `<=` lets a last line without a line break through, and also the empty line behind a final
  // one, which is skipped. `pos` then becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Left in place, the mark would be taken as part of the first flag and that line would be
    // refused.
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // A '#' starts a comment only as the first character that is not blank; further along it
    // belongs to the key or value.
    if (i == line.size() || line[i] == '#') continue;
    auto bad = [&](std::string_view why) {
      return Status::Fail(Format("{0}:{1}: {2}: \"{3}\"", source, number, why, line));
    };
    // Returns an empty view at the end of the line, which the callers use as "missing". It stops
    // on the blank behind the token without consuming it, and the String branch below relies on
    // that.
    auto token = [&]() {
      while (i < line.size() && IsBlank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      return line.substr(start, i - start);
    };
    const std::string_view letters = token();
    const auto type = TypeOfFlag(letters);
    if (!type) return bad("unknown extra type (expected ez, ei, ef or es)");
    const std::string_view key = token();
    if (key.empty()) return bad("missing key");
    std::string_view value;
    // Exactly one blank is dropped: `es name  a b` stores " a b", and trailing blanks stay too.
    // `es name` alone is valid and stores an empty string, so there is no missing-value error for
    // this type.
    if (*type == ExtraType::String) {
      // The rest of the line after the key's separating blank, blanks inside kept.
      value = i < line.size() ? line.substr(i + 1) : std::string_view();
    } else {
      value = token();
      if (value.empty()) return bad("missing value");
      if (!token().empty()) return bad("more than one value");
      if (auto why = CheckValue(*type, value)) return bad(Format("the value is not {0}", *why));
    }
    parsed.push_back({*type, std::string(key), std::string(value)});
  }
  for (auto& l : parsed) Put(l.type, std::move(l.key), std::move(l.value));
  return {};
}

// ---- [Bridge] -----------------------------------------------------------------------------------

PlatformBridge& PlatformBridge::Instance() {
  // Planned failures, recordings and handlers live in this one object, so they carry over from one
  // user to the next until Reset.
  static PlatformBridge bridge;
  return bridge;
}

// Restores the defaults, drops the handlers and planned failures and empties the recordings.
// Queued UI tasks are discarded without being run. The launch extras belong to LaunchExtras and
// are not touched.
void PlatformBridge::Reset() {
  packageName_ = std::string(kDefaultPackageName);
  filesDir_.clear();
  cacheDir_.clear();
  language_ = "en";
  devices_.clear();
  host_ = {};
  systemVibrator_ = false;
  launcherPresent_ = true;
  launcherAcknowledges_ = true;
  activityHandler_ = nullptr;
  dialogHost_ = nullptr;
  failures_.clear();
  calls_.clear();
  vibrations_.clear();
  dialogs_.clear();
  launcherCalls_.clear();
  activities_.clear();
  uiTasks_.clear();
}

// An empty path counts as not set up, and the matching getter then fails.
void PlatformBridge::SetFolders(std::string filesDir, std::string cacheDir) {
  filesDir_ = std::move(filesDir);
  cacheDir_ = std::move(cacheDir);
}

// The two flags act apart: without a launcher every launcher call fails, while `acknowledges` is
// only the answer that AcknowledgeControlChoice passes on.
void PlatformBridge::SetLauncher(bool present, bool acknowledges) {
  launcherPresent_ = present;
  launcherAcknowledges_ = acknowledges;
}

void PlatformBridge::SetActivityHandler(std::function<void(const std::string&)> handler) {
  activityHandler_ = std::move(handler);
}

// With a positive `times` that many calls fail and the next goes through: 2 means two failures,
// then success. Zero or a negative number fails until ClearFailures or Reset. Planning the same
// call again replaces the earlier plan and its count.
void PlatformBridge::FailCall(BridgeCall call, std::string message, int times) {
  if (message.empty()) message = Format("{0} failed", call);
  failures_[call] = Failure{std::move(message), times};
}

void PlatformBridge::ClearFailures() { failures_.clear(); }

// The call is recorded before the failure is looked up, so the recording also shows calls that
// failed.
Status PlatformBridge::Attempt(BridgeCall call, std::string_view detail) {
  Record(calls_, detail.empty() ? std::string(EnumName(call)) : Format("{0} {1}", call, detail));
  const auto it = failures_.find(call);
  if (it == failures_.end()) return {};
  // Made before the entry can be erased below, as the message lives in that entry.
  Status failure = Status::Fail(it->second.message);
  if (it->second.times > 0 && --it->second.times == 0) failures_.erase(it);
  return failure;
}

// There is nothing to return, so the caller learns only whether the call went through.
Status PlatformBridge::GetIntent() { return Attempt(BridgeCall::GetIntent); }

// All typed extra getters share the one GetExtra entry, so a planned failure hits whichever of
// them is called next. A missing key is no failure; it gives the default.
Result<bool> PlatformBridge::GetBooleanExtra(std::string_view key, bool defaultValue) {
  if (auto s = Attempt(BridgeCall::GetExtra, key); !s) return s.error();
  return LaunchExtras::Instance().GetBooleanExtra(key, defaultValue);
}

Result<int32_t> PlatformBridge::GetIntExtra(std::string_view key, int32_t defaultValue) {
  if (auto s = Attempt(BridgeCall::GetExtra, key); !s) return s.error();
  return LaunchExtras::Instance().GetIntExtra(key, defaultValue);
}

Result<float> PlatformBridge::GetFloatExtra(std::string_view key, float defaultValue) {
  if (auto s = Attempt(BridgeCall::GetExtra, key); !s) return s.error();
  return LaunchExtras::Instance().GetFloatExtra(key, defaultValue);
}

// There are three outcomes to tell apart: an error when the call failed, an empty optional when
// the extra is missing or of another type, and the string itself.
Result<std::optional<std::string>> PlatformBridge::GetStringExtra(std::string_view key) {
  if (auto s = Attempt(BridgeCall::GetExtra, key); !s) return s.error();
  return LaunchExtras::Instance().GetStringExtra(key);
}

Result<std::string> PlatformBridge::GetPackageName() {
  if (auto s = Attempt(BridgeCall::GetPackageName); !s) return s.error();
  return packageName_;
}

Result<std::string> PlatformBridge::GetFilesDir() {
  if (auto s = Attempt(BridgeCall::GetFilesDir); !s) return s.error();
  // A planned failure is reported ahead of this one, since Attempt has already run.
  if (filesDir_.empty()) return Result<std::string>::Fail("The files folder is not set up");
  return filesDir_;
}

Result<std::string> PlatformBridge::GetCacheDir() {
  if (auto s = Attempt(BridgeCall::GetCacheDir); !s) return s.error();
  if (cacheDir_.empty()) return Result<std::string>::Fail("The cache folder is not set up");
  return cacheDir_;
}

Result<std::string> PlatformBridge::GetLanguage() {
  if (auto s = Attempt(BridgeCall::GetLanguage); !s) return s.error();
  return language_;
}

// With a host callback the device list is fetched anew and kept. GetInputDevice and the vibration
// calls work on that kept list, so a newly attached device is unknown to them until the ids have
// been asked for again.
Result<std::vector<int>> PlatformBridge::GetInputDeviceIds() {
  if (auto s = Attempt(BridgeCall::GetInputDeviceIds); !s) return s.error();
  if (host_.devices) devices_ = host_.devices();
  std::vector<int> ids;
  ids.reserve(devices_.size());
  for (const auto& d : devices_) ids.push_back(d.id);
  return ids;
}

// An unknown id is a successful call with an empty optional, not an error. Only the kept list is
// searched; the host is not asked.
Result<std::optional<InputDeviceInfo>> PlatformBridge::GetInputDevice(int id) {
  if (auto s = Attempt(BridgeCall::GetInputDevice, ToText(id)); !s) return s.error();
  for (const auto& d : devices_)
    if (d.id == id) return std::optional<InputDeviceInfo>(d);
  return std::optional<InputDeviceInfo>();
}

Result<bool> PlatformBridge::HasSystemVibrator() {
  if (auto s = Attempt(BridgeCall::GetSystemVibrator); !s) return s.error();
  return systemVibrator_;
}

// Only builds the effect; nothing vibrates until it is passed to Vibrate. Both ends of the
// amplitude range are valid, so 1 and 255 pass and 0 fails, as does a duration of 0 ms.
Result<VibrationEffect> PlatformBridge::CreateOneShot(int64_t milliseconds, int amplitude) {
  if (auto s = Attempt(BridgeCall::CreateVibrationEffect, Format("{0} ms, {1}", milliseconds, amplitude)); !s)
    return s.error();
  if (milliseconds <= 0)
    return Result<VibrationEffect>::Fail(Format("Vibration duration must be positive: {0}", milliseconds));
  if (amplitude < 1 || amplitude > 255)
    return Result<VibrationEffect>::Fail(Format("Vibration amplitude must be between 1 and 255: {0}", amplitude));
  return VibrationEffect{milliseconds, amplitude};
}

namespace {
// The system vibrator has an id of its own and is answered by the flag, not by the device list. An
// id that is not in the list cannot vibrate.
bool CanVibrate(const std::vector<InputDeviceInfo>& devices, bool systemVibrator, int deviceId) {
  if (deviceId == kSystemVibrator) return systemVibrator;
  for (const auto& d : devices)
    if (d.id == deviceId) return d.hasVibrator;
  return false;
}
}  // namespace

// The vibration is recorded only after both checks have passed, so vibrations_ holds accepted
// requests while calls_ holds refused ones as well. The host gets a pointer to the caller's effect
// and must copy what it needs beyond the call.
Status PlatformBridge::Vibrate(int deviceId, const VibrationEffect& effect) {
  if (auto s = Attempt(BridgeCall::Vibrate, ToText(deviceId)); !s) return s;
  if (!CanVibrate(devices_, systemVibrator_, deviceId)) return Status::Fail(Format("No vibrator on device {0}", deviceId));
  Record(vibrations_, VibrationRecord{deviceId, false, effect});
  if (host_.vibrate) host_.vibrate(deviceId, &effect);
  return {};
}

Status PlatformBridge::CancelVibration(int deviceId) {
  if (auto s = Attempt(BridgeCall::CancelVibration, ToText(deviceId)); !s) return s;
  if (!CanVibrate(devices_, systemVibrator_, deviceId)) return Status::Fail(Format("No vibrator on device {0}", deviceId));
  Record(vibrations_, VibrationRecord{deviceId, true, {}});
  // A null effect is how the host tells a cancel from a new vibration.
  if (host_.vibrate) host_.vibrate(deviceId, nullptr);
  return {};
}

Status PlatformBridge::RunOnUiThread(std::function<void()> task) {
  if (auto s = Attempt(BridgeCall::RunOnUiThread); !s) return s;
  // An empty function is accepted but not queued, because calling it in RunUiTasks would throw.
  if (task) uiTasks_.push_back(std::move(task));
  return {};
}

void PlatformBridge::RunUiTasks() {
  // Tasks posted while the queue runs wait for the next turn, as on a real UI thread.
  std::vector<std::function<void()>> tasks;
  // The swap also protects the loop: a task that posts another one appends to the emptied uiTasks_
  // and not to the vector being walked.
  tasks.swap(uiTasks_);
  for (auto& t : tasks) t();
}

Status PlatformBridge::ShowAlertDialog(std::string title, std::string message, std::string button) {
  if (auto s = Attempt(BridgeCall::ShowAlertDialog, title); !s) return s;
  Log::Info("Alert dialog: {0}: {1}", title, EscapeControl(message));
  // Moves the texts away, so the recording and the log line above have to come first. The dialog
  // is kept even if no host is there to show it.
  dialogs_.push_back(DialogRecord{std::move(title), std::move(message), std::move(button)});
  if (dialogHost_) dialogHost_(dialogs_.back());
  return {};
}

// Succeeds without a handler too; the class name is then only recorded. It is stored before the
// handler runs, so the handler already finds it in the list.
Status PlatformBridge::StartActivity(std::string className) {
  if (auto s = Attempt(BridgeCall::StartActivity, className); !s) return s;
  activities_.push_back(className);
  if (activityHandler_) activityHandler_(className);
  return {};
}

Status PlatformBridge::LauncherCall(std::string text) {
  // Log readers (and a second process's test) see what the game asked of its launcher.
  Log::Info("Launcher call: {0}", text);
  // A planned failure takes precedence over a missing launcher. Only calls that pass both checks
  // reach launcherCalls_, while the log line above is written in every case.
  if (auto s = Attempt(BridgeCall::CallLauncher, text); !s) return s;
  if (!launcherPresent_) return Status::Fail(Format("Class not found: {0}", kLauncherClass));
  launcherCalls_.push_back(std::move(text));
  return {};
}

// An error means that the launcher was not reached; false means that it was reached but did not
// acknowledge the choice.
Result<bool> PlatformBridge::AcknowledgeControlChoice(int choice) {
  if (auto s = LauncherCall(Format("acknowledgeControlChoice({0})", choice)); !s) return s.error();
  return launcherAcknowledges_;
}

Status PlatformBridge::ShowImportResult(bool success) {
  return LauncherCall(Format("showImportResult({0})", success));
}

// The status goes into the call text as it is, without quotes: "ok" is recorded as
// showProfileImportResult(ok).
Status PlatformBridge::ShowProfileImportResult(std::string status) {
  return LauncherCall(Format("showProfileImportResult({0})", status));
}

}  // namespace engine
