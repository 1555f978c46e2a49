#pragma once
// The stage controller's launch switches: one row per key, in the order the creation step reads
// them. Each row names its field on MapGenerationController, its kind and default, where the value
// takes effect and whether the switch on its own makes the creation step start the stage
// diagnostic dispatcher. Folded rows also set the switch they stand for (the chest controller key
// sets the chest window field), and the calcium key is read only while the gameplay input field is
// off. Reads never fail: an absent key, or an extra of another type, gives the default.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/launch/launch.h"
#include "world/map_generation_controller.h"

enum class SwitchKind : uint8_t { Bool, Int };
// Where a value takes effect.
enum class SwitchUse : uint8_t { Creation, StageStart, Dispatcher, Inline, ReadByProbe, Hud };
// Yes: the switch alone starts the dispatcher (an integer when it is not 0). Through: it does so
// through the switch it folds into.
enum class DispatcherTrigger : uint8_t { No, Yes, Through };

struct SwitchRow {
  using BoolField = bool MapGenerationController::*;
  using IntField = int MapGenerationController::*;

  int row = 0;
  std::string_view key;
  std::string_view field;  // the field's name; empty for the forest route, which has none
  SwitchKind kind = SwitchKind::Bool;
  int defaultValue = 0;
  SwitchUse use = SwitchUse::Dispatcher;
  DispatcherTrigger trigger = DispatcherTrigger::Yes;
  BoolField boolField = nullptr;
  IntField intField = nullptr;
  bool* staticField = nullptr;                 // the HUD switch
  BoolField alsoSets[2] = {nullptr, nullptr};  // folded switches OR their value into these
  bool readOnlyWhileFieldOff = false;          // the calcium key
};

class HarnessSwitches {
 public:
  static constexpr std::string_view forestRouteKey = "quillrun_original_forest";

  // All 110 rows, the forest route first.
  static std::span<const SwitchRow> Table();
  // The row of a key, or none.
  static const SwitchRow* Find(std::string_view key);

  // Step 2 of the creation step: the forest route, which has no field.
  static bool ReadForestRoute(const engine::LaunchExtras& extras);
  // Step 4 and 5: rows 2 to 110 in table order, folding as the rows say.
  static void Read(MapGenerationController& controller, const engine::LaunchExtras& extras);
  // The value the row's field holds now (booleans as 0 or 1).
  static int Value(const MapGenerationController& controller, const SwitchRow& row);
  // Step 10, from the table's last column: the forest route or any triggering field that is set.
  static bool WantsDispatcher(const MapGenerationController& controller, bool forestRoute);
};
