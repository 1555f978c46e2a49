#pragma once
// Mesh-swap animation: a frame-by-frame player that shows one mesh of a list after another at a
// fixed rate of the game clock, so it stands still in a pause. Enemies play their walk with it and
// the monster log's preview shows the same animation.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

// The data asset of one kind's mesh-swap animations.
class AnimatedMeshAsset {
 public:
  struct Animation {
    std::string Name;
    std::vector<engine::Handle<engine::Mesh>> Meshes;  // shown in order, then again from the first
  };
  int AnimationFPS = 10;  // meshes per second of game time
  std::vector<Animation> Animations;
};

class AnimatedMesh : public engine::Component {
 public:
  const AnimatedMeshAsset* AnimationSO = nullptr;  // the playing asset; owned by its data record
  engine::Handle<engine::MeshFilter> Filter;       // own mesh filter, taken when created
  int Tick = 0;                                    // frames counted since the last SetAnimation
  int AnimationIndex = 0;                          // the mesh shown at the next step
  std::string AnimationName;
  const std::vector<engine::Handle<engine::Mesh>>* AnimationMeshes = nullptr;  // none: nothing plays
  bool paused = false;
  float LastTickTime = 0;  // game time of the last step
  float tickInterval = 0;  // steps per second (the asset's AnimationFPS)
  bool testing = false;    // play AnimationSO as soon as the component is created

  // Plays the asset's first animation from its first mesh, shown at once, and unpauses.
  void SetAnimation(const AnimatedMeshAsset* animation);
  void Pause() { paused = true; }
  void UnPause() { paused = false; }

  void Awake() override;
  void Update() override;
};
