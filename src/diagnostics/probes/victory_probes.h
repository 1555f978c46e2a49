#pragma once
// Two interface probes of the dispatcher. ProbeVictory drives the death screen's tier victory
// through the stage boss's defeat event, once on a stage short of the tier and once on the
// completing one, then checks what the victory card shows and how it closes. ProbeInputTip has
// the run's input tip show the jump tip (tips forced on in the loaded settings for the while) and
// reports what it shows.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

class VictoryProbes {
 public:
  static constexpr float victoryWait = 2;  // real seconds before the card is read
  static constexpr float tipWait = 2;      // real seconds before the tip is read
  static constexpr float tipHold = 5;      // real seconds more before the settings come back

  static void Register(ProbeRegistry& registry);
  static engine::Routine Victory(MyPlayer& player);
  static engine::Routine InputTip(MyPlayer& player);
};
