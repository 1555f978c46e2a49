#include "diagnostics/probes/ghost_king_probes.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/graveyard_probes.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/ghost_king_attack_darkness.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_special_attack.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "interactables/graveyard_boss_room.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/pools/pool_manager.h"

using engine::Vector3;
using namespace graveyardprobe;

namespace {

using Attack = std::shared_ptr<const EnemySpecialAttack>;
using Scheduler = std::shared_ptr<SpecialAttackController>;
using TakeDamage = CountingHandler<PlayerHealth*, const DamageContainer&, bool>;

constexpr const char* kScheduler = "SpecialAttackController";

Scheduler SchedulerOf(Enemy& boss) {
  return NamedMembers::Field<Scheduler>(boss, "Enemy", "specialAttackController");
}

bool& Attacking(SpecialAttackController& s) {
  return NamedMembers::Field<bool>(s, kScheduler, "isAttacking");
}

Attack& CurrentAttack(SpecialAttackController& s) {
  return NamedMembers::Field<Attack>(s, kScheduler, "currentAttack");
}

float& NextCheckTime(SpecialAttackController& s) {
  return NamedMembers::Field<float>(s, kScheduler, "nextCheckTime");
}

std::vector<Attack>& AttackSet(SpecialAttackController& s) {
  return NamedMembers::Field<std::vector<Attack>>(s, kScheduler, "attacks");
}

void UseSpecialAttack(SpecialAttackController& s, const Attack& attack) {
  NamedMembers::Invoke<SpecialAttackController, Attack>(s, kScheduler, "UseSpecialAttack", attack);
}

bool ActiveInScene(const Enemy* enemy) {
  return enemy && enemy->gameObject().activeInHierarchy();
}

bool Alive(const MyPlayer* player) {
  const PlayerHealth* health = HealthOf(player);
  return health && health->hp > 0;
}

int InUse(const StagePools::PoolPtr& pool) {
  return pool->CountAll() - pool->CountInactive();
}

// Objects in use in the warning circles' pool, or in the attack pool of that name; -1 without it.
int WarningsInUse() {
  PoolManager* pools = PoolManager::Instance.get();
  return pools && pools->warningSpherePool ? InUse(pools->warningSpherePool) : -1;
}

int AttacksInUse(const std::string& name) {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools || !pools->enemyAttacksPools) return -1;
  auto it = pools->enemyAttacksPools->find(name);
  return it != pools->enemyAttacksPools->end() && it->second ? InUse(it->second) : -1;
}

engine::Collider* PlayerCollider(MyPlayer& player) {
  return player.gameObject().GetComponent<engine::Collider>();
}

// What the darkness and strike probes change for their measurements and put back on every way
// out: it lives in the routine's frame and acts once, when told or when the frame goes.
struct MeasurementGuard {
  TakeDamage hit;
  CountingHandler<> blast;
  engine::Handle<engine::Collider> playerCollider, bossCollider;
  bool ignoring = false;
  SavedBodyConstraints constraints;
  std::function<void()> extra;  // the strike probe's attack set
  bool armed = false;

  MeasurementGuard() = default;
  MeasurementGuard(const MeasurementGuard&) = delete;
  MeasurementGuard& operator=(const MeasurementGuard&) = delete;
  ~MeasurementGuard() { Run(); }

  // Both colliders kept apart, the body frozen and at rest.
  void SetUp(MyPlayer& player, Enemy& boss) {
    armed = true;
    engine::Collider* own = PlayerCollider(player);
    engine::Collider* theirs = boss.collider.get();
    if (own && theirs) {
      playerCollider = own;
      bossCollider = theirs;
      engine::Physics::IgnoreCollision(*own, *theirs, true);
      ignoring = true;
    }
    if (engine::Rigidbody* body = BodyOf(&player)) {
      constraints.FreezeAll(*body);
      body->SetVelocity(Vector3::zero);
    }
  }
  void Run() {
    if (!armed) return;
    armed = false;
    hit.Remove();
    blast.Remove();
    if (extra) extra();
    extra = nullptr;
    engine::Collider* own = playerCollider.get();
    engine::Collider* theirs = bossCollider.get();
    if (ignoring && own && theirs) engine::Physics::IgnoreCollision(*own, *theirs, false);
    ignoring = false;
    constraints.Restore();
  }
};

// ---- attacks ------------------------------------------------------------------------------------

engine::Routine AttacksProbe(engine::Handle<MyPlayer> player, engine::Handle<Enemy> boss) {
  if (!player || !boss) co_return;
  const Scheduler scheduler = SchedulerOf(*boss);
  if (!scheduler) {
    engine::Log::Info("Ghost King attack probe: controller missing");
    co_return;
  }
  (void)CurrentAttack(*scheduler);
  (void)Attacking(*scheduler);
  SavedBodyConstraints constraints;
  if (engine::Rigidbody* body = BodyOf(player.get())) constraints.FreezeAll(*body);

  std::set<std::string> observed;
  const EnemySpecialAttack* last = nullptr;
  bool wasAttacking = false;
  const float deadline = ProbeClock::Now() + 50;
  while (ProbeClock::Now() < deadline && ActiveInScene(boss.get())) {
    const bool attacking = Attacking(*scheduler);
    const EnemySpecialAttack* current = CurrentAttack(*scheduler).get();
    const bool started = attacking && current && (!wasAttacking || current != last);
    if (started) {
      observed.insert(current->attackName);
      const EnemyMovementRb* movement = boss->enemyMovement.get();
      engine::Log::Info(
          "Ghost King attack probe: started={0}, gameTime={1:F1}, distance={2:F1}, bossState={3}",
          current->attackName, MyTime::time, movement ? movement->distanceToTarget : 0.0f, boss->state);
    }
    last = current;
    wasAttacking = attacking;
    co_await engine::NextFrame();
  }
  std::string names;
  for (const std::string& name : observed) names += (names.empty() ? "" : ",") + name;
  engine::Log::Info("Ghost King attack probe: observed={0}, bossAlive={1}, playerAlive={2}, paused={3}",
                    names, ActiveInScene(boss.get()), Alive(player.get()), MyTime::paused);
  constraints.Restore();
}

// ---- darkness -----------------------------------------------------------------------------------

Attack DarknessAttackOf(const Enemy& boss) {
  if (!boss.enemyData) return nullptr;
  const auto& names = boss.enemyData->specialAttacks;
  if (std::find(names.begin(), names.end(), GhostKingProbes::darknessName) == names.end()) return nullptr;
  return SpecialAttackRegistry::Find(GhostKingProbes::darknessName);
}

void LampsOff(GraveyardBossRoom& room) {
  for (const auto& lamp : room.lamps)
    if (BossLamp* l = lamp.get()) l->Deactivate();
}

engine::Collider* LampCollider(BossLamp& lamp) {
  return lamp.zoneCollider ? lamp.zoneCollider.get() : lamp.gameObject().GetComponent<engine::Collider>();
}

engine::Routine DarknessProbe(engine::Handle<MyPlayer> player, engine::Handle<Enemy> boss,
                              engine::Handle<GraveyardBossRoom> room) {
  if (!player || !boss || !room) co_return;
  const Scheduler scheduler = SchedulerOf(*boss);
  const Attack darkness = DarknessAttackOf(*boss);
  if (!scheduler || !darkness || room->lamps.empty()) {
    engine::Log::Info("Ghost King darkness probe: missing controller, attack or lamps");
    co_return;
  }
  (void)Attacking(*scheduler);
  float deadline = ProbeClock::Now() + 20;
  NextCheckTime(*scheduler) = FLT_MAX;
  while (Attacking(*scheduler) && ProbeClock::Now() < deadline) co_await engine::NextFrame();
  if (Attacking(*scheduler)) {
    engine::Log::Info("Ghost King darkness probe: preceding attack did not finish");
    co_return;
  }
  NextCheckTime(*scheduler) = FLT_MAX;
  if (!player || !boss || !room) co_return;

  MeasurementGuard guard;
  guard.SetUp(*player, *boss);
  engine::Rigidbody* body = BodyOf(player.get());
  const Vector3 exposed = body ? body->position() : player->transform().position();
  auto counts = std::make_shared<ProbeCounters>();
  PlayerHealth* measured = HealthOf(player.get());
  guard.blast.Subscribe(GhostKingAttackDarkness::A_Explode, [counts] {
    ++(*counts)["blasts"];
    (*counts)["shelteredAtBlast"] = GraveyardBossRoom::isPlayerInsideLight ? 1 : 0;
  });
  guard.hit.Subscribe(PlayerHealth::A_TakeDamage,
                      [counts, measured](PlayerHealth* h, const DamageContainer&, bool) {
                        if (h && h == measured) ++(*counts)["hits"];
                      });

  LampsOff(*room);
  static constexpr const char* kPhases[] = {"exposed", "sheltered", "exposed_low_boss_health"};
  for (int phase = 0;; ++phase) {
    PlayerHealth* health = HealthOf(player.get());
    if (!health || !boss) co_return;
    health->hp = health->maxHp;
    health->overheal = 0;
    health->shield = 0;
    MakeVulnerable(*player);
    const int hpBefore = health->hp;
    const int hitsBefore = counts->Get("hits");
    const int blastsBefore = counts->Get("blasts");
    UseSpecialAttack(*scheduler, darkness);
    deadline = ProbeClock::Now() + 20;
    while (counts->Get("blasts") == blastsBefore && ProbeClock::Now() < deadline)
      co_await engine::NextFrame();
    co_await WaitPhysicsStep();
    health = HealthOf(player.get());
    const int hpAfter = health ? health->hp : 0;
    const int blasts = counts->Get("blasts") - blastsBefore;
    engine::Log::Info(
        "Ghost King darkness probe: phase={0}, blasts={1}, shelteredAtBlast={2}, hits={3}, hpBefore={4}, "
        "hpAfter={5}, "
        "alive={6}",
        kPhases[phase], blasts, (counts->Get("shelteredAtBlast") != 0), counts->Get("hits") - hitsBefore,
        hpBefore, hpAfter, hpAfter > 0);
    if (blasts == 0 || hpAfter < 1 || phase == 2) co_return;

    deadline = ProbeClock::Now() + 15;
    while (Attacking(*scheduler) && ProbeClock::Now() < deadline) co_await engine::NextFrame();
    NextCheckTime(*scheduler) = FLT_MAX;
    if (!player || !boss || !room) co_return;

    if (phase == 0) {
      BossLamp* lamp = room->lamps.front().get();
      engine::Collider* zone = lamp ? LampCollider(*lamp) : nullptr;
      if (!zone) {
        engine::Log::Info("Ghost King darkness probe: lamp trigger missing");
        co_return;
      }
      engine::Handle<BossLamp> lit = lamp;
      PlacePlayer(*player, zone->bounds().center);
      co_await engine::RealSeconds(4.5f);
      if (!player || !lit) co_return;
      const bool lampActive = lit->HasPlayer();
      const bool shelter = GraveyardBossRoom::isPlayerInsideLight;
      engine::Log::Info("Ghost King darkness probe: lampActive={0}, shelter={1}, player={2}, lamp={3}",
                        lampActive, shelter, player->transform().position(), lit->transform().position());
      if (!lampActive || !shelter) co_return;
    } else {
      PlacePlayer(*player, exposed);
      LampsOff(*room);
      co_await WaitPhysicsStep();
      co_await WaitPhysicsStep();
      if (!boss) co_return;
      DamageContainer dc(0, "darkness_probe");
      dc.flags = DcFlags::BypassAll;
      dc.damage = std::max(0.0f, boss->hp - 0.7f * boss->maxHp);
      boss->DamageExternal(dc);
      const float ratio = boss ? boss->GetHpRatio() : 0.0f;
      const bool inside = GraveyardBossRoom::isPlayerInsideLight;
      engine::Log::Info("Ghost King darkness probe: lowHealthBossRatio={0:F3}, shelteredBeforeBlast={1}",
                        ratio, inside);
      if (ratio >= 0.75f || inside) co_return;
    }
  }
}

// ---- strikes ------------------------------------------------------------------------------------

engine::Routine StrikesProbe(engine::Handle<MyPlayer> player, engine::Handle<Enemy> boss) {
  if (!player || !boss) co_return;
  const Scheduler scheduler = SchedulerOf(*boss);
  if (!scheduler) {
    engine::Log::Info("Ghost King strike probe: controller missing");
    co_return;
  }
  (void)Attacking(*scheduler);
  const std::vector<Attack> saved = AttackSet(*scheduler);
  AttackSet(*scheduler).clear();
  const float waitUntil = ProbeClock::Now() + 15;
  while (Attacking(*scheduler) && ProbeClock::Now() < waitUntil) co_await engine::NextFrame();
  if (Attacking(*scheduler)) {
    AttackSet(*scheduler) = saved;
    engine::Log::Info("Ghost King strike probe: preceding attack did not finish");
    co_return;
  }
  if (!player || !boss) {
    AttackSet(*scheduler) = saved;
    co_return;
  }

  MeasurementGuard guard;
  guard.extra = [scheduler, saved] { AttackSet(*scheduler) = saved; };
  guard.SetUp(*player, *boss);
  // The hit counter, and the attack being watched as the counters' one note.
  auto counts = std::make_shared<ProbeCounters>();
  counts->notes = {"none"};
  PlayerHealth* measured = HealthOf(player.get());
  if (PlayerHealth* health = measured) {
    health->shield = 0;
    health->hp = 5000;
    health->overheal = 0;
  }
  MakeVulnerable(*player);
  guard.hit.Subscribe(
      PlayerHealth::A_TakeDamage, [counts, measured](PlayerHealth* h, const DamageContainer& dc, bool) {
        if (!h || h != measured) return;
        ++(*counts)["hits"];
        engine::Log::Info("Ghost King strike probe: phase={0}, damage={1:F1}, flags={2}, hp={3}",
                          counts->notes[0], dc.damage, dc.flags, h->hp);
      });

  for (const char* name : {GhostKingProbes::rootName, GhostKingProbes::spikesName}) {
    Attack attack;
    for (const Attack& a : saved)
      if (a && a->attackName == name) {
        attack = a;
        break;
      }
    if (!attack) {
      engine::Log::Info("Ghost King strike probe: missing {0}", name);
      co_return;
    }
    counts->notes[0] = name;
    auto hp = [&] {
      const PlayerHealth* health = HealthOf(player.get());
      return health ? health->hp : 0;
    };
    const int hpBefore = hp();
    const int hitsBefore = counts->Get("hits");
    int peakWarnings = 0, peakAttacks = 0;
    UseSpecialAttack(*scheduler, attack);
    const float deadline =
        ProbeClock::Now() + (attack->attackName == GhostKingProbes::rootName ? 12.0f : 7.0f);
    while (ProbeClock::Now() < deadline && hp() >= 1) {
      peakWarnings = std::max(peakWarnings, WarningsInUse());
      peakAttacks = std::max(peakAttacks, AttacksInUse(attack->attackName));
      co_await engine::NextFrame();
    }
    engine::Log::Info(
        "Ghost King strike probe: result={0}, hits={1}, hpBefore={2}, hpAfter={3}, peakWarnings={4}, "
        "remainingWarnings={5}, peakAttackInstances={6}, remainingAttacks={7}, playerPos={8}",
        attack->attackName, counts->Get("hits") - hitsBefore, hpBefore, hp(), peakWarnings, WarningsInUse(),
        peakAttacks, AttacksInUse(attack->attackName),
        player ? player->transform().position() : Vector3::zero);
    if (hp() < 1) co_return;
  }
}

}  // namespace

void GhostKingProbes::RegisterMembers() {
  NamedMembers::Register("Enemy", "specialAttackController", &Enemy::specialAttackController);
  NamedMembers::Register("SpecialAttackController", "isAttacking", &SpecialAttackController::isAttacking);
  NamedMembers::Register("SpecialAttackController", "currentAttack", &SpecialAttackController::currentAttack);
  NamedMembers::Register("SpecialAttackController", "nextCheckTime", &SpecialAttackController::nextCheckTime);
  NamedMembers::Register("SpecialAttackController", "attacks", &SpecialAttackController::attacks);
  NamedMembers::RegisterMethod(
      "SpecialAttackController", "UseSpecialAttack",
      +[](SpecialAttackController& s, Attack attack) { s.UseSpecialAttack(attack); });
}

engine::Routine GhostKingProbes::Attacks(MyPlayer& player, Enemy& boss) {
  return AttacksProbe(&player, &boss);
}

engine::Routine GhostKingProbes::Darkness(MyPlayer& player, Enemy& boss, GraveyardBossRoom& room) {
  return DarknessProbe(&player, &boss, &room);
}

engine::Routine GhostKingProbes::Strikes(MyPlayer& player, Enemy& boss) {
  return StrikesProbe(&player, &boss);
}
