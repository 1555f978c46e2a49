#pragma once
// What every stage probe shares: the real-time clock its waits and deadlines use, the wait until
// the stage and its player are ready, the save-neutralise-restore helpers, diagnostic enemies, the
// live-enemy search, event counters shared between a routine and its handlers, and named members.
//
// A probe is a routine started on the stage controller; it ends with the stage, and what it had
// not yet restored stays changed then, so the helpers restore only when told (never in a
// destructor). Checks that must restore even when they fail run inside Protected.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/enums/enemy.h"
#include "core/enums/stat.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/routines/routines.h"

class Enemy;
class MyPlayer;
class PlayerHealth;
class PlayerInventory;
class PlayerStatsNew;
class WeaponBase;

class ProbeClock {
 public:
  // Seconds since start-up on the real-time clock: pause and time scale leave it alone (headless
  // it is the sum of unscaled frame lengths, so a long wait costs frames, not wall time).
  static float Now();
};

// ---- Waits --------------------------------------------------------------------------------------

// The stage's player once generation is over and the player has started and has what `needs`
// asks for (its movement, its inventory, a manager), waiting a frame at a time until `seconds` of
// real time have passed. `player` is left as found at the deadline, or null: the caller checks
// once more with IsReady and writes its missing line.
engine::Routine WaitForReadyPlayer(MyPlayer*& player, float seconds,
                                   std::function<bool(MyPlayer&)> needs = {});
bool IsReady(const MyPlayer* player, const std::function<bool(MyPlayer&)>& needs = {});
// The stage's player as the game manager has it; none without a game manager.
MyPlayer* StagePlayer();
// The next physics step that simulates: while the game is paused (no simulation) it keeps waiting.
engine::Routine WaitPhysicsStep();

// ---- Save, neutralise, restore ------------------------------------------------------------------

// The enemy manager's waves, saved and switched off.
class SavedWaves {
 public:
  void SwitchOff();
  void Restore();

 private:
  bool saved_ = false;
  bool value_ = true;
};

// Every weapon enabled now is disabled; Restore enables exactly those again.
class DisabledWeapons {
 public:
  void DisableAll(PlayerInventory& inventory);
  void Restore();
  const std::vector<WeaponBase*>& weapons() const { return weapons_; }

 private:
  std::vector<WeaponBase*> weapons_;
};

class SavedBodyConstraints {
 public:
  void FreezeAll(engine::Rigidbody& body);
  void Restore();

 private:
  engine::Handle<engine::Rigidbody> body_;
  engine::RigidbodyConstraints saved_ = engine::RigidbodyConstraints::None;
};

class SavedHealth {
 public:
  void Save(PlayerHealth& health);
  // hp to maxHp and no shield, for a clean measurement.
  void MakeClean();
  void Restore();

 private:
  PlayerHealth* health_ = nullptr;
  int hp_ = 0;
  float shield_ = 0;
};

// One entry of the player's stat table. Every stat has an entry in our table, so an entry always
// exists; the flag is kept for the probes that report it.
class SavedStatEntry {
 public:
  void Save(PlayerStatsNew& stats, EStat stat);
  void Set(float value);
  void Restore();
  bool existed() const { return existed_; }

 private:
  PlayerStatsNew* stats_ = nullptr;
  EStat stat_{};
  float value_ = 0;
  bool existed_ = false;
};

class SavedLayerCollision {
 public:
  void Save(int layer1, int layer2);
  void Set(bool ignore);
  void Restore();

 private:
  int a_ = -1, b_ = -1;
  bool ignore_ = false;
  bool saved_ = false;
};

// Runs `body`; `cleanup` runs after it whether it returned or threw (the exception goes on).
template <class Body, class Cleanup>
void Protected(Body&& body, Cleanup&& cleanup) {
  try {
    body();
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
}

// ---- Enemies ------------------------------------------------------------------------------------

// Fixed world axes for diagnostic enemies, independent of where the player faces.
inline constexpr engine::Vector3 kWorldForward{0, 0, 1};
inline constexpr engine::Vector3 kWorldRight{1, 0, 0};
inline constexpr engine::Vector3 kWorldLeft{-1, 0, 0};

// The player's position plus `metres` along `axis`.
engine::Vector3 OffsetFromPlayer(const MyPlayer& player, engine::Vector3 axis, float metres);
// One enemy of the kind from the registry's data at `position`: wave -1, forced, no flag, never
// elite, size 1. None when there is no enemy manager, no data for the kind, or the manager refuses.
Enemy* SpawnDiagnosticEnemy(EEnemy kind, engine::Vector3 position);
// The first enemy of the scene that can take damage, or none.
Enemy* FirstLiveEnemy();
// FirstLiveEnemy, tried up to `tries` times `interval` seconds of real time apart.
engine::Routine FindLiveEnemy(Enemy*& enemy, int tries = 10, float interval = 0.5f);

// ---- Counters -----------------------------------------------------------------------------------

// Counts that event handlers raise and the routine reads after its waits; both hold it.
struct ProbeCounters {
  std::map<std::string, int, std::less<>> counts;
  std::vector<std::string> notes;
  int& operator[](std::string_view name) {
    auto it = counts.find(name);
    if (it == counts.end()) it = counts.emplace(std::string(name), 0).first;
    return it->second;
  }
  int Get(std::string_view name) const {
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  }
};

// A probe's handler on a static event: removed by Remove, or when the handler object goes (the
// routine's frame with its stage). The handler must hold what it writes (a shared counter object),
// never the routine's frame. Static events outlive every probe, so the removal is always safe.
template <class... Args>
class CountingHandler {
 public:
  using Handler = std::function<void(ProbeCounters&, Args...)>;
  CountingHandler() = default;
  CountingHandler(const CountingHandler&) = delete;
  CountingHandler& operator=(const CountingHandler&) = delete;
  ~CountingHandler() { Remove(); }

  void Subscribe(engine::Event<Args...>& event, std::shared_ptr<ProbeCounters> counters, Handler handler) {
    Subscribe(event, [counters = std::move(counters), handler = std::move(handler)](Args... args) {
      handler(*counters, std::forward<Args>(args)...);
    });
  }
  template <class F>
  void Subscribe(engine::Event<Args...>& event, F&& handler) {
    Remove();
    event_ = &event;
    token_ = event.AddLambda(std::forward<F>(handler));
  }
  void Remove() {
    if (event_) event_->RemoveToken(token_);
    event_ = nullptr;
  }

 private:
  engine::Event<Args...>* event_ = nullptr;
  typename engine::Event<Args...>::Token token_ = 0;
};

// ---- Named members ------------------------------------------------------------------------------

// Members that probes reach by their exact names ("MyPlayer", "isInvincible"): each game class
// registers the ones the probes use, and a name that is not registered, or a member asked for with
// another type, is an error that ends the probe.
class NamedMembers {
 public:
  template <class T, class V>
  static void Register(std::string_view type, std::string_view name, V T::*member) {
    Entry e;
    e.owner = std::type_index(typeid(T));
    e.value = std::type_index(typeid(V));
    e.address = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
    Entries()[Key(type, name)] = std::move(e);
  }
  // A static field: the class's own variable, with no object.
  template <class V>
  static void RegisterStatic(std::string_view type, std::string_view name, V* field) {
    Entry e;
    e.owner = std::type_index(typeid(StaticOwner));
    e.value = std::type_index(typeid(V));
    e.address = [field](void*) -> void* { return field; };
    Entries()[Key(type, name)] = std::move(e);
  }
  template <class V, class T>
  static V& Field(T& object, std::string_view type, std::string_view name) {
    const Entry& e = Lookup(type, name, std::type_index(typeid(T)), std::type_index(typeid(V)));
    return *static_cast<V*>(e.address(&object));
  }
  // A static field asked for as a member of an object, or a member as a static, is an error too.
  template <class V>
  static V& StaticField(std::string_view type, std::string_view name) {
    const Entry& e = Lookup(type, name, std::type_index(typeid(StaticOwner)), std::type_index(typeid(V)));
    return *static_cast<V*>(e.address(nullptr));
  }
  // A method: `call` invokes it on the object with the arguments as the method takes them.
  template <class T, class... A>
  static void RegisterMethod(std::string_view type, std::string_view name, void (*call)(T&, A...)) {
    Entry e;
    e.owner = std::type_index(typeid(T));
    e.value = std::type_index(typeid(void (*)(T&, A...)));
    e.method = reinterpret_cast<void (*)()>(call);
    Entries()[Key(type, name)] = std::move(e);
  }
  // Invokes a registered method; an unregistered name or other argument types is an error.
  template <class T, class... A>
  static void Invoke(T& object, std::string_view type, std::string_view name, A... args) {
    const Entry& e =
        Lookup(type, name, std::type_index(typeid(T)), std::type_index(typeid(void (*)(T&, A...))));
    reinterpret_cast<void (*)(T&, A...)>(e.method)(object, args...);
  }
  static bool Has(std::string_view type, std::string_view name) {
    return Entries().contains(Key(type, name));
  }
  static void Clear() { Entries().clear(); }

 private:
  struct StaticOwner {};
  struct Entry {
    std::type_index owner = std::type_index(typeid(void));
    std::type_index value = std::type_index(typeid(void));
    std::function<void*(void*)> address;
    void (*method)() = nullptr;  // a method's call, cast back to its own type by Invoke
  };
  static std::string Key(std::string_view type, std::string_view name) {
    return std::string(type) + "." + std::string(name);
  }
  static std::map<std::string, Entry, std::less<>>& Entries();
  static const Entry& Lookup(std::string_view type, std::string_view name, std::type_index owner,
                             std::type_index value);
};

// The members of the game's classes that the probes reach by name.
void RegisterProbeMembers();
