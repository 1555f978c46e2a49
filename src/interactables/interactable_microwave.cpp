/*
 * Trades one held item for a copy of another in three stages. Interact checks gold and inventory
 * and opens the window, whose choice comes back through UseMicrowave; that takes the payment and
 * starts CookItem. When cooking ends, a second Interact hands the item over and, if no uses are
 * left, starts the explosion. The flags isCooking and hasItem mark the stage and are never both
 * set, and the rarity rolled in Start fixes the uses, the cooking time and which items qualify.
 */
#include "interactables/interactable_microwave.h"

#include <algorithm>
#include <array>

#include "core/data/data_manager.h"
#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/offers/rarity.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "core/util/text_utility.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"
#include "interactables/portals.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

void MicrowaveServices::Reset() {
  hasItemInventory = nullptr;
  heldItems = nullptr;
  itemAmount = nullptr;
  addItem = nullptr;
  removeItem = nullptr;
  takeItem = nullptr;
}

namespace {

bool HasInventory() { return MicrowaveServices::hasItemInventory && MicrowaveServices::hasItemInventory(); }

std::optional<EItemRarity> RarityOf(EItem item) {
  const DataManager* data = DataManager::Instance;
  if (!data) return std::nullopt;
  std::shared_ptr<ItemData> d = data->GetItem(item);
  if (!d) return std::nullopt;
  return d->rarity;
}

// Held kinds of this rarity, in inventory order.
std::vector<EItem> HeldOfRarity(EItemRarity rarity) {
  std::vector<EItem> out;
  if (!MicrowaveServices::heldItems) return out;
  // An item without data has no rarity, and an empty optional equals no rarity value, so such
  // items are left out.
  for (EItem e : MicrowaveServices::heldItems())
    if (RarityOf(e) == rarity) out.push_back(e);
  return out;
}

void Refuse(const std::string& text) {
  if (AlwaysUi::Instance && AlwaysUi::Instance->UiTextPopup) {
    // Slightly right of and off the screen's middle: 1920 x 1080 gives (1056, 594).
    const engine::Vector3 at(0.55f * static_cast<float>(engine::Screen::width()),
                             0.55f * static_cast<float>(engine::Screen::height()), 0);
    AlwaysUi::Instance->UiTextPopup->SetText(text, at, MyColorUtility::interactDisabledOutlineColor, 0.75f);
  }
}

}  // namespace

int InteractableMicrowave::GetUses(EItemRarity r) {
  switch (r) {
    case EItemRarity::Common: return 3;
    case EItemRarity::Rare: return 2;
    case EItemRarity::Epic: return 2;
    case EItemRarity::Legendary: return 1;
    default: return 3;
  }
}

// For example, a chest price of 50 gives 17, and 37 gives 12.58, rounded to 13.
int InteractableMicrowave::PriceFor(float chestPrice) { return engine::Mathf::RoundToInt(chestPrice * 0.34f); }

int InteractableMicrowave::GetPrice() const {
  return PriceFor(EncounterServices::chestPrice ? EncounterServices::chestPrice() : 0.0f);
}

void InteractableMicrowave::Start() {
  BaseInteractable::Start();
  std::array<float, 4> weights{0.75f, 0.15f, 0.075f, 0.025f};
  // Rolled once, before the material and the uses that depend on it; the four weights sum to 1.
  rarity = Rarity::GetShadyGuyRarity(0, weights);
  engine::Material* m = rarity == EItemRarity::Legendary ? matLegendary.get()
                        : rarity == EItemRarity::Epic    ? matEpic.get()
                        : rarity == EItemRarity::Rare    ? matRare.get()
                                                         : matCommon.get();
  if (engine::Renderer* r = meshRenderer.get(); r && m) r->SetSharedMaterial(m);
  usesLeft = GetUses(rarity);
}

void InteractableMicrowave::OnDestroy() {
  // Cleared only when it points here, since another microwave may have been opened in the
  // meantime.
  if (currentlyInteracting.get() == this) currentlyInteracting.Reset();
  BaseInteractable::OnDestroy();
}

bool InteractableMicrowave::CanInteract() {
  // A finished item can be taken even with 0 uses left; otherwise the last one cooked would be
  // stuck inside.
  return hasItem || (usesLeft > 0 && !isCooking && readyAtTime < MyTime::time);
}

std::string InteractableMicrowave::GetInteractString() {
  if (hasItem) {
    LocalizationUtility::Arguments args;
    args["item"] = EnumUtility::EnumToReadable(engine::EnumToString(newItem));
    return LocalizationUtility::GetLocalizedString("Game_Interactables", "MICROWAVE_TAKE", args);
  }
  return InteractablePrompt("MICROWAVE_USE") + engine::Format(" | <sprite name=gold>{0}", GetPrice());
}

void InteractableMicrowave::Show(const engine::Handle<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

void InteractableMicrowave::Animate(const char* state) {
  if (engine::Animator* a = animator.get()) a->Play(state);
}

bool InteractableMicrowave::Interact() {
  if (isCooking || !HasInventory()) return false;
  if (hasItem) {
    hasItem = false;
    // Blocks the next use for half a second: an item taken at 20 s makes the microwave usable
    // again only after 20.5.
    readyAtTime = MyTime::time + 0.5f;
    if (MicrowaveServices::addItem) MicrowaveServices::addItem(newItem);
    Animate("Idle");
    Show(particles, false);
    // Uses are counted down when cooking starts, so 0 here means that the item just taken was the
    // last.
    if (usesLeft <= 0) StartRoutine(ExplodeAfter(0.5f));
    RefreshInteractable();
    return true;
  }
  const std::optional<float> gold = EncounterServices::playerGold ? EncounterServices::playerGold() : std::nullopt;
  if (!gold || *gold < static_cast<float>(GetPrice())) {
    Refuse(LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"));
    return false;
  }
  // Two different kinds are needed, because UseMicrowave never gives up the kind being copied.
  // Several copies of one kind still count as one here.
  if (HeldOfRarity(rarity).size() <= 1) {
    LocalizationUtility::Arguments args;
    args["rarity"] = LocalizationUtility::GetRarity(rarity);
    Refuse(LocalizationUtility::GetLocalizedString("PopupText", "MICROWAVE_NEED_RARITY", args));
    return false;
  }
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->encounterWindows) {
    // Set before the window is queued, because the window reads it to find its microwave.
    currentlyInteracting = this;
    ui->encounterWindows->AddEncounter(EEncounter::Microwave);
  }
  // Opening the window returns false; only taking the finished item returns true. Nothing has been
  // charged yet.
  return false;
}

void InteractableMicrowave::UseMicrowave(EItem eItemToCreate) {
  // The choice arrives some time after Interact, so the state is tested again before anything is
  // taken.
  if (isCooking || hasItem || usesLeft <= 0) return;
  if (!HasInventory() || !DataManager::Instance) return;
  std::vector<EItem> candidates = HeldOfRarity(rarity);
  // Removing the chosen kind ensures that the trade gives up something else: holding A, B and C
  // and choosing B costs A or C.
  candidates.erase(std::remove(candidates.begin(), candidates.end(), eItemToCreate), candidates.end());
  if (candidates.empty()) return;
  usesLeft -= 1;
  const EItem given = candidates[static_cast<std::size_t>(MyRandom::Get().Next(0, static_cast<int>(candidates.size())))];
  if (MicrowaveServices::removeItem) MicrowaveServices::removeItem(given, false);
  // The icon flies to the centre transform, or to the microwave's own transform when none is set.
  if (MicrowaveServices::takeItem)
    if (engine::Transform* target = microwaveCenterTransform ? microwaveCenterTransform.get() : &transform())
      MicrowaveServices::takeItem(given, *target);
  if (EncounterServices::changeGold) EncounterServices::changeGold(-GetPrice());
  isCooking = true;
  if (engine::AudioSource* sfx = sfxStart.get()) sfx->Play();
  Animate("Start");
  Show(exclamationMark, false);
  Show(cookingParticles, true);
  Show(progressBar, true);
  A_Used.Raise(eItemToCreate);
  StartRoutine(CookItem(eItemToCreate, nullptr));
}

engine::Routine InteractableMicrowave::CookItem(EItem itemToCreate, bool*) {
  float timer = 0;
  const float duration = GetCookTime();
  progressBarProgress = 0;
  while (timer < duration) {
    timer += MyTime::deltaTime;
    // Capped because the last frame usually overshoots: at a duration of 6 s, 1.5 s gives 0.25 and
    // 6.02 s gives 1.
    progressBarProgress = std::min(1.0f, timer / duration);
    co_await engine::NextFrame();
  }
  // These flags change together with no wait between them, so no frame sees the microwave as
  // neither cooking nor holding an item.
  isCooking = false;
  hasItem = true;
  newItem = itemToCreate;
  if (engine::AudioSource* sfx = sfxFinish.get()) sfx->Play();
  if (engine::AudioSource* sfx = sfxStart.get()) sfx->Stop();
  Animate("Finish");
  if (const DataManager* data = DataManager::Instance)
    if (std::shared_ptr<ItemData> d = data->GetItem(itemToCreate)) itemIcon = d->GetIcon();
  Show(particles, true);
  Show(exclamationMark, true);
  Show(cookingParticles, false);
  Show(progressBar, false);
  // Refreshed last, since the prompt now depends on hasItem and newItem.
  RefreshInteractable();
}

engine::Routine InteractableMicrowave::ExplodeAfter(float seconds) {
  // Measured on the game clock, the same one that readyAtTime uses.
  const float at = MyTime::time + seconds;
  while (MyTime::time < at) co_await engine::NextFrame();
  // Only effects, animation and the minimap icon change; the object itself is not destroyed here.
  // With no uses and no item, CanInteract stays false.
  exploded = true;
  Show(exclamationMark, false);
  Show(explosion, true);
  Animate("Explode");
  Show(minimapIcon, false);
  A_Exploded.Raise();
}
