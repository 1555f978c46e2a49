#pragma once
// The final boss fight of the final-boss stage: the boss rises, steals the player's weapons one by
// one, sends orb waves and goon groups, and at 75 %, 50 % and 25 % of its health raises a set of
// three pylons; while they stand it cannot be hurt and heals, and each charged set gives back one
// weapon. When the boss leaves play the arena is cleared and the victory is announced.
#include <vector>

#include "enemies/spawning/summoner_controller.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/event.h"

class BossPylon;
class Enemy;
struct DamageContainer;

class FinalFightController : public engine::Component {
 public:
  // True from the final boss's spawn until it is defeated; every stage start clears it. Weapon
  // ranges grow while it is set.
  static inline bool isFightingFinalBoss = false;
  static constexpr float weaponRangeMultiplier = 1.33f;
  // The boss raised its pylons (the camera shakes).
  static inline engine::Event<> A_PylonsStarted;
  // The boss left play (raised with false); the director, the cinematic and the records listen.
  static inline engine::Event<bool>& A_BossDefeated = SummonerController::A_BossDefeated;
  // Then the stage timer as it stood when the boss left play.
  static inline engine::Event<float> A_BossDefeatedTime;

  engine::Handle<engine::Transform> bossSpawnPoint;
  engine::Handle<Enemy> boss;                           // none before the spawn and after the release
  std::vector<engine::Handle<BossPylon>> pylons;        // every pylon of the arena (at least three)
  std::vector<engine::Handle<BossPylon>> activePylons;  // the running set; empty when none runs
  engine::Handle<engine::GameObject> orbFollowing, orbShooty, orbBleed;  // templates
  engine::Handle<engine::AudioSource> audioPylonsSpawn;
  int numWeaponsToTake = 0;  // thefts the fight attempts, set at the spawn
  int numWeaponsTaken = 0;   // attempted so far; never reset
  float takeWeaponAtTime = 0;
  float weaponTakeInterval = 3;  // s
  float healInterval = 0.5f;     // s
  float nextHealTime = 0;
  float bossDeadGracePeriod = 10;  // s the stage timer keeps before its end
  float nextOrbsFollowingTime = 0, nextOrbsShootyTime = 0, nextOrbsBleedTime = 0;
  float goonsDeadAtTime = 0;  // the last goon group left play (or the boss spawned)
  float goonSpawnInterval = 60;
  std::vector<engine::Handle<Enemy>> goons;

  static constexpr float bossSpawnRayUp = 1, bossSpawnRayLength = 10;  // m
  static constexpr float bossRiseSeconds = 3.5f;
  static constexpr float healPerMinute = 0.023f;  // of max hp, per arena pylon
  static constexpr float goonHpShare = 0.06f;     // of the boss's max hp
  static constexpr float goonSpeed = 0.6f;
  static constexpr int pylonsPerSet = 3;

  int currentPhase() const { return currentPhase_; }
  // No boss: before the spawn and after its release.
  bool isBossDefeated() const;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  void SpawnBoss();
  void StartPhase(int phase);
  bool ArePylonsActive() const;
  int GetNumOrbs() const;

  void OnEnemyDamage(Enemy* enemy, DamageContainer& dc);
  void OnEnemyReleasedFromPool(Enemy* enemy);
  void OnPylonCharged(BossPylon* pylon);
  void OnPlayerDied();

  void PylonHealing();
  void SpecialAttacks();
  void TakeWeapons();
  void TakeWeapon();
  void GiveWeaponBack();
  void RestoreWeapons();
  void StartPylons();
  void PylonsDone();
  void SpawnOrbsFollowing();
  void SpawnOrbsShooty();
  void SpawnOrbsBleed();
  void SpawnGoons();
  static void IgnoreCollisions(const std::vector<engine::GameObject*>& orbs);

  // One heal tick's hp: maxHp x 0.023 / 60 x interval x pylons, single precision, half to even.
  static int HealAmount(float maxHp, float interval, int arenaPylons);
  // The phase a hit leaving `ratio` of the health moves to from `phase` (the same when none).
  static int PhaseFor(float ratio, int phase);

 private:
  int currentPhase_ = 0;
  bool subscribed_ = false;
};
