// Index: [State] [Tags and layers] [Find] [Scenes] [Scene loading] [Broadcasts] [Reset]
#include <algorithm>

#include "engine/core/core_internal.h"
#include "engine/log/log.h"

namespace engine {
namespace detail {

// Keeps the scene side of the object model: the tag and layer tables, scene records with their
// root objects, the queue of scene loads and the reset to a fresh state. It all lives in the one
// CoreState that Core() builds on first use. Searches and broadcasts share a single walk, which
// goes from each scene's roots down through the children. Loads run in two steps: LoadScene and
// LoadSceneAsync only queue a request, and ProcessSceneLoads later takes requests in order and
// runs the registered builder. SceneProgress moves async operations along by frame count, so it
// has to run on later frames for them to finish.
void RestoreExecutionOrders();  // objects.cpp

// ---- [State] --------------------------------------------------------------------------------

namespace {

// Order matters, because objects store a tag as its index in this table. "Untagged" is index 0 and
// "GameController" index 6, so the first added tag gets 7.
const char* const kBuiltinTags[] = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player",
                                    "GameController"};

// Drops added tags and custom layer names. Objects holding a higher tag index would then point
// past the table, so ResetCore calls this only after its destroy rounds. Layers not named here,
// such as 3 and 6 to 31, are left with an empty name.
void InitTables(CoreState& s) {
  s.tags.assign(std::begin(kBuiltinTags), std::end(kBuiltinTags));
  for (auto& n : s.layerNames) n.clear();
  s.layerNames[0] = "Default";
  s.layerNames[1] = "TransparentFX";
  s.layerNames[2] = "Ignore Raycast";
  s.layerNames[4] = "Water";
  s.layerNames[5] = "UI";
}

// Starts with one unnamed active scene, so there is a scene before any load. The persistent scene
// is held outside s.scenes, which keeps it out of scene counts, lookups by name and Single-mode
// unloading. Handles carry on from nextSceneHandle even after a reset, so an old Scene value
// doesn't match a new record.
void InitScenes(CoreState& s) {
  s.scenes.clear();
  auto first = std::make_unique<SceneRecord>();
  first->handle = s.nextSceneHandle++;
  s.activeScene = first->handle;
  s.scenes.push_back(std::move(first));
  s.persistentScene = std::make_unique<SceneRecord>();
  s.persistentScene->handle = s.nextSceneHandle++;
  s.persistentScene->name = "DontDestroyOnLoad";
}

}  // namespace

CoreState& Core() {
  // Never destroyed: objects may still be reached from static destructors at exit.
  static CoreState* state = [] {
    // The helpers below take the state as a parameter because calling Core() here would re-enter
    // the static's own initialisation.
    auto* s = new CoreState();
    s->lists[static_cast<int>(Phase::FixedUpdate)].call = &Component::FixedUpdate;
    s->lists[static_cast<int>(Phase::FixedUpdate)].callName = "FixedUpdate";
    s->lists[static_cast<int>(Phase::Update)].call = &Component::Update;
    s->lists[static_cast<int>(Phase::Update)].callName = "Update";
    s->lists[static_cast<int>(Phase::LateUpdate)].call = &Component::LateUpdate;
    s->lists[static_cast<int>(Phase::LateUpdate)].callName = "LateUpdate";
    InitTables(*s);
    InitScenes(*s);
    return s;
  }();
  return *state;
}

// Static helpers that reach the underscore fields of GameObject, Component and AsyncOperation on
// behalf of the free functions and lambdas in this module.
struct SceneAccess {
  static int TagIndex(std::string_view tag) {
    const auto& tags = Core().tags;
    for (std::size_t i = 0; i < tags.size(); ++i)
      if (tags[i] == tag) return static_cast<int>(i);
    return -1;
  }

  // Depth first, parent before children. A true result means stop and is passed straight up,
  // ending the whole walk. A dead object, or an inactive one when those are excluded, cuts off its
  // entire subtree. The child count is read again on each step, so children appended by a visitor
  // are reached too.
  static bool Visit(GameObject& go, bool (*visit)(void*, GameObject&), void* ctx, bool includeInactive) {
    if (go.dead_) return false;
    if (!includeInactive && !go.activeInHierarchy_) return false;
    if (visit(ctx, go)) return true;
    for (std::size_t i = 0; i < go.transform_->children_.size(); ++i)
      if (Visit(*go.transform_->children_[i]->gameObject_, visit, ctx, includeInactive)) return true;
    return false;
  }

  // Expects a root. It edits both scenes' root lists, so a caller looping over one of them must
  // loop over a copy. Moving an object to the scene it is already in puts it last. Only the root's
  // own handle is written here, not those of its children.
  static void SetSceneOfRoot(GameObject& go, SceneRecord& to) {
    if (auto* from = FindScene(go.sceneHandle_)) {
      auto it = std::find(from->roots.begin(), from->roots.end(), &go);
      if (it != from->roots.end()) from->roots.erase(it);
    }
    to.roots.push_back(&go);
    go.sceneHandle_ = to.handle;
  }

  static bool IsRoot(const GameObject& go) { return go.transform_->parent_ == nullptr; }
  static bool IsTemplate(const GameObject& go) { return go.isTemplate_; }

  static void MarkDone(AsyncOperation& op) {
    op.progress_ = 1.0f;
    op.isDone_ = true;
    // The callbacks are moved out and isDone_ is already set, so a callback that calls OnCompleted
    // again runs the new one at once instead of growing the list being looped over.
    auto callbacks = std::move(op.completed_);
    op.completed_.clear();
    for (auto& cb : callbacks) {
      try {
        cb(op);
      } catch (const std::exception& e) {
        Log::Error("Scene load completion callback for '{0}' failed: {1}", op.sceneName_, e.what());
      }
    }
  }

  static void Broadcast(void (*call)(Component&, bool), bool value, const char* what) {
    // Targets are gathered as handles first and called afterwards, so callbacks are free to create
    // or destroy objects. A component destroyed by an earlier callback yields null from its handle
    // and is skipped.
    std::vector<Handle<Component>> targets;
    ForEachSceneObject(
        [&](GameObject& go) {
          // Starts at 1, so the component in slot 0 is not sent broadcasts. Components that have
          // not been awakened are left out as well.
          for (std::size_t i = 1; i < go.components_.size(); ++i) {
            Component* c = go.components_[i];
            if (!c->dead_ && c->awake_) targets.emplace_back(c);
          }
          return false;
        },
        false);
    for (auto& h : targets)
      if (Component* c = h.get()) Guarded(*c, what, [&] { call(*c, value); });
  }
};

void CoreAccess::MarkDone(AsyncOperation& op) { SceneAccess::MarkDone(op); }

// Visits scenes in list order, then the persistent scene, and returns as soon as a visitor returns
// true. This order decides which object a search finds first when several match. The templates
// list is not walked.
void ForEachSceneObject(bool (*visit)(void*, GameObject&), void* ctx, bool includeInactive) {
  CoreState& s = Core();
  for (std::size_t k = 0; k < s.scenes.size(); ++k) {
    SceneRecord& rec = *s.scenes[k];
    for (std::size_t i = 0; i < rec.roots.size(); ++i)
      if (SceneAccess::Visit(*rec.roots[i], visit, ctx, includeInactive)) return;
  }
  if (SceneRecord* p = s.persistentScene.get())
    for (std::size_t i = 0; i < p->roots.size(); ++i)
      if (SceneAccess::Visit(*p->roots[i], visit, ctx, includeInactive)) return;
}

}  // namespace detail

using detail::Core;
using detail::SceneAccess;

// ---- [Tags and layers] ----------------------------------------------------------------------

void Tags::Add(std::string_view tag) {
  if (tag.empty()) {
    Log::Error("An empty tag cannot be added to the tag table");
    return;
  }
  if (SceneAccess::TagIndex(tag) >= 0) return;
  // The limit keeps each index within the uint16_t that objects store. The last tag accepted gets
  // index 65534.
  if (Core().tags.size() >= UINT16_MAX) {
    Log::Error("The tag table is full; '{0}' was not added", tag);
    return;
  }
  Core().tags.emplace_back(tag);
}

bool Tags::Exists(std::string_view tag) { return SceneAccess::TagIndex(tag) >= 0; }
const std::vector<std::string>& Tags::All() { return Core().tags; }

// The reference points into the tag table, so copy the string if it must outlive a later
// Tags::Add, which may move the table's storage.
const std::string& GameObject::tag() const { return Core().tags[tag_]; }

// An undefined tag is refused and the object keeps the one it had; tags have to be added before
// use.
bool GameObject::SetTag(std::string_view tag) {
  int index = SceneAccess::TagIndex(tag);
  if (index < 0) {
    Log::Error("Tag: {0} is not defined (object '{1}' keeps tag {2})", tag, name_, this->tag());
    return false;
  }
  tag_ = static_cast<uint16_t>(index);
  return true;
}

// Compares indices, not text. An undefined tag logs an error as well as returning false, so a
// misspelt name shows up in the log.
bool GameObject::CompareTag(std::string_view tag) const {
  int index = SceneAccess::TagIndex(tag);
  if (index < 0) {
    Log::Error("Tag: {0} is not defined", tag);
    return false;
  }
  return index == tag_;
}

// The range matches the 32 name slots and the bits of an int mask built by GetMask.
bool GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer {0} for '{1}' is outside 0..31", layer, name_);
    return false;
  }
  layer_ = static_cast<uint8_t>(layer);
  return true;
}

int LayerMask::NameToLayer(std::string_view layerName) {
  // Unnamed layers hold an empty string, so without this test an empty name would match the first
  // unnamed slot, layer 3 in the starting table.
  if (layerName.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (Core().layerNames[i] == layerName) return i;
  return -1;
}

// An empty result means either an unnamed layer or one out of range. The view refers to the table
// itself, so it does not survive a SetLayerName on that layer.
std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  return Core().layerNames[layer];
}

bool LayerMask::SetLayerName(int layer, std::string_view layerName) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer {0} ('{1}') is outside 0..31", layer, layerName);
    return false;
  }
  Core().layerNames[layer] = std::string(layerName);
  return true;
}

// Unknown names are skipped without a log. With the starting table, "Water" and "UI" give 1 << 4 |
// 1 << 5, which is 48.
int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
  int mask = 0;
  for (std::string_view n : layerNames) {
    int layer = NameToLayer(n);
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

// ---- [Find] ---------------------------------------------------------------------------------

GameObject* GameObject::Find(std::string_view nameOrPath) {
  // Without a slash the text is a plain name, and the first active object in walk order that
  // carries it wins.
  std::size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    GameObject* found = nullptr;
    detail::ForEachSceneObject(
        [&](GameObject& go) {
          if (go.name_ != nameOrPath) return false;
          found = &go;
          return true;
        },
        false);
    return found;
  }
  // "/a/b" starts at a root; "a/b" at any active object named a.
  const bool rooted = slash == 0;
  // For "/a/b/c" the path becomes "a/b/c", first is "a" and rest is "b/c". For "a/b" nothing is
  // stripped, and first is "a" and rest "b".
  std::string_view path = rooted ? nameOrPath.substr(1) : nameOrPath;
  slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  GameObject* found = nullptr;
  detail::ForEachSceneObject(
      [&](GameObject& go) {
        if (go.name_ != first || (rooted && !SceneAccess::IsRoot(go))) return false;
        Transform* t = go.transform_->Find(rest);
        // The walk only guarantees that the starting object is active, so the object at the end of
        // the path is checked separately. Returning false keeps searching: another object with the
        // same first name may still have the full path.
        if (!t || !t->gameObject().activeInHierarchy()) return false;
        found = &t->gameObject();
        return true;
      },
      false);
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  int index = SceneAccess::TagIndex(tag);
  if (index < 0) {
    Log::Error("Tag: {0} is not defined", tag);
    return nullptr;
  }
  GameObject* found = nullptr;
  detail::ForEachSceneObject(
      [&](GameObject& go) {
        if (go.tag_ != index) return false;
        found = &go;
        return true;
      },
      false);
  return found;
}

// Results come in walk order and cover active objects only. An undefined tag logs an error and
// gives an empty list.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  int index = SceneAccess::TagIndex(tag);
  if (index < 0) {
    Log::Error("Tag: {0} is not defined", tag);
    return out;
  }
  detail::ForEachSceneObject(
      [&](GameObject& go) {
        if (go.tag_ == index) out.push_back(&go);
        return false;
      },
      false);
  return out;
}

// Takes a GameObject or a component, which stands for its object. The root moves to the persistent
// scene's list, which a Single load does not tear down; its children go along because they hang
// from the root.
void DontDestroyOnLoad(Object* target) {
  if (!target || !target->IsAlive()) return;
  GameObject* go = dynamic_cast<GameObject*>(target);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
  if (!go) return;
  if (SceneAccess::IsTemplate(*go)) {
    Log::Warning("DontDestroyOnLoad ignored for template '{0}': templates are outside every scene", go->name());
    return;
  }
  if (!SceneAccess::IsRoot(*go)) {
    Log::Warning("DontDestroyOnLoad only works for root objects; '{0}' has a parent", go->name());
    return;
  }
  SceneAccess::SetSceneOfRoot(*go, *Core().persistentScene);
}

// ---- [Scenes] -------------------------------------------------------------------------------

bool Scene::IsValid() const { return detail::FindScene(handle) != nullptr; }
// A Scene is just a handle looked up again on each call, so one whose record is gone reports not
// loaded, an empty name, build index -1 and no roots.
bool Scene::isLoaded() const {
  auto* rec = detail::FindScene(handle);
  return rec && rec->loaded;
}
std::string Scene::name() const {
  auto* rec = detail::FindScene(handle);
  return rec ? rec->name : std::string();
}
int Scene::buildIndex() const {
  auto* rec = detail::FindScene(handle);
  return rec ? rec->buildIndex : -1;
}
int Scene::rootCount() const {
  auto* rec = detail::FindScene(handle);
  return rec ? static_cast<int>(rec->roots.size()) : 0;
}
// Returns a copy of the list, so the caller can move or destroy roots while looping over it.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  auto* rec = detail::FindScene(handle);
  return rec ? rec->roots : std::vector<GameObject*>();
}

// On a finished operation the callback runs at once, inside this call, and its exceptions reach
// the caller. Otherwise it waits for MarkDone, which logs standard exceptions instead.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
  if (isDone_) {
    callback(*this);
    return;
  }
  completed_.push_back(std::move(callback));
}

// Registering a known name swaps its builder in place. Its position stays the same, and that
// position is the scene's build index.
void SceneManager::Register(std::string name, Builder builder) {
  auto& reg = Core().registry;
  for (auto& r : reg)
    if (r.name == name) {
      r.builder = std::move(builder);
      return;
    }
  reg.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::IsRegistered(std::string_view name) {
  for (auto& r : Core().registry)
    if (r.name == name) return true;
  return false;
}

// Ok means the request was queued, not that the scene exists yet. Nothing is built or destroyed
// until ProcessSceneLoads runs, so calling this from object callbacks does not tear down the scene
// beneath them.
Status SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    std::string message = Format("Scene '{0}' cannot be loaded: no scene of that name is registered", name);
    Log::Error(message);
    return Status::Fail(std::move(message));
  }
  Core().sceneRequests.push_back({std::string(name), mode, nullptr});
  return Status::Ok();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '{0}' cannot be loaded: no scene of that name is registered", name);
    return nullptr;
  }
  // The queue and the caller share the operation, so the caller may drop its pointer without
  // cancelling the load.
  auto op = std::make_shared<AsyncOperation>();
  detail::CoreAccess::Init(*op, std::string(name), mode, Core().clock.frameCount);
  Core().sceneRequests.push_back({std::string(name), mode, op});
  return op;
}

Scene SceneManager::GetActiveScene() { return Scene{Core().activeScene}; }

bool SceneManager::SetActiveScene(Scene scene) {
  auto& s = Core();
  auto* rec = detail::FindScene(scene.handle);
  if (!rec || rec == s.persistentScene.get()) {
    Log::Error("SetActiveScene refused: the scene is not loaded");
    return false;
  }
  // Choosing the scene that is already active succeeds without raising the event. Otherwise the
  // state changes first, so listeners that ask for the active scene get the new one.
  if (s.activeScene == scene.handle) return true;
  Scene previous{s.activeScene};
  s.activeScene = scene.handle;
  activeSceneChanged.Raise(previous, scene);
  return true;
}

// The first match in list order wins when several loaded scenes share a name. The persistent scene
// is not searched.
Scene SceneManager::GetSceneByName(std::string_view name) {
  for (auto& rec : Core().scenes)
    if (rec->name == name) return Scene{rec->handle};
  return Scene{};
}

int SceneManager::sceneCount() { return static_cast<int>(Core().scenes.size()); }

Scene SceneManager::GetSceneAt(int index) {
  auto& scenes = Core().scenes;
  if (index < 0 || index >= static_cast<int>(scenes.size())) return Scene{};
  return Scene{scenes[static_cast<std::size_t>(index)]->handle};
}

void SceneManager::MoveGameObjectToScene(GameObject* root, Scene scene) {
  if (!root || !root->IsAlive()) return;
  auto* rec = detail::FindScene(scene.handle);
  if (!rec || rec == Core().persistentScene.get()) {
    Log::Error("MoveGameObjectToScene refused for '{0}': the scene is not loaded", root->name());
    return;
  }
  if (!SceneAccess::IsRoot(*root) || SceneAccess::IsTemplate(*root)) {
    Log::Error("MoveGameObjectToScene refused for '{0}': only scene roots can move", root->name());
    return;
  }
  SceneAccess::SetSceneOfRoot(*root, *rec);
}

// ---- [Scene loading] ------------------------------------------------------------------------

namespace detail {

// Runs the whole load in one call. Single replaces every scene except the persistent one, while
// the other mode adds the new scene and leaves the active one alone.
void LoadSceneImmediately(const std::string& name, LoadSceneMode mode) {
  CoreState& s = Core();
  SceneManager::Builder builder;
  int buildIndex = -1;
  for (std::size_t i = 0; i < s.registry.size(); ++i)
    if (s.registry[i].name == name) {
      // The builder is copied, so registering scenes from inside it cannot alter the function
      // while it is running.
      builder = s.registry[i].builder;
      buildIndex = static_cast<int>(i);
    }
  if (buildIndex < 0) {
    Log::Error("Scene '{0}' was unregistered before it could load", name);
    return;
  }
  auto rec = std::make_unique<SceneRecord>();
  rec->handle = s.nextSceneHandle++;
  rec->name = name;
  rec->buildIndex = buildIndex;
  // This pointer stays good while s.scenes grows or is swapped, since the list owns records
  // through unique_ptr and the record itself does not move.
  SceneRecord* fresh = rec.get();

  if (mode == LoadSceneMode::Single) {
    std::vector<std::unique_ptr<SceneRecord>> old;
    old.swap(s.scenes);
    s.scenes.push_back(std::move(rec));
    Scene previous{s.activeScene};
    s.activeScene = fresh->handle;
    // The old scenes keep their records until their objects are gone, so OnDestroy handlers
    // still see a valid scene; objects created meanwhile land in the new one.
    for (auto& oldRec : old) {
      s.scenes.push_back(std::move(oldRec));
      SceneRecord* r = s.scenes.back().get();
      // Destroying goes over a copy because the real list can change underneath. The IsAlive test
      // covers a root that an earlier root's teardown has already destroyed.
      std::vector<GameObject*> roots = r->roots;
      for (GameObject* go : roots)
        if (go->IsAlive()) DestroyNow(*go);
      std::vector<GameObject*> late = r->roots;  // created during teardown: kept, in the new scene
      for (GameObject* go : late) SceneAccess::SetSceneOfRoot(*go, *fresh);
      r->loaded = false;
      // The handle is saved because pop_back frees the record. That pop relies on this record
      // still being last, which holds because load calls made by handlers only queue. Listeners of
      // sceneUnloaded get a handle that no longer resolves.
      int handle = r->handle;
      s.scenes.pop_back();
      SceneManager::sceneUnloaded.Raise(Scene{handle});
    }
    // Raised once, after all unloads, although the active scene was switched before the first
    // object was destroyed.
    SceneManager::activeSceneChanged.Raise(previous, Scene{fresh->handle});
  } else {
    s.scenes.push_back(std::move(rec));
  }

  // The previous value is saved and put back, so a load nested inside another build leaves the
  // outer one as it was.
  SceneRecord* outer = s.buildingScene;
  s.buildingScene = fresh;
  BeginBatch();
  try {
    // Both catches matter: an exception escaping here would skip EndBatch and leave buildingScene
    // set. A failed build is logged, and the scene stays loaded with whatever was created so far.
    if (builder) builder();
  } catch (const std::exception& e) {
    Log::Error("Building scene '{0}' failed: {1}", name, e.what());
  } catch (...) {
    Log::Error("Building scene '{0}' failed: non-standard exception", name);
  }
  s.buildingScene = outer;
  EndBatch();
  SceneManager::sceneLoaded.Raise(Scene{fresh->handle}, mode);
}

// Spreads an async load over frames. One requested in frame 10 can reach progress 0.9 in frame 11;
// if it is also activated in frame 11, it can be marked done from frame 12.
void SceneProgress() {
  CoreState& s = Core();
  const int64_t frame = s.clock.frameCount;
  for (auto& r : s.sceneRequests)
    if (r.op && frame > CoreAccess::RequestFrame(*r.op)) CoreAccess::SetProgress(*r.op, 0.9f);
  for (std::size_t i = 0; i < s.asyncOps.size();) {
    auto op = s.asyncOps[i];
    if (frame > CoreAccess::ActivatedFrame(*op)) {
      // Removed before its callbacks run, with the local shared_ptr keeping the operation alive.
      // The index stays put because the next entry has moved into this place.
      s.asyncOps.erase(s.asyncOps.begin() + static_cast<std::ptrdiff_t>(i));
      CoreAccess::MarkDone(*op);
    } else {
      ++i;
    }
  }
}

void ProcessSceneLoads() {
  CoreState& s = Core();
  // Requests made while loading wait for the next frame; a held async load holds everything
  // queued behind it.
  std::size_t budget = s.sceneRequests.size();
  while (budget-- > 0 && !s.sceneRequests.empty()) {
    SceneRequest& front = s.sceneRequests.front();
    // An async request needs 0.9 progress, set by SceneProgress on a later frame, and permission
    // to activate. Stopping here rather than skipping it keeps loads in request order.
    if (front.op && (front.op->progress() < 0.9f || !front.op->allowSceneActivation)) break;
    // The request is taken out of the queue before loading, since builders and handlers may queue
    // more loads and move the vector's storage, leaving front dangling.
    SceneRequest req = std::move(front);
    s.sceneRequests.erase(s.sceneRequests.begin());
    LoadSceneImmediately(req.name, req.mode);
    if (req.op) {
      CoreAccess::SetActivated(*req.op, s.clock.frameCount);
      s.asyncOps.push_back(req.op);
    }
  }
}

// ---- [Broadcasts] ---------------------------------------------------------------------------

void BroadcastPause(bool paused) {
  SceneAccess::Broadcast([](Component& c, bool v) { c.OnApplicationPause(v); }, paused, "OnApplicationPause");
}
void BroadcastFocus(bool focused) {
  SceneAccess::Broadcast([](Component& c, bool v) { c.OnApplicationFocus(v); }, focused, "OnApplicationFocus");
}
// Quit carries no value, so the false passed here is ignored by the lambda.
void BroadcastQuit() {
  SceneAccess::Broadcast([](Component& c, bool) { c.OnApplicationQuit(); }, false, "OnApplicationQuit");
}

// ---- [Reset] --------------------------------------------------------------------------------

void ResetCore() {
  // Queued work is dropped before the teardown so that nothing old is carried out along the way.
  CoreState& s = Core();
  s.batchDepth = 0;
  s.batchCreated.clear();
  s.buildingScene = nullptr;
  s.sceneRequests.clear();
  s.asyncOps.clear();
  s.destroyQueue.clear();
  // Everything goes, with its OnDisable/OnDestroy, so singletons and subscriptions clean up.
  auto destroyAll = [](std::vector<GameObject*> roots) {
    for (GameObject* go : roots)
      if (go->IsAlive()) DestroyNow(*go);
  };
  // OnDestroy handlers may create new objects, so the sweep repeats to catch them. The fixed count
  // of four ends it even if handlers keep creating more.
  for (int round = 0; round < 4; ++round) {
    for (std::size_t k = 0; k < s.scenes.size(); ++k) destroyAll(s.scenes[k]->roots);
    destroyAll(s.persistentScene->roots);
    destroyAll(s.templates);
  }
  s.destroyQueue.clear();
  SafePoint();
  // Only the contents are emptied. call and callName must stay, because they are set just once,
  // when Core() first builds the state.
  for (DispatchList& l : s.lists) {
    l.entries.clear();
    l.pending.clear();
    l.resort = false;
  }
  s.pendingStarts.clear();
  s.startWork.clear();
  s.templates.clear();
  s.scratch.clear();
  s.registry.clear();
  // Cleared a second time because handlers run during the teardown may have queued new loads.
  s.sceneRequests.clear();
  s.asyncOps.clear();
  InitScenes(s);
  InitTables(s);
  RestoreExecutionOrders();
  // Time starts over, but the choice of virtual real time outlasts the reset.
  bool virtualClock = s.clock.virtualRealTime;
  s.clock = Clock{};
  s.clock.virtualRealTime = virtualClock;
  // Listeners are dropped as well, so code that lives through a reset must subscribe again, just
  // as scenes must be registered again.
  SceneManager::sceneLoaded.Clear();
  SceneManager::sceneUnloaded.Clear();
  SceneManager::activeSceneChanged.Clear();
}

}  // namespace detail
}  // namespace engine
