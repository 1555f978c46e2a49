/*
 * Turns the window's rows into a single centred message and writes it again whenever the locale
 * changes. Awake shows it once and subscribes, and OnDestroy takes the same subscription off.
 * ShowUnavailable may run repeatedly: it leaves at most one row active, and the next call finds
 * that row again as its first active one.
 */
#include "ui/menus/leaderboard_ui.h"

#include <cctype>
#include <string>

void LeaderboardUiNew::Awake() {
  ShowUnavailable();
  engine::Localization::SelectedLocaleChanged.Add(this, &LeaderboardUiNew::OnLocaleChanged);
}

void LeaderboardUiNew::OnDestroy() {
  engine::Localization::SelectedLocaleChanged.Remove(this, &LeaderboardUiNew::OnLocaleChanged);
}

void LeaderboardUiNew::ShowUnavailable() {
  LeaderboardEntryUi* message = nullptr;
  for (LeaderboardEntryUi* row : GetComponentsInChildren<LeaderboardEntryUi>(true)) {
    // The flag is read before the row is hidden below; with no row active there is no message to
    // fill.
    if (!message && row->gameObject().activeSelf()) message = row;
    row->gameObject().SetActive(false);
  }
  if (message) {
    const engine::Locale* locale = engine::Localization::SelectedLocale();
    const std::string code = locale ? locale->code : "en";
    // Only the first two letters count, so "es" and "ES-mx" are both Spanish, while a missing
    // locale falls back to "en".
    const bool spanish = code.size() >= 2 && std::tolower(static_cast<unsigned char>(code[0])) == 'e' &&
                         std::tolower(static_cast<unsigned char>(code[1])) == 's';
    if (engine::Label* name = message->playerName.get()) {
      name->transform().SetParent(&message->transform(), false);
      if (engine::RectTransform* r = name->GetComponent<engine::RectTransform>()) {
        // Stretched over the row with 8 units free on the left and the right.
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {-16, 0};
        // The offset cancels the pivot's share of the width: a pivot of 0 gives 8, 0.5 gives 0 and
        // 1 gives -8, each leaving the same margins.
        r->anchoredPosition = {8 - 16 * r->pivot.x, 0};
        r->MarkChanged();
      }
      name->alignment = engine::TextAlignment::Center;
      name->enableAutoSizing = true;
      name->fontSizeMin = 10;
      name->SetText(spanish ? "Clasificación no disponible" : "Leaderboard unavailable");
    }
    if (engine::Label* l = message->rank.get()) l->SetText("");
    if (engine::Label* l = message->score.get()) l->SetText("");
    if (engine::Image* i = message->playerIcon.get()) i->SetEnabled(false);
    if (engine::Image* i = message->characterIcon.get()) i->SetEnabled(false);
    if (engine::Image* i = message->localHighlight.get()) i->SetEnabled(false);
    if (engine::GameObject* o = message->hoverOverlay.get()) o->SetActive(false);
    message->gameObject().SetActive(true);
  }
  if (engine::GameObject* o = buffering.get()) o->SetActive(false);
  if (engine::Label* l = t_reset.get()) l->SetText("");
}
