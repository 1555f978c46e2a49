/*
 * Carries out what on-hit items do when one of the player's hits lands: debuffs, area damage,
 * elemental procs and summoned attacks. The item count is turned into chances, radii and ratios
 * when it changes; each hit then rolls against those, scaled by its proc coefficient, and
 * secondary damage goes out through records that the items keep and refill. Some items just gather
 * during the hits and settle in Tick or LateFixedUpdate, which must also empty what was gathered
 * or it would be paid out again. Visual effects come from the stage's pools and are left out when
 * there is no pool.
 */
#include "items/on_hit_items.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/firefield.h"
#include "combat/projectile_rocket.h"
#include "combat/weapon_utility.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_components.h"
#include "core/stats/stat_scaling.h"
#include "core/util/text_utility.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "items/item_player.h"
#include "items/item_utility.h"
#include "items/stat_items.h"
#include "progression/saves/my_stats.h"

namespace {

float H(float x, float maxValue, float scaling) {
  return StatScaling::HyperbolicScaling(x, maxValue, scaling);
}

std::string StatName(EStat stat) {
  return EnumUtility::EnumToReadable(stat);
}
std::string Percent(float value) {
  return ItemNumberText(value) + "%";
}

// The player's stat at this moment (its base value before a stage player holds the inventory).
float Stat(EStat stat) {
  return WeaponUtility::PlayerStat(stat);
}

// A radius that grows with the player's size, held to [lower, upper] (a size of 0 or below leaves
// it at the lower bound).
float SizedRadius(float unscaled, float lower, float upper) {
  // With bounds of 1 and 10 and 4 unscaled, a size of 1.5 gives 6, a size of 3 gives 12 held to
  // 10, and a size of 0.2 gives 0.8 raised to 1.
  const float r = Stat(EStat::SizeMultiplier) * unscaled;
  return r > lower ? std::min(r, upper) : lower;
}

bool IsCharmed(const Enemy& enemy) {
  // Charm leaves no debuff object behind; the movement's state is what says it took.
  const EnemyMovementRb* movement = enemy.enemyMovement.get();
  return enemy.HasDebuff(EDebuff::Charm) || (movement && movement->state == EEnemyMovementState::Charmed);
}

}  // namespace

// ---- [Shared rules] -----------------------------------------------------------------------------
int ItemProcRules::Stacks(float total, float procCoefficient) {
  // Written as a negation so that a NaN total is turned away too, before it could reach the
  // conversion to int.
  if (!(total > 0)) return 0;
  // The whole part is granted outright and the fraction is rolled: a total of 2.3 with a
  // coefficient of 0.5 gives 2 stacks and a 15% chance of a third. The coefficient does not reduce
  // the whole part.
  const float whole = std::floor(total);
  int stacks = engine::ToInt(whole);
  // A total without a fraction skips the roll and takes no draw from the shared generator.
  if (total - whole > 0 && ItemUtility::TryProc(procCoefficient, total - whole)) stacks += 1;
  return stacks;
}

// The member pointer selects the pool inside whichever stage is current at the call. Null stands
// for no stage, no such pool or nothing handed out, so callers need to test just the result.
engine::GameObject* ItemProcRules::TakeEffect(PoolField pool) {
  StagePools* pools = StagePools::Current();
  if (!pools || !(pools->*pool)) return nullptr;
  return (pools->*pool)->Get().get();
}

void ItemProcRules::EffectAtEnemy(PoolField pool, const Enemy& enemy, float k) {
  engine::GameObject* effect = TakeEffect(pool);
  if (!effect) return;
  const engine::Vector3 r = engine::Random::insideUnitSphere();
  // The random point's height is dropped, so the effect stays level with the enemy's centre and
  // lands at most k away from it.
  effect->transform().SetPosition(enemy.GetCenterPosition() + engine::Vector3(k * r.x, 0, k * r.z));
}

// ---- [Debuffs and marks] ------------------------------------------------------------------------
void ItemBloodyCleaver::Init() {
  // Cleanup has to remove this same object and method pair; otherwise the event would go on
  // calling an item that is no longer in use.
  ItemPlayer::A_LifestealProc.Add(this, &ItemBloodyCleaver::OnLifestealProc);
}

void ItemBloodyCleaver::Cleanup() {
  ItemPlayer::A_LifestealProc.Remove(this, &ItemBloodyCleaver::OnLifestealProc);
}

void ItemBloodyCleaver::OnInitOrAmountChanged() {
  // Not held to 1: a chance above 1 is meant to become whole marks in ProcOnHitEffects.
  totalBloodmarkChance = bloodmarkChancePerAmount * static_cast<float>(amount);
  bloodmarkStacksPerLifesteal = bloodmarkStacksPerLifestealPerAmount * static_cast<float>(amount);
}

// The parameter is named hit because dc here is a record the item holds itself, which Tick passes
// along with its marks.
void ItemBloodyCleaver::ProcOnHitEffects(DamageContainer& hit) {
  const float pc = hit.procCoefficient;
  if (!ItemUtility::TryProc(pc, totalBloodmarkChance)) return;
  // Once the first roll has passed, the whole part of the chance is given and the rest is rolled
  // separately. A total of 1.5 with a coefficient of 0.5 passes the first roll 75% of the time,
  // then gives 1 mark and a 25% chance of a second.
  int marks = bloodmarkChancePerAmount > 0 ? engine::ToInt(std::floor(totalBloodmarkChance)) : 0;
  if (ItemUtility::TryProc(pc, totalBloodmarkChance - static_cast<float>(marks))) marks += 1;
  Enemy* enemy = hit.enemy.get();
  if (!enemy) return;
  for (int i = 0; i < marks; ++i) enemy->AddDebuff(EDebuff::Bloodmark, &hit, 5, 1);
}

void ItemBloodyCleaver::OnLifestealProc(Enemy* enemy, int lifestealAmount) {
  // Enemies dead or about to die are turned away here, so they take no entry in the tracker.
  if (lifestealAmount <= 0 || !enemy || enemy->IsDeadOrDyingNextFrame()) return;
  // Lifesteal is summed per enemy so that Tick makes one debuff request for each: procs of 3 and 2
  // points become a single entry of 5.
  for (auto& [tracked, points] : lifestealProcTracker)
    if (tracked.get() == enemy) {
      points += lifestealAmount;
      return;
    }
  lifestealProcTracker.emplace_back(enemy, lifestealAmount);
}

void ItemBloodyCleaver::Tick() {
  for (const auto& [tracked, points] : lifestealProcTracker)
    if (Enemy* enemy = tracked.get())
      enemy->AddDebuff(EDebuff::Bloodmark, &dc, 4,
                       engine::ToInt(bloodmarkStacksPerLifesteal * static_cast<float>(points)));
  // Without this the same points would be turned into marks again on the next tick.
  lifestealProcTracker.clear();
}

// The value shown is for one copy, so the text does not change with the amount held.
engine::SmartArguments ItemBloodyCleaver::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::Lifesteal)},
          {"value1", Percent(bloodmarkChancePerAmount * 100)},
          {"bloodmark", DataServices::Localize("DamageSources", "Bloodmark", "Bloodmark")}};
}

void ItemMoldyCheese::ProcOnHitEffects(DamageContainer& dc) {
  if (!(totalChance > 0)) return;
  // The stacks are rolled before the enemy is looked at, so a draw can be used up even when the
  // enemy is gone.
  const int stacks = ItemProcRules::Stacks(totalChance, dc.procCoefficient);
  Enemy* enemy = dc.enemy.get();
  if (stacks <= 0 || !enemy) return;
  enemy->AddDebuff(EDebuff::Poison, &dc, 5, stacks);
  procsSinceLastTick += stacks;
}

void ItemMoldyCheese::Tick() {
  // Hits just add to the counter, and the saved statistic is written at most once per tick with
  // their sum.
  if (procsSinceLastTick == 0) return;
  // The statistic's name made once: a step with stacks allocates nothing.
  static const std::string statistic(engine::EnumName(EMyStat::moldyCheeseProcs));
  (void)MyStats::AddValue(statistic, static_cast<float>(procsSinceLastTick));
  procsSinceLastTick = 0;
}

engine::SmartArguments ItemMoldyCheese::GetLocalizationKeys() {
  return {{"value1", "+" + Percent(chanceToStackPerAmount * 100)}};
}

void ItemIceCrystal::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  procChance = H(procChancePerAmount * a, 1, 0.75f);
  // One copy freezes for 2.6 s and ten for 3.5 s; from 35 copies on the time stays at 6 s.
  freezeTime = std::clamp(2.5f + 0.1f * a, 0.0f, 6.0f);
}

void ItemIceCrystal::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  if (enemy && ItemUtility::TryProc(dc.procCoefficient, procChance))
    enemy->AddDebuff(EDebuff::Freeze, &dc, freezeTime, 1);
}

engine::SmartArguments ItemIceCrystal::GetLocalizationKeys() {
  return {{"value1", Percent(procChancePerAmount * 100)}};
}

void ItemUnstableTransfusion::ProcOnHitEffects(DamageContainer& dc) {
  const float pc = dc.procCoefficient;
  if (!ItemUtility::TryProc(pc, totalChance)) return;
  // Reached after a first roll on the full chance. The whole part is then added and the fraction
  // rolled: a total of 2.25 with a coefficient of 1 gives 2 stacks and a 25% chance of a third.
  int stacks = chanceToStackPerAmount > 0 ? engine::ToInt(std::floor(totalChance)) : 0;
  if (ItemUtility::TryProc(pc, totalChance - static_cast<float>(stacks))) stacks += 1;
  // A request of 0 stacks still starts (or refreshes) a mark.
  if (Enemy* enemy = dc.enemy.get()) enemy->AddDebuff(EDebuff::Bloodmark, &dc, 5, stacks);
}

engine::SmartArguments ItemUnstableTransfusion::GetLocalizationKeys() {
  return {{"value1", "+" + Percent(chanceToStackPerAmount * 100)},
          {"bloodmark", DataServices::Localize("DamageSources", "Bloodmark", "Bloodmark")}};
}

void ItemWeebHeadset::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  // The curve is given 0.1 as its maximum, and the outer bound lifts a low result to 2%. Both
  // apply before the hit's proc coefficient, so a coefficient of 0.5 turns that 2% into 1%.
  charmChance = std::max(H(charmChancePerAmount * a, 0.1f, 4), 0.02f);
  charmDuration = 5 + durationPerAmount * a;
}

void ItemWeebHeadset::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  // These tests come before the roll, so an enemy that is already charmed uses up neither a draw
  // nor one of the tick's procs.
  if (!enemy || enemy->IsDead() || IsCharmed(*enemy) || numProcsThisTick >= maxProcsPerTick) return;
  if (!ItemUtility::TryProc(dc.procCoefficient, charmChance)) return;
  enemy->Charm(&dc, charmDuration);
  numProcsThisTick += 1;
}

// ---- [Damage around the hit] --------------------------------------------------------------------
void ItemZorver::OnInitOrAmountChanged() {
  // Chance and multiplier grow with the copies beyond the first, but the radius counts every copy:
  // one copy has exactly baseChance and a radius of 6 + radiusPerStack, as long as that is below
  // maxRadius.
  const auto extra = static_cast<float>(amount - 1);
  chance = baseChance + chancePerStack * extra;
  damageMultiplier = baseDamageMultiplier + damageMultiplierPerStack * extra;
  radius = std::min(6 + radiusPerStack * static_cast<float>(amount), maxRadius);
}

void ItemZorver::ProcOnHitEffects(DamageContainer& dc) {
  // The struck enemy stays the centre for the whole call, even when the main hit kills it.
  Enemy* enemy = dc.enemy.get();
  if (!enemy || !ItemUtility::TryProc(dc.procCoefficient, chance)) return;
  numProcsThisTick += 1;
  if (engine::GameObject* effect = ItemProcRules::TakeEffect(&StagePools::zorvPool))
    effect->transform().SetPosition(enemy->transform().position() +
                                    engine::Vector3::up * (0.5f * enemy->GetHeight()));
  // Only some fields change: the record keeps the rest from its last use.
  reuseDc.damage = dc.damage * damageMultiplier;
  reuseDc.damageEffect = EDamageEffect::Zorv;
  reuseDc.enemy = enemy;
  reuseDc.direction = dc.direction;
  // The struck enemy is hit on each passed roll; the limit per tick below holds back just the area
  // damage.
  enemy->DamageFromPlayerOther(reuseDc);
  // The counter has already been raised for this proc, so the one that reaches the maximum does
  // not spread. With a maximum of 3, the first two procs of a tick hit the area and the third
  // stops here.
  if (numProcsThisTick >= maxProcsPerTick) return;
  engine::Vector3 player;
  const bool hasPlayer = CombatContext::PlayerPosition(player);
  // Enemies in the area take the hit's plain damage, without damageMultiplier: a hit of 40 with a
  // multiplier of 2 deals 80 to the struck enemy and 40 to each one found here. The record is
  // refilled for each, so damage, knockback and direction are not carried over from the one
  // before.
  ItemProcRules::ForEachEnemyInRadius(*this, enemy->GetCenterPosition(), radius, [&](Enemy& near) {
    reuseDc.Reuse(0, damageSourceName);
    reuseDc.damage = dc.damage;
    reuseDc.knockback = dc.knockback * 1.25f;
    // The push points away from the player, not away from the struck enemy. Without a player the
    // direction is zero.
    reuseDc.direction = hasPlayer ? near.GetCenterPosition() - player : engine::Vector3::zero;
    reuseDc.enemy = &near;
    near.DamageFromPlayerOther(reuseDc);
  });
}

engine::SmartArguments ItemZorver::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", Percent(baseChance * 100)},
          {"value2", ItemNumberText(baseDamageMultiplier) + "x"}};
}

void ItemGrandmasSecretTonic::Init() {
  SetStat(StatModifier{EStat::CritChance, EStatModifyType::Flat, critChanceTotal});
}

void ItemGrandmasSecretTonic::Cleanup() {
  // Uses the same stat and modify type as Init with a value of 0, which leaves the item adding no
  // crit chance.
  SetStat(StatModifier{EStat::CritChance, EStatModifyType::Flat, 0});
}

void ItemGrandmasSecretTonic::OnInitOrAmountChanged() {
  // The player's size is read here and not at the hit, so a change of size counts from the next
  // time this method runs.
  radius = SizedRadius(baseRadius + radiusPerAmount * static_cast<float>(amount), 1, maxRadius);
}

void ItemGrandmasSecretTonic::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  // Just critical hits spread, and the roll is made last, so a hit turned away here takes no draw.
  if (numProcsThisTick >= maxProcsPerTick || !dc.crit || !enemy) return;
  // The two factors stand in the other order than in most calls; TryProc multiplies them, so the
  // chance is the same.
  if (!ItemUtility::TryProc(procChance, dc.procCoefficient)) return;
  numProcsThisTick += 1;
  // Colliders only: whether their enemies still live is asked when the step's hits are dealt.
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, enemy->GetCenterPosition(), radius, found);
  for (int i = 0; i < count; ++i)
    if (const engine::Collider* collider = (*found)[static_cast<std::size_t>(i)].get())
      Gather(*collider, dc.damage);
}

// Adds the damage to the collider's entry, or makes one. A collider reached by several procs
// before the next LateFixedUpdate thus gets one summed hit: 30 and 50 are dealt as a single 80
// times damageSpreadMultiplier.
void ItemGrandmasSecretTonic::Gather(const engine::Collider& collider, float damage) {
  // Open addressing over the entries, so a crowd's worth of colliders costs no allocation once
  // the table has grown to it.
  if (index_.size() < 2 * (numTimesEnemiesHit.size() + 1)) {
    // The size stays a power of two so that masking with size - 1 gives a valid slot, and at least
    // half the slots stay empty, so each probe comes to an end. A table of 64 holds 32 entries;
    // the 33rd grows it to 128.
    std::size_t size = std::max<std::size_t>(64, index_.size());
    while (size < 2 * (numTimesEnemiesHit.size() + 1)) size *= 2;
    // 0 marks an empty slot, so a slot holds its entry's position plus 1. The mask changes with
    // the size, which moves the entries' slots, so all of them are placed again.
    index_.assign(size, 0);
    for (std::size_t e = 0; e < numTimesEnemiesHit.size(); ++e) {
      std::size_t slot = std::hash<const void*>{}(numTimesEnemiesHit[e].collider.get()) & (size - 1);
      while (index_[slot] != 0) slot = (slot + 1) & (size - 1);
      index_[slot] = static_cast<int>(e + 1);
    }
  }
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = std::hash<const void*>{}(&collider) & mask;
  // Stopping at the first empty slot is enough to know the collider is new, because entries are
  // not removed one by one; the table is emptied as a whole.
  while (index_[slot] != 0) {
    Gathered& entry = numTimesEnemiesHit[static_cast<std::size_t>(index_[slot] - 1)];
    if (entry.collider.get() == &collider) {
      entry.damage += damage;
      return;
    }
    slot = (slot + 1) & mask;
  }
  numTimesEnemiesHit.push_back(
      {engine::Handle<engine::Collider>(const_cast<engine::Collider*>(&collider)), damage});
  // The size after the push is the new entry's position plus 1, which is the form the table
  // stores. Writing it before the push would give the wrong number.
  index_[slot] = static_cast<int>(numTimesEnemiesHit.size());
}

void ItemGrandmasSecretTonic::LateFixedUpdate() {
  if (numTimesEnemiesHit.empty()) return;
  // The hits are dealt from a copy, with the live list already emptied. A Gather made while they
  // are dealt then waits for the next call and cannot move the entries being walked.
  _tmpKeys.assign(numTimesEnemiesHit.begin(), numTimesEnemiesHit.end());
  numTimesEnemiesHit.clear();
  // The slots refer to the list by position, so both must be emptied together; stale slots would
  // point at entries that no longer exist. The table keeps its size for the next crowd.
  std::fill(index_.begin(), index_.end(), 0);
  EnemyManager* manager = EnemyManager::Instance.get();
  for (const Gathered& gathered : _tmpKeys) {
    const engine::Collider* collider = gathered.collider.get();
    Enemy* enemy = nullptr;
    // Colliders were stored without their enemies, so each is looked up again now, and one that is
    // gone or no longer belongs to an enemy is dropped along with its damage.
    if (!collider || !manager || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    procDc.Reuse(0, damageSourceName);
    procDc.damage = gathered.damage * damageSpreadMultiplier;
    procDc.enemy = enemy;
    enemy->DamageFromPlayerOther(procDc);
    ItemProcRules::EffectAtEnemy(&StagePools::grandmaTonicPool, *enemy, 0.5f);
  }
  _tmpKeys.clear();
}

engine::SmartArguments ItemGrandmasSecretTonic::GetLocalizationKeys() {
  return {{"value1", Percent(procChance * 100)}, {"value2", Percent(damageSpreadMultiplier * 100)}};
}

void ItemQuinsMask::Init() {
  // Assigned and not appended, so a second Init does not double the list. The Aegis name is read
  // from its weapon data, and without that data just these three sources count.
  acceptedSources = {"Thorns", "Cactus", "ElectricPlug"};
  if (DataManager* data = DataManager::Instance) {
    if (const std::shared_ptr<WeaponData>* aegis = data->weapons.Find(EWeapon::Aegis); aegis && *aegis)
      acceptedSources.push_back((*aegis)->damageSourceName);
  }
}

void ItemQuinsMask::OnInitOrAmountChanged() {
  radius = SizedRadius(baseRadius + radiusPerAmount * static_cast<float>(amount), 1, maxRadius);
  // The thorns value is the total for all copies, not the step since the last change.
  SetStat(StatModifier{EStat::Thorns, EStatModifyType::Flat, thornsPerAmount * static_cast<float>(amount)});
}

void ItemQuinsMask::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  if (numProcsThisTick >= maxProcsPerTick || !enemy) return;
  // Sources are compared as text with the names collected in Init. Hits from other sources end
  // here, before a draw is made or a proc is counted.
  if (std::find(acceptedSources.begin(), acceptedSources.end(), dc.damageSource) == acceptedSources.end())
    return;
  if (!ItemUtility::TryProc(procChance, dc.procCoefficient)) return;
  numProcsThisTick += 1;
  ItemProcRules::ForEachEnemyInRadius(*this, enemy->GetCenterPosition(), radius, [&](Enemy& near) {
    // An enemy can be found by the search and yet be dead, for instance the struck one if the hit
    // killed it.
    if (near.IsDead()) return;
    procDc.Reuse(0, damageSourceName);
    procDc.damage = dc.damage * damageSpreadMultiplier;
    procDc.enemy = &near;
    near.DamageFromPlayerOther(procDc);
  });
  // Shown once per proc at the struck enemy, however many enemies the damage reached.
  ItemProcRules::EffectAtEnemy(&StagePools::quinMaskPool, *enemy, 0.5f);
}

engine::SmartArguments ItemQuinsMask::GetLocalizationKeys() {
  return {{"value1", Percent(damageSpreadMultiplier * 100)}};
}

void ItemSpicyMeatball::OnInitOrAmountChanged() {
  radius = SizedRadius(baseRadius + radiusPerAmount * static_cast<float>(amount), 1, maxRadius);
}

void ItemSpicyMeatball::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  // Once the tick's limit is reached, hits leave before the roll and take no more draws.
  if (numProcsThisTick >= maxProcsPerTick || !enemy) return;
  if (!ItemUtility::TryProc(procChance, dc.procCoefficient)) return;
  numProcsThisTick += 1;
  ItemProcRules::ForEachEnemyInRadius(*this, enemy->GetCenterPosition(), radius, [&](Enemy& near) {
    reuseDc.Reuse(0, damageSourceName);
    // The share is taken from the triggering hit and does not fall off with distance: a hit of 40
    // with a multiplier of 0.5 deals 20 to each enemy in the radius.
    reuseDc.damage = dc.damage * damageSpreadMultiplier;
    reuseDc.enemy = &near;
    near.DamageFromPlayerOther(reuseDc);
  });
  ItemProcRules::EffectAtEnemy(&StagePools::spicyMeatballPool, *enemy, 0.4f);
}

engine::SmartArguments ItemSpicyMeatball::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", Percent(procChance * 100)},
          {"value2", Percent(damageSpreadMultiplier * 100)}};
}

// ---- [Elements] ---------------------------------------------------------------------------------
void ItemDragonfire::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  procChance = H(procChancePerAmount * a, 1, 0.5f);
  burnChance = H(burnChancePerAmount * a, 1, 0.5f);
}

void ItemDragonfire::TryProcBurn(DamageContainer& dc, float overrideProcCoefficient) {
  // An override of -1 stands for none and takes the hit's own coefficient. Any other value, 0
  // included, replaces it.
  const float o = overrideProcCoefficient == -1 ? dc.procCoefficient : overrideProcCoefficient;
  if (Enemy* enemy = dc.enemy.get(); enemy && ItemUtility::TryProc(o, burnChance))
    enemy->AddDebuff(EDebuff::Burn, &dc, 3, 1);
}

void ItemDragonfire::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  if (!enemy) return;
  // The burn and the fire field are rolled separately, so one fire hit can cause both, and a hit
  // of another element can still leave a field.
  if (dc.element == EElement::Fire) TryProcBurn(dc, -1);
  if (!ItemUtility::TryProc(dc.procCoefficient, procChance)) return;
  engine::GameObject* zone = ItemProcRules::TakeEffect(&StagePools::firefieldPool);
  Firefield* field = zone ? zone->GetComponent<Firefield>() : nullptr;
  if (!field) return;
  const engine::Vector3 r = engine::Random::insideUnitSphere();
  const engine::Vector3 at = enemy->GetCenterPosition() + engine::Vector3(0.5f * r.x, 0, 0.5f * r.z);
  // A size of 1 gives a radius of 6; a size of 2.5 would give 15 and is held to 12.
  const float fieldRadius = std::clamp(6 * Stat(EStat::SizeMultiplier), 1.0f, 12.0f);
  // A duration multiplier of 1 gives 2 s; a multiplier of 2 would give 4 s and is held to 3.
  const float duration = std::clamp(2 * Stat(EStat::DurationMultiplier), 1.0f, 3.0f);
  // Made once, on the first proc that gets this far, and shared by later ones, so the source name
  // must be the same for each instance of the item.
  static const std::string source(damageSourceName);
  field->Set(at, enemy->GetFeetPosition(), fieldRadius, duration, dc.damage, nullptr, source);
}

engine::SmartArguments ItemDragonfire::GetLocalizationKeys() {
  return {{"value1", Percent(procChancePerAmount * 100)}};
}

void ItemEagleClaw::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  procChance = H(procChancePerAmount * a, 1, 0.5f);
  damageAddition = damageAdditionPerAmount * a;
}

void ItemEagleClaw::PreAttack(DamageContainer& dc, StatComponents& itemModifier) {
  const Enemy* enemy = dc.enemy.get();
  const EnemyMovementRb* movement = enemy ? enemy->enemyMovement.get() : nullptr;
  // The bonus is withheld just from an enemy known to stand on the ground; with no enemy or no
  // movement it is still added.
  if (!(enemy && movement && movement->grounded)) itemModifier.AddAdditive(damageAddition);
}

void ItemEagleClaw::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  EnemyMovementRb* movement = enemy ? enemy->enemyMovement.get() : nullptr;
  // The counterpart of PreAttack: grounded enemies can be thrown up, and once airborne they take
  // the increased damage.
  if (!movement || !movement->grounded || !ItemUtility::TryProc(dc.procCoefficient, procChance)) return;
  const float force = knockupForce * Stat(EStat::KnockbackMultiplier);
  movement->KnockUp(force);
  movement->Knockback(dc.direction, force);
}

engine::SmartArguments ItemEagleClaw::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", Percent(damageAdditionPerAmount * 100)},
          {"value2", Percent(procChancePerAmount * 100)}};
}

void ItemIceCube::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  procChance = H(procChancePerAmount * a, 1, 0.5f);
  freezeChance = H(freezeChancePerAmount * a, 1, 0.6f);
  damageRatio = damageRatioPerAmount * a;
}

void ItemIceCube::TryProcFreeze(DamageContainer& dc, float overrideProcCoefficient) {
  const float o = overrideProcCoefficient == -1 ? dc.procCoefficient : overrideProcCoefficient;
  Enemy* enemy = dc.enemy.get();
  if (!enemy || !ItemUtility::TryProc(o, freezeChance)) return;
  enemy->AddDebuff(EDebuff::Freeze, &dc, 3, 1);
  // Raised after the roll has passed and the freeze has been requested, so listeners are not told
  // of failed rolls.
  A_FreezeEnemy.Raise();
}

void ItemIceCube::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  if (!enemy) return;
  // A hit that is already ice can freeze through its own coefficient, whether or not the item's
  // extra ice hit below is rolled.
  if (dc.element == EElement::Ice) TryProcFreeze(dc, -1);
  if (!ItemUtility::TryProc(dc.procCoefficient, procChance)) return;
  ItemProcRules::EffectAtEnemy(&StagePools::freezeFxPool, *enemy, 0.5f);
  // Only some fields change: the record keeps the rest from its last use.
  reuseDc.damage = dc.damage * damageRatio;
  reuseDc.element = EElement::Ice;
  reuseDc.enemy = enemy;
  enemy->DamageFromPlayerOther(reuseDc);
  // The extra hit is rolled with a coefficient of 1, so freezeChance counts in full. With a chance
  // of 0.3 and a triggering coefficient of 0.2, an ice hit freezes 6% of the time above, and this
  // roll 30%.
  TryProcFreeze(reuseDc, 1);
}

engine::SmartArguments ItemIceCube::GetLocalizationKeys() {
  return {{"value1", Percent(procChancePerAmount * 100)}};
}

void ItemLightningOrb::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  procChance = H(procChancePerAmount * a, 0.9f, 0.6f);
  stunChance = H(stunChancePerAmount * a, 0.9f, 0.6f);
  damageRatio = damageRatioPerAmount * a;
}

void ItemLightningOrb::Tick() {
  availableIndexes.clear();
  // -1 means that no search has been made yet, as opposed to 0 for a search that found nobody. The
  // next proc that passes its roll searches again.
  numEnemies = -1;
}

void ItemLightningOrb::TryProcStun(DamageContainer& dc, float overrideProcCoefficient) {
  const float o = overrideProcCoefficient == -1 ? dc.procCoefficient : overrideProcCoefficient;
  if (Enemy* enemy = dc.enemy.get(); enemy && ItemUtility::TryProc(o, stunChance))
    enemy->AddDebuff(EDebuff::Stun, &dc, 3, 1);
}

void ItemLightningOrb::ProcOnHitEffects(DamageContainer& dc) {
  if (dc.element == EElement::Lightning) TryProcStun(dc, -1);
  if (!ItemUtility::TryProc(dc.procCoefficient, procChance)) return;
  // The search is centred on the player, not on the struck enemy, and runs at most once between
  // two Ticks; later procs draw from the same result.
  if (numEnemies == -1) {
    engine::Vector3 player;
    numEnemies = CombatContext::PlayerPosition(player)
                     ? EnemyTargeting::GetEnemiesInRadiusSafe(this, player, baseRadius, enemies)
                     : 0;
    availableIndexes.clear();
    // Positions in the buffer are listed instead of colliders, so targets can be struck off
    // without touching the buffer.
    for (int i = 0; i < numEnemies; ++i) availableIndexes.push_back(i);
  }
  if (numEnemies <= 0 || availableIndexes.empty() || !enemies) return;
  const int pick = engine::Random::Range(0, static_cast<int32_t>(availableIndexes.size()));
  EnemyManager* manager = EnemyManager::Instance.get();
  const engine::Collider* collider =
      (*enemies)[static_cast<std::size_t>(availableIndexes[static_cast<std::size_t>(pick)])].get();
  Enemy* target = nullptr;
  // The list can be older than this hit, so the chosen collider may have gone or lost its enemy
  // since; the proc then ends without a strike.
  if (!manager || !collider || !manager->GetEnemy(collider, target) || !target) return;
  yepDc.Reuse(0, damageSourceName);
  yepDc.element = EElement::Lightning;
  // The damage comes from the triggering hit although the target is a random one and need not be
  // the enemy that was struck.
  yepDc.damage = dc.damage * damageRatio;
  yepDc.enemy = target;
  WeaponUtility::LightningStrike(*target, 0, yepDc, 8 * Stat(EStat::SizeMultiplier), 0);
  TryProcStun(yepDc, 1);
  // A target killed by the strike leaves the list by taking the last index in its place: from 0,
  // 1, 2, 3 a pick of 1 leaves 0, 3, 2. The order is free to change because picks are random. A
  // survivor stays and can be struck again.
  if (target->IsDeadOrDyingNextFrame()) {
    availableIndexes[static_cast<std::size_t>(pick)] = availableIndexes.back();
    availableIndexes.pop_back();
  }
}

engine::SmartArguments ItemLightningOrb::GetLocalizationKeys() {
  return {{"value1", Percent(procChancePerAmount * 100)}};
}

// ---- [Summons] ----------------------------------------------------------------------------------
void ItemSluttyCannon::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  // However many copies are held, the chance stops at 0.6 before the hit's proc coefficient.
  procChance = std::min(H(procChancePerAmount * a, 1, 0.5f), 0.6f);
  damageRatio = 1 + damageRatioPerAmount * a;
}

Rocket* ItemSluttyCannon::FindRocket(engine::GameObject& object) {
  // Pools hand out the same objects again, so the component search is made once per object and its
  // answer kept, even when the answer is null.
  for (const auto& [go, rocket] : rocketLookup)
    if (go.get() == &object) return rocket.get();
  Rocket* rocket = object.GetComponent<Rocket>();
  rocketLookup.emplace_back(&object, rocket);
  return rocket;
}

void ItemSluttyCannon::ProcOnHitEffects(DamageContainer& dc) {
  if (numProcsThisTick >= maxProcsPerTick || !ItemUtility::TryProc(dc.procCoefficient, procChance)) return;
  // Counted before the pool and the player are checked, so a proc that launches nothing still uses
  // up one of the tick's procs.
  numProcsThisTick += 1;
  StagePools* pools = StagePools::Current();
  engine::Vector3 player;
  if (!pools || !pools->rocketPool || !CombatContext::PlayerPosition(player)) return;
  engine::GameObject* taken = pools->rocketPool->Get().get();
  if (!taken) return;
  Rocket* rocket = FindRocket(*taken);
  if (!rocket) {
    // An object without a Rocket cannot be launched, so it is given back at once instead of
    // staying out of the pool.
    pools->rocketPool->Release(taken);
    return;
  }
  static const std::string source(damageSourceName);
  rocket->Set(player + engine::Vector3::up, dc.damage * damageRatio, 0, nullptr, true, source);
}

engine::SmartArguments ItemSluttyCannon::GetLocalizationKeys() {
  return {{"value1", Percent(procChancePerAmount * 100)}};
}

void ItemSnek::OnInitOrAmountChanged() {
  const auto a = static_cast<float>(amount);
  // Left uncurved and unbounded, since Stacks turns each whole 1 into a sure stack: at 1.4 a hit
  // with coefficient 1 gives 1 stack and a 40% chance of a second.
  poisonChanceTotal = poisonChancePerAmount * a;
  poisonBurstChanceTotal = poisonBurstChancePerAmount * a;
  damageRatio = 0.5f + damageRatioPerAmount * a;
}

void ItemSnek::ProcOnHitEffects(DamageContainer& dc) {
  Enemy* enemy = dc.enemy.get();
  if (!enemy || !(poisonChanceTotal > 0)) return;
  const int stacks = ItemProcRules::Stacks(poisonChanceTotal, dc.procCoefficient);
  if (stacks <= 0) return;
  enemy->AddDebuff(EDebuff::Poison, &dc, 5, stacks);
  // The burst is rolled just on hits that added at least one poison stack.
  if (!ItemUtility::TryProc(dc.procCoefficient, poisonBurstChanceTotal)) return;
  reuseDc.Reuse(0, damageSourceName);
  reuseDc.damage = dc.damage * damageRatio;
  reuseDc.enemy = enemy;
  enemy->DamageFromPlayerOther(reuseDc);
  // An enemy is queued once, so several bursts before the next Tick each deal their bite but set
  // off a single explosion.
  if (std::none_of(queuedExplosionEnemies.begin(), queuedExplosionEnemies.end(),
                   [&](const engine::Handle<Enemy>& queued) { return queued.get() == enemy; }))
    queuedExplosionEnemies.emplace_back(enemy);
  ShowBite(*enemy);
}

void ItemSnek::ShowBite(const Enemy& enemy) {
  StagePools* pools = StagePools::Current();
  engine::Vector3 player;
  const engine::Collider* collider = enemy.collider.get();
  // All that the placement needs is checked before an object is taken, so none leaves the pool
  // without being placed.
  if (!pools || !pools->snekPool || !collider || !CombatContext::PlayerPosition(player)) return;
  engine::GameObject* effect = pools->snekPool->Get().get();
  if (!effect) return;
  // Starts from the point of the enemy's bounds nearest the player, 3 m up, and then moves 0.75 m
  // toward the player so that the effect stands in front of the enemy.
  engine::Vector3 at = collider->bounds().ClosestPoint(player) + engine::Vector3::up * 3;
  engine::Vector3 toPlayer = player - enemy.transform().position();
  toPlayer.y = 0;
  // With the player straight above or below the enemy, nothing is left after the height is dropped
  // and there is no direction to normalize, so the shift is left out.
  if (toPlayer.magnitude() >= 1e-5f) at = at + toPlayer.normalized() * 0.75f;
  effect->transform().SetPosition(at);
}

// Turns the poison left on each queued enemy into one immediate hit and ends the debuff, so the
// remaining ticks are paid out early and not a second time.
void ItemSnek::Tick() {
  for (const engine::Handle<Enemy>& queued : queuedExplosionEnemies) {
    Enemy* enemy = queued.get();
    if (!enemy || enemy->IsDeadOrDyingNextFrame()) continue;
    auto active = enemy->debuffs.find(EDebuff::Poison);
    // The remaining ticks are read from the running debuff, so an enemy without one is passed
    // over.
    if (active == enemy->debuffs.end() || !active->second) continue;
    int stacks = active->second->GetStacks();
    if (auto pending = enemy->debuffsToAdd.find(EDebuff::Poison); pending != enemy->debuffsToAdd.end()) {
      // Stacks still waiting to be applied are counted in and their request erased; left in place,
      // they would poison the enemy again after the burst had already paid for them.
      stacks += pending->second.stacks;
      enemy->debuffsToAdd.erase(pending);
    }
    const float perTick = DebuffPoison::GetPoisonDamagePerTick(stacks);
    // Read before RemoveDebuff, after which the debuff object may no longer exist. If the stacks
    // deal 3 per tick and 8 ticks are left, the hit is 24.
    const int remaining = active->second->ticksLeft;
    enemy->RemoveDebuff(EDebuff::Poison, false);
    reuseDc.Reuse(0, damageSourceName);
    reuseDc.damage = perTick * static_cast<float>(remaining);
    reuseDc.damageEffect = EDamageEffect::Poison;
    reuseDc.enemy = enemy;
    enemy->DamageFromPlayerOther(reuseDc);
  }
  queuedExplosionEnemies.clear();
}

engine::SmartArguments ItemSnek::GetLocalizationKeys() {
  // The poison value is shown as a plain number, since it counts stacks and may pass 1, while the
  // burst is a true chance and is shown in percent.
  return {{"value1", "+" + ItemNumberText(poisonChancePerAmount)},
          {"value2", Percent(poisonBurstChancePerAmount * 100)}};
}
