// The settings window in the program's own window (offscreen GL), from a plain launch by the real
// boot: the master volume dragged to half, a held right on the field of view, jump rebound to X on a
// pad, Spanish chosen in the language window, Escape; the settings file and the bindings store keep
// them, a relaunch starts with them, and the two resets bring the defaults back. A run started from
// the menu plays with the stored choices and its pause holds the same window. The pages and the
// language window are checked by pixels. Each launch plays its steps at their own pace (the tab
// row's cooldown, the held repeat, the capture's first part-second, the stage's start).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/util/my_random.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/json/json.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "player/player_movement.h"
#include "progression/challenge_modifiers.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/gl_guard.h"
#include "support/menu_window_fixture.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/settings/language_window.h"
#include "ui/menus/settings/settings_rows.h"
#include "ui/menus/settings/settings_window.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

using testsupport::CountPixels;
using testsupport::Rgb;

bool Light(Rgb c) {
  return c.r > 200 && c.g > 200 && c.b > 200;
}
// The window's accent (headers, the chosen tab, the chosen language's mark).
bool Accent(Rgb c) {
  return c.r > 200 && c.g > 130 && c.g < 210 && c.b < 110;
}

class SettingsWindowRunTest : public testsupport::MenuWindowFixture {
 protected:
  SettingsWindowRunTest() { withController = true; }

  void Tap(engine::KeyCode key) {
    device->Press(key);
    Frames(1);
    device->Release(key);
    Frames(4);
  }

  // Opens the settings from the main menu and shows one of its tabs.
  Settings* OpenSettings() {
    Click(GameObject::Find("BtnSettings"));
    Frames(40);  // the tab row's cooldown after it chose its first tab
    return Settings::Instance.get();
  }
  void ShowTab(const char* tab) {
    Frames(15);  // the tab row takes one press per 0.2 s
    Click(GameObject::Find(std::string("Tab") + tab));
    Frames(3);
  }
  // Selects a row or button first, as the pad reaches it, so its page scrolls it into view; then
  // clicks it.
  void ScrollToAndClick(GameObject* go) {
    ASSERT_NE(go, nullptr);
    engine::EventSystem::current()->SetSelectedGameObject(go);
    Frames(10);
    Click(go);
  }

  template <class T = BetterSetting>
  static T* Row(Settings& s, std::string_view key) {
    for (auto& h : s.settings)
      if (h && h->_settingName == key) return dynamic_cast<T*>(h.get());
    return nullptr;
  }

  // The pad button jump answers (its binding, else its first default).
  static int JumpButton() {
    for (int b = 0; b <= AndroidControllerBindings::kMaxButton; ++b)
      if (AndroidControllerBindings::UsesButton("Jump", b)) return b;
    return -1;
  }

  static float MasterDb() {
    float v = 1234;
    engine::AudioSystem::mixer()->GetFloat("MasterVolume", v);
    return v;
  }

  // The settings file as the program wrote it.
  ConfigSaveFile ReadConfig() {
    ConfigSaveFile config;
    std::ifstream in(SaveManager::GetConfigPath());
    std::stringstream text;
    text << in.rdbuf();
    auto json = engine::json::Parse(text.str());
    EXPECT_TRUE(json) << "config.json does not parse";
    if (json) {
      EXPECT_TRUE(config.ReadJson(*json, "config"));
    }
    return config;
  }

  // A save that has won the Desert's first two tiers, so the second tier's challenges can be
  // chosen.
  void PrepareSave() {
    ProgressionSaveFile progression;
    progression.achievements.Add("a_desert");
    progression.menuMeta.GetMapProgress(EMap::Desert).CompleteTier(0);
    progression.menuMeta.GetMapProgress(EMap::Desert).CompleteTier(1);
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
    ASSERT_TRUE(encrypted.ok());
    const fs::path path = SaveManager::GetProgressionPath();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  }

  // From the open menu with the mouse: play, the stored character, the Desert's second tier with
  // the challenge `challenge`, start; until the stage plays.
  void StartChallengeRun(const std::string& challenge) {
    Click(&menu->btnPlay->gameObject());
    CharacterMenu* window = menu->tabCharacters->GetComponent<CharacterMenu>();
    ASSERT_NE(window, nullptr);
    Click(&window->b_confirm->gameObject());
    ASSERT_TRUE(menu->tabMaps->activeSelf());
    MapSelectionUi* maps = menu->mapSelectionUi.get();
    SelectionGroupToggleSingleButton* desert = nullptr;
    for (MapEntry* e : engine::FindObjectsOfType<MapEntry>())
      if (e->mapData() && e->mapData()->eMap == EMap::Desert) desert = e->buttonScript.get();
    ASSERT_NE(desert, nullptr);
    Click(&desert->gameObject());
    ASSERT_GE(maps->mapStatsWindow->tierButtons.size(), 2u);
    Click(&maps->mapStatsWindow->tierButtons[1]->gameObject());
    ASSERT_EQ(maps->runConfig->mapTierIndex, 1);
    Click(&maps->mapStatsWindow->btnChallenges->gameObject());
    ChallengesUi* challenges = maps->challengesUi.get();
    ASSERT_TRUE(challenges && challenges->gameObject().activeInHierarchy());
    GameObject* button = nullptr;
    for (const auto& b : challenges->challengeButtons)
      if (b && b->gameObject().activeSelf() && b->challengeData() && b->challengeData()->name == challenge)
        button = &b->gameObject();
    Click(button);
    ASSERT_TRUE(maps->runConfig->challenge);
    ASSERT_EQ(maps->runConfig->challenge->name, challenge);
    Click(&challenges->transform().Find("Back")->gameObject());
    Click(&maps->btnConfirm->gameObject());
    for (int i = 0; i < 60 * 30 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      Frames(1);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying)
        << "the stage did not start playing";
    ASSERT_TRUE(MapController::runConfig && MapController::runConfig->challenge);
    ASSERT_EQ(MapController::runConfig->challenge->name, challenge);
    Frames(10);
  }

  void WriteConfig(const ConfigSaveFile& config) {
    std::ofstream(SaveManager::GetConfigPath(), std::ios::trunc) << engine::json::WriteSave(config.ToJson());
  }

  // Jumps seen while the pad's button is pressed and let go, until the player stands again.
  int JumpsOn(engine::PadButton button) {
    int jumps = 0;
    const auto token = PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { ++jumps; });
    device->PadButton(0, button, true);
    Frames(3);
    device->PadButton(0, button, false);
    Frames(3);
    const PlayerMovement* movement = engine::FindObjectOfType<PlayerMovement>();
    for (int i = 0; i < 90 && movement && !movement->grounded; ++i) Frames(1);
    Frames(2);
    PlayerMovement::A_Jumped.RemoveToken(token);
    return jumps;
  }
};

TEST_F(SettingsWindowRunTest, ChoicesMadeInTheWindowAreAppliedKeptAcrossARelaunchAndReset) {
  Launch();
  if (HasFatalFailure()) return;
  const ConfigSaveFile defaults;
  Settings* s = OpenSettings();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(menu->settings->activeSelf());

  // The first page: headers in the accent colour, and each choice row's markers under its value.
  auto page = Shot("settings_game_page.png");
  ASSERT_TRUE(page);
  int headers = 0;
  const engine::Rect view = ScreenRectOf(s->gameContent->parent()->gameObject());
  for (SettingsHeaderMonoObject* h : engine::FindObjectsOfType<SettingsHeaderMonoObject>())
    if (h->gameObject().activeInHierarchy() && h->transform().IsChildOf(*s->gameContent) &&
        view.Contains(ScreenRectOf(h->gameObject()).center())) {
      ++headers;
      EXPECT_GT(CountPixels(*page, ScreenRectOf(h->gameObject()), Accent), 40) << h->header;
    }
  EXPECT_GT(headers, 0);
  // "On", the second of two options: the right marker is the filled one.
  EnumSetting* choice = Row<EnumSetting>(*s, "camera_shake");
  ASSERT_NE(choice, nullptr);
  ASSERT_EQ(choice->GetValue(), 1);
  const engine::Rect value = ScreenRectOf(choice->valueText->gameObject());
  const engine::Rect left{value.x, value.y, value.width / 2, value.height * 0.4f};
  const engine::Rect right{value.x + value.width / 2, value.y, value.width / 2, value.height * 0.4f};
  const int filled = CountPixels(*page, right, Light), hollow = CountPixels(*page, left, Light);
  EXPECT_GT(filled, 6) << "the chosen option's marker";
  EXPECT_GT(hollow, 0) << "the other option's ring";
  EXPECT_GT(filled, hollow + 4) << "filled against hollow";

  // Master volume: the slider dragged from its left end to its middle.
  ShowTab("AUDIO");
  SliderSetting* master = Row<SliderSetting>(*s, "master_volume");
  ASSERT_NE(master, nullptr);
  const engine::Rect track = ScreenRectOf(master->slider->gameObject());
  device->MoveMouse({track.x + 2, track.center().y});
  Frames(2);
  device->MouseButton(0, true);
  Frames(1);
  device->MoveMouse({track.x + track.width * 0.3f, track.center().y});
  Frames(1);
  device->MoveMouse(track.center());
  Frames(1);
  device->MouseButton(0, false);
  Frames(3);
  EXPECT_NEAR(SaveManager::Instance->config->cfAudioSettings.master_volume, 0.5f, 0.01f);
  EXPECT_NEAR(MasterDb(), -6.02f, 0.2f);
  EXPECT_EQ(master->valueText->text(), "0.50");

  // The field of view: right held over its row.
  ShowTab("VIDEO");
  SliderSetting* fov = Row<SliderSetting>(*s, "fov");
  ASSERT_NE(fov, nullptr);
  // A press on the row's name selects it, as the pad's hover does.
  const engine::Rect fovRow = ScreenRectOf(fov->gameObject());
  device->MoveMouse({fovRow.x + 60, fovRow.center().y});
  Frames(2);
  device->MouseButton(0, true);
  Frames(1);
  device->MouseButton(0, false);
  Frames(20);
  ASSERT_TRUE(fov->GetComponent<MyButtonSetting>()->isHovering);
  device->Press(engine::KeyCode::RightArrow);
  Frames(60);
  device->Release(engine::KeyCode::RightArrow);
  Frames(3);
  const float chosenFov = SaveManager::Instance->config->cfVideoSettings.fov;
  EXPECT_GT(chosenFov, defaults.cfVideoSettings.fov + 3) << "a held right steps again and again";

  // Jump on X: the jump row captures the pad's next button.
  ShowTab("CONTROLS");
  InputSetting* jump = Row<InputSetting>(*s, "controller_jump");
  ASSERT_NE(jump, nullptr);
  ASSERT_EQ(JumpButton(), static_cast<int>(engine::PadButton::A));
  ScrollToAndClick(&jump->gameObject());
  ASSERT_TRUE(jump->nativeListening);
  Frames(30);
  device->PadButton(0, engine::PadButton::X, true);
  Frames(3);
  device->PadButton(0, engine::PadButton::X, false);
  Frames(4);
  EXPECT_FALSE(jump->nativeListening);
  EXPECT_EQ(JumpButton(), static_cast<int>(engine::PadButton::X));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string(AndroidControllerBindings::Prefix) + "Jump", -1),
            static_cast<int>(engine::PadButton::X))
      << "in the preference store at once";

  // Spanish, from the language row's window.
  ShowTab("GAME");
  BetterDropdownSetting* language = Row<BetterDropdownSetting>(*s, "language");
  ASSERT_NE(language, nullptr);
  engine::Label* gameTab = GameObject::Find("TabGAME")->GetComponentInChildren<engine::Label>(true);
  const std::string englishTab = gameTab->text();
  Click(&language->resButton->gameObject());
  LanguageWindow* languages = AlwaysUi::Instance->languageWindow->GetComponent<LanguageWindow>();
  ASSERT_TRUE(languages->gameObject().activeInHierarchy());
  ASSERT_GE(languages->buttons.size(), 2u);
  Click(&languages->buttons[1]->gameObject());
  Frames(3);
  ASSERT_EQ(engine::Localization::SelectedLocale()->code, "es");
  EXPECT_NE(gameTab->text(), englishTab) << "the tabs are Spanish at once";
  EXPECT_EQ(gameTab->text(), LocalizationUtility::GetLocalizedString("SettingsHeaders", "TAB_GAME"));
  EXPECT_EQ(language->title->text(), "Español") << "the language row re-reads";
  // The character window, built before the choice and not shown since, is Spanish as well.
  CharacterMenu* characters = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_NE(characters, nullptr);
  EXPECT_EQ(characters->b_confirm->GetComponentInChildren<engine::Label>(true)->text(), "Confirmar");
  EXPECT_EQ(characters->b_back->GetComponentInChildren<engine::Label>(true)->text(), "Atrás");

  // The window again: the chosen language is marked; Escape closes only the language window.
  if (!languages->gameObject().activeSelf()) Click(&language->resButton->gameObject());
  Frames(3);
  auto languageShot = Shot("language_window.png");
  ASSERT_TRUE(languageShot);
  EXPECT_GT(CountPixels(*languageShot, ScreenRectOf(languages->buttons[1]->gameObject()), Accent), 40)
      << "the chosen language's mark";
  EXPECT_LT(CountPixels(*languageShot, ScreenRectOf(languages->buttons[0]->gameObject()), Accent), 5);
  Tap(engine::KeyCode::Escape);
  EXPECT_FALSE(languages->gameObject().activeSelf());
  EXPECT_TRUE(menu->settings->activeSelf());

  // Escape leaves the settings, which saves the file.
  Tap(engine::KeyCode::Escape);
  Frames(5);
  EXPECT_FALSE(menu->settings->activeSelf());
  {
    const ConfigSaveFile saved = ReadConfig();
    EXPECT_NEAR(saved.cfAudioSettings.master_volume, 0.5f, 0.01f);
    EXPECT_EQ(saved.cfVideoSettings.fov, chosenFov);
    EXPECT_EQ(saved.cfGameSettings.language, 1);
    EXPECT_TRUE(saved.hasSelectedLanguage);
  }

  // A relaunch starts in Spanish with the same settings and binding.
  Quit();
  Launch();
  if (HasFatalFailure()) return;
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "es");
  EXPECT_EQ(SaveManager::Instance->config->cfVideoSettings.fov, chosenFov);
  EXPECT_NEAR(MasterDb(), -6.02f, 0.2f);
  EXPECT_EQ(JumpButton(), static_cast<int>(engine::PadButton::X));

  // Reset all (through its prompt) and reset controls bring the defaults back.
  s = OpenSettings();
  ASSERT_NE(s, nullptr);
  ShowTab("OTHER");
  ScrollToAndClick(s->btn_resetSettings.get());
  std::vector<DWindowPrompt*> prompts = engine::FindObjectsOfType<DWindowPrompt>();
  ASSERT_EQ(prompts.size(), 1u);
  prompts[0]->Accept();
  Frames(3);
  EXPECT_EQ(SaveManager::Instance->config->cfVideoSettings.fov, defaults.cfVideoSettings.fov);
  EXPECT_EQ(SaveManager::Instance->config->cfAudioSettings.master_volume,
            defaults.cfAudioSettings.master_volume);
  EXPECT_NEAR(MasterDb(), CurrentSettings::SliderToDb(defaults.cfAudioSettings.master_volume), 0.01f);
  EXPECT_EQ(Row<SliderSetting>(*s, "fov")->valueText->text(), "85");
  ShowTab("CONTROLS");
  ScrollToAndClick(s->b_resetControls.get());
  EXPECT_EQ(JumpButton(), static_cast<int>(engine::PadButton::A));
  EXPECT_EQ(Row<InputSetting>(*s, "controller_jump")->keyLabel->text(),
            AndroidControllerBindings::DisplayForAction("Jump"));
}

// A run started from the menu with the chosen settings, an inverted-controls challenge on: the
// camera has the field of view, X jumps and A does not, and the pause's settings page is the same
// window with a row per field, its inversion rows locked with the stage's teasing text.
TEST_F(SettingsWindowRunTest, ARunStartedWithTheChoicesHasTheirFovJumpButtonAndTheSameSettingsPage) {
  {
    ConfigSaveFile config = ReadConfig();
    config.cfVideoSettings.fov = 100;
    WriteConfig(config);
  }
  PrepareSave();
  // One stage every time.
  constexpr uint32_t kSeed = 20261229;
  engine::Random::InitState(kSeed);
  MyRandom::random = std::make_unique<engine::SystemRandom>(static_cast<int>(kSeed));
  Launch();
  if (HasFatalFailure()) return;
  StartChallengeRun("a_desertMirror");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ChallengeModifierInvertedControls::disableInvertedControlsOptions);
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_EQ(engine::Camera::main()->fieldOfView, 100);
  EXPECT_GE(JumpsOn(engine::PadButton::A), 1) << "A jumps by default";
  ASSERT_TRUE(AndroidControllerBindings::Set("Jump", static_cast<int>(engine::PadButton::X)));
  EXPECT_EQ(JumpsOn(engine::PadButton::A), 0) << "A no longer jumps";
  EXPECT_GE(JumpsOn(engine::PadButton::X), 1) << "X jumps";

  // The pause's settings page.
  Tap(engine::KeyCode::Escape);
  PauseUi* pause = UiManager::Instance ? UiManager::Instance->pause.get() : nullptr;
  ASSERT_TRUE(pause && pause->IsPaused());
  engine::Transform* settingsButton = pause->main->transform().Find("PauseSettings");
  ASSERT_NE(settingsButton, nullptr);
  Click(&settingsButton->gameObject());
  Frames(40);
  ASSERT_TRUE(pause->options->activeInHierarchy());
  Settings* s = Settings::Instance.get();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->transform().IsChildOf(pause->options->transform())) << "the pause page holds the window";
  // Every field has its row; the controller field is the line naming the connected pad.
  std::vector<std::string> fields, rows;
  for (CFSettings* section : SaveManager::Instance->config->Sections())
    for (const SettingFieldInfo& f : section->Fields())
      if (f.name != "controller") fields.push_back(std::string(f.name));
  for (auto& h : s->settings) rows.push_back(h ? h->_settingName : std::string("<gone>"));
  std::sort(fields.begin(), fields.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, fields) << "a row per field, as in the main menu";
  bool controllerLine = false;
  for (SettingsCurrentController* c : engine::FindObjectsOfType<SettingsCurrentController>(true))
    controllerLine |= c->transform().IsChildOf(s->transform());
  EXPECT_TRUE(controllerLine);

  ShowTab("CONTROLS");
  BetterSetting* inverted = Row(*s, "inverted_vertical_axis");
  BetterSetting* open = Row(*s, "sensitivity");
  ASSERT_TRUE(inverted && open);
  EXPECT_TRUE(inverted->IsDisabled());
  EXPECT_FALSE(open->IsDisabled());
  EXPECT_EQ(inverted->t_disabledText->text(),
            LocalizationUtility::GetLocalizedString("Other", "TROLL_INVERTED_CONTROLS"));
  engine::EventSystem::current()->SetSelectedGameObject(&inverted->gameObject());
  Frames(10);
  auto shot = Shot("pause_settings_inverted.png");
  ASSERT_TRUE(shot);
  auto darkShare = [&](const BetterSetting& row) {
    const engine::Rect r = ScreenRectOf(row.gameObject());
    const int dark = CountPixels(*shot, r, [](Rgb c) { return c.r + c.g + c.b < 90; });
    return static_cast<float>(dark) / (r.width * r.height);
  };
  EXPECT_GT(darkShare(*inverted), 0.6f) << "the disabled overlay covers the locked row";
  EXPECT_LT(darkShare(*open), 0.6f) << "an open row has none";
  auto* lockedChoice = dynamic_cast<EnumSetting*>(inverted);
  ASSERT_NE(lockedChoice, nullptr);
  for (engine::Button* arrow : {lockedChoice->leftButton.get(), lockedChoice->rightButton.get()}) {
    const engine::Rect r = ScreenRectOf(arrow->gameObject());
    const int dark = CountPixels(*shot, r, [](Rgb c) { return c.r + c.g + c.b < 90; });
    EXPECT_GT(dark, r.width * r.height * 0.6f) << "the arrows are under the overlay";
  }
}

}  // namespace
