/*
 * Builds the parts of a run's player state, wires them together by raw pointers and drives them
 * through the frame. The constructor's order matters, because the stats read the parts made before
 * them and health reads the stats. Physics steps tick the parts, Update opens a new frame for the
 * gold limit, and LateUpdate pays out the experience that AddXp gathered. Gold changes take effect
 * at once and are announced through A_GoldChange.
 */
#include "run/inventory/player_inventory.h"

#include <cmath>
#include <typeinfo>

#include "combat/projectile_scythe.h"
#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/effects/player_status_effects.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "engine/math/math.h"
#include "items/active_ability.h"
#include "items/item_inventory.h"
#include "items/passives/passive_ability.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "core/stats/xp_utility.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"

namespace {

// The bought level of a shop upgrade, at most its maximum; 0 without the registry or the record.
int ShopLevel(EShopItem item) {
  DataManager* data = DataManager::Instance;
  if (!data) return 0;
  const auto* shop = data->shopItems().Find(item);
  if (!shop) return 0;
  int level = (*shop)->GetLevel();
  return level < (*shop)->maxLevel ? level : (*shop)->maxLevel;
}

}  // namespace

PlayerInventory::PlayerInventory(std::shared_ptr<CharacterData> character, bool ignoreShopItems)
    : characterData(std::move(character)) {
  InitSkipRefreshBanish();

  playerXp = std::make_unique<PlayerXp>();
  itemInventory = std::make_unique<ItemInventory>();
  weaponInventory = std::make_unique<WeaponInventory>();
  statusEffects = std::make_unique<PlayerStatusEffects>();
  tomeInventory = std::make_unique<TomeInventory>();
  statInventory = std::make_unique<StatInventory>();
  // These links are plain pointers into objects this inventory owns, so replacing a part later
  // would leave the others pointing at the old one.
  tomeInventory->statInventory = statInventory.get();

  StatSources sources;
  sources.character = characterData.get();
  sources.tomes = tomeInventory.get();
  sources.items = itemInventory.get();
  sources.statusEffects = statusEffects.get();
  sources.statInventory = statInventory.get();
  playerStats = std::make_unique<PlayerStatsNew>(sources, ignoreShopItems);
  playerXp->playerStats = playerStats.get();

  playerHealth = std::make_unique<PlayerHealth>(*playerStats);
  playerHealth->statusEffects = statusEffects.get();
  playerHealth->itemInventory = itemInventory.get();
  playerHealth->statInventory = statInventory.get();
  statusEffects->target = playerHealth.get();

  // The passive exists only now, so the first computation of the stats left it out; it counts
  // from its first announced change on.
  passiveAbility = PassiveAbilityFactory::CreatePassiveAbility(characterData ? characterData->passive.get() : nullptr);
  playerStats->sources.passive = &passiveAbility->statModifiers;
  passiveAbility->Init();

  // The flag belongs to the class, not to a projectile, so a value left from an earlier run would
  // carry over into this one.
  ProjectileScythe::nextHitIsBig = false;

  activeAbility = ActiveAbilityFactory::CreateAbility(EAbiltiyActive::Dash);
  if (activeAbility) activeAbility->Init();

  // Comes last, when stats, health and passive are in place. The null offer marks a weapon given
  // without upgrade modifiers, where AddUpgrade passes one.
  if (!ignoreShopItems && characterData) weaponInventory->AddWeapon(characterData->weapon.get(), nullptr);
}

// Defined here because the header only declares the part types, and unique_ptr needs the complete
// types to delete them.
PlayerInventory::~PlayerInventory() = default;

void PlayerInventory::InitSkipRefreshBanish() {
  const SaveManager* saves = SaveManager::Instance;
  if (saves && saves->config && saves->config->cfGameSettings.krov_mode == 1) {
    refreshes = skips = banishes = 0;
    return;
  }
  const int runs = engine::ToInt(MyStats::GetStat("runs"));
  // The comparisons are strict: with 6 lifetime runs and no shop levels the player gets 1 refresh,
  // 1 skip and no banish, which takes a ninth run.
  refreshes = ShopLevel(EShopItem::Refresh) + (runs > 5 ? 1 : 0);
  skips = ShopLevel(EShopItem::Skip) + (runs > 2 ? 1 : 0);
  banishes = ShopLevel(EShopItem::Banish) + (runs > 8 ? 1 : 0);
  refreshesUsed = skipsUsed = banishesUsed = 0;
}

// Nothing is freed here; the parts stay allocated until the destructor.
void PlayerInventory::Cleanup() {
  itemInventory->Cleanup();
  weaponInventory->Cleanup();
  statusEffects->OnDestroy();
  playerStats->OnDestroy();
  playerHealth->OnDestroy();
  passiveAbility->Cleanup();
}

void PlayerInventory::PhysicsTick() {
  // Only the physics step looks at this flag. Update and LateUpdate go on, so gathered experience
  // is still handed over during a pause.
  if (pause) return;
  weaponInventory->Tick();
  itemInventory->Tick();
  playerStats->Tick();
  statusEffects->Tick();
  playerHealth->Tick();
  statInventory->Tick();
  passiveAbility->Tick();
  if (activeAbility) activeAbility->Tick();
}

void PlayerInventory::Update() {
  // The flag is this object's own, while the total is shared by all inventories; both are cleared
  // together so that gains are let through again.
  hasHitGoldCap = false;
  goldThisFrame = 0;
}

void PlayerInventory::LateUpdate() {
  if (pendingXp <= 0) return;
  int amount = pendingXp;
  // Cleared before the call, so experience granted while AddXp runs is kept for the next late
  // update instead of being wiped.
  pendingXp = 0;
  playerXp->AddXp(amount);
}

void PlayerInventory::ChangeGold(int amount) {
  // Spending is never blocked by the frame limit; gains are, for the rest of the frame.
  if (hasHitGoldCap && amount >= 0) return;
  float gain = static_cast<float>(amount);
  // The multiplier applies to gains alone; a price is deducted exactly as given.
  if (amount > 0) gain = static_cast<float>(amount) * playerStats->GetStat(EStat::GoldIncreaseMultiplier);
  if (gain > 0) {
    // Compared in double so that a huge gain cannot slip past the limit through an int overflow.
    const double rounded = std::nearbyint(static_cast<double>(gain));
    // With 6000 already gained this frame, 3000 at a multiplier of 1.5 is 4500 and would make
    // 10500, so the gain is cut to 4000 and the flag set. Reaching exactly 10000 does not set it;
    // the next whole gain does, and is cut to 0.
    if (static_cast<double>(goldThisFrame) + rounded > maxGoldPerFrame) {
      hasHitGoldCap = true;
      gain = static_cast<float>(maxGoldPerFrame - goldThisFrame);
    }
    goldThisFrame += engine::ToInt(std::floor(gain));
  }
  const int before = goldInt_;
  // Only the upper end is bounded. Nothing stops the total from going below zero, so the caller's
  // price test has to come first.
  gold_ = std::min(gold_ + gain, maxGold);
  // At the cap the whole part reads as the largest int rather than wrapping.
  goldInt_ = engine::SatToInt(std::floor(gold_));
  // Taken from the whole parts: 10.6 plus 0.3 announces 0, and a further 0.2 announces 1. Both
  // totals are already updated when handlers run.
  const int64_t change = static_cast<int64_t>(goldInt_) - before;
  A_GoldChange.Raise(this, static_cast<int>(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX)));
}

bool PlayerInventory::IsDead() const { return playerHealth && playerHealth->IsDead(); }

void PlayerInventory::AddXp(int amount) {
  // Death is tested when experience is granted, not when it is paid out, so what was gathered
  // before dying still reaches PlayerXp.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_XP) || IsDead()) return;
  // Saturating, so a frame of huge grants never wraps the pending total.
  pendingXp = engine::SatToInt(static_cast<double>(pendingXp) + amount);
}

void PlayerInventory::AddSilver(int amount) {
  if (IsDead()) return;
  SaveManager* saves = SaveManager::Instance;
  if (saves && saves->progression) saves->progression->AddSilver(amount);
}

void PlayerInventory::AddLevel() {
  if (!MyPlayer::Instance || !playerXp) return;
  // Experience still pending is not part of xp, so two calls in the same frame each add the width
  // of the same level.
  AddXp(XpUtility::XpToNextLevelTotal(playerXp->xp));
}

void PlayerInventory::AddUpgrade(const IUpgradable& upgradable, const StatModifierList& upgradeOffer, ERarity rarity) {
  // The exact class match is what makes the unchecked static_cast valid. The dynamic_cast below
  // also accepts classes derived from WeaponData. The rarity is used for tomes only.
  if (typeid(upgradable) == typeid(TomeData)) {
    tomeInventory->AddTome(static_cast<const TomeData&>(upgradable), upgradeOffer, rarity);
    return;
  }
  weaponInventory->AddWeapon(dynamic_cast<const WeaponData*>(&upgradable), &upgradeOffer);
}

int PlayerInventory::GetCharacterLevel() const { return playerXp ? playerXp->level : 0; }

bool PlayerInventory::HasPassive(EPassive passive) const {
  return passiveAbility && passiveAbility->GetPassiveType() == passive;
}
