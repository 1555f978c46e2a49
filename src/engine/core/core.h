#pragma once
// The scene/component model: objects, components, transforms, tags, layers, handles, templates,
// scenes and the per-type method table.
//
//   #include "engine/core/core.h"
//   #include "engine/loop/loop.h"
//
//   class Spinner : public engine::Component {
//    public:
//     float speed = 90;                          // degrees per second
//     engine::Handle<engine::Transform> pivot;   // handles into the same template are remapped on copy
//
//     // Optional, read once per type: methods callable by name, a default execution order.
//     static void Declare(engine::TypeBuilder& t) { t.Method("Stop", &Spinner::Stop); }
//     void Stop() { speed = 0; }
//
//     void Awake() override { /* runs inside AddComponent/Instantiate, also when disabled */ }
//     void Update() override { /* engine::Time::deltaTime() ... */ }
//   };
//
//   engine::GameObject* go = engine::GameObject::Create("Wheel");
//   engine::Handle<Spinner> spin = go->AddComponent<Spinner>();  // Awake + OnEnable ran already
//   engine::Engine::RunFrames(60);                               // Start, then 60 Updates
//   engine::Destroy(go);                                          // deferred to the next destroy point
//
// Tests start each case with engine::Engine::Reset() (loop.h), which clears every object, scene,
// clock and hook; the fixture testsupport::EngineTest (tests/support/engine_fixture.h) does it
// around every test, and testsupport::LogCapture collects log lines to assert on. Reads are lowerCamel methods (activeSelf(), enabled(), name()); writes are Set*
// (SetActive, SetEnabled, SetName), because a write can run lifecycle calls.
//
// Index: [Types] [Component] [GameObject] [Transform] [Tags and layers] [Scenes] [Create, find, destroy]
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/containers.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/result.h"
#include "engine/math/math.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class Collider;     // physics.h
struct Collision;   // physics.h
class Routine;
struct RoutineHandle;
struct Scene;

namespace detail {
struct CoreAccess;
struct Lifecycle;
struct DispatchAccess;
struct DestroyAccess;
struct SceneAccess;
}  // namespace detail

#define QR_CORE_FRIENDS                \
  friend struct detail::CoreAccess;    \
  friend struct detail::Lifecycle;     \
  friend struct detail::DispatchAccess; \
  friend struct detail::DestroyAccess; \
  friend struct detail::SceneAccess;

// ---- [Types] --------------------------------------------------------------------------------

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
  std::string_view p = __PRETTY_FUNCTION__;
  auto start = p.find("T = ");
  if (start == std::string_view::npos) return p;
  start += 4;
  auto end = p.find_first_of(";]", start);
  return p.substr(start, end - start);
}
// "game::Enemy" -> "Enemy"; template arguments are kept whole.
constexpr std::string_view ShortTypeName(std::string_view full) {
  int depth = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
  }
  return full.substr(cut);
}
}  // namespace detail

template <class T>
constexpr std::string_view TypeName() {
  return detail::ShortTypeName(detail::RawTypeName<T>());
}

// A method callable by name (SendMessage, Invoke, animation events, bridge messages).
struct MethodEntry {
  std::string name;
  std::function<void(Component&)> call;                      // no argument
  std::function<void(Component&, std::string_view)> callArg;  // one text argument
};

// One record per component type, made on first use and kept for the program's life.
struct ComponentType {
  std::string name;          // unqualified class name, for logs
  const std::type_info* info = nullptr;
  int declaredOrder = 0;     // the order the type declared; an engine reset returns to it
  int executionOrder = 0;    // lower runs first; ties by creation order
  bool hasUpdate = true;     // false only when the type provably keeps the base (empty) call
  bool hasFixedUpdate = true;
  bool hasLateUpdate = true;
  bool hasContacts = true;   // false only when the type keeps all six base contact calls
  Component* (*clone)(const Component&) = nullptr;  // copy of the configured fields
  std::vector<MethodEntry> methods;

  const MethodEntry* FindMethod(std::string_view methodName) const;
};

// Handed to a component type's optional `static void Declare(TypeBuilder&)`. A derived type that
// declares its own should call its base's Declare first to keep the inherited methods.
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class C>
  TypeBuilder& Method(std::string name, void (C::*method)()) {
    MethodEntry e;
    e.name = std::move(name);
    e.call = [method](Component& c) { (static_cast<C&>(c).*method)(); };
    Add(std::move(e));
    return *this;
  }
  template <class C, class A>
    requires std::is_convertible_v<std::string_view, A>
  TypeBuilder& Method(std::string name, void (C::*method)(A)) {
    MethodEntry e;
    e.name = std::move(name);
    e.callArg = [method](Component& c, std::string_view arg) { (static_cast<C&>(c).*method)(A(arg)); };
    Add(std::move(e));
    return *this;
  }
  TypeBuilder& ExecutionOrder(int order);

 private:
  void Add(MethodEntry e);
  ComponentType& type_;
};

namespace detail {
ComponentType& RegisterType(std::unique_ptr<ComponentType> type);
void ExecutionOrderChanged();

template <class T>
std::unique_ptr<ComponentType> MakeType();
}  // namespace detail

template <class T>
ComponentType& TypeOf() {
  static ComponentType& type = detail::RegisterType(detail::MakeType<T>());
  return type;
}

template <class T>
int GetExecutionOrder() {
  return TypeOf<T>().executionOrder;
}
// Lower runs first. Takes effect from the next dispatch; an engine reset returns to the declared order.
template <class T>
void SetExecutionOrder(int order) {
  TypeOf<T>().executionOrder = order;
  detail::ExecutionOrderChanged();
}

// Exact type comparison for any polymorphic value (components and data records alike).
template <class T, class U>
bool IsExactly(const U& value) {
  return typeid(value) == typeid(T);
}

// ---- [Component] ----------------------------------------------------------------------------

class Component : public Object {
 public:
  // Lifecycle. Awake runs once, at the first activation in the hierarchy (also when disabled);
  // OnEnable/OnDisable on every enable change while active; Start once before the first step,
  // frame or late call. Declare overrides public or protected so the engine can see that a type
  // has no Update and skip it in dispatch.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}
  // Contacts of a simulated physics step, delivered after it (engine/physics/physics.h) to the
  // collider's object and, for a child collider, to its body's object. Disabled components get
  // them too; inactive objects do not. The Collision view lives only for the call.
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
  virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  const ComponentType& type() const { return *type_; }
  template <class T>
  bool IsExactly() const {
    return type_ == &TypeOf<T>();
  }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Calls the named method on every component of this object (see GameObject::SendMessage).
  bool SendMessage(std::string_view method) const;
  bool SendMessage(std::string_view method, std::string_view argument) const;

  // Routines and delayed calls; defined in the routines module (include engine/routines/routines.h).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle routine);
  void StopAllRoutines();
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;

  // Set by the engine; true between OnEnable and OnDisable.
  bool enableNotified() const { return enableNotified_; }
  bool awakeCalled() const { return awake_; }
  bool startCalled() const { return started_; }

 protected:
  Component() = default;
  // Copies of a component (Instantiate) take its configured `enabled`, never its engine state.
  Component(const Component& other) : Object(), enabled_(other.enabled_) {}
  Component& operator=(const Component& other) {
    if (this != &other) enabled_ = other.enabled_;
    return *this;
  }

 private:
  QR_CORE_FRIENDS
  friend class GameObject;
  friend class Transform;

  GameObject* gameObject_ = nullptr;
  const ComponentType* type_ = nullptr;
  uint64_t seq_ = 0;             // creation order, the tie-break of execution order
  bool enabled_ = true;
  bool awake_ = false;
  bool enableNotified_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyDone_ = false;     // OnDestroy was delivered (or skipped, if never awake)
  bool dead_ = false;            // destroyed; memory kept until the next safe point
  bool isTransform_ = false;
  uint32_t routineCount_ = 0;    // live routines and delayed calls (lets deactivation skip the scan)
  uint32_t invokeCount_ = 0;
};

namespace detail {
template <class T>
std::unique_ptr<ComponentType> MakeType() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto type = std::make_unique<ComponentType>();
  type->name = std::string(TypeName<T>());
  type->info = &typeid(T);
  // A type whose Update is still the base's has no Update; an inaccessible (private) override
  // cannot be inspected and counts as present.
  using Plain = void (Component::*)();
  if constexpr (requires { &T::Update; }) type->hasUpdate = !std::is_same_v<decltype(&T::Update), Plain>;
  if constexpr (requires { &T::FixedUpdate; })
    type->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), Plain>;
  if constexpr (requires { &T::LateUpdate; })
    type->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), Plain>;
  using OnCollision = void (Component::*)(const Collision&);
  using OnTrigger = void (Component::*)(Collider&);
  if constexpr (requires {
                  &T::OnCollisionEnter;
                  &T::OnCollisionStay;
                  &T::OnCollisionExit;
                  &T::OnTriggerEnter;
                  &T::OnTriggerStay;
                  &T::OnTriggerExit;
                })
    type->hasContacts = !std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision> ||
                        !std::is_same_v<decltype(&T::OnCollisionStay), OnCollision> ||
                        !std::is_same_v<decltype(&T::OnCollisionExit), OnCollision> ||
                        !std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger> ||
                        !std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger> ||
                        !std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>;
  if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T> && !std::is_same_v<T, Transform>)
    type->clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
  if constexpr (requires(TypeBuilder& b) { T::Declare(b); }) {
    TypeBuilder builder(*type);
    T::Declare(builder);
  }
  type->executionOrder = type->declaredOrder;
  return type;
}
}  // namespace detail

// ---- [Tags and layers] ----------------------------------------------------------------------

// The tag table. "Untagged" and the engine's built-ins are always there; content adds the rest.
class Tags {
 public:
  static void Add(std::string_view tag);
  static bool Exists(std::string_view tag);
  static const std::vector<std::string>& All();
};

// Layers 0-31, named by content (Default, TransparentFX, Ignore Raycast, Water and UI are built in).
class LayerMask {
 public:
  int value = 0;

  LayerMask() = default;
  LayerMask(int mask) : value(mask) {}
  operator int() const { return value; }

  static int NameToLayer(std::string_view layerName);  // -1 when no layer has that name
  static std::string_view LayerToName(int layer);      // "" for an unnamed or out-of-range layer
  static bool SetLayerName(int layer, std::string_view layerName);
  // Bits of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  template <class... S>
  static int GetMask(const S&... layerNames) {
    return GetMask({std::string_view(layerNames)...});
  }
};

// ---- [Scenes] -------------------------------------------------------------------------------

enum class LoadSceneMode : uint8_t { Single = 0, Additive = 1 };

// A value naming a loaded (or once loaded) scene.
struct Scene {
  int handle = 0;

  bool IsValid() const;
  bool isLoaded() const;
  std::string name() const;
  int buildIndex() const;  // registration order, -1 for the start-up and persistent scenes
  int rootCount() const;
  std::vector<GameObject*> GetRootGameObjects() const;
  friend bool operator==(Scene a, Scene b) { return a.handle == b.handle; }
};

// Returned by LoadSceneAsync. progress reads 0.9 from the frame after the request and holds there
// while allowSceneActivation is false; the scene activates at the end of the first allowed frame;
// isDone turns true (progress 1) on the frame after.
class AsyncOperation {
 public:
  bool allowSceneActivation = true;
  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  // Called once, on the frame isDone turns true.
  void OnCompleted(std::function<void(AsyncOperation&)> callback);

 private:
  QR_CORE_FRIENDS
  float progress_ = 0;
  bool isDone_ = false;
  bool activated_ = false;
  int64_t requestFrame_ = 0;
  int64_t activatedFrame_ = 0;
  std::string sceneName_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;

  // Registers (or replaces) a scene. The builder creates the scene's objects; their Awake and
  // OnEnable run after the whole builder returned, in creation order.
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);

  // Takes effect at the end of the frame. Single destroys every object that was not marked to
  // survive scene loads; Additive keeps the loaded scenes.
  static Status LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);

  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);
  static Scene GetSceneByName(std::string_view name);
  static int sceneCount();  // loaded scenes, without the persistent one
  static Scene GetSceneAt(int index);
  static void MoveGameObjectToScene(GameObject* root, Scene scene);

  // Raised after a loaded scene's objects ran Awake/OnEnable, before any of their Start calls.
  static inline Event<Scene, LoadSceneMode> sceneLoaded;
  static inline Event<Scene> sceneUnloaded;
  static inline Event<Scene, Scene> activeSceneChanged;
};

// ---- [GameObject] ---------------------------------------------------------------------------

class GameObject final : public Object {
 public:
  // A new active root in the active scene (inside a scene builder: in the scene being built).
  static GameObject* Create(std::string name = "GameObject");
  // A new child of `parent` (nullptr: a root), in the parent's scene or template.
  static GameObject* Create(std::string name, Transform* parent);
  // The root of a template: a tree outside every scene that never becomes active in the
  // hierarchy. Children created under it belong to the template. Instantiate copies it.
  static GameObject* CreateTemplate(std::string name);

  // The first active object with this exact name ("a/b" walks a path from a root; "/a/b" too).
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const;
  bool SetTag(std::string_view tag);  // false (and logged) for a tag missing from the tag table
  bool CompareTag(std::string_view tag) const;
  int layer() const { return layer_; }
  bool SetLayer(int layer);           // false (and logged) outside 0..31
  bool isStatic() const { return isStatic_; }
  void SetStatic(bool value) { isStatic_ = value; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  bool isTemplate() const { return isTemplate_; }
  bool persistent() const;  // marked to survive scene loads
  Scene scene() const;
  Transform& transform() const { return *transform_; }

  template <class T, class... A>
  T* AddComponent(A&&... args);

  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  int componentCount() const { return static_cast<int>(components_.size()); }
  Component* GetComponentAt(int index) const;  // 0 is the Transform
  // Whether any component here may take contact calls (its type overrides one of them).
  bool hasContactReceivers() const { return contactReceivers_ > 0; }

  // Calls the named method on every component that declares it, disabled ones included.
  // Returns false (and logs) when no component has the method.
  bool SendMessage(std::string_view method);
  bool SendMessage(std::string_view method, std::string_view argument);
  // The same on this object and every descendant.
  bool BroadcastMessage(std::string_view method);

 private:
  QR_CORE_FRIENDS
  friend class Transform;
  friend class Component;
  GameObject() = default;
  Component* AddComponentInternal(Component* component, ComponentType& type);
  template <class T, class Visit>
  bool VisitSubtree(Visit&& visit, bool includeInactive) const;

  std::string name_;
  uint16_t tag_ = 0;
  uint8_t layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isStatic_ = false;
  bool isTemplate_ = false;
  bool changingActive_ = false;
  bool destroying_ = false;
  bool dead_ = false;
  bool batchPending_ = false;
  int contactReceivers_ = 0;   // components whose type has contact calls  // created inside Instantiate or a scene build: Awake waits for the batch
  int sceneHandle_ = 0;        // meaningful on roots; children take their root's
  uint64_t seq_ = 0;
  Transform* transform_ = nullptr;
  std::vector<Component*> components_;
};

// ---- [Transform] ----------------------------------------------------------------------------

enum class Space : uint8_t { World = 0, Self = 1 };

// Every object has exactly one, at component index 0. World values are computed through the
// parent chain on each read; setters write the local values that produce them.
class Transform final : public Component {
 public:
  // -- pose
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 value) { localPosition_ = value; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion value) { localRotation_ = value; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 value) { localScale_ = value; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
  void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
    localPosition_ = position;
    localRotation_ = rotation;
  }

  Vector3 position() const;
  void SetPosition(Vector3 value);
  Quaternion rotation() const;
  void SetRotation(Quaternion value);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  // The world scale as far as a scale can express it (exact without skew).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  // Absolute: SetForward(v) is LookRotation(v); SetUp(v) and SetRight(v) are the shortest turn
  // from +Y / +X to v, whatever the current rotation was.
  void SetForward(Vector3 value) { SetRotation(Quaternion::LookRotation(value)); }
  void SetUp(Vector3 value) { SetRotation(Quaternion::FromToRotation(Vector3::up, value)); }
  void SetRight(Vector3 value) { SetRotation(Quaternion::FromToRotation(Vector3::right, value)); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(float xDegrees, float yDegrees, float zDegrees, Space relativeTo = Space::Self) {
    Rotate(Vector3{xDegrees, yDegrees, zDegrees}, relativeTo);
  }
  void Rotate(Vector3 axis, float angleDegrees, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float angleDegrees);
  // Turns +Z towards the point; nothing happens when the point is where this transform is.
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up) { LookAt(target.position(), worldUp); }

  Vector3 TransformPoint(Vector3 point) const;           // local -> world, with scale
  Vector3 InverseTransformPoint(Vector3 point) const;
  Vector3 TransformDirection(Vector3 direction) const;   // rotation only
  Vector3 InverseTransformDirection(Vector3 direction) const;
  Vector3 TransformVector(Vector3 vector) const;         // rotation and scale
  Vector3 InverseTransformVector(Vector3 vector) const;

  // -- hierarchy
  Transform* parent() const { return parent_; }
  // Re-parents; both the old and the new parent hear OnTransformChildrenChanged at once.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  void DetachChildren();

  // Direct children along "a/b/c", inactive ones included.
  Transform* Find(std::string_view path) const;
  // Depth-first over the whole subtree below this transform.
  Transform* FindChild(std::string_view name, bool includeInactive = false) const;

 private:
  QR_CORE_FRIENDS
  friend class GameObject;
  Transform() = default;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// ---- [Create, find, destroy] ----------------------------------------------------------------

// Deep copy of `original` and its subtree: components by their copy constructors, handles into the
// subtree remapped to the copies. The root copy is named original name + "(Clone)"; children keep
// their names. Without a parent the copy is a root of the active scene, with the original's world
// pose; with one, worldPositionStays keeps the world pose, otherwise the local pose is kept.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
// The copy is placed at the world position and rotation before its Awake runs.
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

// Copies the component's whole object and returns the matching component of the copy.
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Transform* parent = nullptr, bool worldPositionStays = false);
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Deferred: the target stays alive until the next destroy point (end of each fixed step, end of
// frame), where OnDisable runs, then OnDestroy (parent first), then the handle reads absent. A delay
// counts scaled engine time. Destroying a GameObject destroys its subtree.
void Destroy(Object* target, float delay = 0.0f);
inline void Destroy(Object& target, float delay = 0.0f) { Destroy(&target, delay); }
template <class T>
void Destroy(const Handle<T>& target, float delay = 0.0f) {
  Destroy(static_cast<Object*>(target.get()), delay);
}
// At once, with the same calls; safe during dispatch.
void DestroyImmediate(Object* target);
inline void DestroyImmediate(Object& target) { DestroyImmediate(&target); }

// Marks a root object (or the root of a component's object) to survive scene loads.
void DontDestroyOnLoad(Object* target);
inline void DontDestroyOnLoad(Object& target) { DontDestroyOnLoad(&target); }

// First match in scene order (loaded scenes in load order, then the persistent objects).
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// Registers `self` as the type's single instance. False when another live instance holds the
// slot (the caller usually destroys its own object then). A destroyed instance reads absent, so
// a later object can claim the slot again.
template <class T>
bool ClaimInstance(Handle<T>& instance, T* self) {
  if (T* current = instance.get(); current && current != self) return false;
  instance = self;
  return true;
}

// ---- template definitions -------------------------------------------------------------------

inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::name() const { return gameObject_->name(); }
inline const std::string& Component::tag() const { return gameObject_->tag(); }
inline bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }
inline bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

namespace detail {
// Walks the live objects of the loaded scenes in scene order; stops when visit returns true.
void ForEachSceneObject(bool (*visit)(void* context, GameObject& go), void* context, bool includeInactive);
template <class F>
void ForEachSceneObject(F&& visit, bool includeInactive) {
  ForEachSceneObject([](void* ctx, GameObject& go) { return (*static_cast<std::remove_reference_t<F>*>(ctx))(go); },
                     &visit, includeInactive);
}
GameObject* CloneTree(const GameObject& original, Transform* parent, bool worldPositionStays,
                      const Vector3* position, const Quaternion* rotation, const Object* want, Object** wantCopy);
}  // namespace detail

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs an engine::Component");
  static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
  return static_cast<T*>(AddComponentInternal(new T(std::forward<A>(args)...), TypeOf<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
  for (Component* c : components_)
    if (!c->dead_)
      if (T* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  out.clear();
  for (Component* c : components_)
    if (!c->dead_)
      if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  GetComponents(out);
  return out;
}

template <class T, class Visit>
bool GameObject::VisitSubtree(Visit&& visit, bool includeInactive) const {
  if (dead_) return false;
  if (!includeInactive && !activeInHierarchy_) return false;
  if (visit(*this)) return true;
  for (Transform* child : transform_->children_)
    if (child->gameObject_->template VisitSubtree<T>(visit, includeInactive)) return true;
  return false;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitSubtree<T>([&](const GameObject& go) { return (found = go.GetComponent<T>()) != nullptr; }, includeInactive);
  return found;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  VisitSubtree<T>(
      [&](const GameObject& go) {
        for (Component* c : go.components_)
          if (!c->dead_)
            if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        return false;
      },
      includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent_) {
    const GameObject& go = *t->gameObject_;
    if (!includeInactive && !go.activeInHierarchy_) continue;
    if (T* found = go.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  detail::ForEachSceneObject([&](GameObject& go) { return (found = go.GetComponent<T>()) != nullptr; },
                             includeInactive);
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  std::vector<T*> one;
  detail::ForEachSceneObject(
      [&](GameObject& go) {
        go.GetComponents<T>(one);
        out.insert(out.end(), one.begin(), one.end());
        return false;
      },
      includeInactive);
  return out;
}

template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Transform* parent, bool worldPositionStays) {
  Object* copy = nullptr;
  detail::CloneTree(original.gameObject(), parent, worldPositionStays, nullptr, nullptr, &original, &copy);
  return static_cast<T*>(copy);
}
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Vector3 position, Quaternion rotation, Transform* parent) {
  Object* copy = nullptr;
  detail::CloneTree(original.gameObject(), parent, false, &position, &rotation, &original, &copy);
  return static_cast<T*>(copy);
}

}  // namespace engine
