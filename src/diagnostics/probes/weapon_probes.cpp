/*
 * Fires weapons at enemies spawned for the purpose and logs what was launched, what hit and how
 * the object pools stand afterwards. Most probes follow one path: silence the player's own
 * weapons, place a target and hold it still, listen to the projectile and damage events, let the
 * weapon fire for some real seconds, log, then unsubscribe and restore. The events are static and
 * report the whole stage, so the handlers filter by projectile class, damage source or target, and
 * write into counters they own jointly with the coroutine. The attack timeout probe differs: it
 * takes one attack from its pool by hand and times its return.
 */
#include "diagnostics/probes/weapon_probes.h"

#include <memory>
#include <string>

#include "combat/projectile_arrows.h"
#include "combat/projectile_base.h"
#include "combat/projectile_dexecutioner.h"
#include "combat/projectile_explosives.h"
#include "combat/projectile_instant.h"
#include "combat/projectile_melee.h"
#include "combat/projectile_placed.h"
#include "combat/projectile_rigid.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats_new.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "ui/hud/crosshair_ui.h"
#include "world/map_generation_controller.h"

using engine::Vector3;

namespace weaponprobes {

namespace {

// ---- the kinds' projectile classes and target spots ------------------------------------------

template <class T>
bool Is(const ProjectileBase* projectile) {
  // Null gives false, and a class derived from T counts as T.
  return dynamic_cast<const T*>(projectile) != nullptr;
}

// The class test is a plain function pointer, which lets the table below hold one instance of the
// template for each kind.
struct KindRow {
  EWeapon kind;
  bool (*isProjectile)(const ProjectileBase*);
};

// clang-format off
const KindRow kProjectiles[] = {
    {EWeapon::Axe, &Is<ProjectileAxe>},
    {EWeapon::Bow, &Is<ProjectileArrow>},
    {EWeapon::LightningStaff, &Is<ProjectileLightningBolt>},
    {EWeapon::Flamewalker, &Is<ProjectileFirefield>},
    {EWeapon::Tornado, &Is<ProjectileWhirlwind>},
    {EWeapon::Dexecutioner, &Is<ProjectileDexecutioner>},
    {EWeapon::Mine, &Is<ProjectileMines>},
    {EWeapon::PoisonFlask, &Is<ProjectilePoisonFlask>},
    {EWeapon::Katana, &Is<ProjectileKatana>},
    {EWeapon::BloodMagic, &Is<ProjectileBloodMagic>},
    {EWeapon::BluetoothDagger, &Is<ProjectileBluetooth>},
    {EWeapon::Dice, &Is<ProjectileDice>},
    {EWeapon::HeroSword, &Is<ProjectileHeroSword>},
    {EWeapon::CorruptSword, &Is<ProjectileCringeSword>},
    {EWeapon::Scythe, &Is<ProjectileScythe>},
};

// Kinds not listed stand their target 3 in front, with no second target.
const std::pair<EWeapon, WeaponProbeSpots> kSpots[] = {
    {EWeapon::Mine, {1.5f, 0, false}},
    {EWeapon::Flamewalker, {-2, 0, false}},  // the fire trails behind the player
    {EWeapon::BluetoothDagger, {3, 4, false}},
    {EWeapon::LightningStaff, {3, 4, true}},
};
// clang-format on

constexpr float kWeaponWait = 6;        // real seconds the given weapon fires
constexpr float kReducedShare = 0.75f;  // of the base damage
constexpr float kSniperDistance = 15;   // along the aim ray
// Real seconds the sniper probe waits for the player to start aiming; when they are up it goes on
// and logs aimed as false.
constexpr float kSniperAimDeadline = 75;
constexpr float kSniperReadiness = 120;
// Given to the target and, as a whole number, to the player, so that neither is likely to die
// halfway and cut the count short.
constexpr float kSniperHealth = 10000;

// Where the weapons aim: the movement's orientation, which turns the model; without one the model
// itself, then the player.
Vector3 ModelForward(const MyPlayer& player) {
  if (const PlayerMovement* movement = player.playerMovement.get())
    if (const engine::Transform* orientation = movement->orientation.get()) return orientation->forward();
  if (const PlayerRenderer* model = player.playerRenderer.get()) return model->transform().forward();
  return player.transform().forward();
}

// The minus ones stand for a pool that does not exist, which the log can thus tell from an empty
// one.
struct PoolCounts {
  int active = -1, inactive = -1, total = -1;
};

PoolCounts CountsOf(const std::unordered_map<EWeapon, PoolManager::PoolPtr>& pools, EWeapon kind) {
  auto it = pools.find(kind);
  if (it == pools.end() || !it->second) return {};
  // The pool is asked for its total and its waiting objects, and the active ones are derived: 12
  // made and 9 inactive give 3 active.
  const int all = it->second->CountAll(), inactive = it->second->CountInactive();
  return {all - inactive, inactive, all};
}

PoolCounts ProjectilePool(EWeapon kind) {
  PoolManager* pools = PoolManager::Instance.get();
  return pools ? CountsOf(pools->projectilePools, kind) : PoolCounts{};
}

// The pointer is borrowed: the inventory goes on owning the weapon. An entry that holds no weapon
// counts as not carried.
WeaponBase* Carried(MyPlayer& player, EWeapon kind) {
  if (!player.inventory || !player.inventory->weaponInventory) return nullptr;
  for (auto& [k, weapon] : player.inventory->weaponInventory->weapons)
    if (k == kind && weapon) return weapon.get();
  return nullptr;
}

// False means that nothing was added, for want of weapon data or of an inventory to put it in.
bool GiveWeapon(MyPlayer& player, const std::shared_ptr<WeaponData>& data) {
  if (!data || !player.inventory || !player.inventory->weaponInventory) return false;
  player.inventory->weaponInventory->AddWeapon(data.get(), nullptr);
  return true;
}

std::shared_ptr<WeaponData> WeaponDataOf(EWeapon kind) {
  return DataManager::Instance ? DataManager::Instance->GetWeapon(kind) : nullptr;
}

// Points into the loaded settings, so a write takes effect in memory at once; null while no
// settings are loaded. Callers must test it before writing.
int32_t* HoldAim() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? &saves->config->cfControlSettings.hold_aim : nullptr;
}

// A null player and a missing input both read as not aiming, so callers can pass in the result of
// a handle directly, even after the player has gone.
bool IsAiming(const MyPlayer* player) {
  const PlayerInput* input = player ? player->playerInput.get() : nullptr;
  return input && input->aiming;
}

// False covers both a ring that is switched off and a crosshair that does not exist.
bool CrosshairOuter(const CrosshairUi* crosshair) {
  const engine::Image* outer = crosshair ? crosshair->crosshairOuter.get() : nullptr;
  return outer && outer->gameObject().activeSelf();
}

// Frames for `seconds` of real time, the enemies kept still: a fresh one's rise would start it.
engine::Routine HoldStill(ProbeTargets& targets, float seconds) {
  // The targets are stopped before the clock is tested, so this happens at least once even for
  // zero seconds. `targets` is held by reference across the frames and must outlive the routine,
  // which holds as long as callers await it on the spot.
  const float until = ProbeClock::Now() + seconds;
  do {
    targets.Stop();
    co_await engine::NextFrame();
  } while (ProbeClock::Now() < until);
}

// The counts overlap: a weak hit on the main target adds to hits, targetHits and reducedHits
// alike.
struct WeaponCounts {
  int spawned = 0, hits = 0, targetHits = 0, secondHits = 0, reducedHits = 0;
  float damage = 0;
};

}  // namespace

// A kind without a row in kProjectiles gives false for every projectile, so a new kind needs a row
// there before ProbeWeapon can count what it launches.
bool IsKindsProjectile(EWeapon kind, const ProjectileBase* projectile) {
  if (!projectile) return false;
  for (const KindRow& row : kProjectiles)
    if (row.kind == kind) return row.isProjectile(projectile);
  return false;
}

bool IsReducedHit(float damage, const WeaponData& data) {
  // With a base damage of 20 the limit is 15: a hit of 14 counts as reduced, one of exactly 15
  // does not.
  return damage < kReducedShare * data.damage;
}

// ProbeWeapon reads a row as the target's distance along the model's forward direction, the second
// target's distance, and whether bounces are pinned to one. A negative distance lies behind the
// player, and a second distance of zero means no second target.
WeaponProbeSpots SpotsFor(EWeapon kind) {
  for (const auto& [k, spots] : kSpots)
    if (k == kind) return spots;
  return {};
}

// ---- ProbeWeapon --------------------------------------------------------------------------------

engine::Routine ProbeWeapon(MyPlayer& player, EWeapon kind) {
  // The player's weapons go silent before the tested one is given, so what fires afterwards is the
  // tested one. Freezing the body keeps the distances to the targets as they were set.
  QuietStage quiet;
  quiet.WeaponsOff(player);
  quiet.WavesOff();
  SavedBodyConstraints constraints;
  if (engine::Rigidbody* body = PlayerBody(player)) constraints.FreezeAll(*body);
  const std::shared_ptr<WeaponData> data = WeaponDataOf(kind);
  // The stage and the body have already been changed here, so this early exit has to undo both.
  if (!data || !player.inventory || !player.inventory->playerStats) {
    engine::Log::Info("{0} probe: missing weapon data or inventory", kind);
    constraints.Restore();
    quiet.Restore();
    co_return;
  }
  const WeaponProbeSpots spots = SpotsFor(kind);
  const Vector3 forward = ModelForward(player);
  ProbeTargets targets;
  targets.target = SpawnDiagnosticEnemy(EEnemy::Goblin, OffsetFromPlayerFeet(player, forward, spots.target));
  // Stopped as soon as it is spawned and again on every frame of HoldStill, since a fresh enemy
  // would otherwise set off once it has risen.
  targets.Stop();
  SavedStatEntry bounces;
  bounces.Save(*player.inventory->playerStats, EStat::ProjectileBounces);
  // Pinning the stat makes the number of bounces independent of what the player has collected. The
  // one kind that asks for this also gets a second target for the bounce to reach.
  if (spots.oneBounce) bounces.Set(1);
  if (spots.second != 0) {
    targets.nearby =
        SpawnDiagnosticEnemy(EEnemy::Goblin, OffsetFromPlayerFeet(player, forward, spots.second));
    targets.Stop();
  }

  auto counts = std::make_shared<WeaponCounts>();
  CountingHandler<ProjectileBase*> projectiles;
  CountingHandler<Enemy*, DamageContainer&> hits;
  projectiles.Subscribe(WeaponAttack::A_SpawnedProjectileSuccessfully,
                        [counts, kind](ProjectileBase* projectile) {
                          if (IsKindsProjectile(kind, projectile)) ++counts->spawned;
                        });
  // Both pointers serve only for comparison inside the handler and are not dereferenced there, so
  // it does no harm if an enemy goes during the wait.
  const Enemy* target = targets.Target();
  const Enemy* second = targets.Nearby();
  hits.Subscribe(Enemy::A_Damage, [counts, data, target, second](Enemy* enemy, DamageContainer& dc) {
    // The source's name singles out the tested weapon; damage from anything else is dropped before
    // it touches a count.
    if (dc.damageSource != data->damageSourceName) return;
    ++counts->hits;
    if (enemy && enemy == target) ++counts->targetHits;
    // Without a second target `second` is null, and the test of `enemy` keeps a null enemy from
    // matching it.
    if (enemy && enemy == second) ++counts->secondHits;
    if (IsReducedHit(dc.damage, *data)) ++counts->reducedHits;
    counts->damage += dc.damage;
  });
  // Given only now that both handlers are listening, so the first shot is counted too.
  GiveWeapon(player, data);
  co_await HoldStill(targets, kWeaponWait);

  // Read straight after the firing time and before anything is restored, so poolActive shows the
  // projectiles still out at that moment.
  const PoolCounts pool = ProjectilePool(kind);
  engine::Log::Info(
      "{0} probe: target={1}, secondTarget={2}, spawned={3}, hits={4}, targetHits={5}, secondHits={6}, "
      "reducedHits={7}, damage={8}, poolActive={9}, poolInactive={10}",
      kind, targets.Target() != nullptr, targets.Nearby() != nullptr, counts->spawned, counts->hits,
      counts->targetHits, counts->secondHits, counts->reducedHits, counts->damage, pool.active,
      pool.inactive);
  projectiles.Remove();
  hits.Remove();
  constraints.Restore();
  // Restored under the same condition as it was set: the other kinds never touched the stat.
  if (spots.oneBounce) bounces.Restore();
  quiet.Restore();
}

// ---- ProbeShotgun -------------------------------------------------------------------------------

engine::Routine ProbeShotgun(MyPlayer& player) {
  engine::Handle<MyPlayer> held = &player;
  QuietStage quiet;
  quiet.WeaponsOff(player);
  quiet.WavesOff();
  SavedBodyConstraints constraints;
  if (engine::Rigidbody* body = PlayerBody(player)) constraints.FreezeAll(*body);
  // Only in the loaded settings: the file keeps what the player chose.
  if (int32_t* holdAim = HoldAim()) *holdAim = 0;
  const std::shared_ptr<WeaponData> data = WeaponDataOf(EWeapon::Shotgun);
  GiveWeapon(player, data);
  // Inactive crosshairs are included, so one that is not yet shown can still be followed.
  const auto crosshairs = engine::FindObjectsOfType<CrosshairUi>(true);
  engine::Handle<CrosshairUi> crosshair = crosshairs.empty() ? nullptr : crosshairs.front();
  const WeaponInventory* weapons = player.inventory ? player.inventory->weaponInventory.get() : nullptr;
  engine::Log::Info("Shotgun probe ready: aimable={0}, crosshair={1}", weapons && weapons->hasAimableWeapon,
                    crosshair.get() != nullptr);

  bool lastAiming = false;
  // Thirty steps of half a second leave 15 seconds in which to try the aiming. Only changes are
  // logged, and a change that comes and goes between two steps is not seen.
  for (int step = 0; step < 30; ++step) {
    const bool aiming = IsAiming(held.get());
    if (aiming != lastAiming) {
      engine::Log::Info("Shotgun probe aim: aiming={0}, crosshairOuter={1}", aiming,
                        CrosshairOuter(crosshair.get()));
      lastAiming = aiming;
    }
    co_await engine::RealSeconds(0.5f);
  }

  MyPlayer* p = held.get();
  ProbeTargets targets;
  // The target comes only after the aiming phase, so the counted seconds start with a fresh one.
  // If the player has gone, none is spawned and the result says so.
  if (p) targets.SpawnSingle(*p);
  targets.Stop();
  auto counts = std::make_shared<SourceCounts>();
  CountingHandler<Enemy*, DamageContainer&> hits;
  const Enemy* target = targets.Target();
  const std::string source = data ? data->damageSourceName : std::string();
  hits.Subscribe(Enemy::A_Damage, [counts, target, source](Enemy* enemy, DamageContainer& dc) {
    // Only the shotgun's damage to this one enemy counts, whatever else is struck or does damage
    // in the stage.
    if (!enemy || enemy != target || dc.damageSource != source) return;
    ++counts->targetHits;
    counts->total += dc.damage;
  });
  co_await HoldStill(targets, 4);
  engine::Log::Info("Shotgun probe result: target={0}, hits={1}, damage={2}, aiming={3}, crosshairOuter={4}",
                    targets.Target() != nullptr, counts->targetHits, counts->total, IsAiming(held.get()),
                    CrosshairOuter(crosshair.get()));
  hits.Remove();
  constraints.Restore();
  quiet.Restore();
}

// ---- ProbeSniperController ----------------------------------------------------------------------

namespace {

// Decides when WaitForReadyPlayer may hand the player over: no teleport or cutscene under way, the
// input alive, and the inventory, enemy manager and camera present. Before that, aiming or placing
// a target along the aim ray would lead nowhere.
bool SniperReady(MyPlayer& player) {
  const GameManager* game = GameManager::Instance.get();
  const PlayerInput* input = player.playerInput.get();
  return !player.isTeleporting && game && !game->cutscene && input && input->enabled() &&
         input->gameObject().activeInHierarchy() && player.inventory && player.inventory->weaponInventory &&
         EnemyManager::Instance.get() && engine::Camera::main();
}

// Runs through the crosshair's own screen position, which need not be the centre. Without a camera
// a default ray comes back, so the probe makes sure of the camera before it starts.
engine::Ray AimRay() {
  engine::Camera* camera = engine::Camera::main();
  return camera ? camera->ScreenPointToRay(CrosshairUi::GetCrosshairRaycastPosition()) : engine::Ray();
}

struct SniperCounts {
  int shots = 0, hits = 0;
  float damage = 0;
};

}  // namespace

// Takes no player and waits for one itself, so it can be started before the run is ready.
engine::Routine ProbeSniperController() {
  MyPlayer* found = nullptr;
  co_await WaitForReadyPlayer(found, kSniperReadiness, SniperReady);
  // The wait can also end without success, so what is used below is tested again, together with
  // the player's health, which SniperReady does not ask for.
  if (!found || !EnemyManager::Instance.get() || !engine::Camera::main() || !found->inventory ||
      !found->inventory->weaponInventory || !found->inventory->playerHealth) {
    engine::Log::Info("Sniper controller probe: player, enemy manager or camera missing");
    co_return;
  }
  engine::Handle<MyPlayer> held = found;
  MyPlayer& player = *found;
  QuietStage quiet;
  quiet.WavesOff();
  quiet.WeaponsOff(player);
  SavedBodyConstraints constraints;
  if (engine::Rigidbody* body = PlayerBody(player)) constraints.FreezeAll(*body);
  PlayerHealth* health = player.inventory->playerHealth.get();
  const int savedHp = health->hp;
  health->hp = static_cast<int>(kSniperHealth);
  int32_t* holdAim = HoldAim();
  const int32_t savedHoldAim = holdAim ? *holdAim : 0;
  // The shotgun probe sets this to 0, so between them the two probes exercise both values.
  if (holdAim) *holdAim = 1;
  const std::shared_ptr<WeaponData> data = WeaponDataOf(EWeapon::Sniper);
  GiveWeapon(player, data);
  WeaponBase* sniper = Carried(player, EWeapon::Sniper);
  // Held back until aiming has been seen, so no shot leaves before the target is in place and the
  // handlers are listening.
  if (sniper) sniper->Disable();

  // Restores what the probe saved, in the order it saved the sniper's surroundings.
  auto restore = [&] {
    // The sniper is silenced before the stage gets its other weapons back. The lambda captures
    // locals by reference, so it must not outlive this coroutine.
    if (sniper) sniper->Disable();
    quiet.Restore();
    if (holdAim) *holdAim = savedHoldAim;
    constraints.Restore();
    if (MyPlayer* p = held.get(); p && p->inventory && p->inventory->playerHealth)
      p->inventory->playerHealth->hp = savedHp;
  };

  engine::Handle<Enemy> target = SpawnDiagnosticEnemy(EEnemy::Goblin, AimRay().GetPoint(kSniperDistance));
  if (!target.get() || !sniper || !data) {
    engine::Log::Info("Sniper controller probe: target missing");
    restore();
    co_return;
  }
  while (target.get() && target->IsTeleporting()) co_await engine::NextFrame();
  // The target is placed only after its teleport is over, since that could still move it. The
  // handle is read again because the enemy may have gone during those frames.
  Enemy* t = target.get();
  if (!t) {
    engine::Log::Info("Sniper controller probe: target missing");
    restore();
    co_return;
  }
  if (t->enemyMovement) t->enemyMovement->StopMovement();
  // Taken afresh, as the camera may have turned while the target was teleporting.
  const engine::Ray ray = AimRay();
  const Vector3 point = ray.GetPoint(kSniperDistance);
  // The bounds read below come from the physics side, which must first learn of the current
  // transforms. The second sync, after the move, does the same for the sphere cast.
  engine::Physics::SyncTransforms();
  if (engine::CapsuleCollider* capsule = t->collider.get()) {
    // Shifts the enemy by the gap between its collider's centre and the aim point, because its
    // origin need not lie at that centre. With the origin at height 0, the centre at 1 and the
    // point at 3, the origin goes to 2 and the centre to 3.
    const Vector3 moved = t->transform().position() + (point - capsule->bounds().center);
    t->transform().SetPosition(moved);
    if (engine::Rigidbody* body = t->rb.get()) body->SetPosition(moved);
    engine::Physics::SyncTransforms();
  }
  t->maxHp = kSniperHealth;
  t->hp = kSniperHealth;

  auto counts = std::make_shared<SniperCounts>();
  CountingHandler<ProjectileBase*> shots;
  CountingHandler<Enemy*, DamageContainer&> hits;
  shots.Subscribe(WeaponAttack::A_SpawnedProjectileSuccessfully, [counts](ProjectileBase* projectile) {
    // The sniper has no row in kProjectiles, so its class is tested directly.
    if (dynamic_cast<ProjectileSniper*>(projectile)) ++counts->shots;
  });
  hits.Subscribe(Enemy::A_Damage,
                 [counts, t, source = data->damageSourceName](Enemy* enemy, DamageContainer& dc) {
                   if (!enemy || enemy != t || dc.damageSource != source) return;
                   ++counts->hits;
                   counts->damage += dc.damage;
                 });
  engine::RaycastHit hit;
  const GameManager* game = GameManager::Instance.get();
  // Tells beforehand whether the line of aim meets the target, so that a later lack of hits can be
  // read correctly. The cast reaches 30, twice the target's distance, and another enemy standing
  // in the way makes it false because the collider must be the target's own.
  const bool rayHit = engine::Physics::SphereCast(ray.origin, 0.5f, ray.direction, hit, 30,
                                                  game ? game->whatIsEnemy : engine::kAllLayers) &&
                      hit.collider() && hit.collider() == t->collider.get();
  engine::Log::Info("Sniper controller probe: ready target={0}, aimable={1}, rayHit={2}",
                    t->gameObject().name(), player.inventory->weaponInventory->hasAimableWeapon, rayHit);

  const float deadline = ProbeClock::Now() + kSniperAimDeadline;
  while (!IsAiming(held.get()) && ProbeClock::Now() < deadline) co_await engine::NextFrame();
  // Asked again because the loop also ends when the time is up. In that case the sniper stays
  // disabled and the probe still waits and logs its counts.
  const bool aimed = IsAiming(held.get());
  if (aimed) sniper->Enable();
  co_await engine::RealSeconds(kWeaponWait);
  engine::Log::Info(
      "Sniper controller probe: aimed={0}, shots={1}, targetHits={2}, damage={3}, remainingHp={4}", aimed,
      counts->shots, counts->hits, counts->damage, target.get() ? target->hp : 0.0f);
  shots.Remove();
  hits.Remove();
  restore();
}

// ---- ProbeBananarang ----------------------------------------------------------------------------

namespace {

struct BananaCounts {
  int spawned = 0, damageEvents = 0;
  float totalDamage = 0;
  // A handle, because the banana may be back in its pool or destroyed by the time it is looked at.
  engine::Handle<ProjectileBanana> last;
};

}  // namespace

engine::Routine ProbeBananarang(MyPlayer& player) {
  engine::Handle<MyPlayer> held = &player;
  QuietStage quiet;
  quiet.WeaponsOff(player);
  // Gives attacks already under way a second to run out after the weapons are silenced; the player
  // is then fetched again through the handle.
  co_await engine::RealSeconds(1);
  MyPlayer* p = held.get();
  ProbeTargets targets;
  const std::shared_ptr<WeaponData> data = WeaponDataOf(EWeapon::Bananarang);
  if (!p || !data || !targets.SpawnSingle(*p, EEnemy::Goblin, 3)) {
    engine::Log::Info("Bananarang probe: target spawn failed");
    quiet.Restore();
    co_return;
  }
  targets.Stop();
  // Made for this probe and kept out of the inventory, so the single attack call below is what
  // fires it.
  auto weapon = std::make_unique<WeaponBase>(data);
  auto counts = std::make_shared<BananaCounts>();
  CountingHandler<ProjectileBase*> projectiles;
  CountingHandler<Enemy*, DamageContainer&> hits;
  projectiles.Subscribe(WeaponAttack::A_SpawnedProjectileSuccessfully, [counts](ProjectileBase* projectile) {
    if (auto* banana = dynamic_cast<ProjectileBanana*>(projectile)) {
      ++counts->spawned;
      counts->last = banana;
    }
  });
  hits.Subscribe(Enemy::A_Damage, [counts, source = data->damageSourceName](Enemy*, DamageContainer& dc) {
    // No target is compared here: damage from the banana counts whichever enemy it strikes.
    if (dc.damageSource != source) return;
    ++counts->damageEvents;
    counts->totalDamage += dc.damage;
  });
  WeaponUtility::WeaponAttack(*weapon, 1);
  co_await HoldStill(targets, 4);
  // A banana seen and no longer out: back in its pool (or gone with it).
  const ProjectileBanana* banana = counts->last.get();
  // Requires a spawned banana, so a weapon that never fired is not reported as one whose banana
  // came back.
  const bool returned = counts->spawned > 0 && (!banana || !banana->gameObject().activeInHierarchy());
  const PoolCounts pool = ProjectilePool(EWeapon::Bananarang);
  engine::Log::Info(
      "Bananarang probe: spawned={0}, damageEvents={1}, damage={2}, returned={3}, poolActive={4}, "
      "poolInactive={5}",
      counts->spawned, counts->damageEvents, counts->totalDamage, returned, pool.active, pool.inactive);
  projectiles.Remove();
  hits.Remove();
  // The inventory knows nothing of this weapon, so the probe has to clean it up itself before the
  // unique_ptr frees it.
  weapon->Cleanup();
  quiet.Restore();
}

// ---- ProbeAttackTimeout -------------------------------------------------------------------------

engine::Routine ProbeAttackTimeout(MyPlayer& player) {
  engine::Handle<MyPlayer> held = &player;
  // Works only for a player who carries the fire staff; otherwise the probe ends without a log
  // line.
  WeaponBase* staff = Carried(player, EWeapon::FireStaff);
  if (!staff) co_return;
  const bool wasEnabled = staff->enabled;
  // Disabled so that the staff does not launch attacks of its own while one is being timed. The
  // earlier state is remembered, because a staff that was already off must stay off.
  staff->Disable();
  PoolManager* pools = PoolManager::Instance.get();
  WeaponAttack* attack = pools ? pools->GetAttack(*staff) : nullptr;
  if (!attack) {
    if (wasEnabled) staff->Enable();
    engine::Log::Info("Tracked attack timeout probe: attack unavailable");
    co_return;
  }
  engine::Handle<engine::GameObject> object = &attack->gameObject();
  // From here on the object's own active switch is the sign to watch: it goes off when the attack
  // is put back.
  object->SetActive(true);
  attack->SetAttack(staff, &player.transform(), 1);
  const float started = ProbeClock::Now();
  // Looks every tenth of a second, so `elapsed` can exceed the true time by about that much. An
  // attack that stays out ends the loop at kAttackTimeout and is logged as not returned.
  while (object.get() && object->activeSelf() && ProbeClock::Now() - started < kAttackTimeout)
    co_await engine::RealSeconds(0.1f);
  // An object that has been destroyed counts as returned too, since it is no longer out in the
  // stage.
  const bool returned = !object.get() || !object->activeSelf();
  const float elapsed = ProbeClock::Now() - started;
  PoolManager* now = PoolManager::Instance.get();
  // Attacks have pools of their own, apart from those of the projectiles that ProjectilePool
  // reads.
  const PoolCounts pool = now ? CountsOf(now->weaponAttackPools, EWeapon::FireStaff) : PoolCounts{};
  engine::Log::Info(
      "Tracked attack timeout probe: returned={0}, elapsed={1}, active={2}, inactive={3}, total={4}",
      returned, elapsed, pool.active, pool.inactive, pool.total);
  // The staff is the run's: the player's inventory outlives the wait.
  if (wasEnabled && held.get()) staff->Enable();
}

}  // namespace weaponprobes

// ProbeWeapon alone takes its weapon kind from the arguments, so one name covers many kinds. The
// sniper probe ignores the arguments because it finds its own player; the others dereference
// args.player and need one to be there.
void RegisterWeaponProbes(ProbeRegistry& registry) {
  registry.Add("ProbeWeapon",
               [](const ProbeArgs& args) { return weaponprobes::ProbeWeapon(*args.player, args.weapon); });
  registry.Add("ProbeShotgun",
               [](const ProbeArgs& args) { return weaponprobes::ProbeShotgun(*args.player); });
  registry.Add("ProbeSniperController",
               [](const ProbeArgs&) { return weaponprobes::ProbeSniperController(); });
  registry.Add("ProbeBananarang",
               [](const ProbeArgs& args) { return weaponprobes::ProbeBananarang(*args.player); });
}
