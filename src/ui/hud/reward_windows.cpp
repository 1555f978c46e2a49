/*
 * Assembles a stage's HUD in one pass and links its parts to each other as they are made. An inner
 * stretched object holds what fades together, and the windows hang off the root beside it. The
 * encounter queue receives the level-up screen and the chest, encounter, microwave and item
 * windows, while ui keeps the inner object, its group, the queue and the feed.
 */
#include "ui/hud/reward_windows.h"

#include "engine/ui/ui.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/items_hud.h"
#include "ui/hud/kind_encounter_window.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/levelup_window.h"
#include "ui/hud/end_screen_window.h"
#include "ui/hud/microwave_ui.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/pause_window.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

void BuildRewardWindows(engine::GameObject& hud, UiManager& ui) {
  // The HUD root is the stage's canvas, under the persistent UI (its selection arrow draws on top).
  auto* rect = hud.GetComponent<engine::RectTransform>();
  if (!rect) rect = hud.AddComponent<engine::RectTransform>();
  // A root that already has a canvas keeps its own sorting order; 10 is given only to a canvas
  // added here.
  if (!hud.GetComponent<engine::Canvas>()) hud.AddComponent<engine::Canvas>()->sortingOrder = 10;
  if (!hud.GetComponent<engine::CanvasScaler>()) hud.AddComponent<engine::CanvasScaler>();
  engine::RectTransform* proper = engine::ui::CreateChild(hud.transform(), "Hud");
  proper->Stretch();
  ui.hud = &proper->gameObject();
  ui.hudGroup = proper->gameObject().AddComponent<engine::CanvasGroup>();
  engine::GameObject::Create("IconManager", &hud.transform())->AddComponent<IconManager>();

  auto* queue = hud.AddComponent<EncounterWindows>();
  ui.encounterWindows = queue;
  ui.feed = ServerFeed::Build(proper->transform());

  engine::RectTransform* levelup = engine::ui::CreateChild(hud.transform(), "LevelupScreen");
  levelup->Stretch();
  auto* screen = levelup->gameObject().AddComponent<LevelupScreen>();
  auto* picker = levelup->gameObject().AddComponent<UpgradePicker>();
  picker->levelupScreen = screen;
  screen->upgradePicker = picker;
  queue->levelupScreen = screen;
  // Both links between screen and picker are set before this call, so the window builder can
  // follow either one.
  BuildLevelupWindow(*levelup, *screen, *picker);

  BuildPauseWindow(hud, ui);
  BuildEndScreen(hud, ui);

  auto kindWindow = [&hud](const char* name) {
    return engine::GameObject::Create(name, &hud.transform())->AddComponent<KindEncounterWindow>();
  };
  queue->chestWindow = BuildChestWindow(hud, *screen);
  queue->genericEncounterWindow = EncounterUi::Build(hud);
  queue->microwaveWindow = MicrowaveUi::Build(hud);
  queue->itemPickWindow = kindWindow("ItemPickWindow");
  // Comes last because it reads ui.pause and the screen's upgradeInventoryUi as the builders above
  // leave them.
  BuildItemsHud(*proper, ui.pause.get(), screen->upgradeInventoryUi.get());
}
