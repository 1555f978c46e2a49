// A content map's script tuning its run's enemies: 1 for every other map, the stage and per-kind
// factors multiplied, the script asked once per stage and quantity and once per (stage, kind,
// quantity), and a failure making every factor of the run 1.
#include "mods/lua/vantrelo_map_lua_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/external_data.h"
#include "engine/log/log.h"
#include "support/lua_library.h"

namespace {

// Every handler counts its calls; "calls_<name>" reads a count back (each stays below 10 here).
const char* kMarsh = R"(
local n = {}
local function count(k) n[k] = (n[k] or 0) + 1 end
function calls_stage_health(a) return n.stage_health or 0 end
function calls_enemy_health(a) return n.enemy_health or 0 end
function calls_stage_speed(a) return n.stage_speed or 0 end
function stage_spawn_multiplier(a) return 1.5 end
function stage_enemy_health_multiplier(a)
  count("stage_health")
  if a.input == 1 then return 2 end
  return 3
end
function enemy_health_multiplier(a)
  count("enemy_health")
  if a.enemy == "Skeleton" then return 0.5 end
  return 1
end
function stage_enemy_speed_multiplier(a) count("stage_speed") return 1.25 end
)";

// Adds nothing, yet has to be treated as another map: the hooks answer 1 for it even with a script
// and flags set, so being derived from the content map type is not enough.
class DerivedMap : public VantreloExternalMapData {};

// The hooks keep their session, caches and active map in static members, so the fixture resets
// them on both sides of each test; a leftover session would carry its call counts and failures
// into the next one.
class MapLuaHooksTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::UseBuiltLuaLibrary();
    VantreloMapLuaHooks::Reset();
    // Keeps just the warnings that mention Lua content, so unrelated log lines cannot upset the
    // exact comparisons below.
    logToken = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Warning && line.find("Lua content") != std::string_view::npos)
        warnings.emplace_back(line);
    });
  }
  void TearDown() override {
    VantreloMapLuaHooks::Reset();
    engine::Log::RemoveListener(logToken);
  }
  // Sets no hook flags. The caller switches on the factors its script is to supply, before the
  // first multiplier is asked for.
  static std::shared_ptr<VantreloExternalMapData> Map(const std::string& id, const std::string& script) {
    auto map = std::make_shared<VantreloExternalMapData>();
    map->externalId = id;
    map->luaSource = script;
    return map;
  }
  // Four factors are switched on. Per-enemy speed and both damage factors stay off, so they count
  // as 1.
  static std::shared_ptr<VantreloExternalMapData> Marsh() {
    auto map = Map("marsh:marsh", kMarsh);
    map->luaStageSpawnMultiplier = true;
    map->luaStageEnemyHealthMultiplier = true;
    map->luaEnemyHealthMultiplier = true;
    map->luaStageEnemySpeedMultiplier = true;
    return map;
  }
  // A count the script kept, read through the map's own session.
  static float Calls(const char* name) {
    float result = -1;
    // Goes straight to the session the hooks are using, because the counters live in that
    // session's Lua state; a second session would start from zero. The -1 put in beforehand cannot
    // be mistaken for a count.
    EXPECT_TRUE(VantreloMapLuaHooks::session->Invoke(name, 0, result, nullptr, nullptr, nullptr, 0, false));
    return result;
  }

  std::vector<std::string> warnings;
  uint64_t logToken = 0;
};

TEST_F(MapLuaHooksTest, EveryOtherMapAnswersOneWithoutASession) {
  MapData builtin;
  builtin.eMap = EMap::Forest;
  DerivedMap derived;
  derived.luaSource = kMarsh;
  derived.luaStageSpawnMultiplier = derived.luaEnemyHealthMultiplier = true;
  // No map, a plain map and the derived type each go through all three quantities.
  for (const MapData* map : std::vector<const MapData*>{nullptr, &builtin, &derived}) {
    EXPECT_EQ(VantreloMapLuaHooks::StageSpawnMultiplier(map, 1), 1);
    for (int kind : {0, 1, 2})
      EXPECT_EQ(VantreloMapLuaHooks::EnemyMultiplier(map, 1, EEnemy::Skeleton, kind), 1);
  }
  // Still null after the derived map too, so its script was not even loaded.
  EXPECT_EQ(VantreloMapLuaHooks::session, nullptr);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(MapLuaHooksTest, StageAndKindFactorsMultiplyAndAreAskedOncePerStageAndKind) {
  auto marsh = Marsh();
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::StageSpawnMultiplier(marsh.get(), 1), 1.5f);
  // 550 enemies of three kinds on stage 1: one stage call, one per kind.
  const EEnemy kinds[] = {EEnemy::Skeleton, EEnemy::Goblin, EEnemy::Wolf};
  for (int i = 0; i < 550; ++i) {
    const EEnemy kind = kinds[i % 3];
    // Stage 1 gives 2 and a Skeleton 0.5, so 2 x 0.5 = 1; the other two kinds answer 1 and keep
    // the stage's 2.
    const float expected = kind == EEnemy::Skeleton ? 1 : 2;
    ASSERT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 1, kind, 0), expected) << i;
  }
  EXPECT_EQ(Calls("calls_stage_health"), 1);
  EXPECT_EQ(Calls("calls_enemy_health"), 3);
  // Speed has only a stage factor; damage has neither.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 1, EEnemy::Skeleton, 1), 1.25f);
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 1, EEnemy::Skeleton, 2), 1);

  // Stage 2 asks each stage event again once; back on stage 1 again, the kinds' answers cached.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 2, EEnemy::Goblin, 0), 3);
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 2, EEnemy::Goblin, 1), 1.25f);
  // Answered from the stage value that the Goblin query just cached, so the health count below
  // stays at 2: one call for stage 1 and one for stage 2.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::StageEnemyHealthMultiplier(marsh.get(), 2), 3);
  EXPECT_EQ(Calls("calls_stage_health"), 2);
  EXPECT_EQ(Calls("calls_stage_speed"), 2);
  // Three kinds on stage 1 plus the Goblin on stage 2 make 4.
  EXPECT_EQ(Calls("calls_enemy_health"), 4);
  // The product is 2 x 0.5 = 1 again, but half of it is asked anew: stage 2 replaced the stage
  // value, while the kind's answer is stored under its own stage.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 1, EEnemy::Skeleton, 0), 1);
  EXPECT_EQ(Calls("calls_stage_health"), 3) << "only the last stage is cached per quantity";
  EXPECT_EQ(Calls("calls_enemy_health"), 4) << "per-kind answers of stage 1 stay cached";
  EXPECT_TRUE(warnings.empty());
}

TEST_F(MapLuaHooksTest, OnlyThePerEnemyFlagLeavesTheStageFactorAtOne) {
  auto map =
      Map("pack:kinds", "function enemy_health_multiplier(a) if a.stage == 2 then return 4 end return 2 end");
  map->luaEnemyHealthMultiplier = true;
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::StageEnemyHealthMultiplier(map.get(), 2), 1);
  // Asking for stage 2 first and stage 1 after it shows that the stage is part of the key; a cache
  // by kind alone would answer 4 twice.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(map.get(), 2, EEnemy::Goblin, 0), 4);
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(map.get(), 1, EEnemy::Goblin, 0), 2);
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(map.get(), 1, EEnemy::Goblin, 1), 1);
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(map.get(), 1, EEnemy::Goblin, 2), 1);
}

TEST_F(MapLuaHooksTest, AMissingHandlerMakesEveryFactorOfTheRunOne) {
  auto nospeed = Map("nospeed:nospeed", "function stage_enemy_health_multiplier(a) return 2 end");
  nospeed->luaStageEnemyHealthMultiplier = true;
  // This flag promises an enemy_speed_multiplier function that the script does not define. The gap
  // goes unnoticed until speed is first asked for.
  nospeed->luaEnemySpeedMultiplier = true;
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(nospeed.get(), 1, EEnemy::Goblin, 0), 2);
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(nospeed.get(), 1, EEnemy::Goblin, 1), 1);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Lua content stopped: nospeed:nospeed: missing enemy_speed_multiplier callback"}));
  EXPECT_TRUE(VantreloMapLuaHooks::enemyMultipliers.empty()) << "a failed answer is not cached";
  // Health for this stage was answered with 2 before the failure. Keeping that value would leave
  // the run half tuned, so the failure has to overwrite it.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(nospeed.get(), 1, EEnemy::Goblin, 0), 1)
      << "the cached stage factor is 1 too";
  // A stage not asked before gives 1 as well, and the single warning shows that the dead session
  // is not called again.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::StageEnemyHealthMultiplier(nospeed.get(), 2), 1);
  EXPECT_EQ(warnings.size(), 1u);

  // A new run on the same map starts a fresh session.
  VantreloMapLuaHooks::Reset();
  // Reset drops the failure along with the session, so health works again until speed is asked
  // for.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(nospeed.get(), 1, EEnemy::Goblin, 0), 2);
  ASSERT_TRUE(VantreloMapLuaHooks::session);
  EXPECT_TRUE(VantreloMapLuaHooks::session->IsAvailable());
}

TEST_F(MapLuaHooksTest, AnotherContentMapStartsAFreshSession) {
  auto marsh = Marsh();
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::EnemyMultiplier(marsh.get(), 1, EEnemy::Goblin, 0), 2);
  const VantreloLuaItemSession* first = VantreloMapLuaHooks::session.get();
  auto other = Map("other:other", "function stage_spawn_multiplier(a) return 3 end");
  other->luaStageSpawnMultiplier = true;
  // Asking for a different map is enough to swap the session; no Reset is needed in between.
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::StageSpawnMultiplier(other.get(), 1), 3);
  EXPECT_EQ(VantreloMapLuaHooks::activeMap, other.get());
  // The Goblin query had left stage 1 here; -1 means that no stage is cached. Without the
  // clearing, the new map would inherit the marsh's factor of 2.
  EXPECT_EQ(VantreloMapLuaHooks::healthStage, -1) << "the old map's caches went with its session";
  EXPECT_TRUE(VantreloMapLuaHooks::enemyMultipliers.empty());
  (void)first;
  // A map whose script cannot load answers 1 and says so once.
  auto broken = Map("broken:broken", "");
  // An empty script is refused on loading, so the warning says "unavailable", whereas a script
  // that fails while running is reported as "stopped".
  broken->luaStageSpawnMultiplier = true;
  EXPECT_FLOAT_EQ(VantreloMapLuaHooks::StageSpawnMultiplier(broken.get(), 1), 1);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Lua content unavailable: broken:broken: invalid script"}));
}

}  // namespace
