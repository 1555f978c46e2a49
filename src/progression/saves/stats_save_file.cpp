/*
 * Moves the statistics types to and from JSON through tables that pair a JSON key with a member,
 * so writing and reading share one list. Init fills the maps with the entries they lack.
 */
#include "progression/saves/stats_save_file.h"

#include "progression/saves/json_overlay.h"

using engine::Status;
using engine::json::Value;
using saves::FieldOf;

namespace {

constexpr std::tuple kMyStatFields{FieldOf{"name", &MyStat::name}, FieldOf{"value", &MyStat::value}};

constexpr std::tuple kEnemyLogFields{FieldOf{"kills", &EnemyLog::kills},
                                     FieldOf{"currentChallengeTier", &EnemyLog::currentChallengeTier}};

// These texts are the keys in the stored file: a member can be renamed freely, but a changed text
// no longer matches values saved under the old one.
constexpr std::tuple kStatsSaveFileFields{FieldOf{"stats", &StatsSaveFile::stats},
                                          FieldOf{"enemyLogs", &StatsSaveFile::enemyLogs},
                                          FieldOf{"times", &StatsSaveFile::times}};

}  // namespace

Value MyStat::ToJson() const { return saves::WriteFields(*this, kMyStatFields); }

Status MyStat::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kMyStatFields);
}

Value EnemyLog::ToJson() const { return saves::WriteFields(*this, kEnemyLogFields); }

Status EnemyLog::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kEnemyLogFields);
}

void StatsSaveFile::Init() {
  for (const auto& entry : engine::EnumEntries<EMyStat>()) {
    std::string name(entry.name);
    // One text serves as map key and MyStat::name, which keeps them equal. A loaded kills of 120
    // stays 120; a missing one starts at 0.
    stats.TryAdd(name, MyStat(name, 0.0f));
  }
  for (const auto& entry : engine::EnumEntries<ESpeedrunTime>()) times.TryAdd(entry.value, 0.0f);
}

Value StatsSaveFile::ToJson() const { return saves::WriteFields(*this, kStatsSaveFileFields); }

Status StatsSaveFile::ReadJson(const Value& object, std::string_view path) {
  return saves::ReadFields(*this, object, path, kStatsSaveFileFields);
}
