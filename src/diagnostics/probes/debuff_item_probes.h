#pragma once
// The debuff and timed item probes: the ice crystal's freeze followed until it ends, the moldy
// cheese's poison (queue, stacks, one tick, the drain) and the overpowered lamp's repeat of it,
// and the hits of the cursed doll and Bob's lantern while the player holds them.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace debuffprobes {

engine::Routine ProbeIceCrystal(MyPlayer& player);
engine::Routine ProbeMoldyCheese(MyPlayer& player);
engine::Routine ProbeCursedDoll(MyPlayer& player);
engine::Routine ProbeBobsLantern(MyPlayer& player);

inline constexpr float kFreezeFollowSeconds = 10;  // real seconds the crystal probe follows the freeze

}  // namespace debuffprobes

void RegisterDebuffItemProbes(ProbeRegistry& registry);
