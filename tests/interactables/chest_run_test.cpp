// A chest on the program's own first stage: the real boot, content and hooks. The player's
// detector hovers a chest placed before it, the purchase opens the chest window with the game
// paused, the opening reveals the rolled item with its filled description, and taking it adds the
// item, pays the price at the close and counts the chest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data/item_data.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "interactables/chest_templates.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "items/item_inventory.h"
#include "pickups/money_utility.h"
#include "player/my_player.h"
#include "progression/run_stats.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "support/test_run.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/text_services.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"

namespace {

// Fixture for a run on the real boot. SetUp prepares the boot in a temporary folder, and the test
// calls Boot() itself to bring up the renderer, the input and the first map. TearDown also empties
// the static window queue, which would otherwise carry pending windows into a later test.
class ChestRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    testsupport::EndRealBootTest();
    EncounterWindows::nextMapQueue.clear();
  }

  // The renderer, the scripted input, the text services and the boot scene are in place before
  // Engine::Boot. Returns with player set once the GameManager reports that it is playing.
  void Boot() {
    testsupport::StartRenderer(true, 640, 360);
    ASSERT_EQ(testsupport::StartInput(), "");
    testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    // Localization becomes ready over several frames. The wait ends after 120 frames, two seconds,
    // so a load that hangs cannot block the test.
    for (int i = 0; i < 120 && !engine::Localization::isInitialized(); ++i) engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    // Up to 400 frames, about 6.7 s, for the stage to load; the assertion after it reports a run
    // that did not start.
    for (int i = 0; i < 400 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    ASSERT_TRUE(player && player->inventory);
  }

  testsupport::TempFolder temp;
  MyPlayer* player = nullptr;
};

TEST_F(ChestRunTest, ABoughtChestOpensItsWindowRevealsTheItemAndPaysAtTheClose) {
  Boot();
  engine::Engine::RunFrames(30);
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr) << "the stage's player carries the interaction detector";
  ASSERT_TRUE(UiManager::Instance && UiManager::Instance->encounterWindows);
  EncounterWindows& queue = *UiManager::Instance->encounterWindows;
  auto* window = dynamic_cast<ChestWindowUi*>(queue.chestWindow.get());
  ASSERT_NE(window, nullptr) << "chest rewards open the chest window";

  // Two units ahead of the player, so that the detector picks this chest and not another one of
  // the stage.
  const engine::Vector3 at = player->transform().position() + player->transform().forward() * 2.0f;
  engine::GameObject* chestObject = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  // The object itself is gone once paid (the stage has chests of the same name around it).
  engine::Handle<engine::GameObject> chestAlive(chestObject);
  chestObject->transform().SetPosition(at);
  auto* chest = chestObject->GetComponent<InteractableChest>();
  PlayerInventory& inventory = *player->inventory;
  const int price = chest->GetPrice();
  EXPECT_EQ(price, MoneyUtility::GetChestPrice());
  // Adds the difference, whatever the run starts with: with 10 gold and a price of 50 it adds 40.
  // Holding exactly the price lets the end of the test expect 0.
  inventory.ChangeGold(price - static_cast<int>(inventory.gold()));
  ASSERT_EQ(inventory.gold(), static_cast<float>(price));
  engine::Engine::RunFrames(3);
  EXPECT_EQ(detector->currentInteractable.get(), chest) << "the chest in reach is hovered";
  EXPECT_EQ(chest->GetInteractString(), std::to_string(price) + "<sprite name=gold></color>");

  int bought = 0, opened = 0, interacted = 0;
  // The three lambdas capture locals by reference and the events are static, so their tokens must
  // be removed before the test returns.
  auto t1 = InteractableChest::A_ChestBought.AddLambda([&] { ++bought; });
  auto t2 = InteractableChest::A_ChestOpened.AddLambda([&] { EXPECT_EQ(bought, 1) << "bought before opened"; ++opened; });
  auto t3 = DetectInteractables::A_Interacted.AddLambda([&](BaseInteractable* i, bool r) {
    EXPECT_EQ(i, chest);
    EXPECT_TRUE(r);
    ++interacted;
  });
  const int itemsBefore = inventory.itemInventory->items.Count();
  // The purchase raises its events within this call, so the counters are checked before another
  // frame runs.
  detector->TryInteract();
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(interacted, 1);
  EXPECT_EQ(RunStats::GetStat("chestsOpened"), 1);
  EXPECT_EQ(RunStats::GetStat("chestsBought"), 1);
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(inventory.gold(), static_cast<float>(price)) << "paid at the close, not at the purchase";

  // With the frame above this makes 11 frames, 0.18 s, before the 0.35 s delay ends. The next 20
  // bring it to 0.52 s, after it.
  engine::Engine::RunFrames(10);
  ASSERT_TRUE(window->b_open);
  EXPECT_FALSE(window->b_open->activeSelf()) << "Open comes 0.35 s after the window";
  engine::Engine::RunFrames(20);
  EXPECT_TRUE(window->b_open->activeSelf());
  // Opening is what sets itemData, so the rolled item can be read from here on.
  window->OpenButton();
  ASSERT_NE(window->itemData, nullptr);
  // A shared pointer of its own keeps the item data valid for the checks made after the window has
  // closed.
  const std::shared_ptr<ItemData> rolled = window->itemData;
  // Waits for Take to appear instead of a fixed time, for at most five seconds.
  for (int i = 0; i < 60 * 5 && !window->b_take->activeSelf(); ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(window->b_take->activeSelf()) << "the reveal offers Take";
  EXPECT_TRUE(window->b_banish->activeSelf());
  // One more second lets the description fade in fully, which descAlpha = 1 confirms below.
  engine::Engine::RunFrames(60);
  ASSERT_TRUE(window->t_itemDesc);
  EXPECT_EQ(window->t_itemName->text(), rolled->GetName());
  EXPECT_EQ(window->t_itemDesc->text(), rolled->GetDescription());
  // A brace left in the text would be a placeholder that got no value.
  EXPECT_EQ(window->t_itemDesc->text().find('{'), std::string::npos) << "the description is filled";
  EXPECT_FLOAT_EQ(window->descAlpha, 1);

  // Closing, unpausing, adding the item and paying all happen inside this call, so no frame is
  // needed before the checks.
  window->TakeButton();
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(MyTime::paused);
  EXPECT_EQ(inventory.itemInventory->GetAmount(rolled->eItem) >= 1, true);
  EXPECT_GE(inventory.itemInventory->items.Count(), itemsBefore);
  EXPECT_EQ(inventory.gold(), 0.0f) << "exactly the price was enough";
  EXPECT_EQ(MoneyUtility::GetChestPrice(), 72) << "the next chest costs more";
  // The chest object goes a little later than the payment; the handle turns false once it is
  // destroyed.
  engine::Engine::RunFrames(2);
  EXPECT_FALSE(chestAlive) << "the paid chest is gone";
  InteractableChest::A_ChestBought.RemoveToken(t1);
  InteractableChest::A_ChestOpened.RemoveToken(t2);
  DetectInteractables::A_Interacted.RemoveToken(t3);
}

}  // namespace
