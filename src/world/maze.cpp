/*
 * Grows a random tree of grid cells and turns it into a stream of flat and sloped tiles. Generate
 * hands back the root, which owns the whole tree; Walk visits it from there and passes one
 * TileRequest per cell to a callback, which GenerateHeight uses to create the tiles. Walk also
 * writes height and yDir into the nodes and relies on a parent being visited before its children.
 * The order of the random draws fixes the layout, so an extra draw changes what follows it.
 */
#include "world/maze.h"

#include <cmath>
#include <cstdlib>
#include <deque>

#include "core/util/consistent_random.h"
#include "world/procedural_tile_generation.h"
#include "world/stage_assets.h"

using engine::Vector2Int;
using engine::Vector3;

// Recurses into each child, so the call depth grows with the longest branch.
int NodeTree::Count() const {
  int n = 1;
  for (const auto& child : children) n += child->Count();
  return n;
}

std::unique_ptr<NodeTree> Maze::Generate(int width, int height, int seed) {
  ConsistentRandom random(seed);
  std::vector<bool> visited(static_cast<std::size_t>(width * height), false);
  auto mark = [&](Vector2Int c) { visited[static_cast<std::size_t>(c.y * width + c.x)] = true; };
  auto seen = [&](Vector2Int c) { return visited[static_cast<std::size_t>(c.y * width + c.x)]; };

  auto root = std::make_unique<NodeTree>();
  // The grid needs at least one cell, since marking the start would otherwise index an empty
  // vector.
  const int sx = random.Next(0, width);
  const int sy = random.Next(0, height);
  root->position = {sx, sy};
  std::vector<NodeTree*> nodes{root.get()};
  mark(root->position);
  std::vector<Vector2Int> free;
  free.reserve(4);
  while (!nodes.empty()) {
    NodeTree* n = nodes.back();
    const Vector2Int c = n->position;
    free.clear();
    for (Vector2Int step : DirectionsWithVectors) {
      Vector2Int next = c + step;
      if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height || seen(next)) continue;
      free.push_back(next);
    }
    // A dead end is popped, and the search resumes at the newest cell that still has an unvisited
    // neighbour.
    if (free.empty()) {
      nodes.pop_back();
      continue;
    }
    // Two free cells cost one draw and three cost two; a single one costs none.
    Shuffle(free, random);
    auto child = std::make_unique<NodeTree>();
    child->position = free.front();
    child->parent = n;
    mark(child->position);
    // The raw pointer stays valid after the move below, which transfers ownership but leaves the
    // node where it is.
    nodes.push_back(child.get());
    n->children.push_back(std::move(child));
  }
  return root;
}

void MazeHeightGenerator::GenerateHeight(ProceduralTileGeneration& tileGeneration, NodeTree& startNode, int seed,
                                         const MapParameters& mapParameters) {
  if (mapParameters.heightGenerationStrategy != EHeightGenerationStrategy::Me) return;
  Walk(startNode, seed, mapParameters, [&](const TileRequest& tile) {
    tileGeneration.InstantiateTile(tile.cell, tile.level,
                                   tile.slope ? tileGeneration.slopeTile.get() : tileGeneration.flatTile.get(),
                                   tile.direction, tile.parentDir);
  });
}

void MazeHeightGenerator::Walk(NodeTree& startNode, int seed, const MapParameters& mapParameters,
                               const std::function<void(const TileRequest&)>& place) {
  ConsistentRandom random(seed);
  Walk(startNode, random, mapParameters, place);
}

void MazeHeightGenerator::Walk(NodeTree& startNode, engine::SystemRandom& random, const MapParameters& mapParameters,
                               const std::function<void(const TileRequest&)>& place) {
  std::deque<NodeTree*> pending;
  int h = 0;
  NodeTree* node = &startNode;
  while (node) {
    NodeTree* next = nullptr;
    bool jump = false;
    // The first child is followed at once while its siblings queue up; at a dead end the oldest
    // queued sibling is next.
    if (!node->children.empty()) {
      next = node->children.front().get();
      for (std::size_t i = 1; i < node->children.size(); ++i) pending.push_back(node->children[i].get());
    } else if (!pending.empty()) {
      next = pending.front();
      pending.pop_front();
      jump = true;
    }

    Vector2Int dir{0, 0};
    if (node->children.size() == 1 && node->parent) dir = node->children.front()->position - node->position;
    // Only a straight corridor cell may slope: (2,1) entered from (1,1) qualifies if its only
    // child is (3,1), but not if it is (2,2).
    const bool candidate =
        node->children.size() == 1 && node->parent && dir == node->position - node->parent->position;
    bool slope = false;
    if (candidate) slope = random.NextDouble() < mapParameters.volatility;

    TileRequest tile;
    tile.cell = node->position;
    int childDir = 0;
    if (slope) {
      bool up;
      if (node->yDir > 0) {
        up = true;
      } else if (node->yDir < 0) {
        up = false;
      } else {
        const double r2 = random.NextDouble();
        // With chance p the slope heads back towards level 0, otherwise a coin decides. For a bias
        // of 0.5 at level -2, p is about 0.37, so it climbs with a chance of about 0.68. At level
        // 0 p is 1 and the slope goes down.
        const double p = std::exp(-static_cast<double>(mapParameters.flatMapBias) * std::abs(h));
        if (r2 < p) up = h < 0;
        else up = random.NextDouble() < 0.5;
      }
      tile.slope = true;
      // A slope is placed at its lower level and its direction points uphill. Climbing from 2
      // places it at 2 and leaves h at 3; descending from 3 places it at 2 and leaves h at 2.
      if (up) {
        tile.level = h;
        tile.direction = Vector3(static_cast<float>(dir.x), 0, static_cast<float>(dir.y));
        h += 1;
        childDir = 1;
      } else {
        h -= 1;
        tile.level = h;
        tile.direction = Vector3(static_cast<float>(-dir.x), 0, static_cast<float>(-dir.y));
        childDir = -1;
      }
    } else {
      tile.level = h;
      tile.direction = Vector3(static_cast<float>(dir.x), 0, static_cast<float>(dir.y));
    }
    // A slope directly after this one must keep its direction; a flat tile passes on 0 and frees
    // the choice.
    for (auto& child : node->children) child->yDir = childDir;
    node->height = h;
    if (node->parent) {
      Vector2Int p = node->position - node->parent->position;
      tile.parentDir = Vector3(static_cast<float>(p.x), 0, static_cast<float>(p.y));
    } else {
      tile.parentDir = tile.direction;
    }
    place(tile);

    node = next;
    // h still holds the level of the branch just finished, so a queued sibling restarts from the
    // level its parent stored.
    if (jump && node && node->parent) h = node->parent->height;
  }
}
