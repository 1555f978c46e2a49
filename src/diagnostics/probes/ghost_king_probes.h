#pragma once
// The Ghost King's special attacks on a player who cannot move, handed the live player and boss
// by the boss entry probe. The attack probe only watches the scheduler for 50 s; the darkness probe
// fires the darkness attack itself three times (exposed, sheltered in a lamp's light, exposed with
// the boss below three quarters of its health); the strike probe fires the continuous root attack
// and the spike circles in turn and counts hits, warning circles and attack objects. The darkness
// and strike probes put back what they changed on every way out after their set-up, also when they
// throw or their routine goes with the stage; the darkness probe leaves the scheduler unable to
// choose by itself.
#include "engine/routines/routines.h"

class Enemy;
class GraveyardBossRoom;
class MyPlayer;

class GhostKingProbes {
 public:
  // The scheduler's members the probes reach by name.
  static void RegisterMembers();

  static engine::Routine Attacks(MyPlayer& player, Enemy& boss);
  static engine::Routine Darkness(MyPlayer& player, Enemy& boss, GraveyardBossRoom& room);
  static engine::Routine Strikes(MyPlayer& player, Enemy& boss);

  static constexpr const char* darknessName = "DarknessAttack";
  static constexpr const char* rootName = "GhostRootAttackContinous";
  static constexpr const char* spikesName = "GhostSpikesMultiple";
};
