// The objective list: its sequences on an ordinary stage, the Graveyard and the final-boss stage,
// the rows' slide and flash on the game clock, and the objective arrow's placement and hiding.
#include "ui/hud/objective_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/hud/items_hud.h"
#include "ui/hud/map_hud.h"
#include "ui/hud/objective_arrow.h"
#include "ui/hud/ui_manager.h"

namespace {

// Runs the objective list and arrow against hooks that the fixture answers from its own fields, so
// a test changes the stage by assigning a field or raising an event and then stepping frames. Hud
// builds the same map HUD for both fixtures, and the derived one adds a camera, a target and a
// player position. Several checks bracket a delay, with one just before it is due and one just
// after. Others recompute a row's easing from its own timer, so they do not depend on the exact
// frame.
constexpr double kFrame = 1.0 / 60.0;

// The hooks are static and either point at this object's fields or capture this, so they have to
// be set before the HUD is used and cleared before the fixture goes.
class ObjectiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    MyTime::paused = false;
    MyTime::timeScale = 1;
    testsupport::UseMemoryLocalization();
    // Entries map a key to itself, which lets the tests compare a row's text with the key it was
    // made from.
    for (const char* key :
         {"OBJECTIVE_FIND_BOSS", "OBJECTIVE_DEFEAT_BOSS", "OBJECTIVE_DEFEAT_BOSS_FINAL", "OBJECTIVE_SURVIVE",
          "OBJECTIVE_ENTER_PORTAL", "OBJECTIVE_GRAVEYARD_CRYPT_ESCAPE", "OBJECTIVE_GRAVEYARD_FIND_CRYPT"})
      testsupport::SetLocalizationEntry("Game_HUD", key, key);
    // This one has placeholders, so the row's text shows the numbers it was given, as in "Keys
    // 1/4".
    testsupport::SetLocalizationEntry("Game_HUD", "OBJECTIVE_GRAVEYARD_CRYPT_KEYS",
                                      "Keys {current}/{target}");
    ObjectiveServices::bossSpawned = &bossSpawned;
    // Read at call time, so assigning keys in a test is enough to change what the next call
    // reports.
    ObjectiveServices::cryptKeysHeld = [this] { return keys; };
    InventoryHudEvents::itemAdded = &itemAdded;
    RunState::currentMap = [this] { return &map; };
    RunState::isFinalBossStage = [this] { return finalBoss; };
    engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
  }
  void TearDown() override {
    // Resets the engine while the hooks still lead to live fields; clearing them first would leave
    // whatever the reset tears down without them.
    engine::Engine::Reset();
    ObjectiveServices::bossSpawned = nullptr;
    ObjectiveServices::cryptKeysHeld = nullptr;
    InventoryHudEvents::itemAdded = nullptr;
    RunState::currentMap = nullptr;
    RunState::isFinalBossStage = nullptr;
    MyTime::paused = false;
    testsupport::ClearLocalization();
  }
  // The stage HUD as the stage builds it.
  UiManager& Hud() {
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    auto* ui = canvas->gameObject().AddComponent<UiManager>();
    ui->hud = &engine::ui::CreateChild(canvas->transform(), "Hud")->gameObject();
    ui->hud->GetComponent<engine::RectTransform>()->Stretch();
    BuildMapHud(*ui);
    return *ui;
  }
  // Rounds the quotient, so that one landing just under a whole number does not drop a frame: 4.9
  // s is 294 frames.
  static void Seconds(double s) { engine::Engine::RunFrames(static_cast<int>(std::lround(s / kFrame))); }
  // Gives the rows' texts in list order, so one comparison covers the content, the order and the
  // number of rows.
  static std::vector<std::string> Texts(const ObjectiveUi& list) {
    std::vector<std::string> out;
    for (ObjectivePrefabUi* row : list.Rows()) out.push_back(row->t_objective->text());
    return out;
  }
  static std::vector<bool> Ticks(const ObjectiveUi& list) {
    std::vector<bool> out;
    for (ObjectivePrefabUi* row : list.Rows()) out.push_back(row->completed);
    return out;
  }

  engine::Event<> bossSpawned;
  engine::Event<EItem> itemAdded;
  MapData map;
  bool finalBoss = false;
  int keys = 0;
};

// Each event ticks the current row at once, but the row that follows comes a second later, hence
// the 1.1 s waits after each one.
TEST_F(ObjectiveTest, AnOrdinaryStageFindsSummonsAndLeavesByThePortal) {
  map.eMap = EMap::Forest;
  ObjectiveUi& list = *Hud().objective;
  Seconds(4.9);
  EXPECT_TRUE(list.Rows().empty()) << "the first objective shows 4 s, plus 1 s, after the start";
  // Now 5.1 s in, just past the 4 s delay and the further second before a row appears.
  Seconds(0.2);
  ASSERT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_FIND_BOSS"}));
  EXPECT_TRUE(list.Rows()[0]->checkBox->activeSelf());

  bossSpawned.Raise();
  EXPECT_TRUE(list.Rows()[0]->completed) << "the current row is ticked at the call";
  Seconds(1.1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_FIND_BOSS", "OBJECTIVE_DEFEAT_BOSS"}));
  SummonerController::A_BossDefeated.Raise(true);
  Seconds(1.1);
  EXPECT_EQ(Texts(list).back(), "OBJECTIVE_ENTER_PORTAL");
  EXPECT_EQ(Ticks(list), (std::vector<bool>{true, true, false}));
  // The current objective must be the last row added, since that is the one the next event will
  // tick.
  EXPECT_EQ(list.currentObjective.get(), list.Rows().back());

  // A defeat that opened no portal: survive, without a tick box.
  SummonerController::A_BossDefeated.Raise(false);
  Seconds(1.1);
  EXPECT_EQ(Texts(list).back(), "OBJECTIVE_SURVIVE");
  EXPECT_FALSE(list.Rows().back()->checkBox->activeSelf());
  // Completed rows stay, in the completion colour once their flash is over.
  EXPECT_EQ(list.Rows()[0]->overlay->color, engine::Color(0, 0.2f, 0, 1));
}

// The boss comes at 2 s, while the first objective is still pending. By 6 s that objective would
// have been on screen, so its absence shows that it was cancelled and not just late.
TEST_F(ObjectiveTest, ABossBeforeFourSecondsCancelsTheFirstAndTwoCallsInOneSecondAddTwoRows) {
  map.eMap = EMap::Forest;
  ObjectiveUi& list = *Hud().objective;
  Seconds(2);
  bossSpawned.Raise();
  EXPECT_FALSE(list.firstObjectivePending());
  Seconds(4);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_DEFEAT_BOSS"})) << "findBoss never shows";

  // Two within a second: the current row is completed twice (its flash restarts) and both rows come.
  ObjectivePrefabUi* first = list.Rows()[0];
  SummonerController::A_BossDefeated.Raise(true);
  Seconds(0.3);
  // The flash timer runs from 0 to 1 in half a second, so 0.3 s brings it to about 0.6. The second
  // defeat must put it back to exactly 0.
  EXPECT_GT(first->timer, 0.5f);
  SummonerController::A_BossDefeated.Raise(false);
  EXPECT_EQ(first->timer, 0) << "the flash restarts";
  // Long enough for both delayed rows, which must arrive in the order of their calls.
  Seconds(1.5);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_DEFEAT_BOSS", "OBJECTIVE_ENTER_PORTAL",
                                                   "OBJECTIVE_SURVIVE"}));
  EXPECT_EQ(list.currentObjective.get(), list.Rows()[2]) << "the later one is current";
}

// The key count is read through the hook, so the event says merely that an item came, and the row
// shows whatever keys holds at that moment.
TEST_F(ObjectiveTest, TheGraveyardCountsKeysAndSendsThePlayerToTheCryptOnTheFourthOnly) {
  map.eMap = EMap::Graveyard;
  ObjectiveUi& list = *Hud().objective;
  Seconds(5.1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_GRAVEYARD_CRYPT_ESCAPE"}));
  keys = 1;
  list.GraveyardKeys();
  Seconds(1.1);
  ObjectivePrefabUi* keyRow = list.Rows().back();
  EXPECT_EQ(keyRow->t_objective->text(), "Keys 1/4");
  // The loop variable is the fixture's field itself, so each event reports the count of that pass.
  // It ends at 6, yet the row still says 5 because nothing has refreshed it since the last event.
  for (keys = 2; keys <= 5; ++keys) {
    itemAdded.Raise(EItem::CryptKey);
    Seconds(1.1);
  }
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_GRAVEYARD_CRYPT_ESCAPE", "Keys 5/4",
                                                   "OBJECTIVE_GRAVEYARD_FIND_CRYPT"}))
      << "the fourth key adds the crypt once; the fifth adds nothing, and the ticked key row keeps counting";
  EXPECT_TRUE(keyRow->completed);
  // An item of another kind must not add a row, although keys has moved on.
  itemAdded.Raise(EItem::Borgar);
  Seconds(1.1);
  EXPECT_EQ(list.Rows().size(), 3u);
}

// The row is due between 1.4 s and 1.6 s here, well before the five seconds of an ordinary stage.
// Ticking it leaves no current objective, and the 5 s wait shows that nothing follows.
TEST_F(ObjectiveTest, TheFinalBossStageTicksItsOnlyRowWhenTheBossDies) {
  finalBoss = true;
  ObjectiveUi& list = *Hud().objective;
  Seconds(1.4);
  EXPECT_TRUE(list.Rows().empty());
  Seconds(0.2);
  ASSERT_EQ(Texts(list), (std::vector<std::string>{"OBJECTIVE_DEFEAT_BOSS_FINAL"}));
  EnemyManager::A_StageBossDied.Raise();
  EXPECT_TRUE(list.Rows()[0]->completed);
  EXPECT_FALSE(list.currentObjective);
  Seconds(5);
  EXPECT_EQ(list.Rows().size(), 1u);
}

// Traces a row through its phases: added but unmeasured, measured, sliding, held by the pause, at
// rest, and then flashing on completion.
TEST_F(ObjectiveTest, ARowSlidesInOnTheGameClockAndStandsStillUnderThePause) {
  map.eMap = EMap::Forest;
  ObjectiveUi& list = *Hud().objective;
  // One frame beyond the five seconds, so the row exists but its width has not been measured.
  Seconds(5.0 + kFrame);
  ASSERT_EQ(list.Rows().size(), 1u);
  ObjectivePrefabUi& row = *list.Rows()[0];
  EXPECT_EQ(row.paddingWidth, 0) << "the offset is measured half a second later";
  EXPECT_EQ(row.content->padding.left, 0);
  Seconds(0.5);
  const int measured = row.paddingWidth;
  EXPECT_LT(measured, -40) << "minus the content's width and twice the 20 margin";
  // The preferred width includes the content's own padding, and the slide works by changing that
  // padding, so it is taken out to get the bare width. A bare width of 200 gives an offset of
  // -(200 + 40) = -240.
  const float width =
      engine::LayoutUtility::GetSizes(*row.content->gameObject().GetComponent<engine::RectTransform>(), 0)
          .preferred -
      static_cast<float>(row.content->padding.horizontal());
  EXPECT_EQ(measured, static_cast<int>(-(width + 40)));
  // Mid-slide: the padding follows the cubic ease-out, the grey the triangle wave, the scale the circle.
  Seconds(0.1);
  const float t = row.timer;
  // At a timer of 0.5 the ease-out is (-0.5) cubed plus 1, or 0.875, so an eighth of the offset is
  // left: -240 becomes -30.
  const float c = (t - 1) * (t - 1) * (t - 1) + 1;
  EXPECT_EQ(row.content->padding.left, static_cast<int>(static_cast<float>(measured) * (1 - c)));
  // The grey climbs to 0.95 and falls back over each 1.9 of 4t. At a timer of 0.2 it is 0.95 -
  // |0.8 - 0.95| = 0.8; at 0.5 the wave has wrapped and gives 0.1.
  const float grey = 0.95f - std::fabs(std::fmod(4 * t, 1.9f) - 0.95f);
  EXPECT_NEAR(row.overlay->color.r, grey, 1e-5f);
  // Falls from 1.5 at the start to 1 at the end along a quarter circle, with about 1.07 at half
  // way.
  EXPECT_NEAR(row.content->transform().localScale().x, 1.5f - 0.5f * std::sqrt(1 - (t - 1) * (t - 1)), 1e-5f);

  MyTime::paused = true;
  Seconds(1);
  EXPECT_EQ(row.timer, t) << "paused, the slide stands";
  MyTime::paused = false;
  Seconds(0.6);
  // Compared exactly: the timer has to stop on 1, or the padding, colour and scale below would not
  // reach their resting values.
  EXPECT_EQ(row.timer, 1);
  EXPECT_EQ(row.content->padding.left, 0);
  EXPECT_EQ(row.overlay->color, engine::Color(0, 0, 0, 1));
  EXPECT_EQ(row.content->transform().localScale().x, 1);

  // The completion flash reaches its colour in half a second of game time.
  list.CompleteCurrentObjective();
  Seconds(0.25);
  // Green grows with the square of the timer, so half way through it is 0.2 * 0.25 = 0.05, a
  // quarter of the final colour.
  EXPECT_NEAR(row.overlay->color.g, 0.2f * row.timer * row.timer, 1e-5f);
  Seconds(0.3);
  EXPECT_EQ(row.overlay->color, row.completedColor);
}

// ---- the arrow -----------------------------------------------------------------------------------

class ObjectiveArrowTest : public ObjectiveTest {
 protected:
  // The base SetUp comes first because it resets the engine, which would discard a camera or
  // target made earlier. The frame at the end lets the new HUD run once before a test uses the
  // arrow.
  void SetUp() override {
    ObjectiveTest::SetUp();
    RunState::stagePlayerPosition = [this]() -> std::optional<engine::Vector3> { return playerPosition; };
    auto* camObject = engine::GameObject::Create("MainCamera");
    camObject->SetTag("MainCamera");
    camera = camObject->AddComponent<engine::Camera>();
    target = &engine::GameObject::Create("Target")->transform();
    map.eMap = EMap::Forest;
    arrow = Hud().objectiveArrow.get();
    engine::Engine::RunFrames(1);
  }
  // The position hook captures this fixture, so it is dropped along with the base's hooks.
  void TearDown() override {
    RunState::stagePlayerPosition = nullptr;
    ObjectiveTest::TearDown();
  }
  engine::Vector3 Scale() const { return arrow->tutorialArrow->transform().localScale(); }

  engine::Camera* camera = nullptr;
  engine::Transform* target = nullptr;
  ObjectiveArrow* arrow = nullptr;
  // The arrow gets this through the hook, so tests move the player by assigning it.
  engine::Vector3 playerPosition{0, 0, 0};
};

// Checks two things: the marker keeps within 0.425 of the HUD's size either side of the centre,
// and a point that projects inside that area is marked where it projects. On a HUD 1000 wide the
// limit is 425.
TEST_F(ObjectiveArrowTest, TheMarkerStaysInsideTheHudWhereverTheTargetIs) {
  const engine::RectTransform& area = *arrow->canvasRect;
  const engine::Vector2 size = area.size();
  struct Row {
    const char* what;
    engine::Vector3 point;
    bool onScreen;  // the marker sits where the point projects
  } rows[] = {
      {"ahead", {0, 0, 20}, true},         {"ahead, a little left", {-3, 1, 20}, true},
      {"far left", {-500, 0, 10}, false},  {"far right", {500, 0, 10}, false},
      {"high above", {0, 800, 10}, false}, {"far off", {100000, 0, 100000}, false},
      {"behind", {2, 0, -20}, true},       {"at the camera", {0, 0, 0}, false},
  };
  for (const Row& row : rows) {
    const engine::Vector2 at = ObjectiveArrow::MarkerPosition(*camera, area, row.point);
    EXPECT_LE(std::fabs(at.x), 0.425f * size.x + 1e-3f) << row.what;
    EXPECT_LE(std::fabs(at.y), 0.425f * size.y + 1e-3f) << row.what;
    if (row.onScreen) {
      // Behind the camera the point is mirrored through its plane first.
      engine::Vector3 p = row.point;
      // The camera is left where it was created, so mirroring through its plane is a change of
      // sign on z: {2, 0, -20} is expected where {2, 0, 20} projects.
      if (p.z <= 0) p.z = -p.z;
      const engine::Vector3 screen = camera->WorldToScreenPoint(p);
      engine::Vector2 expected;
      engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, {screen.x, screen.y}, nullptr,
                                                                       expected);
      EXPECT_NEAR(at.x, expected.x, 0.5f) << row.what;
      EXPECT_NEAR(at.y, expected.y, 0.5f) << row.what;
    }
  }
  // A marker stuck at the centre would also pass the bounds above, so these two demand that far
  // targets reach the proper edge.
  EXPECT_GT(ObjectiveArrow::MarkerPosition(*camera, area, {500, 0, 10}).x, 0.42f * size.x);
  EXPECT_LT(ObjectiveArrow::MarkerPosition(*camera, area, {-500, 0, 10}).x, -0.42f * size.x);
}

TEST_F(ObjectiveArrowTest, ItGrowsOnRealTimeAndHidesByTimeoutOrDistanceForGood) {
  target->SetPosition({0, 0, 30});
  // The arguments after the offset are the hide distance, the timeout in game seconds and the size
  // multiplier.
  arrow->SetTarget(target, {0, 2, 0}, 8, 60, 1);
  EXPECT_TRUE(arrow->tutorialArrow->gameObject().activeSelf());
  MyTime::paused = true;  // the size runs on real time
  // Growth takes half a second, so 0.25 s gives about half size and the next 0.3 s completes it,
  // even though the game is paused.
  Seconds(0.25);
  EXPECT_NEAR(Scale().x, 0.5f, 0.05f);
  Seconds(0.3);
  EXPECT_EQ(Scale(), engine::Vector3(1, 1, 1));
  // Paused, the grace time stands: close by, it stays.
  playerPosition = {0, 0, 28};
  Seconds(3);
  EXPECT_EQ(Scale(), engine::Vector3(1, 1, 1));
  MyTime::paused = false;
  Seconds(1.5);
  EXPECT_EQ(Scale(), engine::Vector3(1, 1, 1)) << "within the 2 s of grace";
  // Brings the unpaused time to 2.1 s, just past the grace.
  Seconds(0.6);
  EXPECT_LT(Scale().x, 1) << "then the distance rule hides it";
  playerPosition = {0, 0, -100};
  Seconds(1);
  EXPECT_FALSE(arrow->tutorialArrow->gameObject().activeSelf()) << "moving away does not bring it back";

  // Timeout in game time.
  arrow->SetTarget(target, {0, 2, 0}, 8, 3, 0.5f);
  Seconds(1);
  EXPECT_NEAR(Scale().x, 0.5f, 1e-4f) << "the size carries the multiplier";
  Seconds(1.9);
  EXPECT_NEAR(Scale().x, 0.5f, 1e-4f);
  Seconds(0.5);
  // A frame multiplies the size by 1 - (1/60) / 0.5, about 0.967. Some 24 frames after the timeout
  // that leaves about 0.44 of it, under the 0.6 allowed; falling from 0.5 to 0.001 takes roughly 3
  // s.
  EXPECT_LT(Scale().x, 0.5f * 0.6f) << "shrinking by 1 - dt / 0.5 every frame";
  EXPECT_TRUE(arrow->tutorialArrow->gameObject().activeSelf());
  Seconds(4);
  EXPECT_FALSE(arrow->tutorialArrow->gameObject().activeSelf()) << "off below a size of 0.001";
}

// The player stands exactly on the target, but with a hide distance of 0 that does not hide the
// arrow, and the timeout is far beyond the 10 s run here. ClearTarget is then what removes it.
TEST_F(ObjectiveArrowTest, TheCoffinKeysArrowNeverHidesAndClearingHidesIt) {
  target->SetPosition({0, 0, 5});
  playerPosition = {0, 0, 5};
  arrow->SetTarget(target, {0, 4.5f, 0}, 0, 999999, 1);
  Seconds(10);
  EXPECT_EQ(Scale(), engine::Vector3(1, 1, 1));
  arrow->ClearTarget();
  Seconds(0.6);
  EXPECT_FALSE(arrow->tutorialArrow->gameObject().activeSelf());
}

}  // namespace
