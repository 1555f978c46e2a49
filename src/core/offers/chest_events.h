#pragma once
// The chest announcements: a chest interactable opened, and a dropped open chest opened. Declared
// in the base layer so the items that count chests (the credit cards) hear them from below the
// chests; the chests raise them under their own names.
#include "engine/core/event.h"

struct ChestEvents {
  static inline engine::Event<> A_ChestOpened;
  static inline engine::Event<> A_OpenChestOpened;
};
