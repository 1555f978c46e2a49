#pragma once
// The elemental effect probes: a fire hit's burn ticking out, an ice hit's freeze with the slowed
// movement and the freeze cap, the fire fields of hits while the dragonfire item is held, and the
// chain lightning, the lightning orb's stun and the lightning and freeze visuals.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace elementprobes {

engine::Routine ProbeBurn(MyPlayer& player);
engine::Routine ProbeIce(MyPlayer& player);
engine::Routine ProbeFirefield(MyPlayer& player);
engine::Routine ProbeLightning(MyPlayer& player);

inline constexpr float kTargetHp = 1000;  // damage taken reads as 1000 - hp

}  // namespace elementprobes

void RegisterElementalProbes(ProbeRegistry& registry);
