/*
 * Takes a paid chest through two steps: Interact checks the gold and marks the chest as opening,
 * then OnChestWindowClose settles the price and destroys it. Between them the reward window is
 * queued with the HUD; with the skipping setting the chest calls the close step itself. The close
 * event is shared by the chests, so the opening flag tells which one it concerns. OpenChest goes
 * through the same reward function, but has no price and reacts to contact after a delay.
 */
#include "interactables/interactable_chest.h"

#include <stdexcept>

#include "core/data/encounter_services.h"
#include "core/offers/chest_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "engine/log/assert.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "interactables/detect_interactables.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

void ChestServices::Reset() {
  increaseChestPrice = nullptr;
  keyChance = nullptr;
  showFreeChest = nullptr;
}

bool InteractableChest::SkipChestAnimation() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfGameSettings.skip_chest_animation == 1;
}

bool OpenChestReward(EChest chestType) {
  if (InteractableChest::SkipChestAnimation()) {
    ChestUtility::OpenChestNoAnimation(chestType);
    return true;
  }
  EEncounter encounter;
  try {
    // An unknown kind throws here; it becomes an assertion and a false result, so that callers can
    // leave their chest unopened.
    encounter = ChestUtility::ChestTypeToEncounter(chestType);
  } catch (const std::invalid_argument& e) {
    QR_ASSERT(false, "{0}", e.what());
    return false;
  }
  // Without the HUD's queue only the queueing is skipped.
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->encounterWindows) ui->encounterWindows->AddEncounter(encounter);
  return true;
}

// ---- InteractableChest ------------------------------------------------------------------------

void InteractableChest::Awake() {
  ChestWindowUi::A_Close.Add(this, &InteractableChest::OnChestWindowClose);
  subscribed_ = true;
}

void InteractableChest::Start() {
  BaseInteractable::Start();
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) gameObject().SetActive(false);
}

void InteractableChest::OnDisable() {
  if (!opening && ShowInDebug()) A_DebugDisable.Raise(GetDebugName());
}

void InteractableChest::OnDestroy() {
  // The event is static and outlives the chest, so the subscription has to end with it.
  if (subscribed_) ChestWindowUi::A_Close.Remove(this, &InteractableChest::OnChestWindowClose);
  subscribed_ = false;
  BaseInteractable::OnDestroy();
}

bool InteractableChest::CanInteract() {
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) return false;
  return BaseInteractable::CanInteract();
}

int InteractableChest::GetPrice() const {
  if (!IsPaid()) return 0;
  // The cast drops the fraction: a chest price of 37.9 is shown, compared and charged as 37.
  return EncounterServices::chestPrice ? static_cast<int>(EncounterServices::chestPrice()) : 0;
}

bool InteractableChest::CanAfford() const {
  // A missing service or value counts as 0 gold, which still affords an unpaid chest, since 0 >=
  // 0.
  const std::optional<float> gold = EncounterServices::playerGold ? EncounterServices::playerGold() : std::nullopt;
  return gold.value_or(0.0f) >= static_cast<float>(GetPrice());
}

std::string InteractableChest::GetInteractString() {
  const std::string price = std::to_string(GetPrice());
  if (CanAfford()) return price + "<sprite name=gold></color>";
  return "<color=red>" + price + "<sprite name=gold></color>";
}

bool InteractableChest::Interact() {
  if (!CanAfford()) {
    if (AlwaysUi::Instance && AlwaysUi::Instance->UiTextPopup) {
      const engine::Vector3 at(0.55f * static_cast<float>(engine::Screen::width()),
                               0.55f * static_cast<float>(engine::Screen::height()), 0);
      AlwaysUi::Instance->UiTextPopup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"), at,
                                               MyColorUtility::interactDisabledOutlineColor, 0.75f);
    }
    return false;
  }
  opening = true;
  // Set before opening, so that GoldOwedByOpeningChest can report the debt while the window is up.
  if (IsPaid()) waitingForPayment_ = this;
  OpenChestImplementation();
  if (IsPaid()) A_ChestBought.Raise();
  A_ChestOpened.Raise();
  return true;
}

void InteractableChest::OpenChestImplementation() {
  if (SkipChestAnimation()) {
    ChestUtility::OpenChestNoAnimation(chestType);
    // No window closes on this path, so the payment step is called directly; it relies on opening
    // being set already.
    OnChestWindowClose();
    return;
  }
  // Nothing was queued, so no close belongs to this chest. Clearing the flag keeps another chest's
  // close from charging for it and makes the gold owed 0.
  if (!OpenChestReward(chestType)) opening = false;
}

int InteractableChest::GoldOwedByOpeningChest() {
  InteractableChest* chest = waitingForPayment_.get();
  return chest && chest->opening ? chest->GetPrice() : 0;
}

void InteractableChest::OnChestWindowClose() {
  if (!opening) return;
  opening = false;
  if (waitingForPayment_.get() == this) waitingForPayment_.Reset();
  const std::optional<float> keyChance = ChestServices::keyChance ? ChestServices::keyChance() : std::nullopt;
  // A roll below the chance makes the chest free: with a chance of 0.1, a roll of 0.05 returns
  // before gold is taken or the chest price raised.
  if (keyChance && MyRandom::Get().NextDouble() < *keyChance) {
    if (ChestServices::showFreeChest) ChestServices::showFreeChest(transform().position() + engine::Vector3::up * 1.5f);
    engine::Destroy(gameObject());
    return;
  }
  // Charged before the rise below, because GetPrice reads the current chest price; the other order
  // would bill the raised one.
  if (EncounterServices::changeGold) EncounterServices::changeGold(-GetPrice());
  if (IsPaid() && ChestServices::increaseChestPrice) ChestServices::increaseChestPrice();
  engine::Destroy(gameObject());
}

void InteractableChest::FixedUpdate() {
  if (!detectInteractables) return;
  // Both ways the prompt is read again, so it turns red as the gold falls below the price.
  if (!CanAfford()) {
    // The flag limits the refresh to the step on which affordability changes, instead of repeating
    // it on each physics step.
    if (!isHoveringAndCantAfford) {
      isHoveringAndCantAfford = true;
      RefreshInteractable();
    }
  } else if (isHoveringAndCantAfford) {
    isHoveringAndCantAfford = false;
    RefreshInteractable();
  }
}

// ---- OpenChest --------------------------------------------------------------------------------

void OpenChest::Awake() { readyForPickupTime = MyTime::time + delay; }

// The comparison is strict: with Awake at 10 s and a delay of 0.6, contact counts only after 10.6.
bool OpenChest::CanPickup() const { return !pickedup && readyForPickupTime < MyTime::time; }

void OpenChest::OnTriggerStay(engine::Collider& other) {
  if (other.gameObject().layer() != engine::LayerMask::NameToLayer("Player") || !CanPickup()) return;
  // After a failed reward the chest stays active, so continued contact tries again.
  if (!OpenChestReward(chestType)) return;
  gameObject().SetActive(false);
  A_Open.Raise();
}
