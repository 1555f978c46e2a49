/*
 * Builds the outline in two stages. Awake clones the two materials and prepares the meshes, and
 * OnEnable then shows the outline either by appending the clones to the renderer's materials or,
 * once proxies exist, by switching on the proxy objects. OnDisable undoes whichever of the two is
 * in use, so proxyRenderers being empty or not decides the path on both sides. Setters only raise
 * needsUpdate, and the next Update writes the values to the clones. Prepared meshes are shared by
 * the whole process, while the material clones and proxies belong to one outline and go with it in
 * OnDestroy.
 */
#include "interactables/outline.h"

#include <algorithm>
#include <string>

#include "engine/assets/assets.h"

namespace {

// The tag is compared only when it is known to exist; without it, no object counts as excluded.
bool TaggedNoOutline(const engine::GameObject& go) {
  return engine::Tags::Exists("NoOutline") && go.CompareTag("NoOutline");
}

bool SameMesh(const engine::Handle<engine::Mesh>& a, const engine::Mesh* b) {
  return a.get() == b;
}

// Cloning gives each outline its own colour, width and depth tests; writing to the loaded material
// would change them for other outlines too.
engine::Material* Copy(engine::Material* source, const char* name) {
  if (!source) return nullptr;
  engine::Material* m = engine::Material::Clone(*source);
  m->SetName(name);
  return m;
}

}  // namespace

void Outline::Awake() {
  if (TaggedNoOutline(gameObject())) {
    // Stopping here leaves the renderer list empty and the clones unset, which OnEnable takes as
    // nothing to show.
    SetEnabled(false);
    return;
  }
  renderers.clear();
  if (engine::Renderer* own = GetComponent<engine::Renderer>()) renderers.emplace_back(own);
  engine::Material* mask = engine::Resources::Load<engine::Material>("materials/OutlineMask");
  engine::Material* fill = engine::Resources::Load<engine::Material>("materials/OutlineFill");
  if (!mask || !fill) {
    SetEnabled(false);
    return;
  }
  outlineMaskMaterial = Copy(mask, "OutlineMask (Instance)");
  outlineFillMaterial = Copy(fill, "OutlineFill (Instance)");
  LoadSmoothNormals();
  needsUpdate = true;
}

void Outline::Start() {
  // A request made before Awake finds no clones and is only remembered, so it is repeated here
  // once they exist.
  if (externalSubmeshesRequested) ConfigureExternalSubmeshes();
}

// True at most once per mesh while it stays registered, and registering happens here, so the
// caller must do the preparation right after. Without this guard, two objects sharing a mesh would
// each append a submesh to it: 3, then 4, then 5.
bool Outline::Prepare(engine::Mesh* mesh) {
  if (!mesh || !mesh->isReadable()) return false;
  if (std::any_of(registeredMeshes.begin(), registeredMeshes.end(),
                  [&](const engine::Handle<engine::Mesh>& h) { return SameMesh(h, mesh); }))
    return false;
  registeredMeshes.emplace_back(mesh);
  return true;
}

void Outline::LoadSmoothNormals() {
  for (engine::MeshFilter* filter : GetComponentsInChildren<engine::MeshFilter>()) {
    if (TaggedNoOutline(filter->gameObject())) continue;
    engine::Mesh* mesh = filter->sharedMesh.get();
    if (!Prepare(mesh)) continue;
    std::vector<engine::Vector3> smooth;
    // Keys and values pair up by index, and the shorter list ends the search. A mesh without a
    // key, or with an empty entry, falls through to computed normals.
    for (std::size_t i = 0; i < bakeKeys.size() && i < bakeValues.size(); ++i)
      if (bakeKeys[i].get() == mesh) {
        smooth = bakeValues[i].data;
        break;
      }
    if (smooth.empty()) smooth = SmoothNormals(*mesh);
    // The smoothed normals go into UV channel 3, so the mesh's own normals stay as they are for
    // its usual materials.
    mesh->SetUVs(3, std::span<const engine::Vector3>(smooth));
    if (engine::Renderer* r = filter->GetComponent<engine::Renderer>()) {
      const std::vector<engine::Material*> materials = r->sharedMaterials();
      CombineSubmeshes(*mesh, materials);
    }
  }
  for (engine::SkinnedMeshRenderer* skinned : GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
    if (TaggedNoOutline(skinned->gameObject())) continue;
    engine::Mesh* mesh = skinned->sharedMesh.get();
    if (!Prepare(mesh)) continue;
    // A skinned mesh gets one zero vector per vertex in the same channel; neither baked nor
    // computed normals are used for it.
    const std::vector<engine::Vector3> zeros(static_cast<std::size_t>(mesh->vertexCount()),
                                             engine::Vector3::zero);
    mesh->SetUVs(3, std::span<const engine::Vector3>(zeros));
    const std::vector<engine::Material*> materials = skinned->sharedMaterials();
    CombineSubmeshes(*mesh, materials);
  }
}

std::vector<engine::Vector3> Outline::SmoothNormals(const engine::Mesh& mesh) {
  const std::vector<engine::Vector3>& vertices = mesh.vertices();
  // Starts at zero, so a mesh with fewer normals than vertices leaves zeros for the rest.
  std::vector<engine::Vector3> out(vertices.size(), engine::Vector3::zero);
  const std::vector<engine::Vector3>& normals = mesh.normals();
  for (std::size_t i = 0; i < out.size() && i < normals.size(); ++i) out[i] = normals[i];
  // Vertices sorted by position: equal positions stand next to each other.
  std::vector<std::size_t> order(vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto less = [&](std::size_t a, std::size_t b) {
    const engine::Vector3 &p = vertices[a], &q = vertices[b];
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    if (p.z != q.z) return p.z < q.z;
    // Breaking ties by index gives equal positions a fixed order, so their floating-point sum
    // comes out the same on each run.
    return a < b;
  };
  std::sort(order.begin(), order.end(), less);
  const std::vector<engine::Vector3> own = out;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    const engine::Vector3& p = vertices[order[start]];
    while (end < order.size() && vertices[order[end]].x == p.x && vertices[order[end]].y == p.y &&
           vertices[order[end]].z == p.z)
      ++end;
    // Example: a cube corner has three vertices with the normals (1,0,0), (0,1,0) and (0,0,1).
    // Their sum (1,1,1) has length 1.732, so all three get about (0.577, 0.577, 0.577) and move
    // out together instead of tearing the outline open at the edge. Opposite normals cancel out
    // and give zero rather than a division by zero.
    if (end - start > 1) {
      engine::Vector3 sum = engine::Vector3::zero;
      for (std::size_t k = start; k < end; ++k) sum += own[order[k]];
      const engine::Vector3 n = sum.magnitude() > 1e-5f ? sum / sum.magnitude() : engine::Vector3::zero;
      for (std::size_t k = start; k < end; ++k) out[order[k]] = n;
    }
    start = end;
  }
  return out;
}

void Outline::CombineSubmeshes(engine::Mesh& mesh, std::span<engine::Material* const> materials) {
  const int count = mesh.subMeshCount();
  // The materials were read before OnEnable appends the mask and fill. With 3 submeshes and 3
  // materials the new submesh gets index 3, the very slot where the mask is then appended.
  if (count == 1 || count > static_cast<int>(materials.size())) return;
  const std::vector<int> all = mesh.triangles();
  mesh.SetSubMeshCount(count + 1);
  mesh.SetTriangles(all, count, false);
}

void Outline::OnEnable() {
  if (renderers.empty() || !outlineMaskMaterial || !outlineFillMaterial) return;
  // With proxies the renderer's own materials are left alone; doing both would draw the outline
  // twice.
  if (!proxyRenderers.empty()) {
    for (const auto& h : proxyRenderers)
      if (engine::Renderer* r = h.get()) r->gameObject().SetActive(true);
    return;
  }
  for (const auto& h : renderers) {
    engine::Renderer* r = h.get();
    if (!r) continue;
    std::vector<engine::Material*> materials = r->sharedMaterials();
    materials.push_back(outlineMaskMaterial.get());
    materials.push_back(outlineFillMaterial.get());
    r->SetSharedMaterials(materials);
  }
}

void Outline::OnDisable() {
  if (!proxyRenderers.empty()) {
    for (const auto& h : proxyRenderers)
      if (engine::Renderer* r = h.get()) r->gameObject().SetActive(false);
    return;
  }
  for (const auto& h : renderers) {
    engine::Renderer* r = h.get();
    if (!r) continue;
    std::vector<engine::Material*> materials = r->sharedMaterials();
    // Removes the clones by identity, not by position, so materials changed in the meantime
    // survive. The test for null keeps the renderer's empty slots when a clone is itself gone and
    // its handle gives null.
    std::erase_if(materials, [&](engine::Material* m) {
      return m && (m == outlineMaskMaterial.get() || m == outlineFillMaterial.get());
    });
    r->SetSharedMaterials(materials);
  }
}

void Outline::Update() {
  // Several setter calls between two updates thus cost one write to the materials.
  if (!needsUpdate) return;
  needsUpdate = false;
  UpdateMaterialProperties();
}

void Outline::UpdateMaterialProperties() {
  engine::Material* mask = outlineMaskMaterial.get();
  engine::Material* fill = outlineFillMaterial.get();
  if (!mask || !fill) return;
  fill->SetColor("_OutlineColor", outlineColor_);
  // Depth compares: 8 always, 4 less or equal (where it shows), 5 greater (where it is covered).
  float maskTest = 8, fillTest = 8;
  // A mask that tests with 4 leaves covered pixels unmarked, so the fill also lands inside the
  // shape there, which makes the silhouette. SilhouetteOnly pairs it with a fill test of 5 and a
  // width of 0: only the covered part is filled, and nothing sticks out around it.
  switch (outlineMode_) {
    case Mode::OutlineAll:
      maskTest = 8, fillTest = 8;
      break;
    case Mode::OutlineVisible:
      maskTest = 8, fillTest = 4;
      break;
    case Mode::OutlineHidden:
      maskTest = 8, fillTest = 5;
      break;
    case Mode::OutlineAndSilhouette:
      maskTest = 4, fillTest = 8;
      break;
    case Mode::SilhouetteOnly:
      maskTest = 4, fillTest = 5;
      break;
  }
  mask->SetFloat("_ZTest", maskTest);
  fill->SetFloat("_ZTest", fillTest);
  fill->SetFloat("_OutlineWidth", outlineMode_ == Mode::SilhouetteOnly ? 0.0f : outlineWidth_);
}

void Outline::ConfigureExternalSubmeshes() {
  externalSubmeshesRequested = true;
  if (!proxyRenderers.empty() || !outlineMaskMaterial || !outlineFillMaterial) return;
  engine::Renderer* source = GetComponent<engine::Renderer>();
  if (!source) return;
  auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(source);
  engine::Mesh* mesh = nullptr;
  if (skinned) {
    mesh = skinned->sharedMesh.get();
  } else if (dynamic_cast<engine::MeshRenderer*>(source)) {
    if (engine::MeshFilter* filter = GetComponent<engine::MeshFilter>()) mesh = filter->sharedMesh.get();
  }
  // Readable meshes are handled by the combined submesh, and a single submesh needs no help, so
  // proxies are left for the remaining case.
  if (!mesh || mesh->isReadable() || mesh->subMeshCount() < 2) return;
  const bool wasEnabled = enabled();
  // Switching off while proxyRenderers is still empty makes OnDisable take the clones off the
  // source renderer. Switching on again at the end finds the proxies and activates them instead.
  // Filling the list first would leave the clones on the source.
  if (wasEnabled) SetEnabled(false);
  proxySource = source;
  const char* names[2] = {"VantreloOutlineMask", "VantreloOutlineFill"};
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* go = engine::GameObject::Create(names[i]);
    // Proxies start inactive, so an outline that is disabled at this point stays hidden until
    // OnEnable.
    go->SetActive(false);
    go->SetLayer(source->gameObject().layer());
    go->transform().SetParent(&transform(), false);
    go->transform().SetLocalPosition(engine::Vector3::zero);
    go->transform().SetLocalRotation(engine::Quaternion::identity);
    go->transform().SetLocalScale(engine::Vector3::one);
    engine::Renderer* proxy = nullptr;
    if (skinned) {
      auto* r = go->AddComponent<engine::SkinnedMeshRenderer>();
      r->sharedMesh = mesh;
      // Sharing the source's bones makes the proxy take the same pose without any copying per
      // frame.
      r->bones = skinned->bones;
      r->bindposes = skinned->bindposes;
      r->rootBone = skinned->rootBone;
      proxy = r;
    } else {
      go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
      proxy = go->AddComponent<engine::MeshRenderer>();
    }
    proxy->castShadows = false;
    proxy->receiveShadows = false;
    engine::Material* material = i == 0 ? outlineMaskMaterial.get() : outlineFillMaterial.get();
    // Each submesh needs its own slot: a mesh with 3 submeshes gets three times the mask on the
    // first proxy and three times the fill on the second.
    const std::vector<engine::Material*> slots(static_cast<std::size_t>(mesh->subMeshCount()), material);
    proxy->SetSharedMaterials(slots);
    proxyRenderers.emplace_back(proxy);
  }
  if (wasEnabled) SetEnabled(true);
}

void Outline::LateUpdate() {
  engine::Renderer* source = proxySource.get();
  // Without proxies the source was never set, and the method ends here.
  if (!source) return;
  // Our meshes carry no blend shapes, so the switch is all a proxy follows.
  for (const auto& h : proxyRenderers)
    if (engine::Renderer* r = h.get()) r->SetEnabled(source->enabled());
}

void Outline::OnDestroy() {
  for (const auto& h : proxyRenderers)
    if (engine::Renderer* r = h.get()) engine::Destroy(r->gameObject());
  proxyRenderers.clear();
  // The clones were made for this outline alone, so it destroys them; the loaded originals stay.
  if (engine::Material* m = outlineMaskMaterial.get()) engine::DestroyAsset(m);
  if (engine::Material* m = outlineFillMaterial.get()) engine::DestroyAsset(m);
  outlineMaskMaterial.Reset();
  outlineFillMaterial.Reset();
}
