/*
 * Plays an animation by putting one mesh after another into the component's own mesh filter. Awake
 * takes the filter, SetAnimation picks the asset's first animation and resets the playback state,
 * and Update steps through that list on the game clock. The mesh list is a pointer into the asset,
 * so the asset must outlive the playback.
 */
#include "core/data/animated_mesh.h"

#include "core/time/my_time.h"

void AnimatedMesh::Awake() {
  Filter = GetComponent<engine::MeshFilter>();
  if (testing) SetAnimation(AnimationSO);
}

void AnimatedMesh::SetAnimation(const AnimatedMeshAsset* animation) {
  AnimationSO = animation;
  Tick = 1;
  AnimationIndex = 0;
  AnimationMeshes = nullptr;
  AnimationName.clear();
  if (animation && !animation->Animations.empty()) {
    const AnimatedMeshAsset::Animation& first = animation->Animations.front();
    AnimationName = first.Name;
    AnimationMeshes = &first.Meshes;
    if (engine::MeshFilter* filter = Filter.get(); filter && !first.Meshes.empty())
      filter->sharedMesh = first.Meshes.front();
    // The first mesh is up now, so the first step brings the second: every mesh shows for one
    // interval, the first included.
    if (!first.Meshes.empty()) AnimationIndex = 1 % static_cast<int>(first.Meshes.size());
  }
  paused = false;
  tickInterval = animation ? static_cast<float>(animation->AnimationFPS) : 0.0f;
  LastTickTime = MyTime::time;
}

void AnimatedMesh::Update() {
  if (!AnimationMeshes || AnimationMeshes->empty() || paused || tickInterval <= 0) return;
  ++Tick;
  // At 10 steps per second a step is due 0.1 s after the last one; a long frame still advances one
  // mesh, not several.
  if (MyTime::time < LastTickTime + 1.0f / tickInterval) return;
  if (engine::MeshFilter* filter = Filter.get()) filter->sharedMesh = (*AnimationMeshes)[AnimationIndex];
  AnimationIndex = (AnimationIndex + 1) % static_cast<int>(AnimationMeshes->size());
  LastTickTime = MyTime::time;
}
