// The button family's click guards, tabs, toggles and the paid utility button's refusal.
#include "ui/menus/menu_buttons.h"
#include "ui/menus/shop_window.h"
#include "ui/menus/unlocks_ui.h"

#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {

using engine::Engine;

// Buttons are built on a bare canvas with an event system, then selected and pressed as a player
// would do it. The tests run frames in between, because several guards depend on the time or the
// frame since the last selection or refresh. Events and sound hooks are static and capture locals
// of a test, so the test that sets them clears them before it ends, while TearDown clears the gold
// source and the popup root.
class MenuButtonsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    canvas = engine::ui::CreateCanvas("Canvas");
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  void TearDown() override {
    ButtonManager::Reset();
    MyButtonOffersUtility::playerGold = nullptr;
    AlwaysUi::Instance = nullptr;
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // The image and the engine button are added before the script, so the script has both on its
  // object from the start.
  template <class B>
  B* Make(const char* name) {
    engine::RectTransform* r = engine::ui::CreateChild(canvas->transform(), name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  // A tap: the selection and the click in the same instant.
  void Tap(MyButton* b) {
    // Selecting nothing first makes the next line a real change of selection, even if this button
    // was already selected.
    es->SetSelectedGameObject(nullptr);
    es->SetSelectedGameObject(&b->gameObject());
    b->GetButton()->Press();
  }
  engine::Canvas* canvas = nullptr;
  engine::EventSystem* es = nullptr;
};

TEST_F(MenuButtonsTest, TilesIgnoreTheTapThatSelectsThemAndTakeTheNext) {
  auto* shop = Make<MyButtonShop>("Shop");
  shop->shopContainer = shop->gameObject().AddComponent<ShopContainer>();
  // Static because the container keeps a plain pointer to it, and the tile is destroyed in
  // TearDown, after the test's locals are gone.
  static ShopItemData item;  // any upgrade: the tile only needs one to take clicks
  shop->shopContainer->data = &item;
  auto* unlock = Make<MyButtonUnlock>("Unlock");
  unlock->unlockContainer = unlock->gameObject().AddComponent<UnlockContainer>();
  auto* quest = Make<MyButtonQuest>("Quest");
  int shopClicks = 0, unlockClicks = 0, questClicks = 0;
  // The handlers count into locals, so they are removed at the end of the test.
  MyButtonShop::A_Clicked.AddLambda([&](ShopContainer*) { ++shopClicks; });
  MyButtonUnlock::A_Clicked.AddLambda([&](UnlockContainer*) { ++unlockClicks; });
  MyButtonQuest::A_Select.AddLambda([&](MyButtonQuest*) { ++questClicks; });
  Engine::RunFrames(1);
  struct Row {
    MyButton* button;
    int* clicks;
    // At 60 frames a second, 10 frames are about 167 ms and 7 are about 117 ms. The guard of each
    // tile must have run out by then.
    int framesToSecondTap;  // 60 Hz
  } rows[] = {{shop, &shopClicks, 10}, {unlock, &unlockClicks, 10}, {quest, &questClicks, 7}};
  for (const Row& r : rows) {
    Tap(r.button);
    EXPECT_EQ(*r.clicks, 0) << r.button->name();
    Engine::RunFrames(r.framesToSecondTap);
    r.button->GetButton()->Press();
    // The counter is not reset between the taps, so exactly 1 means that the second was taken and
    // the first stayed ignored.
    EXPECT_EQ(*r.clicks, 1) << r.button->name();
  }
  MyButtonShop::A_Clicked.Clear();
  MyButtonUnlock::A_Clicked.Clear();
  MyButtonQuest::A_Select.Clear();
}

TEST_F(MenuButtonsTest, ASelectedTabKeepsItsColourAndTogglesFlip) {
  auto* tab = Make<MyButtonTabs>("Tab");
  tab->background = tab->GetComponent<engine::Image>();
  tab->selectedColor = engine::Color::yellow;
  tab->defaultColor = engine::Color::gray;
  Engine::RunFrames(1);
  tab->Select();
  // Hovering normally recolours a tab, so both its start and its end have to leave the selected
  // colour in place.
  tab->StartHover();
  EXPECT_EQ(tab->background->color, engine::Color::yellow);
  tab->StopHover();
  EXPECT_EQ(tab->background->color, engine::Color::yellow);
  auto* toggle = Make<MyButtonToggle>("Toggle");
  toggle->toggleIcon = &engine::ui::CreateChild(toggle->transform(), "Icon")->gameObject();
  std::vector<bool> seen;
  toggle->A_Toggled.AddLambda([&](bool on) { seen.push_back(on); });
  // Set changes the state without raising the event. The list below therefore holds just the two
  // presses, off and then on.
  toggle->Set(true);
  toggle->GetButton()->Press();
  toggle->GetButton()->Press();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(toggle->IsOn());
}

TEST_F(MenuButtonsTest, UtilityButtonRefusesWhatThePlayerCannotAffordButNotInTheRefreshFrame) {
  testsupport::SetLocalizationEntry("PopupText", "CANT_AFFORD", "Can't afford");
  AlwaysUi root;
  AlwaysUi::Instance = &root;
  engine::RectTransform* popupRect = engine::ui::CreateChild(canvas->transform(), "Popup");
  UiTextPopup* popup = popupRect->gameObject().AddComponent<UiTextPopup>();
  popup->parent = &popupRect->gameObject();
  popup->t_text = engine::ui::CreateChild<engine::Label>(popupRect->transform(), "Text");
  popupRect->gameObject().SetActive(false);
  root.UiTextPopup = popup;

  auto* b = Make<MyButtonOffersUtility>("Refresh");
  b->t_price = engine::ui::CreateChild<engine::Label>(b->transform(), "Price");
  b->t_amount = engine::ui::CreateChild<engine::Label>(b->transform(), "Amount");
  b->disbaledOverlay = &engine::ui::CreateChild(b->transform(), "Overlay")->gameObject();
  // One short of the price of 50 used below.
  int gold = 49;
  // Captures gold by reference, so the later change to 50 is seen without setting the hook again.
  MyButtonOffersUtility::playerGold = [&] { return std::optional<int>(gold); };
  Engine::RunFrames(1);

  b->SetAmount(0, 50);
  EXPECT_TRUE(b->disbaledOverlay->activeSelf());
  EXPECT_FALSE(b->t_price->gameObject().activeSelf());
  // The button stays interactable under the overlay, so a press still reaches the script.
  EXPECT_TRUE(b->GetButton()->interactable());
  // Moves past the refresh frame, so that the missing popup below is due to the amount of 0 and
  // not to the frame guard.
  Engine::RunFrames(1);
  b->GetButton()->Press();
  EXPECT_FALSE(popupRect->gameObject().activeSelf()) << "n 0 is no refusal";

  b->SetAmount(2, 50);
  EXPECT_EQ(b->t_price->text(), "50");
  // The flag is set by SetAmount, which compares the 49 gold with the price of 50.
  EXPECT_TRUE(b->cantAfford);
  b->GetButton()->Press();
  EXPECT_FALSE(popupRect->gameObject().activeSelf()) << "never in the frame of the refresh";
  // One frame later the same press is refused with the message.
  Engine::RunFrames(1);
  b->GetButton()->Press();
  ASSERT_TRUE(popupRect->gameObject().activeSelf());
  EXPECT_EQ(popup->t_text->text(), "Can't afford");
  EXPECT_EQ(popup->t_text->color, *engine::ParseHtmlColor("#bd2222"));
  EXPECT_FLOAT_EQ(popup->desiredScale.x, 0.75f);
  gold = 50;
  // Having exactly the price is enough. The flag changes with this call, which reads the gold
  // again.
  b->SetAmount(2, 50);
  EXPECT_FALSE(b->cantAfford);
}

TEST_F(MenuButtonsTest, ClicksPlayTheButtonsOwnClipOrTheEnterSoundAndNothingWithoutAudio) {
  auto* plain = Make<MyButtonToggle>("Plain");
  auto* custom = Make<MyButtonToggle>("Custom");
  custom->customSfx = "coin";
  // No audio manager: clicks still act and nothing plays or fails.
  custom->GetButton()->Press();
  std::vector<std::string> played;
  // Set after the first press, so that press ran with no hooks at all and left nothing in the
  // list.
  MyButton::playButtonEnter = [&] { played.push_back("enter"); };
  MyButton::playSfx = [&](const std::string& clip) { played.push_back(clip); };
  MyButton::playButtonSelect = [&] { played.push_back("select"); };
  plain->GetButton()->Press();
  custom->GetButton()->Press();
  // Selecting a button has a sound of its own, separate from the click.
  es->SetSelectedGameObject(&plain->gameObject());
  // Three actions give three sounds, so the custom clip replaces the enter sound and is not added
  // to it.
  EXPECT_EQ(played, (std::vector<std::string>{"enter", "coin", "select"}));
  // The hooks are static and write to a local list, so they are cleared before it goes away.
  MyButton::playButtonEnter = nullptr;
  MyButton::playSfx = nullptr;
  MyButton::playButtonSelect = nullptr;
}

}  // namespace
