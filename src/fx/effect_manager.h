#pragma once
// The stage's effect hub: the chest drop, damage numbers and popup texts, the exploding-spider
// sequence and the hard-landing effect; hit effects and the rest of the hub's reactions join it
// with the stage's pools. While it lives it installs the enemies' effect hooks (damage numbers,
// popups, the spider explosion) and the player health's hard-landing and popup hooks.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"
#include "core/enums/pickup.h"

class CombatExplosion;
class Enemy;
class Pickup;
class UnlockableBase;
struct DamageContainer;

class EffectManager : public engine::Component {
 public:
  static inline engine::Handle<EffectManager> Instance;

  static constexpr float explosionWarningTime = 0.75f;  // s of warning before the spider blows up
  static constexpr float explosionRadius = 8;           // m
  static constexpr float explosionGrowth = 1.5f;        // of its scale while the warning runs
  static constexpr float explosionPlayerKnockback = 15;  // push of the blast on a player inside it
  static constexpr float explosionEnemyKnockback = 1.5f; // push on the enemies near its centre
  static constexpr float explosionLifetime = 2;          // s the blast's object stays in the scene

  engine::Handle<engine::GameObject> openChestNormal;  // template of the dropped open chest
  engine::Handle<engine::GameObject> wuiFreeChest;     // the free-chest text above a chest the Key freed
  engine::Handle<engine::GameObject> chestDiscard;     // shown above the player when a chest item is discarded
  engine::Handle<engine::GameObject> banishFx;         // the banish card above the player (a BanishItem)
  engine::Handle<engine::GameObject> bananaQuest;      // the quest object stage generation places
  float baseChestDropChance = 0.0005f;                 // per ordinary kill, before the multipliers
  float lastChestAtTime = 0;                           // game time of the last chest won by the roll
  bool hasSpawnedFirstEliteChest = false;
  engine::Handle<engine::GameObject> hardLandingEffect;  // template shown at the feet after a hard landing
  float hardLandingEffectLifetime = 2;                   // seconds before the copy goes
  int whatIsGround = -1;  // where dropped chests land; -1: the stage's ground layers
  // Collect effects of the powerups, placed at the pickup (OnPickup).
  engine::Handle<engine::GameObject> nukePickup, magnetPickup, hastePickup, ragePickup, shieldPickup, stonksPickup,
      healthPickup;
  engine::Handle<engine::GameObject> goldSkeletonBreakEffect, xpSkeletonBreakEffect;
  engine::Handle<engine::GameObject> pickupOrbFx;  // the thrown powerup orb (carries a PickupOrb)
  static constexpr int xpSkeletonMaxOrbs = 10;
  static constexpr float xpSkeletonPickupDelay = 0.25f;
  // The enemies being exploded right now; an exploding spider gets no dissolve.
  std::vector<engine::Handle<Enemy>> currentlyExplodingEnemy;

  void Awake() override;
  void OnDestroy() override;

  // A copy of the chest template on the ground below `position` (at `position` when no ground is
  // found), turned about the vertical toward the player. Nothing under the "no_items" rule.
  engine::GameObject* SpawnChest(const engine::GameObject* chestTemplate, engine::Vector3 position);
  // The same, exactly at `position`.
  engine::GameObject* SpawnChestForcePosition(const engine::GameObject* chestTemplate, engine::Vector3 position);
  // A kill's chest: bosses off the final-boss stage and the first elite of the run's first stage
  // drop one for sure, every other kill by a roll that grows with the time since the last rolled
  // chest.
  void CheckChestSpawn(Enemy& enemy);
  float GetChestDropChance(const Enemy& enemy) const;
  float GetChestDropTimeMultiplier() const;
  // The banish card with the unlockable, 1.5 above the player.
  engine::GameObject* BanishItem(const UnlockableBase& unlockable);
  // The discard effect, 1.5 above the player.
  engine::GameObject* ChestDiscard();
  // A number popup from the pool above the enemy while the damage_numbers setting is on.
  void NewDamageNumbers(DamageContainer& dc, Enemy& enemy);
  // The spider turns white and grows for 0.75 s, then, if still active, blows up (SpawnExplosion)
  // and goes back to its pool.
  void ExploderEnemy(Enemy& enemy);
  // The blast at the enemy's centre: radius 8, the enemy's data damage to a player inside it,
  // and the pushes above.
  CombatExplosion* SpawnExplosion(const Enemy& enemy);
  bool IsExploding(const Enemy& enemy) const;
  // A copy of the hard-landing effect at the player's feet; nothing without a game manager, a
  // player movement or a configured effect.
  engine::GameObject* PlayerLandHard();
  // Kill drops: the Stonks gold burst and the two skeletons' special drops.
  void OnEnemyDied(Enemy* enemy, DamageContainer& deathSource);
  // The collect effect of a powerup at the pickup; the timed ones start their aura.
  void OnPickup(Pickup* pickup);
  engine::GameObject* SpawnPickupOrb(EPickup ePickup, engine::Vector3 position);
  engine::GameObject* GoldBurstEffect(engine::Vector3 position);
  engine::GameObject* PickupEffect();
  // A floating text from the damage-number pool at a world point; nothing when none is free.
  void PopupText(const std::string& text, engine::Color color, engine::Vector3 position, int textSize);

 private:
  // The chests' and the chest window's effects reach the hub through these while it lives.
  void InstallChestEffects();
  engine::Routine ExplodeRoutine(engine::Handle<Enemy> enemy);
  bool registered_ = false;
};
