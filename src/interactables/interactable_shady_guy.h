#pragma once
// The shady merchant: sells up to three items for gold, once. Its rarity is rolled when it starts,
// its offers and their price factors a second later; its sale goes through a reward window, so
// Interact itself never counts (the sale does, through A_ShadyGuyDone).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/item_data.h"
#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/routines/routines.h"
#include "interactables/base_interactable.h"
#include "ui/hud/upgrade_picker.h"

namespace engine {
class AudioSource;
class Material;
class Renderer;
}  // namespace engine

// What the merchant reaches above it: the run's offer pools and the economy's merchant price.
struct ShadyGuyServices {
  // Up to three distinct items, each of at least the rarity.
  static inline std::function<std::vector<std::shared_ptr<ItemData>>(EItemRarity)> randomItems;
  QR_SCOPE(Process, randomItems);
  static inline std::function<int(EItemRarity)> itemPrice;
  QR_SCOPE(Process, itemPrice);
  static void Reset();
};

class InteractableShadyGuy : public BaseInteractable {
 public:
  static inline const std::string debugName = "Shady Guy";

  engine::Handle<engine::Material> matRare, matEpic, matLegendary;
  engine::Handle<engine::Renderer> meshRenderer;
  engine::Handle<engine::GameObject> smokeFx;
  engine::Handle<engine::AudioSource> purchaseSfx;
  std::vector<engine::Handle<engine::GameObject>> hideAfterPurchase;
  EItemRarity rarity = EItemRarity::Common;
  // What the merchant sells, with one price per item, in the order the window shows them; empty
  // until drawn (offersDrawn).
  std::vector<std::shared_ptr<ItemData>> items;
  std::vector<int> prices;
  bool offersDrawn = false;
  // The merchant whose window is open; the purchase is credited to it.
  static inline engine::Handle<InteractableShadyGuy> currentlyInteracting;
  QR_SCOPE(Stage, currentlyInteracting);
  std::vector<float> pricesMultipliers;
  // An item was bought from this merchant.
  static inline engine::Event<InteractableShadyGuy*> A_ShadyGuyDone;
  QR_SCOPE(Process, A_ShadyGuyDone);
  bool done = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !done; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }

  void DrawOffers();
  void ComputePrices();

 private:
  void OnPurchase();
  engine::Routine After(float seconds, int what);
  void Vanish();
  bool subscribed_ = false;
};
