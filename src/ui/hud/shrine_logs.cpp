#include "ui/hud/shrine_logs.h"

#include "core/util/my_color_utility.h"
#include "core/stats/stat_utility.h"
#include "core/util/text_utility.h"
#include "engine/text/text.h"

std::string ShrineLogs::LineOf(const StatModifier& modifier) {
  bool positive = modifier.modifyType == EStatModifyType::Multiplication ? modifier.modification >= 1
                                                                         : modifier.modification >= 0;
  const std::string& color = positive ? MyColorUtility::positiveColorString : MyColorUtility::negativeColorString;
  return engine::Format("<color={0}>{1}</color> {2}", color, StatUtility::GetModificationString(modifier, true),
                        EnumUtility::EnumToReadable(engine::EnumName(modifier.stat)));
}

void ShrineLogs::AddLog(const StatModifier& statModifier, bool isNew) {
  logs.push_back(Entry{statModifier, isNew});
  if (!isNew) return;
  if (ShrineLogs* widget = current.get(); widget && widget->isSetUp) widget->lines.push_back(LineOf(statModifier));
}

void ShrineLogs::SetUp() {
  current = this;
  isSetUp = true;
  lines.clear();
  for (const Entry& e : logs) lines.push_back(LineOf(e.modifier));
}
