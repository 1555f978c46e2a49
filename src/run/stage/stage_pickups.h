#pragma once
// Every stage's pickups: the pickup manager, the pool templates of experience, coins, silver,
// powerups and their flashes, the effect hub's collect effects, the player's pickup sphere and
// shield bubble (the stonks screen filter is part of the stage HUD).
#include "engine/core/core.h"

class EffectManager;
class PoolManager;

void AddStagePickups(PoolManager& pools, EffectManager& hub, engine::GameObject& player);
