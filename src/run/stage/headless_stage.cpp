#include "run/stage/headless_stage.h"

#include <memory>

#include "fx/audio/game_audio.h"
#include "fx/camera_shaker_controller.h"
#include "fx/post_processing.h"
#include "combat/aura_attacks.h"
#include "combat/weapon_templates.h"
#include "core/time/late_fixed_update.h"
#include "core/data/map_data.h"
#include "run/pools/pool_manager.h"
#include "run/stage/stage_pickups.h"
#include "run/stage/effect_templates.h"
#include "run/run/game_manager.h"
#include "run/run/loading_screen.h"
#include "run/run/map_controller.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_template.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "interactables/portal_templates.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_renderer.h"
#include "player/camera/player_camera.h"
#include "ui/hud/color_filter_ui.h"
#include "ui/hud/stage_hud.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/rail.h"
#include "world/world_volumes.h"

namespace {

// The stage's layers, named on free slots when the content has not named them yet.
int EnsureLayer(const char* name, int preferred) {
  int layer = engine::LayerMask::NameToLayer(name);
  if (layer >= 0) return layer;
  for (int candidate = preferred; candidate < 32; ++candidate) {
    if (engine::LayerMask::LayerToName(candidate).empty() && engine::LayerMask::SetLayerName(candidate, name))
      return candidate;
  }
  return 0;
}

// A few pieces to try the movement on, inside the ring of pillars the window run puts up: a jump
// pad ahead on the right, a ladder up a tower on the left, a wall to climb on the right (for a
// character with the wall-climb passive) and a grind rail further left.
void BuildMovementCourse(int ground, int railLayer) {
  engine::GameObject* course = engine::GameObject::Create("MovementCourse");
  auto box = [&](const char* name, engine::Vector3 at, engine::Vector3 size, int layer, bool trigger) {
    engine::GameObject* go = engine::GameObject::Create(name, &course->transform());
    go->SetLayer(layer);
    go->SetStatic(true);
    go->transform().SetPosition(at);
    auto* collider = go->AddComponent<engine::BoxCollider>();
    collider->SetSize(size);
    collider->SetIsTrigger(trigger);
    return go;
  };

  box("JumpPad", {6, 0.1f, 5}, {3, 0.2f, 3}, 0, true)->AddComponent<JumpPad>();

  // The ladder's forward axis points back toward the spawn, the side it is climbed from; its
  // origin is its foot.
  box("LadderTower", {-8, 4, 9}, {3, 8, 3}, ground, false);
  engine::GameObject* ladder = engine::GameObject::Create("Ladder", &course->transform());
  ladder->transform().SetPositionAndRotation({-8, 0.05f, 7.5f}, engine::Quaternion::LookRotation(engine::Vector3::back));
  auto* volume = ladder->AddComponent<engine::BoxCollider>();
  volume->SetCenter({0, 4, 0});
  volume->SetSize({1.6f, 8, 1.2f});
  volume->SetIsTrigger(true);
  ladder->AddComponent<Ladder>();

  box("ClimbWall", {9, 4, 2}, {1, 8, 8}, ground, false);

  // A tinted room behind the spawn, on the left: the screen takes its colour while the camera is
  // inside.
  engine::GameObject* tint = box("ColorFilter", {-6, 4, -11}, {8, 8, 8}, 0, true);
  tint->AddComponent<ColorFilter>()->color = engine::Color(0.2f, 0.55f, 1, 1);

  engine::GameObject* rail = box("Rail", {-12, 1.2f, -3}, {0.2f, 0.2f, 16}, railLayer, false);
  if (!engine::Tags::Exists("Rail")) engine::Tags::Add("Rail");
  rail->SetTag("Rail");
  auto* grind = rail->AddComponent<Rail>();
  grind->splineContainer = engine::Spline::ThroughPoints({{0, 0, -8}, {0, 0, 8}});
  grind->renderCollider = rail->GetComponent<engine::Collider>();
}

void BuildStage() {
  const int ground = EnsureLayer("Ground", 8);
  EnsureLayer("Object", 9);
  EnsureLayer("Enemy", 10);
  const int playerLayer = EnsureLayer("Player", 11);
  if (!engine::Tags::Exists(kPlayerTag)) engine::Tags::Add(kPlayerTag);
  LateFixedUpdate::CreateInScene();

  engine::GameObject* floor = engine::GameObject::Create("Floor");
  floor->SetLayer(ground);
  floor->SetStatic(true);
  floor->transform().SetPosition({0, -0.5f, 0});
  auto* box = floor->AddComponent<engine::BoxCollider>();
  box->SetSize({2 * HeadlessStageController::floorHalfSize, 1, 2 * HeadlessStageController::floorHalfSize});
  BuildMovementCourse(ground, EnsureLayer("Rail", 12));

  engine::GameObject* managers = engine::GameObject::Create("GameManager");
  auto* gm = managers->AddComponent<GameManager>();
  gm->UseStageLayerMasks();

  auto* enemies = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  enemies->summonerController = std::make_unique<SummonerController>();
  if (const StageData* stage = MapController::currentStage.get(); stage && stage->stageTimeline)
    enemies->summonerController->stageTime = stage->stageTimeline->stageTime;
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  // The weapons' generic rocket and their explosion effect.
  pools->rocket = WeaponTemplates::Find("effects/Rocket");
  pools->explosionFx = WeaponTemplates::Find("effects/Explosion");
  // The weapons' hit flash, fire field, lightning, chain and bullet mark.
  pools->defaultHitPrefab = WeaponTemplates::Find("effects/Hit");
  pools->firefield = WeaponTemplates::Find("effects/Firefield");
  pools->lightningStrikePrefab = WeaponTemplates::Find("effects/LightningStrike");
  pools->chainLightningFx = WeaponTemplates::Find("effects/ChainLightning");
  pools->bulletHit = WeaponTemplates::Find("effects/BulletHit");
  pools->enemyPrefab = EnemyTemplate::Create();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  EffectTemplates::Dress(*hub, *pools);

  engine::GameObject* hud = engine::GameObject::Create("HUD");
  auto* ui = hud->AddComponent<UiManager>();
  BuildRewardWindows(*hud, *ui);
  BuildStageHud(*ui);

  engine::GameObject* playerObject = engine::GameObject::Create("Player");
  playerObject->SetTag(kPlayerTag);
  playerObject->SetLayer(playerLayer);
  auto* player = playerObject->AddComponent<MyPlayer>();
  AddZapBar(*playerObject);
  // The holder of the aura weapons' standing attacks (it leaves for the scene root when it starts).
  player->playerConstantAttacks = engine::GameObject::Create("PlayerConstantAttacks", &playerObject->transform())
                                      ->AddComponent<AuraAttacks>();
  PlayerRenderer::AddTo(*playerObject);
  AddPlayerFeedback(*playerObject);
  engine::GameObject* cameraObject = engine::GameObject::Create("PlayerCamera");
  // The camera's own sensor, which the colour volumes feel; on the layer no query looks at.
  cameraObject->SetTag("MainCamera");
  cameraObject->SetLayer(2);
  auto* sensorBody = cameraObject->AddComponent<engine::Rigidbody>();
  sensorBody->SetIsKinematic(true);
  auto* sensor = cameraObject->AddComponent<engine::SphereCollider>();
  sensor->SetRadius(0.2f);
  sensor->SetIsTrigger(true);
  auto* camera = cameraObject->AddComponent<PlayerCamera>();
  AttachCameraShake(*camera);
  AttachPostProcessing(*camera);
  game_audio::BuildStageAmbience();
  AddStagePickups(*pools, *hub, *playerObject);
  // The final-boss stage shows its final portal ahead of the spawn from the start.
  if (MapController::isFinalBossStage)
    if (engine::GameObject* portal = engine::Instantiate(*PortalTemplates::FinalPortal()))
      portal->transform().SetPosition({0, 0, 15});

  gm->player = player;
  gm->playerCamera = camera;
  gm->uiManager = ui;

  auto* controller = engine::GameObject::Create("StageController")->AddComponent<HeadlessStageController>();
  controller->gameManagerObject = managers;
  controller->playerObject = playerObject;
}

}  // namespace

void HeadlessStageController::Start() {
  MapGenerationController::A_PreGeneration.Raise();
  MapInfo::SetBounds({-floorHalfSize, -1, -floorHalfSize}, {floorHalfSize, 10, floorHalfSize});
  GameManager* gm = gameManagerObject ? gameManagerObject->GetComponent<GameManager>() : nullptr;
  if (gm) gm->CreateInstances();
  MapGenerationController::A_GenerationComplete.Raise();
  if (MyPlayer* player = playerObject ? playerObject->GetComponent<MyPlayer>() : nullptr)
    player->Spawn(engine::Vector3::zero, engine::Vector3::forward, false);
  // No spawn portal here: the HUD shows from the start, as it does when a portal closes.
  if (UiManager* ui = UiManager::Instance.get(); ui && ui->hud) ui->hud->SetActive(true);
  if (gm) gm->StartPlaying();
  engine::Log::Info("Stage {0} ready: {1}, stage index {2}", engine::SceneManager::GetActiveScene().name(),
                    MapController::currentStage ? MapController::currentStage->name : std::string(),
                    MapController::index);
}

void RegisterHeadlessStageScenes() {
  for (const char* name : {LoadingScreen::sceneName, LoadingScreen::finalMapName})
    if (!engine::SceneManager::IsRegistered(name)) engine::SceneManager::Register(name, &BuildStage);
}
