#pragma once
// The steps the item, weapon and effect probes share, on top of the harness's probe toolkit:
// quieting the stage, diagnostic target Goblins, a counter of hits by damage source, pinning and
// moving the player, the live-enemy searches, the readiness wait of the two item probes that start
// with the stage, and the rigged generators that decide one call's procs.
//
// Every helper undoes only what it saved itself and only when told; a probe stopped by its stage's
// end leaves its changes. Handlers are the exception: a counter's handler goes with its counter.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/my_random.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "engine/random/random.h"

struct DamageContainer;

// ---- Quiet the stage ----------------------------------------------------------------------------

// No new waves and none of the player's weapons firing. Restore sets the waves back, then enables
// exactly the weapons this object disabled, in the order it disabled them.
class QuietStage {
 public:
  void Quiet(MyPlayer& player);
  void WavesOff();
  void WeaponsOff(MyPlayer& player);
  void Restore();
  const std::vector<WeaponBase*>& disabledWeapons() const { return weapons_.weapons(); }

 private:
  SavedWaves waves_;
  DisabledWeapons weapons_;
};

// ---- Target Goblins -----------------------------------------------------------------------------

// The ground under the player (its feet) plus `metres` along `axis`: an enemy spawns with its feet
// at the position it is given, and the player's own position is the middle of its capsule, so a
// stopped enemy spawned there would hang in the air above the ground the weapons sweep.
engine::Vector3 OffsetFromPlayerFeet(const MyPlayer& player, engine::Vector3 axis, float metres);

// The target at the player's position + world forward × 4 and, for a pair, the nearby enemy at
// + world forward × 6, both diagnostic enemies; the probes that need other spots pass them.
struct ProbeTargets {
  static constexpr float targetDistance = 4;
  static constexpr float nearbyDistance = 6;
  static constexpr float settleSeconds = 1;  // real seconds after the spawn, before the scenario

  engine::Handle<Enemy> target;
  engine::Handle<Enemy> nearby;

  // False (the probe writes its spawn-failure line) when any asked-for enemy is missing. The
  // player's position is read again before each spawn.
  bool SpawnPair(const MyPlayer& player, EEnemy kind = EEnemy::Goblin, float first = targetDistance,
                 float second = nearbyDistance);
  bool SpawnSingle(const MyPlayer& player, EEnemy kind = EEnemy::Goblin, float distance = targetDistance);
  // Makes each spawned enemy kinematic: it neither walks nor takes knockback.
  void Stop();
  // The settle: 1 s of real time. A new enemy's rise starts its movement when it ends, so with
  // `stop` the enemies are stopped again every frame of it, and stand still once it is over.
  engine::Routine Settle(bool stop = true);
  Enemy* Target() const;
  Enemy* Nearby() const;
};

// ---- Handlers ----------------------------------------------------------------------------------

// Handlers on static events are the harness's CountingHandler. A handler on one enemy's own event
// goes with that enemy's life: it is removed only while the enemy still exists (a stage's reset
// may have destroyed the enemy before the probe's frame goes).
class EnemyHitHandler {
 public:
  EnemyHitHandler() = default;
  EnemyHitHandler(const EnemyHitHandler&) = delete;
  EnemyHitHandler& operator=(const EnemyHitHandler&) = delete;
  ~EnemyHitHandler() { Remove(); }

  void Subscribe(Enemy& enemy, std::function<void(Enemy*, DamageContainer&)> handler);
  void Remove();

 private:
  engine::Handle<Enemy> enemy_;
  engine::Event<Enemy*, DamageContainer&>::Token token_ = 0;
  bool subscribed_ = false;
};

// ---- Source counter -----------------------------------------------------------------------------

struct SourceCounts {
  int targetHits = 0;
  int nearbyHits = 0;
  int allHits = 0;
  float total = 0;  // the matching hits' damage
};

// Counts the accepted enemy hits whose damage source is `source` (ordinal equality), split by the
// target and the nearby enemy (compared by identity). The counts are zeroed just before the
// handler subscribes; the handler is removed by Remove or when the counter goes.
class SourceCounter {
 public:
  SourceCounter() = default;
  SourceCounter(const SourceCounter&) = delete;
  SourceCounter& operator=(const SourceCounter&) = delete;
  ~SourceCounter() { Remove(); }

  void Subscribe(std::string_view source, const Enemy* target, const Enemy* nearby = nullptr);
  void Remove();
  const SourceCounts& counts() const { return state_->counts; }

 private:
  struct State {
    std::string source;
    const Enemy* target = nullptr;
    const Enemy* nearby = nullptr;
    SourceCounts counts;
  };
  void Count(Enemy* enemy, DamageContainer& dc);
  std::shared_ptr<State> state_ = std::make_shared<State>();
  engine::Event<Enemy*, DamageContainer&>::Token token_ = 0;
  bool subscribed_ = false;
};

// ---- Pin and teleport ---------------------------------------------------------------------------

// Pin saves the player's body constraints (then freezes all motion and rotation) and the body's
// position. TeleportBy(k) puts the body at the saved position + world right × k, the player object
// where the body is, and has physics take the moved transforms at once. Restore puts body and
// object back at the saved position, then the saved constraints.
class PinnedPlayer {
 public:
  bool Pin(MyPlayer& player);
  void TeleportBy(float k);
  void Restore();
  engine::Vector3 savedPosition() const { return position_; }

 private:
  engine::Handle<MyPlayer> player_;
  engine::Handle<engine::Rigidbody> body_;
  SavedBodyConstraints constraints_;
  engine::Vector3 position_;
};

engine::Rigidbody* PlayerBody(const MyPlayer& player);

// ---- Searches -----------------------------------------------------------------------------------

// The first damageable enemy, searched 10 times 0.5 s of real time apart; after the tenth empty
// search it waits once more before the probe writes its no-live-enemy line (about 5 s in all).
engine::Routine SearchLiveEnemy(Enemy*& enemy);
inline constexpr int kLiveEnemySearches = 10;
inline constexpr float kSearchInterval = 0.5f;

// Up to `tries` attempts, `kSearchInterval` apart: each clears the list and walks the live enemies,
// taking each damageable one until the list holds `count`. The list may end shorter.
engine::Routine SearchLiveEnemies(std::vector<engine::Handle<Enemy>>& enemies, int count = 3, int tries = 20);

// ---- Readiness wait of the item probes that start with the stage -----------------------------------

enum class ItemProbeReadiness : uint8_t {
  Playing,  // the game manager plays (the mask probe)
  Started,  // the player has started; whether the game plays is not asked (the tonic probe)
};
inline constexpr float kItemProbeReadiness = 120;  // real seconds

// Waits a frame at a time, up to 120 s, for the stage's player with its inventory and item
// inventory, the enemy manager and the data registry (and what `readiness` adds); `player` is the
// stage's player at the end, or none. The caller then checks HasItemProbeObjects once more.
engine::Routine WaitForItemProbePlayer(MyPlayer*& player, ItemProbeReadiness readiness);
bool HasItemProbeObjects(const MyPlayer* player);

// ---- Rigged draws -------------------------------------------------------------------------------

// Generators whose double draw is fixed; every other draw is the base generator's, seeded from the
// tick counter like the game's own.
class MaskProbeRandom : public engine::SystemRandom {
 public:
  MaskProbeRandom();
  // 0.2 as the items' float chances hold it, so a product of exactly 0.2 does not proc.
  double NextDouble() override { return static_cast<double>(0.2f); }
};

class JoesProbeRandom : public engine::SystemRandom {
 public:
  JoesProbeRandom();
  double NextDouble() override { return 0.0; }
};

// Puts `generator` in the shared generator's place for exactly `call`, and the previous generator
// back right after it, also when it throws.
template <class Call>
decltype(auto) RiggedDraw(std::unique_ptr<engine::SystemRandom> generator, Call&& call) {
  struct PutBack {
    std::unique_ptr<engine::SystemRandom>& rigged;
    ~PutBack() { std::swap(MyRandom::random, rigged); }
  };
  std::swap(MyRandom::random, generator);
  PutBack putBack{generator};
  return std::forward<Call>(call)();
}

// The members of the game's classes that these probe families reach by name.
void RegisterFamilyMembers();
