/*
 * Bakes meshes into a new combined mesh so that a single renderer on the root can draw the look.
 * Merging collects submeshes and their materials in two parallel lists, builds the mesh, strips
 * the sources and then equips the root. Turning bakes the root's own mesh with just a rotation.
 */
#include "interactables/root_look.h"

#include <algorithm>
#include <vector>

engine::MeshRenderer* MergeLookOntoRoot(engine::GameObject& root, std::span<engine::GameObject* const> parts,
                                        const std::string& meshName) {
  std::vector<engine::CombineInstance> pieces;
  std::vector<engine::Material*> materials;
  std::vector<engine::MeshFilter*> merged;
  const engine::Matrix4x4 toRoot = root.transform().worldToLocalMatrix();
  // Parts must not contain one another, or a shared filter would be merged and destroyed twice.
  for (engine::GameObject* part : parts) {
    if (!part) continue;
    for (engine::MeshFilter* filter : part->GetComponentsInChildren<engine::MeshFilter>(true)) {
      engine::Mesh* mesh = filter->sharedMesh.get();
      auto* renderer = filter->gameObject().GetComponent<engine::MeshRenderer>();
      if (!mesh || !renderer || renderer->materialCount() == 0) continue;
      const engine::Matrix4x4 place = toRoot * filter->transform().localToWorldMatrix();
      for (int s = 0; s < mesh->subMeshCount(); ++s) {
        pieces.push_back({mesh, s, place});
        // Submeshes beyond the material list reuse its last entry: three submeshes with two
        // materials take 0, 1, 1. Renderers without materials were skipped above, so the index
        // cannot be -1.
        materials.push_back(renderer->sharedMaterialAt(std::min(s, renderer->materialCount() - 1)));
      }
      merged.push_back(filter);
    }
  }
  if (pieces.empty()) return nullptr;
  engine::Mesh* mesh = engine::Mesh::Create(meshName);
  mesh->CombineMeshes(pieces, false);
  for (engine::MeshFilter* filter : merged) {
    engine::GameObject& owner = filter->gameObject();
    // Removal is immediate because the root may itself be among the parts; the lookups below must
    // not find its old components.
    engine::DestroyImmediate(owner.GetComponent<engine::MeshRenderer>());
    engine::DestroyImmediate(filter);
  }
  auto* filter = root.GetComponent<engine::MeshFilter>();
  if (!filter) filter = root.AddComponent<engine::MeshFilter>();
  filter->sharedMesh = mesh;
  auto* renderer = root.GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = root.AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterials(materials);
  return renderer;
}

void TurnRootLook(engine::GameObject& root, engine::Quaternion rotation, const std::string& meshName) {
  auto* filter = root.GetComponent<engine::MeshFilter>();
  engine::Mesh* source = filter ? filter->sharedMesh.get() : nullptr;
  if (!source) return;
  const engine::Matrix4x4 turn = engine::Matrix4x4::Rotate(rotation);
  std::vector<engine::CombineInstance> pieces;
  // Keeping the submesh order lets the renderer's materials still match.
  for (int s = 0; s < source->subMeshCount(); ++s) pieces.push_back({source, s, turn});
  engine::Mesh* mesh = engine::Mesh::Create(meshName);
  mesh->CombineMeshes(pieces, false);
  filter->sharedMesh = mesh;
}
