#pragma once
// The current changes one owner (an item, a passive ability, a weapon passive) makes to one stat:
// at most one modifier per modify type, a new one of a type replacing the old.
#include <vector>

#include "core/data/stat_modifier.h"

class StatModifiersContainer {
 public:
  void SetModifier(const StatModifier& statModifier);
  // In the order in which their modify types were first stored.
  const std::vector<StatModifier>& GetModifiers() const { return modifiers_; }

 private:
  std::vector<StatModifier> modifiers_;  // at most three, so a scan beats a map
};
