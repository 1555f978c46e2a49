#pragma once
// The chest announcements: a paid chest bought, a chest interactable opened, and a dropped open
// chest opened. Declared in the base layer so that what counts chests (the statistics, the credit
// cards) hears them from below the chests; the chests raise them under their own names.
#include "engine/core/event.h"

struct ChestEvents {
  static inline engine::Event<> A_ChestBought;
  static inline engine::Event<> A_ChestOpened;
  static inline engine::Event<> A_OpenChestOpened;
};
