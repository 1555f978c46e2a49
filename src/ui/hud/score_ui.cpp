#include "ui/hud/score_ui.h"

#include <algorithm>

#include "core/stats/stat_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "engine/text/text.h"

std::string ScoreUi::ScoreText(const StatModifier& statModifier, bool isPositive) {
  const std::string& color = isPositive ? MyColorUtility::positiveColorString : MyColorUtility::negativeColorString;
  std::string name = EnumUtility::EnumToReadable(engine::EnumName(statModifier.stat));
  if (!isPositive) name = engine::Format("<color={0}>{1}</color>", negativeNameColor, name);
  return engine::Format("<b><color={0}>{1}</color></b> {2}", color,
                        StatUtility::GetModificationString(statModifier, true), name);
}

void ScoreUi::AddScore(const StatModifier& statModifier, bool isPositive, bool useSfx, float sizeMultiplier) {
  lines.push_back(Line{ScoreText(statModifier, isPositive), {}, sizeMultiplier, useSfx, MyTime::time});
}

void ScoreUi::AddScore(const std::string& description, const std::string& header, bool isPositive, bool useSfx,
                       float sizeMultiplier) {
  (void)isPositive;
  lines.push_back(Line{description, header, sizeMultiplier, useSfx, MyTime::time});
}

void ScoreUi::Update() {
  std::erase_if(lines, [&](const Line& l) { return MyTime::time - l.spawnTime >= lineLifetime; });
}
