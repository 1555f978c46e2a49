/*
 * Holds one object per item kind of a run and calls their hooks on ticks, attacks and damage.
 * AddItem has ItemFactory build the object for the first copy, then files the id into the lists
 * that the dispatchers walk. A dispatcher turns its list into raw pointers through Resolve, opens
 * a Walk and calls one hook per object. While a Walk is open, AddItem and RemoveItem refuse to
 * act, which keeps those pointers and the map's iterators valid.
 */
#include "items/item_inventory.h"

#include <algorithm>

#include "core/time/late_fixed_update.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/stats/stat_components.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "items/item_factory.h"
#include "progression/challenges_tracker.h"

ItemInventory::ItemInventory() {
  postDamageDc.procCoefficient = 0;
  LateFixedUpdate::A_LateUpdate.Add(this, &ItemInventory::OnLateFixedUpdate);
  subscribed_ = true;
}

ItemInventory::~ItemInventory() {
  // A dropped inventory must not be called by the announcement any more.
  if (subscribed_) LateFixedUpdate::A_LateUpdate.Remove(this, &ItemInventory::OnLateFixedUpdate);
}

// Ids of equal priority keep their order, because new ids are appended before the stable sort.
// With priorities 5, 0, 5 for A, B, C added in that order, the list becomes B, A, C. An id without
// data is reported and ranks as 0.
void ItemInventory::SortByTickPriority(std::vector<EItem>& list) const {
  DataManager* data = DataManager::Instance;
  if (!data) return;  // no registry (a bare inventory in a tool or test): the order of the adds
  auto priority = [&](EItem item) {
    std::shared_ptr<ItemData> found;
    if (data->TryGetItem(item, found) && found) return found->itemTickPriority;
    QR_ASSERT(false, "item {0} has no data in the registry; its tick priority is unknown", item);
    return 0;
  };
  std::stable_sort(list.begin(), list.end(), [&](EItem a, EItem b) { return priority(a) < priority(b); });
}

// A removal during a walk could destroy the object whose hook is still running. The flag set with
// the refusal makes the open loops stop after the current hook.
bool ItemInventory::RefuseChangeWhileDispatching(EItem eItem, const char* what) {
  if (walking_ == 0) return false;
  refusedDuringWalk_ = true;
  QR_ASSERT(false, "an item hook tried to {0} {1} while the item hooks were dispatched; refused", what, eItem);
  return true;
}

namespace {
std::size_t ListSize(const std::vector<EItem>& list) { return list.size(); }
std::size_t ListSize(const engine::OrderedSet<EItem>& list) { return static_cast<std::size_t>(list.Count()); }
}  // namespace

template <class List>
const std::vector<ItemBase*>& ItemInventory::Resolve(const List& list, ResolvedList& resolved) {
  bool same = resolved.generation == generation_ && resolved.itemCount == items.Count() &&
              resolved.ids.size() == ListSize(list);
  if (same) {
    std::size_t i = 0;
    for (EItem eItem : list) {
      if (resolved.ids[i++] != eItem) {
        same = false;
        break;
      }
    }
  }
  if (same) return resolved.objects;
  resolved.ids.clear();
  resolved.objects.clear();
  for (EItem eItem : list) {
    resolved.ids.push_back(eItem);
    // An id that has no object leaves a null here, so ids and objects stay in step and the
    // dispatchers test each pointer.
    resolved.objects.push_back(GetItem(eItem));
  }
  resolved.generation = generation_;
  resolved.itemCount = items.Count();
  return resolved.objects;
}

void ItemInventory::AddItem(EItem eItem) {
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS) && eItem != EItem::CryptKey &&
      eItem != EItem::CageKey)
    return;
  if (RefuseChangeWhileDispatching(eItem, "add")) return;
  std::unique_ptr<ItemBase>* held = items.Find(eItem);
  if (!held) {
    std::unique_ptr<ItemBase> created = ItemFactory::CreateItem(eItem, this);
    // Init runs before AddAmount and before the map holds the object, so GetItem for this id gives
    // null during it. The lookup is repeated because ownership moves into the map.
    created->Init();
    items.TryAdd(eItem, std::move(created));
    held = items.Find(eItem);
  }
  ItemBase& item = **held;
  item.AddAmount();
  if (std::find(itemsSorted.begin(), itemsSorted.end(), eItem) == itemsSorted.end()) {
    itemsSorted.push_back(eItem);
    SortByTickPriority(itemsSorted);
  }
  // The question is asked again with each copy, so an item may start to answer true at a later
  // amount. The set's Add lets only a new id through, which keeps the vector free of duplicates.
  if (item.HasOnHitEffectProc() && itemsWithOnHitProcs.Add(eItem)) {
    itemsWithOnHitSorted.push_back(eItem);
    SortByTickPriority(itemsWithOnHitSorted);
  }
  if (item.HasPreAttackProc()) itemsWithPreAttackProcs.Add(eItem);
  ++generation_;
  A_ItemAdded.Raise(eItem);
}

void ItemInventory::AddItem(EItem eItem, int count) {
  // A count of 0 or less adds nothing.
  for (int i = 0; i < count; ++i) AddItem(eItem);
}

// Takes one copy, and the object goes with the last. Removing an item that isn't held raises no
// event; taking one of several copies does. The hook queries and Cleanup must come before
// items.Remove, which destroys the object.
void ItemInventory::RemoveItem(EItem eItem, bool showEffect) {
  std::unique_ptr<ItemBase>* held = items.Find(eItem);
  if (!held) return;
  if (RefuseChangeWhileDispatching(eItem, "remove")) return;
  ItemBase& item = **held;
  item.RemoveAmount();
  if (item.amount <= 0) {
    if (item.HasOnHitEffectProc()) {
      itemsWithOnHitProcs.Remove(eItem);
      std::erase(itemsWithOnHitSorted, eItem);
    }
    if (item.HasPreAttackProc()) itemsWithPreAttackProcs.Remove(eItem);
    item.Cleanup();
    items.Remove(eItem);
    std::erase(itemsSorted, eItem);
    ++generation_;
  }
  A_ItemRemoved.Raise(eItem, showEffect);
}

ItemBase* ItemInventory::GetItem(EItem eItem) const {
  const std::unique_ptr<ItemBase>* held = items.Find(eItem);
  return held ? held->get() : nullptr;
}

int ItemInventory::GetAmount(EItem eItem) const {
  const ItemBase* item = GetItem(eItem);
  return item ? item->amount : 0;
}

int ItemInventory::GetUniqueItemsInRarity(EItemRarity rarity) const {
  DataManager* data = DataManager::Instance;
  if (!data) return 0;
  int count = 0;
  for (const auto& [eItem, item] : items) {
    std::shared_ptr<ItemData> found;
    if (!data->TryGetItem(eItem, found) || !found) {
      QR_ASSERT(false, "item {0} has no data in the registry; its rarity is unknown", eItem);
      continue;
    }
    if (found->rarity == rarity) ++count;
  }
  return count;
}

void ItemInventory::Tick() {
  if (MyTime::paused) return;
  const std::vector<ItemBase*>& objects = Resolve(itemsSorted, tickList_);
  Walk walk(*this);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (ItemBase* item = objects[i]) item->Tick();
    if (refusedDuringWalk_) break;
  }
  // The Walk of this call is still open, so 1 means the outermost dispatch. A nested one leaves
  // the flag set, and the loops around it stop as well.
  if (walking_ == 1) refusedDuringWalk_ = false;
}

void ItemInventory::OnLateFixedUpdate() {
  if (MyTime::paused) return;
  Walk walk(*this);
  for (auto [eItem, item] : items) {
    item->LateFixedUpdate();
    if (refusedDuringWalk_) break;
  }
  if (walking_ == 1) refusedDuringWalk_ = false;
}

StatComponents& ItemInventory::PreAttack(DamageContainer& dc, StatComponents& itemModifierStatComponents) {
  itemModifierStatComponents.Recycle();
  const std::vector<ItemBase*>& objects = Resolve(itemsWithPreAttackProcs, preAttackList_);
  Walk walk(*this);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (ItemBase* item = objects[i]) item->PreAttack(dc, itemModifierStatComponents);
    if (refusedDuringWalk_) break;
  }
  if (walking_ == 1) refusedDuringWalk_ = false;
  return itemModifierStatComponents;
}

// A hit with coefficient 0 or less sets off no item. With two lamps and four on-hit items a hit
// makes (2 + 1) * 4 = 12 hook calls, unless the enemy goes or a change is refused.
void ItemInventory::PostDamage(DamageContainer& dc) {
  if (dc.procCoefficient <= 0) return;
  postDamageDc.Copy(dc);
  int passes = GetAmount(EItem::OverpoweredLamp) + 1;
  const std::vector<ItemBase*>& objects = Resolve(itemsWithOnHitSorted, onHitList_);
  Walk walk(*this);
  for (int pass = 0; pass < passes && !refusedDuringWalk_; ++pass) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // The caller's record decides: a hit whose enemy is gone ends the pass.
      if (!dc.enemy) break;
      if (ItemBase* item = objects[i]) item->ProcOnHitEffects(postDamageDc);
      if (refusedDuringWalk_) break;
    }
  }
  if (walking_ == 1) refusedDuringWalk_ = false;
}

// Shares the resolved list with Tick, even when nested in it, as AddItem and RemoveItem are
// refused meanwhile. The hooks get the caller's own record, so their changes count for the hit.
void ItemInventory::BeforePlayerDamage(DamageContainer& dc) {
  const std::vector<ItemBase*>& objects = Resolve(itemsSorted, tickList_);
  Walk walk(*this);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (ItemBase* item = objects[i]) item->BeforePlayerDamage(dc);
    if (refusedDuringWalk_) break;
  }
  if (walking_ == 1) refusedDuringWalk_ = false;
}

// The amount isn't applied here, so each item's modifiers must already stand for its whole stack.
void ItemInventory::ApplyItemModifiers(EStat stat, StatAccumulator& acc) const {
  for (const auto& [eItem, item] : items) {
    if (!item) continue;
    auto it = item->statModifiers.find(stat);
    if (it == item->statModifiers.end()) continue;
    for (const StatModifier& m : it->second.GetModifiers()) acc.Apply(m);
  }
}

void ItemInventory::Cleanup() {
  if (subscribed_) {
    LateFixedUpdate::A_LateUpdate.Remove(this, &ItemInventory::OnLateFixedUpdate);
    subscribed_ = false;
  }
  for (auto [eItem, item] : items) item->Cleanup();
  itemsWithOnHitProcs.Clear();
}
