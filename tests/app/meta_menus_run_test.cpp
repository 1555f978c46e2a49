// The main menu's meta windows in the program's own window (offscreen GL), started by the real boot
// from a prepared save that has played six runs: the mouse claims a quest, buys and refunds a shop
// level, buys a weapon and switches it off, buys a character through the character window's
// "Purchase" and buys and wears a skin; a relaunch shows all of it again; then a controller does the
// same road through each window and starts a run from the menu, which wears the last bought skin
// and never offers the switched-off weapon. Screenshots of each window are checked by pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_boot.h"
#include "core/data/data_manager.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "player/player_renderer.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "progression/saves/stats_save_file.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/offers/unlock_utility.h"
#include "run/run/game_manager.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/gl_guard.h"
#include "support/menu_window_fixture.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/xp_and_gold.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/item_purchased_ui.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/music_selection_ui.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/quests_window.h"
#include "ui/menus/shop_window.h"
#include "ui/menus/skin_selection.h"
#include "ui/menus/unlocks_ui.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::KeyCode;
using engine::PadButton;

constexpr int kSilver = 400;

using testsupport::CountPixels;
using testsupport::Rgb;

class MetaMenusRunTest : public testsupport::MenuWindowFixture {
 protected:
  void SetUp() override {
    MenuWindowFixture::SetUp();
    MusicSelectionUi::index = -1;
  }
  void TearDown() override {
    MenuWindowFixture::TearDown();
    MusicSelectionUi::index = -1;
  }

  static void WriteEncrypted(const std::string& path, const engine::json::Value& doc) {
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(doc));
    ASSERT_TRUE(encrypted.ok());
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  }

  // Six lifetime runs (every menu entry open, their reveals already shown), silver, the Toggler
  // bought; a_firstRun and a_clank done and unclaimed (Zoraziv and Cl4nk unlocked, not bought);
  // the Hero Sword's quest and two of Fox's skin quests done and claimed.
  void PrepareSave() {
    ConfigSaveFile config;
    config.otherSettings.hasAcceptedPhotoSensitivity = true;
    Preferences& prefs = config.preferences;
    prefs.hasShownUnlocks = prefs.hasShownQuests = prefs.hasShownShop = true;
    prefs.hasShownLeaderboards = prefs.hasShownQuickQuests = true;
    fs::create_directories(fs::path(SaveManager::GetConfigPath()).parent_path());
    std::ofstream(SaveManager::GetConfigPath(), std::ios::binary) << engine::json::WriteSave(config.ToJson());

    StatsSaveFile stats;
    stats.Init();
    stats.stats["runs"].value = 6;
    WriteEncrypted(SaveManager::GetStatsPath(), stats.ToJson());

    ProgressionSaveFile progression;
    progression.silver = kSilver;
    for (const char* a : {"a_firstRun", "a_clank", "a_heroSword", "a_skin_foxKills", "a_skin_foxSpeedrun"})
      progression.achievements.Add(a);
    for (const char* a : {"a_heroSword", "a_skin_foxKills", "a_skin_foxSpeedrun"})
      progression.claimedAchievements.Add(a);
    progression.shopItems[EShopItem::Toggler] = 1;
    WriteEncrypted(SaveManager::GetProgressionPath(), progression.ToJson());
  }

  // The pointer moves onto the object, rests three frames and clicks.
  void Click(const GameObject* go) { MenuWindowFixture::Click(go, 3); }
  void Click(const engine::Component* c) {
    ASSERT_NE(c, nullptr);
    Click(&c->gameObject());
  }

  // A tile or row takes the first click as its selection (a click that comes with the selection is
  // ignored); the second one acts.
  void SelectAndClick(const engine::Component* c) {
    Click(c);
    Frames(4);  // the second press comes a fifth of a second after the first
    Click(c);
  }

  void Key(KeyCode key) {
    device->Press(key);
    Frames(2);
    device->Release(key);
    Frames(10);
  }

  // A press as a person makes one; the next press comes after the buttons' click guards.
  void Pad(PadButton button) { MenuWindowFixture::Pad(button, 9); }

  // Presses `direction` until `target` is hovered, at most `most` times.
  void PadUntil(const GameObject* target, PadButton direction, int most = 12) {
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < most && Hovered() != target; ++i) Pad(direction);
    ASSERT_EQ(Hovered(), target) << "hovered: " << HoveredName();
  }
  void PadUntil(const engine::Component* target, PadButton direction, int most = 12) {
    ASSERT_NE(target, nullptr);
    PadUntil(&target->gameObject(), direction, most);
  }

  static int Area(engine::Rect r) { return static_cast<int>(r.width * r.height); }
  static engine::Rect Inner(engine::Rect r, float share) {
    return {r.x + r.width * (1 - share) / 2, r.y + r.height * (1 - share) / 2, r.width * share,
            r.height * share};
  }

  static ProgressionSaveFile& Progression() { return *SaveManager::Instance->progression; }
  static int Silver() { return Progression().silver; }
  static const MyAchievement* Achievement(const std::string& name) {
    for (const auto& a : DataManager::Instance->unsortedAchievements)
      if (a && a->internalName == name) return a.get();
    return nullptr;
  }

  CharacterMenu* Characters() { return menu->tabCharacters->GetComponent<CharacterMenu>(); }
  MyButtonCharacter* CharacterButton(ECharacter character) {
    for (const auto& h : Characters()->characterButtons)
      if (MyButtonCharacter* b = h.get(); b && b->characterData && b->characterData->eCharacter == character)
        return b;
    return nullptr;
  }
  UnlocksUi* Unlocks() { return menu->tabUnlocks->GetComponentInChildren<UnlocksUi>(true); }
  UnlocksFooter* UnlockFooter() { return menu->tabUnlocks->GetComponentInChildren<UnlocksFooter>(true); }
  UnlockContainer* UnlockTile(const std::string& internalName) {
    for (UnlockContainer* t : Unlocks()->ShownTiles())
      if (t->unlockable && t->unlockable->GetInternalName() == internalName) return t;
    return nullptr;
  }
  MyButtonTabs* UnlockTab(int index) {
    return Unlocks()->tabButtons->buttons[static_cast<std::size_t>(index)].get();
  }
  ShopWindow* Shop() { return menu->tabShop->GetComponent<ShopWindow>(); }
  ShopContainer* ShopTile(EShopItem item) {
    for (const auto& h : Shop()->shopContainers)
      if (ShopContainer* c = h.get(); c && c->data && c->data->eShopItem == item) return c;
    return nullptr;
  }
  static const ShopItemData* ShopItem(EShopItem item) {
    const auto* found = DataManager::Instance->shopItems().Find(item);
    return found ? found->get() : nullptr;
  }
  QuestsWindowNew* Quests() { return menu->quests->GetComponent<QuestsWindowNew>(); }
  MyButtonQuest* QuestRow(const std::string& name) {
    for (MyButtonQuest* row : Quests()->ShownRows())
      if (row->achievement() && row->achievement()->internalName == name) return row;
    return nullptr;
  }
  SkinSelection* Skins() { return Characters()->skinSelection.get(); }
  SkinContainer* SkinTile(ESkinType type) {
    for (SkinContainer* t : Skins()->ShownTiles())
      if (t->skin && t->skin->skinType == type) return t;
    return nullptr;
  }
  static int SkinIndex(ECharacter character, ESkinType type) {
    const auto& skins = DataManager::Instance->GetSkins(character);
    for (std::size_t i = 0; i < skins.size(); ++i)
      if (skins[i]->skinType == type) return static_cast<int>(i);
    return -1;
  }
  static DWindowPrompt* OpenPrompt() {
    for (DWindowPrompt* p : engine::FindObjectsOfType<DWindowPrompt>())
      if (!p->finished && p->gameObject().activeInHierarchy()) return p;
    return nullptr;
  }
  static GameObject* Child(GameObject* root, const char* name) {
    engine::Transform* t = root ? root->transform().Find(name) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
  // The card that celebrates a purchase is up; a click on it closes it (or, with `pad`, A does).
  void CloseCard(bool pad) {
    ItemPurchasedUI* card = engine::FindObjectOfType<ItemPurchasedUI>();
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 60 && OpenPrompt(); ++i) Frames(1);
    Frames(10);
    ASSERT_TRUE(card->content->activeSelf()) << "the purchase card shows";
    if (pad)
      Pad(PadButton::A);
    else
      Click(card->background.get());
    ASSERT_FALSE(card->content->activeSelf()) << "the card closes";
  }

  static int ShownPips(const ShopContainer& tile, int* marked = nullptr) {
    int shown = 0;
    if (marked) *marked = 0;
    engine::Transform* pips = tile.levelsParent.get();
    for (int i = 0; pips && i < pips->childCount(); ++i) {
      GameObject& pip = pips->GetChild(i)->gameObject();
      if (!pip.activeSelf()) continue;
      ++shown;
      if (marked && pip.transform().childCount() > 0 &&
          pip.transform().GetChild(0)->gameObject().activeSelf())
        ++*marked;
    }
    return shown;
  }
};

bool Dark(Rgb c) {
  return c.r + c.g + c.b < 90;
}
bool Gold(Rgb c) {
  return c.r > 200 && c.g > 150 && c.g < 230 && c.b < 110;
}

TEST_F(MetaMenusRunTest,
       TheMouseAndAControllerBuyClaimAndSwitchThroughEachWindowKeptAcrossARelaunchIntoARun) {
  PrepareSave();
  Launch();
  if (HasFatalFailure()) return;

  // ---- The mouse ----
  // The quick quests stand on the main tab, four of them.
  QuickQuestsWindow* quick = menu->quickQuests->GetComponent<QuickQuestsWindow>();
  ASSERT_NE(quick, nullptr);
  ASSERT_TRUE(quick->gameObject().activeInHierarchy()) << "six runs open the quick quests";
  int rows = 0;
  for (const auto& h : quick->containers) rows += h && h->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(rows, 4);

  // Quests: a_firstRun leads the Characters tab, ready to claim; a click pays it once and coins fly
  // to the silver counter.
  Click(menu->btnQuests.get());
  Frames(20);  // the window settles
  ASSERT_TRUE(menu->quests->activeSelf());
  EXPECT_TRUE(Progression().menuMeta.hasVisitedQuests);
  ASSERT_EQ(Quests()->achievementTab, EAchievementType::Characters);
  std::vector<MyButtonQuest*> shown = Quests()->ShownRows();
  ASSERT_FALSE(shown.empty());
  MyButtonQuest* firstRun = shown[0];
  ASSERT_NE(firstRun->achievement(), nullptr);
  EXPECT_TRUE(firstRun->achievement()->internalName == "a_firstRun" ||
              firstRun->achievement()->internalName == "a_clank")
      << "a quest ready to claim comes first";
  firstRun = QuestRow("a_firstRun");
  ASSERT_NE(firstRun, nullptr);
  ASSERT_TRUE(firstRun->claimOverlay->activeSelf());
  auto* charactersTab = static_cast<MyButtonTabsQuest*>(Quests()->tabNavigation->buttons[0].get());
  const int unclaimedBefore = charactersTab->unclaimed;
  const int reward = firstRun->achievement()->GetSilverReward();
  ASSERT_GT(reward, 0);
  SelectAndClick(firstRun);
  EXPECT_EQ(Silver(), kSilver + reward) << "the claim paid";
  EXPECT_TRUE(Progression().claimedAchievements.Contains("a_firstRun"));
  EXPECT_FALSE(firstRun->claimOverlay->activeSelf());
  EXPECT_EQ(charactersTab->unclaimed, unclaimedBefore - 1);
  Frames(30);  // about half a second: the coins are on their way
  GoldCounter* counter = menu->quests->GetComponentInChildren<GoldCounter>(false);
  ASSERT_NE(counter, nullptr);
  const engine::Rect counterRect = ScreenRectOf(counter->gameObject());
  const engine::Rect aroundCounter{counterRect.x - 250, counterRect.y - 250, counterRect.width + 300,
                                   counterRect.height + 300};
  auto flying = Shot("quests_coins.png");
  ASSERT_TRUE(flying);
  Frames(90);  // the burst is gone within 1.5 s
  auto quests = Shot("quests_window.png");
  ASSERT_TRUE(quests);
  EXPECT_GT(CountPixels(*flying, aroundCounter, Gold), CountPixels(*quests, aroundCounter, Gold) + 40)
      << "coins near the silver counter";
  EXPECT_EQ(engine::FindObjectsOfType<DestroyAfter>().size(), 0u) << "the burst is gone";
  const engine::Rect firstRunRect = Inner(ScreenRectOf(firstRun->gameObject()), 0.8f);
  EXPECT_LT(CountPixels(*quests, firstRunRect, Gold), Area(firstRunRect) / 20) << "the claim overlay is gone";
  Click(firstRun);
  EXPECT_EQ(Silver(), kSilver + reward) << "a second click pays nothing";
  int silver = Silver();
  Key(KeyCode::Escape);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // Shop: a level of Refresh bought and refunded; the weapon slots without their quests show no
  // pips; the locked upgrades (the Toggler, bought by the save, and the Boombox) neither, and their
  // icons are black.
  Click(menu->btnShop.get());
  Frames(20);  // the window settles
  ASSERT_TRUE(menu->tabShop->activeSelf());
  EXPECT_TRUE(Progression().menuMeta.hasVisitedShop);
  ShopContainer* refresh = ShopTile(EShopItem::Refresh);
  ShopContainer* toggler = ShopTile(EShopItem::Toggler);
  ShopContainer* weapons = ShopTile(EShopItem::Weapons);
  ShopContainer* boombox = ShopTile(EShopItem::Boombox);
  ASSERT_TRUE(refresh && toggler && weapons && boombox);
  int marked = 0;
  EXPECT_EQ(ShownPips(*refresh, &marked), ShopItem(EShopItem::Refresh)->GetMaxLevel());
  EXPECT_EQ(marked, 0);
  EXPECT_EQ(ShownPips(*weapons), 0) << "no slot quest: no levels";
  EXPECT_EQ(ShownPips(*boombox), 0) << "locked";
  EXPECT_EQ(ShownPips(*toggler), 0) << "locked";
  const int refreshPrice = ShopItem(EShopItem::Refresh)->GetPrice();
  SelectAndClick(refresh);
  EXPECT_EQ(Hovered(), &Shop()->btnBuy->gameObject()) << "a tile click moves on to buy";
  Click(Shop()->btnBuy.get());
  EXPECT_EQ(Silver(), silver - refreshPrice);
  EXPECT_EQ(ShopItem(EShopItem::Refresh)->GetLevel(), 1);
  ShownPips(*refresh, &marked);
  EXPECT_EQ(marked, 1);
  Frames(5);
  auto shop = Shot("shop_window.png");
  ASSERT_TRUE(shop);
  {
    engine::Transform* pip = refresh->levelsParent->GetChild(0);
    const engine::Rect bought = ScreenRectOf(pip->GetChild(0)->gameObject());
    EXPECT_GT(CountPixels(*shop, bought, Gold), Area(bought) / 2) << "the bought level's mark";
    const engine::Rect second =
        Inner(ScreenRectOf(refresh->levelsParent->GetChild(1)->GetChild(0)->gameObject()), 0.6f);
    EXPECT_EQ(CountPixels(*shop, second, Gold), 0) << "the next level is not marked";
    for (ShopContainer* locked : {boombox, toggler}) {
      const engine::Rect icon = Inner(ScreenRectOf(locked->icon->gameObject()), 0.5f);
      EXPECT_GT(CountPixels(*shop, icon, Dark), Area(icon) / 3)
          << locked->data->GetName() << "'s icon is black";
    }
  }
  Click(Shop()->btnRefund.get());
  EXPECT_EQ(Silver(), silver) << "the refund gives back what was paid";
  EXPECT_EQ(ShopItem(EShopItem::Refresh)->GetLevel(), 0);
  Key(KeyCode::Escape);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // Unlocks: the Hero Sword bought on the weapons tab, then switched off with the submit key.
  Click(menu->btnUnlocks.get());
  Frames(20);  // the window settles
  ASSERT_TRUE(menu->tabUnlocks->activeSelf());
  EXPECT_TRUE(Progression().menuMeta.hasVisitedUnlocks);
  Click(UnlockTab(1));
  UnlockContainer* sword = UnlockTile("HeroSword");
  ASSERT_NE(sword, nullptr);
  EXPECT_TRUE(sword->isUnlocked);
  EXPECT_FALSE(sword->isPurchased);
  EXPECT_TRUE(sword->notPurchasedOverlay->activeSelf());
  SelectAndClick(sword);
  ASSERT_EQ(Hovered(), &UnlockFooter()->buyButton->gameObject()) << "a tile click moves on to buy";
  const int swordPrice = sword->unlockable->GetPrice();
  Click(UnlockFooter()->buyButton.get());
  EXPECT_EQ(Silver(), silver - swordPrice);
  silver = Silver();
  EXPECT_TRUE(Progression().purchases.Contains("HeroSword"));
  CloseCard(/*pad=*/false);
  EXPECT_EQ(Hovered(), &sword->gameObject()) << "the hover is back on the tile";
  ASSERT_TRUE(sword->activationToggle->activeSelf()) << "the Toggler lets a bought weapon be switched";
  EXPECT_TRUE(sword->activationToggleCheckmark->activeSelf());
  Key(KeyCode::Return);
  EXPECT_TRUE(Progression().inactivated.Contains("HeroSword")) << "switched off";
  EXPECT_TRUE(sword->unactivatedOverlay->activeSelf());
  EXPECT_FALSE(sword->activationToggleCheckmark->activeSelf());
  Frames(5);
  auto unlocks = Shot("unlocks_window.png");
  ASSERT_TRUE(unlocks);
  {
    UnlockContainer* locked = UnlockTile("Katana");
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->isUnlocked);
    const engine::Rect icon = Inner(ScreenRectOf(locked->icon->gameObject()), 0.5f);
    EXPECT_GT(CountPixels(*unlocks, icon, Dark), Area(icon) / 3) << "a locked weapon's icon is black";
    const engine::Rect check = ScreenRectOf(*sword->activationToggle);
    EXPECT_EQ(CountPixels(*unlocks, check, [](Rgb c) { return c.g > 180 && c.r < 120; }), 0)
        << "no check mark";
  }
  Key(KeyCode::Escape);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // The character window: Zoraziv is unlocked but not bought; "Purchase" leads to its tile in the
  // unlocks window, where it is bought, and it is confirmable back in the character window.
  Click(menu->btnPlay.get());
  Frames(20);  // the window settles
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  Click(CharacterButton(ECharacter::Zoraziv));
  ASSERT_TRUE(Characters()->b_purchase->gameObject().activeInHierarchy());
  Click(Characters()->b_purchase.get());
  Frames(20);
  ASSERT_TRUE(menu->tabUnlocks->activeSelf());
  UnlockContainer* zoraziv = UnlockTile("Zoraziv");
  ASSERT_NE(zoraziv, nullptr);
  EXPECT_EQ(Hovered(), &zoraziv->gameObject()) << "the character's tile is hovered";
  Click(UnlockFooter()->buyButton.get());
  EXPECT_TRUE(Progression().purchases.Contains("Zoraziv"));
  CloseCard(/*pad=*/false);
  silver = Silver();
  Key(KeyCode::Escape);
  Click(menu->btnPlay.get());
  Frames(20);  // the window settles
  Click(CharacterButton(ECharacter::Zoraziv));
  EXPECT_FALSE(Characters()->b_purchase->gameObject().activeInHierarchy());
  EXPECT_TRUE(Characters()->b_confirm->gameObject().activeInHierarchy());
  EXPECT_TRUE(Characters()->b_confirm->GetButton()->interactable()) << "bought: confirmable";

  // The skin row: Fox's Veteran skin earned, bought through the prompt and worn.
  Click(CharacterButton(ECharacter::Fox));
  SkinContainer* veteran = SkinTile(ESkinType::Kills);
  ASSERT_NE(veteran, nullptr);
  EXPECT_FALSE(veteran->IsLocked());
  EXPECT_TRUE(veteran->NeedPurchase());
  const int skinPrice = veteran->skin->GetPrice();
  Click(veteran);
  DWindowPrompt* prompt = OpenPrompt();
  ASSERT_NE(prompt, nullptr) << "the purchase prompt";
  Click(Child(&prompt->gameObject(), "Accept"));
  EXPECT_EQ(Silver(), silver - skinPrice);
  CloseCard(/*pad=*/false);
  silver = Silver();
  EXPECT_TRUE(Progression().purchases.Contains(veteran->skin->GetInternalName()));
  EXPECT_FALSE(veteran->purchaseOverlay->activeSelf());
  const int veteranIndex = SkinIndex(ECharacter::Fox, ESkinType::Kills);
  EXPECT_EQ(SaveManager::Instance->config->preferences.GetCharacterSkin(ECharacter::Fox), veteranIndex);
  Frames(10);
  auto skins = Shot("skin_row.png");
  ASSERT_TRUE(skins);
  {
    // The selected tile is bright, the others shaded.
    auto bright = [](Rgb c) { return c.r + c.g + c.b > 360; };
    const engine::Rect selected = ScreenRectOf(veteran->gameObject());
    const engine::Rect other = ScreenRectOf(SkinTile(ESkinType::Default)->gameObject());
    EXPECT_GT(CountPixels(*skins, selected, bright), CountPixels(*skins, other, bright) + 100)
        << "the selection mark";
    EXPECT_FALSE(veteran->notSelectedOverlay->activeSelf());
  }
  Key(KeyCode::Escape);

  // ---- A relaunch shows the same state ----
  Quit();
  Launch();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Silver(), silver);
  for (const char* p : {"HeroSword", "Zoraziv"}) EXPECT_TRUE(Progression().purchases.Contains(p)) << p;
  EXPECT_TRUE(Progression().inactivated.Contains("HeroSword"));
  EXPECT_TRUE(Progression().claimedAchievements.Contains("a_firstRun"));
  EXPECT_EQ(ShopItem(EShopItem::Refresh)->GetLevel(), 0);
  EXPECT_EQ(SaveManager::Instance->config->preferences.GetCharacterSkin(ECharacter::Fox), veteranIndex);

  // ---- The controller ----
  device->AddController(0, "Scripted Pad");
  Frames(2);
  ASSERT_EQ(Hovered(), &menu->btnPlay->gameObject());

  // Quests: a_clank is ready first; A claims it.
  PadUntil(menu->btnQuests.get(), PadButton::DpadDown);
  Pad(PadButton::A);
  ASSERT_TRUE(menu->quests->activeSelf());
  Frames(20);
  MyButtonQuest* clank = QuestRow("a_clank");
  ASSERT_NE(clank, nullptr);
  ASSERT_EQ(Quests()->ShownRows()[0], clank);
  Pad(PadButton::DpadUp);  // from the back button up to the tabs
  PadUntil(clank, PadButton::DpadDown, 3);
  Pad(PadButton::A);
  const int clankReward = Achievement("a_clank")->GetSilverReward();
  EXPECT_EQ(Silver(), silver + clankReward);
  silver = Silver();
  EXPECT_FALSE(clank->claimOverlay->activeSelf());
  Pad(PadButton::B);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // Shop: A on Refresh moves on to buy, A buys a level.
  PadUntil(menu->btnShop.get(), PadButton::DpadDown);
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabShop->activeSelf());
  Frames(20);
  refresh = ShopTile(EShopItem::Refresh);
  for (int i = 0; i < 8 && Hovered() != &refresh->gameObject(); ++i)
    Pad(i < 4 ? PadButton::DpadRight : PadButton::DpadDown);
  ASSERT_EQ(Hovered(), &refresh->gameObject()) << "hovered: " << HoveredName();
  Pad(PadButton::A);
  ASSERT_EQ(Hovered(), &Shop()->btnBuy->gameObject());
  Pad(PadButton::A);
  EXPECT_EQ(ShopItem(EShopItem::Refresh)->GetLevel(), 1);
  EXPECT_EQ(Silver(), silver - refreshPrice);
  silver = Silver();
  Pad(PadButton::B);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // Unlocks: the right shoulder opens the weapons tab; A on the Hero Sword switches it on, A again
  // off.
  PadUntil(menu->btnUnlocks.get(), PadButton::DpadUp);
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabUnlocks->activeSelf());
  Frames(20);
  Pad(PadButton::RightBumper);
  ASSERT_EQ(Unlocks()->tabButtons->current, 1);
  sword = UnlockTile("HeroSword");
  ASSERT_NE(sword, nullptr);
  EXPECT_TRUE(sword->unactivatedOverlay->activeSelf()) << "still off after the relaunch";
  {
    // Down into the grid, then along its rows of nine to the sword's tile.
    const std::vector<UnlockContainer*> tiles = Unlocks()->ShownTiles();
    const auto at = std::find(tiles.begin(), tiles.end(), sword) - tiles.begin();
    Pad(PadButton::DpadDown);
    ASSERT_EQ(Hovered(), &tiles[0]->gameObject())
        << "down from the tab leads into the grid; hovered: " << HoveredName();
    for (int i = 0; i < at / 9; ++i) Pad(PadButton::DpadDown);
    for (int i = 0; i < at % 9; ++i) Pad(PadButton::DpadRight);
  }
  ASSERT_EQ(Hovered(), &sword->gameObject()) << "hovered: " << HoveredName();
  Pad(PadButton::A);
  EXPECT_FALSE(Progression().inactivated.Contains("HeroSword")) << "on again";
  Pad(PadButton::A);
  EXPECT_TRUE(Progression().inactivated.Contains("HeroSword")) << "off again";
  Pad(PadButton::B);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // The character window: A on Cl4nk leads to "Purchase", A there to its tile, A to buy, A buys.
  PadUntil(&menu->btnPlay->gameObject(), PadButton::DpadUp);
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  Frames(30);
  MyButtonCharacter* cl4nk = CharacterButton(ECharacter::Cl4nk);
  PadUntil(cl4nk, PadButton::DpadRight);
  Pad(PadButton::A);
  ASSERT_EQ(Hovered(), &Characters()->b_purchase->gameObject());
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabUnlocks->activeSelf());
  UnlockContainer* cl4nkTile = UnlockTile("Cl4nk");
  ASSERT_EQ(Hovered(), &cl4nkTile->gameObject());
  Pad(PadButton::A);
  ASSERT_EQ(Hovered(), &UnlockFooter()->buyButton->gameObject());
  const int cl4nkPrice = cl4nkTile->unlockable->GetPrice();
  Pad(PadButton::A);
  EXPECT_TRUE(Progression().purchases.Contains("Cl4nk"));
  CloseCard(/*pad=*/true);
  EXPECT_EQ(Hovered(), &cl4nkTile->gameObject()) << "the hover is back on the tile";
  EXPECT_EQ(Silver(), silver - cl4nkPrice);
  silver = Silver();
  Pad(PadButton::B);
  ASSERT_TRUE(menu->tabMenu->activeSelf());

  // The skin row: from confirm, up to the worn skin, right to Swift, A buys it through the prompt.
  PadUntil(&menu->btnPlay->gameObject(), PadButton::DpadUp);
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  Frames(30);
  {
    // Into the grid (rows of four), then left along the row and up to Fox's first tile.
    auto gridIndex = [&]() -> int {
      const auto& buttons = Characters()->characterButtons;
      for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] && &buttons[i]->gameObject() == Hovered()) return static_cast<int>(i);
      return -1;
    };
    for (int i = 0; i < 3 && gridIndex() < 0; ++i) Pad(PadButton::DpadLeft);
    for (int i = 0; i < 12 && gridIndex() > 0; ++i)
      Pad(gridIndex() % 4 != 0 ? PadButton::DpadLeft : PadButton::DpadUp);
    ASSERT_EQ(Hovered(), &CharacterButton(ECharacter::Fox)->gameObject()) << "hovered: " << HoveredName();
  }
  Pad(PadButton::A);  // Fox confirmed: on to the confirm button
  ASSERT_EQ(Hovered(), &Characters()->b_confirm->gameObject());
  veteran = SkinTile(ESkinType::Kills);
  SkinContainer* swift = SkinTile(ESkinType::Speedrun);
  ASSERT_TRUE(veteran && swift);
  Pad(PadButton::DpadUp);
  ASSERT_EQ(Hovered(), &veteran->gameObject()) << "confirm leads up to the worn skin";
  PadUntil(swift, PadButton::DpadRight, 3);
  Pad(PadButton::A);
  prompt = OpenPrompt();
  ASSERT_NE(prompt, nullptr);
  ASSERT_EQ(Hovered(), Child(&prompt->gameObject(), "Accept")) << "hovered: " << HoveredName();
  const int swiftPrice = swift->skin->GetPrice();
  Pad(PadButton::A);
  EXPECT_TRUE(Progression().purchases.Contains(swift->skin->GetInternalName()));
  CloseCard(/*pad=*/true);
  EXPECT_EQ(Silver(), silver - swiftPrice);
  const int swiftIndex = SkinIndex(ECharacter::Fox, ESkinType::Speedrun);
  EXPECT_EQ(SaveManager::Instance->config->preferences.GetCharacterSkin(ECharacter::Fox), swiftIndex);

  // Down to confirm, and into the Forest's first tier.
  PadUntil(&Characters()->b_confirm->gameObject(), PadButton::DpadDown, 2);
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabMaps->activeSelf());
  Frames(40);
  MapSelectionUi* maps = menu->mapSelectionUi.get();
  GameObject* forest = nullptr;
  for (MapEntry* e : engine::FindObjectsOfType<MapEntry>())
    if (e->mapData() && e->mapData()->eMap == EMap::Forest) forest = &e->buttonScript->gameObject();
  PadUntil(forest, PadButton::DpadUp, 3);
  Pad(PadButton::A);
  ASSERT_EQ(maps->runConfig->mapData->eMap, EMap::Forest);
  GameObject* tier0 = &maps->mapStatsWindow->tierButtons[0]->gameObject();
  if (Hovered() != tier0) PadUntil(tier0, PadButton::DpadRight, 2);
  Pad(PadButton::A);
  if (Hovered() == tier0) Pad(PadButton::A);
  ASSERT_EQ(Hovered(), &maps->btnConfirm->gameObject());
  Pad(PadButton::A);
  for (int i = 0; i < 60 * 30 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frames(1);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the run plays";
  ASSERT_TRUE(MyPlayer::Instance);
  EXPECT_EQ(MyPlayer::Instance->character, ECharacter::Fox);
  PlayerRenderer* body = MyPlayer::Instance->playerRenderer.get();
  ASSERT_TRUE(body && body->skinData);
  EXPECT_EQ(body->skinData->skinType, ESkinType::Speedrun) << "the run wears the bought skin";
  std::vector<std::string> offered;
  for (const auto& w : UnlockUtility::GetAvailableWeapons()) offered.push_back(w->GetInternalName());
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "HeroSword"), 0)
      << "the switched-off weapon is never offered";
  EXPECT_GT(offered.size(), 3u);
}

}  // namespace
