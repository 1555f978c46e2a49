#pragma once
// The stage's progression machinery in a live run. ProbeStageBoss (first stage only) summons the
// altar's two bosses under one boss curse, defeats them through the enemies' own death and pool
// return, checks that the altar's portal opens only after the second, and walks through it; the
// next stage's dispatcher compares the inventory it stored. ProbeTimeline jumps the stage clock to
// its events (a new card, the miniboss, the swarm, the final swarm) and reads the summoners, the
// final swarm's silver display and the alert banner. The tier index stays raised after the boss
// probe, and the clocks stay where the timeline probe left them.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

class BossTimelineProbes {
 public:
  static void Register(ProbeRegistry& registry);
  static engine::Routine StageBoss(MyPlayer& player);
  static engine::Routine Timeline(MyPlayer& player);
};
