// The program's text start-up: tables, fonts and sprites from the content folder.
#include "ui/framework/text_services.h"

#include <gtest/gtest.h>

#include "core/data/data_services.h"
#include "engine/ui/ui.h"
#include "support/localization_tables.h"
#include "ui/framework/localization_utility.h"

namespace {

// There is no fixture here, so the test itself has to undo what Install leaves in static state.
TEST(TextServicesTest, InstallsTablesFontsSpritesAndTheRegistrysLocalizer) {
  TextServices::Install(std::string(QUILLRUN_SOURCE_DIR) + "/content");
  engine::Localization::Tick();
  EXPECT_TRUE(engine::Localization::isInitialized());
  EXPECT_EQ(LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"), "Can't afford");
  engine::FontAsset* main = engine::Fonts::Find("mainFont");
  ASSERT_NE(main, nullptr);
  EXPECT_NE(engine::Fonts::Find("notoDefault"), nullptr);
  EXPECT_EQ(engine::Fonts::Default(), main);
  ASSERT_NE(engine::SpriteAsset::defaultAsset(), nullptr);
  for (const char* s : {"gold", "silver", "skull"}) EXPECT_NE(engine::SpriteAsset::defaultAsset()->Find(s), nullptr) << s;
  EXPECT_EQ(DataServices::Localize("PopupText", "CANT_BANISH"), "Cannot banish this");
  // NOPE has no entry, so the third argument comes back in place of an error text.
  EXPECT_EQ(DataServices::Localize("PopupText", "NOPE", "fallback"), "fallback");
  // The localizer is a static hook that would outlive this test; it is emptied before the tables
  // it reads from are cleared.
  DataServices::localize = nullptr;
  testsupport::ClearLocalization();
}

}  // namespace
