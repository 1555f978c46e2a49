// The follow camera on the null renderer: distance from the field of view and the distance
// setting, the final-swarm zoom, the landing bob, the collision pull-in, the far plane, and the
// portal and death shots.
#include "player/camera/player_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/data/map_data.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "ui/menus/current_settings.h"

namespace {

using engine::Vector3;

constexpr int kCameraCollisionLayer = 10;

// Places the camera every frame from a fixed rotation, as the player input does.
class Placer : public engine::Component {
 public:
  // Degrees, with pitch in x and yaw in y: a yaw of 90 looks along +x, and a negative pitch looks
  // up.
  Vector3 rotation{20, 30, 0};
  engine::Handle<PlayerCamera> camera;
  void Update() override {
    // Steers only in the Player3rd state, so the portal and death shots are not overwritten by the
    // follow view. The handle turns null if the camera is destroyed.
    if (PlayerCamera* c = camera.get(); c && c->GetCameraState() == ECameraState::Player3rd) c->PlayerCam(rotation);
  }
};

// Builds a scene with a game manager, a player at (3, 1, -2) and a camera object that carries both
// the PlayerCamera and the Placer steering it. Tests change settings, statics or geometry, run
// frames, and then measure where the camera ended up.
class PlayerCameraTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions render;
    render.headless = true;
    // The death shot's texture is expected to have this same size, 640 by 360.
    render.width = 640;
    render.height = 360;
    render.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    ASSERT_EQ(engine::RenderSystem::Initialize(render), engine::RenderBackend::Null);
    // The tests make no render call of their own; the records they read from lastFrame() come from
    // the frames the loop runs.
    engine::RenderSystem::InstallLoopHooks();
    testsupport::ResetRunCoreStatics();
    for (const char* tag : {"CameraFade", "CameraIgnore", "Ignore", "Interactable"}) engine::Tags::Add(tag);
    saves = std::make_unique<SaveManager>();
    ASSERT_TRUE(saves->Init());
    saves->config = std::make_unique<ConfigSaveFile>();
    Video().fov = 90;
    Video().camera_distance = 0;

    engine::GameObject* gmObject = engine::GameObject::Create("GameManager");
    gm = gmObject->AddComponent<GameManager>();
    // A bit mask, not a layer number: 1 << 10 selects layer 10 alone, so a blocker on layer 0 is
    // outside it.
    gm->whatIsCameraCollision = 1 << kCameraCollisionLayer;

    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->transform().SetPosition(Vector3(3, 1, -2));

    engine::GameObject* camObject = engine::GameObject::Create("PlayerCamera");
    // Kept inactive while it is put together, so that Awake finds deathCamera and useCenter
    // already set.
    camObject->SetActive(false);
    camObject->AddComponent<engine::Camera>();
    ASSERT_TRUE(camObject->SetTag("MainCamera"));
    engine::GameObject* deathObject = engine::GameObject::Create("DeathCamera");
    // Being a child of the main camera's object, the death camera moves along with it. It starts
    // inactive, and the death test expects DeathCamera() to switch it on.
    deathObject->transform().SetParent(&camObject->transform(), false);
    deathObject->SetActive(false);
    camera = camObject->AddComponent<PlayerCamera>();
    camera->deathCamera = deathObject->AddComponent<engine::Camera>();
    camera->useCenter = true;
    placer = camObject->AddComponent<Placer>();
    placer->camera = camera;
    camObject->SetActive(true);  // Awake: the settings exist, so TryInit runs now
    camera->SetCameraState(ECameraState::Player3rd);
  }
  void TearDown() override {
    saves.reset();
    testsupport::ResetRunCoreStatics();
    EngineTest::TearDown();
    // Shut down last, so the renderer still exists while the base fixture tears down.
    engine::RenderSystem::Shutdown();
  }

  CFVideoSettings& Video() { return saves->config->cfVideoSettings; }
  void Frames(int n) { engine::Engine::RunFrames(n); }
  // Where the view line starts: one unit above the head point, which is the player root here
  // (useCenter).
  Vector3 LinePoint() const { return player->transform().position() + Vector3::up; }
  float Distance() const { return Vector3::Distance(camera->transform().position(), LinePoint()); }
  // Stores the value before raising the event, so a listener that reads the config already sees
  // the new one. Values persist between calls, which makes the order of a table's rows matter.
  void Setting(const std::string& key, float value) {
    if (key == "fov") Video().fov = value;
    if (key == "camera_distance") Video().camera_distance = value;
    CurrentSettings::A_SettingUpdated.Raise(key, std::any(value), std::any(value));
  }
  // The box is 0.5 deep, so its faces lie 0.25 in front of and behind the given point. A null tag
  // leaves the object untagged. The checks are EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  engine::GameObject* Blocker(Vector3 at, bool trigger, const char* tag, int layer = kCameraCollisionLayer) {
    engine::GameObject* go = engine::GameObject::Create("Blocker");
    go->transform().SetPosition(at);
    EXPECT_TRUE(go->SetLayer(layer));
    if (tag) {
      EXPECT_TRUE(go->SetTag(tag));
    }
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(6, 6, 0.5f));
    box->SetIsTrigger(trigger);
    return go;
  }

  std::unique_ptr<SaveManager> saves;
  // These raw pointers refer to components held by the engine's objects; after Engine::Reset() a
  // test must not use them.
  GameManager* gm = nullptr;
  MyPlayer* player = nullptr;
  PlayerCamera* camera = nullptr;
  Placer* placer = nullptr;
};

TEST_F(PlayerCameraTest, SettlesBehindTheHeadAtTheDistanceOfFieldOfViewAndSetting) {
  EXPECT_EQ(PlayerCamera::Instance.get(), camera);
  // A field of view of 75.9 is cut to 75, not rounded to 76. A narrower view puts the camera
  // further back: 80 gives 11.5 and 90 gives 9.5. The fifth row restores 90, so the
  // camera_distance rows simply add to 9.5: 3 gives 12.5 and -2 gives 7.5.
  struct Row {
    const char* key;
    float value;
    float fieldOfView;  // what both cameras show
    float distance;
  } rows[] = {
      {"fov", 90, 90, 9.5f},       {"fov", 80, 80, 11.5f},   {"fov", 110, 110, 7.5f},
      {"fov", 75.9f, 75, 12.5f},   {"fov", 90, 90, 9.5f},    {"camera_distance", 3, 90, 12.5f},
      {"camera_distance", -2, 90, 7.5f},
  };
  for (const Row& r : rows) {
    Setting(r.key, r.value);
    // The camera gets 60 frames to settle, because the distance is checked to within a thousandth.
    Frames(60);
    EXPECT_EQ(camera->mainCamera()->fieldOfView, r.fieldOfView) << r.key << " " << r.value;
    EXPECT_EQ(camera->deathCamera->fieldOfView, r.fieldOfView) << r.key << " " << r.value;
    EXPECT_NEAR(Distance(), r.distance, 1e-3) << r.key << " " << r.value;
    // Straight back along the view direction.
    Vector3 back = (camera->transform().position() - LinePoint()).normalized();
    EXPECT_NEAR(Vector3::Dot(back, -camera->transform().forward()), 1.0f, 1e-4);
  }
}

// The game places the camera from the player's head marker, not the root: the same distances hold
// from the line point the marker gives (marker - 0.5 + the offset's height, then one unit up).
TEST_F(PlayerCameraTest, DistancesHoldFromTheHeadMarkerTheGameUses) {
  // Switches from the player root to the head marker, which the camera reaches through
  // PlayerMovement::Instance and its head field.
  camera->useCenter = false;
  engine::GameObject* headObject = engine::GameObject::Create("Head");
  headObject->transform().SetParent(&player->transform(), false);
  headObject->transform().SetLocalPosition(Vector3(0, 1.6f, 0.1f));
  auto* movement = player->gameObject().AddComponent<PlayerMovement>();
  movement->head = &headObject->transform();
  PlayerMovement::Instance = movement;
  // The marker is 1.6 above a root at y 1, so the height is 2.6 - 0.5 = 2.1, plus the offset's y,
  // plus 1. LinePoint() stays at y 2 and z -2, which is why the two distances can be told apart.
  auto linePoint = [&] {
    return headObject->transform().position() + Vector3::down * 0.5f + Vector3::up * camera->offset3rdPerson.y +
           Vector3::up;
  };
  // Each row builds on the one before. The third keeps the field of view at 110, so a setting of 3
  // gives 7.5 + 3 = 10.5; the fourth returns to 90 but keeps the 3, giving 12.5.
  struct Row {
    const char* key;
    float value;
    float distance;
  } rows[] = {{"fov", 90, 9.5f}, {"fov", 110, 7.5f}, {"camera_distance", 3, 10.5f}, {"fov", 90, 12.5f},
              {"camera_distance", -2, 7.5f}};
  for (const Row& r : rows) {
    Setting(r.key, r.value);
    Frames(60);
    EXPECT_NEAR(Vector3::Distance(camera->transform().position(), linePoint()), r.distance, 1e-3) << r.key << " " << r.value;
    // Not the root-centred point: the marker sits well above the root.
    EXPECT_GT(std::abs(Vector3::Distance(camera->transform().position(), LinePoint()) - r.distance), 0.05f)
        << r.key << " " << r.value;
    Vector3 back = (camera->transform().position() - linePoint()).normalized();
    EXPECT_NEAR(Vector3::Dot(back, -camera->transform().forward()), 1.0f, 1e-4);
  }
  // The static pointer was set by hand, so it is cleared by hand before the component it refers to
  // goes away.
  PlayerMovement::Instance = nullptr;
}

TEST_F(PlayerCameraTest, FieldOfViewAndDistanceComeFromTheSettingsAtStart) {
  // Clears the fixture's scene, including its camera, so the one created below can become
  // Instance.
  engine::Engine::Reset();
  Video().fov = 75.9f;
  Video().camera_distance = 3;
  engine::GameObject* go = engine::GameObject::Create("Cam");
  go->AddComponent<engine::Camera>();
  auto* cam = go->AddComponent<PlayerCamera>();
  // No frame has run yet: adding the component to an active object is enough to initialise it,
  // because the config exists.
  EXPECT_TRUE(cam->inited);
  EXPECT_EQ(cam->mainCamera()->fieldOfView, 75.0f);
  // The starting distance is 3 above defaultZ, and it is in place at once, with no easing from
  // 9.5.
  EXPECT_EQ(cam->currentZ, 12.5f);
  EXPECT_EQ(cam->offset3rdPerson.z, 12.5f);
  EXPECT_EQ(cam->defaultZ, 9.5f);
  // A second camera in the scene gives way.
  engine::Handle<PlayerCamera> second = engine::GameObject::Create("Cam2")->AddComponent<PlayerCamera>();
  EXPECT_EQ(PlayerCamera::Instance.get(), cam);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(second);
}

TEST_F(PlayerCameraTest, WithoutSettingsTheGameManagerInitialisesIt) {
  engine::Engine::Reset();
  // Without a config the new camera stays uninitialised and does not claim Instance. The direct
  // TryInit call below then completes both, and currentZ takes the plain 9.5.
  saves->config.reset();
  auto* cam = engine::GameObject::Create("Cam")->AddComponent<PlayerCamera>();
  EXPECT_FALSE(cam->inited);
  EXPECT_FALSE(PlayerCamera::Instance);
  cam->TryInit();
  EXPECT_EQ(PlayerCamera::Instance.get(), cam);
  EXPECT_EQ(cam->currentZ, 9.5f);
}

TEST_F(PlayerCameraTest, FinalSwarmZoomsOutUpToOneAndAHalfTimesItsDistance) {
  auto* enemies = engine::GameObject::Create("Enemies")->AddComponent<EnemyManager>();
  // The extra distance grows as 15 * timer / 1320 and stops at 1.5 times 15: 660 gives 7.5, 1980
  // gives 22.5, and 5000 still gives 22.5. On the final boss stage it is halved while the boss
  // lives, so 1320 gives 7.5, and full again once it is dead, giving 15.
  struct Row {
    float timer;
    bool finalBossStage, bossDead;
    float extra;
  } rows[] = {{0, false, false, 0},        {660, false, false, 7.5f},  {1320, false, false, 15},
              {1980, false, false, 22.5f}, {5000, false, false, 22.5f}, {1320, true, false, 7.5f},
              {1980, true, false, 11.25f}, {1320, true, true, 15}};
  for (const Row& r : rows) {
    // All three values are set in every row, since whatever the previous row left would otherwise
    // still apply.
    MyTime::finalSwarmTimer = r.timer;
    MapController::isFinalBossStage = r.finalBossStage;
    enemies->stageBossIsDead = r.bossDead;
    // The target distance changes at once, whereas the camera itself needs the frames below to
    // reach it.
    EXPECT_NEAR(camera->Get3rdPersonOffset(), 9.5f + r.extra, 1e-4) << r.timer << " " << r.finalBossStage;
    Frames(90);
    EXPECT_NEAR(Distance(), 9.5f + r.extra, 1e-3) << r.timer << " " << r.finalBossStage;
  }
}

TEST_F(PlayerCameraTest, HardLandingsBobTheCameraDownAndItRecovers) {
  Frames(30);
  float restY = camera->transform().position().y;
  // A landing of 5.9 is too soft to bob the camera, while 6.0 already sets a desiredBob of 2. The
  // height must therefore stay at rest during the five frames that follow.
  PlayerMovement::A_Landed.Raise(5.9f);
  EXPECT_EQ(camera->desiredBob, 0.0f);
  Frames(5);
  EXPECT_NEAR(camera->transform().position().y, restY, 1e-4);

  PlayerMovement::A_Landed.Raise(6.0f);
  EXPECT_EQ(camera->desiredBob, 2.0f);
  // Tracks the minimum over 20 frames, because the dip comes and goes and a single sample could
  // miss its lowest point.
  float lowest = restY;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    lowest = std::min(lowest, camera->transform().position().y);
  }
  EXPECT_LT(lowest, restY - 0.3f);
  // The bob fades out gradually, so the recovery gets a long run and a looser tolerance than the
  // undisturbed camera above.
  Frames(180);
  EXPECT_NEAR(camera->transform().position().y, restY, 1e-2);
  EXPECT_NEAR(camera->currentBob, 0.0f, 1e-2);
}

TEST_F(PlayerCameraTest, GeometryBehindThePlayerPullsTheCameraIn) {
  placer->rotation = Vector3(0, 0, 0);  // looking along +z: the camera sits toward -z
  Frames(30);
  ASSERT_NEAR(Distance(), 9.5f, 1e-3);
  // Taking the unit back off gives the player root, the point the blocker offsets are measured
  // from.
  Vector3 head = LinePoint() - Vector3::up;
  // The rows differ from the plain wall in one property each, so a failing row names the property
  // that was not respected.
  struct Row {
    const char* what;
    bool trigger;
    const char* tag;
    int layer;
    bool pulls;
  } rows[] = {{"a wall", false, nullptr, kCameraCollisionLayer, true},
              {"a trigger", true, nullptr, kCameraCollisionLayer, false},
              {"a fading object", false, "CameraFade", kCameraCollisionLayer, false},
              {"an ignored object", false, "CameraIgnore", kCameraCollisionLayer, false},
              {"an Ignore object", false, "Ignore", kCameraCollisionLayer, false},
              {"an interactable", false, "Interactable", kCameraCollisionLayer, false},
              {"a layer the camera does not collide with", false, nullptr, 0, false}};
  for (const Row& r : rows) {
    engine::GameObject* wall = Blocker(head + Vector3(0, 0, -5), r.trigger, r.tag, r.layer);
    // Passes the new box's position to the physics before the next frame, so the camera's query
    // finds it there.
    engine::Physics::SyncTransforms();
    float before = camera->currentZ;
    Frames(1);
    if (r.pulls) {
      // The sphere (radius 1) starts one unit behind the head and touches the wall's near face
      // (z -4.75) after 2.75 more: the camera is there in the same frame, never behind the wall.
      constexpr float kHit = 2.75f;
      (void)before;
      // Checked after one frame and again after 30: the pull-in must be immediate and must then
      // hold steady.
      EXPECT_NEAR(camera->currentZ, kHit, 0.05f) << r.what;
      Frames(30);
      EXPECT_NEAR(camera->currentZ, kHit, 0.05f) << r.what;
    } else {
      // Frames enough for an unwanted pull to show; the distance has to remain the full 9.5.
      Frames(30);
      EXPECT_NEAR(camera->currentZ, 9.5f, 1e-3) << r.what;
    }
    engine::Destroy(wall);
    // With the wall gone the camera must return to 9.5, which also gives the next row a settled
    // start.
    Frames(30);
    EXPECT_NEAR(camera->currentZ, 9.5f, 1e-3) << r.what << ", wall gone";
  }
}

// The camera turned in one frame toward a wall, or toward the ground when looking up: in no frame
// does it sit inside the geometry or behind it.
TEST_F(PlayerCameraTest, NoFrameSeatsTheCameraInsideOrBehindGeometry) {
  const Vector3 head = player->transform().position();
  // Yaw 0 puts the camera toward -z, yaw 90 toward -x, and pitch -40 below the player, so each
  // turn swings it at its block. The ground is centred 1.5 below the root and is 1 thick, so its
  // top lies 1 unit below.
  struct Row {
    const char* what;
    Vector3 at, size;
    Vector3 from, to;  // the view's rotation before and after the turn
  } rows[] = {
      {"a wall behind, turned round", head + Vector3(0, 0, -5), Vector3(12, 12, 0.5f), Vector3(0, 180, 0), Vector3(0, 0, 0)},
      {"a wall beside, turned to it", head + Vector3(-5, 0, 0), Vector3(0.5f, 12, 12), Vector3(0, 0, 0), Vector3(0, 90, 0)},
      {"the ground, looked up from", head + Vector3(0, -1.5f, 0), Vector3(40, 1, 40), Vector3(0, 0, 0), Vector3(-40, 0, 0)},
  };
  const int mask = 1 << kCameraCollisionLayer;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    placer->rotation = r.from;
    // Settles at the old rotation before the block exists, so the turn is the only thing that can
    // bring the camera into it.
    Frames(40);
    engine::GameObject* block = engine::GameObject::Create("Block");
    block->transform().SetPosition(r.at);
    ASSERT_TRUE(block->SetLayer(kCameraCollisionLayer));
    block->AddComponent<engine::BoxCollider>()->SetSize(r.size);
    engine::Physics::SyncTransforms();
    placer->rotation = r.to;
    // Checks frame by frame, since a camera that passes through the block and then corrects itself
    // would look right at the end.
    for (int frame = 0; frame < 20; ++frame) {
      Frames(1);
      const Vector3 seat = camera->transform().position();
      // Two checks are needed: the small sphere finds a seat inside the block, and the ray from
      // the root finds one beyond it, where the sphere would touch nothing.
      EXPECT_FALSE(engine::Physics::CheckSphere(seat, 0.05f, mask)) << "frame " << frame << ": inside at z " << seat.z;
      EXPECT_FALSE(engine::Physics::Raycast(head, seat - head, (seat - head).magnitude(), mask))
          << "frame " << frame << ": behind the geometry at z " << seat.z;
    }
    engine::Destroy(block);
    // Runs a frame so that the destroyed block is gone before the next row settles.
    Frames(1);
  }
}

TEST_F(PlayerCameraTest, SeeThroughObjectsBetweenPlayerAndCameraAreToldToFade) {
  placer->rotation = Vector3(0, 0, 0);
  Frames(30);
  Vector3 head = LinePoint() - Vector3::up;
  // At 8 units back it stands between the player and the camera, which sits 9.5 away. The
  // CameraFade tag keeps it from pulling the camera in.
  engine::GameObject* fade = Blocker(head + Vector3(0, 0, -8), false, "CameraFade");
  engine::GameObject* plain = Blocker(head + Vector3(6.5f, 0, -8), false, nullptr);
  // Shrunk to a tenth, the box is 0.6 wide and centred 6.5 to the side, well clear of the view
  // line, so it must not be reported.
  plain->transform().SetLocalScale(Vector3(0.1f, 0.1f, 0.1f));
  engine::Physics::SyncTransforms();
  std::vector<engine::GameObject*> told;
  auto token = PlayerCamera::A_CameraFadeObjectEnter.AddLambda([&](engine::GameObject* go) { told.push_back(go); });
  Frames(3);
  // Removed before the assertion, which may leave the test early while the static event still
  // holds a lambda referring to told.
  PlayerCamera::A_CameraFadeObjectEnter.RemoveToken(token);
  ASSERT_EQ(told.size(), 3u);  // once per frame while it is there
  for (engine::GameObject* go : told) EXPECT_EQ(go, fade);
}

TEST_F(PlayerCameraTest, FarPlaneComesFromTheStageBeingPlayed) {
  engine::Engine::Reset();
  auto stage = std::make_shared<StageData>();
  stage->farClipPlane = 420;
  // Set before the first frame, because the far plane is read from the stage in Start. Until then
  // the camera keeps 1000.
  MapController::currentStage = stage;
  engine::GameObject* go = engine::GameObject::Create("Cam");
  go->AddComponent<engine::Camera>();
  auto* cam = go->AddComponent<PlayerCamera>();
  EXPECT_EQ(cam->mainCamera()->farClipPlane, 1000.0f);
  engine::Engine::RunFrame(1.0 / 60);  // Start
  EXPECT_EQ(cam->mainCamera()->farClipPlane, 420.0f);
  engine::Engine::RunFrame(1.0 / 60);
  // Looks the camera up by its object's name, to confirm that the value reached the renderer and
  // not just the component.
  const engine::CameraRecord* record = engine::RenderSystem::lastFrame().FindCamera("Cam");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->farClip, 420.0f);
}

TEST_F(PlayerCameraTest, PortalShotThenFollow) {
  // Leaves Player3rd first, so the Placer stops moving the camera before the shot begins.
  camera->SetCameraState(ECameraState::Portal);
  engine::GameObject* portal = engine::GameObject::Create("Portal");
  portal->transform().SetPosition(Vector3(10, 0, 10));
  portal->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
  camera->StartPortalCamera(&portal->transform());
  // The shot opens 0.25 in front of the portal, which faces +x, so x is 10 + 0.25 = 10.25, and it
  // looks back along -x.
  EXPECT_NEAR(Vector3::Distance(camera->transform().position(), Vector3(10.25f, 0, 10)), 0, 1e-4);
  EXPECT_NEAR(Vector3::Dot(camera->transform().forward(), Vector3(-1, 0, 0)), 1.0f, 1e-4);
  // The shot drifts out in front of the portal and keeps looking at it.
  Vector3 target = camera->GetPortalOffsetPosition();
  // The end point lies 12.5 along the portal's forward direction and 0.5 up, at (22.5, 0.5, 10).
  EXPECT_NEAR(Vector3::Distance(target, Vector3(10 + 12.5f, 0.5f, 10)), 0, 1e-4);
  // The drift slows toward its end point, hence the long run and the tolerance of 0.05.
  Frames(600);
  EXPECT_NEAR(Vector3::Distance(camera->transform().position(), target), 0, 0.05f);
  Vector3 toPortal = (Vector3(10, 0, 10) - camera->transform().position()).normalized();
  EXPECT_NEAR(Vector3::Dot(camera->transform().forward(), toPortal), 1.0f, 1e-3);
  camera->StopPortalCamera();
  EXPECT_EQ(camera->GetCameraState(), ECameraState::Player3rd);
  // Stopping the shot restores Player3rd, so the Placer takes over again and brings the camera
  // back to the follow distance.
  Frames(60);
  EXPECT_NEAR(Distance(), 9.5f, 1e-3);
}

TEST_F(PlayerCameraTest, DeathShotRendersToAScreenSizedTextureAndRisesAboveThePlayer) {
  Frames(10);
  camera->DeathCamera();
  EXPECT_EQ(camera->GetCameraState(), ECameraState::Death);
  engine::RenderTexture* texture = camera->deathRenderTexture.get();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 640);
  EXPECT_EQ(texture->height(), 360);
  EXPECT_EQ(texture->depth(), 24);
  // Compares pointers: the camera must draw into the very texture that deathRenderTexture holds,
  // not one of equal size.
  EXPECT_EQ(camera->deathCamera->targetTexture.get(), texture);
  EXPECT_TRUE(camera->deathCamera->gameObject().activeSelf());
  Frames(1);
  const engine::CameraRecord* record = engine::RenderSystem::lastFrame().FindCamera("DeathCamera");
  ASSERT_NE(record, nullptr);
  // The frame record names its target, so this shows that the death camera really rendered to the
  // texture.
  EXPECT_EQ(record->target, texture->name());

  Frames(60 * 20);
  // The shot ends 0.55 + 4.5 = 5.05 above the player root, which is y 6.05 for a root at y 1.
  Vector3 above = player->transform().position() + Vector3::up * (0.55f + 4.5f);
  EXPECT_NEAR(Vector3::Distance(camera->transform().position(), above), 0, 0.05f);
  EXPECT_LT(camera->transform().forward().y, -0.99f);  // looking down at the player
  camera->HideDeathCamera();
  EXPECT_FALSE(camera->deathCamera->gameObject().activeSelf());
}

}  // namespace
