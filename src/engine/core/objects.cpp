// Index: [Slots] [Types] [Lifecycle] [GameObject] [Component] [Dispatch] [Destroy] [Broadcasts]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "engine/core/core_internal.h"
#include "engine/core/prefetch.h"
#include "engine/log/log.h"

namespace engine {

// Holds the object model at run time: creating, activating, starting, updating, destroying and
// cloning GameObjects and their Components, with the shared state kept in Core() and the slot
// table. A new object takes a slot and joins a parent or a scene's root list; activation then runs
// Awake and OnEnable and queues Start, which FlushStarts calls before Dispatch will run the
// component's updates. Destruction has two stages: callbacks run and the slot is released at once,
// while the memory stays readable until SafePoint deletes it. Game callbacks can re-enter nearly
// everything here, so loops walk by index, flags are set before calls, and state is checked again
// after them.
struct ObjectAccess {
  static void Set(Object& o, uint32_t slot, uint32_t generation) {
    o.slot_ = slot;
    o.generation_ = generation;
  }
};

namespace detail {

// Starts with one element so that index 0 is taken. That lets slot 0 mean the null handle, and
// lets freeSlot == 0 mean an empty free list.
std::vector<Slot> g_slots(1);
const HandleRemap* g_cloneRemap = nullptr;
RoutineHooks g_routineHooks;

void CoreAccess::SetIdentity(Object& o, uint32_t slot, uint32_t generation) { ObjectAccess::Set(o, slot, generation); }

double MonotonicSeconds() {
  using namespace std::chrono;
  // steady_clock does not jump when the system's wall clock is changed, so differences between two
  // readings can be used as elapsed time.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealtimeNow() {
  const Clock& c = Core().clock;
  return c.virtualRealTime ? c.realtime : MonotonicSeconds() - c.realStart;
}

// ---- [Slots] --------------------------------------------------------------------------------

uint32_t AllocSlot(Object* object) {
  CoreState& s = Core();
  uint32_t slot;
  // The slot released last is handed out first. Its generation was already raised by ReleaseSlot,
  // so a slot freed at generation 3 comes back at 4 and handles holding 3 stay absent.
  if (s.freeSlot != 0) {
    slot = s.freeSlot;
    s.freeSlot = g_slots[slot].nextFree;
  } else {
    slot = static_cast<uint32_t>(g_slots.size());
    // Growing may move the whole table, so no Slot reference or pointer may be kept across a call
    // to AllocSlot.
    g_slots.emplace_back();
  }
  g_slots[slot].nextFree = 0;
  // Until BindSlot runs, a reserved slot resolves to null even for a handle that already holds the
  // right generation. CloneTree depends on this.
  g_slots[slot].object = nullptr;
  if (object) BindSlot(slot, *object);
  return slot;
}

// Links both ways: the table points at the object and the object takes the slot's current
// generation. The two must agree, because IsAlive resolves the object's own pair and compares the
// result with this.
void BindSlot(uint32_t slot, Object& object) {
  g_slots[slot].object = &object;
  ObjectAccess::Set(object, slot, g_slots[slot].generation);
}

void ReleaseSlot(uint32_t slot) {
  Slot& s = g_slots[slot];
  s.object = nullptr;
  // A slot whose generation would wrap is retired, so no old handle can ever match again.
  if (s.generation == UINT32_MAX) return;
  ++s.generation;
  s.nextFree = Core().freeSlot;
  Core().freeSlot = slot;
}

// ---- [Types] --------------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so types can register from other static
// initialisers in whatever order those run. Holding unique_ptrs keeps each ComponentType at a
// fixed address when the vector grows; components keep raw pointers to them.
std::vector<std::unique_ptr<ComponentType>>& Types() {
  static std::vector<std::unique_ptr<ComponentType>> types;
  return types;
}
}  // namespace

ComponentType& RegisterType(std::unique_ptr<ComponentType> type) {
  Types().push_back(std::move(type));
  return *Types().back();
}

// Only raises a flag. Dispatch entries hold a copy of their type's order, and Merge reads the new
// values the next time each list is dispatched or counted.
void ExecutionOrderChanged() {
  for (DispatchList& l : Core().lists) l.resort = true;
}

void RestoreExecutionOrders() {
  for (auto& t : Types()) t->executionOrder = t->declaredOrder;
  ExecutionOrderChanged();
}

void ReportFailure(const Component& c, const char* callback, const char* what) {
  const std::string& objectName = c.gameObject().name();
  Log::Error("{0}.{1} on '{2}' failed: {3}", c.type().name, callback, objectName,
             what ? what : "non-standard exception");
}

// ---- [Lifecycle] ----------------------------------------------------------------------------

namespace {

// Queues a component at most once, however often it is enabled and disabled before the flush.
// FlushStarts clears the flag, and drops a component that is disabled by then; its next Enable
// queues it again.
void QueueStart(Component& c, bool started, bool& queued) {
  if (started || queued) return;
  queued = true;
  Core().pendingStarts.push_back(&c);
}

}  // namespace

struct Lifecycle {
  // The flag is set before OnEnable so that a handler which disables its own component or object
  // gets the matching OnDisable. It stays set if OnEnable throws.
  static void Enable(Component& c) {
    c.enableNotified_ = true;
    QueueStart(c, c.started_, c.startQueued_);
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  }

  // Clearing the flag first keeps a nested SetEnabled or SetActive inside OnDisable from
  // delivering OnDisable a second time.
  static void Disable(Component& c) {
    c.enableNotified_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }

  // Awake (once) and OnEnable for the components of an object that is active in the hierarchy.
  // Idempotent, and re-checks after every call because a callback may deactivate or destroy.
  static void Activate(GameObject& go) {
    // The object belongs to an open batch; ActivateBatch clears the flag and comes back here once
    // the batch ends.
    if (go.batchPending_) return;
    // Index 0 is the Transform, which NewObject puts there and which gets no callbacks, so
    // component loops start at 1. The size is read again on each turn because Awake may add
    // components.
    for (std::size_t i = 1; i < go.components_.size(); ++i) {
      if (!go.activeInHierarchy_ || go.dead_ || go.destroying_) return;
      Component& c = *go.components_[i];
      if (c.dead_ || c.destroyDone_) continue;
      if (!c.awake_) {
        // Set before the call, so an activation nested inside Awake cannot run Awake again.
        c.awake_ = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
        if (!go.activeInHierarchy_ || c.dead_) continue;
      }
      // Both flags are tested after Awake: it may have disabled the component, or a nested
      // activation may have delivered OnEnable already.
      if (c.enabled_ && !c.enableNotified_) Enable(c);
    }
  }

  // Runs in two passes, so routines are stopped after all OnDisable calls on this object, and the
  // routine counts read then include whatever those handlers changed. Delayed calls are left to
  // continue.
  static void DeactivateObject(GameObject& go) {
    for (std::size_t i = 1; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      if (c.enableNotified_) Disable(c);
    }
    for (std::size_t i = 1; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      if (c.routineCount_ && g_routineHooks.ownerDeactivated) g_routineHooks.ownerDeactivated(c);
    }
  }

  // Objects whose activeInHierarchy flips, pre-order; their flags are updated on the way.
  static void PushFlips(GameObject& go, bool parentActive, std::vector<GameObject*>& out) {
    // A dying object counts as inactive whatever its own flag says. If a parent is switched off
    // and one child was already off by itself, that child's flag does not flip and its subtree is
    // not visited.
    bool now = go.activeSelf_ && parentActive && !go.destroying_;
    if (now == go.activeInHierarchy_) return;  // the subtree below depends only on this flag
    go.activeInHierarchy_ = now;
    out.push_back(&go);
    for (std::size_t i = 0; i < go.transform_->children_.size(); ++i)
      PushFlips(*go.transform_->children_[i]->gameObject_, now, out);
  }

  // A scene root behaves as if it had an active parent. A template root behaves as if it had an
  // inactive one, which keeps the whole template tree from waking.
  static bool ParentActive(const GameObject& go) {
    const Transform* p = go.transform_->parent_;
    return p ? p->gameObject_->activeInHierarchy_ : !go.isTemplate_;
  }

  // Brings the active flags of a subtree up to date and then tells the objects that flipped. All
  // flags change before the first callback, so a handler that looks at another object in the
  // subtree sees its new state.
  static void Refresh(GameObject& top) {
    CoreState& s = Core();
    // The scratch vector works as a stack: this call owns the entries from base up, and nested
    // calls push above them and shrink back. Entries are reached by index because a nested push
    // may reallocate the vector.
    std::size_t base = s.scratch.size();
    PushFlips(top, ParentActive(top), s.scratch);
    std::size_t end = s.scratch.size();
    if (end == base) return;
    // The direction is read once, before callbacks can flip it back. An object whose flag no
    // longer matches it is skipped below, because the nested Refresh that changed the flag has
    // dealt with it.
    bool activated = s.scratch[base]->activeInHierarchy_;
    for (std::size_t i = base; i < end; ++i) {
      GameObject& go = *s.scratch[i];
      if (go.dead_) continue;
      if (activated) {
        if (go.activeInHierarchy_) Activate(go);
      } else if (!go.activeInHierarchy_) {
        DeactivateObject(go);
      }
    }
    s.scratch.resize(base);
  }

  // Accepts null, since SetParent passes the old and the new parent and either may be missing.
  // Components that have not had Awake yet hear nothing.
  static void NotifyChildrenChanged(Transform* t) {
    if (!t || t->dead_) return;
    GameObject& go = *t->gameObject_;
    if (go.destroying_) return;
    for (std::size_t i = 1; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      if (c.awake_ && !c.dead_) Guarded(c, "OnTransformChildrenChanged", [&] { c.OnTransformChildrenChanged(); });
    }
  }

  static void NotifyParentChanged(GameObject& go) {
    for (std::size_t i = 1; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      if (c.awake_ && !c.dead_) Guarded(c, "OnTransformParentChanged", [&] { c.OnTransformParentChanged(); });
    }
  }

  // An entry stays listed from creation until SafePoint drops it, whether the component is enabled
  // or not; the dispatch pass does the skipping. It goes to pending because this may run in the
  // middle of a pass over entries. seq_ must be set beforehand, as it is copied.
  static void RegisterDispatch(Component& c) {
    CoreState& s = Core();
    const ComponentType& t = *c.type_;
    const bool has[3] = {t.hasFixedUpdate, t.hasUpdate, t.hasLateUpdate};
    for (int p = 0; p < 3; ++p)
      if (has[p]) s.lists[p].pending.push_back({&c, t.executionOrder, c.seq_});
  }

  // Returns an object that is in no hierarchy yet: the caller must set the template flag, then
  // attach it to a parent or a root list, and set activeInHierarchy_. The Transform is marked
  // awake by hand, since no callback loop reaches it.
  static GameObject* NewObject(std::string name) {
    CoreState& s = Core();
    auto* go = new GameObject();
    go->name_ = std::move(name);
    AllocSlot(go);
    go->seq_ = s.nextSeq++;
    auto* t = new Transform();
    t->gameObject_ = go;
    t->type_ = &TypeOf<Transform>();
    t->isTransform_ = true;
    t->awake_ = true;
    AllocSlot(t);
    t->seq_ = s.nextSeq++;
    go->transform_ = t;
    go->components_.push_back(t);
    if (s.batchDepth > 0) {
      go->batchPending_ = true;
      s.batchCreated.push_back(go);
    }
    return go;
  }

  // isTemplate_ must be final before this call because it picks the list. A null scene means the
  // one being built, else the active one.
  static void AttachRoot(GameObject& go, SceneRecord* scene) {
    if (go.isTemplate_) {
      Core().templates.push_back(&go);
      return;
    }
    if (!scene) scene = SceneForNewRoots();
    scene->roots.push_back(&go);
    go.sceneHandle_ = scene->handle;
  }

  // Null when the object's scene is no longer loaded, so callers have to check.
  static std::vector<GameObject*>* RootList(GameObject& go) {
    if (go.isTemplate_) return &Core().templates;
    SceneRecord* rec = FindScene(go.sceneHandle_);
    return rec ? &rec->roots : nullptr;
  }

  // Depends on parent_ and children_ mirroring each other: the search result is erased without a
  // check in the parent case. The remaining siblings keep their order.
  static void DetachFromParent(GameObject& go) {
    Transform& t = *go.transform_;
    if (t.parent_) {
      auto& siblings = t.parent_->children_;
      siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
      t.parent_ = nullptr;
    } else if (auto* roots = RootList(go)) {
      auto it = std::find(roots->begin(), roots->end(), &go);
      if (it != roots->end()) roots->erase(it);
    }
  }

  static const GameObject& RootOf(const GameObject& go) {
    const Transform* t = go.transform_;
    while (t->parent_) t = t->parent_;
    return *t->gameObject_;
  }

  static void PushSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.transform_->children_.size(); ++i)
      PushSubtree(*root.transform_->children_[i]->gameObject_, out);
  }

  // All pending flags are cleared before the first callback. Otherwise an Awake that adds a
  // component to, or activates, a later object of the batch would find it still held back.
  static void ActivateBatch(const std::vector<GameObject*>& created) {
    for (GameObject* go : created) go->batchPending_ = false;
    for (GameObject* go : created)
      if (!go->dead_ && go->activeInHierarchy_) Activate(*go);
  }

  // An object that died as well keeps its list, as it is about to be deleted whole. Otherwise the
  // component is unlinked here, and the contact count falls only when an entry was really removed,
  // matching the increment made when it was added.
  static void RemoveDeadComponent(Component& c) {
    GameObject& go = *c.gameObject_;
    if (go.dead_) return;
    auto it = std::find(go.components_.begin(), go.components_.end(), &c);
    if (it == go.components_.end()) return;
    go.components_.erase(it);
    if (c.type_->hasContacts) --go.contactReceivers_;
  }

  // Calls `method` on every live component of `go` that declares it, disabled ones included; true
  // when one does. With an argument a method that takes one hears it and one without a parameter
  // still hears the message; without, a method that takes one hears an empty text.
  static bool Deliver(GameObject& go, std::string_view method, const std::string_view* argument,
                      const char* callback) {
    bool any = false;
    for (std::size_t i = 1; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      if (c.dead_) continue;
      const MethodEntry* m = c.type_->FindMethod(method);
      if (!m) continue;
      // Set before the call, so a receiver that throws still counts as found and no "no receiver"
      // error follows.
      any = true;
      Guarded(c, callback, [&] {
        if (argument && m->callArg) m->callArg(c, *argument);
        else if (m->call) m->call(c);
        else m->callArg(c, std::string_view());
      });
    }
    return any;
  }

  static GameObject* CloneTree(const GameObject& original, Transform* parent, bool worldPositionStays,
                               const Vector3* position, const Quaternion* rotation, const Object* want,
                               Object** wantCopy);
};

SceneRecord* FindScene(int handle) {
  CoreState& s = Core();
  if (handle == 0) return nullptr;
  for (auto& rec : s.scenes)
    if (rec->handle == handle) return rec.get();
  if (s.persistentScene && s.persistentScene->handle == handle) return s.persistentScene.get();
  return nullptr;
}

// The scene being built wins over the active one, so objects created by a scene's builder land in
// that scene even while another is active.
SceneRecord* SceneForNewRoots() {
  CoreState& s = Core();
  if (s.buildingScene) return s.buildingScene;
  if (SceneRecord* rec = FindScene(s.activeScene)) return rec;
  // Every loaded scene was unloaded under us (only possible mid-teardown): start an empty one.
  auto rec = std::make_unique<SceneRecord>();
  rec->handle = s.nextSceneHandle++;
  s.activeScene = rec->handle;
  s.scenes.push_back(std::move(rec));
  return s.scenes.back().get();
}

void BeginBatch() { ++Core().batchDepth; }

// Batches nest: going from depth 2 to 1 does nothing, and only the outermost end activates. The
// list is swapped out first, so a batch opened by one of the callbacks collects into an empty list
// of its own.
void EndBatch() {
  CoreState& s = Core();
  if (--s.batchDepth > 0) return;
  std::vector<GameObject*> created;
  created.swap(s.batchCreated);
  Lifecycle::ActivateBatch(created);
}

void PushSubtree(GameObject& root, std::vector<GameObject*>& out) { Lifecycle::PushSubtree(root, out); }

}  // namespace detail

using detail::Core;
using detail::Lifecycle;

// ---- [GameObject] ---------------------------------------------------------------------------

GameObject* GameObject::Create(std::string name) {
  GameObject* go = Lifecycle::NewObject(std::move(name));
  Lifecycle::AttachRoot(*go, nullptr);
  // Set directly instead of through Refresh: there are no components besides the Transform to
  // notify yet. Components added later get Awake from AddComponentInternal.
  go->activeInHierarchy_ = true;
  return go;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  if (!parent) return Create(std::move(name));
  GameObject& pgo = *parent->gameObject_;
  GameObject* go = Lifecycle::NewObject(std::move(name));
  go->isTemplate_ = pgo.isTemplate_;
  parent->children_.push_back(go->transform_);
  go->transform_->parent_ = parent;
  // A child under an inactive parent starts inactive. Its components then wait for
  // Lifecycle::Activate to give them Awake.
  go->activeInHierarchy_ = pgo.activeInHierarchy_;
  Lifecycle::NotifyChildrenChanged(parent);
  return go;
}

GameObject* GameObject::CreateTemplate(std::string name) {
  GameObject* go = Lifecycle::NewObject(std::move(name));
  go->isTemplate_ = true;
  go->batchPending_ = false;  // templates never activate; nothing for a batch to do
  Lifecycle::AttachRoot(*go, nullptr);
  return go;
}

// Takes ownership of c, including on refusal, when c is deleted and null returned. On an inactive
// or batched object Awake is postponed. On an active one Awake and OnEnable run before this
// returns, so the component handed back may already have been destroyed by its own callback.
Component* GameObject::AddComponentInternal(Component* c, ComponentType& type) {
  if (dead_ || destroying_) {
    Log::Error("AddComponent<{0}> on '{1}' refused: the object is being destroyed", type.name, name_);
    delete c;
    return nullptr;
  }
  c->gameObject_ = this;
  c->type_ = &type;
  detail::AllocSlot(c);
  c->seq_ = Core().nextSeq++;
  components_.push_back(c);
  if (type.hasContacts) ++contactReceivers_;
  Lifecycle::RegisterDispatch(*c);
  if (activeInHierarchy_ && !batchPending_) {
    c->awake_ = true;
    detail::Guarded(*c, "Awake", [&] { c->Awake(); });
    if (!c->dead_ && activeInHierarchy_ && c->enabled_ && !c->enableNotified_) Lifecycle::Enable(*c);
  }
  return c;
}

// Index 0 is the Transform. A dead component keeps its place until SafePoint and reads as null, so
// the other indexes do not shift in the meantime.
Component* GameObject::GetComponentAt(int index) const {
  if (index < 0 || index >= static_cast<int>(components_.size())) return nullptr;
  Component* c = components_[static_cast<std::size_t>(index)];
  return c->dead_ ? nullptr : c;
}

void GameObject::SetActive(bool value) {
  if (dead_ || destroying_ || activeSelf_ == value) return;
  // Reached when a callback of the running change asks for the opposite. If SetActive(false) leads
  // to an OnDisable that calls SetActive(true), the request is logged and dropped; a nested
  // SetActive(false) has already returned silently above.
  if (changingActive_) {
    Log::Error("SetActive({0}) on '{1}' ignored: the object is already being activated or deactivated", value,
               name_);
    return;
  }
  activeSelf_ = value;
  changingActive_ = true;
  Lifecycle::Refresh(*this);
  changingActive_ = false;
}

bool GameObject::persistent() const {
  // AttachRoot sets sceneHandle_ on roots, and reparenting does not update it on children, so the
  // scene has to be asked of the root.
  const GameObject& root = Lifecycle::RootOf(*this);
  auto& p = Core().persistentScene;
  return !root.isTemplate_ && p && root.sceneHandle_ == p->handle;
}

Scene GameObject::scene() const {
  const GameObject& root = Lifecycle::RootOf(*this);
  return Scene{root.isTemplate_ ? 0 : root.sceneHandle_};
}

bool GameObject::SendMessage(std::string_view method) {
  const bool any = Lifecycle::Deliver(*this, method, nullptr, "SendMessage");
  if (!any) Log::Error("SendMessage {0} has no receiver on '{1}'", method, name_);
  return any;
}

bool GameObject::SendMessage(std::string_view method, std::string_view argument) {
  const bool any = Lifecycle::Deliver(*this, method, &argument, "SendMessage");
  if (!any) Log::Error("SendMessage {0} has no receiver on '{1}'", method, name_);
  return any;
}

// The subtree is collected before the first call, so handlers that move or add objects do not
// change who is visited; those that die meanwhile are skipped. Inactive objects are included.
bool GameObject::BroadcastMessage(std::string_view method) {
  std::vector<GameObject*> all;
  detail::PushSubtree(*this, all);
  bool any = false;
  for (GameObject* go : all) {
    if (go->dead_) continue;
    if (Lifecycle::Deliver(*go, method, nullptr, "BroadcastMessage")) any = true;
  }
  if (!any) Log::Error("BroadcastMessage {0} has no receiver under '{1}'", method, name_);
  return any;
}

// ---- [Component] ----------------------------------------------------------------------------

void Component::SetEnabled(bool value) {
  if (isTransform_ || enabled_ == value) return;
  enabled_ = value;
  if (dead_ || destroyDone_) return;
  if (value) {
    // If any of these fails, just the flag is stored, and Activate delivers OnEnable once the
    // object is ready. Likewise, switching off a component that has not heard OnEnable gives no
    // OnDisable.
    if (awake_ && gameObject_->activeInHierarchy_ && !gameObject_->batchPending_ && !enableNotified_)
      Lifecycle::Enable(*this);
  } else if (enableNotified_) {
    Lifecycle::Disable(*this);
  }
}

bool Component::SendMessage(std::string_view method) const { return gameObject_->SendMessage(method); }
bool Component::SendMessage(std::string_view method, std::string_view argument) const {
  return gameObject_->SendMessage(method, argument);
}

const MethodEntry* ComponentType::FindMethod(std::string_view methodName) const {
  for (const MethodEntry& m : methods)
    if (m.name == methodName) return &m;
  return nullptr;
}

void TypeBuilder::Add(MethodEntry e) {
  // A derived type's declaration replaces the inherited method of the same name.
  for (MethodEntry& m : type_.methods)
    if (m.name == e.name) {
      m = std::move(e);
      return;
    }
  type_.methods.push_back(std::move(e));
}

TypeBuilder& TypeBuilder::ExecutionOrder(int order) {
  // Both values are set: executionOrder is the one sorting uses, while declaredOrder is what
  // RestoreExecutionOrders goes back to.
  type_.declaredOrder = order;
  type_.executionOrder = order;
  return *this;
}

namespace detail {

// ---- [Dispatch] -----------------------------------------------------------------------------

namespace {

// Lower orders run first and creation order breaks ties: (-5, seq 40) comes before (0, seq 12),
// which comes before (0, seq 15). Sequence numbers are not shared, so the unstable std::sort still
// gives one fixed result.
bool KeyLess(const DispatchEntry& a, const DispatchEntry& b) {
  return a.order != b.order ? a.order < b.order : a.seq < b.seq;
}

// Reads the type of listed components, dead ones included, so entries must be dropped from the
// lists before their components are deleted.
void Merge(DispatchList& l) {
  bool sort = false;
  if (l.resort) {
    l.resort = false;
    for (DispatchEntry& e : l.entries) e.order = e.component->type().executionOrder;
    for (DispatchEntry& e : l.pending) e.order = e.component->type().executionOrder;
    sort = true;
  }
  if (!l.pending.empty()) {
    std::sort(l.pending.begin(), l.pending.end(), KeyLess);
    // Appending is enough when the new entries sort after the old ones. With entries ending at (0,
    // seq 20), a pending front of (0, seq 21) is simply appended, while (-10, seq 22) forces a
    // full sort.
    if (!l.entries.empty() && !KeyLess(l.entries.back(), l.pending.front())) sort = true;
    l.entries.insert(l.entries.end(), l.pending.begin(), l.pending.end());
    l.pending.clear();
  }
  if (sort) std::sort(l.entries.begin(), l.entries.end(), KeyLess);
}

}  // namespace

struct DispatchAccess {
  static void Run(DispatchList& l) {
    Merge(l);
    // Additions during the pass go to `pending`, so the array is stable while it is walked.
    const std::size_t n = l.entries.size();
    // A raw pointer into the vector is held for the whole pass, so until it ends nothing may merge
    // into this list or erase from it. DispatchCount and SafePoint do that, so they must not run
    // from an update callback.
    const DispatchEntry* entries = l.entries.data();
    for (std::size_t i = 0; i < n; ++i) {
      // Components sit wherever the heap put them: ask for one a few entries ahead (its flags
      // and the start of its fields) while this one runs.
      if (i + 6 < n) {
        const char* ahead = reinterpret_cast<const char*>(entries[i + 6].component);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + kCacheLine);
      }
      Component* c = entries[i].component;
      // Also skips components destroyed during the pass, because Free clears enableNotified_. One
      // that is enabled but still waiting for Start gets no update.
      if (!c->enableNotified_ || !c->started_) continue;
      try {
        (c->*l.call)();
      } catch (const std::exception& e) {
        ReportFailure(*c, l.callName, e.what());
      } catch (...) {
        ReportFailure(*c, l.callName, nullptr);
      }
    }
  }

  static void FlushStarts() {
    CoreState& s = Core();
    // Start handlers may create or enable components, which queue up again; those are started in
    // this same flush, in a further round with its own sort.
    while (!s.pendingStarts.empty()) {
      s.startWork.clear();
      // New arrivals go to pendingStarts while startWork is walked. Swapping lets both vectors
      // keep their capacity from one flush to the next.
      std::swap(s.startWork, s.pendingStarts);
      std::sort(s.startWork.begin(), s.startWork.end(), [](const Component* a, const Component* b) {
        int oa = a->type_->executionOrder, ob = b->type_->executionOrder;
        return oa != ob ? oa < ob : a->seq_ < b->seq_;
      });
      for (std::size_t i = 0; i < s.startWork.size(); ++i) {
        Component& c = *s.startWork[i];
        // Cleared before the test below, so a component skipped because it is disabled can be
        // queued again by its next Enable.
        c.startQueued_ = false;
        if (c.dead_ || c.started_ || !c.enableNotified_) continue;
        c.started_ = true;
        Guarded(c, "Start", [&] { c.Start(); });
      }
    }
    s.startWork.clear();
  }

  static bool IsDead(const Component* c) { return c->dead_; }
};

void FlushStarts() { DispatchAccess::FlushStarts(); }

void Dispatch(Phase phase) { DispatchAccess::Run(Core().lists[static_cast<int>(phase)]); }

// Merges first so that components added since the last pass are counted. Disabled ones count too;
// dead ones still awaiting SafePoint do not.
int DispatchCount(Phase phase) {
  DispatchList& l = Core().lists[static_cast<int>(phase)];
  Merge(l);
  int live = 0;
  for (const DispatchEntry& e : l.entries)
    if (!DispatchAccess::IsDead(e.component)) ++live;
  return live;
}

// ---- [Destroy] ------------------------------------------------------------------------------

struct DestroyAccess {
  // destroyDone_ is set first, so destroying the component again from its own callbacks returns at
  // once. The order is OnDisable, then routines and delayed calls, then OnDestroy, which is left
  // out if Awake never ran.
  static void DestroyComponent(Component& c) {
    if (c.dead_ || c.destroyDone_) return;
    c.destroyDone_ = true;
    if (c.enableNotified_) Lifecycle::Disable(c);
    if ((c.routineCount_ || c.invokeCount_) && g_routineHooks.ownerDestroyed) g_routineHooks.ownerDestroyed(c);
    if (c.awake_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    Free(c);
  }

  // From here handles to the component read absent, but the memory stays, so loops further up the
  // call stack can still test dead_.
  static void Free(Component& c) {
    c.dead_ = true;
    c.enableNotified_ = false;
    ReleaseSlot(c.instanceSlot());
    Core().deadComponents.push_back(&c);
  }

  static void DestroyObject(GameObject& root) {
    if (root.dead_ || root.destroying_) return;
    CoreState& s = Core();
    std::size_t base = s.scratch.size();
    // Callbacks may add children to the dying subtree; they are caught by the next round.
    for (;;) {
      PushSubtree(root, s.scratch);
      std::size_t end = s.scratch.size();
      // The whole subtree is marked before any callback runs. During the callbacks, AddComponent,
      // SetActive, SetParent and a nested destroy on any of these objects are then refused or do
      // nothing.
      for (std::size_t i = base; i < end; ++i) {
        s.scratch[i]->destroying_ = true;
        s.scratch[i]->activeInHierarchy_ = false;
      }
      // Disabling, stopping routines and OnDestroy are separate passes over the subtree, so within
      // a round every enabled component has had OnDisable before the first OnDestroy.
      for (std::size_t i = base; i < end; ++i) {
        GameObject& go = *s.scratch[i];
        for (std::size_t j = 1; j < go.components_.size(); ++j)
          if (go.components_[j]->enableNotified_) Lifecycle::Disable(*go.components_[j]);
      }
      for (std::size_t i = base; i < end; ++i) {
        GameObject& go = *s.scratch[i];
        for (std::size_t j = 1; j < go.components_.size(); ++j) {
          Component& c = *go.components_[j];
          if ((c.routineCount_ || c.invokeCount_) && g_routineHooks.ownerDestroyed) g_routineHooks.ownerDestroyed(c);
        }
      }
      // Rounds repeat until one finds no component left to notify. If an OnDestroy adds a child
      // carrying one component, round two handles it, round three finds nothing and the loop ends.
      // destroyDone_ keeps earlier components from being called twice.
      bool any = false;
      for (std::size_t i = base; i < end; ++i) {
        GameObject& go = *s.scratch[i];
        for (std::size_t j = 1; j < go.components_.size(); ++j) {
          Component& c = *go.components_[j];
          if (c.dead_ || c.destroyDone_) continue;
          c.destroyDone_ = true;
          any = true;
          if (c.awake_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
        }
      }
      s.scratch.resize(base);
      if (!any) break;
    }
    Transform* oldParent = root.transform_->parent_;
    Lifecycle::DetachFromParent(root);
    // Collected afresh, because callbacks may have added objects after the last walk, including
    // ones without components. The loop below covers index 0 as well, so the Transforms are freed
    // here too.
    PushSubtree(root, s.scratch);
    for (std::size_t i = base; i < s.scratch.size(); ++i) {
      GameObject& go = *s.scratch[i];
      for (Component* c : go.components_)
        if (!c->dead_) Free(*c);
      go.dead_ = true;
      ReleaseSlot(go.instanceSlot());
      s.deadObjects.push_back(&go);
    }
    s.scratch.resize(base);
    if (oldParent && !oldParent->gameObject().destroying_) Lifecycle::NotifyChildrenChanged(oldParent);
  }
};

void DestroyNow(Object& target) {
  if (auto* go = dynamic_cast<GameObject*>(&target)) DestroyAccess::DestroyObject(*go);
  else if (auto* c = dynamic_cast<Component*>(&target)) DestroyAccess::DestroyComponent(*c);
}

// Must run when no dispatch pass or Start flush is on the stack, since it edits their lists and
// deletes what they point to. An open batch postpones it, because batchCreated may still hold
// pointers to dead objects.
void SafePoint() {
  CoreState& s = Core();
  if (s.batchDepth > 0 || (s.deadComponents.empty() && s.deadObjects.empty())) return;
  for (DispatchList& l : s.lists) {
    auto dead = [](const DispatchEntry& e) { return DispatchAccess::IsDead(e.component); };
    l.entries.erase(std::remove_if(l.entries.begin(), l.entries.end(), dead), l.entries.end());
    l.pending.erase(std::remove_if(l.pending.begin(), l.pending.end(), dead), l.pending.end());
  }
  s.pendingStarts.erase(std::remove_if(s.pendingStarts.begin(), s.pendingStarts.end(), DispatchAccess::IsDead),
                        s.pendingStarts.end());
  s.startWork.clear();
  // Unlinking goes through each component's object, so it is finished for all of them before the
  // first delete. The list purges above read dead_ and must come earlier for the same reason.
  for (Component* c : s.deadComponents) Lifecycle::RemoveDeadComponent(*c);
  for (Component* c : s.deadComponents) delete c;
  for (GameObject* go : s.deadObjects) delete go;
  s.deadComponents.clear();
  s.deadObjects.clear();
}

}  // namespace detail

void Destroy(Object* target, float delay) {
  if (!target || !target->IsAlive()) return;
  if (auto* t = dynamic_cast<Transform*>(target)) {
    Log::Error("Destroying the Transform of '{0}' is not allowed; destroy the object instead", t->name());
    return;
  }
  // A negative or NaN delay means now; an infinite one never comes due.
  double d = delay > 0 ? static_cast<double>(delay) : 0.0;
  if (std::isnan(delay)) d = 0;
  // Stores slot and generation, not the pointer, so a target destroyed earlier by other means just
  // fails to resolve. Called at time 10 with a delay of 2.5, the request is due at 12.5 and is met
  // by the first DestroyPoint at or after that time. With no delay it is due at the next one.
  Core().destroyQueue.push_back({target->instanceSlot(), target->instanceGeneration(), detail::Now() + d});
}

// Runs OnDisable and OnDestroy before returning. The memory itself still waits for SafePoint.
void DestroyImmediate(Object* target) {
  if (!target || !target->IsAlive()) return;
  if (auto* t = dynamic_cast<Transform*>(target)) {
    Log::Error("Destroying the Transform of '{0}' is not allowed; destroy the object instead", t->name());
    return;
  }
  detail::DestroyNow(*target);
}

namespace detail {

void DestroyPoint() {
  CoreState& s = Core();
  const double now = Now();
  bool any = false;
  // Destroys requested by OnDestroy handlers are appended and handled in this same pass.
  for (std::size_t i = 0; i < s.destroyQueue.size(); ++i) {
    // A copy, because DestroyNow may append to the queue and move its storage.
    DestroyRequest r = s.destroyQueue[i];
    if (r.slot == 0 || !TimeReached(now, r.due)) continue;
    // Slot 0 marks the request as done; erasing here would shift the indexes under the loop. When
    // a target was queued twice, the second request no longer resolves and is just cleared.
    s.destroyQueue[i].slot = 0;
    any = true;
    if (Object* o = Resolve(r.slot, r.generation)) DestroyNow(*o);
  }
  if (any)
    s.destroyQueue.erase(std::remove_if(s.destroyQueue.begin(), s.destroyQueue.end(),
                                        [](const DestroyRequest& r) { return r.slot == 0; }),
                         s.destroyQueue.end());
  SafePoint();
}

}  // namespace detail
}  // namespace engine

// ---- [Transform hierarchy] ------------------------------------------------------------------

namespace engine {

using detail::Core;
using detail::Lifecycle;

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  GameObject& go = *gameObject_;
  if (go.dead_ || go.destroying_) return;
  // IsChildOf also counts the transform itself, so this rejects both a cycle and an attempt to
  // parent an object to itself.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("'{0}' cannot become a child of its own descendant '{1}'", go.name_, parent->gameObject_->name_);
    return;
  }
  if (parent && parent->gameObject_->isTemplate_ != go.isTemplate_) {
    Log::Error("'{0}' cannot move between a template and a scene", go.name_);
    return;
  }
  Vector3 worldPos, worldScale;
  Quaternion worldRot;
  if (worldPositionStays) {
    worldPos = position();
    worldRot = rotation();
    worldScale = lossyScale();
  }
  // Must be read before detaching: scene() walks up to the root, and afterwards this object would
  // be its own root, with a handle that may be out of date. An object that loses its parent thus
  // stays in the scene it was in.
  const int sceneHandle = go.scene().handle;
  Transform* oldParent = parent_;
  Lifecycle::DetachFromParent(go);
  if (parent) {
    parent->children_.push_back(this);
    parent_ = parent;
  } else {
    Lifecycle::AttachRoot(go, detail::FindScene(sceneHandle));
  }
  if (worldPositionStays) {
    SetRotation(worldRot);
    SetPosition(worldPos);
    if (parent) {
      Vector3 ps = parent->lossyScale();
      // World scale is divided by the parent's, axis by axis: world 6 under a parent scale of 2
      // gives local 3. On an axis where the parent's scale is 0, the world value is kept, which
      // avoids a division by zero.
      auto div = [](float a, float b) { return b != 0 ? a / b : a; };
      localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localScale_ = worldScale;
    }
  }
  Lifecycle::NotifyParentChanged(go);
  Lifecycle::NotifyChildrenChanged(oldParent);
  Lifecycle::NotifyChildrenChanged(parent);
  // The new parent may differ in active state, so the flags are refreshed last; the parent-changed
  // handlers above still see the old state. One of them may also have destroyed the object, hence
  // the test.
  if (!go.dead_) Lifecycle::Refresh(go);
}

Transform& Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform&>(*t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) {
    Log::Error("GetChild({0}) on '{1}' is out of range: it has {2} children", index, name(),
               static_cast<int>(children_.size()));
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
      if (parent_->children_[i] == this) return static_cast<int>(i);
    return 0;
  }
  if (auto* roots = Lifecycle::RootList(*gameObject_))
    for (std::size_t i = 0; i < roots->size(); ++i)
      if ((*roots)[i] == gameObject_) return static_cast<int>(i);
  // Also the answer for a root whose scene is not found, so 0 does not prove that the object is
  // listed first.
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto move = [&](auto& list, auto* item) {
    if (list.empty()) return;
    int last = static_cast<int>(list.size()) - 1;
    int to = index < 0 ? 0 : (index > last ? last : index);
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    int from = static_cast<int>(it - list.begin());
    // Rotating moves one item and keeps the order of the rest. In A B C D, moving A to 2 rotates
    // the first three places and gives B C A D; moving D to 1 gives A D B C.
    if (from < to) std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    else if (from > to) std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
  };
  if (parent_) {
    move(parent_->children_, this);
    Lifecycle::NotifyChildrenChanged(parent_);
  } else if (auto* roots = Lifecycle::RootList(*gameObject_)) {
    move(*roots, gameObject_);
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Works from the back, so children that become roots are appended in reverse: A B C end up as C B
// A. A child that is being destroyed refuses to move, and the ones before it then stay attached as
// well.
void Transform::DetachChildren() {
  while (!children_.empty()) {
    Transform* child = children_.back();
    child->SetParent(nullptr, true);
    if (!children_.empty() && children_.back() == child) break;  // refused; don't spin
  }
}

// Takes one name per level: "Arm/Hand" looks for Arm among the children, then Hand below it. The
// first match at a level is final, so if two children are called Arm and only the second has a
// Hand, the result is null. Inactive objects are found; an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const Transform* c : cur->children_)
      if (c->gameObject_->name_ == part && !c->gameObject_->dead_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// Searches depth first, so a match deep under the first child wins over a later direct child.
// Without includeInactive, an inactive object is skipped together with everything below it.
Transform* Transform::FindChild(std::string_view name, bool includeInactive) const {
  for (Transform* c : children_) {
    const GameObject& go = *c->gameObject_;
    if (go.dead_ || (!includeInactive && !go.activeInHierarchy_)) continue;
    if (go.name_ == name) return c;
    if (Transform* deeper = c->FindChild(name, includeInactive)) return deeper;
  }
  return nullptr;
}

// ---- [Instantiate] --------------------------------------------------------------------------

namespace detail {

// Maps a source slot to the identity of its copy. The source generation is kept so that a stale
// handle, whose slot was since reused by an object in the subtree, is not redirected.
struct HandleRemap {
  struct Target {
    uint32_t sourceGeneration;
    uint32_t slot;
    uint32_t generation;
  };
  std::unordered_map<uint32_t, Target> bySlot;
};

// With source {12, 3} copied to {40, 1}, a handle {12, 3} becomes {40, 1}, while {12, 2} and
// handles to objects outside the subtree stay as they are.
void RemapHandle(uint32_t& slot, uint32_t& generation) {
  auto it = g_cloneRemap->bySlot.find(slot);
  if (it == g_cloneRemap->bySlot.end() || it->second.sourceGeneration != generation) return;
  slot = it->second.slot;
  generation = it->second.generation;
}

namespace {
// Clears the map on every exit from the scope. It resets to null, not to the previous map, so one
// scope must not be opened inside another.
struct RemapScope {
  explicit RemapScope(const HandleRemap* r) { g_cloneRemap = r; }
  ~RemapScope() { g_cloneRemap = nullptr; }
};
}  // namespace

GameObject* Lifecycle::CloneTree(const GameObject& original, Transform* parent, bool worldPositionStays,
                                 const Vector3* position, const Quaternion* rotation, const Object* want,
                                 Object** wantCopy) {
  if (!original.IsAlive() || original.destroying_) {
    Log::Error("Instantiate refused: the original object was destroyed");
    return nullptr;
  }
  if (parent && (parent->dead_ || parent->gameObject_->destroying_)) parent = nullptr;
  CoreState& s = Core();
  std::vector<GameObject*> source;
  // Listed before any copy exists, so cloning an object under itself does not copy the copy.
  // Parents come before their children, which the loops below count on when they look up a
  // parent's copy or its active flag.
  PushSubtree(const_cast<GameObject&>(original), source);
  std::unordered_map<const GameObject*, std::size_t> indexOf;
  for (std::size_t k = 0; k < source.size(); ++k) indexOf[source[k]] = k;

  HandleRemap remap;
  auto map = [&](const Object& from, const Object& to) {
    remap.bySlot[from.instanceSlot()] = {from.instanceGeneration(), to.instanceSlot(), to.instanceGeneration()};
  };
  const bool intoTemplate = parent && parent->gameObject_->isTemplate_;

  // Holds back Awake and OnEnable until the tree is complete, its handles point at the copies and
  // it has been placed.
  BeginBatch();
  std::vector<GameObject*> copies(source.size());
  for (std::size_t k = 0; k < source.size(); ++k) {
    const GameObject& so = *source[k];
    GameObject* co = NewObject(k == 0 ? so.name_ + "(Clone)" : so.name_);
    co->tag_ = so.tag_;
    co->layer_ = so.layer_;
    co->isStatic_ = so.isStatic_;
    co->activeSelf_ = so.activeSelf_;
    co->isTemplate_ = intoTemplate;
    const Transform& st = *so.transform_;
    Transform& ct = *co->transform_;
    ct.localPosition_ = st.localPosition_;
    ct.localRotation_ = st.localRotation_;
    ct.localScale_ = st.localScale_;
    if (k > 0) {
      Transform* p = copies[indexOf[st.parent_->gameObject_]]->transform_;
      p->children_.push_back(&ct);
      ct.parent_ = p;
    }
    copies[k] = co;
    map(so, *co);
    map(st, ct);
  }

  struct Reserved {
    const Component* source;
    GameObject* owner;
    uint32_t slot;
  };
  std::vector<Reserved> reserved;
  for (std::size_t k = 0; k < source.size(); ++k) {
    for (std::size_t j = 1; j < source[k]->components_.size(); ++j) {
      const Component* sc = source[k]->components_[j];
      if (sc->dead_) continue;
      // Slots for all component copies are reserved before the first one is cloned. Components may
      // refer to each other in either direction, so each copy's identity has to be known while the
      // others are being copied.
      uint32_t slot = AllocSlot(nullptr);
      remap.bySlot[sc->instanceSlot()] = {sc->instanceGeneration(), slot, g_slots[slot].generation};
      reserved.push_back({sc, copies[k], slot});
    }
  }
  {
    // While this lives, each Handle copied by a type's clone function is redirected to the new
    // tree. It ends before callbacks run, so handles copied in an Awake are left alone.
    RemapScope scope(&remap);
    for (const Reserved& r : reserved) {
      Component* copy = nullptr;
      if (r.source->type_->clone) {
        try {
          copy = r.source->type_->clone(*r.source);
        } catch (const std::exception& e) {
          Log::Error("Copying {0} of '{1}' failed: {2}", r.source->type_->name, r.source->gameObject_->name_, e.what());
        }
      } else {
        Log::Error("{0} cannot be copied (no copy constructor); the copy of '{1}' leaves it out",
                   r.source->type_->name, r.source->gameObject_->name_);
      }
      if (!copy) {
        // Handles in other copies may already point at this slot. Releasing it makes them read
        // absent, as the component they meant does not exist in the copy.
        ReleaseSlot(r.slot);
        continue;
      }
      copy->gameObject_ = r.owner;
      copy->type_ = r.source->type_;
      BindSlot(r.slot, *copy);
      copy->seq_ = s.nextSeq++;
      r.owner->components_.push_back(copy);
      if (copy->type_->hasContacts) ++r.owner->contactReceivers_;
      RegisterDispatch(*copy);
      if (want == r.source && wantCopy) *wantCopy = copy;
    }
  }

  GameObject* root = copies[0];
  Transform& rt = *root->transform_;
  const Transform& ot = *original.transform_;
  if (parent) {
    parent->children_.push_back(&rt);
    rt.parent_ = parent;
    // An explicit position or rotation takes precedence over worldPositionStays. With neither, the
    // copied local values stand and the copy sits relative to its new parent as the original did
    // to its own.
    if (position || rotation) {
      if (rotation) rt.SetRotation(*rotation);
      if (position) rt.SetPosition(*position);
    } else if (worldPositionStays) {
      rt.SetRotation(ot.rotation());
      rt.SetPosition(ot.position());
    }
  } else {
    root->isTemplate_ = false;
    AttachRoot(*root, nullptr);
    // Without a parent, local and world values coincide, so the original's world position and
    // rotation are used even when worldPositionStays is false. The scale remains the original's
    // local one.
    rt.localPosition_ = position ? *position : ot.position();
    rt.localRotation_ = rotation ? *rotation : ot.rotation();
  }
  if (want == &original && wantCopy) *wantCopy = root;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    GameObject& co = *copies[k];
    co.activeInHierarchy_ = co.activeSelf_ && ParentActive(co);
  }
  // The parent hears of its new child before the copies get Awake, which EndBatch delivers. Inside
  // an outer batch they wait longer still, until that one ends.
  if (parent) NotifyChildrenChanged(parent);
  EndBatch();
  return root;
}

GameObject* CloneTree(const GameObject& original, Transform* parent, bool worldPositionStays, const Vector3* position,
                      const Quaternion* rotation, const Object* want, Object** wantCopy) {
  return Lifecycle::CloneTree(original, parent, worldPositionStays, position, rotation, want, wantCopy);
}

}  // namespace detail

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  return detail::CloneTree(original, parent, worldPositionStays, nullptr, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original) {
    Log::Error("Instantiate refused: the original is null");
    return nullptr;
  }
  return Instantiate(*original, parent, worldPositionStays);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  return detail::CloneTree(original, parent, false, &position, &rotation, nullptr, nullptr);
}

}  // namespace engine
