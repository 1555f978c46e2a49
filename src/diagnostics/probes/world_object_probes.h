#pragma once
// The stage's pots, chests and pickups, checked through the game's own paths: a copied pot
// (seeded, so its reward is the seed's), a silver pot, a world chest the runner uses, the chest
// reward window driven directly (plain, banish and controller variants), gold coins and one
// experience pickup. The chest probes hold the common item pool at the Clover alone and put back
// the pool, the statistics and the setting they touched when they end.
#include "engine/routines/routines.h"

class MapGenerationController;
class ProbeRegistry;
class MyPlayer;

class WorldObjectProbes {
 public:
  // Registers "ProbePot", "ProbeSilverPot", "ProbeWorldChest", "ProbeChestWindow",
  // "ProbeGoldCoins" and "ProbeXpPickup".
  static void Register(ProbeRegistry& registry);

  static engine::Routine ProbePot(MapGenerationController& controller, MyPlayer* player);
  static engine::Routine ProbeSilverPot(MapGenerationController& controller, MyPlayer* player);
  static engine::Routine ProbeWorldChest(MapGenerationController& controller, MyPlayer* player);
  static engine::Routine ProbeChestWindow(MapGenerationController& controller, MyPlayer* player);
  static engine::Routine ProbeGoldCoins(MapGenerationController& controller, MyPlayer* player);
  static engine::Routine ProbeXpPickup(MapGenerationController& controller, MyPlayer* player);

  static constexpr float potWait = 8, potHealthSteps = 6, silverPotWait = 10;
  static constexpr float chestReadyWait = 1, chestUseWait = 35;
  static constexpr float coinWait = 4, xpWait = 4;
  static constexpr int coinAmount = 26;
  static constexpr int healthScenarioSeed = 8;
};
