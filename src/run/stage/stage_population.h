#pragma once
// What populates a generated stage: the templates the placer and the interactable spawner create
// by name (shrines, and the standing chests), the scene values they read from the stage data, and
// the hooks through which placement and the shrines reach the run.
#include <string_view>
#include <vector>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"

class HatData;
class PoolManager;
class RandomObjectPlacer;
class SpawnInteractables;

// The placer's shrine entries and fallback objects, the spawner's chests and rails, the pools'
// tumbleweed and burger templates.
void AddStagePopulation(RandomObjectPlacer& placer, SpawnInteractables& spawner, PoolManager& pools);

// Calls into parts that other work builds, recorded until they exist: the player model's hat.
struct PopulationCalls {
  static inline std::vector<const HatData*> hats;
  QR_SCOPE(Stage, hats);
  static inline std::vector<EItem> takenItems;  // the effect hub's take-item effect
  QR_SCOPE(Stage, takenItems);
};

// A population template by name ("ShrineCharge", "ShrineGreedGold", ...); none for other names.
// Made on first request, kept until the engine resets.
engine::GameObject* PopulationTemplate(std::string_view name);

// The chests stage generation places: the chest looks along the ground normal, so its model
// stands on its forward axis.
engine::GameObject* StandingChestTemplate(bool free);

// The stage-population hooks of the stage services (installed with the stage scene) and of the
// shrines (installed at boot).
void InstallPopulationStageServices();
void InstallPopulationHooks();
void RemovePopulationHooks();
bool PopulationHooksInstalled();
