#include "ui/hud/pause_window.h"

#include <string>

#include "ui/framework/localization_utility.h"
#include "ui/hud/hud_widgets.h"
#include "ui/hud/levelup_window.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"

namespace {

using engine::Color;
using engine::Vector2;

std::string Text(const char* key) { return LocalizationUtility::GetLocalizedString("Game_PauseUi", key); }

// A page with a title and a back button (the settings and map pages until their windows come).
engine::GameObject* BackPage(engine::Transform& parent, const std::string& name, const char* titleKey,
                             engine::Handle<PauseUi> pause) {
  engine::RectTransform* page = engine::ui::CreateChild(parent, name);
  page->Stretch();
  engine::Transform& t = page->transform();
  hudw::Panel(t, name + "Panel", {0, 0}, {1100, 760}, hudw::kPanel);
  hudw::Text(t, name + "Title", {0, 300}, {1000, 90}, 64, engine::TextAlignment::Center)->SetText(Text(titleKey));
  hudw::Button(t, name + "Back", {0, -300}, {320, 80}, Text("BACK"), [pause] {
    if (pause) pause->GoToMain();
  });
  page->gameObject().SetActive(false);
  return &page->gameObject();
}

}  // namespace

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
  hudw::Text(m, "PauseTitle", {0, 470}, {1200, 100}, 72, engine::TextAlignment::Center)->SetText(Text("PAUSED"));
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
    hudw::Button(m, e.name, {-700, y}, {340, 84}, Text(e.key), [p, action] {
      if (PauseUi* target = p.get()) (target->*action)();
    });
    y -= 104;
  }
  pause->inventory = BuildInventoryPanel(m, "Pause", {-260, -40});
  engine::Image* items = hudw::Panel(m, "PauseItemsPanel", {170, -40}, {420, 880}, Color(0.07f, 0.07f, 0.1f, 0.6f));
  pause->itemsPanel = items->rectTransform();
  pause->main = &main->gameObject();
  pause->options = BackPage(w, "PauseOptions", "SETTINGS", p);
  pause->map = BackPage(w, "PauseMapPage", "MAP", p);
  ui.pause = pause;

  auto* handler = engine::GameObject::Create("PauseHandler", &hud.transform())->AddComponent<PauseHandler>();
  handler->pauseUi = pause;

  engine::RectTransform* reset = engine::ui::CreateChild(hud.transform(), "QuickReset");
  reset->Stretch();
  auto* bar = reset->gameObject().AddComponent<ResetRunUi>();
  engine::Image* content = hudw::Panel(reset->transform(), "QuickResetBar", {0, -400}, {620, 44}, Color(0, 0, 0, 0.7f));
  engine::Image* fill = hudw::Panel(content->transform(), "QuickResetFill", {0, 0}, {600, 28}, Color(0.9f, 0.25f, 0.2f, 1));
  fill->type = engine::ImageType::Filled;
  fill->fillAmount = 0;
  engine::Label* caption =
      hudw::Text(content->transform(), "QuickResetCaption", {0, 50}, {620, 44}, 30, engine::TextAlignment::Center);
  caption->SetText(Text("QUICK_RESET"));
  content->gameObject().SetActive(false);
  caption->gameObject().SetActive(false);
  bar->content = &content->gameObject();
  bar->progressBar = fill;
  bar->text = caption;
}
