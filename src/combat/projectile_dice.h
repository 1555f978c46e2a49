#pragma once
// The dice weapon's die lives with the other blast projectiles.
#include "combat/projectile_explosives.h"
