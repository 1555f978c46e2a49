/*
 * Records tome levels and folds each tome's share into a stat calculation. AddTome writes three
 * tables together: the level, the accumulated modifier and the index from a stat to its tomes.
 * ApplyTomeModifiers later reads the last two, going from the stat to its tomes and from each tome
 * to its modifier, so a tome missing from either adds nothing. The maximum-level checks read the
 * level table and ask the data registry for the limit.
 */
#include "run/inventory/tome_inventory.h"

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/tome_data.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/tome_utility.h"
#include "engine/log/log.h"

void TomeInventory::AddTome(const TomeData& tomeData, const StatModifierList& upgradeOffer, ERarity rarity) {
  const ETome tome = tomeData.eTome;
  int* level = tomeLevels.Find(tome);
  if (!level) {
    tomeLevels.TryAdd(tome, 0);
    level = tomeLevels.Find(tome);
  }
  if (*level < tomeData.GetMaxLevel()) *level += 1;
  else engine::Log::Error("Tome {0} is already max level", tome);

  // A tome without a modifier of its own uses a default-constructed one and is filed under that
  // default's stat.
  const StatModifier own = tomeData.statModifier ? *tomeData.statModifier : StatModifier{};
  const EStat stat = own.stat;
  engine::OrderedSet<ETome>& tomes = statToTomes[stat];
  auto [it, made] = tomeUpgrade.try_emplace(tome);
  // Only a tome's first level seeds the entry, with the neutral value. A multiplying tome given
  // offers of 0.1 and then 0.2 stands at 1.1, then 1.3.
  if (made) it->second = StatModifier{stat, own.modifyType, own.modifyType == EStatModifyType::Multiplication ? 1.0f : 0.0f};
  // Only the offer's values count; its stats and types follow the tome.
  for (const auto& m : upgradeOffer)
    if (m) it->second.modification += m->modification;
  tomes.Add(tome);

  TomeUtility::CheckSpecialTomes(tomeData, rarity, statInventory);
  A_TomeUpgrade.Raise(tome, stat);
}

int TomeInventory::GetTomeLevel(ETome tome) const {
  const int* level = tomeLevels.Find(tome);
  return level ? *level : 0;
}

bool TomeInventory::IsMaxLevel(ETome eTome) const {
  const int* level = tomeLevels.Find(eTome);
  if (!level) return false;
  // This general limit applies when there is no registry or the registry does not list the tome.
  int maxLevel = DataServices::GetTomeMaxLevel();
  if (DataManager* data = DataManager::Instance)
    if (const auto* asset = data->tomeData.Find(eTome)) maxLevel = (*asset)->GetMaxLevel();
  return *level >= maxLevel;
}

bool TomeInventory::IsMaxed() const {
  // A free slot settles the answer before any level is read. Holding more tomes than there are
  // slots still passes this test.
  if (GetNumTomes() < InventoryUtility::GetNumAvailableTomeSlots()) return false;
  for (const auto& entry : tomeLevels)
    if (!IsMaxLevel(entry.key)) return false;
  return true;
}

void TomeInventory::ApplyTomeModifiers(EStat stat, StatAccumulator& acc) const {
  auto it = statToTomes.find(stat);
  if (it == statToTomes.end()) return;
  for (ETome tome : it->second) {
    auto m = tomeUpgrade.find(tome);
    if (m != tomeUpgrade.end()) acc.Apply(m->second);
  }
}

const StatModifier* TomeInventory::GetTomeUpgrade(ETome tome) const {
  auto it = tomeUpgrade.find(tome);
  return it == tomeUpgrade.end() ? nullptr : &it->second;
}
