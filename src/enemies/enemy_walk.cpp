#include "enemies/enemy_walk.h"

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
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

// One frame: a step's squash and stretch (the volume kept roughly), and a lean to the side of the
// foot that is down.
engine::Mesh* Frame(const engine::Mesh& base, int frame, const std::string& name) {
  const float phase = static_cast<float>(frame) * std::numbers::pi_v<float> / 2;
  const float stretch = 1 + 0.08f * std::cos(2 * phase);
  const float widen = 1 / std::sqrt(stretch);
  const float lean = 6 * std::sin(phase) * engine::Mathf::Deg2Rad;
  const float c = std::cos(lean), s = std::sin(lean);
  engine::Mesh* mesh = engine::Mesh::Clone(base);
  mesh->SetName(name + "_walk" + std::to_string(frame));
  std::vector<engine::Vector3> vertices = base.vertices();
  std::vector<engine::Vector3> normals = base.normals();
  for (engine::Vector3& v : vertices) {
    const engine::Vector3 scaled{v.x * widen, v.y * stretch, v.z * widen};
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
  if (auto it = walks.find(data.animation); it != walks.end()) {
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
  if (engine::Mesh* base = EnemyLooks::MeshFor(data))
    for (int i = 0; i < kFrames; ++i) walk.Meshes.emplace_back(Frame(*base, i, data.animation));
  asset->Animations.push_back(std::move(walk));
  return walks.emplace(data.animation, std::move(asset)).first->second.get();
}
