// Each hit-time item in the arena the real program builds: the command line a tester types
// ("--headless --test-run --test-items K[:N] --seed S") is parsed and booted as main() does, the
// stage's own spawning loop sends real enemies, the character's starting weapon hits them, and the
// item has to answer those hits the way a player would see it: hits of its own source, a debuff on
// a stage enemy, a megacrit, an enemy thrown into the air. A row per item; an item is added by
// adding a row. The pre-attack items are checked on the weapon records of live stage enemies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/state_hash.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/character_data.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/debuff_type.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "interactables/small_rewards.h"
#include "items/item_inventory.h"
#include "items/item_player.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"

namespace {

// What a row has to see before its time is up.
enum class Sees {
  HitsOfSource,  // an accepted hit whose source is `what`
  Debuff,        // a stage enemy receiving the debuff named `what`
  Megacrit,      // a hit marked as a megacrit
  KnockedUp,     // a stage enemy thrown upward
  Grows,         // `measure` rose to at least its first frame's value x `factor` (and above it)
  Falls,         // `measure` fell to at most its first frame's value x `factor`
  Above,         // `measure` rose above `factor`
  PlayerHits,    // a hit on the player whose source is `what`
  CritHeals,     // a heal of the player while a crit on a stage enemy is answered
};

struct ItemRow {
  const char* items;  // the --test-items value
  Sees sees;
  const char* what;  // the source or the debuff
  int seed;
  bool takesHits = false;         // the enemies' hits reach the player (kept at full health)
  const char* weapons = nullptr;  // --test-weapons instead of the starting weapon
  float (*measure)() = nullptr;   // Grows and Falls
  float factor = 1;
  // Instead of the full health of `takesHits`: what the row keeps the health at, every frame.
  void (*eachFrame)(PlayerHealth&) = nullptr;
  const char* inputScript = nullptr;  // --input-script text (written to a file of the row)
  double seconds = 60;                // of play at most
};

// What the rows of the event items measure.
float Gold() {
  return MapController::inventory ? MapController::inventory->gold() : 0.0f;
}
float Burgers() {
  return static_cast<float>(engine::FindObjectsOfType<Borgar>().size());
}
float PlayerStatOf(EStat stat) {
  return WeaponUtility::PlayerStat(stat);
}
float TimeScale() {
  return MyTime::timeScale;
}
// The player's horizontal speed over the movement's own maximum.
float SpeedOverMaximum() {
  const engine::Rigidbody* body = RunState::StagePlayerBody().get();
  const float maximum = ItemPlayer::MaxSpeed();
  if (!body || !(maximum > 0)) return 0;
  engine::Vector3 v = body->velocity();
  v.y = 0;
  return v.magnitude() / maximum;
}
// Below half of the bar, so the next hit leaves the player there.
void KeepBelowHalf(PlayerHealth& health) {
  health.hp = std::max(1, health.maxHp * 2 / 5);
  health.overheal = 0;
  health.shield = 0;
}
// Short of full, so every heal is room for the holy book and lifesteal for the blade.
void KeepShortOfFull(PlayerHealth& health) {
  health.hp = std::min(health.hp, health.maxHp - 30);
  if (health.hp < health.maxHp / 2) health.hp = health.maxHp - 30;
}
// Three points: what Kevin takes must never be the last.
void KeepAtThree(PlayerHealth& health) {
  EXPECT_GE(health.hp, 1) << "Kevin took the last point";
  health.hp = 3;
  health.overheal = 0;
  health.shield = 0;
}

// Forward held from the start, a jump every 1.5 s from 4 s on (the script runs on the program's clock).
constexpr const char* kRunAndJump = "0 key W 1\n4 key Space 1\n4.1 key Space 0\n5.5 key Space 1\n5.6 key Space 0\n7 key Space 1\n7.1 key Space 0\n8.5 key Space 1\n8.6 key Space 0\n10 key Space 1\n10.1 key Space 0\n11.5 key Space 1\n11.6 key Space 0\n13 key Space 1\n13.1 key Space 0\n14.5 key Space 1\n14.6 key Space 0\n16 key Space 1\n16.1 key Space 0\n17.5 key Space 1\n17.6 key Space 0\n19 key Space 1\n19.1 key Space 0\n20.5 key Space 1\n20.6 key Space 0\n22 key Space 1\n22.1 key Space 0\n23.5 key Space 1\n23.6 key Space 0\n25 key Space 1\n25.1 key Space 0\n26.5 key Space 1\n26.6 key Space 0\n28 key Space 1\n28.1 key Space 0\n29.5 key Space 1\n29.6 key Space 0\n31 key Space 1\n31.1 key Space 0\n32.5 key Space 1\n32.6 key Space 0\n34 key Space 1\n34.1 key Space 0\n35.5 key Space 1\n35.6 key Space 0\n37 key Space 1\n37.1 key Space 0\n38.5 key Space 1\n38.6 key Space 0\n40 key Space 1\n40.1 key Space 0\n41.5 key Space 1\n41.6 key Space 0\n43 key Space 1\n43.1 key Space 0\n44.5 key Space 1\n44.6 key Space 0\n46 key Space 1\n46.1 key Space 0\n47.5 key Space 1\n47.6 key Space 0\n";

void PrintTo(const ItemRow& row, std::ostream* out) {
  *out << row.items << " seed " << row.seed;
}

std::string RowName(const testing::TestParamInfo<ItemRow>& info) {
  std::string name = info.param.items;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

const ItemRow kRows[] = {
    {"Zorver:3", Sees::HitsOfSource, "Zorver", 41},
    {"GrandmasSecretTonic,ForbiddenJuice:5", Sees::HitsOfSource, "GrandmasSecretTonic", 42},
    {"SpicyMeatball", Sees::HitsOfSource, "SpicyMeatball", 43},
    {"LightningOrb:3", Sees::HitsOfSource, "LightningOrb", 44},
    {"IceCube:3", Sees::HitsOfSource, "IceCube", 45},
    {"Dragonfire:3", Sees::HitsOfSource, "Dragonfire", 46},
    {"SluttyCannon:3", Sees::HitsOfSource, "SluttyCannon", 47},
    {"Snek:3", Sees::HitsOfSource, "Snek", 48},
    // The mask's thorns answer the enemies' hits on the player; the mask answers the thorns.
    {"QuinsMask", Sees::HitsOfSource, "QuinsMask", 49, true},
    {"GloveBlood", Sees::HitsOfSource, "GloveBlood", 50},
    {"GloveCurse:5", Sees::HitsOfSource, "GloveCurse", 51},
    {"GloveLightning", Sees::HitsOfSource, "GloveLightning", 52},
    {"GlovePoison", Sees::HitsOfSource, "GlovePoison", 53},
    {"GlovePower:3", Sees::HitsOfSource, "GlovePower", 54},
    {"IceCrystal:3", Sees::Debuff, "Freeze", 55},
    {"MoldyCheese", Sees::Debuff, "Poison", 56},
    // The charm needs many hits on living enemies: the aura's small hits on the whole crowd.
    {"WeebHeadset:5", Sees::Debuff, "Charm", 57, false, "Aura"},
    {"BloodyCleaver", Sees::Debuff, "Bloodmark", 58},
    {"UnstableTransfusion:3", Sees::Debuff, "Bloodmark", 59},
    {"GiantFork:3", Sees::Megacrit, "", 60},
    {"EagleClaw:5", Sees::KnockedUp, "", 61},
    // The items of the player's own events answer the enemies' hits on the player.
    {"Cactus:5", Sees::HitsOfSource, "Cactus", 62, true},
    {"ElectricPlug", Sees::HitsOfSource, "ElectricPlug", 63, true},
    {"Mirror", Sees::HitsOfSource, "Mirror", 64, true},
    {"HolyBook", Sees::HitsOfSource, "HolyBook", 65, true, nullptr, nullptr, 1, &KeepShortOfFull},
    {"ToxicBarrel", Sees::Debuff, "Poison", 66, true},
    {"GoldenShield", Sees::Grows, "gold", 67, true, nullptr, &Gold},
    {"CowardsCloak", Sees::Grows, "MoveSpeedMultiplier", 68, true, nullptr,
     [] { return PlayerStatOf(EStat::MoveSpeedMultiplier); }, 1.29f},
    {"PhantomShroud,SlipperyRing:5", Sees::Grows, "AttackSpeed", 69, true, nullptr,
     [] { return PlayerStatOf(EStat::AttackSpeed); }, 1.1f},
    {"SpeedBoi", Sees::Falls, "timeScale", 70, true, nullptr, &TimeScale, 0.31f, &KeepBelowHalf},
    {"Kevin", Sees::PlayerHits, "Kevin", 72, true, nullptr, nullptr, 1, &KeepAtThree},
    // The enemies' events: hits, kills and releases, whoever caused them.
    {"CursedDoll", Sees::HitsOfSource, "CursedDoll", 73},
    {"SoulHarvester", Sees::HitsOfSource, "SoulHarvester", 74},
    // Executions are rare (1 % of the weapon's hits): the aura's hits on the crowd, for longer.
    {"JoesDagger", Sees::HitsOfSource, "JoesDagger", 75, false, "Aura", nullptr, 1, nullptr, nullptr, 300},
    {"Borgar:20", Sees::Grows, "burger", 76, false, nullptr, &Burgers},
    {"DemonicBlood", Sees::Grows, "MaxHealth", 77, false, nullptr, [] { return PlayerStatOf(EStat::MaxHealth); }},
    {"DemonicSoul", Sees::Grows, "DamageMultiplier", 78, false, nullptr,
     [] { return PlayerStatOf(EStat::DamageMultiplier); }},
    // The movement's events: a jump pushes along the held input, the air gives the scarf's bonus.
    {"Feathers:3", Sees::Above, "speed", 79, false, nullptr, &SpeedOverMaximum, 1.15f, nullptr, kRunAndJump},
    {"Scarf", Sees::Grows, "DamageMultiplier", 80, false, nullptr, [] { return PlayerStatOf(EStat::DamageMultiplier); },
     1.4f, nullptr, kRunAndJump},
    // Four copies heal a whole point on every crit; the aura crits often enough.
    {"DemonBlade:4", Sees::CritHeals, "", 81, true, "Aura", nullptr, 1, &KeepShortOfFull, nullptr, 300},
};

struct ItemTotals {
  int weaponHits = 0;  // hits of the run's weapons
  int seen = 0;        // what the row looks for: hits, debuffs received or enemies thrown per frame
  double seenDamage = 0;
  double allDamage = 0;
  int jumps = 0;        // the player's jumps
  float peak = 0;       // the largest value `measure` took
  bool operator==(const ItemTotals&) const = default;
};

class ItemArenaFixture : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { Clear(); }

  void Fresh() {
    Clear();
    temp = std::make_unique<testsupport::TempFolder>();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp->path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
  }
  void Clear() {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
  }

  // Boots the program with the row's command line and starts the test run; the step length.
  double Boot(const char* items, int seed, const char* weapons = nullptr, const char* inputScript = nullptr) {
    const std::string seedText = std::to_string(seed);
    std::vector<const char*> argv = {"quillrun", "--headless", "--test-run",    "--test-items",
                                     items,      "--seed",     seedText.c_str()};
    if (weapons) argv.insert(argv.end(), {"--test-weapons", weapons});
    const std::string scriptPath = temp->path() + "/row.script";
    if (inputScript) {
      std::ofstream(scriptPath) << inputScript;
      argv.insert(argv.end(), {"--input-script", scriptPath.c_str()});
    }
    auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(parsed) << parsed.message();
    if (!parsed) return 0;
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    const GameBootOptions boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    EXPECT_EQ(BootGame(boot), 0);
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    EXPECT_EQ(StartGameRun(boot), 0);
    // Played until the stage player holds the run's inventory.
    for (int i = 0; i < 60 * 10 && !(MapController::inventory && MapController::inventory->weaponInventory);
         ++i)
      Frame(boot.dt);
    return boot.dt;
  }

  static WeaponBase* StartingWeapon() {
    PlayerInventory* inventory = MapController::inventory.get();
    if (!inventory || !inventory->characterData || !inventory->characterData->weapon) return nullptr;
    return inventory->weaponInventory->GetWeapon(inventory->characterData->weapon->eWeapon);
  }

  // Plays up to `seconds` of the stage (or, with `untilSeen`, until the row saw what it looks for).
  ItemTotals Play(const ItemRow& row, double seconds, bool untilSeen) {
    ItemTotals totals;
    // Every debuff a stage enemy receives (charm too, which keeps no debuff object).
    const auto debuff = engine::ParseEnumExact<EDebuff>(row.what);
    std::vector<std::pair<engine::Handle<Enemy>, engine::Event<EDebuff>::Token>> watched;
    auto watch = [&](Enemy* e) {
      if (!e || row.sees != Sees::Debuff) return;
      for (const auto& [handle, token] : watched)
        if (handle.get() == e) return;
      watched.emplace_back(e, e->A_DebuffAdded.AddLambda([&](EDebuff kind) {
        if (debuff && kind == *debuff) ++totals.seen;
      }));
    };
    const auto spawned = Enemy::A_EnemySpawned.AddLambda(watch);
    // Whether the hit being answered is a crit: set before the run's items hear the hit (this
    // listener comes first), cleared after them by the one below.
    bool inCrit = false;
    const auto critStart = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) { inCrit = dc.crit; });
    const auto healed = ItemPlayer::A_Heal.AddLambda([&](PlayerHealth*, float amount, bool) {
      if (row.sees == Sees::CritHeals && inCrit && amount > 0) ++totals.seen;
    });
    const double dt = Boot(row.items, row.seed, row.weapons, row.inputScript);
    if (dt <= 0) {
      Enemy::A_EnemySpawned.RemoveToken(spawned);
      Enemy::A_Damage.RemoveToken(critStart);
      ItemPlayer::A_Heal.RemoveToken(healed);
      return totals;
    }
    if (EnemyManager* manager = EnemyManager::Instance.get())
      for (const auto& [id, handle] : manager->enemies) watch(handle.get());
    const std::string what = row.what;
    const auto damaged = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) {
      inCrit = false;
      totals.allDamage += dc.damage;
      if (IsWeaponSource(dc.damageSource)) ++totals.weaponHits;
      const bool counts = (row.sees == Sees::HitsOfSource && dc.damageSource == what) ||
                          (row.sees == Sees::Megacrit && dc.damageEffect == EDamageEffect::Megacrit);
      if (counts) {
        ++totals.seen;
        totals.seenDamage += dc.damage;
      }
    });
    // Hits on the player by source; a row that keeps the health low lets only those through.
    const auto playerHit = PlayerHealth::A_TakeDamage.AddLambda([&](PlayerHealth*, const DamageContainer& dc, bool) {
      if (row.sees == Sees::PlayerHits && dc.damageSource == what) ++totals.seen;
    });
    const auto stop = PlayerHealth::A_CheckStopDamage.AddLambda([&](DamageContainer& dc, bool) {
      if (row.sees == Sees::PlayerHits && dc.damageSource != what) dc.damage = 0;
    });
    const auto jumped = ItemPlayer::A_Jumped.AddLambda([&](PlayerMovement*) { ++totals.jumps; });
    keepHealthFull = row.takesHits && !row.eachFrame;
    eachFrame = row.eachFrame;
    std::optional<float> baseline;
    for (int i = 0; i < static_cast<int>(seconds * 60) && !(untilSeen && totals.seen > 0 && totals.weaponHits > 0);
         ++i) {
      Frame(dt);
      if (row.sees == Sees::KnockedUp) totals.seen += EnemiesWith(&ThrownUp);
      if (row.measure && (row.sees == Sees::Grows || row.sees == Sees::Falls || row.sees == Sees::Above)) {
        const float value = row.measure();
        if (!baseline) baseline = value;
        totals.peak = std::max(totals.peak, value);
        const bool seen = row.sees == Sees::Grows   ? value > *baseline && value >= *baseline * row.factor
                          : row.sees == Sees::Falls ? value <= *baseline * row.factor
                                                    : value > row.factor;
        if (seen) ++totals.seen;
      }
    }
    keepHealthFull = false;
    eachFrame = nullptr;
    ItemPlayer::A_Jumped.RemoveToken(jumped);
    PlayerHealth::A_TakeDamage.RemoveToken(playerHit);
    PlayerHealth::A_CheckStopDamage.RemoveToken(stop);
    Enemy::A_Damage.RemoveToken(damaged);
    Enemy::A_Damage.RemoveToken(critStart);
    ItemPlayer::A_Heal.RemoveToken(healed);
    Enemy::A_EnemySpawned.RemoveToken(spawned);
    for (const auto& [handle, token] : watched)
      if (Enemy* e = handle.get()) e->A_DebuffAdded.RemoveToken(token);
    return totals;
  }

  static bool IsWeaponSource(const std::string& name) {
    for (const auto& weapon : DataManager::Instance->GetAllWeapons())
      if (weapon && weapon->damageSourceName == name) return true;
    return false;
  }

  // Live stage enemies for which `test` holds.
  template <class Test>
  static int EnemiesWith(Test&& test) {
    EnemyManager* manager = EnemyManager::Instance.get();
    int n = 0;
    if (!manager) return 0;
    for (const auto& [id, handle] : manager->enemies) {
      const Enemy* enemy = handle.get();
      n += enemy && !enemy->IsDeadOrDyingNextFrame() && test(*enemy) ? 1 : 0;
    }
    return n;
  }

  // Moving upward faster than any walk or climb does: a knock-up's launch.
  static bool ThrownUp(const Enemy& enemy) {
    const EnemyMovementRb* movement = enemy.enemyMovement.get();
    if (!movement) return false;
    if (enemy.enemyData && enemy.enemyData->isFlying) return movement->flyingKnockupVel > 8;
    const engine::Rigidbody* body = movement->rb.get();
    return body && !movement->grounded && body->velocity().y > 8;
  }

  // One frame of play. The player cannot be hurt (or, for a row whose item answers the enemies'
  // hits, is kept at full health), and the tester leaves every reward window without a choice, so
  // the run keeps its items and the clock runs on.
  static void Frame(double dt) {
    if (MyPlayer* player = MyPlayer::Instance.get()) {
      if (eachFrame && MapController::inventory && MapController::inventory->playerHealth) {
        eachFrame(*MapController::inventory->playerHealth);
      } else if (keepHealthFull && MapController::inventory && MapController::inventory->playerHealth) {
        PlayerHealth& health = *MapController::inventory->playerHealth;
        health.hp = health.maxHp;
      } else {
        player->isInvincible = true;
        player->damageCooldownOverAtTime = 1e9f;
      }
    }
    engine::Engine::RunFrame(dt);
    if (!MyTime::paused) return;
    if (EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
        windows && windows->activeEncounterWindow)
      windows->RewardFinished();
  }

  static inline bool keepHealthFull = false;
  static inline void (*eachFrame)(PlayerHealth&) = nullptr;
  std::unique_ptr<testsupport::TempFolder> temp;
};

class ItemArena : public ItemArenaFixture, public testing::WithParamInterface<ItemRow> {};

TEST_P(ItemArena, TheItemAnswersTheWeaponsHitsOnTheStagesEnemies) {
  const ItemRow& row = GetParam();
  const ItemTotals totals = Play(row, row.seconds, true);
  EXPECT_GT(totals.weaponHits, 0) << "the weapon never hit";
  EXPECT_GT(totals.seen, 0) << totals.weaponHits << " weapon hits: " << row.items << " showed no "
                            << (*row.what ? row.what : "effect") << " in " << row.seconds << " s (" << totals.jumps
                            << " jumps, the measure's peak " << totals.peak << ")";
  if (row.sees == Sees::HitsOfSource) EXPECT_GT(totals.seenDamage, 0) << "its hits dealt nothing";
  ASSERT_TRUE(MapController::inventory);
  EXPECT_GE(MapController::inventory->itemInventory->GetAmount(*engine::ParseEnumExact<EItem>(
                std::string(row.items).substr(0, std::string(row.items).find_first_of(":,")))),
            1);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemArena, testing::ValuesIn(kRows), RowName);

// One seed, one outcome: the same launch line twice gives the same totals.
TEST_F(ItemArenaFixture, OneSeedGivesEqualTotalsTwice) {
  const ItemRow row{"Zorver:3,GloveBlood,MoldyCheese", Sees::HitsOfSource, "Zorver", 71};
  const ItemTotals first = Play(row, 20, false);
  Fresh();
  const ItemTotals second = Play(row, 20, false);
  EXPECT_GT(first.seen, 0);
  EXPECT_EQ(first, second);
}

// The event items' crowd with one seed, twice: the same totals and the same state of the game.
TEST_F(ItemArenaFixture, EventItemsWithOneSeedEndInOneStateTwice) {
  const ItemRow row{"Cactus:5,Mirror,Kevin,SoulHarvester,CursedDoll,ToxicBarrel", Sees::HitsOfSource, "CursedDoll",
                    82, true};
  const ItemTotals first = Play(row, 20, false);
  const uint64_t firstHash = GameStateHash();
  Fresh();
  const ItemTotals second = Play(row, 20, false);
  const uint64_t secondHash = GameStateHash();
  EXPECT_GT(first.seen, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(FormatStateHash(firstHash), FormatStateHash(secondHash));
}

// The pre-attack items on the weapon records of the stage's own enemies: a record the starting
// weapon builds for a forced 100 damage carries the item's factor exactly where the item applies.
TEST_F(ItemArenaFixture, PreAttackItemsChangeTheWeaponRecordOnLiveStageEnemies) {
  struct Case {
    const char* items;
    float applies;                     // the player's damage factor where the item applies (base 1)
    bool (*prepare)(Enemy&, bool on);  // makes the enemy one the item applies to (or not); false: unusable
  };
  const Case cases[] = {
      {"BossBuster:2", 1.3f,
       [](Enemy& e, bool on) {
         if (on) e.enemyFlag = e.enemyFlag | EEnemyFlag::Elite;
         return on || !(e.IsElite() || e.IsBoss());
       }},
      {"BrassKnuckles", 1.25f,
       [](Enemy& e, bool on) {
         EnemyMovementRb* movement = e.enemyMovement.get();
         if (!movement) return false;
         movement->distanceToTarget = on ? 10 : 10.5f;
         return true;
       }},
      {"TacticalGlasses", 1.2f,
       [](Enemy& e, bool on) {
         e.hp = e.maxHp * (on ? 0.9f : 0.899f);
         return e.maxHp > 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    Fresh();
    const double dt = Boot(c.items, 81);
    ASSERT_GT(dt, 0);
    // Played until the stage has sent enemies.
    for (int i = 0; i < 60 * 30 && EnemiesWith([](const Enemy&) { return true; }) < 2; ++i) Frame(dt);
    WeaponBase* weapon = StartingWeapon();
    ASSERT_TRUE(weapon);
    ASSERT_FLOAT_EQ(WeaponUtility::PlayerStat(EStat::DamageMultiplier), 1);
    std::vector<Enemy*> live;
    for (const auto& [id, handle] : EnemyManager::Instance->enemies)
      if (Enemy* e = handle.get(); e && !e->IsDeadOrDyingNextFrame()) live.push_back(e);
    ASSERT_GE(live.size(), 2u) << "the stage sent no enemies";
    for (bool on : {true, false}) {
      Enemy& enemy = *live[on ? 0 : 1];
      ASSERT_TRUE(c.prepare(enemy, on)) << enemy.name();
      // The first record that did not crit (the roll is the weapon's own).
      float damage = -1;
      for (int tries = 0; tries < 50 && damage < 0; ++tries) {
        const DamageContainer& dc =
            WeaponUtility::GetDamageContainer(*weapon, nullptr, &enemy, engine::Vector3::forward, 100);
        EXPECT_EQ(dc.damageSource, weapon->weaponData->damageSourceName);
        if (!dc.crit) damage = dc.damage;
      }
      ASSERT_GE(damage, 0) << "every record was a crit";
      EXPECT_NEAR(damage, on ? 100 * c.applies : 100, 0.01f)
          << (on ? "where it applies" : "where it does not");
    }
  }
}

}  // namespace
