#pragma once
// World icons of an item taken from the player (it hovers, then flies to its target) and of one
// handed back. Each shows the unlockable's icon and goes away when its flight is over.
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"

class UnlockableBase;

class StealWeaponWui : public engine::Component {
 public:
  std::string icon;
  engine::Handle<engine::Transform> target;
  engine::Vector3 targetOffset;
  float hoverTime = 0, moveTime = 0, scale = 1;
  bool useScaleDown = false;
  float timer = 0;  // game seconds since Set

  void Set(const UnlockableBase& unlockable, engine::Transform* targetTransform, engine::Vector3 offset,
           float hover, float move, float iconScale, bool scaleDown);
  void Update() override;

 private:
  engine::Vector3 start_;
};

class ReturnWeaponWui : public engine::Component {
 public:
  std::string icon;
  float lifetime = 1.5f;  // game seconds on screen
  float timer = 0;

  void Set(const UnlockableBase& unlockable);
  void Update() override;
};
