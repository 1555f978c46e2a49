#pragma once
// The chests' scene templates, built from primitives: a chest per kind (its colour tells the
// kind), the dropped open chest, and the small effects around chests (the free-chest notice, the
// discard puff and the banish card).
#include "core/enums/chest.h"
#include "engine/core/core.h"

struct ChestTemplates {
  static engine::GameObject* Chest(EChest chestType);
  static engine::GameObject* OpenChestNormal();
  static engine::GameObject* FreeChestNotice();
  static engine::GameObject* Discard();
  static engine::GameObject* Banish();
  static engine::Color ChestColor(EChest chestType);
  static constexpr float effectLifetime = 1.5f;  // s the small effects stay
};
