#include "enemies/enemy_walk.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/data/enemy_data.h"
#include "enemies/enemy_looks.h"
#include "engine/render/render.h"

namespace {

// Process scope: the walks are shared meshes, made once per animation name.
std::map<std::string, std::unique_ptr<AnimatedMeshAsset>, std::less<>>& Walks() {
  static std::map<std::string, std::unique_ptr<AnimatedMeshAsset>, std::less<>> walks;
  return walks;
}

// The walk's four poses: upright (the kind's own mesh), a footfall that squashes the body and
// leans it right, upright again, a footfall leaning left.
struct Pose {
  float stretch;  // height factor; the width takes its inverse square root, keeping the volume
  float lean;     // degrees about the forward axis
};
constexpr Pose kPoses[EnemyWalks::kFrames] = {{1, 0}, {0.93f, 5}, {1, 0}, {0.93f, -5}};

engine::Mesh* Frame(const engine::Mesh& base, int frame) {
  const Pose pose = kPoses[frame];
  const float widen = 1 / std::sqrt(pose.stretch);
  const float lean = pose.lean * engine::Mathf::Deg2Rad;
  const float c = std::cos(lean), s = std::sin(lean);
  engine::Mesh* mesh = engine::Mesh::Clone(base);
  // Named after the shape it comes from, so a frame's draws read as that shape's pose.
  mesh->SetName(base.name() + "_walk" + std::to_string(frame));
  if (frame == 0) return mesh;
  std::vector<engine::Vector3> vertices = base.vertices();
  std::vector<engine::Vector3> normals = base.normals();
  for (engine::Vector3& v : vertices) {
    const engine::Vector3 scaled{v.x * widen, v.y * pose.stretch, v.z * widen};
    v = {scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c, scaled.z};
  }
  for (engine::Vector3& n : normals)
    n = engine::Vector3(n.x * c - n.y * s, n.x * s + n.y * c, n.z).normalized();
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace

const AnimatedMeshAsset* EnemyWalks::For(const EnemyData& data) {
  auto& walks = Walks();
  engine::Mesh* base = EnemyLooks::MeshFor(data);
  // The walk is made from the shape alone, so it is keyed by the shape: every kind of one shape,
  // whatever animation its record names, walks through the same four meshes, and a crowd of
  // mixed kinds draws in one instanced call per pose.
  const std::string key = base ? base->name() : std::string();
  if (auto it = walks.find(key); it != walks.end()) {
    // An engine reset takes the meshes with it: the walk is made again.
    bool alive = true;
    for (const auto& a : it->second->Animations)
      for (const auto& m : a.Meshes) alive = alive && m;
    if (alive) return it->second.get();
    walks.erase(it);
  }
  auto asset = std::make_unique<AnimatedMeshAsset>();
  asset->AnimationFPS = kFps;
  AnimatedMeshAsset::Animation walk;
  walk.Name = "Walk";
  if (base)
    for (int i = 0; i < kFrames; ++i) walk.Meshes.emplace_back(Frame(*base, i));
  asset->Animations.push_back(std::move(walk));
  return walks.emplace(key, std::move(asset)).first->second.get();
}
