// The component layer: Rigidbody and the colliders over the scene's PhysicsWorld, transform
// sync, the fixed-step hooks and contact delivery.
//
// Index: [State and hooks] [Lookup] [Sync] [Delivery] [Rigidbody] [Collider] [Shapes] [Physics]
#include <algorithm>
#include <exception>

#include "engine/core/prefetch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

namespace engine {

// ---- [State and hooks] ----------------------------------------------------------------------

struct PhysicsAccess {
  // Gives the free functions below a writable reference to a component's live_ record: the id and
  // epoch of its world record, and the pose and layer last exchanged with the world, which the
  // sync compares against.
  static physics_detail::Live<BodyId>& Live(Rigidbody& r) { return r.live_; }
  static physics_detail::Live<ColliderId>& Live(Collider& c) { return c.live_; }
  static BodyDesc& Config(Rigidbody& r) { return r.config_; }
};

namespace {

// One instance holds the world, the components registered with it and the buffers reused between
// steps. The two lists hold handles, not pointers, so an entry whose component has died resolves
// to null and stays until Compact drops it.
struct PhysicsState {
  std::unique_ptr<PhysicsWorld> world;
  // Raised on every engine reset. A component whose live_.epoch differs holds an id from a world
  // that no longer exists: a body made in epoch 1 reports an empty id once a reset has moved this
  // to 2.
  uint32_t epoch = 1;
  bool installed = false;
  bool pending = false;     // a fixed-step simulate ran; its contacts go out in the contacts phase
  // True only while DeliverContacts walks events and points. Physics::Simulate refuses to run
  // during that time, because it would refill both vectors under the loop.
  bool delivering = false;
  std::vector<Handle<Rigidbody>> bodies;
  std::vector<Handle<Collider>> colliders;
  std::vector<ContactEvent> events;
  std::vector<ContactPoint> points;
  // The points of the current collision event as the second collider sees them, rebuilt for each
  // such event.
  std::vector<ContactPoint> flipped;
  std::vector<ColliderId> ids;
};

// Built on the first call, so use from another translation unit does not depend on static
// initialisation order.
PhysicsState& S() {
  static PhysicsState state;
  return state;
}

void DeliverContacts();
void WriteBack();

// The order matters: transforms edited by scripts go into the world first, then the step runs,
// then the results come back to the transforms. Contacts are only marked as pending here, and the
// Contacts hook delivers them later in the loop.
void FixedSimulate() {
  Physics::SyncTransforms();
  Physics::world().Simulate(Time::fixedDeltaTime());
  WriteBack();
  PhysicsState& s = S();
  s.pending = true;
}

void AddHooks() {
  Engine::AddHook(LoopPhase::Simulate, [] { FixedSimulate(); });
  Engine::AddHook(LoopPhase::Contacts, [] {
    if (!S().pending) return;  // Script mode, or nothing simulated in this step
    // Cleared before the callbacks run, so the contacts of one step go out once.
    S().pending = false;
    DeliverContacts();
  });
}

// Registers the reset handler and the hooks once. The flag is set before anything is registered,
// so a nested call returns at once.
void Install() {
  PhysicsState& s = S();
  if (s.installed) return;
  s.installed = true;
  // A reset swaps in an empty world and forgets every registered component. The installed flag
  // stays true, so Install will not add the hooks again, and the handler does it itself.
  Engine::OnReset([] {
    PhysicsState& st = S();
    st.world = std::make_unique<PhysicsWorld>();
    ++st.epoch;
    st.pending = false;
    st.bodies.clear();
    st.colliders.clear();
    AddHooks();
  });
  AddHooks();
}

// The slot goes in the high 32 bits and the generation in the low 32: slot 5 with generation 2
// gives 0x0000000500000002. The world carries this number as user data, so it never holds a
// pointer to a component.
uint64_t Pack(const Object& o) { return (static_cast<uint64_t>(o.instanceSlot()) << 32) | o.instanceGeneration(); }

Object* Unpack(uint64_t v) {
  return detail::Resolve(static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v & 0xffffffffu));
}

// ---- [Lookup] -------------------------------------------------------------------------------

Collider* ColliderOf(ColliderId id) {
  PhysicsWorld& w = Physics::world();
  if (!w.IsValid(id)) return nullptr;
  // The cast relies on the user data having been packed from a Collider, as Collider::OnEnable
  // does. The result is null when the component no longer resolves, even if the world record is
  // still valid.
  return static_cast<Collider*>(Unpack(w.GetColliderUserData(id)));
}

Rigidbody* BodyOf(BodyId id) {
  PhysicsWorld& w = Physics::world();
  if (!w.IsValid(id)) return nullptr;
  return static_cast<Rigidbody*>(Unpack(w.GetBodyUserData(id)));
}

// The nearest Rigidbody at or above the collider's object that has a body, skipping `except`.
Rigidbody* NearestBody(const Collider& c, const Rigidbody* except = nullptr) {
  for (Transform* t = &c.transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    // id() is empty for a Rigidbody whose Awake has not created a body yet or whose body is gone,
    // so the walk passes over it and goes on to a higher one.
    if (rb && rb != except && rb->id()) return rb;
  }
  return nullptr;
}

// Called at the start of SyncTransforms, before its loops. Collider::OnDestroy and
// Rigidbody::OnDestroy leave their handles in the lists, and this is where those go.
void Compact() {
  PhysicsState& s = S();
  std::erase_if(s.bodies, [](const Handle<Rigidbody>& h) { return !h; });
  std::erase_if(s.colliders, [](const Handle<Collider>& h) { return !h; });
}

// ---- [Sync] ---------------------------------------------------------------------------------

bool SamePose(Vector3 a, Quaternion qa, Vector3 b, Quaternion qb) {
  // Compares exactly, with no tolerance, so even the smallest edit to a transform counts as a
  // move. WriteBack records the values read back from the transform so that an untouched one still
  // compares equal.
  return a.x == b.x && a.y == b.y && a.z == b.z && qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w;
}

// Stores the pose relative to the body for an attached collider and the world pose for a free one,
// so call it after SetColliderBody, never before. With an unrotated body at (10,0,0) and a
// collider at (10,2,0) the record is (0,2,0), and it stays so when both move together.
void RecordColliderPose(Collider& c, PhysicsWorld& w) {
  auto& live = PhysicsAccess::Live(c);
  Transform& t = c.transform();
  live.scale = t.lossyScale();
  // The layer recorded is the one the world holds: an object that changed layer while inactive
  // (a pooled enemy's death layer) would otherwise keep colliding on the old one for good, as the
  // sync compares against this record.
  const int layer = c.gameObject().layer();
  // The world's layer is compared with the low five bits, so layer 40 matches a stored 8. The
  // record below keeps the unmasked value, because SyncTransforms compares it directly with the
  // object's layer.
  if (w.GetCollider(live.id).layer != (layer & 31)) w.SetColliderLayer(live.id, layer);
  live.layer = layer;
  const ColliderDesc& d = w.GetCollider(live.id);
  if (Rigidbody* rb = BodyOf(d.body)) {
    Transform& bt = rb->transform();
    Quaternion inv = Quaternion::Inverse(bt.rotation());
    live.position = inv * (t.position() - bt.position());
    live.rotation = inv * t.rotation();
  } else {
    live.position = t.position();
    live.rotation = t.rotation();
  }
}

// The components sit wherever the heap put them: a pass over them asks for what it will read a
// few entries ahead, one hop further each time (the handle's slot; the component; then its object
// and physics record; then its transform and what that record leads to) while it works on this one.
template <class T>
void PrefetchAhead(const PhysicsWorld& w, const std::vector<Handle<T>>& list, size_t i) {
  // Entry 24 has its slot fetched at i = 0, its component at i = 6, its object and physics record
  // at i = 12 and its transform at i = 18, and is worked on at i = 24. Each hop reads what the
  // previous one asked for, so the distances must keep this order.
  if (i + 24 < list.size()) list[i + 24].PrefetchSlot();
  if (i + 18 < list.size()) PrefetchObject(list[i + 18].get());
  if (i + 12 < list.size())
    if (T* c = list[i + 12].get()) {
      PrefetchObject(&c->gameObject());
      w.Prefetch(PhysicsAccess::Live(*c).id);
    }
  if (i + 6 < list.size())
    if (T* c = list[i + 6].get()) {
      PrefetchObject(&c->transform());
      w.PrefetchLinked(PhysicsAccess::Live(*c).id);
    }
}

// Uses s.world directly, so the world must exist already. Both callers have gone through
// Physics::world() by then.
void WriteBack() {
  PhysicsState& s = S();
  PhysicsWorld& w = *s.world;
  for (size_t i = 0; i < s.bodies.size(); ++i) {
    PrefetchAhead(w, s.bodies, i);
    Rigidbody* rb = s.bodies[i].get();
    if (!rb || !rb->gameObject().activeInHierarchy()) continue;
    BodyId id = rb->id();
    Vector3 p;
    Quaternion q;
    // When GetAwakePose returns false, the transform and the record are left as they are.
    if (!id || !w.GetAwakePose(id, p, q)) continue;
    Transform& t = rb->transform();
    t.SetPositionAndRotation(p, q);
    auto& live = PhysicsAccess::Live(*rb);
    // The record takes what the transform now reports, not p and q. If storing the pose under a
    // parent rounds it, the exact comparison in SyncTransforms would otherwise take the difference
    // for a script's edit and push it back into the body.
    live.position = t.position();
    live.rotation = t.rotation();
  }
}

// ---- [Delivery] -----------------------------------------------------------------------------

template <class F>
void CallOn(GameObject& go, const char* what, F&& call) {
  // Walks by index and reads the count again on each pass, because a callback may add or remove
  // components on this object.
  for (int i = 0; i < go.componentCount(); ++i) {
    Component* comp = go.GetComponentAt(i);
    if (!comp || !comp->IsAlive() || !comp->type().hasContacts) continue;
    // Each component has its own try block, so one that throws is logged and the rest still get
    // the call.
    try {
      call(*comp);
    } catch (const std::exception& ex) {
      Log::Error("{0} ({1}) threw in {2}: {3}", go.name(), comp->type().name, what, ex.what());
    } catch (...) {
      Log::Error("{0} ({1}) threw in {2}", go.name(), comp->type().name, what);
    }
  }
}

// The collider's object, then its body's object when that is another one; inactive objects get
// nothing.
template <class F>
void CallTargets(Collider& c, const char* what, F&& call) {
  Handle<Collider> keep(&c);
  GameObject& own = c.gameObject();
  Rigidbody* rb = c.attachedRigidbody();
  // Null when the body sits on the collider's own object, which keeps its components from being
  // called twice. It is a handle because the calls on the first object may destroy the second.
  Handle<GameObject> bodyObject(rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr);
  if (own.activeInHierarchy()) CallOn(own, what, call);
  if (GameObject* b = bodyObject.get(); b && b->activeInHierarchy()) CallOn(*b, what, call);
}

// Whether a contact call on this collider would reach any component.
bool Receives(const Collider& c) {
  GameObject& own = c.gameObject();
  // Looks at the same two objects as CallTargets but not at whether they are active, so true can
  // still end in no call, while false means that nobody is listening.
  if (own.hasContactReceivers()) return true;
  Rigidbody* rb = c.attachedRigidbody();
  return rb && &rb->gameObject() != &own && rb->gameObject().hasContactReceivers();
}

void DeliverOne(const ContactEvent& e, PhysicsState& s) {
  Collider* ca = ColliderOf(e.a);
  Collider* cb = ColliderOf(e.b);
  // Both sides must still resolve to components. If either is gone by now, the event is dropped
  // for the other side too, exits included.
  if (!ca || !cb) return;
  // Most pairs in a crowd (every body on the floor) have nobody listening on either side.
  if (!Receives(*ca) && !Receives(*cb)) return;
  // Callbacks on the first side may destroy either collider, so from here on both are held as
  // handles and resolved again before use.
  Handle<Collider> ha(ca), hb(cb);
  switch (e.kind) {
    case ContactEventKind::TriggerEnter:
    case ContactEventKind::TriggerStay:
    case ContactEventKind::TriggerExit: {
      auto call = [&](Collider& self, Handle<Collider> other) {
        Collider* o = other.get();
        if (!o) return;
        if (e.kind == ContactEventKind::TriggerEnter)
          CallTargets(self, "OnTriggerEnter", [&](Component& comp) { comp.OnTriggerEnter(*o); });
        else if (e.kind == ContactEventKind::TriggerStay)
          CallTargets(self, "OnTriggerStay", [&](Component& comp) { comp.OnTriggerStay(*o); });
        else
          CallTargets(self, "OnTriggerExit", [&](Component& comp) { comp.OnTriggerExit(*o); });
      };
      call(*ca, hb);
      // The second side gets its call only if its collider outlived the first side's callbacks.
      // The lambda then resolves the first one again and stops if that is gone.
      if (Collider* b = hb.get()) call(*b, ha);
      return;
    }
    default: break;
  }
  // The event names its points by offset and count into the copied vector: firstPoint 4 with
  // pointCount 2 covers points 4 and 5. The span stays good through the callbacks because points
  // is not refilled while delivering is set.
  std::span<const ContactPoint> pts(s.points.data() + e.firstPoint, e.pointCount);
  // The stored points are written from the side of e.a. For e.b the normal is negated and the two
  // ids change places: normal (0,1,0) with A as this collider becomes (0,-1,0) with B as this
  // collider.
  s.flipped.clear();
  for (const ContactPoint& p : pts) {
    ContactPoint f = p;
    f.normal = -p.normal;
    f.thisColliderId = p.otherColliderId;
    f.otherColliderId = p.thisColliderId;
    s.flipped.push_back(f);
  }
  auto call = [&](Collider& self, Handle<Collider> other, Vector3 rel, std::span<const ContactPoint> contacts) {
    Collider* o = other.get();
    if (!o) return;
    // The contacts come from s.points or s.flipped, which later events or steps overwrite, so a
    // component that wants them after its callback should copy them.
    Collision view;
    view.collider = o;
    view.rigidbody = o->attachedRigidbody();
    view.relativeVelocity = rel;
    view.contacts = contacts;
    if (e.kind == ContactEventKind::CollisionEnter)
      CallTargets(self, "OnCollisionEnter", [&](Component& comp) { comp.OnCollisionEnter(view); });
    else if (e.kind == ContactEventKind::CollisionStay)
      CallTargets(self, "OnCollisionStay", [&](Component& comp) { comp.OnCollisionStay(view); });
    else
      CallTargets(self, "OnCollisionExit", [&](Component& comp) { comp.OnCollisionExit(view); });
  };
  call(*ca, hb, e.relativeVelocity, pts);
  // The velocity is turned round along with the points: where the first side gets (3,0,0), the
  // second gets (-3,0,0).
  if (Collider* b = hb.get()) call(*b, ha, -e.relativeVelocity, s.flipped);
}

void DeliverContacts() {
  PhysicsState& s = S();
  PhysicsWorld& w = Physics::world();
  // Copied first: a callback may destroy colliders or query the world.
  s.events.assign(w.contactEvents().begin(), w.contactEvents().end());
  // Taken together with the events, whose firstPoint offsets only make sense against the points of
  // the same step.
  s.points.assign(w.contactPoints().begin(), w.contactPoints().end());
  s.delivering = true;
  for (const ContactEvent& e : s.events) DeliverOne(e, s);
  // What callbacks throw is caught in CallOn, so it cannot skip this line and leave
  // Physics::Simulate blocked.
  s.delivering = false;
}

}  // namespace

Transform* Collision::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* Collision::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// Looked up from the stored id on every call, so a hit kept after its collider is destroyed gives
// nullptr, not a dangling pointer.
Collider* RaycastHit::collider() const { return ColliderOf(colliderId); }
Rigidbody* RaycastHit::rigidbody() const { return BodyOf(bodyId); }
Transform* RaycastHit::transform() const {
  Collider* c = collider();
  return c ? &c->transform() : nullptr;
}

// ---- [Rigidbody] ----------------------------------------------------------------------------

BodyId Rigidbody::id() const {
  // The epoch is checked before the id, since an id from a replaced world could match some
  // unrelated record in the new one. An empty result is what the other methods test to see whether
  // there is a body at all.
  if (live_.epoch != S().epoch) return BodyId();
  return Physics::world().IsValid(live_.id) ? live_.id : BodyId();
}

void Rigidbody::PrefetchState() const {
  if (live_.epoch == S().epoch) S().world->Prefetch(live_.id);
}
void Rigidbody::PrefetchStateLinked() const {
  if (live_.epoch == S().epoch) S().world->PrefetchLinked(live_.id);
}

// Builds the body from config_, which has collected whatever the property setters were given
// before this point, and takes the pose and layer from the object.
void Rigidbody::Awake() {
  PhysicsWorld& w = Physics::world();
  BodyDesc d = config_;
  Transform& t = transform();
  d.position = t.position();
  d.rotation = t.rotation();
  d.layer = gameObject().layer();
  // This is what lets BodyOf get from a world id back to this component.
  d.userData = Pack(*this);
  live_.id = w.CreateBody(d);
  live_.epoch = S().epoch;
  live_.position = t.position();
  live_.rotation = t.rotation();
  live_.layer = d.layer;
  if (!enabled()) w.SetBodyEnabled(live_.id, false);
  S().bodies.push_back(Handle<Rigidbody>(this));
  // Colliders that became enabled before this body existed join it now.
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) {
    // live_.id must be set before this loop, because NearestBody skips bodies without an id.
    // Colliders below another Rigidbody further down the hierarchy find that one first and are
    // left alone.
    if (!c->id() || NearestBody(*c) != this) continue;
    w.SetColliderBody(c->id(), live_.id);
    // The collider's record held a world pose while it was free, and now has to be relative to
    // this body.
    RecordColliderPose(*c, w);
  }
}

void Rigidbody::OnEnable() {
  BodyId b = id();
  if (!b) return;
  PhysicsWorld& w = Physics::world();
  // The object may have been moved while it was inactive (pooled objects are).
  Transform& t = transform();
  // The pose goes in before the body is switched on, so it does not re-enter the simulation at its
  // old place. Updating the record as well keeps the next sync from pushing the same pose again.
  w.SetPosition(b, t.position());
  w.SetRotation(b, t.rotation());
  live_.position = t.position();
  live_.rotation = t.rotation();
  w.SetBodyEnabled(b, true);
}

// Only switches the body off. Its record and id stay in the world for OnEnable to use again.
void Rigidbody::OnDisable() {
  if (BodyId b = id()) Physics::world().SetBodyEnabled(b, false);
}

void Rigidbody::OnDestroy() {
  BodyId b = id();
  if (!b) return;
  PhysicsWorld& w = Physics::world();
  w.DestroyBody(b);
  live_.id = BodyId();
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) {
    if (!c->id()) continue;
    // Each collider passes to the next body up the hierarchy, or to none. Its recorded pose is
    // then taken again relative to the new owner.
    Rigidbody* next = NearestBody(*c, this);
    w.SetColliderBody(c->id(), next ? next->id() : BodyId());
    RecordColliderPose(*c, w);
  }
}

// The setter always stores into config_ and also passes the value on when there is a body.
// SetMass(5) before Awake is therefore kept and used by CreateBody. The getter prefers the world's
// value and falls back to config_ without a body.
#define QR_BODY_PROP(Type, getter, Setter, field, WorldGet, WorldSet)  \
  Type Rigidbody::getter() const {                                     \
    BodyId b = id();                                                   \
    return b ? Physics::world().WorldGet(b) : config_.field;           \
  }                                                                    \
  void Rigidbody::Setter(Type value) {                                 \
    config_.field = value;                                             \
    if (BodyId b = id()) Physics::world().WorldSet(b, value);          \
  }
QR_BODY_PROP(float, mass, SetMass, mass, GetMass, SetMass)
QR_BODY_PROP(float, drag, SetDrag, drag, GetDrag, SetDrag)
QR_BODY_PROP(float, angularDrag, SetAngularDrag, angularDrag, GetAngularDrag, SetAngularDrag)
QR_BODY_PROP(bool, useGravity, SetUseGravity, useGravity, GetUseGravity, SetUseGravity)
QR_BODY_PROP(bool, isKinematic, SetIsKinematic, isKinematic, GetIsKinematic, SetIsKinematic)
QR_BODY_PROP(RigidbodyConstraints, constraints, SetConstraints, constraints, GetConstraints, SetConstraints)
QR_BODY_PROP(float, sleepThreshold, SetSleepThreshold, sleepThreshold, GetSleepThreshold, SetSleepThreshold)
#undef QR_BODY_PROP

Vector3 Rigidbody::velocity() const {
  BodyId b = id();
  return b ? Physics::world().GetVelocity(b) : Vector3();
}
void Rigidbody::SetVelocity(Vector3 v) {
  // Not kept in config_, unlike the properties above: a velocity set while there is no body is
  // lost. The same goes for the pose, force and move calls below.
  if (BodyId b = id()) Physics::world().SetVelocity(b, v);
}
Vector3 Rigidbody::angularVelocity() const {
  BodyId b = id();
  return b ? Physics::world().GetAngularVelocity(b) : Vector3();
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (BodyId b = id()) Physics::world().SetAngularVelocity(b, w);
}
Vector3 Rigidbody::position() const {
  BodyId b = id();
  return b ? Physics::world().GetPosition(b) : transform().position();
}
void Rigidbody::SetPosition(Vector3 p) {
  // Changes the world only; the transform follows when WriteBack next copies the pose. The sync
  // before that step leaves the new position alone unless the transform was edited too, in which
  // case the transform's position wins.
  if (BodyId b = id()) Physics::world().SetPosition(b, p);
}
Quaternion Rigidbody::rotation() const {
  BodyId b = id();
  return b ? Physics::world().GetRotation(b) : transform().rotation();
}
void Rigidbody::SetRotation(Quaternion q) {
  if (BodyId b = id()) Physics::world().SetRotation(b, q);
}
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (BodyId b = id()) Physics::world().AddForce(b, force, mode);
}
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (BodyId b = id()) Physics::world().AddTorque(b, torque, mode);
}
void Rigidbody::MovePosition(Vector3 p) {
  if (BodyId b = id()) Physics::world().MovePosition(b, p);
}
void Rigidbody::MoveRotation(Quaternion q) {
  if (BodyId b = id()) Physics::world().MoveRotation(b, q);
}
bool Rigidbody::IsSleeping() const {
  BodyId b = id();
  return b && Physics::world().IsSleeping(b);
}
void Rigidbody::WakeUp() {
  if (BodyId b = id()) Physics::world().WakeUp(b);
}
void Rigidbody::Sleep() {
  if (BodyId b = id()) Physics::world().Sleep(b);
}

// ---- [Collider] -----------------------------------------------------------------------------

ColliderId Collider::id() const {
  if (live_.epoch != S().epoch) return ColliderId();
  return Physics::world().IsValid(live_.id) ? live_.id : ColliderId();
}

void Collider::OnEnable() {
  PhysicsWorld& w = Physics::world();
  // A collider that was enabled before still has its record. Its parent, body and pose may have
  // changed while it was off, so those are set again. The shape is not, since ShapeChanged updates
  // the record even while the collider is disabled.
  if (ColliderId c = id()) {
    w.SetColliderEnabled(c, true);
    Rigidbody* rb = NearestBody(*this);
    w.SetColliderBody(c, rb ? rb->id() : BodyId());
    Transform& t = transform();
    w.SetColliderPose(c, t.position(), t.rotation(), t.lossyScale());
    RecordColliderPose(*this, w);
    return;
  }
  ColliderDesc d;
  FillShape(d);
  Transform& t = transform();
  d.position = t.position();
  d.rotation = t.rotation();
  d.scale = t.lossyScale();
  d.isTrigger = isTrigger_;
  d.layer = gameObject().layer();
  d.material = material_;
  d.userData = Pack(*this);
  // Without a body here the collider starts out free, and Rigidbody::Awake attaches it if a body
  // appears above it later.
  if (Rigidbody* rb = NearestBody(*this)) d.body = rb->id();
  live_.id = w.CreateCollider(d);
  live_.epoch = S().epoch;
  // A true left over from an earlier record would make SyncTransforms believe the new one had
  // already been told, and skip the SetColliderQuiet call.
  live_.quiet = false;
  RecordColliderPose(*this, w);
  S().colliders.push_back(Handle<Collider>(this));
}

// The record stays in the world, so OnEnable can switch it back on under the same id.
void Collider::OnDisable() {
  if (ColliderId c = id()) Physics::world().SetColliderEnabled(c, false);
}

void Collider::OnDestroy() {
  if (ColliderId c = id()) Physics::world().DestroyCollider(c);
  live_.id = ColliderId();
}

void Collider::OnTransformParentChanged() {
  ColliderId c = id();
  if (!c) return;
  PhysicsWorld& w = Physics::world();
  // The new chain of parents may lead to a different body or to none. A collider with no record
  // skips this, as OnEnable looks for the body when it creates one.
  Rigidbody* rb = NearestBody(*this);
  w.SetColliderBody(c, rb ? rb->id() : BodyId());
  RecordColliderPose(*this, w);
}

void Collider::SetIsTrigger(bool on) {
  // Stored first, so a value set before the record exists is picked up when OnEnable fills the
  // description.
  isTrigger_ = on;
  if (ColliderId c = id()) Physics::world().SetColliderTrigger(c, on);
}

void Collider::SetMaterial(const PhysicMaterial& m) {
  material_ = m;
  if (ColliderId c = id()) Physics::world().SetColliderMaterial(c, m);
}

Bounds Collider::bounds() const {
  ColliderId c = id();
  if (c) return Physics::world().GetBounds(c);
  // Without a record the answer is a box of zero size at the object's position.
  return Bounds(transform().position(), Vector3());
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
  ColliderId c = id();
  // Without a record the point itself comes back, which a caller cannot tell from a point the
  // world returned unchanged.
  return c ? Physics::world().ClosestPoint(c, p) : p;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  ColliderId c = id();
  // Without a record this returns false and hit is not touched.
  return c && Physics::world().RaycastCollider(c, ray.origin, ray.direction, hit, maxDistance);
}

Rigidbody* Collider::attachedRigidbody() const {
  ColliderId c = id();
  if (!c) return nullptr;
  // Answers from the body the world has on record, not by walking the hierarchy, so it is null
  // before the first enable even under a Rigidbody.
  return BodyOf(Physics::world().GetCollider(c).body);
}

void Collider::ShapeChanged() {
  ColliderId c = id();
  // Nothing is lost by returning here: the setter has already stored the field, and OnEnable reads
  // it through FillShape when it creates the record.
  if (!c) return;
  ColliderDesc d;
  FillShape(d);
  PhysicsWorld& w = Physics::world();
  switch (d.shape) {
    case ColliderShape::Sphere: w.SetSphere(c, d.center, d.radius); break;
    case ColliderShape::Capsule: w.SetCapsule(c, d.center, d.radius, d.height, d.direction); break;
    case ColliderShape::Box: w.SetBox(c, d.center, d.size); break;
    case ColliderShape::Mesh: {
      // A new mesh is a new collider record; the old pairs end as for a disable.
      w.DestroyCollider(c);
      // Clearing the id sends OnEnable down its creation path.
      live_.id = ColliderId();
      // OnEnable adds the handle again, so the old one is removed first. Otherwise the collider
      // would be listed twice and synced twice in every pass.
      S().colliders.erase(std::remove(S().colliders.begin(), S().colliders.end(), Handle<Collider>(this)),
                          S().colliders.end());
      // While inactive or disabled the collider is left without a record, and the next OnEnable
      // creates one with the new mesh.
      if (isActiveAndEnabled()) OnEnable();
      break;
    }
  }
}

// ---- [Shapes] -------------------------------------------------------------------------------

void SphereCollider::SetCenter(Vector3 c) { center_ = c, ShapeChanged(); }
// The comma runs the assignment first, so ShapeChanged, which reads the fields back through
// FillShape, sees the new value. The other shape setters work the same way.
void SphereCollider::SetRadius(float r) { radius_ = r, ShapeChanged(); }
void SphereCollider::FillShape(ColliderDesc& d) const {
  d.shape = ColliderShape::Sphere;
  d.center = center_;
  d.radius = radius_;
}

void CapsuleCollider::SetCenter(Vector3 c) { center_ = c, ShapeChanged(); }
void CapsuleCollider::SetRadius(float r) { radius_ = r, ShapeChanged(); }
void CapsuleCollider::SetHeight(float h) { height_ = h, ShapeChanged(); }
void CapsuleCollider::SetDirection(int axis) {
  // Direction 3, for example, is logged and ignored, and the capsule keeps the axis it had.
  if (axis < 0 || axis > 2) {
    Log::Warning("CapsuleCollider on {0}: direction must be 0, 1 or 2, got {1}", name(), axis);
    return;
  }
  direction_ = axis, ShapeChanged();
}
void CapsuleCollider::FillShape(ColliderDesc& d) const {
  d.shape = ColliderShape::Capsule;
  d.center = center_;
  d.radius = radius_;
  d.height = height_;
  d.direction = direction_;
}

void BoxCollider::SetCenter(Vector3 c) { center_ = c, ShapeChanged(); }
void BoxCollider::SetSize(Vector3 s) { size_ = s, ShapeChanged(); }
void BoxCollider::FillShape(ColliderDesc& d) const {
  d.shape = ColliderShape::Box;
  d.center = center_;
  d.size = size_;
}

// On an enabled collider each call destroys and rebuilds the world record, even when the mesh is
// the same one.
void MeshCollider::SetSharedMesh(std::shared_ptr<const TriangleMesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::FillShape(ColliderDesc& d) const {
  d.shape = ColliderShape::Mesh;
  d.mesh = mesh_;
}

// ---- [Physics] ------------------------------------------------------------------------------

PhysicsWorld& Physics::world() {
  // Creates the world and installs the hooks on first use. A reset replaces the world, so do not
  // keep the returned reference across one.
  PhysicsState& s = S();
  Install();
  if (!s.world) s.world = std::make_unique<PhysicsWorld>();
  return *s.world;
}

Vector3 Physics::gravity() { return world().gravity(); }
void Physics::SetGravity(Vector3 g) { world().SetGravity(g); }
bool Physics::queriesHitTriggers() { return world().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { world().queriesHitTriggers = on; }

SimulationMode Physics::simulationMode() {
  return Engine::autoSimulation() ? SimulationMode::Fixed : SimulationMode::Script;
}

void Physics::SetSimulationMode(SimulationMode mode) {
  // Makes sure the hooks are registered even if nothing has asked for the world yet.
  Install();
  Engine::SetAutoSimulation(mode == SimulationMode::Fixed);
}

void Physics::Simulate(float dt) {
  PhysicsState& s = S();
  // A nested run would overwrite the events being delivered, so it is refused with a warning and
  // no time passes in the world.
  if (s.delivering) {
    Log::Warning("Physics.Simulate called from a contact callback; ignored");
    return;
  }
  SyncTransforms();
  world().Simulate(dt);
  WriteBack();
  // The world's contacts are now those of this run and go out on the next line. A flag left from a
  // fixed step would make the Contacts hook deliver them a second time.
  s.pending = false;
  DeliverContacts();
}

// Pushes into the world only what differs from each component's record. Bodies go first, so the
// world has their new poses by the time a collider's pose is handed over.
void Physics::SyncTransforms() {
  PhysicsState& s = S();
  PhysicsWorld& w = world();
  Compact();
  for (size_t i = 0; i < s.bodies.size(); ++i) {
    PrefetchAhead(w, s.bodies, i);
    Rigidbody* rb = s.bodies[i].get();
    if (!rb || !rb->id() || !rb->gameObject().activeInHierarchy()) continue;
    auto& live = PhysicsAccess::Live(*rb);
    Transform& t = rb->transform();
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    if (!SamePose(p, q, live.position, live.rotation)) {
      // Position and rotation are pushed separately, so an object that was only moved does not
      // overwrite a rotation given through Rigidbody::SetRotation.
      if (!(p == live.position)) w.SetPosition(rb->id(), p);
      if (!(q == live.rotation)) w.SetRotation(rb->id(), q);
      live.position = p;
      live.rotation = q;
    }
    int layer = rb->gameObject().layer();
    if (layer != live.layer) w.SetBodyLayer(rb->id(), layer), live.layer = layer;
  }
  for (size_t i = 0; i < s.colliders.size(); ++i) {
    PrefetchAhead(w, s.colliders, i);
    Collider* c = s.colliders[i].get();
    if (!c) continue;
    ColliderId id = c->id();
    if (!id || !c->isActiveAndEnabled()) continue;
    auto& live = PhysicsAccess::Live(*c);
    GameObject& go = c->gameObject();
    int layer = go.layer();
    if (layer != live.layer) w.SetColliderLayer(id, layer), live.layer = layer;
    Transform& t = c->transform();
    const ColliderDesc& d = w.GetCollider(id);
    // A collider on its own body's object (the usual case) needs nothing more of the body here,
    // and that is remembered by the body's id, which names one Rigidbody for good.
    bool onBodyObject = d.body && d.body == live.ownBody;
    // Stays null when the remembered id matches, which saves the lookup. The code below must
    // therefore test onBodyObject before it reads a null rb as no body.
    Rigidbody* rb = nullptr;
    if (!onBodyObject) {
      rb = BodyOf(d.body);
      onBodyObject = rb && &rb->gameObject() == &go;
      // Cleared when the collider hangs on another object's body or on none, so an old match
      // cannot survive a change of parent.
      live.ownBody = onBodyObject ? d.body : BodyId();
    }
    // Whether anybody hears this collider's contacts: components on its object or its body's.
    bool quiet = !go.hasContactReceivers() && !(rb && !onBodyObject && rb->gameObject().hasContactReceivers());
    // The world is told only when the answer changes, for instance when a component that listens
    // for contacts is added to the object.
    if (quiet != live.quiet) w.SetColliderQuiet(id, quiet), live.quiet = quiet;
    Vector3 scale = t.lossyScale();
    bool changed = !(scale == live.scale);
    if (onBodyObject) {
      // On the body's own object: it moves with the body and only a new scale needs the world.
    } else if (rb) {
      // Attached colliders follow the body; only a move relative to it needs the world.
      Transform& bt = rb->transform();
      // Both poses come from transforms, so when a body carries its child along the relative pose
      // stays the same and no collider needs updating.
      Quaternion inv = Quaternion::Inverse(bt.rotation());
      Vector3 rel = inv * (t.position() - bt.position());
      Quaternion relRot = inv * t.rotation();
      changed = changed || !(rel == live.position) || !(relRot == live.rotation);
    } else {
      changed = changed || !SamePose(t.position(), t.rotation(), live.position, live.rotation);
    }
    if (!changed) continue;
    // The world is given the world-space pose even for an attached collider; only the record kept
    // for the next comparison is relative.
    w.SetColliderPose(id, t.position(), t.rotation(), scale);
    RecordColliderPose(*c, w);
  }
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  world().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return world().GetIgnoreLayerCollision(layer1, layer2); }
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // The pair is named by world ids. A collider keeps its id while disabled, so one that was
  // enabled earlier passes this test too.
  if (!a.id() || !b.id()) {
    Log::Warning("IgnoreCollision between {0} and {1}: both colliders must be enabled", a.name(), b.name());
    return;
  }
  world().IgnoreCollision(a.id(), b.id(), ignore);
}
bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  return world().GetIgnoreCollision(a.id(), b.id());
}
void Physics::SetCrowdLayers(int layerMask) { world().SetCrowdLayers(layerMask); }

// The queries from here on see the world as it stands. A transform moved since the last sync is
// not taken into account until SyncTransforms or a simulation step runs.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, Q q) {
  return world().Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask, Q q) {
  return world().Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, Q q) {
  return world().Raycast(ray.origin, ray.direction, &hit, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, Q q) {
  return world().RaycastAll(origin, direction, maxDistance, layerMask, q);
}
int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, Q q) {
  return world().RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, q);
}
bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, Q q) {
  return world().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, Q q) {
  return world().SphereCastAll(origin, radius, direction, maxDistance, layerMask, q);
}
int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance, int layerMask, Q q) {
  return world().SphereCastNonAlloc(origin, radius, direction, results, maxDistance, layerMask, q);
}
bool Physics::CapsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                          int layerMask, Q q) {
  return world().CapsuleCast(p1, p2, radius, direction, &hit, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                                float maxDistance, int layerMask, Q q) {
  return world().CapsuleCastAll(p1, p2, radius, direction, maxDistance, layerMask, q);
}
int Physics::CapsuleCastNonAlloc(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance, int layerMask, Q q) {
  return world().CapsuleCastNonAlloc(p1, p2, radius, direction, results, maxDistance, layerMask, q);
}

namespace {
// Stops when out is full and skips ids that no longer resolve, so the result can be smaller than
// the number of ids: three ids with one dead collider give 2, packed at the front with no gap.
int ToColliders(std::span<const ColliderId> ids, std::span<Collider*> out) {
  int n = 0;
  for (ColliderId id : ids) {
    if (static_cast<size_t>(n) >= out.size()) break;
    if (Collider* c = ColliderOf(id)) out[static_cast<size_t>(n++)] = c;
  }
  return n;
}
std::vector<Collider*> ToColliders(const std::vector<ColliderId>& ids) {
  std::vector<Collider*> out;
  out.reserve(ids.size());
  for (ColliderId id : ids)
    if (Collider* c = ColliderOf(id)) out.push_back(c);
  return out;
}
// Grows when needed and never shrinks, so repeated queries of similar size do not allocate. All
// callers share the buffer and it still holds older ids past the new results, so use only the
// first n entries, and before the next call.
std::span<ColliderId> Scratch(size_t n) {
  auto& ids = S().ids;
  if (ids.size() < n) ids.resize(n);
  return std::span<ColliderId>(ids.data(), n);
}
}  // namespace

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, Q q) {
  return ToColliders(world().OverlapSphere(center, radius, layerMask, q));
}
int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::span<Collider*> results, int layerMask, Q q) {
  // Sized to match results, so the world cannot report more ids than the caller has room for.
  auto ids = Scratch(results.size());
  int n = world().OverlapSphereNonAlloc(center, radius, ids, layerMask, q);
  return ToColliders(ids.first(static_cast<size_t>(n)), results);
}
std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           Q q) {
  return ToColliders(world().OverlapBox(center, halfExtents, orientation, layerMask, q));
}
// Here results comes before orientation, whereas OverlapBox takes orientation straight after the
// extents.
int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                Quaternion orientation, int layerMask, Q q) {
  auto ids = Scratch(results.size());
  int n = world().OverlapBoxNonAlloc(center, halfExtents, ids, orientation, layerMask, q);
  return ToColliders(ids.first(static_cast<size_t>(n)), results);
}
std::vector<Collider*> Physics::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, int layerMask, Q q) {
  return ToColliders(world().OverlapCapsule(p0, p1, radius, layerMask, q));
}
int Physics::OverlapCapsuleNonAlloc(Vector3 p0, Vector3 p1, float radius, std::span<Collider*> results, int layerMask,
                                    Q q) {
  auto ids = Scratch(results.size());
  int n = world().OverlapCapsuleNonAlloc(p0, p1, radius, ids, layerMask, q);
  return ToColliders(ids.first(static_cast<size_t>(n)), results);
}
// The three checks return the world's answer as it is. No ids are turned into components, so they
// need neither the scratch buffer nor a lookup.
bool Physics::CheckSphere(Vector3 center, float radius, int layerMask, Q q) {
  return world().CheckSphere(center, radius, layerMask, q);
}
bool Physics::CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask, Q q) {
  return world().CheckCapsule(start, end, radius, layerMask, q);
}
bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask, Q q) {
  return world().CheckBox(center, halfExtents, orientation, layerMask, q);
}

}  // namespace engine
