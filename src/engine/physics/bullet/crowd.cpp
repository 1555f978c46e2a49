// Crowd tier. Bodies on the crowd layers (dynamic, one solid capsule or sphere collider) are
// stepped here, outside Bullet: their btRigidBody holds their state, so the game's forces,
// velocities, poses and callbacks work as for any body, but it is never added to Bullet's world.
// Each step, on structure-of-arrays copies and a uniform grid in the ground plane:
//  - separation: crowd layers the matrix keeps apart are pushed out of each other (cells as wide
//    as the widest body, so each body looks at the 3x3 cells around it);
//  - other objects: every non-static object of Bullet's world (other bodies, triggers) looks up
//    the crowd bodies under its bounds, and each candidate pair gets Bullet's exact contact test;
//    solid contacts push both sides apart by mass and take out their approach;
//  - integration and sleeping as Bullet would do them for a lone body;
//  - static contact: each body is pushed out of the static colliders it overlaps (segment-versus-
//    triangle and -box tests) and loses the velocity into them. Walkable ground lifts the body
//    straight up, so a body resting on a slope does not creep down it.
// All of these touches are reported as contacts like Bullet's. Queries see the crowd through a
// second grid, built on the first query after a step.
//
// Index: [Selection] [Grid] [Separation] [Other objects] [Integration] [Static contact] [Queries]

#include <algorithm>
#include <cmath>

#include "engine/core/prefetch.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/geometry.h"

namespace engine {

using namespace physics_detail;

// ---- [Selection] ----------------------------------------------------------------------------

bool PhysicsWorld::Impl::IsCrowdBody(const BodyRec& b) const {
  if (crowdMask == 0 || b.desc.isKinematic || b.singleCollider < 0) return false;
  const ColliderRec& c = colliders[b.singleCollider];
  if (((static_cast<uint32_t>(crowdMask) >> c.desc.layer) & 1u) == 0) return false;
  return c.desc.shape == ColliderShape::Capsule || c.desc.shape == ColliderShape::Sphere;
}

void PhysicsWorld::Impl::AddToWorld(BodyRec& b) {
  if (b.inWorld) return;
  b.crowd = IsCrowdBody(b);
  b.inWorld = true;
  const uint32_t slot = static_cast<uint32_t>(b.rb->getUserIndex());
  if (!b.crowd) {
    const ProxyFilter f = FilterOf(*b.rb);
    world->addRigidBody(b.rb.get(), f.group, f.mask);
    return;
  }
  // In body slot order, which the crowd's passes keep for their ties.
  auto at = std::lower_bound(crowdState.begin(), crowdState.end(), slot,
                             [](const CrowdBody& cb, uint32_t s) { return cb.body < s; });
  const size_t index = static_cast<size_t>(at - crowdState.begin());
  crowdState.insert(at, CrowdBody());
  for (size_t k = index; k < crowdState.size(); ++k)
    if (k != index) bodies[crowdState[k].body].crowdIndex = static_cast<int>(k);
  b.crowdIndex = static_cast<int>(index);
  crowdState[index].body = slot;
  PullCrowd(crowdState[index]);
  MarkCrowdMoved(slot);
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRec& b) {
  if (!b.inWorld) return;
  if (!b.crowd) world->removeRigidBody(b.rb.get());
  if (b.crowdIndex >= 0) {
    // The btRigidBody takes the state back.
    const size_t index = static_cast<size_t>(b.crowdIndex);
    if (crowdState[index].sync == CrowdBody::kRbBehind) PushCrowd(crowdState[index]);
    crowdState.erase(crowdState.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t k = index; k < crowdState.size(); ++k) bodies[crowdState[k].body].crowdIndex = static_cast<int>(k);
    b.crowdIndex = -1;
  }
  b.inWorld = false;
  b.crowd = false;  // its query grid entry, if any, is refused from now on
}

btRigidBody& PhysicsWorld::Impl::Rb(BodyRec& b) {
  if (b.crowdIndex >= 0) {
    CrowdBody& cb = crowdState[static_cast<size_t>(b.crowdIndex)];
    if (cb.sync == CrowdBody::kRbBehind) PushCrowd(cb);
    if (cb.sync != CrowdBody::kRbAhead) {
      cb.sync = CrowdBody::kRbAhead;
      crowdPull.push_back(cb.body);
    }
  }
  return *b.rb;
}

const btRigidBody& PhysicsWorld::Impl::RbNow(const BodyRec& b) const {
  if (b.crowdIndex >= 0) {
    CrowdBody& cb = crowdState[static_cast<size_t>(b.crowdIndex)];
    if (cb.sync == CrowdBody::kRbBehind) PushCrowd(cb);
  }
  return *b.rb;
}

CrowdBody* PhysicsWorld::Impl::Crowd(BodyRec& b) {
  if (b.crowdIndex < 0) return nullptr;
  CrowdBody& cb = crowdState[static_cast<size_t>(b.crowdIndex)];
  if (cb.sync == CrowdBody::kRbAhead) PullCrowd(cb);
  return &cb;
}

const CrowdBody* PhysicsWorld::Impl::CrowdNow(const BodyRec& b) const {
  if (b.crowdIndex < 0) return nullptr;
  CrowdBody& cb = crowdState[static_cast<size_t>(b.crowdIndex)];
  if (cb.sync == CrowdBody::kRbAhead) PullCrowd(cb);
  return &cb;
}

const btTransform& PhysicsWorld::Impl::WorldTransform(const BodyRec& b) const {
  if (const CrowdBody* cb = CrowdNow(b)) return cb->pose;
  return b.rb->getWorldTransform();
}

void PhysicsWorld::Impl::PushCrowd(CrowdBody& cb) const {
  BodyRec& b = const_cast<BodyRec&>(bodies[cb.body]);
  btRigidBody& rb = *b.rb;
  rb.setWorldTransform(cb.pose);
  rb.setInterpolationWorldTransform(cb.pose);
  rb.setLinearVelocity(cb.velocity);
  rb.setAngularVelocity(cb.angularVelocity);
  rb.setInterpolationLinearVelocity(cb.velocity);
  rb.setInterpolationAngularVelocity(cb.angularVelocity);
  rb.forceActivationState(cb.activation);
  rb.setDeactivationTime(cb.deactivationTime);
  b.stepVelocity = cb.stepVelocity;
  cb.sync = CrowdBody::kSynced;
}

void PhysicsWorld::Impl::PullCrowd(CrowdBody& cb) const {
  const BodyRec& b = bodies[cb.body];
  const btRigidBody& rb = *b.rb;
  const ColliderRec& c = colliders[b.singleCollider];
  cb.pose = rb.getWorldTransform();
  cb.velocity = rb.getLinearVelocity();
  cb.angularVelocity = rb.getAngularVelocity();
  cb.linearFactor = rb.getLinearFactor();
  cb.angularFactor = rb.getAngularFactor();
  cb.activation = rb.getActivationState();
  cb.deactivationTime = rb.getDeactivationTime();
  cb.sleepLinear = rb.getLinearSleepingThreshold();
  cb.sleepAngular = rb.getAngularSleepingThreshold();
  cb.stepVelocity = b.stepVelocity;
  cb.invMass = 1.0f / std::max(b.desc.mass, 1e-7f);
  cb.drag = b.desc.drag;
  cb.angularDrag = b.desc.angularDrag;
  cb.useGravity = b.desc.useGravity;
  cb.collider = static_cast<uint32_t>(b.singleCollider);
  cb.colliderGeneration = c.generation;
  cb.radius = c.radius;
  cb.halfSegment = c.halfSegment;
  cb.capsule = c.desc.shape == ColliderShape::Capsule;
  cb.axis = c.desc.direction < 0 || c.desc.direction > 2 ? 1 : c.desc.direction;
  cb.layer = c.desc.layer;
  cb.friction = c.desc.material.dynamicFriction;
  cb.bounciness = c.desc.material.bounciness;
  cb.frictionCombine = c.desc.material.frictionCombine;
  cb.bounceCombine = c.desc.material.bounceCombine;
  cb.triggers = b.colliders.size() > 1;
  cb.ignores = !c.ignored.empty();
  cb.pending = b.hasMovePosition || b.hasMoveRotation || Pushed(b);
  cb.sync = CrowdBody::kSynced;
}

// A crowd body's record is out of date in the query grid: queries look at the body on its own
// until the grid is built again.
void PhysicsWorld::Impl::MarkCrowdMoved(uint32_t slot) {
  BodyRec& b = bodies[slot];
  if (!queryGridValid || b.crowdStale) return;
  b.crowdStale = true;
  queryStale.push_back(slot);
  // Many moves since the build: building again is cheaper than looking at each.
  if (queryStale.size() > 64 + queryGrid.order.size() / 8) queryGridValid = false;
}

void PhysicsWorld::Impl::GatherCrowd(float dt) {
  queryGridValid = false;  // the step moves the crowd
  for (uint32_t slot : crowdPull) {
    if (slot >= bodies.size() || !bodies[slot].alive || bodies[slot].crowdIndex < 0) continue;
    CrowdBody& cb = crowdState[static_cast<size_t>(bodies[slot].crowdIndex)];
    if (cb.sync == CrowdBody::kRbAhead) PullCrowd(cb);
  }
  crowdPull.clear();
  for (CrowdBody& cb : crowdState) ApplyCrowdMotion(cb, dt);
}

// ApplyPendingMotion for one crowd body. Forces take the btRigidBody's way (its inertia turns the
// torques), which is rare; moves and the everyday velocity update stay on the record.
void PhysicsWorld::Impl::ApplyCrowdMotion(CrowdBody& cb, float dt) {
  if (cb.pending) {
    BodyRec& b = bodies[cb.body];
    cb.pending = false;
    ApplyMoves(b);
    if (Pushed(b)) {
      ApplyPushes(b, Rb(b), dt);
      PullCrowd(cb);
      return;
    }
  }
  if (!cb.IsActive()) {
    cb.stepVelocity = Vector3();
    return;
  }
  // ApplyPushes' sums with nothing pushed; adding its zero push keeps the bits the same (a -0
  // becomes +0 there too).
  btVector3 v = cb.velocity;
  v += btVector3(0, 0, 0);
  if (cb.useGravity) v += ToBt(gravity) * dt;
  v /= (1.0f + cb.drag * dt);
  v *= cb.linearFactor;
  btVector3 w = cb.angularVelocity;
  w /= (1.0f + cb.angularDrag * dt);
  if (w.length2() > kMaxSpin * kMaxSpin) w *= kMaxSpin / w.length();
  w *= cb.angularFactor;
  cb.velocity = v;
  cb.angularVelocity = w;
  cb.stepVelocity = FromBt(v);
  cb.sync = CrowdBody::kRbBehind;
}

// ---- [Grid] ---------------------------------------------------------------------------------

void CrowdGrid::Build(float cellSize) {
  invCell = 1.0f / cellSize;
  reach = 0.0f;
  const size_t n = order.size();
  keys.resize(n);
  int32_t minX = INT32_MAX, maxX = INT32_MIN, minZ = INT32_MAX, maxZ = INT32_MIN;
  for (size_t i = 0; i < n; ++i) {
    Entry& e = order[i];
    const int32_t cx = ToCell(e.x, invCell), cz = ToCell(e.z, invCell);
    e.key = Key(cx, cz);
    reach = std::max(reach, e.reach);
    minX = std::min(minX, cx), maxX = std::max(maxX, cx), minZ = std::min(minZ, cz), maxZ = std::max(maxZ, cz);
  }
  // The entries come in increasing id, so keeping that order within a cell gives (cell, id) order.
  // Sorted as (key, position) pairs, then moved into place: the entries are too big to shuffle.
  const double width = static_cast<double>(maxX) - minX + 1, cells = width * (static_cast<double>(maxZ) - minZ + 1);
  if (n > 0 && cells <= 4.0 * static_cast<double>(n) + 64.0) {
    // A crowd covers a compact patch of cells: a counting sort over the patch, rows of z then x
    // as the keys order them.
    const size_t w = static_cast<size_t>(width);
    counts.assign(static_cast<size_t>(cells) + 1, 0);
    auto cellOf = [&](const Entry& e) {
      return static_cast<size_t>(CellZ(e.key) - minZ) * w + static_cast<size_t>(CellX(e.key) - minX);
    };
    for (const Entry& e : order) ++counts[cellOf(e) + 1];
    for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
    for (size_t i = 0; i < n; ++i) keys[counts[cellOf(order[i])]++] = {order[i].key, static_cast<uint32_t>(i)};
  } else {
    for (size_t i = 0; i < n; ++i) keys[i] = {order[i].key, static_cast<uint32_t>(i)};
    std::sort(keys.begin(), keys.end());
  }
  sorted.resize(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = order[keys[i].second];
  order.swap(sorted);
  size_t tableSize = 1;
  while (tableSize < order.size() * 2) tableSize <<= 1;
  table.assign(tableSize, UINT32_MAX);
  for (size_t i = 0; i < order.size(); ++i)
    if (i == 0 || order[i].key != order[i - 1].key) table[SlotOf(order[i].key)] = static_cast<uint32_t>(i);
}

namespace {

// A crowd capsule's half axis in world space (zero for a sphere).
Vector3 HalfAxis(const CrowdBody& cb) {
  if (!cb.capsule) return Vector3();
  Vector3 axis;
  axis[cb.axis] = cb.halfSegment;
  return FromBt(cb.pose.getBasis() * ToBt(axis));
}

// How far a crowd body reaches from its centre: in the ground plane, and up and down.
void CrowdReach(const CrowdBody& cb, float& flat, float& up) {
  if (!cb.capsule) {
    flat = up = cb.radius;
    return;
  }
  Vector3 a = HalfAxis(cb);
  flat = std::sqrt(a.x * a.x + a.z * a.z) + cb.radius;
  up = std::fabs(a.y) + cb.radius;
}

}  // namespace

// ---- [Separation] ---------------------------------------------------------------------------
namespace {

// Sorts (a, b) pairs with a < b < n by a, then b: bucketed by a in one counting pass, then each
// bucket (a body's few neighbours) by insertion.
void SortPairs(std::vector<std::pair<uint32_t, uint32_t>>& pairs, size_t n,
               std::vector<std::pair<uint32_t, uint32_t>>& scratch, std::vector<uint32_t>& start) {
  start.assign(n + 1, 0);
  for (const auto& p : pairs) ++start[p.first + 1];
  for (size_t i = 0; i < n; ++i) start[i + 1] += start[i];
  scratch.resize(pairs.size());
  for (const auto& p : pairs) scratch[start[p.first]++] = p;
  // start[a] now ends bucket a; the buckets lie in order, so sort each run of equal a.
  for (size_t i = 0; i < scratch.size();) {
    size_t end = i + 1;
    while (end < scratch.size() && scratch[end].first == scratch[i].first) ++end;
    for (size_t k = i + 1; k < end; ++k) {
      auto v = scratch[k];
      size_t j = k;
      for (; j > i && scratch[j - 1].second > v.second; --j) scratch[j] = scratch[j - 1];
      scratch[j] = v;
    }
    i = end;
  }
  pairs.swap(scratch);
}

}  // namespace

void PhysicsWorld::Impl::SeparateCrowds() {
  size_t n = crowdState.size();
  CrowdScratch& m = crowd;
  m.grid.order.clear();
  m.pairs.clear();
  m.shift = 0.0f;
  if (n == 0) return;
  m.Resize(n);
  float maxRadius = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    const CrowdBody& cb = crowdState[k];
    const btVector3& o = cb.pose.getOrigin();
    const btVector3& v = cb.velocity;
    m.flat[k] = {o.x(), o.z(), v.x(), v.z()};
    m.y[k] = o.y();
    m.r[k] = cb.radius, m.hs[k] = cb.halfSegment;
    m.layer[k] = cb.layer;
    maxRadius = std::max(maxRadius, cb.radius);
    float flat, up;
    CrowdReach(cb, flat, up);
    m.grid.order.push_back({0, static_cast<uint32_t>(k), o.x(), o.z(), flat, o.y() - up, o.y() + up});
  }
  // Cells as wide as the widest body plus slack, so every pair that can touch during this step's
  // passes sits in the same or a neighbouring cell.
  const float slack = 0.5f;
  m.grid.Build(std::max(2.0f * maxRadius + slack, 0.05f));
  if (n < 2 || maxRadius <= 0.0f) return;
  const CrowdGrid& g = m.grid;
  // Candidate pairs, once per step: each cell against itself and four of its neighbours, so every
  // neighbouring pair of cells is visited once.
  static const int kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (size_t i = 0; i < n;) {
    size_t end = i;
    uint64_t key = g.order[i].key;
    while (end < n && g.order[end].key == key) ++end;
    int32_t cz = CrowdGrid::CellZ(key), cx = CrowdGrid::CellX(key);
    auto consider = [&](uint32_t a, uint32_t b) {
      if (LayersCollide(m.layer[a], m.layer[b])) return;  // the contact pass separates those
      float sumR = m.r[a] + m.r[b] + slack;
      float dx = m.flat[b].x - m.flat[a].x, dz = m.flat[b].z - m.flat[a].z;
      if (dx * dx + dz * dz >= sumR * sumR) return;
      if (std::fabs(m.y[b] - m.y[a]) > m.hs[a] + m.hs[b] + sumR) return;
      m.pairs.push_back({std::min(a, b), std::max(a, b)});
    };
    for (size_t p = i; p < end; ++p)
      for (size_t q = p + 1; q < end; ++q) consider(g.order[p].id, g.order[q].id);
    for (const auto& d : kForward) {
      // Neighbour cells wrap at the ends of the cell range (a body far out or at a non-finite
      // position sits in the extreme cell), rather than overflowing.
      uint64_t nk = CrowdGrid::Key(static_cast<int32_t>(static_cast<uint32_t>(cx) + static_cast<uint32_t>(d[0])),
                                   static_cast<int32_t>(static_cast<uint32_t>(cz) + static_cast<uint32_t>(d[1])));
      size_t h = g.SlotOf(nk);
      if (g.table[h] == UINT32_MAX) continue;
      for (size_t q = g.table[h]; q < n && g.order[q].key == nk; ++q)
        for (size_t p = i; p < end; ++p) consider(g.order[p].id, g.order[q].id);
    }
    i = end;
  }
  SortPairs(m.pairs, n, m.pairScratch, m.pairStart);
  m.pairData.clear();
  for (const auto& [a, b] : m.pairs) {
    // Split by mass, like a contact would: the lighter body gives way more.
    const CrowdBody& ca = crowdState[a];
    const CrowdBody& cb = crowdState[b];
    const float wa = ca.invMass / (ca.invMass + cb.invMass);
    m.pairData.push_back({a, b, m.r[a] + m.r[b], wa, 1.0f - wa, ca.linearFactor.x(), ca.linearFactor.z(),
                          cb.linearFactor.x(), cb.linearFactor.z()});
  }
  const float stiffness = 0.8f;  // share of an overlap removed per pass, split by mass
  constexpr int kSeparationPasses = 8;
  // A few relaxation passes: a crowd pressing on one point pushes through a single pass.
  for (int pass = 0; pass < kSeparationPasses; ++pass) {
    for (const CrowdScratch::Pair& p : m.pairData) {
      CrowdScratch::Flat& fa = m.flat[p.a];
      CrowdScratch::Flat& fb = m.flat[p.b];
      float dx = fb.x - fa.x, dz = fb.z - fa.z;
      float d2 = dx * dx + dz * dz;
      if (d2 >= p.sumR * p.sumR) continue;
      float d = std::sqrt(d2);
      float nx = 1.0f, nz = 0.0f;  // exactly stacked: split along x, the same way every run
      if (d > 1e-6f) nx = dx / d, nz = dz / d;
      float push = (p.sumR - d) * stiffness;
      fa.x -= nx * push * p.wa * p.fxa, fa.z -= nz * push * p.wa * p.fza;
      fb.x += nx * push * p.wb * p.fxb, fb.z += nz * push * p.wb * p.fzb;
      // Take out the approaching speed too; otherwise a crowd pressing on one point keeps
      // compressing faster than the push-out can undo it.
      float approach = (fb.vx - fa.vx) * nx + (fb.vz - fa.vz) * nz;
      if (approach < 0.0f) {
        fa.vx += nx * approach * p.wa * p.fxa, fa.vz += nz * approach * p.wa * p.fza;
        fb.vx -= nx * approach * p.wb * p.fxb, fb.vz -= nz * approach * p.wb * p.fzb;
      }
    }
  }
  float shift = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    CrowdBody& cb = crowdState[k];
    const btVector3& o = cb.pose.getOrigin();
    const CrowdScratch::Flat& f = m.flat[k];
    if (o.x() != f.x || o.z() != f.z) {
      shift = std::max({shift, std::fabs(o.x() - f.x), std::fabs(o.z() - f.z)});
      cb.pose.setOrigin(btVector3(f.x, o.y(), f.z));
      cb.Activate();  // a push wakes a sleeping body, as a contact would
      cb.sync = CrowdBody::kRbBehind;
    }
    const btVector3& v = cb.velocity;
    if (v.x() != f.vx || v.z() != f.vz) cb.velocity = btVector3(f.vx, v.y(), f.vz), cb.sync = CrowdBody::kRbBehind;
  }
  m.shift = std::isfinite(shift) ? shift : FLT_MAX;
}

// ---- [Other objects] ------------------------------------------------------------------------
namespace {

// The points of one pair from Bullet's exact test, A the crowd body.
struct PairPoints : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* w;
  const btCollisionObject* other;
  uint32_t crowdIndex, crowdSlot;
  std::vector<CrowdContact>* out;
  float deepest = FLT_MAX;
  Vector3 deepestNormal;
  bool any = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper*,
                           int, int i1) override {
    if (cp.getDistance() > kContactOffset) return 0;
    const bool crowdFirst = w0->getCollisionObject() != other;
    int slot = w->ColliderForPoint(other, crowdFirst ? i1 : cp.m_index0);
    if (slot < 0) return 0;
    CrowdContact cc;
    cc.crowdIndex = crowdIndex;
    cc.crowdCollider = crowdSlot;
    cc.otherCollider = static_cast<uint32_t>(slot);
    // Bullet's normal points from B toward A.
    Vector3 n = FromBt(cp.m_normalWorldOnB);
    cc.normal = crowdFirst ? n : -n;
    cc.point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
    cc.separation = cp.getDistance();
    out->push_back(cc);
    any = true;
    if (cc.separation < deepest) deepest = cc.separation, deepestNormal = cc.normal;
    return 0;
  }
};

}  // namespace

// Every non-static object of Bullet's world against the crowd bodies under its bounds, at the
// poses the step starts from (as Bullet's own pass would see them). Solid contacts are resolved
// here, before Bullet moves the other side: both are pushed apart by mass and lose their approach.
void PhysicsWorld::Impl::MeetOthers() {
  if (crowdState.empty()) return;
  const CrowdGrid& g = crowd.grid;
  const float margin = crowd.shift + kContactOffset;
  const btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* obj = objects[i];
    int flags = obj->getCollisionFlags();
    const bool noResponse = (flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    // Solid colliders without a body are the static pass's. (Kinematic bodies carry Bullet's
    // static flag too, for their zero mass.)
    if (obj->getUserIndex2() != kBodyObject && !noResponse) continue;
    const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
    if (!proxy || (proxy->m_collisionFilterMask & crowdMask) == 0) continue;
    if (obj->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) continue;
    const btVector3 mn = proxy->m_aabbMin, mx = proxy->m_aabbMax;
    g.ForEachInBox(mn.x() - margin, mx.x() + margin, mn.z() - margin, mx.z() + margin, [&](const CrowdGrid::Entry& e) {
      if (e.yhi + margin < mn.y() || e.ylo - margin > mx.y()) return;
      CrowdBody& cb = crowdState[e.id];
      if (!cb.IsActive() && !obj->isActive()) return;
      BodyRec& b = bodies[cb.body];
      if (!ObjectsMayTouch(b.rb.get(), obj)) return;
      // Bullet's test and the response below work on the btRigidBody; the record reads it back.
      btRigidBody& rb = Rb(b);
      struct ReadBack {
        const Impl* w;
        CrowdBody& cb;
        ~ReadBack() { w->PullCrowd(cb); }
      } readBack{this, cb};
      PairPoints points;
      points.w = this;
      points.other = obj;
      points.crowdIndex = e.id;
      points.crowdSlot = static_cast<uint32_t>(b.singleCollider);
      points.out = &crowdContacts;
      points.m_closestDistanceThreshold = kContactOffset;
      world->contactPairTest(&rb, obj, points);
      if (!points.any || noResponse) return;
      // A solid contact: the other side is a body of Bullet's (kinematic or dynamic).
      btRigidBody* other = obj->getUserIndex2() == kBodyObject ? btRigidBody::upcast(obj) : nullptr;
      if (!other) return;
      const BodyRec& ob = bodies[obj->getUserIndex()];
      const bool otherMoves = !ob.desc.isKinematic;
      // Waking as Bullet's islands would: a moving body keeps the pair awake together, and a
      // kinematic one wakes what it touches.
      if (otherMoves) {
        if (!other->isActive() && rb.isActive()) other->activate(true);
        if (other->isActive()) {
          crowd.touched[e.id] = 1;
          if (rb.getActivationState() == ISLAND_SLEEPING) rb.setActivationState(WANTS_DEACTIVATION), rb.setDeactivationTime(0);
        }
      } else if (other->isActive()) {
        rb.activate(true);
      }
      const float wc = 1.0f / std::max(b.desc.mass, 1e-7f);
      const float wo = otherMoves ? 1.0f / std::max(ob.desc.mass, 1e-7f) : 0.0f;
      const float shareC = wc / (wc + wo), shareO = 1.0f - shareC;
      const btVector3 n = ToBt(points.deepestNormal);
      const btVector3 lc = rb.getLinearFactor(), lo = other->getLinearFactor();
      if (points.deepest < 0.0f) {
        const float push = -points.deepest * 0.8f;  // as the separation pass: most of it per step
        rb.getWorldTransform().setOrigin(rb.getWorldTransform().getOrigin() + n * (push * shareC) * lc);
        if (shareO > 0.0f)
          other->getWorldTransform().setOrigin(other->getWorldTransform().getOrigin() - n * (push * shareO) * lo);
      }
      const float approach = (rb.getLinearVelocity() - other->getLinearVelocity()).dot(n);
      if (approach < 0.0f) {
        rb.setLinearVelocity(rb.getLinearVelocity() - n * (approach * shareC) * lc);
        if (shareO > 0.0f) other->setLinearVelocity(other->getLinearVelocity() + n * (approach * shareO) * lo);
      }
    });
  }
}

// ---- [Integration] --------------------------------------------------------------------------

namespace {

// What Bullet's step does for a lone body: the sleep decision of its island (kept awake by a
// moving body it touches), the move by its velocities, then the deactivation clock
// (btRigidBody's updateDeactivation and wantsSleeping).
void IntegrateCrowdBody(CrowdBody& cb, bool touched, float dt) {
  if (cb.activation == WANTS_DEACTIVATION && !touched) cb.SetActivation(ISLAND_SLEEPING);
  if (cb.IsActive()) {
    btTransform next;
    btTransformUtil::integrateTransform(cb.pose, cb.velocity, cb.angularVelocity, dt, next);
    cb.pose = next;
  }
  if (cb.activation == DISABLE_DEACTIVATION) return;
  if (cb.activation != ISLAND_SLEEPING) {
    if (cb.velocity.length2() < cb.sleepLinear * cb.sleepLinear &&
        cb.angularVelocity.length2() < cb.sleepAngular * cb.sleepAngular) {
      cb.deactivationTime += dt;
    } else {
      cb.deactivationTime = 0;
      cb.SetActivation(0);
    }
  }
  const bool wantsSleeping =
      !gDisableDeactivation && gDeactivationTime != 0 &&
      (cb.activation == ISLAND_SLEEPING || cb.activation == WANTS_DEACTIVATION || cb.deactivationTime > gDeactivationTime);
  if (wantsSleeping) {
    if (cb.activation == ACTIVE_TAG) cb.SetActivation(WANTS_DEACTIVATION);
    if (cb.activation == ISLAND_SLEEPING) {
      cb.velocity = btVector3(0, 0, 0);
      cb.angularVelocity = btVector3(0, 0, 0);
    }
  } else {
    cb.SetActivation(ACTIVE_TAG);
  }
}

}  // namespace

// ---- [Static contact] -----------------------------------------------------------------------
namespace {

struct StaticGather : btBroadphaseAabbCallback {
  const PhysicsWorld::Impl* w;
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getUserIndex2() != kColliderObject) return true;
    const auto& c = w->colliders[obj->getUserIndex()];
    if (!c.desc.body && !c.desc.isTrigger && c.inWorld) out->push_back(obj);
    return true;
  }
};

// One crowd body's capsule while it is being resolved.
struct Capsule {
  Vector3 center, halfAxis;
  float radius;
  Vector3 p0() const { return center - halfAxis; }
  Vector3 p1() const { return center + halfAxis; }
};

struct Resolver {
  Capsule cap;
  Vector3 velocity;
  float friction = 0.6f, bounce = 0.0f;
  uint32_t crowdIndex = 0, crowdSlot = 0, staticSlot = 0;
  std::vector<CrowdContact>* contacts = nullptr;

  // onSurface is the closest static point, onAxis the closest capsule axis point.
  void Touch(Vector3 onAxis, Vector3 onSurface, float d2, Vector3 fallbackNormal) {
    float r = cap.radius;
    if (d2 > (r + kContactOffset) * (r + kContactOffset)) return;
    float d = std::sqrt(d2);
    Vector3 n = d > 1e-5f ? (onAxis - onSurface) / d : fallbackNormal;
    float depth = r - d;
    CrowdContact cc;
    cc.crowdIndex = crowdIndex;
    cc.crowdCollider = crowdSlot;
    cc.otherCollider = staticSlot;
    cc.point = onSurface;
    cc.normal = n;
    cc.separation = -depth;
    contacts->push_back(cc);
    if (depth <= 0.0f) return;
    if (n.y > 0.7f) cap.center.y += depth / n.y;  // walkable: straight up
    else cap.center += n * depth;
    float vn = Vector3::Dot(velocity, n);
    if (vn < 0.0f) {
      Vector3 tangent = velocity - n * vn;
      velocity = tangent - n * (vn * bounce);
      float t = tangent.magnitude();
      float drop = -vn * friction;
      if (t > 0.0f) velocity -= tangent * (std::min(drop, t) / t);
    }
  }
};

// True when the segment p-q is certainly farther than reach from triangle abc (unit normal n).
// Every point of the segment is at least h from the face's plane (the nearer end's distance, when
// both ends are on one side) and at least u beyond the plane through an edge square to the face,
// so it is at least sqrt(h^2 + u^2) from the triangle. A body standing on a mesh overlaps the
// bounds of several neighbouring triangles that it does not reach; this spares them the exact
// test. A false answer decides nothing.
bool OutOfReach(Vector3 p, Vector3 q, Vector3 a, Vector3 b, Vector3 c, Vector3 n, float reach) {
  float dp = Vector3::Dot(p - a, n), dq = Vector3::Dot(q - a, n);
  float h = (dp > 0.0f) == (dq > 0.0f) ? std::min(std::fabs(dp), std::fabs(dq)) : 0.0f;
  float room = reach * reach - h * h;
  if (room < 0.0f) return true;
  const Vector3 corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    Vector3 e0 = corners[i], e1 = corners[(i + 1) % 3], opposite = corners[(i + 2) % 3];
    Vector3 out = Vector3::Cross(e1 - e0, n);  // in the face, square to the edge
    float len = out.magnitude();
    if (!(len > 1e-12f)) continue;
    out /= len;
    if (Vector3::Dot(opposite - e0, out) > 0.0f) out = -out;
    float u = std::min(Vector3::Dot(p - e0, out), Vector3::Dot(q - e0, out));
    if (u > 0.0f && u * u > room) return true;
  }
  return false;
}

TriangleGrid& MeshGrid(ColliderRec& c) {
  if (c.grid) return *c.grid;
  c.grid = std::make_unique<TriangleGrid>();
  TriangleGrid& g = *c.grid;
  const TriangleMesh& m = *c.desc.mesh;
  size_t triCount = m.indices.size() / 3;
  g.verts.reserve(triCount * 3);
  Vector3 mn(FLT_MAX, FLT_MAX, FLT_MAX), mx = -mn;
  for (size_t i = 0; i < triCount * 3; ++i) {
    Vector3 v = Vector3::Scale(m.vertices[m.indices[i]], c.desc.scale);
    g.verts.push_back(v);
    mn = Vector3::Min(mn, v), mx = Vector3::Max(mx, v);
  }
  float area = std::max((mx.x - mn.x) * (mx.z - mn.z), 1e-6f);
  g.cell = std::clamp(std::sqrt(area / static_cast<float>(std::max<size_t>(triCount, 1))) * 1.0f, 0.25f, 16.0f);
  auto cells = [&](float extent) { return std::clamp(static_cast<int>(std::ceil(extent / g.cell)), 1, 1024); };
  g.nx = cells(mx.x - mn.x), g.nz = cells(mx.z - mn.z);
  g.cell = std::max({g.cell, (mx.x - mn.x) / g.nx, (mx.z - mn.z) / g.nz});
  g.origin = mn;
  auto range = [&](float lo, float hi, float o, int n, int& a, int& b) {
    a = std::clamp(static_cast<int>(std::floor((lo - o) / g.cell)), 0, n - 1);
    b = std::clamp(static_cast<int>(std::floor((hi - o) / g.cell)), 0, n - 1);
  };
  std::vector<uint32_t> counts(static_cast<size_t>(g.nx) * g.nz + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      g.start.assign(counts.size(), 0);
      for (size_t i = 1; i < counts.size(); ++i) g.start[i] = g.start[i - 1] + counts[i - 1];
      g.entries.resize(g.start.back());
      std::fill(counts.begin(), counts.end(), 0);
    }
    for (uint32_t t = 0; t < triCount; ++t) {
      const Vector3* v = &g.verts[t * 3];
      int x0, x1, z0, z1;
      range(std::min({v[0].x, v[1].x, v[2].x}), std::max({v[0].x, v[1].x, v[2].x}), g.origin.x, g.nx, x0, x1);
      range(std::min({v[0].z, v[1].z, v[2].z}), std::max({v[0].z, v[1].z, v[2].z}), g.origin.z, g.nz, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          size_t cell = static_cast<size_t>(z) * g.nx + x;
          if (pass == 1) {
            TriangleGrid::Entry& en = g.entries[g.start[cell] + counts[cell]];
            en.tri = t;
            en.minx = std::min({v[0].x, v[1].x, v[2].x}), en.maxx = std::max({v[0].x, v[1].x, v[2].x});
            en.miny = std::min({v[0].y, v[1].y, v[2].y}), en.maxy = std::max({v[0].y, v[1].y, v[2].y});
            en.minz = std::min({v[0].z, v[1].z, v[2].z}), en.maxz = std::max({v[0].z, v[1].z, v[2].z});
          }
          ++counts[cell];
        }
    }
  }
  g.stamp.assign(triCount, 0);
  return g;
}

}  // namespace

void PhysicsWorld::Impl::StepCrowd(float dt) {
  if (crowdState.empty()) return;
  if (staticsDirty) {
    staticSolids.clear();
    staticBounds.clear();
    for (uint32_t i = 0; i < colliders.size(); ++i) {
      ColliderRec& c = colliders[i];
      if (!c.alive || c.desc.body || c.desc.isTrigger || !c.inWorld || !c.standalone) continue;
      staticSolids.push_back(i);
      c.staticPose = ShapeWorld(c);
      c.staticRotation = FromBt(c.staticPose.getRotation());
      btVector3 mn, mx;
      c.standalone->getCollisionShape()->getAabb(c.standalone->getWorldTransform(), mn, mx);
      Bounds bb;
      bb.SetMinMax(FromBt(mn), FromBt(mx));
      staticBounds.push_back(bb);
    }
    staticsDirty = false;
  }
  // In the separation pass's ground order when it made one this step (see SeparateCrowds).
  bool ordered = crowd.grid.order.size() == crowdState.size();
  for (size_t k = 0; k < crowdState.size(); ++k) {
    const size_t index = ordered ? crowd.grid.order[k].id : k;
    if (ordered && k + 4 < crowdState.size()) PrefetchObject(&crowdState[crowd.grid.order[k + 4].id]);
    CrowdBody& cb = crowdState[index];
    if (cb.sync == CrowdBody::kRbAhead) PullCrowd(cb);
    IntegrateCrowdBody(cb, crowd.touched[index] != 0, dt);
    ResolveCrowdStatics(cb);
    // Frozen axes hold exactly; the body's triggers follow it.
    const btVector3& lf = cb.linearFactor;
    if (lf.x() == 0 || lf.y() == 0 || lf.z() == 0) cb.velocity = cb.velocity * lf;
    cb.sync = CrowdBody::kRbBehind;
    if (cb.triggers) SyncTriggers(bodies[cb.body]);
  }
}

// Pushes one crowd body out of the static colliders it overlaps and records those touches.
void PhysicsWorld::Impl::ResolveCrowdStatics(CrowdBody& cb) {
  // With only a handful of static colliders (floors, a few walls) a flat list beats asking the
  // broadphase.
  constexpr size_t kFewStatics = 32;
  {
    // A sleeping body is not moved, but its touches are still reported: falling asleep on the
    // floor must not read as leaving it.
    bool sleeping = !cb.IsActive();
    const btTransform& t = cb.pose;  // the collider's shape frame
    Resolver res;
    res.cap.center = FromBt(t.getOrigin());
    res.cap.halfAxis = HalfAxis(cb);
    res.cap.radius = cb.radius;
    res.velocity = FromBt(cb.velocity);
    res.crowdIndex = static_cast<uint32_t>(&cb - crowdState.data());
    res.crowdSlot = cb.collider;
    res.contacts = &crowdContacts;
    Vector3 ext = Vector3(std::fabs(res.cap.halfAxis.x), std::fabs(res.cap.halfAxis.y), std::fabs(res.cap.halfAxis.z)) +
                  Vector3(1, 1, 1) * (res.cap.radius + kContactOffset);
    crowdCandidates.clear();
    Bounds box(res.cap.center, ext * 2.0f);
    if (staticSolids.size() <= kFewStatics) {
      for (size_t i = 0; i < staticSolids.size(); ++i)
        if (staticBounds[i].Intersects(box)) crowdCandidates.push_back(colliders[staticSolids[i]].standalone.get());
    } else {
      StaticGather gather;
      gather.w = this;
      gather.out = &crowdCandidates;
      broadphase->aabbTest(ToBt(res.cap.center - ext), ToBt(res.cap.center + ext), gather);
    }
    if (crowdCandidates.empty()) return;
    std::sort(crowdCandidates.begin(), crowdCandidates.end(),
              [](const btCollisionObject* x, const btCollisionObject* y) { return x->getUserIndex() < y->getUserIndex(); });
    Vector3 startCenter = res.cap.center;
    for (const btCollisionObject* obj : crowdCandidates) {
      uint32_t s = static_cast<uint32_t>(obj->getUserIndex());
      const ColliderRec& sc = colliders[s];
      if (!LayersCollide(cb.layer, sc.desc.layer) || (cb.ignores && Ignored(res.crowdSlot, s))) continue;
      res.staticSlot = s;
      const PhysicMaterial& m1 = sc.desc.material;
      res.friction = Combine(cb.frictionCombine, m1.frictionCombine, cb.friction, m1.dynamicFriction);
      res.bounce = Combine(cb.bounceCombine, m1.bounceCombine, cb.bounciness, m1.bounciness);
      const btTransform& st = sc.staticPose;
      Vector3 sCenter = FromBt(st.getOrigin());
      Quaternion sRot = sc.staticRotation;
      Vector3 onSeg, onOther;
      switch (sc.desc.shape) {
        case ColliderShape::Mesh: {
          if (!sc.shape || sc.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) break;
          // The body's bounds in the mesh frame: the box round the rotated world box.
          btVector3 lc = st.invXform(ToBt(res.cap.center));
          btVector3 le = st.getBasis().transpose().absolute() * ToBt(ext);
          btVector3 lmin = lc - le, lmax = lc + le;
          TriangleGrid& g = MeshGrid(const_cast<ColliderRec&>(sc));
          ++g.now;
          const float reach = res.cap.radius + kContactOffset;
          Vector3 lp0, lp1;
          auto toLocal = [&] {
            lp0 = FromBt(st.invXform(ToBt(res.cap.p0())));
            lp1 = FromBt(st.invXform(ToBt(res.cap.p1())));
          };
          toLocal();
          int x0 = std::max(0, static_cast<int>(std::floor((lmin.x() - g.origin.x) / g.cell)));
          int x1 = std::min(g.nx - 1, static_cast<int>(std::floor((lmax.x() - g.origin.x) / g.cell)));
          int z0 = std::max(0, static_cast<int>(std::floor((lmin.z() - g.origin.z) / g.cell)));
          int z1 = std::min(g.nz - 1, static_cast<int>(std::floor((lmax.z() - g.origin.z) / g.cell)));
          for (int gz = z0; gz <= z1; ++gz) {
            for (int gx = x0; gx <= x1; ++gx) {
              int cellIndex = gz * g.nx + gx;
              for (uint32_t k = g.start[cellIndex]; k < g.start[cellIndex + 1]; ++k) {
                // The entry's own bounds reject most triangles without touching their vertices.
                const TriangleGrid::Entry& en = g.entries[k];
                if (en.maxx < lmin.x() || en.minx > lmax.x() || en.maxz < lmin.z() || en.minz > lmax.z() ||
                    en.maxy < lmin.y() || en.miny > lmax.y())
                  continue;
                uint32_t tri = en.tri;
                if (g.stamp[tri] == g.now) continue;
                g.stamp[tri] = g.now;
                // In the mesh's own (rigid) frame: the grid's vertices are used as they are, and
                // only a touch is taken back to world space.
                const Vector3* v = &g.verts[tri * 3];
                Vector3 n = Vector3::Normalize(Vector3::Cross(v[1] - v[0], v[2] - v[0]));
                if (OutOfReach(lp0, lp1, v[0], v[1], v[2], n, reach + 1e-4f)) continue;
                Vector3 onSegL, onTriL;
                float d2 = ClosestSegmentTriangle(lp0, lp1, v[0], v[1], v[2], onSegL, onTriL);
                if (d2 > reach * reach) continue;
                if (Vector3::Dot((lp0 + lp1) * 0.5f - v[0], n) < 0.0f) n = -n;
                res.Touch(FromBt(st * ToBt(onSegL)), FromBt(st * ToBt(onTriL)), d2, FromBt(st.getBasis() * ToBt(n)));
                toLocal();
              }
            }
          }
          break;
        }
        case ColliderShape::Box: {
          float d2 = ClosestSegmentBox(res.cap.p0(), res.cap.p1(), sCenter, sRot, sc.halfExtents, onSeg, onOther);
          Vector3 fallback(0, 1, 0);
          if (d2 <= 0.0f) {
            // The axis is inside the box: leave through the nearest face.
            Vector3 local = Quaternion::Inverse(sRot) * (onSeg - sCenter);
            int best = 0;
            float bestPen = FLT_MAX;
            for (int i = 0; i < 3; ++i) {
              float pen = sc.halfExtents[i] - std::fabs(local[i]);
              if (pen < bestPen) bestPen = pen, best = i;
            }
            Vector3 face;
            face[best] = local[best] >= 0.0f ? 1.0f : -1.0f;
            fallback = sRot * face;
            Vector3 surfaceLocal = local;
            surfaceLocal[best] = face[best] * sc.halfExtents[best];
            onOther = sCenter + sRot * surfaceLocal;
            res.Touch(onSeg, onOther, 0.0f, fallback);  // pushes out by the radius...
            if (bestPen > 0.0f) res.cap.center += fallback * bestPen;  // ...and by the depth of the axis
            break;
          }
          res.Touch(onSeg, onOther, d2, fallback);
          break;
        }
        case ColliderShape::Sphere: {
          onSeg = ClosestPointOnSegment(sCenter, res.cap.p0(), res.cap.p1());
          Vector3 d = onSeg - sCenter;
          float len = d.magnitude();
          Vector3 n = len > 1e-6f ? d / len : Vector3(0, 1, 0);
          Vector3 surface = sCenter + n * sc.radius;
          float gap = len - sc.radius;
          res.Touch(onSeg, surface, gap > 0 ? gap * gap : 0.0f, n);
          if (gap < 0) res.cap.center += n * (-gap);
          break;
        }
        case ColliderShape::Capsule: {
          Vector3 ax;
          ax[sc.desc.direction < 0 || sc.desc.direction > 2 ? 1 : sc.desc.direction] = sc.halfSegment;
          Vector3 a = sRot * ax;
          Vector3 onStatic;
          ClosestSegmentSegment(res.cap.p0(), res.cap.p1(), sCenter - a, sCenter + a, onSeg, onStatic);
          Vector3 d = onSeg - onStatic;
          float len = d.magnitude();
          Vector3 n = len > 1e-6f ? d / len : Vector3(0, 1, 0);
          float gap = len - sc.radius;
          res.Touch(onSeg, onStatic + n * sc.radius, gap > 0 ? gap * gap : 0.0f, n);
          if (gap < 0) res.cap.center += n * (-gap);
          break;
        }
      }
    }
    Vector3 moved = res.cap.center - startCenter;
    if (sleeping) return;
    if (moved.sqrMagnitude() > 0.0f || !(res.velocity == FromBt(cb.velocity))) {
      cb.pose.setOrigin(ToBt(startCenter + Vector3::Scale(moved, FromBt(cb.linearFactor))));
      cb.velocity = ToBt(res.velocity) * cb.linearFactor;
    }
  }
}
// ---- [Queries] ------------------------------------------------------------------------------

void PhysicsWorld::Impl::EnsureQueryGrid() const {
  if (queryGridValid) return;
  for (uint32_t slot : queryStale)
    if (slot < bodies.size()) const_cast<BodyRec&>(bodies[slot]).crowdStale = false;
  queryStale.clear();
  queryGrid.order.clear();
  float widest = 0.0f;
  for (size_t k = 0; k < crowdState.size(); ++k) {
    CrowdBody& cb = crowdState[k];
    if (cb.sync == CrowdBody::kRbAhead) PullCrowd(cb);
    float flat, up;
    CrowdReach(cb, flat, up);
    const btVector3& o = cb.pose.getOrigin();
    queryGrid.order.push_back({0, cb.body, o.x(), o.z(), flat, o.y() - up, o.y() + up});
    widest = std::max(widest, flat);
  }
  queryGrid.Build(std::max(2.0f * widest + 0.5f, 0.05f));
  queryGridValid = true;
}

void PhysicsWorld::Impl::GatherCrowdCandidates(Vector3 mn, Vector3 mx, int mask,
                                               std::vector<const btCollisionObject*>& out) const {
  if ((mask & crowdMask) == 0) return;
  EnsureQueryGrid();
  auto usable = [&](const BodyRec& b) {
    return b.alive && b.inWorld && b.crowd && ((static_cast<uint32_t>(mask) >> colliders[b.singleCollider].desc.layer) & 1u);
  };
  queryGrid.ForEachInBox(mn.x, mx.x, mn.z, mx.z, [&](const CrowdGrid::Entry& e) {
    if (e.yhi < mn.y || e.ylo > mx.y) return;
    const BodyRec& b = bodies[e.id];
    if (b.crowdStale || !usable(b)) return;
    out.push_back(&RbNow(b));  // narrow tests read its btRigidBody
  });
  for (uint32_t slot : queryStale) {
    const BodyRec& b = bodies[slot];
    if (!usable(b)) continue;
    btVector3 bmin, bmax;
    const btRigidBody& rb = RbNow(b);
    rb.getCollisionShape()->getAabb(rb.getWorldTransform(), bmin, bmax);
    if (bmax.x() < mn.x || bmin.x() > mx.x || bmax.y() < mn.y || bmin.y() > mx.y || bmax.z() < mn.z || bmin.z() > mx.z)
      continue;
    out.push_back(&rb);
  }
}

}  // namespace engine
