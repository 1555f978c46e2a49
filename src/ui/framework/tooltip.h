#pragma once
// Link tooltips in rich text: a stat's name that shows the stat's description when pointed at.
#include <string>

#include "core/enums/stat.h"

class Tooltip {
 public:
  // The stat's readable name in the colour, inside a link whose id is the stat's enum name.
  static std::string GetTooltipString(EStat stat, const std::string& color);
};
