#pragma once
// Interactables driven end to end: the microwave (placed in front of the player, its window
// opened, the Clover cooked, collected and the used-up machine exploding; a controller variant
// waits for a pad to do the same) and the greed shrine used through the player's detector.
#include "engine/routines/routines.h"

class MapGenerationController;
class ProbeRegistry;
class MyPlayer;

class InteractableProbes {
 public:
  // Registers "ProbeMicrowave" and "ProbeGreedShrine".
  static void Register(ProbeRegistry& registry);

  static engine::Routine ProbeMicrowave(MapGenerationController& controller, MyPlayer* player);
  static engine::Routine ProbeGreedShrine(MapGenerationController& controller);
};
