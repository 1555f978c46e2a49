/*
 * Picks the items chests give and rolls the procs of chance-based items. A chest draw first
 * settles on a rarity, from the fixed list for a player's earliest chests or from luck, and then
 * takes one item from the run's pool of that rarity. Pools and saved statistics come through
 * callbacks that may not be installed, so each is tested before it is called.
 */
#include "items/item_utility.h"

#include <cmath>
#include <stdexcept>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/offers/rarity.h"
#include "core/util/my_random.h"
#include "engine/random/random.h"
#include "engine/text/text.h"

std::shared_ptr<ItemData> ItemUtility::GetRandomChestItem(EChest chestType, float luck) {
  const std::optional<float> opened = lifetimeStat ? lifetimeStat("chestsOpened") : std::nullopt;
  // A missing statistic is not a first chest: it goes straight to the luck roll.
  if (opened) {
    const auto k = static_cast<long long>(std::trunc(*opened));
    // A count of 1 reads firstChests[0] (Rare), 3 reads Epic and 6 Legendary; 7 goes on to the
    // chest kind. A count of 0 or less gives Common instead of indexing below the array.
    if (k <= 6) return GetRandomItemFromRarity(k <= 0 ? EItemRarity::Common : firstChests[k - 1]);
  }
  switch (chestType) {
    case EChest::Normal:
    case EChest::Free:
    case EChest::FreeCrypt:
    case EChest::Ghost: return GetRandomItemFromRarity(Rarity::GetItemRarity(luck));
    case EChest::Corrupt: return GetRandomItemFromRarity(EItemRarity::Corrupted);
  }
  throw std::runtime_error(engine::Format("Unknown chest type: {0}", chestType));
}

std::shared_ptr<ItemData> ItemUtility::GetRandomItemFromRarity(EItemRarity rarity) {
  if (rarity == EItemRarity::Legendary) {
    const float draw = engine::Random::value();
    const std::optional<float> runs = lifetimeStat ? lifetimeStat("runs") : std::nullopt;
    if (draw < goldenRingChance && runs.value_or(0) >= goldenRingRunsRequired) {
      if (DataManager* data = DataManager::Instance) {
        std::shared_ptr<ItemData> ring;
        // A registry without the ring falls through to the ordinary Legendary pool.
        if (data->TryGetItem(EItem::GoldenRing, ring) && ring) return ring;
      }
    }
  }
  const ItemPool* pool = runItemPool ? runItemPool(rarity) : nullptr;
  if (!pool) throw std::runtime_error(engine::Format("No item pool of rarity {0}", rarity));
  if (pool->empty()) throw std::runtime_error(engine::Format("The item pool of rarity {0} is empty", rarity));
  const int32_t index = MyRandom::Get().Next(static_cast<int32_t>(pool->size()));
  return (*pool)[static_cast<std::size_t>(index)];
}

std::shared_ptr<ItemData> ItemUtility::GetRandomItem(float luck) {
  return GetRandomItemFromRarity(Rarity::GetItemRarity(luck));
}

bool ItemUtility::TryProc(float procCoefficient, float baseProcChance) {
  const double draw = MyRandom::Get().NextDouble();
  const float chance = procCoefficient * baseProcChance;
  // The strict comparison makes a chance of 0 fail even on a draw of 0.
  return draw < static_cast<double>(chance);
}
