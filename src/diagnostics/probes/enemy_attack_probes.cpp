/*
 * Measures knockback, enemy attacks and a damaging cactus on a running stage and logs the figures.
 * The enemy tests switch the waves off, spawn one enemy near the player, wait until it can act,
 * provoke the action and read the first figures before yielding; the rest are read after a timed
 * wait. For a scheduled attack the wait also holds the scheduler back, so that the attack starts
 * in a known frame. The cactus test instead moves the player onto the hazard. Player and wave
 * state is saved before it is changed, and a full run puts it back after its last log line. After
 * a wait, enemies and players are fetched again through handles, since they may be gone.
 */
#include "diagnostics/probes/enemy_attack_probes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat_explosion.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/attacks/ground_strikes.h"
#include "enemies/attacks/shots_and_lasers.h"
#include "enemies/enemy.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_special_attack.h"
#include "enemies/enemy_stats.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "run/inventory/player_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "world/world_hazards.h"

using engine::Vector3;

namespace attackprobes {

namespace {

// Returns a reference, so the knockback test can clear the velocity between two measurements as
// well as read it.
Vector3& KnockbackVelocity(EnemyMovementRb& movement) {
  return NamedMembers::Field<Vector3>(movement, "EnemyMovementRb", "knockbackVelocity");
}

// An enemy that died meanwhile may already be back in its pool and inactive; releasing it again is
// avoided.
void ReleaseIfActive(const engine::Handle<Enemy>& handle) {
  Enemy* enemy = handle.get();
  if (enemy && enemy->gameObject().activeInHierarchy()) enemy->ReleaseToPool();
}

using AttackList = std::vector<std::shared_ptr<const EnemySpecialAttack>>;
using PlayerHits = CountingHandler<PlayerHealth*, const DamageContainer&, bool>;

// False also covers a missing enemy or body. A caller that takes "not kinematic" as a good sign
// has to check separately that the enemy still exists.
bool IsKinematic(const Enemy* enemy) {
  const engine::Rigidbody* body = enemy ? enemy->rb.get() : nullptr;
  return body && body->isKinematic();
}

// A pool with 5 objects, 4 of them inactive, gives 1. The result -1 marks a missing pool, so it
// cannot be mistaken for an idle one.
int ActiveCount(const StagePools::PoolPtr& pool) {
  return pool ? pool->CountAll() - pool->CountInactive() : -1;
}

// The manager is looked up on each call, so a count after a wait comes from the manager present at
// that time.
int ActiveCount(StagePools::PoolPtr PoolManager::*pool) {
  PoolManager* pools = PoolManager::Instance.get();
  return pools ? ActiveCount(pools->*pool) : -1;
}

// The pool of an attack's objects by the attack's name; none before the attack's first use.
const StagePools::PoolPtr* AttackPool(const std::string& name) {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools || !pools->enemyAttacksPools) return nullptr;
  auto it = pools->enemyAttacksPools->find(name);
  return it == pools->enemyAttacksPools->end() ? nullptr : &it->second;
}

// -1 says that no pool exists under this name, 0 that there is one and its objects have all been
// returned.
int AttackActive(const std::string& name) {
  const StagePools::PoolPtr* pool = AttackPool(name);
  return pool ? ActiveCount(*pool) : -1;
}

// The pointer does not own the controller; the enemy's shared_ptr does. Fetch it again after a
// wait instead of keeping it.
SpecialAttackController* Controller(Enemy& enemy) {
  return NamedMembers::Field<std::shared_ptr<SpecialAttackController>>(enemy, "Enemy",
                                                                       "specialAttackController")
      .get();
}

float& NextCheckTime(SpecialAttackController& controller) {
  return NamedMembers::Field<float>(controller, "SpecialAttackController", "nextCheckTime");
}

// This is the controller's own list, not a copy: erasing from it changes what the enemy can
// choose.
AttackList& Attacks(SpecialAttackController& controller) {
  return NamedMembers::Field<AttackList>(controller, "SpecialAttackController", "attacks");
}

// The scheduler checks at once, sees the target at 10 m and chooses: the first ready attack whose
// trigger distance covers 10 starts now, when the enemy is free to act.
void ForceAttack(Enemy& enemy) {
  SpecialAttackController* controller = Controller(enemy);
  if (!controller || !enemy.enemyMovement) return;
  // Zero makes the check due at once and undoes the delay that WaitUntilAttackReady has set.
  NextCheckTime(*controller) = 0;
  // Set directly before the tick, so that no movement update can put the real distance back in
  // between.
  enemy.enemyMovement->distanceToTarget = kForcedDistance;
  controller->Tick();
}

// A fresh enemy rises first and its attacks become ready only after their initial cooldowns: the
// forced choice waits (at most 20 s of real time) until it stands free to act with the attack
// `name` ready. Meanwhile the scheduler is held back, so that the attack starts only when forced.
engine::Routine WaitUntilAttackReady(engine::Handle<Enemy> handle, std::string name) {
  // Handle and name are taken by value, because the coroutine's frame outlives the call and a
  // reference to a temporary would dangle. The deadline runs on the probe clock while cooldowns
  // run on game time, so slow game time cannot stretch the wait.
  const float deadline = ProbeClock::Now() + kRiseDeadline;
  while (ProbeClock::Now() < deadline) {
    Enemy* enemy = handle.get();
    SpecialAttackController* controller = enemy ? Controller(*enemy) : nullptr;
    // The coroutine reports nothing back: a ready attack, a passed deadline and a vanished enemy
    // all end it alike. Callers must look at the enemy again.
    if (!controller) co_return;
    // Renewed each frame, this keeps the scheduler's next check one second of game time ahead: at
    // 50.0 it is moved to 51.0, a frame later a little further.
    NextCheckTime(*controller) = MyTime::time + 1;
    bool ready = enemy->state == EEnemyState::Default && !controller->isAttacking;
    for (const auto& attack : Attacks(*controller)) {
      // Only the wanted attack's cooldown matters; others may still be running.
      if (!attack || attack->attackName != name) continue;
      auto it = controller->cooldowns.find(attack.get());
      // Ready once the stored time is reached: at 30.0 an entry of 32.5 still blocks and one of
      // 30.0 does not. An attack without an entry counts as ready.
      if (it != controller->cooldowns.end() && it->second > MyTime::time) ready = false;
    }
    if (ready) co_return;
    co_await engine::NextFrame();
  }
}

// The first live attack object of kind T using the attack `name`.
template <class T>
engine::Handle<T> LiveAttackObject(const std::string& name) {
  // Objects that carry no attack are passed over. With several matches the first one the engine
  // lists is taken.
  for (T* object : engine::FindObjectsOfType<T>())
    if (object->specialAttack && object->specialAttack->attackName == name) return object;
  return nullptr;
}

// hp, shield, the body's constraints and the Player/Enemy layer setting, saved and put back in
// that reverse order: the body frozen, contacts between player and enemies ignored, no shield and
// 2000 hp. Without a body only the health is protected.
class ProtectedPlayer {
 public:
  // The player must have passed HasHealth, since inventory and health are dereferenced unchecked.
  // Each value is saved before it is overwritten.
  void Protect(MyPlayer& player) {
    PlayerHealth& health = *player.inventory->playerHealth;
    health_.Save(health);
    if (engine::Rigidbody* body = PlayerBody(player)) constraints_.FreezeAll(*body);
    layers_.Save(engine::LayerMask::NameToLayer("Player"), engine::LayerMask::NameToLayer("Enemy"));
    layers_.Set(true);
    health.shield = 0;
    health.hp = 2000;
  }
  // Called after the last log line, because the logged hpAfter must be read from the 2000 set
  // above and not from the restored health.
  void Restore() {
    constraints_.Restore();
    layers_.Restore();
    health_.Restore();
  }

 private:
  SavedHealth health_;
  SavedBodyConstraints constraints_;
  SavedLayerCollision layers_;
};

// Tests the whole chain down to the health. It is asked again after waits, as the player may have
// gone during them.
bool HasHealth(const MyPlayer* player) {
  return player && player->inventory && player->inventory->playerHealth;
}

// Counts on counters["hits"] the player's hits that `counts` accepts.
template <class Accept>
void CountPlayerHits(PlayerHits& handler, const std::shared_ptr<ProbeCounters>& counters, MyPlayer& player,
                     Accept accept) {
  (*counters)["hits"] = 0;
  // The pointer is kept only to compare identities and is not dereferenced in the handler.
  const PlayerHealth* health = player.inventory->playerHealth.get();
  handler.Subscribe(PlayerHealth::A_TakeDamage, counters,
                    [health, accept](ProbeCounters& c, PlayerHealth* hit, const DamageContainer& dc, bool) {
                      // The event is not bound to one health object, so hits on any other are
                      // filtered out here.
                      if (hit == health && accept(dc)) ++c["hits"];
                    });
}

}  // namespace

// ---- ProbeKnockback -----------------------------------------------------------------------------

engine::Routine ProbeKnockback(MyPlayer& player) {
  // With waves off, the spawned enemy is less likely to be jostled while it is measured. Each exit
  // below has to call Restore.
  SavedWaves waves;
  waves.SwitchOff();
  engine::Handle<Enemy> skeleton =
      SpawnDiagnosticEnemy(EEnemy::Skeleton, OffsetFromPlayerFeet(player, kWorldRight, 25));
  if (!skeleton.get() || !skeleton->enemyMovement || !skeleton->rb) {
    engine::Log::Info("Knockback probe: spawn failed");
    waves.Restore();
    co_return;
  }
  // A rising enemy is kinematic and takes no knockback: the measurement starts once it stands.
  const float deadline = ProbeClock::Now() + kRiseDeadline;
  // The deadline keeps an enemy that never finishes rising from holding the probe forever.
  while (skeleton.get() && skeleton->IsTeleporting() && ProbeClock::Now() < deadline)
    co_await engine::NextFrame();
  // Resolved after the waiting and good until the next yield; behind it the handle is asked again.
  Enemy* s = skeleton.get();
  if (!s || !s->enemyMovement || !s->rb) {
    engine::Log::Info("Knockback probe: spawn failed");
    waves.Restore();
    co_return;
  }
  EnemyMovementRb& movement = *s->enemyMovement;
  engine::Rigidbody& body = *s->rb;
  DamageContainer hit(0, "knockback probe");
  hit.knockback = 6;
  hit.direction = kWorldRight;
  const float resistance = EnemyStats::GetKnockbackResistance(*s);

  movement.Knockback(hit);
  const Vector3 direct = KnockbackVelocity(movement);
  // Cleared so that the kinematic reading shows only what the second call did. An ignored
  // knockback leaves it at zero.
  KnockbackVelocity(movement) = Vector3::zero;
  body.SetIsKinematic(true);
  movement.Knockback(hit);
  const Vector3 kinematic = KnockbackVelocity(movement);
  // Made dynamic again before the knock-up, since a kinematic body does not respond to velocity.
  body.SetIsKinematic(false);
  movement.KnockUp(3);
  // Read before any physics step, so gravity has not yet reduced it.
  const float knockUpY = body.velocity().y;
  // Stopped, so that the knock-up does not carry the enemy away from the place where the blast is
  // set.
  body.SetVelocity(Vector3::zero);

  engine::GameObject* blast = engine::GameObject::Create("Knockback diagnostic explosion");
  // The blast sits 4 to the left of the enemy with a radius of 8, so the enemy stands at half the
  // radius and an outward push points right, like the direct hit.
  blast->transform().SetPosition(s->transform().position() - kWorldRight * 4);
  auto* explosion = blast->AddComponent<CombatExplosion>();
  explosion->radius = 8;
  explosion->enemyKnockback = 6;
  // The enemy's and the blast's positions are brought into physics before the explosion gets its
  // frames to run.
  engine::Physics::SyncTransforms();
  engine::Handle<engine::GameObject> blastHandle = blast;
  co_await engine::NextFrame();
  co_await engine::NextFrame();

  s = skeleton.get();
  // Zero means either no push or no enemy; the logged `alive` tells the two apart.
  const Vector3 pushed = s && s->enemyMovement ? KnockbackVelocity(*s->enemyMovement) : Vector3::zero;
  engine::Log::Info(
      "Knockback probe: resistance={0:F3}, direct={1}, kinematic={2}, knockUpY={3:F3}, explosion={4}, "
      "alive={5}",
      resistance, direct, kinematic, knockUpY, pushed, s && s->gameObject().activeInHierarchy());
  // The explosion may have removed its own object by now, so the handle decides whether there is
  // anything left to destroy.
  if (engine::GameObject* b = blastHandle.get()) engine::Destroy(b);
  ReleaseIfActive(skeleton);
  waves.Restore();
}

// ---- ProbeHitscan -------------------------------------------------------------------------------

engine::Routine ProbeHitscan(MyPlayer& player) {
  // The name selects the attack in the cooldown wait, finds its live object and is the key of its
  // pool, so one constant serves all three.
  static const std::string kAttack = "BanditAttack";
  engine::Handle<MyPlayer> self = &player;
  SavedWaves waves;
  waves.SwitchOff();
  engine::Handle<Enemy> bandit =
      SpawnDiagnosticEnemy(EEnemy::Bandit, OffsetFromPlayerFeet(player, kWorldForward, 10));
  // After a failed spawn the wait is skipped and the check below handles it together with an enemy
  // or player lost while waiting.
  if (bandit.get()) co_await WaitUntilAttackReady(bandit, kAttack);
  Enemy* b = bandit.get();
  MyPlayer* p = self.get();
  if (!b || !HasHealth(p)) {
    engine::Log::Info("Hitscan probe: spawn failed");
    waves.Restore();
    co_return;
  }
  ProtectedPlayer guard;
  // Protection starts only after the wait, so the health saved is what the player has just before
  // the attack.
  guard.Protect(*p);
  auto counters = std::make_shared<ProbeCounters>();
  PlayerHits hits;
  // Subscribed before the attack is forced, so that no early shot is missed. Hits are told by
  // their damage source here, while the cactus projectile test compares the shooter.
  CountPlayerHits(hits, counters, *p, [](const DamageContainer& dc) { return dc.damageSource == "Enemy"; });
  ForceAttack(*b);
  // From here to the wait everything is read in the frame of the forced start, before warnings or
  // attack objects can expire.
  const bool startedIdle = IsKinematic(b);
  const int warningStart = ActiveCount(&PoolManager::warningTubePool);
  const int attackStart = AttackActive(kAttack);
  engine::Handle<EnemySpecialAttackHitscanMultiple> volley =
      LiveAttackObject<EnemySpecialAttackHitscanMultiple>(kAttack);
  co_await engine::RealSeconds(4);
  // No volley started: no shots to read.
  EnemySpecialAttackHitscanMultiple* v = volley.get();
  const int shots = v ? NamedMembers::Field<int>(*v, "EnemySpecialAttackHitscanMultiple", "numSpawned") : -1;
  p = self.get();
  // `resumed` asks for a live bandit first, since IsKinematic is false for a missing one too.
  engine::Log::Info(
      "Hitscan probe: startedIdle={0}, warningStart={1}, attackStart={2}, shots={3}, hits={4}, hpAfter={5}, "
      "warningsAfter={6}, attacksAfter={7}, resumed={8}",
      startedIdle, warningStart, attackStart, shots, counters->Get("hits"),
      HasHealth(p) ? p->inventory->playerHealth->hp : -1, ActiveCount(&PoolManager::warningTubePool),
      AttackActive(kAttack), bandit.get() && !IsKinematic(bandit.get()));
  // The counter goes first, then the player's state; the waves come last, once the bandit has been
  // released.
  hits.Remove();
  guard.Restore();
  ReleaseIfActive(bandit);
  waves.Restore();
}

// ---- ProbeSpecialAttack -------------------------------------------------------------------------

engine::Routine ProbeSpecialAttack(MyPlayer& player) {
  static const std::string kAttack = "StoneAttackClose";
  engine::Handle<MyPlayer> self = &player;
  SavedWaves waves;
  waves.SwitchOff();
  engine::Handle<Enemy> golem =
      SpawnDiagnosticEnemy(EEnemy::MinibossGolem, OffsetFromPlayerFeet(player, kWorldForward, 10));
  if (!golem.get()) {
    engine::Log::Info("Special attack probe: spawn failed");
    waves.Restore();
    co_return;
  }
  const float deadline = ProbeClock::Now() + kRiseDeadline;
  while (golem.get() && golem->IsTeleporting() && ProbeClock::Now() < deadline) co_await engine::NextFrame();
  // Three outcomes end the loop: the golem stands, it is gone, or the deadline passed. Only the
  // first goes on, and only with the player's health still there.
  if (!golem.get() || golem->IsTeleporting() || !HasHealth(self.get())) {
    engine::Log::Info("Special attack probe: teleport did not finish");
    waves.Restore();
    co_return;
  }
  // Its attacks' initial cooldowns may outlast the rise.
  co_await WaitUntilAttackReady(golem, kAttack);
  Enemy* g = golem.get();
  MyPlayer* p = self.get();
  if (!g || !HasHealth(p)) {
    engine::Log::Info("Special attack probe: teleport did not finish");
    waves.Restore();
    co_return;
  }
  // The golem's strike meets a player whose body and layers are left alone; only the health is
  // saved and reset.
  SavedHealth health;
  health.Save(*p->inventory->playerHealth);
  health.MakeClean();
  const int hpBefore = p->inventory->playerHealth->maxHp;
  SpecialAttackController* controller = Controller(*g);
  if (!controller) {
    engine::Log::Info("Special attack probe: controller unavailable");
    waves.Restore();
    co_return;
  }
  // Only the close strike is left to choose; the golem is released afterwards, list and all.
  AttackList& attacks = Attacks(*controller);
  // Null entries go as well as other attacks, so a list of three with one match shrinks to one,
  // and ForceAttack can start nothing else.
  std::erase_if(attacks, [](const auto& attack) { return !attack || attack->attackName != kAttack; });
  ForceAttack(*g);
  // An attack's pool appears with its first use, so a missing pool means that the strike did not
  // start.
  if (!AttackPool(kAttack)) {
    engine::Log::Info("Special attack probe: target attack did not start");
    waves.Restore();
    co_return;
  }
  const bool startedIdle = g->state == EEnemyState::Idle && IsKinematic(g);
  const int warningStart = ActiveCount(&PoolManager::warningSpherePool);
  const int activeAttack = AttackActive(kAttack);
  // Two readings follow: health and warning after 1.4 s, pool and golem 2.5 s later, at 3.9 s.
  // Damage taken in the second stretch therefore does not enter hpAfter.
  co_await engine::RealSeconds(1.4f);
  p = self.get();
  const int hpAfter = HasHealth(p) ? p->inventory->playerHealth->hp : -1;
  const int warningAfter = ActiveCount(&PoolManager::warningSpherePool);
  co_await engine::RealSeconds(2.5f);
  g = golem.get();
  // To count as resumed the golem must be back in its default state and also have a body that
  // physics moves again.
  engine::Log::Info(
      "Special attack probe: startedIdle={0}, warningStart={1}, activeAttack={2}, hpBefore={3}, hpAfter={4}, "
      "warningAfter={5}, poolAfter={6}, resumed={7}",
      startedIdle, warningStart, activeAttack, hpBefore, hpAfter, warningAfter, AttackActive(kAttack),
      g && g->state == EEnemyState::Default && !IsKinematic(g));
  health.Restore();
  ReleaseIfActive(golem);
  waves.Restore();
}

// ---- ProbeCactus --------------------------------------------------------------------------------

engine::Routine ProbeCactus(MyPlayer& player) {
  static const std::string kAttack = "CactusProjectile";
  engine::Handle<MyPlayer> self = &player;
  SavedWaves waves;
  waves.SwitchOff();
  engine::Handle<Enemy> cactus =
      SpawnDiagnosticEnemy(EEnemy::CactusShooter, OffsetFromPlayerFeet(player, kWorldForward, 10));
  if (cactus.get()) co_await WaitUntilAttackReady(cactus, kAttack);
  Enemy* c = cactus.get();
  MyPlayer* p = self.get();
  if (!c || !HasHealth(p)) {
    engine::Log::Info("Cactus probe: spawn failed");
    waves.Restore();
    co_return;
  }
  // The player's weapons stay on in this test, so a large health keeps the cactus from dying
  // before its projectile has landed.
  c->SetDiagnosticHealth(10000);
  ProtectedPlayer guard;
  guard.Protect(*p);
  auto counters = std::make_shared<ProbeCounters>();
  PlayerHits hits;
  // Kept for the identity comparison in the filter, which counts hits from this cactus and no
  // other enemy.
  const Enemy* shooter = c;
  CountPlayerHits(hits, counters, *p,
                  [shooter](const DamageContainer& dc) { return dc.enemy.get() == shooter; });
  ForceAttack(*c);
  engine::Handle<EnemySpecialAttackCactusProjectile> projectile =
      LiveAttackObject<EnemySpecialAttackCactusProjectile>(kAttack);
  const int warningStart = ActiveCount(&PoolManager::warningSpherePool);
  // The centre is taken before the wait as the zero of the arc: a start at 1.5 and a projectile at
  // 4.0 after 0.45 s give 2.50.
  const float startY = c->GetCenterPosition().y;
  co_await engine::RealSeconds(0.45f);
  // No projectile in flight: no height to compare.
  const float height =
      projectile.get() ? projectile->transform().position().y : std::numeric_limits<float>::quiet_NaN();
  // The remaining flight and the impact fall into this wait, so hits and warnings are read 2.45 s
  // after the start.
  co_await engine::RealSeconds(2);
  p = self.get();
  // Without a projectile the height is NaN and so is the difference, which cannot be taken for a
  // flat arc of 0.
  engine::Log::Info(
      "Cactus probe: warningStart={0}, arcHeightAboveStart={1:F2}, hitsFromCactus={2}, hpAfter={3}, "
      "warningAfter={4}, projectileAfter={5}, resumed={6}",
      warningStart, height - startY, counters->Get("hits"),
      HasHealth(p) ? p->inventory->playerHealth->hp : -1, ActiveCount(&PoolManager::warningSpherePool),
      AttackActive(kAttack), cactus.get() && !IsKinematic(cactus.get()));
  hits.Remove();
  guard.Restore();
  ReleaseIfActive(cactus);
  waves.Restore();
}

// ---- ProbeBoomer --------------------------------------------------------------------------------

engine::Routine ProbeBoomer(MyPlayer& player) {
  engine::Handle<MyPlayer> self = &player;
  // Checked before anything is changed, so this exit has nothing to restore.
  if (!HasHealth(&player)) co_return;
  SavedWaves waves;
  waves.SwitchOff();
  SavedHealth health;
  health.Save(*player.inventory->playerHealth);
  health.MakeClean();
  // Read after the reset, so it is the figure the explosion starts from and not the player's
  // earlier health.
  const int hpBefore = player.inventory->playerHealth->hp;
  engine::Handle<Enemy> spider =
      SpawnDiagnosticEnemy(EEnemy::BoomerSpider, OffsetFromPlayerFeet(player, kWorldForward, 2));
  // Movement and data are required besides the enemy itself, as both are dereferenced below.
  if (!spider.get() || !spider->enemyMovement || !spider->enemyData) {
    engine::Log::Info("Boomer probe: spawn failed");
    health.Restore();
    waves.Restore();
    co_return;
  }
  Enemy* s = spider.get();
  auto counters = std::make_shared<ProbeCounters>();
  CountingHandler<Enemy*> released;
  // The release is recorded when it happens, since the object may be reused or gone by the time
  // the log line is written.
  released.Subscribe(Enemy::A_EnemyReleasedFromPool, counters, [s](ProbeCounters& c, Enemy* enemy) {
    if (enemy == s) c["released"] = 1;
  });
  // Searches the effect manager's list of exploding enemies by identity. It answers false for a
  // null enemy, so it can be asked again after the wait with whatever the handle returns.
  auto exploding = [](const Enemy* enemy) {
    const EffectManager* effects = EffectManager::Instance.get();
    if (!effects || !enemy) return false;
    const auto& list = effects->currentlyExplodingEnemy;
    return std::any_of(list.begin(), list.end(), [enemy](const auto& e) { return e.get() == enemy; });
  };
  // The distance is faked and the behaviour stepped by hand in one go, so the spider decides at
  // once as if it had already reached the player.
  s->enemyMovement->distanceToTarget = 1;
  EnemyBehaviour::Step(*s);
  const bool started = exploding(s);
  const int warningAtStart = ActiveCount(&PoolManager::warningSpherePool);
  const bool dying = s->IsDeadOrDyingNextFrame();
  // Taken now because the spider may be gone later. The cast drops the fraction: 12.9 is logged as
  // 12.
  const int damage = static_cast<int>(s->enemyData->damage);
  co_await engine::RealSeconds(1.5f);
  MyPlayer* p = self.get();
  engine::Log::Info(
      "Boomer probe: started={0}, dying={1}, warningAtStart={2}, warningAfter={3}, released={4}, "
      "stillExploding={5}, playerHpBefore={6}, playerHpAfter={7}, damage={8}, activeExplosions={9}",
      started, dying, warningAtStart, ActiveCount(&PoolManager::warningSpherePool),
      counters->Get("released") == 1, exploding(spider.get()), hpBefore,
      HasHealth(p) ? p->inventory->playerHealth->hp : -1, damage,
      engine::FindObjectsOfType<CombatExplosion>().size());
  released.Remove();
  health.Restore();
  waves.Restore();
}

// ---- ProbeCactusHazard --------------------------------------------------------------------------

engine::Routine ProbeCactusHazard() {
  MyPlayer* found = nullptr;
  co_await WaitForReadyPlayer(found, 120, [](MyPlayer& p) {
    // A player counts as ready only outside teleports and cutscenes and with working input,
    // because the test is about to move the body and switch the input off itself.
    const GameManager* game = GameManager::Instance.get();
    const PlayerInput* input = p.playerInput.get();
    return !p.isTeleporting && game && !game->cutscene && p.playerMovement && input &&
           input->gameObject().activeInHierarchy() && input->enabled() && p.inventory && HasHealth(&p) &&
           EnemyManager::Instance.get();
  });
  // Looked up after the wait, so the search covers the stage as it is once the player is ready.
  DamagePlayerCollider* cactus = engine::FindObjectOfType<DamagePlayerCollider>();
  if (!found || !cactus || !EnemyManager::Instance.get()) {
    // If both flags are false in the log, the enemy manager was what was missing.
    engine::Log::Info("Cactus hazard probe: missing player={0}, cactus={1}", found == nullptr,
                      cactus == nullptr);
    co_return;
  }
  engine::Collider* collider = cactus->gameObject().GetComponent<engine::Collider>();
  engine::Rigidbody* body = PlayerBody(*found);
  if (!collider || !body || !HasHealth(found)) {
    engine::Log::Info("Cactus hazard probe: missing collider or rigidbody");
    co_return;
  }
  engine::Handle<MyPlayer> self = found;
  engine::Handle<DamagePlayerCollider> hazard = cactus;
  SavedWaves waves;
  waves.SwitchOff();
  // Weapons and waves are both off, so that fighting does not mix with the contact being measured.
  DisabledWeapons weapons;
  weapons.DisableAll(*found->inventory);
  PlayerHealth& health = *found->inventory->playerHealth;
  const int savedHp = health.hp;
  // The log line below repeats this 10000 as hpBefore, so the two must be changed together.
  health.hp = 10000;

  // The last hit wins: its knockback and direction.
  struct Contact {
    int hits = 0;
    float knockback = 0;
    Vector3 direction;
  };
  // Shared with the handler, so the record stays valid for as long as either side holds it.
  auto contact = std::make_shared<Contact>();
  CountingHandler<PlayerHealth*, const DamageContainer&, bool> handler;
  handler.Subscribe(PlayerHealth::A_TakeDamage, [contact](PlayerHealth*, const DamageContainer& dc, bool) {
    if (dc.damageSource != "Cactus") return;
    ++contact->hits;
    contact->knockback = dc.knockback;
    contact->direction = dc.direction;
  });
  // Without input the player does not walk off the spot during the two seconds.
  if (found->playerInput) found->playerInput->SetEnabled(false);
  const engine::Bounds box = collider->bounds();
  // A point on the collider's right face: a centre at x=10 with a half width of 0.5 gives 10.5.
  // The player's body then overlaps the hazard from the side.
  const Vector3 against = box.center + kWorldRight * box.extents.x;
  // Old motion is stopped first, or it would carry the player off the cactus. Body and transform
  // then get the same place before the sync.
  body->SetVelocity(Vector3::zero);
  body->SetPosition(against);
  found->transform().SetPosition(against);
  engine::Physics::SyncTransforms();
  // Name, layer and class are copied before the wait, so the log can still give them if the cactus
  // disappears.
  const std::string cactusName(cactus->gameObject().name());
  const int layer = cactus->gameObject().layer();
  const std::string colliderClass = collider->type().name;
  co_await engine::RealSeconds(2);

  MyPlayer* p = self.get();
  const StageData* stage = MapController::currentStage.get();
  engine::Log::Info(
      "Cactus hazard probe: stage={0}, cactus={1}, layer={2}, collider={3}, hits={4}, hpBefore={5}, "
      "hpAfter={6}, "
      "knockback={7}, direction={8}, configuredDamage={9}",
      stage ? stage->name : std::string("none"), cactusName, layer, colliderClass, contact->hits, 10000,
      HasHealth(p) ? p->inventory->playerHealth->hp : -1, contact->knockback, contact->direction,
      hazard.get() ? hazard->damage : 0.0f);
  // Counting stops before the state goes back. Input and health are restored only if the player
  // still exists, while waves and weapons are restored in any case.
  handler.Remove();
  if (p && p->playerInput) p->playerInput->SetEnabled(true);
  if (HasHealth(p)) p->inventory->playerHealth->hp = savedHp;
  waves.Restore();
  weapons.Restore();
}

}  // namespace attackprobes

// The cactus hazard entry ignores its arguments and waits for a player by itself; the others
// dereference args.player and need one from the start.
void RegisterEnemyAttackProbes(ProbeRegistry& registry) {
  registry.Add("ProbeHitscan",
               [](const ProbeArgs& args) { return attackprobes::ProbeHitscan(*args.player); });
  registry.Add("ProbeSpecialAttack",
               [](const ProbeArgs& args) { return attackprobes::ProbeSpecialAttack(*args.player); });
  registry.Add("ProbeCactus", [](const ProbeArgs& args) { return attackprobes::ProbeCactus(*args.player); });
  registry.Add("ProbeBoomer", [](const ProbeArgs& args) { return attackprobes::ProbeBoomer(*args.player); });
  registry.Add("ProbeCactusHazard", [](const ProbeArgs&) { return attackprobes::ProbeCactusHazard(); });
  registry.Add("ProbeKnockback",
               [](const ProbeArgs& args) { return attackprobes::ProbeKnockback(*args.player); });
}
