// The character window's skin row: which tiles show, which skin is selected and stored, the
// controller links, and buying a skin.
#include "ui/menus/skin_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/ui_text_popup.h"

namespace {

using engine::Engine;

// A lambda subscription that ends with its scope: the events are static, the captures are not.
template <class E, class F>
auto Subscribe(E& event, F&& f) {
  // Keep the result in a named variable: a discarded one unsubscribes at once. It is returned as a
  // temporary, which since C++17 is built directly in the caller's variable, so the token is
  // removed once; copying a Guard would remove it twice. The event is held by reference and must
  // outlive it.
  struct Guard {
    E& event;
    typename E::Token token;
    ~Guard() { event.RemoveToken(token); }
  };
  return Guard{event, event.AddLambda(std::forward<F>(f))};
}

// The fixture wires a skin row, a confirm button and two character buttons by hand. A test
// registers skins, calls Build, hands a character button to SetCharacter, then focuses or clicks
// tiles. The results show in the tiles' overlays, the stored skin index, the silver, the popup and
// the prompt.
class SkinSelectionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("PopupText", "CANT_AFFORD", "Can't afford");
    saves = std::make_unique<testsupport::TestSaves>();
    SaveManager::loaded = true;
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
    // The static pointer borrows a member of this fixture, so TearDown clears it before the member
    // is destroyed.
    AlwaysUi::Instance = &root;
    engine::RectTransform* popupRect = engine::ui::CreateChild(canvas->transform(), "Popup");
    popup = popupRect->gameObject().AddComponent<UiTextPopup>();
    popup->parent = &popupRect->gameObject();
    popup->t_text = engine::ui::CreateChild<engine::Label>(popupRect->transform(), "Text");
    // Starts hidden, so a popup found active after a click was opened by that click.
    popupRect->gameObject().SetActive(false);
    root.UiTextPopup = popup;
    root.dynamicWindows = DynamicWindows::Create(canvas->transform());
    // Created here but attached to no skin; a test that needs a locked skin sets it as the unlock
    // requirement.
    quest = std::make_shared<MyAchievement>();
    quest->internalName = "a_skinQuest";
    fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
    chad = registry.AddCharacter(ECharacter::Megachad, EWeapon::None);
  }
  void TearDown() override {
    AlwaysUi::Instance = nullptr;
    saves.reset();
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Skins authored out of order: the row sorts them by type.
  void Skins(ECharacter c, int count) {
    // Counting down registers a count of 3 as types 2, 1, 0. Once the row has sorted them, a
    // skin's index equals its type.
    for (int i = count - 1; i >= 0; --i) {
      auto s = std::make_shared<SkinData>();
      s->name = std::string(engine::EnumName(c)) + std::to_string(i);
      s->character = c;
      s->skinType = static_cast<ESkinType>(i);
      registry.data.skinData[c].push_back(s);
    }
  }
  // B is added last, so the image and the engine button are already on the object by then.
  template <class B>
  B* Button(engine::Transform& parent, const std::string& name) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  void Build() {
    engine::RectTransform* rowRect = engine::ui::CreateChild(canvas->transform(), "Skins");
    // The row stays inactive until its prefab and confirm button are set, so nothing that runs on
    // activation meets them as null.
    rowRect->gameObject().SetActive(false);
    row = rowRect->gameObject().AddComponent<SkinSelection>();
    SkinContainer* tpl = Button<SkinContainer>(rowRect->transform(), "Skin");
    tpl->skinIcon = engine::ui::CreateChild<engine::Image>(tpl->transform(), "Icon");
    tpl->locked = &engine::ui::CreateChild(tpl->transform(), "Locked")->gameObject();
    tpl->notSelectedOverlay = &engine::ui::CreateChild(tpl->transform(), "NotSelected")->gameObject();
    tpl->purchaseOverlay = &engine::ui::CreateChild(tpl->transform(), "Purchase")->gameObject();
    tpl->t_price = engine::ui::CreateChild<engine::Label>(tpl->transform(), "Price");
    row->skinContainerPrefab = &tpl->gameObject();
    confirm = Button<MyButtonNormal>(canvas->transform(), "Confirm");
    row->b_confirm = confirm;
    rowRect->gameObject().SetActive(true);
    foxButton = Button<MyButtonCharacter>(canvas->transform(), "Fox");
    foxButton->characterData = fox;
    chadButton = Button<MyButtonCharacter>(canvas->transform(), "Chad");
    chadButton->characterData = chad;
  }
  // The index counts pooled tiles, hidden ones included, so Tile(3) still works after a switch to
  // a character with three skins. Beyond the pool, at() throws.
  SkinContainer* Tile(int i) { return row->containers.at(static_cast<std::size_t>(i)).get(); }
  // The overlay marks tiles that are not selected, hence the negation.
  bool Selected(int i) { return !Tile(i)->notSelectedOverlay->activeSelf(); }
  // Returns -1 when the character has no entry, which keeps "nothing stored" apart from a stored
  // skin 0.
  int Stored(ECharacter c) {
    const int* v = saves->saves.config->preferences.characterSkins.Find(c);
    return v ? *v : -1;
  }

  testsupport::TestRegistry registry;
  std::unique_ptr<testsupport::TestSaves> saves;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  AlwaysUi root;
  UiTextPopup* popup = nullptr;
  std::shared_ptr<MyAchievement> quest;
  std::shared_ptr<CharacterData> fox, chad;
  SkinSelection* row = nullptr;
  MyButtonNormal* confirm = nullptr;
  MyButtonCharacter *foxButton = nullptr, *chadButton = nullptr;
};

TEST_F(SkinSelectionTest, TilesFollowTheSkinOrderAndLinkToTheCharacterAndConfirm) {
  Skins(ECharacter::Fox, 5);
  Skins(ECharacter::Megachad, 3);
  Build();
  row->SetCharacter(foxButton);
  ASSERT_EQ(row->ShownTiles().size(), 5u);
  // The skins were registered as types 4 down to 0, so a match at each index proves the sort.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(static_cast<int>(row->skins[static_cast<std::size_t>(i)]->skinType), i);
  // The registry's own list is reordered, not a copy, so indexes into it mean something else after
  // the first SetCharacter.
  EXPECT_EQ(registry.data.skinData[ECharacter::Fox][0]->skinType, ESkinType::Default) << "sorted in place";
  row->SetCharacter(chadButton);
  std::vector<SkinContainer*> shown = row->ShownTiles();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(row->containers.size(), 5u) << "the pool keeps its tiles";
  // Three skins use tiles 0 to 2; tiles 3 and 4, left over from the five, are switched off.
  EXPECT_FALSE(Tile(3)->gameObject().activeSelf());
  // The tiles form a chain without wrapping. Tile 0 goes left to the character's button and right
  // to tile 1, tile 1 joins its neighbours, and tile 2 has nothing on its right. Down leads to the
  // confirm button from each of them.
  for (std::size_t i = 0; i < 3; ++i) {
    const engine::Navigation& n = shown[i]->GetButton()->navigation;
    EXPECT_EQ(n.mode, engine::Navigation::Mode::Explicit);
    EXPECT_FALSE(n.wrapAround);
    EXPECT_EQ(n.selectOnUp.get(), nullptr);
    EXPECT_EQ(n.selectOnDown.get(), confirm->GetButton());
    EXPECT_EQ(n.selectOnLeft.get(), i == 0 ? chadButton->GetButton() : shown[i - 1]->GetButton());
    EXPECT_EQ(n.selectOnRight.get(), i == 2 ? nullptr : shown[i + 1]->GetButton()) << i;
  }
  EXPECT_EQ(confirm->GetButton()->navigation.selectOnUp.get(), shown[0]->GetButton())
      << "up to the selected tile";
  // Focus alone moves the selection, and the confirm button's up link must follow it, or the
  // controller would return to the wrong tile.
  es->SetSelectedGameObject(&shown[2]->gameObject());
  EXPECT_TRUE(Selected(2));
  EXPECT_FALSE(Selected(0));
  EXPECT_EQ(confirm->GetButton()->navigation.selectOnUp.get(), shown[2]->GetButton());
}

TEST_F(SkinSelectionTest, FocusSelectsABoughtSkinAndStoresItAndOnlyPreviewsAnUnboughtOne) {
  Skins(ECharacter::Fox, 3);
  // A reference to the registry's list, so it shows the sorted order after SetCharacter. The two
  // pointers below are taken before that, while the order is still 2, 1, 0: skins[1] is type 1 and
  // skins[0] is type 2.
  auto& skins = registry.data.skinData[ECharacter::Fox];
  // After sorting: 0 Default (price 0: bought), 1 unlocked and bought, 2 unlocked, not bought.
  std::shared_ptr<SkinData> one = skins[1], two = skins[0];
  // Purchases are recorded by the skin's internal name, not by its index.
  saves->saves.progression->purchases.Add(one->GetInternalName());
  saves->saves.config->preferences.characterSkins.Set(ECharacter::Fox, 7);  // out of range
  Build();
  // Declared before the subscription, so it is destroyed after it and the lambda never holds a
  // dangling reference.
  std::vector<SkinContainer*> forced;
  const auto forcedSub =
      Subscribe(SkinSelection::A_ForceSkinDisplay, [&](SkinContainer* t) { forced.push_back(t); });
  row->SetCharacter(foxButton);
  EXPECT_TRUE(Selected(0)) << "an out-of-range index falls back to skin 0";
  EXPECT_EQ(forced.back(), Tile(0));
  // Index 2 is in range this time, but its skin was not bought.
  saves->saves.config->preferences.characterSkins.Set(ECharacter::Fox, 2);
  row->SetCharacter(foxButton);
  EXPECT_TRUE(Selected(0)) << "an unbought saved skin falls back to skin 0";
  // The fallback is also written back: the stored 2 has become 0.
  EXPECT_EQ(Stored(ECharacter::Fox), 0);

  es->SetSelectedGameObject(&Tile(1)->gameObject());
  EXPECT_TRUE(Selected(1));
  EXPECT_EQ(Stored(ECharacter::Fox), 1) << "a bought skin is the character's at once";
  es->SetSelectedGameObject(&Tile(2)->gameObject());
  EXPECT_TRUE(Selected(2)) << "an unbought skin previews";
  EXPECT_EQ(forced.back(), Tile(2));
  EXPECT_EQ(Stored(ECharacter::Fox), 1) << "and stores nothing";
  EXPECT_TRUE(Tile(2)->purchaseOverlay->activeSelf());
  // The label shows the skin's own price after the silver sprite tag.
  EXPECT_EQ(Tile(2)->t_price->text(), "<sprite name=silver> " + std::to_string(two->GetPrice()));

  // A locked skin raises no hover.
  skins[2]->unlockRequirement = quest;
  // The lock is set on the registry's skin, so the row must be filled again before the tile shows
  // it. By now the list is sorted, and skins[2] belongs to tile 2.
  row->SetCharacter(foxButton);
  ASSERT_TRUE(Tile(2)->IsLocked());
  // A locked skin is not for sale, so the purchase overlay that tile 2 had a moment ago is gone.
  EXPECT_FALSE(Tile(2)->purchaseOverlay->activeSelf());
  int hovers = 0;
  const auto hoverSub = Subscribe(SkinContainer::A_Hover, [&](SkinContainer*) { ++hovers; });
  // The event system does focus the tile, but without a hover event the row never selects it.
  es->SetSelectedGameObject(&Tile(2)->gameObject());
  EXPECT_EQ(hovers, 0);
  EXPECT_FALSE(Selected(2));
}

TEST_F(SkinSelectionTest, BuyingNeedsTheSilverThenAPromptAndSelectsTheSkin) {
  Skins(ECharacter::Fox, 2);
  Build();
  row->SetCharacter(foxButton);
  SkinContainer* tile = Tile(1);
  const int price = tile->skin->GetPrice();
  // A price of 0 would count as bought and leave nothing to test.
  ASSERT_GT(price, 0);
  // One silver short, the closest amount that must still be refused.
  saves->saves.progression->silver = price - 1;
  Engine::RunFrames(12);
  tile->OnClick();
  EXPECT_TRUE(popup->parent->activeSelf()) << "the refusal";
  EXPECT_EQ(popup->t_text->text(), "Can't afford");
  EXPECT_EQ(popup->t_text->color, engine::Color(1, 0, 0, 1));
  EXPECT_FALSE(root.dynamicWindows->HasWindows()) << "no prompt";

  // The 5 extra silver must be what is left after the purchase, which shows that exactly the price
  // was taken.
  saves->saves.progression->silver = price + 5;
  tile->OnClick();
  // The prompt is created by the click, so it is looked up under the dynamic windows; the
  // assertion stops the test before a null is used.
  DWindowPrompt* prompt = root.dynamicWindows->GetComponentInChildren<DWindowPrompt>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->t_header->text(), "Skin");
  EXPECT_EQ(prompt->t_content->text(),
            "Purchase skin for <sprite name=silver> " + std::to_string(price) + "?");
  // Payment waits for this call. It takes the silver, records the purchase, hides the price
  // overlay, and selects and stores the skin, with no new focus needed.
  prompt->Accept();
  EXPECT_EQ(saves->saves.progression->silver, 5);
  EXPECT_TRUE(saves->saves.progression->purchases.Contains(tile->skin->GetInternalName()));
  EXPECT_FALSE(tile->purchaseOverlay->activeSelf());
  EXPECT_TRUE(Selected(1));
  EXPECT_EQ(Stored(ECharacter::Fox), 1);
  tile->OnClick();
  EXPECT_EQ(saves->saves.progression->silver, 5) << "a bought skin's click does nothing";
}

TEST_F(SkinSelectionTest, ALockedSkinSaysHowItOpensWhenClickedAndOffersNoPurchase) {
  testsupport::SetLocalizationEntry("PopupText", "SKIN_LOCKED", "Finish this skin's quest to unlock it");
  Skins(ECharacter::Fox, 2);
  registry.data.skinData[ECharacter::Fox][0]->unlockRequirement = quest;  // sorted last: tile 1
  Build();
  row->SetCharacter(foxButton);
  SkinContainer* tile = Tile(1);
  ASSERT_TRUE(tile->IsLocked());
  // More than enough silver, so a refusal can only come from the lock, and the popup must give the
  // quest text rather than the one about money.
  saves->saves.progression->silver = 100000;
  tile->OnClick();
  EXPECT_TRUE(popup->parent->activeSelf());
  EXPECT_EQ(popup->t_text->text(), "Finish this skin's quest to unlock it");
  EXPECT_FALSE(root.dynamicWindows->HasWindows()) << "a locked skin cannot be bought";
  EXPECT_EQ(saves->saves.progression->silver, 100000);
  // Hidden by hand, so the check below sees only what the click on tile 0 does.
  popup->parent->SetActive(false);
  Tile(0)->OnClick();
  EXPECT_FALSE(popup->parent->activeSelf()) << "an open skin says nothing";
}

TEST_F(SkinSelectionTest, ACharacterWithoutSkinsShowsNoTilesAndTheMenuGoesOn) {
  Skins(ECharacter::Fox, 2);
  Build();
  row->SetCharacter(foxButton);
  ASSERT_EQ(row->ShownTiles().size(), 2u);
  row->SetCharacter(chadButton);  // no skins registered at all
  // The first character's two tiles must not linger: an empty skin list clears the row instead of
  // leaving it as it was.
  EXPECT_TRUE(row->ShownTiles().empty());
  EXPECT_FALSE(Tile(0)->gameObject().activeSelf());
  // Coming back shows both tiles again, so the empty character did no lasting harm to the row.
  row->SetCharacter(foxButton);
  EXPECT_EQ(row->ShownTiles().size(), 2u);
  // This hides the tiles as well, even though the character shown last has skins.
  row->SetNotUnlocked();
  EXPECT_FALSE(Tile(0)->gameObject().activeSelf());
}

}  // namespace
