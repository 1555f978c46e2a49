#pragma once
// The player model's assets, built from content/data/player_models.json: one rig of bones, each
// character a template over it (proportions, colours, extra parts, the components its model
// carries), its three body trims (`meshDefault`, `meshLow`, `meshLowest`: a hat asking a lower trim
// hides what the hat covers), the skins' materials (one per material slot), the hats' meshes and
// materials, the player material preset, the flash material and the body's animation controller.
//
// The data is read and checked once (Load); the engine objects are made on first request and again
// after an engine reset, which destroys them.
//
// Index: [Data] [Lookups]
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums/character.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

namespace engine::json {
class Value;
}

// ---- [Data] ---------------------------------------------------------------------------------------

struct RigBone {
  std::string name;
  std::string parent;  // "" for the rig's root
  engine::Vector3 pos;
};

// One primitive of a body or a hat, posed in its bone's space at bind time.
struct RigPart {
  std::string bone;
  engine::PrimitiveType shape = engine::PrimitiveType::Cube;
  engine::Vector3 pos, rot, scale{1, 1, 1};
  int slot = 0;  // the material slot (submesh)
  // The first trim that leaves the part out (what a hat covers): 0 none, 1 meshLow and meshLowest,
  // 2 meshLowest only.
  int hiddenFrom = 0;
};

struct SkinMaterialData {
  engine::Color color = engine::Color::white;
  engine::Color emission{0, 0, 0, 1};
  bool emissionOn = false;
  float renderFace = 1;
  bool vertexSine = false, vertexStutter = false;
  float vertexIntensity = 0;
  engine::Vector4 vertexFrequency{2.5f, 2.5f, 2.5f, 0};
  engine::Color goochDark{0.5019608f, 0.5019608f, 0.5019608f, 1};
};

struct CharacterModelData {
  ECharacter character = ECharacter::Fox;
  float scale = 1;
  std::map<std::string, engine::Vector3> boneScale;  // proportions
  std::map<std::string, engine::Vector3> boneOffset;
  std::vector<RigPart> extras;
  std::vector<std::string> components;  // "FlipAnimationFox", "SkatingAnimations", ...
};

struct HatModelData {
  std::string name;
  std::vector<RigPart> parts;
  engine::Color color = engine::Color::white;
};

// A particle effect of the player's feedback (dash, dust, shield, grind sparks, ready markers).
struct PlayerParticleData {
  engine::Color color = engine::Color::white;
  int count = 10;    // particles at each play
  float rate = 0;    // and per second while playing
  bool loop = false;
  engine::Vector2 speed{1, 2}, size{0.2f, 0.3f}, lifetime{0.3f, 0.5f};
  float gravity = 0;
  engine::ParticleSystemShapeType shape = engine::ParticleSystemShapeType::Sphere;
  float radius = 0.3f;
  float pitch = 0;  // the emitter's tilt about x in degrees (-90: emits straight up)
};

struct PlayerModelsData {
  std::vector<RigBone> bones;
  std::vector<RigPart> parts;
  int slotCount = 3;
  std::map<ECharacter, CharacterModelData> characters;
  std::map<std::string, SkinMaterialData> skinMaterials;  // by material name
  std::map<std::string, HatModelData> hats;               // by hat id
  std::shared_ptr<const engine::AnimatorController> controller;
  engine::Color flashColor = engine::Color::white;
  std::map<std::string, PlayerParticleData, std::less<>> effects;  // by name
};

class PlayerAssets {
 public:
  // Reads `contentFolder`/data/player_models.json. Replaces what was loaded only when it is valid.
  static engine::Status Load(const std::filesystem::path& contentFolder);
  // The loader's rules on a document: a rig without a "head" or "neck" bone, duplicate bone names,
  // a part or a clip naming an unknown bone, or a controller that does not read are errors.
  static engine::Status LoadText(std::string_view text, std::string_view source = "player_models.json");
  static bool loaded();
  static const PlayerModelsData* Data();
  static void Unload();

  // ---- [Lookups] -------------------------------------------------------------------------------
  // "characters/<id>": the character's model template (inactive template tree); none when the
  // character has no model data.
  static engine::GameObject* FindTemplate(std::string_view name);
  // "meshes/characters/<id>", "..._low", "..._lowest" and "meshes/hats/<id>".
  static engine::Mesh* FindMesh(std::string_view name);
  // Skin materials by their names, and "materials/hats/<id>".
  static engine::Material* FindMaterial(std::string_view name);
  // A material made outside the data (a content package's, a tool's) found under `name` from now on,
  // until an engine reset.
  static void AddMaterial(std::string name, engine::Material* material);
  // The effect of that name as a particle system on `go` (stopped, not playing on awake; the
  // emitter tilted on a child when it has a pitch); none without the data or the effect.
  static engine::ParticleSystem* AddParticles(engine::GameObject& go, std::string_view effect);
  static engine::Material* MaterialPreset();
  static engine::Material* FlashMaterial();
};
