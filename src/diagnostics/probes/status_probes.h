#pragma once
// The player status and stat probes: the time freeze, haste and poison effects of pickups, the flex
// passive stopping a hit and stunning an enemy, and the common stat items with the gold a killed
// enemy drops under the golden glove.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace statusprobes {

engine::Routine ProbeStatusEffects(MyPlayer& player);
engine::Routine ProbeFlex(MyPlayer& player);
engine::Routine ProbeEnemyGold(MyPlayer& player);

}  // namespace statusprobes

void RegisterStatusProbes(ProbeRegistry& registry);
