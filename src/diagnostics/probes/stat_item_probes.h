#pragma once
// The stat item probes: the beefy ring's health and damage per ring, the idle juice's bonus while
// standing still, and the phantom shroud's bonuses after an evaded hit.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace statitemprobes {

engine::Routine ProbeBeefyRing(MyPlayer& player);
engine::Routine ProbeIdleJuice(MyPlayer& player);
engine::Routine ProbePhantomShroud(MyPlayer& player);

}  // namespace statitemprobes

void RegisterStatItemProbes(ProbeRegistry& registry);
