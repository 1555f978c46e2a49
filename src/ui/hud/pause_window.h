#pragma once
// The drawn pause window, the quick-reset bar and the pause watcher under a stage's HUD root.
//
//   main page:  title, resume / restart / settings / map / exit, the inventory view, the empty
//               items panel (filled by the items HUD) and the player's stats panel
//   settings and map pages: a title and a back button to the main page
#include "engine/core/core.h"

class UiManager;

void BuildPauseWindow(engine::GameObject& hud, UiManager& ui);
