#pragma once
// The Beacon's healing circle at a completed charge shrine: while the player holds a Beacon it
// heals a player standing in it every half second of game time, growing with the Beacon copies.
// Each zone follows the Beacon count through the item announcements for the life of its stage.
#include "core/enums/item.h"
#include "engine/core/core.h"

class HealingZone : public engine::Component {
 public:
  float healInterval = 0.5f;  // game seconds between heals
  float nextHealTime = 0;
  float radius = 5;             // kept when the held Beacon is not the Beacon class
  float healPerInterval = 1;
  float defaultHealingPerInterval = 1;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  // Without a Beacon the zone switches its object off; with one it takes the Beacon's radius and
  // heal and scales itself to the radius (the look is one unit across per unit of radius).
  void RefreshStats();

  // A zone object with its look at scale 1: a flat translucent disc of radius 1 on the ground.
  static engine::GameObject* CreateTemplate();

 private:
  void OnItemAdded(EItem eItem);
  void OnItemRemoved(EItem eItem, bool showEffect);
  bool subscribed_ = false;
};
