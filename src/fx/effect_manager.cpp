/*
 * Spawns the visual effects of a run and also some of its rewards: chests, experience orbs and
 * money from dead enemies. Awake claims the single instance, fills static hooks on enemies,
 * player, pickups and chest UI, and subscribes to their events, so those classes reach the effects
 * without holding this object; OnDestroy undoes all of it. Effects are either instantiated from
 * templates or taken from the stage pools, and a missing template, pool or player mostly means
 * that nothing is spawned. Exploding an enemy is the one process that lasts over frames, run as a
 * routine and tracked in a list.
 */
#include "fx/effect_manager.h"

#include <algorithm>

#include "combat/combat_explosion.h"
#include "combat/raycast_utility.h"
#include "core/data/item_data.h"
#include "core/stats/player_stats.h"
#include "core/util/my_random.h"
#include "fx/controller_shaker.h"
#include "interactables/interactable_chest.h"
#include "items/item_inventory.h"
#include "world/map_generation_controller.h"
#include "ui/hud/chest_window_ui.h"
#include "core/data/enemy_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "core/effects/player_status_effects.h"
#include "core/pools/stage_pools.h"
#include "core/stats/xp_utility.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "pickups/powerups.h"
#include "player/my_player.h"

#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/hud_markers.h"
#include "world/world_volumes.h"

void EffectManager::Awake() {
  // A second hub destroys its own object and returns before registered_ is set, so it installs no
  // hooks and its OnDestroy leaves those of the first hub alone.
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  registered_ = true;
  // The hooks are static and can be called after this component is gone. They capture a handle and
  // look the hub up on each call instead of keeping a raw this pointer.
  engine::Handle<EffectManager> self(this);
  Enemy::showDamageNumbers = [self](DamageContainer& dc, Enemy& enemy) {
    if (EffectManager* hub = self.get()) hub->NewDamageNumbers(dc, enemy);
  };
  Enemy::explodeEnemy = [self](Enemy& enemy) {
    if (EffectManager* hub = self.get()) hub->ExploderEnemy(enemy);
  };
  Enemy::isBeingExploded = [self](const Enemy& enemy) {
    EffectManager* hub = self.get();
    // Without a hub no enemy counts as exploding.
    return hub && hub->IsExploding(enemy);
  };
  Enemy::showPopupText = [self](const std::string& text, engine::Color color, engine::Vector3 position, int size) {
    if (EffectManager* hub = self.get()) hub->PopupText(text, color, position, size);
  };
  PlayerHealth::playerLandHard = [self] {
    if (EffectManager* hub = self.get()) hub->PlayerLandHard();
  };
  // The thorns' retaliation shows its hit on the enemy, pooled under the thorns' source.
  PlayerHealth::enemyHitEffect = [self](Enemy& enemy, std::string_view source) {
    if (EffectManager* hub = self.get())
      hub->EnemyHitEffect(enemy.GetCenterPosition(), engine::Vector3::zero, true, std::string(source), nullptr, true);
  };
  PlayerHealth::popupText = [self](std::string_view text, engine::Color color, engine::Vector3 position, float size) {
    if (EffectManager* hub = self.get()) hub->PopupText(std::string(text), color, position, engine::ToInt(size));
  };
  PickupServices::spawnPickupOrb = [self](EPickup kind, engine::Vector3 position) {
    if (EffectManager* hub = self.get()) hub->SpawnPickupOrb(kind, position);
  };
  PickupServices::goldBurstEffect = [self](engine::Vector3 position) {
    if (EffectManager* hub = self.get()) hub->GoldBurstEffect(position);
  };
  Pickup::A_PickupTriggered.Add(this, &EffectManager::OnPickup);
  PlayerHealth::A_Heal.Add(this, &EffectManager::OnHeal);
  PlayerHealth::A_TakeDamage.Add(this, &EffectManager::OnDamage);
  Enemy::A_Damage.Add(this, &EffectManager::OnEnemyDamage);
  Enemy::A_EnemyDied.Add(this, &EffectManager::OnEnemyDied);
  ItemInventory::A_ItemAdded.Add(this, &EffectManager::OnItemAdded);
  ItemInventory::A_ItemRemoved.Add(this, &EffectManager::OnItemRemoved);
  MapGenerationController::A_GenerationComplete.Add(this, &EffectManager::OnMapGenerationComplete);
  InstallChestEffects();
}

void EffectManager::InstallChestEffects() {
  engine::Handle<EffectManager> self(this);
  ChestServices::showFreeChest = [self](engine::Vector3 at) {
    EffectManager* hub = self.get();
    if (engine::GameObject* fx = hub ? hub->wuiFreeChest.get() : nullptr) engine::Instantiate(*fx)->transform().SetPosition(at);
  };
  ChestWindowUi::showBanishEffect = [self](const ItemData& item) {
    if (EffectManager* hub = self.get()) hub->BanishItem(item);
  };
  ChestWindowUi::showDiscardEffect = [self] {
    if (EffectManager* hub = self.get()) hub->ChestDiscard();
  };
  ChestWindowUi::rumble = [](float intensity, float duration) { ControllerShaker::Shake(EShakeMotor::Both, intensity, duration); };
}

void EffectManager::OnDestroy() {
  // Only the hub that installed the hooks may clear them. Anything added in Awake or
  // InstallChestEffects needs its counterpart below.
  if (!registered_) return;
  registered_ = false;
  Enemy::showDamageNumbers = nullptr;
  Enemy::explodeEnemy = nullptr;
  Enemy::isBeingExploded = nullptr;
  Enemy::showPopupText = nullptr;
  PlayerHealth::playerLandHard = nullptr;
  PlayerHealth::enemyHitEffect = nullptr;
  PlayerHealth::popupText = nullptr;
  PickupServices::spawnPickupOrb = nullptr;
  PickupServices::goldBurstEffect = nullptr;
  Pickup::A_PickupTriggered.Remove(this, &EffectManager::OnPickup);
  PlayerHealth::A_Heal.Remove(this, &EffectManager::OnHeal);
  PlayerHealth::A_TakeDamage.Remove(this, &EffectManager::OnDamage);
  Enemy::A_Damage.Remove(this, &EffectManager::OnEnemyDamage);
  Enemy::A_EnemyDied.Remove(this, &EffectManager::OnEnemyDied);
  ItemInventory::A_ItemAdded.Remove(this, &EffectManager::OnItemAdded);
  ItemInventory::A_ItemRemoved.Remove(this, &EffectManager::OnItemRemoved);
  MapGenerationController::A_GenerationComplete.Remove(this, &EffectManager::OnMapGenerationComplete);
  if (Instance.get() == this) Instance = nullptr;
  ChestServices::showFreeChest = nullptr;
  ChestWindowUi::showBanishEffect = nullptr;
  ChestWindowUi::showDiscardEffect = nullptr;
  ChestWindowUi::rumble = nullptr;
}

void EffectManager::OnEnemyDied(Enemy* enemy, DamageContainer& deathSource) {
  (void)deathSource;
  if (!enemy) return;
  // The chest check comes before the player and inventory checks, so their early return doesn't
  // skip it.
  CheckChestSpawn(*enemy);
  engine::Transform* player = PickupServices::PlayerTransform();
  if (!player || !PickupServices::HasInventory()) return;
  const engine::Vector3 pos = enemy->transform().position();
  if (PickupServices::HasStatusEffect(EStatusEffect::Stonks) && StagePools::Current()) GoldBurstEffect(pos);
  if (!enemy->enemyData) return;
  switch (enemy->enemyData->enemyName) {
    case EEnemy::XpSkeleton: {
      PickupManager* pickups = PickupManager::Instance.get();
      std::optional<int> xp = PickupServices::PlayerXp();
      if (!pickups || !xp) return;
      int total = XpUtility::XpToNextLevelTotal(*xp);
      if (engine::GameObject* fx = xpSkeletonBreakEffect.get()) engine::Instantiate(fx)->transform().SetPosition(pos);
      if (total < 1) return;
      // One orb per point until the cap is reached. If the cap were 30, a total of 7 gives 7 orbs
      // worth 1 each, and a total of 100 gives 30 orbs worth (100 + 29) / 30 = 4, together 120.
      // Plain division would give 3 each, only 90, and miss the level. The check above keeps count
      // from being zero through an empty total.
      int count = std::min(total, xpSkeletonMaxOrbs);
      int value = (total + count - 1) / count;  // rounded up: together at least one whole level
      for (int i = 0; i < count; ++i) {
        Pickup* orb = pickups->SpawnPickup(EPickup::Xp, pos + engine::Vector3::up, value, true, xpSkeletonPickupDelay);
        if (orb) orb->StartFollowingPlayer(player);
      }
      return;
    }
    case EEnemy::GoldenSkeleton:
      if (engine::GameObject* fx = goldSkeletonBreakEffect.get()) engine::Instantiate(fx)->transform().SetPosition(pos);
      MoneyUtility::SpawnMoney(MoneyUtility::GetChestPrice() / 2, pos);
      return;
    default:
      return;
  }
}

void EffectManager::OnPickup(Pickup* pickup) {
  if (!pickup) return;
  engine::GameObject* effect = nullptr;
  // Set for the kinds whose effect is started through its StatusEffectPickup once it has been
  // placed; the other effects are only placed.
  bool aura = false;
  switch (pickup->ePickup) {
    case EPickup::Health: effect = healthPickup.get(); break;
    case EPickup::Nuke: effect = nukePickup.get(); break;
    case EPickup::Shield: effect = shieldPickup.get(); aura = true; break;
    case EPickup::Rage: effect = ragePickup.get(); aura = true; break;
    case EPickup::Haste: effect = hastePickup.get(); aura = true; break;
    case EPickup::Stonks: effect = stonksPickup.get(); break;
    case EPickup::Magnet: effect = magnetPickup.get(); break;
    default: return;
  }
  if (!effect) return;
  engine::GameObject* copy = engine::Instantiate(effect);
  copy->transform().SetPosition(pickup->transform().position());
  if (aura) {
    if (StatusEffectPickup* timed = copy->GetComponent<StatusEffectPickup>()) timed->Set();
  }
}

engine::GameObject* EffectManager::SpawnPickupOrb(EPickup ePickup, engine::Vector3 position) {
  engine::GameObject* fx = pickupOrbFx.get();
  if (!fx) return nullptr;
  engine::GameObject* orb = engine::Instantiate(fx);
  orb->transform().SetPosition(position);
  if (PickupOrb* thrown = orb->GetComponent<PickupOrb>()) thrown->Set(ePickup);
  if (PickupManager* pickups = PickupManager::Instance.get()) pickups->CountAdd();
  return orb;
}

engine::GameObject* EffectManager::GoldBurstEffect(engine::Vector3 position) {
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->goldBurstPool) return nullptr;
  engine::GameObject* burst = pools->goldBurstPool->Get().get();
  if (!burst) return nullptr;
  burst->SetActive(true);
  burst->transform().SetPosition(position);
  return burst;
}

engine::GameObject* EffectManager::PickupEffect() {
  StagePools* pools = StagePools::Current();
  engine::Transform* player = PickupServices::PlayerTransform();
  if (!pools || !pools->pickupeffectPool || !player) return nullptr;
  engine::GameObject* flash = pools->pickupeffectPool->Get().get();
  if (!flash) return nullptr;
  // Placed before it is activated, so whatever runs on activation already finds the flash at the
  // player.
  flash->transform().SetPosition(player->position());
  flash->SetActive(true);
  return flash;
}

engine::GameObject* EffectManager::PlayerLandHard() {
  PlayerMovement* movement = PlayerMovement::Instance.get();
  if (!RunState::HasStage() || !movement || !playerLandHard) return nullptr;
  engine::GameObject* effect = engine::Instantiate(playerLandHard.get());
  effect->transform().SetPosition(movement->GetRbFeetPosition());
  // Destruction is scheduled, not immediate: the returned pointer is good only until the lifetime
  // has run out.
  engine::Destroy(effect, hardLandingEffectLifetime);
  return effect;
}

namespace {

std::optional<engine::Vector3> PlayerPosition() {
  if (engine::GameObject* player = engine::GameObject::FindWithTag(kPlayerTag)) return player->transform().position();
  return std::nullopt;
}

engine::Vector3 PlayerUp() {
  if (MyPlayer* player = MyPlayer::Instance.get()) return player->transform().up();
  return engine::Vector3::up;
}

}  // namespace

engine::GameObject* EffectManager::SpawnChestForcePosition(const engine::GameObject* chestTemplate,
                                                           engine::Vector3 position) {
  if (!chestTemplate || ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) return nullptr;
  engine::GameObject* chest = engine::Instantiate(*chestTemplate);
  chest->transform().SetPosition(position);
  if (std::optional<engine::Vector3> player = PlayerPosition()) {
    engine::Vector3 toPlayer = *player - position;
    // Flattened so that the chest turns about the vertical axis only and doesn't tilt. From the
    // origin, a player at (3, 5, 4) gives the direction (3, 0, 4).
    toPlayer.y = 0;
    // A player straight above or below leaves no direction to look in; the chest then keeps the
    // rotation it was created with.
    if (toPlayer.sqrMagnitude() > 1e-10f) chest->transform().SetRotation(engine::Quaternion::LookRotation(toPlayer));
  }
  return chest;
}

engine::GameObject* EffectManager::SpawnChest(const engine::GameObject* chestTemplate, engine::Vector3 position) {
  if (!chestTemplate || ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) return nullptr;
  // A negative whatIsGround stands for "not set" and falls back to the run's own ground mask.
  const int mask = whatIsGround >= 0 ? whatIsGround : RunState::Masks().whatIsGround;
  return SpawnChestForcePosition(chestTemplate, RaycastUtility::RayToGround(position, mask, 9999));
}

float EffectManager::GetChestDropTimeMultiplier() const {
  // Grows in a straight line from 0 right after a rolled chest to 2 after 420 seconds, then stays
  // there. After 210 seconds it is 2 * 0.5 = 1, the plain base chance.
  return 2.0f * engine::Mathf::Clamp((MyTime::time - lastChestAtTime) / 420.0f, 0.0f, 1.0f);
}

float EffectManager::GetChestDropChance(const Enemy& enemy) const {
  const float powerupChance = PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::PowerupChance) : 1.0f;
  // The factors multiply: an elite killed 420 seconds after the last rolled chest, with a powerup
  // chance of 1, has 1 * 2 * 2 = 4 times the base chance. Without stats the powerup factor is 1.
  return baseChestDropChance * powerupChance * GetChestDropTimeMultiplier() * (enemy.IsElite() ? 2.0f : 1.0f);
}

void EffectManager::CheckChestSpawn(Enemy& enemy) {
  // Bosses drop for certain except on the final boss stage, where they roll like other enemies.
  const bool bossDrop = enemy.IsBoss() && !RunState::IsFinalBossStage();
  bool drop = false;
  // The first elite of the first stage is a one-time certain drop. A boss that drops anyway is
  // kept out, so it doesn't use up the flag.
  if (!hasSpawnedFirstEliteChest && enemy.IsElite() && !enemy.IsChallenge() && RunState::IsFirstStage() && !bossDrop) {
    hasSpawnedFirstEliteChest = true;
    drop = true;
  } else if (bossDrop) {
    drop = true;
  } else {
    // Certain drops take no number from the generator, so adding or moving a draw here shifts the
    // later results of a seeded run.
    const double r = MyRandom::Get().NextDouble();
    if (r < static_cast<double>(GetChestDropChance(enemy))) {
      // Only a rolled chest restarts the clock that GetChestDropTimeMultiplier reads; certain
      // drops leave the built-up chance as it is.
      lastChestAtTime = MyTime::time;
      drop = true;
    }
  }
  if (!drop || !openChestNormal || !PlayerPosition()) return;
  // The point above the head is only where the search for ground starts; SpawnChest puts the chest
  // where the ray ends.
  SpawnChest(openChestNormal.get(), enemy.GetHeadPosition() + engine::Vector3(0, 2, 0));
}

engine::GameObject* EffectManager::BanishItem(const UnlockableBase& unlockable) {
  engine::GameObject* fx = banishFx.get();
  std::optional<engine::Vector3> player = PlayerPosition();
  if (!fx || !player) return nullptr;
  engine::GameObject* card = engine::Instantiate(*fx);
  card->transform().SetPosition(*player + PlayerUp() * 1.5f);
  // The leading :: is needed because this member function has the same name as the component class
  // and hides it here.
  if (auto* item = card->GetComponent<::BanishItem>()) item->Set(unlockable);
  return card;
}

engine::GameObject* EffectManager::ChestDiscard() {
  engine::GameObject* fx = chestDiscard.get();
  std::optional<engine::Vector3> player = PlayerPosition();
  if (!fx || !player) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*fx);
  copy->transform().SetPosition(*player + PlayerUp() * 1.5f);
  return copy;
}

void EffectManager::PopupText(const std::string& text, engine::Color color, engine::Vector3 position, int textSize) {
  // When no number is available, the popup is dropped without notice.
  if (DamageNumbers* number = RunState::TakeDamageNumber()) number->SetDamage(text, color, position, textSize);
}

void EffectManager::PopupText(float damage, engine::Color color, engine::Vector3 position, int textSize) {
  if (DamageNumbers* number = RunState::TakeDamageNumber()) number->SetDamage(damage, color, position, textSize);
}

bool EffectManager::IsExploding(const Enemy& enemy) const {
  for (const engine::Handle<Enemy>& e : currentlyExplodingEnemy)
    if (e.get() == &enemy) return true;
  return false;
}

void EffectManager::ExploderEnemy(Enemy& enemy) {
  // One explosion per enemy: a second routine would take the already enlarged scale as its
  // starting scale and set off another blast.
  if (IsExploding(enemy)) return;
  // Listed before the routine starts, so IsExploding is true from here until the routine removes
  // the entry at its end.
  currentlyExplodingEnemy.push_back(&enemy);
  enemy.MakeWhite();
  const engine::Vector3 feet = enemy.GetFeetPosition();
  if (engine::GameObject* flash = americanExplosionEffectStart.get()) engine::Instantiate(*flash)->transform().SetPosition(feet);
  WarningSphere(feet, explosionRadius, explosionWarningTime, nullptr);
  // Which way it spins: the engine generator, as every cosmetic draw.
  const float spinSpeed = engine::Random::Range(0, 2) == 0 ? explosionSpin : -explosionSpin;
  StartRoutine(ExplodeRoutine(&enemy, spinSpeed));
}

CombatExplosion* EffectManager::SpawnExplosion(const Enemy& enemy) {
  engine::GameObject* tpl = americanExplosionEffect.get();
  if (!tpl) return nullptr;
  engine::GameObject* go = engine::Instantiate(*tpl);
  go->transform().SetPosition(enemy.transform().position());
  auto* blast = go->GetComponent<CombatExplosion>();
  if (!blast) return nullptr;
  // In time: the blast acts when it starts, before its first frame.
  blast->radius = explosionRadius;
  // An enemy without data still explodes, but with 0 damage to the player.
  blast->playerDamage = enemy.enemyData ? enemy.enemyData->GetDamage() : 0;
  return blast;
}

engine::Routine EffectManager::ExplodeRoutine(engine::Handle<Enemy> handle, float spinSpeed) {
  // Read once before any growth. It is the base of every Lerp below, so the size depends on
  // progress alone, and it is the scale put back at the end.
  const engine::Vector3 scale = handle->transform().localScale();
  float progress = 0, spinTimer = 0;
  // The enemy can be destroyed or deactivated while the routine is suspended, so this is asked
  // again after every frame; a false answer ends the growth and cancels the blast.
  auto running = [&] {
    Enemy* e = handle.get();
    return e && e->gameObject().activeInHierarchy();
  };
  while (progress < 1 && running()) {
    // The player's time freeze holds the spider as it is.
    if (!RunState::IsTimeFreeze()) {
      Enemy* enemy = handle.get();
      // Progress is the share of the warning time that has passed. If that time were 2 seconds, a
      // 0.02 second frame adds 0.01 and the blast comes after about 100 frames, spread over the
      // same span as the warning sphere.
      progress += MyTime::deltaTime / explosionWarningTime;
      spinTimer += MyTime::deltaTime;
      // The turn is made in steps, by the whole time gathered, so the average speed doesn't depend
      // on the frame rate. With an interval of 0.1 and frames of 0.04, the third frame reaches
      // 0.12 and turns by 0.12 * spinSpeed.
      if (spinTimer > explosionSpinInterval) {
        enemy->transform().Rotate(engine::Vector3::up, spinTimer * spinSpeed, engine::Space::World);
        spinTimer = 0;
      }
      // Clamped because the last frame's step can carry progress past 1.
      enemy->transform().SetLocalScale(engine::Vector3::Lerp(scale, scale * explosionGrowth, engine::Mathf::Clamp01(progress)));
    }
    co_await engine::NextFrame();
  }
  if (running()) {
    Enemy* enemy = handle.get();
    // The blast is made first because it reads the enemy's position and data. The scale is put
    // back before the release, or the pool would hand out an enlarged enemy later.
    SpawnExplosion(*enemy);
    enemy->transform().SetLocalScale(scale);
    enemy->ReleaseToPool();
  }
  // Runs after a blast and after a cancelled one alike, and also sweeps out entries whose enemy no
  // longer exists.
  std::erase_if(currentlyExplodingEnemy, [&](const engine::Handle<Enemy>& e) { return !e || e == handle; });
}
