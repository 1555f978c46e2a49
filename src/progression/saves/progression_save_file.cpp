/*
 * Keeps what a player has earned between runs (currency, shop levels, character experience, map
 * records, quests) and converts it to and from JSON. Init subscribes the save to the game-over
 * event, which passes a run's experience to the entry of the character played; Teardown ends that.
 * Completing a quest records it and sets "new" markers, while its silver is paid in a separate
 * claim. Claims, purchases and refunds change silver through AddSilver and RemoveSilver, which
 * notify listeners. Menu checks compare the run count from MyStats with thresholds, so they need
 * the statistics loaded.
 */
#include "progression/saves/progression_save_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/util/damage_number_format.h"
#include "core/run_state/run_state.h"
#include "engine/math/math.h"
#include "engine/text/text.h"
#include "core/stats/xp_utility.h"
#include "progression/saves/json_overlay.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"

using engine::Status;
using engine::json::Value;
using saves::FieldOf;

namespace {

// Clamps a 64-bit result into the 32-bit range: 2147483640 + 10 becomes 2147483647 instead of
// overflowing. Callers must widen an operand before they add or subtract, or the overflow happens
// before this sees it.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- [CharacterProgression] ---------------------------------------------------------------------

void CharacterProgression::OnRunFinished(int32_t runXp) {
  // The product is taken in single precision on purpose: 0.1f x 25 is exactly 2.5 there and so
  // rounds to 2, as players' ranks have always been computed.
  const float gained = xpModifier * static_cast<float>(runXp);
  xp = Saturate(static_cast<int64_t>(xp) + engine::Mathf::RoundToInt(gained));
  numRuns += 1;
}

// Ranks are counted one above the level, so level 0 is rank 1.
int CharacterProgression::GetRank() const { return XpUtility::XpToLevel(xp) + 1; }

// These keys are the save format. Under a renamed key, the value in an existing save is ignored as
// unknown and the field keeps its default.
constexpr std::tuple kCharacterProgressionFields{
    FieldOf{"xp", &CharacterProgression::xp},
    FieldOf{"numRuns", &CharacterProgression::numRuns}};

Value CharacterProgression::ToJson() const { return saves::WriteFields(*this, kCharacterProgressionFields); }

Status CharacterProgression::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kCharacterProgressionFields);
}

// ---- [MapProgress] ------------------------------------------------------------------------------

void MapProgress::OnRunFinished(ECharacter character, bool victory, int32_t tier) {
  // Indexing creates a missing tier at 0, so the first run on a tier counts as 1. Defeats are
  // counted too, which is why this precedes the victory check.
  numRunsByTier[tier] += 1;
  if (!victory) return;
  // Recorded on every victory, not just the first on the tier, so that each further character is
  // added; a repeat by the same character leaves the set as it is.
  tierCompletionsWithCharacters[tier].Add(character);
  CompleteTier(tier);
}

// Acts on the first completion only, so a repeated win does not bring back notifications.
// Completing tier 0 stores 0 as completed, marks tier 1 in tierNotifications and marks 0 itself in
// tierChallengeNotifications.
void MapProgress::CompleteTier(int32_t tier) {
  if (IsTierCompleted(tier)) return;
  completedTiers.push_back(tier);
  tierNotifications.Add(tier + 1);
  tierChallengeNotifications.Add(tier);
}

// Asking about a tier without runs adds an entry of 0, which is then written with the save; this
// is why the method is not const.
int32_t MapProgress::GetNumTierRuns(int32_t tier) { return numRunsByTier[tier]; }

std::vector<ECharacter> MapProgress::GetTierCompletionCharacters(int32_t tier) {
  return tierCompletionsWithCharacters[tier].Items();
}

bool MapProgress::IsTierCompleted(int32_t tier) const {
  return std::find(completedTiers.begin(), completedTiers.end(), tier) != completedTiers.end();
}

// Files the time under lastSelectTier, which must still be the tier that was played when this is
// called. The first time is stored as it is, and after that only a lower one replaces it.
void MapProgress::SetCompletedTime(float time) {
  float* best = tierFastestTimes.Find(lastSelectTier);
  if (!best) {
    tierFastestTimes.Set(lastSelectTier, time);
  } else if (time < *best) {
    *best = time;
  }
}

// Uses lastSelectTier like SetCompletedTime, but here the higher value wins. An equal score leaves
// the record alone.
void MapProgress::SetKills(int32_t kills) {
  float* best = tierHighscores.Find(lastSelectTier);
  const float k = static_cast<float>(kills);
  if (!best) {
    tierHighscores.Set(lastSelectTier, k);
  } else if (k > *best) {
    *best = k;
  }
}

std::string MapProgress::GetTierHighscoreString(int32_t tier) const {
  const float* kills = tierHighscores.Find(tier);
  if (!kills) return "-";
  return "<size=110%><sprite name=skull></size> " + DamageNumberFormat::FormatDamageNumber(*kills, "0.0");
}

// A time of 125.37 s becomes 125370 ms, which gives 2 minutes, 5 seconds and 3 tenths, shown as
// 02:05 with a smaller .3 behind it.
std::string MapProgress::GetTierFastestTimeString(int32_t tier) const {
  const float* time = tierFastestTimes.Find(tier);
  if (!time) return "-";
  // Whole milliseconds first, so that a float like 0.3 (0.29999998) still shows its tenth.
  const int64_t ms = engine::ToInt64(std::nearbyint(static_cast<double>(*time) * 1000.0));
  if (ms < 0) return "-";
  const int64_t minutes = (ms / 60000) % 60;
  const int64_t seconds = (ms / 1000) % 60;
  // Tenths are cut off, not rounded, so 59.97 s shows .9 and never needs a carry into the seconds.
  const int64_t tenths = (ms % 1000) / 100;
  return "<size=110%><sprite name=clock></size> " +
         engine::Format("{0:D2}:{1:00}<size=75%>.{2}</size>", minutes, seconds, tenths);
}

// Tiers used as map keys are written as text, such as "1", but the characters inside
// tierCompletionsWithCharacters are written as numbers. Renumbering ECharacter would therefore
// assign old completions to other characters.
constexpr std::tuple kMapProgressFields{
    FieldOf{"tierNotifications", &MapProgress::tierNotifications},
    FieldOf{"tierChallengeNotifications", &MapProgress::tierChallengeNotifications},
    FieldOf{"newMapNotification", &MapProgress::newMapNotification},
    FieldOf{"lastSelectTier", &MapProgress::lastSelectTier},
    FieldOf{"completedTiers", &MapProgress::completedTiers},
    FieldOf{"tierCompletionsWithCharacters", &MapProgress::tierCompletionsWithCharacters},
    FieldOf{"numRunsByTier", &MapProgress::numRunsByTier},
    FieldOf{"tierHighscores", &MapProgress::tierHighscores},
    FieldOf{"tierFastestTimes", &MapProgress::tierFastestTimes}};

Value MapProgress::ToJson() const { return saves::WriteFields(*this, kMapProgressFields); }

Status MapProgress::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kMapProgressFields);
}

// ---- [MenuMeta] ---------------------------------------------------------------------------------

MapProgress& MenuMeta::GetMapProgress(EMap map) { return mapsProgress[map]; }

// Tiers are stored in the order they were completed, so the highest need not be last: 2 followed
// by 0 still gives 2. The result is -1 when none is completed, since 0 is a real tier. Looking up
// a map without progress creates its entry.
int32_t MenuMeta::GetHighestCompletedTier(EMap map) {
  const std::vector<int32_t>& tiers = GetMapProgress(map).completedTiers;
  if (tiers.empty()) return -1;
  return *std::max_element(tiers.begin(), tiers.end());
}

namespace {

// GetStat gives 0 when no statistics are loaded, which would satisfy a threshold of 0. The check
// up front makes the answer false in that case.
bool RunsAtLeast(int runs) {
  if (!SaveManager::Instance || !SaveManager::Instance->stats) return false;
  return MyStats::GetStat("runs") >= static_cast<float>(runs);
}

}  // namespace

bool MenuMeta::HasMenuUnlocks() const { return RunsAtLeast(numRunsForUnlocks); }
bool MenuMeta::HasMenuQuests() const { return RunsAtLeast(numRunsForQuests); }
bool MenuMeta::HasMenuShop() const { return RunsAtLeast(numRunsForShop); }
bool MenuMeta::HasQuickQuests() const { return RunsAtLeast(numRunsForQuickQuests); }

bool MenuMeta::HasLeaderboards() const {
  const SaveManager* manager = SaveManager::Instance;
  // Only the value 1 hides the leaderboards. Any other value, or a missing configuration, leaves
  // the decision to the run count.
  if (manager && manager->config && manager->config->cfGameSettings.hide_leaderboards == 1) return false;
  return RunsAtLeast(numRunsForLeaderboards);
}

constexpr std::tuple kMenuMetaFields{
    FieldOf{"lastSelectedMap", &MenuMeta::lastSelectedMap},
    FieldOf{"mapsProgress", &MenuMeta::mapsProgress},
    FieldOf{"hasVisitedUnlocks", &MenuMeta::hasVisitedUnlocks},
    FieldOf{"hasVisitedQuests", &MenuMeta::hasVisitedQuests},
    FieldOf{"hasVisitedShop", &MenuMeta::hasVisitedShop}};

Value MenuMeta::ToJson() const { return saves::WriteFields(*this, kMenuMetaFields); }

Status MenuMeta::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kMenuMetaFields);
}

// ---- [ProgressionSaveFile] ----------------------------------------------------------------------

// A model dropped while still subscribed would leave the game-over event calling freed memory.
ProgressionSaveFile::~ProgressionSaveFile() { Teardown(); }

// Has to run once the model is filled and before a run ends, or that run's experience is not
// recorded.
void ProgressionSaveFile::Init() {
  // TryAdd keeps levels that were loaded and gives 0 to shop items the save does not mention, such
  // as members added to the enum since it was written.
  for (const auto& entry : engine::EnumEntries<EShopItem>()) shopItems.TryAdd(entry.value, 0);
  if (gold < 0) gold = 0;
  // Removing before adding keeps a repeated Init from subscribing twice, which would credit each
  // run's experience twice.
  RunState::A_GameOver.Remove(this, &ProgressionSaveFile::OnGameOver);
  RunState::A_GameOver.Add(this, &ProgressionSaveFile::OnGameOver);
  subscribed_.on = true;
}

// The flag makes a second call do nothing, so an explicit Teardown followed by the destructor is
// fine.
void ProgressionSaveFile::Teardown() {
  if (!subscribed_.on) return;
  RunState::A_GameOver.Remove(this, &ProgressionSaveFile::OnGameOver);
  subscribed_.on = false;
}

// The run's character and experience come from runExperienceSource. When it is unset or returns
// false, the run leaves no trace here.
void ProgressionSaveFile::OnGameOver() {
  ECharacter character{};
  int32_t runXp = 0;
  if (!runExperienceSource || !runExperienceSource(character, runXp)) return;
  RecordRunFinished(character, runXp);
}

void ProgressionSaveFile::RecordRunFinished(ECharacter character, int32_t runXp) {
  GetCharacterProgression(character).OnRunFinished(runXp);
}

// The kind of unlockable, found by its dynamic type, decides which set of "new" markers receives
// its name. An achievement without an unlockable still sets the quest flag and is recorded. No
// silver is paid here; ClaimAchievement does that and requires the name stored below.
void ProgressionSaveFile::CompleteAchievement(const MyAchievement& achievement) {
  if (const UnlockableBase* unlockable = achievement.unlockable) {
    const std::string name = unlockable->GetInternalName();
    if (dynamic_cast<const ShopItemData*>(unlockable)) {
      newShopItems.Add(name);
    } else if (dynamic_cast<const MapData*>(unlockable)) {
      newMaps.Add(name);
    } else if (dynamic_cast<const CharacterData*>(unlockable) || dynamic_cast<const WeaponData*>(unlockable) ||
               dynamic_cast<const ItemData*>(unlockable) || dynamic_cast<const TomeData*>(unlockable) ||
               dynamic_cast<const HatData*>(unlockable)) {
      newUnlockables.Add(name);
    }
    // Skins have no "new" marker.
  }
  hasNewQuestDone = true;
  achievements.Add(achievement.internalName);
}

bool ProgressionSaveFile::ClaimAchievement(const MyAchievement& achievement) {
  // Two rows of one quest (the quests window and the quick quests) must not pay twice.
  if (!achievements.Contains(achievement.internalName) ||
      claimedAchievements.Contains(achievement.internalName))
    return false;
  // Marked as claimed before the silver is paid, because AddSilver raises an event and a listener
  // that claims again from there must be refused.
  claimedAchievements.Add(achievement.internalName);
  AddSilver(achievement.GetSilverReward());
  A_AchievementClaimed.Raise(&achievement);
  return true;
}

bool ProgressionSaveFile::PurchaseUnlockable(const UnlockableBase& unlockable) {
  const std::string name = unlockable.GetInternalName();
  // This check has to come before RemoveSilver, which does not stop at zero. An unlockable can be
  // bought once, unlike a shop item, whose level rises with each purchase.
  if (!unlockable.CanBuy() || purchases.Contains(name)) return false;
  RemoveSilver(unlockable.GetPrice());
  purchases.Add(name);
  A_UnlockablePurchased.Raise(&unlockable);
  return true;
}

bool ProgressionSaveFile::PurchaseShopItem(const ShopItemData& item) {
  if (!item.CanBuy()) return false;
  RemoveSilver(item.GetPrice());
  // The price is read and paid before the level rises, so silver listeners still see the old level
  // during the purchase.
  shopItems[item.eShopItem] += 1;
  return true;
}

bool ProgressionSaveFile::RefundShopItem(const ShopItemData& item) {
  if (!item.CanRefund()) return false;
  // Set just while AddSilver raises its event, so listeners can tell a refund from earned silver.
  refundingSilver = true;
  AddSilver(item.GetRefundPrice());
  refundingSilver = false;
  shopItems[item.eShopItem] -= 1;
  return true;
}

// Listeners receive the requested change, not the clamped one: adding 10 at 2147483640 reports 10
// though the balance rises by 7. They run before the "silver" statistic is updated, but the
// balance is already new.
void ProgressionSaveFile::AddSilver(int32_t change) {
  silver = Saturate(static_cast<int64_t>(silver) + change);
  A_SilverChanged.Raise(change);
  MyStats::SetValueForce("silver", static_cast<float>(silver));
}

// Takes a positive cost and reports it as negative, so a cost of 50 raises -50. Negating in 64
// bits matters for the lowest 32-bit value, whose opposite does not fit in 32 bits.
void ProgressionSaveFile::RemoveSilver(int32_t change) {
  silver = Saturate(static_cast<int64_t>(silver) - change);
  A_SilverChanged.Raise(Saturate(-static_cast<int64_t>(change)));
}

// Uses Find rather than indexing, so a query does not add an entry to the save.
int32_t ProgressionSaveFile::GetShopItemLevel(EShopItem item) const {
  const int32_t* level = shopItems.Find(item);
  return level ? *level : 0;
}

CharacterProgression& ProgressionSaveFile::GetCharacterProgression(ECharacter character) {
  return characterProgression[character];
}

// Maps keyed by an enum are written with member names. If a member is renamed, its old name in a
// save is not skipped: it stops the read with an error. Fields left out of this table, such as
// refundingSilver, are not saved.
constexpr std::tuple kProgressionSaveFileFields{
    FieldOf{"gold", &ProgressionSaveFile::gold},
    FieldOf{"silver", &ProgressionSaveFile::silver},
    FieldOf{"shopItems", &ProgressionSaveFile::shopItems},
    FieldOf{"characterProgression", &ProgressionSaveFile::characterProgression},
    FieldOf{"achievements", &ProgressionSaveFile::achievements},
    FieldOf{"claimedAchievements", &ProgressionSaveFile::claimedAchievements},
    FieldOf{"purchases", &ProgressionSaveFile::purchases},
    FieldOf{"inactivated", &ProgressionSaveFile::inactivated},
    FieldOf{"hasNewQuestDone", &ProgressionSaveFile::hasNewQuestDone},
    FieldOf{"menuMeta", &ProgressionSaveFile::menuMeta},
    FieldOf{"newUnlockables", &ProgressionSaveFile::newUnlockables},
    FieldOf{"newShopItems", &ProgressionSaveFile::newShopItems},
    FieldOf{"newMaps", &ProgressionSaveFile::newMaps}};

Value ProgressionSaveFile::ToJson() const { return saves::WriteFields(*this, kProgressionSaveFileFields); }

// Reading stops at the first error, but fields listed before it have already been changed, so a
// failed read leaves a partly filled model. Lists and sets are appended to, so start from a newly
// made model.
Status ProgressionSaveFile::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kProgressionSaveFileFields);
}
