#include "progression/saves/stats_save_file.h"

#include "progression/saves/json_overlay.h"

using engine::Status;
using engine::json::Value;
using saves::ObjectReader;
using saves::ToValue;

Value MyStat::ToJson() const {
  Value obj = Value::Object();
  obj.Set("name", ToValue(name));
  obj.Set("value", ToValue(value));
  return obj;
}

Status MyStat::ReadJson(const Value& object, std::string_view path) {
  ObjectReader r(object, path);
  r.Field("name", name).Field("value", value);
  return r.status();
}

Value EnemyLog::ToJson() const {
  Value obj = Value::Object();
  obj.Set("kills", ToValue(kills));
  obj.Set("currentChallengeTier", ToValue(currentChallengeTier));
  return obj;
}

Status EnemyLog::ReadJson(const Value& object, std::string_view path) {
  ObjectReader r(object, path);
  r.Field("kills", kills).Field("currentChallengeTier", currentChallengeTier);
  return r.status();
}

void StatsSaveFile::Init() {
  for (const auto& entry : engine::EnumEntries<EMyStat>()) {
    std::string name(entry.name);
    stats.TryAdd(name, MyStat(name, 0.0f));
  }
  for (const auto& entry : engine::EnumEntries<ESpeedrunTime>()) times.TryAdd(entry.value, 0.0f);
}

Value StatsSaveFile::ToJson() const {
  Value obj = Value::Object();
  obj.Set("stats", ToValue(stats));
  obj.Set("enemyLogs", ToValue(enemyLogs));
  obj.Set("times", ToValue(times));
  return obj;
}

Status StatsSaveFile::ReadJson(const Value& object, std::string_view path) {
  ObjectReader r(object, path);
  r.Field("stats", stats).Field("enemyLogs", enemyLogs).Field("times", times);
  return r.status();
}
