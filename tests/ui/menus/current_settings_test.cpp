// The settings applier: the apply pass at load (every field once, in order, one save at the end),
// each key's engine effect, the language and chest-skip handlers and the applier's single instance.
#include "ui/menus/current_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/util/my_color_utility.h"
#include "engine/audio/audio.h"
#include "engine/localization/localization.h"
#include "engine/render/render.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"

namespace {

using engine::QualitySettings;

// Each test gets a headless renderer, a null audio backend with the project's own mixer file, and
// locales held in memory. The test saves are a member, so they exist before SetUp runs and outlive
// TearDown. Tests then create the applier, push values through BetterUpdateCfSettings and read the
// result from the static engine state, which is why TearDown has to put that state back.
class CurrentSettingsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    engine::RenderSystem::Initialize(o);
    engine::AudioSystem::Initialize(engine::AudioBackend::Null);
    auto mixer = engine::AudioMixer::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/mixer.json");
    ASSERT_TRUE(mixer) << mixer.message();
    engine::AudioSystem::SetMixer(std::move(*mixer));
    // The tests index the locales as 0 "en", 1 "es" and 2 "fr", so 3 is the first index past the
    // end.
    testsupport::UseMemoryLocalization({"es", "fr"});
  }
  void TearDown() override {
    // The events are static and some tests drop their tokens, leaving lambdas that hold references
    // to locals of a finished test. They are cleared before the engine teardown, so nothing raised
    // there can reach them.
    CurrentSettings::A_SettingUpdated.Clear();
    CurrentSettings::A_ResolutionChanged.Clear();
    EngineTest::TearDown();
    testsupport::ClearLocalization();
    engine::RenderSystem::Shutdown();
    // These values are static too, and would carry over into the next test.
    QualitySettings::Reset();
  }
  // The component wakes inside AddComponent, so with the saves loaded the whole load pass is over
  // when this returns. Listeners and locale changes must be in place before the call.
  CurrentSettings* Applier() {
    return engine::GameObject::Create("Settings")->AddComponent<CurrentSettings>();
  }
  ConfigSaveFile& Config() { return *saves.saves.config; }
  // Starts from 1234, a value no test expects, so a lookup that leaves v untouched fails the
  // comparison instead of passing as 0 dB.
  static float Mixer(const char* parameter) {
    float v = 1234;
    engine::AudioSystem::mixer()->GetFloat(parameter, v);
    return v;
  }

  testsupport::TestSaves saves;
};

// std::any has no equality of its own, so the three types handled here are tried in turn. The
// pointer form of any_cast gives null on another type instead of throwing. Two NaN floats count as
// equal. A type not listed compares as different, so a settings field of a new type fails the load
// test until it is added here.
bool SameValue(const std::any& a, const std::any& b) {
  if (auto* x = std::any_cast<int32_t>(&a))
    return std::any_cast<int32_t>(&b) && *x == *std::any_cast<int32_t>(&b);
  if (auto* x = std::any_cast<float>(&a))
    return std::any_cast<float>(&b) &&
           (*x == *std::any_cast<float>(&b) || (std::isnan(*x) && std::isnan(*std::any_cast<float>(&b))));
  if (auto* x = std::any_cast<std::string>(&a))
    return std::any_cast<std::string>(&b) && *x == *std::any_cast<std::string>(&b);
  return false;
}

TEST_F(CurrentSettingsTest, LoadAnnouncesEveryFieldOnceInOrderThenSavesTheFileOnce) {
  testsupport::TempFolder folder;
  saves.AllowWrites(folder.path(), testsupport::GameKeyFile());
  const std::string configPath = SaveManager::GetConfigPath();
  std::filesystem::create_directories(std::filesystem::path(configPath).parent_path());
  // Selected before the applier exists, so that the first start has an index other than 0 to
  // adopt.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("fr"));

  std::vector<std::string> heard;
  bool savedEarly = false;
  auto token = CurrentSettings::A_SettingUpdated.AddLambda(
      [&](const std::string& key, const std::any& oldValue, const std::any& newValue) {
        heard.push_back(key);
        // The load pass changes no value; it announces the stored one as both old and new.
        EXPECT_TRUE(SameValue(oldValue, newValue)) << key;
        // Looks for the file at every announcement, so a save made after any field but the last is
        // seen by the next one. A save after the last field is the expected one.
        savedEarly |= std::filesystem::exists(configPath);
      });
  Applier();  // the saves are loaded already: the pass runs at once

  // Built from the model itself, section by section in field order, so new fields are covered
  // without touching the test. Comparing whole vectors catches a missing, repeated or misplaced
  // key alike.
  std::vector<std::string> expected;
  for (CFSettings* section : Config().Sections())
    for (const SettingFieldInfo& f : section->Fields()) expected.emplace_back(f.name);
  EXPECT_EQ(heard, expected);
  EXPECT_FALSE(savedEarly);
  EXPECT_TRUE(std::filesystem::exists(configPath));
  // The first start adopted the selected locale's index.
  EXPECT_TRUE(Config().hasSelectedLanguage);
  EXPECT_EQ(Config().cfGameSettings.language, 2);
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "fr");

  // From here on the write below is judged by the model and the file alone. Removing the file
  // first makes any new save visible.
  CurrentSettings::A_SettingUpdated.RemoveToken(token);
  // A single write changes the model and announces, but saves nothing.
  std::filesystem::remove(configPath);
  CurrentSettings::Instance->BetterUpdateCfSettings("fov", 100.0f, Config().cfVideoSettings);
  EXPECT_EQ(Config().cfVideoSettings.fov, 100.0f);
  EXPECT_FALSE(std::filesystem::exists(configPath));
}

TEST_F(CurrentSettingsTest, LanguageIsLeftOutUntilOneIsChosen) {
  // Undoes the fixture's locales, since with them the applier would adopt an index and announce
  // the language.
  testsupport::ClearLocalization();  // no localization service: nothing to adopt
  std::vector<std::string> heard;
  CurrentSettings::A_SettingUpdated.AddLambda(
      [&](const std::string& key, const std::any&, const std::any&) { heard.push_back(key); });
  SaveManager::loaded = true;
  saves.saves.usingNoSave = true;  // the pass's save writes nothing here
  Applier();
  EXPECT_FALSE(Config().hasSelectedLanguage);
  // The count of camera_shake shows that the pass did run, so the absent language is a field left
  // out and not a pass that never started.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "language"), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "camera_shake"), 1);
  // Nothing is applied without a save manager.
  heard.clear();
  // Both calls have to return without announcing anything while the pointer is null. It is set
  // back at the end, so teardown finds it as the fixture left it.
  SaveManager::Instance = nullptr;
  CurrentSettings::Instance->UpdateSave();
  CurrentSettings::Instance->RefreshAudioMixer();
  EXPECT_TRUE(heard.empty());
  SaveManager::Instance = &saves.saves;
}

TEST_F(CurrentSettingsTest, EachKeyAppliesItsEffect) {
  CurrentSettings* a = Applier();
  CFAudioSettings& audio = Config().cfAudioSettings;
  const float nan = std::numeric_limits<float>::quiet_NaN();

  // One row of the table. The literal's type decides what std::any holds: 2 is an int and 59.9f a
  // float, so a row must use the type of its field.
  struct Case {
    const char* key;
    std::any value;
    std::function<void()> check;
  };
  // Rows run in order on one applier with no reset between them, so the last row of a key decides
  // the frame record checked at the end. Fractions are cut off (59.9 gives 59), and input_delay is
  // held to 0..6 with NaN as 0. Anti-aliasing index 1 gives 2 samples and 3 gives 8. Volumes
  // become 20*log10(v) decibels: 0.5 gives -6.02, 0.1 gives -20, and 0.0001 gives -80, which is
  // also the result for 0 and NaN.
  const std::vector<Case> cases = {
      {"fps_limit", 59.9f, [] { EXPECT_EQ(QualitySettings::targetFrameRate, 59); }},
      {"input_delay", 7.5f, [] { EXPECT_EQ(QualitySettings::maxQueuedFrames, 6); }},
      {"input_delay", -1.0f, [] { EXPECT_EQ(QualitySettings::maxQueuedFrames, 0); }},
      {"input_delay", nan, [] { EXPECT_EQ(QualitySettings::maxQueuedFrames, 0); }},
      {"input_delay", 3.9f, [] { EXPECT_EQ(QualitySettings::maxQueuedFrames, 3); }},
      {"vsync", 2, [] { EXPECT_EQ(QualitySettings::vSyncCount, 2); }},
      {"anti_aliasing", 0, [] { EXPECT_EQ(QualitySettings::antiAliasing, 0); }},
      {"anti_aliasing", 1, [] { EXPECT_EQ(QualitySettings::antiAliasing, 2); }},
      {"anti_aliasing", 3, [] { EXPECT_EQ(QualitySettings::antiAliasing, 8); }},
      {"shadow_quality", 2,
       [] {
         EXPECT_EQ(QualitySettings::shadowMode, engine::ShadowQuality::All);
         EXPECT_EQ(QualitySettings::shadowCascades, 4);
       }},
      {"shadow_quality", 0, [] { EXPECT_EQ(QualitySettings::shadowCascades, 0); }},
      {"shadow_resolution", 0,
       [] {
         // The lowest resolution also brings the shadow distance to 0, so one key drives two
         // engine values.
         EXPECT_EQ(QualitySettings::shadowResolution, engine::ShadowResolution::Low);
         EXPECT_EQ(QualitySettings::shadowDistance, 0.0f);
       }},
      {"shadow_resolution", 3, [] { EXPECT_EQ(QualitySettings::shadowDistance, 120.0f); }},
      {"soft_particles", 0, [] { EXPECT_FALSE(QualitySettings::softParticles); }},
      {"soft_particles", 1, [] { EXPECT_TRUE(QualitySettings::softParticles); }},
      {"fullscreen_mode", 3,
       [] {
         // The mode and the plain fullscreen flag are read separately and must agree.
         EXPECT_EQ(engine::Screen::fullScreenMode(), engine::FullScreenMode::Windowed);
         EXPECT_FALSE(engine::Screen::fullScreen());
       }},
      {"fullscreen_mode", 0,
       [] { EXPECT_EQ(engine::Screen::fullScreenMode(), engine::FullScreenMode::ExclusiveFullScreen); }},
      {"master_volume", 0.0f, [] { EXPECT_EQ(Mixer("MasterVolume"), -80.0f); }},
      {"master_volume", 0.0001f, [] { EXPECT_EQ(Mixer("MasterVolume"), -80.0f); }},
      {"master_volume", 1.0f, [] { EXPECT_NEAR(Mixer("MasterVolume"), 0.0f, 1e-4f); }},
      {"music", 0.5f, [] { EXPECT_NEAR(Mixer("MusicVolume"), -6.0206f, 1e-3f); }},
      {"game_sfx", nan, [] { EXPECT_EQ(Mixer("GameSfxVolume"), -80.0f); }},
      {"ambience", 0.25f, [] { EXPECT_NEAR(Mixer("AmbienceVolume"), -12.041f, 1e-3f); }},
      {"ui", 0.1f, [] { EXPECT_NEAR(Mixer("UiVolume"), -20.0f, 1e-3f); }},
  };
  for (const Case& c : cases) {
    // Finds the section that owns the key, because BetterUpdateCfSettings has to be given it. The
    // scan does not stop at a match, so if two sections shared a name the later one would win.
    CFSettings* section = nullptr;
    for (CFSettings* s : Config().Sections())
      for (const SettingFieldInfo& f : s->Fields())
        if (f.name == c.key) section = s;
    ASSERT_TRUE(section) << c.key;
    a->BetterUpdateCfSettings(c.key, c.value, *section);
    // The check lambdas do not know their key, so the trace adds it to their failure messages.
    SCOPED_TRACE(c.key);
    c.check();
  }

  // "xp_and_gold" has no mixer parameter: the mix stays as it was.
  engine::AudioSystem::mixer()->ResetParameters();
  // The volume is 0 on purpose: a wrongly mapped key would write -80 dB, which stands out against
  // the 0 dB the reset left.
  a->BetterUpdateCfSettings("xp_and_gold", 0.0f, audio);
  for (const char* p : {"MasterVolume", "MusicVolume", "GameSfxVolume", "AmbienceVolume", "UiVolume"})
    EXPECT_EQ(Mixer(p), 0.0f) << p;
  // The frame record carries what the renderer was told.
  engine::RenderSystem::RenderFrame();
  const engine::FrameRecord& r = engine::RenderSystem::lastFrame();
  // These come from the last row of each key: 3.9 cut to 3, index 3 as 8 samples, resolution 3 as
  // a distance of 120.
  EXPECT_EQ(r.maxQueuedFrames, 3);
  EXPECT_EQ(r.antiAliasing, 8);
  EXPECT_EQ(r.shadowDistance, 120.0f);
  EXPECT_EQ(r.fullScreenMode, engine::FullScreenMode::ExclusiveFullScreen);
}

TEST_F(CurrentSettingsTest, LanguageIndexSwitchesOnlyToAUsableLocale) {
  CurrentSettings* a = Applier();
  CFGameSettings& game = Config().cfGameSettings;
  a->BetterUpdateCfSettings("language", 1, game);
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "es");
  // One below the range, one just past the last of three locales, and one far out. The model takes
  // the number while the selected locale stays on "es", so the two may disagree afterwards.
  for (int bad : {-1, 3, 99}) {
    a->BetterUpdateCfSettings("language", bad, game);
    EXPECT_EQ(engine::Localization::SelectedLocale()->code, "es") << bad;
    EXPECT_EQ(game.language, bad);  // stored as given
  }
  a->BetterUpdateCfSettings("language", 0, game);
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "en");
}

TEST_F(CurrentSettingsTest, ChestSkipWarnsOncePerSettingsFile) {
  // No applier is created here: Build brings its own, reached through Instance below.
  AlwaysUi root;
  AlwaysUi::Build(root, false);
  CurrentSettings* a = CurrentSettings::Instance.get();
  ASSERT_TRUE(a);
  auto windows = [] { return engine::FindObjectsOfType<DWindow>().size(); };
  // Windows are counted against this baseline, so any that Build made do not matter.
  const size_t before = windows();
  CFGameSettings& game = Config().cfGameSettings;
  a->BetterUpdateCfSettings("skip_chest_animation", 0, game);
  EXPECT_EQ(windows(), before);
  a->BetterUpdateCfSettings("skip_chest_animation", 1, game);
  EXPECT_EQ(windows(), before + 1);
  EXPECT_TRUE(Config().preferences.hasShownWarningForChestSkip);
  // Switching off and on again is a real change of value, so only the stored preference can hold
  // back a second window.
  a->BetterUpdateCfSettings("skip_chest_animation", 0, game);
  a->BetterUpdateCfSettings("skip_chest_animation", 1, game);
  EXPECT_EQ(windows(), before + 1);
  // The root is a local of this test, so the static pointer must not outlive it.
  AlwaysUi::Instance = nullptr;
}

TEST_F(CurrentSettingsTest, WarningColourGoesOnTheSharedMaterialAtHalfAlpha) {
  CurrentSettings* a = Applier();
  CFVisualsSettings& visuals = Config().cfVisualsSettings;
  a->BetterUpdateCfSettings("warning_color", 3, visuals);  // no material: only announced
  EXPECT_EQ(visuals.warning_color, 3);
  engine::Material* m = engine::Material::Create("Quillrun/Unlit");
  a->warningMaterial = m;
  a->BetterUpdateCfSettings("warning_color", 3, visuals);
  // Index 3 stands for Blue. Only the colour channels are compared with it, since alpha is
  // replaced by 0.5.
  engine::Color want = MyColorUtility::GetWarningColor(EHpBarColor::Blue);
  const engine::Color got = m->GetColor("_MainColor");
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
  EXPECT_EQ(got.a, 0.5f);
}

TEST_F(CurrentSettingsTest, ASecondApplierDestroysItsObject) {
  CurrentSettings* first = Applier();
  engine::GameObject* other = engine::GameObject::Create("Other");
  // A handle turns false once its object is destroyed, which a raw pointer could not show.
  engine::Handle<engine::GameObject> otherHandle = other;
  other->AddComponent<CurrentSettings>();
  // Destruction takes effect during the frame, so the handle is tested only after one has run.
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(otherHandle);
  EXPECT_EQ(CurrentSettings::Instance.get(), first);
  // Destroying the live applier must also clear Instance, or a later applier would be taken for a
  // duplicate.
  engine::Destroy(&first->gameObject());
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(CurrentSettings::Instance);
}

TEST_F(CurrentSettingsTest, MixerIsSetAgainAfterTheFirstFrame) {
  CurrentSettings* a = Applier();
  (void)a;
  // Written straight into the model with no announcement, so the mixer can learn of it only from a
  // later pass that reads the config again. 0.5 is -6.02 dB.
  Config().cfAudioSettings.master_volume = 0.5f;  // changed behind the applier's back
  engine::Engine::RunFrame(1.0 / 60);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_NEAR(Mixer("MasterVolume"), -6.0206f, 1e-3f);
}

}  // namespace
