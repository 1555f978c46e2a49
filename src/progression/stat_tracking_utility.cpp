/*
 * Maps enemies, characters and damage sources to counter names, and groups enemy kinds that share
 * a counter. Each name lookup searches its own static cache, builds the name on a miss and returns
 * a reference into that cache.
 */
#include "progression/stat_tracking_utility.h"

#include <cctype>

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "enemies/enemy.h"
#include "engine/text/enum.h"

std::string StatTrackingUtility::MakeKey(std::string_view text) {
  std::string key;
  key.reserve(text.size() + 5);
  key.append(text);
  // The cast to unsigned char is required, because std::tolower is undefined for a negative char.
  // "FireStaff" becomes "fireStaffKills".
  if (!key.empty()) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  key += "Kills";
  return key;
}

const std::string& StatTrackingUtility::GetKeyKillsEnemy(EEnemy kind) {
  auto it = enemyKeys.find(kind);
  if (it == enemyKeys.end()) {
    const std::string_view name = engine::EnumName(kind);
    // A nameless kind is cached as empty text, which TrackStats::AddValue ignores, and not as a
    // bare "Kills".
    it = enemyKeys.emplace(kind, name.empty() ? std::string() : MakeKey(name)).first;
  }
  // Growing an unordered_map does not move its elements, so references handed out earlier stay
  // valid.
  return it->second;
}

const std::string& StatTrackingUtility::GetKeyKillsEnemy(const Enemy& enemy) {
  static const std::string none;
  return enemy.enemyData ? GetKeyKillsEnemy(enemy.enemyData->enemyName) : none;
}

const std::string& StatTrackingUtility::GetKeyKillsCharacter(ECharacter character) {
  auto it = characterKeys.find(character);
  if (it == characterKeys.end()) {
    const std::string_view name = engine::EnumName(character);
    it = characterKeys.emplace(character, name.empty() ? std::string() : MakeKey(name)).first;
  }
  return it->second;
}

const std::string& StatTrackingUtility::GetKeyKillsSource(const DamageContainer& hit) {
  auto it = sourceKeys.find(std::string_view(hit.damageSource));
  // An empty source would give the bare text "Kills", which is why OnEnemyDied checks for one
  // before it calls this.
  if (it == sourceKeys.end()) it = sourceKeys.emplace(hit.damageSource, MakeKey(hit.damageSource)).first;
  return it->second;
}

bool StatTrackingUtility::IsSkeleton(EEnemy kind) {
  switch (kind) {
    case EEnemy::Skeleton:
    case EEnemy::SkeletonDusty:
    case EEnemy::ArmoredSkeleton:
    case EEnemy::GoldenSkeleton:
    case EEnemy::XpSkeleton:
    case EEnemy::ArmoredSkeletonDusty:
      return true;
    default:
      return false;
  }
}

bool StatTrackingUtility::IsWisp(EEnemy kind) {
  return kind == EEnemy::Wisp;
}

bool StatTrackingUtility::IsGoblin(EEnemy kind) {
  return kind == EEnemy::Goblin || kind == EEnemy::GoblinStrong || kind == EEnemy::GoblinTank;
}
