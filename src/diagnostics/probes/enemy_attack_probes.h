#pragma once
// The enemy attack probes built so far: enemy knockback (direct, on a kinematic body, knock-up and
// an explosion's push).
#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

namespace attackprobes {

engine::Routine ProbeKnockback(MyPlayer& player);
inline constexpr float kRiseDeadline = 20;  // real seconds a fresh enemy may take to rise

}  // namespace attackprobes

void RegisterEnemyAttackProbes(ProbeRegistry& registry);
