/*
 * Builds in code the templates that populate a stage (shrines, pots, microwave, merchant, chests,
 * tumbleweeds, burger) and connects them to the run through static hook slots. PopulationTemplate
 * is the lookup by name: the cache first, then BuildTemplate, then the loaded asset bundles.
 * AddStagePopulation hands templates and placement data to the placer, the spawner and the pools.
 * The install functions fill the hook slots with lambdas that look up the managers, player or
 * inventory when called, so they can be installed before those exist.
 */
#include "run/stage/stage_population.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/progression_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/enums/item.h"
#include "core/stats/player_stats.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "fx/world_animation.h"
#include "interactables/charge_shrine.h"
#include "interactables/chest_templates.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "interactables/portals.h"
#include "interactables/root_look.h"
#include "interactables/small_rewards.h"
#include "items/amount_items.h"
#include "items/healing_zone.h"
#include "items/item_inventory.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/stage/crypt_scene.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/microwave_ui.h"
#include "ui/hud/minimap.h"
#include "world/object_placement.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Lives `seconds` after it is placed (bursts and one-shot effects).
class PopulationEffectLifetime : public engine::Component {
 public:
  // Read once, in Start, so set it before then. It must outlast the particles or they are cut off:
  // the pot bursts use 1.2 against particle lifetimes of up to 0.8, the shrine burst 2 against
  // 1.2.
  float seconds = 1.5f;
  void Start() override { engine::Destroy(&gameObject(), seconds); }
};

// Templates built so far. Keys starting with "#" belong to templates this code asks for itself,
// which keeps them apart from the plain names given to PopulationTemplate. Users test the handle
// as well as the key: an empty handle counts as a miss, and the rebuilt template replaces it.
std::map<std::string, engine::Handle<GameObject>, std::less<>>& Cache() {
  static std::map<std::string, engine::Handle<GameObject>, std::less<>> cache;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    // Registered once, on the first use of the cache. When the callback runs, the flag is already
    // set, so Cache() just returns the map to be emptied.
    engine::Engine::OnReset([] { Cache().clear(); });
  }
  return cache;
}

// Makes a new material on each call, even for a name used before. Copies share materials because
// their template is built once and cached.
engine::Material* Lit(const std::string& name, Color color, const char* shader = "Quillrun/Standard") {
  engine::Material* m = engine::Material::Create(shader);
  m->SetName(name);
  m->SetColor(color);
  m->SetEnableInstancing(true);  // a stage's copies of one template draw in one call
  return m;
}

GameObject* Shape(const char* name, engine::Transform& parent, engine::PrimitiveType shape, Vector3 at,
                  Vector3 size, engine::Material* m) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(size);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(shape);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  return go;
}

// Objects placed looking along the ground normal stand on their forward axis: the model (authored
// with y up) goes under a child turned so its up is the root's forward, and the root's box
// colliders are turned the same way.
engine::Transform& StandingModel(GameObject& root) {
  // The turn maps (x, y, z) to (x, -z, y). Keep the name: BuildTemplate finds this child again as
  // "Model" and dereferences the result.
  GameObject* model = GameObject::Create("Model", &root.transform());
  model->transform().SetLocalRotation(Quaternion::FromToRotation(Vector3::up, Vector3::forward));
  return model->transform();
}

// Takes centre and size as if y were up and converts them to the root's axes; the size only swaps
// y and z, since an extent has no sign. The microwave's centre (0, 0.6, 0) and size (1.6, 1.2,
// 1.1) become (0, 0, 0.6) and (1.6, 1.1, 1.2).
void StandingBox(GameObject& root, Vector3 center, Vector3 size, bool trigger = false) {
  auto* box = root.AddComponent<engine::BoxCollider>();
  box->SetCenter(Vector3(center.x, -center.z, center.y));
  box->SetSize(Vector3(size.x, size.z, size.y));
  box->SetIsTrigger(trigger);
}

void Interactable(GameObject& root) {
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  root.SetTag("Interactable");
}

// The height is measured along the parent's y axis, so pass the turned model rather than the root,
// whose up is its forward axis.
GameObject* Icon(const char* name, engine::Transform& parent, Color color, float height) {
  GameObject* icon = Shape(name, parent, engine::PrimitiveType::Cube, Vector3(0, height, 0),
                           Vector3(0.4f, 0.4f, 0.05f), Lit(std::string(name), color, "Quillrun/Unlit"));
  icon->SetLayer(MinimapLayer());  // seen from above by the minimap camera only
  return icon;
}

// A shrine's floating alert icon, breathing and swinging.
GameObject* AlertIconOf(GameObject* icon) {
  if (icon) icon->AddComponent<AlertIcon>();
  return icon;
}

// Particles that start when their object is switched on: a burst of `count` flying out and
// fading, or (with a rate) a stream for as long as the object is on.
engine::ParticleSystem* Particles(GameObject& go, Color color, int count, float speed, float size,
                                  float lifetime, float rate = 0) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  // A rate above zero makes the system loop; a plain burst runs once. A count of 0 with a rate, as
  // for the microwave's cooking particles, gives a stream with no opening burst.
  ps->main.loop = rate > 0;
  ps->main.duration = rate > 0 ? 5 : 1;
  ps->main.playOnAwake = true;
  ps->main.startColor = color;
  // The given speed, size and lifetime are upper limits. Effect's speed 3, size 0.35 and lifetime
  // 0.9 give ranges of 1.5 to 3, 0.21 to 0.35 and 0.54 to 0.9.
  ps->main.startSpeed = engine::ParticleRange(speed * 0.5f, speed);
  ps->main.startSize = engine::ParticleRange(size * 0.6f, size);
  ps->main.startLifetime = engine::ParticleRange(lifetime * 0.6f, lifetime);
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->main.scalingMode = engine::ParticleSystemScalingMode::Hierarchy;
  ps->shape.shapeType = engine::ParticleSystemShapeType::Sphere;
  ps->shape.radius = 0.4f;
  ps->emission.rateOverTime = rate;
  if (count > 0) ps->emission.SetBursts({{0.0f, count}});
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.to = Color(1, 1, 1, 0);
  return ps;
}

// A sound on its own child, through the game's effects group; no clip of that name, no sound.
engine::AudioSource* Sound(engine::Transform& parent, const char* name, const char* clip, bool loop,
                           float volume = 1, bool playOnAwake = false) {
  auto* source = GameObject::Create(name, &parent)->AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Find(clip);
  source->loop = loop;
  source->volume = volume;
  source->playOnAwake = playOnAwake;
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    source->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  return source;
}

// An effect object, off until its owner switches it on: a particle burst (or stream) in `color`.
GameObject* Effect(const char* name, engine::Transform& parent, Color color, float height, int count = 24,
                   float rate = 0) {
  GameObject* fx = GameObject::Create(name, &parent);
  fx->transform().SetLocalPosition(Vector3(0, height, 0));
  Particles(*fx, color, count, 3, 0.35f, 0.9f, rate);
  // Switched off once the particle system is in place, so a copy starts inactive and playOnAwake
  // takes effect when the owner activates it.
  fx->SetActive(false);
  return fx;
}

// The altar every shrine stands on: a slab and a pillar, 3 high.
engine::MeshRenderer* Altar(engine::Transform& model, const std::string& name, Color color) {
  Shape("AltarSlab", model, engine::PrimitiveType::Cube, Vector3(0, 0.2f, 0), Vector3(2.4f, 0.4f, 2.4f),
        Lit(name + "Slab", Color(0.45f, 0.45f, 0.5f, 1)));
  // The slab is centred at 0.2 and 0.4 thick, the column centred at 1.4 and 2 tall, so the column
  // begins at 0.4, where the slab ends, and reaches 2.4. The gem, rune stone and altar icons are
  // placed higher than that; raise them too if the column grows.
  GameObject* pillar = Shape("AltarColumn", model, engine::PrimitiveType::Cube, Vector3(0, 1.4f, 0),
                             Vector3(1, 2, 1), Lit(name + "Pillar", color));
  return pillar->GetComponent<engine::MeshRenderer>();
}

GameObject* ShrineRoot(const std::string& name) {
  GameObject* root = GameObject::CreateTemplate(name);
  return root;
}

GameObject* FinishBurst() {
  auto& cache = Cache();
  if (auto it = cache.find("#ShrineFinishBurst"); it != cache.end() && it->second) return it->second.get();
  GameObject* t = GameObject::CreateTemplate("ShrineFinishBurst");
  t->AddComponent<PopulationEffectLifetime>()->seconds = 2;
  GameObject* emitter = GameObject::Create("Burst", &t->transform());
  emitter->transform().SetLocalPosition(Vector3(0, 1.5f, 0));
  Particles(*emitter, Color::white, 60, 8, 0.6f, 1.2f);
  cache["#ShrineFinishBurst"] = t;
  return t;
}

// Differs from the shrines UseShrine makes: it has no "Interactable" tag and no solid box, only a
// trigger sphere centred on the root. Being round and at the origin, the sphere needs no turning
// to match the model.
GameObject* ChargeShrineTemplate(const std::string& name) {
  GameObject* root = ShrineRoot(name);
  auto* shrine = root->AddComponent<ChargeShrine>();
  auto* zoneTrigger = root->AddComponent<engine::SphereCollider>();
  // The zone disc below is scaled to 8, twice this radius. Change the two together, or the drawn
  // circle no longer matches the area the trigger covers.
  zoneTrigger->SetRadius(4);
  zoneTrigger->SetIsTrigger(true);
  engine::Transform& model = StandingModel(*root);
  shrine->meshRenderer = Altar(model, name, Color(0.55f, 0.6f, 0.7f, 1));
  shrine->meshRenderer->sharedMaterial()->EnableKeyword("_EMISSION");  // the pillar glows with the charge
  shrine->goldMaterial = Lit(name + "Gold", Color(1, 0.8f, 0.2f, 1));
  shrine->goldMaterial->EnableKeyword("_EMISSION");
  shrine->audioStart = Sound(root->transform(), "AudioStart", "ui_select", false);
  shrine->audioLoop = Sound(root->transform(), "AudioLoop", "robinette_air", true);
  shrine->audioComplete = Sound(root->transform(), "AudioComplete", "bullseye", false);
  shrine->audioAbort = Sound(root->transform(), "AudioAbort", "ui_abort", false);
  GameObject* zone =
      Shape("Zone", model, engine::PrimitiveType::Cylinder, Vector3(0, 0.05f, 0), Vector3(8, 0.02f, 8),
            Lit(name + "Zone", Color(1, 1, 1, 1), "Quillrun/UnlitTransparent"));
  shrine->zoneRenderer = zone->GetComponent<engine::MeshRenderer>();
  shrine->runeStone = Shape("RuneStone", model, engine::PrimitiveType::Cube, Vector3(0, 3, 0),
                            Vector3(0.6f, 0.9f, 0.3f), Lit(name + "Rune", Color(0.8f, 0.85f, 1, 1)));
  shrine->minimapIcon = Icon("MinimapIcon", model, Color(0.4f, 0.8f, 1, 1), 6);
  shrine->altarIcon = Icon("AltarIcon", model, Color(0.4f, 0.8f, 1, 1), 4.2f);
  // This is a shared template and not a child of the shrine, so it has to be instantiated to be
  // seen; each copy destroys itself after 2 seconds.
  shrine->finishParticles = FinishBurst();
  // The Beacon's healing circle, switched on and left behind when the shrine completes.
  GameObject* heal = GameObject::Create("HealingZone", &model);
  heal->AddComponent<HealingZone>();
  Shape("Circle", heal->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 0.02f, 0),
        Vector3(2, 0.02f, 2),
        Lit(name + "HealingZone", Color(0.35f, 1, 0.45f, 0.35f), "Quillrun/UnlitTransparent"));
  heal->SetActive(false);
  shrine->healingZone = heal;
  return root;
}

// Builds what the hand-used shrines have in common: tag, solid box, component T, altar and gem. T
// must have a textOffset. The component is returned and the root goes to `out`, because
// BuildTemplate needs both: one to add icons and effects to, the other as its result.
template <class T>
T* UseShrine(const std::string& name, Color color, GameObject*& out) {
  GameObject* root = ShrineRoot(name);
  Interactable(*root);
  StandingBox(*root, Vector3(0, 1.2f, 0), Vector3(2.4f, 2.4f, 2.4f));
  auto* shrine = root->AddComponent<T>();
  shrine->textOffset = Vector3(0, 0, 3);
  engine::Transform& model = StandingModel(*root);
  Altar(model, name, color);
  // A gem in the shrine's colour hovers over the pillar: it turns, bobs with its turn and breathes.
  GameObject* gem =
      Shape("Gem", model, engine::PrimitiveType::Cube, Vector3(0, 3.1f, 0), Vector3(0.4f, 0.4f, 0.4f),
            Lit(name + "Gem", Color(std::min(1.0f, color.r * 1.3f), std::min(1.0f, color.g * 1.3f),
                                    std::min(1.0f, color.b * 1.3f), 1)));
  // The gem's colour is the shrine's times 1.3, capped at 1 per channel: the balance shrine's
  // (0.9, 0.85, 0.7) gives (1, 1, 0.91).
  gem->transform().SetLocalRotation(Quaternion::Euler(45, 0, 45));
  auto* bob = gem->AddComponent<FloatingObject2>();
  bob->heightOffset = 0.15f;
  bob->rotationSpeed = 45;
  bob->moveSpeed = 2;
  gem->AddComponent<ObjectAnimation>()->scale = 0.15f;
  out = root;
  return shrine;
}

// A pot: a squat body and a rim, on the "Interactable" tag; big pots are half again as large.
GameObject* PotTemplate(const std::string& name, bool big, bool silver) {
  GameObject* root = GameObject::CreateTemplate(name);
  Interactable(*root);
  // Pots keep y up and have no turned model, so box, text and shapes use plain root axes. The
  // scale multiplies positions and sizes alike, which keeps the foot at height 0: a big pot's box
  // is 1.5 tall and centred at 0.75.
  const float s = big ? 1.5f : 1.0f;
  auto* box = root->AddComponent<engine::BoxCollider>();
  box->SetSize(Vector3(0.9f, 1.0f, 0.9f) * s);
  box->SetCenter(Vector3(0, 0.5f, 0) * s);
  auto* pot = root->AddComponent<InteractablePot>();
  pot->isBig = big;
  pot->isSilver = silver;
  pot->isItemSource = false;
  pot->textOffset = Vector3(0, 1.5f * s, 0);
  const Color body = silver ? Color(0.78f, 0.8f, 0.86f, 1) : Color(0.72f, 0.42f, 0.24f, 1);
  Shape("PotBody", root->transform(), engine::PrimitiveType::Sphere, Vector3(0, 0.45f, 0) * s,
        Vector3(0.9f, 0.9f, 0.9f) * s, Lit(name + "Body", body));
  Shape("PotRim", root->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 0.9f, 0) * s,
        Vector3(0.5f, 0.1f, 0.5f) * s, Lit(name + "Rim", body * 0.8f));
  // Finds or builds a burst that all pot templates share. The cache key is the name alone, so the
  // colour comes from the call that builds it first; use one colour per name.
  auto burst = [&](const char* n, Color c) {
    auto& cache = Cache();
    const std::string key = std::string("#") + n;
    if (auto it = cache.find(key); it != cache.end() && it->second) return it->second.get();
    GameObject* t = GameObject::CreateTemplate(n);
    t->AddComponent<PopulationEffectLifetime>()->seconds = 1.2f;
    Particles(*t, c, 16, 4, 0.3f, 0.8f);
    cache[key] = t;
    return t;
  };
  pot->potBreakFx = burst("PotBreak", Color(0.72f, 0.42f, 0.24f, 0.8f));
  pot->goldPrefab = burst("PotGold", Color(1, 0.82f, 0.2f, 0.8f));
  pot->xpPrefab = burst("PotXp", Color(0.3f, 0.6f, 1, 0.8f));
  pot->hpPrefab = burst("PotHealth", Color(1, 0.3f, 0.35f, 0.8f));
  pot->silverPrefab = burst("PotSilver", Color(0.85f, 0.88f, 0.95f, 0.8f));
  return root;
}

// The microwave's states: idle with the door shut, humming while it cooks, the door open when an
// item is ready, and squashed flat with the door blown off after its explosion.
std::shared_ptr<const engine::AnimatorController> MicrowaveAnimations() {
  static std::shared_ptr<const engine::AnimatorController> made;
  if (made) return made;
  using engine::ClipProperty;
  // These repeat the body and door placement in MicrowaveTemplate. Change both together, or the
  // parts jump as soon as a clip writes to them.
  const Vector3 body(1.6f, 1.2f, 1.1f), bodyAt(0, 0.6f, 0), door(1.0f, 0.8f, 0.02f),
      doorAt(-0.15f, 0.6f, 0.56f);
  auto clip = [](std::string name, float length, bool loop, std::vector<engine::ClipCurve> curves) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->curves = std::move(curves);
    return std::shared_ptr<const engine::AnimationClip>(c);
  };
  // `bone` names an object under the animator and must match the names MicrowaveTemplate gives its
  // shapes.
  auto curve = [](const char* bone, ClipProperty p, std::vector<engine::ClipKey> keys) {
    return engine::ClipCurve{bone, p, std::move(keys)};
  };
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = "Microwave";
  // Keys hold a time in seconds and an absolute local value, not an offset. In "Explode" the body
  // is squashed to 0.5 high while its centre drops from 0.6 to 0.25, half that height, so it stays
  // on the ground; the door ends at (-0.15, 0.05, 2.06), lying flat. In "Finish" the door ends at
  // (-0.65, 0.6, 1.01), swung open by 80 degrees.
  c->clips = {
      clip("Idle", 1, true,
           {curve("MicrowaveBody", ClipProperty::LocalScale, {{0, body}}),
            curve("MicrowaveDoor", ClipProperty::LocalPosition, {{0, doorAt}}),
            curve("MicrowaveDoor", ClipProperty::LocalEulerAngles, {{0, Vector3::zero}})}),
      clip(
          "Start", 0.5f, true,
          {curve("MicrowaveBody", ClipProperty::LocalScale, {{0, body}, {0.25f, body * 1.04f}, {0.5f, body}}),
           curve("MicrowaveDoor", ClipProperty::LocalPosition, {{0, doorAt}})}),
      clip("Finish", 0.3f, false,
           {curve("MicrowaveBody", ClipProperty::LocalScale, {{0, body}}),
            curve("MicrowaveDoor", ClipProperty::LocalPosition,
                  {{0, doorAt}, {0.3f, doorAt + Vector3(-0.5f, 0, 0.45f)}}),
            curve("MicrowaveDoor", ClipProperty::LocalEulerAngles,
                  {{0, Vector3::zero}, {0.3f, Vector3(0, 80, 0)}})}),
      clip("Explode", 0.4f, false,
           {curve("MicrowaveBody", ClipProperty::LocalScale,
                  {{0, body}, {0.1f, body * 1.3f}, {0.4f, Vector3(1.8f, 0.5f, 1.3f)}}),
            curve("MicrowaveBody", ClipProperty::LocalPosition, {{0, bodyAt}, {0.4f, Vector3(0, 0.25f, 0)}}),
            curve("MicrowaveDoor", ClipProperty::LocalPosition,
                  {{0, doorAt}, {0.4f, doorAt + Vector3(0, -0.55f, 1.5f)}}),
            curve("MicrowaveDoor", ClipProperty::LocalEulerAngles,
                  {{0, Vector3::zero}, {0.4f, Vector3(-90, 0, 0)}})}),
  };
  engine::AnimatorControllerLayer layer;
  layer.name = "Base";
  // Each clip gets one state of the same name, so renaming a clip also renames the state that code
  // has to ask for.
  for (const auto& k : c->clips) layer.states.push_back(engine::AnimatorState{k->name, k, 1});
  c->layers.push_back(std::move(layer));
  made = c;
  return made;
}

// The microwave: a box with a door, its rarity's material, the cooking and ready effects.
GameObject* MicrowaveTemplate(const std::string& name) {
  GameObject* root = GameObject::CreateTemplate(name);
  Interactable(*root);
  StandingBox(*root, Vector3(0, 0.6f, 0), Vector3(1.6f, 1.2f, 1.1f));
  auto* m = root->AddComponent<InteractableMicrowave>();
  m->textOffset = Vector3(0, 0, 2);
  engine::Transform& model = StandingModel(*root);
  GameObject* body = Shape("MicrowaveBody", model, engine::PrimitiveType::Cube, Vector3(0, 0.6f, 0),
                           Vector3(1.6f, 1.2f, 1.1f), Lit(name + "Common", Color(0.85f, 0.85f, 0.85f, 1)));
  m->meshRenderer = body->GetComponent<engine::MeshRenderer>();
  m->matCommon = Lit(name + "Common", Color(0.85f, 0.85f, 0.85f, 1));
  m->matRare = Lit(name + "Rare", Color(0.3f, 0.5f, 0.95f, 1));
  m->matEpic = Lit(name + "Epic", Color(0.7f, 0.3f, 0.9f, 1));
  m->matLegendary = Lit(name + "Legendary", Color(1, 0.75f, 0.2f, 1));
  Shape("MicrowaveDoor", model, engine::PrimitiveType::Cube, Vector3(-0.15f, 0.6f, 0.56f),
        Vector3(1.0f, 0.8f, 0.02f), Lit(name + "Door", Color(0.15f, 0.15f, 0.18f, 1)));
  GameObject* center = GameObject::Create("Center", &model);
  center->transform().SetLocalPosition(Vector3(0, 0.6f, 0));
  m->microwaveCenterTransform = &center->transform();
  m->particles = Effect("ReadyParticles", model, Color(1, 1, 0.6f, 0.8f), 1.6f, 0, 12);
  m->explosion = Effect("Explosion", model, Color(1, 0.5f, 0.1f, 0.9f), 0.8f, 80);
  // A child of the explosion effect, which starts inactive: with playOnAwake set, the sound comes
  // when the effect is switched on.
  Sound(m->explosion->transform(), "ExplosionSound", "explosion", false, 1, true);
  m->cookingParticles = Effect("CookingParticles", model, Color(1, 0.6f, 0.3f, 0.7f), 1.4f, 0, 8);
  m->sfxStart = Sound(root->transform(), "SfxStart", "robinette_air", true, 0.6f);
  m->sfxFinish = Sound(root->transform(), "SfxFinish", "bullseye", false);
  // The animator sits on the model because both animated shapes are its children and the clips
  // find them by name. No curve touches the model itself, so its standing turn is kept.
  m->animator = model.gameObject().AddComponent<engine::Animator>();
  m->animator->SetController(MicrowaveAnimations());
  m->exclamationMark = Icon("ExclamationMark", model, Color(1, 0.9f, 0.2f, 1), 2);
  m->progressBar = Icon("ProgressBar", model, Color(0.3f, 1, 0.4f, 1), 1.7f);
  m->progressBar->SetActive(false);
  m->minimapIcon = Icon("MinimapIcon", model, Color(0.9f, 0.9f, 0.9f, 1), 6);
  return root;
}

// The shady merchant: a hooded figure; rare and better ones wear their rarity's colour.
GameObject* ShadyGuyTemplate(const std::string& name) {
  GameObject* root = GameObject::CreateTemplate(name);
  Interactable(*root);
  StandingBox(*root, Vector3(0, 1, 0), Vector3(1, 2, 1));
  auto* guy = root->AddComponent<InteractableShadyGuy>();
  guy->textOffset = Vector3(0, 0, 2.5f);
  engine::Transform& model = StandingModel(*root);
  GameObject* body = Shape("ShadyGuyBody", model, engine::PrimitiveType::Capsule, Vector3(0, 1, 0),
                           Vector3(0.9f, 1, 0.9f), Lit(name + "Common", Color(0.2f, 0.2f, 0.22f, 1)));
  guy->meshRenderer = body->GetComponent<engine::MeshRenderer>();
  // Glowing eyes under the hood; the figure turns (easing, upright) to face the player.
  Shape("ShadyGuyEyes", body->transform(), engine::PrimitiveType::Cube, Vector3(0, 0.45f, 0.45f),
        Vector3(0.6f, 0.1f, 0.12f), Lit(name + "Eyes", Color(1, 0.85f, 0.3f, 1), "Quillrun/Unlit"));
  // Placed on the body and not on the root: the figure and the eyes, its child, turn, while the
  // root's collider and the smoke keep their direction.
  auto* face = body->AddComponent<LookTowardsPlayer>();
  face->onlyXZ = true;
  face->lerp = true;
  guy->matRare = Lit(name + "Rare", Color(0.25f, 0.4f, 0.85f, 1));
  guy->matEpic = Lit(name + "Epic", Color(0.6f, 0.25f, 0.8f, 1));
  guy->matLegendary = Lit(name + "Legendary", Color(0.95f, 0.7f, 0.2f, 1));
  guy->smokeFx = Effect("Smoke", model, Color(0.6f, 0.6f, 0.6f, 0.8f), 1, 50);
  Sound(guy->smokeFx->transform(), "SmokeSound", "smoke_puff", false, 1, true);
  guy->purchaseSfx = Sound(root->transform(), "PurchaseSfx", "purchase", false);
  // The eyes go with the body as its child. The smoke hangs under the model and the purchase sound
  // under the root, so hiding the body does not cut either of them off.
  guy->hideAfterPurchase.emplace_back(body);
  return root;
}

// Builds a template for a known name and returns null for any other, which lets PopulationTemplate
// go on to the asset bundles. It stores nothing in the cache itself, so callers should go through
// PopulationTemplate.
GameObject* BuildTemplate(std::string_view name) {
  GameObject* root = nullptr;
  const std::string n(name);
  if (GameObject* crypt = CryptTemplate(name)) return crypt;
  if (name == "ShrineCharge") return ChargeShrineTemplate(n);
  if (name == "Microwave") return MicrowaveTemplate(n);
  if (name == "ShadyGuy") return ShadyGuyTemplate(n);
  if (name == "PotSmall") return PotTemplate(n, false, false);
  if (name == "PotBig") return PotTemplate(n, true, false);
  if (name == "PotSmallSilver") return PotTemplate(n, false, true);
  if (name == "PotBigSilver") return PotTemplate(n, true, true);
  if (name == "ShrineBalance") {
    auto* s = UseShrine<InteractableShrineBalance>(n, Color(0.9f, 0.85f, 0.7f, 1), root);
    engine::Transform& model = *root->transform().Find("Model");
    s->minimapIcon = Icon("MinimapIcon", model, Color(1, 0.9f, 0.6f, 1), 6);
    s->alertIcon = AlertIconOf(Icon("AlertIcon", model, Color(1, 0.9f, 0.6f, 1), 4.2f));
    return root;
  }
  if (name == "ShrineChallenge") {
    auto* s = UseShrine<InteractableShrineChallenge>(n, Color(0.85f, 0.3f, 0.25f, 1), root);
    engine::Transform& model = *root->transform().Find("Model");
    s->minimapIcon = Icon("MinimapIcon", model, Color(1, 0.3f, 0.3f, 1), 6);
    s->alertIcon = AlertIconOf(Icon("AlertIcon", model, Color(1, 0.3f, 0.3f, 1), 4.2f));
    s->fx = Effect("ChallengeFx", model, Color(1, 0.2f, 0.2f, 0.5f), 3);
    return root;
  }
  if (name == "ShrineCursed") {
    auto* s = UseShrine<InteractableShrineCursed>(n, Color(0.35f, 0.15f, 0.45f, 1), root);
    engine::Transform& model = *root->transform().Find("Model");
    s->minimapIcon = Icon("MinimapIcon", model, Color(0.6f, 0.2f, 0.8f, 1), 6);
    s->alertIcon = AlertIconOf(Icon("AlertIcon", model, Color(0.6f, 0.2f, 0.8f, 1), 4.2f));
    s->impactFx = Effect("ImpactFx", model, Color(0.6f, 0.1f, 0.8f, 0.6f), 2);
    s->constantFx = Effect("ConstantFx", model, Color(0.4f, 0.1f, 0.5f, 0.4f), 3);
    return root;
  }
  if (name == "ShrineMagnet") {
    auto* s = UseShrine<InteractableShrineMagnet>(n, Color(0.3f, 0.5f, 0.95f, 1), root);
    engine::Transform& model = *root->transform().Find("Model");
    s->minimapIcon = Icon("MinimapIcon", model, Color(0.3f, 0.6f, 1, 1), 6);
    s->shrineIcon = Icon("ShrineIcon", model, Color(0.3f, 0.6f, 1, 1), 4.2f);
    // Used, it bursts blue and chimes as every experience gem on the stage flies to the player.
    s->interactFx = Effect("InteractFx", model, Color(0.35f, 0.65f, 1, 0.95f), 2, 90);
    Sound(s->interactFx->transform(), "MagnetSound", "shield_charge", false, 1, true);
    return root;
  }
  if (name == "ShrineMoai") {
    auto* s = UseShrine<InteractableShrineMoai>(n, Color(0.5f, 0.5f, 0.45f, 1), root);
    engine::Transform& model = *root->transform().Find("Model");
    s->minimapIcon = Icon("MinimapIcon", model, Color(0.8f, 0.8f, 0.7f, 1), 6);
    s->alertIcon = AlertIconOf(Icon("AlertIcon", model, Color(0.8f, 0.8f, 0.7f, 1), 4.2f));
    return root;
  }
  // These names come from data: any name the stage assets list as a greed shrine becomes one, with
  // its own text and stat effect. The check comes last, so a fixed name above wins.
  if (const GreedShrineData* greed = StageAssets::FindGreedShrine(name)) {
    auto* s = UseShrine<InteractableShrineGreed>(n, Color(0.95f, 0.75f, 0.2f, 1), root);
    engine::Transform& model = *root->transform().Find("Model");
    s->localizationName = greed->localizationName;
    // A modification of 0 stands for no stat change, and statEffect then keeps its default.
    if (greed->modification != 0) {
      EffectStat effect;
      effect.effectType = EEncounterEffect::StatChange;
      effect.statModifier = MakeStatModifier(greed->stat, greed->modifyType, greed->modification);
      effect.permanent = true;
      s->statEffect = effect;
    }
    s->minimapIcon = Icon("MinimapIcon", model, Color(1, 0.8f, 0.2f, 1), 6);
    s->alertIcon = AlertIconOf(Icon("AlertIcon", model, Color(1, 0.8f, 0.2f, 1), 4.2f));
    s->fx = Effect("GreedFx", model, Color(1, 0.85f, 0.3f, 0.6f), 2);
    s->fxLoop = Effect("GreedFxLoop", model, Color(1, 0.85f, 0.3f, 0.3f), 3);
    return root;
  }
  return nullptr;
}

// Null when the game manager, its player or the inventory is missing, so each caller tests the
// result. The pointer is borrowed: fetch it anew for each call instead of storing it.
PlayerInventory* Inventory() {
  GameManager* gm = GameManager::Instance.get();
  MyPlayer* player = gm ? gm->GetPlayer() : nullptr;
  return player ? player->inventory.get() : nullptr;
}

// Callers dynamic_cast the result, and a cast of null gives null, so their one test covers a
// missing inventory, an item GetItem does not find and an item of another type.
ItemBase* Held(EItem item) {
  PlayerInventory* i = Inventory();
  return i && i->itemInventory ? i->itemInventory->GetItem(item) : nullptr;
}

}  // namespace

// Returns null when nothing has that name. A name this code can build takes precedence over a
// bundle asset of the same name; among bundles the first match is returned, and the search is
// repeated on each call.
GameObject* PopulationTemplate(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
  GameObject* t = BuildTemplate(name);
  if (t) {
    cache[std::string(name)] = t;
    return t;
  }
  // Content maps' decorations: the templates of the loaded bundles, by their objects' names (not
  // cached: a bundle's templates go with it).
  for (engine::AssetBundle* bundle : engine::AssetBundle::GetAllLoadedAssetBundles())
    for (const engine::BundleAsset& asset : bundle->assets())
      if (asset.kind == engine::AssetKind::Template && asset.objectTemplate->name() == name)
        return asset.objectTemplate;
  return nullptr;
}

// The steps below turn the chest template in place, so they must run once per template: a second
// pass would tilt it again. Finding the finished chest in the cache skips them. The two kinds have
// separate keys.
GameObject* StandingChestTemplate(bool free) {
  auto& cache = Cache();
  const char* key = free ? "#StandingChestFree" : "#StandingChest";
  if (auto it = cache.find(key); it != cache.end() && it->second) return it->second.get();
  GameObject* t = ChestTemplates::Chest(free ? EChest::Free : EChest::Normal);
  // Stand the chest on its forward axis: its parts go under a turned model, its box turns too.
  std::vector<engine::Transform*> parts;
  // Collected before StandingModel adds its own child, which would otherwise land in the list, and
  // before SetParent, which shifts the child indices during a loop.
  for (int i = 0; i < t->transform().childCount(); ++i) parts.push_back(t->transform().GetChild(i));
  engine::Transform& model = StandingModel(*t);
  // Passing false keeps each part's local pose, so the parts turn with the model; keeping the
  // world pose would cancel the turn.
  for (engine::Transform* p : parts) p->SetParent(&model, false);
  // The look on the root itself (one renderer, for the hover outline) turns the same way.
  TurnRootLook(*t, model.localRotation(), "Standing" + t->name());
  if (auto* box = t->GetComponent<engine::BoxCollider>()) {
    const Vector3 c = box->center(), s = box->size();
    box->SetCenter(Vector3(c.x, -c.z, c.y));
    box->SetSize(Vector3(s.x, s.z, s.y));
  }
  if (auto* chest = t->GetComponent<BaseInteractable>()) {
    // The label's offset is in root axes too and needs the same turn to stay above the chest: (0,
    // 2, 0) would become (0, 0, 2).
    const Vector3 o = chest->textOffset;
    chest->textOffset = Vector3(o.x, -o.z, o.y);
  }
  cache[key] = t;
  return t;
}

// A solid rigidbody that needs no standing model. The weed's shape is 1.2 across to match the
// collider's radius of 0.6, and both are centred on the origin, so the look and the contact
// surface agree.
GameObject* TumbleweedTemplate() {
  auto& cache = Cache();
  if (auto it = cache.find("#Tumbleweed"); it != cache.end() && it->second) return it->second.get();
  GameObject* t = GameObject::CreateTemplate("Tumbleweed");
  Interactable(*t);
  t->AddComponent<engine::SphereCollider>()->SetRadius(0.6f);
  auto* body = t->AddComponent<engine::Rigidbody>();
  body->SetMass(2);
  auto* weed = t->AddComponent<InteractableTumbleWeed>();
  weed->rb = body;
  weed->textOffset = Vector3(0, 1.2f, 0);
  Shape("Weed", t->transform(), engine::PrimitiveType::Sphere, Vector3::zero, Vector3(1.2f, 1.2f, 1.2f),
        Lit("Tumbleweed", Color(0.68f, 0.55f, 0.32f, 1)));
  cache["#Tumbleweed"] = t;
  return t;
}

// Carries no PopulationEffectLifetime, so unlike the pot bursts a copy does not destroy itself;
// AddStagePopulation gives the template to the pool manager.
GameObject* TumbleweedBreakTemplate() {
  auto& cache = Cache();
  if (auto it = cache.find("#TumbleweedBreak"); it != cache.end() && it->second) return it->second.get();
  GameObject* t = GameObject::CreateTemplate("TumbleweedBreak");
  Particles(*t, Color(0.68f, 0.55f, 0.32f, 0.9f), 30, 5, 0.3f, 0.8f);
  cache["#TumbleweedBreak"] = t;
  return t;
}

GameObject* BurgerTemplate() {
  auto& cache = Cache();
  if (auto it = cache.find("#Borgar"); it != cache.end() && it->second) return it->second.get();
  GameObject* t = GameObject::CreateTemplate("Borgar");
  auto* trigger = t->AddComponent<engine::SphereCollider>();
  trigger->SetRadius(0.8f);
  trigger->SetIsTrigger(true);
  t->AddComponent<Borgar>();
  Shape("Bun", t->transform(), engine::PrimitiveType::Sphere, Vector3(0, 0.35f, 0), Vector3(0.8f, 0.4f, 0.8f),
        Lit("BorgarBun", Color(0.85f, 0.6f, 0.3f, 1)));
  Shape("Patty", t->transform(), engine::PrimitiveType::Cylinder, Vector3(0, 0.25f, 0),
        Vector3(0.8f, 0.06f, 0.8f), Lit("BorgarPatty", Color(0.4f, 0.22f, 0.12f, 1)));
  cache["#Borgar"] = t;
  return t;
}

// Call it once per spawner: the rails are appended, so a second call on the same spawner would
// list them twice. The other slots are simply overwritten. Templates come from the cache where
// they exist already.
void AddStagePopulation(RandomObjectPlacer& placer, SpawnInteractables& spawner, PoolManager& pools) {
  pools.tumbleweed = TumbleweedTemplate();
  pools.tumbleweedBreak = TumbleweedBreakTemplate();
  pools.borgor = BurgerTemplate();
  const PlacementData& data = StageAssets::Placement();
  placer.chargeShrineSpawns = data.chargeShrineSpawns;
  placer.greedShrineSpawns = data.greedShrineSpawns;
  if (const auto* fallback = StageAssets::FindRandomObjects("Default")) placer.randomObjects = *fallback;
  spawner.chest = StandingChestTemplate(false);
  spawner.chestFree = StandingChestTemplate(true);
  spawner.numRails = data.numRails;
  // A rail name without a template is left out, so spawner.rails can be shorter than the data's
  // list; numRails is copied as given and does not follow that length.
  for (const std::string& rail : data.rails)
    if (GameObject* t = StageAssets::RailTemplate(rail)) spawner.rails.emplace_back(t);
}

// Answers what generation asks about the run. Where a hook depends on a save, a held item, player
// stats or the hub, it has a fallback, such as 0 extra pots or shrines, so generation can go on
// without them.
void InstallPopulationStageServices() {
  using S = StageServices;
  S::findTemplate = [](std::string_view name) { return PopulationTemplate(name); };
  S::enableSilverPots = [] {
    SaveManager* saves = SaveManager::Instance;
    return saves && saves->config ? static_cast<int>(saves->config->cfGameSettings.enable_silver_pots) : 1;
  };
  S::extraPotsSmall = [] {
    auto* pumpkin = dynamic_cast<ItemPumpkin*>(Held(EItem::Pumpkin));
    return pumpkin ? pumpkin->GetExtraPotsSmall() : 0;
  };
  S::extraPotsBig = [] {
    auto* pumpkin = dynamic_cast<ItemPumpkin*>(Held(EItem::Pumpkin));
    return pumpkin ? pumpkin->GetExtraPotsBig() : 0;
  };
  S::extraShrines = [] {
    auto* beacon = dynamic_cast<ItemBeacon*>(Held(EItem::Beacon));
    return beacon ? beacon->GetExtraShrines() : 0;
  };
  // A stage without a player's stats (yet) counts the chests unscaled rather than failing the rest of
  // its generation frame.
  S::chestIncreaseStat = [] {
    return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::ChestIncreaseMultiplier) : 1.0f;
  };
  S::lifetimeRuns = [] { return MyStats::GetStat("runs"); };
  S::containsCursedShrine = [](const GameObject& t) {
    // Passing true includes inactive children, so a cursed shrine is found even in a template
    // whose parts are switched off. The component decides, not the object's name.
    return !t.GetComponentsInChildren<InteractableShrineCursed>(true).empty();
  };
  S::isAchievementDone = [](const std::string& name) { return MyAchievements::IsAchievementDone(name); };
  S::bananaQuestTemplate = []() -> GameObject* {
    EffectManager* hub = EffectManager::Instance.get();
    return hub ? hub->bananaQuest.get() : nullptr;
  };
}

void InstallRewardServicesHooks();
void InstallMicrowaveAndMerchantHooks();

// One call installs the hooks of shrines, rewards, microwave and merchant, through the two
// functions declared above. Calling it again just assigns the slots anew. The StageServices hooks
// have their own installer.
void InstallPopulationHooks() {
  using S = ShrineServices;
  // An empty optional says that no wrench is held, which a plain 0 could not tell apart from a
  // wrench that adds nothing.
  S::wrenchChargeSpeedIncrease = []() -> std::optional<float> {
    auto* wrench = dynamic_cast<ItemWrench*>(Held(EItem::Wrench));
    if (!wrench) return std::nullopt;
    return wrench->GetChargeSpeedIncrease();
  };
  S::holdsBeacon = [] { return Held(EItem::Beacon) != nullptr; };
  S::addBossCurse = [] {
    if (GameManager* gm = GameManager::Instance.get()) gm->bossCurses += 1;
  };
  S::pickupAllXp = [] {
    if (PickupManager* pickups = PickupManager::Instance.get()) pickups->PickupAllXp();
  };
  S::spawnOpenChest = [](Vector3 at) {
    EffectManager* hub = EffectManager::Instance.get();
    if (!hub || !hub->openChestNormal) return false;
    hub->SpawnChest(hub->openChestNormal.get(), at);
    return true;
  };
  // False means there is no gold pool and nothing was spawned, so the caller can tell a missing
  // payout from a made one.
  S::spawnMoney = [](int gold, Vector3 at) {
    StagePools* pools = StagePools::Current();
    if (!pools || !pools->goldPool) return false;
    MoneyUtility::SpawnMoney(gold, at);
    return true;
  };
  S::chestPrice = [] { return MoneyUtility::GetChestPrice(); };
  InstallRewardServicesHooks();
  InstallMicrowaveAndMerchantHooks();
}

// The getters for xp, pumpkin multiplier and maximum health answer nullopt when what they read is
// missing. The hooks that add to an inventory do nothing in that case, and the caller is not told
// that the reward was skipped.
void InstallRewardServicesHooks() {
  using R = RewardServices;
  R::playerXp = []() -> std::optional<int> {
    PlayerInventory* i = Inventory();
    if (!i || !i->playerXp) return std::nullopt;
    return i->playerXp->GetXpInt();
  };
  R::pumpkinRewardMultiplier = []() -> std::optional<float> {
    auto* pumpkin = dynamic_cast<ItemPumpkin*>(Held(EItem::Pumpkin));
    if (!pumpkin) return std::nullopt;
    return pumpkin->GetRewardMultiplier();
  };
  // Each pickup carries the full `value`, so 5 pickups of value 3 bring 15 in all. With a player
  // present each is sent after them at once; without one they are only spawned. A null pickup is
  // skipped and the loop goes on.
  R::spawnXp = [](int count, int value, Vector3 at) {
    PickupManager* pickups = PickupManager::Instance.get();
    MyPlayer* player = MyPlayer::Instance.get();
    if (!pickups) return;
    for (int i = 0; i < count; ++i)
      if (Pickup* p = pickups->SpawnPickup(EPickup::Xp, at, value, true, 0.25f); p && player)
        p->StartFollowingPlayer(&player->transform());
  };
  R::spawnHealthOrb = [](Vector3 at) {
    if (EffectManager* hub = EffectManager::Instance.get()) hub->SpawnPickupOrb(EPickup::Health, at);
  };
  R::potMoney = [](bool big) { return MoneyUtility::GetPotMoney(big); };
  R::spawnMoney = [](int gold, Vector3 at) { MoneyUtility::SpawnMoney(gold, at); };
  R::spawnSilverNoTimer = [](int amount, Vector3 at) { MoneyUtility::SpawnSilverNoTimerImpact(amount, at); };
  R::spawnSilver = [](Vector3 at) { MoneyUtility::SpawnSilver(at); };
  R::addWeapon = [](const WeaponData& weapon) {
    PlayerInventory* i = Inventory();
    const DataManager* data = DataManager::Instance;
    if (!i || !i->weaponInventory) return;
    // Prefers the data manager's own object for this weapon and falls back to the caller's when
    // there is no manager or no entry. The local shared_ptr keeps the object alive while AddWeapon
    // works with the raw pointer.
    const std::shared_ptr<WeaponData> registered = data ? data->GetWeapon(weapon.eWeapon) : nullptr;
    i->weaponInventory->AddWeapon(registered ? registered.get() : &weapon, nullptr);
  };
  R::addTome = [](const TomeData& tome) {
    PlayerInventory* i = Inventory();
    if (i && i->tomeInventory)
      i->tomeInventory->AddTome(tome, tome.GetUpgradeOffer(ERarity::New), ERarity::New);
  };
  R::addItem = [](EItem item) {
    PlayerInventory* i = Inventory();
    if (i && i->itemInventory) i->itemInventory->AddItem(item);
  };
  // Stores the address and copies nothing, so the HatData has to live as long as the list keeps
  // it.
  R::setHat = [](const HatData& hat) { PopulationCalls::hats.push_back(&hat); };
  R::tryUnlock = [](const std::string& name) { return MyAchievements::TryUnlock(name); };
  R::combinedMaxHealth = []() -> std::optional<float> {
    PlayerInventory* i = Inventory();
    if (!i || !i->playerHealth) return std::nullopt;
    return static_cast<float>(i->playerHealth->GetCombinedMaxHp());
  };
}

// MicrowaveServices works on the player's items, while MicrowaveUi works on the microwave in
// currentlyInteracting and passes its item questions on to MicrowaveServices.
void InstallMicrowaveAndMerchantHooks() {
  using M = MicrowaveServices;
  M::hasItemInventory = [] {
    PlayerInventory* i = Inventory();
    return i && i->itemInventory;
  };
  // Lists each kind of item once, whatever its stack: three of one item give one entry, and
  // itemAmount supplies the three. Entries with a null value or an amount of 0 are left out. The
  // list is a copy, so items can be removed while walking it.
  M::heldItems = [] {
    std::vector<EItem> out;
    PlayerInventory* i = Inventory();
    if (i && i->itemInventory)
      for (const auto& entry : i->itemInventory->items)
        if (entry.value && entry.value->amount > 0) out.push_back(entry.key);
    return out;
  };
  M::itemAmount = [](EItem e) {
    PlayerInventory* i = Inventory();
    return i && i->itemInventory ? i->itemInventory->GetAmount(e) : 0;
  };
  M::addItem = [](EItem e) {
    PlayerInventory* i = Inventory();
    if (i && i->itemInventory) i->itemInventory->AddItem(e);
  };
  M::removeItem = [](EItem e, bool showEffect) {
    PlayerInventory* i = Inventory();
    if (i && i->itemInventory) i->itemInventory->RemoveItem(e, showEffect);
  };
  // The effect hub's take-item effect is not built yet: the calls are kept.
  M::takeItem = [](EItem e, engine::Transform& center) {
    // Noted before the checks below, so the call is on record even when no effect can be shown.
    // This hook leaves the inventory alone; taking the item out is done by removeItem.
    PopulationCalls::takenItems.push_back(e);
    // The sacrificed item's icon leaves the player for the microwave.
    std::shared_ptr<ItemData> item;
    EffectManager* hub = EffectManager::Instance.get();
    if (hub && DataManager::Instance && DataManager::Instance->TryGetItem(e, item) && item)
      hub->TakeItem(*item, &center, Vector3::zero, 0.85f, 0.15f, 1);
  };
  // With no microwave in use this gives nullopt, whereas the price hook gives 0 and useMicrowave
  // does nothing.
  MicrowaveUi::microwaveRarity = []() -> std::optional<EItemRarity> {
    InteractableMicrowave* m = InteractableMicrowave::currentlyInteracting.get();
    if (!m) return std::nullopt;
    return m->rarity;
  };
  MicrowaveUi::microwavePrice = [] {
    InteractableMicrowave* m = InteractableMicrowave::currentlyInteracting.get();
    return m ? m->GetPrice() : 0;
  };
  MicrowaveUi::useMicrowave = [](EItem e) {
    if (InteractableMicrowave* m = InteractableMicrowave::currentlyInteracting.get()) m->UseMicrowave(e);
  };
  // An empty optional means no inventory, an empty list an inventory with nothing in it. The
  // MicrowaveServices hooks are called when this runs, so they must be installed as well.
  MicrowaveUi::heldItems = []() -> std::optional<std::vector<EItem>> {
    if (!MicrowaveServices::hasItemInventory()) return std::nullopt;
    return MicrowaveServices::heldItems();
  };
  MicrowaveUi::itemAmount = [](EItem e) { return MicrowaveServices::itemAmount(e); };
  ShadyGuyServices::randomItems = [](EItemRarity r) { return InventoryUtility::GetRandomItemsShadyGuy(r); };
  ShadyGuyServices::itemPrice = [](EItemRarity r) { return MoneyUtility::GetItemPriceShadyGuy(r); };
}

// Covers the five sets of hooks that InstallPopulationHooks fills. The StageServices hooks from
// InstallPopulationStageServices are not reset here.
void RemovePopulationHooks() {
  ShrineServices::Reset();
  RewardServices::Reset();
  MicrowaveServices::Reset();
  MicrowaveUi::ResetHooks();
  ShadyGuyServices::Reset();
}

// One empty slot among those InstallPopulationHooks assigns makes this false; StageServices is not
// part of the test. A hook added to an installer has to be added here too, or this would answer
// true without it.
bool PopulationHooksInstalled() {
  using S = ShrineServices;
  using R = RewardServices;
  return S::wrenchChargeSpeedIncrease && S::holdsBeacon && S::addBossCurse && S::pickupAllXp &&
         S::spawnOpenChest && S::spawnMoney && S::chestPrice && R::playerXp && R::pumpkinRewardMultiplier &&
         R::spawnXp && R::spawnHealthOrb && R::potMoney && R::spawnMoney && R::spawnSilverNoTimer &&
         R::spawnSilver && R::addWeapon && R::addTome && R::addItem && R::setHat && R::tryUnlock &&
         R::combinedMaxHealth && MicrowaveServices::hasItemInventory && MicrowaveServices::heldItems &&
         MicrowaveServices::itemAmount && MicrowaveServices::addItem && MicrowaveServices::removeItem &&
         MicrowaveServices::takeItem && MicrowaveUi::microwaveRarity && MicrowaveUi::microwavePrice &&
         MicrowaveUi::useMicrowave && MicrowaveUi::heldItems && MicrowaveUi::itemAmount &&
         ShadyGuyServices::randomItems && ShadyGuyServices::itemPrice;
}
