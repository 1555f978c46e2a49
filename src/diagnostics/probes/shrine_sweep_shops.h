#pragma once
// The shrine sweep's shop and shrine checks: item descriptions, the merchant's prices, offers and
// rarity rolls, the magnet, moai and cursed shrines, and a merchant purchase pressed through the
// level-up screen's first offer, first without gold and then with it.
#include "engine/core/core.h"

class InteractableShadyGuy;
class InteractableShrineMoai;
class MyPlayer;

class ShrineSweepShops {
 public:
  struct State {
    engine::Handle<InteractableShrineMoai> moai;
    engine::Handle<InteractableShadyGuy> shady;
    int itemCountBefore = 0, offered = 0, afterRejected = 0;
    bool remainedOpen = false;
  };

  // Step 6: descriptions, prices, offers, rarity, the magnet shrine (the moai is found here).
  static void Descriptions();
  static void Merchant();
  static void Magnet(MyPlayer& player, State& state);
  // Step 7: the moai, its selection, the cursed shrine, the purchase's first half. False when the
  // sweep ends here (no merchant or no offer).
  static bool MoaiCursedAndFirstPurchase(MyPlayer& player, State& state);
  // Step 8: the purchase with gold and its line.
  static void SecondPurchase(MyPlayer& player, State& state);

  static int ItemCount(MyPlayer& player);
};
