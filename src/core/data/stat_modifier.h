#pragma once
// One change of one stat. Modifiers are shared by reference: a tome's own modifier handed out in a
// first-level offer is the asset's object, so keep them behind StatModifierPtr.
#include <memory>
#include <vector>

#include "core/enums/stat.h"

struct StatModifier {
  EStat stat = EStat::MaxHealth;
  EStatModifyType modifyType = EStatModifyType::Addition;
  float modification = 0;
};

using StatModifierPtr = std::shared_ptr<StatModifier>;
using StatModifierList = std::vector<StatModifierPtr>;

inline StatModifierPtr MakeStatModifier(EStat stat, EStatModifyType type, float modification) {
  return std::make_shared<StatModifier>(StatModifier{stat, type, modification});
}

// A configured weight of one stat category (characters use them to bias random stat offers).
struct StatCategoryRatio {
  EStatCategory category = EStatCategory::Offensive;
  float value = 0;
};
