// Skinned mesh renderers: the posed copy of the shared mesh, made on the CPU.
#include "engine/loop/loop.h"
#include "engine/render/components_internal.h"

namespace engine {

SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : Renderer(other), sharedMesh(other.sharedMesh), bones(other.bones), bindposes(other.bindposes),
      rootBone(other.rootBone) {}

void SkinnedMeshRenderer::OnDestroy() {
  if (Mesh* posed = posed_.get()) DestroyAsset(posed);
  posed_.Reset();
}

void SkinnedMeshRenderer::RecalculateBindposes() {
  const Matrix4x4 toWorld = transform().localToWorldMatrix();
  bindposes.resize(bones.size());
  for (std::size_t b = 0; b < bones.size(); ++b)
    bindposes[b] = bones[b] ? bones[b]->worldToLocalMatrix() * toWorld : Matrix4x4::identity;
}

Mesh* SkinnedMeshRenderer::drawnMesh() const {
  Mesh* source = sharedMesh.get();
  if (!source) return nullptr;
  const std::vector<uint16_t>& boneOf = source->boneIndices();
  if (boneOf.empty() || bones.empty()) return source;  // nothing to pose

  // Once per frame outside drawing, and once more when the frame is drawn (bones may have moved
  // in between, in the animation phase or late in the frame).
  const uint64_t key = (static_cast<uint64_t>(Time::frameCount()) << 32) ^ render::Live().drawEpoch;
  const uint64_t sourceKey = (static_cast<uint64_t>(source->instanceSlot()) << 40) ^ source->revision();
  Mesh* posed = posed_.get();
  if (posed && posedKey_ == key && posedSource_ == sourceKey) return posed;

  if (!posed) {
    posed = Mesh::Clone(*source);
    posed_ = posed;
  } else if (posedSource_ != sourceKey) {
    // A swapped or edited body: the copy takes its topology again.
    DestroyAsset(posed);
    posed = Mesh::Clone(*source);
    posed_ = posed;
  }
  posedKey_ = key;
  posedSource_ = sourceKey;

  const Matrix4x4 toLocal = transform().worldToLocalMatrix();
  skin_.resize(bones.size());
  for (std::size_t b = 0; b < bones.size(); ++b) {
    const Transform* bone = bones[b].get();
    skin_[b] = bone && b < bindposes.size() ? toLocal * bone->localToWorldMatrix() * bindposes[b] : Matrix4x4::identity;
  }
  const std::vector<Vector3>& v = source->vertices();
  const std::vector<Vector3>& n = source->normals();
  vertices_.resize(v.size());
  normals_.resize(n.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const uint16_t b = i < boneOf.size() ? boneOf[i] : 0;
    const Matrix4x4& m = b < skin_.size() ? skin_[b] : Matrix4x4::identity;
    vertices_[i] = m.MultiplyPoint3x4(v[i]);
    if (i < n.size()) normals_[i] = m.MultiplyVector(n[i]).normalized();
  }
  posed->SetVertices(vertices_);
  if (!n.empty()) posed->SetNormals(normals_);
  posed->RecalculateBounds();
  return posed;
}

}  // namespace engine
