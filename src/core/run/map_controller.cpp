/*
 * Recognises the main menu by the active scene's name.
 */
#include "core/run/map_controller.h"

#include "engine/core/core.h"

bool MapController::IsMainMenu() { return engine::SceneManager::GetActiveScene().name() == mainMenuSceneName; }
