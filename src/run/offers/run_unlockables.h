#pragma once
// What a run can offer: the item pools that chests, shrines and the merchant draw from (one per
// item rarity), the items and upgradables banished this run, and how often each item was picked
// up. Rebuilt at every run start; the pools follow the items the player gains and loses.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/enums/item.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"

class ItemData;
class UnlockableBase;
struct MyAchievement;

class RunUnlockables {
 public:
  // Empty references before the first run since start-up; callers test for that.
  static inline std::unique_ptr<std::map<EItemRarity, std::vector<std::shared_ptr<ItemData>>>> availableItems;
  QR_SCOPE(Run, availableItems);
  static inline std::unique_ptr<std::set<const ItemData*>> banishedItems;
  QR_SCOPE(Run, banishedItems);
  static inline std::unique_ptr<std::set<const UnlockableBase*>> banishedUpgradables;
  QR_SCOPE(Run, banishedUpgradables);
  static inline std::unique_ptr<std::map<EItem, int>> numItemsPickedupThisRun;
  QR_SCOPE(Run, numItemsPickedupThisRun);

  // The pools were rebuilt at run start.
  static inline engine::Event<> A_Inited;
  QR_SCOPE(Process, A_Inited);

  static void Init();
  static void Cleanup();

  static void OnNewRunStarted();
  static void AddItemToPool(const std::shared_ptr<ItemData>& item);
  static void OnItemAdded(EItem eItem);
  static void OnItemRemoved(EItem eItem, bool showEffect);
  static void OnAchievementUnlocked(const MyAchievement* achievement);
  static void BanishItem(const std::shared_ptr<ItemData>& item);
  static void BanishUpgradable(const UnlockableBase* upgradable);

  static bool IsInPool(const ItemData* item);
};
