/*
 * Turns events raised through ItemPlayer, MyTime and RunState into stat changes, area damage,
 * poison, gold and slow motion. OnInitOrAmountChanged derives an item's strength from its number
 * of copies and has to run before the handlers matter, because fields such as goldOnHit, maxStacks
 * and radius can start at 0. A handler then either acts at once or stores stacks, a sum or a
 * deadline that Tick settles later. The damaging items find their targets by a physics query,
 * resolve the colliders through EnemyManager and send a DamageContainer carrying their source
 * name. Missing player, stage or manager makes a handler give up quietly.
 */
#include "items/player_event_items.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "combat/combat_context.h"
#include "combat/raycast_utility.h"
#include "combat/weapon_utility.h"
#include "core/effects/player_status_effects.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/stat_components.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/render/render.h"
#include "items/item_effects.h"
#include "items/item_mirror.h"
#include "items/item_player.h"
#include "items/on_hit_items.h"
#include "items/stat_items.h"
#include "pickups/money_utility.h"

namespace {

// Vectors shorter than this count as having no direction, so normalizing never divides by a length
// near zero.
constexpr float kNoDirection = 0.00001f;

float Now() {
  return MyTime::time;
}
float Stat(EStat stat) {
  return WeaponUtility::PlayerStat(stat);
}
float Amount(int32_t amount) {
  return static_cast<float>(amount);
}
std::string StatName(EStat stat) {
  return EnumUtility::EnumToReadable(stat);
}
// The vector's direction, zero when it is too short to have one.
engine::Vector3 DirectionOf(engine::Vector3 v) {
  return v.magnitude() < kNoDirection ? engine::Vector3::zero : v.normalized();
}
// The source names as the effect hub takes them, made once.
const std::string& SourceText(std::string_view source) {
  static const std::string cactus(ItemCactus::damageSource), plug(ItemElectricPlug::damageSource),
      book(ItemHolyBook::damageSource), mirror(ItemMirror::damageSource);
  if (source == ItemCactus::damageSource) return cactus;
  if (source == ItemElectricPlug::damageSource) return plug;
  if (source == ItemHolyBook::damageSource) return book;
  // Any name not tested above falls through to the mirror's, so a new damage source needs its own
  // string and its own test here.
  return mirror;
}

}  // namespace

// ---- [Hit taken] --------------------------------------------------------------------------------

ItemCactus::ItemCactus(EItem eItem, ItemInventory* inventory) : ItemPlayerEvents(eItem, inventory) {
  // The constant of this class hides the inherited member of the same name, hence the qualified
  // left side.
  ItemBase::damageSource = damageSource;
  // Room for the largest ring is taken once, so filling it during a hit does not allocate.
  projectileDirections.reserve(maxSpines);
}

void ItemCactus::Init() {
  // Without the flag a second Init would add the handler again, and one hit would be answered
  // twice.
  if (subscribed_) return;
  ItemPlayer::A_TakeDamage.Add(this, &ItemCactus::OnTakeDamage);
  subscribed_ = true;
}

void ItemCactus::Cleanup() {
  // The destructor calls Cleanup as well, so it can run a second time after the regular clean-up;
  // the flag makes that second run do nothing.
  if (!subscribed_) return;
  ItemPlayer::A_TakeDamage.Remove(this, &ItemCactus::OnTakeDamage);
  subscribed_ = false;
}

// Three copies give 15 damage and 7 spines; the caps on the count are applied at the moment of the
// hit.
void ItemCactus::OnInitOrAmountChanged() {
  damage = damagePerAmount * Amount(amount);
  numProjectiles = numProjectilesPerAmount * amount + 1;
}

void ItemCactus::OnTakeDamage(PlayerHealth*, const DamageContainer&, bool) {
  const std::optional<engine::Vector3> origin = ItemPlayer::Position();
  if (!origin) return;
  // Thorns is read on each hit, so a change of that stat counts without the amount having to
  // change.
  const float baseDamage = damage + Stat(EStat::Thorns);
  CombatPlayer player;
  const engine::Quaternion frame =
      CombatContext::Player(player) ? player.modelRotation : engine::Quaternion::identity;

  // The effect is only visual: with none available the spines below still deal their damage.
  if (engine::GameObject* effect = ItemProcRules::TakeEffect(&StagePools::cactusPool)) {
    effect->transform().SetPositionAndRotation(*origin, frame);
    engine::ParticleSystem* ps = effect->GetComponent<engine::ParticleSystem>();
    if (!ps) ps = effect->GetComponentInChildren<engine::ParticleSystem>();
    if (ps && ps->emission.burstCount() > 0) {
      engine::ParticleBurst burst = ps->emission.GetBurst(0);
      // The particle count has its own limits, 3 to 40, apart from the 2 to 50 spines that are
      // cast. With 25 copies numProjectiles is 51, so 40 particles are shown and 50 spines are
      // cast.
      burst.count = std::max(3, std::min(numProjectiles, maxBurst));
      ps->emission.SetBurst(0, burst);
    }
  }

  const int count = std::max(2, std::min(numProjectiles, maxSpines));
  const engine::Vector3 up = frame * engine::Vector3::up, forward = frame * engine::Vector3::forward;
  projectileDirections.clear();
  // Spreads the spines evenly around the up axis of the player's model, starting at its forward: 3
  // spines stand at 0, 120 and 240 degrees.
  for (int i = 0; i < count; ++i)
    projectileDirections.push_back(
        engine::Quaternion::AngleAxis(static_cast<float>(i) * 360.0f / static_cast<float>(count), up) *
        forward);
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return;
  const int enemyMask = CombatContext::Layers().whatIsEnemy;
  for (const engine::Vector3& direction : projectileDirections) {
    // The buffer holds one hit, so a spine strikes one enemy at most, within 15 units. Several
    // spines can strike the same enemy, and each then deals the full damage.
    const int hits = engine::Physics::SphereCastNonAlloc(*origin, 0.5f, direction, std::span(raycastBuffer),
                                                         15, enemyMask);
    if (hits <= 0) continue;
    engine::Collider* collider = raycastBuffer[0].collider();
    // The buffer is shared by every cactus and overwritten by each cast, so the enemy is taken out
    // of it before any damage is dealt.
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    DamageContainer& dc =
        WeaponUtility::GetDamageContainer(nullptr, baseDamage, 0.5f, damageSource, direction, enemy);
    enemy->DamageFromPlayerOther(dc);
    ItemEffects::EnemyHitEffect(enemy->GetCenterPosition(), engine::Vector3::zero, true,
                                SourceText(damageSource), true);
  }
}

engine::SmartArguments ItemCactus::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::Thorns)}};
}

void ItemCowardsCloak::Init() {
  if (subscribed_) return;
  ItemPlayer::A_TakeDamage.Add(this, &ItemCowardsCloak::OnTakeDamage);
  subscribed_ = true;
}

void ItemCowardsCloak::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_TakeDamage.Remove(this, &ItemCowardsCloak::OnTakeDamage);
  subscribed_ = false;
}

// Writes both parts together: a flat bonus that depends on the copies alone, and a factor that
// depends on the stacks alone. Two copies with two stacks give +0.1 flat and a factor of 1.6; at
// zero stacks the factor is 1.
void ItemCowardsCloak::StoreModifiers() {
  SetStat(StatModifier{EStat::MoveSpeedMultiplier, EStatModifyType::Flat, speedPerAmount * Amount(amount)});
  SetStat(StatModifier{EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication,
                       1 + speedPerStack * static_cast<float>(stacks)});
}

void ItemCowardsCloak::OnTakeDamage(PlayerHealth*, const DamageContainer& hit, bool) {
  // A hit that dealt nothing neither adds a stack nor extends the time.
  if (!(hit.damage > 0)) return;
  stacks = std::min(stacks + 1, maxStacks);
  // One copy lasts 2.5 s and each further copy adds 0.5 s. Every counted hit restarts the time,
  // also when the stacks are already full.
  stacksResetAtTime = Now() + 3 + (0.5f * Amount(amount) - 1);
  StoreModifiers();
}

void ItemCowardsCloak::Tick() {
  // The stacks run out together, not one by one. The first test keeps the stats from being written
  // on every tick while there is nothing to reset.
  if (stacks <= 0 || Now() < stacksResetAtTime) return;
  stacks = 0;
  StoreModifiers();
}

engine::SmartArguments ItemCowardsCloak::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::MoveSpeedMultiplier)},
          {"value1", "+" + ItemPercentText(speedPerAmount) + "%"}};
}

void ItemGoldenShield::Init() {
  if (subscribed_) return;
  ItemPlayer::A_TakeDamage.Add(this, &ItemGoldenShield::OnTakeDamage);
  subscribed_ = true;
}

void ItemGoldenShield::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_TakeDamage.Remove(this, &ItemGoldenShield::OnTakeDamage);
  subscribed_ = false;
}

// The level adds 1 gold per 5 levels, up to 20 at level 100, and the copies multiply the sum. At
// level 37 with 2 copies: floor(7.4) = 7, so 2 * (6 + 7) = 26. Without a stage character the level
// counts as 0.
void ItemGoldenShield::OnInitOrAmountChanged() {
  const int level = RunState::StageCharacterLevel().value_or(0);
  const int levelBonus = static_cast<int>(std::floor(0.2f * static_cast<float>(level)));
  goldOnHit = amount * (goldPerAmount + std::min(levelBonus, 20));
}

void ItemGoldenShield::OnTakeDamage(PlayerHealth*, const DamageContainer& hit, bool) {
  if (readyAtTime > Now()) return;
  float factor = 1;
  if (ItemPlayer::selfDamageSources.count(hit.damageSource)) {
    // Leaves before readyAtTime is moved, so a self-inflicted hit that comes too early does not
    // use up the cooldown for hits by others.
    if (nextSelfDamageReadyTime > Now()) return;
    nextSelfDamageReadyTime = Now() + selfDamageCooldown;
    factor = 0.1f;
  }
  readyAtTime = Now() + cooldown;
  // A self-inflicted hit pays a tenth: 26 becomes 2.6 and rounds to 3. The floor of 1 at the spawn
  // below keeps a small result from paying nothing.
  const int gold = static_cast<int>(std::nearbyint(factor * static_cast<float>(goldOnHit)));
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  StagePools* pools = StagePools::Current();
  if (pos && pools && pools->goldPool) MoneyUtility::SpawnMoney(std::max(gold, 1), *pos);
}

void ItemSpeedBoi::Init() {
  if (subscribed_) return;
  ItemPlayer::A_TakeDamage.Add(this, &ItemSpeedBoi::OnTakeDamage);
  MyTime::A_TimeScaleChange.Add(this, &ItemSpeedBoi::OnTimeScaleChange);
  RunState::A_StageStarted.Add(this, &ItemSpeedBoi::OnStageStarted);
  subscribed_ = true;
}

void ItemSpeedBoi::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_TakeDamage.Remove(this, &ItemSpeedBoi::OnTakeDamage);
  MyTime::A_TimeScaleChange.Remove(this, &ItemSpeedBoi::OnTimeScaleChange);
  RunState::A_StageStarted.Remove(this, &ItemSpeedBoi::OnStageStarted);
  subscribed_ = false;
}

void ItemSpeedBoi::OnInitOrAmountChanged() {
  // One copy gives 10 s, three give 14 s, and from the fourth on the cap of 15 s holds.
  duration = std::clamp(8 + durationPerAmount * Amount(amount), 1.0f, 15.0f);
}

void ItemSpeedBoi::OnTakeDamage(PlayerHealth*, const DamageContainer&, bool) {
  const int maxHp = ItemPlayer::CombinedMaxHp();
  // An empty bar would make the ratio below a division by zero.
  if (maxHp <= 0) return;
  // The comparison is strict, so a player at exactly half does not trigger it. Both sides come
  // from the combined values, not from health alone.
  if (static_cast<float>(ItemPlayer::CombinedHp()) / static_cast<float>(maxHp) < slowdownHpRatio) Slowdown();
}

// The wait covers the slowdown itself plus normalCooldown: with one copy the next one can start 10
// + 10 = 20 s later on this clock. A trigger before that is dropped, not queued.
void ItemSpeedBoi::Slowdown() {
  if (Now() < slowdownReadyAtTime) return;
  slowdownReadyAtTime = Now() + duration + normalCooldown;
  MyTime::SetTimeScale(slowdownTimeScale, duration);
  SetStat(
      StatModifier{EStat::DamageMultiplier, EStatModifyType::Multiplication, damageMultiplierDuringFreeze});
  A_Slowdown.Raise();
}

// The damage bonus has no timer of its own: it ends when the time scale is back within 0.01 of 1,
// whoever set it. The drop to 0.3 raised by the slowdown itself does not pass this test.
void ItemSpeedBoi::OnTimeScaleChange() {
  if (std::abs(MyTime::timeScale - 1) < 0.01f)
    SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Multiplication, 1});
}

// Takes back a bonus still set when a stage begins, without waiting for a change of the time
// scale.
void ItemSpeedBoi::OnStageStarted() {
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Multiplication, 1});
}

engine::SmartArguments ItemSpeedBoi::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::MaxHealth)},
          {"value1", ItemPercentText(slowdownHpRatio) + "%"},
          {"value2", ItemNumberText(damageMultiplierDuringFreeze) + "x"}};
}

void ItemToxicBarrel::Init() {
  if (subscribed_) return;
  ItemPlayer::A_TakeDamage.Add(this, &ItemToxicBarrel::OnTakeDamage);
  subscribed_ = true;
}

void ItemToxicBarrel::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_TakeDamage.Remove(this, &ItemToxicBarrel::OnTakeDamage);
  subscribed_ = false;
}

// Two copies give a radius of 9 and 10 stacks of poison.
void ItemToxicBarrel::OnInitOrAmountChanged() {
  radius = radiusPerAmount * Amount(amount) + 7;
  poisonStacks = poisonStacksPerAmount * amount;
}

void ItemToxicBarrel::OnTakeDamage(PlayerHealth*, const DamageContainer&, bool) {
  if (readyAtTime > Now()) return;
  // Set before the checks below, so the cooldown is spent even when there is no position or no
  // enemy manager.
  readyAtTime = Now() + cooldown;
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pos || !EnemyManager::Instance) return;
  // The size is applied per pulse, so the stored radius stays unscaled, and the listeners of
  // A_OnUse receive the scaled one.
  const float r = radius * Stat(EStat::SizeMultiplier);
  ItemProcRules::ForEachEnemyInRadius(*this, *pos, r, [&](Enemy& enemy) {
    enemy.AddDebuff(EDebuff::Poison, nullptr, poisonDuration, poisonStacks);
  });
  A_OnUse.Raise(r);
}

// ---- [Damage entry] -----------------------------------------------------------------------------

void ItemElectricPlug::Init() {
  if (subscribed_) return;
  ItemPlayer::A_DamagePlayerCalled.Add(this, &ItemElectricPlug::OnDamagePlayerCalled);
  subscribed_ = true;
}

void ItemElectricPlug::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_DamagePlayerCalled.Remove(this, &ItemElectricPlug::OnDamagePlayerCalled);
  subscribed_ = false;
}

void ItemElectricPlug::OnInitOrAmountChanged() {
  radius = 12 + radiusPerAmount * Stat(EStat::SizeMultiplier);
  // One copy reaches 6 enemies and three reach 6 + 4 * 2 = 14.
  targets = targetsDefault + targetsPerAmount * (amount - 1);
}

void ItemElectricPlug::OnDamagePlayerCalled() {
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pos || !itemInventoryRef || !EnemyManager::Instance || !CombatContext::HasStage()) return;
  // There is no cooldown here: each call that passes the checks above discharges, at 80% of the
  // player's base damage.
  const float baseDamage = 0.8f * ItemPlayer::BaseDamage();
  const float knockback = Stat(EStat::KnockbackMultiplier) * 1.5f;
  int hit = 0;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, *pos, radius, found);
  EnemyManager* manager = EnemyManager::Instance.get();
  // Stops at whichever runs out first, colliders or targets. Only enemies actually struck raise
  // the count, so a stale handle or a collider without an enemy costs no target.
  for (int i = 0; i < count && hit < targets; ++i) {
    const engine::Collider* collider = (*found)[static_cast<std::size_t>(i)].get();
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    const engine::Vector3 direction = DirectionOf(enemy->transform().position() - *pos);
    reuseDc.Copy(
        WeaponUtility::GetDamageContainer(&reuseDc, baseDamage, 0.5f, damageSource, direction, enemy));
    // Element and knockback are set after the copy, which would otherwise overwrite them.
    reuseDc.element = EElement::Lightning;
    reuseDc.knockback = knockback;
    enemy->DamageFromPlayerOther(reuseDc);
    if (StagePools::Current())
      ItemEffects::EnemyHitEffect(enemy->GetCenterPosition(), engine::Vector3::zero, true,
                                  SourceText(damageSource), true);
    hit += 1;
  }
  // Plays once per discharge, even when no enemy was in range.
  ItemEffects::ElectricalPlugEffect();
}

// ---- [Heals] ------------------------------------------------------------------------------------

void ItemHolyBook::Init() {
  if (subscribed_) return;
  ItemPlayer::A_Heal.Add(this, &ItemHolyBook::OnHeal);
  subscribed_ = true;
}

void ItemHolyBook::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_Heal.Remove(this, &ItemHolyBook::OnHeal);
  subscribed_ = false;
}

// Two copies give a radius of 7, 200 max health, 100 regeneration and 0.5 overheal.
void ItemHolyBook::OnInitOrAmountChanged() {
  radius = radiusPerAmount * Amount(amount) + 5;
  SetStat(StatModifier{EStat::MaxHealth, EStatModifyType::Flat, maxHpPerAmount * Amount(amount)});
  SetStat(StatModifier{EStat::HealthRegen, EStatModifyType::Flat, hpRegenPerAmount * Amount(amount)});
  SetStat(StatModifier{EStat::Overheal, EStatModifyType::Flat, overhealPerAmount * Amount(amount)});
}

void ItemHolyBook::OnHeal(PlayerHealth*, float amountHealed, bool isShield) {
  // Only adds up; Tick does the damage, so many small heals end in one pulse. Despite the name the
  // sum is kept across ticks until a pulse releases it.
  if (!isShield) healsThisTick += amountHealed;
}

void ItemHolyBook::Tick() {
  if (!(healsThisTick > 0) || nextDamageTime > Now()) return;
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  EnemyManager* manager = EnemyManager::Instance.get();
  // Leaving here touches neither the sum nor the cooldown, so the gathered healing waits for a
  // later tick.
  if (!pos || !manager) return;
  nextDamageTime = Now() + cooldown;
  const float healed = healsThisTick;
  const float r = radius * Stat(EStat::SizeMultiplier);
  // Emptied before the damage is dealt: healing set off by these hits then counts towards the next
  // pulse instead of being wiped.
  healsThisTick = 0;
  // Every enemy in range takes the whole amount; it is not shared out. With 10 base damage, 40
  // healed gives 0.5 * 10 * 40 = 200 each.
  const float damage = 0.5f * ItemPlayer::BaseDamage() * healed;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, *pos, r, found);
  const bool showEffects = StagePools::Current() != nullptr;
  for (int i = 0; i < count; ++i) {
    engine::Collider* collider = (*found)[static_cast<std::size_t>(i)].get();
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    dc.Copy(WeaponUtility::GetDamageContainer(&dc, damage, 0.5f, damageSource, engine::Vector3::zero, enemy));
    enemy->DamageFromPlayerOther(dc);
    // The limit is on the position in the list, so skipped colliders use up effects too. Enemies
    // beyond it still take damage.
    if (i < maxHitEffects && showEffects)
      ItemEffects::EnemyHitEffect(collider->ClosestPoint(*pos), engine::Vector3::zero, true,
                                  SourceText(damageSource), true);
  }
  A_OnUse.Raise(r);
}

engine::SmartArguments ItemHolyBook::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::MaxHealth)},
          {"stat2", StatName(EStat::HealthRegen)},
          {"value1", ItemNumberText(maxHpPerAmount)},
          {"value2", ItemNumberText(hpRegenPerAmount)}};
}

// ---- [Evades] -----------------------------------------------------------------------------------

void ItemPhantomShroud::Init() {
  if (subscribed_) return;
  ItemPlayer::A_Evaded.Add(this, &ItemPhantomShroud::OnEvaded);
  subscribed_ = true;
}

void ItemPhantomShroud::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_Evaded.Remove(this, &ItemPhantomShroud::OnEvaded);
  subscribed_ = false;
}

// One copy allows 4 stacks for 3 s; the time grows by 0.5 s a copy and stops at 6 s with the
// seventh. Running bonuses are not rewritten here, so a higher stack limit shows at the next
// evade.
void ItemPhantomShroud::OnInitOrAmountChanged() {
  maxStacks = 4 * amount;
  timeout = std::min(3 + 0.5f * Amount(amount - 1), 6.0f);
  SetStat(StatModifier{EStat::Evasion, EStatModifyType::Flat, evasionPerAmount * Amount(amount)});
}

void ItemPhantomShroud::StoreModifiers(float speed, float damageAdd, float attackSpeed) {
  SetStat(StatModifier{EStat::MoveSpeedMultiplier, EStatModifyType::Addition, speed});
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, damageAdd});
  SetStat(StatModifier{EStat::AttackSpeed, EStatModifyType::Addition, attackSpeed});
}

// Move speed depends on the copies alone, while damage and attack speed grow with the stacks. With
// one copy a fifth evade in a row stays at 4 stacks, +2 damage and +1 attack speed, but still
// restarts the timeout.
void ItemPhantomShroud::OnEvaded(engine::Handle<Enemy>) {
  hasEvaded = true;
  speedResetAtTime = Now() + timeout;
  stacks = std::min(stacks + 1, maxStacks);
  StoreModifiers(speedAdditionBase + speedAdditionPerAmount * Amount(amount - 1),
                 damagePerStack * static_cast<float>(stacks),
                 attackSpeedPerStack * static_cast<float>(stacks));
  hasSpeed = true;
}

void ItemPhantomShroud::Tick() {
  // hasSpeed lets the reset run once per timeout rather than on every tick. hasEvaded is left
  // alone here, so an armed attack outlasts the bonuses.
  if (!hasSpeed || Now() < speedResetAtTime) return;
  StoreModifiers(0, 0, 0);
  hasSpeed = false;
  stacks = 0;
}

void ItemPhantomShroud::PreAttack(DamageContainer&, StatComponents& itemModifier) {
  if (!hasEvaded) return;
  // Used up by the first attack, and a flag rather than a count: three evades before one attack
  // still arm only that one. The factor is 2 with one copy and 3 with three.
  hasEvaded = false;
  itemModifier.AddMultiplier(damageMultiplierBase + damageMultiplierPerAmount * Amount(amount - 1));
}

engine::SmartArguments ItemPhantomShroud::GetLocalizationKeys() {
  return {{"value1", ItemNumberText(damageMultiplierBase) + "x"},
          {"stat1", StatName(EStat::AttackSpeed)},
          {"stat2", StatName(EStat::MoveSpeedMultiplier)}};
}

// ---- [Movement] ---------------------------------------------------------------------------------

void ItemFlappyFeathers::Init() {
  if (subscribed_) return;
  ItemPlayer::A_Jumped.Add(this, &ItemFlappyFeathers::OnJumped);
  subscribed_ = true;
}

void ItemFlappyFeathers::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_Jumped.Remove(this, &ItemFlappyFeathers::OnJumped);
  subscribed_ = false;
}

void ItemFlappyFeathers::OnInitOrAmountChanged() {
  SetStat(StatModifier{EStat::JumpHeight, EStatModifyType::Addition,
                       jumpHeightAdditionPerAmount * Amount(amount)});
  SetStat(StatModifier{EStat::ExtraJumps, EStatModifyType::Flat, extraJumpsPerAmount * Amount(amount)});
  speedBoost = speedBoostPerAmount * Amount(amount);
}

void ItemFlappyFeathers::OnJumped(PlayerMovement* movement) {
  if (!movement) return;
  engine::Rigidbody* body = RunState::StagePlayerBody().get();
  if (!body) return;
  CombatPlayer player;
  if (!CombatContext::Player(player)) return;
  engine::Vector3 wish = player.wishDir;
  // The vertical part is dropped and the rest brought to length 1, so the push is level and
  // equally strong in every direction. Without input the direction is zero and nothing is added.
  wish.y = 0;
  wish = DirectionOf(wish);
  // Adds to the current velocity, so the boost builds on the speed and the upward motion the body
  // already has.
  body->SetVelocity(body->velocity() + wish * speedBoost);
}

engine::SmartArguments ItemFlappyFeathers::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::ExtraJumps)}};
}

void ItemScarf::Init() {
  if (subscribed_) return;
  ItemPlayer::A_Grounded.Add(this, &ItemScarf::OnGrounded);
  subscribed_ = true;
}

void ItemScarf::Cleanup() {
  if (!subscribed_) return;
  ItemPlayer::A_Grounded.Remove(this, &ItemScarf::OnGrounded);
  subscribed_ = false;
}

void ItemScarf::OnInitOrAmountChanged() {
  damageAdd = damageAddPerAmount * Amount(amount);
  CombatPlayer player;
  // Applies the new amount at once when the copies change in mid-air. Without a player nothing is
  // written until the next grounded event.
  if (CombatContext::Player(player)) OnGrounded(ItemPlayer::Grounded());
}

void ItemScarf::OnGrounded(bool grounded) {
  const float value = grounded ? 0.0f : damageAdd;
  // Skips writing a value that is already set. Exact comparison is enough, because the value is
  // either 0 or an unchanged copy of damageAdd.
  if (value == lastValueSet) return;
  lastValueSet = value;
  SetStat(StatModifier{EStat::DamageMultiplier, EStatModifyType::Addition, value});
}

engine::SmartArguments ItemScarf::GetLocalizationKeys() {
  return {{"stat1", StatName(EStat::DamageMultiplier)},
          {"value1", ItemPercentText(damageAddPerAmount) + "%"}};
}

// ---- The mirror ---------------------------------------------------------------------------------

void ItemMirror::Init() {
  if (subscribed_) return;
  ItemPlayer::A_CheckStopDamage.Add(this, &ItemMirror::OnCheckStopDamage);
  subscribed_ = true;
}

void ItemMirror::Cleanup() {
  if (subscribed_) ItemPlayer::A_CheckStopDamage.Remove(this, &ItemMirror::OnCheckStopDamage);
  subscribed_ = false;
  // Raised outside the flag test, so listeners are told the mirror is gone even if nothing was
  // subscribed.
  A_MirrorReady.Raise(false);
}

void ItemMirror::OnInitOrAmountChanged() {
  // Each copy takes one second off the cooldown until minCooldown is reached.
  cooldown = std::max(minCooldown, baseCooldown - Amount(amount));
  damageMultiplier = 1 + damagePerAmount * Amount(amount);
  A_MirrorReady.Raise(true);
}

void ItemMirror::Tick() {
  // While a reflection is available the tick ends here, so readiness is announced once per
  // recharge.
  if (canReflect || !(Now() > lastReflectedTime + cooldown)) return;
  canReflect = true;
  A_MirrorReady.Raise(true);
}

void ItemMirror::OnCheckStopDamage(DamageContainer& hit, bool) {
  // Reflect runs before the damage is lowered, because it scales the reflected damage from the
  // full hit. When it returns false the hit passes unchanged and the charge is kept.
  if (!canReflect || !Reflect(hit)) return;
  if (HasFlag(hit.flags, DcFlags::BossDamage))
    hit.damage *= 0.25f;
  else
    hit.damage = 0;
}

bool ItemMirror::Reflect(const DamageContainer& hit) {
  Enemy* attacker = hit.enemy.get();
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  PlayerStatusEffects* statusEffects = CombatContext::StatusEffects();
  EnemyManager* manager = EnemyManager::Instance.get();
  // Everything needed is checked before the charge is spent. A hit without a living attacker
  // handle is not reflected.
  if (!attacker || !pos || !itemInventoryRef || !statusEffects || !manager) return false;
  // Cleared before any damage is dealt, so a stop check raised while the cone is being worked
  // through cannot start a second reflection.
  canReflect = false;
  const engine::Vector3 feet = CombatContext::PlayerFeetPosition();
  // Measured from the player's feet to the attacker's bottom, so a difference in body height does
  // not tilt the cone.
  const engine::Vector3 direction = DirectionOf(attacker->GetBottomPosition() - feet);
  const float size = Stat(EStat::SizeMultiplier);
  ItemEffects::SpawnMirrorFx(*pos, direction, 5 * size);
  // The container is filled by hand below, so the player's damage multiplier is worked in here.
  // Every enemy in the cone takes this full amount, not just the attacker.
  const float damage = hit.damage * damageMultiplier * Stat(EStat::DamageMultiplier);
  const float knockback = Stat(EStat::KnockbackMultiplier) * 3;
  for (const engine::Handle<engine::Collider>& handle :
       RaycastUtility::ConeCastAll(*pos, direction, 10 * size, 60)) {
    engine::Collider* collider = handle.get();
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    reuseDc.Reuse(1, damageSource);
    reuseDc.damage = damage;
    reuseDc.direction = direction;
    reuseDc.enemy = attacker;
    reuseDc.knockback = knockback;
    enemy->DamageFromPlayerWeapon(reuseDc);
    ItemEffects::EnemyHitEffect(collider->ClosestPoint(*pos), direction, true, SourceText(damageSource),
                                true);
  }
  static const std::string reflectText = "REFLECT";
  ItemEffects::PopupText(reflectText, MyColorUtility::aegisColor, *pos, 22);
  // The recharge counts from here; Tick compares against this time plus cooldown.
  lastReflectedTime = Now();
  // Half a second of full damage reduction follows the reflection, covering further hits that
  // arrive while the mirror is recharging.
  statusEffects->AddNewEffect(
      StatusEffect(EStatusEffect::Invulnerability, Now() + 0.5f,
                   {StatModifier{EStat::DamageReductionMultiplier, EStatModifyType::Flat, 1}}),
      0.5f);
  A_MirrorReady.Raise(false);
  return true;
}
