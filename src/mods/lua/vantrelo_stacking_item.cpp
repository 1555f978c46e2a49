/*
 * Turns game events into script calls, and the answers into stat bonuses, grants, debuffs and
 * damage. Init opens the session and subscribes to the events whose flags are set; Cleanup undoes
 * both. The stack, level, kill, damage and tick handlers each replace their own factor and call
 * ApplyBonuses, which combines the five through Scale. The remaining hooks act on the hit at hand
 * and leave the factors alone. Since the factors are multiplied, a single one at 0 brings every
 * bonus to 0.
 */
#include "mods/lua/vantrelo_stacking_item.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/data/damage_container.h"
#include "core/data/external_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/stat_components.h"
#include "core/time/my_time.h"
#include "enemies/debuff_type.h"
#include "enemies/enemy.h"

// The base is initialised before data, so it reads eItem while itemData still holds the pointer;
// the move comes after.
VantreloStackingItem::VantreloStackingItem(std::shared_ptr<VantreloItemData> itemData,
                                           ItemInventory* inventory)
    : ItemBase(itemData ? itemData->eItem : EItem::Key, inventory), data(std::move(itemData)) {
  if (data) damageSource = "mod:" + data->externalId;
}

void VantreloStackingItem::Init() {
  // A second call changes nothing, so no handler is added twice.
  if (!data || subscribed_) return;
  if (data->HasAnyHook()) session.emplace(data->externalId, data->luaSource);
  if (data->luaTick) nextTickTime = MyTime::time + 1;
  if (data->luaLevelUp && ItemPlayer::levelUpEvent)
    ItemPlayer::levelUpEvent->Add(this, &VantreloStackingItem::OnLevelUp);
  if (data->luaEnemyKilled) Enemy::A_EnemyDied.Add(this, &VantreloStackingItem::OnEnemyKilled);
  if (data->luaPlayerDamaged && ItemPlayer::takeDamageEvent)
    ItemPlayer::takeDamageEvent->Add(this, &VantreloStackingItem::OnPlayerDamaged);
  subscribed_ = true;
}

// The events are given this object's address, so the handlers must be gone before it is destroyed;
// the destructor calls this too. The flags in data must be the same as at Init, or a handler stays
// behind. Both halves are guarded, so calling it again does nothing.
void VantreloStackingItem::Cleanup() {
  if (subscribed_) {
    if (data->luaLevelUp && ItemPlayer::levelUpEvent)
      ItemPlayer::levelUpEvent->Remove(this, &VantreloStackingItem::OnLevelUp);
    if (data->luaEnemyKilled) Enemy::A_EnemyDied.Remove(this, &VantreloStackingItem::OnEnemyKilled);
    if (data->luaPlayerDamaged && ItemPlayer::takeDamageEvent)
      ItemPlayer::takeDamageEvent->Remove(this, &VantreloStackingItem::OnPlayerDamaged);
    subscribed_ = false;
  }
  if (session) {
    session->Dispose();
    session.reset();
  }
}

float VantreloStackingItem::Scale() const {
  const double product = static_cast<double>(stackScale) * levelScale * killScale * damageScale * tickScale;
  // A script's 0/0 or -math.huge must not reach the player's stats; +inf is simply the cap.
  if (std::isnan(product) || product == -INFINITY) return 0;
  // Factors of 4 and 5 give 20, cut to 10. std::min(10.0, NaN) would return 10, which is why NaN
  // is turned away above. There is no lower limit, so a negative finite product passes through.
  return static_cast<float>(std::min(10.0, product));
}

void VantreloStackingItem::ApplyBonuses() {
  if (!data || !data->bonuses) return;
  const float scale = Scale();
  // Worked out from the current factors and amount, not from the last value: scale 1.5, perStack
  // 0.1 and 4 stacks give 0.6.
  for (const VantreloItemBonus& bonus : *data->bonuses)
    SetStat(
        StatModifier{bonus.stat, bonus.modifyType, scale * (bonus.perStack * static_cast<float>(amount))});
}

void VantreloStackingItem::OnInitOrAmountChanged() {
  if (!data) return;
  stackScale = 1;
  if (data->luaStackChanged) {
    float result = 0;
    // Having no session also gives 0, so Init must have run first for an item with this flag to
    // have any bonus.
    stackScale =
        session && session->Invoke("stack_changed", amount, result, nullptr, nullptr, nullptr, amount, false)
            ? result
            : 0;
  }
  ApplyBonuses();
}

void VantreloStackingItem::OnLevelUp(int level) {
  float result = 0;
  levelScale = session && session->Invoke("level_up", level, result, nullptr, nullptr, nullptr, amount, false)
                   ? result
                   : 0;
  ApplyBonuses();
}

void VantreloStackingItem::Grant(float heal, int xp, int gold) {
  if (!ItemPlayer::HasInventory()) return;
  auto alive = [] {
    const auto health = ItemPlayer::PlayerHealthValues();
    return health && health->hp > 0;
  };
  // The player's health is read afresh before experience and before gold, so a player who dies
  // between two grants gets no more.
  if (!alive()) return;
  if (heal > 0) ItemPlayer::Heal(heal, false);
  if (xp > 0 && alive()) ItemPlayer::AddXp(xp);
  if (gold > 0 && alive()) ItemPlayer::ChangeGold(gold);
}

void VantreloStackingItem::OnEnemyKilled(Enemy* enemy, DamageContainer& death) {
  float scale = 0, heal = 0;
  int xp = 0, gold = 0;
  killScale = session && session->InvokeEnemyKilled(amount, enemy, &death, scale, heal, xp, gold) ? scale : 0;
  ApplyBonuses();
  Grant(heal, xp, gold);
}

void VantreloStackingItem::OnPlayerDamaged(PlayerHealth* health, const DamageContainer& hit,
                                           bool shieldDamage) {
  if (!ItemPlayer::HasInventory() || !ItemPlayer::IsOwnHealth(health)) return;
  const auto values = ItemPlayer::PlayerHealthValues();
  float result = 0;
  damageScale = session && session->Invoke("player_damaged", hit.damage, result, &hit, nullptr,
                                           values ? &*values : nullptr, amount, shieldDamage)
                    ? result
                    : 0;
  ApplyBonuses();
}

void VantreloStackingItem::Tick() {
  if (!data || !data->luaTick || amount <= 0 || MyTime::paused || MyTime::time < nextTickTime) return;
  // Counted from now and not from the missed due time: due at 10 but reached at 12.5, the next
  // tick falls at 13.5 and the gap is not made up.
  nextTickTime = MyTime::time + 1;
  const auto health = ItemPlayer::PlayerHealthValues();
  std::optional<int> level;
  if (ItemPlayer::HasXp()) level = ItemPlayer::Level();
  std::optional<float> gameTimer;
  if (RunState::HasStage()) gameTimer = RunState::GameTimer();
  float scale = 0, heal = 0;
  int xp = 0;
  tickScale = session && session->InvokeTick(amount, health ? &*health : nullptr, MyTime::time, scale, heal,
                                             xp, level, gameTimer)
                  ? scale
                  : 0;
  ApplyBonuses();
  if (heal > 0 && health && health->hp > 0) ItemPlayer::Heal(heal, false);
  if (xp > 0 && ItemPlayer::HasInventory()) {
    // Health is read again because the values above date from before the script call and the heal.
    const auto now = ItemPlayer::PlayerHealthValues();
    if (now && now->hp > 0) ItemPlayer::AddXp(xp);
  }
}

void VantreloStackingItem::BeforePlayerDamage(DamageContainer& dc) {
  if (!data || !data->luaBeforePlayerDamage || !session) return;
  if (!std::isfinite(dc.damage) || !(dc.damage > 0)) return;
  const auto health = ItemPlayer::PlayerHealthValues();
  if (!health) return;
  float result = 0;
  if (!session->Invoke("before_player_damage", dc.damage, result, &dc, nullptr, &*health, amount, false))
    return;
  // Multiplied as doubles and capped, because narrowing a value beyond float's range is undefined;
  // 50 x 0.5 gives 25. A failed call has returned above and left the hit as it was.
  dc.damage =
      static_cast<float>(std::min(static_cast<double>(FLT_MAX), static_cast<double>(dc.damage) * result));
}

void VantreloStackingItem::PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) {
  if (!data || !data->luaPreAttack || !session) return;
  float result = 0;
  if (session->Invoke("pre_attack", amount, result, &dc, nullptr, nullptr, amount, false))
    itemAttackModifier.AddMultiplier(result);
}

void VantreloStackingItem::ProcOnHitEffects(DamageContainer& dc) {
  if (!data || !data->luaOnHit || !session) return;
  Enemy* enemy = dc.enemy.get();
  if (!enemy || !enemy->CanTakeDamage() || enemy->IsDeadOrDyingNextFrame()) return;
  if (!(dc.procCoefficient > 0) || !std::isfinite(dc.damage) || !(dc.damage > 0)) return;
  double actions[5] = {};
  if (!session->InvokeOnHit(amount, &dc, actions)) return;
  constexpr EDebuff kinds[] = {EDebuff::Freeze, EDebuff::Stun, EDebuff::Burn, EDebuff::Poison};
  // kinds follows the order of actions 1 to 4. Actions {0.5, 2, 0, 0, 3} on a hit of 40 damage
  // mean freeze for 2 seconds, poison for 3 and 20 extra damage.
  for (int i = 0; i < 4; ++i)
    if (actions[i + 1] > 0) enemy->AddDebuff(kinds[i], &dc, static_cast<float>(actions[i + 1]), 1);
  const double extra = static_cast<double>(dc.damage) * actions[0];
  // An infinite or NaN product is dropped, while a finite one above FLT_MAX is cut to it.
  if (!std::isfinite(extra) || !(extra > 0)) return;
  DamageContainer& extraHit = extraHit_;
  extraHit.Reuse(0, damageSource);
  extraHit.damage = static_cast<float>(std::min(extra, static_cast<double>(FLT_MAX)));
  extraHit.enemy = dc.enemy;
  extraHit.direction = dc.direction;
  extraHit.element = dc.element;
  enemy->DamageFromPlayerOther(extraHit);
}

// Reads the flag alone, so the answer stays true after the script has failed; ProcOnHitEffects
// then does nothing.
bool VantreloStackingItem::HasOnHitEffectProc() {
  return data && data->luaOnHit;
}

bool VantreloStackingItem::HasPreAttackProc() {
  return data && data->luaPreAttack;
}
