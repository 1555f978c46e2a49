// The purchase card: its animation clock, what a skin purchase shows, a second purchase restarting
// it, Close cancelling a pending card, and the events that show nothing.
#include "ui/menus/item_purchased_ui.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/progression_save_file.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/skin_selection.h"

namespace {

// Each test has a card with hidden content, one Gold skin for Fox and the texts and sprite it
// needs. A purchase event starts a short wait, after which the card shows its content and runs its
// animation clock. Tests raise those events or set the clock by hand, then step frames of a
// sixtieth of a second.
class ItemPurchasedUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions options;
    options.headless = true;
    engine::RenderSystem::Initialize(options);
    engine::RenderSystem::InstallLoopHooks();
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("MainMenuOther", "ITEM_PURCHASED", "New {item} purchased");
    testsupport::SetLocalizationEntry("Unlockables", "CHARACTER_COLOR", "Skin");
    testsupport::SetLocalizationEntry("Skins", "GOLD", "Gold");
    // The character's name is entered under both spellings of the key, so either lookup gives
    // "Fox".
    testsupport::SetLocalizationEntry("Characters", "Fox_NAME", "Fox");
    testsupport::SetLocalizationEntry("Characters", "FOX_NAME", "Fox");
    // The skin names its icon "star", so a default sprite asset must hold a sprite of that name.
    auto sprites = std::make_unique<engine::SpriteAsset>();
    engine::Sprite star;
    star.name = "star";
    sprites->sprites.push_back(star);
    engine::SpriteAsset::SetDefault(std::move(sprites));
    canvas = engine::ui::CreateCanvas("Canvas");
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "ItemPurchased");
    card = root->gameObject().AddComponent<ItemPurchasedUI>();
    engine::RectTransform* content = engine::ui::CreateChild(root->transform(), "Content");
    card->content = &content->gameObject();
    card->background = engine::ui::CreateChild<engine::Image>(content->transform(), "Background");
    card->itemDisplay = engine::ui::CreateChild<engine::Image>(content->transform(), "Icon");
    card->itemNameText = engine::ui::CreateChild<engine::Label>(content->transform(), "Name");
    card->extraText = engine::ui::CreateChild<engine::Label>(content->transform(), "Purchased");
    // Only the content is hidden. The card itself stays active, so it still hears events and
    // advances its clock.
    content->gameObject().SetActive(false);
    skin = std::make_shared<SkinData>();
    skin->name = "Gold";
    skin->icon = "star";
    skin->localizedName = {"Skins", "GOLD"};
    skin->character = ECharacter::Fox;
  }
  void TearDown() override {
    testsupport::ClearLocalization();
    engine::SpriteAsset::SetDefault(nullptr);
    EngineTest::TearDown();
  }
  bool Open() const { return card->content->activeSelf(); }
  float Scale(engine::Graphic* g) const { return g->transform().localScale().x; }

  engine::Canvas* canvas = nullptr;
  ItemPurchasedUI* card = nullptr;
  std::shared_ptr<SkinData> skin;
};

TEST_F(ItemPurchasedUiTest, ASkinPurchaseShowsItsIconNameAndKindAfterATenthOfASecond) {
  SkinContainer::A_Purchased.Raise(skin.get());
  // Three frames are 0.05 s, short of the wait; the five after them make 0.133 s, just past it.
  engine::Engine::RunFrames(3);
  EXPECT_FALSE(Open()) << "the card waits 0.1 s";
  engine::Engine::RunFrames(5);
  ASSERT_TRUE(Open());
  EXPECT_EQ(card->itemNameText->text(), skin->GetName());
  EXPECT_TRUE(card->itemNameText->text().ends_with(" Fox")) << "the skin's name with its character's";
  // "Skin" replaces {item} in the translated text, and the check mark is added as a sprite tag.
  EXPECT_EQ(card->extraText->text(), "New Skin purchased <size=130%><sprite name=\"Check\" color=#04ff00>");
  ASSERT_NE(card->itemDisplay->sprite, nullptr);
  EXPECT_EQ(card->itemDisplay->sprite->name, "star");
  EXPECT_LT(card->background->crossFadeAlpha, 0.5f) << "the background fades in";
  engine::Engine::RunFrames(60);
  // The fade ends at 0.99, not at 1.
  EXPECT_NEAR(card->background->crossFadeAlpha, 0.99f, 1e-5f);
  EXPECT_NEAR(Scale(card->itemDisplay.get()), 1, 0.05f) << "the icon has sprung in";
}

TEST_F(ItemPurchasedUiTest, AtTimeZeroEverythingIsZeroAndTheNameStaysZeroATenthOfASecondOn) {
  // Sets the clock and draws one pose by hand, so time 0 is tested without a frame moving it on.
  card->animatorTime = 0;
  card->Animate();
  EXPECT_EQ(Scale(card->itemDisplay.get()), 0.0f);
  EXPECT_EQ(Scale(card->itemNameText.get()), 0.0f);
  EXPECT_EQ(Scale(card->extraText.get()), 0.0f);
  card->animatorTime = 0;
  engine::Engine::RunFrames(6);  // 0.1 s of real time: 0.08 animation units
  EXPECT_GT(Scale(card->itemDisplay.get()), 0.0f) << "the icon starts at once";
  // Six frames are 0.1 s, and the clock runs at 0.8 units a second, so it stands at 0.08, still
  // below the name's start at 0.1.
  EXPECT_EQ(Scale(card->itemNameText.get()), 0.0f) << "the name's clock starts at 0.1 units";
  EXPECT_EQ(Scale(card->extraText.get()), 0.0f);
  // Two more seconds bring the clock to about 1.68 units, enough for both texts to settle at full
  // size.
  engine::Engine::RunFrames(120);
  EXPECT_NEAR(Scale(card->itemNameText.get()), 1, 1e-3f);
  EXPECT_NEAR(Scale(card->extraText.get()), 1, 1e-3f);
}

TEST_F(ItemPurchasedUiTest, ASecondPurchaseRestartsCloseCancelsAndOtherEventsShowNothing) {
  UnlocksFooter::A_Purchased.Raise(skin.get());
  engine::Engine::RunFrames(60);
  ASSERT_TRUE(Open());
  EXPECT_GT(card->animatorTime, 0.5f);
  UnlocksFooter::A_Purchased.Raise(skin.get());
  // Seven frames are 0.117 s, so the new card has only just opened and its clock is near 0.
  // Without a restart it would still be above 0.5.
  engine::Engine::RunFrames(7);
  EXPECT_LT(card->animatorTime, 0.05f) << "restarted";
  EXPECT_LT(card->background->crossFadeAlpha, 0.5f) << "the fade restarted";
  card->Close();
  EXPECT_FALSE(Open());

  UnlocksFooter::A_Purchased.Raise(skin.get());
  // Two frames are 0.033 s, so the card is still waiting when Close comes. The twenty frames after
  // it run well past the wait, so a card that was not cancelled would show.
  engine::Engine::RunFrames(2);
  card->Close();  // before the card showed
  engine::Engine::RunFrames(20);
  EXPECT_FALSE(Open()) << "a pending card is cancelled";

  // The card has to accept null from both events and stay hidden.
  UnlocksFooter::A_Purchased.Raise(nullptr);
  ProgressionSaveFile::A_AchievementClaimed.Raise(nullptr);
  engine::Engine::RunFrames(20);
  EXPECT_FALSE(Open()) << "no unlockable, or an achievement: nothing on screen";

  // Destroyed at once, with no frame between, so the counts below show that the card removed its
  // own handlers from the static events.
  engine::DestroyImmediate(&card->gameObject());
  EXPECT_EQ(UnlocksFooter::A_Purchased.Count(), 0);
  EXPECT_EQ(SkinContainer::A_Purchased.Count(), 0);
}

}  // namespace
