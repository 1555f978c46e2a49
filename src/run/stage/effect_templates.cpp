/*
 * Turns content/data/effects.json into the objects a stage shows: particle bursts, simple shapes,
 * item projectiles and quest statues. LoadText parses the text into a new Document and puts it in
 * place only when no error was found, so a failed load leaves the earlier data standing. Dress
 * then reads that shared document and hands finished templates to the effect hub and the pools, so
 * loading has to come first; without a document it adds just the level-up label. Lookups of bursts
 * and looks that find nothing are noted in the document, and Dress logs them at its end.
 */
#include "run/stage/effect_templates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "combat/aura_attacks.h"
#include "combat/combat_explosion.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_templates.h"
#include "core/data/data_manager.h"
#include "core/enums/character.h"
#include "core/enums/map.h"
#include "core/pools/pool_components.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_spawn_particles.h"
#include "enemies/enemy_special_attack.h"
#include "enemies/kill_enemy_trigger.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/audio/audio_spam_filter.h"
#include "fx/audio/music_controller.h"
#include "fx/audio/random_sfx.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "fx/explosions.h"
#include "fx/item_pulse_effects.h"
#include "fx/level_up_label.h"
#include "fx/particle_opacity.h"
#include "fx/player_camera_shake.h"
#include "fx/shrine_spawn_animation.h"
#include "fx/warning_looks.h"
#include "fx/world_animation.h"
#include "interactables/interactable_cage_key.h"
#include "interactables/interactable_desert_grave.h"
#include "interactables/quest_interactables.h"
#include "interactables/root_look.h"
#include "items/campfire.h"
#include "items/item_projectile.h"
#include "items/passives/combat_passives.h"
#include "progression/saves/save_manager.h"
#include "run/pools/pool_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/enemy_hp_bar.h"
#include "ui/hud/item_transfer_icons.h"
#include "ui/menus/current_settings.h"
#include "world/desert_storm.h"
#include "world/quest_monke.h"
#include "world/stage_assets.h"
#include "world/world_hazards.h"
#include "world/world_volumes.h"

namespace {

using engine::json::Value;

// One particle effect as the data describes it. A key that is absent keeps the default written
// here, so changing a default changes every entry that leaves the key out. The two-element arrays
// are a least and a greatest value, from which each particle draws its own.
struct Burst {
  engine::Color color{1, 1, 1, 1};
  int count = 10;
  // Particles per second, on top of the `count` released at time 0. With a rate of 0 the effect is
  // one puff; with a count of 0 it is a steady stream.
  float rate = 0;
  float speed[2] = {1, 2}, size[2] = {0.2f, 0.3f}, lifetime[2] = {0.3f, 0.5f};
  float gravity = 0;
  engine::ParticleSystemShapeType shape = engine::ParticleSystemShapeType::Sphere;
  float radius = 0.2f;
  float radiusThickness = 1;  // 0: particles start on the shape's edge (a ring for a circle)
  float box[3] = {1, 1, 1};
  float pitch = 0;  // the emitter's tilt about x (-90: flat on the ground)
  float minInterval = 0.1f;
  float lifeSeconds = 0;  // > 0: a loose copy goes after that long
  float timeout = 0.5f;   // hit effects
  bool playOnEnable = false;
  bool loop = false;
  std::string sound;  // a clip of content/audio; none or unknown: silent
  float soundVolume = 1;
  bool spamFilter = false;            // repeats of many copies at once are muted and quieter
  std::string enemySound, wallSound;  // hit effects: the clip on an enemy and on anything else
  bool opacity = true;                // follows the particle-opacity setting
};

// A primitive shape with its colour and size, plus values that just some names use: `lifeTime`
// goes to the lantern explosion, `offset`, `count`, `bosses` and the two factors to the desert
// graves. On other names they are read and have no effect.
struct Look {
  engine::Color color{1, 1, 1, 1};
  engine::PrimitiveType shape = engine::PrimitiveType::Cube;
  float scale[3] = {1, 1, 1};
  float lifeTime = 1;
  float offset = 2;
  int count = 1;
  std::string shake;  // camera-shake preset played when it is made (spheres) or rises (graves); unknown: none
  // The desert graves: each grave's boss in chain order, and the bosses' speed and size factors.
  std::vector<EEnemy> bosses;
  // Passed on to each grave as they are; 1 leaves the boss's own value unchanged if taken as a
  // factor.
  float speedMultiplier = 1, sizeMultiplier = 1;
};

// A homing item projectile: its look and its flight values.
struct ItemShot {
  // Colour, shape and scale are the parts the loader fills for a projectile; the remaining fields
  // keep their defaults.
  Look look;
  float projectileSpeed = 0.5f;  // m per physics step
  float projectileRadius = 0.5f;
  bool ignoreGroundCollision = false;
};

// A character's statue: the character its fight unlocks, the boss that bursts out of it, the colour
// laid over the boss, and the map and stage it stands on.
struct Statue {
  ECharacter character = ECharacter::Fox;
  EEnemy boss = EEnemy::Skeleton;
  engine::Color overlay{1, 1, 1, 0.5f};
  EMap map = EMap::Forest;
  // A whole number from 0 up; the loader refuses fractions and negative values.
  int stage = 0;
};

// The skeleton king's statue: the boss it summons (whose death opens the Graveyard) and the map and
// stage it stands on.
struct KingStatue {
  EEnemy boss = EEnemy::SkeletonKing;
  EMap map = EMap::Forest;
  int stage = 0;
};

// Everything one load produced. The first five members stay as loaded, while `missing` grows with
// each failed lookup and so belongs to this document: a new load starts with an empty set.
struct Document {
  std::vector<Statue> statues;
  std::optional<KingStatue> kingStatue;
  std::map<std::string, Burst> bursts;
  std::map<std::string, Look> looks;
  std::map<std::string, ItemShot> itemProjectiles;
  std::set<std::string> missing;  // names the dressing asked for that the data lacks
};

// Returns the owning pointer by reference, so LoadText can replace the document and Clear can drop
// it. It is null before the first successful load and after Clear, and code that looks things up
// must test for that first.
std::unique_ptr<Document>& Doc() {
  static std::unique_ptr<Document> doc;
  return doc;
}

// ---- Reading -------------------------------------------------------------------------------------
struct Reader {
  // Holds the first failure alone. Reading goes on after an error, and later failures do not
  // overwrite it, so the message names the earliest problem in reading order and not one that
  // followed from it.
  std::string error;
  bool ok() const { return error.empty(); }
  void Fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = "effects.json: " + path + ": " + what;
  }
  // All the readers share one rule: an absent key leaves `out` as it was, which is how the struct
  // defaults survive, and a key of the wrong type is an error. Keys that no reader asks for are
  // ignored, so a misspelt key silently keeps its default.
  void Float(const Value& o, const std::string& path, const char* key, float& out) {
    if (const Value* v = o.Find(key)) {
      if (!v->IsNumber()) return Fail(path + "." + key, "expected a number");
      out = static_cast<float>(v->AsDouble());
    }
  }
  // The array must have exactly `n` entries: for a range with n = 2, [1, 2] is read, while [1] and
  // [1, 2, 3] are errors. Entries before a bad one have already been written, which does no harm
  // because the error makes LoadText discard the whole document.
  void Floats(const Value& o, const std::string& path, const char* key, float* out, std::size_t n) {
    const Value* v = o.Find(key);
    if (!v) return;
    if (v->type() != Value::Type::Array || v->Size() != n)
      return Fail(path + "." + key, engine::Format("expected {0} numbers", n));
    for (std::size_t i = 0; i < n; ++i) {
      if (!v->At(i).IsNumber()) return Fail(path + "." + key, engine::Format("expected {0} numbers", n));
      out[i] = static_cast<float>(v->At(i).AsDouble());
    }
  }
  void Int(const Value& o, const std::string& path, const char* key, int& out) {
    if (const Value* v = o.Find(key)) {
      // Refuses negative numbers here, so the counts used as loop bounds later start from 0.
      if (!v->IsNumber() || v->AsDouble() < 0) return Fail(path + "." + key, "expected a count");
      out = static_cast<int>(v->AsInt());
    }
  }
  void Text(const Value& o, const std::string& path, const char* key, std::string& out) {
    if (const Value* v = o.Find(key)) {
      if (v->type() != Value::Type::String) return Fail(path + "." + key, "expected a text");
      out = v->AsString();
    }
  }
  void Bool(const Value& o, const std::string& path, const char* key, bool& out) {
    if (const Value* v = o.Find(key)) {
      if (v->type() != Value::Type::Bool) return Fail(path + "." + key, "expected true or false");
      out = v->AsBool();
    }
  }
  void Color(const Value& o, const std::string& path, engine::Color& out) {
    const Value* v = o.Find("color");
    if (!v) return;
    if (v->type() != Value::Type::String) return Fail(path + ".color", "expected a colour");
    const engine::Color c = MyColorUtility::GetHexToColor(v->AsString());
    // An all-zero colour is taken as a failed parse, unless the text is exactly "#00000000", the
    // one spelling accepted for fully transparent black. Without this exception that colour could
    // not be written at all.
    if (c == engine::Color(0, 0, 0, 0) && v->AsString() != "#00000000")
      return Fail(path + ".color", "not a colour");
    out = c;
  }
  // Names must match an enumerator exactly. A value that is not a string takes the same path as an
  // unknown name, so both report "unknown value".
  template <class E>
  void Enum(const Value& o, const std::string& path, const char* key, E& out) {
    if (const Value* v = o.Find(key)) {
      auto parsed =
          v->type() == Value::Type::String ? engine::ParseEnumExact<E>(v->AsString()) : std::nullopt;
      if (!parsed) return Fail(path + "." + key, "unknown value");
      out = *parsed;
    }
  }
};

// ---- Building ------------------------------------------------------------------------------------
engine::Material* LookMaterial(const std::string& name, engine::Color color,
                               const char* opaqueShader = "Quillrun/Standard") {
  // Alpha decides the shader: a colour with alpha 0.5 gets the transparent one even when the
  // caller passed an opaque shader of its own. `opaqueShader` counts just for alpha 1 and above.
  engine::Material* m = engine::Material::Create(color.a < 1 ? "Quillrun/UnlitTransparent" : opaqueShader);
  m->SetName(name);
  m->SetColor(color);
  return m;
}

// The warning ring's picture, under the name of the circle art it stands for: a solid rim around a
// lighter disc, white, so the warning material's colour paints it. Made once for the process.
engine::Texture2D* ThinCircle() {
  constexpr int kSide = 64;
  // The handle outlives each stage, so later calls return the same texture. If the handle yields
  // nothing, the picture is drawn again.
  static engine::Handle<engine::Texture2D> made;  // process scope: one texture for every stage
  if (engine::Texture2D* texture = made.get()) return texture;
  auto created = engine::Texture2D::Create(kSide, kSide, engine::TextureFormat::RGBA32, false);
  if (!created) return nullptr;
  engine::Texture2D* texture = *created;
  texture->SetName("ThinCircle");
  texture->SetWrapMode(engine::TextureWrapMode::Clamp);
  const engine::Color32 rim(255, 255, 255, 255), disc(255, 255, 255, 153);
  // Texels outside the circle are white with zero alpha and not black, so that blending between
  // neighbours at the rim changes the alpha and does not darken the edge.
  std::vector<engine::Color32> pixels(kSide * kSide, engine::Color32(255, 255, 255, 0));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Measured from the texel's centre to the middle of the picture. With a side of 64 the disc
      // covers radii below 28, the rim 28 to 31, and the rest stays transparent. On row 32, x = 32
      // gives r of about 0.7 (disc), x = 61 about 29.5 (rim) and x = 63 about 31.5 (empty).
      const float dx = x + 0.5f - kSide / 2.0f, dy = y + 0.5f - kSide / 2.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      engine::Color32& p = pixels[static_cast<std::size_t>(y * kSide + x)];
      if (r < kSide / 2.0f - 4)
        p = disc;
      else if (r <= kSide / 2.0f - 1)
        p = rim;
    }
  (void)texture->SetPixels32(pixels);
  texture->Apply(false, false);
  made = texture;
  return texture;
}

// Adds a mesh and a renderer but no collider, so callers that need to be hit or found add their
// own. Without a `material` each call creates a new one from the look's colour; passing one lets
// several objects share it and change colour together.
engine::GameObject* Primitive(engine::Transform* parent, const std::string& name, const Look& look,
                              engine::Material* material = nullptr) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->transform().SetLocalScale({look.scale[0], look.scale[1], look.scale[2]});
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(look.shape);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material ? material
                                                                       : LookMaterial(name, look.color));
  return go;
}

// The burst's sound on `go`: a source in the game's effects group with the clip, played through
// the spam filter when asked. Nothing when the clip is not there (sound is never required).
RandomSfx* AddSound(engine::GameObject& go, const Burst& b) {
  // An empty name is sorted out before the search, so it ends the same way as a clip that is not
  // found: no source, no RandomSfx and a null result that callers have to allow for.
  engine::AudioClip* clip = b.sound.empty() ? nullptr : engine::AudioClip::Find(b.sound);
  if (!clip) return nullptr;
  auto* source = go.AddComponent<engine::AudioSource>();
  source->volume = b.soundVolume;
  // Without a mixer the source simply keeps no output group.
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    source->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  auto* sfx = go.AddComponent<RandomSfx>();
  sfx->s = source;
  sfx->sounds = {clip};
  if (b.spamFilter) {
    auto* filter = go.AddComponent<AudioSpamFilter>();
    filter->audioSource = source;
    filter->randomSfx = sfx;
  }
  return sfx;
}

// The opacity rule on the template's particle systems, refreshed when the setting changes.
void AddOpacity(engine::GameObject& root, const Burst& b) {
  // With the rule switched off no ParticleOpacity exists at all, which is why PlayerTemplate tests
  // for it before linking its player.
  if (!b.opacity) return;
  auto* opacity = root.AddComponent<ParticleOpacity>();
  opacity->subscribeToOpacityChange = true;
  opacity->TryValidate();
}

// The standing attacks of the aura weapons grow with their weapon's size; from size 4 they turn
// see-through by the size rule (their own aura gives the size), down to the rule's least opacity
// at 8. The templates outlive a stage, so a second dressing finds the rule already there.
void AddAuraOpacity(const char* name) {
  engine::GameObject* aura = WeaponTemplates::Find(name);
  // Does nothing when the weapon has no such template, and nothing when the rule is already on it.
  if (!aura || aura->GetComponent<ParticleOpacity>()) return;
  auto* opacity = aura->AddComponent<ParticleOpacity>();
  opacity->subscribeToOpacityChange = true;
  opacity->useProjectileAutoOpacity = true;
  opacity->useScaleWithoutProjectileData = true;
  opacity->constantAttack = aura->GetComponent<ConstantAttack>();
  opacity->TryValidate();
}

// Puts the particle system on `go` and fills it from the data. It adds neither sound nor opacity
// rule, so code that calls it directly, as the tube sparks and the campfire do, decides about
// those itself.
engine::ParticleSystem* AddBurst(engine::GameObject& go, const Burst& b) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  ps->main.loop = b.loop;
  // Seconds per cycle. A single burst is emitted at time 0, so its cycle can be short; how long
  // the particles themselves live comes from `lifetime`.
  ps->main.duration = b.loop ? 5 : 1;
  ps->main.playOnAwake = true;  // pooled copies burst again every time they are taken
  ps->main.startColor = b.color;
  ps->main.startSpeed = engine::ParticleRange(b.speed[0], b.speed[1]);
  ps->main.startSize = engine::ParticleRange(b.size[0], b.size[1]);
  ps->main.startLifetime = engine::ParticleRange(b.lifetime[0], b.lifetime[1]);
  ps->main.gravityModifier = b.gravity;
  // Emitted particles stay where they were born when the object moves on, so a burst on a moving
  // target leaves its puff behind.
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->main.scalingMode = engine::ParticleSystemScalingMode::Hierarchy;
  ps->shape.shapeType = b.shape;
  ps->shape.radius = b.radius;
  ps->shape.radiusThickness = b.radiusThickness;
  if (b.shape == engine::ParticleSystemShapeType::Box) ps->shape.scale = {b.box[0], b.box[1], b.box[2]};
  ps->emission.rateOverTime = b.rate;
  // A count of 0 sets no burst, leaving `rateOverTime` as the single source of particles.
  if (b.count > 0) ps->emission.SetBursts({{0.0f, b.count}});
  ps->colorOverLifetime.enabled = true;
  // White with zero alpha: the particle fades out over its life while its start colour keeps its
  // hue.
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  return ps;
}

// A template whose root carries the burst (tilted by its pitch on a child when it has one).
engine::GameObject* BurstTemplate(const std::string& name, const Burst& b,
                                  engine::ParticleSystem** out = nullptr) {
  // Builds in a fixed order: emitter, then lifetime, sound and opacity on the root. The root is
  // never tilted; a pitch goes to a child, so whoever places the effect can turn the root freely.
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  engine::GameObject* emitter = root;
  if (b.pitch != 0) {
    emitter = engine::GameObject::Create(name + "Emitter", &root->transform());
    emitter->transform().SetLocalRotation(engine::Quaternion::Euler(b.pitch, 0, 0));
  }
  engine::ParticleSystem* ps = AddBurst(*emitter, b);
  // With a pitch the particle system sits on the child and not on the root, so `out` gives it to
  // the caller wherever it ended up.
  if (out) *out = ps;
  if (b.lifeSeconds > 0) root->AddComponent<DestroyObject>()->time = b.lifeSeconds;
  AddSound(*root, b);
  // Comes last, when the particle system and a possible emitter child are in place, because the
  // rule is validated as soon as it is added.
  AddOpacity(*root, b);
  return root;
}

// A burst that waits to be told to play. It builds on BurstTemplate and then ties the particles,
// the sound and the opacity rule to one EffectPlayer, so the hub can keep a single object and
// replay it.
engine::GameObject* PlayerTemplate(const std::string& name, const Burst& b) {
  engine::ParticleSystem* ps = nullptr;
  engine::GameObject* root = BurstTemplate(name, b, &ps);
  // Undoes what AddBurst set. Left on, the effect would also go off by itself when a copy appears.
  ps->main.playOnAwake = false;  // played by its effect player
  auto* player = root->AddComponent<EffectPlayer>();
  player->ps = ps;
  // This and the next link are null when the burst has no clip; the filter is also null when the
  // data does not ask for it.
  player->audioSpamFilter = root->GetComponent<AudioSpamFilter>();
  player->randomSfx = root->GetComponent<RandomSfx>();
  player->psMinInterval = b.minInterval;
  player->playOnEnable = b.playOnEnable;
  if (auto* opacity = root->GetComponent<ParticleOpacity>()) opacity->effectPlayer = player;
  return root;
}

// A pulse ring in the stage scene: its effect player on a child that the component shows and hides;
// the ring's radius follows the child's scale.
template <class Pulse>
void AddPulseEffect(const std::string& name, const Burst& b) {
  // Created as a live scene object and not as a template, since the component on it has to run.
  // The component sits on the root, which stays active: on the ring it would stop being updated as
  // soon as the ring was hidden.
  engine::GameObject* root = engine::GameObject::Create(name);
  engine::GameObject* ring = engine::Instantiate(*PlayerTemplate(name + "Ring", b), &root->transform());
  // The ring starts hidden, so holding no item shows nothing.
  ring->SetActive(false);
  root->AddComponent<Pulse>()->effectPlayer = ring->GetComponent<EffectPlayer>();
}

// Needs a loaded document; Dress and BurstByName check for it before they get here. The pointer
// leads into the document's map and is good until the next successful load or Clear, so it must
// not be kept beyond the dressing.
const Burst* FindBurst(const char* name) {
  auto it = Doc()->bursts.find(name);
  if (it == Doc()->bursts.end()) {
    // A set, so asking for the same absent name several times still gives one entry and one
    // warning. The prefix tells a burst from a look of the same name.
    Doc()->missing.insert(std::string("bursts.") + name);
    return nullptr;
  }
  return &it->second;
}
// Works as FindBurst does, on the looks.
const Look* FindLook(const char* name) {
  auto it = Doc()->looks.find(name);
  if (it == Doc()->looks.end()) {
    Doc()->missing.insert(std::string("looks.") + name);
    return nullptr;
  }
  return &it->second;
}

// Root at scale 1 with the shape on a child, so colliders and effects added to the root are not
// stretched by the look's scale. The child is called the name plus "Look" and is the first child;
// later code finds it by that name or by that position.
engine::GameObject* LookTemplate(const char* name) {
  const Look* look = FindLook(name);
  if (!look) return nullptr;
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  Primitive(&root->transform(), std::string(name) + "Look", *look);
  return root;
}

// The item's picture on a small world-space canvas just before the icon's backing quad.
engine::Image* TransferIconPicture(engine::GameObject& icon) {
  // The canvas is 70 units wide at a scale of 0.01, which makes a picture 0.7 units wide on an
  // icon of scale 1. The small step of -0.02 along z keeps it from lying in the same plane as the
  // quad behind it.
  engine::GameObject* canvasObject = engine::GameObject::Create("IconCanvas", &icon.transform());
  canvasObject->transform().SetLocalPosition({0, 0, -0.02f});
  canvasObject->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  canvasObject->AddComponent<engine::RectTransform>()->sizeDelta = {70, 70};
  canvasObject->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
  auto* picture = engine::ui::CreateChild<engine::Image>(canvasObject->transform(), "Icon");
  picture->rectTransform()->sizeDelta = {70, 70};
  // The picture is for looking at; it must not catch the pointer.
  picture->raycastTarget = false;
  return picture;
}

// Run before a tag is given to an object. The check lets it be called on every dressing without
// adding the tag twice.
void EnsureTag(const char* tag) {
  if (!engine::Tags::Exists(tag)) engine::Tags::Add(tag);
}

// A quest object to walk up to: its look and a collider to find it by.
engine::GameObject* QuestTemplate(const char* name) {
  engine::GameObject* root = LookTemplate(name);
  if (!root) return nullptr;
  // The lookup cannot fail here, since LookTemplate has just found the same name.
  const Look& look = *FindLook(name);
  auto* box = root->AddComponent<engine::BoxCollider>();
  box->SetSize({look.scale[0], look.scale[1], look.scale[2]});
  // Look and collider are both lifted by half the height so that the object's own point is at its
  // foot. A cube of height 2 has its centre at 1 and reaches from 0 to 2, and placing the object
  // on the ground needs no offset.
  root->transform().GetChild(0)->SetLocalPosition({0, look.scale[1] * 0.5f, 0});
  box->SetCenter({0, look.scale[1] * 0.5f, 0});
  return root;
}

// A pooled homing projectile of the items: its look on a child, its flight on the root.
engine::GameObject* ItemProjectileTemplate(const char* name) {
  auto it = Doc()->itemProjectiles.find(name);
  // Unlike FindBurst and FindLook, this does not note the absent name, so a projectile missing
  // from the data gives a null template and no warning.
  if (it == Doc()->itemProjectiles.end()) return nullptr;
  const ItemShot& shot = it->second;
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  Primitive(&root->transform(), std::string(name) + "Look", shot.look);
  auto* projectile = root->AddComponent<ItemProjectile>();
  projectile->projectileSpeed = shot.projectileSpeed;
  projectile->projectileRadius = shot.projectileRadius;
  projectile->ignoreGroundCollision = shot.ignoreGroundCollision;
  return root;
}

// An effect of the quest objects: a burst under `parent`, hidden until its object shows it.
engine::GameObject* QuestFx(engine::GameObject& parent, const char* burst) {
  // The null result is passed straight into the quest objects' effect fields, so a burst the data
  // lacks leaves such a field empty.
  const Burst* b = FindBurst(burst);
  if (!b) return nullptr;
  engine::GameObject* fx =
      engine::Instantiate(*BurstTemplate(std::string(burst) + "Fx", *b), &parent.transform());
  // Moved to the parent's own point after the copy is made. As AddBurst leaves playing on awake
  // switched on, the burst goes off when the object is activated.
  fx->transform().SetLocalPosition(engine::Vector3::zero);
  fx->SetActive(false);
  return fx;
}

// An animator whose controller has the named states and no clips (the quest looks have no rig):
// the object reads and plays the states by name.
engine::Animator* StateAnimator(engine::GameObject& go, const char* name, std::vector<std::string> states) {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = name;
  engine::AnimatorControllerLayer layer;
  layer.name = "Base";
  // Each state carries a null clip, so its name is all there is to find; the strings are moved out
  // of the caller's list.
  for (std::string& state : states) layer.states.push_back({std::move(state), nullptr, 1});
  c->layers.push_back(std::move(layer));
  auto* animator = go.AddComponent<engine::Animator>();
  // With no clips there is no pose to apply, and the animator must leave the object's transforms
  // alone.
  animator->applyPose = false;
  animator->SetController(std::move(c));
  return animator;
}

// Returns a source even when the clip is not found, unlike AddSound. Callers depend on this: the
// cage sets a field on the result without a test.
engine::AudioSource* QuestSound(engine::GameObject& go, const char* clip, float volume, bool loop) {
  auto* source = go.AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Find(clip);
  source->volume = volume;
  source->loop = loop;
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    source->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  return source;
}

// Expects the look to be the first child, which holds as long as LookTemplate made the object and
// LookOnRoot has not been used on it. Effects added later come after it and do not disturb the
// index.
engine::Renderer* LookRenderer(engine::GameObject& root) {
  engine::Transform* look = root.transform().childCount() > 0 ? root.transform().GetChild(0) : nullptr;
  return look ? look->GetComponent<engine::Renderer>() : nullptr;
}

// A hovered quest object is outlined, and the outline takes the object's own renderer: its look
// (its first child) moves onto the object itself.
engine::Renderer* LookOnRoot(engine::GameObject& root) {
  // To be called once per object. Afterwards the look is gone, and the first child would be
  // whatever effect was added since.
  engine::Transform* look = root.transform().childCount() > 0 ? root.transform().GetChild(0) : nullptr;
  if (!look) return nullptr;
  engine::GameObject* const parts[] = {&look->gameObject()};
  engine::Renderer* renderer = MergeLookOntoRoot(root, parts, root.name());
  // Removed at once and not at the end of the frame, so the following steps, and copies made from
  // this template, do not see the shape twice.
  engine::DestroyImmediate(&look->gameObject());
  return renderer;
}

// The quest objects' own parts. Each is used through the detector, so it carries the tag.
void WireQuestObjects(EffectManager& hub) {
  EnsureTag("Interactable");
  // May be null; enemy and character data then stay null while the objects are still built.
  const DataManager* data = DataManager::Instance;
  // A quest object whose look is missing from the data is a null handle, and its whole block is
  // skipped. The same test guards each of the objects below.
  if (engine::GameObject* key = hub.monkeCageKey.get()) {
    key->SetTag("Interactable");
    LookOnRoot(*key);
    auto* k = key->AddComponent<InteractableCageKey>();
    k->eItem = EItem::CageKey;
    k->fx = QuestFx(*key, "questPickup");
  }
  if (engine::GameObject* cage = hub.monkeCage.get()) {
    cage->SetTag("Interactable");
    auto* c = cage->AddComponent<InteractableCage>();
    c->fx = QuestFx(*cage, "cageOpen");
    c->collider = cage->GetComponent<engine::BoxCollider>();
    // The cage keeps its look on the child, so its renderer is fetched from there and not moved to
    // the root.
    c->meshRenderer = LookRenderer(*cage);
    c->audioSource = QuestSound(*cage, "hover_loop", 0.4f, true);
    c->audioSource->playOnAwake = true;
    if (const Look* look = FindLook("monke")) {
      engine::GameObject* monke = engine::GameObject::Create("Monke", &cage->transform());
      // The cage stands pitched by -90 degrees in its own frame: the monkey stands upright in its
      // middle and faces where the cage faces.
      monke->transform().SetLocalPosition({0, 1.5f, 1});
      monke->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
      engine::GameObject* model = Primitive(&monke->transform(), "MonkeLook", *look);
      model->transform().SetLocalPosition({0, look->scale[1] * 0.5f, 0});
      // A body that can fall and be pushed, with rotation frozen so the capsule does not topple
      // over.
      auto* body = monke->AddComponent<engine::Rigidbody>();
      body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      auto* capsule = monke->AddComponent<engine::CapsuleCollider>();
      // The capsule follows the look: half the width as radius, the full height, and a centre at
      // half height, so its lower end meets the object's own point. With a scale of 1 by 2 that is
      // radius 0.5, height 2 and centre at 1.
      capsule->SetRadius(look->scale[0] * 0.5f);
      capsule->SetHeight(look->scale[1]);
      capsule->SetCenter({0, look->scale[1] * 0.5f, 0});
      auto* m = monke->AddComponent<QuestMonke>();
      m->rb = body;
      m->animator = StateAnimator(*monke, "Monke", {"Walking"});
      m->dissapearFx = QuestFx(*monke, "monkeVanish");
      // Starts inactive and is handed to the cage, so nothing of it is seen or simulated while it
      // is locked in.
      monke->SetActive(false);
      c->monke = monke;
    }
  }
  if (engine::GameObject* boombox = hub.boomboxQuest.get()) {
    boombox->SetTag("Interactable");
    auto* b = boombox->AddComponent<InteractableBoombox>();
    b->fx = QuestFx(*boombox, "boomboxPlay");
    b->music = QuestSound(*boombox, "forest_night_loop", 0.8f, true);
    b->animator = StateAnimator(*boombox, "Boombox", {"Idle", "Play"});
    auto* zone = boombox->AddComponent<MusicPauseZone>();
    // Disabled from the start, so the zone has no effect before the boombox turns it on.
    zone->SetEnabled(false);
    b->pauseZone = zone;
    if (const Look* look = FindLook("boomboxAlert")) {
      engine::GameObject* icon = Primitive(&boombox->transform(), "BoomboxAlert", *look);
      icon->transform().SetLocalPosition({0, 1.5f, 0});
      b->alertIcon = icon;
    }
  }
  // One egg per forest stage, each with its own frog.
  const std::pair<engine::Handle<engine::GameObject>*, EEnemy> eggs[] = {{&hub.frogQuest1, EEnemy::FrogGreen},
                                                                         {&hub.frogQuest2, EEnemy::FrogBlue},
                                                                         {&hub.frogQuest3, EEnemy::FrogRed}};
  // Looked up once, ahead of the loop, and shared by the three eggs; each still gets a material of
  // its own from it.
  const Look* frogIcon = FindLook("frogMinimapIcon");
  for (const auto& [handle, frog] : eggs) {
    engine::GameObject* egg = handle->get();
    if (!egg) continue;
    egg->SetTag("Interactable");
    auto* e = egg->AddComponent<InteractableEgg>();
    e->frogEnemyData = data ? data->GetEnemyData(frog) : nullptr;
    e->unlockAchievement = "a_frogEggs";
    // Puts the renderer on the egg itself. The box collider was already on the root from
    // QuestTemplate and is not touched.
    e->renderer = LookOnRoot(*egg);
    e->collider = egg->GetComponent<engine::BoxCollider>();
    if (frogIcon) e->frogMinimapMaterial = LookMaterial("FrogMinimapIcon", frogIcon->color);
    e->breakFx = QuestFx(*egg, "eggBreak");
  }
  // The character statues of the maps' stages.
  hub.characterStatues.clear();
  // The list is emptied just before, so dressing the same hub again does not leave the statues of
  // the last time in it.
  for (const Statue& st : Doc()->statues) {
    engine::GameObject* statue = QuestTemplate("characterStatue");
    // All statues use the same look, so if it is missing for one it is missing for all, and going
    // on would gain nothing.
    if (!statue) break;
    statue->SetName("CharacterStatue" + std::string(engine::EnumName(st.character)));
    statue->SetTag("Interactable");
    auto* fight = statue->AddComponent<InteractableCharacterFight>();
    fight->character = data ? data->GetCharacterData(st.character) : nullptr;
    fight->enemyData = data ? data->GetEnemyData(st.boss) : nullptr;
    // The default overlay has alpha 0.5 and therefore gets the transparent shader, which lets the
    // boss show through. An opaque overlay colour would cover it.
    fight->enemyMat2 = LookMaterial("StatueOverlay", st.overlay);
    fight->chargeFx = QuestFx(*statue, "statueCharge");
    fight->explodeFx = QuestFx(*statue, "statueExplode");
    // Map and stage travel with the template, so the code that places statues can choose by them
    // without reading the data again.
    hub.characterStatues.push_back({statue, st.map, st.stage});
  }
  // The skeleton king's statue, a stone block placed as the character statues are.
  if (const std::optional<KingStatue>& king = Doc()->kingStatue) {
    if (engine::GameObject* statue = QuestTemplate("skeletonKingStatue")) {
      statue->SetName("SkeletonKingStatue");
      statue->SetTag("Interactable");
      auto* s = statue->AddComponent<InteractableSkeletonKingStatue>();
      s->enemyData = data ? data->GetEnemyData(king->boss) : nullptr;
      s->chargeFx = QuestFx(*statue, "statueCharge");
      s->explodeFx = QuestFx(*statue, "statueExplode");
      hub.characterStatues.push_back({statue, king->map, king->stage});
    }
  }
}
}  // namespace

// Reads the whole text section by section into a document kept aside. Sections are optional: one
// that is absent leaves its list empty, and the names Dress misses are dealt with there.
engine::Status EffectTemplates::LoadText(std::string_view text) {
  auto parsed = engine::json::Parse(text, "effects.json");
  if (!parsed) return engine::Status::Fail(parsed.message());
  const Value& root = *parsed;
  if (root.type() != Value::Type::Object) return engine::Status::Fail("effects.json: expected an object");
  Reader r;
  // Built apart from the live document. Every early return and the final error check drop it, so a
  // stage never sees half-read data.
  auto doc = std::make_unique<Document>();
  if (const Value* bursts = root.Find("bursts")) {
    for (const auto& [name, v] : bursts->Members()) {
      const std::string path = "bursts." + name;
      if (v.type() != Value::Type::Object) {
        r.Fail(path, "expected an object");
        // Ends this section; the next ones are still read, but the first error has already settled
        // the outcome.
        break;
      }
      // A new value for each entry, so nothing carries over from the one before and absent keys
      // fall back to the defaults.
      Burst b;
      r.Color(v, path, b.color);
      r.Int(v, path, "count", b.count);
      r.Float(v, path, "rate", b.rate);
      r.Floats(v, path, "speed", b.speed, 2);
      r.Floats(v, path, "size", b.size, 2);
      r.Floats(v, path, "lifetime", b.lifetime, 2);
      r.Float(v, path, "gravity", b.gravity);
      r.Enum(v, path, "shape", b.shape);
      r.Float(v, path, "radius", b.radius);
      r.Float(v, path, "radiusThickness", b.radiusThickness);
      r.Floats(v, path, "box", b.box, 3);
      r.Float(v, path, "pitch", b.pitch);
      r.Float(v, path, "minInterval", b.minInterval);
      r.Float(v, path, "lifeSeconds", b.lifeSeconds);
      r.Float(v, path, "timeout", b.timeout);
      r.Bool(v, path, "playOnEnable", b.playOnEnable);
      r.Bool(v, path, "loop", b.loop);
      r.Text(v, path, "sound", b.sound);
      r.Float(v, path, "soundVolume", b.soundVolume);
      r.Bool(v, path, "spamFilter", b.spamFilter);
      r.Text(v, path, "enemySound", b.enemySound);
      r.Text(v, path, "wallSound", b.wallSound);
      r.Bool(v, path, "opacity", b.opacity);
      // Written as a negated range so that a value which is not a number fails too; with "less
      // than 0 or greater than 1" it would slip through.
      if (!(b.soundVolume >= 0 && b.soundVolume <= 1))
        r.Fail(path + ".soundVolume", "expected a volume from 0 to 1");
      // A hit effect that never times out would never go back to its pool.
      if (name == "hit" && !(b.timeout > 0))
        r.Fail(path + ".timeout", "an attack hit's timeout must be positive");
      doc->bursts[name] = b;
    }
  }
  if (const Value* looks = root.Find("looks")) {
    for (const auto& [name, v] : looks->Members()) {
      const std::string path = "looks." + name;
      if (v.type() != Value::Type::Object) {
        r.Fail(path, "expected an object");
        break;
      }
      Look l;
      r.Color(v, path, l.color);
      r.Enum(v, path, "shape", l.shape);
      r.Floats(v, path, "scale", l.scale, 3);
      r.Float(v, path, "lifeTime", l.lifeTime);
      r.Float(v, path, "offset", l.offset);
      r.Int(v, path, "count", l.count);
      r.Text(v, path, "shake", l.shake);
      // The order in the list matters: the first name belongs to the first grave, the second to
      // the next, and so on along the chain.
      if (const Value* bosses = v.Find("bosses")) {
        if (bosses->type() != Value::Type::Array)
          r.Fail(path + ".bosses", "expected a list of enemy names");
        else
          for (const Value& b : bosses->Items()) {
            auto kind =
                b.type() == Value::Type::String ? engine::ParseEnumExact<EEnemy>(b.AsString()) : std::nullopt;
            if (!kind) {
              r.Fail(path + ".bosses", "unknown enemy");
              break;
            }
            l.bosses.push_back(*kind);
          }
      }
      r.Float(v, path, "speedMultiplier", l.speedMultiplier);
      r.Float(v, path, "sizeMultiplier", l.sizeMultiplier);
      // The count defaults to 1, so listing four bosses without a count of 4 fails, and so does an
      // entry with neither key (0 bosses against 1 grave). This keeps Dress from making a grave
      // with no boss of its own.
      if (name == "desertGrave" && static_cast<int>(l.bosses.size()) != l.count)
        r.Fail(path + ".bosses", "every grave needs its boss");
      doc->looks[name] = l;
    }
  }
  if (const Value* shots = root.Find("itemProjectiles")) {
    for (const auto& [name, v] : shots->Members()) {
      const std::string path = "itemProjectiles." + name;
      if (v.type() != Value::Type::Object) {
        r.Fail(path, "expected an object");
        break;
      }
      ItemShot shot;
      r.Color(v, path, shot.look.color);
      r.Enum(v, path, "shape", shot.look.shape);
      r.Floats(v, path, "scale", shot.look.scale, 3);
      r.Float(v, path, "projectileSpeed", shot.projectileSpeed);
      r.Float(v, path, "projectileRadius", shot.projectileRadius);
      r.Bool(v, path, "ignoreGroundCollision", shot.ignoreGroundCollision);
      // Zero is refused as well as negative values: a projectile that does not move would not
      // reach its target.
      if (!(shot.projectileSpeed > 0)) r.Fail(path + ".projectileSpeed", "expected a speed above 0");
      if (!(shot.projectileRadius > 0)) r.Fail(path + ".projectileRadius", "expected a radius above 0");
      doc->itemProjectiles[name] = shot;
    }
  }
  if (const Value* statues = root.Find("characterStatues")) {
    if (statues->type() != Value::Type::Array)
      r.Fail("characterStatues", "expected a list");
    else
      for (std::size_t i = 0; i < statues->Items().size(); ++i) {
        const Value& v = statues->Items()[i];
        // The index starts at 0 and goes into the messages, so the third statue of the list is
        // reported as characterStatues[2].
        const std::string path = "characterStatues[" + std::to_string(i) + "]";
        if (v.type() != Value::Type::Object) {
          r.Fail(path, "expected an object");
          break;
        }
        Statue st;
        // Enum accepts an absent key and keeps the default, which would quietly turn a forgotten
        // name into the first listed character or boss. These two keys are therefore asked for by
        // hand; a missing map or stage is allowed and means Forest and 0.
        if (!v.Find("character")) r.Fail(path + ".character", "a statue needs its character");
        if (!v.Find("boss")) r.Fail(path + ".boss", "a statue needs its boss");
        r.Enum(v, path, "character", st.character);
        r.Enum(v, path, "boss", st.boss);
        r.Enum(v, path, "map", st.map);
        r.Color(v, path, st.overlay);
        // Read as a float so that a fraction can be noticed. For 1.5 the cast gives 1, which
        // differs from 1.5, and the entry fails; 2 comes back as 2 and passes; -1 fails on its
        // sign.
        float stage = 0;
        r.Float(v, path, "stage", stage);
        st.stage = static_cast<int>(stage);
        if (stage < 0 || static_cast<float>(st.stage) != stage)
          r.Fail(path + ".stage", "expected a stage index");
        doc->statues.push_back(st);
      }
  }
  if (const Value* king = root.Find("skeletonKingStatue")) {
    const std::string path = "skeletonKingStatue";
    if (king->type() != Value::Type::Object) {
      r.Fail(path, "expected an object");
    } else {
      KingStatue st;
      if (!king->Find("boss")) r.Fail(path + ".boss", "a statue needs its boss");
      r.Enum(*king, path, "boss", st.boss);
      r.Enum(*king, path, "map", st.map);
      float stage = 0;
      r.Float(*king, path, "stage", stage);
      st.stage = static_cast<int>(stage);
      if (stage < 0 || static_cast<float>(st.stage) != stage)
        r.Fail(path + ".stage", "expected a stage index");
      // The optional stays empty when the section is absent, and then no such statue is built.
      doc->kingStatue = st;
    }
  }
  // The one place where the collected error counts. A new section has to be read above this line,
  // or its errors would be lost.
  if (!r.ok()) return engine::Status::Fail(r.error);
  Doc() = std::move(doc);
  return engine::Status::Ok();
}

// Adds just the file access: an unreadable file fails here with its path, and everything else is
// decided by LoadText. Either failure keeps the document that was loaded before.
engine::Status EffectTemplates::Load(const std::string& contentFolder) {
  const std::string path = contentFolder + "/data/effects.json";
  auto text = engine::FileSystem::Current().ReadAll(path);
  if (!text) return engine::Status::Fail("Could not read " + path + ": " + text.message());
  return LoadText(*text);
}

bool EffectTemplates::loaded() {
  return Doc() != nullptr;
}
// Drops the data and the list of missing names. Templates already handed out are separate objects
// and are not removed here.
void EffectTemplates::Clear() {
  Doc().reset();
}

engine::GameObject* EffectTemplates::BurstByName(std::string_view name) {
  if (!Doc()) return nullptr;
  // A string_view need not end in a null character, while FindBurst takes a C string, so the name
  // is copied first.
  const std::string key(name);
  const Burst* b = FindBurst(key.c_str());
  // Builds a new template on every call and keeps no record of it, so callers that need the effect
  // often should hold on to the result. An unknown name gives null and is added to the missing
  // names.
  return b ? BurstTemplate(key, *b) : nullptr;
}

// Fills the hub's and the pools' fields one by one. For most bursts a missing entry skips the
// assignment and leaves the field as it was. Blocks are mostly independent, but the quest objects
// must exist before they are wired, and the missing names are logged when all lookups are done.
void EffectTemplates::Dress(EffectManager& hub, PoolManager& pools) {
  // Comes before the document check because the label needs nothing from the data.
  hub.gameObject().AddComponent<LevelUpLabel>();
  if (!Doc()) return;
  // Effects the hub replays or places.
  if (const Burst* b = FindBurst("playerDamage")) hub.playerDamage = PlayerTemplate("PlayerDamage", *b);
  if (const Burst* b = FindBurst("playerLandHard")) {
    // Its copies ("FallDamageEffect(Clone)") go by themselves after the hub's lifetime for them.
    engine::GameObject* land = BurstTemplate("FallDamageEffect", *b);
    auto* destroy = land->GetComponent<DestroyObject>();
    // BurstTemplate has already added this component if the data gives a lifetime. Reusing it
    // keeps one timer on the object, and the hub's value replaces the one from the data.
    if (!destroy) destroy = land->AddComponent<DestroyObject>();
    destroy->time = hub.hardLandingEffectLifetime;
    // Its one landing clip is on the source from the start, not only once it first plays.
    if (auto* sfx = land->GetComponent<RandomSfx>(); sfx && sfx->s && !sfx->sounds.empty())
      sfx->s->clip = sfx->sounds.front();
    hub.playerLandHard = land;
  }
  // Two kinds follow: a BurstTemplate goes off when a copy appears, while a PlayerTemplate is kept
  // and plays when its effect player is told to.
  if (const Burst* b = FindBurst("magnet")) hub.magnetFx = BurstTemplate("MagnetFx", *b);
  if (const Burst* b = FindBurst("electricPlug")) hub.electricPlugFx = PlayerTemplate("ElectricPlugFx", *b);
  if (const Burst* b = FindBurst("mirror")) hub.mirrorFx = PlayerTemplate("MirrorFx", *b);
  if (const Burst* b = FindBurst("zap")) hub.zapEffect = PlayerTemplate("ZapEffect", *b);
  // The gloves' blasts; each glove makes its own copy on its first blast.
  if (const Burst* b = FindBurst("gloveBlood")) hub.gloveBlood = PlayerTemplate("GloveBloodEffect", *b);
  if (const Burst* b = FindBurst("gloveCurse")) hub.gloveCurse = PlayerTemplate("GloveCurseEffect", *b);
  if (const Burst* b = FindBurst("gloveLightning"))
    hub.gloveLightning = PlayerTemplate("GloveLightningEffect", *b);
  if (const Burst* b = FindBurst("glovePoison")) hub.glovePoison = PlayerTemplate("GlovePoisonEffect", *b);
  if (const Burst* b = FindBurst("glovePower")) hub.glovePower = PlayerTemplate("GlovePowerEffect", *b);
  if (const Burst* b = FindBurst("exploderStart"))
    hub.americanExplosionEffectStart = BurstTemplate("ExploderStart", *b);
  if (const Burst* b = FindBurst("exploderBlast")) {
    engine::GameObject* blast = BurstTemplate("ExploderBlast", *b);
    auto* explosion = blast->AddComponent<CombatExplosion>();
    explosion->playerKnockback = 15;
    explosion->enemyKnockback = 1.5f;
    hub.americanExplosionEffect = blast;
  }
  if (const Burst* b = FindBurst("smoke")) hub.smokeHit = BurstTemplate("SmokeHit", *b);
  if (const Burst* b = FindBurst("storm")) {
    engine::GameObject* storm = BurstTemplate("DesertStorm", *b);
    auto* particles = storm->GetComponent<engine::ParticleSystem>();
    // The storm decides when its sand blows, so the particles must not start when the object
    // appears.
    particles->main.playOnAwake = false;
    auto* desert = storm->AddComponent<DesertStorm>();
    desert->stormParticles.emplace_back(particles);
    // The dust: a sphere around the player, seen from inside, that thickens with the storm.
    engine::GameObject* dust = engine::GameObject::Create("StormDust", &storm->transform());
    // The primitive sphere is one unit across, so this reaches 35 units to each side and 15 up and
    // down from its centre.
    dust->transform().SetLocalScale(engine::Vector3(70, 30, 70));
    dust->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
    auto* dustRenderer = dust->AddComponent<engine::MeshRenderer>();
    engine::Material* dustLook = engine::Material::Create("Quillrun/UnlitTransparent");
    dustLook->SetName("StormDust");
    dustLook->SetColor(engine::Color(1, 1, 1, 0));
    dustLook->SetColor("_Color", engine::Color(1, 1, 1, 0));
    // The dust's own colour and thickness: one texel in the storm's colour, partly see-through, so
    // the storm (which only moves "_Color"'s alpha) thickens into sand, not into a white wall.
    if (auto sand = engine::Texture2D::Create(1, 1, engine::TextureFormat::RGBA32, false)) {
      engine::Color grain = b->color;
      // Texture and material alpha multiply, so 0.6 is the thickest the dust can get: at a
      // material alpha of 1 it covers 60 percent, at 0.5 about 30.
      grain.a = 0.6f;
      (*sand)->SetName("StormDustColour");
      (*sand)->SetPixel(0, 0, grain);
      (*sand)->Apply();
      dustLook->SetTexture("_MainTex", *sand);
    }
    dustRenderer->SetSharedMaterial(dustLook);
    // Off as well as fully transparent, so the large sphere costs no drawing while there is no
    // storm.
    dustRenderer->SetEnabled(false);
    desert->fogOfWarRenderer = dustRenderer;
    // Without the clip no source is made and the storm's `audio` stays unset.
    if (engine::AudioClip* wind = engine::AudioClip::Find("desert_wind")) {
      auto* loop = storm->AddComponent<engine::AudioSource>();
      loop->clip = wind;
      loop->loop = true;
      loop->volume = 0.8f;
      if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
        loop->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
      desert->audio = loop;
    }
    hub.desertStormFx = storm;
  }

  // The holy book's and the toxic barrel's pulses: scene objects that show while the item is held.
  if (const Burst* b = FindBurst("holyBookPulse")) AddPulseEffect<HolyBookEffect>("HolyBookEffect", *b);
  if (const Burst* b = FindBurst("toxicBarrelPulse"))
    AddPulseEffect<ToxicBarrelEffect>("ToxicBarrelEffect", *b);

  // These two act on templates owned by the weapons and not on anything built here.
  AddAuraOpacity("attacks/Aura");
  AddAuraOpacity("attacks/Frostwalker");

  // Pooled effects: taking one enables it, which bursts its particles again.
  if (const Burst* b = FindBurst("crit")) pools.critEffectPrefab = BurstTemplate("CritEffect", *b);
  if (const Burst* b = FindBurst("megaCrit")) pools.megaCritFx = BurstTemplate("MegaCritEffect", *b);
  if (const Burst* b = FindBurst("execute")) pools.executeFx = BurstTemplate("ExecuteEffect", *b);
  if (const Burst* b = FindBurst("bloodmark")) pools.bloodmark = BurstTemplate("BloodmarkEffect", *b);
  if (const Burst* b = FindBurst("footstep")) pools.footstepPrefab = BurstTemplate("FootstepDust", *b);
  if (const Burst* b = FindBurst("zorv")) pools.zorvFx = BurstTemplate("ZorvEffect", *b);
  if (const Burst* b = FindBurst("freeze")) pools.freezeFx = BurstTemplate("FreezeEffect", *b);
  if (const Burst* b = FindBurst("grandmaTonic"))
    pools.grandmaTonicFx = BurstTemplate("GrandmaTonicEffect", *b);
  if (const Burst* b = FindBurst("quinMask")) pools.quinMaskFx = BurstTemplate("QuinMaskEffect", *b);
  if (const Burst* b = FindBurst("snek")) pools.snekFx = BurstTemplate("SnekEffect", *b);
  if (const Burst* b = FindBurst("spicyMeatball"))
    pools.spicyMeatballFx = BurstTemplate("SpicyMeatballEffect", *b);
  if (const Burst* b = FindBurst("poisonCloud")) pools.poisonCloud = BurstTemplate("PoisonCloud", *b);
  if (const Burst* b = FindBurst("cactus")) pools.cactusFx = BurstTemplate("CactusEffect", *b);
  if (const Burst* b = FindBurst("cursedHit")) pools.cursedHit = BurstTemplate("CursedHitEffect", *b);
  if (engine::GameObject* marker = LookTemplate("bullseyeMarker")) {
    marker->AddComponent<BullseyeMarker>();
    pools.bullseye = marker;
  }
  // Assigned without a test, unlike the bursts above: a name absent from the data sets the pool's
  // field to null instead of leaving it alone.
  pools.ghost = ItemProjectileTemplate("ghost");
  pools.orb = ItemProjectileTemplate("orb");
  pools.angrySoul = ItemProjectileTemplate("angrySoul");
  if (const Burst* b = FindBurst("enemySpawn")) {
    engine::ParticleSystem* ps = nullptr;
    engine::GameObject* puff = BurstTemplate("EnemySpawnPuff", *b, &ps);
    // The component next to it holds the system and plays it, so a copy taken from the pool must
    // not puff by itself.
    ps->main.playOnAwake = false;
    puff->AddComponent<EnemySpawnParticles>()->ps = ps;
    pools.enemySpawnFxPrefab = puff;
  }
  if (const Burst* b = FindBurst("hit")) {
    engine::ParticleSystem* ps = nullptr;
    engine::GameObject* hit = BurstTemplate("HitEffect", *b, &ps);
    ps->main.playOnAwake = false;
    auto* attackHit = hit->AddComponent<AttackHit>();
    attackHit->timeout = b->timeout;
    attackHit->ps = ps;
    // An empty name and a clip that is not found both leave the field null.
    attackHit->enemyHitSfx = b->enemySound.empty() ? nullptr : engine::AudioClip::Find(b->enemySound);
    attackHit->wallHitSfx = b->wallSound.empty() ? nullptr : engine::AudioClip::Find(b->wallSound);
    // Fills the default just when none is set, so a prefab assigned earlier wins over the one from
    // the data.
    if (!pools.defaultHitPrefab) pools.defaultHitPrefab = hit;
  }

  // Warnings: a ground disc that fills, a bar that runs along the line.
  // The warnings scale their filler to the warned size; the looks below it keep their own flat
  // scale within it. Every warning draws with one material, whose colour the warning-colour setting
  // chooses: the applier gets it and paints it with the stored choice at once.
  engine::Material* warningMaterial = engine::Material::Create("Quillrun/Warning");
  warningMaterial->SetName("warningMaterial");
  // The circle's ring is the same colour drawn through its circle picture.
  engine::Material* warningRingMaterial = engine::Material::Create("Quillrun/Warning");
  warningRingMaterial->SetName("warningRingMaterial");
  warningRingMaterial->SetMainTexture(ThinCircle());
  if (CurrentSettings* settings = CurrentSettings::Instance.get()) {
    // Both materials have to be in the settings before the update below, which is what paints
    // them; the other way round they would keep their unpainted colour until the setting next
    // changed.
    settings->warningMaterial = warningMaterial;
    settings->warningRingMaterial = warningRingMaterial;
    SaveManager* saves = SaveManager::Instance;
    // Without a save manager or a config, choice 0 is used, so the materials are painted in either
    // case.
    settings->UpdateWarningColor(saves && saves->config ? saves->config->cfVisualsSettings.warning_color : 0);
  }
  // Both lookups run before the test, so if both looks are absent both get reported. One alone is
  // not enough: the warning needs its ring and its filling disc.
  if (const Look* fill = FindLook("sphereWarningFill"), *ring = FindLook("sphereWarning"); fill && ring) {
    engine::GameObject* sphere = engine::GameObject::CreateTemplate("sphereWarning");
    auto* warning = sphere->AddComponent<CircleWarning>();
    auto* look = sphere->AddComponent<WarningRing>();
    look->warning = warning;
    look->ring = &Primitive(&sphere->transform(), "Ring", *ring, warningRingMaterial)->transform();
    // The ring's height from the data is passed on separately, so WarningRing has it at hand
    // whatever happens to the ring's scale later.
    look->thickness = ring->scale[1];
    // An empty object between the warning and the disc takes the growing scale. Scaling the disc
    // directly would overwrite the flat shape given by the data.
    engine::GameObject* filler = engine::GameObject::Create("Filler", &sphere->transform());
    Primitive(&filler->transform(), "Disc", *fill, warningMaterial);
    warning->filler = &filler->transform();
    pools.warningSphere = sphere;
  }
  if (const Look* look = FindLook("tubeWarning")) {
    engine::GameObject* tube = engine::GameObject::CreateTemplate("tubeWarning");
    auto* warning = tube->AddComponent<TubeWarning>();
    engine::GameObject* filler = engine::GameObject::Create("Filler", &tube->transform());
    Primitive(&filler->transform(), "Bar", *look, warningMaterial);
    warning->filler = &filler->transform();
    if (const Burst* b = FindBurst("tubeSparks")) {
      engine::GameObject* sparks = engine::GameObject::Create("TubeParticles", &tube->transform());
      // Added straight to a child, so the sparks get no sound, no lifetime and no opacity rule
      // even if the data sets them.
      engine::ParticleSystem* ps = AddBurst(*sparks, *b);
      ps->main.playOnAwake = false;
      // Local, against AddBurst's world setting, so that the sparks move and turn with the
      // warning.
      ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::Local;
      // The warning stretches the emitter along the line; the sparks keep their own size.
      ps->main.scalingMode = engine::ParticleSystemScalingMode::Shape;
      // Shape and box are fixed here and replace what the data says: the sparks have to come from
      // along the bar, whatever its entry contains.
      ps->shape.shapeType = engine::ParticleSystemShapeType::Box;
      ps->shape.scale = {2, 0.1f, 1};
      warning->ps = ps;
    }
    pools.warningTube = tube;
  }

  // Spheres, icons and map events.
  if (const Look* look = FindLook("lanternExplosion")) {
    engine::GameObject* lantern = engine::GameObject::CreateTemplate("LanternExplosion");
    // Here the mesh is on the root and not on a child, so the visible sphere and the trigger added
    // below grow together with one scale.
    lantern->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(look->shape);
    engine::Material* m = engine::Material::Create("Quillrun/Explosion");
    m->SetName("LanternExplosion");
    m->SetColor("_MainColor", look->color);
    lantern->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    auto* sphere = lantern->AddComponent<LanternExplosion>();
    // The size from the data goes to the component and is not applied to the transform, which is
    // still at scale 1 in the template.
    sphere->startSize = {look->scale[0], look->scale[1], look->scale[2]};
    sphere->lifeTime = look->lifeTime;
    sphere->shakePreset = PlayerCameraShake::Preset(look->shake);
    // The blast's kill zone: a trigger as wide as the sphere; the item names its damage source.
    auto* zone = lantern->AddComponent<engine::SphereCollider>();
    zone->SetRadius(0.5f);
    zone->SetIsTrigger(true);
    lantern->AddComponent<KillEnemyTrigger>();
    hub.lanternExplosion = lantern;
  }
  if (engine::GameObject* fire = LookTemplate("campfire")) {
    auto* campfire = fire->AddComponent<Campfire>();
    if (const Burst* b = FindBurst("campfireCreate")) {
      // A child of its own for the lighting effect and its sound, which leaves the fire's look
      // untouched when it is switched.
      engine::GameObject* fx = engine::GameObject::Create("CampfireCreateFx", &fire->transform());
      AddBurst(*fx, *b);
      campfire->createFx = fx;
      // AddSound gives null without a clip, and the campfire then has no source.
      if (RandomSfx* sfx = AddSound(*fx, *b)) campfire->audioSource = sfx->s;
    }
    hub.campfire = fire;
  }
  // Shared and built by the bar's own class; it takes no values from the document.
  hub.enemyHpBar = EnemyHpBar::SharedTemplate();
  if (engine::GameObject* tornado = LookTemplate("tornado")) {
    // The funnel stands on the body's point; the body rolls a ball over the ground, never turning.
    if (engine::Transform* funnel = tornado->transform().Find("tornadoLook"))
      funnel->SetLocalPosition(engine::Vector3(0, funnel->localScale().y * 0.5f, 0));
    auto* body = tornado->AddComponent<engine::Rigidbody>();
    body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    // Moved by code and not by forces or gravity, while it can still touch other bodies.
    body->SetIsKinematic(true);
    tornado->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* wind = tornado->AddComponent<engine::AudioSource>();
    wind->clip = engine::AudioClip::Find("wind");
    wind->loop = true;
    wind->volume = 0.6f;
    if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
      wind->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
    auto* t = tornado->AddComponent<Tornado>();
    t->rb = body;
    t->audio = wind;
    hub.tornado = tornado;
  }
  if (engine::GameObject* card = LookTemplate("itemCard")) {
    card->AddComponent<ChestItem>();
    // A card that has been shown removes itself after this many seconds, so nobody has to keep
    // track of the copies.
    card->AddComponent<DestroyObject>()->time = 1.5f;
    hub.chestPickup = card;
  }
  if (engine::GameObject* icon = LookTemplate("stealIcon")) {
    icon->AddComponent<StealWeaponWui>()->icon = TransferIconPicture(*icon);
    hub.stealItemWui = icon;
  }
  if (engine::GameObject* icon = LookTemplate("giveIcon")) {
    icon->AddComponent<ReturnWeaponWui>()->icon = TransferIconPicture(*icon);
    hub.giveItemWui = icon;
  }

  // Challenge looks.
  if (engine::GameObject* sphere = LookTemplate("blindSphere")) {
    sphere->AddComponent<CameraParticles>();  // stays centred on the player
    hub.blindSphere = sphere;
  }
  if (const Look* look = FindLook("floorIsLava")) {
    // A unit footprint whose top face is the object's point; the rule scales it over the map.
    engine::GameObject* root = engine::GameObject::CreateTemplate("floorIsLava");
    auto* water = root->AddComponent<Water>();
    // The stage's own lava material is preferred, and the coloured look is a fallback for when the
    // assets have none.
    engine::Material* lavaLook = StageAssets::FindMaterial("FloorLava");
    if (!lavaLook) lavaLook = LookMaterial("floorIsLava", look->color, "Quillrun/Unlit");
    Look slab = *look;
    // The scale from the data is ignored on purpose of the unit footprint: width and depth come
    // from the scale the root gets later, and a size here would multiply with it.
    slab.scale[0] = slab.scale[1] = slab.scale[2] = 1;
    engine::GameObject* surface = Primitive(&root->transform(), "floorIsLavaLook", slab, lavaLook);
    // The slab reaches from -1 to 0, so its top is at the root's height. That holds for any scale
    // on the root: at a height scale of 4 the centre is at -2 and the top still at 0.
    surface->transform().SetLocalPosition({0, -0.5f, 0});
    water->waterUpper = surface->GetComponent<engine::MeshRenderer>();
    water->lavaMaterial = lavaLook;
    // Null when the data has no such burst; the miss is logged with the others at the end, because
    // this lookup still runs before the warnings.
    water->lavaSplashFx = EffectTemplates::BurstByName("lavaSplash");
    // Enemies that walk into the lava die, as in burning water.
    engine::GameObject* zone = engine::GameObject::Create("KillZone", &root->transform());
    // Inactive and handed to the water component, so the lava does not kill before it is switched
    // on.
    zone->SetActive(false);
    zone->transform().SetLocalPosition({0, -0.5f, 0});
    auto* zoneBox = zone->AddComponent<engine::BoxCollider>();
    zoneBox->SetIsTrigger(true);
    // The same unit box and the same shift as the visible slab, so the deadly space matches what
    // is seen at every scale.
    zoneBox->SetSize({1, 1, 1});
    zone->AddComponent<KillEnemyTrigger>();
    water->killZone = zone;
    hub.floorIsLava = root;
  }

  // Quest objects.
  hub.monkeCage = QuestTemplate("monkeCage");
  // Assigned even when null, so a quest object the data lacks also clears what the hub held
  // before.
  hub.monkeCageKey = QuestTemplate("monkeCageKey");
  hub.bushQuest = QuestTemplate("bushQuest");
  hub.banditQuest = QuestTemplate("banditQuest");
  hub.boomboxQuest = QuestTemplate("boomboxQuest");
  hub.presentQuest = QuestTemplate("presentQuest");
  hub.frogQuest1 = QuestTemplate("frogQuest1");
  hub.frogQuest2 = QuestTemplate("frogQuest2");
  hub.frogQuest3 = QuestTemplate("frogQuest3");
  hub.luckTomeQuest = QuestTemplate("luckTomeQuest");
  hub.shotgunQuest = QuestTemplate("shotgunQuest");
  hub.katanaQuest = QuestTemplate("katanaQuest");
  // Has to follow the assignments above, as it reads the hub's handles. The bush, bandit, present,
  // luck tome, shotgun and katana objects get nothing there: they stay a look with a collider.
  WireQuestObjects(hub);
  if (const Look* look = FindLook("desertGrave")) {
    EnsureTag("Interactable");
    // Cleared inside the test, so a missing look leaves the list as it was, while a count of 0
    // empties it.
    hub.desertGraves.clear();
    for (int i = 0; i < look->count; ++i) {
      // Not tested for null, since the look was found just above and QuestTemplate fails for no
      // other reason.
      engine::GameObject* grave = QuestTemplate("desertGrave");
      grave->SetName("DesertGrave" + std::to_string(i + 1));
      grave->SetTag("Interactable");
      auto* chain = grave->AddComponent<InteractableDesertGrave>();
      // The loader has matched the number of bosses to the count, so the index test is a second
      // guard; without a DataManager the graves are built with no enemy data.
      if (DataManager::Instance && static_cast<std::size_t>(i) < look->bosses.size())
        chain->enemyData = DataManager::Instance->GetEnemyData(look->bosses[static_cast<std::size_t>(i)]);
      chain->speedMultiplier = look->speedMultiplier;
      chain->sizeMultiplier = look->sizeMultiplier;
      auto* rise = grave->AddComponent<ShrineSpawnAnimation>();
      rise->offset = look->offset;
      rise->shakePreset = PlayerCameraShake::Preset(look->shake);
      hub.desertGraves.push_back(grave);
    }
  }
  // A template the stage asks for but the data lacks leaves its effect unseen, so say which.
  for (const std::string& name : Doc()->missing)
    engine::Log::Warning("effects.json has no {0}: its effect is not shown", name);
}

// A sorted copy of all names missed since the load, including those asked for through BurstByName
// after the dressing, which the log has not mentioned. With no document it is empty too, so use
// loaded() to tell the two cases apart.
std::vector<std::string> EffectTemplates::MissingNames() {
  if (!Doc()) return {};
  return {Doc()->missing.begin(), Doc()->missing.end()};
}
