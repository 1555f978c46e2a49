#include "ui/hud/reward_windows.h"

#include "ui/hud/encounter_windows.h"
#include "ui/hud/kind_encounter_window.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

void BuildRewardWindows(engine::GameObject& hud, UiManager& ui) {
  auto* queue = hud.AddComponent<EncounterWindows>();
  ui.encounterWindows = queue;
  ui.feed = hud.AddComponent<ServerFeed>();

  engine::GameObject* levelup = engine::GameObject::Create("LevelupScreen", &hud.transform());
  auto* screen = levelup->AddComponent<LevelupScreen>();
  engine::GameObject* panel = engine::GameObject::Create("Window", &levelup->transform());
  panel->SetActive(false);
  screen->window = panel;
  auto* picker = levelup->AddComponent<UpgradePicker>();
  picker->levelupScreen = screen;
  screen->upgradePicker = picker;
  queue->levelupScreen = screen;

  auto kindWindow = [&hud](const char* name) {
    return engine::GameObject::Create(name, &hud.transform())->AddComponent<KindEncounterWindow>();
  };
  queue->chestWindow = kindWindow("ChestWindow");
  queue->genericEncounterWindow = kindWindow("EncounterWindow");
  queue->microwaveWindow = kindWindow("MicrowaveWindow");
  queue->itemPickWindow = kindWindow("ItemPickWindow");
}
