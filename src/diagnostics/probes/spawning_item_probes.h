#pragma once
// The spawning item probes: gold coins and ghosts while the player moves, souls when an enemy goes
// back to its pool, and a healing burger when an enemy dies.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace spawningprobes {

engine::Routine ProbeGoldenSneakers(MyPlayer& player);
engine::Routine ProbeBobDead(MyPlayer& player);
engine::Routine ProbeSoulHarvester(MyPlayer& player);
engine::Routine ProbeBorgor(MyPlayer& player);

}  // namespace spawningprobes

void RegisterSpawningItemProbes(ProbeRegistry& registry);
