#pragma once
// Sorts enemies into the kinds the statistics count together and builds the names of the kill
// counters made at run time ("skeletonKills", "fireStaffKills", "foxKills"). Every name is built once
// per kind, source or character and then read from a cache, so a kill builds no text after the first.
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/enums/character.h"
#include "core/enums/enemy.h"

struct DamageContainer;
class Enemy;

class StatTrackingUtility {
 public:
  // The text with its first character in lower case, then "Kills".
  static std::string MakeKey(std::string_view text);

  // The kind's, the character's and the hit's damage source's kill counter ("" for a kind or
  // character without a name).
  static const std::string& GetKeyKillsEnemy(const Enemy& enemy);
  static const std::string& GetKeyKillsEnemy(EEnemy kind);
  static const std::string& GetKeyKillsCharacter(ECharacter character);
  static const std::string& GetKeyKillsSource(const DamageContainer& hit);

  static bool IsSkeleton(EEnemy kind);
  static bool IsWisp(EEnemy kind);
  static bool IsGoblin(EEnemy kind);

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Process scope: the names depend on nothing but their input.
  static inline std::unordered_map<EEnemy, std::string> enemyKeys;
  static inline std::unordered_map<ECharacter, std::string> characterKeys;
  static inline std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> sourceKeys;
};
