// Index: [Reading] [Building] [Lookups]
#include "player/player_assets.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"
#include "player/player_animations.h"

using engine::Error;
using engine::Vector3;
using engine::json::Value;

namespace {

// The cache of what has been made from the loaded data, by name. The transparent comparator lets a
// string_view be looked up without building a string.
struct Built {
  // Starts at a value that stands for no recorded engine state, so the first call to B() fills it
  // in.
  int64_t resetCount = -1;
  std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> templates;
  std::map<std::string, engine::Handle<engine::Mesh>, std::less<>> meshes;
  std::map<std::string, engine::Handle<engine::Material>, std::less<>> materials;
  engine::Handle<engine::Material> preset, flash;
};

// The parsed data lives apart from the built objects: an engine reset clears the cache in B() but
// leaves this in place, so things can be rebuilt without reading the file again.
std::shared_ptr<const PlayerModelsData>& Loaded() {
  static std::shared_ptr<const PlayerModelsData> data;
  return data;
}

// The way to reach the cache, so that the reset check runs before any handle is used. The object
// is refilled in place, which keeps a reference taken earlier in a call valid.
Built& B() {
  static Built b;
  // An engine reset destroyed every object and asset: they are made again on request.
  if (b.resetCount != engine::Engine::resetCount()) {
    b = Built{};
    b.resetCount = engine::Engine::resetCount();
  }
  return b;
}

// ---- [Reading] ------------------------------------------------------------------------------------

struct Reader {
  // Names the input in each message, so an error tells which file it came from.
  std::string source;
  std::string error;

  bool Fail(std::string message) {
    // Keeps the first failure only, and returns false so that callers can return it directly.
    if (error.empty()) error = engine::Format("{0}: {1}", source, message);
    return false;
  }
  // A value of the wrong type is treated like a missing one and yields the fallback, without an
  // error.
  float Num(const Value* v, float fallback) { return v && v->IsNumber() ? static_cast<float>(v->AsDouble()) : fallback; }
  std::string Str(const Value* v) { return v && v->type() == Value::Type::String ? v->AsString() : std::string(); }
  bool Vec3(const Value* v, Vector3& out, std::string_view what) {
    // A missing key succeeds and leaves out untouched, so the default the caller put there stands.
    // A value with the wrong shape is an error.
    if (!v) return true;
    if (v->type() != Value::Type::Array || v->Size() != 3) return Fail(engine::Format("{0}: expected [x, y, z]", what));
    out = {static_cast<float>(v->At(0).AsDouble()), static_cast<float>(v->At(1).AsDouble()),
           static_cast<float>(v->At(2).AsDouble())};
    return true;
  }
  bool Col(const Value* v, engine::Color& out, std::string_view what) {
    if (!v) return true;
    if (v->type() != Value::Type::Array || (v->Size() != 3 && v->Size() != 4))
      return Fail(engine::Format("{0}: expected [r, g, b] or [r, g, b, a]", what));
    // Three numbers give an opaque colour: [1, 0, 0] is read as (1, 0, 0, 1).
    out = {static_cast<float>(v->At(0).AsDouble()), static_cast<float>(v->At(1).AsDouble()),
           static_cast<float>(v->At(2).AsDouble()), v->Size() == 4 ? static_cast<float>(v->At(3).AsDouble()) : 1.0f};
    return true;
  }
  // Reads one primitive of a rig, a character's extras or a hat. A null bones set turns off the
  // bone check, which hats need because they are built without the skeleton.
  bool Part(const Value& v, RigPart& p, const std::set<std::string>* bones, std::string_view what) {
    p.bone = Str(v.Find("bone"));
    if (bones && !bones->count(p.bone)) return Fail(engine::Format("{0}: unknown bone \"{1}\"", what, p.bone));
    const std::string shape = Str(v.Find("shape"));
    auto parsed = engine::ParseEnumExact<engine::PrimitiveType>(shape);
    if (!parsed) return Fail(engine::Format("{0}: unknown shape \"{1}\"", what, shape));
    p.shape = *parsed;
    p.slot = static_cast<int>(Num(v.Find("slot"), 0));
    // Zero, the default, means the part stays in each trim; BuildMesh compares other values with
    // the trim number.
    p.hiddenFrom = static_cast<int>(Num(v.Find("hiddenFrom"), 0));
    return Vec3(v.Find("pos"), p.pos, what) && Vec3(v.Find("rot"), p.rot, what) && Vec3(v.Find("scale"), p.scale, what);
  }
};

}  // namespace

// Parses and checks into a fresh object and publishes it only at the end. An error return on the
// way leaves the previously loaded models and their built objects in use.
engine::Status PlayerAssets::LoadText(std::string_view text, std::string_view source) {
  auto doc = engine::json::Parse(text, source);
  if (!doc) return doc.error();
  Reader r{std::string(source), {}};
  auto data = std::make_shared<PlayerModelsData>();
  const Value& root = *doc;

  const Value* rig = root.Find("rig");
  if (!rig) return Error{1, r.source + ": no rig"};
  std::set<std::string> boneNames;
  bool hasHead = false;
  if (const Value* bones = rig->Find("bones"))
    for (const Value& bv : bones->Items()) {
      RigBone b;
      b.name = r.Str(bv.Find("name"));
      b.parent = r.Str(bv.Find("parent"));
      if (b.name.empty()) return Error{1, r.source + ": a bone has no name"};
      // Names are the keys by which parts, scales, clips and parents refer to bones, so a repeat
      // would make those references ambiguous.
      if (!boneNames.insert(b.name).second) return Error{1, engine::Format("{0}: bone \"{1}\" is named twice", r.source, b.name)};
      // BindPoses and BuildTemplate look for a parent only among earlier bones. An entry listed
      // too soon would end up attached to the model root.
      if (!b.parent.empty() && !boneNames.count(b.parent))
        return Error{1, engine::Format("{0}: bone \"{1}\" names parent \"{2}\", which is not listed before it", r.source,
                                       b.name, b.parent)};
      if (!r.Vec3(bv.Find("pos"), b.pos, b.name)) return Error{1, r.error};
      std::string lower = b.name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Case is ignored but the whole name must match: "Head" counts, "headTop" does not.
      hasHead = hasHead || lower == "head" || lower == "neck";
      data->bones.push_back(std::move(b));
    }
  if (!hasHead) return Error{1, r.source + ": the rig has no \"head\" or \"neck\" bone for hats"};
  // The number of submeshes in each character mesh, hence the number of material slots.
  data->slotCount = static_cast<int>(r.Num(rig->Find("slots"), 3));
  if (const Value* parts = rig->Find("parts"))
    for (const Value& pv : parts->Items()) {
      RigPart p;
      // Passes the bone set, so a typo in a bone name stops the load instead of falling back to
      // the first bone in BoneIndex.
      if (!r.Part(pv, p, &boneNames, "rig part")) return Error{1, r.error};
      data->parts.push_back(p);
    }

  if (const Value* chars = root.Find("characters"))
    for (const auto& [id, cv] : chars->Members()) {
      auto character = engine::ParseEnumExact<ECharacter>(id);
      if (!character) return Error{1, engine::Format("{0}: unknown character \"{1}\"", r.source, id)};
      CharacterModelData c;
      c.character = *character;
      c.scale = r.Num(cv.Find("scale"), 1.0f);
      if (const Value* bs = cv.Find("boneScale"))
        for (const auto& [bone, v] : bs->Members()) {
          if (!boneNames.count(bone)) return Error{1, engine::Format("{0}: {1} scales unknown bone \"{2}\"", r.source, id, bone)};
          // Vec3 leaves its target alone for a missing value, so the start value has to be the
          // neutral scale.
          Vector3 s{1, 1, 1};
          if (!r.Vec3(&v, s, id)) return Error{1, r.error};
          c.boneScale[bone] = s;
        }
      if (const Value* bo = cv.Find("boneOffset"))
        for (const auto& [bone, v] : bo->Members()) {
          if (!boneNames.count(bone)) return Error{1, engine::Format("{0}: {1} moves unknown bone \"{2}\"", r.source, id, bone)};
          Vector3 o;
          if (!r.Vec3(&v, o, id)) return Error{1, r.error};
          c.boneOffset[bone] = o;
        }
      if (const Value* extras = cv.Find("extras"))
        for (const Value& pv : extras->Items()) {
          RigPart p;
          if (!r.Part(pv, p, &boneNames, id)) return Error{1, r.error};
          c.extras.push_back(p);
        }
      if (const Value* comps = cv.Find("components"))
        for (const Value& v : comps->Items()) {
          // Checked at load so that BuildTemplate can pass the names on without handling unknown
          // ones.
          if (!IsPlayerModelComponent(v.AsString()))
            return Error{1, engine::Format("{0}: {1} asks for unknown component \"{2}\"", r.source, id, v.AsString())};
          c.components.push_back(v.AsString());
        }
      data->characters[c.character] = std::move(c);
    }

  if (const Value* mats = root.Find("skinMaterials"))
    for (const auto& [name, mv] : mats->Members()) {
      SkinMaterialData m;
      if (!r.Col(mv.Find("color"), m.color, name) || !r.Col(mv.Find("emission"), m.emission, name) ||
          !r.Col(mv.Find("goochDark"), m.goochDark, name))
        return Error{1, r.error};
      // The presence of the key switches emission on, whatever its colour, so an explicit black
      // still enables the keyword.
      m.emissionOn = mv.Find("emission") != nullptr;
      m.renderFace = r.Num(mv.Find("renderFace"), 1);
      m.vertexSine = mv.Find("vertexSine") && mv.Find("vertexSine")->AsBool();
      m.vertexStutter = mv.Find("vertexStutter") && mv.Find("vertexStutter")->AsBool();
      m.vertexIntensity = r.Num(mv.Find("vertexIntensity"), 0);
      data->skinMaterials[name] = m;
    }

  if (const Value* hats = root.Find("hats"))
    for (const auto& [id, hv] : hats->Members()) {
      HatModelData h;
      h.name = id;
      if (!r.Col(hv.Find("color"), h.color, id)) return Error{1, r.error};
      if (const Value* parts = hv.Find("parts"))
        for (const Value& pv : parts->Items()) {
          RigPart p;
          // The null set skips the bone check. A hat's parts are placed relative to the hat's own
          // origin.
          if (!r.Part(pv, p, nullptr, id)) return Error{1, r.error};
          h.parts.push_back(p);
        }
      // Rejected here because the mesh built from it would be empty.
      if (h.parts.empty()) return Error{1, engine::Format("{0}: hat {1} has no parts", r.source, id)};
      data->hats[id] = std::move(h);
    }

  if (!r.Col(root.Find("flashColor"), data->flashColor, "flashColor")) return Error{1, r.error};

  if (const Value* effects = root.Find("effects"))
    for (const auto& [name, ev] : effects->Members()) {
      PlayerParticleData e;
      // Reads a [min, max] pair with the same contract as the Reader helpers: absent keeps the
      // default, malformed records an error and returns false.
      auto range = [&](const char* key, engine::Vector2& out) {
        const Value* v = ev.Find(key);
        if (!v) return true;
        if (v->type() != Value::Type::Array || v->Size() != 2 || !v->At(0).IsNumber() || !v->At(1).IsNumber())
          return r.Fail(engine::Format("effect {0}: {1}: expected [min, max]", name, key));
        out = {static_cast<float>(v->At(0).AsDouble()), static_cast<float>(v->At(1).AsDouble())};
        return true;
      };
      if (!r.Col(ev.Find("color"), e.color, name) || !range("speed", e.speed) || !range("size", e.size) ||
          !range("lifetime", e.lifetime))
        return Error{1, r.error};
      e.count = static_cast<int>(r.Num(ev.Find("count"), 10));
      e.rate = r.Num(ev.Find("rate"), 0);
      e.loop = ev.Find("loop") && ev.Find("loop")->type() == Value::Type::Bool && ev.Find("loop")->AsBool();
      e.gravity = r.Num(ev.Find("gravity"), 0);
      e.radius = r.Num(ev.Find("radius"), 0.3f);
      e.pitch = r.Num(ev.Find("pitch"), 0);
      if (const Value* shape = ev.Find("shape")) {
        auto parsed = engine::ParseEnumExact<engine::ParticleSystemShapeType>(r.Str(shape));
        if (!parsed) return Error{1, engine::Format("{0}: effect {1}: unknown shape \"{2}\"", r.source, name, r.Str(shape))};
        e.shape = *parsed;
      }
      // Counts and rates may be zero. The shortest lifetime must be above zero and the longest no
      // shorter, so [0.5, 0.5] passes and [0.5, 0.2] fails.
      if (e.count < 0 || e.rate < 0 || e.lifetime.x <= 0 || e.lifetime.y < e.lifetime.x)
        return Error{1, engine::Format("{0}: effect {1}: counts, rates and lifetimes must be positive", r.source, name)};
      data->effects.emplace(name, e);
    }

  if (const Value* controller = root.Find("controller")) {
    auto c = engine::AnimatorController::FromJson(*controller, source);
    if (!c) return c.error();
    // Curves address bones by name, so each named bone must exist in this rig. A curve with an
    // empty bone name is let through.
    for (const auto& clip : (*c)->clips)
      for (const engine::ClipCurve& curve : clip->curves)
        if (!curve.bone.empty() && !boneNames.count(curve.bone))
          return Error{1, engine::Format("{0}: clip {1} names unknown bone \"{2}\"", r.source, clip->name, curve.bone)};
    data->controller = *c;
  }

  // The new data and an empty cache go in together. Keeping the old cache would let lookups return
  // templates and meshes made from the replaced data. Materials registered through AddMaterial go
  // with it.
  Loaded() = std::move(data);
  B() = Built{};
  B().resetCount = engine::Engine::resetCount();
  return {};
}

engine::Status PlayerAssets::Load(const std::filesystem::path& contentFolder) {
  const std::filesystem::path file = contentFolder / "data" / "player_models.json";
  // Binary mode hands the parser the bytes as stored, without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{1, engine::Format("{0}: cannot be read", file.string())};
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), file.string());
}

bool PlayerAssets::loaded() { return Loaded() != nullptr; }
// The pointer belongs to the holder in Loaded(), so it must not be kept across LoadText or Unload.
const PlayerModelsData* PlayerAssets::Data() { return Loaded().get(); }
// Forgets the cache along with the data, so templates and meshes can't be found until the next
// load.
void PlayerAssets::Unload() {
  Loaded().reset();
  B() = Built{};
}

// ---- [Building] -----------------------------------------------------------------------------------

namespace {

// Bone bind positions in model space, with the character's proportions.
std::vector<engine::Matrix4x4> BindPoses(const PlayerModelsData& d, const CharacterModelData* c,
                                         std::vector<Vector3>& localPositions) {
  // One pass is enough because parents come before children in the list, which LoadText enforces:
  // world[j] is final by the time a child reads it.
  std::vector<engine::Matrix4x4> world(d.bones.size(), engine::Matrix4x4::identity);
  localPositions.assign(d.bones.size(), Vector3::zero);
  const float s = c ? c->scale : 1.0f;
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    Vector3 p = d.bones[i].pos;
    // The offset is added before the character's scale applies. A height of 1 with an offset of
    // 0.2 at scale 1.5 ends at 1.8.
    if (c)
      if (auto it = c->boneOffset.find(d.bones[i].name); it != c->boneOffset.end()) p += it->second;
    p *= s;
    localPositions[i] = p;
    // A bone without a parent stays relative to the model's origin.
    engine::Matrix4x4 parent = engine::Matrix4x4::identity;
    for (std::size_t j = 0; j < i; ++j)
      if (d.bones[j].name == d.bones[i].parent) parent = world[j];
    // Bones carry no rotation or scale at rest. A boneScale therefore affects only the geometry
    // made in BuildMesh and isn't inherited by child bones.
    world[i] = parent * engine::Matrix4x4::TRS(p, engine::Quaternion::identity, Vector3::one);
  }
  return world;
}

int BoneIndex(const PlayerModelsData& d, std::string_view name) {
  for (std::size_t i = 0; i < d.bones.size(); ++i)
    if (d.bones[i].name == name) return static_cast<int>(i);
  // The fallback is the first bone. Rig and extra parts had their bone names checked at load, so
  // they find a real match.
  return 0;
}

// Parts into one mesh, a submesh per slot; each vertex follows its part's bone.
engine::Mesh* BuildMesh(const std::string& name, const PlayerModelsData& d, const std::vector<RigPart>& parts,
                        const std::vector<engine::Matrix4x4>* boneWorld, int slots, int trim, float scale,
                        const CharacterModelData* c) {
  std::vector<Vector3> vertices, normals;
  std::vector<engine::Vector2> uvs;
  std::vector<uint16_t> boneOf;
  // There is at least one list even when slots is zero or negative, so the clamped slot below has
  // somewhere to go.
  std::vector<std::vector<int>> triangles(static_cast<std::size_t>(std::max(1, slots)));
  for (const RigPart& p : parts) {
    // A part with hiddenFrom 2 appears in trims 0 and 1 and is left out of trim 2.
    if (p.hiddenFrom != 0 && trim >= p.hiddenFrom) continue;
    // Without bone matrices, as for hats, the part stays in its own space and the index is unused.
    const int bone = boneWorld ? BoneIndex(d, p.bone) : 0;
    Vector3 size = p.scale * scale;
    if (c)
      if (auto it = c->boneScale.find(p.bone); it != c->boneScale.end()) size = Vector3::Scale(size, it->second);
    // The offset gets the same scales as the size, so a part enlarged with its bone keeps its
    // relative place instead of sinking into its neighbours.
    Vector3 offset = p.pos * scale;
    if (c)
      if (auto it = c->boneScale.find(p.bone); it != c->boneScale.end()) offset = Vector3::Scale(offset, it->second);
    engine::Matrix4x4 m = engine::Matrix4x4::TRS(offset, engine::Quaternion::Euler(p.rot), size);
    // Moves the part from bone space to model space at the rest pose, which is the space the bind
    // poses in BuildTemplate are inverted from.
    if (boneWorld) m = (*boneWorld)[static_cast<std::size_t>(bone)] * m;
    const engine::Mesh* prim = engine::Mesh::GetPrimitive(p.shape);
    // Triangle indices of a primitive start at zero, so they are shifted by what is already
    // stored: after a first part with 24 vertices, index 0 of the second becomes 24.
    const int base = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i < prim->vertices().size(); ++i) {
      vertices.push_back(m.MultiplyPoint3x4(prim->vertices()[i]));
      // Normalised again because the matrix includes the part's scale. A primitive short of
      // normals gets a plain up vector, which keeps the arrays the same length.
      normals.push_back(i < prim->normals().size() ? m.MultiplyVector(prim->normals()[i]).normalized() : Vector3::up);
      uvs.push_back(i < prim->uv(0).size() ? prim->uv(0)[i] : engine::Vector2{});
      boneOf.push_back(static_cast<uint16_t>(bone));
    }
    // With 3 slots, a slot of 5 goes into submesh 2 and a negative one into submesh 0.
    auto& tri = triangles[static_cast<std::size_t>(std::clamp(p.slot, 0, std::max(0, slots - 1)))];
    for (int idx : prim->triangles()) tri.push_back(base + idx);
  }
  engine::Mesh* mesh = engine::Mesh::Create(name);
  // 16-bit indices can't address more vertices than this. The format is chosen before any
  // triangles are stored.
  if (vertices.size() > 65535) mesh->SetIndexFormat(engine::IndexFormat::UInt32);
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetUVs(0, uvs);
  // One bone per vertex, so each part moves rigidly with its bone and joints don't blend.
  if (boneWorld) mesh->SetBoneIndices(boneOf);
  // The submeshes have to exist before the loop fills them by index. The bounds follow once, after
  // the last one.
  mesh->SetSubMeshCount(static_cast<int>(triangles.size()));
  for (std::size_t s = 0; s < triangles.size(); ++s) mesh->SetTriangles(triangles[s], static_cast<int>(s), false);
  mesh->RecalculateBounds();
  return mesh;
}

// The enum's exact name. FindMesh and FindTemplate parse it back with ParseEnumExact, so both
// directions must keep using the same spelling.
std::string CharacterId(ECharacter c) { return std::string(engine::EnumName(c)); }

// The three trims of a character, made together and kept under their names.
void BuildCharacterMeshes(const PlayerModelsData& d, const CharacterModelData& c) {
  Built& b = B();
  const std::string base = "meshes/characters/" + CharacterId(c.character);
  // The name without a suffix stands for the whole set, because the three trims are stored in one
  // go.
  if (b.meshes.count(base)) return;
  std::vector<Vector3> local;
  std::vector<engine::Matrix4x4> world = BindPoses(d, &c, local);
  std::vector<RigPart> parts = d.parts;
  // Extras join the shared parts in the same mesh, so they use the same slots and follow the same
  // trim rule.
  parts.insert(parts.end(), c.extras.begin(), c.extras.end());
  const char* suffix[3] = {"", "_low", "_lowest"};
  for (int trim = 0; trim < 3; ++trim) {
    const std::string name = base + suffix[trim];
    // Trim 0 has no suffix and is the fullest, trim 1 is "_low" and trim 2 is "_lowest".
    b.meshes[name] = BuildMesh(name, d, parts, &world, d.slotCount, trim, c.scale, &c);
  }
}

// Puts together the bone hierarchy, the skinned body, the animator and finally the character's
// extra components. The result is a template, cached by FindTemplate.
engine::GameObject* BuildTemplate(const PlayerModelsData& d, const CharacterModelData& c) {
  BuildCharacterMeshes(d, c);
  const std::string id = CharacterId(c.character);
  engine::GameObject* root = engine::GameObject::CreateTemplate(id);
  const int layer = engine::LayerMask::NameToLayer("Player");
  auto put = [layer](engine::GameObject& go) {
    // A negative layer means the name isn't defined, and the objects then keep the layer they were
    // created with.
    if (layer >= 0) go.SetLayer(layer);
  };
  put(*root);
  std::vector<Vector3> local;
  // Computed from the same data as the meshes. The bind poses must match the matrices the vertices
  // were placed with, or the body would be distorted at rest.
  std::vector<engine::Matrix4x4> world = BindPoses(d, &c, local);
  std::vector<engine::Transform*> bones;
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    // Stays the model root unless an earlier bone is the named parent.
    engine::Transform* parent = &root->transform();
    for (std::size_t j = 0; j < i; ++j)
      if (d.bones[j].name == d.bones[i].parent) parent = bones[j];
    engine::GameObject* bone = engine::GameObject::Create(d.bones[i].name, parent);
    put(*bone);
    bone->transform().SetLocalPosition(local[i]);
    bones.push_back(&bone->transform());
  }
  engine::GameObject* body = engine::GameObject::Create("Body", &root->transform());
  put(*body);
  auto* smr = body->AddComponent<engine::SkinnedMeshRenderer>();
  smr->sharedMesh = PlayerAssets::FindMesh("meshes/characters/" + id);
  // The order must follow d.bones, since the indices stored in the mesh are positions in that
  // list.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    smr->bones.emplace_back(bones[i]);
    // The inverse cancels the bone's rest matrix, so an unanimated skeleton shows the vertices
    // where BuildMesh put them.
    smr->bindposes.push_back(world[i].inverse());
  }
  if (!bones.empty()) smr->rootBone = bones.front();
  // Added before the components because AddPlayerModelComponent fetches the Animator from the
  // root.
  auto* animator = root->AddComponent<engine::Animator>();
  if (d.controller) animator->SetController(d.controller);
  // Comes last, when the skeleton is complete: some components search it for hand or foot bones.
  for (const std::string& comp : c.components) AddPlayerModelComponent(comp, *root);
  return root;
}

}  // namespace

// ---- [Lookups] ------------------------------------------------------------------------------------

engine::GameObject* PlayerAssets::FindTemplate(std::string_view name) {
  const PlayerModelsData* d = Data();
  if (!d) return nullptr;
  Built& b = B();
  // The handle is tested as well as the key, so an entry whose object has been destroyed is built
  // again.
  if (auto it = b.templates.find(name); it != b.templates.end() && it->second) return it->second.get();
  constexpr std::string_view prefix = "characters/";
  if (name.substr(0, prefix.size()) != prefix) return nullptr;
  auto character = engine::ParseEnumExact<ECharacter>(name.substr(prefix.size()));
  if (!character) return nullptr;
  auto it = d->characters.find(*character);
  if (it == d->characters.end()) return nullptr;
  engine::GameObject* t = BuildTemplate(*d, it->second);
  b.templates[std::string(name)] = t;
  return t;
}

engine::Mesh* PlayerAssets::FindMesh(std::string_view name) {
  const PlayerModelsData* d = Data();
  if (!d) return nullptr;
  Built& b = B();
  if (auto it = b.meshes.find(name); it != b.meshes.end() && it->second) return it->second.get();
  constexpr std::string_view chars = "meshes/characters/";
  constexpr std::string_view hats = "meshes/hats/";
  if (name.substr(0, chars.size()) == chars) {
    std::string_view id = name.substr(chars.size());
    // The suffix is removed only to learn which character is meant. The full name is still used
    // for the final lookup, so "meshes/characters/Fox_low" builds the Fox set and returns its
    // second trim.
    for (std::string_view suffix : {"_lowest", "_low"})
      if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix) {
        id = id.substr(0, id.size() - suffix.size());
        break;
      }
    auto character = engine::ParseEnumExact<ECharacter>(id);
    if (!character) return nullptr;
    auto it = d->characters.find(*character);
    if (it == d->characters.end()) return nullptr;
    BuildCharacterMeshes(*d, it->second);
    auto found = b.meshes.find(name);
    // Can still be null for a name that parsed to a character but isn't one of the stored keys.
    return found != b.meshes.end() ? found->second.get() : nullptr;
  }
  if (name.substr(0, hats.size()) == hats) {
    auto it = d->hats.find(std::string(name.substr(hats.size())));
    if (it == d->hats.end()) return nullptr;
    // Hats have no skeleton and one material: no bone indices, a single submesh that takes each
    // slot, unit scale and the fullest trim.
    engine::Mesh* m = BuildMesh(std::string(name), *d, it->second.parts, nullptr, 1, 0, 1.0f, nullptr);
    b.meshes[std::string(name)] = m;
    return m;
  }
  return nullptr;
}

engine::Material* PlayerAssets::FindMaterial(std::string_view name) {
  // The cache is tried before the data, so materials registered through AddMaterial are found even
  // when no models are loaded.
  Built& b = B();
  if (auto it = b.materials.find(name); it != b.materials.end() && it->second) return it->second.get();
  const PlayerModelsData* d = Data();
  if (!d) return nullptr;
  engine::Material* m = nullptr;
  constexpr std::string_view hats = "materials/hats/";
  // Skin materials match by their full name and win over the hat prefix.
  if (auto it = d->skinMaterials.find(std::string(name)); it != d->skinMaterials.end()) {
    const SkinMaterialData& s = it->second;
    m = engine::Material::Create("Quillrun/Player");
    m->SetName(std::string(name));
    m->SetColor("_Color", s.color);
    m->SetColor("_EmissionColor", s.emission);
    // The colour is set either way, but the keyword goes on only when the data gave an emission
    // entry.
    if (s.emissionOn) m->EnableKeyword("_MK_EMISSION");
    m->SetFloat("_RenderFace", s.renderFace);
    m->SetFloat("_VertexAnimationIntensity", s.vertexIntensity);
    m->SetVector("_VertexAnimationFrequency", s.vertexFrequency);
    if (s.vertexSine) m->EnableKeyword("_MK_VERTEX_ANIMATION_SINE");
    if (s.vertexStutter) m->EnableKeyword("_MK_VERTEX_ANIMATION_STUTTER");
    m->SetColor("_GoochDarkColor", s.goochDark);
    m->SetFloat("_IndirectFade", 1);
  } else if (name.substr(0, hats.size()) == hats) {
    auto hat = d->hats.find(std::string(name.substr(hats.size())));
    if (hat == d->hats.end()) return nullptr;
    m = engine::Material::Create("Quillrun/Standard");
    m->SetName(std::string(name));
    m->SetColor("_Color", hat->second.color);
  }
  // Misses aren't cached, so a name registered later can still be found.
  if (m) b.materials[std::string(name)] = m;
  return m;
}

// Replaces an entry of the same name and takes precedence over the loaded data. The registration
// is lost on a load, an unload or an engine reset and must then be made again.
void PlayerAssets::AddMaterial(std::string name, engine::Material* material) { B().materials[std::move(name)] = material; }

// Adds a stopped particle system set up from the named effect, or returns null when the data or
// the name is missing. The caller has to start it. The component may sit on a child of go, so use
// the returned pointer rather than searching go.
engine::ParticleSystem* PlayerAssets::AddParticles(engine::GameObject& go, std::string_view effect) {
  const PlayerModelsData* d = Data();
  if (!d) return nullptr;
  auto it = d->effects.find(effect);
  if (it == d->effects.end()) return nullptr;
  const PlayerParticleData& e = it->second;
  engine::GameObject* emitter = &go;
  // A tilted effect gets its own child emitter, so the rotation doesn't turn go and whatever else
  // hangs on it.
  if (e.pitch != 0) {
    emitter = engine::GameObject::Create(go.name() + "Emitter", &go.transform());
    emitter->SetLayer(go.layer());
    emitter->transform().SetLocalRotation(engine::Quaternion::Euler(e.pitch, 0, 0));
  }
  auto* ps = emitter->AddComponent<engine::ParticleSystem>();
  ps->main.loop = e.loop;
  ps->main.duration = e.loop ? 5.0f : 1.0f;
  ps->main.playOnAwake = false;
  ps->main.startColor = e.color;
  ps->main.startSpeed = engine::ParticleRange(e.speed.x, e.speed.y);
  ps->main.startSize = engine::ParticleRange(e.size.x, e.size.y);
  ps->main.startLifetime = engine::ParticleRange(e.lifetime.x, e.lifetime.y);
  ps->main.gravityModifier = e.gravity;
  // Particles stay where they were emitted when the emitter moves on.
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->main.scalingMode = engine::ParticleSystemScalingMode::Hierarchy;
  ps->shape.shapeType = e.shape;
  ps->shape.radius = e.radius;
  ps->emission.rateOverTime = e.rate;
  // The burst comes at time zero and adds to any steady rate. A count of 0 leaves only the rate.
  if (e.count > 0) ps->emission.SetBursts({{0.0f, e.count}});
  ps->colorOverLifetime.enabled = true;
  // Fades each particle out to zero alpha by the end of its life, so it doesn't vanish abruptly.
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  // Clears anything already emitted, so the system waits empty for its first Play.
  ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  return ps;
}

// Returns one shared material, made on first use and again after the cache is cleared. Changes
// made to it reach everyone who holds it. It needs no loaded data.
engine::Material* PlayerAssets::MaterialPreset() {
  Built& b = B();
  if (!b.preset) {
    engine::Material* m = engine::Material::Create("Quillrun/Player");
    m->SetName("PlayerMaterialPreset");
    m->SetFloat("_RenderFace", 2);
    m->SetFloat("_AlphaClipping", 0);
    m->SetFloat("_AlphaCutoff", 0.5f);
    m->SetFloat("_Outline", 1);
    b.preset = m;
  }
  return b.preset.get();
}

engine::Material* PlayerAssets::FlashMaterial() {
  Built& b = B();
  if (!b.flash) {
    engine::Material* m = engine::Material::Create("Quillrun/Unlit");
    m->SetName("PlayerDamageFlash");
    const PlayerModelsData* d = Data();
    // The colour is read only when the material is made. A later load clears the cache, so the
    // next call picks up the new colour; without data the flash is white.
    m->SetColor("_Color", d ? d->flashColor : engine::Color::white);
    b.flash = m;
  }
  return b.flash.get();
}
