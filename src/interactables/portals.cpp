/*
 * Runs the way out of a stage. The boss altar summons the bosses, counts their releases and
 * reveals the next-stage portal after the last one; the portals and the final altar start a
 * routine that moves the player out, waits and then loads a stage or ends the run. Calls to the
 * rest of the game go through the hooks in PortalServices and ShrineServices, and each is tested
 * before use, so an unset hook skips its step. Interact guards against a second use before it
 * starts anything, because the routines go on running after it has returned.
 */
#include "interactables/portals.h"

#include <algorithm>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "progression/challenges_tracker.h"
#include "progression/run_stats.h"
#include "ui/framework/localization_utility.h"

// After this the unset hooks give defaults: the player counts as alive and no next-stage portal is
// allowed.
void PortalServices::Reset() {
  pickupAllXp = nullptr;
  nextStagePortalAllowed = nullptr;
  pointArrow = nullptr;
  setCutscene = nullptr;
  teleportPlayerOut = nullptr;
  playerIsDead = nullptr;
  loadNextStage = nullptr;
  loadFinalStage = nullptr;
  startTransition = nullptr;
  switchToCirclingCamera = nullptr;
  recordFinishedRun = nullptr;
  showEndStats = nullptr;
}

std::string InteractablePrompt(const char* key) {
  return LocalizationUtility::GetLocalizedString("Game_Interactables", key);
}

namespace {

void Call(const std::function<void()>& f) {
  if (f) f();
}

bool PlayerIsDead() { return PortalServices::playerIsDead && PortalServices::playerIsDead(); }

}  // namespace

// ---- Cursed shrine ----------------------------------------------------------------------------

bool InteractableShrineCursed::Interact() {
  if (done) return false;
  done = true;
  if (engine::GameObject* fx = impactFx.get()) fx->SetActive(true);
  if (engine::GameObject* fx = constantFx.get()) fx->SetActive(true);
  if (ShrineServices::addBossCurse) ShrineServices::addBossCurse();
  if (engine::GameObject* icon = minimapIcon.get()) engine::Destroy(icon);
  if (engine::GameObject* icon = alertIcon.get()) engine::Destroy(icon);
  // Destroys the component, not its object, so the effects switched on above can stay visible.
  engine::Destroy(this);
  return true;
}

std::string InteractableShrineCursed::GetInteractString() { return InteractablePrompt("SHRINE_CURSED"); }

// ---- Boss altar -------------------------------------------------------------------------------

void InteractableBossSpawner::Awake() {
  Enemy::A_EnemyReleasedFromPool.Add(this, &InteractableBossSpawner::OnEnemyReleased);
  DetectInteractables::A_Interacted.Add(this, &InteractableBossSpawner::OnInteracted);
  subscribed_ = true;
}

void InteractableBossSpawner::OnDestroy() {
  // The flag pairs the removal with Awake, so an altar that never subscribed removes nothing.
  if (subscribed_) {
    Enemy::A_EnemyReleasedFromPool.Remove(this, &InteractableBossSpawner::OnEnemyReleased);
    DetectInteractables::A_Interacted.Remove(this, &InteractableBossSpawner::OnInteracted);
    subscribed_ = false;
  }
  BaseInteractable::OnDestroy();
}

void InteractableBossSpawner::Start() {
  BaseInteractable::Start();
  if (engine::GameObject* blocker = preventObjectsSpawningHere.get()) blocker->SetActive(false);
}

std::string InteractableBossSpawner::GetInteractString() { return InteractablePrompt("SPAWN_BOSS"); }

bool InteractableBossSpawner::Interact() {
  // Having a value marks the altar as used, even when the list inside is empty again after the
  // bosses are gone, so it summons only once.
  if (bossEnemies) return false;
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!enemies || !enemies->summonerController) return false;
  const engine::Vector3 at = transform().position();
  engine::Vector3 d(0, 0, 0);
  if (std::optional<engine::Vector3> player = RunState::StagePlayerPosition()) {
    // Points from the player to the altar along the ground, so the boss appears on the far side.
    // With the altar at x = 10 and the player at x = 4, d is (1, 0, 0) and the boss stands at x =
    // 10 + bossDistance. When the player is on the altar or has no position, d stays zero and the
    // boss appears at the altar itself.
    d = at - *player;
    d.y = 0;
    const float length = d.magnitude();
    d = length > 0.00001f ? d / length : engine::Vector3(0, 0, 0);
  }
  std::vector<Enemy*> spawned = enemies->summonerController->SpawnStageBoss(at + d * bossDistance);
  if (spawned.empty()) return false;  // the altar stays usable
  bossEnemies.emplace();
  for (Enemy* e : spawned) bossEnemies->emplace_back(e);
  if (engine::GameObject* icon = minimapIcon.get()) icon->SetActive(false);
  gameObject().SetTag("Untagged");
  A_BossSpawned.Raise();
  return true;
}

void InteractableBossSpawner::OnEnemyReleased(Enemy* enemy) {
  // The event covers enemies of all kinds, and those not summoned here are passed over below.
  if (!bossEnemies || !enemy) return;
  auto it = std::find_if(bossEnemies->begin(), bossEnemies->end(),
                         [enemy](const engine::Handle<Enemy>& h) { return h.get() == enemy; });
  if (it == bossEnemies->end()) return;
  // Erasing the entry also keeps a pooled enemy that is used again later from being counted a
  // second time.
  bossEnemies->erase(it);
  numBossesDefeated += 1;
  // With two bosses, the first release adds 1 to the count and stops here; the second empties the
  // list and goes on to the reward and the portal.
  if (!bossEnemies->empty()) return;
  Call(PortalServices::pickupAllXp);
  const bool portalShown = PortalServices::nextStagePortalAllowed && PortalServices::nextStagePortalAllowed();
  if (portalShown) {
    if (engine::GameObject* p = portal.get()) {
      p->SetActive(true);
      if (PortalServices::pointArrow) PortalServices::pointArrow(p->transform(), engine::Vector3::up * 2.0f, 8, 60, 1);
    }
  }
  // Raised after the portal is active, so listeners can already find it. The flag tells whether a
  // portal was allowed.
  A_BossDefeated.Raise(portalShown);
  A_NumBossesDefeated.Raise(numBossesDefeated);
}

void InteractableBossSpawner::OnInteracted(BaseInteractable* interactable, bool result) {
  // The cast gives null for other kinds and for a null pointer, so both end here. The altar need
  // not know the shrine: a successful use of any cursed shrine shows the effect.
  if (!result || !dynamic_cast<InteractableShrineCursed*>(interactable)) return;
  if (engine::GameObject* fx = bossCurseFx.get()) fx->SetActive(true);
}

// ---- Next-stage portal ------------------------------------------------------------------------

void InteractablePortal::Awake() {
  RunState::A_NewRunStarted.Add(this, &InteractablePortal::OnNewRunStarted);
  subscribed_ = true;
}

void InteractablePortal::OnDestroy() {
  if (subscribed_) RunState::A_NewRunStarted.Remove(this, &InteractablePortal::OnNewRunStarted);
  subscribed_ = false;
  BaseInteractable::OnDestroy();
}

std::string InteractablePortal::GetInteractString() { return InteractablePrompt("ENTER_PORTAL"); }

bool InteractablePortal::Interact() {
  if (done) return false;
  // Set before the routine starts, so pressing again during the leave delay cannot load a second
  // stage.
  done = true;
  StartRoutine(Leave());
  gameObject().SetTag("Untagged");
  return true;
}

engine::Routine InteractablePortal::Leave() {
  if (PortalServices::setCutscene) PortalServices::setCutscene(true);
  Call(PortalServices::teleportPlayerOut);
  co_await engine::RealSeconds(leaveDelay);
  // Asked after the wait, because the player can die or the run can restart while it lasts; the
  // old portal must then not load a stage.
  if (!restarted && !PlayerIsDead()) Call(PortalServices::loadNextStage);
}

// ---- Final altar ------------------------------------------------------------------------------

void InteractableBossSpawnerFinal::Start() {
  if (engine::GameObject* blocker = preventObjectsSpawningHere.get()) blocker->SetActive(false);
}

std::string InteractableBossSpawnerFinal::GetInteractString() { return InteractablePrompt("FINAL_BOSS"); }

bool InteractableBossSpawnerFinal::Interact() {
  if (done) return false;
  done = true;
  StartRoutine(Leave());
  gameObject().SetTag("Untagged");
  return true;
}

engine::Routine InteractableBossSpawnerFinal::Leave() {
  if (PortalServices::setCutscene) PortalServices::setCutscene(true);
  Call(PortalServices::teleportPlayerOut);
  co_await engine::RealSeconds(InteractablePortal::leaveDelay);
  // Death during the delay cancels the move to the final stage.
  if (!PlayerIsDead()) Call(PortalServices::loadFinalStage);
}

// ---- Final portal -----------------------------------------------------------------------------

std::string InteractablePortalFinal::GetInteractString() { return InteractablePrompt("FINAL_PORTAL"); }

bool InteractablePortalFinal::Interact() {
  if (done) return false;
  done = true;
  StartRoutine(Finish());
  gameObject().SetTag("Untagged");
  return true;
}

engine::Routine InteractablePortalFinal::Finish() {
  if (PortalServices::setCutscene) PortalServices::setCutscene(true);
  Call(PortalServices::teleportPlayerOut);
  // The run is won before its game over is raised: that game over records the run once, as won.
  ChallengesTracker::victory = true;
  RunState::TeleportAway();  // victory: the game is over at once
  co_await engine::RealSeconds(InteractablePortal::leaveDelay);
  // Game time stops here, so the wait for the statistics further down has to count real seconds.
  MyTime::Pause();
  if (PortalServices::startTransition) {
    // The callback can run after this routine has moved on or its object is gone, so it holds its
    // own copy of the handle and resolves it only when called.
    engine::Handle<engine::GameObject> circling = cameraCircling;
    PortalServices::startTransition([circling] {
      if (PortalServices::switchToCirclingCamera) PortalServices::switchToCirclingCamera(circling.get());
    });
  }
  const int kills = RunStats::GetStat("kills");
  // The run is recorded before the delay, so the record does not depend on the statistics being
  // shown.
  if (PortalServices::recordFinishedRun) PortalServices::recordFinishedRun(kills);
  co_await engine::RealSeconds(statsDelay);
  Call(PortalServices::showEndStats);
}
