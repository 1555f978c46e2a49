/*
 * Builds a small physics stage for player tests and steps it an exact number of times. The
 * constructor sets layers, gravity, map bounds and stats; AddStageObjects adds the clock, step
 * counter, game manager and camera; AddPlayer assembles the player from its components.
 * AddStageObjects must come before RunSteps, which needs the counter, and before AddPlayer if the
 * movement is to get a camera. StaticsReset clears the shared statics both when it is created and
 * when it is destroyed.
 */
#include "support/player_scene.h"

#include <cmath>
#include <stdexcept>

#include "combat/combat_explosion.h"
#include "core/data/character_data.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "support/game_statics.h"
#include "support/physics_scenes.h"
#include "world/map_info.h"
#include "world/world_volumes.h"

namespace testsupport {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Runs the movement once per physics step. Input goes in before the tick, so the tick works with
// this step's input; with copyInput off, `input` is ignored.
void MovementDriver::FixedUpdate() {
  PlayerMovement* m = movement.get();
  if (!m) return;
  if (copyInput) m->SetBetterInput(input);
  m->MovementTick();
}

// Listeners and hooks live in statics and would otherwise outlast the test that set them, with
// captures that may point at destroyed objects.
void ResetPlayerStatics() {
  PlayerMovement::Instance.Reset();
  PlayerMovement::A_Jumped.Clear();
  PlayerMovement::A_Crouched.Clear();
  PlayerMovement::A_MovementState.Clear();
  PlayerMovement::A_ToggleGrind.Clear();
  PlayerMovement::A_StartedWallClimb.Clear();
  PlayerMovement::CameraBob.Clear();
  PlayerMovement::A_Landed.Clear();
  PlayerMovement::A_LandedSmoke.Clear();
  PlayerMovement::Shake.Clear();
  PlayerMovement::A_Grounded.Clear();
  PlayerMovement::A_SlideStart.Clear();
  PlayerMovement::A_Wallrun.Clear();
  JumpPad::A_PlayerEntered.Clear();
  Ladder::A_PlayerStay.Clear();
  CombatExplosion::A_PlayerInBlast.Clear();
  MyPlayer::Instance.Reset();
  MyPlayer::A_PlayerInventoryInitialized.Clear();
  MyPlayer::A_PrePlayerSpawn.Clear();
  MyPlayer::A_Collided.Clear();
  MyPlayer::A_CollidedEnemy.Clear();
  PlayerHealth::A_CooldownOver.Clear();
  PlayerHealth::A_CheckStopDamage.Clear();
  PlayerHealth::A_StoppedDamage.Clear();
  PlayerHealth::A_Evaded.Clear();
  PlayerHealth::findAegisShield = nullptr;
  PlayerCamera::Instance.Reset();
  PlayerRenderer::A_CharacterSet.Clear();
  PlayerRenderer::shaderLevel = nullptr;
  PlayerRenderer::isAndroid = nullptr;
  MapInfo::SetBounds(Vector3::zero, Vector3::zero);
}

detail::StaticsReset::StaticsReset() {
  ResetRunStatics();
  ResetPlayerStatics();
}

detail::StaticsReset::~StaticsReset() {
  ResetPlayerStatics();
  ResetRunStatics();
}

PlayerStage::PlayerStage(bool stageTags) {
  engine::LayerMask::SetLayerName(kGroundLayer, "Ground");
  engine::LayerMask::SetLayerName(kEnemyLayer, "Enemy");
  engine::LayerMask::SetLayerName(kPlayerLayer, "Player");
  engine::LayerMask::SetLayerName(kObjectLayer, "Object");
  if (stageTags) {
    engine::Tags::Add("Ignore");
    engine::Tags::Add("Water");
  }
  engine::Physics::SetSimulationMode(engine::SimulationMode::Fixed);
  engine::Physics::SetGravity(Vector3(0, -9.81f, 0));
  // Matches the ground of BuildFloor: 30 cells of 2 m make 60 m, so x and z run from -30 to 30.
  MapInfo::SetBounds(Vector3(-30, 0, -30), Vector3(30, 20, 30));
  stats.BecomeStagePlayer();
}

PlayerStage::~PlayerStage() = default;

GameObject* PlayerStage::AddBox(const char* name, Vector3 center, Vector3 size, int layer, Quaternion rotation) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->transform().SetPositionAndRotation(center, rotation);
  go->AddComponent<engine::BoxCollider>()->SetSize(size);
  return go;
}

void PlayerStage::BuildFloor() {
  GameObject* floor = GameObject::Create("Floor");
  floor->SetLayer(kGroundLayer);
  floor->AddComponent<engine::MeshCollider>()->SetSharedMesh(quillrun_test::MakeGridFloor(30, 2.0f));
  // 1 m thick about x = -15.5, so the face toward the origin is at x = -15.
  AddBox("Wall", Vector3(-15.5f, 3, 0), Vector3(1, 6, 20), kGroundLayer);
}

// Places the box by its top face, whose low edge starts at (x0, 0, z). With angle 30, x0 5, z 0
// and length 10, the top centre is (9.33, 2.5, 0) and the high edge lies at x 13.66, y 5. The box
// centre sits half the thickness below the top centre, along the tilted up.
GameObject* PlayerStage::AddRamp(float angle, float x0, float z, float length, float width) {
  const float kThickness = 1.0f;
  Quaternion tilt = Quaternion::Euler(0, 0, angle);  // +x end rises
  Vector3 along = tilt * Vector3::right, up = tilt * Vector3::up;
  // The top face's centre lies `length/2` along the slope from the low edge.
  Vector3 topCentre = Vector3(x0, 0, z) + along * (length * 0.5f);
  return AddBox("Ramp", topCentre - up * (kThickness * 0.5f), Vector3(length, kThickness, width), kGroundLayer, tilt);
}

void PlayerStage::AddStageObjects() {
  GameObject* driver = GameObject::Create("Clock");
  driver->AddComponent<ClockDriver>();
  counter = driver->AddComponent<StepCounter>();

  GameObject* gm = GameObject::Create("GameManager");
  gameManager = gm->AddComponent<GameManager>();
  gameManager->whatIsGround = groundMask();
  gameManager->StartPlaying();

  GameObject* cam = GameObject::Create("Camera");
  camera = cam->AddComponent<PlayerCamera>();
  camera->SetCameraState(ECameraState::Player3rd);
  // The game manager installed the run's own stat lookup on waking; the stage's stats stay the
  // player's, so tests can set them.
  stats.BecomeStagePlayer();
}

// `feetAt` is the bottom of the capsule, while the root sits at its centre: with height 2 and
// feetAt y 0 the root is at 1, the feet at local -1 and the head at +1. The stage keeps one rig,
// so a second call overwrites its pointers without destroying the first player's objects.
PlayerRig& PlayerStage::AddPlayer(Vector3 feetAt, PlayerOptions options) {
  float width = options.width, height = options.height;
  PlayerRig& rig = player;
  rig.root = GameObject::Create("Player");
  rig.root->SetLayer(kPlayerLayer);
  rig.root->SetTag("Player");
  rig.root->transform().SetPosition(feetAt + Vector3::up * (height * 0.5f));

  rig.orientation = &GameObject::Create("Orientation", &rig.root->transform())->transform();
  rig.feet = &GameObject::Create("Feet", &rig.root->transform())->transform();
  rig.head = &GameObject::Create("Head", &rig.root->transform())->transform();
  rig.feet->SetLocalPosition(Vector3(0, -height * 0.5f, 0));
  rig.head->SetLocalPosition(Vector3(0, height * 0.5f, 0));

  rig.rb = rig.root->AddComponent<engine::Rigidbody>();
  rig.rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  rig.capsule = rig.root->AddComponent<engine::CapsuleCollider>();
  // The option's width is used as the radius, so the capsule is twice that across.
  rig.capsule->SetRadius(width);
  rig.capsule->SetHeight(height);
  // The player slides along surfaces; only its own forces slow it.
  engine::PhysicMaterial slick;
  slick.dynamicFriction = slick.staticFriction = 0;
  // Minimum lets the player's 0 win: against a ground friction of 0.6 the contact gets 0, where an
  // average would give 0.3.
  slick.frictionCombine = engine::PhysicMaterialCombine::Minimum;
  rig.capsule->SetMaterial(slick);

  rig.movement = rig.root->AddComponent<PlayerMovement>();
  rig.movement->orientation = rig.orientation;
  rig.movement->feet = rig.feet;
  rig.movement->head = rig.head;
  rig.movement->whatIsGround = groundMask();
  rig.movement->whatIsGroundOnly = groundMask();
  rig.movement->playerCam = camera ? &camera->transform() : nullptr;

  rig.player = rig.root->AddComponent<MyPlayer>();
  rig.player->playerMovement = rig.movement;
  rig.player->feet = rig.feet;
  rig.player->head = rig.head;
  rig.input = rig.root->AddComponent<PlayerInput>();
  rig.player->playerInput = rig.input;
  if (options.driver) {
    // With a driver, PlayerInput is switched off and MovementDriver ticks the movement instead.
    rig.input->SetEnabled(false);
    rig.driver = rig.root->AddComponent<MovementDriver>();
    rig.driver->movement = rig.movement;
  }

  // Comes last, once the movement's references and masks are in place.
  if (options.resetMovement) rig.movement->ResetState(options.character, Vector3::forward);
  return rig;
}

void PlayerStage::SetAimableWeapon(bool aimable) {
  MyPlayer* root = player.player;
  if (!root) throw std::logic_error("PlayerStage::SetAimableWeapon needs AddPlayer first");
  // An inventory already there is kept, so repeated calls only change the flag.
  if (!root->inventory) root->inventory = std::make_shared<PlayerInventory>(std::make_shared<CharacterData>(), true);
  root->inventory->weaponInventory->hasAimableWeapon = aimable;
}

// Each frame lasts one fixed step, but frames are counted apart from steps, so they are played
// until the counter arrives. The guard bounds the wait: 10 steps get at most 48 frames.
void PlayerStage::RunSteps(int steps) {
  if (!counter) throw std::logic_error("PlayerStage::RunSteps needs AddStageObjects first");
  int target = counter->steps + steps;
  double dt = engine::Time::fixedDeltaTime();
  for (int guard = 0; counter->steps < target && guard < steps * 4 + 8; ++guard) engine::Engine::RunFrame(dt);
  // Catches both a guard that ran out early and a last frame that ran past the target.
  if (counter->steps != target) throw std::logic_error("PlayerStage::RunSteps ran a different number of steps");
}

int PlayerStage::steps() const { return counter ? counter->steps : 0; }

}  // namespace testsupport
