/*
 * Answers how strongly a content map's script scales spawning and enemy stats. Callers pass the
 * map and stage; ContentMap filters out other maps, EnsureSession loads the script when the map
 * changes, and the answer comes from the static cache or from the session. EnemyMultiplier builds
 * on StageMultiplier, so one per-enemy question can run two script calls. All state is static and
 * shared, so a change of map goes through Reset, which drops the session and the caches together.
 */
#include "mods/lua/vantrelo_map_lua_hooks.h"

#include <string>

#include "engine/core/core.h"
#include "engine/text/enum.h"

namespace {

// The stage fills the upper 32 bits, the enemy's value sits above the two low bits, and those hold
// the quantity: stage 2, enemy 5 and speed give (2 << 32) ^ 20 ^ 1. The fields stay apart as long
// as enemy values are not negative and below 2^30.
uint64_t Key(int stage, EEnemy enemy, int kind) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(stage)) << 32) ^
         (static_cast<uint64_t>(static_cast<uint32_t>(engine::EnumUnderlying(enemy))) << 2) ^
         static_cast<uint64_t>(kind == 0   ? 0
                               : kind == 1 ? 1
                                           : 2);
}

}  // namespace

const VantreloExternalMapData* VantreloMapLuaHooks::ContentMap(const MapData* map) {
  if (!map || !engine::IsExactly<VantreloExternalMapData>(*map)) return nullptr;
  return static_cast<const VantreloExternalMapData*>(map);
}

void VantreloMapLuaHooks::Reset() {
  if (session) session->Dispose();
  session.reset();
  activeMap = nullptr;
  healthStage = speedStage = damageStage = -1;
  healthMultiplier = speedMultiplier = damageMultiplier = 1;
  enemyMultipliers.clear();
}

void VantreloMapLuaHooks::EnsureSession(const VantreloExternalMapData& map) {
  // Maps are compared by address. A failed session stays in place under its map, so a broken
  // script is not loaded again on each question.
  if (activeMap == &map) return;
  Reset();
  activeMap = &map;
  session = std::make_unique<VantreloLuaItemSession>(map.externalId, map.luaSource);
}

float VantreloMapLuaHooks::StageSpawnMultiplier(const MapData* mapData, int stage) {
  const VantreloExternalMapData* map = ContentMap(mapData);
  if (!map || !map->luaStageSpawnMultiplier) return 1;
  EnsureSession(*map);
  float result = 0;
  if (!session ||
      !session->Invoke("stage_spawn_multiplier", stage, result, nullptr, nullptr, nullptr, 0, false))
    return 1;
  return result;
}

float VantreloMapLuaHooks::StageMultiplier(const MapData* mapData, int stage, int kind) {
  const VantreloExternalMapData* map = ContentMap(mapData);
  if (!map) return 1;
  const bool on = kind == kHealth  ? map->luaStageEnemyHealthMultiplier
                  : kind == kSpeed ? map->luaStageEnemySpeedMultiplier
                                   : map->luaStageEnemyDamageMultiplier;
  if (!on) return 1;
  EnsureSession(*map);
  if (!session || !session->IsAvailable()) return 1;
  int& cachedStage = kind == kHealth ? healthStage : kind == kSpeed ? speedStage : damageStage;
  float& cached = kind == kHealth ? healthMultiplier : kind == kSpeed ? speedMultiplier : damageMultiplier;
  // Each quantity remembers one stage: asking for stage 3 repeatedly runs the script once, and
  // stage 4 then overwrites the answer.
  if (stage != cachedStage) {
    cachedStage = stage;
    const char* event = kind == kHealth  ? "stage_enemy_health_multiplier"
                        : kind == kSpeed ? "stage_enemy_speed_multiplier"
                                         : "stage_enemy_damage_multiplier";
    float result = 0;
    cached = session->Invoke(event, stage, result, nullptr, nullptr, nullptr, 0, false) ? result : 1;
  }
  // A session that failed since answers 1 for the rest of the run, cached factors too.
  return session->IsAvailable() ? cached : 1;
}

float VantreloMapLuaHooks::StageEnemyHealthMultiplier(const MapData* map, int stage) {
  return StageMultiplier(map, stage, kHealth);
}

float VantreloMapLuaHooks::StageEnemySpeedMultiplier(const MapData* map, int stage) {
  return StageMultiplier(map, stage, kSpeed);
}

float VantreloMapLuaHooks::StageEnemyDamageMultiplier(const MapData* map, int stage) {
  return StageMultiplier(map, stage, kDamage);
}

float VantreloMapLuaHooks::EnemyMultiplier(const MapData* mapData, int stage, EEnemy enemy, int kind) {
  const VantreloExternalMapData* map = ContentMap(mapData);
  if (!map) return 1;
  const float m = StageMultiplier(mapData, stage, kind);
  const bool perEnemy = kind == kHealth  ? map->luaEnemyHealthMultiplier
                        : kind == kSpeed ? map->luaEnemySpeedMultiplier
                                         : map->luaEnemyDamageMultiplier;
  if (!perEnemy) return m;
  EnsureSession(*map);
  if (!session || !session->IsAvailable()) return 1;
  const uint64_t key = Key(stage, enemy, kind);
  auto it = enemyMultipliers.find(key);
  if (it == enemyMultipliers.end()) {
    const char* event = kind == kHealth  ? "enemy_health_multiplier"
                        : kind == kSpeed ? "enemy_speed_multiplier"
                                         : "enemy_damage_multiplier";
    float result = 0;
    const float e =
        session->InvokeMapEnemy(event, stage, std::string(engine::EnumName(enemy)), result) ? result : 1;
    // Leaves before the fallback 1 is cached, and drops the stage factor too, so a failure during
    // this very call already gives 1.
    if (!session->IsAvailable()) return 1;
    it = enemyMultipliers.emplace(key, e).first;
  }
  // A stage answer of 1.5 and an enemy answer of 2 give 3; the product has no cap of its own here.
  return m * it->second;
}
