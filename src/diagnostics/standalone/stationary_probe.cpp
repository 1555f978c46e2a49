/*
 * The main component here runs a timed experiment on the player's body. Run saves and switches off
 * waves, weapons and player-enemy collision, takes its samples, and hands over to Finish, which
 * puts the saved state back and destroys the component. Both ways out of Run go through Finish, so
 * anything newly switched off must be recorded for it. Contacts are logged independently by the
 * collision callback. The two smaller classes are an interactable that reports its use and a
 * projectile whose fields are set by hand.
 */
#include "diagnostics/standalone/stationary_probe.h"

#include <cfloat>

#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/input/my_input_manager.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"

using engine::Vector3;

namespace {

// The player takes no damage while the sampler holds it.
void Shield(MyPlayer& player, bool on) {
  // FLT_MAX puts the end of the cooldown out of the clock's reach; 0 puts it in the past, so
  // protection stops at once on release.
  player.isInvincible = on;
  player.damageCooldownOverAtTime = on ? FLT_MAX : 0;
}

}  // namespace

// Returns null when the player has no movement or no body. The component goes on the body's own
// object, so that its collision callback hears that body's contacts.
AndroidStationaryProbe* AndroidStationaryProbe::Begin(MyPlayer& player) {
  PlayerMovement* movement = player.Movement();
  engine::Rigidbody* rb = movement ? movement->rb.get() : nullptr;
  if (!rb) return nullptr;
  auto* probe = rb->gameObject().AddComponent<AndroidStationaryProbe>();
  probe->player = &player;
  return probe;
}

engine::Routine AndroidStationaryProbe::Run() {
  MyPlayer* p = player.get();
  PlayerMovement* movement = p ? p->Movement() : nullptr;
  body = movement ? movement->rb.get() : nullptr;
  engine::Rigidbody* rb = body.get();
  // Nothing has been switched off yet: the layer, wave and weapon fields still hold their initial
  // values, so Finish has none of them to put back.
  if (!p || !rb) {
    Finish();
    co_return;
  }
  if (EnemyManager* enemies = EnemyManager::Instance.get()) {
    manager_ = enemies;
    savedWaves_ = enemies->enabledWaves;
    enemies->enabledWaves = false;
  }
  if (p->inventory && p->inventory->weaponInventory)
    for (auto& [kind, weapon] : p->inventory->weaponInventory->weapons)
      if (weapon && weapon->enabled) {
        weapon->Disable();
        // Only weapons found enabled are recorded, so one that was already off stays off
        // afterwards.
        disabled_.push_back(weapon.get());
      }
  playerLayer_ = rb->gameObject().layer();
  enemyLayer_ = engine::LayerMask::NameToLayer("Enemy");
  // A negative index means the layer was not found; the collision rule is then neither read nor
  // changed.
  validLayers_ = playerLayer_ >= 0 && enemyLayer_ >= 0;
  oldIgnore_ = validLayers_ && engine::Physics::GetIgnoreLayerCollision(playerLayer_, enemyLayer_);
  if (validLayers_) engine::Physics::IgnoreLayerCollision(playerLayer_, enemyLayer_, true);
  origin_ = rb->position();
  engine::Log::Info("Stationary probe ready: origin={0}, playerLayer={1}, enemyLayer={2}, previousIgnore={3}",
                    origin_, std::string(engine::LayerMask::LayerToName(playerLayer_)), enemyLayer_,
                    oldIgnore_);

  for (int i = 0; i <= lastSample; ++i) {
    // Fetched anew each round, because either may be destroyed during the wait. Breaking out still
    // reaches Finish.
    p = player.get();
    rb = body.get();
    if (!p || !rb) break;
    movement = p->Movement();
    // Renewed at each sample, so protection the game cleared in between returns within about a
    // second.
    Shield(*p, true);
    if (validLayers_ && i == enemyReturnSample) {
      engine::Physics::IgnoreLayerCollision(playerLayer_, enemyLayer_, oldIgnore_);
      DataManager* data = DataManager::Instance;
      std::shared_ptr<EnemyData> goblin = data ? data->GetEnemyData(EEnemy::Goblin) : nullptr;
      int spawned = 0;
      // With the body at (10, 0, 4) the spawn points are (10, 0, 9), (15, 0, 4) and (5, 0, 4). If
      // the data or the manager is missing, spawned stays 0 and sampling goes on.
      if (EnemyManager* enemies = EnemyManager::Instance.get(); goblin && enemies)
        for (Vector3 axis : {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(-1, 0, 0)})
          if (enemies->SpawnEnemy(*goblin, rb->position() + axis * goblinDistance, -1, true, EEnemyFlag::None,
                                  false, 1))
            ++spawned;
      engine::Log::Info("Stationary probe: restored enemy collision, spawned={0}", spawned);
    }
    engine::RaycastHit hit;
    // The ray starts 0.5 above the feet so that feet slightly sunk into the ground still find it;
    // with a length of 3 it reaches 2.5 below them.
    const bool found = movement && engine::Physics::Raycast(
                                       movement->GetRbFeetPosition() + Vector3::up * 0.5f, Vector3::down, hit,
                                       3, movement->whatIsGround, engine::QueryTriggerInteraction::Ignore);
    engine::Collider* ground = found ? hit.collider() : nullptr;
    const Vector3 position = rb->position();
    engine::Log::Info(
        "Stationary probe sample: t={0}, pos={1}, moved={2:F2}, velocity={3}, input=({4:F3},{5:F3}), "
        "grounded={6}, "
        "pushed={7}, ground={8}, normal={9}",
        i, position, Vector3::Distance(position, origin_), rb->velocity(),
        MyInputManager::GetAxis(MyInputManager::MoveHorizontal),
        MyInputManager::GetAxis(MyInputManager::MoveVertical), movement && movement->grounded,
        movement && movement->pushed, ground ? std::string(ground->gameObject().name()) : std::string("none"),
        found ? hit.normal : Vector3::zero);
    // No wait follows the last sample: 31 samples have 30 waits between them.
    if (i < lastSample) co_await engine::RealSeconds(1);
  }
  Finish();
}

void AndroidStationaryProbe::Finish() {
  // Needed when the run ends before enemyReturnSample; after that it writes the same value again.
  if (validLayers_) engine::Physics::IgnoreLayerCollision(playerLayer_, enemyLayer_, oldIgnore_);
  if (MyPlayer* p = player.get()) Shield(*p, false);
  if (EnemyManager* enemies = manager_.get()) enemies->enabledWaves = savedWaves_;
  // Only the weapons the inventory still holds come back on.
  if (MyPlayer* p = player.get(); p && p->inventory && p->inventory->weaponInventory)
    for (auto& [kind, weapon] : p->inventory->weaponInventory->weapons)
      for (WeaponBase* off : disabled_)
        if (weapon.get() == off) weapon->Enable();
  // These raw pointers are only compared above, not followed, since a recorded weapon may have
  // left the inventory meanwhile.
  disabled_.clear();
  engine::Log::Info("Stationary probe finished");
  engine::Destroy(this);
}

void AndroidStationaryProbe::OnCollisionEnter(const engine::Collision& collision) {
  // The count rises before the test, so contacts 1 to 30 are logged and the 31st is only counted.
  if (++contacts > loggedContacts) return;
  const engine::GameObject* other = collision.gameObject();
  engine::Log::Info("Stationary probe collision: object={0}, layer={1}, relative={2}",
                    other ? std::string(other->name()) : std::string("none"),
                    std::string(other ? engine::LayerMask::LayerToName(other->layer()) : ""),
                    collision.relativeVelocity);
}

bool AndroidInteractionProbe::Interact() {
  engine::Log::Info("Android interaction probe: received player input");
  // Removes the whole object, not just this component.
  engine::Destroy(&gameObject());
  return true;
}

void AndroidProjectileCollisionProbe::Configure(WeaponBase* weapon, WeaponAttack* attack) {
  weaponBase = weapon;
  weaponAttack = attack;
  projectileSpeed = 1;
  direction = Vector3(1, 0, 0);
  maxBounces = 10;
}
