#pragma once
// The microwave: for a gold price it takes one of the player's items of its rarity at random and,
// after cooking a few seconds, hands over one more copy of the item of that rarity the player chose
// in its window. It cooks a limited number of times, by rarity, and explodes after its last item
// was taken. It counts in the stage tally when it explodes, not per use.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/routines/routines.h"
#include "interactables/base_interactable.h"

namespace engine {
class Animator;
class AudioSource;
class Material;
class Renderer;
}  // namespace engine

// What the microwave reaches of the player's items (the item inventory sits above it) and of the
// effect hub. Installed by the run layer at boot; not installed, there is no item inventory.
struct MicrowaveServices {
  static inline std::function<bool()> hasItemInventory;
  QR_SCOPE(Process, hasItemInventory);
  // The kinds the player holds, in the inventory's order.
  static inline std::function<std::vector<EItem>()> heldItems;
  QR_SCOPE(Process, heldItems);
  static inline std::function<int(EItem)> itemAmount;
  QR_SCOPE(Process, itemAmount);
  static inline std::function<void(EItem)> addItem;
  QR_SCOPE(Process, addItem);
  static inline std::function<void(EItem, bool showEffect)> removeItem;
  QR_SCOPE(Process, removeItem);
  // The effect hub's take-item effect: the item's icon flying into `target`.
  static inline std::function<void(EItem, engine::Transform& target)> takeItem;
  QR_SCOPE(Process, takeItem);

  static void Reset();
};

class InteractableMicrowave : public BaseInteractable {
 public:
  static inline const std::string debugName = "Microwaves";

  engine::Handle<engine::Material> matCommon, matRare, matEpic, matLegendary;
  engine::Handle<engine::Renderer> meshRenderer;
  // The microwave whose window was opened last; the window reads it.
  static inline engine::Handle<InteractableMicrowave> currentlyInteracting;
  QR_SCOPE(Stage, currentlyInteracting);
  engine::Handle<engine::Animator> animator;  // states "Idle", "Start", "Finish", "Explode"
  engine::Handle<engine::AudioSource> sfxStart, sfxFinish;  // the cooking loop and the ready sound
  engine::Handle<engine::GameObject> particles, explosion, exclamationMark, progressBar, minimapIcon,
      cookingParticles;
  engine::Handle<engine::Transform> microwaveCenterTransform;
  std::string itemIcon;          // icon of the cooked item
  float progressBarProgress = 0;  // the bar's x scale
  // Cooking started; the payload is the item being cooked.
  static inline engine::Event<EItem> A_Used;
  QR_SCOPE(Process, A_Used);
  static inline engine::Event<> A_Exploded;
  QR_SCOPE(Process, A_Exploded);
  float readyAtTime = 0;
  bool hasItem = false;
  EItem newItem = EItem::Key;
  EItemRarity rarity = EItemRarity::Common;
  int usesLeft = 3;
  bool isCooking = false;
  bool exploded = false;

  static int GetUses(EItemRarity rarity);
  float GetCookTime() const { return static_cast<float>(static_cast<int>(rarity)) * 2 + 4; }
  // 0.34 x the chest price, halves to even.
  static int PriceFor(float chestPrice);
  int GetPrice() const;

  void Start() override;
  bool Interact() override;
  bool CanInteract() override;
  std::string GetInteractString() override;
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
  void OnDestroy() override;

  // The window's choice: cook one more of `eItemToCreate`, giving up another held item of the rarity.
  void UseMicrowave(EItem eItemToCreate);

 private:
  engine::Routine CookItem(EItem itemToCreate, bool* began);
  engine::Routine ExplodeAfter(float seconds);
  void Show(const engine::Handle<engine::GameObject>& go, bool on);
  void Animate(const char* state);
};
