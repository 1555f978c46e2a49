/*
 * Builds and caches the materials enemies are drawn with and picks their mesh. MaterialFor and
 * DissolveMaterialFor share one cache entry per kind and colour, and each fills its own half of it
 * on first request through Make. Make in turn takes the tint from ColorOf, so a living enemy and
 * its dissolve match.
 */
#include "enemies/enemy_looks.h"

#include <map>
#include <string>
#include <utility>

#include "core/data/enemy_data.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"

namespace {

struct KindLook {
  engine::Handle<engine::Material> material, dissolve;
};

// Keyed by kind and colour, so a reloaded registry with a new colour gets a new material.
using LookKey = std::pair<EEnemy, std::string>;
std::map<LookKey, KindLook>& Looks() {
  static std::map<LookKey, KindLook> looks;
  return looks;
}

KindLook& LookOf(const EnemyData& data) {
  // A new key gets an empty entry here. Map references stay valid when other entries are added, so
  // callers may fill the entry in place.
  return Looks()[LookKey(data.enemyName, data.color)];
}

engine::Material* Make(const char* shader, const EnemyData& data, bool instanced, const char* suffix) {
  // A null result leaves the cache slot empty, so the next request looks for the shader again.
  if (!engine::Shader::Find(shader)) return nullptr;
  engine::Material* m = engine::Material::Create(shader);
  m->SetName(data.GetName() + suffix);
  m->SetColor(EnemyLooks::ColorOf(data));
  m->SetEnableInstancing(instanced);
  return m;
}

}  // namespace

engine::Color EnemyLooks::ColorOf(const EnemyData& data) {
  if (data.color.empty()) return defaultColor;
  engine::Color c = MyColorUtility::GetHexToColor(data.color);
  // Replaces whatever alpha the hex conversion gave.
  c.a = 1;
  return c;
}

engine::Material* EnemyLooks::MaterialFor(const EnemyData& data) {
  KindLook& look = LookOf(data);
  if (!look.material) look.material = Make(shaderName, data, true, "");
  return look.material.get();
}

engine::Material* EnemyLooks::DissolveMaterialFor(const EnemyData& data) {
  KindLook& look = LookOf(data);
  // Each dying enemy writes its own amounts: no instancing for the dissolve.
  if (!look.dissolve) look.dissolve = Make(dissolveShaderName, data, false, "Dissolve");
  return look.dissolve.get();
}

engine::Mesh* EnemyLooks::MeshFor(const EnemyData& data) {
  engine::PrimitiveType shape = engine::PrimitiveType::Capsule;
  if (data.shape == "Cube")
    shape = engine::PrimitiveType::Cube;
  else if (data.shape == "Sphere")
    shape = engine::PrimitiveType::Sphere;
  else if (data.shape == "Cylinder")
    shape = engine::PrimitiveType::Cylinder;
  return engine::Mesh::GetPrimitive(shape);
}
