#pragma once
// The on-hit item probes: Quin's mask striking back, the tonic, the meatball and Zorver's area
// effects from one crafted hit, and Joe's dagger executing through a weapon hit built with every
// draw rigged to 0.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace onhitprobes {

engine::Routine ProbeQuinsMask();
engine::Routine ProbeGrandmasTonic();
engine::Routine ProbeSpicyMeatball(MyPlayer& player);
engine::Routine ProbeZorver(MyPlayer& player);
engine::Routine ProbeJoesDagger(MyPlayer& player);

}  // namespace onhitprobes

void RegisterOnHitItemProbes(ProbeRegistry& registry);
