#pragma once
// The checks the stage diagnostic dispatcher performs itself, within its report frame: each sets
// up a little state through the game's own calls, reads the outcome at once and writes its lines.
// What a check changes stays in the run unless it says otherwise; the chest purchase and award
// checks put back the pools, settings and statistics they saved, also when they fail, and the
// failure then ends the dispatcher.
//
// The grass renderer's diagnostics live with the grass and register under their names; a name
// that is not registered does nothing.
#include <functional>
#include <string_view>

class MapGenerationController;
class MyPlayer;

class InlineChecks {
 public:
  static constexpr const char* lifetimeStatKey = "android_port_lifetime_test";

  // 1: mode 1 writes the test statistic (3, +4, then a refused -1) and saves; any other non-zero
  // mode reports what the file kept and removes it.
  static void LifetimeStats(int mode);
  // 3-5: only while the run's item pools exist.
  static void ChestPurchase(MyPlayer& player);
  static void ChestAward(MyPlayer& player);
  static void ChestSelection();
  // 6-11.
  static void ChallengeRun(MyPlayer& player);
  static void PumpkinItem(MyPlayer& player);
  static void ItemStats(MyPlayer& player);
  static void MoreItemStats(MyPlayer& player);
  static void InteractionObject(MyPlayer& player);
  static void Gold(MyPlayer& player);

  // ---- the grass diagnostics ----
  using Check = std::function<void(MapGenerationController&, MyPlayer*)>;
  static void Register(std::string_view name, Check check);
  static void Clear();
  // False when nothing is registered under the name.
  static bool Run(std::string_view name, MapGenerationController& controller, MyPlayer* player);
};
