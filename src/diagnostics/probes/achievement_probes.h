#pragma once
// Four stage-start probes that bring the player one step short of an achievement and take the
// last step through the game's own path, reporting whether it unlocked: a third Leeching Crystal
// ("a_kevin"), the Agility tome's fifth level ("a_turboSocks"), the axe's tenth level
// ("a_durationTome") and the twentieth pot of the run, broken through the interaction detector
// ("a_xpTome"). The unlocks are real and reach the progression file at its next save; what the
// probes add to the run stays.
#include "engine/routines/routines.h"

class ProbeRegistry;

class AchievementProbes {
 public:
  static constexpr float readiness = 120;  // real seconds
  static constexpr float inputDeadline = 45;
  static constexpr int seededPots = 19;

  static void Register(ProbeRegistry& registry);
  static engine::Routine Item();
  static engine::Routine Tome();
  static engine::Routine Weapon();
  static engine::Routine Pot();
};
