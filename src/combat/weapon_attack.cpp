#include "combat/weapon_attack.h"

#include "combat/combat_context.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/pools/pool_manager.h"
#include "core/time/my_time.h"
#include "fx/attack_muzzle.h"
#include "fx/fx_utility.h"
#include "player/my_player.h"

void WeaponAttack::SetAttack(WeaponBase* weapon, MyPlayer* attackingPlayer, float multiplier) {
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
  timer = burstInterval;
  if (AttackMuzzle* m = muzzle.get()) m->Set(attackQuantity, burstInterval);
}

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
    attackQuantityCurrent += 1;
    SpawnProjectile(index);
  }
  if (attackQuantityCurrent >= attackQuantity ||
      (burstInterval <= 0 && attackQuantityCurrent >= maxNumProjectilesWithoutInterval))
    StopAttackNoCoroutine();
}

void WeaponAttack::StopAttackNoCoroutine() {
  isAttacking = false;
  attackDone = true;
  expirationTime = MyTime::time + (weaponBase ? WeaponUtility::GetDuration(*weaponBase) : 0.0f) + 0.5f;
}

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
  PoolManager* pools = CombatContext::Pools();
  ProjectileBase* projectile = pools ? pools->GetProjectile(*this) : nullptr;
  if (!projectile) return;
  engine::GameObject& go = projectile->gameObject();
  go.SetActive(true);
  engine::Vector3 templateScale = engine::Vector3::one;
  if (engine::GameObject* t = prefabProjectile.get()) templateScale = t->transform().localScale();
  go.transform().SetLocalScale(templateScale * GetSize());
  go.transform().SetRotation(GetProjectileRotation());
  go.transform().SetPosition(GetProjectilePosition());
  projectile->Set(weaponBase, this, index);
  A_SpawnedProjectile.Raise();
}

float WeaponAttack::GetSize() const {
  float size = weaponBase ? WeaponUtility::GetAttackSizeMultiplier(*weaponBase) : 1.0f;
  return size * projectileSizeMultiplier - projectileSizeMultiplier + 1;
}

engine::Quaternion WeaponAttack::GetProjectileRotation() const { return CombatContext::ProjectileRotation(); }

engine::Vector3 WeaponAttack::GetProjectilePosition() const {
  engine::Vector3 position = transform().position();
  if (MyPlayer* p = player.get()) position = p->transform().position();
  else CombatContext::PlayerPosition(position);
  float lift = weaponBase ? weaponBase->weaponData->spawnOffset.y : 0.0f;
  return position + engine::Vector3::up * lift;
}

void WeaponAttack::SuccessfullySpawnedProjectile(ProjectileBase& projectile) {
  if (engine::GameObject* muzzleTemplate = prefabMuzzle.get(); muzzleTemplate && weaponBase) {
    EWeapon kind = weaponBase->weaponData->eWeapon;
    float& next = FxUtility::muzzleCooldowns.try_emplace(kind, 0.0f).first->second;
    if (MyTime::time >= next) {
      next = MyTime::time + muzzleCooldown;
      const engine::Transform& at = projectile.transform();
      if (AttackMuzzle* m = muzzle.get()) {
        if (!m->gameObject().activeSelf()) m->gameObject().SetActive(true);
        m->transform().SetPositionAndRotation(at.position(), at.rotation());
      } else if (engine::GameObject* made = engine::Instantiate(*muzzleTemplate, at.position(), at.rotation())) {
        muzzle = made->GetComponent<AttackMuzzle>();
        if (AttackMuzzle* fresh = muzzle.get())
          fresh->Set(WeaponUtility::GetAttackQuantity(*weaponBase), WeaponUtility::GetBurstInterval(*weaponBase));
      }
      if (AttackMuzzle* m = muzzle.get()) m->Play();
    }
  }
  A_SpawnedProjectileSuccessfully.Raise(&projectile);
}

void WeaponAttack::ProjectileDone(ProjectileBase& projectile) {
  projectile.gameObject().SetActive(false);
  if (PoolManager* pools = CombatContext::Pools()) pools->ReturnProjectile(*this, projectile.gameObject());
}

void WeaponAttack::ProjectileHit(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, bool useSfx) {
  if (!prefabHit || !enemyHitEffect) return;
  enemyHitEffect(hitPos, moveDir, hitEnemy, *this, useSfx);
}

void WeaponAttack::AttackTimeout() {
  if (AttackMuzzle* m = muzzle.get()) m->gameObject().SetActive(false);
  gameObject().SetActive(false);
  if (PoolManager* pools = CombatContext::Pools()) pools->ReturnAttack(*this);
}

void WeaponAttack::Update() {
  if (attackDone && expirationTime <= MyTime::time) {
    attackDone = false;
    AttackTimeout();
  }
}
