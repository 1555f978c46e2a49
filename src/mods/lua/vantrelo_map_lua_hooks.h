#pragma once
// A content map's script tunes the enemies of a run on it: how many spawn per stage and how much
// health, speed and damage they have, per stage and optionally per enemy kind. One session serves
// the run's map through all its stages; the answers are cached, so the script runs once per stage
// and quantity and once per (stage, kind, quantity), never once per enemy. Every other map, and a
// missing, switched-off or broken script, answers 1.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/data/external_data.h"
#include "core/enums/enemy.h"
#include "engine/core/scope.h"
#include "mods/lua/vantrelo_lua_item_session.h"

class VantreloMapLuaHooks {
 public:
  // Kinds of per-enemy questions: 0 health, 1 speed, anything else damage.
  static constexpr int kHealth = 0, kSpeed = 1, kDamage = 2;

  static inline const VantreloExternalMapData* activeMap = nullptr;  // the map whose script is loaded
  QR_SCOPE(Run, activeMap);
  static inline std::unique_ptr<VantreloLuaItemSession> session;
  QR_SCOPE(Run, session);
  // The cached stage factors; stages are numbered from 1, -1 is none.
  static inline int healthStage = -1;
  QR_SCOPE(Run, healthStage);
  static inline float healthMultiplier = 1;
  QR_SCOPE(Run, healthMultiplier);
  static inline int speedStage = -1;
  QR_SCOPE(Run, speedStage);
  static inline int damageStage = -1;
  QR_SCOPE(Run, damageStage);
  static inline float speedMultiplier = 1;
  QR_SCOPE(Run, speedMultiplier);
  static inline float damageMultiplier = 1;
  QR_SCOPE(Run, damageMultiplier);
  // Per-enemy factors by (stage, kind of enemy, quantity).
  static inline std::unordered_map<uint64_t, float> enemyMultipliers;
  QR_SCOPE(Run, enemyMultipliers);

  // Ends the session and clears every cache; at every run start, and before another map's session.
  static void Reset();
  // The session of `map`, made when the loaded one is another map's.
  static void EnsureSession(const VantreloExternalMapData& map);

  // The stage summoner's factor on spawning; asked once per summoner, not cached.
  static float StageSpawnMultiplier(const MapData* map, int stage);
  static float StageEnemyHealthMultiplier(const MapData* map, int stage);
  static float StageEnemySpeedMultiplier(const MapData* map, int stage);
  static float StageEnemyDamageMultiplier(const MapData* map, int stage);
  // The factor an enemy stat getter multiplies in: the stage factor of the quantity times the
  // kind's own answer when the map asks per enemy.
  static float EnemyMultiplier(const MapData* map, int stage, EEnemy enemy, int kind);

 private:
  // The map as a content map of exactly that type, or null.
  static const VantreloExternalMapData* ContentMap(const MapData* map);
  static float StageMultiplier(const MapData* map, int stage, int kind);
};
