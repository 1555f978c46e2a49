/*
 * Drives the chest reward window through a HUD encounter queue in fixed frames and checks what it
 * shows, when it shows it and what each way of closing it changes. SetUp replaces the static hooks
 * for gold, item rolls, granted items and banishes with lambdas over the fixture's fields, so a
 * test sets its input there and reads the outcome from the same place. OpenAndReveal queues a
 * chest, presses Open and steps on until Take appears; Take, Banish or Discard then closes the
 * window. TearDown must undo the hooks, because they outlive the fixture they capture.
 */
#include "ui/hud/chest_window_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/offers/chest_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/anim/anim.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "support/run_fixture.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"

namespace {

// The fixed step behind each frame count below: n frames are n / 60 seconds.
constexpr double kFrame = 1.0 / 60;

// The chest window on a HUD queue with a stand-in player: gold, the banish counts and the items
// taken are recorded here.
class ChestWindowTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The current hooks are kept before any is replaced, so that TearDown can put them back.
    savedGold = EncounterServices::playerGold;
    savedChange = EncounterServices::changeGold;
    savedRoll = ChestUtility::rollChestItem;
    savedAdd = ChestUtility::addPlayerItem;
    savedAllowances = LevelupScreen::allowances;
    savedExists = EncounterWindows::playerExists;
    // Returns the field at the time of the call, so a test can change the gold while the window is
    // open.
    EncounterServices::playerGold = [this] { return std::optional<float>(gold); };
    EncounterServices::changeGold = [this](int v) { gold += static_cast<float>(v); };
    // Whatever chest is asked for, the roll gives the shared `item`. A test therefore picks the
    // outcome by changing that item before the chest is queued.
    ChestUtility::rollChestItem = [this](EChest, float) { return item; };
    ChestUtility::addPlayerItem = [this](EItem e) { taken.push_back(e); };
    EncounterWindows::playerExists = [] { return true; };
    // The counts are handed out as pointers into the fixture, so a banish writes straight into
    // `banishes` and `banishesUsed`. Skips and refreshes share one zero, so none are available.
    // Gold goes through the same field as the EncounterServices hooks.
    LevelupScreen::allowances = [this]() -> std::optional<RewardAllowances> {
      RewardAllowances a;
      a.skips = &zero;
      a.refreshes = &zero;
      a.banishes = &banishes;
      a.skipsUsed = &zero;
      a.refreshesUsed = &zero;
      a.banishesUsed = &banishesUsed;
      a.gold = [this] { return gold; };
      a.changeGold = [this](int v) { gold += static_cast<float>(v); };
      return a;
    };
    ChestWindowUi::banishFromPools = [this](const std::shared_ptr<ItemData>& i) { banished.push_back(i->eItem); };
    ChestWindowUi::goldReservedForChest = [this] { return reserved; };
    item = std::make_shared<ItemData>();
    item->eItem = EItem::Oats;
    item->rarity = EItemRarity::Common;

    engine::GameObject* hud = engine::GameObject::Create("Hud");
    ui = hud->AddComponent<UiManager>();
    ui->encounterWindows = hud->AddComponent<EncounterWindows>();
    screen = engine::GameObject::Create("Levelup", &hud->transform())->AddComponent<LevelupScreen>();
    window = BuildChestWindow(*hud, *screen);
    // The queue opens its chests through this pointer, so it has to be set before the first
    // AddEncounter.
    ui->encounterWindows->chestWindow = window;
    engine::Engine::RunFrames(1, kFrame);
  }
  void TearDown() override {
    EncounterServices::playerGold = savedGold;
    EncounterServices::changeGold = savedChange;
    ChestUtility::rollChestItem = savedRoll;
    ChestUtility::addPlayerItem = savedAdd;
    LevelupScreen::allowances = savedAllowances;
    EncounterWindows::playerExists = savedExists;
    // These hooks are cleared, not put back to an earlier value.
    ChestWindowUi::banishFromPools = nullptr;
    ChestWindowUi::goldReservedForChest = nullptr;
    // One test sets this to a lambda over a local of its own body, so it must be gone before
    // another frame could read it.
    ChestOpening::skipPressed = nullptr;
    RunTest::TearDown();
  }

  // Opens a chest window, presses Open when it appears and runs to the reveal; returns the seconds
  // from Open to the reveal (negative when it never came).
  double OpenAndReveal(EItemRarity rarity) {
    // Set before the chest is queued, because the roll returns this same object.
    item->rarity = rarity;
    ui->encounterWindows->AddEncounter(EEncounter::ChestNormal);
    // Gives up after 60 frames, one second, so that a window that never offers Open fails the test
    // instead of hanging it. The loop for the reveal below allows ten seconds.
    for (int i = 0; i < 60 && !window->b_open->activeSelf(); ++i) engine::Engine::RunFrame(kFrame);
    if (!window->b_open->activeSelf()) return -1;
    window->OpenButton();
    // Taken after the press, so the result leaves out the wait for the Open button.
    const double start = engine::Time::time();
    for (int i = 0; i < 600 && !window->b_take->activeSelf(); ++i) engine::Engine::RunFrame(kFrame);
    return window->b_take->activeSelf() ? engine::Time::time() - start : -1;
  }
  ChestOpening& View() { return *window->chestOpening; }

  float gold = 0;
  int reserved = 0;
  int zero = 0, banishes = 3, banishesUsed = 0;
  std::shared_ptr<ItemData> item;
  std::vector<EItem> taken, banished;
  UiManager* ui = nullptr;
  LevelupScreen* screen = nullptr;
  ChestWindowUi* window = nullptr;
  std::function<std::optional<float>()> savedGold;
  std::function<void(int)> savedChange;
  std::function<std::shared_ptr<ItemData>(EChest, float)> savedRoll;
  std::function<void(EItem)> savedAdd;
  std::function<std::optional<RewardAllowances>()> savedAllowances;
  std::function<bool()> savedExists;
};

// 20 frames are exactly a third of a second. The checks stand at 19 and 22 frames, clear of that
// boundary on both sides, and pass only if the wait keeps running while the game is paused.
TEST_F(ChestWindowTest, OpenAppearsAfterAThirdOfASecondWhileTheGameIsPaused) {
  int opened = 0;
  auto t = ChestWindowUi::A_Open.AddLambda([&] { ++opened; });
  ui->encounterWindows->AddEncounter(EEncounter::ChestEvil);
  // Removed straight after the call, since the event is raised inside AddEncounter and the lambda
  // refers to a local counter.
  ChestWindowUi::A_Open.RemoveToken(t);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_EQ(window->chestType, EChest::Corrupt);
  EXPECT_TRUE(View().gameObject().activeSelf());
  EXPECT_EQ(View().animatorState, "Idle");
  engine::Engine::RunFrames(19, kFrame);  // 0.317 s
  EXPECT_FALSE(window->b_open->activeSelf());
  engine::Engine::RunFrames(3, kFrame);
  EXPECT_TRUE(window->b_open->activeSelf());
  EXPECT_FALSE(window->b_take->activeSelf());
  EXPECT_FALSE(window->b_leave->activeSelf()) << "the leave control stays hidden";
}

TEST_F(ChestWindowTest, TheRevealWaitGrowsWithTheRarityAndTheTiersClimb) {
  struct Case {
    EItemRarity rarity;
    double seconds;  // open wait + tiers + reveal + the pause before the reveal
    int bounces;
    const char* buildup;
  };
  // Each tier climbed adds 0.32 s and a bounce: none for Common, one for Rare, two for Epic, three
  // for Legendary, which makes 0.4 + 0.96 + 3.005 + 0.1 = 4.465 s. Corrupted climbs no tiers but
  // uses Legendary's long reveal, 3.505 s in all.
  for (Case c : {Case{EItemRarity::Common, 0.4 + 1.5 + 0.1, 1, "buildupCommon"},
                 Case{EItemRarity::Rare, 0.4 + 0.32 + 2.26 + 0.1, 2, "buildupRare"},
                 Case{EItemRarity::Epic, 0.4 + 0.64 + 3.005 + 0.1, 3, "buildupEpic"},
                 Case{EItemRarity::Legendary, 0.4 + 0.96 + 3.005 + 0.1, 4, "buildupLegendary"},
                 Case{EItemRarity::Corrupted, 0.4 + 3.005 + 0.1, 1, "buildupLegendary"}}) {
    SCOPED_TRACE(engine::EnumToString(c.rarity));
    int finished = 0;
    // Listens for this case's chest only, so the count must be 1 each time round.
    auto t = ChestOpening::A_ChestFinished.AddLambda([&](const std::shared_ptr<ItemData>&) { ++finished; });
    // A reveal that never comes gives -1, which falls below the lower limit and fails the case.
    const double took = OpenAndReveal(c.rarity);
    ChestOpening::A_ChestFinished.RemoveToken(t);
    // Each wait ends on a frame boundary: a few frames over the sum at most.
    EXPECT_GE(took, c.seconds - kFrame);
    // For Rare, 3.08 s in the table, this accepts about 3.06 to 3.18 s.
    EXPECT_LE(took, c.seconds + 6 * kFrame);
    EXPECT_EQ(finished, 1);
    // The reveal's own bounce comes on top of the tier bounces.
    EXPECT_EQ(View().bounces, c.bounces);
    EXPECT_EQ(View().buildupClip, c.buildup);
    EXPECT_FALSE(View().skipClipPlayed);
    EXPECT_FLOAT_EQ(View().desiredFov < 40 ? 1 : 0, 1) << "the reveal zooms in";
    // Closes the window, so the next case starts from a free queue.
    window->TakeButton();
  }
  // One item per rarity, so each of the five windows really ended with Take.
  EXPECT_EQ(taken.size(), 5u);
}

TEST_F(ChestWindowTest, ASkipInTheOpeningFrameIsIgnoredOneAFrameLaterCutsTheWait) {
  // The longest of the timed openings, so a skip that did nothing would miss the limit below by a
  // wide margin.
  item->rarity = EItemRarity::Legendary;
  ui->encounterWindows->AddEncounter(EEncounter::ChestNormal);
  // 25 frames are 0.42 s, past the third of a second after which Open appears.
  engine::Engine::RunFrames(25, kFrame);
  bool press = true;
  // Reads `press` by reference, so the assignments below act as pressing and releasing the key.
  ChestOpening::skipPressed = [&press] { return press; };
  window->OpenButton();
  // The press lasts the opening frame only: read in that frame, it would skip at once.
  EXPECT_TRUE(View().canSkip);
  EXPECT_FALSE(View().skipped);
  press = false;
  engine::Engine::RunFrames(1, kFrame);
  EXPECT_FALSE(View().skipped) << "the frame of the opening ignores the press";
  press = true;
  const double start = engine::Time::time();
  engine::Engine::RunFrames(1, kFrame);
  // Held for a single frame, so one press is enough to cut the whole wait.
  press = false;
  EXPECT_TRUE(View().skipped);
  for (int i = 0; i < 600 && !window->b_take->activeSelf(); ++i) engine::Engine::RunFrame(kFrame);
  // Without the skip about 4.4 s would still be ahead.
  EXPECT_LT(engine::Time::time() - start, 0.3) << "only the 0.1 s reveal pause is left";
  EXPECT_TRUE(View().skipClipPlayed);
  // Skipping swaps the build-up clip for one named after the rarity.
  EXPECT_EQ(View().buildupClip, "skipLegendary");
}

TEST_F(ChestWindowTest, TheRevealFadesTheTextsInAndTakeAddsTheItemOnce) {
  // Fails at once on the -1 of a reveal that never came.
  ASSERT_GT(OpenAndReveal(EItemRarity::Common), 0);
  EXPECT_EQ(window->hoveredButton, "take");
  EXPECT_TRUE(window->b_banish->activeSelf());
  EXPECT_EQ(window->banishAmount, 3);
  EXPECT_EQ(window->banishPrice, 0) << "the run's first banish is free";
  engine::Engine::RunFrames(2, kFrame);
  EXPECT_GT(window->t_itemName->transform().localScale().x, 1.2f) << "the texts start large";
  // 12 frames since the reveal: the name is part of the way in, and the description, due at 0.25
  // s, has not started.
  engine::Engine::RunFrames(10, kFrame);  // 0.2 s into the 0.35 s fade
  EXPECT_GT(window->nameAlpha, 0);
  EXPECT_LT(window->nameAlpha, 1);
  EXPECT_FLOAT_EQ(window->descAlpha, 0) << "the description comes 0.25 s later";
  // 52 frames, 0.87 s, are enough for both texts to finish and for the name to shrink back to its
  // normal size.
  engine::Engine::RunFrames(40, kFrame);
  EXPECT_FLOAT_EQ(window->nameAlpha, 1);
  EXPECT_FLOAT_EQ(window->t_itemName->transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(window->descAlpha, 1);
  int closed = 0;
  auto t = ChestWindowUi::A_Close.AddLambda([&] { ++closed; });
  window->TakeButton();
  // A second press on a window that is already closing must neither add the item again nor report
  // another close.
  window->TakeButton();
  ChestWindowUi::A_Close.RemoveToken(t);
  EXPECT_EQ(taken, std::vector<EItem>{EItem::Oats});
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(MyTime::paused);
  EXPECT_FALSE(window->window->activeSelf());
}

// What counts is the gold left after the reserve: 34 - 30 = 4 is short of the price of 5, while 35
// - 30 = 5 just covers it.
TEST_F(ChestWindowTest, BanishPaysTheSharedPriceAndLeavesTheGoldAChestStillOwes) {
  banishesUsed = 1;  // one level-up banish so far: the next costs 5
  gold = 34;
  reserved = 30;  // the bought chest pays 30 when this window closes
  ASSERT_GT(OpenAndReveal(EItemRarity::Common), 0);
  EXPECT_EQ(window->banishPrice, 5);
  EXPECT_FALSE(window->BanishButton()) << "34 gold cannot pay the chest and the banish";
  // A refused banish changes nothing and keeps the window open, which is what allows the second
  // try below.
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(gold, 34);
  EXPECT_TRUE(banished.empty());
  // The price is checked against the gold at the moment of the press, so raising it here is
  // enough.
  gold = 35;
  EXPECT_TRUE(window->BanishButton());
  // Only the banish is paid, 35 - 5; the 30 for the chest stay in hand.
  EXPECT_EQ(gold, 30);
  EXPECT_EQ(banished, std::vector<EItem>{EItem::Oats});
  // Both counts moved through the pointers given out in SetUp: 3 to 2 left, 1 to 2 used.
  EXPECT_EQ(banishes, 2);
  EXPECT_EQ(banishesUsed, 2);
  EXPECT_TRUE(taken.empty());
  EXPECT_FALSE(window->IsOpen());
}

TEST_F(ChestWindowTest, DiscardTakesNothingAndShowsItsEffect) {
  int discards = 0;
  ChestWindowUi::showDiscardEffect = [&] { ++discards; };
  ASSERT_GT(OpenAndReveal(EItemRarity::Rare), 0);
  window->DiscardButton();
  // The hook refers to the local counter, so it is cleared while that still exists.
  ChestWindowUi::showDiscardEffect = nullptr;
  EXPECT_EQ(discards, 1);
  EXPECT_TRUE(taken.empty());
  EXPECT_FALSE(window->IsOpen());
}

// Zero is the edge case: its text is white like a positive amount, but it plays the negative clip.
// Red starts below zero and the positive clip above it.
TEST_F(ChestWindowTest, AChestItemCardShowsTheAmountInItsColourAndPicksTheClip) {
  struct Case {
    int amount;
    const char* text;
    engine::Color color;
    const char* clip;
  };
  auto* card = engine::GameObject::Create("Card")->AddComponent<ChestItem>();
  item->icon = "oats";
  for (Case c : {Case{-1, "-1", {1, 0, 0, 1}, "ItemNegative"}, Case{0, "0", {1, 1, 1, 1}, "ItemNegative"},
                 Case{2, "2", {1, 1, 1, 1}, "ItemPositive"}}) {
    // The same card is used for all three, so Set has to replace everything left by the amount
    // before.
    card->Set(*item, c.amount);
    EXPECT_EQ(card->amountText, c.text);
    EXPECT_EQ(card->amountColor, c.color);
    EXPECT_EQ(card->clip, c.clip);
    EXPECT_EQ(card->icon, "oats");
  }
}

// The chest view's animator and particle systems over one opening: closed at rest, the lid
// swinging open, a bounce per tier; the glow and the chest's own emission only while the item
// builds up; the shine in the revealed rarity's colour.
TEST_F(ChestWindowTest, TheViewsAnimatorAndParticlesFollowTheOpening) {
  ChestOpening& view = View();
  // Fatal checks, because the pointers are dereferenced all through the test.
  ASSERT_TRUE(view.chestAnimator);
  ASSERT_TRUE(view.backgroundGlow);
  ASSERT_TRUE(view.itemShineParticles);
  ASSERT_FALSE(view.psChestEmission.empty());
  engine::Animator& animator = *view.chestAnimator;
  auto state = [&](const char* name) { return animator.GetCurrentAnimatorStateInfo(0).IsName(name); };
  // Makes sure the names exist on the first layer, so that a failing state check later means a
  // wrong state and not an unknown name.
  for (const char* name : {"Idle", "Open", "OpenedBounce"}) EXPECT_TRUE(animator.HasState(0, name)) << name;
  // Counts the chest's emitters that are running: 0 must mean all are off and the full size that
  // all are on.
  auto emitting = [&] {
    int n = 0;
    for (const auto& ps : view.psChestEmission) n += ps->isEmitting() ? 1 : 0;
    return n;
  };
  // The 3D chest the view's camera draws (the null renderer makes render textures too).
  engine::Transform* lid = view.transform().Find("ChestLid");
  ASSERT_NE(lid, nullptr);

  item->rarity = EItemRarity::Epic;
  ui->encounterWindows->AddEncounter(EEncounter::ChestNormal);
  // The view is already at rest when the chest is queued, with no frame run yet.
  EXPECT_TRUE(state("Idle"));
  for (int i = 0; i < 60 && !window->b_open->activeSelf(); ++i) engine::Engine::RunFrame(kFrame);
  // Measured at rest before Open is pressed. Both the lift and the return to closed are judged
  // against this height.
  const float closedLid = lid->localPosition().y;
  EXPECT_FALSE(view.backgroundGlow->isEmitting());
  EXPECT_EQ(emitting(), 0);

  window->OpenButton();
  EXPECT_TRUE(state("Open")) << "the opening starts at once";
  engine::Engine::RunFrames(20, kFrame);  // 0.33 s: the lid is on its way
  EXPECT_GT(lid->localPosition().y, closedLid + 0.2f) << "the open clip lifts the lid";
  // 26 frames after Open, 0.43 s.
  engine::Engine::RunFrames(6, kFrame);  // past the 0.4 s wait: the first tier bounces
  EXPECT_TRUE(state("OpenedBounce"));
  // Tests the pointer before using it, so a missing effect ends the test instead of crashing it.
  ASSERT_TRUE(view.fxCommon && view.fxCommon->activeSelf());
  auto* burst = view.fxCommon->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->particleCount(), 0) << "a tier's effect bursts as it switches on";

  for (int i = 0; i < 120 && !view.spinning; ++i) engine::Engine::RunFrame(kFrame);
  ASSERT_TRUE(view.spinning);
  // Ten frames leave the emitters time to put out at least one particle, which is counted below.
  engine::Engine::RunFrames(10, kFrame);
  EXPECT_TRUE(view.backgroundGlow->isEmitting()) << "the glow builds up behind the chest";
  EXPECT_EQ(emitting(), static_cast<int>(view.psChestEmission.size()));
  EXPECT_GT(view.psChestEmission.front()->particleCount(), 0);

  for (int i = 0; i < 600 && !window->b_take->activeSelf(); ++i) engine::Engine::RunFrame(kFrame);
  ASSERT_TRUE(window->b_take->activeSelf());
  EXPECT_TRUE(state("OpenedBounce"));
  EXPECT_FALSE(view.backgroundGlow->isEmitting());
  // The state stays on the bounce while the emitters go quiet, so the end of the build-up shows in
  // the particles and not in the animator's state.
  EXPECT_EQ(emitting(), 0) << "the chest stops emitting at the reveal";
  EXPECT_TRUE(view.itemShine->activeSelf());
  EXPECT_EQ(view.itemShineParticles->main.startColor, MyColorUtility::GetItemRarityColor(EItemRarity::Epic));
  EXPECT_TRUE(view.itemShineParticles->isEmitting());
  window->TakeButton();

  // The next chest starts closed again.
  ui->encounterWindows->AddEncounter(EEncounter::ChestNormal);
  EXPECT_TRUE(state("Idle"));
  // Two frames let the animator write the resting pose; the lid, still raised from the last chest,
  // must be exactly back.
  engine::Engine::RunFrames(2, kFrame);
  EXPECT_FLOAT_EQ(lid->localPosition().y, closedLid);
}

// The reveal rumbles the controller once (0.7 for 0.25 s); a name that wraps to two lines pushes
// the description down so that its top stays 4 units below the name's lowest character.
TEST_F(ChestWindowTest, TheRevealRumblesAndATwoLineNameKeepsTheDescriptionFourUnitsBelowIt) {
  // One entry per call, so the size shows how often the controller rumbled.
  std::vector<std::pair<float, float>> rumbles;
  ChestWindowUi::rumble = [&](float intensity, float seconds) { rumbles.emplace_back(intensity, seconds); };
  ASSERT_GT(OpenAndReveal(EItemRarity::Common), 0);
  // Cleared as soon as the reveal is over, because the lambda refers to the local list.
  ChestWindowUi::rumble = nullptr;
  ASSERT_EQ(rumbles.size(), 1u);
  EXPECT_FLOAT_EQ(rumbles[0].first, 0.7f);
  EXPECT_FLOAT_EQ(rumbles[0].second, 0.25f);

  engine::Engine::RunFrames(60, kFrame);  // the texts have come in at their own size
  engine::Label& name = *window->t_itemName;
  engine::Label& desc = *window->t_itemDesc;
  engine::Transform& parent = *desc.transform().parent();
  // Measures the space between the texts: lowest visible character of the name minus highest of
  // the description, both brought into the description's parent so that the units match.
  auto gap = [&] {
    // The character boxes are read right after this, so they must be rebuilt for the text just
    // set.
    name.ForceMeshUpdate();
    desc.ForceMeshUpdate();
    // Starting at the infinities lets the first visible character replace them. Characters that
    // are not visible are passed over, as they would not mark the edge of the text.
    float nameBottom = std::numeric_limits<float>::infinity(), descTop = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < name.textInfo().characterCount; ++i)
      if (const auto& c = name.textInfo().characterInfo[static_cast<size_t>(i)]; c.isVisible)
        nameBottom = std::min(nameBottom, parent.InverseTransformPoint(name.transform().TransformPoint(c.bottomLeft)).y);
    for (int i = 0; i < desc.textInfo().characterCount; ++i)
      if (const auto& c = desc.textInfo().characterInfo[static_cast<size_t>(i)]; c.isVisible)
        descTop = std::max(descTop, parent.InverseTransformPoint(desc.transform().TransformPoint(c.topRight)).y);
    return nameBottom - descTop;
  };
  desc.SetText("+25 Max HP");
  name.SetText("Oats");
  window->PositionDescription();
  // A copy, kept as the one-line position that the last check returns to.
  const engine::Vector2 oneLine = desc.GetComponent<engine::RectTransform>()->anchoredPosition;
  ASSERT_EQ(name.textInfo().lineCount, 1);
  EXPECT_FLOAT_EQ(oneLine.y, -135) << "a one-line name leaves the description where the window placed it";
  name.SetText("The Long Bowl Of Slightly Burnt Breakfast Oats");
  window->PositionDescription();
  // The gap below only means something if the name really takes two lines, so this check is fatal.
  ASSERT_EQ(name.textInfo().lineCount, 2) << "the name wraps";
  EXPECT_LT(desc.GetComponent<engine::RectTransform>()->anchoredPosition.y, oneLine.y) << "the description moved down";
  engine::Engine::RunFrames(1, kFrame);  // the layout places the moved rect
  EXPECT_NEAR(gap(), 4, 0.05f);
  name.SetText("Oats");
  window->PositionDescription();
  // Compared exactly: each call must work from the original place, because moving from the current
  // one would add up over repeated chests.
  EXPECT_EQ(desc.GetComponent<engine::RectTransform>()->anchoredPosition, oneLine) << "back where it was";
  window->TakeButton();
}

}  // namespace
