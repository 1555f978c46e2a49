/*
 * Runs a weapon's attack as a timed burst of projectiles and then retires it. SetAttack stores the
 * weapon and loads the burst settings, FixedUpdateAttack spends the burst one index at a time
 * through SpawnProjectile, and the stop sets an expiry that Update waits for before handing the
 * attack back. Projectiles report their spawn, hits and end to the attack, which passes them on to
 * optional services and callbacks. AttackHit is a separate pooled effect that releases itself
 * after its timeout.
 */
#include "combat/weapon_attack.h"

#include "combat/combat_context.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "engine/log/log.h"

void WeaponAttack::SetAttack(WeaponBase* weapon, engine::Transform* attackingPlayer, float multiplier) {
  // A reused attack must drop the old flag, or Update could time it out on the previous run's
  // expiry.
  attackDone = false;
  weaponBase = weapon;
  player = attackingPlayer;
  damageMultiplier = multiplier;
  StartAttackNoCoroutine();
}

void WeaponAttack::StartAttackNoCoroutine() {
  isAttacking = true;
  attackQuantityCurrent = 0;
  if (!weaponBase) return;
  attackQuantity = WeaponUtility::GetAttackQuantity(*weaponBase);
  burstInterval = WeaponUtility::GetBurstInterval(*weaponBase);
  // Starting with a full timer lets the first projectile leave on the first physics step instead
  // of one interval later.
  timer = burstInterval;
  if (engine::GameObject* m = muzzle.get(); m && setMuzzle) setMuzzle(*m, attackQuantity, burstInterval);
}

// An interval of 0.05 with physics steps of 0.02 fires on every third step, 0.06 apart. With no
// interval the whole burst leaves in one step, up to the cap.
void WeaponAttack::FixedUpdateAttack() {
  if (!isAttacking || attackQuantityCurrent >= attackQuantity) return;
  timer += MyTime::fixedDeltaTime;
  if (burstInterval <= 0) {
    while (attackQuantityCurrent < attackQuantity && attackQuantityCurrent < maxNumProjectilesWithoutInterval) {
      int index = attackQuantityCurrent;
      attackQuantityCurrent += 1;
      SpawnProjectile(index);
    }
  } else if (timer >= burstInterval) {
    // Restarted rather than reduced, so each interval lasts a whole number of physics steps.
    timer = 0;
    int index = attackQuantityCurrent;
    // Advanced before the spawn and whatever its outcome, so a skipped projectile still uses up
    // its place in the burst.
    attackQuantityCurrent += 1;
    SpawnProjectile(index);
  }
  // The second test ends a burst larger than the cap; without it the attack would stay active,
  // firing nothing and never expiring.
  if (attackQuantityCurrent >= attackQuantity ||
      (burstInterval <= 0 && attackQuantityCurrent >= maxNumProjectilesWithoutInterval))
    StopAttackNoCoroutine();
}

void WeaponAttack::StopAttackNoCoroutine() {
  isAttacking = false;
  attackDone = true;
  // Counted from the last spawn, so the attack outlasts its projectiles' nominal duration by half
  // a second.
  expirationTime = MyTime::time + (weaponBase ? WeaponUtility::GetDuration(*weaponBase) : 0.0f) + 0.5f;
}

// Caches the answer by position, time and range, so projectiles fired together from one spot can
// share a single enemy scan.
bool WeaponAttack::SkipForNoCloseEnemies(float range) {
  reuseContainer.Set(transform().position(), MyTime::time, range);
  if (reuseContainer.IsEqual(lastCheckSphere)) return lastWasSkip;
  lastCheckSphere = reuseContainer;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), range, found);
  lastWasSkip = count == 0;
  return lastWasSkip;
}

void WeaponAttack::SpawnProjectile(int index) {
  if (!weaponBase) return;
  float range = WeaponUtility::GetWeaponRange(*weaponBase);
  if (weaponBase->weaponData->onlySpawnWhenCloseEnemies && SkipForNoCloseEnemies(range)) return;
  auto& take = CombatContext::services.takeProjectile;
  ProjectileBase* projectile = take ? take(*this) : nullptr;
  if (!projectile) return;
  engine::GameObject& go = projectile->gameObject();
  go.SetActive(true);
  engine::Vector3 templateScale = engine::Vector3::one;
  if (engine::GameObject* t = prefabProjectile.get()) templateScale = t->transform().localScale();
  // Scales from the prefab rather than the projectile's current scale, since a reused projectile
  // would otherwise grow with each shot.
  go.transform().SetLocalScale(templateScale * GetSize());
  go.transform().SetRotation(GetProjectileRotation());
  go.transform().SetPosition(GetProjectilePosition());
  // Comes after scale, rotation and position are written, so the projectile starts from this
  // shot's pose.
  projectile->Set(weaponBase, this, index);
  A_SpawnedProjectile.Raise();
}

float WeaponAttack::GetSize() const {
  float size = weaponBase ? WeaponUtility::GetAttackSizeMultiplier(*weaponBase) : 1.0f;
  // Equals 1 + projectileSizeMultiplier * (size - 1), so the multiplier weighs only the bonus:
  // size 1.5 with multiplier 0.5 gives 1.25, and size 1 always gives 1.
  return size * projectileSizeMultiplier - projectileSizeMultiplier + 1;
}

engine::Quaternion WeaponAttack::GetProjectileRotation() const { return CombatContext::ProjectileRotation(); }

engine::Vector3 WeaponAttack::GetProjectilePosition() const {
  engine::Vector3 position = transform().position();
  if (engine::Transform* p = player.get()) position = p->position();
  else CombatContext::PlayerPosition(position);
  // Only the height of the spawn offset is used here.
  float lift = weaponBase ? weaponBase->weaponData->spawnOffset.y : 0.0f;
  return position + engine::Vector3::up * lift;
}

void WeaponAttack::SuccessfullySpawnedProjectile(ProjectileBase& projectile) {
  if (prefabMuzzle && weaponBase && CombatContext::services.muzzleFlash)
    CombatContext::services.muzzleFlash(*this, projectile);
  A_SpawnedProjectileSuccessfully.Raise(&projectile);
}

void WeaponAttack::ProjectileDone(ProjectileBase& projectile) {
  projectile.gameObject().SetActive(false);
  if (CombatContext::services.returnProjectile) CombatContext::services.returnProjectile(*this, projectile.gameObject());
}

void WeaponAttack::ProjectileHit(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, bool useSfx) {
  if (!prefabHit || !enemyHitEffect) return;
  enemyHitEffect(hitPos, moveDir, hitEnemy, *this, useSfx);
}

void WeaponAttack::AttackTimeout() {
  if (engine::GameObject* m = muzzle.get()) m->SetActive(false);
  gameObject().SetActive(false);
  if (CombatContext::services.returnAttack) CombatContext::services.returnAttack(*this);
}

void WeaponAttack::Update() {
  if (attackDone && expirationTime <= MyTime::time) {
    // Cleared first, so each finished attack is handed back once.
    attackDone = false;
    AttackTimeout();
  }
}

// ---- AttackHit ------------------------------------------------------------------------------------

void AttackHit::Declare(engine::TypeBuilder& t) { t.Method("ReleaseToPool", &AttackHit::ReleaseToPool); }

void AttackHit::Play(bool hitEnemy, bool useSfx) {
  lastHitEnemy = hitEnemy;
  lastUsedSfx = useSfx;
  gameObject().SetActive(true);
  if (!(timeout > 0)) {
    engine::Log::Error("Attack hit timeout must be positive.");
    return;
  }
  if (useSfx && playSfx) playSfx(*this, hitEnemy ? enemyHitSfx.get() : wallHitSfx.get());
  if (CombatContext::services.playEffect) CombatContext::services.playEffect(gameObject());
  if (engine::ParticleSystem* system = ps.get()) system->Play();
  // Replaying before the timeout must restart the countdown; an older pending release would cut
  // the new effect short. The string has to match the name registered in Declare.
  CancelInvoke("ReleaseToPool");
  Invoke("ReleaseToPool", timeout);
}

void AttackHit::ReleaseToPool() {
  gameObject().SetActive(false);
  // The pool is held weakly; if it is already gone, the effect just stays inactive.
  if (std::shared_ptr<GameObjectPool> p = pool.lock()) p->Release(&gameObject());
}
