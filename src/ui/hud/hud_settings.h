#pragma once
// The settings sections the HUD meters read, none before the saves are loaded, and the integer
// value of a setting change (settings announce ints for int fields, floats for float fields).
#include <any>

#include "progression/saves/save_manager.h"

struct HudSettings {
  static const CFGameSettings* Game() {
    const SaveManager* saves = SaveManager::Instance;
    return saves && saves->config ? &saves->config->cfGameSettings : nullptr;
  }
  static const CFVisualsSettings* Visuals() {
    const SaveManager* saves = SaveManager::Instance;
    return saves && saves->config ? &saves->config->cfVisualsSettings : nullptr;
  }
  static int AsInt(const std::any& value) {
    if (const int* i = std::any_cast<int>(&value)) return *i;
    if (const float* f = std::any_cast<float>(&value)) return static_cast<int>(*f);
    if (const bool* b = std::any_cast<bool>(&value)) return *b ? 1 : 0;
    return -1;
  }
  static float AsFloat(const std::any& value) {
    if (const float* f = std::any_cast<float>(&value)) return *f;
    if (const int* i = std::any_cast<int>(&value)) return static_cast<float>(*i);
    return 0;
  }
};
