// Lua scripting costs:
//   build/<dir>/bench/bench_mods_lua_bench
// - one session event call with a trivial handler ("allocs": the game side's heap allocations per
//   call; the library's own allocations go through its state's allocator and are not counted);
// - Apply at a spawn with 20 enabled stat mods of 8 hooks each (a fresh Lua state per mod);
// - how long the endless-loop fixture runs before its budget ends it;
// - content items: one "enemy_killed" call of an item, 500 kills in one step with 4 scripted
//   items (heal, experience and gold granted each time), and the slowkill fixture's cost per kill;
// - a content map's per-enemy factor answered from its cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/data/character_data.h"
#include "core/data/external_data.h"
#include "core/stats/stat_inventory.h"
#include "enemies/enemy.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/prefs/prefs.h"
#include "items/item_inventory.h"
#include "items/item_player.h"
#include "mods/lua/android_lua_mods.h"
#include "mods/lua/quillrun_lua_binding.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "mods/lua/vantrelo_stacking_item.h"
#include "run/inventory/player_inventory.h"
#include "support/allocation_counter.h"

namespace {

namespace fs = std::filesystem;

std::string BinaryDir() {
  // The benchmark programs live in <build>/bench/, the library in <build>/.
  return fs::canonical("/proc/self/exe").parent_path().parent_path().string();
}

void UseLibrary() {
  QuillrunLua::UseLibrary(BinaryDir() + "/libquillrun_lua.so");
}

void BM_SessionEvent(benchmark::State& state) {
  UseLibrary();
  auto session = QuillrunLuaSession::Create("function stack_changed(a) return a.input * 2 end");
  if (!session) {
    state.SkipWithError(session.message().c_str());
    return;
  }
  const std::string name = "stack_changed";
  double value = 0;
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    LuaCall call = session->Event(name, 3, value);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    benchmark::DoNotOptimize(call.status);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SessionEvent);

// One content weapon firing's script call, as the session makes it (an enemy kind's name fits the
// string's own buffer, so the game side allocates nothing).
void BM_WeaponAttackCall(benchmark::State& state) {
  UseLibrary();
  auto session = QuillrunLuaSession::Create(
      "function attack(a) if a.boss then return 2 end return 1 + a.level * 0.1 end");
  if (!session) {
    state.SkipWithError(session.message().c_str());
    return;
  }
  LuaWeaponAttackArgs args;
  double value = 0;
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    args.level = 3;
    args.enemy = "Skeleton";
    args.hp = 120;
    args.distance = 7.5;
    LuaCall call = session->WeaponAttack(args, value);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
    benchmark::DoNotOptimize(call.status);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WeaponAttackCall);

// A data folder holding 20 api 2 mods of 8 hooks, and a run inventory to apply them to.
class SpawnWorld {
 public:
  SpawnWorld() {
    root = fs::current_path() / ("quillrun-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "files/Mods");
    engine::SetAppFolders(
        {root.string(), (root / "files").string(), (root / "cache").string(), (root / "cache/tmp").string()});
    engine::SharedPreferences::ResetAll();
    engine::PlatformBridge::Instance().Reset();
    const char* hooks[] = {"stat_add:Armor",     "stat_mul:PickupRange", "stat_add:Luck",
                           "stat_mul:Luck",      "damage_multiplier",    "xp_multiplier",
                           "stat_add:MaxHealth", "gold_multiplier"};
    for (int m = 0; m < 20; ++m) {
      const std::string id = "bench-" + std::to_string(m);
      fs::create_directories(root / "files/Mods" / id);
      std::ostringstream manifest;
      manifest << "{\"id\": \"" << id << "\", \"api\": 2, \"enabled\": true, \"hooks\": [";
      for (int h = 0; h < 8; ++h) manifest << (h ? ", " : "") << "\"" << hooks[h] << "\"";
      manifest << "]}";
      std::ofstream(root / "files/Mods" / id / "manifest.json") << manifest.str();
      std::ofstream(root / "files/Mods" / id / "main.lua")
          << "local base = 1 + " << m << " / 100\nreturn 2, base, 1, base, base, base, 5, base\n";
    }
    UseLibrary();
    inventory =
        std::make_unique<PlayerInventory>(std::make_shared<CharacterData>(), /*ignoreShopItems=*/true);
    AndroidLuaMods::services.statInventory = [](PlayerInventory& i) { return i.statInventory.get(); };
    AndroidLuaMods::services.playerStats = [](PlayerInventory& i) { return i.playerStats.get(); };
    AndroidLuaMods::services.level = [](PlayerInventory&) -> std::optional<int> { return 0; };
    AndroidLuaMods::services.playerInventory = [this] { return inventory.get(); };
  }
  ~SpawnWorld() {
    AndroidLuaMods::Reset();
    AndroidLuaMods::services = {};
    inventory.reset();
    engine::SharedPreferences::ResetAll();
    engine::SetAppFolders({});
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  std::unique_ptr<PlayerInventory> inventory;
};

void BM_ApplyAtSpawn(benchmark::State& state) {
  SpawnWorld world;
  AndroidLuaMods::Apply(world.inventory.get());
  if (AndroidLuaMods::activeKeys.size() != 160u) {
    state.SkipWithError("the 20 mods did not all apply");
    return;
  }
  for (auto _ : state) AndroidLuaMods::Apply(world.inventory.get());
  state.counters["keys"] = static_cast<double>(AndroidLuaMods::activeKeys.size());
}
BENCHMARK(BM_ApplyAtSpawn)->Unit(benchmark::kMillisecond);

void BM_LoopUntilItsBudgetEnds(benchmark::State& state) {
  UseLibrary();
  std::ifstream in(std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/stat/loop/main.lua");
  std::stringstream script;
  script << in.rdbuf();
  double value = 0;
  for (auto _ : state) {
    LuaCall call = QuillrunLua::Eval(script.str(), value);
    if (call.ok()) state.SkipWithError("the loop ended by itself");
  }
}
BENCHMARK(BM_LoopUntilItsBudgetEnds)->Unit(benchmark::kMillisecond);

std::string Fixture(const std::string& path) {
  std::ifstream in(std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A living player whose grants are only counted.
struct CountingPlayer {
  long grants = 0;
  CountingPlayer() {
    ItemPlayer::hasInventory = [] { return true; };
    ItemPlayer::health = [] { return std::optional<ItemPlayer::Health>(ItemPlayer::Health{50, 100, 0, 0}); };
    ItemPlayer::heal = [this](float, bool) { ++grants; };
    ItemPlayer::addXp = [this](int) { ++grants; };
    ItemPlayer::changeGold = [this](int) { ++grants; };
  }
  ~CountingPlayer() { ItemPlayer::Reset(); }
};

std::shared_ptr<VantreloItemData> KillItem(int n, const std::string& script) {
  auto d = std::make_shared<VantreloItemData>();
  d->eItem = static_cast<EItem>(71000 + n);
  d->externalId = "bench:item" + std::to_string(n);
  d->luaSource = script;
  d->luaEnemyKilled = true;
  d->bonuses = std::vector<VantreloItemBonus>{{EStat::Armor, EStatModifyType::Flat, 1}};
  return d;
}

// `count` held items answering kills with `script`; each kill goes to every one of them.
void Kills(benchmark::State& state, int count, int killsPerStep, const std::string& script) {
  UseLibrary();
  CountingPlayer player;
  ItemInventory inventory;
  std::vector<std::unique_ptr<VantreloStackingItem>> items;
  for (int i = 0; i < count; ++i) {
    items.push_back(std::make_unique<VantreloStackingItem>(KillItem(i, script), &inventory));
    items.back()->Init();
    items.back()->AddAmount();
  }
  DamageContainer death(1, "Bench");
  death.damage = 10;
  Enemy::A_EnemyDied.Raise(nullptr, death);  // the first kill settles every item's modifier
  long allocations = 0;
  for (auto _ : state) {
    testsupport::g_allocations = 0;
    testsupport::g_counting = true;
    for (int k = 0; k < killsPerStep; ++k) Enemy::A_EnemyDied.Raise(nullptr, death);
    testsupport::g_counting = false;
    allocations += testsupport::g_allocations;
  }
  for (auto& item : items)
    if (!item->session || !item->session->IsAvailable()) state.SkipWithError("an item's script stopped");
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["grants"] =
      benchmark::Counter(static_cast<double>(player.grants), benchmark::Counter::kAvgIterations);
  items.clear();
}

void BM_EnemyKilledCall(benchmark::State& state) {
  Kills(state, 1, 1, Fixture("lua/vamp/main.lua"));
}
BENCHMARK(BM_EnemyKilledCall);

void BM_FiveHundredKillsFourItems(benchmark::State& state) {
  Kills(state, 4, 500, Fixture("lua/vamp/main.lua"));
}
BENCHMARK(BM_FiveHundredKillsFourItems)->Unit(benchmark::kMillisecond);

void BM_SlowkillPerKill(benchmark::State& state) {
  Kills(state, 1, 1, Fixture("lua/slowkill/main.lua"));
}
BENCHMARK(BM_SlowkillPerKill)->Unit(benchmark::kMillisecond);

void BM_EnemyMultiplierFromTheCache(benchmark::State& state) {
  UseLibrary();
  VantreloExternalMapData marsh;
  marsh.externalId = "marsh:marsh";
  marsh.luaSource = Fixture("lua/marsh/main.lua");
  marsh.luaStageEnemyHealthMultiplier = marsh.luaEnemyHealthMultiplier = true;
  VantreloMapLuaHooks::Reset();
  if (VantreloMapLuaHooks::EnemyMultiplier(&marsh, 1, EEnemy::Skeleton, 0) != 1)
    state.SkipWithError("marsh answered");
  for (auto _ : state)
    benchmark::DoNotOptimize(VantreloMapLuaHooks::EnemyMultiplier(&marsh, 1, EEnemy::Skeleton, 0));
  VantreloMapLuaHooks::Reset();
}
BENCHMARK(BM_EnemyMultiplierFromTheCache);

}  // namespace
