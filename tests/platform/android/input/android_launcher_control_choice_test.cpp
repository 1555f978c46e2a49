// The launcher's touch-controls choice against the save manager: when it is applied, what is
// written and said, and what it leaves alone.
#include "platform/android/input/android_launcher_control_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/json/json.h"
#include "engine/launch/launch.h"
#include "progression/saves/saves_fixture.h"

namespace {

using savetest::SavesTest;

// Follows the touch-controls choice from the launch extra to the saved settings. Install reads the
// extra into a static pending value and, unless saves are already loaded, waits for the save
// manager's loaded event; the handler then writes the setting, saves it and acknowledges it to the
// launcher over the bridge. Afterwards the pending value is -1 again. The bridge, the launch
// extras, the choice and the save manager's event are static or shared, so the fixture and the row
// loop have to clear them between runs.
class LauncherControlChoiceTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    engine::PlatformBridge::Instance().Reset();
    engine::LaunchExtras::Instance().Clear();
    AndroidLauncherControlChoice::Reset();
    // Keeps info lines only. The lambda captures the fixture, so TearDown removes it by this id.
    infoListener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
      if (level == engine::LogLevel::Info) infos.emplace_back(message);
    });
  }
  void TearDown() override {
    engine::Log::RemoveListener(infoListener);
    AndroidLauncherControlChoice::Reset();
    engine::PlatformBridge::Instance().Reset();
    engine::LaunchExtras::Instance().Clear();
    SavesTest::TearDown();
  }

  // A settings file on disk with `touch` stored, as an earlier start left it.
  void StoreTouch(int touch) {
    NewManager();
    std::string r, p;
    // Loading first creates the config section that the next line changes.
    ASSERT_TRUE(manager->Load(0, false, r, p)) << r;
    manager->config->cfControlSettings.touch_controls = touch;
    ASSERT_TRUE(manager->SaveConfig());
    manager.reset();
    // Makes the next load look like the first of a new process. With saves still counted as
    // loaded, Install would have no reason to wait for the event.
    SaveManager::loaded = false;
    SaveManager::A_SavesLoaded.Clear();
  }

  bool Load() {
    NewManager();
    std::string r, p;
    return manager->Load(0, false, r, p);
  }

  // Reads the file, not the manager, to prove the value was saved. A broken file or a missing key
  // gives -100, which no row expects, so it fails the comparison.
  int StoredTouch() {
    auto json = engine::json::Parse(savetest::ReadFile(ConfigPath()));
    if (!json) return -100;
    const auto* section = json->Find("cfControlSettings");
    const auto* touch = section ? section->Find("touch_controls") : nullptr;
    return touch ? static_cast<int>(touch->AsInt()) : -100;
  }

  int Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  bool Mentions(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  }

  std::vector<std::string> infos;
  engine::Log::ListenerId infoListener = 0;
};

// One start of the app: what the launcher passed, what was on disk and how the launcher responds,
// followed by the expected outcome. An empty line means nothing was applied; warning says which
// log list the line belongs in.
struct ChoiceRow {
  const char* what;
  std::optional<int> extra;  // none: no extra at all
  int stored;
  engine::LauncherOption launcher;
  int expectedTouch;
  const char* line;  // the applied line (info), the warning, or "" for none
  bool warning;
};

TEST_F(LauncherControlChoiceTest, TheChoiceIsWrittenOnceTheSavesLoadAndTheLauncherIsTold) {
  using L = engine::LauncherOption;
  const ChoiceRow rows[] = {
      {"no extra", std::nullopt, 0, L::Present, 0, "", false},
      {"a value other than 0 and 1", 2, 0, L::Present, 0, "", false},
      {"-1 (none)", -1, 0, L::Present, 0, "", false},
      {"1 over 0", 1, 0, L::Present, 1, "Launcher control choice applied: touch=1, acknowledged=True", false},
      {"0 over 1", 0, 1, L::Present, 0, "Launcher control choice applied: touch=0, acknowledged=True", false},
      {"a refusing launcher", 1, 0, L::Refusing, 1,
       "Launcher control choice applied: touch=1, acknowledged=False", false},
      {"no launcher", 1, 0, L::Absent, 1,
       "Launcher control choice could not be acknowledged: Class not found: "
       "com.quillrun.launcher.SplitDataLauncher",
       true},
  };
  for (const ChoiceRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Starts from an empty folder so that settings saved by the previous row cannot decide this
    // one.
    std::filesystem::remove_all(Files());
    std::filesystem::create_directories(Files());
    StoreTouch(row.stored);
    ASSERT_EQ(StoredTouch(), row.stored);
    engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
    bridge.Reset();
    // The first flag is whether the launcher class exists, the second whether it accepts: Refusing
    // gives true and false, Absent gives false and true.
    bridge.SetLauncher(row.launcher != L::Absent, row.launcher != L::Refusing);
    engine::LaunchExtras::Instance().Clear();
    if (row.extra) engine::LaunchExtras::Instance().PutInt(AndroidLauncherControlChoice::kExtra, *row.extra);
    // Drops what StoreTouch logged, so the counts below cover this start only.
    infos.clear();
    warnings.clear();

    // Install comes before the load, so the choice has to travel through the loaded event.
    AndroidLauncherControlChoice::Install();
    ASSERT_TRUE(Load());
    EXPECT_EQ(manager->config->cfControlSettings.touch_controls, row.expectedTouch);
    EXPECT_EQ(StoredTouch(), row.expectedTouch);
    const bool applied = row.line[0] != '\0';
    // Without a launcher the setting is still written, but the warning takes the place of the info
    // line.
    EXPECT_EQ(Mentions(infos, "Launcher control choice"), applied && !row.warning);
    if (applied)
      EXPECT_EQ(Count(row.warning ? warnings : infos, row.line), 1);
    else
      EXPECT_FALSE(Mentions(warnings, "Launcher control choice"));
    // A refusing launcher was still called and counts as one; an absent one leaves no recorded
    // call.
    const int acks = row.launcher == L::Absent || !applied ? 0 : 1;
    EXPECT_EQ(bridge.launcherCalls().size(), static_cast<std::size_t>(acks));
    if (acks)
      EXPECT_EQ(bridge.launcherCalls()[0],
                "acknowledgeControlChoice(" + std::to_string(row.expectedTouch) + ")");

    // A second announcement applies nothing: the player may have changed the setting since.
    manager->config->cfControlSettings.touch_controls = 7;
    // The 7 set above is neither possible choice, so a second application would overwrite it
    // visibly.
    SaveManager::A_SavesLoaded.Raise();
    EXPECT_EQ(manager->config->cfControlSettings.touch_controls, 7);
    EXPECT_EQ(bridge.launcherCalls().size(), static_cast<std::size_t>(acks));
    EXPECT_EQ(AndroidLauncherControlChoice::choice, -1);
    manager.reset();
    SaveManager::loaded = false;
    SaveManager::A_SavesLoaded.Clear();
  }
}

// The loaded event has already been raised here, so waiting for it would lose the choice. Install
// applies it directly and leaves no subscription behind.
TEST_F(LauncherControlChoiceTest, SavesLoadedBeforeTheHookTakeTheChoiceAtOnce) {
  ASSERT_TRUE(Load());
  engine::LaunchExtras::Instance().PutInt(AndroidLauncherControlChoice::kExtra, 1);
  AndroidLauncherControlChoice::Install();
  EXPECT_EQ(manager->config->cfControlSettings.touch_controls, 1);
  EXPECT_EQ(StoredTouch(), 1);
  EXPECT_EQ(AndroidLauncherControlChoice::choice, -1);
  EXPECT_EQ(SaveManager::A_SavesLoaded.Count(), 0);
}

TEST_F(LauncherControlChoiceTest, AnAnnouncementWithoutSettingsDefersToTheNextOne) {
  engine::LaunchExtras::Instance().PutInt(AndroidLauncherControlChoice::kExtra, 1);
  AndroidLauncherControlChoice::Install();
  AndroidLauncherControlChoice::Install();  // subscribed once however often the hook runs
  EXPECT_EQ(SaveManager::A_SavesLoaded.Count(), 1);
  SaveManager::A_SavesLoaded.Raise();  // no save manager yet
  // With no settings to write to, the choice stays pending and is not acknowledged; clearing it
  // here would lose it before the real load.
  EXPECT_EQ(AndroidLauncherControlChoice::choice, 1);
  EXPECT_TRUE(engine::PlatformBridge::Instance().launcherCalls().empty());
  ASSERT_TRUE(Load());
  EXPECT_EQ(manager->config->cfControlSettings.touch_controls, 1);
  // Exactly one acknowledgement shows that the early announcement and the double Install did not
  // apply it twice.
  EXPECT_EQ(engine::PlatformBridge::Instance().launcherCalls(),
            std::vector<std::string>{"acknowledgeControlChoice(1)"});
}

TEST_F(LauncherControlChoiceTest, AFailingIntentEndsTheHookWithNothingApplied) {
  // Reading the choice takes two bridge calls, and either may fail: fetching the intent and
  // fetching the extra from it.
  for (engine::BridgeCall call : {engine::BridgeCall::GetIntent, engine::BridgeCall::GetExtra}) {
    SCOPED_TRACE(engine::EnumName(call));
    engine::PlatformBridge::Instance().FailCall(call, "no activity");
    // A valid extra is present, so only the failing call can explain why nothing is pending.
    engine::LaunchExtras::Instance().PutInt(AndroidLauncherControlChoice::kExtra, 1);
    AndroidLauncherControlChoice::Install();
    EXPECT_EQ(AndroidLauncherControlChoice::choice, -1);
    EXPECT_EQ(SaveManager::A_SavesLoaded.Count(), 0);
    EXPECT_TRUE(Mentions(warnings, "no activity"));
    // Lets the second pass fail at its own call and the load below run with a working bridge.
    engine::PlatformBridge::Instance().ClearFailures();
  }
  // The bridge works again by now, yet the setting stays 0: a failed Install is not retried when
  // the saves load.
  ASSERT_TRUE(Load());
  EXPECT_EQ(manager->config->cfControlSettings.touch_controls, 0);
  EXPECT_TRUE(engine::PlatformBridge::Instance().launcherCalls().empty());
}

}  // namespace
