/*
 * Builds the crypt's objects in code: templates for its doors, coffins, gravestones, pots and
 * chest, and the boss room that waits beside the corridors. CryptTemplate finds a template by
 * name, builds it on first request and then returns the same object while it exists.
 * BuildCryptScene lays out the crypt's pieces first, then assembles the boss room under the same
 * controller and wires its parts into the GraveyardBossRoom component. InstallCryptStageServices
 * separately supplies the hook that switches on the exit inside a crypt piece.
 */
#include "run/stage/crypt_scene.h"

#include <map>
#include <string>

#include "combat/aegis_attack.h"
#include "core/data/progression_data.h"
#include "enemies/bosses/boss_arena.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "interactables/chest_templates.h"
#include "interactables/crypt_interactables.h"
#include "interactables/graveyard_boss_room.h"
#include "interactables/interactable_cage_key.h"
#include "interactables/root_look.h"
#include "interactables/small_rewards.h"
#include "run/stage/stage_population.h"
#include "world/crypt_pieces.h"
#include "world/rsg_controller.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Returns the slot itself, creating an empty one for a new key. References into a std::map stay
// valid when other keys are added, so a caller may hold the slot while it builds a template that
// asks for further slots.
engine::Handle<GameObject>& Cached(const std::string& key) {
  static std::map<std::string, engine::Handle<GameObject>> cache;
  return cache[key];
}

// A door's box, the size of its marker standing on the ground: what the player's interaction
// search finds the door by.
void DoorCollider(GameObject& door, Vector3 size) {
  // A box that is already there is kept as it is, so calling this twice on one object does not
  // stack colliders. The centre is raised by half the height to put the bottom on the ground: a
  // height of 3 gives a centre at 1.5.
  if (door.GetComponent<engine::BoxCollider>()) return;
  auto* box = door.AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(Vector3(0, size.y * 0.5f, 0));
}

}  // namespace

GameObject* CryptLeaveTemplate() {
  engine::Handle<GameObject>& cached = Cached("CryptLeave");
  if (GameObject* t = cached.get()) return t;
  GameObject* t = StageAssets::MarkerTemplate("CryptLeave", Color(0.3f, 0.8f, 0.9f, 1), Vector3(2, 3, 0.5f));
  DoorCollider(*t, Vector3(2, 3, 0.5f));
  if (!t->GetComponent<InteractableCryptLeave>()) t->AddComponent<InteractableCryptLeave>();
  // The tag is registered before it is set, and only when it does not exist yet.
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  t->SetTag("Interactable");
  cached = t;
  return t;
}

namespace {

void Tagged(GameObject& t) {
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  t.SetTag("Interactable");
}

// Makes a purely visual child: mesh and renderer with a material of its own, but no collider.
// Position and size are local, so a scaled parent scales them too.
GameObject* Part(const char* name, engine::Transform& parent, engine::PrimitiveType shape, Vector3 at,
                 Vector3 size, Color color, const char* shader = "Quillrun/Standard") {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(size);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(shape);
  auto* m = engine::Material::Create(shader);
  m->SetColor("_Color", color);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  return go;
}

// A coffin with its key, fight zone, fog dome and storm (the coffin's look is its stage prop's).
GameObject* CoffinTemplate() {
  GameObject* t = GameObject::CreateTemplate("Coffin");
  Tagged(*t);
  if (GameObject* look = StageAssets::PropTemplate("Coffin")) {
    GameObject* prop = engine::Instantiate(*look, &t->transform());
    // The copy is switched on explicitly, so it shows even when the prop template it came from is
    // inactive.
    prop->SetActive(true);
    // Hovered, the coffin is outlined: its look is drawn by its own renderer (the prop keeps its
    // collider).
    GameObject* const parts[] = {prop};
    MergeLookOntoRoot(*t, parts, "Coffin");
  }
  auto* box = t->AddComponent<engine::BoxCollider>();
  box->SetSize(Vector3(2.4f, 1, 1.2f));
  box->SetCenter(Vector3(0, 0.5f, 0));
  GameObject* ray = Part("Ray", t->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 6, 0),
                         Vector3(0.6f, 6, 0.6f), Color(0.7f, 0.9f, 1, 0.35f));
  GameObject* spawn = GameObject::Create("BossSpawnPos", &t->transform());
  spawn->transform().SetLocalPosition(Vector3(0, 0.5f, 3));
  // The fight's zone: a see-through disc as wide as the fog's dome, grown in as the fog comes; the
  // dome darkens everything beyond it, seen from inside or out.
  constexpr float kFightWidth = 36;
  GameObject* zone = GameObject::Create("Zone", &t->transform());
  // The children inherit this flat scale. The ring's local height of 2 becomes 0.02 above the
  // ground, and a local width of 1 becomes 36, so growing the ring from 0 to 1 fills the zone.
  zone->transform().SetLocalScale(Vector3(kFightWidth, 0.01f, kFightWidth));
  GameObject* zoneCollider = GameObject::Create("ZoneCollider", &zone->transform());
  zoneCollider->SetActive(false);
  GameObject* ring =
      Part("ZoneRenderer", zone->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 2, 0),
           Vector3(0, 0, 0), Color(0.35f, 0.8f, 1, 0.2f), "Quillrun/UnlitTransparent");
  // Parented to the coffin and not to the zone, whose height scale of 0.01 would flatten the
  // sphere. It starts with alpha 0 and its renderer disabled, so it draws nothing until both are
  // changed.
  GameObject* dome =
      Part("FogOfWar", t->transform(), engine::PrimitiveType::Sphere, Vector3::zero,
           Vector3(kFightWidth, kFightWidth, kFightWidth), Color(0, 0, 0, 0), "Quillrun/UnlitTransparent");
  dome->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  GameObject* icon = Part("MinimapIcon", t->transform(), engine::PrimitiveType::Quad, Vector3(0, 12, 0),
                          Vector3(3, 3, 3), Color(0.35f, 0.8f, 1, 1));
  icon->SetActive(false);  // the minimap draws it once it exists
  GameObject* key = GameObject::Create("CryptKey", &t->transform());
  key->transform().SetLocalPosition(Vector3(0, 1.2f, 0));
  Tagged(*key);
  key->AddComponent<engine::SphereCollider>()->SetRadius(0.8f);
  GameObject* const keyLook[] = {Part("Key", key->transform(), engine::PrimitiveType::Cube, Vector3::zero,
                                      Vector3(0.25f, 0.8f, 0.12f), Color(1, 0.85f, 0.3f, 1))};
  MergeLookOntoRoot(*key, keyLook, "CryptKey");
  // Destroyed at once and not at the end of the frame, so a coffin copied right after this does
  // not carry the emptied child along.
  engine::DestroyImmediate(keyLook[0]);  // nothing left on it
  key->AddComponent<InteractableCageKey>()->eItem = EItem::CryptKey;
  // The key exists from the start but stays hidden and out of reach until it is activated through
  // keyPickup.
  key->SetActive(false);
  auto* coffin = t->AddComponent<InteractableCoffin>();
  coffin->rayFx = ray;
  coffin->bossSpawnPos = &spawn->transform();
  coffin->zone = zone;
  coffin->zoneCollider = zoneCollider;
  coffin->zoneRenderer = ring;
  coffin->fogOfWarRenderer = dome->GetComponent<engine::MeshRenderer>();
  coffin->minimapIcon = icon;
  coffin->keyPickup = key;
  coffin->textOffset = Vector3(0, 1.6f, 0);
  GameObject* storm = GameObject::Create("Storm", &t->transform());
  storm->transform().SetLocalPosition(Vector3(0, 8, 0));
  auto* particles = storm->AddComponent<engine::ParticleSystem>();
  // Without this the storm would start together with the coffin; now it waits for an explicit
  // play.
  particles->main.playOnAwake = false;
  particles->main.startColor = Color(0.6f, 0.75f, 0.9f, 0.6f);
  coffin->stormParticles.emplace_back(particles);
  return t;
}

// The crypt's door on the stage (the graveyard's boss object).
GameObject* CryptDoorTemplate() {
  GameObject* t =
      StageAssets::MarkerTemplate("GraveyardBossPortal", Color(0.4f, 0.9f, 0.5f, 1), {3, 4, 0.5f});
  DoorCollider(*t, {3, 4, 0.5f});
  // Added only when missing, so a marker that already carries the component does not get a second
  // one.
  if (!t->GetComponent<InteractableCrypt>()) t->AddComponent<InteractableCrypt>();
  Tagged(*t);
  return t;
}

// A gravestone: a little more damage for a ghost.
GameObject* GravestoneTemplate() {
  GameObject* t = GameObject::CreateTemplate("Gravestone");
  Tagged(*t);
  if (GameObject* look = StageAssets::PropTemplate("Gravestone"))
    engine::Instantiate(*look, &t->transform())->SetActive(true);
  auto* box = t->AddComponent<engine::BoxCollider>();
  box->SetSize(Vector3(1.2f, 1.6f, 0.5f));
  box->SetCenter(Vector3(0, 0.8f, 0));
  auto* stone = t->AddComponent<InteractableGravestone>();
  stone->textOffset = Vector3(0, 2, 0);
  EffectStat effect;
  effect.effectType = EEncounterEffect::StatChange;
  // The reward is a flat 0.05 added to the DamageMultiplier stat, not a factor applied to it.
  effect.statModifier = MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.05f);
  stone->statEffects.push_back(effect);
  GameObject* fx = GameObject::Create("GravestoneFx", &t->transform());
  auto* burst = fx->AddComponent<engine::ParticleSystem>();
  burst->main.startColor = Color(0.6f, 0.9f, 0.7f, 0.7f);
  // The burst sits on an inactive child, so it cannot play before something activates that child.
  fx->SetActive(false);
  stone->fx = fx;
  return t;
}

// Builds through make only when the slot is empty or its object is gone, so a template destroyed
// with its scene is made again on the next request. The slot reference stays good even if make
// fills other slots.
GameObject* Cachedly(const char* key, GameObject* (*make)()) {
  engine::Handle<GameObject>& cached = Cached(key);
  if (GameObject* t = cached.get()) return t;
  GameObject* t = make();
  cached = t;
  return t;
}

}  // namespace

// An unknown name gives null, so the caller has to check the result. The names are exact and
// case-sensitive.
GameObject* CryptTemplate(std::string_view name) {
  if (name == "CryptLeave") return CryptLeaveTemplate();
  if (name == "Coffin") return Cachedly("Coffin", &CoffinTemplate);
  if (name == "Gravestone") return Cachedly("Gravestone", &GravestoneTemplate);
  if (name == "GraveyardBossPortal") return Cachedly("GraveyardBossPortal", &CryptDoorTemplate);
  if (name == "PotCrypt" || name == "PotCryptBig") {
    engine::Handle<GameObject>& cached = Cached(std::string(name));
    if (GameObject* t = cached.get()) return t;
    GameObject* t = PopulationTemplate(name == "PotCrypt" ? "PotSmall" : "PotBig");
    // Nothing is cached on failure, so the next request tries again.
    if (!t) return nullptr;
    // Renaming and marking are done on a copy; done on the source template, they would turn the
    // ordinary stage pots into crypt pots as well.
    t = engine::Instantiate(*t);
    // Keeps the template itself from standing in the scene as a usable pot; copies have to be
    // switched on by whoever places them.
    t->SetActive(false);
    t->SetName(std::string(name));
    if (auto* pot = t->GetComponent<InteractablePot>()) pot->isInCrypt = true;
    cached = t;
    return t;
  }
  if (name == "ChestFreeCrypt") {
    engine::Handle<GameObject>& cached = Cached("ChestFreeCrypt");
    if (GameObject* t = cached.get()) return t;
    GameObject* t = ChestTemplates::Chest(EChest::FreeCrypt);
    cached = t;
    return t;
  }
  return nullptr;
}

namespace {

// Creates a box from its centre and full size in metres. Only the "Model" child is scaled; the
// object itself stays at scale 1, so the collider takes the size directly and later components or
// children are not stretched.
GameObject* Slab(const char* name, engine::Transform& parent, Vector3 at, Vector3 size, const char* material,
                 bool collider = true) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  GameObject* look = GameObject::Create("Model", &go->transform());
  look->transform().SetLocalScale(size);
  look->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  look->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(StageAssets::FindMaterial(material));
  if (collider) {
    const int ground = engine::LayerMask::NameToLayer("Ground");
    // A missing layer comes back as a negative number, which is no valid layer; the slab then
    // keeps its default one.
    if (ground >= 0) go->SetLayer(ground);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
  }
  return go;
}

BossLamp* Lamp(engine::Transform& parent, Vector3 at) {
  GameObject* go = GameObject::Create("BossLamp", &parent);
  go->transform().SetLocalPosition(at);
  auto* trigger = go->AddComponent<engine::SphereCollider>();
  // The radius of 3 matches the disc below, which is 6 wide. Change both together, or the visible
  // zone no longer shows where the trigger reacts.
  trigger->SetRadius(3);
  trigger->SetIsTrigger(true);
  auto* lamp = go->AddComponent<BossLamp>();
  lamp->zoneCollider = trigger;
  Part("Post", go->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 1.5f, 0),
       Vector3(0.4f, 1.5f, 0.4f), Color(0.25f, 0.22f, 0.2f, 1));
  GameObject* disc = Part("Zone", go->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 0.03f, 0),
                          Vector3(6, 0.02f, 6), Color(1, 0.6f, 0.2f, 0.5f));
  lamp->zoneRenderer = disc->GetComponent<engine::MeshRenderer>();
  GameObject* light = Part("Light", go->transform(), engine::PrimitiveType::Sphere, Vector3(0, 3.3f, 0),
                           Vector3(0.8f, 0.8f, 0.8f), Color(1, 0.75f, 0.35f, 1));
  auto* glow = light->AddComponent<engine::Light>();
  glow->type = engine::LightType::Point;
  glow->color = Color(1, 0.7f, 0.35f, 1);
  glow->range = 12;
  glow->intensity = 2;
  // The lamp starts unlit: the glow is a component on this object, so activating the bulb also
  // turns on its point light.
  light->SetActive(false);
  lamp->light = light;
  lamp->zoneColor = Color(1, 0.6f, 0.2f, 1);
  GameObject* ring = GameObject::Create("Ring", &go->transform());
  lamp->circleParent = ring->AddComponent<engine::CanvasGroup>();
  lamp->circleProgress = GameObject::Create("Fill", &ring->transform())->AddComponent<engine::Image>();
  return lamp;
}

}  // namespace

void BuildCryptScene(RsgController& rsg, engine::Light* sun) {
  CryptPieces::Build(rsg, StageAssets::Crypt());
  // Added after the pieces have been built, so the level geometry is already in place when the
  // surface appears.
  rsg.navmeshSurface = rsg.gameObject().AddComponent<NavMeshSurface>();
  // The boss room stands beside the crypt's corridors, inactive until the boss crypt's exit.
  GameObject* go = GameObject::Create("GraveyardBossRoom", &rsg.transform());
  // Switched off before anything is added, so no part becomes active while the room's references
  // are still being filled in.
  go->SetActive(false);
  go->transform().SetPosition(rsg.startPosition + Vector3(400, 0, 0));
  auto* room = go->AddComponent<GraveyardBossRoom>();
  engine::Transform& t = go->transform();
  // The floor is centred at -0.5 with a height of 1, which puts its top at 0, the level the other
  // positions are measured from. The walls run from -1 to 11, so they reach down past the floor's
  // edge, and their inner faces lie at 25, flush with it.
  Slab("Floor", t, Vector3(0, -0.5f, 0), Vector3(50, 1, 50), "CryptFloor");
  Slab("WallWest", t, Vector3(-25.5f, 5, 0), Vector3(1, 12, 52), "CryptStone");
  Slab("WallEast", t, Vector3(25.5f, 5, 0), Vector3(1, 12, 52), "CryptStone");
  Slab("WallSouth", t, Vector3(0, 5, -25.5f), Vector3(50, 12, 1), "CryptStone");
  // The north wall is split to leave the gateway: the left half spans x from -25.5 to -4.5, the
  // right half from 4.5 to 25.5. The gap of 9 is exactly the width of the gate and of the alcove
  // floor.
  Slab("WallNorthLeft", t, Vector3(-15, 5, 25.5f), Vector3(21, 12, 1), "CryptStone");
  Slab("WallNorthRight", t, Vector3(15, 5, 25.5f), Vector3(21, 12, 1), "CryptStone");
  // Beyond the gate: the exit's alcove.
  Slab("ExitFloor", t, Vector3(0, -0.5f, 30), Vector3(9, 1, 9), "CryptFloor");
  Slab("ExitWallWest", t, Vector3(-5, 5, 30), Vector3(1, 12, 9), "CryptStone");
  Slab("ExitWallEast", t, Vector3(5, 5, 30), Vector3(1, 12, 9), "CryptStone");
  // Its width of 11 covers the outer faces of both side walls, at -5.5 and 5.5, so the alcove's
  // corners are closed.
  Slab("ExitWallNorth", t, Vector3(0, 5, 35), Vector3(11, 12, 1), "CryptStone");
  GameObject* gate = Slab("MetalGate", t, Vector3(0, 4, 25.5f), Vector3(9, 8, 0.6f), "CryptBlocker");
  auto* metalGate = gate->AddComponent<GraveyardBossMetalGate>();
  GameObject* arrowTarget = GameObject::Create("ArrowTarget", &t);
  arrowTarget->transform().SetLocalPosition(Vector3(0, 0, 30));
  metalGate->uiArrowTarget = &arrowTarget->transform();
  metalGate->shakePreset = "shrine_spawn";
  room->metalGate = metalGate;
  GameObject* exit =
      StageAssets::MarkerTemplate("GhostBossLeave", Color(0.9f, 0.85f, 0.4f, 1), Vector3(2, 3, 0.5f));
  // The collider goes onto the marker before it is copied, so the copy in the room has it from the
  // start.
  DoorCollider(*exit, Vector3(2, 3, 0.5f));
  exit = engine::Instantiate(*exit, &t);
  exit->transform().SetLocalPosition(Vector3(0, 0, 33));
  if (!exit->GetComponent<InteractableGhostBossLeave>()) exit->AddComponent<InteractableGhostBossLeave>();
  Tagged(*exit);
  // This sets only the exit's own state; it stays hidden as long as the room above it is inactive
  // and appears together with the room.
  exit->SetActive(true);
  room->interactableGhostBossLeave = exit;
  GameObject* arrival = GameObject::Create("PlayerTeleportPoint", &t);
  // The player arrives near the south wall, half a metre above the floor, with the boss spawn 26 m
  // ahead at z = 8 and the gate beyond it.
  arrival->transform().SetLocalPosition(Vector3(0, 0.5f, -18));
  room->playerTeleportPoint = &arrival->transform();
  GameObject* spawn = GameObject::Create("BossSpawnTransform", &t);
  spawn->transform().SetLocalPosition(Vector3(0, 0, 8));
  room->bossSpawnTransform = &spawn->transform();
  // Four of the rising platforms below use the same x and z values. Move a lamp and its platform
  // together, or they no longer line up.
  for (Vector3 at : {Vector3(-14, 0, -10), Vector3(14, 0, -10), Vector3(-14, 0, 12), Vector3(14, 0, 12)})
    room->lamps.emplace_back(Lamp(t, at));
  // The moving groups start below the floor: raised 13 m, the lava stands half a metre over it,
  // the platforms a metre over the lava and the pillars tall through the room.
  GameObject* lava = Slab("Lava", t, Vector3(0, -12.5f, 0), Vector3(49, 1, 49), "LavaRed", false);
  auto* lavaVolume = lava->AddComponent<engine::BoxCollider>();
  lavaVolume->SetSize(Vector3(49, 1, 49));
  lavaVolume->SetIsTrigger(true);
  lava->AddComponent<Lava>();
  room->lava = &lava->transform();
  GameObject* rising = GameObject::Create("RisingObjects", &t);
  // The platforms hang on one parent so that a single transform moves them all. Their local centre
  // of 0.5 puts their underside at the parent's height, so the parent's y tells where they stand.
  rising->transform().SetLocalPosition(Vector3(0, -13, 0));
  for (Vector3 at : {Vector3(-14, 0.5f, -10), Vector3(14, 0.5f, -10), Vector3(-14, 0.5f, 12),
                     Vector3(14, 0.5f, 12), Vector3(0, 0.5f, -18), Vector3(0, 0.5f, 2)})
    Slab("Platform", rising->transform(), at, Vector3(7, 1, 7), "CryptStone");
  room->risingObjects = &rising->transform();
  GameObject* pillars = GameObject::Create("Pillars", &t);
  // At this depth the 12 m pillars reach from -13 to -1, so their tops end exactly at the
  // underside of the floor and nothing shows through it.
  pillars->transform().SetLocalPosition(Vector3(0, -13, 0));
  for (Vector3 at : {Vector3(-7, 6, -2), Vector3(7, 6, -2), Vector3(-7, 6, 18), Vector3(7, 6, 18)})
    Slab("Pillar", pillars->transform(), at, Vector3(2, 12, 2), "CryptStone");
  room->pillars = &pillars->transform();
  GameObject* shields = GameObject::Create("BossShields", &t);
  GameObject* ring = GameObject::Create("Ring", &shields->transform());
  auto* aegis = ring->AddComponent<AegisRenderer>();
  aegis->prefab = Part("Shield", ring->transform(), engine::PrimitiveType::Cube, Vector3::zero,
                       Vector3(0.6f, 1.2f, 0.15f), Color(0.55f, 0.75f, 1, 0.9f));
  aegis->forwardOffset = 3;
  aegis->maxAmount = 4;
  // Hides the whole group, including the shield cube used as the prefab, which would otherwise
  // hang in the room as a single loose piece.
  shields->SetActive(false);
  room->bossShields = aegis;
  room->directionalLight = sun;
  room->rumbleShake = "pylon_spawn";
  // Handed over last, when the room's references are filled in, so the controller never holds a
  // half-built room.
  rsg.roomBoss = room;
}

void InstallCryptStageServices() {
  StageServices::setUpCryptLeave = [](GameObject& piece, int type) -> GameObject* {
    // The search includes inactive children, because the exit may still be switched off at this
    // point. Only the first one found is used, and a piece without an exit gives null.
    for (auto* leave : piece.GetComponentsInChildren<InteractableCryptLeave>(true)) {
      // The type is set before activation, so the exit is never active with the wrong one. The
      // plain int must hold a valid EDungeonType value, as the cast does not check it.
      leave->SetType(static_cast<EDungeonType>(type));
      leave->gameObject().SetActive(true);
      return &leave->gameObject();
    }
    return nullptr;
  };
}
