#pragma once
// The stage's effect templates, built from content/data/effects.json: particle bursts (blood,
// dust, crit and hit effects, footsteps, the exploder's flash and blast, item effects, the storm)
// and primitive looks (warnings, the lantern sphere, tornadoes, item icons and the quest objects).
// The scene builders hand them to the effect hub and to the pool manager; without loaded data a
// stage simply has none of them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/result.h"

namespace engine {
class GameObject;
}
class EffectManager;
class PoolManager;

struct EffectTemplates {
  // Reads `<contentFolder>/data/effects.json`; a broken file is refused as a whole.
  static engine::Status Load(const std::string& contentFolder);
  static engine::Status LoadText(std::string_view text);
  static bool loaded();
  static void Clear();
  // A new template of the named burst (the stage's splashes); none for an unknown name or without
  // loaded data.
  static engine::GameObject* BurstByName(std::string_view name);
  // Makes the templates and sets them on the hub and on the pools (before the pools start).
  static void Dress(EffectManager& hub, PoolManager& pools);
  // The bursts and looks ("bursts.<name>", "looks.<name>") the dressings so far asked for that the
  // loaded data does not have; each is also logged as a warning when the dressing ends.
  static std::vector<std::string> MissingNames();
};
