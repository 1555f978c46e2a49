#pragma once
// Rigid bodies, colliders, layer filtering, queries and contact reporting.
//
// Two layers live here. PhysicsWorld is the simulation itself: bodies and colliders are records
// addressed by generation-checked ids, independent of the scene model, so it can be driven and
// tested on its own. The component layer (Rigidbody, the Collider types, Physics::*) sits on top of
// the scene's current world and is what game code uses.
//
// Timing rules the game relies on:
//  - velocity, angularVelocity, position and rotation writes act at once;
//  - AddForce/AddTorque accumulate and apply when the step simulates, in every mode, so a velocity
//    read later in the same step sees direct sets but not earlier forces;
//  - contacts of a step are reported after the step, in the order the touching pairs first formed.
//
// Index: [Ids and enums] [Descriptions] [Hits and contacts] [PhysicsWorld] [Components] [Physics]
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

namespace engine {

// ---- [Ids and enums] ------------------------------------------------------------------------

// slot is 1-based (0 = null); a destroyed record bumps its generation, so stale ids test invalid.
template <class Tag>
struct PhysicsId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  friend bool operator==(PhysicsId, PhysicsId) = default;
};
struct BodyTag;
struct ColliderTag;
using BodyId = PhysicsId<BodyTag>;
using ColliderId = PhysicsId<ColliderTag>;

// Force: F·dt/m. Acceleration: a·dt. Impulse: J/m. VelocityChange: Δv as given.
#define QR_FORCE_MODE(X) X(Force, 0) X(Impulse, 1) X(VelocityChange, 2) X(Acceleration, 5)
QR_ENUM(ForceMode, int32_t, QR_FORCE_MODE)

// UseGlobal follows PhysicsWorld::queriesHitTriggers (default true).
#define QR_QUERY_TRIGGER(X) X(UseGlobal, 0) X(Ignore, 1) X(Collide, 2)
QR_ENUM(QueryTriggerInteraction, int32_t, QR_QUERY_TRIGGER)

// Fixed: one simulate after FixedUpdate in every fixed step. Script: only Physics::Simulate steps.
#define QR_SIMULATION_MODE(X) X(Fixed, 0) X(Script, 2)
QR_ENUM(SimulationMode, int32_t, QR_SIMULATION_MODE)

#define QR_RIGIDBODY_CONSTRAINTS(X)                                                          \
  X(None, 0) X(FreezePositionX, 2) X(FreezePositionY, 4) X(FreezePositionZ, 8)               \
  X(FreezeRotationX, 16) X(FreezeRotationY, 32) X(FreezeRotationZ, 64) X(FreezePosition, 14) \
  X(FreezeRotation, 112) X(FreezeAll, 126)
QR_ENUM(RigidbodyConstraints, int32_t, QR_RIGIDBODY_CONSTRAINTS)
QR_ENUM_FLAGS(RigidbodyConstraints)

#define QR_PHYSIC_MATERIAL_COMBINE(X) X(Average, 0) X(Multiply, 1) X(Minimum, 2) X(Maximum, 3)
QR_ENUM(PhysicMaterialCombine, int32_t, QR_PHYSIC_MATERIAL_COMBINE)

#define QR_COLLIDER_SHAPE(X) X(Sphere, 0) X(Capsule, 1) X(Box, 2) X(Mesh, 3)
QR_ENUM(ColliderShape, int32_t, QR_COLLIDER_SHAPE)

#define QR_CONTACT_EVENT_KIND(X) \
  X(CollisionEnter, 0) X(CollisionStay, 1) X(CollisionExit, 2) X(TriggerEnter, 3) X(TriggerStay, 4) X(TriggerExit, 5)
QR_ENUM(ContactEventKind, int32_t, QR_CONTACT_EVENT_KIND)

inline constexpr int kLayerCount = 32;
inline constexpr int kAllLayers = -1;  // the default query mask

// ---- [Descriptions] -------------------------------------------------------------------------

struct PhysicMaterial {
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;  // 0 = no bounce, 1 = keeps all its speed
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// A static triangle mesh. Front faces wind clockwise seen from the front (normal = (b-a)x(c-a));
// queries ignore back faces, so a ray cast from inside a closed mesh leaves it without a hit.
struct TriangleMesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

struct BodyDesc {
  Vector3 position;
  Quaternion rotation;
  float mass = 1.0f;
  float drag = 0.0f;          // v <- v / (1 + drag * dt) each step
  float angularDrag = 0.05f;  // same rule for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  float sleepThreshold = 0.005f;  // mass-normalised kinetic energy; 0 = never sleeps
  int layer = 0;                  // the body object's layer; filters bodies with several colliders
  uint64_t userData = 0;
};

struct ColliderDesc {
  ColliderShape shape = ColliderShape::Sphere;
  // The pose of the frame the shape is expressed in (the collider's object), in world space.
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};  // the object's lossy scale; sizes below are multiplied by it
  Vector3 center;          // shape offset in the object's frame
  float radius = 0.5f;     // sphere, capsule
  float height = 2.0f;     // capsule, end to end
  int direction = 1;       // capsule axis: 0 x, 1 y, 2 z
  Vector3 size{1, 1, 1};   // box
  std::shared_ptr<const TriangleMesh> mesh;
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;
  PhysicMaterial material;
  BodyId body;  // null: static
  uint64_t userData = 0;
};

// ---- [Hits and contacts] --------------------------------------------------------------------

class Rigidbody;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  int triangleIndex = -1;  // mesh colliders only
  ColliderId colliderId;
  BodyId bodyId;

  // Component views, resolved through the current world; null when the collider is gone.
  Collider* collider() const;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // from the other collider toward this one
  float separation = 0.0f;
  ColliderId thisColliderId;
  ColliderId otherColliderId;
};

// One pair event of the last simulated step, seen from collider a. For b, swap the ids, negate the
// normals and the relative velocity.
struct ContactEvent {
  ContactEventKind kind = ContactEventKind::CollisionEnter;
  ColliderId a;
  ColliderId b;
  Vector3 relativeVelocity;  // velocity of b's body minus a's, before the step resolved the contact
  uint32_t firstPoint = 0;   // into PhysicsWorld::contactPoints(); normals point from b toward a
  uint32_t pointCount = 0;
};

// ---- [PhysicsWorld] -------------------------------------------------------------------------

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // -- World --
  Vector3 gravity() const;
  void SetGravity(Vector3 g);
  bool queriesHitTriggers = true;

  // One step of exactly dt: applies the accumulated forces, gravity and drag, separates crowds and
  // meets them with the other objects, steps the solver and the crowd, then collects this step's
  // contact events.
  void Simulate(float dt);
  int64_t stepCount() const;
  // What Bullet's tier holds (objects in its world, broadphase pairs, contact manifolds) and how
  // many broadphase pairs it has made and ended so far; for benchmarks and tests.
  struct TierCounts {
    int objects = 0, pairs = 0, manifolds = 0;
    uint64_t pairsAdded = 0, pairsRemoved = 0;
  };
  TierCounts BulletTierCounts() const;

  // -- Bodies --
  BodyId CreateBody(const BodyDesc& desc);
  // Colliders on the body stay in the world as static colliders.
  void DestroyBody(BodyId id);
  bool IsValid(BodyId id) const;
  // Ask the cache for a record that a pass over many bodies or colliders reaches soon (see
  // engine/core/prefetch.h): Prefetch for the record itself, PrefetchLinked a few entries later for
  // what it leads to (a crowd body's state, a collider's body). Either does nothing for a bad id.
  void Prefetch(BodyId id) const;
  void PrefetchLinked(BodyId id) const;
  void Prefetch(ColliderId id) const;
  void PrefetchLinked(ColliderId id) const;
  // A disabled body (its object inactive) is out of the world; its pairs end without an Exit.
  void SetBodyEnabled(BodyId id, bool enabled);
  bool IsBodyEnabled(BodyId id) const;

  Vector3 GetPosition(BodyId id) const;
  void SetPosition(BodyId id, Vector3 p);
  Quaternion GetRotation(BodyId id) const;
  // GetPosition and GetRotation in one look-up; false (and nothing written) for a sleeping or
  // unknown body.
  bool GetAwakePose(BodyId id, Vector3& position, Quaternion& rotation) const;
  void SetRotation(BodyId id, Quaternion q);
  Vector3 GetVelocity(BodyId id) const;
  void SetVelocity(BodyId id, Vector3 v);
  Vector3 GetAngularVelocity(BodyId id) const;  // radians per second
  void SetAngularVelocity(BodyId id, Vector3 w);
  float GetMass(BodyId id) const;
  void SetMass(BodyId id, float mass);
  float GetDrag(BodyId id) const;
  void SetDrag(BodyId id, float drag);
  float GetAngularDrag(BodyId id) const;
  void SetAngularDrag(BodyId id, float drag);
  bool GetUseGravity(BodyId id) const;
  void SetUseGravity(BodyId id, bool on);
  bool GetIsKinematic(BodyId id) const;
  void SetIsKinematic(BodyId id, bool on);
  RigidbodyConstraints GetConstraints(BodyId id) const;
  void SetConstraints(BodyId id, RigidbodyConstraints c);
  float GetSleepThreshold(BodyId id) const;
  void SetSleepThreshold(BodyId id, float threshold);
  int GetBodyLayer(BodyId id) const;
  void SetBodyLayer(BodyId id, int layer);
  uint64_t GetBodyUserData(BodyId id) const;

  void AddForce(BodyId id, Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId id, Vector3 torque, ForceMode mode = ForceMode::Force);
  // Kinematic bodies travel to the target during the next simulate and push what is in the way;
  // a dynamic body is placed there at the next simulate.
  void MovePosition(BodyId id, Vector3 p);
  void MoveRotation(BodyId id, Quaternion q);
  bool IsSleeping(BodyId id) const;
  void WakeUp(BodyId id);
  void Sleep(BodyId id);

  // -- Colliders --
  ColliderId CreateCollider(const ColliderDesc& desc);
  void DestroyCollider(ColliderId id);
  bool IsValid(ColliderId id) const;
  const ColliderDesc& GetCollider(ColliderId id) const;  // a default record for an invalid id
  // Disabling drops the collider's pairs without an Exit and forgets its IgnoreCollision pairs.
  void SetColliderEnabled(ColliderId id, bool enabled);
  void SetColliderTrigger(ColliderId id, bool isTrigger);
  void SetColliderLayer(ColliderId id, int layer);
  void SetColliderMaterial(ColliderId id, const PhysicMaterial& m);
  // The pose of the collider's object. For a collider on a body this also fixes where it sits on
  // the body, relative to the body's current pose.
  void SetColliderPose(ColliderId id, Vector3 position, Quaternion rotation, Vector3 scale);
  void SetSphere(ColliderId id, Vector3 center, float radius);
  void SetCapsule(ColliderId id, Vector3 center, float radius, float height, int direction);
  void SetBox(ColliderId id, Vector3 center, Vector3 size);
  void SetColliderBody(ColliderId id, BodyId body);
  uint64_t GetColliderUserData(ColliderId id) const;
  // Creation order of live colliders; ties in query results are broken by it.
  uint64_t GetColliderSerial(ColliderId id) const;
  // The current world pose of the collider's object (it follows its body).
  Vector3 GetColliderPosition(ColliderId id) const;
  Quaternion GetColliderRotation(ColliderId id) const;

  Bounds GetBounds(ColliderId id) const;
  // The nearest point of the collider's volume (p itself when inside; mesh colliders: the surface).
  Vector3 ClosestPoint(ColliderId id, Vector3 p) const;
  // A ray against that collider alone (any layer, a trigger too); false when it misses or is gone.
  bool RaycastCollider(ColliderId id, Vector3 origin, Vector3 direction, RaycastHit& hit,
                       float maxDistance = FLT_MAX) const;

  // -- Filtering --
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  void IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
  bool GetIgnoreCollision(ColliderId a, ColliderId b) const;
  // Nobody listens to this collider's contacts. A pair of two quiet colliders is still tracked,
  // but its events are left out; it reads as fresh again (Enter) once a side stops being quiet.
  void SetColliderQuiet(ColliderId id, bool quiet);

  // -- Queries --
  // Casts sort by distance, then collider creation; overlaps by creation. A buffer keeps the first
  // results in that order and drops the rest. Only the query's own mask filters (not the matrix).
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr, float maxDistance = FLT_MAX,
               int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance = FLT_MAX,
                      int layerMask = kAllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = FLT_MAX,
                                     int layerMask = kAllLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  // The single casts skip colliders that overlap the shape at its start; the NonAlloc/All casts
  // report them first with distance 0 and zero point and normal.
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit = nullptr,
                  float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                         float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance = FLT_MAX,
                                        int layerMask = kAllLayers,
                                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit* hit = nullptr,
                   float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  int CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                          std::span<RaycastHit> results, float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                         float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;

  int OverlapSphereNonAlloc(Vector3 center, float radius, std::span<ColliderId> results, int layerMask = kAllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  std::vector<ColliderId> OverlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<ColliderId> results,
                         Quaternion orientation = Quaternion::identity, int layerMask = kAllLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  std::vector<ColliderId> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity,
                                     int layerMask = kAllLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  int OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<ColliderId> results,
                             int layerMask = kAllLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  std::vector<ColliderId> OverlapCapsule(Vector3 point0, Vector3 point1, float radius, int layerMask = kAllLayers,
                                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  bool CheckSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask = kAllLayers,
                    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;
  bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity,
                int layerMask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) const;

  // -- Contacts of the last simulated step --
  std::span<const ContactEvent> contactEvents() const;
  std::span<const ContactPoint> contactPoints() const;

  // -- Crowds --
  // Dynamic bodies with one solid capsule or sphere collider on these layers form the crowd tier
  // (the game puts its enemy layer here and turns Enemy x Enemy off in the matrix). They are
  // stepped by the crowd pass, outside Bullet, behind the same calls as any body:
  //  - crowd bodies that the matrix keeps apart are pushed out of each other on a uniform grid
  //    each step instead of through solver contacts;
  //  - their contacts with static colliders, triggers and other bodies are found on that grid and
  //    reported as ordinary contacts; a solid contact with another body pushes both apart by mass;
  //  - queries find them through a grid of their own.
  // Forces, velocities, sleeping, callbacks and query visibility work as for any body.
  void SetCrowdLayers(int layerMask);
  int crowdLayers() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// ---- [Components] ---------------------------------------------------------------------------
// The scene-facing side. Bodies and colliders live in Physics::world(); a component creates its
// record when it first becomes enabled and active, and removes it when destroyed. Transform writes
// reach physics at the next simulate or Physics::SyncTransforms(); Rigidbody position/rotation
// writes act at once; after each simulate the bodies' poses are written back to their transforms.

// What OnCollisionEnter/Stay/Exit receive: the other side of the pair, seen from this one.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body; null when it is static
  Vector3 relativeVelocity;        // the other's velocity minus this one's, as the step began
  std::span<const ContactPoint> contacts;  // normals point from the other collider toward this one

  Transform* transform() const;
  GameObject* gameObject() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

namespace physics_detail {
// Runtime state that a copy (Instantiate) must not take over: the copy makes its own record.
template <class Id>
struct Live {
  Id id;
  uint32_t epoch = 0;  // the world the id belongs to
  // What the world last saw of the transform (world pose for bodies and static colliders, pose
  // relative to the body for attached colliders), scale and layer.
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  int layer = -1;
  bool quiet = false;
  BodyId ownBody;  // a collider's body when that body's Rigidbody is on the collider's own object
  Live() = default;
  Live(const Live&) {}
  Live& operator=(const Live&) { return *this; }
};
}  // namespace physics_detail

class Rigidbody : public Component {
 public:
  float mass() const;
  void SetMass(float mass);
  float drag() const;
  void SetDrag(float drag);
  float angularDrag() const;
  void SetAngularDrag(float drag);
  bool useGravity() const;
  void SetUseGravity(bool on);
  bool isKinematic() const;
  void SetIsKinematic(bool on);
  RigidbodyConstraints constraints() const;
  void SetConstraints(RigidbodyConstraints c);
  float sleepThreshold() const;
  void SetSleepThreshold(float threshold);

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q);
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  BodyId id() const;  // null before the body exists (and after a physics reset)
  // For a pass over many bodies: asks the cache for this body's physics record, and a step later
  // for what that record leads to (see PhysicsWorld::Prefetch).
  void PrefetchState() const;
  void PrefetchStateLinked() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsAccess;
  BodyDesc config_;  // what the body starts with; kept in step with the live body's settings
  physics_detail::Live<BodyId> live_;
};

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  const PhysicMaterial& material() const { return material_; }
  void SetMaterial(const PhysicMaterial& m);
  Bounds bounds() const;
  // The nearest point of the collider to p; p itself when inside.
  Vector3 ClosestPoint(Vector3 p) const;
  // A ray against this collider alone, whatever its layer and whatever stands in front of it;
  // false when it misses or the collider is not in the world (disabled, inactive).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = FLT_MAX) const;
  Rigidbody* attachedRigidbody() const;
  ColliderId id() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;

 protected:
  virtual void FillShape(ColliderDesc& d) const = 0;
  void ShapeChanged();  // sizes changed at run time

 private:
  friend struct PhysicsAccess;
  bool isTrigger_ = false;
  PhysicMaterial material_;
  physics_detail::Live<ColliderId> live_;
};

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  void FillShape(ColliderDesc& d) const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }  // 0 x, 1 y, 2 z
  void SetDirection(int axis);

 protected:
  void FillShape(ColliderDesc& d) const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  Vector3 size() const { return size_; }
  void SetSize(Vector3 s);

 protected:
  void FillShape(ColliderDesc& d) const override;

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

// Static triangle mesh, one-sided for queries.
class MeshCollider : public Collider {
 public:
  const std::shared_ptr<const TriangleMesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const TriangleMesh> mesh);

 protected:
  void FillShape(ColliderDesc& d) const override;

 private:
  std::shared_ptr<const TriangleMesh> mesh_;
};

// ---- [Physics] ------------------------------------------------------------------------------
// Static access to the scene's world. Queries return component pointers that live for one call.

class Physics {
 public:
  static PhysicsWorld& world();

  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);

  // Fixed: a simulate after FixedUpdate in every fixed step. Script: nothing moves and no contacts
  // arrive until Simulate(dt) is called; fixed steps and queries go on. The game's pause uses it.
  static SimulationMode simulationMode();
  static void SetSimulationMode(SimulationMode mode);
  static bool autoSimulation() { return simulationMode() == SimulationMode::Fixed; }
  static void SetAutoSimulation(bool on) { SetSimulationMode(on ? SimulationMode::Fixed : SimulationMode::Script); }
  // One step of dt with its contact callbacks.
  static void Simulate(float dt);
  // Pushes transform changes (pose, scale, layer) into the world now.
  static void SyncTransforms();

  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);
  // Layers whose bodies move as a crowd (see PhysicsWorld::SetCrowdLayers).
  static void SetCrowdLayers(int layerMask);

  using Q = QueryTriggerInteraction;
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                      Q q = Q::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = FLT_MAX,
                      int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                      Q q = Q::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = FLT_MAX,
                                            int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                             float maxDistance = FLT_MAX, int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance = FLT_MAX,
                         int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                                               Q q = Q::UseGlobal);
  static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance = FLT_MAX, int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance = FLT_MAX, int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                float maxDistance = FLT_MAX, int layerMask = kAllLayers,
                                                Q q = Q::UseGlobal);
  static int CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance = FLT_MAX,
                                 int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                              Q q = Q::UseGlobal);
  static int OverlapSphereNonAlloc(Vector3 center, float radius, std::span<Collider*> results,
                                   int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation = Quaternion::identity,
                                           int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                Quaternion orientation = Quaternion::identity, int layerMask = kAllLayers,
                                Q q = Q::UseGlobal);
  static std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius,
                                               int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static int OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Collider*> results,
                                    int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static bool CheckSphere(Vector3 center, float radius, int layerMask = kAllLayers, Q q = Q::UseGlobal);
  static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask = kAllLayers,
                           Q q = Q::UseGlobal);
  static bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity,
                       int layerMask = kAllLayers, Q q = Q::UseGlobal);
};

}  // namespace engine
