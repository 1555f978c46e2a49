/*
 * Keeps one row per entry of `statsToShow` in step with the player's stats. The first Refresh that
 * finds stats builds the rows and group gaps from the template row and the spacer; later ones just
 * rewrite the texts. A_StatUpdate drives it while the panel is active in the hierarchy, and
 * enabling the panel drives it too, so a change made while hidden appears on showing.
 */
#include "ui/hud/stats_ui.h"

#include <algorithm>

#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_utility.h"
#include "engine/text/text.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"

void StatEntry::Set(EStat value) {
  stat = value;
  if (engine::Label* l = t_stat.get()) l->SetText(LocalizationUtility::GetStatName(value));
  if (engine::Label* l = t_value.get()) {
    const bool precise = StatsUi::preciseExternalPassive && StatsUi::preciseExternalPassive();
    l->SetText(StatUtility::FormatStat(value, PlayerStats::GetStat(value), precise));
  }
}

void StatsUi::Awake() {
  if (subscribed_) return;
  PlayerStatsNew::A_StatUpdate.Add(this, &StatsUi::OnStatUpdate);
  subscribed_ = true;
}

void StatsUi::OnDestroy() {
  if (subscribed_) PlayerStatsNew::A_StatUpdate.Remove(this, &StatsUi::OnStatUpdate);
  subscribed_ = false;
}

void StatsUi::OnStatUpdate(EStat) {
  if (gameObject().activeInHierarchy()) Refresh();
}

void StatsUi::Refresh() {
  if (!PlayerStats::HasStats()) return;
  engine::GameObject* row = entryPrefab.get();
  if (entries.empty() && row) {
    engine::Transform* parent = row->transform().parent();
    engine::GameObject* spacer = spacerPrefab.get();
    std::size_t next = 0;
    for (std::size_t j = 0; j < statsToShow.size(); ++j) {
      engine::GameObject* copy = engine::Instantiate(*row, parent);
      copy->SetActive(true);
      entries.emplace_back(copy->GetComponent<StatEntry>());
      // j counts from zero and the test follows the copy, so spacers[0] = 7 puts the first gap
      // after the eighth row, and 13 puts the next one six rows later.
      if (next < spacers.size() && static_cast<int>(j) >= spacers[next]) {
        if (spacer) {
          engine::Instantiate(*spacer, parent)->SetActive(true);
          ++spacerCount_;
        }
        ++next;
      }
    }
    row->SetActive(false);
    if (spacer) spacer->SetActive(false);
  }
  for (std::size_t i = 0; i < entries.size() && i < statsToShow.size(); ++i)
    if (StatEntry* e = entries[i].get()) e->Set(statsToShow[i]);
  // The layout rebuild waits a frame after the texts are written; an inactive panel skips it.
  if (gameObject().activeInHierarchy()) StartRoutine(RebuildNextFrame());
}

engine::Routine StatsUi::RebuildNextFrame() {
  co_await engine::NextFrame();
  if (engine::RectTransform* root = rootTransformToRefresh.get()) UiUtility::RebuildUi(root);
}
