#pragma once
// Each enemy kind's walk: four meshes made from its look's shape, upright and squashed and leaning
// in turn, played by an AnimatedMesh. One asset per shape, made on first use and kept for the
// program's life, so every enemy of a shape (of any kind) and the monster log's preview share it.
#include <string>

#include "core/data/animated_mesh.h"

struct EnemyData;

class EnemyWalks {
 public:
  static constexpr int kFrames = 4;
  static constexpr int kFps = 8;  // walk frames per second of game time

  // The kind's walk; made from its shape the first time that shape is asked for.
  static const AnimatedMeshAsset* For(const EnemyData& data);
};
