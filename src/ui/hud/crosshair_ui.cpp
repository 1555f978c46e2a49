#include "ui/hud/crosshair_ui.h"

#include "engine/render/render.h"
#include "progression/saves/save_manager.h"

engine::Vector3 CrosshairUi::GetCrosshairRaycastPosition() {
  float h = 0.5f;
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
    h = saves->config->cfGameSettings.crosshair_height;
  h = engine::Mathf::Clamp01(h);
  float halfWidth = static_cast<float>(engine::Screen::width()) * 0.5f;
  float halfHeight = static_cast<float>(engine::Screen::height()) * 0.5f;
  return engine::Vector3(halfWidth, halfHeight * (1.0f + yMin + h * (yMax - yMin)), 0.0f);
}
