#pragma once
// The layout of a tile stage: a depth-first spanning tree over the grid from a random start cell,
// then a walk along the tree that gives every cell a flat tile or a slope and so a height level.
// Both draw from their own generator seeded with the same maze seed, never from the stage seed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/random/random.h"

struct MapParameters;
class ProceduralTileGeneration;

struct NodeTree {
  engine::Vector2Int position;
  NodeTree* parent = nullptr;
  std::vector<std::unique_ptr<NodeTree>> children;  // in the order the maze found them
  int height = 0;                                   // running level after this cell's tile
  int yDir = 0;                                     // slope direction of the cell before: -1, 0, +1

  // Every node of the tree below and including this one, depth first along first children.
  int Count() const;
};

class Maze {
 public:
  static constexpr engine::Vector2Int DirectionsWithVectors[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};

  // A tree covering every cell of a width x height grid; the start cell is its root.
  static std::unique_ptr<NodeTree> Generate(int width, int height, int seed);

  // Fisher-Yates from the end; returns the same list.
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list, engine::SystemRandom& random) {
    int i = static_cast<int>(list.size());
    while (i > 1) {
      int k = random.Next(i);
      --i;
      std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(k)]);
    }
    return list;
  }
};

// One tile the height walk asks for.
struct TileRequest {
  engine::Vector2Int cell;
  int level = 0;
  bool slope = false;
  engine::Vector3 direction;  // (dx, 0, dy)
  engine::Vector3 parentDir;
};

class MazeHeightGenerator {
 public:
  // With the `Me` strategy walks the tree and creates every tile through the tile generator; `Hein`
  // places nothing.
  static void GenerateHeight(ProceduralTileGeneration& tileGeneration, NodeTree& startNode, int seed,
                             const MapParameters& mapParameters);
  // The walk itself, handing each tile to `place` in walk order.
  static void Walk(NodeTree& startNode, int seed, const MapParameters& mapParameters,
                   const std::function<void(const TileRequest&)>& place);
  static void Walk(NodeTree& startNode, engine::SystemRandom& random, const MapParameters& mapParameters,
                   const std::function<void(const TileRequest&)>& place);
};
