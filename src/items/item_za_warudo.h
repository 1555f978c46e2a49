#pragma once
// The revive item: a hit that would kill the player starts a time freeze instead and uses up one
// copy. The player's damage intake carries it out; the item itself has no hooks.
#include "items/item_no_implementation.h"

class ItemZaWarudo : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  static inline float freezeTime = 15;  // seconds of the time freeze
};
