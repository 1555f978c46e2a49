#pragma once
// The scythe's sweep lives with the other instant hits.
#include "combat/projectile_instant.h"
