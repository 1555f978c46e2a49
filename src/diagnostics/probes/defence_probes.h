#pragma once
// The player defence probes: evasion against a hit that may be evaded and one that may not, health
// and shield regeneration (and a negative one), and lifesteal after a blood-marked hit.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace defenceprobes {

engine::Routine ProbeEvade(MyPlayer& player);
engine::Routine ProbeRegen(MyPlayer& player);
engine::Routine ProbeLifesteal(MyPlayer& player);

}  // namespace defenceprobes

void RegisterDefenceProbes(ProbeRegistry& registry);
