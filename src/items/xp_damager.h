#pragma once
// Experience pickups that damage the enemies they fly through while the player holds Shattered
// Wisdom. The damager on a pooled pickup is armed each time the pickup becomes active: a pickup
// that became active before the item was held stays harmless until it comes out of the pool again.
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

class Pickup;
struct DamageContainer;

class XpDamager : public engine::Component {
 public:
  engine::Handle<Pickup> pickup;
  bool isEnabled = false;
  float damage = 0;
  float radius = 0.4f;
  engine::Vector3 dir;      // the last step's movement
  engine::Vector3 lastPos;
  std::unordered_map<const engine::Collider*, float> enemyHitCooldowns;  // game time of the last hit
  float hitCooldown = 0.2f;

  static constexpr std::string_view damageSource = "ShatteredWisdom";
  static inline DamageContainer* reuseDc = nullptr;  // the record of the last hit
  // The effect hub's weapon-less enemy hit effect at a point along a direction. Not installed: no
  // effect is shown.
  static inline std::function<void(engine::Vector3 position, engine::Vector3 direction)> enemyHitEffect;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void HitEnemy(const engine::Collider& collider);

 private:
  void OnValueUpdated(int value);
  static std::vector<engine::RaycastHit>& Hits();
  engine::Handle<Pickup> subscribed_;
  bool hasLastPos_ = false;
};
