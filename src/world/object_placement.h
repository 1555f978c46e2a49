#pragma once
// Populating a generated stage once its ground exists: the random map objects (trees, rocks,
// pots), the charge and greed shrines, rails, chests, the map's shrines and the quest object, all
// at free ground points inside the box the stage controller hands over.
//
// Random numbers: scales, template picks and rotations come from the engine's generator;
// amounts, the free-chest roll and the shrine pick from the shared generator (MyRandom), so a
// seeded run places the same objects every time.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "world/stage_assets.h"

class MapData;

class RandomObjectPlacer : public engine::Component {
 public:
  engine::Vector3 center, size;  // the placement box (set by the stage controller)
  std::vector<RandomMapObject> randomObjects;  // used when the map has no override
  RandomMapObject chargeShrineSpawns, greedShrineSpawns;
  int index = 0;             // numbers the batching parents
  int numChargeShrines = 0;  // not read

  // Places every entry in order; each entry's count is scaled by `amountMultiplier`.
  void Generate(const std::vector<RandomMapObject>& objects, float amountMultiplier);
  // The shrines (with the Beacon's extra charge shrines) and the map's random objects.
  void GenerateInteractables(const MapData& mapData);

  // Objects placed by the last calls (for the stage's diagnostics and the tests).
  std::vector<engine::Handle<engine::GameObject>> placed;

 private:
  void Place(const RandomMapObject& entry, float amountMultiplier);
};

class SpawnInteractables : public engine::Component {
 public:
  engine::Handle<engine::GameObject> chest, chestFree;  // templates
  float chanceForFreeChest = 0.05f;
  static constexpr int numChestsPerStage = 46;
  static constexpr int numShrines = 14;
  int numRails = 0;
  std::vector<engine::Handle<engine::GameObject>> rails;  // templates
  engine::Vector3 worldArea, worldCenter;
  float areaMagnitude = 0;  // stored, not read

  // What the last SpawnShit placed.
  std::vector<engine::Handle<engine::GameObject>> placedRails, placedChests, placedShrines;
  engine::Handle<engine::GameObject> placedQuest;
  int railsDestroyed = 0;

  void SetArea(engine::Vector3 area, engine::Vector3 center, float magnitude);
  void SpawnShit();
  void SpawnRails();
  void SpawnChests();
  void SpawnShrines();
  void SpawnOther();

  // Chests the stage gets: the stat-scaled (or "turbo") base times the map's multiplier, none
  // under "no_items".
  static int ChestCount(float chestIncreaseStat, float mapMultiplier, bool turbo, bool noItems);
  static int ShrineCount(float mapMultiplier);

 private:
  engine::Vector3 Search(float checkRadius, int attempts, bool onlyGround, engine::Vector3& normal) const;
};
