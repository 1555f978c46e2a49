/*
 * Checks the maze generator and the height walk that turns its tree into tiles. The tests flatten
 * the tree into a list, parents before children, and use it to work out what should come back. The
 * height walk hands each tile to a callback, where it is checked at once or stored by cell and
 * compared with the tree afterwards. The seeds are fixed, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "core/util/consistent_random.h"
#include "world/maze.h"
#include "world/stage_assets.h"

namespace {

using engine::Vector2Int;

// The node comes before its children, so the root is first. The pointers are borrowed and hold
// only as long as the caller keeps the tree.
void Collect(const NodeTree& n, std::vector<const NodeTree*>& out) {
  out.push_back(&n);
  for (const auto& c : n.children) Collect(*c, out);
}

// Counts the draws the walk makes.
class CountingRandom : public ConsistentRandom {
 public:
  explicit CountingRandom(int seed) : ConsistentRandom(seed) {}
  // The number is passed on unchanged, so the walk sees the same sequence as with a plain
  // generator of that seed.
  double Sample() override {
    ++draws;
    return ConsistentRandom::Sample();
  }
  int draws = 0;
};

MapParameters Params(float volatility, float bias = 1) {
  MapParameters p;
  p.volatility = volatility;
  p.flatMapBias = bias;
  return p;
}

// A straight run: the step in equals the only step out. Coming from (1, 2) through (2, 2) to (3,
// 2) counts, but turning to (2, 3) does not. The root, leaves and forks do not count either. The
// size and parent tests come first because they guard the accesses after them.
bool IsCandidate(const NodeTree& n) {
  return n.children.size() == 1 && n.parent && n.children[0]->position - n.position == n.position - n.parent->position;
}

TEST(Maze, SpanningTreeCoversEveryCellOnceWithAdjacentParents) {
  struct Case {
    int w, h, seed;
  };
  for (Case c : {Case{2, 2, 1}, Case{2, 2, 99}, Case{5, 5, 7}, Case{9, 4, 12345}, Case{12, 12, 2024}}) {
    auto root = Maze::Generate(c.w, c.h, c.seed);
    std::vector<const NodeTree*> nodes;
    Collect(*root, nodes);
    ASSERT_EQ(static_cast<int>(nodes.size()), c.w * c.h) << c.w << "x" << c.h;
    std::set<std::pair<int, int>> cells;
    for (const NodeTree* n : nodes) {
      EXPECT_TRUE(n->position.x >= 0 && n->position.x < c.w && n->position.y >= 0 && n->position.y < c.h);
      cells.insert({n->position.x, n->position.y});
      if (n->parent) {
        Vector2Int d = n->position - n->parent->position;
        EXPECT_EQ(std::abs(d.x) + std::abs(d.y), 1);
      } else {
        EXPECT_EQ(n, root.get());
      }
    }
    // As many nodes as cells, all of them inside the grid and no position twice, means that each
    // cell is covered exactly once.
    EXPECT_EQ(static_cast<int>(cells.size()), c.w * c.h);
  }
  EXPECT_EQ(Maze::Generate(2, 2, 5)->Count(), 4);
}

TEST(Maze, SameSeedSameTree) {
  auto a = Maze::Generate(8, 8, 77), b = Maze::Generate(8, 8, 77);
  std::vector<const NodeTree*> na, nb;
  Collect(*a, na);
  Collect(*b, nb);
  ASSERT_EQ(na.size(), nb.size());
  for (std::size_t i = 0; i < na.size(); ++i) EXPECT_EQ(na[i]->position, nb[i]->position);
}

// The shuffle works in place and returns the same vector; the multiset would show a lost or
// doubled value.
TEST(Maze, ShuffleIsAPermutation) {
  ConsistentRandom r(3);
  std::vector<int> v{0, 1, 2, 3, 4, 5, 6};
  std::vector<int>& same = Maze::Shuffle(v, r);
  EXPECT_EQ(&same, &v);
  std::multiset<int> s(v.begin(), v.end());
  EXPECT_EQ(s, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(HeightWalk, VolatilityZeroIsFlatAtLevelZeroButCandidatesStillDraw) {
  for (int seed : {1, 2, 3, 50}) {
    auto root = Maze::Generate(7, 7, seed);
    std::vector<const NodeTree*> nodes;
    Collect(*root, nodes);
    int candidates = 0;
    for (const NodeTree* n : nodes) candidates += IsCandidate(*n);
    CountingRandom random(seed);
    int tiles = 0;
    MazeHeightGenerator::Walk(*root, random, Params(0), [&](const TileRequest& t) {
      ++tiles;
      EXPECT_FALSE(t.slope);
      EXPECT_EQ(t.level, 0);
    });
    EXPECT_EQ(tiles, 49);
    // The walk draws once for each candidate even when no slope can come of it, and draws nothing
    // for the other cells.
    EXPECT_EQ(random.draws, candidates);
    EXPECT_GT(candidates, 0);
  }
}

// At volatility 1 each candidate must slope and no other cell may, so the tree alone decides where
// the slopes are.
TEST(HeightWalk, VolatilityOneSlopesExactlyTheStraightRuns) {
  for (int seed : {4, 8, 15}) {
    auto root = Maze::Generate(8, 8, seed);
    std::map<std::pair<int, int>, bool> candidate;
    std::vector<const NodeTree*> nodes;
    Collect(*root, nodes);
    for (const NodeTree* n : nodes) candidate[{n->position.x, n->position.y}] = IsCandidate(*n);
    MazeHeightGenerator::Walk(*root, seed, Params(1), [&](const TileRequest& t) {
      EXPECT_EQ(t.slope, (candidate[{t.cell.x, t.cell.y}])) << t.cell.x << "," << t.cell.y;
    });
  }
}

TEST(HeightWalk, StartFlatConsecutiveSlopesAgreeAndLevelZeroGoesDown) {
  for (int seed = 1; seed < 40; ++seed) {
    auto root = Maze::Generate(9, 9, seed);
    std::map<std::pair<int, int>, TileRequest> placed;
    std::vector<TileRequest> order;
    MazeHeightGenerator::Walk(*root, seed, Params(0.6f, 0.5f), [&](const TileRequest& t) {
      placed[{t.cell.x, t.cell.y}] = t;
      order.push_back(t);
    });
    ASSERT_EQ(order.size(), 81u);
    EXPECT_FALSE(order.front().slope);
    EXPECT_EQ(order.front().level, 0);
    std::vector<const NodeTree*> nodes;
    Collect(*root, nodes);
    for (const NodeTree* n : nodes) {
      if (!n->parent) continue;
      const TileRequest& t = placed[{n->position.x, n->position.y}];
      const TileRequest& p = placed[{n->parent->position.x, n->parent->position.y}];
      // Two slopes must agree only when the parent is itself a straight run, because the path then
      // goes on in the same direction.
      if (!t.slope || !p.slope || !IsCandidate(*n->parent)) continue;
      // A slope goes up when its direction equals the direction to the parent, and down otherwise.
      const bool upT = t.direction == t.parentDir, upP = p.direction == p.parentDir;
      EXPECT_EQ(upT, upP) << "seed " << seed;
    }
    // Before the first slope everything is flat at level 0, so the first slope is a free choice at
    // level 0: it always goes down.
    for (const TileRequest& t : order)
      if (t.slope) {
        EXPECT_NE(t.direction, t.parentDir) << "seed " << seed;
        // A downward slope reports the level it leads to, so the first one, coming from level 0,
        // gives -1.
        EXPECT_EQ(t.level, -1);
        break;
      }
  }
}

}  // namespace
