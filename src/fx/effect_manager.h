#pragma once
// The stage's effect and drop hub. It answers the game's events with feedback (blood and numbers
// on player hits, heal numbers, crit, mega-crit, execute and blood-mark effects on enemy hits,
// item cards, powerup collect effects), decides the kill drops (chests, Stonks gold, skeleton
// drops), dresses each generated stage with its quest objects, and holds the effect templates
// that other code reads or reaches through its small spawn operations (warnings, ghosts,
// rockets, item effects, the desert storm). While it lives it installs the enemies' effect hooks
// (damage numbers, popups, the spider explosion) and the player health's hard-landing and popup
// hooks. A second hub in a scene destroys its own object and subscribes nothing.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"
#include "core/pools/pool_components.h"
#include "core/enums/item.h"
#include "core/enums/map.h"
#include "core/enums/pickup.h"
#include "core/enums/weapon.h"

class AttackHit;
class CircleWarning;
class CombatExplosion;
class DesertStorm;
class EffectPlayer;
class Enemy;
class ItemProjectile;
class Pickup;
class PlayerHealth;
class UnlockableBase;
struct DamageContainer;

class EffectManager : public engine::Component {
 public:
  static inline engine::Handle<EffectManager> Instance;
  // The pool manager's hit effect for a source (its pool made from the template on first use,
  // else from the stage's default hit), with the pool it returns to; the run layer installs it.
  static inline std::function<AttackHit*(const std::string& source, engine::GameObject* hitPrefab,
                                         std::weak_ptr<GameObjectPool>& pool)>
      getProjectileHit;

  static constexpr float explosionWarningTime = 0.75f;  // s of warning before the spider blows up
  static constexpr float explosionRadius = 8;           // m
  static constexpr float explosionGrowth = 1.5f;        // of its scale while the warning runs
  static constexpr float explosionSpin = 400;            // degrees per second, either way
  static constexpr float explosionSpinInterval = 0.1f;   // s of game time between turns

  engine::Handle<engine::GameObject> openChestNormal;  // template of the dropped open chest
  engine::Handle<engine::GameObject> wuiFreeChest;     // the free-chest text above a chest the Key freed
  engine::Handle<engine::GameObject> chestDiscard;     // shown above the player when a chest item is discarded
  engine::Handle<engine::GameObject> banishFx;         // the banish card above the player (a BanishItem)
  engine::Handle<engine::GameObject> bananaQuest;      // the quest object stage generation places
  float baseChestDropChance = 0.0005f;                 // per ordinary kill, before the multipliers
  float lastChestAtTime = 0;                           // game time of the last chest won by the roll
  bool hasSpawnedFirstEliteChest = false;
  engine::Handle<engine::GameObject> playerLandHard;  // template shown at the feet after a hard landing
  float hardLandingEffectLifetime = 2;                // seconds before the copy goes
  engine::Handle<engine::GameObject> smokeHit;  // template of the puff where a prop hits something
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
  // The exploder's flash at the feet and its blast (which carries a CombatExplosion).
  engine::Handle<engine::GameObject> americanExplosionEffectStart, americanExplosionEffect;

  // ---- Feedback on hits and heals
  // Each weapon's enum name, made once per weapon for the process, so hits build no text.
  static inline std::map<EWeapon, std::string> weaponNamesCache;
  engine::Handle<engine::GameObject> playerDamage;  // the blood on the player (an EffectPlayer)
  engine::Handle<EffectPlayer> playerDamageFx;      // its one copy, made on the first player hit
  float nextBloodTimeReady = 0;                     // game time
  float bloodCooldown = 0.1f;
  std::string critText = "CRIT!";
  std::string megaCritText = "MEGACRIT!";
  engine::Handle<AttackHit> attackHit;               // the hit effect placed last
  engine::Handle<engine::GameObject> chestPickup;   // the item card above the player (a ChestItem)
  engine::Handle<engine::GameObject> enemyHpBar;    // world health bar of an enemy (an EnemyHpBar)

  // ---- Item and passive effects, made once and replayed
  engine::Handle<engine::GameObject> magnetFx, electricPlugFx, mirrorFx, zapEffect;
  engine::Handle<EffectPlayer> electricPlugEffect, activeMirrorFx, activeZapFx;
  engine::Handle<engine::GameObject> campfire;  // read by the campfire item (a Campfire)
  engine::Handle<engine::GameObject> lanternExplosion;  // read by the lantern item (a LanternExplosion)
  // The gloves' blasts (effect players; the power glove's a unit ring on the ground, scaled to its
  // radius). Each glove makes its own copy.
  engine::Handle<engine::GameObject> gloveBlood, gloveCurse, gloveLightning, glovePoison, glovePower;
  engine::Handle<engine::GameObject> stealItemWui, giveItemWui;  // icons of an item taken or given back

  // ---- Desert map events
  engine::Handle<engine::GameObject> desertStormFx, tornado;
  engine::Handle<DesertStorm> desertStorm;  // made inactive on the first request

  // ---- Challenge looks: the dark sphere the blind rule puts around the player, and the lava the
  // floor-is-lava rule raises (a water object the rule switches to lava).
  engine::Handle<engine::GameObject> blindSphere, floorIsLava;

  // ---- Quest objects
  engine::Handle<engine::GameObject> luckTomeQuest, shotgunQuest, katanaQuest;
  engine::Handle<engine::GameObject> spawnedLuckTomeObject, spawnedShotgunObject, spawnedKatanaObject;
  // Stage dressing (OnMapGenerationComplete).
  engine::Handle<engine::GameObject> monkeCage, monkeCageKey, bushQuest, banditQuest, boomboxQuest, presentQuest,
      frogQuest1, frogQuest2, frogQuest3;
  std::vector<engine::Handle<engine::GameObject>> desertGraves;  // in chain order; unset entries skipped
  // The character statues, each on its map's stage (numbered from 0).
  struct CharacterStatueSpot {
    engine::Handle<engine::GameObject> statue;
    EMap map = EMap::Forest;
    int stageIndex = 0;
  };
  std::vector<CharacterStatueSpot> characterStatues;

  // Every ghost taken from the ghost pool so far with its projectile, in the order first seen
  // (a full pool strengthens one of them, picked by index in this order).
  std::vector<std::pair<engine::Handle<engine::GameObject>, engine::Handle<ItemProjectile>>> activeGhostProjectiles;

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
  // The enemy's number and crit label while the damage_numbers setting is not 0.
  void NewDamageNumbers(DamageContainer& dc, Enemy& enemy);
  // Blood on the player (at most once per bloodCooldown of game time) and the hit's number.
  void OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage);
  // A heal's number; shield recharge shows nothing.
  void OnHeal(PlayerHealth* ph, float value, bool isShield);
  // The execute, mega-crit, blood-mark and crit effects of a hit on an enemy.
  void OnEnemyDamage(Enemy* enemy, DamageContainer& dc);
  void OnItemAdded(EItem item);
  void OnItemRemoved(EItem item, bool showEffect);
  // The item card (+amount or -amount) above the player.
  void ShowItemChange(EItem item, int amount);
  // A weapon's or item's pooled hit effect at the hit, facing back along the movement.
  void EnemyHitEffect(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, const std::string& source,
                      engine::GameObject* weaponHitEffect, bool useSfx);
  void EnemyHitEffect(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, EWeapon eWeapon,
                      engine::GameObject* weaponHitEffect, bool useSfx);
  static const std::string& WeaponName(EWeapon weapon);
  // A world health bar following the enemy.
  engine::GameObject* AttachEnemyHpBar(Enemy& enemy);

  // ---- Warnings
  // A ground circle from the sphere pool. Without a free sphere none is shown, but the action
  // still runs after `time` of game time, so the attack that waits on it lands; callers accept
  // none.
  CircleWarning* WarningSphere(engine::Vector3 position, float radius, float time, std::function<void()> completeAction);
  // A line warning from the tube pool, looking along `dir`; false when the pool gives none.
  bool WarningTube(engine::Vector3 position, engine::Vector3 dir, float radius, float distance, float time,
                   std::function<void()> completeAction);

  // ---- Item and passive effects
  engine::GameObject* MagnetEffect();
  void ElectricalPlugEffect();
  void SpawnMirrorFx(engine::Vector3 pos, engine::Vector3 dir, float size);
  void ZapEffect(engine::Vector3 pos);
  engine::GameObject* TakeItem(const UnlockableBase& data, engine::Transform* target, engine::Vector3 targetOffset,
                               float hoverTime, float moveTime, float scale);
  engine::GameObject* GiveItem(const UnlockableBase& data);
  // A ghost from the ghost pool at the player; with the pool used up, the damage goes to one of
  // the ghosts already out.
  void SpawnGhostProjectile(float damage, float duration, const std::string& damageSource);
  // `num` rockets from the player, one every (1 + draw) x 0.07 s, waiting while paused.
  void SpawnRockets(int num, float damage, float procCoefficient, const std::string& damageSource);

  // ---- Desert map events and quests
  DesertStorm* GetDesertStorm();
  void SpawnTornadoes(int amount);
  void SpawnTumbleWeeds(int amount);
  engine::GameObject* TrySpawnLuckQuest(engine::Vector3 pos);
  engine::GameObject* TrySpawnShotgunQuest(engine::Vector3 pos);
  engine::GameObject* TrySpawnKatanaQuest(engine::Vector3 pos);
  // Places the map's quest objects once the stage is generated.
  void OnMapGenerationComplete();
  void PlaceCharacterStatues(EMap kind, int stage);
  // The spider turns white, spins and grows for 0.75 s of game time over a warning circle (frozen
  // while the player holds a time freeze), then, if still active, blows up (SpawnExplosion) and
  // goes back to its pool.
  void ExploderEnemy(Enemy& enemy);
  // A copy of the blast template at the enemy: radius 8 and the enemy's data damage to a player
  // inside it (its pushes are the template's). None without the template.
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
  // A floating text or number from the damage-number pool at a world point; nothing when none is
  // free.
  void PopupText(const std::string& text, engine::Color color, engine::Vector3 position, int textSize);
  void PopupText(float damage, engine::Color color, engine::Vector3 position, int textSize);

 private:
  // The chests' and the chest window's effects reach the hub through these while it lives.
  void InstallChestEffects();
  engine::Routine ExplodeRoutine(engine::Handle<Enemy> enemy, float spinSpeed);
  engine::Routine RocketRoutine(int num, float damage, float procCoefficient, std::string damageSource);
  engine::Routine LateWarningAction(float time, std::function<void()> action);
  engine::GameObject* TrySpawnQuest(const engine::Handle<engine::GameObject>& quest,
                                    engine::Handle<engine::GameObject>& spawned, engine::Vector3 pos);
  bool registered_ = false;
};
