/*
 * Summons a boss from a used object and waits for that boss's death. Interact starts a delayed
 * routine, SpawnBoss creates the enemy and hides the object, and the global death event leads back
 * through OnEnemyDied to OnBossDied. The grave reuses this flow and replaces only the boss's
 * numbers, its size and what follows its death.
 */
#include "interactables/interactable_desert_grave.h"

#include "core/data/enemy_data.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/routines/routines.h"
#include "interactables/crypt_interactables.h"
#include "interactables/portals.h"
#include "interactables/small_rewards.h"

namespace {

void Detach(const engine::Handle<engine::GameObject>& h) {
  if (engine::GameObject* go = h.get()) {
    go->transform().SetParent(nullptr, true);
    go->SetActive(true);
  }
}

}  // namespace

void InteractableSkeletonKingStatue::Awake() {
  if (!died_)
    died_ = Enemy::A_EnemyDied.AddLambda([this](Enemy* e, DamageContainer& dc) { OnEnemyDied(e, dc); });
}

void InteractableSkeletonKingStatue::Unsubscribe() {
  if (died_) Enemy::A_EnemyDied.RemoveToken(died_);
  died_ = 0;
}

void InteractableSkeletonKingStatue::OnDestroy() {
  Unsubscribe();
  BaseInteractable::OnDestroy();
}

std::string InteractableSkeletonKingStatue::GetInteractString() {
  return InteractablePrompt(interactString.c_str());
}

bool InteractableSkeletonKingStatue::Interact() {
  if (done) return false;
  done = true;
  Detach(chargeFx);
  // The routine gets a handle as a parameter, which is copied into the coroutine's frame; a lambda
  // capture would be gone once the temporary lambda is. If the object is destroyed during the
  // wait, get() returns null and no boss comes.
  engine::Handle<InteractableSkeletonKingStatue> self(this);
  StartRoutine([](engine::Handle<InteractableSkeletonKingStatue> statue) -> engine::Routine {
    co_await engine::Seconds(spawnDelay);
    if (InteractableSkeletonKingStatue* s = statue.get()) s->SpawnBoss();
  }(self));
  return true;
}

void InteractableSkeletonKingStatue::SpawnBoss() {
  // Detached so that the effect stays visible when the object is deactivated below.
  Detach(explodeFx);
  EnemyManager* enemies = EnemyManager::Instance.get();
  Enemy* boss = enemies && enemyData ? enemies->SpawnBoss(enemyData->enemyName, 0, EEnemyFlag::Boss,
                                                          transform().position(), SizeMultiplier())
                                     : nullptr;
  myEnemy = boss;
  if (!boss) return;  // the object stays, used
  SetUpBoss(*boss);
  // Deactivated, not destroyed: the subscription made in Awake must survive to hear the boss die.
  gameObject().SetActive(false);
}

void InteractableSkeletonKingStatue::SetUpBoss(Enemy& boss) {
  boss.teleportTime = 0.01f;
  boss.SetSwarmMultiplierHp(65);
}

void InteractableDesertGrave::SetUpBoss(Enemy& boss) {
  boss.teleportTime = 0.25f;
  boss.SetSwarmMultiplierHp(100);
  boss.SetSpeedMultiplier(speedMultiplier);
  boss.extraKnockbackRes += 3;
}

void InteractableSkeletonKingStatue::OnEnemyDied(Enemy* enemy, DamageContainer&) {
  // The death of any enemy arrives here. The null test matters because a null enemy would equal an
  // empty myEnemy.
  if (!enemy || enemy != myEnemy.get()) return;
  OnBossDied();
}

void InteractableSkeletonKingStatue::OnBossDied() {
  if (RewardServices::tryUnlock) RewardServices::tryUnlock("a_graveyard");
  if (removeMinimapArrow) removeMinimapArrow(transform());
}

void InteractableDesertGrave::OnBossDied() {
  myEnemy.Reset();
  // The last grave of a chain has no next one and only removes its own arrow and subscription.
  if (engine::Component* next = nextShrine.get()) {
    next->SendMessage("Activate");
    if (addMinimapArrow) addMinimapArrow(next->transform());
    if (CryptServices::pointArrow)
      CryptServices::pointArrow(next->transform(), engine::Vector3::up * 2, 15, 60, 0.5f);
  }
  if (removeMinimapArrow) removeMinimapArrow(transform());
  Unsubscribe();
}
