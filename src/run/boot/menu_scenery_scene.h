#pragma once
// The main menu's 3D scenery from content (content/data/menu_scenery.json): the terrain, the
// background sets the map choice switches between (`forestBg`, `desertBg`, `dungeon`, `general`),
// the walking figures with their "Walking_Menu" animation, the sun, the ambience source and the
// camera rig's two poses. The dressing itself (MenuVisuals) follows map selection.
#include <string>

#include "engine/core/result.h"

class MainMenu;

// Builds the scenery into the scene being built and hands the menu its camera rig. A file that is
// missing or malformed is reported and leaves a plain sky and ground.
engine::Status BuildMenuScenery(MainMenu& menu, const std::string& contentDir);
