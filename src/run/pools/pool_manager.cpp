/*
 * Builds the game's object pools, hands out their copies and takes them back. The named pools are
 * made together in Start; pools per weapon, hit source and enemy attack are made on their first
 * request and kept under that key. A request goes through Take and, where a component is wanted,
 * through Cached, which remembers the component per object. Copies come back through a Return
 * method, a direct release by their user or, in timeout pools, a ReturnToPool timer. Each pool
 * limits its number of copies, so a request can yield null and callers must expect that.
 */
#include "run/pools/pool_manager.h"

#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/data_services.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_status_symbols.h"
#include "enemies/enemy_template.h"
#include "engine/log/assert.h"
#include "engine/text/text.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "ui/hud/hud_markers.h"

namespace {

// Puts the slot in the upper half and the generation in the lower: slot 3, generation 2 gives
// 0x0000000300000002. The slot is widened before the shift so that its bits are kept. With the
// generation in the key, a new object in a reused slot does not find the old object's cache entry.
uint64_t KeyOf(const engine::GameObject& go) {
  return (static_cast<uint64_t>(go.instanceSlot()) << 32) | go.instanceGeneration();
}

// Null can mean that there is no pool, or that the pool had no free copy and could not make one;
// callers cannot tell which.
engine::GameObject* Take(const PoolManager::PoolPtr& pool) {
  if (!pool) return nullptr;
  return pool->Get().get();
}

}  // namespace

// Templates and limits are copied by name, so a new field that copies should carry must be added
// to this list as well. The registered_ flag is left out because a copy has to claim the instance
// in its own Awake.
PoolManager::PoolManager(const PoolManager& other)
    : engine::Component(other),
      StagePools(),  // a copy builds its own pools
      maxZorvPrefabs(other.maxZorvPrefabs),
      maxBulletHitPrefabs(other.maxBulletHitPrefabs),
      maxHitNumbers(other.maxHitNumbers),
      maxLightningStrikes(other.maxLightningStrikes),
      maxFirefields(other.maxFirefields),
      orbPoolSize(other.orbPoolSize),
      explosionPoolSize(other.explosionPoolSize),
      maxWarningSpheres(other.maxWarningSpheres),
      itemFxPoolSizes(other.itemFxPoolSizes),
      damageNumbersParent(other.damageNumbersParent),
      xpPrefab(other.xpPrefab), goldPrefab(other.goldPrefab), silverPrefab(other.silverPrefab),
      enemyPrefab(other.enemyPrefab), enemySpawnFxPrefab(other.enemySpawnFxPrefab),
      damageNumbersPrefab(other.damageNumbersPrefab), pickupEffectPrefab(other.pickupEffectPrefab),
      goldBurstPrefab(other.goldBurstPrefab), critEffectPrefab(other.critEffectPrefab),
      lightningStrikePrefab(other.lightningStrikePrefab), footstepPrefab(other.footstepPrefab),
      enemyStatusSymbolsPrefab(other.enemyStatusSymbolsPrefab), defaultHitPrefab(other.defaultHitPrefab),
      powerupPrefab(other.powerupPrefab), warningTube(other.warningTube), warningSphere(other.warningSphere),
      bullseye(other.bullseye), poisonCloud(other.poisonCloud), grandmaTonicFx(other.grandmaTonicFx),
      megaCritFx(other.megaCritFx), spicyMeatballFx(other.spicyMeatballFx), chainLightningFx(other.chainLightningFx),
      freezeFx(other.freezeFx), firefield(other.firefield), rocket(other.rocket), explosionFx(other.explosionFx),
      zorvFx(other.zorvFx), executeFx(other.executeFx), bulletHit(other.bulletHit), cursedHit(other.cursedHit),
      orb(other.orb), ghost(other.ghost), angrySoul(other.angrySoul), charmFx(other.charmFx), borgor(other.borgor),
      eat(other.eat), bloodmark(other.bloodmark), cactusFx(other.cactusFx), tumbleweed(other.tumbleweed),
      tumbleweedBreak(other.tumbleweedBreak), quinMaskFx(other.quinMaskFx), snekFx(other.snekFx) {}

void PoolManager::Awake() {
  // When the claim fails, the whole game object goes, not just this component, and registered_
  // stays false.
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  registered_ = true;
}

void PoolManager::Start() {
  // A manager whose claim failed must build nothing, even if Start still runs before its object is
  // gone.
  if (!registered_) return;
  BuildNamedPools();
}

// ---- Actions and create operations --------------------------------------------------------------

void PoolManager::OnTakeFromPool(engine::Handle<engine::GameObject>& go) {
  // An empty handle is skipped: the create step yields one at the copy limit or without a
  // template.
  if (engine::GameObject* object = go.get()) object->SetActive(true);
}

void PoolManager::OnReturnedToPool(engine::Handle<engine::GameObject>& go) {
  if (engine::GameObject* object = go.get()) object->SetActive(false);
}

void PoolManager::OnDestroyPoolObject(engine::Handle<engine::GameObject>& go) {
  if (engine::GameObject* object = go.get()) engine::Destroy(object);
}

engine::Handle<engine::GameObject> PoolManager::CreatePooledItem(Template prefab, const GameObjectPool& pool,
                                                                  int maxSize) {
  // At the limit the request is refused and no older copy is taken over: with a maxSize of 20 and
  // CountAll at 20, the taker gets nothing.
  if (pool.CountAll() >= maxSize) return nullptr;
  const engine::GameObject* source = prefab.get();
  if (!source) return nullptr;
  return engine::Instantiate(*source);
}

engine::Handle<engine::GameObject> PoolManager::CreatePooledItemTimeout(Template prefab, const PoolPtr& pool, int maxSize,
                                                                         float time) {
  // The caller locks a weak pointer to get this pool. Null means the pool is gone or not yet set,
  // and a copy would have nowhere to return to.
  if (!pool) return nullptr;
  engine::Handle<engine::GameObject> copy = CreatePooledItem(prefab, *pool, maxSize);
  engine::GameObject* object = copy.get();
  if (!object) return copy;
  ReturnToPool* timer = object->GetComponent<ReturnToPool>();
  // A template may bring its own timer, which is reused; a second one on the same object would try
  // to return it twice.
  if (!timer) timer = object->AddComponent<ReturnToPool>();
  // Set once, when the copy is made, so the copies of a pool share one delay.
  timer->SetTime(time, pool);
  return copy;
}

// The create function captures the template and the limit by value, so changing the manager's
// fields later does not reach a pool already built. A negative freeCapacity is replaced by
// maxObjects: 25 with -1 passes 25 and 25 to the pool, 25 with 10 passes 10 and 25.
PoolManager::PoolPtr PoolManager::CreateObjectPool(Template prefab, int maxObjects, int freeCapacity) {
  return std::make_shared<GameObjectPool>(
      [prefab, maxObjects](const GameObjectPool& pool) { return CreatePooledItem(prefab, pool, maxObjects); },
      &OnTakeFromPool, &OnReturnedToPool, &OnDestroyPoolObject, freeCapacity < 0 ? maxObjects : freeCapacity,
      maxObjects);
}

PoolManager::PoolPtr PoolManager::CreateObjectPoolTimeout(Template prefab, int maxObjects, float timeoutTime,
                                                          int freeCapacity) {
  // The copies must know the pool they return to, which exists only once it is made.
  auto self = std::make_shared<std::weak_ptr<GameObjectPool>>();
  // The create function reaches its pool through a weak pointer, since a strong one here would
  // make the pool own itself and never be freed. The pointer is filled right after construction; a
  // copy requested before that would come out null.
  auto pool = std::make_shared<GameObjectPool>(
      [prefab, maxObjects, timeoutTime, self](const GameObjectPool&) {
        return CreatePooledItemTimeout(prefab, self->lock(), maxObjects, timeoutTime);
      },
      &OnTakeFromPool, &OnReturnedToPool, &OnDestroyPoolObject, freeCapacity, maxObjects);
  *self = pool;
  return pool;
}

// ---- Named pools --------------------------------------------------------------------------------

void PoolManager::BuildNamedPools() {
  // Optional templates: no template, no pool.
  auto ifSet = [](const Template& t, auto&& build) -> PoolPtr { return t ? build() : nullptr; };

  // The numbers are the copy limit, the time until a copy returns by itself and the free capacity:
  // at most 10 footsteps, each with a delay of 0.6, and a free capacity of 5.
  footstepPool = ifSet(footstepPrefab, [&] { return CreateObjectPoolTimeout(footstepPrefab, 10, 0.6f, 5); });
  bulletHitPool = ifSet(bulletHit, [&] { return CreateObjectPoolTimeout(bulletHit, maxBulletHitPrefabs, 1.5f); });
  // No timer here: whoever takes a ghost must release it. With 180 of them out, the next request
  // gets null.
  ghostPool = ifSet(ghost, [&] { return CreateObjectPool(ghost, 180, 10); });
  angrySoulPool = ifSet(angrySoul, [&] { return CreateObjectPool(angrySoul, 100, 10); });
  rocketPool = ifSet(rocket, [&] { return CreateObjectPool(rocket, rocketPoolSize, 10); });
  bullseyePool = ifSet(bullseye, [&] { return CreateObjectPool(bullseye, 20, 5); });
  explosionPool = ifSet(explosionFx, [&] { return CreateObjectPoolTimeout(explosionFx, explosionPoolSize, 1); });
  InitializePoisonPool();
  critEffectPool = ifSet(critEffectPrefab, [&] { return CreateObjectPoolTimeout(critEffectPrefab, maxCritPrefabs, 0.5f); });
  megaCritPool = ifSet(megaCritFx, [&] { return CreateObjectPoolTimeout(megaCritFx, itemFxPoolSizes, 0.5f); });
  executePool = ifSet(executeFx, [&] { return CreateObjectPoolTimeout(executeFx, itemFxPoolSizes, 0.5f); });
  grandmaTonicPool = ifSet(grandmaTonicFx, [&] {
    return CreateObjectPoolTimeout(grandmaTonicFx, itemFxPoolSizes, 0.5f, itemFxPoolSizes);
  });
  quinMaskPool = ifSet(quinMaskFx, [&] { return CreateObjectPoolTimeout(quinMaskFx, itemFxPoolSizes, 0.5f, itemFxPoolSizes); });
  spicyMeatballPool = ifSet(spicyMeatballFx, [&] {
    return CreateObjectPoolTimeout(spicyMeatballFx, itemFxPoolSizes, 0.5f, itemFxPoolSizes);
  });
  zorvPool = ifSet(zorvFx, [&] { return CreateObjectPoolTimeout(zorvFx, maxZorvPrefabs, 1); });
  snekPool = ifSet(snekFx, [&] { return CreateObjectPoolTimeout(snekFx, itemFxPoolSizes, 0.8f); });
  orbPool = ifSet(orb, [&] { return CreateObjectPool(orb, orbPoolSize, 10); });
  // The limit is the one of zorvPool, and tumbleweedBreakPool below uses it too, so changing
  // maxZorvPrefabs resizes all three. Each pool still counts its own copies.
  bloodmarkPool = ifSet(bloodmark, [&] { return CreateObjectPoolTimeout(bloodmark, maxZorvPrefabs, 0.7f); });
  eatPool = ifSet(eat, [&] { return CreateObjectPoolTimeout(eat, eatPoolSize, 0.7f); });
  cursedHitPool = ifSet(cursedHit, [&] { return CreateObjectPoolTimeout(cursedHit, cursedHitsPoolSize, 0.5f); });
  charmPool = ifSet(charmFx, [&] { return CreateObjectPoolTimeout(charmFx, charmPoolSize, 0.5f); });
  // Shares its limit with firefieldPool below, and also uses it as the free capacity.
  cactusPool = ifSet(cactusFx, [&] { return CreateObjectPoolTimeout(cactusFx, maxFirefields, 0.35f, maxFirefields); });

  // Built whatever the template; the stage scene provides these.
  // Without a configured template the numbers are the HUD's world-space text.
  if (!damageNumbersPrefab) damageNumbersPrefab = DamageNumbers::SharedTemplate();
  // The fallback template has to be assigned before this call, because the pool captures the
  // handle as it is now. The enemy and status symbol pools below depend on the same order.
  damageNumbersPool = CreateObjectPool(damageNumbersPrefab, maxHitNumbers, 50);
  // From here on an empty template still gives a pool, but its create step returns null, so a
  // request yields nothing.
  xpPool = CreateObjectPool(xpPrefab, PickupManager::maxXpObjects, 10);
  goldPool = CreateObjectPool(goldPrefab, MoneyFlying::maxMoneyObjects, 10);
  silverPool = CreateObjectPool(silverPrefab, maxSilver, 10);
  pickupeffectPool = CreateObjectPool(pickupEffectPrefab, 5, 5);
  goldBurstPool = CreateObjectPoolTimeout(goldBurstPrefab, 10, 1);
  powerupPool = CreateObjectPool(powerupPrefab, PickupManager::maxPowerupsOnMap, 10);
  borgorPool = CreateObjectPool(borgor, 20, 10);
  tumbleweedPool = CreateObjectPool(tumbleweed, 25, 10);
  tumbleweedBreakPool = CreateObjectPool(tumbleweedBreak, maxZorvPrefabs);
  firefieldPool = CreateObjectPool(firefield, maxFirefields, 10);
  // Both lightning pools take their limit from maxLightningStrikes but count separately: a value
  // of 50 would allow 50 strikes and 50 chain effects at once.
  lightningStrikePool = CreateObjectPoolTimeout(lightningStrikePrefab, maxLightningStrikes, 0.4f);
  chainLightningPool = CreateObjectPoolTimeout(chainLightningFx, maxLightningStrikes, 0.18f);
  freezeFxPool = CreateObjectPoolTimeout(freezeFx, 20, 1);
  warningSpherePool = CreateObjectPool(warningSphere, maxWarningSpheres);
  warningTubePool = CreateObjectPool(warningTube, maxWarningSpheres);
  // Every stage has enemies: without a configured template the pool copies the shared one.
  if (!enemyPrefab) enemyPrefab = EnemyTemplate::Shared();
  enemyPool = CreateObjectPool(enemyPrefab, EnemyManager::maxNumEnemiesPooled, 10);
  enemySpawnFxPool = CreateObjectPool(enemySpawnFxPrefab, 20, 10);
  if (!enemyStatusSymbolsPrefab) enemyStatusSymbolsPrefab = EnemyStatusSymbols::SharedTemplate();
  enemyStatusSymbolsPool = CreateObjectPool(enemyStatusSymbolsPrefab, 100, 10);
}

// Each call replaces the pool with a new one, or with null when there is no template; copies of
// the earlier pool are not carried over.
void PoolManager::InitializePoisonPool() {
  poisonPool = poisonCloud ? CreateObjectPoolTimeout(poisonCloud, 20, 1, 5) : nullptr;
}

// ---- Component caches ---------------------------------------------------------------------------

template <class C>
C* PoolManager::Cached(std::unordered_map<uint64_t, engine::Handle<C>>& cache, engine::GameObject& go) {
  // A single lookup both finds and inserts: try_emplace adds an empty handle for a new key, and
  // GetComponent runs only in that case. A missing component is remembered as an empty handle too,
  // so the component must be on the object before its first request.
  auto [it, fresh] = cache.try_emplace(KeyOf(go));
  if (fresh) it->second = go.GetComponent<C>();
  return it->second.get();
}

// Formats each weapon's name once and returns a reference to the stored text. The reference stays
// valid while more names are added, because an unordered_map does not move its elements when it
// grows.
const std::string& PoolManager::WeaponString(EWeapon eWeapon) {
  if (!weaponStrings_) weaponStrings_ = std::make_unique<std::unordered_map<EWeapon, std::string>>();
  auto [it, fresh] = weaponStrings_->try_emplace(eWeapon);
  if (fresh) it->second = engine::Format("{0}", eWeapon);
  return it->second;
}

// ---- Takes and returns --------------------------------------------------------------------------

DamageNumbers* PoolManager::GetDamageNumber() {
  engine::GameObject* go = Take(damageNumbersPool);
  if (!go) return nullptr;
  // Reused numbers normally have their parent already, so this attaches fresh copies. Without a
  // damageNumbersParent the number stays unparented and is still returned.
  if (!go->transform().parent())
    if (engine::Transform* parent = damageNumbersParent.get()) go->transform().SetParent(parent, true);
  return Cached(damageNumbersDict_, *go);
}

WeaponAttack* PoolManager::GetAttack(const WeaponBase& weaponBase) {
  const WeaponData& data = *weaponBase.weaponData;
  // The reference points into the map, so assigning to it below files the new pool under the
  // weapon's kind. The size limit is read at that moment and stays fixed for this pool.
  PoolPtr& pool = weaponAttackPools[data.eWeapon];
  if (!pool) {
    // The lookup service must be in place before a weapon kind's first attack: the pool made here
    // keeps the template it was given, and with an empty one it hands out nothing.
    Template attackTemplate = DataServices::findTemplate ? DataServices::findTemplate(data.attack) : nullptr;
    pool = CreateObjectPool(attackTemplate, WeaponUtility::GetMaxAttacksPoolSize(), 10);
  }
  engine::GameObject* go = Take(pool);
  return go ? Cached(weaponAttacksDict_, *go) : nullptr;
}

void PoolManager::ReturnAttack(WeaponAttack& weaponAttack) {
  // Switched off before the pool is looked up, so an attack that cannot be returned still
  // disappears from play.
  weaponAttack.gameObject().SetActive(false);
  const WeaponBase* weapon = weaponAttack.weaponBase;
  // The weapon's kind is the only key to the pool, so weaponBase must still be set when the attack
  // comes back.
  auto it = weapon ? weaponAttackPools.find(weapon->weaponData->eWeapon) : weaponAttackPools.end();
  QR_ASSERT(it != weaponAttackPools.end() && it->second, "attack of {0} returned to a weapon without a pool",
            weaponAttack.name());
  // Repeats the asserted condition so that the method also leaves early where the assertion does
  // not stop the program.
  if (it == weaponAttackPools.end() || !it->second) return;
  it->second->Release(&weaponAttack.gameObject());
}

ProjectileBase* PoolManager::GetProjectile(const WeaponAttack& weaponAttack) {
  if (!weaponAttack.weaponBase) return nullptr;
  PoolPtr& pool = projectilePools[weaponAttack.weaponBase->weaponData->eWeapon];
  // The first attack of a weapon kind decides the projectile template. Later attacks of that kind
  // draw from the same pool, whatever their own prefabProjectile is.
  if (!pool) pool = CreateObjectPool(weaponAttack.prefabProjectile, WeaponUtility::GetMaxProjectilesPoolSize(), 10);
  engine::GameObject* go = Take(pool);
  return go ? Cached(projectileDict_, *go) : nullptr;
}

// The attack passed here must belong to the weapon kind the projectile was taken for, since that
// kind selects the pool it goes into.
void PoolManager::ReturnProjectile(const WeaponAttack& weaponAttack, engine::GameObject& projectile) {
  projectile.SetActive(false);
  const WeaponBase* weapon = weaponAttack.weaponBase;
  auto it = weapon ? projectilePools.find(weapon->weaponData->eWeapon) : projectilePools.end();
  QR_ASSERT(it != projectilePools.end() && it->second, "projectile {0} returned to a weapon without a pool",
            projectile.name());
  if (it == projectilePools.end() || !it->second) return;
  it->second->Release(&projectile);
}

AttackHit* PoolManager::GetProjectileHit(const std::string& source, Template hitPrefab) {
  // The default is filled in before the pool lookup, so a source without a template of its own
  // still gets a hit effect.
  if (!hitPrefab) hitPrefab = defaultHitPrefab;
  // Leaving before the table is touched keeps a pool with an empty template from being stored for
  // this source.
  if (!hitPrefab) return nullptr;
  if (!projectileHitPools) projectileHitPools = std::make_unique<std::unordered_map<std::string, PoolPtr>>();
  PoolPtr& pool = (*projectileHitPools)[source];
  // The source alone is the key: the template of its first call stays in use, and a different one
  // passed later for that source is ignored.
  if (!pool) pool = CreateObjectPool(hitPrefab, projectileHitPoolSize, 10);
  engine::GameObject* go = Take(pool);
  if (!go) return nullptr;
  if (!attackHitsDict_) attackHitsDict_ = std::make_unique<std::unordered_map<uint64_t, engine::Handle<AttackHit>>>();
  return Cached(*attackHitsDict_, *go);
}

// Weapons and other sources share one table of done effects, so a source string equal to a
// weapon's formatted name would use that weapon's pool.
engine::GameObject* PoolManager::GetProjectileDoneFx(EWeapon eWeapon, Template hitPrefab) {
  return GetProjectileDoneFx(WeaponString(eWeapon), hitPrefab);
}

engine::GameObject* PoolManager::GetProjectileDoneFx(const std::string& source, Template hitPrefab) {
  // No default effect is filled in here, unlike in GetProjectileHit: without a template there is
  // no effect.
  if (!hitPrefab) return nullptr;
  if (!projectileDonePools) projectileDonePools = std::make_unique<std::unordered_map<std::string, PoolPtr>>();
  PoolPtr& pool = (*projectileDonePools)[source];
  // The copies return by themselves after projectileDoneTime, so callers need not hand them back.
  if (!pool) pool = CreateObjectPoolTimeout(hitPrefab, projectileDonePoolSize, projectileDoneTime);
  return Take(pool);
}

engine::GameObject* PoolManager::GetEnemyAttack(const EnemySpecialAttack& specialAttack) {
  if (!enemyAttacksPools) enemyAttacksPools = std::make_unique<std::unordered_map<std::string, PoolPtr>>();
  // Keyed by attack name: special attacks with the same name share one pool, and with it the
  // template of whichever was requested first.
  PoolPtr& pool = (*enemyAttacksPools)[specialAttack.attackName];
  if (!pool) pool = CreateObjectPool(specialAttack.attackPrefab, enemyAttacksPoolSize, 10);
  return Take(pool);
}

void PoolManager::ReturnEnemyAttack(EnemySpecialAttackPrefab& specialAttackPrefab) {
  PoolPtr* pool = nullptr;
  // The prefab's specialAttack provides the key, so it must be set by the time of the return and
  // carry the same attackName as at the request.
  if (enemyAttacksPools && specialAttackPrefab.specialAttack) {
    auto it = enemyAttacksPools->find(specialAttackPrefab.specialAttack->attackName);
    if (it != enemyAttacksPools->end() && it->second) pool = &it->second;
  }
  QR_ASSERT(pool, "enemy attack {0} returned to a key without a pool", specialAttackPrefab.name());
  // Unlike ReturnAttack, this method does not switch the object off itself; that is left to the
  // pool's return action.
  if (!pool) return;
  (*pool)->Release(&specialAttackPrefab.gameObject());
}

engine::GameObject* PoolManager::GetEnemyAttackFx(const EnemySpecialAttackPrefab& enemyAttackPrefab) {
  if (!enemyAttacksFxPools) enemyAttacksFxPools = std::make_unique<std::unordered_map<EEnemyAttack, PoolPtr>>();
  // Uses find and not indexing, so a request without an effect template leaves no empty entry
  // behind. A later prefab with the same eAttack and a template can still create the pool.
  auto it = enemyAttacksFxPools->find(enemyAttackPrefab.eAttack);
  if (it == enemyAttacksFxPools->end()) {
    if (!enemyAttackPrefab.attackEffectPrefab) return nullptr;
    it = enemyAttacksFxPools
             ->emplace(enemyAttackPrefab.eAttack,
                       CreateObjectPool(enemyAttackPrefab.attackEffectPrefab, enemyAttacksFxPoolSize, 10))
             .first;
  }
  return Take(it->second);
}

void PoolManager::ReturnEnemyAttackFx(EnemyAttackEffectPrefab& attackPrefab) {
  PoolPtr* pool = nullptr;
  if (enemyAttacksFxPools) {
    // The key is read from the effect itself, so its eAttack must equal that of the enemy attack
    // it was requested for; otherwise it finds no pool or goes into another attack's.
    auto it = enemyAttacksFxPools->find(attackPrefab.eAttack);
    if (it != enemyAttacksFxPools->end() && it->second) pool = &it->second;
  }
  QR_ASSERT(pool, "attack effect {0} returned to a key without a pool", attackPrefab.name());
  if (!pool) return;
  (*pool)->Release(&attackPrefab.gameObject());
}
