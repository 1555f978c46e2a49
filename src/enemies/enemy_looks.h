#pragma once
// Each enemy kind's look in the window: a primitive shape and a colour from its data, drawn with
// the enemy shader. One material per kind, with instancing on, so every enemy of a kind shares it
// and the crowd draws in a few instanced calls; the per-enemy tint and rim ride in each model's
// property block as instanced values.
#include <string_view>

#include "engine/core/core.h"
#include "engine/math/math.h"

struct EnemyData;
namespace engine {
class Material;
class Mesh;
}  // namespace engine

class EnemyLooks {
 public:
  static constexpr const char* shaderName = "Quillrun/Enemy";
  static constexpr const char* dissolveShaderName = "Quillrun/EnemyDissolve";
  static constexpr engine::Color defaultColor{0.8f, 0.8f, 0.75f, 1};

  // The kind's material; none when the enemy shader is not loaded (a run without shaders keeps the
  // template's own material).
  static engine::Material* MaterialFor(const EnemyData& data);
  // The dissolve material in the kind's colour; none without the dissolve shader.
  static engine::Material* DissolveMaterialFor(const EnemyData& data);
  // The primitive named by the data ("Capsule" when empty or unknown).
  static engine::Mesh* MeshFor(const EnemyData& data);
  static engine::Color ColorOf(const EnemyData& data);
};
