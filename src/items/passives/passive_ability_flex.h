#pragma once
// The flex passive, whose ready signal the player's model shows.
#include "items/passives/combat_passives.h"
