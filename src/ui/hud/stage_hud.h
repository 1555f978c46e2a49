#pragma once
// The stage HUD's meters in our own layout, under the HUD root's `hud` object: health and the
// low-health vignette, experience, the counters and gain popups, the clocks and final-swarm panel,
// the time-freeze and gold overlays, the crosshair, the boss rows and the enemy-scaling panel, and
// the screen tint the root holds as colorFilterUi.
#include "engine/core/core.h"

class UiManager;

void BuildStageHud(UiManager& ui);
// The zap passive's bar floating over the player; the player's start switches it on or off.
void AddZapBar(engine::GameObject& player);
