/*
 * Plays the last boss stage from loading to exit portal and logs what happens on the way. Begin
 * creates a persistent object and reads the launch switches; Status selects and loads the stage,
 * then prints periodic state lines while ExerciseFight runs beside it. ExerciseFight lowers the
 * boss's health in steps, finishes the pylons, kills the boss and uses the portal, unless a switch
 * diverts it to another check. Update keeps the player invincible in that scene. Stage objects
 * needed across waits are held in handles and tested again, because they can vanish in between.
 */
#include "diagnostics/standalone/final_fight_probe.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "diagnostics/standalone/final_fight_variants.h"
#include "diagnostics/standalone/victory_save_probe.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/final_boss_cinematic.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/text/enum.h"
#include "engine/ui/ui.h"
#include "interactables/portals.h"
#include "pickups/money_utility.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/achievement_generator.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "ui/hud/achievement_popup.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/xp_and_gold.h"
#include "world/map_generation_final_boss.h"

namespace {

constexpr const char* kFinalScene = "FinalBossMap";

}  // namespace

namespace final_fight {

float Now() {
  return engine::Time::realtimeSinceStartup();
}

// An absent extra reads as false, so a plain launch runs the full fight. A failing intent or extra
// throws instead of counting as off, which would quietly run a different check from the one asked
// for.
bool ReadSwitch(std::string_view key) {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  if (engine::Status intent = bridge.GetIntent(); !intent) throw std::runtime_error(intent.message());
  engine::Result<bool> value = bridge.GetBooleanExtra(key, false);
  if (!value) throw std::runtime_error(value.message());
  return *value;
}

std::string SceneName() {
  return engine::SceneManager::GetActiveScene().name();
}

MyPlayer* Player() {
  return MyPlayer::Instance.get();
}

// Health below 1 counts as dead: hp 1 gives true, hp 0 gives false. A missing player, inventory or
// health object also gives false, so a false in the log during a scene change need not mean a
// death.
bool PlayerAlive() {
  MyPlayer* player = Player();
  return player && player->inventory && player->inventory->playerHealth &&
         player->inventory->playerHealth->hp >= 1;
}

bool DeathScreenShown() {
  UiManager* ui = UiManager::Instance.get();
  DeathScreen* screen = ui ? ui->deathScreen.get() : nullptr;
  return screen && screen->gameObject().activeInHierarchy();
}

std::string EnemyName(const Enemy* enemy) {
  return enemy && enemy->enemyData ? engine::ToText(enemy->enemyData->enemyName) : std::string("none");
}

// Null while the player or its movement component is absent, so callers must test the result
// before placing the body.
engine::Rigidbody* PlayerBody() {
  MyPlayer* player = Player();
  PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
  return movement ? movement->rb.get() : nullptr;
}

// Puts the body at `position` at once: no velocity, the physics told before the next query.
void PlaceBody(engine::Rigidbody& body, engine::Vector3 position) {
  body.SetPosition(position);
  body.SetVelocity({0, 0, 0});
  engine::Physics::SyncTransforms();
}

// Converts a ground point to the body's own position, which is not at the feet. The conversion
// depends on whether the player is crouching, so the current posture is passed along. Without a
// movement component the body stays where it is.
void PlaceFeet(engine::Rigidbody& body, engine::Vector3 point) {
  MyPlayer* player = Player();
  PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
  if (!movement) return;
  PlaceBody(body, movement->FeetPositionToRb(point, !movement->crouching));
}

// Falls back to all layers when there is no game manager, so a ray can still find ground.
int GroundMask() {
  GameManager* game = GameManager::Instance.get();
  return game ? game->whatIsGroundAndObjects : engine::kAllLayers;
}

// The ray starts kRayUp above the centre, so it reaches kRayLength minus kRayUp below it. Triggers
// are ignored; otherwise the ray could stop at the pylon's own trigger volume instead of the floor
// under it. `hit` is meaningful only when the result is true.
bool GroundBelow(engine::Vector3 centre, engine::RaycastHit& hit) {
  return engine::Physics::world().Raycast(centre + engine::Vector3{0, kRayUp, 0}, {0, -1, 0}, &hit,
                                          kRayLength, GroundMask(), engine::QueryTriggerInteraction::Ignore);
}

}  // namespace final_fight

using namespace final_fight;

void AndroidFinalFightProbe::Begin(bool physicalPylons) {
  engine::GameObject* go = engine::GameObject::Create(objectName);
  // The object has to outlive the scene load that Status requests, or its routines would go with
  // the old scene.
  engine::DontDestroyOnLoad(go);
  auto* probe = go->AddComponent<AndroidFinalFightProbe>();
  probe->physicalPylons = physicalPylons;
  probe->weaponFight = ReadSwitch("quillrun_final_weapon_fight_probe");
  probe->weaponTransfer = ReadSwitch("quillrun_final_transfer_probe");
  probe->bossRim = ReadSwitch("quillrun_final_rim_probe");
  probe->keepStageForComparison = ReadSwitch("quillrun_final_keep_stage_probe");
  probe->instantBossForComparison = ReadSwitch("quillrun_final_instant_boss_probe");
}

// Applied again on each update rather than once, so a player object that appears with the final
// scene is covered, and a later reset of either field is overwritten. Outside that scene the
// player is left alone.
void AndroidFinalFightProbe::Update() {
  if (SceneName() != kFinalScene) return;
  MyPlayer* player = Player();
  if (!player) return;
  player->isInvincible = true;
  player->damageCooldownOverAtTime = std::numeric_limits<float>::max();
}

// Called with "before" and "after" around the kill, so that the two lines can be compared to see
// which achievements and counts the victory changed. It only reads state, and logs a short notice
// if the save or player is missing.
void AndroidFinalFightProbe::LogBossAchievements(std::string_view stage) {
  SaveManager* saves = SaveManager::Instance;
  MyPlayer* player = Player();
  if (!saves || !saves->progression || !player) {
    engine::Log::Info("Boss achievement probe: missing player or save");
    return;
  }
  const auto& done = saves->progression->achievements;
  const ECharacter character = player->character;
  const std::string& speed = AchievementGenerator::GetSkinAchievementName(character, ESkinType::Speedrun);
  const std::string& final = AchievementGenerator::GetSkinAchievementName(character, ESkinType::FinalBoss);
  engine::Log::Info(
      "Boss achievement probe: {0} character={1}, time={2:F2}, finalStage={3}, cursed={4}, holy={5}, "
      "speed={6}:{7}, "
      "final={8}:{9}, finalBossKills={10}, energyCore={11}",
      stage, character, MyTime::runTimer, MapController::isFinalBossStage, done.Contains("a_cursedTome"),
      done.Contains("a_holyBook"), speed, done.Contains(speed), final, done.Contains(final),
      MyStats::GetStat("finalBossKills"), done.Contains("a_energyCore"));
}

engine::Routine AndroidFinalFightProbe::Status() {
  MyPlayer* player = Player();
  // Kept for its address: the status lines compare it with the new player's inventory to show
  // whether the same object came through the scene change.
  inventory_ = player ? player->inventory.get() : nullptr;
  if (weaponTransfer && player && player->inventory && player->inventory->weaponInventory) {
    const std::shared_ptr<WeaponData> sword = SwordData();
    WeaponInventory& weapons = *player->inventory->weaponInventory;
    // The sword must be in the inventory before the stage loads, since the transfer check is about
    // what is carried across. A weapon already owned is not added twice.
    if (sword && !weapons.GetWeapon(EWeapon::HeroSword)) weapons.AddWeapon(sword.get(), nullptr);
  }

  // The final stage: the run's own index when kept; the tier's final stage under a challenge; else
  // the map's last. A challenge tier past the map's stages (tier 2 of a two-stage map) takes the
  // last stage rather than one that does not exist.
  const MapData* map = MapController::currentMap.get();
  const int stageCount = map && map->stages ? static_cast<int>(map->stages->size()) : 0;
  int index = MapController::index;
  if (!keepStageForComparison) {
    if (MapController::runConfig && MapController::runConfig->challenge)
      index = std::min(MapController::runConfig->mapTierIndex, stageCount - 1);
    else
      index = stageCount - 1;
  }
  // With two stages, a run without a challenge gets index 1, and a challenge of tier 0 gets index
  // 0. A map without stages yields -1 or an index past the end, fails this test and leaves the
  // controller's selection untouched. The index, current stage and run configuration are set
  // together so that they agree when the stage loads.
  if (map && index >= 0 && index < stageCount) {
    MapController::index = index;
    MapController::currentStage = (*map->stages)[static_cast<std::size_t>(index)];
    if (MapController::runConfig) MapController::runConfig->stageData = MapController::currentStage;
  }
  engine::Log::Info("Final fight probe: transitioning map={0}, stage={1}, index={2}, inventory={3}",
                    map ? map->GetInternalName() : std::string("none"),
                    MapController::currentStage ? MapController::currentStage->name : std::string("none"),
                    MapController::index, inventory_ != nullptr);
  MapController::LoadFinalStage();
  // Started without waiting for the load; the routine polls until the fight exists.
  StartRoutine(ExerciseFight());

  // The line count also sets how long the probe lives: the object is destroyed after this many
  // intervals of statusInterval seconds. A fight with weapons has its own count.
  const int lines = weaponFight ? weaponFightStatusLines : statusLines;
  for (int line = 0; line < lines; ++line) {
    co_await engine::RealSeconds(statusInterval);
    MyPlayer* now = Player();
    // Looked up afresh for each line because the scene, and with it the controller and boss, may
    // have changed during the wait. Missing ones are logged as -1 for health and phase.
    FinalFightController* fight = engine::FindObjectOfType<FinalFightController>();
    Enemy* boss = fight ? fight->boss.get() : nullptr;
    engine::Log::Info(
        "Final fight probe: scene={0}, generator={1}, player={2}, sameInventory={3}, started={4}, fight={5}, "
        "boss={6}, bossHp={7}, phase={8}, gameTime={9}, paused={10}",
        SceneName(), engine::FindObjectOfType<MapGenerationFinalBoss>() != nullptr, now != nullptr,
        now && now->inventory.get() == inventory_, now && now->hasStarted, fight != nullptr, boss != nullptr,
        boss ? boss->hp : -1.0f, fight ? fight->currentPhase() : -1, MyTime::time, MyTime::paused);
  }
  engine::Destroy(gameObject());
}

engine::Routine AndroidFinalFightProbe::ExerciseFight() {
  const float deadline = Now() + damageableDeadline;
  engine::Handle<FinalFightController> fight;
  engine::Handle<Enemy> boss;
  // Leaves early once the boss can take damage, otherwise at the deadline. Since both endings
  // arrive at the same place, the test after the loop repeats the conditions to tell them apart.
  while (Now() < deadline) {
    fight = engine::FindObjectOfType<FinalFightController>();
    boss = fight.get() ? fight->boss.get() : nullptr;
    if (boss.get() && boss->CanTakeDamage()) break;
    co_await engine::RealSeconds(0.5f);
  }
  if (!fight.get() || !boss.get() || !boss->CanTakeDamage()) {
    engine::Log::Info("Final fight probe: boss did not become damageable");
    co_return;
  }

  // The first switch that is set wins: with both the rim and weapon switches on, only the rim
  // check runs. Each of these branches ends the routine, so the scripted thresholds and portal
  // steps below are skipped.
  if (bossRim) {
    co_await CheckBossRim(boss);
    co_return;
  }
  if (weaponTransfer) {
    co_await ExerciseTransfers(fight);
    co_return;
  }
  if (weaponFight) {
    co_await ExerciseWeaponFight(fight, boss);
    co_return;
  }

  // The shared pointer keeps this configuration alive through the long waits, so the challenge can
  // still be read after the kill even if the controller has moved to another one.
  const std::shared_ptr<RunConfig> config = MapController::runConfig;
  const bool challenge = config && config->challenge;
  if (challenge) {
    KillsAndGoldCounter* counter = engine::FindObjectOfType<KillsAndGoldCounter>();
    const engine::Label* price = counter ? counter->t_chestPrice.get() : nullptr;
    engine::Log::Info(
        "Challenge final-stage probe: chestPrice={0}, enemyScaling={1}, silver={2}, cost={3}, hud={4}",
        PlayerStats::GetStat(EStat::ChestPriceMultiplier),
        PlayerStats::GetStat(EStat::EnemyScalingMultiplier),
        PlayerStats::GetStat(EStat::SilverIncreaseMultiplier), MoneyUtility::GetChestPrice(),
        price ? price->text() : std::string());
  }
  engine::Log::Info("Final fight probe: exercising boss={0}, hp={1}, max={2}", EnemyName(boss.get()),
                    boss->hp, boss->maxHp);
  if (ReadSwitch("quillrun_energy_core_probe")) {
    // Written ahead of the "before" line, so the seeded count is in place for both snapshots.
    MyStats::SetValueForce("finalBossKills", 1);
    engine::Log::Info("Boss achievement probe: seeded one previous final boss kill");
  }
  LogBossAchievements("before");

  // With the instant switch the boss goes straight to the lethal hit, without passing through the
  // thresholds or their pylons.
  if (!instantBossForComparison) {
    for (float t : thresholds) {
      if (!fight.get() || !boss.get()) break;
      DamageContainer dc(0, "final_fight_probe");
      dc.enemy = boss.get();
      // Deals just enough damage to bring the boss to the fraction t of its full health. With
      // maxHp 1000, hp 900 and t 0.5 that is 400. If hp is already 450, the difference of -50 is
      // clamped to 0, so the hit cannot carry negative damage.
      dc.damage = std::max(0.0f, boss->hp - t * boss->maxHp);
      boss->DamageExternal(dc);
      // A separate list, so that pylons can leave activePylons while they are being completed
      // without disturbing the loop over them.
      std::vector<BossPylon*> snapshot;
      for (const auto& pylon : fight->activePylons)
        if (pylon.get()) snapshot.push_back(pylon.get());
      engine::Log::Info("Final fight probe: threshold={0}, phase={1}, activePylons={2}, bossDamageable={3}",
                        t, fight->currentPhase(), snapshot.size(), boss.get() && boss->CanTakeDamage());
      // Only phase 1 is charged by standing in the triggers; the pylons of other phases are
      // completed directly, which keeps the run short.
      if (physicalPylons && fight->currentPhase() == 1) {
        co_await PhysicalPass(snapshot);
      } else {
        for (BossPylon* pylon : snapshot) pylon->Complete();
      }
      // The awaited pass may outlast the fight, so the handle is tested before the controller is
      // read again.
      if (!fight.get()) break;
      engine::Log::Info("Final fight probe: completedPylons phase={0}, remaining={1}, bossDamageable={2}",
                        fight->currentPhase(), fight->activePylons.size(),
                        boss.get() && boss->CanTakeDamage());
      co_await engine::RealSeconds(1);
    }
  }

  if (Enemy* target = boss.get()) {
    target->Kill("final_fight_probe");
    engine::Log::Info("Final fight probe: forced lethal hp={0}, dead={1}", target->hp, target->IsDead());
  }
  // Runs beside the 20 second wait below, because the card is shown only briefly: it is sampled
  // about 2 and 7 seconds after the kill.
  if (challenge) StartRoutine(CheckChallengeNotification());
  co_await engine::RealSeconds(20);
  LogBossAchievements("after");
  if (challenge) {
    const ChallengeData& data = *config->challenge;
    engine::Log::Info("Challenge completion probe: challenge={0}, unlocked={1}, completedCount={2}",
                      data.internalName, MyAchievements::IsUnlocked(&data),
                      MyStats::GetStat("challengesCompleted"));
  }
  // A vanished controller counts as a cleared boss in this line, and the portal is reported only
  // if its parents are active too.
  FianlBossCinematic* cinematic = engine::FindObjectOfType<FianlBossCinematic>();
  engine::Log::Info("Final fight probe: afterDefeat bossCleared={0}, portal={1}, playerAlive={2}",
                    !fight.get() || !fight->boss.get(),
                    cinematic && cinematic->finalPortal.get() && cinematic->finalPortal->activeInHierarchy(),
                    PlayerAlive());

  InteractablePortalFinal* exit = engine::FindObjectOfType<InteractablePortalFinal>();
  if (!exit) {
    engine::Log::Info("Final fight probe: active exit interaction not found");
    co_return;
  }
  engine::Log::Info("Final fight probe: portalInteraction={0}", exit->Interact());
  // Leaves time for the portal's effects before the scene, the death screen and the saved victory
  // are logged.
  co_await engine::RealSeconds(12);
  engine::Log::Info("Final fight probe: afterPortal scene={0}, paused={1}, playerAlive={2}, deathScreen={3}",
                    SceneName(), MyTime::paused, PlayerAlive(), DeathScreenShown());
  AndroidVictorySaveProbe::Log("afterPortal");
}

// Charges each pylon by moving the player's body into its trigger, so the physics callbacks do the
// work. The raw pointers become handles before the first wait, which lets a pylon destroyed later
// show up as null. The first pylon is also left once in mid-charge to record how its progress
// reacts.
engine::Routine AndroidFinalFightProbe::PhysicalPass(std::vector<BossPylon*> snapshot) {
  engine::Handle<engine::Rigidbody> body = PlayerBody();
  if (!body.get()) co_return;
  const engine::RigidbodyConstraints saved = body->constraints();
  // Holds the body still between placements; otherwise it would fall from the raised position or
  // be pushed out of the trigger.
  body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  std::vector<engine::Handle<BossPylon>> pylons(snapshot.begin(), snapshot.end());
  co_await engine::RealSeconds(3);
  bool interruptionTested = false;
  for (const auto& handle : pylons) {
    BossPylon* pylon = handle.get();
    engine::Collider* trigger = pylon ? pylon->GetComponent<engine::Collider>() : nullptr;
    if (!trigger) {
      engine::Log::Info("Final pylon physics probe: no collider");
      break;
    }
    const engine::Bounds bounds = trigger->bounds();
    engine::RaycastHit ground;
    if (!GroundBelow(bounds.center, ground)) {
      engine::Log::Info("Final pylon physics probe: no ground below trigger={0}", bounds.center);
      break;
    }
    if (!body.get()) co_return;
    // The body waits above the trigger's centre before it is set on the ground, so that arriving
    // there is a fresh entry.
    PlaceBody(*body, bounds.center + engine::Vector3{0, kRayUp, 0});
    co_await engine::RealSeconds(0.5f);
    if (!body.get() || !handle.get()) co_return;
    PlaceFeet(*body, ground.point);
    co_await engine::RealSeconds(1);
    if (!body.get() || !handle.get()) co_return;
    engine::Log::Info(
        "Final pylon physics probe: entered charging={0}, progress={1}, player={2}, ground={3}, "
        "triggerCenter={4}, "
        "triggerSize={5}",
        handle->charging, handle->chargeProgress, body->position(), ground.point, bounds.center,
        bounds.size());
    if (!interruptionTested) {
      interruptionTested = true;
      // Progress is noted just before leaving, and read again after 0.8 seconds outside, so the
      // log shows both values side by side.
      const float beforeExit = handle->chargeProgress;
      PlaceBody(*body, bounds.center + engine::Vector3{0, kRayUp, 0});
      co_await engine::RealSeconds(0.8f);
      if (!body.get() || !handle.get()) co_return;
      engine::Log::Info(
          "Final pylon interruption probe: before={0:F3}, after={1:F3}, charging={2}, completed={3}",
          beforeExit, handle->chargeProgress, handle->charging, handle->completed);
      PlaceFeet(*body, ground.point);
      co_await engine::RealSeconds(0.5f);
      if (!body.get() || !handle.get()) co_return;
      engine::Log::Info("Final pylon interruption probe: reentered charging={0}, progress={1:F3}",
                        handle->charging, handle->chargeProgress);
    }
    // Each pylon gets at most 12 seconds of real time, polled every half second. One that runs out
    // of time is logged with completed=false and the loop goes on to the next.
    const float until = Now() + 12;
    while (handle.get() && !handle->completed && Now() < until) co_await engine::RealSeconds(0.5f);
    if (!handle.get()) co_return;
    engine::Log::Info("Final pylon physics probe: completed={0}, charging={1}, progress={2}",
                      handle->completed, handle->charging, handle->chargeProgress);
  }
  // A break for a missing collider or ground also arrives here, so the earlier constraints are put
  // back in those cases.
  if (body.get()) body->SetConstraints(saved);
}

engine::Routine AndroidFinalFightProbe::CheckChallengeNotification() {
  co_await engine::RealSeconds(2);
  engine::Handle<ChallengeCompletedUi> card = engine::FindObjectOfType<ChallengeCompletedUi>();
  // Evaluated at each call, not once: the handles are followed anew, so the same check serves
  // before and after the animation and gives false if the card has gone. It reads the content's
  // own active flag, not that of its parents.
  auto active = [&] { return card.get() && card->content.get() && card->content->activeSelf(); };
  auto particles = [&] { return card.get() && card->particles.get() && card->particles->activeSelf(); };
  const engine::Label* header = card.get() ? card->t_header.get() : nullptr;
  engine::Log::Info("Challenge notification probe: active={0}, header={1}, particles={2}", active(),
                    header ? header->text() : std::string("<missing>"), particles());
  co_await engine::RealSeconds(5);
  engine::Log::Info("Challenge notification probe: afterAnimation active={0}, particles={1}", active(),
                    particles());
}
