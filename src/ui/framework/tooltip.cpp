#include "ui/framework/tooltip.h"

#include "engine/text/text.h"
#include "ui/framework/localization_utility.h"

std::string Tooltip::GetTooltipString(EStat stat, const std::string& color) {
  return engine::Format("<link=\"{0}\"><color={1}>{2}</color></link>", engine::EnumName(stat), color,
                        LocalizationUtility::GetStatName(stat));
}
