#pragma once
// Small components that stage probes put into a running stage:
//  - AndroidStationaryProbe samples, once a second for 31 samples, whether a player given no input
//    stays where it is, and logs every physical contact (the first 30 of them). Enemies cannot
//    touch the player for the first 15 samples; then the layer rule comes back and three Goblins
//    arrive. Waves and the player's weapons are off and the player takes no damage meanwhile.
//  - AndroidInteractionProbe is an interactable that reports the player's interact input and
//    removes itself.
//  - AndroidProjectileCollisionProbe is a plain projectile, never fired, whose collision test a
//    check calls directly.
#include <string>
#include <vector>

#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"
#include "interactables/base_interactable.h"

class EnemyManager;
class MyPlayer;
class WeaponAttack;
class WeaponBase;
namespace engine {
class Rigidbody;
}

class AndroidStationaryProbe : public engine::Component {
 public:
  static constexpr int lastSample = 30;         // samples 0..30
  static constexpr int enemyReturnSample = 15;  // the layer rule comes back before this sample
  static constexpr int loggedContacts = 30;
  static constexpr float goblinDistance = 5;

  engine::Handle<MyPlayer> player;
  engine::Handle<engine::Rigidbody> body;
  int contacts = 0;  // every contact so far; only the first loggedContacts are logged

  // Adds the sampler to the object of the player's body; it starts with the component.
  static AndroidStationaryProbe* Begin(MyPlayer& player);

  void Start() override { StartRoutine(Run()); }
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine Run();
  void Finish();

  engine::Handle<EnemyManager> manager_;
  bool savedWaves_ = true;
  std::vector<WeaponBase*> disabled_;
  int playerLayer_ = -1, enemyLayer_ = -1;
  bool validLayers_ = false, oldIgnore_ = false;
  engine::Vector3 origin_;
};

class AndroidInteractionProbe : public BaseInteractable {
 public:
  bool Interact() override;
  std::string GetInteractString() override { return "Interact"; }
};

class AndroidProjectileCollisionProbe : public ProjectileBasic {
 public:
  // Weapon and attack, speed 1, the world's right axis, 10 bounces at most; the bounces already
  // made are left as they are.
  void Configure(WeaponBase* weapon, WeaponAttack* attack);
  // The projectile's own collision test, without firing it.
  bool TestCollision(engine::Collider& collider, engine::Vector3 normal) {
    return CheckCollision(collider, normal);
  }
};
