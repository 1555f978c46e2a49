/*
 * Links enemy events to item effects in two ways. Some handlers act at once: they spawn a burger,
 * heal the player or release souls. Others just change a counter or list, and Tick later turns it
 * into a stat, damage to the player or a round of curse hits, which keeps the work per hit small.
 * Clock times stored in the items space out the costly steps, and subscribed_ keeps Init and
 * Cleanup paired, so that the destructors can run Cleanup again without harm.
 */
#include "items/enemy_event_items.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/weapon_utility.h"
#include "core/data/data_services.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "core/util/text_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "interactables/small_rewards.h"
#include "items/item_player.h"
#include "items/item_projectile.h"
#include "items/stat_items.h"

namespace {

float Now() {
  return MyTime::time;
}
double Draw() {
  return MyRandom::Get().NextDouble();
}
std::string StatName(EStat stat) {
  return EnumUtility::EnumToReadable(stat);
}
// Whole points of a total, plus one more on a fresh draw below its fraction.
int Points(float total) {
  // Written as a negated test so that NaN also gives 0, before the conversion to int.
  if (!(total > 0)) return 0;
  const float whole = std::floor(total);
  int points = static_cast<int>(whole);
  const float fraction = total - whole;
  // A total of 1.25 gives 1 point, and 2 when the draw is below 0.25. A whole total takes no draw
  // at all.
  if (fraction > 0 && Draw() < static_cast<double>(fraction)) points += 1;
  return points;
}

}  // namespace

// ---- Borgar -------------------------------------------------------------------------------------

void ItemBorgor::Init() {
  if (subscribed_) return;
  Enemy::A_EnemyDied.Add(this, &ItemBorgor::OnEnemyDied);
  subscribed_ = true;
}

void ItemBorgor::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_EnemyDied.Remove(this, &ItemBorgor::OnEnemyDied);
  subscribed_ = false;
}

void ItemBorgor::OnInitOrAmountChanged() {
  // The first copy gives the base chance alone, while the flat heal counts every copy: three
  // copies give a chance of 0.04 and a flat heal of 14.
  chance = baseChance + chancePerAmount * static_cast<float>(amount - 1);
  flatHeal = 8 + flatHealPerAmount * amount;
}

void ItemBorgor::OnEnemyDied(Enemy* enemy, DamageContainer&) {
  if (!enemy) return;
  // The roll comes before the distance test, so a kill out of range uses up a draw as well.
  if (Draw() > static_cast<double>(chance)) return;
  const EnemyMovementRb* movement = enemy->enemyMovement.get();
  // An enemy without a movement component has no known distance and drops nothing; at exactly 35
  // there is no drop either.
  if (!movement || movement->distanceToTarget >= maxSpawnDistance) return;
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->borgorPool) return;
  engine::GameObject* burger = pools->borgorPool->Get().get();
  if (!burger) return;
  burger->transform().SetPosition(enemy->transform().position());
  burger->SetActive(true);
  // The heal amounts are handed over at each spawn, because a pooled burger may have been set up
  // earlier with the values of fewer copies.
  if (Borgar* borgar = burger->GetComponent<Borgar>()) borgar->Set(flatHeal, ratioHeal);
}

engine::SmartArguments ItemBorgor::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(baseChance) + "%"}};
}

// ---- CursedDoll ---------------------------------------------------------------------------------

void ItemCursedDoll::Init() {
  if (subscribed_) return;
  Enemy::A_EnemyReleasedFromPool.Add(this, &ItemCursedDoll::OnEnemyReleased);
  subscribed_ = true;
}

void ItemCursedDoll::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_EnemyReleasedFromPool.Remove(this, &ItemCursedDoll::OnEnemyReleased);
  subscribed_ = false;
}

bool ItemCursedDoll::IsCursed(const Enemy* enemy) const {
  // Handles are compared by the object they resolve to. The list holds at most two entries per
  // copy when filled by Tick, so a plain walk will do.
  for (const engine::Handle<Enemy>& cursed : cursedEnemies)
    if (cursed.get() == enemy) return true;
  return false;
}

void ItemCursedDoll::OnEnemyReleased(Enemy* enemy) {
  // Enemy objects are reused by their pool. An entry left here would still match when the same
  // object returns as a new enemy, which would then start out cursed.
  std::erase_if(cursedEnemies,
                [enemy](const engine::Handle<Enemy>& cursed) { return cursed.get() == enemy; });
}

void ItemCursedDoll::Tick() {
  if (Now() < nextAttackTime) return;
  // The next time is set from the present time, not from the missed one, so a long pause leads to
  // one round of hits and not to several.
  nextAttackTime = Now() + attackCooldown;
  EnemyManager* manager = EnemyManager::Instance.get();
  // New curses come before the damage, so an enemy cursed in this check is hit in the same one.
  // With four copies the limit is 8: if enough enemies are about, the first check adds 5 and the
  // next one 3.
  if (static_cast<int>(cursedEnemies.size()) < maxNumCursedEnemies && manager) {
    int added = 0;
    for (const auto& [id, handle] : manager->enemies) {
      if (added >= maxNumCursesPerCheck || static_cast<int>(cursedEnemies.size()) >= maxNumCursedEnemies)
        break;
      Enemy* enemy = handle.get();
      // Skipped enemies do not count towards added, so the walk goes on until it has found enough
      // that qualify or has seen them all.
      if (!enemy || enemy->IsDead() || enemy->IsTeleporting() || IsCursed(enemy)) continue;
      cursedEnemies.emplace_back(enemy);
      added += 1;
    }
  }
  // A curse hit can kill, release or curse nothing new; the list is walked by index.
  for (std::size_t i = 0; i < cursedEnemies.size(); ++i) {
    Enemy* enemy = cursedEnemies[i].get();
    if (!enemy || enemy->IsDead()) continue;
    StagePools* pools = StagePools::Current();
    if (pools && pools->cursedHitPool)
      if (engine::GameObject* effect = pools->cursedHitPool->Get().get())
        effect->transform().SetPosition(enemy->GetHeadPosition());
    // The record is shared by all hits of the doll, so damage and target are written anew for each
    // enemy. A normal enemy with 200 maximum hp gets 60; for a boss the player's base damage
    // counts and its hp does not.
    reuseDc.damage = enemy->IsBoss() ? 0.7f * ItemPlayer::BaseDamage() : damageMaxHpPercentage * enemy->maxHp;
    reuseDc.enemy = enemy;
    reuseDc.damageEffect = EDamageEffect::Cursed;
    enemy->DamageFromPlayerOther(reuseDc);
  }
  // Clearing the dead after the round frees their places for the next check. Handles that no
  // longer resolve go too.
  std::erase_if(cursedEnemies, [](const engine::Handle<Enemy>& cursed) {
    const Enemy* enemy = cursed.get();
    return !enemy || enemy->IsDead();
  });
}

engine::SmartArguments ItemCursedDoll::GetLocalizationKeys() {
  return {{"value1", ItemPercentText(damageMaxHpPercentage) + "%"}};
}

// ---- DemonBlade ---------------------------------------------------------------------------------

void ItemDemonBlade::Init() {
  if (subscribed_) return;
  Enemy::A_Damage.Add(this, &ItemDemonBlade::OnEnemyDamaged);
  subscribed_ = true;
}

void ItemDemonBlade::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_Damage.Remove(this, &ItemDemonBlade::OnEnemyDamaged);
  subscribed_ = false;
}

void ItemDemonBlade::OnInitOrAmountChanged() {
  totalHealChance = healChancePerStack * static_cast<float>(amount);
  // The crit chance is the same for any number of copies; only the healing grows with them.
  SetStat(StatModifier{EStat::CritChance, EStatModifyType::Flat, critChance});
}

void ItemDemonBlade::OnEnemyDamaged(Enemy*, DamageContainer& hit) {
  if (!hit.crit || !ItemPlayer::CanLifesteal()) return;
  // The whole part is certain and the rest is a chance. Five copies and a coefficient of 1 give
  // 1.25: 1 hp, or 2 when the draw is below 0.25. A coefficient of 0.2 makes it 0.25, so most such
  // crits heal nothing.
  const float x = totalHealChance * hit.procCoefficient;
  const float whole = std::floor(x);
  int heal = static_cast<int>(whole);
  if (Draw() < static_cast<double>(x - whole)) heal += 1;
  if (heal > 0) ItemPlayer::Heal(static_cast<float>(heal), true);
}

engine::SmartArguments ItemDemonBlade::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(healChancePerStack) + "%"}};
}

// ---- DemonicBlood and DemonicSoul ---------------------------------------------------------------

void ItemKillStacks::Init() {
  if (subscribed_) return;
  Enemy::A_EnemyDied.Add(this, &ItemKillStacks::OnEnemyDied);
  subscribed_ = true;
}

void ItemKillStacks::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_EnemyDied.Remove(this, &ItemKillStacks::OnEnemyDied);
  subscribed_ = false;
}

void ItemKillStacks::OnInitOrAmountChanged() {
  maxStacks = maxStacksPerAmount * amount;
  // Losing a copy lowers the limit, and stacks above it are dropped for good. The stat follows at
  // the next update in Tick.
  stacks = std::min(stacks, maxStacks);
}

void ItemKillStacks::OnEnemyDied(Enemy*, DamageContainer&) {
  // The sum is cut to the limit, so a kill worth several stacks fills the last gap without
  // overshooting.
  stacks = std::min(stacks + StacksPerKill(), maxStacks);
}

void ItemKillStacks::Tick() {
  if (Now() < nextUpdateTime) return;
  nextUpdateTime = Now() + 1;
  // The test is for any difference, not just a rise, so stacks cut by a lost copy reach the stat
  // too. The one-second wait restarts even when nothing has changed.
  if (stacks == lastUsedStacks) return;
  StoreStat();
  lastUsedStacks = stacks;
}

ItemDemonicBlood::ItemDemonicBlood(EItem eItem, ItemInventory* inventory) : ItemKillStacks(eItem, inventory) {
  // 100 hp at 0.5 a stack makes 200 stacks, and as many kills, for each copy.
  maxStacksPerAmount = static_cast<int>(std::nearbyint(100 / hpPerStack));
}

void ItemDemonicBlood::StoreStat() {
  // The bonus is worked out from the full stack count each time, so it must replace the last value
  // and not be added to it.
  SetStat(StatModifier{EStat::MaxHealth, EStatModifyType::Flat, hpPerStack * static_cast<float>(stacks)});
}

engine::SmartArguments ItemDemonicBlood::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::MaxHealth)},
          {"value1", "+" + ItemNumberText(hpPerStack)},
          {"value2", ItemNumberText(static_cast<float>(maxStacksPerAmount))}};
}

ItemDemonicSoul::ItemDemonicSoul(EItem eItem, ItemInventory* inventory) : ItemKillStacks(eItem, inventory) {
  // Rounded because 0.001 has no exact float form, and a quotient just under 1000 would lose a
  // stack if cut to int. A full copy is worth +1.0. Since a kill gives one stack per copy, the
  // limit takes 1000 kills however many copies are held, if the number stays the same.
  maxStacksPerAmount = static_cast<int>(std::nearbyint(1 / attackDamagePerStack));
}

void ItemDemonicSoul::StoreStat() {
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition,
                       attackDamagePerStack * static_cast<float>(stacks)});
}

engine::SmartArguments ItemDemonicSoul::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", ItemPercentText(attackDamagePerStack) + "%"},
          {"value2", "100%"}};
}

// ---- JoesDagger ---------------------------------------------------------------------------------

ItemJoesDagger::ItemJoesDagger(EItem eItem, ItemInventory* inventory) : ItemEnemyEvents(eItem, inventory) {
  damageSource = damageSourceName;
  // 60 seconds over 200 rolls gives 0.3 seconds between them.
  rollCooldown = 60.0f / static_cast<float>(maxRollsPerMinute);
}

void ItemJoesDagger::Init() {
  if (subscribed_) return;
  Enemy::A_Damage.Add(this, &ItemJoesDagger::OnEnemyDamaged);
  subscribed_ = true;
}

void ItemJoesDagger::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_Damage.Remove(this, &ItemJoesDagger::OnEnemyDamaged);
  subscribed_ = false;
}

// Runs before the damage is dealt and only marks the hit as an execution. The bonus is counted
// later in OnEnemyDamaged, when the hit comes back through the damage event. The chance does not
// depend on the copies held.
void ItemJoesDagger::PreAttack(DamageContainer& dc, StatComponents&) {
  if (!dc.canProcJoe || Now() < nextProcTime) return;
  if (!(Draw() < static_cast<double>(executionChance))) return;
  dc.isExecute = true;
  dc.damageSource.assign(damageSourceName);
  // The wait starts only after a successful roll; failed rolls leave the next hit free to try.
  nextProcTime = Now() + rollCooldown;
}

void ItemJoesDagger::OnEnemyDamaged(Enemy* enemy, DamageContainer& hit) {
  // This wait is separate from the one in PreAttack: that one spaces out the marking of hits, this
  // one the counting. Hits on bosses and ordinary hits return before it is restarted.
  if (Now() < nextRollTime || !enemy) return;
  if (enemy->IsBoss() || !hit.isExecute) return;
  stacks += 1;
  nextRollTime = Now() + rollCooldown;
  // Added at the value of the copies held now, so earlier executions keep theirs: one at 0.01 and
  // one at 0.02 make 0.03. That is why the total is kept apart from stacks.
  accumulatedDamaged += attackDamagePerProc;
}

void ItemJoesDagger::Tick() {
  if (Now() < nextUpdateTime) return;
  nextUpdateTime = Now() + 1;
  // Stacks never fall here, so a count no higher than the last one used means there is nothing new
  // to store.
  if (stacks <= lastUsedStacks) return;
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, accumulatedDamaged});
  lastUsedStacks = stacks;
}

engine::SmartArguments ItemJoesDagger::GetLocalizationKeys() {
  // The second value is shown for at least one copy, so an item not yet held does not read as 0 %.
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", ItemPercentText(executionChance) + "%"},
          {"value2",
           ItemPercentText(attackDamagePerProcPerAmount * static_cast<float>(std::max(amount, 1))) + "%"},
          {"execute", DataServices::Localize("DamageSources", "Execute", "Execute")}};
}

// ---- Kevin --------------------------------------------------------------------------------------

void ItemKevin::Init() {
  if (subscribed_) return;
  Enemy::A_Damage.Add(this, &ItemKevin::OnEnemyDamaged);
  subscribed_ = true;
}

void ItemKevin::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_Damage.Remove(this, &ItemKevin::OnEnemyDamaged);
  subscribed_ = false;
}

void ItemKevin::OnEnemyDamaged(Enemy*, DamageContainer&) {
  // Only counts; the cost is rolled in Tick. Hits dealt with 1 hp left are not counted, as there
  // is nothing to take.
  if (ItemPlayer::Hp() > 1) numHits += 1;
}

void ItemKevin::Tick() {
  const int hp = ItemPlayer::Hp();
  if (hp < 2) return;
  const bool counted = numHits > 0;
  int sum = 0;
  // Each hit is rolled on its own: at a chance of 0.25, four hits cost from 0 to 4 points, 1 on
  // average.
  for (int i = 0; i < numHits; ++i) sum += Points(damageChance);
  // Cleared before the player is damaged, so hits that follow from that damage count for the next
  // tick.
  numHits = 0;
  // With 3 hp and a sum of 4, the damage is 2, which keeps the last point out of the request.
  const int damage = std::min(sum, hp - 1);
  if (damage > 0) {
    static const std::string source(damageSourceName);
    ItemPlayer::DamagePlayerExternal(static_cast<float>(damage), 0, engine::Vector3::up, true, source,
                                     DcFlags::BypassAll, EDamageEffect::None, engine::Handle<Enemy>());
  }
  // Raised on every tick that gets this far, with 0 when no hit was counted. A 1 tells of counted
  // hits, even if all their rolls came to nothing.
  A_PunchedByKevin.Raise(counted ? 1 : 0);
}

engine::SmartArguments ItemKevin::GetLocalizationKeys() {
  return {{"value1", "+" + ItemPercentText(damageChancePerAmount) + "%"}};
}

// ---- SoulHarvester ------------------------------------------------------------------------------

ItemSoulHarvester::ItemSoulHarvester(EItem eItem, ItemInventory* inventory)
    : ItemEnemyEvents(eItem, inventory) {
  damageSource = damageSourceName;
  projectileLookup.reserve(maxProjectiles);
}

void ItemSoulHarvester::Init() {
  if (subscribed_) return;
  Enemy::A_EnemyReleasedFromPool.Add(this, &ItemSoulHarvester::OnEnemyReleased);
  subscribed_ = true;
}

void ItemSoulHarvester::Cleanup() {
  if (!subscribed_) return;
  Enemy::A_EnemyReleasedFromPool.Remove(this, &ItemSoulHarvester::OnEnemyReleased);
  subscribed_ = false;
}

// Answers the return to the pool, not the death, so the cause of the return plays no part. The
// position is read first, while the enemy still stands where it was.
void ItemSoulHarvester::OnEnemyReleased(Enemy* enemy) {
  if (!enemy) return;
  const engine::Vector3 pos = enemy->transform().position();
  // Base damage 20 with two copies gives 20 x 2 x 1.75 - 9 = 61. Copies raise the damage, not the
  // number of souls.
  const float damage = ItemPlayer::BaseDamage() * damageMultiplier * 1.75f - 9;
  for (int i = 0; i < numProjectiles; ++i) {
    StagePools* pools = StagePools::Current();
    // Tested before a soul is taken, so none is drawn from the pool without a player to serve.
    if (!pools || !pools->angrySoulPool || !ItemPlayer::Position()) return;
    engine::GameObject* soul = pools->angrySoulPool->Get().get();
    if (!soul) return;
    ItemProjectile* projectile = nullptr;
    // Souls are pooled, so the same objects come round again; the lookup saves a component search
    // each time. A stored handle that no longer resolves gives null, and the search below renews
    // it.
    auto it = projectileLookup.find(soul);
    if (it != projectileLookup.end()) projectile = it->second.get();
    if (!projectile) {
      projectile = soul->GetComponent<ItemProjectile>();
      if (projectile) projectileLookup[soul] = projectile;
    }
    if (!projectile) {
      // A soul without the component could not be launched, so it goes straight back to the pool
      // and the loop tries the next.
      pools->angrySoulPool->Release(engine::Handle<engine::GameObject>(soul));
      continue;
    }
    soul->SetActive(true);
    static const std::string source(damageSourceName);
    projectile->Set(pos, damage, 0.85f, source, pools->angrySoulPool, 0, 1, 3.5f, range);
  }
}

engine::SmartArguments ItemSoulHarvester::GetLocalizationKeys() {
  return {{"value1", ItemNumberText(static_cast<float>(numProjectiles))}};
}
