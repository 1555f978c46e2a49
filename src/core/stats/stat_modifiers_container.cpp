/*
 * Overwrites a matching modify type in place, so replacing an entry keeps its position.
 */
#include "core/stats/stat_modifiers_container.h"

void StatModifiersContainer::SetModifier(const StatModifier& statModifier) {
  for (StatModifier& m : modifiers_) {
    if (m.modifyType == statModifier.modifyType) {
      m = statModifier;
      return;
    }
  }
  modifiers_.push_back(statModifier);
}
