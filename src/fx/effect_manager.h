#pragma once
// The stage's effect hub. This holds the chest drop; damage numbers, hit effects and the rest of
// the hub's reactions join it with the stage's pools.
#include "engine/core/core.h"
#include "engine/math/math.h"

class EffectManager : public engine::Component {
 public:
  static inline engine::Handle<EffectManager> Instance;

  engine::Handle<engine::GameObject> openChestNormal;  // template of a normal chest
  int whatIsGround = -1;                               // configured layer mask; where dropped chests land

  void Awake() override;

  // A copy of the chest template on the ground below `position`, turned toward the player.
  // Nothing under the "no_items" rule; none when there is no ground below.
  engine::GameObject* SpawnChest(const engine::GameObject* chestTemplate, engine::Vector3 position);
};
