/*
 * Answers what the menus ask about a challenge: whether it shows, how it sorts and what its texts
 * are. Saves and registry are reached through their global instances, and a requirement that can't
 * be checked because one is absent counts as not met. Nothing here changes the challenge or the
 * progress.
 */
#include "progression/challenge_data.h"

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/map_data.h"
#include "core/util/text_utility.h"
#include "engine/text/enum.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"

bool ChallengeData::CanShow() const {
  if (prerequisiteChallenge) {
    SaveManager* saves = SaveManager::Instance;
    if (!saves || !saves->progression || !MyAchievements::IsUnlocked(prerequisiteChallenge.get()))
      return false;
  }
  // Without a count to reach, the answer is given before the statistics are needed. The
  // prerequisite has already been checked.
  if (requiresNumChallengesCompleted <= 0) return true;
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->stats) return false;
  return MyStats::GetStat("challengesCompleted") >= static_cast<float>(requiresNumChallengesCompleted);
}

bool ChallengeData::IsChallengeVisible() const {
  const DataManager* data = DataManager::Instance;
  const std::shared_ptr<MapData> mapData = data ? data->GetMap(map) : nullptr;
  // The map must be unlocked and this very tier won; either one alone is not enough.
  if (!mapData || !MyAchievements::IsUnlocked(mapData.get(), nullptr)) return false;
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile* progression = saves ? saves->progression.get() : nullptr;
  return progression && progression->menuMeta.IsTierCompleted(map, tier);
}

std::string ChallengeData::GetUnlockRequirement() const {
  const DataManager* data = DataManager::Instance;
  const std::shared_ptr<MapData> mapData = data ? data->GetMap(map) : nullptr;
  // Without the registry or the map's record, the enum's own name stands in.
  const std::string mapName = mapData ? mapData->GetName() : std::string(engine::EnumName(map));
  const std::string tierText =
      FormatNamed(DataServices::Localize("Other", "TIER_SMART"), {{"tier", std::to_string(tier + 1)}});
  return "[" + mapName + " " + tierText + " - " + GetDisplayName();
}

// Each key decides only when the ones before it are equal: on one map, tier 0 comes before tier 1
// whatever their sortingOrder. Load refuses repeated names, so two different loaded challenges
// never compare as equal.
int ChallengeData::CompareTo(const MyAchievement* other) const {
  if (other == nullptr) return 1;
  const auto* challenge = dynamic_cast<const ChallengeData*>(other);
  if (!challenge) return MyAchievement::CompareTo(other);
  auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
  if (const int byMap = order(static_cast<int>(map), static_cast<int>(challenge->map))) return byMap;
  if (const int byTier = order(tier, challenge->tier)) return byTier;
  if (const int bySorting = order(sortingOrder, challenge->sortingOrder)) return bySorting;
  const int byName = internalName.compare(challenge->internalName);
  return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

std::string ChallengeData::GetSilverMultiplier() const {
  return MyStringUtil::ShowOnlyDecimals(silverMultiplier);
}

std::string ChallengeWinCondition::GetDescription() const {
  // "Challenges/WIN_FINAL_SWARM" gives table "Challenges" and key "WIN_FINAL_SWARM". Text without
  // a slash is taken as a key of the "Challenges" table.
  const auto slash = localizedString.find('/');
  if (slash == std::string::npos)
    return localizedString.empty() ? std::string() : DataServices::Localize("Challenges", localizedString);
  return DataServices::Localize(std::string_view(localizedString).substr(0, slash),
                                std::string_view(localizedString).substr(slash + 1));
}
