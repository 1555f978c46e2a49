/*
 * Stores stat changes for the run and shows them as coloured text rows. A change that reaches
 * AddLog before Start is only stored in the static list; Start then replays that list through
 * AddLog with isNew false, so nothing is stored twice. From then on one AddLog call both stores
 * the change and makes its row.
 */
#include "ui/hud/shrine_logs.h"

#include "core/stats/stat_utility.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "engine/text/enum.h"
#include "ui/framework/tooltip.h"

void ShrineLogEntry::Set(const std::string& s) {
  if (engine::Label* label = text.get()) label->SetText(s);
  if (TextSizer* sizer = textSizer.get()) {
    sizer->Refresh();
    sizer->Recalculate();
  }
  if (auto* rect = GetComponent<engine::RectTransform>()) UiUtility::RebuildUi(rect);
}

// A multiplication of 0.9 is bad and one of exactly 1 is not; for other types -5 is bad and 0 is
// not. Which stat changes plays no part.
bool ShrineLogs::IsBadChange(const StatModifier& modifier) {
  return modifier.modifyType == EStatModifyType::Multiplication ? modifier.modification < 1
                                                                : modifier.modification < 0;
}

std::string ShrineLogs::RowText(const StatModifier& modifier) {
  const std::string& color = IsBadChange(modifier) ? MyColorUtility::requirementMissingColor
                                                   : MyColorUtility::requirementCompletedColor;
  return "<color=" + color + ">" + StatUtility::GetModificationString(modifier, false) + "</color> " +
         EnumUtility::EnumToReadable(modifier.stat);
}

void ShrineLogs::AddLog(const StatModifierPtr& statModifier, bool isNew) {
  if (!isInitialized) {
    shownLog.push_back(statModifier);
    return;
  }
  if (isNew) shownLog.push_back(statModifier);
  engine::GameObject* row = prefab.get();
  if (!statModifier || !row) return;
  engine::GameObject* copy = engine::Instantiate(*row, row->transform().parent(), false);
  // The template is kept inactive, so its copy has to be switched on.
  copy->SetActive(true);
  auto* entry = copy->GetComponent<ShrineLogEntry>();
  if (entry) {
    entry->Set(RowText(*statModifier));
    rows.emplace_back(entry);
  }
  if (auto* rect = GetComponent<engine::RectTransform>()) UiUtility::RebuildUi(rect);
}

void ShrineLogs::Start() {
  isInitialized = true;
  // A copy: replaying walks the run's log while AddLog may not grow it, but stays safe if it did.
  const std::vector<StatModifierPtr> logged = shownLog;
  for (const StatModifierPtr& m : logged) AddLog(m, false);
}
