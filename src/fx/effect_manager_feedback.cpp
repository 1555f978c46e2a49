// The hub's feedback on hits and heals: the player's blood and numbers, the enemies' numbers, crit
// labels and hit effects, the pooled weapon hit effects, item cards and enemy health bars.
#include <string>

#include "combat/weapon_attack.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/enemy_hp_bar.h"

namespace {

// Compared with squared lengths, so 1e-10 stands for a length of 1e-5. Anything shorter has no
// usable direction for LookRotation, and each user below falls back to a fixed facing.
constexpr float kNoDirection = 1e-10f;
const engine::Color kCritColor(1.0f, 0.92156863f, 0.015686275f, 1.0f);

MyPlayer* Player() { return MyPlayer::Instance.get(); }

// The "damage_numbers" visual setting, or nothing without the settings model.
std::optional<int> DamageNumbersSetting() {
  // Without the save manager or its config the result is nullopt, not a default value, and both
  // readers then show no number.
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return std::nullopt;
  return saves->config->cfVisualsSettings.damage_numbers;
}

// The integer a number shows: truncated toward zero (NaN and infinities as ToInt gives them).
std::string Whole(float value) { return std::to_string(engine::ToInt(value)); }

}  // namespace

// ---- [Player] ------------------------------------------------------------------------------------
void EffectManager::OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage) {
  (void)ph;
  // The colour is settled by overwriting, so the last match wins: poison over bleed, bleed over
  // the shield or health colour. A shield hit that both bleeds and poisons shows the poison
  // colour.
  engine::Color color = shieldDamage ? engine::Color(0, 1, 1, 1) : engine::Color(1, 1, 0, 1);
  if (dc.element == EElement::Bleed) color = MyColorUtility::bleedColor;
  if (dc.damageEffect == EDamageEffect::Poison) color = MyColorUtility::poisonColor;
  // Blood looks back against the hit: a hit travelling along (0, 0, 1) gives (0, 0, -1). A hit
  // without a direction uses world forward.
  const engine::Vector3 direction =
      dc.direction.sqrMagnitude() < kNoDirection ? engine::Vector3::forward : -dc.direction;
  MyPlayer* player = Player();

  if (!playerDamageFx && playerDamage && player) {
    engine::GameObject* copy = engine::Instantiate(*playerDamage.get());
    copy->transform().SetPositionAndRotation(player->transform().position(), engine::Quaternion::LookRotation(direction));
    playerDamageFx = copy->GetComponent<EffectPlayer>();
  }
  // The cooldown limits only the blood. With 0.1 s, a hit at 10.00 plays it and sets 10.10; a hit
  // at 10.05 skips it but still reaches the number below.
  if (nextBloodTimeReady <= MyTime::time && player)
    if (EffectPlayer* blood = playerDamageFx.get()) {
      nextBloodTimeReady = MyTime::time + bloodCooldown;
      // The single copy is not a child of the player, so it has to be moved to the current
      // position and turned to this hit before every replay.
      blood->transform().SetPositionAndRotation(player->transform().position(), engine::Quaternion::LookRotation(direction));
      blood->Play();
    }

  std::optional<int> numbers = DamageNumbersSetting();
  // The player's number needs the setting to be exactly 1, while NewDamageNumbers accepts every
  // value but 0. A value of 2 would therefore show enemy numbers and no player numbers.
  if (!numbers || *numbers != 1 || !player || !StagePools::Current()) return;
  // The fraction is cut, not rounded: 12.9 damage shows "-12" and 0.6 shows "-0".
  PopupText("-" + Whole(dc.damage), color, player->transform().position() + engine::Vector3::up, 20);
}

void EffectManager::OnHeal(PlayerHealth* ph, float value, bool isShield) {
  (void)ph;
  MyPlayer* player = Player();
  // Heal numbers do not consult the damage_numbers setting, so they appear even when it is 0.
  if (isShield || !player || !StagePools::Current()) return;
  PopupText("+" + Whole(value), engine::Color(0, 1, 0, 1), player->transform().position() + engine::Vector3::up, 18);
}

// ---- [Enemies] -----------------------------------------------------------------------------------
void EffectManager::NewDamageNumbers(DamageContainer& dc, Enemy& enemy) {
  std::optional<int> numbers = DamageNumbersSetting();
  if (!numbers || *numbers == 0) return;
  const engine::Vector3 at = enemy.transform().position();
  PopupText(dc.damage, dc.GetColor(), at + engine::Vector3::up, 24);
  // One label at most: a mega-crit that also carries the crit flag shows only the mega text. The
  // label sits at height 2 and the number at height 1, which keeps them apart.
  if (dc.damageEffect == EDamageEffect::Megacrit)
    PopupText(megaCritText, MyColorUtility::critMegaColor, at + engine::Vector3(0, 2, 0), 20);
  else if (dc.crit)
    PopupText(critText, kCritColor, at + engine::Vector3(0, 2, 0), 16);
}

// The branches only choose a pool and a place; the shared tail then takes and places one object.
// Their order is the priority: execute, mega-crit, blood mark, plain crit. A critical hit that
// executes shows the execute effect alone, and a hit with none of these leaves before a pool is
// touched.
void EffectManager::OnEnemyDamage(Enemy* enemy, DamageContainer& dc) {
  StagePools* pools = StagePools::Current();
  if (!enemy || !pools) return;
  // Between the collider's point nearest the player and the enemy: the side the player sees.
  auto towardPlayer = [&] {
    const engine::Vector3 at = enemy->transform().position();
    MyPlayer* player = Player();
    engine::CapsuleCollider* collider = enemy->collider.get();
    if (!player || !collider) return at;
    // With the enemy's centre at x = 0, a capsule of radius 1 and the player at x = 10 on the same
    // level, the nearest point is x = 1 and the effect lands at x = 0.5.
    return (collider->ClosestPoint(player->transform().position()) + at) * 0.5f;
  };
  StagePools::PoolPtr pool;
  engine::Vector3 place;
  if (dc.damageEffect == EDamageEffect::Execute) {
    pool = pools->executePool;
    place = enemy->transform().position() + engine::Vector3(0, 3, 0);
  } else if (dc.damageEffect == EDamageEffect::Megacrit) {
    pool = pools->megaCritPool;
    place = towardPlayer();
  } else if (dc.damageEffect == EDamageEffect::Bloodmark) {
    pool = pools->bloodmarkPool;
    place = enemy->GetCenterPosition();
  } else if (dc.crit) {
    pool = pools->critEffectPool;
    place = towardPlayer();
  } else {
    return;
  }
  // A missing pool, or one with nothing to hand out, costs only the visual.
  if (!pool) return;
  engine::GameObject* effect = pool->Get().get();
  if (!effect) return;
  effect->SetActive(true);
  effect->transform().SetPosition(place);
}

const std::string& EffectManager::WeaponName(EWeapon weapon) {
  auto it = weaponNamesCache.find(weapon);
  // A weapon without a member name (a content package's) is named by its number.
  if (it == weaponNamesCache.end()) it = weaponNamesCache.emplace(weapon, engine::EnumToString(weapon)).first;
  // The reference stays valid after later insertions because std::map does not move its nodes; it
  // would break if the entry were erased or the container changed to one that relocates.
  return it->second;
}

void EffectManager::EnemyHitEffect(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, EWeapon eWeapon,
                                   engine::GameObject* weaponHitEffect, bool useSfx) {
  EnemyHitEffect(hitPos, moveDir, hitEnemy, WeaponName(eWeapon), weaponHitEffect, useSfx);
}

void EffectManager::EnemyHitEffect(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy,
                                   const std::string& source, engine::GameObject* weaponHitEffect, bool useSfx) {
  if (!getProjectileHit) return;
  std::weak_ptr<GameObjectPool> pool;
  AttackHit* hit = getProjectileHit(source, weaponHitEffect, pool);
  if (!hit) return;
  attackHit = hit;
  // A shot moving along +z yields an effect that looks along -z, toward where it came from. With
  // no movement the effect keeps the identity rotation.
  const engine::Quaternion facing = moveDir.sqrMagnitude() < kNoDirection ? engine::Quaternion::identity
                                                                         : engine::Quaternion::LookRotation(-moveDir);
  hit->transform().SetPositionAndRotation(hitPos, facing);
  // getProjectileHit filled this in through its out parameter. It is handed over before Play, so
  // the hit knows its pool before it starts.
  hit->pool = pool;
  hit->Play(hitEnemy, useSfx);
}

// ---- [Popups, cards, bars] -----------------------------------------------------------------------
void EffectManager::OnItemAdded(EItem item) { ShowItemChange(item, 1); }

void EffectManager::OnItemRemoved(EItem item, bool showEffect) {
  if (showEffect) ShowItemChange(item, -1);
}

void EffectManager::ShowItemChange(EItem item, int amount) {
  MyPlayer* player = Player();
  DataManager* data = DataManager::Instance;
  engine::GameObject* card = chestPickup.get();
  // Everything the card needs is checked before a copy is made, so a failed lookup leaves no blank
  // card in the scene.
  if (!player || !data || !card) return;
  std::shared_ptr<ItemData> itemData;
  if (!data->TryGetItem(item, itemData) || !itemData) return;  // an item the registry lacks shows no card
  engine::GameObject* copy = engine::Instantiate(*card);
  // The offset follows the player's own up axis, not the world's, so it tilts with the player.
  copy->transform().SetPosition(player->transform().position() + player->transform().up() * 1.5f);
  if (ChestItem* shown = copy->GetComponent<ChestItem>()) shown->Set(*itemData, amount);
}

engine::GameObject* EffectManager::AttachEnemyHpBar(Enemy& enemy) {
  engine::GameObject* tpl = enemyHpBar.get();
  if (!tpl) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*tpl);
  // The bar learns its enemy only through Set; it is not parented here and the hub keeps no handle
  // to it, so the returned pointer is the caller's only link.
  if (EnemyHpBar* bar = copy->GetComponent<EnemyHpBar>()) bar->Set(&enemy);
  return copy;
}
