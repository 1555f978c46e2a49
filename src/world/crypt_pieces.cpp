/*
 * Turns crypt piece data into inactive template objects and hands them to the generator. Build
 * clears the old templates, looks the new pieces up by name and calls BuildPiece, which merges a
 * piece's boxes into one mesh, adds the start and end frames and then the features. Positions in
 * the data are local to the piece. Feature objects hang below the visual child and so follow it
 * when it is mirrored, while the frames stay with the root.
 */
#include "world/crypt_pieces.h"

#include <map>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "world/crypt_features.h"
#include "world/rsg_controller.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"
#include "world/world_volumes.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Scales the cube primitive to the box's size, turns it by the Euler angles, then moves it to the
// centre, in the piece's local space.
engine::Matrix4x4 BoxMatrix(const CryptBox& b) {
  return engine::Matrix4x4::TRS(b.center, Quaternion::Euler(b.rotation), b.size);
}

// The boxes as one mesh, a sub-mesh per material in first-use order.
engine::Mesh* BoxMesh(const std::vector<CryptBox>& boxes, const std::string& fallback,
                      const std::string& name, std::vector<engine::Material*>& materials) {
  engine::Mesh* cube = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  // The map sorts by name, so the first-use order is kept on the side.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const CryptBox*>> byMaterial;
  for (const CryptBox& b : boxes) {
    const std::string& m = b.material.empty() ? fallback : b.material;
    if (!byMaterial.count(m)) order.push_back(m);
    byMaterial[m].push_back(&b);
  }
  std::vector<Vector3> vertices, normals;
  std::vector<std::vector<int>> triangles;
  const std::vector<int> cubeTriangles = cube->triangles();
  for (const std::string& m : order) {
    std::vector<int>& tris = triangles.emplace_back();
    for (const CryptBox* b : byMaterial[m]) {
      const engine::Matrix4x4 t = BoxMatrix(*b);
      // Each box's indices are shifted past the vertices already stored: with 24 vertices in the
      // cube, index 3 of the second box becomes 27.
      const int base = static_cast<int>(vertices.size());
      for (std::size_t i = 0; i < cube->vertices().size(); ++i) {
        vertices.push_back(t.MultiplyPoint3x4(cube->vertices()[i]));
        // The scaling matrix serves for normals here because a cube's normals lie along its axes;
        // normalising takes the size out again.
        normals.push_back(t.MultiplyVector(cube->normals()[i]).normalized());
      }
      for (int index : cubeTriangles) tris.push_back(base + index);
    }
    // Added once per sub-mesh in the same order, so material slot i matches sub-mesh i; the caller
    // passes in an empty list.
    materials.push_back(StageAssets::FindMaterial(m));
  }
  engine::Mesh* mesh = engine::Mesh::Create(name);
  // 16-bit indices reach only to 65535, so bigger meshes take the wide format, chosen before the
  // triangles are set.
  mesh->SetIndexFormat(vertices.size() > 65535 ? engine::IndexFormat::UInt32 : engine::IndexFormat::UInt16);
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetSubMeshCount(static_cast<int>(triangles.size()));
  for (std::size_t i = 0; i < triangles.size(); ++i) mesh->SetTriangles(triangles[i], static_cast<int>(i));
  mesh->RecalculateBounds();
  return mesh;
}

GameObject* Child(const char* name, engine::Transform& parent, Vector3 position, float yaw) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalRotation(Quaternion::Euler(0, yaw, 0));
  return go;
}

// A visual box (and optionally a solid or trigger collider of its size) on `go`.
void Solid(GameObject& go, Vector3 size, const std::string& material, bool collider, bool trigger) {
  // The scale goes on a child of its own, so the collider and other children of `go` keep unscaled
  // sizes.
  GameObject* visual = GameObject::Create("Model", &go.transform());
  visual->transform().SetLocalScale(size);
  visual->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(StageAssets::FindMaterial(material));
  if (!collider) return;
  auto* box = go.AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetIsTrigger(trigger);
}

// Places an active copy of a named template, or returns null when the name is not found.
GameObject* Instance(std::string_view templateName, engine::Transform& parent, Vector3 position, float yaw) {
  GameObject* t = StageServices::FindTemplate(templateName);
  if (!t) return nullptr;
  GameObject* go = engine::Instantiate(*t, &parent);
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalRotation(Quaternion::Euler(0, yaw, 0));
  go->SetActive(true);
  return go;
}

// Builds one feature by its kind; an unrecognised kind adds nothing.
void AddFeature(const CryptFeature& f, RsgPiece& piece, GameObject& root) {
  engine::Transform& visual = piece.children->transform();
  if (f.kind == "RsgStart") {
    auto* start = root.AddComponent<RsgStart>();
    start->spawnTransform = &Child("SpawnTransform", visual, f.position, f.yaw)->transform();
  } else if (f.kind == "CryptDetectStart") {
    GameObject* go = Child("CryptDetectStart", visual, f.position, f.yaw);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(f.size);
    box->SetIsTrigger(true);
    go->AddComponent<CryptDetectStart>();
  } else if (f.kind == "DungeonPressurePlate") {
    // The feature's position marks the underside of the plate: at height 0.2 the centre is raised
    // by 0.1.
    GameObject* plate = Child("PressurePlate", visual, f.position + Vector3(0, f.size.y * 0.5f, 0), f.yaw);
    Solid(*plate, f.size, "CryptPlate", false, false);
    // The trigger reaches above the plate, so a player standing on it is inside.
    auto* trigger = plate->AddComponent<engine::BoxCollider>();
    // For a plate 0.2 high the trigger is 1.7 high and centred 0.75 up, so it spans -0.1 to 1.6:
    // from the plate's underside to 1.5 above its top.
    trigger->SetSize(Vector3(f.size.x, f.size.y + 1.5f, f.size.z));
    trigger->SetCenter(Vector3(0, 0.75f, 0));
    trigger->SetIsTrigger(true);
    auto* component = plate->AddComponent<DungeonPressurePlate>();
    const CryptBox& b = *f.blocker;
    // A sibling of the plate, not a child, so it does not sink along with it.
    GameObject* blocker = GameObject::Create("Blocker", &visual);
    blocker->transform().SetLocalPosition(b.center);
    blocker->transform().SetLocalRotation(Quaternion::Euler(b.rotation));
    Solid(*blocker, b.size, b.material.empty() ? "CryptBlocker" : b.material, true, false);
    const int ground = engine::LayerMask::NameToLayer("Ground");
    if (ground >= 0) blocker->SetLayer(ground);
    component->blocker = blocker;
    component->shakePreset = "object_impact";
  } else if (f.kind == "DungeonSnekSpawner") {
    GameObject* go = Child("DungeonSnekSpawner", visual, f.position, f.yaw);
    auto* spawner = go->AddComponent<DungeonSnekSpawner>();
    GameObject* snek = GameObject::Create("Snek", &go->transform());
    snek->transform().SetLocalPosition(Vector3(0, f.size.y * 0.5f, 0));
    Solid(*snek, f.size, "CryptSnek", true, false);
    spawner->snek = snek;
    // Without a name the chest stays unset, which the spawner tolerates.
    if (!f.name.empty()) spawner->chest = Instance(f.name, go->transform(), Vector3::zero, 0);
  } else if (f.kind == "InteractableCryptLeave") {
    // Instance returns an active copy, so the door is switched off again and starts hidden.
    if (GameObject* door = Instance("CryptLeave", visual, f.position, f.yaw)) door->SetActive(false);
  } else if (f.kind == "Template") {
    Instance(f.name, visual, f.position, f.yaw);
  }
}

}  // namespace

GameObject* CryptPieces::BuildPiece(const CryptPieceData& data, const CryptData& crypt,
                                    engine::Transform* parent) {
  GameObject* root = GameObject::Create(data.name, parent);
  // Switched off before anything is added, so the template is inactive for the whole build.
  root->SetActive(false);
  const int ground = engine::LayerMask::NameToLayer("Ground");
  if (ground >= 0) root->SetLayer(ground);
  auto* piece = root->AddComponent<RsgPiece>();
  piece->mirror = data.mirror;
  piece->reverse = data.reverse;
  piece->traverseTime = data.traverseTime;
  GameObject* visual = GameObject::Create("Children", &root->transform());
  piece->children = visual;
  std::vector<engine::Material*> materials;
  auto* filter = visual->AddComponent<engine::MeshFilter>();
  // Also fills `materials`, so it has to run before the renderer receives them.
  filter->sharedMesh = BoxMesh(data.boxes, crypt.material, data.name, materials);
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(materials);
  if (ground >= 0) visual->SetLayer(ground);
  piece->meshFilter = filter;
  piece->newCollider = root->AddComponent<engine::MeshCollider>();
  // The frames stand on the piece itself: mirroring flips only the visual part.
  piece->start = &Child("start", root->transform(), data.start.position, data.start.yaw)->transform();
  piece->end = &Child("end", root->transform(), data.end.position, data.end.yaw)->transform();
  if (data.lowestPoint)
    piece->lowestPoint = &Child("lowestPoint", root->transform(), *data.lowestPoint, 0)->transform();
  for (const CryptFeature& f : data.features) AddFeature(f, *piece, *root);
  // Comes last, when the mesh filter and the collider are both in place on the piece.
  piece->SetCollider();
  return root;
}

void CryptPieces::Build(RsgController& rsg, const CryptData* data) {
  // Destroyed at once, so the old templates are gone before new ones are built.
  for (auto& t : rsg.middlePieces)
    if (GameObject* go = t.get()) engine::DestroyImmediate(go);
  rsg.middlePieces.clear();
  for (auto* t : {&rsg.roomStart, &rsg.roomEnd}) {
    if (GameObject* go = t->get()) engine::DestroyImmediate(go);
    t->Reset();
  }
  if (!data) return;
  // Names not found are skipped, so the list can be shorter than the data's; a name listed twice
  // yields two templates.
  for (const std::string& name : data->middle)
    if (const CryptPieceData* p = data->Find(name))
      rsg.middlePieces.emplace_back(BuildPiece(*p, *data, &rsg.transform()));
  if (const CryptPieceData* p = data->Find(data->start))
    rsg.roomStart = BuildPiece(*p, *data, &rsg.transform());
  if (const CryptPieceData* p = data->Find(data->end)) rsg.roomEnd = BuildPiece(*p, *data, &rsg.transform());
}
