// The settings window, headless: rows made from the sections' fields under their headers, what the
// choice, slider and dropdown rows show and write, the held-direction repeat, the locked inversion
// rows and both resets.
#include "ui/menus/settings/settings_window.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state/run_state.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/render/render.h"
#include "progression/challenge_modifiers.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/dynamic_windows.h"

namespace {

using engine::Engine;

// A section of our own: four fields, headers at 0, twice at 2, and at the field count.
class TestSection final : public CFSettings {
 public:
  int32_t alpha = 0, beta = 1;
  float gamma = 0.5f;
  int32_t delta = 0;
  // Not a setting itself: it adds the fifth field, extra, to what Fields and FindInt offer.
  bool withExtra = false;
  int32_t extra = 0;
  std::vector<SettingHeader> GetHeaders() const override {
    return {{0, "FIRST"}, {2, "SECOND"}, {2, "TWICE"}, {4, "END"}};
  }
  std::span<const SettingFieldInfo> Fields() const override {
    // The table is static, so the span handed out stays valid; its length, 4 or 5, decides whether
    // extra is part of it.
    static const SettingFieldInfo fields[] = {{"alpha", SettingFieldType::Int},
                                              {"beta", SettingFieldType::Int},
                                              {"gamma", SettingFieldType::Float},
                                              {"delta", SettingFieldType::Int},
                                              {"extra", SettingFieldType::Int}};
    return {fields, withExtra ? 5u : 4u};
  }
  // Gives a pointer into this object, through which the value can be read and written; null for a
  // name that is not an Int field here. extra must stay hidden exactly when Fields leaves it out.
  int32_t* FindInt(std::string_view n) override {
    if (n == "alpha") return &alpha;
    if (n == "beta") return &beta;
    if (n == "delta") return &delta;
    if (n == "extra" && withExtra) return &extra;
    return nullptr;
  }
  float* FindFloat(std::string_view n) override { return n == "gamma" ? &gamma : nullptr; }
  std::string* FindText(std::string_view) override { return nullptr; }
};

// Builds the settings window over test saves and works it without a screen. Build returns the
// window, Row finds one of its rows by the setting's name, and applier is the component that
// stores, applies and announces a change. Writing through Config() directly skips the applier, so
// a test that does this calls UpdateValue before it reads the row. MyButtonSetting::horizontalAxis
// is answered by the member axis, so a test holds a direction by setting it. TearDown resets
// static hooks, flags and listeners, which would otherwise carry over into the next test.
class SettingsWindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    engine::ui::InstallLoopHooks();
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    canvas = engine::ui::CreateCanvas("Canvas");
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    applier = engine::GameObject::Create("Applier")->AddComponent<CurrentSettings>();
    MyButtonSetting::horizontalAxis = [this] { return axis; };
  }
  void TearDown() override {
    MyButtonSetting::horizontalAxis = nullptr;
    SettingsBindings::reset = nullptr;
    ChallengeModifierInvertedControls::disableInvertedControlsOptions = false;
    InvertedSettingTroll::trollStage = 0;
    AlwaysUi::Instance = nullptr;
    ButtonManager::Reset();
    WindowManager::Reset();
    CurrentSettings::A_SettingUpdated.Clear();
    EngineTest::TearDown();
    testsupport::ClearLocalization();
    engine::RenderSystem::Shutdown();
    engine::QualitySettings::Reset();
  }
  Settings* Build() {
    engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabSettings");
    tab->Stretch();
    tab->gameObject().AddComponent<Window>();
    Settings* s = BuildSettingsWindow(tab->transform(), [] {});
    // Two frames let the window and its rows start before a test looks at them.
    Engine::RunFrames(2);
    return s;
  }
  template <class T = BetterSetting>
  T* Row(Settings& s, std::string_view key) {
    // Null means either that no row has this name or that it is of another kind than T, so Row<T>
    // also serves as a check of the row's type.
    for (auto& h : s.settings)
      if (h && h->_settingName == key) return dynamic_cast<T*>(h.get());
    return nullptr;
  }
  ConfigSaveFile& Config() { return *saves.saves.config; }
  // Shows the page a row is on, as its tab does.
  static void ShowPage(BetterSetting& row) {
    // The page sits two levels above the row, with a container in between; the frame gives the
    // rows on it a chance to start.
    row.transform().parent()->parent()->gameObject().SetActive(true);
    Engine::RunFrames(1);
  }

  testsupport::TestSaves saves;
  engine::Canvas* canvas = nullptr;
  CurrentSettings* applier = nullptr;
  float axis = 0;
};

TEST_F(SettingsWindowTest, EveryFieldOfEverySectionGetsARowAndTheHiddenOnesNeverShow) {
  Settings* s = Build();
  // Counted from the sections themselves, so a new setting without a row makes the test fail.
  size_t fields = 0;
  for (CFSettings* section : Config().Sections())
    for (const SettingFieldInfo& f : section->Fields())
      fields += f.name != "controller";  // a label, not a row
  EXPECT_EQ(s->settings.size(), fields);
  // Hidden settings get a row like the others; it is just switched off, so Row must find it.
  for (const char* key : {"vsync", "keyboard_hold_to_wallrun", "krov_mode", "unlock_all",
                          "debug_enemy_scaling", "quick_reset_time"}) {
    BetterSetting* row = Row(*s, key);
    ASSERT_TRUE(row) << key;
    EXPECT_FALSE(row->gameObject().activeSelf()) << key;
  }
  // The row kinds by name, then by type.
  EXPECT_TRUE(Row<BetterDropdownSetting>(*s, "resolution"));
  EXPECT_TRUE(Row<BetterDropdownSetting>(*s, "language"));
  EXPECT_TRUE(Row<EnumSetting>(*s, "camera_shake"));
  EXPECT_TRUE(Row<SliderSetting>(*s, "fov"));
  EXPECT_TRUE(Row<InputSetting>(*s, "controller_jump"));
  // FpsLimitSetting and InvertedSettingTroll are extra components beside the row's own, so they
  // are asked for with GetComponent and not through Row's cast.
  EXPECT_TRUE(Row(*s, "fps_limit")->GetComponent<FpsLimitSetting>());
  EXPECT_TRUE(Row(*s, "inverted_vertical_axis")->GetComponent<InvertedSettingTroll>());
}

TEST_F(SettingsWindowTest, AdvancedHeaderAndRowsFollowTheSwitchAtOnce) {
  Settings* s = Build();
  // Looks through inactive children too, as the headers stay in the window and are merely switched
  // on and off.
  auto advancedHeaders = [&] {
    int shown = 0;
    for (auto* h : s->GetComponentsInChildren<SettingsHeaderMonoObject>(true))
      shown += h->header == "ADVANCED" && h->gameObject().activeSelf();
    return shown;
  };
  BetterSetting* hud = Row(*s, "show_hud");
  ASSERT_TRUE(hud);
  EXPECT_EQ(advancedHeaders(), 0);
  EXPECT_FALSE(hud->gameObject().activeSelf());
  // No frame is run between the change and the checks: the rows and headers must react within the
  // call.
  applier->BetterUpdateCfSettings("show_advanced_settings", 1, Config().cfGameSettings);
  EXPECT_EQ(advancedHeaders(), 3);  // game, control and visuals
  EXPECT_TRUE(hud->gameObject().activeSelf());
  // The switch reveals advanced rows, not those that are hidden for good.
  EXPECT_FALSE(Row(*s, "keyboard_hold_to_wallrun")->gameObject().activeSelf());
  applier->BetterUpdateCfSettings("show_advanced_settings", 0, Config().cfGameSettings);
  EXPECT_EQ(advancedHeaders(), 0);
  EXPECT_FALSE(hud->gameObject().activeSelf());
}

TEST_F(SettingsWindowTest, HeadersStandAtTheirIndexOnlyOnceAndNotPastTheLastField) {
  Settings* s = Build();
  TestSection section;
  engine::RectTransform* page = engine::ui::CreateChild(canvas->transform(), "Page");
  // BuildSection adds to the window's list of rows, so the checks compare with the size before.
  const size_t before = s->settings.size();
  s->BuildSection(section, &page->transform());
  std::vector<std::string> order;
  for (int i = 0; i < page->transform().childCount(); ++i)
    order.push_back(page->transform().GetChild(i)->gameObject().name());
  // The second header at index 2 is dropped, and so is END at index 4, since the last field has
  // index 3.
  EXPECT_EQ(order,
            (std::vector<std::string>{"Header_FIRST", "alpha", "beta", "Header_SECOND", "gamma", "delta"}));
  EXPECT_EQ(s->settings.size(), before + 4);
  // One more field: one more row, and now the header at its index shows.
  section.withExtra = true;
  engine::RectTransform* page2 = engine::ui::CreateChild(canvas->transform(), "Page2");
  s->BuildSection(section, &page2->transform());
  // Five rows and three headers: FIRST, SECOND and now END, whose index 4 is that of extra.
  EXPECT_EQ(page2->transform().childCount(), 8);
  EXPECT_EQ(s->settings.size(), before + 9);
}

TEST_F(SettingsWindowTest, ChoiceRowStopsAtItsEndsAndShowsItsMarkers) {
  Settings* s = Build();
  EnumSetting* row = Row<EnumSetting>(*s, "shadow_quality");
  ASSERT_TRUE(row);
  // Brings the setting to the last of its three options before the listener is added, so this
  // write is not counted.
  applier->BetterUpdateCfSettings("shadow_quality", 2, Config().cfVideoSettings);
  row->UpdateValue();
  int writes = 0;
  auto token = CurrentSettings::A_SettingUpdated.AddLambda(
      [&](const std::string&, const std::any&, const std::any&) { ++writes; });
  row->UpdateValue(1);  // at the last option
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(Config().cfVideoSettings.shadow_quality, 2);
  row->UpdateValue(-1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(Config().cfVideoSettings.shadow_quality, 1);
  EXPECT_EQ(engine::QualitySettings::shadowCascades, 2);
  // One marker per option follows the name, and the filled one shows the choice: index 1 of 3 is
  // the middle.
  EXPECT_EQ(row->valueText->text(),
            "Hard\n<size=45%><sprite name=\"CircleHollow\">  <sprite name=\"CircleFilled\">  "
            "<sprite name=\"CircleHollow\">");
  // From 1 the first call goes to 0 and is the second write; the next one has nowhere to go and
  // writes nothing.
  row->UpdateValue(-1);
  row->UpdateValue(-1);  // at the first option
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(Config().cfVideoSettings.shadow_quality, 0);
  CurrentSettings::A_SettingUpdated.RemoveToken(token);

  // An edited file's index past the options: logged, the text kept.
  const std::string shown = row->valueText->text();
  testsupport::LogCapture log;
  // Written past the applier, as a value read from a file would be; valid indices are 0 to 2.
  Config().cfVideoSettings.shadow_quality = 9;
  row->UpdateValue();
  EXPECT_TRUE(log.Contains("Setting shadow_quality has invalid value. Value: 9, options length: 3"));
  EXPECT_EQ(row->valueText->text(), shown);
}

TEST_F(SettingsWindowTest, SliderClampsTypedValuesIgnoresNonNumbersAndStepsByItsRule) {
  Settings* s = Build();
  SliderSetting* fov = Row<SliderSetting>(*s, "fov");
  SliderSetting* volume = Row<SliderSetting>(*s, "master_volume");
  SliderSetting* sensitivity = Row<SliderSetting>(*s, "sensitivity");
  ASSERT_TRUE(fov && volume && sensitivity);
  EXPECT_EQ(fov->valueText->text(), "85");
  EXPECT_EQ(volume->valueText->text(), "0.69");

  // Typed text is taken as the value itself, not as a percentage, and clamped to the slider's
  // range: 150 becomes 1, shown with two decimals.
  volume->valueText->SetText("150");
  volume->UpdateValueInputField();
  EXPECT_EQ(Config().cfAudioSettings.master_volume, 1.0f);
  EXPECT_EQ(volume->valueText->text(), "1.00");
  for (const char* bad : {".", "-", ""}) {
    volume->valueText->SetText(bad);
    volume->UpdateValueInputField();
    EXPECT_EQ(Config().cfAudioSettings.master_volume, 1.0f) << bad;
  }
  fov->valueText->SetText("150");
  fov->UpdateValueInputField();
  EXPECT_EQ(Config().cfVideoSettings.fov, 140.0f);

  // Steps: whole sliders by 1 whatever the multiplier; a fixed increment or a hundredth of the
  // range times the multiplier otherwise.
  fov->ControllerInputDir(-1, 1.5f);
  EXPECT_EQ(Config().cfVideoSettings.fov, 139.0f);
  // A step here is 0.01 times the multiplier: 1.0 goes to 0.99, and with multiplier 2 on to 0.97.
  volume->ControllerInputDir(-1, 1.0f);
  EXPECT_NEAR(Config().cfAudioSettings.master_volume, 0.99f, 1e-5f);
  volume->ControllerInputDir(-1, 2.0f);
  EXPECT_NEAR(Config().cfAudioSettings.master_volume, 0.97f, 1e-5f);
  sensitivity->ControllerInputDir(1, 1.0f);
  EXPECT_NEAR(Config().cfControlSettings.sensitivity, 1.01f, 1e-5f);
  // 0.97 plus 0.01 times 10 would be 1.07, which the slider holds at 1.
  volume->ControllerInputDir(1, 10.0f);
  EXPECT_EQ(Config().cfAudioSettings.master_volume, 1.0f);  // clamped at the top

  // A NaN from an edited file shows as the minimum and takes steps from there.
  Config().cfAudioSettings.music = std::numeric_limits<float>::quiet_NaN();
  SliderSetting* music = Row<SliderSetting>(*s, "music");
  // Ordered comparisons with NaN are false, so a plain clamp would let it through; the row has to
  // treat it apart.
  music->UpdateValue();
  EXPECT_EQ(music->valueText->text(), "0.00");
  music->ControllerInputDir(1, 1.0f);
  EXPECT_NEAR(Config().cfAudioSettings.music, 0.01f, 1e-5f);
}

TEST_F(SettingsWindowTest, HeldDirectionRepeatsFasterAndRestartsOnReleaseOrReversal) {
  Settings* s = Build();
  SliderSetting* row = Row<SliderSetting>(*s, "sensitivity");
  MyButtonSetting* button = row->GetComponent<MyButtonSetting>();
  std::vector<float> stepTimes;
  std::vector<float> multipliers;
  float last = Config().cfControlSettings.sensitivity;
  // Feeds the button a clock of its own, one millisecond per call, and notes the time and
  // multiplier each time the setting's value moves. The end is not included, so runs can follow
  // each other without repeating a moment.
  auto run = [&](float axisValue, float from, float to) {
    // Whole milliseconds are counted, with 0.5 added against rounding down, so float errors do not
    // build up over the run.
    const int first = static_cast<int>(from * 1000 + 0.5f), last_ = static_cast<int>(to * 1000 + 0.5f);
    for (int ms = first; ms < last_; ++ms) {
      const float t = static_cast<float>(ms) / 1000.0f;
      button->ProcessHorizontal(axisValue, t);
      float now = Config().cfControlSettings.sensitivity;
      if (now != last) {
        stepTimes.push_back(t);
        multipliers.push_back(button->multiplier);
        last = now;
      }
    }
  };
  button->ResetCooldown();
  // One second is enough to reach the shortest gap: the seven gaps from 0.3 s down to 0.014 s add
  // up to about 0.73 s, and the next, 0.0084 s, is raised to 0.01 s.
  run(1, 0, 1.0f);
  ASSERT_GE(stepTimes.size(), 6u);
  // Each gap is the previous one times 0.6 (a step lands on the first millisecond after its time).
  EXPECT_EQ(stepTimes[0], 0.0f);
  const float gaps[] = {0.3f, 0.18f, 0.108f, 0.0648f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(stepTimes[i + 1] - stepTimes[i], gaps[i], 0.0011f) << i;
  // The multiplier read after a step has already grown by 1.015 for it.
  EXPECT_NEAR(multipliers[0], 1.015f, 1e-5f);
  EXPECT_NEAR(multipliers[1], 1.015f * 1.015f, 1e-5f);
  // The gaps shrink to 0.01 s and stay there.
  EXPECT_NEAR(stepTimes.back() - stepTimes[stepTimes.size() - 2], 0.01f, 0.0015f);
  // Released, then held again: a step at once and the first gap 0.3 s again.
  stepTimes.clear();
  // A tenth of a second with no direction held counts as a release and starts the gaps over.
  run(0, 1.0f, 1.1f);
  run(1, 1.1f, 1.5f);
  ASSERT_GE(stepTimes.size(), 2u);
  EXPECT_NEAR(stepTimes[0], 1.1f, 0.0015f);
  EXPECT_NEAR(stepTimes[1], 1.4f, 0.0015f);
}

TEST_F(SettingsWindowTest, DisabledRowTakesNoHeldStepsAndStartsOverWhenEnabled) {
  Settings* s = Build();
  SliderSetting* row = Row<SliderSetting>(*s, "random_enemy_targeting");  // on the page shown first
  MyButtonSetting* button = row->GetComponent<MyButtonSetting>();
  ASSERT_TRUE(button);
  const float before = Config().cfGameSettings.random_enemy_targeting;
  row->Disable("locked");
  // Hovering, no waiting time and a held direction would together give a step, so the disabled
  // state is the one thing left to prevent it.
  button->isHovering = true;
  button->canUseHorizontalTime = 0;
  axis = 1;
  Engine::RunFrames(30);
  EXPECT_EQ(Config().cfGameSettings.random_enemy_targeting, before);
  // The held direction is not remembered either, so enabling starts from the first step instead of
  // carrying on a repeat.
  EXPECT_EQ(button->holdingDir, 0);
  row->Enable();
  Engine::RunFrames(1);
  // One frame, one step: 0.01 times the first multiplier 1.015.
  EXPECT_NEAR(Config().cfGameSettings.random_enemy_targeting, before + 0.01f * 1.015f, 1e-4f);
  EXPECT_EQ(button->holdingDir, 1);
}

TEST_F(SettingsWindowTest, InversionRowsAreLockedByTheChallengeWithTheMenuOrStageText) {
  testsupport::SetLocalizationEntry("Other", "TROLL_INVERTED_CONTROLS", "stage text");
  testsupport::SetLocalizationEntry("Other", "TROLL_INVERTED_CONTROLS_2", "menu text");
  // Set before Build, so the rows meet the lock when they first start.
  ChallengeModifierInvertedControls::disableInvertedControlsOptions = true;
  Settings* s = Build();
  ShowPage(*Row(*s, "inverted_vertical_axis"));
  for (const char* key : {"inverted_horizontal_axis", "inverted_vertical_axis"}) {
    BetterSetting* row = Row(*s, key);
    EXPECT_TRUE(row->IsDisabled()) << key;
    // No stage is running here, which selects the entry ending in _2.
    EXPECT_EQ(row->t_disabledText->text(), "menu text");
  }
  EXPECT_FALSE(Row(*s, "fps_limit")->IsDisabled());
  ChallengeModifierInvertedControls::disableInvertedControlsOptions = false;
  Row(*s, "inverted_vertical_axis")->GetComponent<InvertedSettingTroll>()->Refresh();
  EXPECT_FALSE(Row(*s, "inverted_vertical_axis")->IsDisabled());
}

// In a stage the first row to lock starts the stage text's cooldown; the other row locks as well,
// and a refresh within the cooldown leaves a locked row as it is.
TEST_F(SettingsWindowTest, InAStageBothInversionRowsLockWithTheStageText) {
  testsupport::SetLocalizationEntry("Other", "TROLL_INVERTED_CONTROLS", "stage text");
  testsupport::SetLocalizationEntry("Other", "TROLL_INVERTED_CONTROLS_2", "menu text");
  // TearDown does not restore this hook, so the test keeps the old one and puts it back at the
  // end.
  const auto savedHasStage = RunState::hasStage;
  RunState::hasStage = [] { return true; };
  ChallengeModifierInvertedControls::disableInvertedControlsOptions = true;
  Settings* s = Build();
  ShowPage(*Row(*s, "inverted_vertical_axis"));
  for (const char* key : {"inverted_horizontal_axis", "inverted_vertical_axis"}) {
    BetterSetting* row = Row(*s, key);
    EXPECT_TRUE(row->IsDisabled()) << key;
    EXPECT_EQ(row->t_disabledText->text(), "stage text") << key;
  }
  // Two rows locked, yet the stage went up by one: the second row locked within the cooldown that
  // the first had started.
  EXPECT_EQ(InvertedSettingTroll::trollStage, 1);
  BetterSetting* row = Row(*s, "inverted_vertical_axis");
  // A made-up text that a rewrite would replace, so finding it again proves that Refresh left the
  // row alone.
  row->t_disabledText->SetText("kept");
  row->GetComponent<InvertedSettingTroll>()->Refresh();
  EXPECT_EQ(row->t_disabledText->text(), "kept") << "within the cooldown";
  RunState::hasStage = savedHasStage;
}

TEST_F(SettingsWindowTest, ResetAllAsksFirstThenRestoresEveryDefault) {
  AlwaysUi root;
  AlwaysUi::Build(root, false);
  Settings* s = Build();
  applier->BetterUpdateCfSettings("fov", 120.0f, Config().cfVideoSettings);
  applier->BetterUpdateCfSettings("master_volume", 0.2f, Config().cfAudioSettings);
  Row(*s, "fov")->UpdateValue();
  // This opens the prompt; the reset itself waits for Accept.
  s->TryResetSaveFile();
  std::vector<DWindowPrompt*> prompts = engine::FindObjectsOfType<DWindowPrompt>();
  ASSERT_EQ(prompts.size(), 1u);
  // No texts in the tables: the English fallbacks.
  EXPECT_EQ(prompts[0]->t_header->text(), "Warning");
  EXPECT_EQ(prompts[0]->t_content->text(), "Are you sure you want to reset all of your settings?");
  prompts[0]->Accept();
  const ConfigSaveFile defaults;
  // Config() follows the save's pointer at each call, so after Accept it gives the model that the
  // reset put in place.
  EXPECT_EQ(Config().cfVideoSettings.fov, defaults.cfVideoSettings.fov);
  EXPECT_EQ(Config().cfAudioSettings.master_volume, defaults.cfAudioSettings.master_volume);
  EXPECT_EQ(Row<SliderSetting>(*s, "fov")->valueText->text(), "85");
  EXPECT_EQ(Row(*s, "fov")->cfSettings, &Config().cfVideoSettings);  // rebound to the new model
}

TEST_F(SettingsWindowTest, ResetControlsRestoresTheBindingsAndTheTwoControlSwitches) {
  Settings* s = Build();
  int resets = 0;
  SettingsBindings::reset = [&] { ++resets; };
  Config().cfControlSettings.swap_menu_ab = 1;
  Config().cfControlSettings.touch_controls = 1;
  s->ResetControls();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(Config().cfControlSettings.swap_menu_ab, 0);
  EXPECT_EQ(Config().cfControlSettings.touch_controls, 0);
  // Without settings only the bindings are restored.
  SaveManager::Instance = nullptr;
  s->ResetControls();
  EXPECT_EQ(resets, 2);
  SaveManager::Instance = &saves.saves;
}

TEST_F(SettingsWindowTest, DropdownShowsTheScreenSizeForTheDefaultResolution) {
  Settings* s = Build();
  BetterDropdownSetting* row = Row<BetterDropdownSetting>(*s, "resolution");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title->text(), "1920x1080");
  // A step either way opens the resolution list.
  engine::GameObject* list = engine::GameObject::Create("ResolutionList");
  list->SetActive(false);
  s->resolutionWindow = list;
  row->ControllerInputDir(-1, 1);
  EXPECT_TRUE(list->activeSelf());
}

}  // namespace

// ---- Binding capture ----------------------------------------------------------------------------
// The control rows with a scripted pad and a bindings store of our own that records what it is told.
class BindingCaptureTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    engine::Input::Reset();
    auto src = std::make_unique<engine::ScriptedInput>();
    // Input takes ownership of the source; this plain pointer is kept to script it and is good
    // until Input::Reset.
    pad = src.get();
    engine::Input::SetSource(std::move(src));
    engine::Input::InstallLoopHook();
    auto axes = engine::LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
    ASSERT_TRUE(axes);
    engine::Input::SetAxes(std::move(*axes));
    pad->AddController(1, "Test Pad");
    SettingsBindings::isListening = [this] { return listening; };
    SettingsBindings::setListening = [this](bool on) { listening = on; };
    SettingsBindings::set = [this](std::string_view action, int button) {
      bound.push_back({std::string(action), button});
      return true;
    };
    // Searches from the newest record back, so the latest binding of an action wins; one that was
    // not bound shows its own name.
    SettingsBindings::displayForAction = [this](std::string_view action) {
      for (auto it = bound.rbegin(); it != bound.rend(); ++it)
        if (it->first == action) return "Button " + std::to_string(it->second);
      return std::string(action);
    };
    SettingsBindings::fixedText = [] { return std::string("Fixed"); };
    SettingsBindings::pressButtonText = [] { return std::string("Press a button"); };
  }
  void TearDown() override {
    SettingsBindings::isListening = nullptr;
    SettingsBindings::setListening = nullptr;
    SettingsBindings::set = nullptr;
    SettingsBindings::displayForAction = nullptr;
    SettingsBindings::fixedText = nullptr;
    SettingsBindings::pressButtonText = nullptr;
    // Drops the scripted source, after which pad must not be used.
    engine::Input::Reset();
    SettingsWindowTest::TearDown();
  }
  void Button(engine::PadButton b, bool pressed) { pad->PadButton(1, b, pressed); }
  // Press and release arrive with no frame between them, so the capture has to notice a button
  // that is already up again when the frame runs.
  void Tap(engine::PadButton b) {
    Button(b, true);
    Button(b, false);
  }
  // Starts capturing on the jump row, as its click does.
  InputSetting* StartOnJump(Settings& s) {
    InputSetting* row = Row<InputSetting>(s, "controller_jump");
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    ShowPage(*row);
    row->GetComponent<engine::Button>()->Press();
    Engine::RunFrames(1);
    return row;
  }
  // Turns seconds into frames at 60 per second; the 0.5 rounds to the nearest, so 0.2 s gives 12
  // frames even if the float product falls just short.
  void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60 + 0.5f)); }

  engine::ScriptedInput* pad = nullptr;
  bool listening = false;
  std::vector<std::pair<std::string, int>> bound;
};

TEST_F(BindingCaptureTest, KeyboardRowsAreFixedAndNeverListen) {
  Settings* s = Build();
  InputSetting* row = Row<InputSetting>(*s, "keyboard_move_forward");
  ASSERT_NE(row, nullptr);
  ShowPage(*row);
  EXPECT_EQ(row->keyLabel->text(), "Fixed");
  // The click is sent all the same: a fixed row must ignore it, so neither the shared flag nor the
  // row's own may go up.
  row->GetComponent<engine::Button>()->Press();
  Engine::RunFrames(1);
  EXPECT_FALSE(listening);
  EXPECT_FALSE(row->nativeListening);
}

TEST_F(BindingCaptureTest, APressAfterTheFirstPartSecondIsTakenOnceReleasedAndRedrawsTheRow) {
  Settings* s = Build();
  InputSetting* row = StartOnJump(*s);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(listening);
  EXPECT_EQ(row->keyLabel->text(), "Press a button");
  engine::EventSystem* es = engine::EventSystem::current();
  EXPECT_FALSE(es->sendNavigationEvents) << "the menu does not move while capturing";
  // Other rows take no held steps meanwhile.
  SliderSetting* fov = Row<SliderSetting>(*s, "fov");
  const float fovBefore = Config().cfVideoSettings.fov;
  // Hover and a held axis would normally step this row; the unchanged value below shows that a
  // capture blocks it.
  fov->GetComponent<MyButtonSetting>()->StartHover();
  axis = 1;
  Tap(engine::PadButton::X);  // too early: ignored
  Seconds(0.5f);
  EXPECT_TRUE(bound.empty());
  EXPECT_EQ(Config().cfVideoSettings.fov, fovBefore);
  axis = 0;
  Button(engine::PadButton::Y, true);
  Seconds(0.2f);
  // One record although Y was down for 12 frames: the binding is taken at the press, and the hold
  // does not repeat it.
  EXPECT_EQ(bound, (std::vector<std::pair<std::string, int>>{{"Jump", 3}}));
  EXPECT_TRUE(listening) << "held: the capture waits for the release";
  Button(engine::PadButton::Y, false);
  Seconds(0.1f);
  EXPECT_FALSE(listening);
  EXPECT_TRUE(es->sendNavigationEvents);
  EXPECT_EQ(row->keyLabel->text(), "Button 3");
}

TEST_F(BindingCaptureTest, TwoButtonsInOneFrameGiveTheLowerAndEscapeOrTenSecondsLeaveItUnchanged) {
  Settings* s = Build();
  StartOnJump(*s);
  Seconds(0.5f);
  // Both taps fall into the same frame. The bumper comes first, so getting B shows that the lower
  // number decides and not the order.
  Tap(engine::PadButton::RightBumper);
  Tap(engine::PadButton::B);
  Seconds(0.2f);
  EXPECT_EQ(bound, (std::vector<std::pair<std::string, int>>{{"Jump", 1}}));
  EXPECT_FALSE(listening);

  InputSetting* row = StartOnJump(*s);
  Seconds(0.5f);
  // Escape ends the capture without a new record, and the label falls back to the binding made
  // before.
  pad->Tap(engine::KeyCode::Escape);
  Seconds(0.1f);
  EXPECT_FALSE(listening);
  EXPECT_EQ(bound.size(), 1u);
  EXPECT_EQ(row->keyLabel->text(), "Button 1");

  StartOnJump(*s);
  // 9.8 s is still inside the limit of ten seconds; 0.4 s more passes it.
  Seconds(9.8f);
  EXPECT_TRUE(listening);
  Seconds(0.4f);
  EXPECT_FALSE(listening);
  EXPECT_EQ(bound.size(), 1u);
  EXPECT_EQ(row->keyLabel->text(), "Button 1");
}

TEST_F(BindingCaptureTest, ATriggerHeldAtTheStartCountsOnlyAfterItWasLetGo) {
  struct Case {
    engine::PadAxis trigger;
    int button;
  };
  // Both cases run the same steps in one window: bound is emptied, and the window from the first
  // case is used again through Settings::Instance.
  for (const Case& c : {Case{engine::PadAxis::LeftTrigger, 6}, Case{engine::PadAxis::RightTrigger, 7}}) {
    SCOPED_TRACE(c.button);
    bound.clear();
    Settings* s = Settings::Instance.get() ? Settings::Instance.get() : Build();
    // Pressed, and seen by one frame, before the capture begins, so it must not be taken for the
    // player's answer.
    pad->PadAxis(1, c.trigger, 0.9f);
    Engine::RunFrames(1);
    StartOnJump(*s);
    Seconds(0.6f);
    EXPECT_TRUE(bound.empty()) << "held since before the capture";
    pad->PadAxis(1, c.trigger, 0.1f);
    Seconds(0.1f);
    pad->PadAxis(1, c.trigger, 0.3f);  // below the press line
    Seconds(0.1f);
    EXPECT_TRUE(bound.empty());
    // Taken now that the trigger has been down at 0.1: by these checks the press line lies between
    // 0.3 and 0.7.
    pad->PadAxis(1, c.trigger, 0.7f);
    Seconds(0.1f);
    EXPECT_EQ(bound, (std::vector<std::pair<std::string, int>>{{"Jump", c.button}}));
    EXPECT_TRUE(listening) << "still pressed";
    pad->PadAxis(1, c.trigger, 0.0f);
    Seconds(0.1f);
    EXPECT_FALSE(listening);
  }
}

// ---- The shipped texts --------------------------------------------------------------------------
// The window with the game's own tables: no label of any row, header, tab or button reads as a
// missing text, in English or in Spanish.
class SettingsTextsTest : public SettingsWindowTest {
 protected:
  // The base class installs tables in memory; they are replaced here with the shipped files,
  // before the window is built.
  void SetUp() override {
    SettingsWindowTest::SetUp();
    engine::Localization::SetSource(std::make_unique<engine::FileTableSource>(
        std::string(QUILLRUN_SOURCE_DIR) + "/content/localization"));
    engine::Localization::Initialize();
    Engine::RunFrames(3);
  }
};

TEST_F(SettingsTextsTest, NoRowShowsAMissingTextInEitherLocale) {
  Settings* s = Build();
  Config().cfGameSettings.show_advanced_settings = 1;
  for (const char* code : {"en", "es"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(engine::Localization::SetSelectedLocale(code));
    Engine::RunFrames(3);
    for (auto& h : s->settings) {
      BetterSetting* row = h.get();
      ASSERT_NE(row, nullptr);
      // Makes the row write its texts again in the locale just chosen, hidden rows included.
      row->UpdateValue();
      for (engine::Label* l : row->GetComponentsInChildren<engine::Label>(true)) {
        EXPECT_EQ(l->text().find("Missing localization"), std::string::npos)
            << row->_settingName << ": " << l->text();
        EXPECT_FALSE(l->text().empty() && l == row->settingName.get()) << row->_settingName << " has no name";
      }
    }
    int labels = 0;
    for (engine::Label* l : s->GetComponentsInChildren<engine::Label>(true)) {
      ++labels;
      EXPECT_EQ(l->text().find("Missing localization"), std::string::npos)
          << l->gameObject().name() << ": " << l->text();
    }
    // Guards against passing on nothing: a window without labels would satisfy the loop above.
    EXPECT_GT(labels, 200);
  }
}
