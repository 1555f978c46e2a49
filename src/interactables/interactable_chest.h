#pragma once
// Chests on the stage: the player pays the chest's price in gold and its reward window opens (or,
// with the setting that skips the animation, the item arrives at once). The price is paid when the
// window closes, so a chest bought with exactly its price leaves 0 gold. A dropped open chest opens
// on contact without a price.
#include <functional>
#include <string>

#include "core/enums/chest.h"
#include "core/offers/chest_events.h"
#include "engine/core/core.h"
#include "interactables/base_interactable.h"

// What a chest needs of the run above it: the economy's chest price rise, the held Key's chance and
// the free-chest notice of the effect hub. The gold and the price come through EncounterServices.
struct ChestServices {
  static inline std::function<void()> increaseChestPrice;
  // The held Key item's current chance; none without a Key object.
  static inline std::function<std::optional<float>()> keyChance;
  // The effect hub's free-chest text at a point; not installed: nothing shown.
  static inline std::function<void(engine::Vector3)> showFreeChest;
  static void Reset();
};

class InteractableChest : public BaseInteractable {
 public:
  static inline const std::string debugName = "Chests";
  static inline const std::string debugNameCrypt = "Crypt Chests";
  static inline engine::Event<>& A_ChestBought = ChestEvents::A_ChestBought;
  static inline engine::Event<>& A_ChestOpened = ChestEvents::A_ChestOpened;

  static inline const engine::Color affordableColor{255 / 255.0f, 215 / 255.0f, 69 / 255.0f, 1};
  static inline const engine::Color cantAffordColor{189 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};

  EChest chestType = EChest::Normal;
  bool isInCrypt = false;
  bool isShownInDebug = true;
  float rotation = 0;
  engine::Handle<engine::Transform> icon;
  bool opening = false;  // opened; waits for its window to close
  bool isHoveringAndCantAfford = false;

  InteractableChest() { isItemSource = true; }

  bool Interact() override;
  std::string GetInteractString() override;
  engine::Color GetColor() override { return CanAfford() ? affordableColor : cantAffordColor; }
  bool CanInteract() override;
  bool ShowInDebug() override { return isShownInDebug; }
  std::string GetDebugName() override { return isInCrypt ? debugNameCrypt : debugName; }

  bool IsPaid() const { return chestType == EChest::Normal || chestType == EChest::Corrupt || chestType == EChest::Ghost; }
  bool CanAfford() const;
  int GetPrice() const;
  void OpenChestImplementation();
  void OnChestWindowClose();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The price the chest whose window is open still has to pay at the close; 0 when none waits.
  static int GoldOwedByOpeningChest();

  // The setting that grants chests without the window.
  static bool SkipChestAnimation();

 private:
  static inline engine::Handle<InteractableChest> waitingForPayment_;
  bool subscribed_ = false;
};

// The open chest an enemy drops: closed for `delay` seconds, then opened by the player's touch.
class OpenChest : public engine::Component {
 public:
  static inline engine::Event<>& A_Open = ChestEvents::A_OpenChestOpened;

  EChest chestType = EChest::Normal;
  float delay = 0.6f;
  float readyForPickupTime = 0;
  bool pickedup = false;

  bool CanPickup() const;
  void Awake() override;
  void OnTriggerStay(engine::Collider& other) override;
};

// Queues a chest kind's reward window, or grants its item at once with the skipping setting. An
// unknown kind is an error: nothing is queued. True when queued or granted.
bool OpenChestReward(EChest chestType);
