// The player input on the test floor, driven through the input facade frame by frame: the jump
// buffer, held and toggled crouch and aim, inversion, the pitch range, the movement-disabling
// challenge, the wait after an unpause, and a stage that lacks its pieces.
#include "player/player_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/my_input_manager.h"
#include "core/input/scripted_input_backend.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "core/stats/player_stats_new.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

class PlayerInputTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    testsupport::EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    input = std::make_unique<ScriptedInputBackend>();
    saves = std::make_unique<SaveManager>();
    saves->Init();
    saves->config = std::make_unique<ConfigSaveFile>();
  }
  void TearDown() override {
    engine::Engine::Reset();
    input.reset();
    saves.reset();
    ChallengesTracker::modifierNames.clear();
    stage.reset();
  }

  CFControlSettings& Controls() { return saves->config->cfControlSettings; }
  // A new stage and a new input script (settings and challenges stay).
  void Fresh() {
    engine::Engine::Reset();
    stage = std::make_unique<PlayerStage>();
    input = std::make_unique<ScriptedInputBackend>();
  }

  PlayerInput& Player(Vector3 feet = Vector3(0, 0, 0)) {
    stage->BuildFloor();
    stage->AddStageObjects();
    PlayerStage::PlayerOptions options;
    options.driver = false;
    stage->AddPlayer(feet, options);
    stage->RunSteps(2);  // past the stage start: input flows from here on
    return *stage->player.input;
  }
  PlayerMovement& Movement() { return *stage->player.movement; }
  // One frame with one physics step: the step copies what the previous frame sampled.
  void Step() { stage->RunSteps(1); }

  std::unique_ptr<PlayerStage> stage;
  std::unique_ptr<ScriptedInputBackend> input;
  std::unique_ptr<SaveManager> saves;
};

// A press keeps requesting a jump for the four steps after it, then lapses.
TEST_F(PlayerInputTest, AJumpRequestLastsFourSteps) {
  PlayerInput& pi = Player(Vector3(0, 20, 0));  // falling, with no air jump: nothing can jump
  Movement().aerialJumps = 0;
  std::vector<bool> seen;
  auto* probe = engine::GameObject::Create("Probe")->AddComponent<testsupport::StepProbe>();
  probe->onStep = [&] { seen.push_back(Movement().jumping); };
  int jumps = 0;
  PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { ++jumps; });
  input->Tap(MyInputManager::Jump);
  for (int i = 0; i < 7; ++i) Step();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, true, true, false, false}));
  EXPECT_FALSE(pi.jumping);
  EXPECT_EQ(jumps, 0);
}

// Falling with no air jump: a press is performed on touching the ground when the first grounded
// step is one of the four steps after it.
TEST_F(PlayerInputTest, ABufferedJumpIsPerformedOnLandingWithinFourSteps) {
  auto landingStep = [&] {
    Fresh();
    Player(Vector3(0, 3, 0));
    Movement().aerialJumps = 0;
    int step = 0;
    while (!Movement().grounded && step < 200) {
      Step();
      ++step;
    }
    return step;  // the step whose contacts grounded the player
  };
  const int land = landingStep();
  ASSERT_GT(land, 5);
  for (int k = 1; k <= 6; ++k) {
    ASSERT_EQ(landingStep(), land);  // deterministic: the same fall every time
    Fresh();
    Player(Vector3(0, 3, 0));
    Movement().aerialJumps = 0;
    int jumps = 0;
    PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { ++jumps; });
    // The press is sampled after step f; the first grounded step is land + 1 = f + k.
    int pressAfter = land + 1 - k;
    for (int s = 1; s <= pressAfter; ++s) {
      if (s == pressAfter) input->Tap(MyInputManager::Jump);
      Step();
    }
    for (int s = 0; s < 10; ++s) Step();
    EXPECT_EQ(jumps, k <= 4 ? 1 : 0) << "first grounded step " << k << " steps after the press";
  }
}

TEST_F(PlayerInputTest, CrouchAndAimHoldOrToggleBySetting) {
  struct Row {
    std::string action;
    bool hold;
    bool aimable;
    std::vector<bool> expected;  // after press, after release, after press, after release
  };
  const std::vector<Row> rows = {
      {std::string(MyInputManager::Slide), true, false, {true, false, true, false}},
      {std::string(MyInputManager::Slide), false, false, {true, true, false, false}},
      {std::string(MyInputManager::Aim), true, true, {true, false, true, false}},
      {std::string(MyInputManager::Aim), false, true, {true, true, false, false}},
      {std::string(MyInputManager::Aim), true, false, {false, false, false, false}},
      {std::string(MyInputManager::Aim), false, false, {false, false, false, false}},
  };
  for (const Row& r : rows) {
    Fresh();
    PlayerInput& pi = Player();
    bool aim = r.action == MyInputManager::Aim;
    (aim ? Controls().hold_aim : Controls().hold_crouch) = r.hold ? 1 : 0;
    stage->SetAimableWeapon(r.aimable);
    std::vector<bool> got;
    for (int i = 0; i < 4; ++i) {
      if (i % 2 == 0) input->Press(r.action);
      else input->Release(r.action);
      Step();
      got.push_back(aim ? pi.aiming : pi.sliding);
    }
    EXPECT_EQ(got, r.expected) << r.action << " hold " << r.hold << " aimable " << r.aimable;
  }
}

TEST_F(PlayerInputTest, InversionsCancelOnPitchButTheChallengeStillInvertsMovement) {
  PlayerInput& pi = Player();
  Controls().look_smoothing = 0;
  Controls().inverted_vertical_axis = 1;
  ChallengesTracker::modifierNames.insert("inverted_controls");
  pi.desiredCameraRotation = pi.cameraRotation = Vector3(0, 100, 0);
  input->SetAxis(MyInputManager::LookVertical, 0.5f).SetAxis(MyInputManager::LookHorizontal, 0.25f);
  input->SetAxis(MyInputManager::MoveVertical, 1).SetAxis(MyInputManager::MoveHorizontal, -0.5f);
  Step();
  float dt = 0.02f, s = Controls().controller_sensitivity;
  EXPECT_NEAR(pi.cameraRotation.x, s * 0.5f * dt * 50, 1e-4f);         // two negations: as given
  EXPECT_NEAR(pi.cameraRotation.y, 100 - s * 0.25f * dt * 50, 1e-4f);  // the challenge alone inverts yaw
  EXPECT_FLOAT_EQ(pi.moveVertical, -1);
  EXPECT_FLOAT_EQ(pi.moveHorizontal, 0.5f);
  Step();
  EXPECT_FLOAT_EQ(Movement().y, -1);  // and the movement gets the inverted axes
}

TEST_F(PlayerInputTest, PitchStaysWithinItsRangeAndYawDoesNotWrap) {
  PlayerInput& pi = Player();
  Controls().look_smoothing = 0;
  input->SetAxis(MyInputManager::LookVertical, 1).SetAxis(MyInputManager::LookHorizontal, 1);
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_FLOAT_EQ(pi.cameraRotation.x, 75);
  EXPECT_NEAR(pi.cameraRotation.y, 120 * 3.2f, 0.01f);  // 3.2 x 50 x 0.02 degrees a frame, unwrapped
  input->SetAxis(MyInputManager::LookVertical, -1);
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_FLOAT_EQ(pi.cameraRotation.x, -40);
  EXPECT_FLOAT_EQ(pi.desiredCameraRotation.x, -40);
  EXPECT_FLOAT_EQ(pi.cameraRotation.z, 0);
}

TEST_F(PlayerInputTest, SmoothingMovesTheCameraAFractionOfTheWayPerFrame) {
  struct Row {
    float smoothing, fractionPerSecond;  // of the remaining way, times the frame length
  };
  for (const Row& r : {Row{1, 5}, Row{0.5f, 10}, Row{0.25f, 12.5f}}) {
    Fresh();
    PlayerInput& pi = Player();
    Controls().look_smoothing = r.smoothing;
    pi.cameraRotation = pi.desiredCameraRotation = Vector3::zero;
    pi.ApplyRotationDelta(0, 0, 0, 0, 0, 3, 0.02f);  // the arrow-key step: 3 degrees of pitch
    EXPECT_FLOAT_EQ(pi.desiredCameraRotation.x, 3);
    EXPECT_NEAR(pi.cameraRotation.x, 3 * r.fractionPerSecond * 0.02f, 1e-5f) << r.smoothing;
  }
  Controls().look_smoothing = 0;
  stage->player.input->ApplyRotationDelta(0, 0, 0, 0, 0, 3, 0.02f);
  EXPECT_FLOAT_EQ(stage->player.input->cameraRotation.x, stage->player.input->desiredCameraRotation.x);
}

TEST_F(PlayerInputTest, NoMovementKeepsTheMovementInputClearedWhileTheCameraTurns) {
  PlayerInput& pi = Player();
  Controls().look_smoothing = 0;
  ChallengesTracker::modifierNames.insert("no_movement");
  input->SetAxis(MyInputManager::MoveVertical, 1).SetAxis(MyInputManager::LookHorizontal, 1);
  input->Tap(MyInputManager::Jump).Press(MyInputManager::Slide);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_GT(pi.cameraRotation.y, 10);  // the camera turns
  EXPECT_FLOAT_EQ(Movement().y, 0);
  EXPECT_FALSE(Movement().jumping);
  EXPECT_FALSE(Movement().crouching);
  EXPECT_FLOAT_EQ(Movement().inputState.rotationHorizontal, 0);  // not even the yaw
  EXPECT_LT(Movement().GetSpeed(), 0.01f);
}

TEST_F(PlayerInputTest, NothingIsSampledUntilAStepHasRunAfterAnUnpause) {
  PlayerInput& pi = Player();
  MyTime::Pause();
  input->SetAxis(MyInputManager::MoveVertical, 1);
  Step();
  EXPECT_FLOAT_EQ(pi.moveVertical, 0);  // paused
  MyTime::Unpause();
  engine::Engine::RunFrame(0.005);  // a frame without a physics step
  EXPECT_FLOAT_EQ(pi.moveVertical, 0);
  engine::Engine::RunFrame(0.02);
  EXPECT_FLOAT_EQ(pi.moveVertical, 1);
}

TEST_F(PlayerInputTest, WallRunCountsAsHeldWithoutAButtonOfItsOwn) {
  PlayerInput& pi = Player();
  Step();
  EXPECT_FALSE(pi.hasWallrunActionBound);
  EXPECT_TRUE(pi.holdingWallrun);
  input->SetBinding(MyInputManager::Wallrun, 3);
  pi.OnInputMappingChanged();
  Step();
  EXPECT_TRUE(pi.hasWallrunActionBound);
  EXPECT_FALSE(pi.holdingWallrun);
  input->Press(MyInputManager::Wallrun);
  Step();
  EXPECT_TRUE(pi.holdingWallrun);
}

TEST_F(PlayerInputTest, SpawnDirectionSetsYawAtOnceMadePositive) {
  PlayerInput& pi = Player();
  pi.SetSpawnDirection(Vector3(-1, 0, 0), 10);
  EXPECT_NEAR(pi.cameraRotation.y, 270, 1e-3f);
  EXPECT_FLOAT_EQ(pi.cameraRotation.x, 10);
  EXPECT_EQ(pi.desiredCameraRotation, pi.cameraRotation);
  pi.moveVertical = 1;
  EXPECT_LT(Vector3::Distance(pi.GetWishDir(), Vector3(-1, 0, 0)), 1e-4f);
}

// A stage without its game manager, camera or player: the component does nothing, and nothing fails.
TEST_F(PlayerInputTest, MissingPiecesMeanNoWork) {
  for (int missing = 0; missing < 4; ++missing) {
    Fresh();
    testsupport::LogCapture log;
    PlayerInput& pi = Player();
    input->SetAxis(MyInputManager::MoveVertical, 1);
    Step();
    ASSERT_FLOAT_EQ(pi.moveVertical, 1);
    input->SetAxis(MyInputManager::MoveVertical, -1);
    switch (missing) {
      case 0: engine::DestroyImmediate(&stage->gameManager->gameObject()); break;
      case 1: engine::DestroyImmediate(&stage->camera->gameObject()); break;
      case 2: engine::DestroyImmediate(stage->player.player); break;
      case 3: stage->camera->SetCameraState(ECameraState::Portal); break;
    }
    Vector3 before = stage->player.rb->position();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FLOAT_EQ(pi.moveVertical, 1) << missing;  // not sampled again
    if (missing == 0 || missing == 2) {
      EXPECT_LT(Vector3::Distance(stage->player.rb->position(), before), 0.01f) << missing;
    }
    EXPECT_EQ(log.Errors(), 0) << missing;
  }
}

// The movement step comes first in a physics step, then the player root's inventory tick.
TEST_F(PlayerInputTest, TheMovementStepRunsBeforeTheInventoryTick) {
  Player();
  stage->SetAimableWeapon(false);  // gives the player root an inventory
  std::vector<std::string> order;
  PlayerMovement::A_MovementState.AddLambda([&](PlayerMovement*) { order.push_back("movement"); });
  PlayerStatsNew::A_StatUpdate.AddLambda([&](EStat) { order.push_back("inventory"); });
  Movement().lastMovementState = EMovementState::Airborne;  // the next step reports a change
  stage->player.player->inventory->playerStats->QueueUpdateStat(EStat::MaxHealth);
  Step();
  EXPECT_EQ(order, (std::vector<std::string>{"movement", "inventory"}));
}

// The device backend answers the bunny-hop action like the jump action; this one keeps them apart,
// so the bunny-hop's own rule shows: it never spends an air jump.
class SeparateJumpsBackend final : public InputActionBackend {
 public:
  bool bhopDown = false;
  bool GetButtonDown(std::string_view action) override { return bhopDown && action == MyInputManager::JumpBhop; }
  bool GetButton(std::string_view) override { return false; }
  bool GetButtonUp(std::string_view) override { return false; }
  float GetAxis(std::string_view) override { return 0; }
  bool TryGetBinding(std::string_view, int& button) override {
    button = -1;
    return false;
  }
  void RefreshChestHorizontalNavigation(bool, bool) override {}
};

TEST_F(PlayerInputTest, TheBunnyHopJumpsFromTheGroundButNeverSpendsAnAirJump) {
  SeparateJumpsBackend backend;
  MyInputManager::SetBackend(&backend);
  struct Restore {
    ~Restore() { MyInputManager::SetBackend(nullptr); }
  } restore;
  PlayerInput& pi = Player(Vector3(0, 20, 0));
  stage->RunSteps(10);  // airborne past the grounded grace
  Movement().aerialJumps = 1;
  backend.bhopDown = true;
  Step();
  backend.bhopDown = false;
  EXPECT_FALSE(pi.jumping);
  for (int i = 0; i < 120 && !Movement().grounded; ++i) Step();
  ASSERT_TRUE(Movement().grounded);
  stage->RunSteps(15);
  int jumps = 0;
  PlayerMovement::A_Jumped.AddLambda([&](PlayerMovement*) { ++jumps; });
  backend.bhopDown = true;
  Step();
  backend.bhopDown = false;
  EXPECT_TRUE(pi.jumping);
  Step();
  EXPECT_EQ(jumps, 1);
}

}  // namespace
