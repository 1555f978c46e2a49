/*
 * Checks when quests complete by feeding the static AchievementTracker the game's own events and
 * reading the result back from the saved progression. A test registers a quest with its target,
 * sets up character, stage index, timers or counters, then raises an event or a run of ticks and
 * asks Done. Most rules go through one table whose rows first stop just short of the condition and
 * then meet it. Separate tests cover the unhurt timer, absent saves, the seeded luck tome roll and
 * the quest for finishing all others. Tracker, clock, map and random state are static, so it
 * carries over from step to step until something resets it.
 */
#include "run/trackers/achievement_tracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_sources.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "interactables/charge_shrine.h"
#include "interactables/crypt_interactables.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/portals.h"
#include "interactables/quest_interactables.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "progression/my_achievements.h"
#include "progression/run_stats.h"
#include "run/inventory/inventory_fixture.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/run_fixture.h"
#include "world/rsg_controller.h"

namespace {

class AchievementTrackerTest : public invtest::InventoryTest {
 public:
  // The base fixture goes first because it supplies the registry used here. Map, game manager and
  // saves are in place before the tracker is initialised and told that a run and a stage have
  // begun.
  void SetUp() override {
    InventoryTest::SetUp();
    saves = std::make_unique<testsupport::TestSaves>();
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->StartPlaying();
    map = registry->AddMap(EMap::Forest, 3);
    MapController::currentMap = map;
    AchievementTracker::Init();
    AchievementTracker::Init();  // twice: one check per event
    AchievementTracker::OnRunStarted();
    AchievementTracker::OnStageStarted();
    // Makes 50 ticks one second of play, which is why the timed test writes its durations as
    // seconds * 50.
    MyTime::fixedDeltaTime = 0.02f;
  }
  // Undoes SetUp in reverse: the tracker is cleaned up while saves and registry still exist, and
  // the base fixture goes last. The shared generator is emptied because a test may have put a
  // scripted one there.
  void TearDown() override {
    AchievementTracker::Cleanup();
    MyRandom::random.reset();
    saves.reset();
    InventoryTest::TearDown();
  }

  // The table's rows reach the fixture's helpers.
  std::shared_ptr<MyAchievement> Quest(const std::string& name, int target = 0, float targetFloat = 0) {
    // One object goes into both the name index and the unsorted list, so a change through the
    // returned pointer, such as isEnabled, is seen through either.
    auto a = std::make_shared<MyAchievement>();
    a->internalName = name;
    a->targetValue = target;
    a->targetValueFloat = targetFloat;
    registry->data.achievementsData[name] = a;
    registry->data.unsortedAchievements.push_back(a);
    return a;
  }
  // The stage player as `c` with a fresh run inventory.
  PlayerInventory& As(ECharacter c) {
    // The player is created once and reused, while each call swaps in a new inventory. Tome levels
    // set earlier are therefore gone after another As, and a reference from an earlier call should
    // not be kept.
    if (!player) player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->character = c;
    shared = std::make_shared<PlayerInventory>(character, false);
    player->inventory = shared;
    return *shared;
  }
  static bool Done(const char* name) { return MyAchievements::IsAchievementDone(name); }
  // Raises the tick event directly instead of running the engine loop, so no real time passes.
  // Tests that depend on runTimer set it by hand.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) MyTime::A_Tick.Raise();
  }

  std::unique_ptr<testsupport::TestSaves> saves;
  GameManager* gm = nullptr;
  std::shared_ptr<MapData> map;
  MyPlayer* player = nullptr;
  std::shared_ptr<PlayerInventory> shared;
};

TEST_F(AchievementTrackerTest, TheAuraNeedsMoreThan120UnhurtSecondsOfPlay) {
  Quest("a_aura");
  As(ECharacter::Fox);
  // 119 s unhurt, then a hit. Had the hit not restarted the count, the next 120 s would bring it
  // to 239 s and complete the quest too early.
  Steps(119 * 50);
  PlayerHealth::A_TakeDamage.Raise(nullptr, DamageContainer(), false);
  EXPECT_TRUE(AchievementTracker::hasTakenDamageThisRun);
  Steps(120 * 50);
  EXPECT_FALSE(Done("a_aura")) << "120 s is not more than 120 s";
  gm->isPlaying = false;
  Steps(10);
  EXPECT_FALSE(Done("a_aura")) << "time outside play does not count";
  gm->isPlaying = true;
  // The 6,001st counted tick since the hit, 120.02 s, is the first one past the limit.
  Steps(1);
  EXPECT_TRUE(Done("a_aura"));
}

TEST_F(AchievementTrackerTest, EachRowCompletesOnItsConditionAndNotJustShortOfIt) {
  // Both steps of a row run in the same run, so meets builds on what shortOf left behind:
  // character, inventory, counters and timer persist unless meets changes them.
  struct Row {
    const char* what;
    const char* quest;
    int target;
    std::function<void(AchievementTrackerTest&)> shortOf;  // leaves the quest open
    std::function<void(AchievementTrackerTest&)> meets;    // completes it
  };
  using T = AchievementTrackerTest;
  // Captured by reference in the rows, so it has to be declared before the table and live as long
  // as it.
  auto bossDefeated = [] { InteractableBossSpawner::A_BossDefeated.Raise(true); };
  const Row rows[] = {
      {"5001 kills, not 5000", "a_kills5000", 0,
       [](T&) {
         RunStats::AddValue("kills", 5000);
         Steps(1);
       },
       [](T&) {
         // Adds to the 5000 already counted, giving 5001; the loop's RunStats::Reset keeps these
         // kills out of later rows.
         RunStats::AddValue("kills", 1);
         Steps(1);
       }},
      {"Vlad's weapon at 41, not 40", "a_wizardsHat", 0,
       [](T& t) {
         t.As(ECharacter::Vlad);
         WeaponBase w(std::make_shared<WeaponData>());
         w.level = 40;
         WeaponInventory::A_WeaponAdded.Raise(&w);
       },
       [](T&) {
         WeaponBase w(std::make_shared<WeaponData>());
         w.level = 41;
         WeaponInventory::A_WeaponAdded.Raise(&w);
       }},
      {"another character's weapon at 41 does nothing", "a_wizardsHat", 0,
       [](T& t) {
         t.As(ECharacter::Fox);
         WeaponBase w(std::make_shared<WeaponData>());
         w.level = 41;
         WeaponInventory::A_WeaponAdded.Raise(&w);
       },
       [](T& t) {
         t.As(ECharacter::Vlad);
         WeaponBase w(std::make_shared<WeaponData>());
         w.level = 41;
         WeaponInventory::A_WeaponAdded.Raise(&w);
       }},
      {"Cl4nk on the Forest's second stage", "a_desert", 0,
       [](T& t) {
         t.As(ECharacter::Cl4nk);
         // The index counts from zero, so 2 is the third stage and 1 the second.
         MapController::index = 2;
         GameManager::A_StageStarted.Raise();
       },
       [](T&) {
         MapController::index = 1;
         GameManager::A_StageStarted.Raise();
       }},
      {"the Forest's first boss", "a_clank", 0,
       [&](T& t) {
         t.As(ECharacter::Fox);
         MapController::index = 1;
         bossDefeated();
       },
       [&](T&) {
         MapController::index = 0;
         bossDefeated();
       }},
      {"the skin's speedrun at 360 s, not 360.5", "a_skin_foxSpeedrun", 0,
       [&](T& t) {
         t.As(ECharacter::Fox);
         MyTime::runTimer = 360.5f;
         bossDefeated();
       },
       [&](T&) {
         MyTime::runTimer = 360;
         // Completes through the final fight's event, while shortOf used the ordinary boss
         // spawner's, so the row shows that both kinds of boss defeat are listened to.
         FinalFightController::A_BossDefeated.Raise(true);
       }},
      {"a boss unhurt", "a_holyBook", 0,
       [&](T& t) {
         t.As(ECharacter::Fox);
         PlayerHealth::A_TakeDamage.Raise(nullptr, DamageContainer(), false);
         bossDefeated();
       },
       [&](T&) {
         // Starting a run clears the damage flag set in shortOf; the same boss defeat then counts
         // as unhurt.
         GameManager::A_RunStarted.Raise();
         bossDefeated();
       }},
      {"boss curses at the target", "a_speedBoi", 2,
       [&](T& t) {
         t.As(ECharacter::Fox);
         t.gm->bossCurses = 1;
         bossDefeated();
       },
       [&](T& t) {
         t.gm->bossCurses = 2;
         bossDefeated();
       }},
      {"a cursed tome at its target inside 600 s", "a_corruptedSword", 3,
       [](T& t) {
         // The level already meets the target of 3 here, so only the 601 s on the timer keeps the
         // quest open.
         t.As(ECharacter::Fox).tomeInventory->tomeLevels.Set(ETome::Cursed, 3);
         MyTime::runTimer = 601;
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Cursed, EStat::Difficulty);
       },
       [](T&) {
         MyTime::runTimer = 600;
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Cursed, EStat::Difficulty);
       }},
      {"the cursed gloves at the target whatever the time", "a_cursedGloves", 3,
       [](T& t) {
         t.As(ECharacter::Fox).tomeInventory->tomeLevels.Set(ETome::Cursed, 2);
         MyTime::runTimer = 601;
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Cursed, EStat::Difficulty);
       },
       [](T& t) {
         // The timer still stands at 601 s, so completing now shows that this quest has no time
         // limit.
         t.shared->tomeInventory->tomeLevels.Set(ETome::Cursed, 3);
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Cursed, EStat::Difficulty);
       }},
      {"both turbo tomes", "a_turboSkates", 2,
       [](T& t) {
         // Cooldown has no level yet, so Agility alone at the target must not be enough.
         t.As(ECharacter::Fox).tomeInventory->tomeLevels.Set(ETome::Agility, 2);
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Agility, EStat::MoveSpeedMultiplier);
       },
       [](T& t) {
         t.shared->tomeInventory->tomeLevels.Set(ETome::Cooldown, 2);
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Cooldown, EStat::MoveSpeedMultiplier);
       }},
      {"the ice-crystal streak", "a_noelle", 2,
       [](T&) {
         InteractableMicrowave::A_Used.Raise(EItem::IceCrystal);
         // Any other item breaks the streak: the count goes 1, 0, 1, and the crystal in meets
         // makes it 2. A plain total would already be 2 before meets.
         InteractableMicrowave::A_Used.Raise(EItem::MoldyCheese);
         InteractableMicrowave::A_Used.Raise(EItem::IceCrystal);
         EXPECT_EQ(AchievementTracker::consecutiveIceCrystalCooks, 1);
       },
       [](T&) { InteractableMicrowave::A_Used.Raise(EItem::IceCrystal); }},
      {"the only charge shrine so far", "a_suckyMagnet", 0,
       [](T&) {
         ChargeShrine::A_ChargeShrineSpawned.Raise();
         ChargeShrine::A_ChargeShrineSpawned.Raise();
         ChargeShrine::A_Charged.Raise(true);
       },
       [](T&) {
         // A new run forgets the two shrines spawned above, so the next one is again the only one.
         // It is charged with false, where shortOf passed true, so completion does not hang on
         // that argument.
         GameManager::A_RunStarted.Raise();
         ChargeShrine::A_ChargeShrineSpawned.Raise();
         ChargeShrine::A_Charged.Raise(false);
       }},
      {"chaos is never tested on stages 0 and 1", "a_chaosTome", 0,
       [](T&) {
         MapController::index = 1;
         ChargeShrine::A_ChargeShrineSpawned.Raise();
         ChargeShrine::A_Charged.Raise(true);
       },
       [](T&) {
         // Same spawn and charge as in shortOf; the stage index, now 2, is what lets the quest
         // complete.
         MapController::index = 2;
         GameManager::A_RunStarted.Raise();
         ChargeShrine::A_ChargeShrineSpawned.Raise();
         ChargeShrine::A_Charged.Raise(true);
       }},
      {"every boombox piece of the stage, counted on successful uses only", "a_boombox", 2,
       [](T&) {
         auto* box = engine::GameObject::Create("Boombox")->AddComponent<InteractableBoombox>();
         DetectInteractables::A_Interacted.Raise(box, true);
         DetectInteractables::A_Interacted.Raise(box, false);
         // The failed use adds nothing. This would read 2 if the second Init in SetUp had
         // registered the handlers again.
         EXPECT_EQ(AchievementTracker::numBoomboxes, 1);
         GameManager::A_StageStarted.Raise();  // a new stage counts anew
         DetectInteractables::A_Interacted.Raise(box, true);
       },
       [](T&) {
         auto* box = engine::GameObject::Create("Boombox")->AddComponent<InteractableBoombox>();
         DetectInteractables::A_Interacted.Raise(box, true);
       }},
      {"the crypt skin: in time on a random-seed stage only", "a_skin_foxCrypt", 150,
       [](T& t) {
         t.As(ECharacter::Fox);
         RsgController::isCurrentMapRandomSeed = false;
         InteractableCryptLeave::A_FirstDungeonCompleted.Raise(20);
         // The loop does not restore this flag, and the next row needs a random-seed stage without
         // setting it, so keep these two rows in this order or set the flag there too.
         RsgController::isCurrentMapRandomSeed = true;
         InteractableCryptLeave::A_FirstDungeonCompleted.Raise(150.5f);
       },
       [](T&) { InteractableCryptLeave::A_FirstDungeonCompleted.Raise(150); }},
      {"the crypt skin of the character played", "a_skin_foxCrypt", 150,
       [](T& t) {
         t.As(ECharacter::Cl4nk);
         InteractableCryptLeave::A_FirstDungeonCompleted.Raise(20);
       },
       [](T& t) {
         t.As(ECharacter::Fox);
         InteractableCryptLeave::A_FirstDungeonCompleted.Raise(20);
       }},
      {"Sir Oofie's level", "a_armorTome", 30,
       [](T& t) {
         t.As(ECharacter::Vlad);
         PlayerXp::A_LevelUp.Raise(30);
       },
       [](T& t) {
         t.As(ECharacter::SirOofie);
         PlayerXp::A_LevelUp.Raise(30);
       }},
  };
  for (const Row& r : rows) {
    // Quest names recur between rows, so a completion left in the saves would make the next row
    // with that name fail its first check.
    saves->saves.progression->achievements.Clear();
    registry->data.achievementsData.clear();
    registry->data.unsortedAchievements.clear();
    Quest(r.quest, r.target);
    MapController::index = 0;
    MyTime::runTimer = 0;
    RunStats::Reset();
    // Called after the timer, stage index and statistics are back at zero, so the tracker begins
    // each row with fresh per-run and per-stage counts.
    AchievementTracker::OnRunStarted();
    AchievementTracker::OnStageStarted();
    r.shortOf(*this);
    EXPECT_FALSE(Done(r.quest)) << r.what;
    r.meets(*this);
    EXPECT_TRUE(Done(r.quest)) << r.what;
  }
}

TEST_F(AchievementTrackerTest, NothingWithoutSavesOrRegistryAndADoneRowIsNotTestedAgain) {
  Quest("a_kills5000");
  RunStats::AddValue("kills", 6000);
  SaveManager* live = SaveManager::Instance;
  // With no save manager a tick must pass without crashing or completing anything, although 6000
  // kills already meet the condition. The pointer is put back before the check, and the next tick
  // completes the quest.
  SaveManager::Instance = nullptr;
  Steps(1);
  SaveManager::Instance = live;
  EXPECT_FALSE(Done("a_kills5000"));
  Steps(1);
  EXPECT_TRUE(Done("a_kills5000"));
  int unlocks = 0;
  // Added after the first unlock, so it counts only repeats. The kills still satisfy the condition
  // during the five ticks.
  MyAchievements::A_Unlocked.AddLambda([&](const MyAchievement*) { ++unlocks; });
  Steps(5);
  EXPECT_EQ(unlocks, 0);
}

// Draws scripted values; counts them.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> v) : engine::SystemRandom(0), values(std::move(v)) {}
  double Sample() override {
    // Past the end of the list it returns 0.99, which fails a 3 % roll, and next keeps rising, so
    // it holds the number of draws even for an empty list.
    const double v = next < values.size() ? values[next] : 0.99;
    ++next;
    return v;
  }
  std::vector<double> values;
  std::size_t next = 0;
};

TEST_F(AchievementTrackerTest, TheLuckTomeObjectFallsFromItsSeededRollAtMostOnceARun) {
  Quest("a_luckTome", 0, 3.0f);  // 3 % a kill
  As(ECharacter::Fox);
  engine::LayerMask::SetLayerName(9, "Ground");
  gm->whatIsGround = 1 << 9;
  engine::GameObject* floor = engine::GameObject::Create("Floor");
  floor->SetLayer(9);
  floor->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
  // The box is 1 high and centred at -0.5, so its top lies at y = 0. The enemy stands at y = 1
  // above it, and the object is expected at 0 + 2 = 2.
  floor->transform().SetPosition({0, -0.5f, 0});
  // Makes the physics world take in the floor's new position before any ground query runs.
  engine::Physics::SyncTransforms();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  hub->luckTomeQuest = engine::GameObject::Create("LuckTomeQuest");
  auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  enemy->transform().SetPosition({4, 1, 4});
  DamageContainer hit;

  // The first three values decide the test: 50 % and 3.1 % miss, 3 % hits. The trailing zeros
  // would succeed if drawn, so an unwanted fourth roll could not go unnoticed. questRandom takes
  // ownership; the raw pointer is only for reading next and is dead once questRandom is reset.
  auto* scripted = new ScriptedRandom({0.5, 0.031, 0.03, 0.0, 0.0});
  AchievementTracker::questRandom.reset(scripted);
  auto* shared = new ScriptedRandom({});
  MyRandom::random.reset(shared);
  AchievementTracker::OnEnemyDied(enemy, hit);
  AchievementTracker::OnEnemyDied(enemy, hit);
  EXPECT_FALSE(hub->spawnedLuckTomeObject) << "0.5 and 0.031 are above 3 %";
  AchievementTracker::OnEnemyDied(enemy, hit);
  ASSERT_TRUE(hub->spawnedLuckTomeObject) << "0.03 is within 3 %";
  EXPECT_TRUE(AchievementTracker::hasSpawnedLuckTomeQuest);
  const engine::Vector3 at = hub->spawnedLuckTomeObject->transform().position();
  EXPECT_NEAR(at.y, 2, 1e-3) << "on the ground below the enemy, raised by 2";
  EXPECT_NEAR(at.x, 4, 1e-3);
  EXPECT_EQ(scripted->next, 3u) << "one draw a kill";
  EXPECT_EQ(shared->next, 0u) << "the shared generator's draws are left to the offers and drops";
  AchievementTracker::OnEnemyDied(enemy, hit);
  EXPECT_EQ(scripted->next, 3u) << "placed once a run: no more rolls";
  GameManager::A_RunStarted.Raise();
  EXPECT_FALSE(AchievementTracker::hasSpawnedLuckTomeQuest);

  // One seed, one kill: two runs of a seed place the object at the same kill.
  auto killsToPlace = [&](int32_t seed) {
    // Set before the stream is dropped and the run restarted, so that the new rolls derive from
    // this seed.
    MyRandom::seed = seed;
    AchievementTracker::questRandom.reset();  // a new run's stream
    AchievementTracker::OnRunStarted();
    for (int kill = 1; kill <= 2000; ++kill) {
      AchievementTracker::OnEnemyDied(enemy, hit);
      if (AchievementTracker::hasSpawnedLuckTomeQuest) return kill;
    }
    // Zero means no kill placed the object. At 3 % a kill, 2000 misses in a row have a chance of
    // about 3 in 10^27.
    return 0;
  };
  const int first = killsToPlace(1234);
  // Without this check two runs that both returned 0 would pass the comparison below.
  EXPECT_GT(first, 0);
  EXPECT_EQ(killsToPlace(1234), first);
  // Both are static, so they are emptied here to keep seed 1234 from reaching other tests.
  MyRandom::seed.reset();
  AchievementTracker::questRandom.reset();
}

TEST_F(AchievementTrackerTest, AllQuestsWaitsForTheEnabledOnes) {
  Quest("a_allQuests");
  Quest("a_one");
  auto off = Quest("a_off");
  off->isEnabled = false;
  // The disabled quest remains in the unsorted list, so the test also covers a reader that walks
  // that list.
  registry->data.achievementsData.erase("a_off");  // the registry indexes enabled ones only
  // No tick or event follows: unlocking the last enabled quest must itself complete a_allQuests.
  MyAchievements::TryUnlock("a_one");
  EXPECT_TRUE(Done("a_allQuests")) << "a disabled quest can never be done, so it does not count";
}

}  // namespace
