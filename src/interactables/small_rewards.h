#pragma once
// Small one-use rewards: breakable pots, rolling tumbleweeds, presents, unlock pedestals, and the
// burger the Borgar item drops.
#include <functional>
#include <optional>
#include <string>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "interactables/base_interactable.h"

class HatData;
class TomeData;
class UnlockableBase;
class WeaponData;

namespace engine {
class Rigidbody;
}

// What the small rewards reach of the layers above them (pickups, player, inventories). The run
// layer installs these at boot; not installed, each reward only skips that part.
struct RewardServices {
  static inline std::function<std::optional<int>()> playerXp;  // the player's total experience
  QR_SCOPE(Process, playerXp);
  // The held Pumpkin's reward factor; none without the Pumpkin.
  static inline std::function<std::optional<float>()> pumpkinRewardMultiplier;
  QR_SCOPE(Process, pumpkinRewardMultiplier);
  // `count` experience pickups of `value` at `at` + up with a random offset, a 0.25 s delay, each
  // following the player at once; those the pickup manager cannot provide are skipped.
  static inline std::function<void(int count, int value, engine::Vector3 at)> spawnXp;
  QR_SCOPE(Process, spawnXp);
  static inline std::function<void(engine::Vector3)> spawnHealthOrb;
  QR_SCOPE(Process, spawnHealthOrb);
  static inline std::function<int(bool isBig)> potMoney;
  QR_SCOPE(Process, potMoney);
  static inline std::function<void(int, engine::Vector3)> spawnMoney;
  QR_SCOPE(Process, spawnMoney);
  static inline std::function<void(int, engine::Vector3)> spawnSilverNoTimer;
  QR_SCOPE(Process, spawnSilverNoTimer);
  static inline std::function<void(engine::Vector3)> spawnSilver;
  QR_SCOPE(Process, spawnSilver);
  // The unlock pedestal's grants, by the unlockable's kind.
  static inline std::function<void(const WeaponData&)> addWeapon;
  QR_SCOPE(Process, addWeapon);
  static inline std::function<void(const TomeData&)> addTome;  // its New offer, New rarity
  QR_SCOPE(Process, addTome);
  static inline std::function<void(EItem)> addItem;
  QR_SCOPE(Process, addItem);
  static inline std::function<void(const HatData&)> setHat;
  QR_SCOPE(Process, setHat);
  static inline std::function<bool(const std::string&)> tryUnlock;  // MyAchievements.TryUnlock
  QR_SCOPE(Process, tryUnlock);
  // The player's combined maximum health; none without a player.
  static inline std::function<std::optional<float>()> combinedMaxHealth;
  QR_SCOPE(Process, combinedMaxHealth);

  static void Reset();
};

class InteractablePot : public BaseInteractable {
 public:
  engine::Handle<engine::GameObject> goldPrefab, xpPrefab, hpPrefab, silverPrefab, potBreakFx;  // templates
  bool broken = false;
  bool isBig = false;
  bool isSilver = false;
  std::string localizedString;  // prompt; "Break pot" when empty
  float luckPerPot = 0.005f;
  bool isInCrypt = false;
  static inline const std::string debugName = "Pots", debugNameSilver = "Silver Pots", debugNameCrypt = "Crypt Pots",
                                  debugGraveyardName = "Pumpkin";
  // 0 or more: the shared generator is replaced by one seeded with it before the reward roll.
  int androidProbeSeed = -1;

  // (round-half-even(needed x 0.075) + 3) x factor, rounded half to even; factor 2 for a big pot,
  // times the Pumpkin's.
  static int PotXp(int xpNeeded, bool isBig, float pumpkinMultiplier);
  // The luck one pot gives on a stage (numbered from 0).
  static float PotLuck(float luckPerPot, int stageIndex, bool isBig);

  bool Interact() override;
  std::string GetInteractString() override;
  bool ShowInDebug() override { return !isSilver; }
  std::string GetDebugName() override;
  void OnDisable() override;

 private:
  void Effect(const engine::Handle<engine::GameObject>& t, engine::Vector3 at);
  void GiveLuck();
};

class InteractableTumbleWeed : public BaseInteractable {
 public:
  static constexpr int maxTumbleWeeds = 25;
  bool broken = false;
  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 desiredVelocity;
  float speed = 5;
  float actualSpeed = 5;
  engine::Vector3 lastPos;
  float stopTime = 0;

  // The experience of one tumbleweed: max(5, ceiling(0.1 x needed)).
  static int TumbleweedXp(int xpNeeded);

  void OnEnable() override;
  void FixedUpdate() override;
  bool Interact() override;
  std::string GetInteractString() override;
  void NewDirection();
  void Despawn();
  // True when it stands on the map; false when the search failed and it went back to its pool.
  bool placed = false;
};

class InteractableGift : public BaseInteractable {
 public:
  std::string localizationOpenGift;
  engine::Handle<engine::GameObject> hatFloating, fx;
  bool done = false;
  bool Interact() override;
  std::string GetInteractString() override { return localizationOpenGift; }
};

class InteractableUnlock : public BaseInteractable {
 public:
  const UnlockableBase* unlock = nullptr;
  engine::Handle<engine::GameObject> fx;
  std::string icon;  // the unlockable's icon, shown on the pedestal
  bool done = false;
  bool useUnlock = false;
  void Start() override;
  bool Interact() override;
  std::string GetInteractString() override;
};

// The Borgar item's burger: eaten on touch, gone 30 s after it was armed.
class Borgar : public engine::Component {
 public:
  int flatHeal = 0;
  float ratioHeal = 0;
  float timeoutAtTime = 0;
  float timeoutTime = 30;

  void Set(int flat, float ratio);
  // max(ratio x combined max health, flat), truncated.
  static int HealFor(float ratio, int flat, float combinedMaxHealth);
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;
  void Eat();
  void ReturnToPool();
};
