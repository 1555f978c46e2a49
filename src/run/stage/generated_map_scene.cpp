/*
 * Builds the generated stage's scene, along with the parts it shares with other stage scenes.
 * BuildStageSceneCommon goes first: it claims layers and tags, installs the StageServices hooks,
 * creates the managers, HUD, player and camera, and returns pointers to them. BuildGeneratedMap
 * then adds tiles, terrain, water and the crypt, and hands them to a MapGenerationController. The
 * hooks look up the live manager, player or camera when they are called, so they can be installed
 * before those objects exist. Parts that depend on the stage, such as the world box, water and
 * terrain, are left inactive here.
 */
#include "run/stage/generated_map_scene.h"
#include "fx/audio/game_audio.h"
#include "fx/camera_shaker_controller.h"
#include "fx/post_processing.h"
#include "interactables/portal_templates.h"

#include "combat/aura_attacks.h"
#include "combat/weapon_templates.h"
#include "run/stage/crypt_scene.h"
#include "run/stage/stage_pickups.h"
#include "run/stage/stage_population.h"
#include "run/stage/effect_templates.h"

#include <memory>

#include "core/data/map_data.h"
#include "core/time/late_fixed_update.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/run/loading_screen.h"
#include "run/diagnostics/run_setup_probes.h"
#include "run/run/map_controller.h"
#include "enemies/enemy_manager.h"
#include "enemies/kill_enemy_trigger.h"
#include "enemies/world_collider_trigger.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "fx/controller_shaker.h"
#include "fx/effect_manager.h"
#include "fx/transition_ui.h"
#include "fx/world_animation.h"
#include "interactables/crypt_interactables.h"
#include "interactables/quest_interactables.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_renderer.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "core/run_state/run_state.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/minimap.h"
#include "ui/hud/minimap_mesh.h"
#include "ui/hud/stage_hud.h"
#include "ui/hud/map_title.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "world/map_events.h"
#include "world/map_generation_controller.h"
#include "world/noise_terrain.h"
#include "world/procedural_tile_generation.h"
#include "world/rsg_controller.h"
#include "world/spawn_player_portal.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_assets.h"
#include "world/stage_objects.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Gives the index of a named layer and claims a slot when the name is new. The search only goes up
// from `preferred`, so lower slots are left alone: "Ground" asks for 8 and takes 9 if 8 already
// has a name. If naming a slot fails, the next one is tried, and 0 comes back when none is left.
int EnsureLayer(const char* name, int preferred) {
  int layer = engine::LayerMask::NameToLayer(name);
  if (layer >= 0) return layer;
  for (int candidate = preferred; candidate < 32; ++candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() && engine::LayerMask::SetLayerName(candidate, name))
      return candidate;
  return 0;
}

// Adds the tag only when it is missing, so building another stage scene leaves the list as it is.
void EnsureTag(const char* tag) {
  if (!engine::Tags::Exists(tag)) engine::Tags::Add(tag);
}

// Makes a new material at each call. Parts meant to look alike share one pointer, as the portal's
// frame pieces do.
engine::Material* Lit(Color color, const char* name) {
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  m->SetName(name);
  m->SetColor(color);
  return m;
}

// A cube to look at, without a collider. Position and scale are relative to the parent, so a
// scaled parent stretches the box and its offset alike.
GameObject* Box(const char* name, engine::Transform* parent, engine::Material* material, Vector3 scale, Vector3 at) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  go->transform().SetLocalScale(scale);
  go->transform().SetLocalPosition(at);
  return go;
}

// The spawn portal: a ring of four posts around a glowing pane, and a volume that keeps random
// objects off it while the stage is placed.
GameObject* PortalTemplate() {
  GameObject* t = GameObject::CreateTemplate("SpawnPortal");
  auto* portal = t->AddComponent<SpawnPlayerPortal>();
  GameObject* render = GameObject::Create("PortalRender", &t->transform());
  // The frame's side posts are 4.4 m high and centred on this point, so raising it by 2.2 puts
  // their feet at the portal's base.
  render->transform().SetLocalPosition(Vector3(0, 2.2f, 0));
  Box("Pane", &render->transform(), Lit(Color(0.55f, 0.25f, 0.9f, 1), "PortalPane"), Vector3(3, 4, 0.2f), Vector3::zero);
  engine::Material* frame = Lit(Color(0.2f, 0.18f, 0.25f, 1), "PortalFrame");
  // The posts are 0.4 wide and centred 1.7 out, so their inner faces sit at 1.5, right at the
  // edges of the 3 m pane. The top piece is 2 * 1.7 + 0.4 = 3.8 wide and so covers both posts.
  Box("FrameLeft", &render->transform(), frame, Vector3(0.4f, 4.4f, 0.4f), Vector3(-1.7f, 0, 0));
  Box("FrameRight", &render->transform(), frame, Vector3(0.4f, 4.4f, 0.4f), Vector3(1.7f, 0, 0));
  Box("FrameTop", &render->transform(), frame, Vector3(3.8f, 0.4f, 0.4f), Vector3(0, 2.2f, 0));
  // The ring's vane turns over the pane on the game clock, so it stands still in a pause.
  GameObject* vane = Box("RingVane", &render->transform(), Lit(Color(0.85f, 0.6f, 1, 1), "PortalVane"),
                         Vector3(2.8f, 0.18f, 0.1f), Vector3(0, 0, -0.2f));
  RotateObject* turn = vane->AddComponent<RotateObject>();
  turn->axis = Vector3(0, 0, 1);
  turn->speed = 90;
  GameObject* block = GameObject::Create("BlockObjectSpawns", &t->transform());
  block->SetTag("NoSpawnArea");
  auto* volume = block->AddComponent<engine::BoxCollider>();
  // A trigger, so the volume marks the area without blocking anyone who walks through the portal.
  // It reaches 4 m to each side of the portal's base and 3 m above and below it.
  volume->SetIsTrigger(true);
  volume->SetSize(Vector3(8, 6, 8));
  portal->portalRender = &render->transform();
  portal->blockObjectSpawns = block;
  return t;
}

// The bananarang lying on the stage, picked up like any interactable: a yellow block made once and
// kept with the stage assets, its pickup effect from the effect data when that is there.
GameObject* BananaQuestTemplate() {
  GameObject* banana = StageAssets::MarkerTemplate("BananaQuest", Color(1, 0.9f, 0.2f, 1), {1, 1, 1});
  // The marker is kept between calls, so a later stage gets the one already fitted out. Without
  // this return it would gain a second collider and a second pickup.
  if (banana->GetComponent<InteractableBananarang>()) return banana;
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  banana->SetTag("Interactable");
  auto* box = banana->AddComponent<engine::BoxCollider>();
  // Raises the unit collider by half its height so that it spans y 0 to 1 and rests on the ground.
  box->SetCenter({0, 0.5f, 0});
  auto* pickup = banana->AddComponent<InteractableBananarang>();
  if (GameObject* fx = EffectTemplates::BurstByName("questPickup")) {
    GameObject* child = engine::Instantiate(*fx, &banana->transform());
    // Attached but switched off, so the effect does not play while the banana is still lying
    // there. When the effect data has no such burst, `fx` is simply left unset.
    child->SetActive(false);
    pickup->fx = child;
  }
  return banana;
}

}  // namespace

GameObject* BuildWorldCollider() {
  // The world box: far around the stage, out of every ground search (on Ignore Raycast). A unit
  // box the stage builders scale and switch on once they know the stage's size: a floor and four
  // walls of thin slabs that catch what falls, open at the top so that a body thrown high over
  // the stage comes down inside it.
  GameObject* box = GameObject::Create("WorldCollider");
  box->SetLayer(2);
  box->SetActive(false);
  // This is in the box's own units and grows with its scale: on a box scaled to 1000 m a slab is
  // 0.02 * 1000 = 20 m thick.
  constexpr float kThin = 0.02f;
  struct Slab {
    const char* name;
    Vector3 center, size;
  };
  // Each slab sits on a face of the unit box, half a unit from its centre. Scaled to 600, the side
  // walls stand 300 m out and the floor 300 m below the centre.
  const Slab slabs[] = {{"Floor", {0, -0.5f, 0}, {1, kThin, 1}},
                        {"WallLeft", {-0.5f, 0, 0}, {kThin, 1, 1}},
                        {"WallRight", {0.5f, 0, 0}, {kThin, 1, 1}},
                        {"WallBack", {0, 0, -0.5f}, {1, 1, kThin}},
                        {"WallFront", {0, 0, 0.5f}, {1, 1, kThin}}};
  for (const Slab& slab : slabs) {
    GameObject* wall = GameObject::Create(slab.name, &box->transform());
    // Children do not take over their parent's layer, so each slab is put on Ignore Raycast
    // itself. Otherwise ground searches could hit the walls.
    wall->SetLayer(2);
    wall->transform().SetLocalPosition(slab.center);
    wall->AddComponent<engine::BoxCollider>()->SetSize(slab.size);
    wall->AddComponent<WorldColliderTrigger>();
  }
  return box;
}

Water* BuildWater() {
  GameObject* waterObject = GameObject::Create("Water");
  // Switched off before Water is added, so that the component does not wake before its faces and
  // kill zone are set. It is returned still off, and the caller's stage code decides whether it is
  // shown.
  waterObject->SetActive(false);
  // Giving an object an undefined tag is an error, so the tag is set only when it exists.
  // BuildStageSceneCommon adds it before the generated map gets here.
  if (engine::Tags::Exists("Water")) waterObject->SetTag("Water");
  auto* water = waterObject->AddComponent<Water>();
  // Two faces of a unit plane (the stage scales the object to its terrain): one seen from above,
  // one turned over and seen from below. Their look comes with the stage's water material.
  auto surface = [&](const char* name, float tilt) {
    GameObject* go = GameObject::Create(name, &waterObject->transform());
    go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Quad);
    // The quad stands upright, so a quarter turn about x lays it flat. Turning it by 90 or by -90
    // decides which side faces up, as a quad is drawn from one side only.
    go->transform().SetLocalRotation(engine::Quaternion::Euler(tilt, 0, 0));
    return go->AddComponent<engine::MeshRenderer>();
  };
  water->waterUpper = surface("WaterUpper", 90);
  water->waterUnder = surface("WaterUnder", -90);
  // The surface as a thin trigger on "Water": the ground searches' first ray stops on it.
  GameObject* volume = GameObject::Create("WaterVolume", &waterObject->transform());
  volume->SetLayer(engine::LayerMask::NameToLayer("Water"));
  // Half its height below the origin, so the top of the volume lies exactly at the water's surface
  // and its bottom at -0.1.
  volume->transform().SetLocalPosition(Vector3(0, -0.05f, 0));
  auto* box = volume->AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(Vector3(1, 0.1f, 1));
  // Where the water burns, enemies that walk in die (bosses lose a share of their health).
  GameObject* zone = GameObject::Create("KillZone", &waterObject->transform());
  // Off by default, since plain water must not kill. The Water component gets the object below and
  // can switch it on.
  zone->SetActive(false);
  zone->SetLayer(engine::LayerMask::NameToLayer("Water"));
  // One unit high and centred at -0.6, the zone spans -1.1 to -0.1. It begins where the surface
  // volume ends, so an enemy has to sink below the surface to reach it.
  zone->transform().SetLocalPosition(Vector3(0, -0.6f, 0));
  auto* zoneBox = zone->AddComponent<engine::BoxCollider>();
  zoneBox->SetIsTrigger(true);
  zoneBox->SetSize(Vector3(1, 1, 1));
  zone->AddComponent<KillEnemyTrigger>();
  water->killZone = zone;
  water->lavaMaterial = StageAssets::FindMaterial("FloorLava");
  water->lavaSplashFx = EffectTemplates::BurstByName("lavaSplash");
  return water;
}

// Gives other stage scenes, such as the final-boss map, the same portal, whose builder is local to
// this file. Each call makes a new template.
GameObject* SpawnPortalTemplate() { return PortalTemplate(); }

namespace {

// Motes that go where the player goes: a few pale specks in the air around it, and grey dust
// drifting low over the ground. They are born where the emitter stands and stay there (world
// space), so the player walks through them.
void AmbientMotes(GameObject& go, Color color, float radius, float height, float rate, float size) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  ps->main.loop = true;
  ps->main.startLifetime = engine::ParticleRange(4, 6);
  // The drift is very slow, and with a direction amount of 1 it is fully random, so the motes hang
  // in the air instead of streaming one way.
  ps->main.startSpeed = engine::ParticleRange(0.05f, 0.25f);
  ps->main.startSize = engine::ParticleRange(size * 0.6f, size);
  ps->main.startColor = color;
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  // A limit that normal use does not reach: the air motes come at 8 a second and live up to 6
  // seconds, so at most about 48 are alive at once. A higher rate needs a higher limit, or births
  // will be held back.
  ps->main.maxParticles = 64;
  ps->emission.rateOverTime = rate;
  ps->shape.shapeType = engine::ParticleSystemShapeType::Box;
  // `radius` is half the box's width, so 14 gives a box 28 m wide and deep, while `height` is used
  // as it is.
  ps->shape.scale = {radius * 2, height, radius * 2};
  ps->shape.randomDirectionAmount = 1;
  ps->colorOverLifetime.enabled = true;
  // Fades each speck to nothing by the end of its life, so that it does not vanish at a stroke.
  ps->colorOverLifetime.to = Color(1, 1, 1, 0);
}

void BuildAmbientMotes() {
  GameObject* air = GameObject::Create("AmbientMotes");
  air->AddComponent<CameraParticles>();
  AmbientMotes(*air, Color(1, 0.97f, 0.85f, 0.55f), 14, 6, 8, 0.09f);
  GameObject* dust = GameObject::Create("GroundDust");
  dust->AddComponent<FogOfWar>();
  AmbientMotes(*dust, Color(0.75f, 0.72f, 0.68f, 0.35f), 12, 1, 5, 0.14f);
}

}  // namespace

// The order matters: layers and tags come before the objects that use them, and objects come
// before the calls that link them. The pointers returned do not own anything; the objects belong
// to the scene and are gone when it is unloaded.
StageSceneCommon BuildStageSceneCommon() {
  StageSceneCommon common;
  const int ground = EnsureLayer("Ground", 8);
  // Only the ground and player indices are kept. The other calls just make sure that the names
  // exist, so that later lookups by name succeed.
  EnsureLayer("Object", 9);
  EnsureLayer("Enemy", 10);
  const int playerLayer = EnsureLayer("Player", 11);
  EnsureLayer("Rail", 12);
  MinimapLayer();  // claimed before the templates that put icons on it
  // The SetTag calls below and in the templates rely on these tags, so they are added before any
  // object is made.
  for (const char* tag : {kPlayerTag, "Ignore", "NoSpawnArea", "Rail", "Interactable", "Water"}) EnsureTag(tag);
  // Installed before the managers and the player are created, so a component that calls a hook as
  // it wakes finds it set.
  InstallStageServices();
  LateFixedUpdate::CreateInScene();

  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(engine::Quaternion::Euler(50, -30, 0));
  auto* light = sun->AddComponent<engine::Light>();
  engine::RenderSettings::sun = light;

  GameObject* managers = GameObject::Create("GameManager");
  auto* gm = managers->AddComponent<GameManager>();
  gm->UseStageLayerMasks();

  auto* enemies = GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  // The manager owns its summoner controller through the unique_ptr. Without a current stage, or
  // for a stage without a timeline, stageTime keeps its default.
  enemies->summonerController = std::make_unique<SummonerController>();
  if (const StageData* stage = MapController::currentStage.get(); stage && stage->stageTimeline)
    enemies->summonerController->stageTime = stage->stageTimeline->stageTime;
  auto* pools = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  // The weapons' generic rocket and their explosion effect.
  pools->rocket = WeaponTemplates::Find("effects/Rocket");
  pools->explosionFx = WeaponTemplates::Find("effects/Explosion");
  // The weapons' hit flash, fire field, lightning, chain and bullet mark.
  pools->defaultHitPrefab = WeaponTemplates::Find("effects/Hit");
  pools->firefield = WeaponTemplates::Find("effects/Firefield");
  pools->lightningStrikePrefab = WeaponTemplates::Find("effects/LightningStrike");
  pools->chainLightningFx = WeaponTemplates::Find("effects/ChainLightning");
  pools->bulletHit = WeaponTemplates::Find("effects/BulletHit");
  auto* hub = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  hub->bananaQuest = BananaQuestTemplate();
  EffectTemplates::Dress(*hub, *pools);

  // The map's own events (the desert's tornadoes, storms and tumbleweeds), through the hub.
  MapEventsDesert::spawnTornadoes = [](int n) {
    // The hooks are static and outlive this scene, so they capture no pointer and ask for the
    // current hub at each call. Without a hub, the spawns do nothing and the storm hook returns
    // null.
    if (EffectManager* h = EffectManager::Instance.get()) h->SpawnTornadoes(n);
  };
  MapEventsDesert::spawnTumbleWeeds = [](int n) {
    if (EffectManager* h = EffectManager::Instance.get()) h->SpawnTumbleWeeds(n);
  };
  MapEventsDesert::desertStorm = []() -> DesertStorm* {
    EffectManager* h = EffectManager::Instance.get();
    return h ? h->GetDesertStorm() : nullptr;
  };
  GameObject::Create("MapEventsManager")->AddComponent<MapEventsManager>();

  GameObject* hud = GameObject::Create("HUD");
  auto* ui = hud->AddComponent<UiManager>();
  BuildRewardWindows(*hud, *ui);
  BuildStageHud(*ui);
  hud->AddComponent<CinematicBars>();
  hud->AddComponent<StartBlackOverlay>();

  GameObject* minimap = GameObject::Create("MinimapMesh");
  // Stays off until stage code needs it. The minimap hooks in InstallStageServices search inactive
  // objects too, and so can still reach it.
  minimap->SetActive(false);
  auto* mm = minimap->AddComponent<MinimapMesh>();
  mm->meshFilter = minimap->AddComponent<engine::MeshFilter>();
  auto* mmRenderer = minimap->AddComponent<engine::MeshRenderer>();
  mmRenderer->SetSharedMaterial(engine::Material::Create("Quillrun/MinimapHeight"));
  minimap->SetLayer(MinimapLayer());  // drawn by the minimap camera alone
  mm->meshRenderer = mmRenderer;

  GameObject* playerObject = GameObject::Create("Player");
  playerObject->SetTag(kPlayerTag);
  playerObject->SetLayer(playerLayer);
  auto* player = playerObject->AddComponent<MyPlayer>();
  AddZapBar(*playerObject);
  // The holder of the aura weapons' standing attacks (it leaves for the scene root when it starts).
  player->playerConstantAttacks = engine::GameObject::Create("PlayerConstantAttacks", &playerObject->transform())
                                      ->AddComponent<AuraAttacks>();
  PlayerRenderer::AddTo(*playerObject);
  AddPlayerFeedback(*playerObject);
  auto* camera = GameObject::Create("PlayerCamera")->AddComponent<PlayerCamera>();
  AttachCameraShake(*camera);
  AttachPostProcessing(*camera);
  game_audio::BuildStageAmbience();
  BuildAmbientMotes();
  // Needs the pools, the hub and the player, so it can run only after all three are made.
  AddStagePickups(*pools, *hub, *playerObject);
  // The GameManager is created early but gets these links only here, because the player, camera
  // and HUD come after it. Code that runs before this point must not count on them.
  gm->player = player;
  gm->playerCamera = camera;
  gm->uiManager = ui;

  GameObject::Create("TransitionUI")->AddComponent<TransitionUI>();

  // Still inactive and of unit size: each scene's own builder receives it as colliderBox.
  GameObject* box = BuildWorldCollider();

  common.gm = gm;
  common.sun = light;
  common.worldBox = box;
  common.pools = pools;
  common.hub = hub;
  common.ui = ui;
  common.player = player;
  common.camera = camera;
  common.ground = ground;
  common.playerLayer = playerLayer;
  return common;
}

namespace {

// Fills in the scene for a generated stage without generating anything itself. It makes the parts,
// links them and passes them to the controller, which picks what the stage needs.
void BuildGeneratedMap() {
  const StageSceneCommon common = BuildStageSceneCommon();
  const int ground = common.ground;
  engine::Light* light = common.sun;
  GameObject* box = common.worldBox;
  PoolManager* pools = common.pools;

  auto* tiles = GameObject::Create("ProceduralTileGeneration")->AddComponent<ProceduralTileGeneration>();
  tiles->UseContentTemplates();
  auto* tileObjects = GameObject::Create("GenerateTileObjects")->AddComponent<GenerateTileObjects>();
  // The boss tile holds the stage's boss altar, or the final altar on the map's last stage.
  tileObjects->bossSpawner = PortalTemplates::BossAltar();
  tileObjects->bossSpawnerFinal = PortalTemplates::FinalAltar();
  tileObjects->graveyardBossPortal = CryptTemplate("GraveyardBossPortal");

  GameObject* edgesObject = GameObject::Create("MapEdges");
  auto* edges = edgesObject->AddComponent<MapEdges>();
  engine::Material* edgeMaterial = Lit(Color(0.23f, 0.23f, 0.25f, 1), "MapEdge");
  GameObject* bot = Box("EdgeBot", &edgesObject->transform(), edgeMaterial, Vector3::one, Vector3::zero);
  GameObject* top = Box("EdgeTop", &edgesObject->transform(), edgeMaterial, Vector3(1, 2, 1), Vector3::zero);
  // The two edge pieces are hidden and of no particular place, both at the origin. MapEdges holds
  // their renderers and so can still read their mesh and material.
  bot->SetActive(false);
  top->SetActive(false);
  edges->edgeBot = bot->GetComponent<engine::MeshRenderer>();
  edges->edgeTop = top->GetComponent<engine::MeshRenderer>();
  edgesObject->SetActive(false);

  auto* placer = GameObject::Create("RandomObjectPlacer")->AddComponent<RandomObjectPlacer>();
  auto* spawner = GameObject::Create("SpawnInteractables")->AddComponent<SpawnInteractables>();
  AddStagePopulation(*placer, *spawner, *pools);
  GameObject* grassObject = GameObject::Create("GrassRenderer");
  grassObject->SetActive(false);
  auto* grass = grassObject->AddComponent<GrassChunkManager>();
  grass->grassMesh = StageAssets::GrassQuads();
  // A mask with the ground's bit alone: for layer 8 it is 1 << 8 = 256. Grass searches therefore
  // miss props, enemies and the player.
  grass->layerMask = 1 << ground;
  Water* water = BuildWater();
  GameObject* worldEdges = GameObject::Create("ProceduralMapWorldEdges");
  worldEdges->SetActive(false);

  // The terrain object: the display's mesh, renderer and collider on one scaled object.
  GameObject* terrain = GameObject::Create("ProceduralMapMeshGenerator");
  terrain->SetLayer(ground);
  terrain->SetStatic(true);
  auto* generator = terrain->AddComponent<MapGenerator>();
  auto* display = terrain->AddComponent<MapDisplay>();
  display->meshFilter = terrain->AddComponent<engine::MeshFilter>();
  display->meshRenderer = terrain->AddComponent<engine::MeshRenderer>();
  display->meshCollider = terrain->AddComponent<engine::MeshCollider>();
  // The mesh object is the generator's own object. Switching it off below therefore turns off the
  // generator, the display and the collider together.
  generator->mesh = terrain;
  generator->display = display;
  terrain->SetActive(false);

  GameObject* crypt = GameObject::Create("CryptParent");
  auto* rsg = crypt->AddComponent<RsgController>();
  BuildCryptScene(*rsg, light);

  GameObject* controllerObject = GameObject::Create("MapGenerationController");
  // This object is active, so anything the component does inside AddComponent runs before the
  // fields below are set. Work that needs them has to wait until this function is done.
  auto* controller = controllerObject->AddComponent<MapGenerationController>();
  controller->proceduralTileGeneration = tiles;
  controller->randomObjectPlacer = placer;
  controller->RandomTileObjects = tileObjects;
  controller->colliderBox = box;
  controller->spawnPortal = PortalTemplate();
  // The same two altars are also given to the tile objects above, so a change of altar has to be
  // made in both places.
  controller->bossPortal = PortalTemplates::BossAltar();
  controller->bossPortalFinal = PortalTemplates::FinalAltar();
  controller->interactablesSpawner = spawner;
  controller->grassRenderer = grass;
  controller->mapEdges = edges;
  controller->proceduralMeshRenderer = display->meshRenderer;
  controller->water = water;
  controller->proceduralMapWorldEdges = worldEdges;
  controller->proceduralMapMeshGenerator = generator;
  controller->sunLight = light;
  controller->cryptParent = crypt;
  controller->cryptExitOutside = StageAssets::MarkerTemplate("CryptExitOutside", Color(0.3f, 0.8f, 0.9f, 1), {2, 3, 0.5f});
  controller->rsgController = rsg;
}

}  // namespace

// Connects the world code to the managers, player, camera and HUD through replaceable functions.
// Installing them again for each stage scene just overwrites the old ones. The lambdas hold no
// pointers, so none of them is left pointing into an unloaded scene. Where the object a hook needs
// is absent, it does nothing or returns a neutral value.
void InstallStageServices() {
  using S = StageServices;
  MapGenerationController::terrainSeed = &AndroidSpawnSurfaceProbe::TerrainSeed;
  MapGenerationController::logTerrainHeights = &AndroidSpawnSurfaceProbe::LogTerrainHeights;
  InstallPopulationStageServices();
  S::currentMap = [] { return MapController::currentMap.get(); };
  S::currentStage = [] { return MapController::currentStage.get(); };
  S::isFirstStage = [] { return MapController::IsFirstStage(); };
  S::isLastStage = [] { return MapController::IsLastStage(); };
  // Returns 0 also when there is no save manager or no config yet, so a caller cannot tell that
  // from a stored 0.
  S::skipPortalAnimation = [] {
    SaveManager* saves = SaveManager::Instance;
    return saves && saves->config ? static_cast<int>(saves->config->cfGameSettings.skip_portal_animation) : 0;
  };
  S::groundAndObjectsMask = [] {
    GameManager* gm = GameManager::Instance.get();
    // ~0 has all bits set, so without a GameManager a search looks at every layer instead of none.
    return gm ? gm->whatIsGroundAndObjects : ~0;
  };
  // Searches the scene instead of reading Instance, so it works even when Instance has not been
  // set yet.
  S::createInstances = [] {
    if (GameManager* gm = engine::FindObjectOfType<GameManager>()) gm->CreateInstances();
  };
  S::startPlaying = [] {
    if (GameManager* gm = GameManager::Instance.get()) gm->StartPlaying();
  };
  S::setCutscene = [](bool on) {
    if (GameManager* gm = GameManager::Instance.get()) gm->cutscene = on;
  };
  S::startDungeon = [](float time) {
    if (GameManager* gm = GameManager::Instance.get()) gm->StartDungeon(time);
  };
  S::playerObject = []() -> GameObject* {
    MyPlayer* p = MyPlayer::Instance.get();
    return p ? &p->gameObject() : nullptr;
  };
  S::spawnPlayer = [](Vector3 position, Vector3 direction) {
    if (MyPlayer* p = MyPlayer::Instance.get()) p->Spawn(position, direction, false);
  };
  S::pauseInventory = [](bool pause) {
    if (MyPlayer* p = MyPlayer::Instance.get()) p->PauseInventory(pause);
  };
  S::forceMovingAnimation = [](bool moving) {
    // The player can exist without its model, so both are tested before the animation is forced.
    if (MyPlayer* p = MyPlayer::Instance.get())
      if (PlayerRenderer* model = p->playerRenderer.get()) model->ForceMoving(moving);
  };
  S::setSpawnDirection = [](Vector3 direction) {
    if (MyPlayer* p = MyPlayer::Instance.get())
      if (PlayerInput* input = p->Input()) input->SetSpawnDirection(direction, 0);
  };
  S::startPortalCamera = [](engine::Transform* portal) {
    if (PlayerCamera* c = PlayerCamera::Instance.get()) c->StartPortalCamera(portal);
  };
  S::stopPortalCamera = [] {
    if (PlayerCamera* c = PlayerCamera::Instance.get()) c->StopPortalCamera();
  };
  S::focusPlayer = [] {
    // Only raises a flag; the portal camera itself acts on it later, so nothing moves during this
    // call.
    if (PlayerCamera* c = PlayerCamera::Instance.get()) c->isPortalCameraFocusingPlayer = true;
  };
  S::placeCamera = [](Vector3 position, Vector3 lookAt) {
    if (PlayerCamera* c = PlayerCamera::Instance.get()) {
      // The position must be set first, because LookAt works out the rotation from where the
      // camera stands at that moment.
      c->transform().SetPosition(position);
      c->transform().LookAt(lookAt);
    }
  };
  S::hasHud = [] { return UiManager::Instance.get() != nullptr; };
  S::startStageTitle = [] {
    UiManager* ui = UiManager::Instance.get();
    // Without a HUD, or with one whose mapTile is unset, no title is shown.
    if (MapTitle* title = ui ? ui->mapTile.get() : nullptr) title->StartAnimation();
  };
  S::showCinematicBarsAtOnce = [] {
    if (CinematicBars* b = CinematicBars::Instance.get()) b->InstaShow();
  };
  S::hideCinematicBars = [] {
    if (CinematicBars* b = CinematicBars::Instance.get()) b->Hide();
  };
  S::setMinimapMesh = [](engine::Mesh* mesh, Color fog) {
    // `true` includes inactive objects. The minimap mesh is created switched off, so a plain
    // search would miss it and the mesh would never be set.
    if (MinimapMesh* m = engine::FindObjectOfType<MinimapMesh>(true)) m->Set(mesh, fog);
  };
  S::setMinimapScale = [](Vector3 scale) {
    if (MinimapMesh* m = engine::FindObjectOfType<MinimapMesh>(true)) m->transform().SetLocalScale(scale);
  };
  S::playerFeet = []() -> std::optional<Vector3> {
    MyPlayer* p = MyPlayer::Instance.get();
    // An empty result says that there is no player, which a zero vector could not do, since that
    // is a real place on the map. When the feet are not set, the player's own position is used.
    if (!p) return std::nullopt;
    if (engine::Transform* feet = p->feet.get()) return feet->position();
    return p->transform().position();
  };
  S::playerVelocity = [] {
    engine::Handle<engine::Rigidbody> body = RunState::StagePlayerBody();
    // Zero means either a body at rest or no body at all.
    return body ? body->velocity() : Vector3::zero;
  };
  S::playerHealth = []() -> IStatusEffectTarget* {
    MyPlayer* p = MyPlayer::Instance.get();
    // Walks from player to inventory to health, and a gap at any step gives null, so callers must
    // test the result.
    PlayerInventory* i = p ? p->inventory.get() : nullptr;
    return i ? i->playerHealth.get() : nullptr;
  };
  S::touchingTornado = [] {
    if (MyPlayer* p = MyPlayer::Instance.get())
      if (PlayerMovement* m = p->Movement()) m->TouchingTornado();
  };
  S::effectTemplate = [](std::string_view name) { return EffectTemplates::BurstByName(name); };
  S::shakeController = [](int motor, float intensity, float duration) {
    // `motor` has to be a value of EShakeMotor, as the cast does not check it.
    ControllerShaker::Shake(static_cast<EShakeMotor>(motor), intensity, duration);
  };
  InstallCryptStageServices();
  S::setCryptTeleport = [](GameObject* marker, Vector3 position, Vector3 dir, Vector3 cameraDir) {
    if (!marker) return;
    // The marker may carry either kind of exit, so both are tried and a missing one is skipped.
    // The ghost boss's exit takes no camera direction, so `cameraDir` has no effect there.
    if (auto* leave = marker->GetComponent<InteractableCryptLeave>()) leave->SetTeleportTransform(position, dir, cameraDir);
    if (auto* leave = marker->GetComponent<InteractableGhostBossLeave>()) leave->SetTeleportTransform(position, dir);
  };
}

// Stores the builder under the scene's name; nothing is created until that scene is loaded.
void RegisterGeneratedMapScene() { engine::SceneManager::Register(LoadingScreen::sceneName, &BuildGeneratedMap); }
