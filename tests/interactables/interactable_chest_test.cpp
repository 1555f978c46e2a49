#include "interactables/interactable_chest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/offers/chest_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "engine/log/assert.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "interactables/chest_templates.h"
#include "interactables/detect_interactables.h"
#include "progression/challenges_tracker.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {

// Draws one value for every NextDouble.
class FixedRandom : public engine::SystemRandom {
 public:
  // The base class wants a seed, but it has no effect on the draws because Sample is overridden.
  explicit FixedRandom(double v) : engine::SystemRandom(0), value(v) {}
  double Sample() override { return value; }
  double value;
};

// Chests against a stand-in run: gold, the price and its rises, the Key, the roll and the items
// the player gets are recorded here; the HUD's queue is real (its reward kinds wait in the queue,
// as no player exists to open them).
class ChestTest : public testsupport::RunTest {
 protected:
  // The current hooks are copied before they are overwritten; in the other order TearDown would
  // restore lambdas that point at a dead fixture.
  void SetUp() override {
    RunTest::SetUp();
    saved.push_back({EncounterServices::playerGold, EncounterServices::changeGold, EncounterServices::chestPrice});
    savedRoll = ChestUtility::rollChestItem;
    savedAdd = ChestUtility::addPlayerItem;
    EncounterServices::playerGold = [this] { return std::optional<float>(gold); };
    // The amount is a signed change, so a payment arrives negative: 30 + (-30) leaves 0.
    EncounterServices::changeGold = [this](int v) { gold += static_cast<float>(v); };
    // Price is read through the fixture on each call, so a test can change it between Interact and
    // the window's close and see which value is used.
    EncounterServices::chestPrice = [this] { return static_cast<float>(price); };
    ChestServices::increaseChestPrice = [this] { ++rises; };
    ChestServices::keyChance = [this] { return keyChance; };
    ChestServices::showFreeChest = [this](engine::Vector3 at) { notices.push_back(at); };
    // The kind and the second argument are ignored: a test decides the outcome through rolled, or
    // through rollThrows for the failure path.
    ChestUtility::rollChestItem = [this](EChest, float) {
      if (rollThrows) throw std::runtime_error("the pool of that rarity is empty");
      return rolled;
    };
    ChestUtility::addPlayerItem = [this](EItem item) { granted.push_back(item); };
    rolled = std::make_shared<ItemData>();
    rolled->eItem = EItem::Oats;
    auto* hud = engine::GameObject::Create("Hud");
    ui = hud->AddComponent<UiManager>();
    ui->encounterWindows = hud->AddComponent<EncounterWindows>();
    // With each draw fixed at 0.5, a chance of 1.0 succeeds and a chance of 0.5 fails, because the
    // draw has to be below the chance.
    MyRandom::random = std::make_unique<FixedRandom>(0.5);
  }
  void TearDown() override {
    EncounterServices::playerGold = saved[0].playerGold;
    EncounterServices::changeGold = saved[0].changeGold;
    EncounterServices::chestPrice = saved[0].chestPrice;
    ChestUtility::rollChestItem = savedRoll;
    ChestUtility::addPlayerItem = savedAdd;
    // Drops the ChestServices lambdas, which capture this fixture and must not be called after it
    // is gone.
    ChestServices::Reset();
    ChallengesTracker::modifierNames.clear();
    MyRandom::random.reset();
    RunTest::TearDown();
  }

  // Places a copy of the kind's template. No frame is run here, so a test that depends on what a
  // chest does when it starts has to call RunFrames itself.
  InteractableChest* Chest(EChest kind, engine::Vector3 at = {0, 0, 0}) {
    engine::GameObject* go = engine::Instantiate(*ChestTemplates::Chest(kind));
    go->transform().SetPosition(at);
    return go->GetComponent<InteractableChest>();
  }
  // Copies the waiting encounters in order, so one comparison checks both which windows were
  // queued and how many.
  std::vector<EEncounter> Queued() const {
    return {ui->encounterWindows->rewardQueue.begin(), ui->encounterWindows->rewardQueue.end()};
  }

  // Holds the three EncounterServices hooks as they were before SetUp; the vector below gets one
  // entry per test, read back as saved[0].
  struct Saved {
    std::function<std::optional<float>()> playerGold;
    std::function<void(int)> changeGold;
    std::function<float()> chestPrice;
  };
  std::vector<Saved> saved;
  std::function<std::shared_ptr<ItemData>(EChest, float)> savedRoll;
  std::function<void(EItem)> savedAdd;
  // Gold and price start equal, so a default purchase also tests the boundary: exactly enough gold
  // buys the chest and leaves 0.
  float gold = 30;
  int price = 30;
  int rises = 0;
  // Left empty, no Key takes part and a priced chest is paid for in full.
  std::optional<float> keyChance;
  std::vector<engine::Vector3> notices;
  bool rollThrows = false;
  std::shared_ptr<ItemData> rolled;
  std::vector<EItem> granted;
  UiManager* ui = nullptr;
};

TEST_F(ChestTest, EachKindQueuesItsWindowAndPaysItsPriceAtTheClose) {
  struct Case {
    EChest kind;
    EEncounter window;
    bool paid;
  };
  for (Case c : {Case{EChest::Normal, EEncounter::ChestNormal, true}, Case{EChest::Corrupt, EEncounter::ChestEvil, true},
                 Case{EChest::Ghost, EEncounter::ChestGhost, true}, Case{EChest::Free, EEncounter::ChestFree, false},
                 Case{EChest::FreeCrypt, EEncounter::ChestFreeCrypt, false}}) {
    SCOPED_TRACE(engine::EnumToString(c.kind));
    // The fixture lives through the whole loop, so what the previous kind left behind has to be
    // cleared before the next one.
    gold = 30;
    rises = 0;
    ui->encounterWindows->rewardQueue.clear();
    InteractableChest* chest = Chest(c.kind);
    // The handle is taken while the chest exists; after the close the raw pointer may dangle,
    // whereas the handle can still be tested and turns false.
    engine::Handle<InteractableChest> alive(chest);
    EXPECT_EQ(chest->GetPrice(), c.paid ? 30 : 0);
    EXPECT_EQ(chest->GetInteractString(), std::string(c.paid ? "30" : "0") + "<sprite name=gold></color>");
    EXPECT_EQ(chest->GetColor(), InteractableChest::affordableColor);
    std::vector<std::string> events;
    // Both listeners capture events, which is local to this round, so their tokens are removed
    // before the round ends.
    auto t1 = InteractableChest::A_ChestBought.AddLambda([&] { events.push_back("bought"); });
    auto t2 = InteractableChest::A_ChestOpened.AddLambda([&] { events.push_back("opened"); });
    EXPECT_TRUE(chest->Interact());
    InteractableChest::A_ChestBought.RemoveToken(t1);
    InteractableChest::A_ChestOpened.RemoveToken(t2);
    // A paid chest reports the purchase before the opening, and a free one reports the opening
    // alone.
    const std::vector<std::string> expected =
        c.paid ? std::vector<std::string>{"bought", "opened"} : std::vector<std::string>{"opened"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(Queued(), std::vector<EEncounter>{c.window});
    EXPECT_EQ(gold, 30) << "nothing is paid before the window closes";
    EXPECT_TRUE(chest->opening);
    // Raising the price to 999 exposes a free chest that charges by mistake: its gold would end at
    // 30 - 999 = -969 instead of 30.
    price = c.paid ? 30 : 999;  // the price is read again at the close
    ChestWindowUi::A_Close.Raise();
    price = 30;
    EXPECT_EQ(gold, c.paid ? 0 : 30) << "30 gold buys a chest of price 30";
    EXPECT_EQ(rises, c.paid ? 1 : 0);
    // The chest's removal is checked after a frame has run, not directly after the close event.
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(alive) << "the chest is gone after its window";
  }
}

// One gold short of the price must end in a refusal: no event, no queued window, no opening flag
// and no change of gold. What the player gets instead is the popup, whose text, scale, colour and
// place are checked.
TEST_F(ChestTest, TooLittleGoldShowsThePopupAndChangesNothing) {
  AlwaysUi always;
  AlwaysUi::Instance = &always;
  engine::GameObject* popupObject = engine::GameObject::Create("Popup");
  auto* popup = popupObject->AddComponent<UiTextPopup>();
  popup->parent = popupObject;
  popup->t_text = engine::ui::CreateChild<engine::Label>(popupObject->transform(), "Text");
  always.UiTextPopup = popup;
  // 29 against a price of 30 is the nearest miss, next to the 30 against 30 that succeeds
  // elsewhere.
  gold = 29;
  InteractableChest* chest = Chest(EChest::Normal);
  EXPECT_EQ(chest->GetInteractString(), "<color=red>30<sprite name=gold></color>");
  EXPECT_EQ(chest->GetColor(), InteractableChest::cantAffordColor);
  int opened = 0;
  auto t = InteractableChest::A_ChestOpened.AddLambda([&] { ++opened; });
  EXPECT_FALSE(chest->Interact());
  InteractableChest::A_ChestOpened.RemoveToken(t);
  // The instance is a local of this test, so the static pointer is cleared before it goes out of
  // scope.
  AlwaysUi::Instance = nullptr;
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(chest->opening);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(gold, 29);
  EXPECT_EQ(popup->t_text->text(), LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"));
  EXPECT_FLOAT_EQ(popup->desiredScale.x, 0.75f);
  EXPECT_EQ(popup->t_text->color, MyColorUtility::interactDisabledOutlineColor);
  // The expected place is worked out from the current screen size, so the check does not depend on
  // one resolution.
  EXPECT_NEAR(popupObject->transform().position().x, 0.55f * static_cast<float>(engine::Screen::width()), 1e-3);
  EXPECT_NEAR(popupObject->transform().position().y, 0.55f * static_cast<float>(engine::Screen::height()), 1e-3);
}

// A_Close is not raised here, so the grant, the payment and the price rise must all have happened
// inside Interact.
TEST_F(ChestTest, TheSkipSettingGrantsAndPaysInTheSameCall) {
  testsupport::TestSaves saves;
  saves.saves.config->cfGameSettings.skip_chest_animation = 1;
  InteractableChest* chest = Chest(EChest::Normal);
  EXPECT_TRUE(chest->Interact());
  EXPECT_EQ(granted, std::vector<EItem>{EItem::Oats});
  EXPECT_EQ(gold, 0);
  EXPECT_EQ(rises, 1);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ChestTest, AKeyThatProcsFreesTheChestShowsTheNoticeAndKeepsThePrice) {
  // The draw of 0.5 is below 1.0, so the Key frees this chest.
  keyChance = 1.0f;
  InteractableChest* chest = Chest(EChest::Normal, {4, 0, 2});
  ASSERT_TRUE(chest->Interact());
  ChestWindowUi::A_Close.Raise();
  EXPECT_EQ(gold, 30);
  EXPECT_EQ(rises, 0);
  ASSERT_EQ(notices.size(), 1u);
  // The notice appears 1.5 above the chest: a chest at (4, 0, 2) gives (4, 1.5, 2).
  EXPECT_EQ(notices[0], engine::Vector3(4, 1.5f, 2));
  keyChance = 0.5f;  // the draw is 0.5: not below the chance
  InteractableChest* second = Chest(EChest::Normal);
  ASSERT_TRUE(second->Interact());
  ChestWindowUi::A_Close.Raise();
  // Gold going from 30 to 0 with a single rise shows that one chest paid, although the close event
  // was raised twice in this test.
  EXPECT_EQ(gold, 0);
  EXPECT_EQ(rises, 1);
}

// Chests share one static close event, so each has to know whether the window was its own. If the
// idle chest answered too, gold would end at -30 and rises at 2.
TEST_F(ChestTest, OnlyTheOpeningChestAnswersTheWindowClose) {
  engine::Handle<InteractableChest> idle(Chest(EChest::Normal));
  engine::Handle<InteractableChest> bought(Chest(EChest::Normal));
  ASSERT_TRUE(bought->Interact());
  ChestWindowUi::A_Close.Raise();
  EXPECT_EQ(gold, 0);
  EXPECT_EQ(rises, 1);
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(idle) << "the idle chest stays";
  EXPECT_FALSE(bought);
  // A second close with no chest opening must leave the count of rises alone.
  ChestWindowUi::A_Close.Raise();
  EXPECT_EQ(rises, 1);
}

TEST_F(ChestTest, WhileHoveredThePromptFollowsTheGold) {
  InteractableChest* chest = Chest(EChest::Normal);
  engine::GameObject* player = engine::GameObject::Create("Player");
  auto* detector = player->AddComponent<DetectInteractables>();
  detector->whatIsInteractable = 0;  // hover by hand: the search finds nothing
  detector->t_interact = engine::ui::CreateChild<engine::Label>(player->transform(), "Prompt");
  // The detector gets its first frame before the hover is set by hand, so its own start and search
  // do not interfere with it.
  engine::Engine::RunFrames(1);
  detector->currentInteractable = chest;
  chest->StartHover(detector);
  detector->RefreshPrompt(*chest);
  EXPECT_EQ(detector->t_interact->text(), "30<sprite name=gold></color>");
  gold = 10;
  // Calling FixedUpdate directly refreshes the hovered prompt without running a frame. Gold of 10
  // turns the price of 30 red, and 40 turns it back.
  chest->FixedUpdate();
  EXPECT_EQ(detector->t_interact->text(), "<color=red>30<sprite name=gold></color>");
  EXPECT_EQ(detector->t_interact->color, InteractableChest::cantAffordColor);
  gold = 40;
  chest->FixedUpdate();
  EXPECT_EQ(detector->t_interact->text(), "30<sprite name=gold></color>");
  EXPECT_EQ(detector->t_interact->color, InteractableChest::affordableColor);
}

TEST_F(ChestTest, UnderNoItemsChestsSwitchOffAtStartAndCannotBeUsed) {
  // The modifier has to be in place before the frame in which the chest starts, since that is when
  // the chest switches itself off.
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_ITEMS);
  std::vector<std::string> spawned;
  auto t = BaseInteractable::A_DebugSpawn.AddLambda([&](const std::string& n) { spawned.push_back(n); });
  InteractableChest* chest = Chest(EChest::Normal);
  engine::Engine::RunFrames(1);
  BaseInteractable::A_DebugSpawn.RemoveToken(t);
  EXPECT_FALSE(chest->gameObject().activeSelf());
  EXPECT_FALSE(chest->CanInteract());
  EXPECT_EQ(spawned, std::vector<std::string>{"Chests"}) << "still counted as placed";
}

// When the roll throws, RollItem logs the exception's text and falls back to the first entry of
// unsortedItems, so a chest still yields an item.
TEST_F(ChestTest, AThrowingRollLogsItsMessageAndGivesTheRegistrysFirstItem) {
  testsupport::TestRegistry registry;
  auto first = std::make_shared<ItemData>();
  first->eItem = EItem::Battery;
  registry.data.unsortedItems.push_back(first);
  rollThrows = true;
  testsupport::LogCapture log;
  // Shared pointers compare by identity, so this proves it is the registry's own object and not an
  // equal copy.
  EXPECT_EQ(ChestUtility::RollItem(EChest::Normal), first);
  bool logged = false;
  // The log may hold other lines, so the whole capture is searched; the expected line is the
  // exception text after an "E " prefix.
  for (const std::string& line : log.lines) logged |= line == "E the pool of that rarity is empty";
  EXPECT_TRUE(logged);
  ChestUtility::OpenChestNoAnimation(EChest::Free);
  // Battery instead of the fixture's Oats shows that opening without animation goes through the
  // same fallback.
  EXPECT_EQ(granted, std::vector<EItem>{EItem::Battery});
}

TEST_F(ChestTest, KindsAndEncountersOutsideTheTablesAreRefused) {
  EXPECT_EQ(ChestUtility::ChestTypeToEncounter(EChest::Ghost), EEncounter::ChestGhost);
  EXPECT_EQ(ChestUtility::EncounterToChestType(EEncounter::ChestFreeCrypt), EChest::FreeCrypt);
  // Caught by hand instead of with a throw macro so that the message, including the offending
  // value, can be compared.
  try {
    ChestUtility::ChestTypeToEncounter(static_cast<EChest>(9));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown chest type: 9");
  }
  try {
    ChestUtility::EncounterToChestType(EEncounter::Levelup);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown chest encounter: Levelup");
  }
  // Asserts are made non-fatal just while a chest with an unknown kind goes through Interact and
  // the close, then fatal again before the checks.
  engine::SetAssertsFatal(false);
  InteractableChest* chest = Chest(EChest::Normal);
  // The kind is changed after the chest is built, because 9 is outside the tables.
  chest->chestType = static_cast<EChest>(9);
  chest->Interact();
  ChestWindowUi::A_Close.Raise();
  engine::SetAssertsFatal(true);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(gold, 30) << "nothing is paid for a chest that queued nothing";
}

TEST_F(ChestTest, ADroppedChestOpensOnThePlayersTouchAfterItsDelay) {
  DriveClock();
  engine::LayerMask::SetLayerName(9, "Player");
  // The clock is set before the chest is created, because its ready time is worked out from it:
  // 100 + 0.6 = 100.6.
  MyTime::time = 100;
  engine::GameObject* dropped = engine::Instantiate(*ChestTemplates::OpenChestNormal());
  auto* open = dropped->GetComponent<OpenChest>();
  EXPECT_FLOAT_EQ(open->readyForPickupTime, 100.6f);
  int opened = 0;
  auto t = OpenChest::A_Open.AddLambda([&] { ++opened; });
  engine::GameObject* player = engine::GameObject::Create("Player");
  player->SetLayer(9);
  player->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  auto* body = player->AddComponent<engine::Rigidbody>();
  // Kinematic, so gravity does not carry the player away from the chest while the delay runs.
  body->SetIsKinematic(true);
  engine::Engine::RunFrames(10, 0.02);  // 0.2 s: still closed
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(dropped->activeSelf());
  // 30 more steps of 0.02 s bring the clock to about 100.8, past 100.6. The player has not moved,
  // so a touch that began too early must still open the chest once the delay is over.
  engine::Engine::RunFrames(30, 0.02);
  OpenChest::A_Open.RemoveToken(t);
  // One opening despite the continued contact; the chest switches itself off, and gold and price
  // stay as they were.
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(dropped->activeSelf());
  EXPECT_EQ(Queued(), std::vector<EEncounter>{EEncounter::ChestNormal});
  EXPECT_EQ(gold, 30);
  EXPECT_EQ(rises, 0);
}

}  // namespace
