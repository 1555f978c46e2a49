#pragma once
// The final-boss stage's builder: the arena is fixed, so instead of generating a stage it dresses
// the arena for the current map and stage (ground material, grass, fog and sky), publishes the
// stage box and, when the opening asks, creates the player's spawn portal. It raises none of the
// generation events and draws no random number.
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

class GrassChunkManager;

class MapGenerationFinalBoss : public engine::Component {
 public:
  engine::Handle<engine::Transform> spawnTransform;  // where the spawn portal stands and faces
  engine::Handle<GrassChunkManager> grassRenderer;   // inactive unless the stage has grass
  engine::Handle<engine::GameObject> colliderBox;    // the large box under the arena
  engine::Handle<engine::GameObject> spawnPortal;    // template
  engine::Handle<engine::MeshRenderer> worldMeshRenderer;
  engine::Handle<engine::MeshFilter> worldMeshFilter;
  std::vector<engine::Handle<engine::MeshRenderer>> renderersForMaterial;  // take the ground material too
  engine::Handle<engine::Light> sunLight;
  engine::Vector3 spawnPosition, spawnDirection;  // from spawnTransform at the build

  static inline const engine::Vector3 colliderBoxPosition{0, -155, 0};
  static inline const engine::Vector3 colliderBoxScale{300, 500, 300};
  static constexpr float halfSize = 150;  // m, the stage box on every axis
  static constexpr float fogDensity = 0.005f;

  // Builds at once: the scene sets the fields on the inactive object, then activates it.
  void Awake() override { GenerateMap(); }
  void GenerateMap();
  // The spawn portal at spawnPosition, looking along -spawnDirection, started; none without a
  // template.
  engine::GameObject* Spawn();
};
