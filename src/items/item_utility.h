#pragma once
// The item draws of chests and the proc roll of the chance-based items.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/enums/chest.h"
#include "core/enums/item.h"

class ItemData;

class ItemUtility {
 public:
  using ItemPool = std::vector<std::shared_ptr<ItemData>>;

  static constexpr float goldenRingChance = 0.0025f;
  static constexpr int goldenRingRunsRequired = 6;
  // The rarities of a player's first six chests ever, whatever the chest.
  static constexpr EItemRarity firstChests[6] = {EItemRarity::Rare,   EItemRarity::Common, EItemRarity::Epic,
                                                 EItemRarity::Common, EItemRarity::Common, EItemRarity::Legendary};

  // The run's item pool of one rarity. The pools belong to the run layer, which installs this at
  // boot; not installed, or a rarity without a pool: null.
  static inline std::function<const ItemPool*(EItemRarity)> runItemPool;
  // A lifetime statistic by name, nullopt when the saved statistics have no such entry. Installed
  // with the saves; not installed: every statistic is missing.
  static inline std::function<std::optional<float>(std::string_view)> lifetimeStat;

  // The item a chest gives. Throws std::runtime_error for an unknown chest kind and for an empty
  // or missing pool; the chest callers log it and give the registry's first item instead.
  static std::shared_ptr<ItemData> GetRandomChestItem(EChest chestType, float luck);
  static std::shared_ptr<ItemData> GetRandomItemFromRarity(EItemRarity rarity);
  static std::shared_ptr<ItemData> GetRandomItem(float luck);
  // One draw of the shared generator below procCoefficient x baseProcChance (single precision).
  static bool TryProc(float procCoefficient, float baseProcChance);
};
