#pragma once
// A decoration that looks different on each stage of a map: when it starts, the first entry for
// the current stage index gives its material to the renderer; without one it keeps its own.
#include <vector>

#include "engine/core/core.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

struct StageMaterial {
  int stageIndex = 0;
  engine::Handle<engine::Material> material;
};

class ObjectStageMaterial : public engine::Component {
 public:
  std::vector<StageMaterial> stageMaterials;
  engine::Handle<engine::MeshRenderer> meshRenderer;  // none: the object's own

  void Start() override;
};
