/*
 * Puts the shops and shrines through their Interact calls, presses offers on the level-up screen,
 * and logs what changed. State links the steps: Magnet stores the moai, MoaiCursedAndFirstPurchase
 * uses it and stores the merchant with the figures of the purchase tried without gold, and
 * SecondPurchase logs those beside the paid purchase. They must therefore run in that order, and
 * SecondPurchase only after the middle step returned true. Moai and merchant offers are read from
 * the same screen, so an open encounter is finished before the next one starts. Results are
 * logged, not judged; a missing inventory, data registry, item entry or merchant throws.
 */
#include "diagnostics/probes/shrine_sweep_shops.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/offers/rarity.h"
#include "engine/log/log.h"
#include "interactables/charge_shrine.h"
#include "interactables/interactable_shady_guy.h"
#include "interactables/portals.h"
#include "items/item_base.h"
#include "items/item_inventory.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "ui/framework/my_button.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_button.h"
#include "ui/hud/upgrade_picker.h"
#include "world/stage_services.h"

using engine::Vector3;

namespace {

PlayerInventory& Inventory(MyPlayer& player) {
  if (!player.inventory) throw std::runtime_error("the sweep expects the player's inventory");
  return *player.inventory;
}

EncounterWindows* Encounters() {
  UiManager* ui = UiManager::Instance.get();
  return ui ? ui->encounterWindows.get() : nullptr;
}
// The screen is held as a plain component, so the typed one is looked up beside it. A null
// anywhere on the way comes out as null, which WindowShown, Offers and PressFirstOffer all accept.
LevelupScreen* Screen() {
  EncounterWindows* encounters = Encounters();
  engine::Component* screen = encounters ? encounters->levelupScreen.get() : nullptr;
  return screen ? screen->GetComponent<LevelupScreen>() : nullptr;
}
bool WindowShown(LevelupScreen* screen) {
  return screen && screen->window && screen->window->activeInHierarchy();
}
// Zero means either no offers or no screen or picker to hold them.
int Offers(LevelupScreen* screen) {
  UpgradePicker* picker = screen ? screen->upgradePicker.get() : nullptr;
  return picker ? picker->numUpgrades : 0;
}
// The first offer's click event, invoked as its listeners get a tap (whether or not the button
// takes presses yet: a fresh offer waits 0.5 s before it does).
void PressFirstOffer(LevelupScreen* screen) {
  UpgradePicker* picker = screen ? screen->upgradePicker.get() : nullptr;
  if (!picker || picker->buttons.empty() || !picker->buttons.front()) return;
  engine::Button* button = picker->buttons.front()->GetButton();
  if (!button) return;
  // Copied first, because a listener may change onClick while it runs, and that would invalidate a
  // loop over the live vector.
  const std::vector<std::function<void()>> listeners = button->onClick;
  for (const auto& listener : listeners)
    if (listener) listener();
}
bool InProgress() {
  EncounterWindows* encounters = Encounters();
  return encounters && encounters->encounterInProgress;
}
// Does nothing when the pressed offer has already ended the encounter, so callers need not check
// how the press went.
void FinishEncounter() {
  if (EncounterWindows* encounters = Encounters(); encounters && encounters->encounterInProgress)
    encounters->RewardFinished();
}

}  // namespace

// Sums amounts, not kinds: three of one item and two of another give 5. A purchase that adds to an
// item already held therefore still shows.
int ShrineSweepShops::ItemCount(MyPlayer& player) {
  ItemInventory* items = Inventory(player).itemInventory.get();
  if (!items) return 0;
  int count = 0;
  for (const auto& [kind, item] : items->items)
    if (item) count += item->amount;
  return count;
}

void ShrineSweepShops::Descriptions() {
  DataManager* data = DataManager::Instance;
  if (!data) throw std::runtime_error("the sweep expects the data registry");
  for (EItem kind : {EItem::Beer, EItem::LeechingCrystal, EItem::SpikyShield, EItem::GloveLightning}) {
    std::shared_ptr<ItemData> item = data->GetItem(kind);
    if (!item) throw std::runtime_error("no item data for " + engine::ToText(kind));
    std::shared_ptr<ItemBase> dummy = item->GetDummyItem();
    // The qualified call bypasses any override in ItemData and takes the base text, which the
    // dummy item then receives as input. Without a dummy this text is logged as it is.
    const std::string localized = item->UnlockableBase::GetDescription();
    engine::Log::Info("Item description probe: item={0}, text={1}", item->GetName(),
                      dummy ? dummy->GetDescription(localized) : localized);
  }
}

void ShrineSweepShops::Merchant() {
  engine::Log::Info("Shady price probe: stage={0}, common={1}, rare={2}, epic={3}, legendary={4}",
                    MapController::index, MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Common),
                    MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Rare),
                    MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Epic),
                    MoneyUtility::GetItemPriceShadyGuy(EItemRarity::Legendary));
  const auto offers = InventoryUtility::GetRandomItemsShadyGuy(EItemRarity::Common);
  // Compares item data by address, so offers A, B, A log total=3 and unique=2.
  std::set<const ItemData*> unique;
  for (const auto& offer : offers) unique.insert(offer.get());
  engine::Log::Info("Shady offers probe: total={0}, unique={1}", static_cast<int>(offers.size()),
                    static_cast<int>(unique.size()));
  // Each table has a single nonzero slot, the second for rare and the fourth for legendary, so the
  // logged roll can be compared with one expected rarity.
  std::array<float, 4> rare{0, 1, 0, 0}, legendary{0, 0, 0, 1};
  const EItemRarity forcedRare = Rarity::GetShadyGuyRarity(0, rare);
  const EItemRarity forcedLegendary = Rarity::GetShadyGuyRarity(0, legendary);
  engine::Log::Info("Shady rarity probe: forcedRare={0}, forcedLegendary={1}", forcedRare, forcedLegendary);
}

void ShrineSweepShops::Magnet(MyPlayer& player, State& state) {
  InteractableShrineMagnet* magnet = engine::FindObjectOfType<InteractableShrineMagnet>();
  state.moai = engine::FindObjectOfType<InteractableShrineMoai>();
  PickupManager* pickups = PickupManager::Instance.get();
  Pickup* pickup = pickups
                       ? pickups->SpawnPickup(
                             EPickup::Xp, player.transform().position() + Vector3::right * 15, 1, false, 0)
                       : nullptr;
  // Held by handle across the two Interact calls, since the pickup might not survive them; the
  // pointer is fetched again before its state is read.
  engine::Handle<Pickup> held = pickup;
  const bool availableBefore = pickup && pickup->CanPickup();
  const bool first = magnet && magnet->Interact();
  // The second call shows whether a shrine that was just used still accepts an interaction. Both
  // results are false when no magnet was found.
  const bool second = magnet && magnet->Interact();
  Pickup* now = held.get();
  // Judged by state, not by motion, as no frame passes here: the pickup must refuse collection and
  // have its collider switched off.
  const bool following = now && !now->CanPickup() && now->collider && !now->collider->enabled();
  engine::Log::Info(
      "Shrine magnet probe: found={0}, pickup={1}, availableBefore={2}, first={3}, second={4}, following={5}",
      magnet != nullptr, now != nullptr, availableBefore, first, second, following);
}

bool ShrineSweepShops::MoaiCursedAndFirstPurchase(MyPlayer& player, State& state) {
  InteractableShrineMoai* moai = state.moai.get();
  const bool first = moai && moai->Interact();
  const bool second = moai && moai->Interact();
  LevelupScreen* screen = Screen();
  engine::Log::Info(
      "Shrine moai probe: found={0}, first={1}, second={2}, encounter={3}, window={4}, choices={5}",
      moai != nullptr, first, second, InProgress(), WindowShown(screen), Offers(screen));
  // Counted before the press, so the difference in the log comes from the chosen offer. With no
  // window or no offers nothing is pressed and both counts match.
  const int itemsBefore = ItemCount(player);
  if (WindowShown(screen) && Offers(screen) > 0) PressFirstOffer(screen);
  engine::Log::Info("Shrine moai selection probe: itemsBefore={0}, itemsAfter={1}, encounter={2}, window={3}",
                    itemsBefore, ItemCount(player), InProgress(), WindowShown(screen));
  FinishEncounter();

  if (MapController::currentMap)
    for (const std::string& name : MapController::currentMap->shrines) {
      engine::GameObject* t = StageServices::FindTemplate(name);
      // Passing true also searches inactive children, which matters for a template that is kept
      // switched off. Names without a template or without a cursed shrine are skipped.
      if (!t || !t->GetComponentInChildren<InteractableShrineCursed>(true)) continue;
      engine::GameObject* copy = engine::Instantiate(*t, player.transform().position() + Vector3::right * 20,
                                                     engine::Quaternion::identity);
      copy->SetActive(true);
      InteractableShrineCursed* cursed = copy->GetComponentInChildren<InteractableShrineCursed>(true);
      GameManager* manager = GameManager::Instance.get();
      // Kept so the run's curse count can be put back after the log: if it goes from 2 to 3, the
      // line shows both and the run continues with 2.
      const int cursesBefore = manager ? manager->bossCurses : 0;
      const bool cursedFirst = cursed->Interact();
      const bool cursedSecond = cursed->Interact();
      engine::Log::Info(
          "Shrine cursed probe: first={0}, second={1}, cursesBefore={2}, cursesAfter={3}, impact={4}, "
          "constant={5}",
          cursedFirst, cursedSecond, cursesBefore, manager ? manager->bossCurses : 0,
          cursed->impactFx && cursed->impactFx->activeSelf(),
          cursed->constantFx && cursed->constantFx->activeSelf());
      if (manager) manager->bossCurses = cursesBefore;
      engine::Destroy(copy);
      // One cursed shrine is enough; the remaining names are not tried.
      break;
    }

  InteractableShadyGuy* shady = engine::FindObjectOfType<InteractableShadyGuy>();
  state.shady = shady;
  if (!shady) {
    engine::Log::Info("Shady purchase probe: merchant not spawned");
    return false;
  }
  PlayerInventory& inventory = Inventory(player);
  // Takes away the whole gold amount, for example -37 for 37, so that the coming press is an
  // attempt to buy without money.
  if (inventory.goldInt() > 0) inventory.ChangeGold(-inventory.goldInt());
  shady->Interact();
  screen = Screen();
  // Taken after the shop opens and before the press, so that a difference from afterRejected can
  // only come from the press.
  state.itemCountBefore = ItemCount(player);
  state.offered = Offers(screen);
  if (state.offered == 0) {
    engine::Log::Info("Shady purchase probe: no offers");
    return false;
  }
  PressFirstOffer(screen);
  state.afterRejected = ItemCount(player);
  // Must be read before FinishEncounter, which could close the window itself and hide how the
  // rejected press left it.
  state.remainedOpen = WindowShown(screen);
  FinishEncounter();
  // Gold for SecondPurchase, added only now that the attempt without it has been recorded.
  inventory.ChangeGold(5000);
  return true;
}

void ShrineSweepShops::SecondPurchase(MyPlayer& player, State& state) {
  InteractableShadyGuy* shady = state.shady.get();
  // The handle is empty if the merchant was destroyed between the steps.
  if (!shady) throw std::runtime_error("the merchant went");
  shady->Interact();
  PlayerInventory& inventory = Inventory(player);
  const int goldBefore = inventory.goldInt();
  // Gold and price are read before the press, the price from the first entry to go with the first
  // offer. A purchase at 40 from 5000 gold should log goldAfter=4960.
  const int cost = shady->prices.empty() ? 0 : shady->prices.front();
  LevelupScreen* screen = Screen();
  PressFirstOffer(screen);
  // The first four values come from State and describe the attempt without gold; the rest describe
  // this one. The closed flag is read before FinishEncounter, so it reflects the press alone.
  engine::Log::Info(
      "Shady purchase probe: offers={0}, rejectedBefore={1}, rejectedAfter={2}, remainedOpen={3}, cost={4}, "
      "goldBefore={5}, goldAfter={6}, itemsAfter={7}, closed={8}, consumed={9}",
      state.offered, state.itemCountBefore, state.afterRejected, state.remainedOpen, cost, goldBefore,
      inventory.goldInt(), ItemCount(player), !WindowShown(screen), !shady->CanInteract());
  FinishEncounter();
}
