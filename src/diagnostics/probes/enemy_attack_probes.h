#pragma once
// The enemy attack probes: the Bandit's hitscan volley, the golem's close strike and the cactus
// shooter's lob, each forced at once through the enemy's own attack scheduler; the boomer spider's
// self-destruction through the enemies' step rule; enemy knockback (direct, on a kinematic body,
// knock-up and an explosion's push); and the desert cactus's contact damage.
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace attackprobes {

engine::Routine ProbeHitscan(MyPlayer& player);
engine::Routine ProbeSpecialAttack(MyPlayer& player);
engine::Routine ProbeCactus(MyPlayer& player);
engine::Routine ProbeBoomer(MyPlayer& player);
engine::Routine ProbeKnockback(MyPlayer& player);
engine::Routine ProbeCactusHazard();

inline constexpr float kRiseDeadline = 20;    // real seconds a fresh enemy may take to rise
inline constexpr float kForcedDistance = 10;  // the distance to the target a forced choice sees

}  // namespace attackprobes

void RegisterEnemyAttackProbes(ProbeRegistry& registry);
