#pragma once
// The crypt generator of the graveyard's tile stages. It chains a corridor of template pieces far
// away from the stage (from (2000, 2000, 2000)): the start piece, 3 or 4 middle pieces and the end
// piece, each fitted with its start frame on the previous piece's end frame. A piece whose box
// overlaps the corridor so far is rejected (a middle piece only stays when the piece after it fits
// too); the fifth rejection of a generation starts it over with a new length. The pieces'
// colliders are then merged into one welded ground mesh ("MapMesh"), a navigation mesh is built on
// it and the corridor's walking time becomes the crypt's time limit.
//
// Every draw comes from one ConsistentRandom in a fixed order (length; per piece: template, a
// mirror draw for a piece that may mirror, a reverse draw for one that may reverse), so a seed and
// a dungeon type give the same corridor in every process.
//
// Index: [Types] [Boss room] [Pieces] [Navigation] [Controller]
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/consistent_random.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/nav/nav.h"
#include "engine/routines/routines.h"

namespace engine {
class BoxCollider;
class MeshCollider;
class MeshFilter;
class Mesh;
}  // namespace engine

// ---- [Types] ------------------------------------------------------------------------------------
#define QR_EDUNGEONTYPE(X) X(Normal, 0) X(BossDungeon, 1)
#include "engine/text/enum.h"
QR_ENUM(EDungeonType, int32_t, QR_EDUNGEONTYPE)

// ---- [Boss room] --------------------------------------------------------------------------------
// The crypt's boss room, as the layers below the room itself read it: whether its boss has spawned,
// is being fought or is dead, and how far its lights are up.
class CryptBossRoom : public engine::Component {
 public:
  bool hasSpawnedBoss = false;
  bool isFightingBoss = false;
  bool isBossDefeated = false;  // its boss is dead (the music muffles outside the final swarm)
  engine::Handle<engine::GameObject> interactableGhostBossLeave;  // its exit door
  engine::Handle<engine::Transform> playerTeleportPoint;  // where the boss crypt's exit puts the player
  // How far the room's lights are up (1 full); its lamps only burn down while it is at least 0.85.
  // Stays at 1 until the room darkens itself.
  static inline float darknessLightIntensityMultiplier = 1;
  // The player stands in a lit lamp's zone (the room recomputes it every physics step; stage scope).
  static inline bool isPlayerInsideLight = false;
  // The room's Ghost King died (not raised when it only left); progression listens.
  static inline engine::Event<> A_BossDied;

  // Starts the room's fight once the player is in; the room itself (above the world) does the work.
  virtual void Activate() {
    gameObject().SetActive(true);
    isFightingBoss = true;
  }
};

// ---- [Pieces] -----------------------------------------------------------------------------------
class RsgStart : public engine::Component {
 public:
  engine::Handle<engine::Transform> spawnTransform;  // where the player enters
};

// One piece of a crypt corridor. Its `start` frame faces into the piece and its `end` frame out of
// it, both along the way the player walks.
class RsgPiece : public engine::Component {
 public:
  bool mirror = false;   // may be mirrored (its frames lie on the mirror plane x = 0)
  bool reverse = false;  // may be walked backwards
  engine::Handle<engine::Transform> start, end;
  engine::Handle<engine::Transform> lowestPoint;     // none: the lower of the two frames
  engine::Handle<engine::GameObject> children;       // the visual part that mirroring flips
  engine::Handle<engine::MeshFilter> meshFilter;     // the floor mesh (under `children`)
  engine::Handle<engine::MeshCollider> newCollider;  // on the piece's own object
  float complexity = 0;                              // not read
  int traverseTime = 0;                              // s the piece adds to the crypt's time limit
  engine::Handle<engine::BoxCollider> boundsCollider;
  std::optional<engine::Bounds> bounds;  // cached by the first GetBounds after placing
  bool mirrored = false;

  void Mirror();
  // The collider's mesh is the floor mesh, or a mirrored copy of it for a mirrored piece.
  void SetCollider();
  // The piece's world box, 0.05 smaller on every axis so that pieces meeting face to face fit.
  engine::Bounds GetBounds();
  float GetLowestCordY() const;

 private:
  std::shared_ptr<engine::Mesh> mirroredMesh_;
};

// Two boxes overlap when they touch or intersect on all three axes.
bool RsgBoxesOverlap(const engine::Bounds& a, const engine::Bounds& b);

// ---- [Navigation] -------------------------------------------------------------------------------
// The crypt's navigation surface: the mesh built from the merged ground, or why it failed.
class NavMeshSurface : public engine::Component {
 public:
  engine::NavMeshSettings settings;
  std::optional<engine::NavMeshData> data;  // the last successful build
  std::string lastError;                    // empty after a success
  // Builds from the merged collider object's mesh; a failure is logged once and kept.
  bool BuildNavMesh(const engine::GameObject& ground);
};

// ---- [Controller] -------------------------------------------------------------------------------
class RsgController : public engine::Component {
 public:
  static constexpr int maxRestarts = 100;  // restarts allowed before a generation gives up

  static inline engine::Handle<RsgController> Instance;  // process scope: the scene's one generator
  // The generator of the current crypt (stage scope: replaced by every Generate).
  static inline std::unique_ptr<ConsistentRandom> random;
  static inline int seed = 0;        // the seed used last (stage scope)
  static inline int customSeed = 0;  // 0: none; set only through SetCustomSeed (process scope)
  // The crypt was built from the stage's own seed (stage scope).
  static inline bool isCurrentMapRandomSeed = true;
  // A crypt is complete, with the lowest floor height of its pieces.
  static inline engine::Event<float> A_GenerationFinished;

  bool combineColliderMesh = true;
  engine::Handle<NavMeshSurface> navmeshSurface;
  std::vector<engine::Handle<engine::GameObject>> middlePieces;  // inactive templates
  engine::Handle<engine::GameObject> roomStart, roomEnd;         // inactive templates
  engine::Handle<CryptBossRoom> roomBoss;
  float generationDelay = 0;  // s before each placement and removal; 0 builds all inside Generate
  float extraTime = 1.2f;
  float extraTimeBoss = 1.0f;
  EDungeonType dungeonType = EDungeonType::Normal;
  float totalTraversalTime = 60;
  std::vector<engine::Handle<RsgPiece>> allPieces;
  std::vector<engine::Bounds> bounds;
  int mapLength = 0;
  int minPieces = 3, maxPieces = 5;  // mapLength in [min, max)
  engine::Vector3 startPosition{2000, 2000, 2000};
  engine::Handle<engine::GameObject> combinedColliderMesh;
  engine::Handle<RsgStart> rsgStart;
  engine::Handle<engine::GameObject> rsgEnd;  // the end piece's leave door
  // The last generation gave up after maxRestarts restarts; its message names the seed.
  std::string generationError;
  int restarts = 0;  // restarts of the last generation

  void Awake() override {
    if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
  }
  void OnDestroy() override {
    if (Instance.get() == this) Instance.Reset();
  }

  // Builds a crypt. With generationDelay 0 it is complete when this returns; false when it gave
  // up (generationError says why).
  bool Generate(int newSeed, EDungeonType type, float& traversalTime);
  void ClearMap();
  static void ReversePiece(RsgPiece& piece);

  static void SetCustomSeed(int newSeed) { customSeed = newSeed; }
  static bool HasCustomSeed() { return customSeed != 0; }
  static bool CanUseCustomSeed();

  // The generator exists, has a boss room, and that room has spawned its boss.
  static bool HasSpawnedBossRoomBoss() {
    RsgController* rsg = Instance.get();
    if (!rsg) return false;
    CryptBossRoom* room = rsg->roomBoss.get();
    return room && room->hasSpawnedBoss;
  }
  // The generator's boss room is fighting its boss.
  static bool IsFightingBossRoomBoss() {
    RsgController* rsg = Instance.get();
    CryptBossRoom* room = rsg ? rsg->roomBoss.get() : nullptr;
    return room && room->isFightingBoss;
  }

 private:
  engine::Routine GenerationRoutine();
  RsgPiece* CreatePiece(int committed);
  void PlacePiece(RsgPiece& piece, RsgPiece* previous);
  void SetTemplatesActive(bool on);
  void MergeColliders();
  void Finish(float lowest);
  bool running_ = false;
};
