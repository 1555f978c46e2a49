/*
 * Collects the current run's counters, damage per source and completed achievements in static
 * containers. Init subscribes to the run-start and enemy-damage events; every run start then
 * replaces the containers through Reset, and every named hit is added to the row of its source.
 * Outside code reports counters and achievements through AddValue and AddAchievement. A row stores
 * only its source's name, so GetLevel and GetIcon work out what that name stands for on each call.
 */
#include "progression/run_stats.h"

#include <stdexcept>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/external_data.h"
#include "core/data/item_data.h"
#include "core/data/weapon_data.h"
#include "core/enums/weapon.h"
#include "enemies/debuff_type.h"
#include "engine/text/enum.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/math/math.h"

void RunStats::Init() {
  // Removing before adding keeps a second Init from subscribing a handler twice, which would add
  // the damage of each hit two times over.
  RunState::A_RunStarted.Remove(&RunStats::OnNewRun);
  RunState::A_RunStarted.Add(&RunStats::OnNewRun);
  Enemy::A_Damage.Remove(&RunStats::OnEnemyDamaged);
  Enemy::A_Damage.Add(&RunStats::OnEnemyDamaged);
  Reset();
}

void RunStats::Cleanup() {
  RunState::A_RunStarted.Remove(&RunStats::OnNewRun);
  Enemy::A_Damage.Remove(&RunStats::OnEnemyDamaged);
}

// The old containers are destroyed here, so a row pointer or map reference taken before a reset
// must not be used after it.
void RunStats::Reset() {
  stats = std::make_unique<std::map<std::string, float>>();
  damageSources = std::make_unique<engine::OrderedMap<std::string, DamageSource>>();
  achievements = std::make_unique<std::vector<const MyAchievement*>>();
}

void RunStats::OnNewRun() { Reset(); }

void RunStats::OnEnemyDamaged(Enemy*, DamageContainer& hit) {
  // Hits without a source name get no row, so the rows can add up to less than the damage dealt.
  if (hit.damageSource.empty()) return;
  if (!damageSources) Reset();
  DamageSource* row = damageSources->Find(hit.damageSource);
  if (!row) {
    // The row starts at damage 0 and the hit is added below, as for a known source: hits of 10 and
    // 15 leave 25. The time is set only here, so later hits don't move it.
    damageSources->TryAdd(hit.damageSource, DamageSource{hit.damageSource, MyTime::time, 0});
    row = damageSources->Find(hit.damageSource);
  }
  row->damage += hit.damage;
}

void RunStats::AddValue(const std::string& key, int value) {
  if (!stats) Reset();
  float& total = (*stats)[key];
  total += static_cast<float>(value);
  // Raised after the total is stored, so a listener that calls GetStat sees the new value.
  A_StatChange.Raise(key, total);
}

int RunStats::GetStat(const std::string& key) {
  if (!stats) return 0;
  auto it = stats->find(key);
  return it == stats->end() ? 0 : engine::ToInt(it->second);
}

void RunStats::AddAchievement(const MyAchievement* achievement) {
  if (!achievements) Reset();
  achievements->push_back(achievement);
}

// ---- DamageSource ----------------------------------------------------------------------------------

int DamageSource::GetLevel() const {
  const DataManager* data = DataManager::Instance;
  auto count = [](EItem item) {
    std::optional<int> n = playerItemCount ? playerItemCount(item) : std::nullopt;
    return n.value_or(0);
  };
  std::shared_ptr<VantreloItemData> modItem;
  // The first match wins: mod item, then weapon, then item. Without a DataManager only the mod
  // lookup is skipped.
  if (data && data->TryGetExternalItemDamageSource(damageSource, modItem) && modItem) return count(modItem->eItem);
  if (std::optional<EWeapon> weapon = engine::ParseEnumIgnoreCase<EWeapon>(damageSource))
    return DataServices::getWeaponLevel ? DataServices::getWeaponLevel(*weapon) : 0;
  if (std::optional<EItem> item = engine::ParseEnumIgnoreCase<EItem>(damageSource)) return count(*item);
  return 1;
}

std::string DamageSource::GetIcon() const {
  if (const DataManager* data = DataManager::Instance) {
    std::shared_ptr<VantreloItemData> modItem;
    if (data->TryGetExternalItemDamageSource(damageSource, modItem) && modItem) return modItem->GetIcon();
    if (std::optional<EWeapon> weapon = engine::ParseEnumIgnoreCase<EWeapon>(damageSource)) {
      try {
        // A null weapon falls through to the item and HUD lookups, just as a missing one does.
        if (std::shared_ptr<WeaponData> w = data->GetWeapon(*weapon)) return w->icon;
      } catch (const std::out_of_range&) {  // a weapon the registry does not hold: the HUD's icons below
      }
    }
    if (std::optional<EItem> item = engine::ParseEnumIgnoreCase<EItem>(damageSource)) {
      std::shared_ptr<ItemData> i;
      if (data->TryGetItem(*item, i) && i) return i->GetIcon();
    }
  }
  // The HUD's icon sheet names its own icons in lower case ("shadow_step" for Shadowstep).
  if (std::optional<EDebuff> debuff = engine::ParseEnumIgnoreCase<EDebuff>(damageSource)) {
    // A debuff name is settled here: one without an icon of its own returns "" and never reaches
    // the comparisons below.
    switch (*debuff) {
      case EDebuff::Poison: return "poison";
      case EDebuff::Burn: return "burn";
      case EDebuff::Echo: return "echo";
      case EDebuff::Bloodmark: return "bloodmark";
      default: return "";
    }
  }
  // These names must match in exact case, unlike the enum names above.
  if (damageSource == "Thorns") return "thorns";
  if (damageSource == "Zap") return "zap";
  if (damageSource == "Shadowstep") return "shadow_step";
  if (damageSource == "Bullseye") return "bullseye";
  return "";
}
