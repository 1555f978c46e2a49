/*
 * Holds the play state of a stage: its timers, the crypt and its overtime, and the end of the run
 * by death or teleport. TryInit claims the single Instance and subscribes to the player and boss
 * events; Start, Update and OnDestroy do nothing for a manager that did not win that claim.
 * StartDungeon opens a crypt, Update watches its clock and sets off the overtime, and StopDungeon
 * undoes both. A death runs through OnDied into the DeathAnimation routine, which saves, pauses
 * the game clock and ends with the death screen.
 */
#include "run/run/game_manager.h"

#include <algorithm>
#include <vector>

#include "core/data/map_data.h"
#include "core/effects/player_status_effects.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/run_services.h"
#include "run/run/map_controller.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/my_player.h"
#include "player/player_renderer.h"
#include "player/camera/player_camera.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/challenge_modifier_speedrun.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/ui_manager.h"
#include "world/rsg_controller.h"

namespace {

// Inside a crypt enemies pass through ground and objects, so they can reach the player from
// wherever they spawn.
void SetEnemiesIgnoreWorld(bool ignore) {
  int enemy = engine::LayerMask::NameToLayer("Enemy");
  // A layer name that is not defined gives a negative number, which must not reach the physics
  // call.
  if (enemy < 0) return;
  for (const char* other : {"Ground", "Object"}) {
    int layer = engine::LayerMask::NameToLayer(other);
    if (layer >= 0) engine::Physics::IgnoreLayerCollision(enemy, layer, ignore);
  }
}

constexpr float kDeathFallSpeed = 0.5f;  // of the fall per real second: it takes 2 s
constexpr float kDeathPivotLift = 0.2f;

}  // namespace

// ---- [Registration] -----------------------------------------------------------------------------

void GameManager::UseStageLayerMasks() {
  whatIsGround = engine::LayerMask::GetMask("Ground");
  whatIsObjects = engine::LayerMask::GetMask("Object");
  whatIsGroundAndObjects = engine::LayerMask::GetMask("Ground", "Object");
  whatIsEnemy = engine::LayerMask::GetMask("Enemy");
  whatIsPlayer = engine::LayerMask::GetMask("Player");
  // The combined masks are bitwise unions of the ones above, so they have to be set after them.
  whatIsProjectileRaycast = whatIsGroundAndObjects | whatIsEnemy;
  whatIsCameraCollision = whatIsGroundAndObjects;
  whatIsBlockingRails = whatIsGroundAndObjects;
  whatIsProjectileObstruction = whatIsGroundAndObjects;
}

void GameManager::TryInit() {
  // The flag is set before the claim, so a manager that loses it does not try again on a later
  // call.
  if (inited) return;
  inited = true;
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  // Marks the manager in charge. A duplicate returned above without subscribing, so OnDestroy has
  // nothing to undo for it.
  registered_ = true;
  InstallRunServices();
  PlayerHealth::A_Died.Add(this, &GameManager::OnDied);
  EnemyManager::A_StageBossDied.Add(this, &GameManager::OnStageBossDied);
  MyPlayer::A_PlayerInventoryInitialized.Add(this, &GameManager::OnPlayerInit);
  // A player that started before this manager subscribed has already announced its inventory.
  if (MyPlayer* started = GetPlayer(); started && started->hasStarted && started->inventory)
    OnPlayerInit(started->inventory.get());
}

void GameManager::CreateInstances() {
  // The manager goes first so that its subscriptions stand before the player, camera and UI
  // initialise.
  TryInit();
  if (MyPlayer* p = player.get()) p->TryInit();
  if (PlayerCamera* camera = playerCamera.get()) camera->TryInit();
  if (UiManager* ui = uiManager.get()) ui->TryInit();
}

void GameManager::Start() {
  if (!registered_) return;
  // Cleared before the stage event is raised, so listeners don't see a fight left over from an
  // earlier stage.
  FinalFightController::isFightingFinalBoss = false;
  A_StageStarted.Raise();
  if (MapController::IsFirstStage()) {
    // Set before raising, so a listener that checks the flag during the event already finds it
    // true.
    HasRaisedRunStarted = true;
    A_RunStarted.Raise();
  }
}

void GameManager::Update() {
  if (!registered_ || !isPlaying || !GetPlayer()) return;
  gameTimer += MyTime::deltaTime;
  // With a limit of 60, overtime starts on the first frame whose crypt timer is above 60; exactly
  // 60 is still in time.
  if (isCrypt && !isDungeonOvertime && MyTime::cryptTimer > dungeonTimeToComplete) StartDungeonOvertime();
}

void GameManager::OnDestroy() {
  if (!registered_) return;
  // The layer rules belong to the physics engine, not to this object. A stage left from inside a
  // crypt would otherwise hand them on to whatever runs next.
  SetEnemiesIgnoreWorld(false);
  PlayerHealth::A_Died.Remove(this, &GameManager::OnDied);
  EnemyManager::A_StageBossDied.Remove(this, &GameManager::OnStageBossDied);
  MyPlayer::A_PlayerInventoryInitialized.Remove(this, &GameManager::OnPlayerInit);
}

// ---- [Shortcuts] --------------------------------------------------------------------------------

MyPlayer* GameManager::GetPlayer() const { return MyPlayer::Instance.get(); }

PlayerMovement* GameManager::GetPlayerMovement() const { return PlayerMovement::Instance.get(); }

PlayerInventory* GameManager::GetPlayerInventory() const {
  MyPlayer* p = GetPlayer();
  return p ? p->inventory.get() : nullptr;
}

bool GameManager::IsFinalSwarm() const {
  EnemyManager* enemies = EnemyManager::Instance.get();
  return enemies && enemies->IsFinalSwarm();
}

// Without a summoner the length is read fresh from the stage's timeline, or is 0 when there is
// none. With one, the result is kept for getMaxStageTimeInterval of game time.
float GameManager::GetStageTimeMax() {
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!enemies || !enemies->summonerController) {
    // Straight from the stage and never kept: a kept value would be a summoner's from earlier.
    const StageData* stage = MapController::currentStage.get();
    if (stage && stage->stageTimeline) return stage->stageTimeline->GetStageTime(MapController::isFinalBossStage);
    return 0;
  }
  // The kept value may lag behind a changing limit by up to one interval.
  if (nextGetStageTime > MyTime::time) return lastFoundStageTime;
  nextGetStageTime = MyTime::time + getMaxStageTimeInterval;
  float length = enemies->summonerController->GetStageTimeMax();
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_SPEEDRUN)) {
    for (const auto& modifier : ChallengesTracker::challengeModifiers) {
      // The exact type check is what makes the static_cast below valid.
      if (!modifier || !engine::IsExactly<ChallengeModifierSpeedrun>(*modifier)) continue;
      if (modifier->internalName != ChallengesTracker::MODIFIER_SPEEDRUN) continue;
      // The shorter limit wins: a stage length of 600 with 480 left on the modifier gives 480.
      length = std::min(length, static_cast<const ChallengeModifierSpeedrun&>(*modifier).timeLeftOnStage);
    }
  }
  lastFoundStageTime = length;
  return length;
}

bool GameManager::IsTimeFreeze() const {
  PlayerInventory* inventory = GetPlayerInventory();
  return inventory && inventory->statusEffects->HasStatusEffect(EStatusEffect::TimeFreeze);
}

bool GameManager::IsFinalBossDead() const {
  EnemyManager* enemies = EnemyManager::Instance.get();
  // A dead stage boss counts as the final boss only on the final-boss stage.
  return MapController::isFinalBossStage && enemies && enemies->stageBossIsDead;
}

bool GameManager::HasEnteredBossRoom() const { return RsgController::HasSpawnedBossRoomBoss(); }

// ---- [Crypt] ------------------------------------------------------------------------------------

void GameManager::StartDungeon(float timeToComplete) {
  isDungeonOvertime = false;
  isCrypt = true;
  cryptIndex += 1;
  dungeonTimeToComplete = timeToComplete;
  // The timer restarts with the crypt; a value left from an earlier one could pass the new limit
  // at once and start overtime.
  MyTime::cryptTimer = 0;
  // Under the crypt modifier the challenge's target replaces the caller's time: a call with 120
  // and a target of 90 gives a limit of 90.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_CRYPT)) {
    if (const ChallengeData* challenge = ChallengesTracker::GetCurrentChallenge())
      dungeonTimeToComplete = static_cast<float>(challenge->targetValue);
  }
  SetEnemiesIgnoreWorld(true);
  // Raised last, so listeners find the limit, the flags and the collision rules already in force.
  A_DungeonStarted.Raise();
}

void GameManager::StartDungeonOvertime() {
  if (isDungeonOvertime) return;
  // Set before the lookups below, so overtime counts as begun even without a player or enemy
  // manager, and the ghost is not tried again each frame.
  isDungeonOvertime = true;
  UiManager* ui = UiManager::Instance.get();
  if (AlertUi* alert = ui ? ui->alertUi.get() : nullptr) alert->SetAlertTimesUp();
  MyPlayer* p = GetPlayer();
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!p || !enemies) return;
  engine::Vector3 position = SpawnPositions::GetEnemySpawnPositionAroundPoint(
      p->transform().position(), ghostMinRadius, ghostMaxRadius, ghostAttempts, false, ghostCastHeight);
  enemies->SpawnBoss(EEnemy::GhostInvincible, 0, EEnemyFlag::Boss, position, 1);
}

void GameManager::StopDungeon() {
  isCrypt = false;
  isDungeonOvertime = false;
  // The crypt's enemies leave with it.
  if (EnemyManager* enemies = EnemyManager::Instance.get()) {
    // Enemies already dead are left alone. The rest are asked to go next frame, not during this
    // walk over the table.
    for (auto& [id, handle] : enemies->enemies)
      if (Enemy* enemy = handle.get(); enemy && !enemy->IsDead()) enemy->ReleaseToPoolNextFrame();
  }
  // Turned back before the event, so listeners already meet enemies that collide with ground and
  // objects again.
  SetEnemiesIgnoreWorld(false);
  A_DungeonEnded.Raise();
}

// ---- [End of run] -------------------------------------------------------------------------------

void GameManager::OnTeleportAway() {
  // Shares its flag with OnDied, so a death announced after the teleport is ignored and plays no
  // death animation.
  isGameOver = true;
  A_GameOver.Raise();
}

void GameManager::OnDied() {
  // One death per run: a repeated death announcement must not end the run again.
  if (isGameOver) return;
  // Set before the event is raised, so a death announced by one of its listeners is also turned
  // away.
  isGameOver = true;
  A_GameOver.Raise();
  StartRoutine(DeathAnimation());
}

void GameManager::OnStageBossDied() {
  EnemyManager* enemies = EnemyManager::Instance.get();
  // On other stages the boss's death leaves the remaining enemies alone.
  if (!MapController::isFinalBossStage || !enemies) return;
  // A copy: dying enemies leave the table while we walk it.
  std::vector<engine::Handle<Enemy>> remaining;
  remaining.reserve(enemies->enemies.size());
  for (const auto& [id, handle] : enemies->enemies) remaining.push_back(handle);
  for (const auto& handle : remaining) {
    // One enemy's death may remove another, so each handle is resolved again just before use.
    if (Enemy* enemy = handle.get()) {
      DamageContainer none;
      enemy->EnemyDied(none);
    }
  }
}

void GameManager::OnPlayerInit(PlayerInventory* inventory) {
  // TryInit and the inventory event can both lead here, and this flag keeps the modifier from
  // being added twice in one stage. It is set before the map test, so the first call settles the
  // matter even when it adds nothing.
  if (hasSetMapDifficulty) return;
  hasSetMapDifficulty = true;
  const MapData* map = MapController::currentMap.get();
  if (!map || map->eMap != EMap::Graveyard || !inventory || !inventory->statInventory) return;
  // The inventory travels with the run, so every graveyard stage adds one more.
  inventory->statInventory->ChangeStat(
      MakeStatModifier(EStat::EnemyScalingMultiplier, EStatModifyType::Multiplication, 1.5f), true, 0, true);
}

engine::Routine GameManager::DeathAnimation() {
  cutscene = true;
  // This wait comes before the pause below; later waits go frame by frame.
  co_await engine::Seconds(0.1f);
  // Saving comes before the fall is shown, so it does not depend on the animation being watched to
  // its end.
  if (SaveManager* saves = SaveManager::Instance) {
    saves->SaveProgression();
    saves->SaveStats();
  }
  // The frozen model shows its own materials, not a hit's flash.
  if (MyPlayer* p = GetPlayer())
    if (PlayerRenderer* model = p->playerRenderer.get()) model->ResetMaterial();
  MyTime::Pause();

  // The configured camera is preferred and the global instance is the fallback; the UI is found
  // the same way.
  PlayerCamera* camera = playerCamera ? playerCamera.get() : PlayerCamera::Instance.get();
  if (camera && camera->deathCamera) camera->DeathCamera();
  UiManager* ui = uiManager ? uiManager.get() : UiManager::Instance.get();
  if (DeathScreen* screen = ui ? ui->deathScreen.get() : nullptr) screen->PlayAudio();

  if (MyPlayer* p = GetPlayer()) {
    // The routine spans many frames and the player may be destroyed in between, so the loop goes
    // through a handle, not the raw pointer.
    engine::Handle<MyPlayer> fallen(p);
    PlayerMovement* movement = GetPlayerMovement();
    const engine::Vector3 feet = movement ? movement->GetRbFeetPosition() : p->GetFeetPosition();
    const engine::Vector3 pivot = feet + engine::Vector3::up * kDeathPivotLift;
    // Turning about the forward axis tips the body over sideways.
    const engine::Vector3 axis = p->transform().forward();
    const engine::Quaternion start = p->transform().rotation();
    // Start pose and offset are taken once, and each frame's pose is worked out from them, so
    // rounding errors don't add up.
    const engine::Vector3 offset = p->transform().position() - pivot;
    float progress = 0;
    // The clock is paused, so the fall runs on real frame time; p^5 eases it in.
    do {
      // The clamp makes the last step exactly 1, which gives the full 90 degrees and ends the
      // loop. After one second progress is 0.5, and 0.5^5 * 90 is only about 2.8 degrees, so
      // nearly all of the fall happens in the second half.
      progress = std::min(progress + engine::Time::deltaTime() * kDeathFallSpeed, 1.0f);
      engine::Quaternion fall = engine::Quaternion::AngleAxis(std::pow(progress, 5.0f) * 90.0f, axis);
      if (MyPlayer* alive = fallen.get()) alive->transform().SetPositionAndRotation(pivot + fall * offset, fall * start);
      co_await engine::NextFrame();
    } while (progress < 1);
  }

  // Looked up again because the UI found before the fall may be gone by now.
  ui = uiManager ? uiManager.get() : UiManager::Instance.get();
  if (DeathScreen* screen = ui ? ui->deathScreen.get() : nullptr) screen->StartDeathScreen();
}
