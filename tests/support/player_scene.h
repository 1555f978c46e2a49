#pragma once
// A stage for player tests, built from components the way a stage scene holds them: a mesh floor,
// ramps at chosen angles and a wall on the ground layer, a game manager that is playing, a camera
// that follows the player, a clock driver, and the player object (rigid body, capsule, movement,
// input, root) with its orientation, feet and head markers.
//
//   testsupport::PlayerStage stage;          // in a test body, after the engine was reset
//   stage.BuildFloor();
//   auto& p = stage.AddPlayer({0, 0, 0});    // feet on the floor at the origin
//   stage.RunSteps(10);                      // 10 physics steps at 50 Hz
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/player_movement.h"
#include "support/run_fixture.h"
#include "support/stat_run.h"

class GameManager;
class MyPlayer;
class PlayerCamera;
class PlayerInput;

namespace testsupport {

inline constexpr int kGroundLayer = 6;
inline constexpr int kEnemyLayer = 8;
inline constexpr int kPlayerLayer = 9;
inline constexpr int kObjectLayer = 10;

// Counts physics steps; runs first, so during a step (and its contacts) `steps` is that step's number.
class StepCounter : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-31000); }
  int steps = 0;
  void FixedUpdate() override { steps += 1; }
};

// Calls `onStep` in every physics step after the player's own step work.
class StepProbe : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(30000); }
  std::function<void()> onStep;
  void FixedUpdate() override {
    if (onStep) onStep();
  }
};

// Stands in for the player input in movement tests: copies `input` into the movement and runs its
// step, every physics step, exactly as the input component does.
class MovementDriver : public engine::Component {
 public:
  engine::Handle<PlayerMovement> movement;
  InputState input;
  bool copyInput = true;
  void FixedUpdate() override;
};

struct PlayerRig {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* rb = nullptr;
  engine::CapsuleCollider* capsule = nullptr;
  PlayerMovement* movement = nullptr;
  PlayerInput* input = nullptr;    // disabled while a MovementDriver drives the movement
  MovementDriver* driver = nullptr;
  MyPlayer* player = nullptr;
  engine::Transform* orientation = nullptr;
  engine::Transform* feet = nullptr;
  engine::Transform* head = nullptr;
};

// Every static of the player classes (instances and events) back to start-up.
void ResetPlayerStatics();

namespace detail {
// Puts the game statics back before the stage's members are built.
struct StaticsReset {
  StaticsReset();
  ~StaticsReset();
};
}  // namespace detail

class PlayerStage {
  detail::StaticsReset reset_;  // first: runs before `stats` subscribes

 public:
  // Layers, tags (unless `stageTags` is false: a stage whose content defines none of the tags the
  // player asks for), physics in its normal mode, the game statics back to start-up.
  explicit PlayerStage(bool stageTags = true);
  ~PlayerStage();
  PlayerStage(const PlayerStage&) = delete;
  PlayerStage& operator=(const PlayerStage&) = delete;

  // The 60 x 60 m mesh floor at y = 0, a wall (box 1 x 6 x 20 m, its face toward +x at x = -15).
  void BuildFloor();
  // A ramp: a box whose top face rises at `angle` degrees along +x, its low edge on the floor
  // line at x = x0 (its top face passes through (x0, 0, z)). `length` along the slope.
  engine::GameObject* AddRamp(float angle, float x0, float z, float length = 12.0f, float width = 6.0f);
  // A static box on a layer.
  engine::GameObject* AddBox(const char* name, engine::Vector3 center, engine::Vector3 size, int layer,
                             engine::Quaternion rotation = engine::Quaternion::identity);

  // The game manager (playing), the following camera, the clock driver and step counter.
  void AddStageObjects();
  struct PlayerOptions {
    float width = 0.5f;   // capsule radius (the full collider width)
    float height = 2.0f;
    ECharacter character = ECharacter::Fox;
    bool driver = true;   // a MovementDriver instead of the player input
    bool resetMovement = true;  // false: the first size refresh (the spawn) initialises it
  };
  // The player object with its feet at `feet`; movement initialised through ResetState.
  PlayerRig& AddPlayer(engine::Vector3 feet, PlayerOptions options);
  PlayerRig& AddPlayer(engine::Vector3 feet) { return AddPlayer(feet, PlayerOptions{}); }

  // Gives the player root a run inventory of its own (a plain character, no starting weapon) when it
  // has none yet, and sets whether a weapon with a crosshair was added.
  void SetAimableWeapon(bool aimable);

  // One frame per physics step (frames as long as the step): runs until `steps` more steps happened.
  void RunSteps(int steps);
  int steps() const;

  // The run's stats as the movement reads them (MoveSpeedMultiplier, JumpHeight, ExtraJumps);
  // tests write stats.stats->stats[...] to set a value.
  StatRun stats;
  void SetStat(EStat stat, float value) { stats.stats->stats[stat] = value; }

  GameManager* gameManager = nullptr;
  PlayerCamera* camera = nullptr;
  StepCounter* counter = nullptr;
  PlayerRig player;
  int groundMask() const { return 1 << kGroundLayer; }
};

}  // namespace testsupport
