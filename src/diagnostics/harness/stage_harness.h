#pragma once
// The probe harness of one stage: it rides on the stage controller's object, holds the event
// loggers' handlers (one line per occurrence, information level), and starts the two polling
// loggers and the stage diagnostic dispatcher on the controller, so they all end with the stage.
//
// The creation step (installed on MapGenerationController's hooks): the forest route before the
// map check; after it every other switch in table order, the eight run loggers under the weapon
// damage switch; then, once generation has started, the stage-start probes and, when the switches
// ask for it, the dispatcher. The destruction step removes all twelve handlers.
#include "core/data/damage_container.h"
#include "core/enums/stat.h"
#include "core/enums/tome.h"
#include "engine/core/core.h"
#include "engine/routines/routines.h"

class Enemy;
class MapGenerationController;
class MyPlayer;
class Pickup;
class PlayerHealth;
class PlayerXp;
class ProjectileBase;
class WeaponBase;

class StageProbeHarness : public engine::Component {
 public:
  // ---- the creation and destruction steps -------------------------------------------------------
  // Sets the stage controller's hooks and the members probes reach by name.
  static void Install();
  static void Uninstall();
  // The stationary probe's stage-start row.
  static void InstallStationaryStart();
  static void UninstallStationaryStart();
  static void ReadFirstSwitch(MapGenerationController& controller);
  static void ReadOtherSwitches(MapGenerationController& controller);
  static void StartStageProbes(MapGenerationController& controller);
  static void EndStage(MapGenerationController& controller);
  // The controller's harness, added on first use.
  static StageProbeHarness& Of(MapGenerationController& controller);

  // ---- subscriptions ---------------------------------------------------------------------------
  // Enemy damage, enemy death, pickup, experience, level window opened and closed, tome upgrade,
  // weapon added, in this order.
  void SubscribeRunLoggers();
  void SubscribeGraveyardLoggers();
  void SubscribeForestDamage();
  void SubscribeProjectile();
  // Every one of the twelve; one never added is not found.
  void RemoveAll();

  // ---- handlers ---------------------------------------------------------------------------------
  void LogEnemyDamage(Enemy* enemy, DamageContainer& dc);
  void LogEnemyDeath(Enemy* enemy, DamageContainer& dc);
  void LogPickup(Pickup* pickup);
  void LogXp(PlayerXp* xp, int amount);
  void LogLevelWindowOpened();
  void LogLevelWindowClosed();
  void LogTomeUpgrade(ETome tome, EStat stat);
  void LogWeaponUpgrade(WeaponBase* weapon);
  void LogGraveyardDamage(PlayerHealth* health, const DamageContainer& dc, bool shieldHit);
  void LogGraveyardDeath();
  void LogOriginalForestDamage(PlayerHealth* health, const DamageContainer& dc, bool shieldHit);
  void LogOriginalProjectile(ProjectileBase* projectile);

  // ---- routines (started on the stage controller) ----------------------------------------------
  static engine::Routine LogOriginalForestState(MapGenerationController& controller);
  static engine::Routine LogOriginalPlayerMotion(engine::Handle<MyPlayer> player);
  static engine::Routine LogLevelSelection();

  MapGenerationController* controller = nullptr;

  // The dispatcher's first wait, in seconds of real time.
  static constexpr float dispatcherDelay = 12;
  static constexpr int motionLines = 24;
  static constexpr float selectionPollSeconds = 0.2f;
};
