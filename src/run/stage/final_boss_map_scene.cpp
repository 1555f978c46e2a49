/*
 * Builds the final-boss stage when its scene loads: the common stage parts first, then the arena
 * ground, the pylon ring, the orb templates, the meteor, the fly-around camera and the final
 * portal. Small helpers make materials, shapes, sounds and particles, which the pylon and orb
 * factories put together. The map builder, the fight controller and the cinematic are created
 * inactive, wired to each other and to their parts, and switched on last, in that order. If the
 * fight lacks a part it needs, an error is logged and those three stay off.
 */
#include "run/stage/final_boss_map_scene.h"

#include <cmath>
#include <string>

#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/boss_orbs.h"
#include "enemies/bosses/final_boss_cinematic.h"
#include "enemies/bosses/final_fight_controller.h"
#include "engine/audio/audio.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/player_camera_shake.h"
#include "interactables/portal_templates.h"
#include "run/run/loading_screen.h"
#include "run/stage/generated_map_scene.h"
#include "world/map_generation_final_boss.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_assets.h"
#include "world/stage_objects.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

constexpr int kPylons = 12;
constexpr float kPylonRing = 55;   // m from the arena's centre
// Half of it is 120 m, which leaves room for the pylon ring at 55 m and the player's spawn 70 m
// from the centre.
constexpr float kArenaSize = 240;  // m, the ground's side

// Returns the layer that already has this name, so a second build of the scene gets the same
// index. Otherwise it names the first free slot from `preferred` up to 31: "BossZone" asks for 13
// and gets 14 if 13 is taken. It falls back to 0 when no slot can be named.
int EnsureLayer(const char* name, int preferred) {
  int layer = engine::LayerMask::NameToLayer(name);
  if (layer >= 0) return layer;
  for (int candidate = preferred; candidate < 32; ++candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() && engine::LayerMask::SetLayerName(candidate, name))
      return candidate;
  return 0;
}

// Each call makes a new material, so parts that should share one must be given the same pointer.
// `property` is the colour the shader reads: the explosion and charge-zone shaders are given
// "_MainColor" here.
engine::Material* Made(const char* shader, const char* name, Color color, const char* property = "_Color") {
  engine::Material* m = engine::Material::Create(shader);
  m->SetName(name);
  m->SetColor(property, color);
  return m;
}

// Makes only the look: a caller that wants something solid or a trigger adds the collider itself.
// With a null parent, `at` is a world position.
GameObject* Shape(const char* name, engine::Transform* parent, engine::PrimitiveType shape,
                  engine::Material* m, Vector3 scale, Vector3 at) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(shape);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  go->transform().SetLocalScale(scale);
  go->transform().SetLocalPosition(at);
  return go;
}

// A sound of the fight: `clip` (one of the game's own clips) through the effects group.
engine::AudioSource* Sound(GameObject& go, const char* clip, bool loop, float volume) {
  auto* source = go.AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Find(clip);
  source->loop = loop;
  source->volume = volume;
  source->playOnAwake = false;
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer()) source->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  return source;
}

// With the rate at 0, all `count` particles come out at time 0, once, as soon as the object
// becomes active.
engine::ParticleSystem* Burst(GameObject& go, Color color, int count, float speed) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  ps->main.startColor = color;
  ps->main.startSpeed = speed;
  ps->main.startLifetime = 1.2f;
  ps->main.startSize = 0.6f;
  ps->main.loop = false;
  ps->main.playOnAwake = true;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts.push_back({0, count});
  return ps;
}

// One pylon, inactive until a set raises it: a column with a crystal, its charge zone (the trigger
// on its own object, on the zone layer, and the disc that shows it), its ring, its icons, the arc
// of its laser from the crystal , its rising dust and its finishing burst.
BossPylon* Pylon(int index, int zoneLayer, engine::Material* column, engine::Material* crystal,
                 engine::Material* zone, engine::Material* laserLook, GameObject* finish) {
  GameObject* go = GameObject::Create("BossPylon" + std::to_string(index));
  // Index 0 stands at +z and the rest follow in steps of 30 degrees: index 3 is at 90 degrees, so
  // sin is 1, cos is 0 and the pylon lands at (55, 0, 0).
  const float a = static_cast<float>(index) * (360.0f / kPylons) * engine::Mathf::Deg2Rad;
  go->transform().SetPosition({kPylonRing * std::sin(a), 0, kPylonRing * std::cos(a)});
  go->SetLayer(zoneLayer);
  // Switched off before BossPylon is added, so the component does not wake until its fields below
  // are filled and a set raises the pylon.
  go->SetActive(false);
  auto* trigger = go->AddComponent<engine::BoxCollider>();
  trigger->SetIsTrigger(true);
  // Centred 2 m up and 4 m high, the trigger runs from the ground to y 4 and reaches 4 m to each
  // side of the pylon.
  trigger->SetCenter({0, 2, 0});
  trigger->SetSize({8, 4, 8});
  auto* pylon = go->AddComponent<BossPylon>();
  // The column is centred at half its height, so it stands on the ground and ends at y 9, where
  // the crystal, 2 m across and centred at 10, begins. The laser starts from that same centre.
  Shape("Column", &go->transform(), engine::PrimitiveType::Cube, column, {1.6f, 9, 1.6f}, {0, 4.5f, 0});
  Shape("Crystal", &go->transform(), engine::PrimitiveType::Sphere, crystal, {2, 2, 2}, {0, 10, 0});
  GameObject* disc =
      Shape("Zone", &go->transform(), engine::PrimitiveType::Cylinder, zone, {8, 0.05f, 8}, {0, 0.3f, 0});
  pylon->zoneRenderer = disc->GetComponent<engine::MeshRenderer>();
  GameObject* ring = GameObject::Create("CircleParent", &go->transform());
  pylon->circleParent = ring->AddComponent<engine::CanvasGroup>();
  auto* fill = GameObject::Create("CircleProgress", &ring->transform())->AddComponent<engine::Image>();
  fill->type = engine::ImageType::Filled;
  fill->fillAmount = 0;
  pylon->circleProgress = fill;
  pylon->minimapIcon = GameObject::Create("MinimapIcon", &go->transform());
  pylon->altarIcon = GameObject::Create("AltarIcon", &go->transform());
  GameObject* laser = GameObject::Create("Laser", &go->transform());
  laser->transform().SetLocalPosition({0, 10, 0});
  auto* line = laser->AddComponent<engine::LineRenderer>();
  line->SetSharedMaterial(laserLook);
  line->startColor = line->endColor = Color(0, 1, 1, 1);
  line->startWidth = line->endWidth = 0.5f;
  pylon->laser = line;
  // Charging: a rising hum while the player stands in the zone, a chime when it is full, a break
  // when the player leaves it early.
  auto audio = [&](const char* name) -> GameObject& { return *GameObject::Create(name, &go->transform()); };
  pylon->audioStart = Sound(audio("AudioStart"), "shield_charge", false, 0.7f);
  pylon->audioLoop = Sound(audio("AudioLoop"), "shield_hum", true, 0.6f);
  pylon->audioComplete = Sound(audio("AudioComplete"), "bullseye", false, 0.9f);
  pylon->audioAbort = Sound(audio("AudioAbort"), "shield_break", false, 0.6f);
  GameObject* dust = GameObject::Create("MoveFx", &go->transform());
  auto* fx = Burst(*dust, Color(0.5f, 0.45f, 0.4f, 1), 30, 4);
  // Turns the single burst into steady dust: after the first 30 particles, 25 more a second for as
  // long as it plays.
  fx->main.loop = true;
  fx->emission.rateOverTime = 25;
  pylon->moveFx = fx;
  pylon->finishParticles = finish;
  return pylon;
}

// An orb template: a glowing sphere with its collider and body (no gravity), its explosion (left
// behind when it goes off) and its trail.
template <class Orb>
GameObject* OrbTemplate(const char* name, int orbLayer, Color color, Vector3 singleOffset) {
  // `Orb` can be any component with the fields collider, rb, offset, explosion, trail and
  // randomSfx; a type without one of them does not compile.
  GameObject* t = GameObject::CreateTemplate(name);
  t->SetLayer(orbLayer);
  t->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
  t->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
      Made("Quillrun/Explosion", name, color, "_MainColor"));
  t->transform().SetLocalScale({2, 2, 2});
  auto* orb = t->AddComponent<Orb>();
  orb->collider = t->AddComponent<engine::SphereCollider>();
  // The radius is in local units and the orb is scaled by 2, so it is 1 m in the world and matches
  // the sphere. The explosion's scale of 3 likewise becomes 6.
  orb->collider->SetRadius(0.5f);
  orb->rb = t->AddComponent<engine::Rigidbody>();
  orb->rb->SetUseGravity(false);
  orb->offset = singleOffset;
  GameObject* explosion =
      Shape("Explosion", &t->transform(), engine::PrimitiveType::Sphere,
            Made("Quillrun/Explosion", "OrbExplosion", color, "_MainColor"), {3, 3, 3}, {0, 0, 0});
  explosion->SetActive(false);
  orb->explosion = explosion;
  GameObject* trail = GameObject::Create("Trail", &t->transform());
  auto* line = trail->AddComponent<engine::TrailRenderer>();
  line->startColor = color;
  line->startWidth = 1;
  line->time = 0.4f;
  orb->trail = trail;
  orb->randomSfx = Sound(*t, "zap", false, 0.8f);
  return t;
}

void BuildFinalBossMap() {
  const StageSceneCommon common = BuildStageSceneCommon();
  // The common build has already asked for slots 8 to 12. Use only the returned indices below,
  // since 13 and 14 are preferences.
  const int zoneLayer = EnsureLayer("BossZone", 13);
  const int orbLayer = EnsureLayer("BossOrb", 14);
  // Only the player reaches the zones; the orbs pass enemies and zones.
  for (int layer = 0; layer < 32; ++layer) {
    // With the player on layer 11 and the ground on 8, the zone layer keeps contact with 11 alone,
    // while the orb layer keeps 8 and 11, so orbs can still hit the ground.
    if (layer != common.playerLayer) engine::Physics::IgnoreLayerCollision(zoneLayer, layer, true);
    if (layer != common.playerLayer && layer != common.ground)
      engine::Physics::IgnoreLayerCollision(orbLayer, layer, true);
  }

  // The arena: one flat square of ground, its mesh shown on the minimap.
  GameObject* arena = Shape("Arena", nullptr, engine::PrimitiveType::Cube,
                            Made("Quillrun/Standard", "ArenaGround", Color(0.32f, 0.34f, 0.3f, 1)),
                            {kArenaSize, 1, kArenaSize}, {0, -0.5f, 0});
  // The slab is 1 m thick and centred at y -0.5, so its top is y 0, the height at which pylons and
  // spawn points are placed. The ground layer is what the grass mask and the orbs' contacts go by.
  arena->SetLayer(common.ground);
  arena->SetStatic(true);
  arena->AddComponent<engine::BoxCollider>();
  // 2 * 55 + 14 = 124 m across, so it reaches 7 m beyond the pylons. It has no collider and is
  // only seen.
  GameObject* rim = Shape("ArenaRim", nullptr, engine::PrimitiveType::Cylinder,
                          Made("Quillrun/Standard", "ArenaRim", Color(0.22f, 0.2f, 0.26f, 1)),
                          {2 * kPylonRing + 14, 0.1f, 2 * kPylonRing + 14}, {0, 0.15f, 0});
  GameObject* grassObject = GameObject::Create("GrassRenderer");
  grassObject->SetActive(false);
  auto* grass = grassObject->AddComponent<GrassChunkManager>();
  grass->grassMesh = StageAssets::GrassQuads();
  grass->layerMask = 1 << common.ground;

  engine::Material* column = Made("Quillrun/Standard", "PylonColumn", Color(0.25f, 0.2f, 0.35f, 1));
  engine::Material* crystal = Made("Quillrun/Unlit", "PylonCrystal", Color(0.3f, 1, 1, 1));
  engine::Material* zone = Made("Quillrun/ChargeZone", "PylonZone", Color(0, 0, 0, 0), "_MainColor");
  engine::Material* laserLook = Made("Quillrun/Line", "PylonLaser", Color(0.4f, 1, 1, 1));
  GameObject* finish = GameObject::CreateTemplate("PylonFinish");
  Burst(*finish, Color(0, 1, 1, 1), 60, 9);

  GameObject* fightObject = GameObject::Create("FinalFightController");
  // Kept off while its fields are filled: on an active object the component would wake inside
  // AddComponent, before it had any pylons or orbs.
  fightObject->SetActive(false);
  auto* fight = fightObject->AddComponent<FinalFightController>();
  GameObject* bossPoint = GameObject::Create("BossSpawnPoint");
  bossPoint->transform().SetPosition({0, 0, 20});
  fight->bossSpawnPoint = &bossPoint->transform();
  for (int i = 0; i < kPylons; ++i)
    fight->pylons.emplace_back(Pylon(i, zoneLayer, column, crystal, zone, laserLook, finish));
  fight->orbFollowing = OrbTemplate<BossOrb>("OrbFollowing", orbLayer, Color(1, 0.3f, 0.9f, 1), {0, 4, 12});
  fight->orbShooty = OrbTemplate<BossOrbShooty>("OrbShooty", orbLayer, Color(0.3f, 1, 0.3f, 1), {12, 6, 0});
  fight->orbBleed = OrbTemplate<BossOrbBleed>("OrbBleed", orbLayer, Color(1, 0.15f, 0.15f, 1), {-12, 5, 0});
  fight->audioPylonsSpawn = Sound(*fightObject, "hell_rumble", false, 1);

  // The builder: built as it activates, once its parts are set.
  GameObject* builderObject = GameObject::Create("MapGenerationFinalBoss");
  builderObject->SetActive(false);
  auto* builder = builderObject->AddComponent<MapGenerationFinalBoss>();
  GameObject* spawn = GameObject::Create("SpawnTransform");
  // The portal looks back along the spawn direction: it faces the boss, and so does the player.
  spawn->transform().SetPositionAndRotation({0, 0, -70}, engine::Quaternion::Euler(0, 180, 0));
  builder->spawnTransform = &spawn->transform();
  builder->grassRenderer = grass;
  builder->colliderBox = common.worldBox;
  builder->spawnPortal = SpawnPortalTemplate();
  builder->worldMeshRenderer = arena->GetComponent<engine::MeshRenderer>();
  builder->worldMeshFilter = arena->GetComponent<engine::MeshFilter>();
  builder->renderersForMaterial.emplace_back(rim->GetComponent<engine::MeshRenderer>());
  builder->sunLight = common.sun;

  // The opening's meteor, falling from high behind the boss onto the arena.
  GameObject* landing = GameObject::Create("MeteorDestination");
  // From (0, 240, 120) to this point is about 255 m, so a straight fall at 60 m a second takes a
  // little over four seconds. Moving either point or the speed changes the opening's timing.
  landing->transform().SetPosition({0, 0, 35});
  GameObject* meteorObject = Shape(
      "Meteor", nullptr, engine::PrimitiveType::Sphere,
      Made("Quillrun/Explosion", "Meteor", Color(1, 0.5f, 0.15f, 1), "_MainColor"), {7, 7, 7}, {0, 240, 120});
  meteorObject->SetActive(false);
  auto* meteor = meteorObject->AddComponent<BossMeteor>();
  meteor->destination = &landing->transform();
  meteor->speed = 60;
  GameObject* blast = Shape("Explosion", &meteorObject->transform(), engine::PrimitiveType::Sphere,
                            Made("Quillrun/Explosion", "MeteorBlast", Color(1, 0.7f, 0.3f, 1), "_MainColor"),
                            {3, 3, 3}, {0, 0, 0});
  blast->SetActive(false);
  meteor->explosionFx = blast;

  // The fly-around rig: its holder stays active, the rig itself waits for the opening.
  GameObject* rigHolder = GameObject::Create("CameraCirclingRig");
  GameObject* rig = GameObject::Create("CameraCircling", &rigHolder->transform());
  // From 70 m up and tilted 35 degrees down, the view's centre meets the ground 70 / tan(35) = 100
  // m ahead, at about z 40, close to where the meteor lands.
  rig->transform().SetLocalPosition({0, 70, -60});
  rig->transform().SetLocalRotation(engine::Quaternion::Euler(35, 0, 0));
  auto* rigCamera = rig->AddComponent<engine::Camera>();
  rigCamera->fieldOfView = 60;
  auto* shaker = rig->AddComponent<engine::CameraShaker>();
  rig->SetActive(false);

  GameObject* finalPortal = engine::Instantiate(*PortalTemplates::FinalPortal());
  finalPortal->transform().SetPosition({0, 0, 45});
  finalPortal->SetActive(false);

  GameObject* cinematicObject = GameObject::Create("FianlBossCinematic");
  cinematicObject->SetActive(false);
  auto* cinematic = cinematicObject->AddComponent<FianlBossCinematic>();
  cinematic->mapGeneration = builder;
  cinematic->cameraCircling = &rig->transform();
  cinematic->cameraCirclingCamera = rigCamera;
  cinematic->finalFightController = fight;
  cinematic->meteor = meteorObject;
  cinematic->impactShake = PlayerCameraShake::Preset("meteor_impact");
  cinematic->shaker = shaker;
  cinematic->finalPortal = finalPortal;
  // The link runs both ways, as the cinematic holds the meteor's object too, so it can be closed
  // only once both exist.
  meteor->cinematic = cinematic;

  // What the fight cannot do without: the stage does not start.
  const char* missing = fight->pylons.size() < 3 ? "fewer than three pylons"
                        : !fight->bossSpawnPoint ? "no boss spawn point"
                        : (!fight->orbFollowing || !fight->orbShooty || !fight->orbBleed)
                            ? "an orb template missing"
                            : nullptr;
  // Checked before anything is switched on, and only the first missing part is named in the log.
  if (missing) {
    engine::Log::Error("Cannot build the final-boss arena: {0}", missing);
    return;
  }
  // The cinematic comes last because it points to the other two, which are then already active
  // when it wakes.
  builderObject->SetActive(true);
  fightObject->SetActive(true);
  cinematicObject->SetActive(true);
}

}  // namespace

void RegisterFinalBossMapScene() {
  engine::SceneManager::Register(LoadingScreen::finalMapName, &BuildFinalBossMap);
}
