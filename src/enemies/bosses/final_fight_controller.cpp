/*
 * Runs the final fight from the boss's spawn to its release. Damage events move the phase on, and
 * a new phase raises a set of pylons that keeps the boss invulnerable until all of the set are
 * charged. Between events, FixedUpdate drives healing, orb waves, goons and the taking of weapons
 * from game-time deadlines that SpawnBoss sets. The boss's release ends it all: pylons and goons
 * go, weapons return and listeners are told. Most steps look the boss handle up again, since it is
 * empty before the spawn and after the release.
 */
#include "enemies/bosses/final_fight_controller.h"

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/boss_orbs.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/fight_services.h"
#include "engine/audio/audio.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "world/stage_services.h"

using engine::Vector3;

namespace {

const StageTimeline* CurrentTimeline() {
  const StageData* stage = StageServices::CurrentStage();
  // Null both without a stage and for a stage without a timeline, so one test covers callers.
  return stage ? stage->stageTimeline.get() : nullptr;
}

}  // namespace

void FinalFightController::Awake() {
  Enemy::A_Damage.Add(this, &FinalFightController::OnEnemyDamage);
  Enemy::A_EnemyReleasedFromPool.Add(this, &FinalFightController::OnEnemyReleasedFromPool);
  BossPylon::A_Charged.Add(this, &FinalFightController::OnPylonCharged);
  // The player's death event is an optional service, hence the test here and again at removal.
  if (FightServices::playerDied) FightServices::playerDied->Add(this, &FinalFightController::OnPlayerDied);
  subscribed_ = true;
  isFightingFinalBoss = true;
}

void FinalFightController::OnDestroy() {
  if (subscribed_) {
    Enemy::A_Damage.Remove(this, &FinalFightController::OnEnemyDamage);
    Enemy::A_EnemyReleasedFromPool.Remove(this, &FinalFightController::OnEnemyReleasedFromPool);
    BossPylon::A_Charged.Remove(this, &FinalFightController::OnPylonCharged);
    if (FightServices::playerDied)
      FightServices::playerDied->Remove(this, &FinalFightController::OnPlayerDied);
    subscribed_ = false;
  }
  isFightingFinalBoss = false;
}

void FinalFightController::SpawnBoss() {
  EnemyManager* manager = EnemyManager::Instance.get();
  const StageTimeline* timeline = CurrentTimeline();
  if (!manager || !timeline || !timeline->boss) {
    engine::Log::Error("The final boss cannot spawn: {0}",
                       !manager ? "no enemy manager" : "the stage has no boss");
    return;
  }
  const Vector3 from = (bossSpawnPoint ? bossSpawnPoint->position() : transform().position());
  // The ray starts above the spawn point so that it meets the ground from the top.
  const Vector3 ground = FightServices::RayToGround(from + Vector3::up * bossSpawnRayUp, bossSpawnRayLength);
  Enemy* spawned = manager->SpawnBoss(timeline->boss->enemyName, 0,
                                      EEnemyFlag::StageBoss | EEnemyFlag::FinalBoss, ground, 1);
  if (!spawned) {
    engine::Log::Error("The final boss {0} did not spawn", engine::EnumName(timeline->boss->enemyName));
    return;
  }
  boss = spawned;
  spawned->teleportTime = bossRiseSeconds;
  engine::Log::Info("Final boss {0} rises with {1} hp", engine::EnumName(timeline->boss->enemyName), spawned->maxHp);
  std::vector<FightServices::HeldWeapon> held;
  FightServices::HeldWeapons(held);
  numWeaponsToTake = static_cast<int>(held.size());
  // The first attacks are staggered: shooty orbs after 15 s, following orbs after 30 s, bleed orbs
  // after 45 s. Setting the goons' death time to now makes the first goon wave wait a full
  // interval as well.
  const float t = MyTime::time;
  takeWeaponAtTime = t + 4;
  nextOrbsFollowingTime = t + 30;
  nextOrbsShootyTime = t + 15;
  nextOrbsBleedTime = t + 45;
  goonsDeadAtTime = t;
  isFightingFinalBoss = true;
}

// Enters a phase directly, without looking at the boss's health.
void FinalFightController::StartPhase(int phase) {
  currentPhase_ = phase;
  StartPylons();
}

bool FinalFightController::isBossDefeated() const {
  return !boss;
}

bool FinalFightController::ArePylonsActive() const {
  return !activePylons.empty() && boss;
}

int FinalFightController::GetNumOrbs() const {
  // Phases 0, 1 and 2 give 1, 2 and 3 orbs; phase 3 stays at 3.
  return std::min(currentPhase_ + 1, 3);
}

void FinalFightController::FixedUpdate() {
  Enemy* e = boss.get();
  // A boss at zero health may not have been released yet; it must neither heal nor attack in that
  // time.
  if (!e || e->hp <= 0) return;
  PylonHealing();
  SpecialAttacks();
  TakeWeapons();
}

// The lowest threshold is tested first, so one big hit can skip phases: a ratio of 0.2 in phase 0
// gives 3 at once. Phases never go back: a boss healed to 0.8 in phase 2 stays in 2.
int FinalFightController::PhaseFor(float r, int phase) {
  if (r <= 0.25f && phase < 3) return 3;
  if (r <= 0.50f && phase < 2) return 2;
  if (r <= 0.75f && phase < 1) return 1;
  return phase;
}

void FinalFightController::OnEnemyDamage(Enemy* enemy, DamageContainer&) {
  Enemy* e = boss.get();
  // The killing blow starts no phase, and a maximum of zero would break the division below.
  if (!e || enemy != e || e->hp <= 0 || e->maxHp <= 0) return;
  const int next = PhaseFor(e->hp / e->maxHp, currentPhase_);
  if (next == currentPhase_) return;
  currentPhase_ = next;
  StartPylons();
}

int FinalFightController::HealAmount(float maxHp, float interval, int arenaPylons) {
  const float amount = maxHp * healPerMinute / 60.0f * interval * static_cast<float>(arenaPylons);
  // Rounded to whole points, so an amount under one half heals nothing.
  return engine::Mathf::RoundToInt(amount);
}

void FinalFightController::PylonHealing() {
  const float now = MyTime::time;
  if (now < nextHealTime) return;
  // Moved on even when there is nothing to heal, so healing keeps its rhythm and does not pile up.
  nextHealTime = now + healInterval;
  Enemy* e = boss.get();
  if (!ArePylonsActive() || !e || e->hp >= e->maxHp) return;
  // Counts the arena's whole set of pylons, not the active ones: charging some of them does not
  // slow the healing, only charging the last one stops it.
  e->Heal(HealAmount(e->maxHp, healInterval, static_cast<int>(pylons.size())));
}

void FinalFightController::SpecialAttacks() {
  const float now = MyTime::time;
  // The waits shorten with the phase: 45 s in phase 0 spreads to between 27 and 63 s, 27 s in
  // phase 3 to between 16.2 and 37.8 s. Each kind of orb draws its own wait, so their waves drift
  // apart.
  const float base = 45.0f - 6.0f * static_cast<float>(currentPhase_);
  auto next = [&] { return now + engine::Random::Range(0.6f * base, 1.4f * base); };
  if (now > nextOrbsFollowingTime) {
    SpawnOrbsFollowing();
    nextOrbsFollowingTime = next();
  }
  if (now > nextOrbsShootyTime) {
    SpawnOrbsShooty();
    nextOrbsShootyTime = next();
  }
  if (now > nextOrbsBleedTime) {
    SpawnOrbsBleed();
    nextOrbsBleedTime = next();
  }
  // The interval counts from the death of the last goon, so waves do not overlap.
  if (now > goonsDeadAtTime + goonSpawnInterval && goons.empty()) SpawnGoons();
}

void FinalFightController::TakeWeapons() {
  while (numWeaponsTaken < numWeaponsToTake && MyTime::time >= takeWeaponAtTime) {
    takeWeaponAtTime = MyTime::time + weaponTakeInterval;
    TakeWeapon();
    // Counted even if TakeWeapon found nothing to take, so the loop always comes to an end.
    ++numWeaponsTaken;
  }
}

void FinalFightController::TakeWeapon() {
  std::vector<FightServices::HeldWeapon> held;
  FightServices::HeldWeapons(held);
  // Goes from the newest entry down and stops before index 0, so the first weapon is never taken.
  for (int i = static_cast<int>(held.size()) - 1; i >= 1; --i) {
    if (!held[i].enabled) continue;
    // The weapon is disabled before the boss and item checks; those decide only whether it is seen
    // flying to the boss.
    FightServices::ToggleWeapon(held[i].kind, false);
    Enemy* e = boss.get();
    if (held[i].data && e && FightServices::takeItem)
      FightServices::takeItem(*held[i].data, e->transform(),
                              e->GetCenterPosition() - e->transform().position(), 3, 1, 1.5f);
    return;
  }
}

// Returns one weapon per finished pylon set, the first disabled one in the list. As weapons are
// taken from the end, that is the latest one taken: of A, B, C, D with D and C gone, C comes back.
void FinalFightController::GiveWeaponBack() {
  std::vector<FightServices::HeldWeapon> held;
  FightServices::HeldWeapons(held);
  for (const FightServices::HeldWeapon& w : held) {
    if (w.enabled) continue;
    FightServices::ToggleWeapon(w.kind, true);
    if (w.data && FightServices::giveItem) FightServices::giveItem(*w.data);
    return;
  }
}

void FinalFightController::RestoreWeapons() {
  std::vector<FightServices::HeldWeapon> held;
  FightServices::HeldWeapons(held);
  for (const FightServices::HeldWeapon& w : held) FightServices::ToggleWeapon(w.kind, true);
}

void FinalFightController::StartPylons() {
  Enemy* e = boss.get();
  // Lifted again in PylonsDone, once the active list has emptied.
  if (e) e->MakeInvulnerable(true);
  activePylons.clear();
  std::vector<int> indices;
  for (int i = 0; i < static_cast<int>(pylons.size()); ++i) indices.push_back(i);
  for (int n = 0; n < pylonsPerSet && !indices.empty(); ++n) {
    // Draws without putting back: the upper bound is excluded, so the pick is a valid index, and
    // erasing it keeps a pylon from being chosen twice in a set.
    const int pick = engine::Random::Range(0, static_cast<int>(indices.size()));
    activePylons.push_back(pylons[indices[pick]]);
    indices.erase(indices.begin() + pick);
  }
  for (const engine::Handle<BossPylon>& p : activePylons)
    if (BossPylon* pylon = p.get()) pylon->Set(e);
  if (engine::AudioSource* s = audioPylonsSpawn.get()) s->Play();
  A_PylonsStarted.Raise();
}

// A pylon outside the active set is ignored. The erase invalidates the iterator, so the method has
// to return right after it.
void FinalFightController::OnPylonCharged(BossPylon* pylon) {
  for (auto it = activePylons.begin(); it != activePylons.end(); ++it)
    if (it->get() == pylon) {
      activePylons.erase(it);
      if (activePylons.empty()) PylonsDone();
      return;
    }
}

void FinalFightController::PylonsDone() {
  if (Enemy* e = boss.get()) e->MakeInvulnerable(false);
  GiveWeaponBack();
}

void FinalFightController::OnPlayerDied() {
  RestoreWeapons();
}

namespace {

// `count` copies of `templ` at `at`, each handed to `set` with its index.
template <class Orb, class SetUp>
std::vector<engine::GameObject*> Wave(const engine::Handle<engine::GameObject>& templ, Vector3 at, int count,
                                      SetUp set) {
  std::vector<engine::GameObject*> made;
  engine::GameObject* t = templ.get();
  // A missing template gives an empty wave, which IgnoreCollisions accepts.
  if (!t) return made;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = engine::Instantiate(*t, at, engine::Quaternion::identity);
    go->SetActive(true);
    if (Orb* orb = go->GetComponent<Orb>()) set(*orb, i);
    // Listed even without the orb component, so the copy still takes part in the collision rules.
    made.push_back(go);
  }
  return made;
}

}  // namespace

void FinalFightController::SpawnOrbsFollowing() {
  Enemy* e = boss.get();
  if (!e) return;
  const int phase = currentPhase_;
  IgnoreCollisions(Wave<BossOrb>(orbFollowing, e->transform().position(), GetNumOrbs(),
                                 [&](BossOrb& o, int i) { o.Set(0.5f * i, phase, e, phase + 1, i); }));
}

void FinalFightController::SpawnOrbsShooty() {
  Enemy* e = boss.get();
  if (!e) return;
  const int phase = currentPhase_;
  IgnoreCollisions(Wave<BossOrbShooty>(orbShooty, e->GetCenterPosition(), GetNumOrbs(),
                                       [&](BossOrbShooty& o, int i) { o.Set(e, phase, phase + 1, i); }));
}

void FinalFightController::SpawnOrbsBleed() {
  Enemy* e = boss.get();
  if (!e) return;
  const int phase = currentPhase_;
  IgnoreCollisions(Wave<BossOrbBleed>(orbBleed, e->transform().position(), GetNumOrbs(),
                                      [&](BossOrbBleed& o, int i) { o.Set(e, phase, phase + 1, i); }));
}

// Visits each pair once: for three orbs 0-1, 0-2 and 1-2. A wave starts at a single point, and
// shooty orbs go off on any contact, so without this they would set each other off.
void FinalFightController::IgnoreCollisions(const std::vector<engine::GameObject*>& orbs) {
  for (size_t a = 0; a < orbs.size(); ++a)
    for (size_t b = a + 1; b < orbs.size(); ++b) {
      engine::Collider* ca = orbs[a]->GetComponent<engine::Collider>();
      engine::Collider* cb = orbs[b]->GetComponent<engine::Collider>();
      if (ca && cb) engine::Physics::IgnoreCollision(*ca, *cb, true);
    }
}

void FinalFightController::SpawnGoons() {
  goons.clear();
  EnemyManager* manager = EnemyManager::Instance.get();
  Enemy* e = boss.get();
  const MapData* map = StageServices::CurrentMap();
  // Returning without goons leaves the list empty and the death time as it was, so SpecialAttacks
  // tries again at the next step.
  if (!manager || !e || !map || !map->stages || map->stages->empty() || !DataManager::Instance) return;
  // The goons are copies of the boss of the map's first stage, not of the final boss.
  const StageData* first = (*map->stages)[0].get();
  const StageTimeline* timeline = first ? first->stageTimeline.get() : nullptr;
  if (!timeline || !timeline->boss) return;
  std::shared_ptr<EnemyData> data = DataManager::Instance->GetEnemyData(timeline->boss->enemyName);
  if (!data) return;
  // Two goons in phase 0, up to five in phase 3.
  for (int i = 0; i < currentPhase_ + 2; ++i) {
    Enemy* goon = manager->SpawnEnemy(*data, 0, true, EEnemyFlag::None, true);
    if (!goon) continue;
    goon->DisableSpecialAttacks();
    goon->SetSpeedMultiplier(goonSpeed);
    goon->SetMinibossGoon(e->maxHp * goonHpShare);
    goons.emplace_back(goon);
  }
}

// Handles goons and boss alike. A released goon leaves the list, and the last one starts the wait
// for the next wave; everything below the check is for the boss alone.
void FinalFightController::OnEnemyReleasedFromPool(Enemy* enemy) {
  for (auto it = goons.begin(); it != goons.end(); ++it)
    if (it->get() == enemy) {
      goons.erase(it);
      if (goons.empty()) goonsDeadAtTime = MyTime::time;
      break;
    }
  if (!enemy || enemy != boss.get()) return;
  isFightingFinalBoss = false;
  for (const engine::Handle<BossPylon>& p : activePylons)
    if (BossPylon* pylon = p.get()) pylon->Despawn();
  activePylons.clear();
  // Killing a goon can release it and re-enter this method, which erases from `goons`; the loop
  // therefore walks a copy.
  std::vector<engine::Handle<Enemy>> left = goons;
  for (const engine::Handle<Enemy>& g : left)
    if (Enemy* goon = g.get()) goon->Kill("Unkown");
  RestoreWeapons();
  boss = nullptr;
  // Read before the jump below, so the log and the last event report when the boss really left.
  const float timer = MyTime::stageTimer;
  if (const StageTimeline* timeline = CurrentTimeline()) {
    const float jumpTo = timeline->GetStageTime(RunState::IsFinalBossStage()) - bossDeadGracePeriod;
    // Skips ahead to the grace period before the stage's end, never back: with a stage time of 600
    // and a grace of 30, a timer at 400 becomes 570 and one at 590 stays.
    if (MyTime::stageTimer < jumpTo) MyTime::stageTimer = jumpTo;
  }
  engine::Log::Info("The final boss left play at stage time {0}", timer);
  // Raised last, so listeners already find the boss handle empty and the weapons restored.
  A_BossDefeated.Raise(false);
  A_BossDefeatedTime.Raise(timer);
}
