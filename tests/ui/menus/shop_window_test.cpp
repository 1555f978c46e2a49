// The shop window as the main menu builds it: the tiles' order and looks, buying and refunding.
#include "ui/menus/shop_window.h"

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
#include "ui/menus/menu_buttons.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/unlocks_ui.h"

namespace {

using engine::Engine;

// Each test registers its items and fills the save first, then calls Build, which makes the window
// through MetaWindows. From there it moves the event system's selection between tiles, calls Buy
// and Refund, and reads the outcome from the save, the button labels and the pips.
class ShopWindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    // Both managers are reached through static calls, so they are reset here and again in TearDown
    // to keep one test's windows and buttons out of the next.
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    // The hook is static and outlives the fixture, so the one found here is kept for TearDown to
    // put back.
    previousLocalize = DataServices::localize;
    // A key missing from the in-memory tables yields the fallback, or the key itself when the
    // fallback is empty, so labels stay predictable without real tables.
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view fallback) {
      auto e = LocalizationUtility::TryGetEntry(table, key);
      return e ? *e : std::string(fallback.empty() ? key : fallback);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    SaveManager::loaded = true;
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
    ShopWindow::playPurchaseSfx = [this] { ++sounds; };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
    ShopWindow::playPurchaseSfx = nullptr;
    saves.reset();
    DataServices::localize = previousLocalize;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    // Comes after the base teardown, so the render system is still up while that runs.
    engine::RenderSystem::Shutdown();
  }
  // The returned pointer is borrowed: the registry owns the item. It is found as the last entry,
  // so this relies on AddShopItem appending.
  ShopItemData* Item(EShopItem id, int maxLevel, int price, int sortingOrder) {
    registry.AddShopItem(id, maxLevel);
    ShopItemData* item = registry.data.unsortedShopItems.back().get();
    item->price = price;
    item->sortingOrder = sortingOrder;
    // With 2 each level costs double the one before: a base price of 100 gives 100, then 200.
    item->exponentialMultiplier = 2;
    return item;
  }
  ShopWindow* Build() {
    engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabShop");
    tab->Stretch();
    tab->gameObject().AddComponent<Window>();
    ShopWindow* shop = MetaWindows::BuildShopWindow(tab->gameObject()).shop;
    Engine::RunFrames(2);
    return shop;
  }
  // Null means the item has no tile. The tests use the result unchecked, so an item must be
  // registered before Build.
  ShopContainer* TileOf(ShopWindow& shop, EShopItem id) {
    for (const auto& h : shop.shopContainers)
      if (h && h->data && h->data->eShopItem == id) return h.get();
    return nullptr;
  }
  void Select(ShopContainer* tile) { es->SetSelectedGameObject(&tile->gameObject()); }
  // An active pip adds 1 and an inactive one 0, so the result is the number of levels the tile
  // displays, bought or not.
  static int ShownPips(const ShopContainer& t) {
    int n = 0;
    for (int i = 0; i < t.levelsParent->childCount(); ++i)
      n += t.levelsParent->GetChild(i)->gameObject().activeSelf();
    return n;
  }
  // A pip counts only when it is shown and its first child, the mark, is active too. A mark left
  // on under a hidden pip adds nothing, and a shown pip must have a child.
  static int MarkedPips(const ShopContainer& t) {
    int n = 0;
    for (int i = 0; i < t.levelsParent->childCount(); ++i) {
      engine::Transform* pip = t.levelsParent->GetChild(i);
      n += pip->gameObject().activeSelf() && pip->GetChild(0)->gameObject().activeSelf();
    }
    return n;
  }

  testsupport::TestRegistry registry;
  std::unique_ptr<testsupport::TestSaves> saves;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  int sounds = 0;
  decltype(DataServices::localize) previousLocalize;
};

TEST_F(ShopWindowTest, TilesGoByOrderThenPriceAndShowLocksPipsAndSlots) {
  Item(EShopItem::Gold, 3, 50, 0);
  Item(EShopItem::Silver, 3, 20, 0);
  Item(EShopItem::Refresh, 5, 500, 2);
  ShopItemData* locked = Item(EShopItem::Boombox, 2, 10, 1);
  // Nothing in the test completes this achievement, so the requirement stays unmet and the tile is
  // built locked.
  locked->unlockRequirement = std::make_shared<MyAchievement>();
  locked->unlockRequirement->internalName = "a_boombox";
  Item(EShopItem::Weapons, 2, 30, -1);  // its levels come from the slot quests
  saves->SetShopLevel(EShopItem::Refresh, 2);
  ShopWindow* shop = Build();
  std::vector<EShopItem> order;
  for (const auto& h : shop->shopContainers) order.push_back(h->data->eShopItem);
  // Sorting orders run from high to low: 2, 1, 0, 0, -1. Price only breaks ties, so Silver at 20
  // precedes Gold at 50, while Refresh leads despite costing 500.
  EXPECT_EQ(order, (std::vector<EShopItem>{EShopItem::Refresh, EShopItem::Boombox, EShopItem::Silver,
                                           EShopItem::Gold, EShopItem::Weapons}));

  ShopContainer* refresh = TileOf(*shop, EShopItem::Refresh);
  EXPECT_EQ(ShownPips(*refresh), 5) << "the maximum level";
  EXPECT_EQ(MarkedPips(*refresh), 2) << "the bought levels";
  ShopContainer* boombox = TileOf(*shop, EShopItem::Boombox);
  EXPECT_EQ(boombox->icon->color, engine::Color(0, 0, 0, 1)) << "locked: black";
  EXPECT_TRUE(boombox->backgroundLocked->activeSelf());
  // The maximum level is 2, but a locked tile shows no pips at all.
  EXPECT_EQ(ShownPips(*boombox), 0);
  Select(boombox);
  ShopFooter& footer = *shop->shopFooter;
  EXPECT_FALSE(footer.t_description->gameObject().activeSelf());
  EXPECT_TRUE(footer.requirementsContainer->gameObject().activeSelf()) << "its requirements instead";
  EXPECT_FALSE(footer.buy->activeSelf());
  EXPECT_FALSE(footer.refund->activeSelf());

  ShopContainer* slots = TileOf(*shop, EShopItem::Weapons);
  EXPECT_EQ(ShownPips(*slots), 0) << "no slot quest done: no levels";
  // Far more than the price of 30, so the refused purchase can only come from the missing levels.
  saves->saves.progression->silver = 100000;
  Select(slots);
  shop->Buy();
  EXPECT_EQ(saves->saves.progression->GetShopItemLevel(EShopItem::Weapons), 0);
  EXPECT_EQ(shop->t_buy->text(), "");
}

TEST_F(ShopWindowTest, BuyAndRefundTradeTheLevelPricesAndMoveTheHover) {
  ShopItemData* gold = Item(EShopItem::Gold, 2, 100, 0);
  ShopItemData* skip = Item(EShopItem::Skip, 1, 40, 0);
  skip->canRefund = false;
  // Entries are item names. The entry lights the tile's badge, and selecting the tile removes
  // both.
  saves->saves.progression->newShopItems.Add("Gold");
  ShopWindow* shop = Build();
  ShopContainer* tile = TileOf(*shop, EShopItem::Gold);
  EXPECT_TRUE(tile->alert->activeSelf());
  Select(tile);
  EXPECT_FALSE(tile->alert->activeSelf()) << "the badge goes with the hover";
  EXPECT_FALSE(saves->saves.progression->newShopItems.Contains("Gold"));
  EXPECT_EQ(shop->t_buy->text(), "<sprite name=silver> 100");
  EXPECT_EQ(shop->t_refund->text(), "");
  EXPECT_TRUE(shop->btnRefund->gameObject().activeSelf());
  // At level 0 the refund button is visible but covered, unlike that of a non-refundable item,
  // which is hidden.
  EXPECT_TRUE(shop->btnRefund->disabledOverlay->activeSelf()) << "level 0: nothing to refund";

  // One below the price of 100, the closest amount that must still fail.
  saves->saves.progression->silver = 99;
  shop->Buy();
  EXPECT_EQ(saves->saves.progression->GetShopItemLevel(EShopItem::Gold), 0) << "too little silver";
  EXPECT_EQ(shop->t_buy->text(), "<sprite name=silver> 100") << "the price stays";
  EXPECT_EQ(sounds, 0);

  saves->saves.progression->silver = 1000;
  shop->Buy();
  EXPECT_EQ(saves->saves.progression->silver, 900);
  EXPECT_EQ(sounds, 1);
  // 1000 - 100 leaves 900. The next level costs 100 * 2 = 200, while the refund offers the 100
  // just paid.
  EXPECT_EQ(shop->t_buy->text(), "<sprite name=silver> 200");
  EXPECT_EQ(shop->t_refund->text(), "<sprite name=silver> 100");
  EXPECT_EQ(MarkedPips(*tile), 1);
  EXPECT_EQ(MarkedPips(*shop->shopFooter->shopContainer), 1) << "the footer's tile redraws alike";
  shop->Buy();
  EXPECT_EQ(saves->saves.progression->silver, 700);
  EXPECT_EQ(shop->t_buy->text(), "") << "at the maximum";
  EXPECT_TRUE(shop->btnBuy->disabledOverlay->activeSelf());
  // 700 silver would cover another level, so it is the maximum that stops this call, without a
  // sound.
  shop->Buy();
  EXPECT_EQ(saves->saves.progression->silver, 700);
  EXPECT_EQ(sounds, 2);
  // A click at the maximum goes to the refundable one's refund button.
  Engine::RunFrames(12);
  tile->GetComponent<MyButton>()->GetButton()->Press();
  EXPECT_EQ(ButtonManager::GetCurrentButton(), shop->btnRefund.get());
  shop->Refund();
  // Going from level 2 to 1 returns 200, so 700 becomes 900; the next refund returns the first
  // level's 100.
  EXPECT_EQ(saves->saves.progression->silver, 900) << "the price that bought the level";
  shop->Refund();
  EXPECT_EQ(saves->saves.progression->silver, 1000) << "buy then refund gives back exactly what was paid";
  // Two purchases and two refunds make four sounds; the refused calls added none.
  EXPECT_EQ(sounds, 4);
  shop->Refund();
  EXPECT_EQ(sounds, 4) << "level 0: nothing";

  ShopContainer* skipTile = TileOf(*shop, EShopItem::Skip);
  Select(skipTile);
  EXPECT_FALSE(shop->btnRefund->gameObject().activeSelf()) << "hidden for a non-refundable upgrade";
  Engine::RunFrames(12);
  skipTile->GetComponent<MyButton>()->GetButton()->Press();
  EXPECT_EQ(ButtonManager::GetCurrentButton(), shop->btnBuy.get()) << "below the maximum: to buy";
  shop->Buy();
  // The press above moved the current button to the buy button, so the tile is selected again
  // before its next press.
  Select(skipTile);
  Engine::RunFrames(12);
  skipTile->GetComponent<MyButton>()->GetButton()->Press();
  EXPECT_EQ(ButtonManager::GetCurrentButton(), skipTile->GetComponent<MyButton>())
      << "at the maximum and not refundable: the hover stays";
  // The level is 1, so only canRefund being false can stop this refund.
  shop->Refund();
  EXPECT_EQ(saves->saves.progression->GetShopItemLevel(EShopItem::Skip), 1);
}

}  // namespace
