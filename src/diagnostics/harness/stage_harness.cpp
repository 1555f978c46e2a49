#include "diagnostics/harness/stage_harness.h"

#include <string>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_sources.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/gameplay_input_probe.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/harness/switch_table.h"
#include "enemies/enemy.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"
#include "world/map_generation_controller.h"

using engine::Vector3;

namespace {

// The forest route lives only for the creation step: read before the map check, used at its end.
bool g_forestRoute = false;

// Null for a missing player as well as for one without a body. Callers then log a zero velocity,
// so zero in a line does not prove that a body was at rest.
engine::Rigidbody* BodyOf(const MyPlayer* player) {
  return player ? player->gameObject().GetComponent<engine::Rigidbody>() : nullptr;
}

// "none" stands for a null enemy and also for an enemy that has no data attached.
std::string EnemyName(const Enemy* enemy) {
  return enemy && enemy->enemyData ? engine::ToText(enemy->enemyData->enemyName) : std::string("none");
}

// Each link from the UI manager to the screen may be absent, and the cast gives null when the
// window held there is not a LevelupScreen, so callers must check the result.
LevelupScreen* StageLevelupScreen() {
  UiManager* ui = UiManager::Instance.get();
  EncounterWindows* windows = ui ? ui->encounterWindows.get() : nullptr;
  return windows ? dynamic_cast<LevelupScreen*>(windows->levelupScreen.get()) : nullptr;
}

}  // namespace

// ---- the creation and destruction steps ---------------------------------------------------------

void StageProbeHarness::Install() {
  // Each hook is a single static slot: Install overwrites what it held, and Uninstall sets it to
  // null instead of putting an earlier value back.
  MapGenerationController::readFirstLaunchSwitch = &StageProbeHarness::ReadFirstSwitch;
  MapGenerationController::readOtherLaunchSwitches = &StageProbeHarness::ReadOtherSwitches;
  MapGenerationController::startProbes = &StageProbeHarness::StartStageProbes;
  MapGenerationController::endProbes = &StageProbeHarness::EndStage;
  RegisterProbeMembers();
  AndroidGameplayInputProbe::Install();
  InstallStationaryStart();
}

// Call this between stages. It also clears endProbes, so a stage still running would no longer
// reach EndStage through that hook and its handlers would stay subscribed. The members registered
// by name are left registered.
void StageProbeHarness::Uninstall() {
  MapGenerationController::readFirstLaunchSwitch = nullptr;
  MapGenerationController::readOtherLaunchSwitches = nullptr;
  MapGenerationController::startProbes = nullptr;
  MapGenerationController::endProbes = nullptr;
  AndroidGameplayInputProbe::Uninstall();
  UninstallStationaryStart();
}

StageProbeHarness& StageProbeHarness::Of(MapGenerationController& controller) {
  StageProbeHarness* harness = controller.gameObject().GetComponent<StageProbeHarness>();
  if (!harness) harness = controller.gameObject().AddComponent<StageProbeHarness>();
  // Set on every call, not just on creation, because LogLevelWindowOpened needs it to start its
  // routine.
  harness->controller = &controller;
  return *harness;
}

void StageProbeHarness::ReadFirstSwitch(MapGenerationController&) {
  g_forestRoute = HarnessSwitches::ReadForestRoute(engine::LaunchExtras::Instance());
}

void StageProbeHarness::ReadOtherSwitches(MapGenerationController& controller) {
  HarnessSwitches::Read(controller, engine::LaunchExtras::Instance());
  // Tested after Read, so that a value the launch extras give the flag counts. Without the flag no
  // harness component is added here.
  if (controller.androidWeaponDamageProbe) Of(controller).SubscribeRunLoggers();
}

void StageProbeHarness::StartStageProbes(MapGenerationController& controller) {
  // The callback picks out one start by its exact routine name, so renaming that routine without
  // changing this string would silently drop the graveyard lines.
  ProbeStarts::Start(controller, ProbeStartPoint::StageStart, nullptr, [&](const ProbeStart& start) {
    if (start.routine == "ProbeGraveyardStartup") Of(controller).SubscribeGraveyardLoggers();
  });
  // Taken and cleared in one go: the value serves a single stage start, and a later start without
  // a fresh ReadFirstSwitch sees false.
  const bool forestRoute = g_forestRoute;
  g_forestRoute = false;
  if (HarnessSwitches::WantsDispatcher(controller, forestRoute))
    controller.StartRoutine(LogOriginalForestState(controller));
}

void StageProbeHarness::EndStage(MapGenerationController& controller) {
  // Uses GetComponent and not Of, which would add a harness to a stage that never had one just to
  // remove nothing from it.
  if (auto* harness = controller.gameObject().GetComponent<StageProbeHarness>()) harness->RemoveAll();
}

// ---- subscriptions ------------------------------------------------------------------------------

void StageProbeHarness::SubscribeRunLoggers() {
  // The events are static and outlive the stage, so every Add here and in the other Subscribe
  // methods needs a Remove in RemoveAll with the same object and method.
  Enemy::A_Damage.Add(this, &StageProbeHarness::LogEnemyDamage);
  Enemy::A_EnemyDied.Add(this, &StageProbeHarness::LogEnemyDeath);
  Pickup::A_PickupTriggered.Add(this, &StageProbeHarness::LogPickup);
  PlayerXp::A_XpAdded.Add(this, &StageProbeHarness::LogXp);
  LevelupScreen::A_LevelupEnabled.Add(this, &StageProbeHarness::LogLevelWindowOpened);
  LevelupScreen::A_LevelUpClose.Add(this, &StageProbeHarness::LogLevelWindowClosed);
  TomeStatSource::A_TomeUpgrade.Add(this, &StageProbeHarness::LogTomeUpgrade);
  WeaponInventory::A_WeaponAdded.Add(this, &StageProbeHarness::LogWeaponUpgrade);
}

void StageProbeHarness::SubscribeGraveyardLoggers() {
  PlayerHealth::A_TakeDamage.Add(this, &StageProbeHarness::LogGraveyardDamage);
  PlayerHealth::A_Died.Add(this, &StageProbeHarness::LogGraveyardDeath);
}

void StageProbeHarness::SubscribeForestDamage() {
  // Independent of the graveyard handler on the same event: with both subscribed, one hit writes
  // two lines with different prefixes.
  PlayerHealth::A_TakeDamage.Add(this, &StageProbeHarness::LogOriginalForestDamage);
}

void StageProbeHarness::SubscribeProjectile() {
  WeaponAttack::A_SpawnedProjectileSuccessfully.Add(this, &StageProbeHarness::LogOriginalProjectile);
}

// No record is kept of which groups were subscribed, so all are removed unconditionally.
// PlayerHealth::A_TakeDamage appears twice because two different handlers can be on it.
void StageProbeHarness::RemoveAll() {
  Enemy::A_Damage.Remove(this, &StageProbeHarness::LogEnemyDamage);
  Enemy::A_EnemyDied.Remove(this, &StageProbeHarness::LogEnemyDeath);
  Pickup::A_PickupTriggered.Remove(this, &StageProbeHarness::LogPickup);
  PlayerXp::A_XpAdded.Remove(this, &StageProbeHarness::LogXp);
  LevelupScreen::A_LevelupEnabled.Remove(this, &StageProbeHarness::LogLevelWindowOpened);
  LevelupScreen::A_LevelUpClose.Remove(this, &StageProbeHarness::LogLevelWindowClosed);
  TomeStatSource::A_TomeUpgrade.Remove(this, &StageProbeHarness::LogTomeUpgrade);
  WeaponInventory::A_WeaponAdded.Remove(this, &StageProbeHarness::LogWeaponUpgrade);
  PlayerHealth::A_TakeDamage.Remove(this, &StageProbeHarness::LogGraveyardDamage);
  PlayerHealth::A_Died.Remove(this, &StageProbeHarness::LogGraveyardDeath);
  PlayerHealth::A_TakeDamage.Remove(this, &StageProbeHarness::LogOriginalForestDamage);
  WeaponAttack::A_SpawnedProjectileSuccessfully.Remove(this, &StageProbeHarness::LogOriginalProjectile);
}

// ---- handlers -----------------------------------------------------------------------------------

void StageProbeHarness::LogEnemyDamage(Enemy* enemy, DamageContainer& dc) {
  engine::Log::Info("Original enemy damage: enemy={0}, hp={1}, damage={2}, source={3}", EnemyName(enemy),
                    enemy ? enemy->hp : 0.0f, dc.damage, dc.damageSource);
}

void StageProbeHarness::LogEnemyDeath(Enemy* enemy, DamageContainer& dc) {
  engine::Log::Info("Original enemy death: enemy={0}, source={1}", EnemyName(enemy), dc.damageSource);
}

void StageProbeHarness::LogPickup(Pickup* pickup) {
  if (!pickup) return;
  engine::Log::Info("Original pickup collected: type={0}, value={1}", pickup->ePickup, pickup->value);
}

void StageProbeHarness::LogXp(PlayerXp* xp, int amount) {
  engine::Log::Info("Original xp added: gained={0}, total={1}, level={2}", amount, xp ? xp->xp : 0,
                    xp ? xp->level : 0);
}

void StageProbeHarness::LogLevelWindowOpened() {
  // The event carries no arguments, so the screen is looked up through the UI manager; without a
  // screen or picker the line reports 0 choices.
  LevelupScreen* screen = StageLevelupScreen();
  UpgradePicker* picker = screen ? screen->upgradePicker.get() : nullptr;
  engine::Log::Info("Original level window opened: paused={0}, choices={1}", MyTime::paused,
                    picker ? picker->numUpgrades : 0);
  // One polling routine is started per opening, and it ends itself once the window closes.
  if (controller) controller->StartRoutine(LogLevelSelection());
}

void StageProbeHarness::LogLevelWindowClosed() {
  engine::Log::Info("Original level window closed: paused={0}", MyTime::paused);
}

void StageProbeHarness::LogTomeUpgrade(ETome tome, EStat stat) {
  engine::Log::Info("Original tome upgraded: tome={0}, stat={1}", tome, stat);
}

void StageProbeHarness::LogWeaponUpgrade(WeaponBase* weapon) {
  if (!weapon) return;
  engine::Log::Info("Original weapon upgraded: weapon={0}, level={1}",
                    weapon->weaponData ? weapon->weaponData->eWeapon : EWeapon::None, weapon->level);
}

void StageProbeHarness::LogGraveyardDamage(PlayerHealth* health, const DamageContainer& dc, bool shieldHit) {
  // "shield" in this line is the flag for a shield hit, not an amount; the forest line prints
  // both.
  engine::Log::Info("Graveyard probe: damage source={0}, amount={1}, hp={2}, shield={3}", dc.damageSource,
                    dc.damage, health ? health->hp : 0, shieldHit);
}

void StageProbeHarness::LogGraveyardDeath() {
  // The event passes nothing, so the player comes from the game manager. Without one the line
  // shows a zero position and a timer that has not started.
  GameManager* manager = GameManager::Instance.get();
  MyPlayer* player = manager ? manager->GetPlayer() : nullptr;
  engine::Log::Info("Graveyard probe: death pos={0}, timer={1}, timerStarted={2}",
                    player ? player->transform().position() : Vector3::zero, MyTime::cryptTimer,
                    manager ? manager->isDungeonTimerStarted : false);
}

void StageProbeHarness::LogOriginalForestDamage(PlayerHealth* health, const DamageContainer& dc,
                                                bool shieldHit) {
  // Hp and shield come from the event's health object, but position and velocity from the stage's
  // current player.
  MyPlayer* player = StagePlayer();
  engine::Rigidbody* body = BodyOf(player);
  engine::Log::Info(
      "Original Forest damage: hp={0}, shield={1}, damage={2}, shieldHit={3}, player={4}, velocity={5}, "
      "hitDirection={6}",
      health ? health->hp : 0, health ? health->shield : 0.0f, dc.damage, shieldHit,
      player ? player->transform().position() : Vector3::zero, body ? body->velocity() : Vector3::zero,
      dc.direction);
}

void StageProbeHarness::LogOriginalProjectile(ProjectileBase* projectile) {
  if (!projectile) return;
  const WeaponBase* weapon = projectile->weaponBase;
  engine::Log::Info("Original weapon projectile: weapon={0}, position={1}, direction={2}",
                    weapon && weapon->weaponData ? weapon->weaponData->eWeapon : EWeapon::None,
                    projectile->transform().position(), projectile->direction);
}

// ---- polling loggers ----------------------------------------------------------------------------

engine::Routine StageProbeHarness::LogLevelSelection() {
  // Handles are kept across the waits and resolved again on each pass, since the screen or the
  // selected object may go away in between.
  engine::Handle<LevelupScreen> screen = StageLevelupScreen();
  engine::Handle<engine::GameObject> last;
  bool first = true;
  while (true) {
    LevelupScreen* s = screen.get();
    // Any one of these ends the routine. The check also precedes the first wait, so a window not
    // yet active, or isLevelingUp not yet set, ends it without a line.
    if (!s || !s->window || !s->window->activeInHierarchy() || !LevelupScreen::isLevelingUp) co_return;
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    // Only changes are logged, and an empty first pass stays silent. With polls finding nothing,
    // A, A, nothing, the second logs A, the third is silent and the fourth logs index -1 and
    // "none".
    if (first ? selected != nullptr : selected != last.get()) {
      last = selected;
      // Stays -1 when nothing is selected or the selected object is not one of the picker's
      // buttons.
      int index = -1;
      if (UpgradePicker* picker = s->upgradePicker.get())
        for (std::size_t i = 0; i < picker->buttons.size(); ++i)
          if (selected && picker->buttons[i] && &picker->buttons[i]->gameObject() == selected)
            index = static_cast<int>(i);
      engine::Log::Info("Original level selection: index={0}, object={1}", index,
                        selected ? std::string(selected->name()) : std::string("none"));
    }
    first = false;
    // Real time keeps the polling going while the game is paused. A selection that changes and
    // returns within one interval is missed.
    co_await engine::RealSeconds(selectionPollSeconds);
  }
}

engine::Routine StageProbeHarness::LogOriginalPlayerMotion(engine::Handle<MyPlayer> player) {
  for (int pass = 0; pass < motionLines; ++pass) {
    // Waiting before every pass but the first gives 24 lines over about 23 seconds, with no idle
    // wait after the last.
    if (pass > 0) co_await engine::RealSeconds(1);
    // A player that has gone does not end the loop: the remaining lines carry hp 0, a zero
    // position and "none" as ground.
    MyPlayer* p = player.get();
    GameManager* manager = GameManager::Instance.get();
    const Vector3 position = p ? p->transform().position() : Vector3::zero;
    engine::RaycastHit hit;
    const bool grounded = p && p->Movement() && p->Movement()->grounded;
    // The ray starts one unit above the position, so the logged distance includes that unit: a
    // position 2.5 above the ground gives 3.5, and ground more than 499 below is not found.
    // Without a game manager the layer mask is 0, which selects no layer.
    const bool found = p && engine::Physics::Raycast(position + Vector3::up, Vector3::down, hit, 500,
                                                     manager ? manager->whatIsGround : 0,
                                                     engine::QueryTriggerInteraction::Ignore);
    engine::Collider* ground = found ? hit.collider() : nullptr;
    engine::Rigidbody* body = BodyOf(p);
    UiManager* ui = UiManager::Instance.get();
    DeathScreen* death = ui ? ui->deathScreen.get() : nullptr;
    engine::Log::Info(
        "Original player motion: time={0}, hp={1}, position={2}, velocity={3}, grounded={4}, ground={5}, "
        "groundDistance={6}, gameOver={7}, paused={8}, cutscene={9}, deathWindow={10}",
        MyTime::time, p && p->inventory && p->inventory->playerHealth ? p->inventory->playerHealth->hp : 0,
        position, body ? body->velocity() : Vector3::zero, grounded,
        ground ? std::string(ground->gameObject().name()) : std::string("none"), found ? hit.distance : -1.0f,
        manager ? manager->isGameOver : false, MyTime::paused, manager ? manager->cutscene : false,
        death ? death->IsShown() : false);
  }
}
