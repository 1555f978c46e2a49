/*
 * Builds the 3D scene behind the main menu from a JSON file, with built-in values wherever the
 * file gives none. BuildMenuScenery parses the document, then goes through terrain, camera, sets
 * and walkers in turn; Builder turns JSON pieces into primitives, and Reader checks values and
 * keeps the first fault. Both are shared by the whole build, so equal colours reuse one material
 * and one error covers all sections. A fault does not undo what stands: the remaining sections are
 * still built, and the error is returned at the end. Objects that need wiring are kept inactive
 * until their fields are filled.
 */
#include "run/boot/menu_scenery_scene.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "core/data/data_manager.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/json/json.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"
#include "fx/world_animation.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/menu_camera.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/menu_visuals.h"
#include "world/grass_chunk_manager.h"
#include "world/stage_assets.h"
#include "world/stage_objects.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using engine::json::Value;

// These three are the fallback look; the ground colour also paints the terrain when the file gives
// it no valid colour.
constexpr Color kSkyTop{0.30f, 0.50f, 0.86f, 1};
constexpr Color kSkyHorizon{0.78f, 0.84f, 0.92f, 1};
constexpr Color kGround{0.33f, 0.52f, 0.30f, 1};

// Reads the file's pieces; the first fault names its place and stops the build.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}
  // Empty means no fault so far. BuildMenuScenery also writes it directly when the file cannot be
  // read or parsed, since that message already names the path.
  std::string error;

  // Keeps the first fault, because later ones often follow from it. It returns false in every
  // case, so a check can report and leave in one statement: return Fail(...).
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = engine::Format("{0}: {1}: {2}", source_, where, what);
    return false;
  }
  // Writes out only when all three numbers are there; a missing or malformed value leaves it as it
  // was, so callers load their default into out first. A missing optional key counts as success,
  // but an optional key with the wrong shape is still a fault.
  bool Vec(const Value& v, const char* key, const std::string& where, Vector3& out, bool required) {
    const Value* f = v.Find(key);
    if (!f) return required ? Fail(where, engine::Format("\"{0}\" is missing", key)) : true;
    if (f->type() != Value::Type::Array || f->Size() != 3 || !f->At(0).IsNumber() || !f->At(1).IsNumber() ||
        !f->At(2).IsNumber())
      return Fail(where, engine::Format("\"{0}\" is not three numbers", key));
    out = {static_cast<float>(f->At(0).AsDouble()), static_cast<float>(f->At(1).AsDouble()),
           static_cast<float>(f->At(2).AsDouble())};
    return true;
  }
  // Unlike the vectors, a colour has no optional form: wherever a terrain or a piece is read,
  // "color" must be there. On a fault out keeps the caller's colour.
  bool Paint(const Value& v, const std::string& where, Color& out) {
    const Value* f = v.Find("color");
    if (!f || f->type() != Value::Type::String) return Fail(where, "\"color\" is missing");
    std::optional<Color> c = engine::ParseHtmlColor(f->AsString());
    if (!c) return Fail(where, engine::Format("\"{0}\" is no colour", f->AsString()));
    out = *c;
    return true;
  }

 private:
  std::string source_;
};

// Turns JSON pieces into game objects under a given parent. Its methods return false at the first
// fault, already reported through the reader, and leave the objects made up to then in the scene.
class Builder {
 public:
  Builder(Reader& reader) : r_(reader) {}

  // Hands out one material per colour, keyed by the colour's four components as text. Pieces of
  // the same colour therefore share a material, and changing it for one piece recolours them all.
  engine::Material* MaterialOf(Color c) {
    const std::string key = engine::Format("{0},{1},{2},{3}", c.r, c.g, c.b, c.a);
    if (auto it = materials_.find(key); it != materials_.end()) return it->second;
    engine::Material* m = engine::Material::Create("Quillrun/Standard");
    m->SetName("MenuScenery");
    m->SetColor(c);
    materials_[key] = m;
    return m;
  }

  // A piece's optional motion: "breathe" (its scale swings by this share), "spin" (degrees a
  // second about its up axis, on engine time, so it turns on behind the menus' pauses), "float"
  // (metres it bobs, twice a turn, turning slowly) or "hover" (metres it bobs once in about six
  // seconds, turning slowly). All run on engine time.
  bool Motion(const Value& v, GameObject& go, const std::string& where) {
    // No "motion" at all is fine and leaves the piece still.
    const Value* m = v.Find("motion");
    if (!m) return true;
    if (m->type() != Value::Type::Object) return r_.Fail(where, "\"motion\" is not an object");
    // Each key adds its own component, so one piece can combine motions, such as "breathe" with
    // "spin". Keys are checked as they are reached, so those before an unknown one have already
    // taken effect.
    for (const auto& [key, amount] : m->Members()) {
      if (!amount.IsNumber()) return r_.Fail(where, engine::Format("\"motion.{0}\" is not a number", key));
      const float a = static_cast<float>(amount.AsDouble());
      if (key == "breathe") {
        go.AddComponent<ObjectAnimation>()->scale = a;
      } else if (key == "spin") {
        auto* spin = go.AddComponent<RotateObject>();
        spin->useMeTime = false;
        spin->speed = a;
      } else if (key == "float") {
        auto* bob = go.AddComponent<FloatingObject2>();
        bob->heightOffset = a;
        bob->moveSpeed = 2;
      } else if (key == "hover") {
        auto* bob = go.AddComponent<FloatingObject>();
        bob->useMeTime = false;
        bob->heightOffset = a;
      } else {
        return r_.Fail(where, engine::Format("\"motion.{0}\" is no motion", key));
      }
    }
    return true;
  }

  // One piece: a primitive with position, turn, size and colour, repeated `repeat.count` times
  // `repeat.step` apart.
  bool Part(const Value& v, engine::Transform& parent, const std::string& where) {
    if (v.type() != Value::Type::Object) return r_.Fail(where, "a piece is an object");
    const Value* shape = v.Find("shape");
    std::optional<engine::PrimitiveType> type;
    if (shape && shape->type() == Value::Type::String)
      type = engine::ParseEnumExact<engine::PrimitiveType>(shape->AsString());
    // A missing shape, one that is not a string and an unknown name all end here, before shape is
    // dereferenced for the name further down.
    if (!type) return r_.Fail(where, "\"shape\" is no primitive");
    Vector3 pos, rot, scale = Vector3::one, step;
    Color color;
    // All values are read before the first object is created, so a fault here leaves no half-made
    // piece behind.
    if (!r_.Vec(v, "pos", where, pos, true) || !r_.Vec(v, "rot", where, rot, false) ||
        !r_.Vec(v, "scale", where, scale, false) || !r_.Paint(v, where, color))
      return false;
    int count = 1;
    if (const Value* repeat = v.Find("repeat")) {
      const Value* n = repeat->Find("count");
      // The upper limit keeps a typing error in the file from flooding the scene with objects;
      // zero is refused because a piece stands at least once.
      if (!n || !n->IsNumber() || n->AsInt() < 1 || n->AsInt() > 200)
        return r_.Fail(where, "\"repeat.count\" is not 1..200");
      count = static_cast<int>(n->AsInt());
      if (!r_.Vec(*repeat, "step", where, step, true)) return false;
    }
    // Without a name of its own the piece is called after its shape. All copies of a repeated
    // piece carry the same name.
    const std::string name = v.Find("name") && v.Find("name")->type() == Value::Type::String
                                 ? v.Find("name")->AsString()
                                 : shape->AsString();
    for (int i = 0; i < count; ++i) {
      GameObject* go = GameObject::Create(name, &parent);
      go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(*type);
      go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(MaterialOf(color));
      // The first copy stands at pos itself and the step counts from there: pos x 2 with step x 3
      // and count 3 gives 2, 5 and 8. Rotation and scale are the same for each copy.
      go->transform().SetLocalPosition(pos + step * static_cast<float>(i));
      go->transform().SetLocalRotation(engine::Quaternion::Euler(rot.x, rot.y, rot.z));
      go->transform().SetLocalScale(scale);
      // Runs per copy, since each object needs motion components of its own.
      if (!Motion(v, *go, where)) return false;
    }
    return true;
  }

  // Builds a list in order and stops at its first faulty piece; the pieces before it stay. The
  // index goes into the place name, so the third piece of the dungeon set is reported as
  // sets.dungeon[2]. A missing list is a fault, an empty one is not.
  bool Parts(const Value* list, engine::Transform& parent, const std::string& where) {
    if (!list || list->type() != Value::Type::Array) return r_.Fail(where, "the pieces are missing");
    for (std::size_t i = 0; i < list->Size(); ++i)
      if (!Part(list->At(i), parent, engine::Format("{0}[{1}]", where, i))) return false;
    return true;
  }

 private:
  // Held by reference: the reader must outlive the builder.
  Reader& r_;
  std::map<std::string, engine::Material*> materials_;
};

// Runs before the file is opened, so a missing or broken file still leaves a complete sky and
// ambient light.
void PlainSky() {
  engine::RenderSettings::fog = false;
  engine::RenderSettings::skyTopColor = kSkyTop;
  engine::RenderSettings::skyHorizonColor = kSkyHorizon;
  engine::RenderSettings::skyGroundColor = kGround;
  engine::RenderSettings::ambientLight = Color(0.5f, 0.5f, 0.55f, 1);
}

// Creates a camera pose as a plain transform. The pos and rot passed in are the defaults: they
// stay when the file has no such pose, and each also stays on its own when its value is faulty, so
// the menu always gets a usable view.
engine::Transform* Pose(GameObject& poses, const char* name, const Value* pose, Reader& reader, Vector3 pos,
                        Vector3 rot) {
  if (pose) {
    reader.Vec(*pose, "pos", std::string("camera.") + name, pos, true);
    reader.Vec(*pose, "rot", std::string("camera.") + name, rot, true);
  }
  GameObject* go = GameObject::Create(name, &poses.transform());
  go->transform().SetPositionAndRotation(pos, engine::Quaternion::Euler(rot.x, rot.y, rot.z));
  return &go->transform();
}

// The walking figure: bones under one root, primitives on the bones, an animator whose controller
// comes from the file and walks in "Walking_Menu".
GameObject* Figure(const Value& walk, Builder& build, Reader& reader, engine::Transform& parent) {
  // Returns null only when there is no figure at all. Later faults return the root with what was
  // built up to there.
  const Value* figure = walk.Find("figure");
  if (!figure) {
    reader.Fail("walk", "\"figure\" is missing");
    return nullptr;
  }
  GameObject* root = GameObject::Create("MenuEnt", &parent);
  // The empty name stands for the root, so a bone without a parent and a part without a bone both
  // attach to it.
  std::map<std::string, engine::Transform*> bones{{"", &root->transform()}};
  if (const Value* list = figure->Find("bones"); list && list->type() == Value::Type::Array)
    for (std::size_t i = 0; i < list->Size(); ++i) {
      const Value& b = list->At(i);
      const std::string where = engine::Format("walk.figure.bones[{0}]", i);
      const Value* name = b.Find("name");
      const Value* parentName = b.Find("parent");
      if (!name || name->type() != Value::Type::String) {
        reader.Fail(where, "\"name\" is missing");
        return root;
      }
      auto up =
          bones.find(parentName && parentName->type() == Value::Type::String ? parentName->AsString() : "");
      // Bones are looked up among those already created, so the file must list a parent before its
      // children.
      if (up == bones.end()) {
        reader.Fail(where, "its parent comes later or not at all");
        return root;
      }
      Vector3 pos;
      if (!reader.Vec(b, "pos", where, pos, true)) return root;
      GameObject* bone = GameObject::Create(name->AsString(), up->second);
      bone->transform().SetLocalPosition(pos);
      // A repeated name replaces the earlier entry: later bones and parts attach to the newer
      // bone, while the older one stays in the scene.
      bones[name->AsString()] = &bone->transform();
    }
  if (const Value* parts = figure->Find("parts"); parts && parts->type() == Value::Type::Array)
    for (std::size_t i = 0; i < parts->Size(); ++i) {
      const Value& p = parts->At(i);
      const Value* bone = p.Find("bone");
      auto on = bones.find(bone && bone->type() == Value::Type::String ? bone->AsString() : "");
      const std::string where = engine::Format("walk.figure.parts[{0}]", i);
      if (on == bones.end()) {
        reader.Fail(where, "\"bone\" names no bone");
        return root;
      }
      // Parts use the same reader as the background pieces, so their position is relative to the
      // bone and they follow it when it is animated.
      if (!build.Part(p, *on->second, where)) return root;
    }
  // A figure without a controller is accepted: it gets no animator and reports no fault.
  if (const Value* controller = walk.Find("controller")) {
    auto parsed = engine::AnimatorController::FromJson(*controller, "menu_scenery.json: walk.controller");
    if (!parsed) {
      reader.Fail("walk.controller", parsed.message());
      return root;
    }
    // A controller without this state is reported but still set below, so the figure keeps its
    // animator.
    if ((*parsed)->layers.front().FindState("Walking_Menu") < 0)
      reader.Fail("walk.controller", "no \"Walking_Menu\" state");
    root->AddComponent<engine::Animator>()->SetController(*parsed);
  }
  return root;
}

}  // namespace

// The scene is filled whatever the file holds; a returned error tells that some of it is default
// or cut short, not that nothing was built.
engine::Status BuildMenuScenery(MainMenu& menu, const std::string& contentDir) {
  PlainSky();
  const std::string path = contentDir + "/data/menu_scenery.json";
  Reader reader(path);
  Builder build(reader);
  Value doc;
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    auto parsed = in ? engine::json::Parse(text.str(), path)
                     : engine::Result<Value>(engine::Error{1, path + ": cannot be read"});
    if (parsed)
      doc = std::move(*parsed);
    else
      reader.error = parsed.message();
  }
  // Taken once, before any section is read. Testing reader.error later instead would let one bad
  // terrain colour switch off the camera, the sets and the walkers too.
  const bool hasFile = reader.error.empty();

  GameObject* sun = GameObject::Create("MenuSun");
  sun->transform().SetRotation(engine::Quaternion::Euler(45, -35, 0));
  engine::Light* light = sun->AddComponent<engine::Light>();
  light->intensity = 0.95f;
  engine::RenderSettings::sun = light;

  // The ground: the terrain the stage's material dresses.
  GameObject* ground = GameObject::Create("MenuTerrain");
  ground->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  Vector3 groundSize{400, 1, 400};
  Color groundColor = kGround;
  if (const Value* terrain = hasFile ? doc.Find("terrain") : nullptr) {
    reader.Vec(*terrain, "size", "terrain", groundSize, false);
    reader.Paint(*terrain, "terrain", groundColor);
  }
  engine::MeshRenderer* terrainRenderer = ground->AddComponent<engine::MeshRenderer>();
  terrainRenderer->SetSharedMaterial(build.MaterialOf(groundColor));
  ground->transform().SetLocalScale(groundSize);
  // The cube is centred on its position, so lowering it by half its height puts the top face at y
  // = 0: a height of 1 gives -0.5. Pieces and walkers can then be placed with y as height above
  // the ground, whatever size the file sets.
  ground->transform().SetPosition({0, -groundSize.y / 2, 0});

  // Two poses: the main view looks over the field, the character view closer and to the side.
  const Value* camera = hasFile ? doc.Find("camera") : nullptr;
  GameObject* poses = GameObject::Create("MenuCameraPoses");
  engine::Transform* mainPose =
      Pose(*poses, "MainView", camera ? camera->Find("main") : nullptr, reader, {0, 6, -18}, {12, 0, 0});
  engine::Transform* characterPose =
      Pose(*poses, "CharacterView", camera ? camera->Find("character") : nullptr, reader, {4, 2.5f, -7},
           {8, -20, 0});
  GameObject* rig = GameObject::Create("MenuCamera");
  rig->SetTag("MainCamera");
  // The rig starts in the main pose, so the first frame already shows it without a move.
  rig->transform().SetPositionAndRotation(mainPose->position(), mainPose->rotation());
  engine::Camera* cam = rig->AddComponent<engine::Camera>();
  MenuCamera* menuCamera = rig->AddComponent<MenuCamera>();
  menuCamera->camera = cam;
  menuCamera->defaultTransform = mainPose;
  menuCamera->characterSelectionTransform = characterPose;
  menu.menuCamera = menuCamera;
  // The view sways slowly for as long as the menu is open (in both poses).
  auto* sway = rig->AddComponent<CameraMovement>();
  sway->shaker = rig->AddComponent<engine::CameraShaker>();
  if (const engine::CameraShakePreset* preset = engine::CameraShakePreset::Find("menu_sway"))
    sway->preset = *preset;

  // The map's dressing: configured before it wakes, so its start sees every piece.
  GameObject* visualsObject = GameObject::Create("MenuVisuals");
  visualsObject->SetActive(false);
  MenuVisuals* visuals = visualsObject->AddComponent<MenuVisuals>();
  visuals->terrain = terrainRenderer;
  visuals->camera = &rig->transform();
  visuals->sunLight = light;
  GameObject* grass = GameObject::Create("MenuGrass", &visualsObject->transform());
  // The grass has its own switch: it stays off when its parent is activated at the end.
  grass->SetActive(false);
  auto* menuGrass = grass->AddComponent<GrassChunkManager>();
  menuGrass->testWithoutPlayer = true;  // it stays on the field the menu camera looks over
  menuGrass->grassMesh = StageAssets::GrassQuads();
  visuals->grassRenderer = menuGrass;
  engine::AudioSource* ambience = visualsObject->AddComponent<engine::AudioSource>();
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    ambience->outputAudioMixerGroup = mixer->FindGroup("Ambience");
  ambience->loop = true;
  visuals->ambience = ambience;
  visuals->dungeonAmbience = "crypt_ambience";  // the crypt's own loop among the content's clips
  visualsObject->AddComponent<MenuFogColor>();
  if (DataManager* data = DataManager::Instance) {
    std::shared_ptr<MapData> forest = data->GetMap(EMap::Forest);
    // Without a forest map the first map stands in; with no maps at all the defaults stay unset.
    if (!forest && !data->maps.empty()) forest = data->maps.front();
    visuals->defaultMapVisuals = forest;
    if (forest && forest->stages && !forest->stages->empty())
      visuals->defaultStageVisuals = (*forest->stages)[0];
  }
  const Value* sets = hasFile ? doc.Find("sets") : nullptr;
  // Each name serves as the object's name and as its key under "sets". The object is made and
  // stored even without a file, so the four slots always point to something, if only an empty set.
  // All start hidden, and a fault in one set does not stop the next from being read.
  for (auto [name, slot] :
       {std::pair{"forestBg", &visuals->forestBg}, std::pair{"desertBg", &visuals->desertBg},
        std::pair{"dungeon", &visuals->dungeon}, std::pair{"general", &visuals->general}}) {
    GameObject* set = GameObject::Create(name, &visualsObject->transform());
    set->SetActive(false);
    *slot = set;
    if (sets) build.Parts(sets->Find(name), set->transform(), std::string("sets.") + name);
  }

  // The walkers cross the view between the two ends.
  if (const Value* walk = hasFile ? doc.Find("walk") : nullptr) {
    GameObject* walkers = GameObject::Create("MenuEnts");
    // Kept inactive until both ends and the figure are in place, so MenuEnts does not start with
    // empty fields.
    walkers->SetActive(false);
    MenuEnts* ents = walkers->AddComponent<MenuEnts>();
    Vector3 left{-30, 0, 8}, right{30, 0, 8};
    // Both ends are required in the file, yet a fault here still leaves the default ends, 30 to
    // either side at z = 8.
    reader.Vec(*walk, "left", "walk", left, true);
    reader.Vec(*walk, "right", "walk", right, true);
    GameObject* leftEnd = GameObject::Create("LeftPos", &walkers->transform());
    leftEnd->transform().SetPosition(left);
    GameObject* rightEnd = GameObject::Create("RightPos", &walkers->transform());
    rightEnd->transform().SetPosition(right);
    ents->leftPos = &leftEnd->transform();
    ents->rightPos = &rightEnd->transform();
    ents->entPrefab = Figure(*walk, build, reader, walkers->transform());
    walkers->SetActive(true);
  }
  visualsObject->SetActive(true);
  // The dressing is already awake at this point: a fault is reported, but the menu remains usable.
  if (!reader.error.empty()) return engine::Error{1, reader.error};
  return {};
}
