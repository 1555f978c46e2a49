// The language window, headless: a button per locale with a code, linked up and down, the stored
// choice preselected and focused, surplus buttons hidden; a choice switches the locale, and the
// main menu's label and the settings' language row follow it.
#include "ui/menus/settings/language_window.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/localization/localization.h"
#include "engine/render/render.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/settings/settings_window.h"

namespace {

using engine::Engine;

// Opens the language window on made-up locale lists and checks its buttons, the focus, the saved
// choice and the parts of the menu that follow it. Offer installs the list, with English at index
// 0 and the given codes after it; Root builds the persistent root; Open and Close switch the
// window, which reads the list and the saved language again when it is reopened. The tests make
// the calls in that order. The saved language is an index into the locale list, not a button
// position, and the two differ once a locale has no button.
class LanguageWindowTest : public testsupport::EngineTest {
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
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  void TearDown() override {
    // Instance is static, while the root it was built from is a member of this fixture.
    AlwaysUi::Instance = nullptr;
    ButtonManager::Reset();
    WindowManager::Reset();
    // Listeners added by a test capture its local variables, so they must not be left in this
    // static event.
    CurrentSettings::A_SettingUpdated.Clear();
    EngineTest::TearDown();
    testsupport::ClearLocalization();
    engine::RenderSystem::Shutdown();
    engine::QualitySettings::Reset();
  }

  // The locales offered: English, then `codes` ("" for a locale without a code).
  void Offer(const std::vector<std::string>& codes) {
    auto source = std::make_unique<engine::MemoryTableSource>();
    // codes[i] becomes locale i + 1: with es, fr, de, index 3 is German.
    for (const std::string& c : codes) source->locales.push_back({c, "", c.empty() ? "Nameless" : c});
    engine::Localization::SetSource(std::move(source));
    // Comes after SetSource, so that the locales on offer are those of the source just installed.
    engine::Localization::Initialize();
  }
  // The persistent root with its applier and language window.
  LanguageWindow* Root() {
    AlwaysUi::Build(root, false);
    Engine::RunFrames(1);
    return AlwaysUi::Instance->languageWindow->GetComponent<LanguageWindow>();
  }
  void Open() {
    AlwaysUi::Instance->OpenLanguageWindow();
    Engine::RunFrames(2);
  }
  void Close(LanguageWindow& w) {
    w.gameObject().SetActive(false);
    Engine::RunFrames(1);
  }
  static std::vector<int> Shown(const LanguageWindow& w) {
    // The result holds button positions; localeIndices turns them into locale indices.
    std::vector<int> out;
    for (size_t i = 0; i < w.buttons.size(); ++i)
      if (w.buttons[i] && w.buttons[i]->gameObject().activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  static std::string LabelOf(const SelectionGroupToggleSingleButton& b) {
    const engine::Label* l = b.GetComponentInChildren<engine::Label>(true);
    return l ? l->text() : std::string("<no label>");
  }
  ConfigSaveFile& Config() { return *saves.saves.config; }

  testsupport::TestSaves saves;
  AlwaysUi root;
};

TEST_F(LanguageWindowTest, SeventeenLocalesGetSeventeenButtonsLinkedOnlyUpAndDownInTurn) {
  std::vector<std::string> codes;
  for (const char* c : {"es", "fr", "de", "it", "pt-BR", "ru", "pl", "tr", "ja", "ko", "zh-Hans", "zh-Hant",
                        "uk", "nl", "sv", "cs"})
    codes.push_back(c);
  Offer(codes);
  LanguageWindow* w = Root();
  Open();
  ASSERT_EQ(w->buttons.size(), 17u);
  EXPECT_EQ(Shown(*w).size(), 17u);
  const std::vector<engine::Locale>& locales = engine::Localization::AvailableLocales();
  for (size_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    SelectionGroupToggleSingleButton* b = w->buttons[i].get();
    ASSERT_NE(b, nullptr);
    // No locale lacks a code here, so button and locale positions agree.
    EXPECT_EQ(w->localeIndices[i], static_cast<int>(i));
    EXPECT_EQ(LabelOf(*b), LocalizationUtility::GetLanguageName(&locales[i]));
    const engine::Navigation& nav = b->GetButton()->navigation;
    // Explicit navigation follows the given links alone; the first button has none upwards and the
    // last none downwards, so the focus does not wrap round.
    EXPECT_EQ(nav.mode, engine::Navigation::Mode::Explicit);
    EXPECT_EQ(nav.selectOnUp.get(), i > 0 ? w->buttons[i - 1]->GetButton() : nullptr);
    EXPECT_EQ(nav.selectOnDown.get(), i < 16 ? w->buttons[i + 1]->GetButton() : nullptr);
  }
  EXPECT_EQ(LabelOf(*w->buttons[1]), "Español");
}

TEST_F(LanguageWindowTest, AStoredChoicePreselectsAndFocusesItsButtonAndIsAnnouncedUnchanged) {
  Offer({"es", "fr", "de", "it"});
  Config().cfGameSettings.language = 3;
  LanguageWindow* w = Root();
  std::vector<std::pair<std::any, std::any>> announced;
  // Added after Root, so settings announced while the root is built are not counted. The list then
  // shows what opening the window sends.
  CurrentSettings::A_SettingUpdated.AddLambda(
      [&](const std::string& key, const std::any& o, const std::any& n) {
        if (key == "language") announced.push_back({o, n});
      });
  ASSERT_FALSE(Config().hasSelectedLanguage);
  Open();
  ASSERT_EQ(announced.size(), 1u);
  // Old and new value are equal: opening selects the stored language again and announces it
  // although nothing changed.
  EXPECT_EQ(std::any_cast<int32_t>(announced[0].first), 3);
  EXPECT_EQ(std::any_cast<int32_t>(announced[0].second), 3);
  EXPECT_TRUE(Config().hasSelectedLanguage) << "every opening marks a language as chosen";
  EXPECT_EQ(w->selectionGroup->GetSelectedIndex(), 3);
  EXPECT_EQ(w->startBtn.get(), w->buttons[3].get());
  EXPECT_EQ(ButtonManager::GetCurrentButton(), w->buttons[3].get()) << "the fourth language has the focus";
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "de");
}

TEST_F(LanguageWindowTest, ALocaleWithoutACodeGetsNoButtonAndTheOthersKeepTheirPositions) {
  Offer({"es", "", "fr"});
  // A stored index of the nameless locale matches no button: nothing chosen, no start button, and
  // the window focuses its first usable button.
  Config().cfGameSettings.language = 2;
  LanguageWindow* w = Root();
  Open();
  // The locales are en 0, es 1, nameless 2 and fr 3, so the third button stands for locale 3.
  EXPECT_EQ(w->localeIndices, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(Shown(*w), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(w->startBtn.get(), nullptr);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), w->buttons[0].get());
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "en") << "nothing was chosen";

  // French, behind the nameless one, keeps its own index.
  Close(*w);
  // Index 3 is the place of French in the locale list; the check below finds it at button 2.
  Config().cfGameSettings.language = 3;
  Open();
  EXPECT_EQ(w->selectionGroup->GetSelectedIndex(), 2);
  EXPECT_EQ(LabelOf(*w->buttons[2]), LocalizationUtility::GetLanguageName("fr"));
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "fr");
}

TEST_F(LanguageWindowTest, AShorterListLaterHidesTheSurplusButtonsWithoutDestroyingThem) {
  Offer({"es", "fr", "de"});
  LanguageWindow* w = Root();
  Open();
  ASSERT_EQ(w->buttons.size(), 4u);
  // A copy of the handles, to prove after the second opening that the same buttons are still
  // there.
  std::vector<engine::Handle<SelectionGroupToggleSingleButton>> before = w->buttons;
  Close(*w);
  Offer({"es"});
  Open();
  ASSERT_EQ(w->buttons.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(w->buttons[i].get(), before[i].get()) << i;
  // English and Spanish remain; buttons 2 and 3 exist but are hidden.
  EXPECT_EQ(Shown(*w), (std::vector<int>{0, 1}));
  // Its link to button 2 must be cut, or the focus could move to a hidden button.
  EXPECT_EQ(w->buttons[1]->GetButton()->navigation.selectOnDown.get(), nullptr)
      << "the last shown ends the list";
}

TEST_F(LanguageWindowTest, AChoiceSwitchesTheLocaleAndTheMenuLabelAndTheLanguageRowFollow) {
  Offer({"es", "fr"});
  LanguageWindow* w = Root();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Menu");
  engine::GameObject* labelObject = engine::GameObject::Create("Language", &canvas->transform());
  labelObject->AddComponent<engine::RectTransform>();
  auto* menuLabel = labelObject->AddComponent<LanguageButtonMenu>();
  menuLabel->languageText = engine::ui::CreateChild<engine::Label>(labelObject->transform(), "Text");
  engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabSettings");
  tab->Stretch();
  tab->gameObject().AddComponent<Window>();
  Settings* settings = BuildSettingsWindow(tab->transform(), [] {});
  Engine::RunFrames(2);
  EXPECT_EQ(menuLabel->languageText->text(), "English");
  BetterDropdownSetting* row = nullptr;
  // The row is found by its setting's name; the cast yields null for another kind of row, which
  // the assertion below catches.
  for (auto& h : settings->settings)
    if (h && h->_settingName == "language") row = dynamic_cast<BetterDropdownSetting*>(h.get());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->title->text(), LocalizationUtility::GetLanguageName("en"));

  Open();
  // Selecting button 1 is all the test does; the locale, the saved index, the menu label and the
  // language row have to follow on their own within the next frames.
  w->selectionGroup->ForceSelect(1);
  Engine::RunFrames(2);
  EXPECT_EQ(engine::Localization::SelectedLocale()->code, "es");
  EXPECT_EQ(Config().cfGameSettings.language, 1);
  EXPECT_TRUE(Config().hasSelectedLanguage);
  EXPECT_EQ(menuLabel->languageText->text(), "Español");
  EXPECT_EQ(row->title->text(), LocalizationUtility::GetLanguageName("es")) << "the language row re-reads";
}

}  // namespace
