// PhysicsWorld queries: rays, sphere and capsule casts, overlaps.
//
// Candidates come from Bullet's broadphase; the exact tests are ours for the primitive shapes (so
// distances are exact and a ray that starts inside a shape misses it) and Bullet's for meshes and
// for swept shapes. Results are sorted by distance then collider creation (casts) or by creation
// (overlaps) and cut to the caller's buffer.
//
// Index: [Helpers] [Rays] [Overlaps] [Casts] [Public]
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/geometry.h"

namespace engine {

using namespace physics_detail;

// ---- [Helpers] ------------------------------------------------------------------------------
namespace {

// Collects every object whose broadphase bounds the ray may cross, with no filtering; the callers
// apply the mask and the exact tests.
struct RayGather : btBroadphaseRayCallback {
  RayGather(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out) : out_(out) {
    btVector3 d = to - from;
    float len = d.length();
    // A zero-length ray keeps a zero direction here rather than dividing by zero.
    if (len > 0) d /= len;
    for (int i = 0; i < 3; ++i) {
      // An axis the ray does not move along gets a huge inverse in place of a division by zero.
      m_rayDirectionInverse[i] = d[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    // With d of unit length this is the length of the ray: from the origin to (0, 0, 5) it is 5.
    m_lambda_max = d.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    out_.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*>& out_;
};

// Keeps the nearest front-facing triangle hit of one mesh; triangles seen from behind are filtered
// out by the flag.
struct MeshRay : btTriangleRaycastCallback {
  MeshRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {}
  btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangle) override {
    if (fraction < best) best = fraction, bestNormal = normal, bestTriangle = triangle;
    // Bullet takes the returned fraction as its new limit, so triangles farther along the ray are
    // dropped from then on.
    return fraction;
  }
  // Real fractions run from 0 to 1, so 2 loses to the first hit, and a triangle of -1 means
  // nothing was hit.
  float best = 2.0f;
  btVector3 bestNormal{0, 1, 0};
  int bestTriangle = -1;
};

// Keeps the closest contact of one swept shape against one collider. The caller sets `basis` to
// the collider's rotation before the sweep, because some contacts arrive with their normal in the
// collider's local space.
struct SweepResult : btCollisionWorld::ConvexResultCallback {
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Lowering m_closestHitFraction with each accepted hit is what makes later, farther contacts
    // fail this test.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
  btMatrix3x3 basis = btMatrix3x3::getIdentity();
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  int triangle = -1;
};

}  // namespace

// Decides whether a collider may appear in a result at all: it must be in the world, active, on a
// layer in the mask, and not a trigger unless triggers are wanted.
bool PhysicsWorld::Impl::PassesQuery(const ColliderRec& c, int mask, bool hitTriggers) const {
  if (!c.inWorld || !ColliderActive(c)) return false;
  // Bit n of the mask stands for layer n: layer 3 passes a mask of 8, since 8 >> 3 is 1. The
  // unsigned cast keeps a mask such as -1 from being shifted as a negative number. The layer must
  // be below 32.
  if (((static_cast<uint32_t>(mask) >> c.desc.layer) & 1u) == 0) return false;
  return !c.desc.isTrigger || hitTriggers;
}

// Calls f with the slot of each collider a Bullet object stands for. A collider object's user
// index is the slot itself; a body object's is an index into `bodies`, and its enabled, solid
// colliders are visited in turn. Objects of other kinds yield nothing.
template <class F>
void PhysicsWorld::Impl::ForEachCollider(const btCollisionObject* obj, F&& f) const {
  int kind = obj->getUserIndex2();
  if (kind == kColliderObject) {
    f(static_cast<uint32_t>(obj->getUserIndex()));
  } else if (kind == kBodyObject) {
    for (uint32_t s : bodies[obj->getUserIndex()].colliders) {
      const ColliderRec& c = colliders[s];
      if (c.desc.enabled && !c.desc.isTrigger) f(s);
    }
  }
}

// Fills in only the identity of a hit; distance, normal and the rest keep their defaults until the
// caller sets them. Ids hold the slot plus one, so collider slot 0 is written as 1.
RaycastHit PhysicsWorld::Impl::MakeHit(uint32_t slot) const {
  RaycastHit h;
  h.colliderId = ColliderId{slot + 1, colliders[slot].generation};
  h.bodyId = colliders[slot].desc.body;
  return h;
}

// Equal distances fall back to the creation serial, since std::sort alone may leave ties in any
// order. The lookup takes one off the slot to undo what MakeHit added.
void PhysicsWorld::Impl::SortHits() const {
  std::sort(hitScratch.begin(), hitScratch.end(), [&](const RaycastHit& x, const RaycastHit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return colliders[x.colliderId.slot - 1].serial < colliders[y.colliderId.slot - 1].serial;
  });
}

void PhysicsWorld::Impl::GatherRayCandidates(const btVector3& from, const btVector3& to, const btVector3& aabbMin,
                                             const btVector3& aabbMax, int mask) const {
  // The two bounds are the moving shape's extents around its own centre, and both are zero for a
  // plain ray. The mask narrows only the crowd's part, so callers still have to run PassesQuery on
  // what they find.
  candidates.clear();
  RayGather gather(from, to, candidates);
  // Bullet culls nodes whose entry equals the ray's end; a hair of slack keeps a hit that lies
  // exactly at maxDistance (the exact tests below decide).
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  broadphase->rayTest(from, to, gather, aabbMin - slack, aabbMax + slack);
  // The crowd is not in the broadphase: its bodies under the swept box join the candidates.
  GatherCrowdCandidates(Vector3::Min(FromBt(from), FromBt(to)) + FromBt(aabbMin - slack),
                        Vector3::Max(FromBt(from), FromBt(to)) + FromBt(aabbMax + slack), mask, candidates);
  // The tree's order depends on insertion history; sort so results never do.
  std::sort(candidates.begin(), candidates.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
    // Kind and index are stable keys, whereas comparing the pointers would make the order depend
    // on memory addresses.
    if (a->getUserIndex2() != b->getUserIndex2()) return a->getUserIndex2() < b->getUserIndex2();
    return a->getUserIndex() < b->getUserIndex();
  });
  // An object that came in twice would be tested twice and give duplicate hits; the sort has just
  // put such copies side by side.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
}

// ---- [Rays] ---------------------------------------------------------------------------------

bool PhysicsWorld::Impl::RayCollider(const ColliderRec& c, Vector3 origin, Vector3 dir, float maxDistance,
                                     RaycastHit& hit) const {
  // `dir` must be of unit length, because the hit point is worked out as origin plus dir times
  // distance. On a miss the function returns false and the caller drops the hit.
  btTransform t = ShapeWorld(c);
  Vector3 center = FromBt(t.getOrigin());
  Quaternion rot = FromBt(t.getRotation());
  RayShapeHit h;
  switch (c.desc.shape) {
    case ColliderShape::Sphere:
      if (!RaySphere(origin, dir, maxDistance, center, c.radius, h)) return false;
      break;
    case ColliderShape::Capsule: {
      Vector3 axis;
      // A direction outside 0 to 2 falls back to 1, the y axis. For direction 2 the half segment
      // goes into z, is rotated to world space, and the capsule's end centres lie at center plus
      // and minus it.
      axis[c.desc.direction < 0 || c.desc.direction > 2 ? 1 : c.desc.direction] = c.halfSegment;
      Vector3 a = rot * axis;
      if (!RayCapsule(origin, dir, maxDistance, center - a, center + a, c.radius, h)) return false;
      break;
    }
    case ColliderShape::Box:
      if (!RayBox(origin, dir, maxDistance, center, rot, c.halfExtents, h)) return false;
      break;
    case ColliderShape::Mesh: {
      // The shared base mesh is used when there is one; otherwise the collider's own shape serves,
      // but only if it is itself a triangle mesh. With neither, the ray misses.
      const btBvhTriangleMeshShape* bvh = c.meshBase ? c.meshBase.get() : nullptr;
      if (!bvh && c.shape && c.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        bvh = static_cast<const btBvhTriangleMeshShape*>(c.shape.get());
      if (!bvh) return false;
      btVector3 s = ToBt(c.desc.scale);
      // The ray is taken into the mesh's unscaled space, where a fraction along it means the same
      // as in the world. With scale 2 and no rotation or offset, a ray from x = 10 to 0 becomes 5
      // to 0; a triangle at local x = 1 is hit at fraction 0.8, so the distance is 8 and the world
      // point is x = 2.
      btVector3 from = t.invXform(ToBt(origin)) / s;
      btVector3 to = t.invXform(ToBt(origin + dir * maxDistance)) / s;
      MeshRay cb(from, to);
      const_cast<btBvhTriangleMeshShape*>(bvh)->performRaycast(&cb, from, to);
      if (cb.bestTriangle < 0 || cb.best > 1.0f) return false;
      h.distance = cb.best * maxDistance;
      // Normals divide by the scale where points multiply by it, which keeps them perpendicular to
      // a surface stretched unevenly. The division changes their length, hence the normalizing.
      h.normal = Vector3::Normalize(FromBt(t.getBasis() * (cb.bestNormal / s)));
      hit.triangleIndex = cb.bestTriangle;
      break;
    }
  }
  hit.distance = h.distance;
  hit.normal = h.normal;
  hit.point = origin + dir * h.distance;
  return true;
}

int PhysicsWorld::Impl::RayAll(Vector3 origin, Vector3 direction, float maxDistance, int mask, bool hitTriggers) const {
  // Cleared before the early return, so a rejected query leaves an empty list for callers that
  // read hitScratch without looking at the count. The list belongs to the world and the next ray
  // or cast overwrites it, so two queries must not run on one world at the same time.
  hitScratch.clear();
  Vector3 dir = Vector3::Normalize(direction);
  // Written as a negated comparison so that a NaN distance is refused along with negative ones.
  if (dir.sqrMagnitude() == 0.0f || !(maxDistance >= 0.0f)) return 0;
  // An infinite distance is brought down to a finite one here, since the end point is computed
  // from it.
  float dist = std::min(maxDistance, kMaxQueryDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  GatherRayCandidates(from, to, btVector3(0, 0, 0), btVector3(0, 0, 0), mask);
  for (const btCollisionObject* obj : candidates) {
    ForEachCollider(obj, [&](uint32_t slot) {
      const ColliderRec& c = colliders[slot];
      if (!PassesQuery(c, mask, hitTriggers)) return;
      RaycastHit hit = MakeHit(slot);
      if (RayCollider(c, origin, dir, dist, hit)) hitScratch.push_back(hit);
    });
  }
  SortHits();
  return static_cast<int>(hitScratch.size());
}

// ---- [Overlaps] -----------------------------------------------------------------------------

int PhysicsWorld::Impl::Overlap(const btConvexShape& shape, const btTransform& pose, int mask, bool hitTriggers,
                                bool stopAtFirst) const {
  overlapScratch.clear();
  // Each call takes a new stamp, and a collider carrying it is already in the result. This removes
  // duplicates without clearing any marks between queries, and Cast reads the same stamp
  // afterwards.
  uint32_t stamp = ++queryStamp;
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
  probe.setWorldTransform(pose);
  // The probe never joins the world; this tag is how the callback tells it from the object it
  // touches.
  probe.setUserIndex2(kQueryObject);

  struct Callback : btCollisionWorld::ContactResultCallback {
    const Impl* w;
    int mask;
    bool hitTriggers, stopAtFirst;
    uint32_t stamp;
    // Runs before the exact test, so objects with nothing left to report cost no contact work. One
    // wanted collider is enough to let a body through.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (stopAtFirst && !w->overlapScratch.empty()) return false;
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (obj->getUserIndex2() == kQueryObject) return false;
      bool any = false;
      w->ForEachCollider(obj, [&](uint32_t s) {
        const ColliderRec& c = w->colliders[s];
        if (c.queryStamp != stamp && w->PassesQuery(c, mask, hitTriggers)) any = true;
      });
      return any;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Bullet also reports points that are close but still apart, with a positive distance;
      // beyond this small tolerance they do not count as overlap.
      if (cp.getDistance() > 1e-5f) return 0;
      // Bullet may pass the pair in either order, and the child index that names the collider has
      // to come from the side that is not the probe.
      bool firstIsProbe = w0->getCollisionObject()->getUserIndex2() == kQueryObject;
      const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      int slot = w->ColliderForPoint(other, firstIsProbe ? i1 : i0);
      if (slot < 0) return 0;
      ColliderRec& c = const_cast<ColliderRec&>(w->colliders[slot]);
      // needsCollision lets a whole body through, so each contact's own collider is checked again
      // here, and its later contact points are ignored once it is stamped.
      if (c.queryStamp == stamp || !w->PassesQuery(c, mask, hitTriggers)) return 0;
      c.queryStamp = stamp;
      w->overlapScratch.push_back(static_cast<uint32_t>(slot));
      return 0;
    }
  } cb;
  cb.w = this;
  cb.mask = mask;
  cb.hitTriggers = hitTriggers;
  cb.stopAtFirst = stopAtFirst;
  cb.stamp = stamp;
  world->contactTest(&probe, cb);
  // The crowd is not in Bullet's world: its bodies under the probe get the same exact test.
  if (mask & crowdMask) {
    btVector3 mn, mx;
    shape.getAabb(pose, mn, mx);
    crowdScratchCandidates.clear();
    GatherCrowdCandidates(FromBt(mn), FromBt(mx), mask, crowdScratchCandidates);
    for (const btCollisionObject* obj : crowdScratchCandidates) {
      if (stopAtFirst && !overlapScratch.empty()) break;
      // Crowd objects are bodies with one collider, so the filter can run on it directly before
      // the pair test.
      const ColliderRec& c = colliders[bodies[obj->getUserIndex()].singleCollider];
      if (c.queryStamp == stamp || !PassesQuery(c, mask, hitTriggers)) continue;
      world->contactPairTest(&probe, const_cast<btCollisionObject*>(obj), cb);
    }
  }
  // Contacts arrive in Bullet's order, which is no stable one; creation order makes the list
  // repeatable. With stopAtFirst the list can still hold more than one entry, as a single body may
  // report several colliders, so only whether it is empty matters then.
  std::sort(overlapScratch.begin(), overlapScratch.end(),
            [&](uint32_t a, uint32_t b) { return colliders[a].serial < colliders[b].serial; });
  return static_cast<int>(overlapScratch.size());
}

// ---- [Casts] --------------------------------------------------------------------------------

int PhysicsWorld::Impl::Cast(Vector3 p0, Vector3 p1, float radius, Vector3 direction, float maxDistance, int mask,
                             bool hitTriggers, bool includeStartOverlaps) const {
  hitScratch.clear();
  // Negative and NaN values both fail here, and the list is already empty.
  if (!(radius >= 0.0f) || !(maxDistance >= 0.0f)) return 0;
  Vector3 dir = Vector3::Normalize(direction);
  // Without a usable direction the sweep has no length, and only the overlaps at the start can be
  // reported.
  float dist = dir.sqrMagnitude() > 0.0f ? std::min(maxDistance, kMaxQueryDistance) : 0.0f;
  Vector3 axis = p1 - p0;
  float len = axis.magnitude();
  Vector3 mid = (p0 + p1) * 0.5f;
  btQuaternion orient = btQuaternion::getIdentity();
  // Bullet's capsule stands along y, so the pose turns y onto the line from p0 to p1. Below the
  // threshold the axis cannot be normalized, and the sphere is used instead.
  if (len > 1e-6f) orient = shortestArcQuat(btVector3(0, 1, 0), ToBt(axis / len));
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCapsuleShape capsule(std::max(radius, 1e-4f), len);
  const btConvexShape& shape = len > 1e-6f ? static_cast<const btConvexShape&>(capsule) : sphere;
  btTransform start(orient, ToBt(mid));

  // Must run before the sweep and without stopping early, so that every collider touched at the
  // start gets the stamp the sweep looks for.
  Overlap(shape, start, mask, hitTriggers, false);
  uint32_t stamp = queryStamp;  // colliders overlapping at the start carry this stamp
  if (includeStartOverlaps)
    for (uint32_t slot : overlapScratch) hitScratch.push_back(MakeHit(slot));
  if (dist > 0.0f) {
    btTransform end(orient, ToBt(mid + dir * dist));
    btVector3 aabbMin, aabbMax;
    // Taken at the origin with the cast's rotation, because GatherRayCandidates adds these extents
    // to the path of the centre.
    shape.getAabb(btTransform(orient, btVector3(0, 0, 0)), aabbMin, aabbMax);
    GatherRayCandidates(start.getOrigin(), end.getOrigin(), aabbMin, aabbMax, mask);
    for (const btCollisionObject* obj : candidates) {
      ForEachCollider(obj, [&](uint32_t slot) {
        const ColliderRec& c = colliders[slot];
        // A collider overlapped at the start is left out of the sweep, so it appears once if start
        // overlaps were asked for and not at all otherwise.
        if (c.queryStamp == stamp || !PassesQuery(c, mask, hitTriggers)) return;
        btTransform t = ShapeWorld(c);
        SweepResult sweep;
        sweep.basis = t.getBasis();
        // Sweeps against this collider's own shape and pose rather than the object's whole shape,
        // so each collider of a body gets its own hit.
        btCollisionWorld::objectQuerySingle(&shape, start, end, const_cast<btCollisionObject*>(obj), c.shape.get(), t,
                                            sweep, 0);
        if (!sweep.hasHit()) return;
        RaycastHit hit = MakeHit(slot);
        // The distance is how far the shape travels before touching: a fraction of 0.25 over 8
        // units gives 2.
        hit.distance = sweep.m_closestHitFraction * dist;
        Vector3 n = Vector3::Normalize(FromBt(sweep.normal));
        if (Vector3::Dot(n, dir) > 0.0f) n = -n;  // the surface faces back along the cast
        hit.normal = n;
        hit.point = FromBt(sweep.point);
        // Bullet can supply a shape index for other shapes as well, so it is kept only where it
        // names a mesh triangle.
        hit.triangleIndex = c.desc.shape == ColliderShape::Mesh ? sweep.triangle : -1;
        hitScratch.push_back(hit);
      });
    }
  }
  SortHits();
  return static_cast<int>(hitScratch.size());
}

// ---- [Public] -------------------------------------------------------------------------------
namespace {

// An explicit choice by the caller wins; any other value defers to the world's queriesHitTriggers
// setting.
bool HitsTriggers(const PhysicsWorld& w, QueryTriggerInteraction q) {
  if (q == QueryTriggerInteraction::Collide) return true;
  if (q == QueryTriggerInteraction::Ignore) return false;
  return w.queriesHitTriggers;
}

// The list is already sorted, so a short buffer keeps the nearest hits: with five hits and room
// for three, the first three are copied and 3 is returned, not 5.
int CopyHits(const std::vector<RaycastHit>& from, std::span<RaycastHit> to) {
  size_t n = std::min(from.size(), to.size());
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
  return static_cast<int>(n);
}

// Overlaps are ordered by creation, so a buffer that is too small loses the most recently created
// colliders.
int CopyIds(const PhysicsWorld::Impl& w, std::span<ColliderId> to) {
  size_t n = std::min(w.overlapScratch.size(), to.size());
  for (size_t i = 0; i < n; ++i) {
    uint32_t s = w.overlapScratch[i];
    to[i] = ColliderId{s + 1, w.colliders[s].generation};
  }
  return static_cast<int>(n);
}

std::vector<ColliderId> AllIds(const PhysicsWorld::Impl& w) {
  std::vector<ColliderId> out;
  out.reserve(w.overlapScratch.size());
  for (uint32_t s : w.overlapScratch) out.push_back(ColliderId{s + 1, w.colliders[s].generation});
  return out;
}

// Gives the pose of a capsule between two end centres and, through `length`, the distance between
// them, which is the height Bullet's capsule expects. Coinciding points give no rotation and a
// height near zero, in effect a sphere.
btTransform CapsulePose(Vector3 p0, Vector3 p1, float& length) {
  Vector3 axis = p1 - p0;
  length = axis.magnitude();
  btQuaternion q = btQuaternion::getIdentity();
  if (length > 1e-6f) q = shortestArcQuat(btVector3(0, 1, 0), ToBt(axis / length));
  return btTransform(q, ToBt((p0 + p1) * 0.5f));
}

}  // namespace

// `hit` may be null when only the answer matters, and it is left untouched on a miss. All hits are
// gathered and sorted even so, and the first one is the nearest.
bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction q) const {
  int n = impl_->RayAll(origin, direction, maxDistance, layerMask, HitsTriggers(*this, q));
  if (n > 0 && hit) *hit = impl_->hitScratch[0];
  return n > 0;
}

int PhysicsWorld::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                                  int layerMask, QueryTriggerInteraction q) const {
  impl_->RayAll(origin, direction, maxDistance, layerMask, HitsTriggers(*this, q));
  return CopyHits(impl_->hitScratch, results);
}

// Returns a copy, so the result outlives the next query's use of the scratch list.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction q) const {
  impl_->RayAll(origin, direction, maxDistance, layerMask, HitsTriggers(*this, q));
  return impl_->hitScratch;
}

// A sphere is a capsule whose two ends coincide; Cast sees the zero length and sweeps a real
// sphere.
bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance,
                              int layerMask, QueryTriggerInteraction q) const {
  return CapsuleCast(origin, origin, radius, direction, hit, maxDistance, layerMask, q);
}

int PhysicsWorld::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                     float maxDistance, int layerMask, QueryTriggerInteraction q) const {
  return CapsuleCastNonAlloc(origin, origin, radius, direction, results, maxDistance, layerMask, q);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                    int layerMask, QueryTriggerInteraction q) const {
  return CapsuleCastAll(origin, origin, radius, direction, maxDistance, layerMask, q);
}

// Colliders already touching the capsule at the start are ignored here, unlike in the two variants
// below, which report them.
bool PhysicsWorld::CapsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction, RaycastHit* hit,
                               float maxDistance, int layerMask, QueryTriggerInteraction q) const {
  int n = impl_->Cast(p1, p2, radius, direction, maxDistance, layerMask, HitsTriggers(*this, q), false);
  if (n > 0 && hit) *hit = impl_->hitScratch[0];
  return n > 0;
}

// Start overlaps are included; they carry only the ids that MakeHit fills in.
int PhysicsWorld::CapsuleCastNonAlloc(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                      std::span<RaycastHit> results, float maxDistance, int layerMask,
                                      QueryTriggerInteraction q) const {
  impl_->Cast(p1, p2, radius, direction, maxDistance, layerMask, HitsTriggers(*this, q), true);
  return CopyHits(impl_->hitScratch, results);
}

std::vector<RaycastHit> PhysicsWorld::CapsuleCastAll(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                                     float maxDistance, int layerMask,
                                                     QueryTriggerInteraction q) const {
  impl_->Cast(p1, p2, radius, direction, maxDistance, layerMask, HitsTriggers(*this, q), true);
  return impl_->hitScratch;
}

int PhysicsWorld::OverlapSphereNonAlloc(Vector3 center, float radius, std::span<ColliderId> results, int layerMask,
                                        QueryTriggerInteraction q) const {
  // A negative or NaN radius finds nothing, while zero is allowed and raised to a tiny sphere on
  // the next line.
  if (!(radius >= 0.0f)) return 0;
  btSphereShape s(std::max(radius, 1e-4f));
  impl_->Overlap(s, btTransform(btQuaternion::getIdentity(), ToBt(center)), layerMask, HitsTriggers(*this, q), false);
  return CopyIds(*impl_, results);
}

std::vector<ColliderId> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                    QueryTriggerInteraction q) const {
  if (!(radius >= 0.0f)) return {};
  btSphereShape s(std::max(radius, 1e-4f));
  impl_->Overlap(s, btTransform(btQuaternion::getIdentity(), ToBt(center)), layerMask, HitsTriggers(*this, q), false);
  return AllIds(*impl_);
}

namespace {
// Half extents may come in negative or zero; each is made positive and at least 1e-4.
btBoxShape MakeBox(Vector3 halfExtents) {
  Vector3 he(std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
             std::max(std::fabs(halfExtents.z), 1e-4f));
  btBoxShape box(ToBt(he));
  // The margin is kept to a fifth of the thinnest half extent so that it cannot swallow a thin
  // box: half extents of (1, 1, 0.1) give 0.02, while a unit cube's stay at the 0.04 cap.
  box.setMargin(std::min(0.04f, std::min(he.x, std::min(he.y, he.z)) * 0.2f));
  return box;
}
}  // namespace

int PhysicsWorld::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<ColliderId> results,
                                     Quaternion orientation, int layerMask, QueryTriggerInteraction q) const {
  btBoxShape box = MakeBox(halfExtents);
  // The orientation is normalized first because a pose needs a unit quaternion to be a pure
  // rotation.
  impl_->Overlap(box, Pose(center, Quaternion::Normalize(orientation)), layerMask, HitsTriggers(*this, q), false);
  return CopyIds(*impl_, results);
}

std::vector<ColliderId> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                 int layerMask, QueryTriggerInteraction q) const {
  btBoxShape box = MakeBox(halfExtents);
  impl_->Overlap(box, Pose(center, Quaternion::Normalize(orientation)), layerMask, HitsTriggers(*this, q), false);
  return AllIds(*impl_);
}

int PhysicsWorld::OverlapCapsuleNonAlloc(Vector3 p0, Vector3 p1, float radius, std::span<ColliderId> results,
                                         int layerMask, QueryTriggerInteraction q) const {
  if (!(radius >= 0.0f)) return 0;
  float len;
  // CapsulePose writes `len`, so it has to run before the capsule is constructed from it.
  btTransform pose = CapsulePose(p0, p1, len);
  btCapsuleShape cap(std::max(radius, 1e-4f), len);
  impl_->Overlap(cap, pose, layerMask, HitsTriggers(*this, q), false);
  return CopyIds(*impl_, results);
}

std::vector<ColliderId> PhysicsWorld::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, int layerMask,
                                                     QueryTriggerInteraction q) const {
  if (!(radius >= 0.0f)) return {};
  float len;
  btTransform pose = CapsulePose(p0, p1, len);
  btCapsuleShape cap(std::max(radius, 1e-4f), len);
  impl_->Overlap(cap, pose, layerMask, HitsTriggers(*this, q), false);
  return AllIds(*impl_);
}

// Asks Overlap to stop at the first find, since only whether something is there matters; the check
// functions below do the same.
bool PhysicsWorld::CheckSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) const {
  if (!(radius >= 0.0f)) return false;
  btSphereShape s(std::max(radius, 1e-4f));
  return impl_->Overlap(s, btTransform(btQuaternion::getIdentity(), ToBt(center)), layerMask, HitsTriggers(*this, q),
                        true) > 0;
}

bool PhysicsWorld::CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask,
                                QueryTriggerInteraction q) const {
  if (!(radius >= 0.0f)) return false;
  float len;
  btTransform pose = CapsulePose(start, end, len);
  btCapsuleShape cap(std::max(radius, 1e-4f), len);
  return impl_->Overlap(cap, pose, layerMask, HitsTriggers(*this, q), true) > 0;
}

bool PhysicsWorld::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                            QueryTriggerInteraction q) const {
  // There is no early return for odd sizes as with a radius, because MakeBox turns negative and
  // zero extents into usable ones.
  btBoxShape box = MakeBox(halfExtents);
  return impl_->Overlap(box, Pose(center, Quaternion::Normalize(orientation)), layerMask, HitsTriggers(*this, q),
                        true) > 0;
}

}  // namespace engine
