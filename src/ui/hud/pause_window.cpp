/*
 * Builds the pause window's object tree in code and wires its components together.
 * BuildPauseWindow creates the dimmed root, fills the main page, adds the settings and map pages
 * as its siblings, and then puts the controller watcher and the quick-reset bar outside the
 * window. The components read their handles later, so the window is kept inactive while these are
 * being set. Buttons reach PauseUi through a handle copied into their callbacks.
 */
#include "ui/hud/pause_window.h"

#include <string>

#include "ui/framework/localization_utility.h"
#include "ui/framework/localized_label.h"
#include "ui/hud/hud_widgets.h"
#include "ui/hud/levelup_window.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/stats_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/menus/navigation.h"
#include "ui/menus/run_config_ui.h"
#include "ui/menus/settings/settings_window.h"

namespace {

using engine::Color;
using engine::Vector2;

// Looks the text up once, while building; a label filled with the result keeps that string until
// something sets it again. The pause title and the menu buttons are bound by key through
// LocalizedLabel::Bind.
std::string Text(const char* key) { return LocalizationUtility::GetLocalizedString("Game_PauseUi", key); }

// A page with a title and a back button (the settings and map pages until their windows come).
engine::GameObject* BackPage(engine::Transform& parent, const std::string& name, const char* titleKey,
                             engine::Handle<PauseUi> pause) {
  engine::RectTransform* page = engine::ui::CreateChild(parent, name);
  page->Stretch();
  engine::Transform& t = page->transform();
  hudw::Panel(t, name + "Panel", {0, 0}, {1100, 760}, hudw::kPanel);
  hudw::Text(t, name + "Title", {0, 300}, {1000, 90}, 64, engine::TextAlignment::Center)->SetText(Text(titleKey));
  // The handle is captured by value and tested at the click, so a window that is gone by then is
  // not called.
  MyButtonNormal* back = hudw::Button(t, name + "Back", {0, -300}, {320, 80}, Text("BACK"), [pause] {
    if (pause) pause->Back();
  });
  back->gameObject().AddComponent<BackEscape>();  // Escape and the controller's B go back too
  // Pages start hidden because PauseUi::Awake shows the main page without hiding the others; one
  // left active would show together with it at the first opening.
  page->gameObject().SetActive(false);
  return &page->gameObject();
}

// The settings window, as in the main menu; its back button and Escape go back to the pause.
engine::GameObject* SettingsPage(engine::Transform& parent, engine::Handle<PauseUi> pause) {
  engine::RectTransform* page = engine::ui::CreateChild(parent, "PauseOptions");
  page->Stretch();
  // Calls Back rather than GoToMain, because Back stamps the frame and the same cancel then does
  // not close the whole window.
  BuildSettingsWindow(page->transform(), [pause] {
    if (pause) pause->Back();
  });
  page->gameObject().SetActive(false);
  return &page->gameObject();
}

// The run in progress: map, tier, silver multiplier and challenge, under the buttons.
void RunPanel(engine::Transform& parent) {
  engine::Image* panel = hudw::Panel(parent, "PauseRunConfig", {-700, -380}, {340, 230}, hudw::kPanel);
  engine::Transform& t = panel->transform();
  auto* run = panel->gameObject().AddComponent<RunConfigUi>();
  run->t_mapName = hudw::Text(t, "RunMapName", {0, 80}, {320, 44}, 32, engine::TextAlignment::Center);
  run->t_mapTier = hudw::Text(t, "RunMapTier", {0, 40}, {320, 36}, 26, engine::TextAlignment::Center);
  run->t_silverMultiplier = hudw::Text(t, "RunSilver", {0, 4}, {320, 36}, 26, engine::TextAlignment::Center);
  engine::RectTransform* challenge = hudw::Rect(t, "RunChallenge", {0, -62}, {320, 96});
  run->t_challengeName = hudw::Text(challenge->transform(), "RunChallengeName", {0, 26}, {320, 36}, 24,
                                    engine::TextAlignment::Center, Color(1, 0.6f, 0.3f, 1));
  run->t_challengeDescription = hudw::Text(challenge->transform(), "RunChallengeDescription", {0, -18}, {320, 56}, 18,
                                           engine::TextAlignment::Top, Color(0.85f, 0.85f, 0.85f, 1));
  challenge->gameObject().SetActive(false);  // shown for a challenge run
  run->challenge = &challenge->gameObject();
}

}  // namespace

StatsUi* BuildStatsPanel(engine::Transform& parent, engine::Vector2 position) {
  engine::Image* panel = hudw::Panel(parent, "StatsPanel", position, {420, 880}, hudw::kPanel);
  auto* stats = panel->gameObject().AddComponent<StatsUi>();
  engine::Transform& t = panel->transform();
  hudw::Text(t, "StatsHeading", {0, 405}, {400, 50}, 32, engine::TextAlignment::Center)->SetText(Text("STATS"));
  engine::RectTransform* list = hudw::Rect(t, "StatsList", {0, -25}, {400, 810});
  auto* layout = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  // With control off the group places the rows but keeps their own sizes, 24 units for an entry
  // and 12 for a spacer; 33 entries take 792 of the list's 810 before any spacing.
  layout->childControlHeight = false;
  layout->childControlWidth = false;
  layout->childAlignment = engine::TextAlignment::Top;
  engine::RectTransform* row = hudw::Rect(list->transform(), "StatRow", {0, 0}, {400, 24});
  auto* entry = row->gameObject().AddComponent<StatEntry>();
  entry->t_stat = hudw::Text(row->transform(), "StatName", {-60, 0}, {280, 24}, 20, engine::TextAlignment::Left);
  entry->t_value = hudw::Text(row->transform(), "StatValue", {130, 0}, {130, 24}, 20, engine::TextAlignment::Right,
                              Color(1, 0.9f, 0.55f, 1));
  stats->entryPrefab = &row->gameObject();
  stats->spacerPrefab = &hudw::Rect(list->transform(), "StatSpacer", {0, 0}, {400, 12})->gameObject();
  stats->rootTransformToRefresh = list;
  return stats;
}

void BuildPauseWindow(engine::GameObject& hud, UiManager& ui) {
  engine::Image* root = hudw::Cover(hud.transform(), "PauseUi", Color(0, 0, 0, 0.6f), true);
  engine::GameObject& window = root->gameObject();
  window.SetActive(false);  // closed; its Awake waits for the first opening
  auto* pause = window.AddComponent<PauseUi>();
  engine::Handle<PauseUi> p = pause;
  engine::Transform& w = window.transform();

  engine::RectTransform* main = engine::ui::CreateChild(w, "PauseMain");
  main->Stretch();
  engine::Transform& m = main->transform();
  LocalizedLabel::Bind(*hudw::Text(m, "PauseTitle", {0, 470}, {1200, 100}, 72, engine::TextAlignment::Center),
                       "Game_PauseUi", "PAUSED");
  struct Entry {
    const char* name;
    const char* key;
    void (PauseUi::*action)();
  };
  const Entry buttons[] = {{"PauseResume", "RESUME", &PauseUi::Resume},   {"PauseRestart", "RESTART", &PauseUi::Restart},
                           {"PauseSettings", "SETTINGS", &PauseUi::GoToOptions}, {"PauseMap", "MAP", &PauseUi::GoToMap},
                           {"PauseExit", "EXIT", &PauseUi::Exit}};
  float y = 200;
  for (const Entry& e : buttons) {
    auto action = e.action;
    MyButtonNormal* b = hudw::Button(m, e.name, {-700, y}, {340, 84}, Text(e.key), [p, action] {
      if (PauseUi* target = p.get()) (target->*action)();
    });
    if (auto* label = b->GetComponentInChildren<engine::Label>(true)) LocalizedLabel::Bind(*label, "Game_PauseUi", e.key);
    // The step is the button height of 84 plus a gap of 20, giving 200, 96, -8, -112 and -216. A
    // sixth button would land at -320 and run into the run panel, which sits at -380 and is 230
    // high.
    y -= 104;
  }
  pause->inventory = BuildInventoryPanel(m, "Pause", {-260, -40});
  engine::Image* items = hudw::Panel(m, "PauseItemsPanel", {170, -40}, {420, 880}, Color(0.07f, 0.07f, 0.1f, 0.6f));
  pause->itemsPanel = items->rectTransform();
  BuildStatsPanel(m, {640, -40});
  RunPanel(m);
  // PauseUi::Awake opens `main` at the first activation, so the handle has to be set while the
  // window is still inactive.
  pause->main = &main->gameObject();
  pause->options = SettingsPage(w, p);
  pause->map = BackPage(w, "PauseMapPage", "MAP", p);
  ui.pause = pause;

  // Gets its own object under the HUD: the window is inactive while closed, and a component on it
  // would receive no updates then, just when it has to open the window.
  auto* handler = engine::GameObject::Create("PauseHandler", &hud.transform())->AddComponent<PauseHandler>();
  handler->pauseUi = pause;

  engine::RectTransform* reset = engine::ui::CreateChild(hud.transform(), "QuickReset");
  reset->Stretch();
  // Sits on the outer object, which StopProgress leaves active. On `content`, which StopProgress
  // switches off, it would stop its own Update and miss the next press.
  auto* bar = reset->gameObject().AddComponent<ResetRunUi>();
  engine::Image* content = hudw::Panel(reset->transform(), "QuickResetBar", {0, -400}, {620, 44}, Color(0, 0, 0, 0.7f));
  engine::Image* fill = hudw::Panel(content->transform(), "QuickResetFill", {0, 0}, {600, 28}, Color(0.9f, 0.25f, 0.2f, 1));
  // `fillAmount` shows only on a Filled image; without this the bar would look full throughout the
  // hold.
  fill->type = engine::ImageType::Filled;
  fill->fillAmount = 0;
  engine::Label* caption =
      hudw::Text(content->transform(), "QuickResetCaption", {0, 50}, {620, 44}, 30, engine::TextAlignment::Center);
  caption->SetText(Text("QUICK_RESET"));
  // Matches the state StopProgress leaves behind. The caption is a child of the panel with a flag
  // of its own, so StartProgress has to switch on both.
  content->gameObject().SetActive(false);
  caption->gameObject().SetActive(false);
  bar->content = &content->gameObject();
  bar->progressBar = fill;
  bar->text = caption;
}
