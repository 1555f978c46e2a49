/*
 * Puts hand-listed statics back to start values so that test cases sharing one process do not see
 * each other's state. Three independent functions each cover one group: clock and run, services,
 * saves and data. Each begins with a Process reset through FreshScope and then works through its
 * own list, so the values assigned here are the final ones. The functions do not call each other:
 * a test that needs several groups calls each of them, before it sets up Process state of its own,
 * which a later call would wipe.
 */
#include "support/game_statics.h"

#include "combat/damage_utility.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "core/data/data_manager.h"
#include "core/time/late_fixed_update.h"
#include "core/time/my_time.h"
#include "enemies/debuff_factory.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_stats.h"
#include "engine/core/scope.h"
#include "fx/fx_utility.h"
#include "interactables/base_interactable.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "interactables/interactables_status.h"
#include "items/item_inventory.h"
#include "mods/content/android_content_mods.h"
#include "mods/lua/android_lua_mods.h"
#include "pickups/money_utility.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/steam/steam_manager.h"
#include "progression/track_stats.h"
#include "run/boot/always_manager.h"
#include "run/boot/combat_services.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/trackers/achievement_tracker.h"
#include "support/fresh_scopes.h"
#include "ui/framework/window_manager.h"
#include "world/map_generation_controller.h"

namespace testsupport {

void ResetRunCoreStatics() {
  // Every static that declares its scope; the lists below hold the ones not converted yet.
  FreshScope(engine::Scope::Process);
  MyTime::paused = false;
  MyTime::time = 0;
  MyTime::deltaTime = 0;
  MyTime::fixedDeltaTime = 0;
  MyTime::tick = 0;
  MyTime::unpauseTick = 0;
  MyTime::stageTimer = 0;
  MyTime::runTimer = 0;
  MyTime::finalSwarmTimer = 0;
  MyTime::difficultyTimer = 0;
  MyTime::cryptTimer = 0;
  MyTime::timescaleTimeRemaining = 0;
  // One is the neutral scale, while the clock values above go to zero or false.
  MyTime::timeScale = 1;
  // Subscriptions matter as much as values: a listener left by an earlier case could still refer
  // to objects that case has destroyed.
  MyTime::A_Pause.Clear();
  MyTime::A_Tick.Clear();
  MyTime::A_TimeScaleChange.Clear();

  MapController::index = 0;
  MapController::isFinalBossStage = false;
  MapController::runConfig.reset();
  MapController::reseting = false;
  MapController::currentMap.reset();
  MapController::currentStage.reset();
  MapController::inventory.reset();
  MapController::A_NewRunStarted.Clear();

  GameManager::Instance.Reset();
  GameManager::A_StageStarted.Clear();
  GameManager::A_RunStarted.Clear();
  GameManager::A_GameOver.Clear();
  GameManager::A_DungeonStarted.Clear();
  GameManager::A_DungeonEnded.Clear();
}

}  // namespace testsupport

namespace testsupport {

void ResetStaticServices() {
  // Every static that declares its scope; the lists below hold the ones not converted yet.
  FreshScope(engine::Scope::Process);
  AlwaysManager::Instance.Reset();
  AndroidLuaMods::Reset();
  AndroidContentMods::Reset();
  LateFixedUpdate::A_LateUpdate.Clear();

  EnemyTargeting::buffers.clear();
  EnemyTargeting::currentBufferContainer = EnemyScanContainer();
  EnemyTargeting::currentBufferCount = 0;
  RemoveCombatServices();
  WeaponAttack::A_SpawnedProjectileSuccessfully.Clear();
  WeaponAttack::enemyHitEffect = nullptr;
  ProjectileBase::logHits = true;
  DamageUtility::getEnemyDamage = nullptr;

  MoneyUtility::chestsPurchased = 0;
  // Stored times must go back along with the clock: a 120 left by an earlier case would lie far
  // ahead of a clock that ResetRunCoreStatics has returned to 0.
  MoneyUtility::nextSilverSpawnTime = 0;
  MoneyUtility::coins.clear();
  MoneyUtility::A_ChestPriceIncreased.Clear();
  FxUtility::muzzleCooldowns.clear();
  FxUtility::weaponCooldowns.clear();
  DebuffFactory::debuffPools.clear();

  InteractablesStatus::interactablesByName.clear();
  InteractablesStatus::A_InteractableUsed.Clear();
  InteractablesStatus::A_InteractableSpawned.Clear();
  BaseInteractable::A_DebugSpawn.Clear();
  BaseInteractable::A_DebugDisable.Clear();
  DetectInteractables::A_Interacted.Clear();
  ChargeShrine::A_ChargeShrineSpawned.Clear();
  ChargeShrine::A_Charged.Clear();
  InteractableShadyGuy::A_ShadyGuyDone.Clear();
  InteractableMicrowave::A_Used.Clear();
  InteractableMicrowave::A_Exploded.Clear();
  MapGenerationController::A_PreGeneration.Clear();
  MapGenerationController::A_GenerationComplete.Clear();

  Enemy::A_Damage.Clear();
  Enemy::A_EnemyDied.Clear();
  Enemy::A_EnemySpawned.Clear();
  Enemy::A_TargetOfInterestSpawn.Clear();
  Enemy::A_ArmorChanged.Clear();
  Enemy::A_HealthChange.Clear();
  Enemy::A_InvulnerableChanged.Clear();
  Enemy::A_EnemyReleasedFromPool.Clear();
  // These hooks are nulled after FreshScope has reinstalled the run hooks, so null is what remains
  // whoever set them. A test that needs one must set it after this call.
  Enemy::showDamageNumbers = nullptr;
  Enemy::explodeEnemy = nullptr;
  Enemy::isBeingExploded = nullptr;
  Enemy::showPopupText = nullptr;
  Enemy::damageFlashEnabled = nullptr;
  // Starts from maxStunsAndFreezes instead of zero, so a change to that value carries over here.
  // The time below is reset with it, so no old timestamp stays paired with the new cap.
  EnemyStats::lastFoundCcCap = EnemyStats::maxStunsAndFreezes;
  EnemyStats::lastFoundCcCapTime = 0;
  EnemyManager::Instance.Reset();
  EnemyManager::A_StageBossDied.Clear();
  ItemInventory::A_ItemAdded.Clear();
  ItemInventory::A_ItemRemoved.Clear();
  ItemInventory::A_StatsChanged.Clear();
  // ItemBase has its own added and removed events, separate from ItemInventory's of the same
  // names, so both pairs need clearing.
  ItemBase::A_ItemAdded.Clear();
  ItemBase::A_ItemRemoved.Clear();

  // Goes ahead of the next line so that the cleanup runs before this function empties
  // modifierNames.
  ChallengesTracker::CleanupChallengeModifiers();
  ChallengesTracker::modifierNames.clear();
  ChallengesTracker::victory = false;
  ChallengesTracker::A_ChallengeCompleted.Clear();

  MyAchievements::hasUnsavedChanges = false;
  MyAchievements::statTrackers.clear();
  // Reset together with the tracker list: left true, the flag would claim that tracking had
  // started while no tracker exists.
  MyAchievements::startedTracking = false;
  MyAchievements::queuedStatNames.clear();
  MyAchievements::nextStatTrackersCheck = 0;
  MyAchievements::nextSaveTimeReady = 0;
  MyAchievements::A_TryUnlock.Clear();
  MyAchievements::A_Unlocked.Clear();

  RunStats::stats.reset();
  RunStats::damageSources.reset();
  RunStats::achievements.reset();
  RunStats::A_StatChange.Clear();
  TrackStats::A_PotBroken.Clear();

  ItemInventory::findPlayerItemInventory = nullptr;

  WindowManager::Reset();
  ButtonManager::Reset();
}

}  // namespace testsupport

namespace testsupport {

void ResetSaveAndDataStatics() {
  // Every static that declares its scope; the lists below hold the ones not converted yet.
  FreshScope(engine::Scope::Process);
  // Instance and loaded change together; a true flag beside a null instance would report loaded
  // saves with no manager behind them.
  SaveManager::Instance = nullptr;
  SaveManager::loaded = false;
  SaveManager::accountId = 69;
  SaveManager::A_SavesLoaded.Clear();
  SaveManager::A_StatsSaved.Clear();
  SaveManager::A_ProgressionSaved.Clear();
  // Runs when SaveManager::Instance is already null, so this cleanup must not come to depend on a
  // live save manager.
  MyStats::Cleanup();
  MyStats::A_StatUpdated.Clear();
  SteamManager::initialized = false;
  SteamManager::accountId = 0;
  DataManager::Instance = nullptr;
  DataManager::A_DataLoaded.Clear();
}

}  // namespace testsupport
