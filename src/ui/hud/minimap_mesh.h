#pragma once
// The minimap's copy of the stage's ground: the generator hands it the ground mesh, and its
// material shades by height between the stage box's lowest and highest point.
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class MinimapMesh : public engine::Component {
 public:
  static inline engine::Handle<MinimapMesh> Instance;
  engine::Handle<engine::MeshFilter> meshFilter;
  engine::Handle<engine::MeshRenderer> meshRenderer;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance.get() == this) Instance = nullptr;
  }
  // Activates the object and shows `mesh`; "_MinDistance" and "_MaxDistance" take the heights of
  // MapInfo's lower and upper bounds. The fog colour is not used.
  void Set(engine::Mesh* mesh, engine::Color fogColor);
};
