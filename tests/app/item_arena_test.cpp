// Each hit-time item in the arena the real program builds: the command line a tester types
// ("--headless --test-run --test-items K[:N] --seed S") is parsed and booted as main() does, the
// stage's own spawning loop sends real enemies, the character's starting weapon hits them, and the
// item has to answer those hits the way a player would see it: hits of its own source, a debuff on
// a stage enemy, a megacrit, an enemy thrown into the air. A row per item; an item is added by
// adding a row. The pre-attack items are checked on the weapon records of live stage enemies.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/character_data.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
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
#include "items/item_inventory.h"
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
};

struct ItemRow {
  const char* items;  // the --test-items value
  Sees sees;
  const char* what;  // the source or the debuff
  int seed;
  bool takesHits = false;         // the enemies' hits reach the player (kept at full health)
  const char* weapons = nullptr;  // --test-weapons instead of the starting weapon
};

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
};

struct ItemTotals {
  int weaponHits = 0;  // hits of the run's weapons
  int seen = 0;        // what the row looks for: hits, debuffs received or enemies thrown per frame
  double seenDamage = 0;
  double allDamage = 0;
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
  double Boot(const char* items, int seed, const char* weapons = nullptr) {
    const std::string seedText = std::to_string(seed);
    std::vector<const char*> argv = {"quillrun", "--headless", "--test-run",    "--test-items",
                                     items,      "--seed",     seedText.c_str()};
    if (weapons) argv.insert(argv.end(), {"--test-weapons", weapons});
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
    const double dt = Boot(row.items, row.seed, row.weapons);
    if (dt <= 0) {
      Enemy::A_EnemySpawned.RemoveToken(spawned);
      return totals;
    }
    if (EnemyManager* manager = EnemyManager::Instance.get())
      for (const auto& [id, handle] : manager->enemies) watch(handle.get());
    const std::string what = row.what;
    const auto damaged = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) {
      totals.allDamage += dc.damage;
      if (IsWeaponSource(dc.damageSource)) ++totals.weaponHits;
      const bool counts = (row.sees == Sees::HitsOfSource && dc.damageSource == what) ||
                          (row.sees == Sees::Megacrit && dc.damageEffect == EDamageEffect::Megacrit);
      if (counts) {
        ++totals.seen;
        totals.seenDamage += dc.damage;
      }
    });
    keepHealthFull = row.takesHits;
    for (int i = 0; i < static_cast<int>(seconds * 60) && !(untilSeen && totals.seen > 0); ++i) {
      Frame(dt);
      if (row.sees == Sees::KnockedUp) totals.seen += EnemiesWith(&ThrownUp);
    }
    keepHealthFull = false;
    Enemy::A_Damage.RemoveToken(damaged);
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
      if (keepHealthFull && MapController::inventory && MapController::inventory->playerHealth) {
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
  std::unique_ptr<testsupport::TempFolder> temp;
};

class ItemArena : public ItemArenaFixture, public testing::WithParamInterface<ItemRow> {};

TEST_P(ItemArena, TheItemAnswersTheWeaponsHitsOnTheStagesEnemies) {
  const ItemRow& row = GetParam();
  const ItemTotals totals = Play(row, 60, true);
  EXPECT_GT(totals.weaponHits, 0) << "the weapon never hit";
  EXPECT_GT(totals.seen, 0) << totals.weaponHits << " weapon hits: " << row.items << " showed no "
                            << (*row.what ? row.what : "effect") << " in 60 s";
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
