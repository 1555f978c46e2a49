// PhysicsWorld on Bullet: records, membership, filtering, stepping and contact pairs.
//
// Index: [Bullet glue] [Records] [Poses] [Shapes and membership] [Filtering] [Bodies] [Colliders]
//        [Stepping] [Contacts]   (crowds: crowd.cpp)
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/core/prefetch.h"
#include "engine/physics/bullet/mesh_bvh.h"
#include "engine/physics/bullet/pair_cache.h"
#include "engine/physics/bullet/world_impl.h"
#include "engine/physics/geometry.h"

#ifdef QR_PHYSICS_PROFILE
#include <chrono>
// Milliseconds summed over all steps, one slot per phase. PROFILE_MARK(i) charges the time since
// the previous mark to slot i, and mark 0 only restarts the clock. In Simulate, slot 2 therefore
// covers MeetOthers together with Bullet's own step.
double gPhysicsPhase[8];
static std::chrono::steady_clock::time_point gPhysicsMark;
#define PROFILE_MARK(i)                                                                                    \
  do {                                                                                                     \
    auto now_ = std::chrono::steady_clock::now();                                                          \
    if (i > 0) gPhysicsPhase[i] += std::chrono::duration<double, std::milli>(now_ - gPhysicsMark).count(); \
    gPhysicsMark = now_;                                                                                   \
  } while (0)
#else
// The empty form still takes its trailing semicolon, so a use reads as one statement in both
// builds.
#define PROFILE_MARK(i) \
  do {                  \
  } while (0)
#endif

namespace engine {

using namespace physics_detail;

// ---- [Bullet glue] --------------------------------------------------------------------------
namespace physics_detail {

// Bullet asks this before it runs contact generation on a cached pair. The broadphase keeps pairs
// after admitting them, so the records are consulted again here and a change to them since then
// still counts.
class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* impl) : btCollisionDispatcher(config), impl_(impl) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Loose colliders are forced to ISLAND_SLEEPING, so a sleeping body on a static floor is
    // skipped here and costs no contact generation. Triggers on bodies use DISABLE_DEACTIVATION,
    // which counts as active, so they are still tested against sleepers.
    if (!a->isActive() && !b->isActive()) return false;
    return impl_->ObjectsMayTouch(a, b);
  }

 private:
  PhysicsWorld::Impl* impl_;
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
};

// Consulted when the broadphase is about to cache a new pair. Testing one group against the other
// mask is enough because IgnoreLayerCollision always writes both halves of the matrix, so the
// opposite test would give the same answer.
struct OverlapFilter : btOverlapFilterCallback {
  explicit OverlapFilter(PhysicsWorld::Impl* impl) : impl_(impl) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // The proxies carry their object's layer and the layers it meets (see FilterOf), so a crowd's
    // neighbours on layers kept apart are refused without looking up their records.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
    return impl_->ObjectsMayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
  PhysicsWorld::Impl* impl_;
};

namespace {

// Finds the material that speaks for a whole Bullet object: its one collider if it has one,
// otherwise the first non-trigger in the body's list. Null means there is none and the callers use
// a default. The pointer refers into the live record, so use it at once and do not keep it.
const PhysicMaterial* MaterialOf(const btCollisionObject* obj) {
  auto* impl = static_cast<const PhysicsWorld::Impl*>(obj->getUserPointer());
  if (!impl) return nullptr;
  ObjectInfo info = impl->Info(obj);
  int slot = info.collider;
  if (slot < 0 && info.body >= 0) {
    const auto& b = impl->bodies[info.body];
    for (uint32_t c : b.colliders)
      if (!impl->colliders[c].desc.isTrigger) {
        slot = static_cast<int>(c);
        break;
      }
  }
  if (slot < 0) return nullptr;
  return &impl->colliders[slot].desc.material;
}

// Reached through the global hook set in Impl's constructor. An object without a material takes
// part with a default-constructed PhysicMaterial, so Combine always receives two modes and two
// values.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  const PhysicMaterial* ma = MaterialOf(a);
  const PhysicMaterial* mb = MaterialOf(b);
  PhysicMaterial def;
  if (!ma) ma = &def;
  if (!mb) mb = &def;
  return Combine(ma->frictionCombine, mb->frictionCombine, ma->dynamicFriction, mb->dynamicFriction);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  const PhysicMaterial* ma = MaterialOf(a);
  const PhysicMaterial* mb = MaterialOf(b);
  PhysicMaterial def;
  if (!ma) ma = &def;
  if (!mb) mb = &def;
  return Combine(ma->bounceCombine, mb->bounceCombine, ma->bounciness, mb->bounciness);
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace
}  // namespace physics_detail

// Each Bullet part keeps raw pointers to the ones made before it, so the order of creation
// matters. Bullet does not take ownership of a pair cache that is handed in. The two friction and
// restitution hooks are globals shared by every world in the process, which is why MaterialOf
// finds its world through the object's user pointer.
PhysicsWorld::Impl::Impl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  pairCache = std::make_unique<PairCache>();
  broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
  // Stretch moving bounds along the velocity: crowds then re-insert their leaves (and search for
  // new pairs) every few steps instead of every step.
  broadphase->setVelocityPrediction(2.0f);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Gravity and drag are applied by us before each step, so their order against forces is ours.
  world->setGravity(btVector3(0, 0, 0));
  // Bullet now refreshes bounds only for active objects. Code that moves a static or sleeping
  // object has to call updateSingleAabb itself, or the broadphase goes on using the old place.
  world->setForceUpdateAllAabbs(false);
  filter = std::make_unique<OverlapFilter>(this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

// The Bullet world holds raw pointers to objects the records own, so they are taken out before the
// records are destroyed. A crowd body also has inWorld set, but its rb is not removed here.
PhysicsWorld::Impl::~Impl() {
  for (auto& c : colliders)
    if (c.standalone && c.inWorld) world->removeCollisionObject(c.standalone.get());
  for (auto& b : bodies)
    if (b.rb && b.inWorld && !b.crowd) world->removeRigidBody(b.rb.get());
}

// ---- [Records] ------------------------------------------------------------------------------

PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::Body(BodyId id) {
  // Ids count slots from 1, so slot 0 is the null id and slot 3 means bodies[2]. The generation
  // goes up when a body is destroyed, so an id kept from before stops matching even after its slot
  // is reused. The result points at the record in place.
  if (id.slot == 0 || id.slot > bodies.size()) return nullptr;
  BodyRec& b = bodies[id.slot - 1];
  return b.alive && b.generation == id.generation ? &b : nullptr;
}
const PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::Body(BodyId id) const {
  // The lookup writes nothing, so the const form can share the other one.
  return const_cast<Impl*>(this)->Body(id);
}
PhysicsWorld::Impl::ColliderRec* PhysicsWorld::Impl::Col(ColliderId id) {
  if (id.slot == 0 || id.slot > colliders.size()) return nullptr;
  ColliderRec& c = colliders[id.slot - 1];
  return c.alive && c.generation == id.generation ? &c : nullptr;
}
const PhysicsWorld::Impl::ColliderRec* PhysicsWorld::Impl::Col(ColliderId id) const {
  return const_cast<Impl*>(this)->Col(id);
}
PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::BodyOf(const ColliderRec& c) { return Body(c.desc.body); }
const PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::BodyOf(const ColliderRec& c) const {
  return Body(c.desc.body);
}
// A loose collider needs only its own enabled flag. An attached one also needs its body alive and
// enabled, and a body id that no longer resolves makes it inactive rather than loose.
bool PhysicsWorld::Impl::ColliderActive(const ColliderRec& c) const {
  if (!c.alive || !c.desc.enabled) return false;
  const BodyRec* b = BodyOf(c);
  return !c.desc.body || (b && b->enabled);
}

// ---- [Poses] --------------------------------------------------------------------------------

btTransform PhysicsWorld::Impl::BodyPose(const BodyRec& b) const {
  // Bullet's transform sits at the shape's centre, not at the body's origin, so the offset is
  // taken off again. With comOffset (0,1,0) and an unrotated body at (5,0,0), Bullet holds (5,1,0)
  // and this returns (5,0,0). SetBodyPose does the reverse, and the two must stay inverses.
  return Rigid(WorldTransform(b) * b.comOffset.inverse());
}

// Places a body at once and wakes it. A crowd body's pose lives in its crowd record, so that is
// written and rb is marked as behind; other bodies write rb directly. Both routes finish with
// SyncTriggers, since a body's triggers are separate Bullet objects that do not follow by
// themselves.
void PhysicsWorld::Impl::SetBodyPose(BodyRec& b, const btTransform& pose, bool kinematicTeleport) {
  btTransform t = pose * b.comOffset;
  if (CrowdBody* cb = Crowd(b)) {
    cb->pose = t;
    cb->Activate();
    cb->sync = CrowdBody::kRbBehind;
    MarkCrowdMoved(cb->body);
    SyncTriggers(b);
    return;
  }
  b.rb->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the distance between the interpolation pose
  // and the world pose. Moving both makes a jump that pushes nothing; leaving the first behind
  // would turn the jump into speed.
  if (kinematicTeleport || !b.desc.isKinematic) b.rb->setInterpolationWorldTransform(t);
  if (b.inWorld) world->updateSingleAabb(b.rb.get());
  b.rb->activate(true);
  SyncTriggers(b);
}

// For an attached collider the pose follows the body's current place through bodyLocal. Its
// desc.position and desc.rotation only hold what was last set, so they are read for loose
// colliders alone.
btTransform PhysicsWorld::Impl::ObjectPose(const ColliderRec& c) const {
  const BodyRec* b = BodyOf(c);
  if (b) return BodyPose(*b) * c.bodyLocal;
  return Pose(c.desc.position, c.desc.rotation);
}

// On a body only triggers have a standalone object, so solid colliders are passed over. Code that
// moves a body by any route has to call this, or its triggers stay where they were. Both poses are
// set together so that Bullet sees no velocity in the move.
void PhysicsWorld::Impl::SyncTriggers(BodyRec& b) {
  for (uint32_t slot : b.colliders) {
    ColliderRec& c = colliders[slot];
    if (!c.standalone) continue;
    c.standalone->setWorldTransform(ShapeWorld(c));
    c.standalone->setInterpolationWorldTransform(c.standalone->getWorldTransform());
    if (c.inWorld) world->updateSingleAabb(c.standalone.get());
  }
}

// ---- [Shapes and membership] ----------------------------------------------------------------

void PhysicsWorld::Impl::BuildShape(ColliderRec& c) {
  // Replaces the collider's Bullet shape from its description. Callers must follow with
  // RefreshCollider, or with RebuildBody and then clearing the retired lists, because the owning
  // object points at the old shape until then.
  const ColliderDesc& d = c.desc;
  Vector3 s = d.scale;
  // Bullet may still reach the old shape until the owner is rebuilt: keep it until then.
  if (c.shape) retired.push_back(std::move(c.shape));
  if (c.meshBase) retired.push_back(std::move(c.meshBase));
  if (c.meshArrays) retiredMeshes.push_back(std::move(c.meshArrays));
  c.grid.reset();
  staticsDirty = true;
  // The centre is in the collider's unscaled space, so it is scaled per axis: centre (0,1,0) with
  // scale (2,3,2) puts the shape at (0,3,0). A negative scale mirrors the centre, while the sizes
  // below use absolute values.
  c.shapeLocal = btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(d.center, s)));
  switch (d.shape) {
    case ColliderShape::Sphere: {
      // A sphere cannot stretch, so the largest scale axis wins: radius 0.5 with scale (1,-3,2)
      // gives 1.5. c.radius keeps that exact value for GetBounds and ClosestPoint; the 1e-4
      // minimum goes only into Bullet's shape, to keep it from being degenerate.
      c.radius = std::fabs(d.radius) * std::max(std::fabs(s.x), MaxAbs(s.y, s.z));
      c.shape = std::make_unique<btSphereShape>(std::max(c.radius, 1e-4f));
      break;
    }
    case ColliderShape::Capsule: {
      // A direction outside 0..2 falls back to the y axis. GetBounds and ClosestPoint repeat the
      // same fallback, so change all three together.
      int axis = d.direction < 0 || d.direction > 2 ? 1 : d.direction;
      float radial = axis == 0 ? MaxAbs(s.y, s.z) : (axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y));
      c.radius = std::fabs(d.radius) * radial;
      float height = std::fabs(d.height) * std::fabs(s[axis]);
      // The height includes both caps, while Bullet wants only the straight part. Radius 0.5,
      // height 2 and scale (1,2,1) along y give height 4 and halfSegment 1.5, so Bullet gets
      // radius 0.5 and length 3. A height below the diameter is clamped to 0, which leaves a
      // sphere.
      c.halfSegment = std::max(0.0f, height * 0.5f - c.radius);
      float r = std::max(c.radius, 1e-4f), h = c.halfSegment * 2.0f;
      if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, h);
      else c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
      break;
    }
    case ColliderShape::Box: {
      c.halfExtents = Vector3(std::fabs(d.size.x * s.x), std::fabs(d.size.y * s.y), std::fabs(d.size.z * s.z)) * 0.5f;
      Vector3 he(std::max(c.halfExtents.x, 1e-4f), std::max(c.halfExtents.y, 1e-4f), std::max(c.halfExtents.z, 1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(he));
      float smallest = std::min(he.x, std::min(he.y, he.z));
      // Bullet takes the margin out of the box's inner dimensions, so it has to stay well under
      // the thinnest side. A half extent of 0.05 gets margin 0.01; from 0.2 upwards the cap of
      // 0.04 applies.
      box->setMargin(std::min(0.04f, smallest * 0.2f));
      c.shape = std::move(box);
      break;
    }
    case ColliderShape::Mesh: {
      c.shapeLocal = btTransform::getIdentity();  // meshes ignore center
      const TriangleMesh* m = d.mesh.get();
      // Without at least one triangle the collider gets an empty shape rather than none, so
      // c.shape is never null when the owner is refreshed.
      if (!m || m->indices.size() < 3 || m->vertices.empty()) {
        c.shape = std::make_unique<btEmptyShape>();
        c.meshBounds = Bounds();
        break;
      }
      size_t triCount = m->indices.size() / 3;
      // Bullet's tree builder reads vertices through these indices unchecked, so one bad index
      // leaves the whole collider empty. Indices past the last full triangle are neither checked
      // nor used: 8 indices make 2 triangles and the last 2 are ignored.
      for (size_t i = 0; i < triCount * 3; ++i) {
        if (m->indices[i] >= m->vertices.size()) {
          Log::Error("Mesh collider has index {0} past its {1} vertices; collider left empty", m->indices[i],
                     m->vertices.size());
          c.shape = std::make_unique<btEmptyShape>();
          return;
        }
      }
      // Bullet keeps these pointers and does not copy the arrays. The mesh's index and vertex data
      // must stay in place for as long as the shape exists.
      btIndexedMesh im;
      im.m_numTriangles = static_cast<int>(triCount);
      im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m->indices.data());
      im.m_triangleIndexStride = 3 * sizeof(uint32_t);
      im.m_numVertices = static_cast<int>(m->vertices.size());
      im.m_vertexBase = reinterpret_cast<const unsigned char*>(m->vertices.data());
      im.m_vertexStride = sizeof(Vector3);
      im.m_indexType = PHY_INTEGER;
      im.m_vertexType = PHY_FLOAT;
      c.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
      c.meshArrays->addIndexedMesh(im, PHY_INTEGER);
      Vector3 mn = m->vertices[0], mx = m->vertices[0];
      for (const Vector3& v : m->vertices) mn = Vector3::Min(mn, v), mx = Vector3::Max(mx, v);
      c.meshBounds.SetMinMax(mn, mx);
      std::unique_ptr<btBvhTriangleMeshShape> bvh = std::make_unique<MeshShape>(c.meshArrays.get(), *m);
      // The triangle tree is built in unscaled space. At unit scale it serves directly; otherwise
      // a scaling wrapper refers to it without owning it, so meshBase keeps the tree alive next to
      // the wrapper. meshBounds is unscaled too, and GetBounds applies the scale.
      if (s == Vector3(1, 1, 1)) {
        c.shape = std::move(bvh);
      } else {
        c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh.get(), ToBt(s));
        c.meshBase = std::move(bvh);
      }
      break;
    }
  }
}

// Mass 0 is Bullet's mark for a body that forces cannot move, which is what a kinematic body
// needs. The inertia comes from the current collision shape, so the shape must be set before this
// runs.
void PhysicsWorld::Impl::UpdateMass(BodyRec& b) {
  btRigidBody& rb = Rb(b);
  if (b.desc.isKinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    // A mass of 0 would turn a dynamic body static in Bullet, so zero and negative values become a
    // tiny positive mass. ApplyPushes uses the same fallback.
    float m = b.desc.mass > 0 ? b.desc.mass : 1e-7f;
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = rb.getCollisionShape();
    // An empty shape has no extent to derive inertia from. The body gets 0.1 per unit of mass on
    // each axis, so mass 2 gives 0.2 and torques still turn it by a finite amount.
    if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
    else inertia = btVector3(0.1f, 0.1f, 0.1f) * m;
    rb.setMassProps(m, inertia);
  }
  // setMassProps changes only the local inertia. The world-space tensor also depends on the
  // orientation and has to be derived again.
  rb.updateInertiaTensor();
}

// Pushes the description's kinematic state, frozen axes, sleep threshold and mass into rb. It
// looks at the current shape to decide on contact response, so it has to run after the shape is
// set.
void PhysicsWorld::Impl::UpdateBodyFlags(BodyRec& b) {
  btRigidBody& rb = Rb(b);
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.desc.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  // The shared empty shape is one object, so comparing addresses tells whether the body has no
  // enabled solid collider. Such a body still moves but gives no contact response.
  if (rb.getCollisionShape() == &emptyShape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  RigidbodyConstraints c = b.desc.constraints;
  // Bullet multiplies velocity changes by these factors, so a frozen axis gets 0 and a free one 1.
  auto on = [&](RigidbodyConstraints f) { return (c & f) == f ? 0.0f : 1.0f; };
  rb.setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX), on(RigidbodyConstraints::FreezePositionY),
                                  on(RigidbodyConstraints::FreezePositionZ)));
  rb.setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX), on(RigidbodyConstraints::FreezeRotationY),
                                   on(RigidbodyConstraints::FreezeRotationZ)));
  // A body that cannot turn gains nothing from the gyroscopic term, and it is a good share of the
  // solver's per-body setup in a crowd.
  int rbFlags = rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  if (!rb.getAngularFactor().fuzzyZero()) rbFlags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  rb.setFlags(rbFlags);
  // The threshold is kinetic energy per unit of mass, and e = v*v/2 gives the speed Bullet
  // expects: 0.005 becomes 0.1. The same number serves as the linear and the angular limit.
  // Negative thresholds count as 0.
  float e = std::max(0.0f, b.desc.sleepThreshold);
  float v = std::sqrt(2.0f * e);
  rb.setSleepingThresholds(v, v);
  // ApplyPushes applies drag itself, so Bullet's damping has to be 0 or bodies would be slowed
  // twice.
  rb.setDamping(0, 0);
  // A threshold of 0 means the body never falls asleep. The plain setter refuses to leave
  // DISABLE_DEACTIVATION, so both changes force the state. A body in neither case keeps its state,
  // so a sleeper stays asleep.
  if (b.desc.isKinematic || e == 0.0f) rb.forceActivationState(DISABLE_DEACTIVATION);
  else if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
  UpdateMass(b);
}

// The filter is read when the object is added, so the record's layer must be right before the
// call. inWorld makes a second call harmless, since Bullet must not be given the same object
// twice.
void PhysicsWorld::Impl::AddStandalone(ColliderRec& c) {
  staticsDirty = true;
  if (!c.standalone || c.inWorld) return;
  const ProxyFilter f = FilterOf(*c.standalone);
  world->addCollisionObject(c.standalone.get(), f.group, f.mask);
  c.inWorld = true;
}

void PhysicsWorld::Impl::RemoveStandalone(ColliderRec& c) {
  staticsDirty = true;
  if (!c.standalone || !c.inWorld) return;
  world->removeCollisionObject(c.standalone.get());
  c.inWorld = false;
}

// Re-derives everything Bullet holds for one body from the records: its shape (direct, compound
// or empty), centre offset, mass, flags, membership and its trigger objects. Pose and velocities
// are kept.
void PhysicsWorld::Impl::RebuildBody(uint32_t slot) {
  BodyRec& b = bodies[slot];
  // The pose has to be read before comOffset changes. Taken later, the old Bullet transform would
  // be combined with the new offset and the body would jump.
  btTransform pose = BodyPose(b);
  // Taken out before its shape changes, because Bullet's cached pairs and contact algorithms may
  // still refer to the old shape, and removal drops them.
  RemoveFromWorld(b);
  int solid = 0, single = -1;
  for (uint32_t cs : b.colliders) {
    ColliderRec& c = colliders[cs];
    c.childIndex = -1;
    if (c.desc.enabled && !c.desc.isTrigger) ++solid, single = static_cast<int>(cs);
  }
  b.ownShape.reset();
  b.singleCollider = -1;
  if (solid == 1) {
    ColliderRec& c = colliders[single];
    b.singleCollider = single;
    // A lone solid collider lends its shape directly, without the cost of a compound. Bullet's
    // origin then moves to the shape's centre, so a sphere with centre (0,1,0) on the body gives
    // comOffset (0,1,0) and that point is the centre of mass. The other two cases keep it at the
    // body's origin.
    b.comOffset = Rigid(c.bodyLocal * c.shapeLocal);
    b.rb->setCollisionShape(c.shape.get());
  } else if (solid == 0) {
    // Shared, so pooled objects switching their colliders off and on allocate nothing.
    b.comOffset = btTransform::getIdentity();
    b.rb->setCollisionShape(&emptyShape);
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, solid);
    for (uint32_t cs : b.colliders) {
      ColliderRec& c = colliders[cs];
      if (!c.desc.enabled || c.desc.isTrigger) continue;
      // Read before the child is added, so it is the index the child is about to get. Contact
      // points name that index, and ColliderForPoint maps it back to the collider.
      c.childIndex = compound->getNumChildShapes();
      compound->addChildShape(c.bodyLocal * c.shapeLocal, c.shape.get());
    }
    b.comOffset = btTransform::getIdentity();
    b.ownShape = std::move(compound);
    b.rb->setCollisionShape(b.ownShape.get());
  }
  btTransform t = pose * b.comOffset;
  b.rb->setWorldTransform(t);
  b.rb->setInterpolationWorldTransform(t);
  // Needs the new shape for the empty test and the inertia, and has to come before AddToWorld
  // because Bullet looks at the kinematic and mass state when a body is added.
  UpdateBodyFlags(b);
  if (b.enabled) AddToWorld(b);
  for (uint32_t cs : b.colliders) {
    ColliderRec& c = colliders[cs];
    // Solid colliders act through the body's shape, while a trigger needs its own object to report
    // overlaps without pushing. A collider whose trigger flag has changed gains or loses that
    // object here.
    bool wantsOwn = c.desc.isTrigger;
    if (wantsOwn && !c.standalone) {
      c.standalone = std::make_unique<btCollisionObject>();
      c.standalone->setUserIndex(static_cast<int>(cs));
      c.standalone->setUserIndex2(kColliderObject);
      c.standalone->setUserPointer(this);
    }
    if (!wantsOwn && c.standalone) {
      RemoveStandalone(c);
      c.standalone.reset();
    }
    if (c.standalone) {
      c.standalone->setCollisionShape(c.shape.get());
      c.standalone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
      c.standalone->forceActivationState(DISABLE_DEACTIVATION);
      // Going out and in again makes the broadphase search for pairs with the new shape, place and
      // layer, and leaves the trigger out if it is no longer active.
      RemoveStandalone(c);
      c.standalone->setWorldTransform(ShapeWorld(c));
      if (ColliderActive(c)) AddStandalone(c);
    }
    // A trigger's flag was set by the add or remove above. A solid collider has no object of its
    // own, so its flag follows the body.
    c.inWorld = c.standalone ? c.inWorld : (ColliderActive(c) && b.inWorld);
  }
}

// Brings one collider's Bullet state in line with its record.
void PhysicsWorld::Impl::RefreshCollider(uint32_t slot) {
  // Retired shapes can be freed only now, once the refreshed owner points at the new one. Clearing
  // the lists earlier would leave Bullet holding a freed shape.
  RefreshColliderNow(slot);
  retired.clear();
  retiredMeshes.clear();
}

// An attached collider is part of its body, so the whole body is rebuilt. A loose one gets a
// static object of its own, made on first use and reused after that.
void PhysicsWorld::Impl::RefreshColliderNow(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  BodyRec* b = BodyOf(c);
  if (b) {
    RebuildBody(static_cast<uint32_t>(c.desc.body.slot - 1));
    return;
  }
  if (!c.standalone) {
    c.standalone = std::make_unique<btCollisionObject>();
    c.standalone->setUserIndex(static_cast<int>(slot));
    c.standalone->setUserIndex2(kColliderObject);
    c.standalone->setUserPointer(this);
  }
  RemoveStandalone(c);
  c.standalone->setCollisionShape(c.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.standalone->setCollisionFlags(flags);
  c.standalone->setWorldTransform(ShapeWorld(c));
  c.standalone->setInterpolationWorldTransform(c.standalone->getWorldTransform());
  // Static objects are marked asleep so that Dispatcher skips their pairs with sleeping bodies.
  c.standalone->forceActivationState(ISLAND_SLEEPING);
  if (ColliderActive(c)) AddStandalone(c);
}

void PhysicsWorld::Impl::Readd(const btCollisionObject* obj) {
  if (!obj) return;
  ObjectInfo info = Info(obj);
  if (obj->getUserIndex2() == kBodyObject) {
    BodyRec& b = bodies[info.body];
    // IsCrowdBody is asked again because the change behind this call, such as a new layer, can
    // move a body into or out of the crowd. If it no longer qualifies, the branch below removes
    // and adds it, and AddToWorld decides afresh.
    if (b.inWorld && b.crowd && IsCrowdBody(b)) {
      // Still a crowd body: its record reads its settings again where it is.
      CrowdBody& cb = crowdState[static_cast<size_t>(b.crowdIndex)];
      // When rb is behind, the record holds the newer motion. It is pushed out first, so that
      // reading back does not bring in old values.
      if (cb.sync == CrowdBody::kRbBehind) PushCrowd(cb);
      PullCrowd(cb);
      MarkCrowdMoved(cb.body);
    } else if (b.inWorld) {
      RemoveFromWorld(b);
      AddToWorld(b);
    }
  } else if (obj->getUserIndex2() == kColliderObject) {
    ColliderRec& c = colliders[obj->getUserIndex()];
    if (c.inWorld) {
      RemoveStandalone(c);
      AddStandalone(c);
    }
  }
}

// Removing and re-adding every object drops pairs the filter now refuses and finds the ones it
// now allows; Bullet keeps broadphase pairs otherwise.
void PhysicsWorld::Impl::ReaddAll() {
  for (auto& b : bodies)
    if (b.alive && b.inWorld) Readd(b.rb.get());
  for (auto& c : colliders)
    if (c.alive && c.standalone && c.inWorld) Readd(c.standalone.get());
  filterDirty = false;
}

// ---- [Filtering] ----------------------------------------------------------------------------

ObjectInfo PhysicsWorld::Impl::Info(const btCollisionObject* obj) const {
  // Describes a Bullet object from its records. A body with one solid collider speaks with that
  // collider's layer; a body with none or several has collider -1 and uses its own layer. Other
  // kinds of object, such as query objects, get the defaults.
  ObjectInfo info;
  int kind = obj->getUserIndex2();
  int slot = obj->getUserIndex();
  if (kind == kBodyObject) {
    const BodyRec& b = bodies[slot];
    info.body = slot;
    info.collider = b.singleCollider;
    info.layer = b.singleCollider >= 0 ? colliders[b.singleCollider].desc.layer : b.desc.layer;
    info.dynamic = !b.desc.isKinematic;
    info.crowd = b.crowd;
  } else if (kind == kColliderObject) {
    const ColliderRec& c = colliders[slot];
    const BodyRec* b = BodyOf(c);
    info.body = b ? static_cast<int>(c.desc.body.slot - 1) : -1;
    info.collider = slot;
    info.layer = c.desc.layer;
    info.trigger = c.desc.isTrigger;
    info.solidStatic = !b && !c.desc.isTrigger;
  }
  return info;
}

// The layer an object collides as, and the layers the matrix lets it meet, as the filter group
// and mask of its broadphase proxy. They are given when the object is added, since the broadphase
// looks for the new proxy's pairs at once; objects are added again whenever either changes (a
// layer set, a body rebuilt, the matrix changed).
ProxyFilter PhysicsWorld::Impl::FilterOf(const btCollisionObject& obj) const {
  int layer = 0;
  if (obj.getUserIndex2() == kColliderObject) {
    layer = colliders[obj.getUserIndex()].desc.layer;
  } else {
    const BodyRec& body = bodies[obj.getUserIndex()];
    layer = body.singleCollider >= 0 ? colliders[body.singleCollider].desc.layer : body.desc.layer;
  }
  // Layers wrap into 0..31, the bits a mask has. Layer 3 gets group 8, and if it ignores only
  // layer 5 its mask is every bit except 32.
  layer &= 31;
  return {static_cast<int>(1u << layer), static_cast<int>(~ignoreMatrix[layer])};
}

// IgnoreCollision and ForgetIgnores keep the lists mirrored, so looking in one side is enough.
bool PhysicsWorld::Impl::Ignored(uint32_t a, uint32_t b) const {
  const auto& list = colliders[a].ignored;
  return std::find(list.begin(), list.end(), b) != list.end();
}

bool PhysicsWorld::Impl::ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
  // Query objects have no record behind their user index, so they must be turned away before the
  // lookups below.
  if (a->getUserIndex2() == kQueryObject || b->getUserIndex2() == kQueryObject) return false;
  // The layer test first: it rejects most crowd neighbours before the records are looked at.
  auto layerOf = [&](const btCollisionObject* o) {
    if (o->getUserIndex2() == kColliderObject) return colliders[o->getUserIndex()].desc.layer;
    const BodyRec& body = bodies[o->getUserIndex()];
    return body.singleCollider >= 0 ? colliders[body.singleCollider].desc.layer : body.desc.layer;
  };
  if (!LayersCollide(layerOf(a), layerOf(b))) return false;
  ObjectInfo ia = Info(a), ib = Info(b);
  // Parts of the same body never touch each other, and neither does a body with its own triggers.
  if (ia.body >= 0 && ia.body == ib.body) return false;
  // Two loose colliders are refused even if one is a trigger: an overlap needs a body on at least
  // one side.
  if (ia.body < 0 && ib.body < 0) return false;
  bool trigger = ia.trigger || ib.trigger;
  // A solid contact needs a dynamic side, since nothing else could respond. Triggers are exempt,
  // so a kinematic body still sets them off. AddTouch repeats these rules and has to change with
  // them.
  if (!trigger && !ia.dynamic && !ib.dynamic) return false;
  if (!LayersCollide(ia.layer, ib.layer)) return false;
  // A crowd body's contact with solid static colliders does not go through Bullet. Its touches
  // reach CollectContacts through crowdContacts, and letting Bullet pair the two as well would
  // handle them twice.
  if ((ia.crowd && ib.solidStatic) || (ib.crowd && ia.solidStatic)) return false;
  if (ia.collider >= 0 && ib.collider >= 0) return !Ignored(static_cast<uint32_t>(ia.collider), static_cast<uint32_t>(ib.collider));
  // A body with several colliders: any ignored pair of its colliders keeps the objects apart.
  auto slotsOf = [&](const btCollisionObject* o, const ObjectInfo& info, auto&& f) {
    // Calls f for the single collider, or for each non-trigger of a body with several, and stops
    // at the first true. The nested use below finds out whether any pair of the two sides is
    // ignored.
    if (info.collider >= 0) return f(static_cast<uint32_t>(info.collider));
    for (uint32_t s : bodies[info.body].colliders)
      if (!colliders[s].desc.isTrigger && f(s)) return true;
    (void)o;
    return false;
  };
  return !slotsOf(a, ia, [&](uint32_t sa) {
    if (colliders[sa].ignored.empty()) return false;
    return slotsOf(b, ib, [&](uint32_t sb) { return Ignored(sa, sb); });
  });
}

int PhysicsWorld::Impl::ColliderForPoint(const btCollisionObject* obj, int index) const {
  ObjectInfo info = Info(obj);
  // With a single collider the index is not needed, and for a mesh it names a triangle rather than
  // a child. Only compounds use it as a child number. A result of -1 makes CollectContacts drop
  // the point.
  if (info.collider >= 0) return info.collider;
  if (info.body < 0) return -1;
  for (uint32_t s : bodies[info.body].colliders)
    if (colliders[s].childIndex == index) return static_cast<int>(s);
  return -1;
}

// Removes the slot from the other colliders' lists as well as its own. Slots are reused, so an
// entry left behind would make a later collider ignored by strangers.
void PhysicsWorld::Impl::ForgetIgnores(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  for (uint32_t other : c.ignored) {
    auto& list = colliders[other].ignored;
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
  }
  c.ignored.clear();
}

// ---- [Contacts: pair bookkeeping] -----------------------------------------------------------

void PhysicsWorld::Impl::DropPair(uint32_t index) {
  PairRec& p = pairs[index];
  if (!p.alive) return;
  p.alive = false;
  // Out of each side's list by its place there, the list's last pair taking that place: a floor
  // under a crowd lists thousands of pairs.
  for (auto [side, at] : {std::pair{p.a, p.atA}, std::pair{p.b, p.atB}}) {
    auto& list = colliders[side].pairs;
    // Swapping with the last entry keeps removal constant in cost but breaks the list's order.
    // Dropping pair 5 from [5,9,12] gives [12,9], and pair 12 must then learn that its place on
    // this side is 0.
    uint32_t moved = list.back();
    list[at] = moved;
    list.pop_back();
    // The dropped pair was the last entry itself, so no other pair has moved.
    if (moved == index) continue;
    PairRec& m = pairs[moved];
    (m.a == side ? m.atA : m.atB) = at;
  }
  // The slot returns to the free list when the next collection compacts the pair order, so a
  // pair made before then can never take a slot that the order still lists.
}

// Ends because every listed pair is alive and DropPair takes it off this list. Pairs dropped this
// way report no Exit event, since the next collection only frees their slots.
void PhysicsWorld::Impl::DropPairsOf(uint32_t slot) {
  while (!colliders[slot].pairs.empty()) DropPair(colliders[slot].pairs.back());
}

// ---- [PhysicsWorld: world] ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because the unique_ptr has to be able to delete it.
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(Vector3 g) { impl_->gravity = g; }
int64_t PhysicsWorld::stepCount() const { return impl_->steps; }
PhysicsWorld::TierCounts PhysicsWorld::BulletTierCounts() const {
  TierCounts t;
  t.objects = impl_->world->getNumCollisionObjects();
  t.pairs = impl_->pairCache->getNumOverlappingPairs();
  t.manifolds = impl_->dispatcher->getNumManifolds();
  t.pairsAdded = impl_->pairCache->pairsAdded();
  t.pairsRemoved = impl_->pairCache->pairsRemoved();
  return t;
}
// The span looks into the world's own buffer, which each Simulate call clears. Copy what has to
// outlast the next step.
std::span<const ContactEvent> PhysicsWorld::contactEvents() const { return impl_->events; }
std::span<const ContactPoint> PhysicsWorld::contactPoints() const { return impl_->points; }
// Only marks the filter dirty. The next Simulate re-adds everything once, however many such
// changes came before it.
void PhysicsWorld::SetCrowdLayers(int mask) {
  if (impl_->crowdMask == mask) return;
  impl_->crowdMask = mask;
  impl_->filterDirty = true;
}
int PhysicsWorld::crowdLayers() const { return impl_->crowdMask; }

// ---- [Bodies] -------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  uint32_t slot;
  if (!w.freeBodies.empty()) {
    slot = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.bodies.size());
    w.bodies.emplace_back();
  }
  BodyRec& b = w.bodies[slot];
  // The generation outlives the reset of the record; otherwise ids from the slot's earlier owner
  // would match again.
  uint32_t gen = b.generation;
  b = BodyRec();
  b.generation = gen;
  b.alive = true;
  b.desc = desc;
  b.desc.layer &= 31;
  btRigidBody::btRigidBodyConstructionInfo info(desc.isKinematic ? 0.0f : desc.mass, nullptr, &w.emptyShape);
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(static_cast<int>(slot));
  b.rb->setUserIndex2(kBodyObject);
  b.rb->setUserPointer(impl_.get());
  // RebuildBody takes the pose from rb, so the start pose must be in place first. The mass and
  // shape given to the constructor are only a beginning, and RebuildBody derives both again.
  b.rb->setWorldTransform(Pose(desc.position, desc.rotation));
  w.RebuildBody(slot);
  return BodyId{slot + 1, b.generation};
}

// The body's colliders survive it as loose colliders at their current world poses. Their pairs are
// dropped without Exit events.
void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(id);
  if (!b) return;
  uint32_t slot = id.slot - 1;
  btTransform pose = w.BodyPose(*b);
  // Copied because the body's own list is cleared before the colliders are refreshed.
  std::vector<uint32_t> attached = b->colliders;
  for (uint32_t cs : attached) {
    ColliderRec& c = w.colliders[cs];
    w.DropPairsOf(cs);
    btTransform objPose = pose * c.bodyLocal;
    c.desc.position = FromBt(objPose.getOrigin());
    c.desc.rotation = FromBt(objPose.getRotation());
    // With the body id cleared, RefreshCollider treats the collider as loose. Left in place, it
    // would lead to the dead body.
    c.desc.body = BodyId();
    c.childIndex = -1;
  }
  w.RemoveFromWorld(*b);
  b->colliders.clear();
  b->alive = false;
  b->generation++;
  b->rb.reset();
  b->ownShape.reset();
  for (uint32_t cs : attached) {
    // The objects of former triggers were set up as kinematic parts of the body. They are thrown
    // away so that RefreshCollider makes fresh static ones.
    w.RemoveStandalone(w.colliders[cs]);
    w.colliders[cs].standalone.reset();
    w.RefreshCollider(cs);
  }
  w.freeBodies.push_back(slot);
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Body(id) != nullptr; }

// Only a hint to the processor: the slot range is checked but not the generation, as a stale id
// costs no more than a wasted load.
void PhysicsWorld::Prefetch(BodyId id) const {
  if (id.slot == 0 || id.slot > impl_->bodies.size()) return;
  PrefetchObject(&impl_->bodies[id.slot - 1]);
}

// Reads the body record to find its crowd index, so it pays off when Prefetch(id) has already
// brought that record in.
void PhysicsWorld::PrefetchLinked(BodyId id) const {
  if (id.slot == 0 || id.slot > impl_->bodies.size()) return;
  const int index = impl_->bodies[id.slot - 1].crowdIndex;
  if (index >= 0 && static_cast<size_t>(index) < impl_->crowdState.size()) PrefetchObject(&impl_->crowdState[index]);
}

void PhysicsWorld::Prefetch(ColliderId id) const {
  if (id.slot == 0 || id.slot > impl_->colliders.size()) return;
  // Its state and description; the rest is shape and pair bookkeeping.
  PrefetchBytes(&impl_->colliders[id.slot - 1], offsetof(ColliderRec, serial) + sizeof(uint64_t));
}

void PhysicsWorld::PrefetchLinked(ColliderId id) const {
  if (id.slot == 0 || id.slot > impl_->colliders.size()) return;
  Prefetch(impl_->colliders[id.slot - 1].desc.body);
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  // The pairs vanish without Exit events, so listeners have to treat the disabling itself as the
  // end of contact.
  if (!enabled)
    for (uint32_t cs : b->colliders) w.DropPairsOf(cs);
  w.RebuildBody(id.slot - 1);
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b && b->enabled;
}

Vector3 PhysicsWorld::GetPosition(BodyId id) const {
  const auto* b = impl_->Body(id);
  if (!b) return Vector3();
  // BodyPose's origin without the rebuilt basis, which leaves the origin as it is.
  return FromBt(impl_->WorldTransform(*b) * b->comOffset.inverse().getOrigin());
}

void PhysicsWorld::SetPosition(BodyId id, Vector3 p) {
  auto* b = impl_->Body(id);
  if (!b) return;
  btTransform pose = impl_->BodyPose(*b);
  pose.setOrigin(ToBt(p));
  // A MovePosition still waiting would overwrite this position in the next step, so it is
  // cancelled. A waiting rotation is left alone.
  b->hasMovePosition = false;
  impl_->SetBodyPose(*b, pose, true);
}

Quaternion PhysicsWorld::GetRotation(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? FromBt(impl_->BodyPose(*b).getRotation()) : Quaternion::identity;
}

// Lets a caller copy poses and skip resting bodies. On false, for a dead id or a sleeping body,
// both outputs are left untouched.
bool PhysicsWorld::GetAwakePose(BodyId id, Vector3& position, Quaternion& rotation) const {
  const auto* b = impl_->Body(id);
  if (!b) return false;
  const CrowdBody* cb = impl_->CrowdNow(*b);
  if (!(cb ? cb->IsActive() : b->rb->isActive())) return false;
  position = FromBt(impl_->WorldTransform(*b) * b->comOffset.inverse().getOrigin());
  rotation = FromBt(impl_->BodyPose(*b).getRotation());
  return true;
}

void PhysicsWorld::SetRotation(BodyId id, Quaternion q) {
  auto* b = impl_->Body(id);
  if (!b) return;
  btTransform pose = impl_->BodyPose(*b);
  pose.setRotation(ToBt(Quaternion::Normalize(q)));
  b->hasMoveRotation = false;
  impl_->SetBodyPose(*b, pose, true);
}

Vector3 PhysicsWorld::GetVelocity(BodyId id) const {
  const auto* b = impl_->Body(id);
  if (!b) return Vector3();
  const CrowdBody* cb = impl_->CrowdNow(*b);
  return FromBt(cb ? cb->velocity : b->rb->getLinearVelocity());
}

// Kinematic bodies ignore this, as their velocity comes from their moves. Setting zero does not
// wake a sleeper. For a crowd body the record takes the value and rb is marked as behind.
void PhysicsWorld::SetVelocity(BodyId id, Vector3 v) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.isKinematic) return;
  if (CrowdBody* cb = impl_->Crowd(*b)) {
    cb->velocity = ToBt(v);
    if (v.sqrMagnitude() > 0) cb->Activate();
    cb->sync = CrowdBody::kRbBehind;
    return;
  }
  b->rb->setLinearVelocity(ToBt(v));
  if (v.sqrMagnitude() > 0) b->rb->activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  const auto* b = impl_->Body(id);
  if (!b) return Vector3();
  const CrowdBody* cb = impl_->CrowdNow(*b);
  return FromBt(cb ? cb->angularVelocity : b->rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vector3 w) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.isKinematic) return;
  if (CrowdBody* cb = impl_->Crowd(*b)) {
    cb->angularVelocity = ToBt(w);
    if (w.sqrMagnitude() > 0) cb->Activate();
    cb->sync = CrowdBody::kRbBehind;
    return;
  }
  b->rb->setAngularVelocity(ToBt(w));
  if (w.sqrMagnitude() > 0) b->rb->activate(true);
}

float PhysicsWorld::GetMass(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.mass : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  auto* b = impl_->Body(id);
  if (!b) return;
  // Written as a negated comparison so that NaN is caught too: NaN > 0 is false, so the old mass
  // is kept.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    Log::Warning("Rigidbody mass {0} is not a positive number; kept {1}", mass, b->desc.mass);
    return;
  }
  b->desc.mass = mass;
  impl_->UpdateMass(*b);
}

float PhysicsWorld::GetDrag(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.drag : 0.0f;
}
void PhysicsWorld::SetDrag(BodyId id, float drag) {
  auto* b = impl_->Body(id);
  if (!b) return;
  b->desc.drag = std::max(0.0f, drag);
  impl_->Rb(*b);  // a crowd body's record reads its settings again
}
float PhysicsWorld::GetAngularDrag(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.angularDrag : 0.0f;
}
void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
  auto* b = impl_->Body(id);
  if (!b) return;
  b->desc.angularDrag = std::max(0.0f, drag);
  impl_->Rb(*b);
}
bool PhysicsWorld::GetUseGravity(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b && b->desc.useGravity;
}
void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  if (auto* b = impl_->Body(id)) {
    b->desc.useGravity = on;
    // ApplyPushes gives sleeping bodies no gravity, so without waking, a resting body would not
    // notice the change.
    impl_->Rb(*b).activate(true);
  }
}
bool PhysicsWorld::GetIsKinematic(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b && b->desc.isKinematic;
}

// Pending moves are dropped because they mean different things to the two kinds: a kinematic body
// travels to its target, a dynamic one jumps there.
void PhysicsWorld::SetIsKinematic(BodyId id, bool on) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.isKinematic == on) return;
  b->desc.isKinematic = on;
  if (on) {
    btRigidBody& rb = impl_->Rb(*b);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  b->hasMovePosition = b->hasMoveRotation = false;
  // Static/kinematic/dynamic membership is decided when Bullet adds the body.
  impl_->RebuildBody(id.slot - 1);
  b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
}

RigidbodyConstraints PhysicsWorld::GetConstraints(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.constraints : RigidbodyConstraints::None;
}
void PhysicsWorld::SetConstraints(BodyId id, RigidbodyConstraints c) {
  auto* b = impl_->Body(id);
  if (!b) return;
  // Bits outside FreezeAll are dropped before the value is stored.
  b->desc.constraints = c & RigidbodyConstraints::FreezeAll;
  impl_->UpdateBodyFlags(*b);
}
float PhysicsWorld::GetSleepThreshold(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.sleepThreshold : 0.0f;
}
void PhysicsWorld::SetSleepThreshold(BodyId id, float threshold) {
  auto* b = impl_->Body(id);
  if (!b) return;
  b->desc.sleepThreshold = std::max(0.0f, threshold);
  impl_->UpdateBodyFlags(*b);
}
int PhysicsWorld::GetBodyLayer(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.layer : 0;
}
void PhysicsWorld::SetBodyLayer(BodyId id, int layer) {
  auto* b = impl_->Body(id);
  // The layer is wrapped before comparing, so 33 equals layer 1 and causes no work. A real change
  // needs Readd, because the broadphase proxy holds the old layer as its group.
  if (!b || b->desc.layer == (layer & 31)) return;
  b->desc.layer = layer & 31;
  impl_->Readd(b->rb.get());
}
uint64_t PhysicsWorld::GetBodyUserData(BodyId id) const {
  const auto* b = impl_->Body(id);
  return b ? b->desc.userData : 0;
}

// Pushes add up in the record until the next step; ApplyPushes turns them into velocity and clears
// them. Each mode has its own sum because each scales differently with mass and time. Kinematic
// bodies take none.
void PhysicsWorld::AddForce(BodyId id, Vector3 f, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.isKinematic) return;
  impl_->MarkPending(*b);
  switch (mode) {
    case ForceMode::Force: b->force += f; break;
    case ForceMode::Acceleration: b->acceleration += f; break;
    case ForceMode::Impulse: b->impulse += f; break;
    case ForceMode::VelocityChange: b->velocityChange += f; break;
  }
}

void PhysicsWorld::AddTorque(BodyId id, Vector3 t, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.isKinematic) return;
  impl_->MarkPending(*b);
  switch (mode) {
    case ForceMode::Force: b->torque += t; break;
    case ForceMode::Acceleration: b->angularAcceleration += t; break;
    case ForceMode::Impulse: b->angularImpulse += t; break;
    case ForceMode::VelocityChange: b->angularVelocityChange += t; break;
  }
}

// Only the last target before a step counts. Simulate carries it out: a kinematic body sweeps
// there and pushes what it meets, while a dynamic one is placed there directly.
void PhysicsWorld::MovePosition(BodyId id, Vector3 p) {
  auto* b = impl_->Body(id);
  if (!b) return;
  b->hasMovePosition = true, b->movePosition = p;
  impl_->MarkPending(*b);
}
void PhysicsWorld::MoveRotation(BodyId id, Quaternion q) {
  auto* b = impl_->Body(id);
  if (!b) return;
  b->hasMoveRotation = true, b->moveRotation = Quaternion::Normalize(q);
  impl_->MarkPending(*b);
}
bool PhysicsWorld::IsSleeping(BodyId id) const {
  const auto* b = impl_->Body(id);
  if (!b) return false;
  const CrowdBody* cb = impl_->CrowdNow(*b);
  return !(cb ? cb->IsActive() : b->rb->isActive());
}
void PhysicsWorld::WakeUp(BodyId id) {
  auto* b = impl_->Body(id);
  if (!b) return;
  impl_->Rb(*b).activate(true);
  // Sleep can force even a body with threshold 0 to rest, and waking alone leaves it in the
  // ordinary active state. This restores its never-sleep state.
  impl_->UpdateBodyFlags(*b);
}
void PhysicsWorld::Sleep(BodyId id) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.isKinematic) return;
  btRigidBody& rb = impl_->Rb(*b);
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION, which bodies with
  // threshold 0 carry.
  rb.forceActivationState(ISLAND_SLEEPING);
}

// ---- [Colliders] ----------------------------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
  Impl& w = *impl_;
  uint32_t slot;
  if (!w.freeColliders.empty()) {
    slot = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.colliders.size());
    w.colliders.emplace_back();
  }
  ColliderRec& c = w.colliders[slot];
  uint32_t gen = c.generation;
  c = ColliderRec();
  c.generation = gen;
  c.alive = true;
  c.desc = desc;
  c.desc.layer &= 31;
  c.desc.rotation = Quaternion::Normalize(desc.rotation);
  // Slots are reused but serials only go up, so they give the true order of creation. AddTouch and
  // CollectContacts rely on that to keep events in a stable order.
  c.serial = w.nextSerial++;
  c.pairs.reserve(4);  // a floor and a trigger or two, without growing during steps
  // A body id that no longer resolves makes a loose collider instead of failing the call.
  if (desc.body && !w.Body(desc.body)) c.desc.body = BodyId();
  w.BuildShape(c);
  if (BodyRec* b = w.BodyOf(c)) {
    // The description gives a world pose, while the record needs one relative to the body. With
    // the body unrotated at (5,0,0) and the collider at (5,2,0), bodyLocal becomes (0,2,0).
    c.bodyLocal = w.BodyPose(*b).inverse() * Pose(c.desc.position, c.desc.rotation);
    b->colliders.push_back(slot);
  }
  w.RefreshCollider(slot);
  return ColliderId{slot + 1, c.generation};
}

// The collider first leaves every object that uses it, and its body is rebuilt without it. Only
// then are its shapes freed, because until that rebuild rb may point straight at c->shape.
void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c) return;
  uint32_t slot = id.slot - 1;
  w.DropPairsOf(slot);
  w.ForgetIgnores(slot);
  w.RemoveStandalone(*c);
  c->standalone.reset();
  c->alive = false;
  if (BodyRec* b = w.Body(c->desc.body)) {
    b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), slot), b->colliders.end());
    w.RebuildBody(c->desc.body.slot - 1);
  }
  c->shape.reset();
  // The wrapper goes before the tree it refers to, and the tree before its arrays. The description
  // comes last because it holds the mesh whose data those arrays point into.
  c->meshBase.reset();
  c->meshArrays.reset();
  c->desc = ColliderDesc();
  c->generation++;
  w.freeColliders.push_back(slot);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->Col(id) != nullptr; }

const ColliderDesc& PhysicsWorld::GetCollider(ColliderId id) const {
  static const ColliderDesc kNone;
  const auto* c = impl_->Col(id);
  return c ? c->desc : kNone;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c || c->desc.enabled == enabled) return;
  c->desc.enabled = enabled;
  if (!enabled) {
    w.DropPairsOf(id.slot - 1);
    // Disabling ends the collider's ignored pairs on both sides, and enabling it again does not
    // bring them back.
    w.ForgetIgnores(id.slot - 1);
  }
  w.RefreshCollider(id.slot - 1);
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c || c->desc.isTrigger == isTrigger) return;
  c->desc.isTrigger = isTrigger;
  w.DropPairsOf(id.slot - 1);  // a solid pair and a trigger pair are different pairs
  w.RefreshCollider(id.slot - 1);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c || c->desc.layer == (layer & 31)) return;
  c->desc.layer = layer & 31;
  const BodyRec* b = w.BodyOf(*c);
  // A loose collider or a trigger has its own object; a solid one on a body collides through rb.
  // Current pairs are not dropped, so one the new layer forbids goes untouched in the next step
  // and ends with an Exit event.
  w.Readd(c->standalone ? c->standalone.get() : (b ? b->rb.get() : nullptr));
}

void PhysicsWorld::SetColliderMaterial(ColliderId id, const PhysicMaterial& m) {
  auto* c = impl_->Col(id);
  if (!c) return;
  // MaterialOf reads the record whenever Bullet combines a pair, so no object has to be rebuilt.
  c->desc.material = m;
  if (BodyRec* b = impl_->BodyOf(*c)) impl_->Rb(*b);  // a crowd record reads it again
}

void PhysicsWorld::SetColliderPose(ColliderId id, Vector3 position, Quaternion rotation, Vector3 scale) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c) return;
  rotation = Quaternion::Normalize(rotation);
  bool rescale = !(scale == c->desc.scale);
  c->desc.position = position;
  c->desc.rotation = rotation;
  c->desc.scale = scale;
  BodyRec* b = w.BodyOf(*c);
  if (b) {
    // The given pose is in world space, so it is turned into a body-relative one against where the
    // body is now.
    c->bodyLocal = w.BodyPose(*b).inverse() * Pose(position, rotation);
    if (rescale) w.BuildShape(*c);
    w.RebuildBody(c->desc.body.slot - 1);
    // RebuildBody does not empty these lists itself. By this point the body refers to the new
    // shape, so the old one can go.
    w.retired.clear();
    w.retiredMeshes.clear();
    return;
  }
  if (rescale) {
    w.BuildShape(*c);
    w.RefreshCollider(id.slot - 1);
    return;
  }
  if (c->standalone) {
    c->standalone->setWorldTransform(w.ShapeWorld(*c));
    c->standalone->setInterpolationWorldTransform(c->standalone->getWorldTransform());
    // The object is static and asleep, so Bullet would not refresh its bounds on its own.
    if (c->inWorld) w.world->updateSingleAabb(c->standalone.get());
    w.staticsDirty = true;
  }
}

// Keeps the collider's pairs, unlike a change of trigger state: if it still touches something
// after the resize, the contact goes on as Stay. SetCapsule and SetBox work the same way.
void PhysicsWorld::SetSphere(ColliderId id, Vector3 center, float radius) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c) return;
  c->desc.shape = ColliderShape::Sphere;
  c->desc.center = center;
  c->desc.radius = radius;
  w.BuildShape(*c);
  w.RefreshCollider(id.slot - 1);
}

void PhysicsWorld::SetCapsule(ColliderId id, Vector3 center, float radius, float height, int direction) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c) return;
  c->desc.shape = ColliderShape::Capsule;
  c->desc.center = center;
  c->desc.radius = radius;
  c->desc.height = height;
  c->desc.direction = direction;
  w.BuildShape(*c);
  w.RefreshCollider(id.slot - 1);
}

void PhysicsWorld::SetBox(ColliderId id, Vector3 center, Vector3 size) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c) return;
  c->desc.shape = ColliderShape::Box;
  c->desc.center = center;
  c->desc.size = size;
  w.BuildShape(*c);
  w.RefreshCollider(id.slot - 1);
}

void PhysicsWorld::SetColliderBody(ColliderId id, BodyId body) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c || c->desc.body == body) return;
  if (body && !w.Body(body)) body = BodyId();
  uint32_t slot = id.slot - 1;
  // Taken while the collider still belongs to its old body, so that it keeps its place in the
  // world through the change.
  btTransform objPose = w.ObjectPose(*c);
  w.DropPairsOf(slot);
  if (BodyRec* old = w.BodyOf(*c)) {
    old->colliders.erase(std::remove(old->colliders.begin(), old->colliders.end(), slot), old->colliders.end());
    BodyId oldId = c->desc.body;
    c->desc.body = BodyId();
    // The collider is already off the old body's list, so this rebuild makes a shape without it
    // before the collider moves on.
    w.RebuildBody(oldId.slot - 1);
  }
  // A trigger's object is kinematic on a body and static when loose, so it is dropped and
  // RefreshCollider builds the right kind.
  w.RemoveStandalone(*c);
  c->standalone.reset();
  c->desc.position = FromBt(objPose.getOrigin());
  c->desc.rotation = FromBt(objPose.getRotation());
  c->desc.body = body;
  if (BodyRec* b = w.BodyOf(*c)) {
    c->bodyLocal = w.BodyPose(*b).inverse() * objPose;
    b->colliders.push_back(slot);
  }
  w.RefreshCollider(slot);
}

uint64_t PhysicsWorld::GetColliderUserData(ColliderId id) const {
  const auto* c = impl_->Col(id);
  return c ? c->desc.userData : 0;
}

uint64_t PhysicsWorld::GetColliderSerial(ColliderId id) const {
  const auto* c = impl_->Col(id);
  return c ? c->serial : 0;
}

Vector3 PhysicsWorld::GetColliderPosition(ColliderId id) const {
  const auto* c = impl_->Col(id);
  return c ? FromBt(impl_->ObjectPose(*c).getOrigin()) : Vector3();
}

Quaternion PhysicsWorld::GetColliderRotation(ColliderId id) const {
  const auto* c = impl_->Col(id);
  return c ? FromBt(impl_->ObjectPose(*c).getRotation()) : Quaternion::identity;
}

// Worked out from the record rather than read from Bullet, whose bounds also carry margins and the
// stretch along the velocity.
Bounds PhysicsWorld::GetBounds(ColliderId id) const {
  const Impl& w = *impl_;
  const ColliderRec* c = w.Col(id);
  if (!c) return Bounds();
  btTransform t = w.ShapeWorld(*c);
  Vector3 center = FromBt(t.getOrigin());
  Quaternion rot = FromBt(t.getRotation());
  Bounds out;
  switch (c->desc.shape) {
    case ColliderShape::Sphere: out = Bounds(center, Vector3(1, 1, 1) * (2 * c->radius)); break;
    case ColliderShape::Capsule: {
      Vector3 axis;
      // Half the capsule's inner segment, turned into world space; the radius is then added on
      // every axis. An upright capsule with halfSegment 1.5 and radius 0.5 gets extents (0.5, 2,
      // 0.5).
      axis[c->desc.direction < 0 || c->desc.direction > 2 ? 1 : c->desc.direction] = c->halfSegment;
      Vector3 a = rot * axis;
      Vector3 e(std::fabs(a.x) + c->radius, std::fabs(a.y) + c->radius, std::fabs(a.z) + c->radius);
      out.center = center;
      out.extents = e;
      break;
    }
    case ColliderShape::Box: {
      Vector3 e;
      Vector3 ax = rot * Vector3(1, 0, 0), ay = rot * Vector3(0, 1, 0), az = rot * Vector3(0, 0, 1);
      // Each world axis sums how far the three box axes reach along it. Half extents (1,2,3)
      // turned 90 degrees about z give (2,1,3).
      for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(ax[i]) * c->halfExtents.x + std::fabs(ay[i]) * c->halfExtents.y +
               std::fabs(az[i]) * c->halfExtents.z;
      out.center = center;
      out.extents = e;
      break;
    }
    case ColliderShape::Mesh: {
      if (!c->desc.mesh || c->desc.mesh->vertices.empty()) return Bounds(center, Vector3());
      Vector3 s = c->desc.scale;
      bool first = true;
      // The three low bits of i choose min or max per axis, so i = 5 is max x, min y, max z.
      // Enclosing all eight turned corners encloses the mesh, though not always tightly.
      for (int i = 0; i < 8; ++i) {
        Vector3 mn = c->meshBounds.min(), mx = c->meshBounds.max();
        Vector3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        Vector3 p = center + rot * Vector3::Scale(corner, s);
        if (first) out = Bounds(p, Vector3()), first = false;
        else out.Encapsulate(p);
      }
      break;
    }
  }
  return out;
}

bool PhysicsWorld::RaycastCollider(ColliderId id, Vector3 origin, Vector3 direction, RaycastHit& hit,
                                   float maxDistance) const {
  const Impl& w = *impl_;
  const ColliderRec* c = w.Col(id);
  const Vector3 dir = Vector3::Normalize(direction);
  // A zero direction gives no ray, and the negated comparison also turns away a NaN distance. An
  // infinite distance passes and is cut to kMaxQueryDistance. hit is written only when the ray
  // finds something.
  if (!c || !w.ColliderActive(*c) || dir.sqrMagnitude() == 0.0f || !(maxDistance >= 0.0f)) return false;
  RaycastHit found = w.MakeHit(id.slot - 1);
  if (!w.RayCollider(*c, origin, dir, std::min(maxDistance, kMaxQueryDistance), found)) return false;
  hit = found;
  return true;
}

// A dead id, or a mesh without a triangle, returns p itself.
Vector3 PhysicsWorld::ClosestPoint(ColliderId id, Vector3 p) const {
  const Impl& w = *impl_;
  const ColliderRec* c = w.Col(id);
  if (!c) return p;
  btTransform t = w.ShapeWorld(*c);
  Vector3 center = FromBt(t.getOrigin());
  Quaternion rot = FromBt(t.getRotation());
  switch (c->desc.shape) {
    case ColliderShape::Sphere: return ClosestPointSphere(p, center, c->radius);
    case ColliderShape::Capsule: {
      Vector3 axis;
      axis[c->desc.direction < 0 || c->desc.direction > 2 ? 1 : c->desc.direction] = c->halfSegment;
      Vector3 a = rot * axis;
      return ClosestPointCapsule(p, center - a, center + a, c->radius);
    }
    case ColliderShape::Box: return ClosestPointBox(p, center, rot, c->halfExtents);
    case ColliderShape::Mesh: {
      const TriangleMesh* m = c->desc.mesh.get();
      if (!m || m->indices.size() < 3) return p;
      Vector3 s = c->desc.scale;
      Vector3 best = p;
      float bestD = FLT_MAX;
      // Tests every triangle without using the tree, so the cost grows with the size of the mesh.
      for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        Vector3 a = center + rot * Vector3::Scale(m->vertices[m->indices[i]], s);
        Vector3 b = center + rot * Vector3::Scale(m->vertices[m->indices[i + 1]], s);
        Vector3 cc = center + rot * Vector3::Scale(m->vertices[m->indices[i + 2]], s);
        Vector3 q = ClosestPointOnTriangle(p, a, b, cc);
        float d = (q - p).sqrMagnitude();
        if (d < bestD) bestD = d, best = q;
      }
      return best;
    }
  }
  return p;
}

// ---- [Filtering: public] --------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int l1, int l2, bool ignore) {
  Impl& w = *impl_;
  if (l1 < 0 || l1 >= kLayerCount || l2 < 0 || l2 >= kLayerCount) {
    Log::Error("IgnoreLayerCollision: layer numbers must be 0..31, got {0} and {1}", l1, l2);
    return;
  }
  bool was = !w.LayersCollide(l1, l2);
  if (was == ignore) return;
  if (ignore) {
    // Both halves are written because FilterOf reads only one row for each layer, and
    // OverlapFilter relies on the two agreeing.
    w.ignoreMatrix[l1] |= 1u << l2;
    w.ignoreMatrix[l2] |= 1u << l1;
  } else {
    w.ignoreMatrix[l1] &= ~(1u << l2);
    w.ignoreMatrix[l2] &= ~(1u << l1);
  }
  w.filterDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int l1, int l2) const {
  if (l1 < 0 || l1 >= kLayerCount || l2 < 0 || l2 >= kLayerCount) return false;
  return !impl_->LayersCollide(l1, l2);
}

void PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
  Impl& w = *impl_;
  ColliderRec* ca = w.Col(a);
  ColliderRec* cb = w.Col(b);
  if (!ca || !cb || a == b) return;
  uint32_t sa = a.slot - 1, sb = b.slot - 1;
  if (w.Ignored(sa, sb) == ignore) return;
  if (ignore) {
    ca->ignored.push_back(sb);
    cb->ignored.push_back(sa);
  } else {
    ca->ignored.erase(std::remove(ca->ignored.begin(), ca->ignored.end(), sb), ca->ignored.end());
    cb->ignored.erase(std::remove(cb->ignored.begin(), cb->ignored.end(), sa), cb->ignored.end());
  }
  auto objOf = [&](ColliderRec& c) -> const btCollisionObject* {
    if (c.standalone) return c.standalone.get();
    const BodyRec* body = w.BodyOf(c);
    return body ? body->rb.get() : nullptr;
  };
  // Bullet has already decided on the current pair, so both objects are added again to have it
  // judged by the new lists. A contact that becomes ignored then ends with an Exit event.
  w.Readd(objOf(*ca));
  w.Readd(objOf(*cb));
}

void PhysicsWorld::SetColliderQuiet(ColliderId id, bool quiet) {
  Impl& w = *impl_;
  ColliderRec* c = w.Col(id);
  if (!c || c->quiet == quiet) return;
  c->quiet = quiet;
  for (uint32_t pi : c->pairs) {
    PairRec& p = w.pairs[pi];
    // A pair is quiet only if both of its colliders are. Quiet pairs are tracked but report
    // nothing and stay fresh, so a pair that formed quiet and then stops being so reports Enter in
    // the next step that it touches.
    p.quiet = w.colliders[p.a].quiet && w.colliders[p.b].quiet;
  }
}

bool PhysicsWorld::GetIgnoreCollision(ColliderId a, ColliderId b) const {
  const Impl& w = *impl_;
  if (!w.Col(a) || !w.Col(b)) return false;
  return w.Ignored(a.slot - 1, b.slot - 1);
}

// ---- [Stepping] -----------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyPendingMotion(float dt) {
  for (size_t i = 0; i < bodies.size(); ++i) {
    // The bodies are scattered on the heap: ask for one a few records ahead while this one works.
    if (i + 4 < bodies.size() && bodies[i + 4].rb && !bodies[i + 4].crowd) PrefetchBody(*bodies[i + 4].rb);
    BodyRec& b = bodies[i];
    if (!b.alive || !b.inWorld || b.crowd) continue;  // the crowd's own pass does its bodies
    btRigidBody& rb = *b.rb;
    if (b.desc.isKinematic) {
      // A kinematic target leaves the interpolation pose behind, so Bullet derives the body's
      // velocity from the move and the solver pushes what is in the way.
      if (b.hasMovePosition || b.hasMoveRotation) {
        btTransform pose = BodyPose(b);
        if (b.hasMovePosition) pose.setOrigin(ToBt(b.movePosition));
        if (b.hasMoveRotation) pose.setRotation(ToBt(b.moveRotation));
        rb.setWorldTransform(pose * b.comOffset);
        world->updateSingleAabb(&rb);
        SyncTriggers(b);
      }
      // Targets last for a single step, so a kinematic body that gets no new one stops.
      b.hasMovePosition = b.hasMoveRotation = false;
      b.stepVelocity = Vector3();
      continue;
    }
    // Moves come first: placing the body wakes it, so ApplyPushes then finds it active and gives
    // it gravity in the same step.
    ApplyMoves(b);
    ApplyPushes(b, rb, dt);
  }
}

void PhysicsWorld::Impl::ApplyMoves(BodyRec& b) {
  if (!b.hasMovePosition && !b.hasMoveRotation) return;
  btTransform pose = BodyPose(b);
  if (b.hasMovePosition) pose.setOrigin(ToBt(b.movePosition));
  if (b.hasMoveRotation) pose.setRotation(ToBt(b.moveRotation));
  SetBodyPose(b, pose, true);
  b.hasMovePosition = b.hasMoveRotation = false;
}

// Looks at the sums, so two opposite forces that cancel exactly leave a sleeping body asleep.
bool PhysicsWorld::Impl::Pushed(const BodyRec& b) {
  return b.force.sqrMagnitude() > 0 || b.acceleration.sqrMagnitude() > 0 || b.impulse.sqrMagnitude() > 0 ||
         b.velocityChange.sqrMagnitude() > 0 || b.torque.sqrMagnitude() > 0 || b.angularAcceleration.sqrMagnitude() > 0 ||
         b.angularImpulse.sqrMagnitude() > 0 || b.angularVelocityChange.sqrMagnitude() > 0;
}

void PhysicsWorld::Impl::ApplyPushes(BodyRec& b, btRigidBody& rb, float dt) {
  const bool pushed = Pushed(b);
  if (pushed) rb.activate(true);
  // An unpushed sleeper is left out entirely. Adding gravity would give it a speed while at rest.
  // Its sums are all zero here, so nothing is left to clear.
  if (!rb.isActive()) {
    b.stepVelocity = Vector3();
    return;
  }
  float invMass = 1.0f / (b.desc.mass > 0 ? b.desc.mass : 1e-7f);
  btVector3 v = rb.getLinearVelocity();
  // Each mode scales in its own way. With mass 2, dt 0.02 and a value of 10 in each, force adds
  // 0.1, acceleration 0.2, impulse 5 and velocity change 10, so 15.3 in all.
  v += ToBt(b.force * (dt * invMass) + b.acceleration * dt + b.impulse * invMass + b.velocityChange);
  if (b.desc.useGravity) v += ToBt(gravity) * dt;
  // Dividing can only shrink the speed, whatever the drag, where multiplying by 1 - drag * dt
  // could turn it round. Speed 10 with drag 1 and dt 0.02 becomes about 9.80.
  v /= (1.0f + b.desc.drag * dt);
  v *= rb.getLinearFactor();
  btVector3 w = rb.getAngularVelocity();
  if (pushed) {
    // The world tensor must match the current rotation, which SetBodyPose may have just changed.
    rb.updateInertiaTensor();
    const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
    w += invI * ToBt(b.torque * dt + b.angularImpulse) + ToBt(b.angularAcceleration * dt + b.angularVelocityChange);
  }
  w /= (1.0f + b.desc.angularDrag * dt);
  // Scales the whole vector, so the spin axis is kept and only the speed is capped.
  if (w.length2() > kMaxSpin * kMaxSpin) w *= kMaxSpin / w.length();
  w *= rb.getAngularFactor();
  rb.setLinearVelocity(v);
  rb.setAngularVelocity(w);
  // Kept from before the solver runs, so collision events report the speed at which bodies met
  // rather than the speed after the bounce.
  b.stepVelocity = FromBt(v);
  b.force = b.acceleration = b.impulse = b.velocityChange = Vector3();
  b.torque = b.angularAcceleration = b.angularImpulse = b.angularVelocityChange = Vector3();
}

void PhysicsWorld::Simulate(float dt) {
  Impl& w = *impl_;
  // A step that cannot be taken still clears the last events, so they are not read twice. Pending
  // pushes and moves stay for the next valid step, and the step count does not change.
  if (!(dt > 0.0f) || !std::isfinite(dt)) {
    w.events.clear();
    w.points.clear();
    return;
  }
  // Must come before anything moves, so that this step's pairs already follow the changed layers.
  if (w.filterDirty) w.ReaddAll();
  PROFILE_MARK(0);
  w.ApplyPendingMotion(dt);
  w.GatherCrowd(dt);
  // CollectContacts reads this list at the end, so it must hold this step's contacts alone.
  w.crowdContacts.clear();
  w.SeparateCrowds();
  PROFILE_MARK(1);
  w.MeetOthers();
  // With 0 substeps Bullet takes one step of exactly dt, without saving up time or interpolating
  // poses. The caller is therefore in charge of the step length.
  w.world->stepSimulation(dt, 0, dt);
  PROFILE_MARK(2);
  w.StepCrowd(dt);
  PROFILE_MARK(3);
  // Bullet refreshes bounds before it integrates; refresh them again so queries between steps
  // see where the bodies are now.
  w.RefreshBoundsAfterStep();
  for (auto& b : w.bodies) {
    if (!b.alive || !b.inWorld || b.crowd) continue;  // the crowd pass did this for its own
    // Frozen axes hold exactly, whatever the solver's rounding did to them.
    btVector3 lf = b.rb->getLinearFactor();
    if (lf.x() == 0 || lf.y() == 0 || lf.z() == 0) {
      btVector3 v = b.rb->getLinearVelocity();
      b.rb->setLinearVelocity(v * lf);
    }
    if (!b.colliders.empty()) w.SyncTriggers(b);
  }
  PROFILE_MARK(4);
  // Runs last, when Bullet and the crowd have both finished, so one pass sees all contacts of the
  // step.
  w.CollectContacts();
  PROFILE_MARK(5);
  ++w.steps;
}

void PhysicsWorld::Impl::RefreshBoundsAfterStep() { world->updateAabbs(); }

// ---- [Contacts] -----------------------------------------------------------------------------

// Records that colliders s0 and s1 touch this step; normal points from s1 toward s0.
uint32_t PhysicsWorld::Impl::AddTouch(uint32_t s0, uint32_t s1, Vector3 point, Vector3 normal, float separation) {
  const ColliderRec& c0 = colliders[s0];
  const ColliderRec& c1 = colliders[s1];
  // UINT32_MAX means that no pair was recorded. The rules of ObjectsMayTouch are checked again
  // because a contact can come from the crowd's list or from a pair Bullet still holds.
  if (!ColliderActive(c0) || !ColliderActive(c1)) return UINT32_MAX;
  bool trigger = c0.desc.isTrigger || c1.desc.isTrigger;
  const BodyRec* b0 = BodyOf(c0);
  const BodyRec* b1 = BodyOf(c1);
  if (!b0 && !b1) return UINT32_MAX;
  if (!trigger && !(b0 && !b0->desc.isKinematic) && !(b1 && !b1->desc.isKinematic)) return UINT32_MAX;
  // a is the collider created first, so a pair always reads the same way round.
  bool swap = c1.serial < c0.serial;
  uint32_t sa = swap ? s1 : s0, sb = swap ? s0 : s1;
  // Look the pair up from the side with fewer pairs: a floor touches every body standing on it.
  uint32_t pairIndex = UINT32_MAX;
  const auto& la = colliders[sa].pairs;
  const auto& lb = colliders[sb].pairs;
  if (la.size() <= lb.size()) {
    // Every pair in this list has sa on one side, so a match on b alone identifies it.
    for (uint32_t pi : la)
      if (pairs[pi].b == sb) {
        pairIndex = pi;
        break;
      }
  } else {
    for (uint32_t pi : lb)
      if (pairs[pi].a == sa) {
        pairIndex = pi;
        break;
      }
  }
  if (pairIndex == UINT32_MAX) {
    if (!freePairs.empty()) {
      pairIndex = freePairs.back();
      freePairs.pop_back();
    } else {
      pairIndex = static_cast<uint32_t>(pairs.size());
      pairs.emplace_back();
    }
    PairRec& p = pairs[pairIndex];
    p = PairRec();
    p.a = sa, p.b = sb, p.alive = true, p.trigger = trigger, p.fresh = true;
    p.quiet = colliders[sa].quiet && colliders[sb].quiet;
    // Taken before the push, so each is the index the pair is about to fill. DropPair depends on
    // both places being right.
    p.atA = static_cast<uint32_t>(colliders[sa].pairs.size());
    p.atB = static_cast<uint32_t>(colliders[sb].pairs.size());
    colliders[sa].pairs.push_back(pairIndex);
    colliders[sb].pairs.push_back(pairIndex);
    // Gets its place in the event order only once all touches are in, so the order of discovery
    // does not show.
    newPairs.push_back(pairIndex);
  }
  TouchPair(pairIndex, swap, colliders[sa].generation, colliders[sb].generation, point, normal, separation);
  return pairIndex;
}

void PhysicsWorld::Impl::TouchPair(uint32_t pairIndex, bool swap, uint32_t ga, uint32_t gb, Vector3 point,
                                   Vector3 normal, float separation) {
  PairRec& p = pairs[pairIndex];
  // The first touch of a step starts the count again, and later touches of the same pair add to
  // it. The stamp is also how CollectContacts knows that the pair is still touching.
  if (p.lastSeen != stepStamp) p.lastSeen = stepStamp, p.pointCount = 0;
  if (p.trigger) return;
  ContactPoint cp;
  cp.point = point;
  // The incoming normal points toward s0. After a swap a is s1, so turning it round makes the
  // stored normal always point toward a.
  cp.normal = swap ? -normal : normal;
  cp.separation = separation;
  cp.thisColliderId = ColliderId{p.a + 1, ga};
  cp.otherColliderId = ColliderId{p.b + 1, gb};
  scratchPoints.push_back({pairIndex, cp});
  ++p.pointCount;
}

// A crowd body's touch. A body standing on a floor touches the same collider step after step, so
// the pair of its last touch is tried first, from its record, before the general look-up. (A crowd
// body in the step is in the world with its one solid collider enabled, so only the other side
// needs checking.)
void PhysicsWorld::Impl::AddCrowdTouch(const CrowdContact& cc) {
  CrowdBody& cb = crowdState[cc.crowdIndex];
  const uint32_t hint = cb.lastPair;
  // The remembered slot may have been freed or given to another pair since, so it is used only if
  // the pair is alive and joins exactly these two colliders, either way round.
  if (hint < pairs.size()) {
    const PairRec& p = pairs[hint];
    const uint32_t self = cc.crowdCollider, other = cc.otherCollider;
    if (p.alive && ((p.a == self && p.b == other) || (p.a == other && p.b == self))) {
      const ColliderRec& co = colliders[other];
      if (ColliderActive(co)) {
        // The crowd body stands for s0, as in AddTouch, so finding the other collider as a means
        // the sides are swapped.
        const bool swap = p.a == other;
        TouchPair(hint, swap, swap ? co.generation : cb.colliderGeneration, swap ? cb.colliderGeneration : co.generation,
                  cc.point, cc.normal, cc.separation);
        return;
      }
    }
  }
  const uint32_t pairIndex = AddTouch(cc.crowdCollider, cc.otherCollider, cc.point, cc.normal, cc.separation);
  if (pairIndex != UINT32_MAX) cb.lastPair = pairIndex;
}

void PhysicsWorld::Impl::CollectContacts() {
  // Raised before any touch is recorded, so every pair from earlier steps counts as unseen until
  // it is touched again.
  ++stepStamp;
  events.clear();
  points.clear();
  scratchPoints.clear();
  newPairs.clear();
  int manifolds = dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
    int count = man->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    if (o0->getUserIndex2() == kQueryObject || o1->getUserIndex2() == kQueryObject) continue;
    for (int i = 0; i < count; ++i) {
      const btManifoldPoint& pt = man->getContactPoint(i);
      // Bullet keeps contact points for shapes that are near but still apart. Only those within
      // kContactOffset count as touching.
      if (pt.getDistance() > kContactOffset) continue;
      int s0 = ColliderForPoint(o0, pt.m_index0);
      int s1 = ColliderForPoint(o1, pt.m_index1);
      if (s0 < 0 || s1 < 0 || s0 == s1) continue;
      // Bullet's normal points from object 1 toward object 0.
      AddTouch(static_cast<uint32_t>(s0), static_cast<uint32_t>(s1),
               FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), FromBt(pt.m_normalWorldOnB),
               pt.getDistance());
    }
  }
  for (size_t i = 0; i < crowdContacts.size(); ++i) {
    if (i + 4 < crowdContacts.size()) {
      const uint32_t hint = crowdState[crowdContacts[i + 4].crowdIndex].lastPair;
      if (hint < pairs.size()) __builtin_prefetch(&pairs[hint]);
    }
    AddCrowdTouch(crowdContacts[i]);
  }
  // Pairs that formed in the same step are ordered by their colliders' creation, not by Bullet's
  // internal manifold order.
  std::sort(newPairs.begin(), newPairs.end(), [&](uint32_t x, uint32_t y) {
    const PairRec& px = pairs[x];
    const PairRec& py = pairs[y];
    uint64_t ax = colliders[px.a].serial, ay = colliders[py.a].serial;
    if (ax != ay) return ax < ay;
    return colliders[px.b].serial < colliders[py.b].serial;
  });
  for (uint32_t pi : newPairs) {
    // New pairs go to the end with rising numbers, so pairOrder stays in the order in which
    // contacts formed.
    pairs[pi].order = nextPairOrder++;
    pairOrder.push_back(pi);
  }
  uint32_t offset = 0;
  // The list is compacted in place: keep never passes k, so a write only lands on an entry that
  // has already been read.
  size_t keep = 0;
  for (size_t k = 0; k < pairOrder.size(); ++k) {
    if (k + 8 < pairOrder.size()) __builtin_prefetch(&pairs[pairOrder[k + 8]]);
    if (k + 4 < pairOrder.size()) {
      const PairRec& ahead = pairs[pairOrder[k + 4]];
      if (!ahead.quiet) {
        __builtin_prefetch(&colliders[ahead.a]);
        __builtin_prefetch(&colliders[ahead.b]);
      }
    }
    uint32_t pi = pairOrder[k];
    PairRec& p = pairs[pi];
    if (!p.alive) {  // dropped by a disable or destroy: no Exit
      freePairs.push_back(pi);
      continue;
    }
    bool seen = p.lastSeen == stepStamp;
    if (p.quiet) {
      if (seen) {
        pairOrder[keep++] = pi;
      } else {
        DropPair(pi);
        // The pair leaves the order in this same pass, so its slot can be reused at once.
        freePairs.push_back(pi);
      }
      continue;
    }
    ContactEvent e;
    e.a = ColliderId{p.a + 1, colliders[p.a].generation};
    e.b = ColliderId{p.b + 1, colliders[p.b].generation};
    if (seen) {
      if (p.trigger) e.kind = p.fresh ? ContactEventKind::TriggerEnter : ContactEventKind::TriggerStay;
      else e.kind = p.fresh ? ContactEventKind::CollisionEnter : ContactEventKind::CollisionStay;
      // Cleared only when an event is reported, so Enter comes exactly once and later steps give
      // Stay.
      p.fresh = false;
      if (!p.trigger) {
        const BodyRec* ba = BodyOf(colliders[p.a]);
        const BodyRec* bb = BodyOf(colliders[p.b]);
        auto velOf = [this](const BodyRec* b) {
          if (!b) return Vector3();
          // A kinematic body's stepVelocity is held at zero, so the velocity Bullet derived from
          // its move is used instead.
          if (b->desc.isKinematic) return FromBt(b->rb->getLinearVelocity());
          const CrowdBody* cb = CrowdNow(*b);
          return cb ? cb->stepVelocity : b->stepVelocity;
        };
        // The velocity of b as seen from a. A side without a body counts as standing still.
        e.relativeVelocity = velOf(bb) - velOf(ba);
        e.firstPoint = offset;
        e.pointCount = p.pointCount;
        p.firstPoint = offset;
        p.cursor = offset;
        // Reserves a run of points for this pair. Two pairs with 2 and 3 points start at 0 and 2,
        // and offset ends at 5.
        offset += p.pointCount;
      }
      events.push_back(e);
      pairOrder[keep++] = pi;
    } else {
      // Both ids still carry current generations, since destroying a collider drops its pairs
      // before this pass could reach them.
      e.kind = p.trigger ? ContactEventKind::TriggerExit : ContactEventKind::CollisionExit;
      events.push_back(e);
      DropPair(pi);
      freePairs.push_back(pi);
    }
  }
  pairOrder.resize(keep);
  points.resize(offset);
  // Points were gathered in the order found, with pairs mixed. Each pair's cursor moves through
  // its own run, so they end up grouped as the events describe. Quiet pairs reserved no room, so
  // their points are skipped.
  for (const ScratchPoint& sp : scratchPoints)
    if (!pairs[sp.pair].quiet) points[pairs[sp.pair].cursor++] = sp.point;
}

}  // namespace engine
