#pragma once
// PhysicsWorld's Bullet backend: records, the Bullet world and the per-step scratch buffers.
// Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/physics.h"

namespace engine {

namespace physics_detail {

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform Pose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }
// The same pose with its basis made a pure rotation again. Poses here are composed from each other
// and undone by transposing (btTransform::inverse), which doubles any scale a basis has picked up
// from rounding; a body rebuilt again and again (a pooled object's collider refreshed each reuse)
// would otherwise grow that error until its pose is infinite and then NaN.
inline btTransform Rigid(const btTransform& t) {
  btQuaternion q;
  t.getBasis().getRotation(q);
  return btTransform(q.normalized(), t.getOrigin());
}

// Combine rules: when the two sides differ, the higher-ranked rule wins (Average < Minimum <
// Multiply < Maximum).
inline int CombineRank(PhysicMaterialCombine c) {
  switch (c) {
    case PhysicMaterialCombine::Average: return 0;
    case PhysicMaterialCombine::Minimum: return 1;
    case PhysicMaterialCombine::Multiply: return 2;
    case PhysicMaterialCombine::Maximum: return 3;
  }
  return 0;
}

inline float Combine(PhysicMaterialCombine a, PhysicMaterialCombine b, float x, float y) {
  PhysicMaterialCombine rule = CombineRank(a) >= CombineRank(b) ? a : b;
  switch (rule) {
    case PhysicMaterialCombine::Average: return (x + y) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(x, y);
    case PhysicMaterialCombine::Multiply: return x * y;
    case PhysicMaterialCombine::Maximum: return std::max(x, y);
  }
  return x;
}

// Asks the cache for the parts of a body that every step reads: its pose and its velocities.
inline void PrefetchBody(const btRigidBody& rb) {
  __builtin_prefetch(&rb.getWorldTransform());
  __builtin_prefetch(&rb.getLinearVelocity());
  __builtin_prefetch(&rb.getLinearFactor());
}

// What a Bullet collision object stands for: userIndex holds the record slot, userIndex2 the kind.
enum ObjectKind : int { kQueryObject = 0, kBodyObject = 1, kColliderObject = 2 };

inline constexpr float kContactOffset = 0.01f;  // a manifold point this close counts as touching
inline constexpr float kMaxQueryDistance = 1.0e6f;
inline constexpr float kMaxSpin = 7.0f;  // rad/s: the usual engine cap on spin, so thrown objects do not blur

struct BodyRec {
  uint32_t generation = 1;
  bool alive = false;
  bool enabled = true;
  bool inWorld = false;
  bool crowd = false;       // stepped by the crowd tier (see CrowdBody); its rb is not in Bullet's world
  bool crowdStale = false;  // a crowd body moved, added or re-placed since the query grid was built
  int crowdIndex = -1;      // its CrowdBody, while crowd
  BodyDesc desc;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCollisionShape> ownShape;  // compound or empty shape, when the body needs one
  btTransform comOffset = btTransform::getIdentity();  // rb transform = body pose * comOffset
  std::vector<uint32_t> colliders;                     // attached collider slots, in attach order
  int singleCollider = -1;                             // the one solid collider, when exactly one
  // Accumulated until the next simulate.
  Vector3 force, acceleration, impulse, velocityChange;
  Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  Vector3 stepVelocity;  // the velocity that entered the last step's solver
};

// A crowd body's state, kept by the crowd tier in one array in body slot order. While a body is in
// the crowd its pose, velocities and sleep state live here, along with copies of the settings the
// step reads, so a step over a crowd walks one small record a body instead of the scattered
// btRigidBody objects and body and collider records. Its btRigidBody catches up only when
// something else needs it (Impl::Rb, Impl::RbNow) and is read back at the next step.
struct alignas(16) CrowdBody {
  enum Sync : uint8_t {
    kRbBehind,  // this record is newer than the btRigidBody
    kSynced,
    kRbAhead,   // the btRigidBody was handed out and may be newer: read it back before use
  };
  btTransform pose = btTransform::getIdentity();  // the btRigidBody's world transform (the collider's shape frame)
  btVector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
  btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
  Vector3 stepVelocity;  // the velocity that entered the last step
  float deactivationTime = 0;
  float invMass = 1, radius = 0, halfSegment = 0;
  float sleepLinear = 0, sleepAngular = 0, drag = 0, angularDrag = 0;
  float friction = 0, bounciness = 0;  // the collider's material
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average, bounceCombine = PhysicMaterialCombine::Average;
  uint32_t body = 0, collider = 0;  // slots
  uint32_t colliderGeneration = 0;
  uint32_t lastPair = UINT32_MAX;  // the pair of its last contact, tried first at the next
  int activation = 0;  // Bullet's activation state
  int layer = 0;
  int axis = 1;  // the capsule's axis
  bool capsule = false;
  bool useGravity = true;
  bool triggers = false;  // the body carries trigger colliders that follow it
  bool ignores = false;   // its collider ignores some others
  bool pending = false;   // forces or moves wait in the body record
  Sync sync = kSynced;

  // As btCollisionObject's.
  bool IsActive() const { return activation != FIXED_BASE_MULTI_BODY && activation != ISLAND_SLEEPING && activation != DISABLE_SIMULATION; }
  void SetActivation(int state) {
    if (activation != DISABLE_DEACTIVATION && activation != DISABLE_SIMULATION) activation = state;
  }
  void Activate() { SetActivation(ACTIVE_TAG), deactivationTime = 0; }
};

// Triangles of a mesh collider binned on a grid over its local x/z plane (sizes scaled), so the
// crowd pass finds the few triangles under a body without walking the mesh tree.
struct TriangleGrid {
  Vector3 origin;  // local minimum corner
  float cell = 1.0f;
  int nx = 1, nz = 1;
  std::vector<Vector3> verts;    // scaled local vertices, three per triangle
  struct Entry {
    uint32_t tri;
    float minx, maxx, miny, maxy, minz, maxz;  // the triangle's local bounds
  };
  std::vector<uint32_t> start;   // nx * nz + 1 offsets into entries
  std::vector<Entry> entries;
  std::vector<uint32_t> stamp;   // per triangle, to test each once per query
  uint32_t now = 0;
};

struct ColliderRec {
  uint32_t generation = 1;
  bool alive = false;
  bool inWorld = false;
  bool quiet = false;  // nobody listens to its contacts
  ColliderDesc desc;
  uint64_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;              // what Bullet collides
  std::unique_ptr<btBvhTriangleMeshShape> meshBase;     // unscaled mesh, when shape is a scaled wrapper
  std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
  btTransform shapeLocal = btTransform::getIdentity();  // shape frame in the object's frame
  btTransform bodyLocal = btTransform::getIdentity();   // object frame in the body's pose frame
  std::unique_ptr<btCollisionObject> standalone;        // static colliders and triggers
  int childIndex = -1;                                  // slot in the body's compound shape
  std::vector<uint32_t> ignored;                        // IgnoreCollision partners (slots)
  std::vector<uint32_t> pairs;                          // active contact pairs (pair pool indices)
  // A static solid's shape pose, taken when the crowd pass last listed the statics (any change to
  // a static collider makes it list them again).
  btTransform staticPose = btTransform::getIdentity();
  Quaternion staticRotation;
  // Scaled sizes.
  float radius = 0, halfSegment = 0;
  Vector3 halfExtents;
  Bounds meshBounds;  // unscaled vertex bounds
  uint32_t queryStamp = 0;
  std::unique_ptr<TriangleGrid> grid;  // built on first crowd use
};

struct PairRec {
  uint32_t a = 0, b = 0;  // collider slots; a was created first
  uint32_t atA = 0, atB = 0;  // its places in colliders[a].pairs and colliders[b].pairs
  uint64_t order = 0;     // creation sequence
  bool alive = false;
  bool trigger = false;
  bool fresh = false;
  bool quiet = false;  // both sides quiet: no events, no points (kept by SetColliderQuiet)
  uint32_t lastSeen = 0;
  uint32_t pointCount = 0, firstPoint = 0, cursor = 0;
};

struct ScratchPoint {
  uint32_t pair;
  ContactPoint point;
};

// A crowd body touching another collider (a static one, a trigger or another tier's body), found
// by the crowd pass rather than by Bullet.
struct CrowdContact {
  uint32_t crowdIndex = 0;  // the crowd body's record
  uint32_t crowdCollider = 0, otherCollider = 0;
  Vector3 point;   // on the other collider's surface
  Vector3 normal;  // from the other collider toward the crowd body
  float separation = 0.0f;
};

// Crowd bodies binned by their centre on a uniform grid in the ground plane: a sorted list of
// (cell key, id) with an open-addressed table from a cell's key to its first entry. Each entry
// keeps the body's bounds, so a look-up rejects most neighbours without touching their records.
struct CrowdGrid {
  struct Entry {
    uint64_t key;
    uint32_t id;
    float x, z, reach;  // centre, and how far the body reaches from it in the ground plane
    float ylo, yhi;
  };
  float invCell = 1.0f;
  float reach = 0.0f;  // the widest entry's reach
  std::vector<Entry> order;
  std::vector<uint32_t> table;
  std::vector<std::pair<uint64_t, uint32_t>> keys;  // scratch of Build
  std::vector<Entry> sorted;
  std::vector<uint32_t> counts;
  static int32_t ToCell(float v, float inv) {
    float f = std::floor(v * inv);
    return f < -1.0e9f ? -1000000000 : (f > 1.0e9f ? 1000000000 : static_cast<int32_t>(f));
  }
  // Rows of z, then x.
  static uint64_t Key(int32_t x, int32_t z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(z) ^ 0x80000000u) << 32) | (static_cast<uint32_t>(x) ^ 0x80000000u);
  }
  // The cells a key was made of.
  static int32_t CellX(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key & 0xffffffffu) ^ 0x80000000u); }
  static int32_t CellZ(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u); }
  size_t SlotOf(uint64_t key) const {
    size_t mask = table.size() - 1;
    size_t h = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    while (table[h] != UINT32_MAX && order[table[h]].key != key) h = (h + 1) & mask;
    return h;
  }
  // Fills in the keys of the entries already pushed into order, in increasing id, and sorts them
  // by (cell, id).
  void Build(float cellSize);
  // Calls f(entry) for every entry whose bounds meet the box in the ground plane.
  template <class F>
  void ForEachInBox(float minx, float maxx, float minz, float maxz, F&& f) const {
    if (order.empty()) return;
    float x0 = minx - reach, x1 = maxx + reach, z0 = minz - reach, z1 = maxz + reach;
    auto meets = [&](const Entry& e) {
      return e.x + e.reach >= minx && e.x - e.reach <= maxx && e.z + e.reach >= minz && e.z - e.reach <= maxz;
    };
    int32_t cx0 = ToCell(x0, invCell), cx1 = ToCell(x1, invCell), cz0 = ToCell(z0, invCell), cz1 = ToCell(z1, invCell);
    double cells = (static_cast<double>(cx1) - cx0 + 1) * (static_cast<double>(cz1) - cz0 + 1);
    if (!(cells <= static_cast<double>(order.size()))) {
      for (const Entry& e : order)
        if (meets(e)) f(e);
      return;
    }
    for (int32_t cz = cz0; cz <= cz1; ++cz)
      for (int32_t cx = cx0; cx <= cx1; ++cx) {
        uint64_t key = Key(cx, cz);
        size_t h = SlotOf(key);
        if (table[h] == UINT32_MAX) continue;
        for (size_t q = table[h]; q < order.size() && order[q].key == key; ++q)
          if (meets(order[q])) f(order[q]);
      }
  }
};

// The crowd pass's per-step arrays, indexed like crowdState.
struct CrowdScratch {
  // What the separation passes move: the ground-plane position and velocity, together.
  struct Flat {
    float x, z, vx, vz;
  };
  // A candidate pair with what stays fixed over the passes.
  struct Pair {
    uint32_t a, b;
    float sumR, wa, wb;  // touching distance; each side's share of a push, by mass
    float fxa, fza, fxb, fzb;  // the sides' linear factors in the plane
  };
  std::vector<Flat> flat;
  std::vector<float> y, r, hs;
  std::vector<int> layer;
  std::vector<uint8_t> touched;                      // in solid contact with a moving body of Bullet's
  CrowdGrid grid;                                    // ids index the arrays; built before separation
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // candidate pairs for this step
  std::vector<std::pair<uint32_t, uint32_t>> pairScratch;
  std::vector<Pair> pairData;  // the same pairs, sorted
  std::vector<uint32_t> pairStart;
  float shift = 0.0f;                                // the farthest separation moved a body since
  void Resize(size_t n) {
    flat.resize(n);
    for (auto* v : {&y, &r, &hs}) v->resize(n);
    layer.resize(n);
    touched.assign(n, 0);
  }
};

// A broadphase proxy's filter group (its layer's bit) and mask (the layers it meets).
struct ProxyFilter {
  int group, mask;
};

struct ObjectInfo {
  int body = -1;      // body slot
  int collider = -1;  // collider slot, -1 for a body with several colliders
  int layer = 0;
  bool trigger = false;
  bool dynamic = false;
  bool crowd = false;   // a crowd body: its static contacts are ours, not Bullet's
  bool solidStatic = false;
};

class Dispatcher;
class DynamicsWorld;
class PairCache;
struct OverlapFilter;

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using BodyRec = physics_detail::BodyRec;
  using ColliderRec = physics_detail::ColliderRec;

  Impl();
  ~Impl();

  // Bullet
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<physics_detail::Dispatcher> dispatcher;
  std::unique_ptr<physics_detail::PairCache> pairCache;  // the broadphase's; outlives it
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;  // a physics_detail::DynamicsWorld
  std::unique_ptr<physics_detail::OverlapFilter> filter;
  btEmptyShape emptyShape;  // bodies without a solid collider

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  int64_t steps = 0;
  uint64_t nextSerial = 1;
  uint32_t ignoreMatrix[kLayerCount] = {};  // bit j of row i: layers i and j do not collide
  bool filterDirty = false;
  int crowdMask = 0;

  std::vector<BodyRec> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<ColliderRec> colliders;
  std::vector<uint32_t> freeColliders;

  // Contacts
  std::vector<physics_detail::PairRec> pairs;
  std::vector<uint32_t> freePairs;
  std::vector<uint32_t> pairOrder;  // live pairs in creation order
  std::vector<uint32_t> newPairs;
  std::vector<physics_detail::ScratchPoint> scratchPoints;
  std::vector<ContactEvent> events;
  std::vector<ContactPoint> points;
  uint64_t nextPairOrder = 1;
  uint32_t stepStamp = 0;

  // Query scratch (queries are const on the world but reuse these buffers).
  mutable std::vector<const btCollisionObject*> candidates;
  mutable std::vector<const btCollisionObject*> crowdScratchCandidates;
  mutable std::vector<RaycastHit> hitScratch;
  mutable std::vector<uint32_t> overlapScratch;
  mutable uint32_t queryStamp = 0;

  // Crowd
  mutable std::vector<physics_detail::CrowdBody> crowdState;  // in body slot order
  std::vector<uint32_t> crowdPull;  // body slots whose btRigidBody was handed out since the last step
  // The crowd as queries see it between steps: built on the first query after a step; bodies moved
  // or added since then are kept aside in queryStale and looked at one by one.
  mutable physics_detail::CrowdGrid queryGrid;
  mutable std::vector<uint32_t> queryStale;
  mutable bool queryGridValid = false;
  physics_detail::CrowdScratch crowd;
  std::vector<physics_detail::CrowdContact> crowdContacts;
  std::vector<const btCollisionObject*> crowdCandidates;
  std::vector<uint32_t> staticSolids;  // solid static colliders in the world, when few
  std::vector<Bounds> staticBounds;
  bool staticsDirty = true;

  // -- records --
  BodyRec* Body(BodyId id);
  const BodyRec* Body(BodyId id) const;
  ColliderRec* Col(ColliderId id);
  const ColliderRec* Col(ColliderId id) const;
  BodyRec* BodyOf(const ColliderRec& c);
  const BodyRec* BodyOf(const ColliderRec& c) const;
  bool ColliderActive(const ColliderRec& c) const;

  // -- poses --
  btTransform BodyPose(const BodyRec& b) const;
  void SetBodyPose(BodyRec& b, const btTransform& pose, bool kinematicTeleport);
  btTransform ObjectPose(const ColliderRec& c) const;
  btTransform ShapeWorld(const ColliderRec& c) const { return ObjectPose(c) * c.shapeLocal; }
  void SyncTriggers(BodyRec& b);

  // -- shapes and membership --
  void BuildShape(ColliderRec& c);
  void RebuildBody(uint32_t bodySlot);
  void AddStandalone(ColliderRec& c);
  void RemoveStandalone(ColliderRec& c);
  void UpdateBodyFlags(BodyRec& b);
  void UpdateMass(BodyRec& b);
  void ReaddAll();
  void Readd(const btCollisionObject* obj);
  void DropPairsOf(uint32_t colliderSlot);
  void DropPair(uint32_t pairIndex);
  void ForgetIgnores(uint32_t colliderSlot);
  void RefreshCollider(uint32_t slot);
  void RefreshColliderNow(uint32_t slot);
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // replaced shapes, freed after the rebuild
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> retiredMeshes;

  // -- filtering --
  physics_detail::ObjectInfo Info(const btCollisionObject* obj) const;
  bool ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const;
  bool LayersCollide(int a, int b) const { return ((ignoreMatrix[a & 31] >> (b & 31)) & 1u) == 0; }
  bool Ignored(uint32_t a, uint32_t b) const;
  physics_detail::ProxyFilter FilterOf(const btCollisionObject& obj) const;
  int ColliderForPoint(const btCollisionObject* obj, int index) const;

  // -- stepping --
  void ApplyPendingMotion(float dt);
  bool IsCrowdBody(const BodyRec& b) const;
  // A body's btRigidBody, for code that may change it: a crowd body's is brought up to date first
  // and read back into its record before the crowd tier next uses it.
  btRigidBody& Rb(BodyRec& b);
  // The same for reading only.
  const btRigidBody& RbNow(const BodyRec& b) const;
  // A crowd body's record, current (read back from the btRigidBody when that was handed out);
  // null for other bodies.
  physics_detail::CrowdBody* Crowd(BodyRec& b);
  const physics_detail::CrowdBody* CrowdNow(const BodyRec& b) const;
  const btTransform& WorldTransform(const BodyRec& b) const;  // the btRigidBody's pose, wherever it lives
  // Forces or moves wait in the body record: a crowd body's record must look there at the step.
  void MarkPending(BodyRec& b) {
    if (b.crowdIndex >= 0) crowdState[static_cast<size_t>(b.crowdIndex)].pending = true;
  }
  void PushCrowd(physics_detail::CrowdBody& cb) const;  // record to btRigidBody
  void PullCrowd(physics_detail::CrowdBody& cb) const;  // btRigidBody and body records to record
  // A dynamic body's pending motion: MovePosition/MoveRotation, then forces and the velocity update.
  void ApplyMoves(BodyRec& b);
  static bool Pushed(const BodyRec& b);
  void ApplyPushes(BodyRec& b, btRigidBody& rb, float dt);
  void ApplyCrowdMotion(physics_detail::CrowdBody& cb, float dt);
  // Puts an enabled body into the simulation: Bullet's world, or the crowd tier when it qualifies.
  void AddToWorld(BodyRec& b);
  void RemoveFromWorld(BodyRec& b);
  void MarkCrowdMoved(uint32_t bodySlot);
  // Reads back the crowd records whose btRigidBody was handed out, and applies the crowd's pending
  // forces and moves (ApplyPendingMotion does the other bodies).
  void GatherCrowd(float dt);
  void SeparateCrowds();
  void MeetOthers();
  // Moves each crowd body by its velocities, then out of the static colliders it overlaps.
  void StepCrowd(float dt);
  void ResolveCrowdStatics(physics_detail::CrowdBody& cb);
  void RefreshBoundsAfterStep();
  // Returns the pair, or UINT32_MAX when the two cannot touch.
  uint32_t AddTouch(uint32_t s0, uint32_t s1, Vector3 point, Vector3 normal, float separation);
  void AddCrowdTouch(const physics_detail::CrowdContact& cc);
  // One touch of a known pair; ga and gb are the generations of its colliders a and b.
  void TouchPair(uint32_t pairIndex, bool swap, uint32_t ga, uint32_t gb, Vector3 point, Vector3 normal, float separation);
  void CollectContacts();

  // -- queries --
  bool PassesQuery(const ColliderRec& c, int mask, bool hitTriggers) const;
  void GatherRayCandidates(const btVector3& from, const btVector3& to, const btVector3& aabbMin,
                           const btVector3& aabbMax, int mask) const;
  template <class F>
  void ForEachCollider(const btCollisionObject* obj, F&& f) const;
  bool RayCollider(const ColliderRec& c, Vector3 origin, Vector3 dir, float maxDistance, RaycastHit& hit) const;
  // Ray hits into hitScratch, sorted; returns the count.
  int RayAll(Vector3 origin, Vector3 direction, float maxDistance, int mask, bool hitTriggers) const;
  // Colliders overlapping the shape at the pose (slots into overlapScratch, sorted by serial).
  int Overlap(const btConvexShape& shape, const btTransform& pose, int mask, bool hitTriggers, bool stopAtFirst) const;
  // Convex cast: fills hitScratch sorted. includeStartOverlaps: report them at distance 0.
  int Cast(Vector3 p0, Vector3 p1, float radius, Vector3 direction, float maxDistance, int mask, bool hitTriggers,
           bool includeStartOverlaps) const;
  void SortHits() const;
  RaycastHit MakeHit(uint32_t colliderSlot) const;
  // Crowd bodies whose bounds may meet the world box, when the mask takes any crowd layer: their
  // Bullet objects, appended to out (which queries then treat like the broadphase's candidates).
  void GatherCrowdCandidates(Vector3 min, Vector3 max, int mask, std::vector<const btCollisionObject*>& out) const;
  void EnsureQueryGrid() const;
};

}  // namespace engine
