#pragma once
// Builds the HUD under a stage's HUD root: its canvas, the HUD proper (hidden until the spawn
// portal closes, faded by show_hud), the icons, the pause window, the end screen, and the reward windows: the
// queue, the drawn level-up screen with its picker, the item feed and the windows of the other
// kinds, all routed in the queue.
#include "engine/core/core.h"

class UiManager;

void BuildRewardWindows(engine::GameObject& hud, UiManager& ui);
