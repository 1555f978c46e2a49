#pragma once
// Brings the progression services up and down in one order: lifetime statistics, achievements,
// the achievement tracker, the challenges tracker, the statistics tracker (with the run
// statistics), the enemy log's kills and the run's item pools.
class Progression {
 public:
  static void Init();
  static void Cleanup();
};
