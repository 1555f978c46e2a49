/*
 * Offers items of one rolled rarity at randomly scaled prices and disappears after a purchase.
 * Start rolls the rarity and draws the offers a second later; Interact refreshes the prices and
 * queues the window. The picker's done event then reaches OnPurchase, which closes the offer and
 * schedules Vanish.
 */
#include "interactables/interactable_shady_guy.h"

#include "core/offers/rarity.h"
#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "interactables/portals.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"

void ShadyGuyServices::Reset() {
  randomItems = nullptr;
  itemPrice = nullptr;
}

void InteractableShadyGuy::Awake() {
  UpgradePicker::A_ShadyGuyDone.Add(this, &InteractableShadyGuy::OnPurchase);
  subscribed_ = true;
}

void InteractableShadyGuy::OnDestroy() {
  if (subscribed_) UpgradePicker::A_ShadyGuyDone.Remove(this, &InteractableShadyGuy::OnPurchase);
  subscribed_ = false;
  if (currentlyInteracting.get() == this) currentlyInteracting.Reset();
  BaseInteractable::OnDestroy();
}

void InteractableShadyGuy::Start() {
  BaseInteractable::Start();
  rarity = Rarity::GetShadyGuyRarity(0);
  engine::Material* m = rarity == EItemRarity::Legendary ? matLegendary.get()
                        : rarity == EItemRarity::Epic    ? matEpic.get()
                        : rarity == EItemRarity::Rare    ? matRare.get()
                                                         : nullptr;
  // Any other rarity selects no material, and the renderer keeps the one it has.
  if (engine::Renderer* r = meshRenderer.get(); r && m) r->SetSharedMaterial(m);
  StartRoutine(After(1, 0));
}

engine::Routine InteractableShadyGuy::After(float seconds, int what) {
  const float at = MyTime::time + seconds;
  while (MyTime::time < at) co_await engine::NextFrame();
  // 0 draws the offers; any other value makes the vendor vanish.
  if (what == 0) DrawOffers();
  else Vanish();
}

void InteractableShadyGuy::DrawOffers() {
  items = ShadyGuyServices::randomItems ? ShadyGuyServices::randomItems(rarity) : std::vector<std::shared_ptr<ItemData>>{};
  pricesMultipliers.clear();
  // Each item keeps its factor, so later price updates follow the base price without rolling
  // again.
  for (std::size_t i = 0; i < items.size(); ++i) pricesMultipliers.push_back(engine::Random::Range(0.5f, 1.5f));
  offersDrawn = true;
  ComputePrices();
}

void InteractableShadyGuy::ComputePrices() {
  prices.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int base = items[i] && ShadyGuyServices::itemPrice ? ShadyGuyServices::itemPrice(items[i]->rarity) : 0;
    // A base of 40 with a factor of 1.25 costs 50; a null item or a missing price service gives 0.
    // Prices, factors and items share one index.
    const float product = pricesMultipliers[i] * static_cast<float>(base);
    prices.push_back(engine::Mathf::RoundToInt(product));
  }
}

bool InteractableShadyGuy::Interact() {
  if (done || !offersDrawn) return false;
  currentlyInteracting = this;
  // Computed again at each opening, because the base price may have changed since the draw.
  ComputePrices();
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->encounterWindows) ui->encounterWindows->AddEncounter(EEncounter::ShadyGuy);
  // False even when the window was queued; the vendor is only used up in OnPurchase.
  return false;
}

std::string InteractableShadyGuy::GetInteractString() { return InteractablePrompt("SHADY_GUY_INTERACT"); }

void InteractableShadyGuy::OnPurchase() {
  // The picker's event reaches every subscribed vendor, and only the one whose window was opened
  // last may react.
  if (currentlyInteracting.get() != this) return;
  done = true;
  if (engine::AudioSource* sfx = purchaseSfx.get()) sfx->Play();
  for (auto& h : hideAfterPurchase)
    if (engine::GameObject* go = h.get()) go->SetActive(false);
  currentlyInteracting.Reset();
  A_ShadyGuyDone.Raise(this);
  StartRoutine(After(1, 1));
}

void InteractableShadyGuy::Vanish() {
  if (engine::GameObject* smoke = smokeFx.get()) {
    // Detached so that the smoke outlives the vendor; it is destroyed on its own after 2 s.
    smoke->transform().SetParent(nullptr, true);
    smoke->SetActive(true);
    engine::Destroy(smoke, 2);
  }
  engine::Transform* parent = transform().parent();
  // With a parent, the whole parent object goes, and this one with it.
  engine::Destroy(parent ? &parent->gameObject() : &gameObject());
}
