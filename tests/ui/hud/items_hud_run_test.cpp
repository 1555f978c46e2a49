// The items strip, the weapon and tome rows (on the HUD and in the pause window) and the overlay
// over the reward windows, in a real stage of the program (headless).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/test_run.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/inventory_item_prefab_ui.h"
#include "ui/hud/items_hud.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/menus/selection_arrow.h"

namespace {

// Each test boots the program, starts a run on the first map and then drives the HUD through the
// live inventories. The raw player and ui pointers are filled by Boot and belong to the running
// game, so they are good only until TearDown ends it.
class ItemsHudRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override { testsupport::EndRealBootTest(); }

  void Boot() {
    testsupport::StartRenderer(true, 640, 360);
    ASSERT_EQ(testsupport::StartInput(), "");
    testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    // The frame limits on this wait and the ones below keep a boot that never gets ready from
    // hanging the test; 120 frames are 2 s of engine time.
    for (int i = 0; i < 120 && !engine::Localization::isInitialized(); ++i) engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    // The manager does not exist until the stage has loaded, so the instance is tested before its
    // flag at every step.
    for (int i = 0; i < 400 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    ASSERT_TRUE(player && player->inventory && player->inventory->itemInventory);
    ui = UiManager::Instance.get();
    ASSERT_TRUE(ui && ui->hud);
    // The HUD proper shows once the spawn portal has delivered the player; its parts start then.
    for (int i = 0; i < 1800 && !ui->hud->activeInHierarchy(); ++i) engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(ui->hud->activeInHierarchy());
    // One more frame lets the parts of the newly active HUD start before a test reads them.
    engine::Engine::RunFrames(1);
  }

  // Searches inactive objects too, so a part of a closed window is found. The name is needed
  // beside the type because the same component can occur more than once, as the items strip does
  // on the HUD and in the pause window. Returns null when nothing matches.
  template <class T>
  T* Find(engine::GameObject& root, const std::string& name) {
    for (T* c : root.GetComponentsInChildren<T>(true))
      if (c->gameObject().name() == name) return c;
    return nullptr;
  }

  // The entries of a row that are shown, in their drawn order.
  static std::vector<InventoryItemPrefabUI*> Shown(const std::vector<engine::Handle<InventoryItemPrefabUI>>& list) {
    std::vector<InventoryItemPrefabUI*> out;
    // A row keeps its surplus entries inactive, so the length of the list alone does not tell how
    // many are on show.
    for (const auto& e : list)
      if (e && e->gameObject().activeSelf()) out.push_back(e.get());
    return out;
  }

  testsupport::TempFolder temp;
  MyPlayer* player = nullptr;
  UiManager* ui = nullptr;
};

TEST_F(ItemsHudRunTest, TheStripKeepsTheOrderItemsWereFirstGainedAndCountsCopies) {
  Boot();
  ItemsHud* strip = Find<ItemsHud>(*ui->hud, "ItemsHud");
  ASSERT_NE(strip, nullptr);
  ItemInventory& items = *player->inventory->itemInventory;
  // What the run starts with is kept as a prefix, so the test does not depend on the character's
  // first items. It does need Oats and Key to be absent from them, or the additions below would
  // not append.
  const std::vector<EItem> start = strip->Order();

  items.AddItem(EItem::Oats);
  items.AddItem(EItem::Key);
  // The second Oats raises the count of the element already there; it neither adds an element nor
  // moves the first one behind Key.
  items.AddItem(EItem::Oats);
  std::vector<EItem> expected = start;
  expected.push_back(EItem::Oats);
  expected.push_back(EItem::Key);
  EXPECT_EQ(strip->Order(), expected);
  ASSERT_TRUE(strip->itemToPrefab.count(EItem::Oats));
  // This pointer is good while at least one Oats is held. It is read again after the first
  // removal, when one copy is left, but not after the second, which takes the element out of the
  // map.
  ItemsHudElementPrefab* oats = strip->itemToPrefab[EItem::Oats].get();
  EXPECT_EQ(oats->t_amount->text(), "x2");
  EXPECT_EQ(strip->itemToPrefab[EItem::Key]->t_amount->text(), "");
  EXPECT_NE(oats->icon->sprite, nullptr) << "the item's icon";

  // Initialising again from the same inventory makes no second element.
  strip->OnInventoryInitialized(player->inventory.get());
  EXPECT_EQ(strip->Order(), expected);

  items.RemoveItem(EItem::Oats, false);
  EXPECT_EQ(oats->t_amount->text(), "");
  items.RemoveItem(EItem::Oats, false);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(strip->itemToPrefab.count(EItem::Oats));
  items.AddItem(EItem::Oats);
  expected = start;
  expected.push_back(EItem::Key);
  expected.push_back(EItem::Oats);
  EXPECT_EQ(strip->Order(), expected) << "gained again, it goes to the end";
}

TEST_F(ItemsHudRunTest, TheRowsFollowTheInventoriesAndAToggledWeaponTurnsBlack) {
  Boot();
  InventoryHud* rows = Find<InventoryHud>(*ui->hud, "InventoryHud");
  ASSERT_NE(rows, nullptr);
  PlayerInventory& inventory = *player->inventory;
  WeaponInventory& weapons = *inventory.weaponInventory;
  ASSERT_FALSE(weapons.weapons.empty());
  // Another weapon and a tome: the rows refresh from their events.
  const DataManager& data = *DataManager::Instance;
  std::shared_ptr<WeaponData> extra;
  // Compares by kind, since the inventory stores its weapons as pairs of kind and weapon in the
  // order of the row.
  auto held = [&weapons](EWeapon kind) {
    for (const auto& [k, w] : weapons.weapons)
      if (k == kind) return true;
    return false;
  };
  // Takes the first weapon the player does not hold, so that adding it has to lengthen the row.
  for (const auto& w : data.GetAllWeapons())
    if (w && !held(w->eWeapon)) {
      extra = w;
      break;
    }
  ASSERT_NE(extra, nullptr);
  weapons.AddWeapon(extra.get(), nullptr);
  std::vector<InventoryItemPrefabUI*> shown = Shown(rows->weaponContainers);
  ASSERT_EQ(shown.size(), weapons.weapons.size());
  // Entry i must stand for weapon i. The item is compared by address, so the entry has to point at
  // the very data object the weapon uses, not at an equal one.
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->item, weapons.weapons[i].second->weaponData.get()) << i;
    EXPECT_EQ(shown[i]->t_level->text(), std::to_string(weapons.weapons[i].second->level)) << i;
  }
  // The new weapon was added last and the loop above has tied the row's order to the inventory's,
  // so the last entry is the new one.
  InventoryItemPrefabUI* entry = shown.back();
  const std::string tip = "<size=120%>" + extra->GetName() + ":</size> " + extra->GetDescription();
  EXPECT_EQ(entry->tooltipText(), tip);
  EXPECT_FALSE(entry->controllerButton) << "outside the pause window an entry has no button";

  // No refresh is called here: the toggle itself has to reach the row. The checks go through the
  // same entry pointer, so the row must update its entries in place and not build new ones.
  weapons.ToggleWeapon(extra->eWeapon, false);
  EXPECT_EQ(entry->icon->color, engine::Color(0, 0, 0, 1));
  EXPECT_EQ(entry->tooltipText(), tip + " (Disabled)");
  weapons.ToggleWeapon(extra->eWeapon, true);
  EXPECT_EQ(entry->icon->color, engine::Color::white);
  EXPECT_EQ(entry->tooltipText(), tip);

  std::shared_ptr<TomeData> tome = data.GetAllTomes().front();
  inventory.tomeInventory->AddTome(*tome, tome->GetUpgradeOffer(ERarity::Common), ERarity::Common);
  EXPECT_EQ(Shown(rows->tomeContainers).size(), static_cast<size_t>(inventory.tomeInventory->GetNumTomes()));

  // Fewer weapons than before: the surplus entry stays, inactive.
  const size_t made = rows->weaponContainers.size();
  // The row reads the inventory through this static hook. Wrapping it drops the last weapon from
  // what the row sees, with no need for a way to take a weapon from the player. The original is
  // captured by value, so the wrapper calls it and not itself.
  auto real = UpgradeInventoryUI::readInventory;
  UpgradeInventoryUI::readInventory = [real] {
    auto s = real();
    if (s) s->weapons.pop_back();
    return s;
  };
  rows->Refresh();
  // The hook is static and would otherwise go on hiding a weapon from every later refresh.
  UpgradeInventoryUI::readInventory = real;
  EXPECT_EQ(rows->weaponContainers.size(), made);
  // If the row held n entries, all shown, it now still holds n but shows n - 1.
  EXPECT_EQ(Shown(rows->weaponContainers).size(), made - 1);
  EXPECT_TRUE(rows->weaponContainers.back()) << "not destroyed";
}

TEST_F(ItemsHudRunTest, EntryLooksForBanishedAndLockedAndTheLevelOfEachKind) {
  Boot();
  InventoryHud* rows = Find<InventoryHud>(*ui->hud, "InventoryHud");
  ASSERT_TRUE(rows && !rows->weaponContainers.empty());
  InventoryItemPrefabUI& entry = *rows->weaponContainers[0];
  // Kept aside because SetUnavailable clears the entry's own item, and SetItem needs it again
  // below.
  const UnlockableBase* weapon = entry.item;
  ASSERT_NE(weapon, nullptr);

  // The looks are set one on top of the other on a single entry, so the SetItem that follows has
  // to undo both: the overlay and the banished mark go off and the icon comes back on.
  entry.SetBanished();
  EXPECT_EQ(entry.icon->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_TRUE(entry.banishedIcon->activeSelf());
  EXPECT_EQ(entry.t_level->text(), "");
  entry.SetUnavailable();
  EXPECT_EQ(entry.item, nullptr);
  EXPECT_TRUE(entry.lockedOverlay->activeSelf());
  EXPECT_FALSE(entry.icon->enabled());
  EXPECT_EQ(entry.tooltipText(), "");
  entry.SetItem(weapon);
  EXPECT_FALSE(entry.lockedOverlay->activeSelf());
  EXPECT_FALSE(entry.banishedIcon->activeSelf());
  EXPECT_TRUE(entry.icon->enabled());

  // Levels: a weapon's and a tome's current level, an item's count, nothing else.
  player->inventory->itemInventory->AddItem(EItem::Key, 3);
  std::shared_ptr<ItemData> key = DataManager::Instance->GetItem(EItem::Key);
  // The expected 3 is the whole count held, so it also relies on the run starting without a Key.
  EXPECT_EQ(InventoryItemPrefabUI::GetLevel(key.get()), 3);
  EXPECT_EQ(InventoryItemPrefabUI::GetLevel(weapon), player->inventory->weaponInventory->weapons[0].second->level);
  EXPECT_EQ(InventoryItemPrefabUI::GetLevel(nullptr), 0);
  // An entry is not tied to one kind: this one came from the weapon row and now takes an item. The
  // overload looks the item up by its enum value and must arrive at the data manager's own object.
  entry.SetItem(EItem::Key);
  EXPECT_EQ(entry.item, key.get());
  // An entry writes the bare number, where the strip puts an x before its count.
  EXPECT_EQ(entry.t_level->text(), "3");
}

TEST_F(ItemsHudRunTest, PauseWindowEntriesAreButtonsWithAControllerFrameAndTheirTooltip) {
  Boot();
  ASSERT_TRUE(ui->pause && ui->pause->inventory && ui->pause->itemsPanel);
  // The pause window's items panel holds a strip of its own.
  ItemsHud* pausedStrip = Find<ItemsHud>(ui->pause->itemsPanel->gameObject(), "PauseItemsHud");
  ASSERT_NE(pausedStrip, nullptr);
  ui->pause->Pause();
  // The frames let the window open and its parts start before they are used.
  engine::Engine::RunFrames(2);
  ASSERT_TRUE(ui->pause->IsPaused());
  // The strip has to follow the inventory while the game is paused, as the item arrives after the
  // pause.
  player->inventory->itemInventory->AddItem(EItem::Key);
  EXPECT_TRUE(pausedStrip->itemToPrefab.count(EItem::Key));
  UpgradeInventoryUI& rows = *ui->pause->inventory;
  // Refreshing by hand rebuilds the rows now, so the entries read below match the inventory
  // whatever the window did on opening.
  rows.Refresh();
  ASSERT_FALSE(rows.weaponContainers.empty());
  InventoryItemPrefabUI& entry = *rows.weaponContainers[0];
  ASSERT_TRUE(entry.controllerButton) << "inside the pause window every entry is a button";
  EXPECT_TRUE(entry.controllerButton->interactable());
  EXPECT_EQ(entry.controllerButton->targetGraphic.get(), nullptr) << "no visual transition";
  // The frame is made on the first selection, so before that the entry has none.
  EXPECT_FALSE(entry.controllerSelection);

  engine::EventSystem* events = engine::EventSystem::current();
  ASSERT_NE(events, nullptr);
  // Selecting through the event system takes the path that controller navigation takes, so the
  // entry reacts by itself and no handler is called directly.
  events->SetSelectedGameObject(&entry.gameObject());
  ASSERT_TRUE(entry.controllerSelection);
  engine::GameObject& frame = *entry.controllerSelection;
  EXPECT_EQ(frame.name(), "ControllerSelection");
  EXPECT_TRUE(frame.activeSelf());
  // Four separate strips form the frame, which leaves the icon between them uncovered. They are no
  // raycast targets, so they cannot take the pointer from the entry beneath.
  std::vector<engine::Image*> edges = frame.GetComponentsInChildren<engine::Image>(true);
  ASSERT_EQ(edges.size(), 4u);
  for (engine::Image* e : edges) {
    EXPECT_EQ(e->gameObject().name(), "Edge");
    EXPECT_FALSE(e->raycastTarget);
    // A strip is 3 units thick along one axis; its length along the other is left open, so either
    // axis may hold the 3.
    const engine::Vector2 size = e->rectTransform()->sizeDelta;
    EXPECT_TRUE(size.x == 3 || size.y == 3) << size.x << "x" << size.y;
  }
  ToolTip* box = ToolTip::Instance.get();
  ASSERT_NE(box, nullptr) << "the persistent UI holds the hover box";
  EXPECT_TRUE(box->visible);
  EXPECT_EQ(box->t_tip->text(), entry.tooltipText());
  // The entry draws its own frame, so the shared selection arrow, if there is one, must not be
  // drawn as well.
  if (SelectionArrow* arrow = SelectionArrow::Instance.get()) EXPECT_FALSE(arrow->renderer && arrow->renderer->enabled());

  // Losing the selection hides the frame but does not destroy it, which is why the reference can
  // still be read.
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(frame.activeSelf());
  EXPECT_FALSE(box->visible);

  // Without an item the entry's button is not interactable.
  entry.SetItem(static_cast<const UnlockableBase*>(nullptr));
  EXPECT_FALSE(entry.controllerButton->interactable());
}

TEST_F(ItemsHudRunTest, TheOverlayShowsWithTheRewardWindowsAndHidesEvenWithoutTheCloseEvent) {
  Boot();
  InventoryOverlay* overlay = nullptr;
  // The search includes inactive objects; if several overlays existed, the last one found would be
  // tested.
  for (InventoryOverlay* o : UiManager::Instance->gameObject().GetComponentsInChildren<InventoryOverlay>(true)) overlay = o;
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(overlay->windows.size(), 1u);
  EXPECT_FALSE(overlay->windows[0]->activeSelf());

  EncounterWindows& queue = *ui->encounterWindows;
  // The new level queues an encounter, and the frame after it opens the level-up window together
  // with the overlay's panels.
  player->inventory->AddLevel();
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(queue.HasEncounter());
  EXPECT_TRUE(overlay->active);
  EXPECT_TRUE(overlay->windows[0]->activeSelf());
  // The queue holds the screen by a base type, so the cast is needed to reach the inventory panel
  // that belongs to the level-up screen.
  auto* screen = dynamic_cast<LevelupScreen*>(queue.levelupScreen.get());
  ASSERT_TRUE(screen && screen->upgradeInventoryUi);
  EXPECT_FALSE(screen->upgradeInventoryUi->weaponContainers.empty()) << "the picker's panel was refreshed";

  // The window goes without its close event: the next frame takes the panels away.
  EncounterWindows::A_WindowClosed.Clear();
  // This ends the encounter, but with its subscribers cleared the closing event reaches no one.
  // The overlay can learn of it only by looking at the queue in its own update, so frames must run
  // before it is checked.
  queue.RewardFinished();
  engine::Engine::RunFrames(2);
  EXPECT_FALSE(queue.HasEncounter());
  EXPECT_FALSE(overlay->active);
  EXPECT_FALSE(overlay->windows[0]->activeSelf());
}

}  // namespace
