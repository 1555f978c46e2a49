// How a setting's key reads to the player: the checked key, the plain readable form, and the
// row's name from its section's table or the Android control texts.
#include "ui/menus/config_settings_utility.h"

#include <gtest/gtest.h>

#include "progression/saves/config_save_file.h"
#include "support/localization_tables.h"

namespace {

// A settings key is checked here in its stages: device prefixes are stripped, the rest is looked
// up in a text table picked by the section argument, and a spaced, capitalised form stands in when
// no entry applies. The first two tests call the static functions with no set-up. The fixture
// tests fill an in-memory table first and clear it afterwards, because the tables and the two
// Android text hooks are static state that outlives a test.
TEST(ConfigSettingsUtilityTest, CheckSettingNameDropsTheDevicePrefixesButKeepsTheTwoNamedKeys) {
  struct Row {
    const char* key;
    const char* checked;
  } rows[] = {
      {"keyboard_jump", "jump"},
      {"controller_jump", "jump"},
      {"controller_sensitivity", "controller_sensitivity"},
      {"pause_on_controller_disconnect", "pause_on_controller_disconnect"},
      {"controller_keyboard_slide", "slide"},  // every occurrence goes
      {"invert_controller_y", "invert_y"},     // inside the key too
      {"show_hud", "show_hud"},
      {"", ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ConfigSettingsUtility::CheckSettingName(row.key), row.checked) << row.key;
}

// Underscores turn into spaces and the first character is capitalised. "_x_" becomes " x " with a
// small x, because its first character is then a space. An empty key must stay empty.
TEST(ConfigSettingsUtilityTest, ThePlainReadableFormSpacesTheKeyAndCapitalisesIt) {
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("show_hud"), "Show hud");
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("fov"), "Fov");
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("_x_"), " x ");
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable(""), "");
}

class ReadableRowNameTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::UseMemoryLocalization();
    // The entry sits under the checked key, so one "jump" text serves both the keyboard and the
    // controller row.
    testsupport::SetLocalizationEntry("SettingsControls", "jump", "Jump!");
    testsupport::SetLocalizationEntry("SettingsGame", "show_hud", "Show the HUD");
    testsupport::SetLocalizationEntry("SettingsControls", "controller_sensitivity", "Stick sensitivity");
  }
  void TearDown() override {
    ConfigSettingsUtility::swapMenuButtonsText = nullptr;
    ConfigSettingsUtility::touchControlsText = nullptr;
    testsupport::ClearLocalization();
  }
  ConfigSaveFile config;
};

TEST_F(ReadableRowNameTest, TheSectionsTableNamesTheCheckedKey) {
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("keyboard_jump", &config.cfControlSettings),
            "Jump!");
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("controller_jump", &config.cfControlSettings),
            "Jump!");
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("controller_sensitivity", &config.cfControlSettings),
            "Stick sensitivity");
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("show_hud", &config.cfGameSettings), "Show the HUD");
  // The other section, and no section, read as the plain form.
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("show_hud", &config.cfOtherSettings), "Show hud");
  // The fallback is built from the checked key: without the prefix being dropped this would read
  // "Keyboard show hud".
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("keyboard_show_hud", nullptr), "Show hud");
}

TEST_F(ReadableRowNameTest, TheTwoAndroidRowsTakeTheControlTexts) {
  ConfigSettingsUtility::swapMenuButtonsText = [] { return std::string("Swap A and B"); };
  ConfigSettingsUtility::touchControlsText = [] { return std::string("Touch buttons"); };
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("swap_menu_ab", &config.cfControlSettings),
            "Swap A and B");
  // The null section shows that this row finds its text without a section to pick a table.
  EXPECT_EQ(ConfigSettingsUtility::SettingNameToReadable("touch_controls", nullptr), "Touch buttons");
}

}  // namespace
