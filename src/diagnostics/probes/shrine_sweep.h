#pragma once
// The shrine sweep: one routine that runs about twenty unrelated checks of the live run in nine
// steps, one result line each: the pause window and its confirmation prompts, the Fire Staff's
// pools, the movement checks, health, fall damage, item stats, a plain projectile's collision,
// thorns, item descriptions, the merchant, the magnet, moai and cursed shrines and a purchase.
// Each check puts back what it saved; the given items, the used shrines and merchant, the bought
// item and the gold the purchase leaves stay in the run.
#include "engine/routines/routines.h"

class MapGenerationController;
class MyPlayer;
class ProbeRegistry;

class ShrineSweep {
 public:
  // Registers "ProbeShrines".
  static void Register(ProbeRegistry& registry);
  static engine::Routine ProbeShrines(MapGenerationController& controller, MyPlayer* player);

  static constexpr float statWait = 1.5f, thornsWait = 0.8f, magnetWait = 2;
};
