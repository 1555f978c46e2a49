#pragma once
// The lifetime statistics file (stats.json, stored encrypted): statistics by name, per-enemy logs
// and best times. The statistics map also holds kill counters named at run time ("ghoulKills",
// "foxKills"), so it is keyed by text, not by EMyStat.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/enums/enemy.h"
#include "engine/core/result.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "progression/saves/ordered.h"

// The fixed statistic names; each key in the file is the member's name exactly.
#define QR_EMYSTAT(X)                                                                              \
  X(kills, 0) X(goldEarned, 1) X(goldSpent, 2) X(chestsOpened, 3) X(itemsPickedUp, 4)              \
  X(eliteKills, 5) X(bossKills, 6) X(xpGained, 7) X(skeletonKills, 8)                              \
  X(damageReductionArmorAsKnight, 9) X(damageReductionArmor, 10) X(projectilesFired, 11)           \
  X(evades, 12) X(potsBroken, 13) X(shrineSucc, 14) X(fireKills, 15) X(shrineCharge, 16)           \
  X(lifestealHealing, 17) X(shrineChallenge, 18) X(crits, 19) X(chestsBought, 20)                  \
  X(minibossKills, 21) X(runs, 22) X(silverEarned, 23) X(cactusKillsWithThorns, 24)                \
  X(lightningKills, 25) X(standingStillKills, 26) X(bloodMagicProcs, 27) X(finalBossKills, 28)     \
  X(icecubeFreezes, 29) X(foxWispsKills, 30) X(powerupsUsed, 31) X(goblinKills, 32)                \
  X(minibossKillsCalcium, 33) X(killsInTornadoWithTornado, 34) X(moldyCheeseProcs, 35)             \
  X(questsCompleted, 36) X(challengesCompleted, 37) X(wallhugs, 38) X(unlocksPurchased, 39)        \
  X(shrineChargeSandstorm, 40) X(aegisBlocks, 41) X(silver, 42) X(microwavesExploded, 43)          \
  X(shadyGuysBlack, 44) X(shadyGuysBlue, 45) X(shadyGuysPink, 46) X(shadyGuysGold, 47)             \
  X(quinsMaskKillsAsAthena, 48) X(kevinPunches, 49) X(birdoFlyingMinesKills, 50)
QR_ENUM(EMyStat, int32_t, QR_EMYSTAT)

// Crypt: the best crypt escape time in seconds; 0 means none yet.
#define QR_ESPEEDRUNTIME(X) X(Crypt, 0)
QR_ENUM(ESpeedrunTime, int32_t, QR_ESPEEDRUNTIME)

class MyStat {
 public:
  std::string name;    // the same as its key in the map
  float value = 0.0f;  // never decreases through MyStats::AddValue

  MyStat() = default;
  MyStat(std::string n, float v) : name(std::move(n)), value(v) {}

  bool operator==(const MyStat&) const = default;
  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

class EnemyLog {
 public:
  int32_t kills = 0;
  int32_t currentChallengeTier = 0;

  bool operator==(const EnemyLog&) const = default;
  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};

class StatsSaveFile {
 public:
  saves::OrderedMap<std::string, MyStat> stats;
  saves::OrderedMap<EEnemy, EnemyLog> enemyLogs;
  saves::OrderedMap<ESpeedrunTime, float> times;

  // Adds every EMyStat (value order) and every ESpeedrunTime at 0 where missing; existing entries
  // and names this build does not know stay as they are.
  void Init();

  engine::json::Value ToJson() const;
  engine::Status ReadJson(const engine::json::Value& object, std::string_view path);
};
