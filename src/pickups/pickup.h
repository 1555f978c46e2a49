#pragma once
// Collectables on the stage: experience orbs and powerups that a kill leaves, the stage's owner of
// all of them (PickupManager) with its merging lists, the thrown orb that carries a powerup to the
// ground, the player's pickup sphere and the small flash of a collection.
//
// Clocks: the idle bob and spin run on the engine's frame clock; readiness, flight, the orb's
// timeout and everything else on the game clock (MyTime).
#include <array>
#include <list>
#include <memory>
#include <vector>

#include "core/data/damage_container.h"
#include "core/effects/effect_triggers.h"
#include "core/enums/pickup.h"
#include "core/enums/stat.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

class Enemy;
class PickupStackableList;
class PlayerInventory;

class Pickup : public engine::Component {
 public:
  static constexpr float startSpeed = -20;      // the flight starts away from the target
  static constexpr float powerupReachSqr = 16;  // powerups: within 4 units of the sphere's owner

  std::list<Pickup*>::iterator linkedListNode{};  // valid while listed
  bool listed = false;
  EPickup ePickup = EPickup::Xp;
  int value = 0;
  bool pickedUp = false;  // the flight to the target has started
  engine::Handle<engine::Transform> target;
  float speed = 0;  // units per second; negative is away from the target
  engine::Handle<engine::Collider> collider;
  engine::Vector3 startPosition;  // rest point of the bob
  float readyForPickupTime = 0;   // game time
  bool ignoreMagnetMultiplier = false;

  float floatOffset = 0.25f, floatSpeed = 1, floatRandomOffset = 0, floatRotationSpeed = 90;
  bool animateRotation = true, animatePosition = true;

  engine::Event<int> A_ValueUpdated;  // every value change, and on enable
  // The player collected a pickup and it applied its effect, before the pickup manager is told.
  static inline engine::Event<Pickup*>& A_PickupTriggered = EffectTriggers::A_PickupTriggered;

  Pickup() = default;
  // A copy takes the template's set-up; its list place, flight and subscribers are its own.
  Pickup(const Pickup& other)
      : engine::Component(other),
        ePickup(other.ePickup),
        value(other.value),
        collider(other.collider),
        floatOffset(other.floatOffset),
        floatSpeed(other.floatSpeed),
        floatRotationSpeed(other.floatRotationSpeed),
        animateRotation(other.animateRotation),
        animatePosition(other.animatePosition) {}

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerStay(engine::Collider& other) override;

  // A fresh pickup placed at pos: value, rest point, the powerup rule, and no collection for
  // pickupDelay seconds.
  void Set(engine::Vector3 pos, int newValue, float pickupDelay);
  void SetValue(int newValue);
  void AddValue(int amount);
  void AddValue(const Pickup& other) { AddValue(other.value); }
  int GetValue() const { return value; }
  void StartFollowingPlayer(engine::Transform* followTarget);
  virtual bool CanPickup() const;
  // The kind's own effect, the popup, the announcement, then back to the pool.
  void ApplyPickup();
  static void ShowUi(EPickup kind);

  // Kept for callers that only announce a collection: once per life.
  void Trigger();

 private:
  bool triggered_ = false;
};

// The oldest-first list of one stackable kind; when full, the two oldest merge.
class PickupStackableList {
 public:
  int maxObjects;
  EPickup ePickup;
  std::list<Pickup*> pickupsList;  // oldest first
  int combineThreshold = 500;

  PickupStackableList(int nMax, EPickup kind) : maxObjects(nMax), ePickup(kind) {}
  Pickup* AddPickup(engine::Vector3 pos);
  void CombineOldestObjects();
  void RemovePickup(Pickup* pickup);
  int Count() const { return static_cast<int>(pickupsList.size()); }
};

class PickupManager : public engine::Component {
 public:
  static constexpr int maxPowerupsOnMap = 50;  // the power-up pool's cap; no drop while that many lie about
  static constexpr int maxXpObjects = 300;     // the experience pool's cap
  static constexpr int maxGoldObjects = 300;
  static constexpr float powerupTimeToFull = 120;  // s after a drop until the chance reaches x2
  static constexpr float slowUpdateInterval = 10;  // s of game time between merge-radius updates

  static inline engine::Handle<PickupManager> Instance;

  int whatIsPickups = 0;  // layer mask of pickup colliders
  std::unique_ptr<PickupStackableList> xpList, goldList;
  float stackRadius = 0.5f, stackRadiusMin = 0.5f, stackRadiusMax = 8, stackRadiusMaxTime = 900;
  engine::Vector3 hoverHeight{0, 2, 0};
  std::array<EPickup, 8> powerups{EPickup::Haste, EPickup::Health, EPickup::Magnet, EPickup::Nuke,
                                  EPickup::Rage,  EPickup::Shield, EPickup::Stonks, EPickup::Time};
  float lastPowerupAtTime = 0;
  int numPowerupsOnMap = 0;
  float nextSlowUpdateTime = 0;  // game time
  static inline std::array<engine::Collider*, 301> overlapResults{};

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Null when nothing was placed, and when the value merged into a gold pickup.
  Pickup* SpawnPickup(EPickup kind, engine::Vector3 pos, int value, bool useRandomOffsetPosition, float pickupDelay);
  void PickupAllXp();
  void CountAdd() { numPowerupsOnMap += 1; }
  void PowerupCountRemove() { numPowerupsOnMap = std::max(0, numPowerupsOnMap - 1); }
  bool CanSpawnPowerup() const { return numPowerupsOnMap < maxPowerupsOnMap; }
  float GetPowerupDropChance(const Enemy& enemy) const;
  float GetPowerupTimeMultiplier() const;
  EPickup GetRandomPowerup() const;
  void PickupTriggered(Pickup* pickup);
  void DespawnPickup(Pickup* pickup);
  Pickup* GetNewPickup(EPickup kind, engine::Vector3 pos);
  bool CheckOverlap(EPickup kind, engine::Vector3 pos, Pickup*& overlapping) const;
  void OnEnemyDied(Enemy* enemy, DamageContainer& deathSource);
  void SlowUpdate();

  static bool IsPowerupKind(EPickup kind) { return static_cast<int>(kind) > static_cast<int>(EPickup::Gold); }

 private:
  Pickup* SpawnPooledPickup(EPickup kind);
  bool registered_ = false;
};

// The experience orb's looks: tier colour and scale follow the value.
class XpVisuals : public engine::Component {
 public:
  enum class XpTier { Low = 0, Medium = 10, High = 50 };

  engine::Handle<engine::Renderer> ps;  // the glow whose colour and scale change
  engine::Handle<Pickup> pickup;
  engine::Color c_low{0.35f, 0.75f, 1, 1}, c_mid{0.3f, 1, 0.45f, 1}, c_high{1, 0.35f, 0.9f, 1},
      c_echo{0.75f, 0.55f, 1, 1};
  int currentXpTier = -1;

  void Awake() override;
  void OnEnable() override { currentXpTier = -1; }
  void OnDestroy() override;
  void OnValue(int value);
  void SetEchoXp();
  static XpTier GetXpTier(int value);
  engine::Color CurrentColor() const;

 private:
  void SetColor(engine::Color c);
  engine::Handle<Pickup> subscribed_;
};

// The short flash on the player at a collection; back to its pool after `time`.
class PickupEffect : public engine::Component {
 public:
  float time = 0.3f;
  float disableAtTime = 0;  // game time
  bool armed = false;

  void OnEnable() override;
  void Update() override;
  void DisableSelf();
};

// The player's pickup sphere: its radius is the PickupRange stat.
class DetectPickups : public engine::Component {
 public:
  engine::Handle<engine::SphereCollider> collider;

  void Start() override;
  void OnDestroy() override;
  void Refresh();
  void OnStatUpdate(EStat stat);
  // The player's inventory announced itself: its stats exist now.
  void OnPlayerInventoryInitialized(PlayerInventory* inventory);

 private:
  bool subscribed_ = false;
  engine::Event<PlayerInventory*>* inventoryEvent_ = nullptr;  // while waiting for the inventory
};

// The thrown orb that carries a powerup to the ground; it places the pickup where it first lands.
class PickupOrb : public engine::Component {
 public:
  static constexpr float timeout = 10;  // s of game time without a landing
  static constexpr float impulse = 15;

  engine::Handle<engine::GameObject> hitEffect;
  engine::Handle<engine::Renderer> trail;
  engine::Handle<engine::Rigidbody> rb;
  EPickup ePickup = EPickup::Health;
  float timeoutAtTime = 0;
  bool isDone = false;
  bool placedPickup = false;

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Set(EPickup kind);

 private:
  void Stop();
};
