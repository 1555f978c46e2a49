#pragma once
// The drawn pause window, the quick-reset bar and the pause watcher under a stage's HUD root.
//
//   main page:  title, resume / restart / settings / map / exit, the inventory view, the empty
//               items panel (filled by the items HUD) and the player's stats panel
//   settings and map pages: a title and a back button to the main page
#include "engine/core/core.h"
#include "engine/math/math.h"

class UiManager;
class StatsUi;

void BuildPauseWindow(engine::GameObject& hud, UiManager& ui);
// The player's stats panel at `position` under `parent`: a column of name and value rows.
StatsUi* BuildStatsPanel(engine::Transform& parent, engine::Vector2 position);
