#pragma once
// PhysicsWorld's Bullet backend: records, the Bullet world and the per-step scratch buffers.
// Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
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

// What a Bullet collision object stands for: userIndex holds the record slot, userIndex2 the kind.
enum ObjectKind : int { kQueryObject = 0, kBodyObject = 1, kColliderObject = 2 };

inline constexpr int kBoundsFresh = 1;  // user index 3 of a body whose bounds the crowd pass refreshed
inline constexpr float kContactOffset = 0.01f;  // a manifold point this close counts as touching
inline constexpr float kMaxQueryDistance = 1.0e6f;

struct BodyRec {
  uint32_t generation = 1;
  bool alive = false;
  bool enabled = true;
  bool inWorld = false;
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
  // Scaled sizes.
  float radius = 0, halfSegment = 0;
  Vector3 halfExtents;
  Bounds meshBounds;  // unscaled vertex bounds
  uint32_t queryStamp = 0;
  std::unique_ptr<TriangleGrid> grid;  // built on first crowd use
};

struct PairRec {
  uint32_t a = 0, b = 0;  // collider slots; a was created first
  uint64_t order = 0;     // creation sequence
  bool alive = false;
  bool trigger = false;
  bool fresh = false;
  uint32_t lastSeen = 0;
  uint32_t pointCount = 0, firstPoint = 0, cursor = 0;
};

struct ScratchPoint {
  uint32_t pair;
  ContactPoint point;
};

// A crowd body touching a static collider, found by the crowd pass rather than by Bullet.
struct CrowdContact {
  uint32_t crowdCollider = 0, staticCollider = 0;
  Vector3 point;   // on the static surface
  Vector3 normal;  // from the static collider toward the crowd body
  float separation = 0.0f;
};

// The crowd pass's per-step arrays (structure of arrays, indexed like crowdBodies).
struct CrowdScratch {
  std::vector<float> x, y, z, vx, vz, fx, fz, r, hs, w;
  std::vector<int> layer;
  std::vector<std::pair<uint64_t, uint32_t>> order;  // (cell key, body) sorted
  std::vector<uint32_t> table;                       // cell key -> first index in order
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // candidate pairs for this step
  void Resize(size_t n) {
    for (auto* v : {&x, &y, &z, &vx, &vz, &fx, &fz, &r, &hs, &w}) v->resize(n);
    layer.resize(n);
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
  mutable std::vector<RaycastHit> hitScratch;
  mutable std::vector<uint32_t> overlapScratch;
  mutable uint32_t queryStamp = 0;

  // Crowd scratch
  std::vector<uint32_t> crowdBodies;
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
  void GatherCrowd();
  void SeparateCrowds();
  void ResolveCrowdStatics(float dt);
  void RefreshCrowdBounds(BodyRec& b);
  void RefreshBoundsAfterStep();
  void AddTouch(uint32_t s0, uint32_t s1, Vector3 point, Vector3 normal, float separation);
  void CollectContacts();

  // -- queries --
  bool PassesQuery(const ColliderRec& c, int mask, bool hitTriggers) const;
  void GatherRayCandidates(const btVector3& from, const btVector3& to, const btVector3& aabbMin,
                           const btVector3& aabbMax) const;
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
};

}  // namespace engine
