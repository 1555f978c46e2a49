#pragma once
// The behaviour of a content-package item: its per-stack stat bonuses follow the stack, scaled by
// the factors its script computes when game events happen, and its hits are recorded under "mod:"
// followed by the item's id. One script session serves every hook of the item; a script that
// fails stops that session for good and the factor it fed becomes 0, the game goes on.
//
//   flag                  trigger                        effect
//   luaStackChanged       amount changed                 stackScale
//   luaLevelUp            PlayerXp::A_LevelUp            levelScale
//   luaEnemyKilled        Enemy::A_EnemyDied             killScale, heal, experience, gold
//   luaPlayerDamaged      PlayerHealth::A_TakeDamage     damageScale
//   luaTick               once a second of game time     tickScale, heal, experience
//   luaBeforePlayerDamage before a hit on the player     the hit's damage x the answer
//   luaPreAttack          a weapon hit being built       the hit's item modifier x the answer
//   luaOnHit              a hit with proc above 0        debuffs and extra damage on the enemy
#include <memory>
#include <optional>

#include "core/data/damage_container.h"
#include "items/item_base.h"
#include "mods/lua/vantrelo_lua_item_session.h"

class Enemy;
class PlayerHealth;
class VantreloItemData;

class VantreloStackingItem : public ItemBase {
 public:
  VantreloStackingItem(std::shared_ptr<VantreloItemData> data, ItemInventory* inventory);
  ~VantreloStackingItem() override { VantreloStackingItem::Cleanup(); }

  std::shared_ptr<VantreloItemData> data;
  std::optional<VantreloLuaItemSession> session;  // present when a hook flag is set, until Cleanup
  float stackScale = 1, levelScale = 1, killScale = 1, damageScale = 1, tickScale = 1;
  float nextTickTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  void PreAttack(DamageContainer& dc, StatComponents& itemAttackModifier) override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  bool HasOnHitEffectProc() override;
  bool HasPreAttackProc() override;
  // Changes only the hit; no factor moves.
  void BeforePlayerDamage(DamageContainer& dc) override;

  void OnLevelUp(int level);
  void OnEnemyKilled(Enemy* enemy, DamageContainer& death);
  void OnPlayerDamaged(PlayerHealth* health, const DamageContainer& hit, bool shieldDamage);

  // The product of the five factors, at most 10; a NaN or -inf product counts as 0.
  float Scale() const;
  // Every bonus set to Scale() x perStack x amount.
  void ApplyBonuses();

 private:
  bool subscribed_ = false;
  DamageContainer extraHit_;  // the on-hit extra damage's record, refilled for every hit
  // Heals without overheal, then grants experience and gold, each only above 0 and while the
  // player lives.
  void Grant(float heal, int xp, int gold);
};
