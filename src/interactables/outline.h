#pragma once
// The outline of a rendered object: two materials drawn after the renderer's own, from the resource
// store ("materials/OutlineMask", "materials/OutlineFill"). The mask marks the object's pixels in
// the stencil; the fill draws the mesh pushed out along its smooth normals in the outline colour
// outside them. Their depth compares, set by the mode, decide whether the outline (and a
// silhouette) shows in front of or behind other things.
//
// Set-up takes the object's own renderer only; mesh preparation walks its active children. A mesh
// that cannot be read (a content package's model) with several submeshes is outlined by two child
// renderers drawing it with the mask and the fill on every submesh, once ConfigureExternalSubmeshes
// asks for them. An object tagged "NoOutline", or a store without the materials, gets none.
#include <span>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class Outline : public engine::Component {
 public:
  enum class Mode {
    OutlineAll = 0,
    OutlineVisible = 1,
    OutlineHidden = 2,
    OutlineAndSilhouette = 3,
    SilhouetteOnly = 4
  };
  struct ListVector3 {
    std::vector<engine::Vector3> data;
  };

  // Meshes already prepared (smooth normals, the combined submesh), for every outline of the process.
  static inline std::vector<engine::Handle<engine::Mesh>> registeredMeshes;
  QR_SCOPE(Process, registeredMeshes);

  bool precomputeOutline = false;                           // authoring data; not read at run time
  std::vector<engine::Handle<engine::Mesh>> bakeKeys;       // meshes with smooth normals given below
  std::vector<ListVector3> bakeValues;                      // their smooth normals, one entry a key
  std::vector<engine::Handle<engine::Renderer>> renderers;  // the object's own renderer
  engine::Handle<engine::Material> outlineMaskMaterial, outlineFillMaterial;  // this outline's copies
  bool needsUpdate = false;                      // the copies take the values at the next update
  engine::Handle<engine::Renderer> proxySource;  // the renderer the proxies copy
  std::vector<engine::Handle<engine::Renderer>> proxyRenderers;  // mask, fill; empty without proxies
  bool externalSubmeshesRequested = false;

  Mode OutlineMode() const { return outlineMode_; }
  void SetOutlineMode(Mode value) { outlineMode_ = value, needsUpdate = true; }
  engine::Color OutlineColor() const { return outlineColor_; }
  void SetOutlineColor(engine::Color value) { outlineColor_ = value, needsUpdate = true; }
  float OutlineWidth() const { return outlineWidth_; }
  void SetOutlineWidth(float value) { outlineWidth_ = value, needsUpdate = true; }

  // Asks for the proxy renderers and builds them when the object's renderer draws a mesh that is
  // not readable and has two or more submeshes; otherwise only the request stays.
  void ConfigureExternalSubmeshes();
  void Bake() {}

  // Per vertex: its normal, or for vertices at exactly the same position the normalised sum of
  // theirs (zero for a sum shorter than 1e-5).
  static std::vector<engine::Vector3> SmoothNormals(const engine::Mesh& mesh);
  // One more submesh holding every triangle, so materials after the renderer's own draw the whole
  // mesh; nothing for one submesh or more submeshes than materials.
  static void CombineSubmeshes(engine::Mesh& mesh, std::span<engine::Material* const> materials);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;      // the copies take changed values
  void LateUpdate() override;  // the proxies follow their source's switch
  void OnDestroy() override;

 private:
  void LoadSmoothNormals();
  void UpdateMaterialProperties();
  bool Prepare(engine::Mesh* mesh);

  Mode outlineMode_ = Mode::OutlineAll;
  engine::Color outlineColor_{1, 1, 1, 1};
  float outlineWidth_ = 2;
};
