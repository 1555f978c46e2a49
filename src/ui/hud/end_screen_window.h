#pragma once
// The drawn end screen under a stage's HUD root: the block wipe, the player-only render, the death
// banner and background, and the page group with the continue button, the statistics page
// (summary, inventory, damage table, completed quests, menu and restart), the (empty) leaderboard
// page and the victory card; beside it the death's post-processing volume.
#include "engine/core/core.h"

class UiManager;
class DeathScreen;

DeathScreen* BuildEndScreen(engine::GameObject& hud, UiManager& ui);
