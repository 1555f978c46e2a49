#pragma once
// The level-up screen's drawn window on the HUD canvas: title and flavour line, three offer
// buttons, the paid utility buttons and the merchant's leave button, the banish-mode overlay and
// the inventory panel. Every element has its own object name, so the frame's draw list shows what
// is on screen.
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class LevelupScreen;
class UpgradePicker;
class UpgradeInventoryUI;

// Builds the window under `canvas` (a root canvas's rect) and wires it to the screen and picker.
void BuildLevelupWindow(engine::RectTransform& canvas, LevelupScreen& screen, UpgradePicker& picker);

// The inventory panel (weapon, tome, item and banished rows) at `position` under `parent`; its
// objects' names start with `prefix`. The level-up window and the pause window show one each.
UpgradeInventoryUI* BuildInventoryPanel(engine::Transform& parent, const std::string& prefix, engine::Vector2 position);
