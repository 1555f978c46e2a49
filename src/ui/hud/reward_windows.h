#pragma once
// Builds the HUD's reward windows under a stage's HUD root: the queue, the level-up screen with its
// picker, the item feed and the windows of the other kinds, all routed in the queue.
#include "engine/core/core.h"

class UiManager;

void BuildRewardWindows(engine::GameObject& hud, UiManager& ui);
