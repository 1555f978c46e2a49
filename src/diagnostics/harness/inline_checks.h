#pragma once
// The dispatcher's inline checks that live with their own families (grass, chests, items, gold,
// statistics, the challenge run): each registers under its name, and the dispatcher runs it at its
// place when its switch is set. A check that is not registered does nothing.
#include <functional>
#include <string_view>

class MapGenerationController;
class MyPlayer;

class InlineChecks {
 public:
  using Check = std::function<void(MapGenerationController&, MyPlayer*)>;
  static void Register(std::string_view name, Check check);
  static void Clear();
  // False when nothing is registered under the name.
  static bool Run(std::string_view name, MapGenerationController& controller, MyPlayer* player);
};
