/*
 * Walks the player through the crypt's doors without a running game and checks the order of the
 * effects. The service hooks append words to one list, and the transition hook keeps its middle
 * callback instead of running it, so a test sees the state before and after the screen change
 * separately. Leaving a normal crypt reports an escape time, while leaving a boss crypt starts the
 * boss room. The derived fixture adds the stage's door with real crypt content and follows it into
 * the generated crypt and out again. Escape times are also checked on their own, as text and as
 * stored records.
 */
#include "interactables/crypt_interactables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "interactables/interactable_cage_key.h"
#include "interactables/small_rewards.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/stats_save_file.h"
#include "support/engine_fixture.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "world/crypt_pieces.h"
#include "world/map_generation_controller.h"
#include "world/rsg_controller.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A crypt exit with every hook recorded; a HUD with its feed.
class CryptLeaveTest : public testsupport::EngineTest {
 protected:
  // Replaces the hooks with recorders that capture this fixture, then builds the HUD feed, the
  // crypt and an exit with a known target. The three target vectors differ, so swapped arguments
  // would show up in the checks.
  void SetUp() override {
    EngineTest::SetUp();
    CryptServices::setPlayerTeleporting = [this](bool on) { calls.push_back(on ? "teleporting" : "landed"); };
    CryptServices::teleportPlayer = [this](Vector3 p, Vector3 d, Vector3 c, float pitch) {
      calls.push_back("teleport");
      at = p;
      dir = d;
      cameraDir = c;
      this->pitch = pitch;
    };
    CryptServices::startTransition = [this](std::function<void()> middle, float time) {
      calls.push_back("transition");
      transitionTime = time;
      // The callback is kept, not called. A test runs pending() itself when it wants the middle of
      // the transition to happen.
      pending = std::move(middle);
    };
    CryptServices::playDoorSound = [this] { calls.push_back("door"); };
    CryptServices::stopMusic = [this] { calls.push_back("music off"); };
    CryptServices::graveyardKeysObjective = [this] { calls.push_back("keys objective"); };
    RunState::stopDungeon = [this] { calls.push_back("stop dungeon"); };
    StageServices::hasHud = [] { return true; };
    StageServices::startStageTitle = [this] { calls.push_back("title"); };
    token = InteractableCryptLeave::A_FirstDungeonCompleted.AddLambda(
        [this](float t) { completed.push_back(t); });
    GameObject* hud = GameObject::Create("Hud");
    ui = hud->AddComponent<UiManager>();
    ui->feed = ServerFeed::Build(hud->transform());
    crypt = GameObject::Create("Crypt")->AddComponent<RsgController>();
    leave = GameObject::Create("Leave")->AddComponent<InteractableCryptLeave>();
    leave->SetTeleportTransform({1, 2, 3}, {0, 0, 1}, {0, 0, -1});
    MyTime::cryptTimer = 42.5f;
  }
  // The hooks and the event are static and hold lambdas that capture this fixture, so they must be
  // removed before it is destroyed. SaveManager::Instance is emptied here because the object it
  // points to is owned by the fixture.
  void TearDown() override {
    InteractableCryptLeave::A_FirstDungeonCompleted.RemoveToken(token);
    CryptServices::Reset();
    RunState::stopDungeon = nullptr;
    RunState::hasChallengeModifier = nullptr;
    StageServices::Reset();
    SaveManager::Instance = nullptr;
    MyTime::cryptTimer = 0;
    EngineTest::TearDown();
  }
  // Installs save data with the given best crypt time. A best of 0 stands for no time stored yet.
  void UseSaves(float best) {
    saves = std::make_unique<SaveManager>();
    saves->Init();
    saves->stats = std::make_unique<StatsSaveFile>();
    saves->stats->Init();
    saves->stats->times.Set(ESpeedrunTime::Crypt, best);
    SaveManager::Instance = saves.get();
  }

  std::vector<std::string> calls;
  std::vector<float> completed;
  Vector3 at, dir, cameraDir;
  float pitch = 0, transitionTime = 0;
  std::function<void()> pending;
  engine::Event<float>::Token token{};
  UiManager* ui = nullptr;
  RsgController* crypt = nullptr;
  InteractableCryptLeave* leave = nullptr;
  std::unique_ptr<SaveManager> saves;
};

// Two stages are checked: the use itself locks the exit, plays the door and starts the transition,
// and the teleport waits for the middle callback.
TEST_F(CryptLeaveTest, LeavingANormalCryptTakesThePlayerOutInTheTransitionsMiddle) {
  EXPECT_TRUE(leave->CanInteract());
  EXPECT_TRUE(leave->Interact());
  EXPECT_FALSE(leave->CanInteract());
  EXPECT_EQ(calls, (std::vector<std::string>{"teleporting", "door", "transition"}));
  EXPECT_FLOAT_EQ(transitionTime, 0.25f);
  ASSERT_TRUE(pending);
  // Emptied so that the next comparison shows just what the middle of the transition does.
  calls.clear();
  pending();
  // The dungeon is stopped and the teleporting state ended before the teleport call, and the stage
  // title and objective come last. The comparison fails if two of these steps change places.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"stop dungeon", "landed", "teleport", "title", "keys objective"}));
  EXPECT_EQ(at, Vector3(1, 2, 3));
  EXPECT_EQ(dir, Vector3(0, 0, 1));
  EXPECT_EQ(cameraDir, Vector3(0, 0, -1));
  EXPECT_FLOAT_EQ(pitch, 20);
  // The completion event carries the crypt timer's value from SetUp.
  EXPECT_EQ(completed, (std::vector<float>{42.5f}));
  ASSERT_EQ(ui->feed->activePrefabs.size(), 1u);
  const ServerFeedPrefab& row = *ui->feed->activePrefabs[0];
  // 42.5 s is shown as 0:42 with .50 in smaller type. Without a save manager there is neither a
  // record mark nor a difference to a best time.
  EXPECT_EQ(row.t_info->text(), "Escape time: 0:42<size=75%>.50</size>!") << "no save data: shown, not stored";
  EXPECT_FLOAT_EQ(row.startFadeTime, 8.5f);
  EXPECT_FALSE(row.i_icon->enabled()) << "no icon";
}

// The modifier hook answers true for the name "crypt" alone. The title is then left out, but the
// completion event still comes, so the challenge changes the banner and not the progress.
TEST_F(CryptLeaveTest, UnderTheCryptChallengeNoBannerStarts) {
  RunState::hasChallengeModifier = [](const std::string& name) { return name == "crypt"; };
  leave->Interact();
  pending();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "title"), 0);
  EXPECT_EQ(completed.size(), 1u);
}

// The same exit takes another path when its type is BossDungeon. The room starts inactive, so its
// activation by the exit can be seen.
TEST_F(CryptLeaveTest, LeavingTheBossCryptStartsTheRoomAndFadesTheMusicInstead) {
  CryptBossRoom* room = GameObject::Create("Room")->AddComponent<CryptBossRoom>();
  room->gameObject().SetActive(false);
  crypt->roomBoss = room;
  leave->SetType(EDungeonType::BossDungeon);
  leave->Interact();
  calls.clear();
  pending();
  EXPECT_EQ(calls, (std::vector<std::string>{"stop dungeon", "landed", "teleport", "music off"}));
  EXPECT_TRUE(room->gameObject().activeSelf());
  EXPECT_TRUE(room->isFightingBoss);
  // No completion event and no feed line: a boss crypt does not count as a timed escape.
  EXPECT_TRUE(completed.empty());
  EXPECT_TRUE(ui->feed->activePrefabs.empty());
}

// The text is built from its arguments alone, so this test needs no HUD and no save data.
TEST(CryptEscapeTime, TheLineAgainstTheStoredBest) {
  const std::string legendary =
      MyColorUtility::ColorToHex(MyColorUtility::GetItemRarityColor(EItemRarity::Legendary));
  struct Row {
    const char* what;
    float t, best;
    bool newBest;
    std::string text;
  };
  // Hundredths are cut off, not rounded: 75.456 s gives 1:15 and .45. A stored best of 0 leaves
  // out the difference, otherwise it is the time minus the best, as in 70 - 75.5 = -5.50. An equal
  // time is not a record and shows +0.00 in the colour of a slower one.
  const Row rows[] = {
      {"the first escape of a save", 75.456f, 0, true,
       "[PB] Escape time: <color=#" + legendary + ">1:15<size=75%>.45</size></color>!"},
      {"a slower one", 80, 75.5f, false,
       "Escape time: 1:20<size=75%>.00</size>! (<color=#ff3224>+4.50</color>)"},
      {"a faster one", 70, 75.5f, true,
       "[PB] Escape time: <color=#" + legendary +
           ">1:10<size=75%>.00</size></color>! (<color=#24ff36>-5.50</color>)"},
      {"an equal one", 75.5f, 75.5f, false,
       "Escape time: 1:15<size=75%>.50</size>! (<color=#ff3224>+0.00</color>)"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(InteractableCryptLeave::EscapeTimeText(row.t, row.best, row.newBest), row.text) << row.what;
}

// A stored 0 counts as no record, so 42.5 replaces it. Against 40 the slower 42.5 leaves the
// record alone, and against 50 it becomes the new best.
TEST_F(CryptLeaveTest, TheEscapeTimeIsStoredOnlyWhenItIsABest) {
  struct Row {
    float stored, t, after;
    bool pb;
  };
  for (const Row& row :
       {Row{0, 42.5f, 42.5f, true}, Row{40, 42.5f, 40, false}, Row{50, 42.5f, 42.5f, true}}) {
    UseSaves(row.stored);
    // The feed is shared by the three rows and keeps its lines, so the check compares with the
    // count before the call.
    const std::size_t before = ui->feed->activePrefabs.size();
    InteractableCryptLeave::ShowEscapeTime(row.t);
    EXPECT_FLOAT_EQ(*saves->stats->times.Find(ESpeedrunTime::Crypt), row.after) << row.stored;
    ASSERT_EQ(ui->feed->activePrefabs.size(), before + 1);
    const std::string& text = ui->feed->activePrefabs.back()->t_info->text();
    // rfind with position 0 can match only at the start of the text, so this asks whether the line
    // begins with the mark.
    EXPECT_EQ(text.rfind("[PB]", 0) == 0, row.pb) << text;
  }
}

// The key refuses a second use at once, though its object lives on until the frame ends. That
// delay lets listeners of the interaction event still read the key.
TEST_F(CryptLeaveTest, AKeyGivesItsItemOnceAndIsGoneAtTheEndOfTheFrame) {
  std::vector<EItem> added;
  RewardServices::addItem = [&added](EItem e) { added.push_back(e); };
  GameObject* go = GameObject::Create("Key");
  auto* key = go->AddComponent<InteractableCageKey>();
  key->eItem = EItem::CryptKey;
  // The effect begins as a hidden child. On use it is shown and detached from the key, otherwise
  // it would be destroyed together with its parent.
  GameObject* fx = GameObject::Create("Fx", &go->transform());
  fx->SetActive(false);
  key->fx = fx;
  EXPECT_TRUE(key->showOutline);
  EXPECT_TRUE(key->Interact());
  EXPECT_FALSE(key->Interact());
  EXPECT_EQ(added, (std::vector<EItem>{EItem::CryptKey}));
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(fx->transform().parent(), nullptr);
  // A handle turns false once its object is destroyed, so it can be tested after the frame, when
  // the raw pointer may no longer be used.
  engine::Handle<GameObject> handle(go);
  EXPECT_TRUE(handle) << "still there for the interaction event";
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(handle);
  EXPECT_TRUE(engine::Handle<GameObject>(fx)) << "the effect stays";
  // The addItem hook refers to a local vector and must not outlive this test body.
  RewardServices::Reset();
}

// The stage's crypt door and the boss crypt it builds, with our crypt pieces.
class CryptDoorTest : public CryptLeaveTest {
 protected:
  // Extends the base setup with content, crypt pieces, the boss room and the door. The asserts
  // matter: a fatal failure in SetUp makes the test framework skip the test body.
  void SetUp() override {
    CryptLeaveTest::SetUp();
    // The layer is named only if no layer has this name yet, so an existing number is kept.
    if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(8, "Ground");
    const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    ASSERT_TRUE(data.LoadContent(content));
    ASSERT_TRUE(StageAssets::Load(content, data.maps));
    // The end piece's door, as the stage's hook sets it up.
    GameObject* doorTemplate = GameObject::Create("CryptLeave");
    doorTemplate->AddComponent<InteractableCryptLeave>();
    doorTemplate->SetActive(false);
    StageServices::findTemplate = [doorTemplate](std::string_view n) {
      return n == "CryptLeave" ? doorTemplate : nullptr;
    };
    CryptPieces::Build(*crypt, StageAssets::Crypt());
    StageServices::setUpCryptLeave = [](GameObject& piece, int type) -> GameObject* {
      // The argument true includes inactive objects, which is needed because the door template is
      // switched off. The type is set before the door is activated.
      for (auto* leave : piece.GetComponentsInChildren<InteractableCryptLeave>(true)) {
        leave->SetType(static_cast<EDungeonType>(type));
        leave->gameObject().SetActive(true);
        return &leave->gameObject();
      }
      return nullptr;
    };
    StageServices::startDungeon = [this](float t) {
      calls.push_back("start dungeon");
      dungeonTime = t;
    };
    // Reads the fixture's counter at the time of the call, so a test can change the number of keys
    // between two uses.
    CryptServices::itemAmount = [this](EItem e) { return e == EItem::CryptKey ? keys : 0; };
    CryptServices::removeMinimapArrow = [this](engine::Transform&) { calls.push_back("arrow off"); };
    room = GameObject::Create("Room", &crypt->transform())->AddComponent<CryptBossRoom>();
    GameObject* point = GameObject::Create("Point", &room->transform());
    // An unusual position, so that it can be recognised later as the target of the generated
    // crypt's exit.
    point->transform().SetPosition({2400, 2000, 1985});
    room->playerTeleportPoint = &point->transform();
    room->gameObject().SetActive(false);
    crypt->roomBoss = room;
    door = GameObject::Create("CryptDoor")->AddComponent<InteractableCrypt>();
    MapGenerationController::mapSeed = 99;
    // Both timers start above zero, otherwise the check that entering resets them would prove
    // nothing.
    MyTime::stageTimer = 50;
    MyTime::finalSwarmTimer = 12;
  }
  // Clears the derived fixture's own static state first; the base class then resets the hooks that
  // SetUp replaced.
  void TearDown() override {
    StageAssets::Clear();
    MyTime::stageTimer = 0;
    MyTime::finalSwarmTimer = 0;
    MapGenerationController::mapSeed = 0;
    CryptLeaveTest::TearDown();
  }
  DataManager data;
  int keys = 0;
  float dungeonTime = 0;
  CryptBossRoom* room = nullptr;
  InteractableCrypt* door = nullptr;
};

TEST_F(CryptDoorTest, ThreeKeysAreRefusedTheFourthOpensTheBossCrypt) {
  keys = 3;
  EXPECT_FALSE(door->Interact());
  EXPECT_TRUE(door->CanInteract()) << "the door stays usable";
  // A refused use must have no side effects, neither a sound nor a transition.
  EXPECT_TRUE(calls.empty());
  keys = 4;
  EXPECT_TRUE(door->Interact());
  EXPECT_FALSE(door->CanInteract());
  // The order differs from the exit's: here the transition starts before the door sound, and the
  // minimap arrow is removed last.
  EXPECT_EQ(calls, (std::vector<std::string>{"teleporting", "transition", "door", "arrow off"}));
  calls.clear();
  pending();
  // The stage seed is 99, so the crypt is built from 100. The crypt is generated in the middle of
  // the transition, after pending() is called.
  EXPECT_EQ(RsgController::seed, 100) << "the stage's seed + 1";
  EXPECT_EQ(crypt->dungeonType, EDungeonType::BossDungeon);
  EXPECT_EQ(calls, (std::vector<std::string>{"start dungeon", "landed", "teleport"}));
  // The dungeon's time limit is the traversal time the generator added up for this layout, so it
  // depends on the seed.
  EXPECT_FLOAT_EQ(dungeonTime, crypt->totalTraversalTime);
  EXPECT_EQ(at, crypt->rsgStart->spawnTransform->position());
  EXPECT_FLOAT_EQ(pitch, 20);
  auto* exit = crypt->rsgEnd->GetComponent<InteractableCryptLeave>();
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->dungeonType, EDungeonType::BossDungeon);
  // The new exit leads to the boss room's teleport point and not back to the stage.
  EXPECT_EQ(exit->teleportPosition, Vector3(2400, 2000, 1985));
  EXPECT_FLOAT_EQ(MyTime::stageTimer, 0);
  EXPECT_FLOAT_EQ(MyTime::finalSwarmTimer, 0);
  // Its exit starts the room's fight and clears the crypt.
  calls.clear();
  // Using the exit stores a new callback in pending, replacing the door's, so the next call runs
  // the exit's half.
  exit->Interact();
  pending();
  EXPECT_TRUE(room->isFightingBoss);
  // The generated pieces and their combined collider are gone once the player has left for the
  // room.
  EXPECT_TRUE(crypt->allPieces.empty());
  EXPECT_FALSE(crypt->combinedColliderMesh);
}

// This exit starts locked and opens through OpenDoor(). It returns the player through a different
// hook than the crypt exit, one that takes just a position.
TEST_F(CryptLeaveTest, TheBossRoomsExitOpensWithTheFightsEndAndLeadsBackToTheStage) {
  CryptBossRoom* room = GameObject::Create("Room")->AddComponent<CryptBossRoom>();
  crypt->roomBoss = room;
  auto* exit = GameObject::Create("Exit", &room->transform())->AddComponent<InteractableGhostBossLeave>();
  exit->SetTeleportTransform({5, 0, 5}, {1, 0, 0});
  // The direction is stored reversed: (1, 0, 0) becomes (-1, 0, 0), and the player later faces
  // that way.
  EXPECT_EQ(exit->teleportDir, Vector3(-1, 0, 0));
  EXPECT_FALSE(exit->CanInteract()) << "locked while the boss lives";
  exit->OpenDoor();
  ASSERT_TRUE(exit->CanInteract());
  Vector3 back, facing;
  // These hooks write to locals of this test, so they may be called only while it runs; TearDown
  // resets them.
  CryptServices::teleportPlayerBackToBounds = [&back](Vector3 p) { back = p; };
  StageServices::setSpawnDirection = [&facing](Vector3 d) { facing = d; };
  EXPECT_TRUE(exit->Interact());
  EXPECT_FALSE(exit->CanInteract());
  pending();
  EXPECT_EQ(back, Vector3(5, 0, 5));
  EXPECT_EQ(facing, Vector3(-1, 0, 0));
  // The boss room is switched off during the transition, after serving as the place the player
  // leaves.
  EXPECT_FALSE(room->gameObject().activeSelf());
}

}  // namespace
