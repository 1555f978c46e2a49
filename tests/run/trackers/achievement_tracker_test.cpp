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
#include "interactables/charge_shrine.h"
#include "interactables/interactable_microwave.h"
#include "interactables/portals.h"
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

namespace {

class AchievementTrackerTest : public invtest::InventoryTest {
 public:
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
    MyTime::fixedDeltaTime = 0.02f;
  }
  void TearDown() override {
    AchievementTracker::Cleanup();
    MyRandom::random.reset();
    saves.reset();
    InventoryTest::TearDown();
  }

  // The table's rows reach the fixture's helpers.
  std::shared_ptr<MyAchievement> Quest(const std::string& name, int target = 0, float targetFloat = 0) {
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
    if (!player) player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->character = c;
    shared = std::make_shared<PlayerInventory>(character, false);
    player->inventory = shared;
    return *shared;
  }
  static bool Done(const char* name) { return MyAchievements::IsAchievementDone(name); }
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
  Steps(119 * 50);
  PlayerHealth::A_TakeDamage.Raise(nullptr, DamageContainer(), false);
  EXPECT_TRUE(AchievementTracker::hasTakenDamageThisRun);
  Steps(120 * 50);
  EXPECT_FALSE(Done("a_aura")) << "120 s is not more than 120 s";
  gm->isPlaying = false;
  Steps(10);
  EXPECT_FALSE(Done("a_aura")) << "time outside play does not count";
  gm->isPlaying = true;
  Steps(1);
  EXPECT_TRUE(Done("a_aura"));
}

TEST_F(AchievementTrackerTest, EachRowCompletesOnItsConditionAndNotJustShortOfIt) {
  struct Row {
    const char* what;
    const char* quest;
    int target;
    std::function<void(AchievementTrackerTest&)> shortOf;  // leaves the quest open
    std::function<void(AchievementTrackerTest&)> meets;    // completes it
  };
  using T = AchievementTrackerTest;
  auto bossDefeated = [] { InteractableBossSpawner::A_BossDefeated.Raise(true); };
  const Row rows[] = {
      {"5001 kills, not 5000", "a_kills5000", 0,
       [](T&) {
         RunStats::AddValue("kills", 5000);
         Steps(1);
       },
       [](T&) {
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
         FinalFightController::A_BossDefeated.Raise(true);
       }},
      {"a boss unhurt", "a_holyBook", 0,
       [&](T& t) {
         t.As(ECharacter::Fox);
         PlayerHealth::A_TakeDamage.Raise(nullptr, DamageContainer(), false);
         bossDefeated();
       },
       [&](T&) {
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
         t.shared->tomeInventory->tomeLevels.Set(ETome::Cursed, 3);
         TomeStatSource::A_TomeUpgrade.Raise(ETome::Cursed, EStat::Difficulty);
       }},
      {"both turbo tomes", "a_turboSkates", 2,
       [](T& t) {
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
         MapController::index = 2;
         GameManager::A_RunStarted.Raise();
         ChargeShrine::A_ChargeShrineSpawned.Raise();
         ChargeShrine::A_Charged.Raise(true);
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
    saves->saves.progression->achievements.Clear();
    registry->data.achievementsData.clear();
    registry->data.unsortedAchievements.clear();
    Quest(r.quest, r.target);
    MapController::index = 0;
    MyTime::runTimer = 0;
    RunStats::Reset();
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
  SaveManager::Instance = nullptr;
  Steps(1);
  SaveManager::Instance = live;
  EXPECT_FALSE(Done("a_kills5000"));
  Steps(1);
  EXPECT_TRUE(Done("a_kills5000"));
  int unlocks = 0;
  MyAchievements::A_Unlocked.AddLambda([&](const MyAchievement*) { ++unlocks; });
  Steps(5);
  EXPECT_EQ(unlocks, 0);
}

TEST_F(AchievementTrackerTest, AllQuestsWaitsForTheEnabledOnes) {
  Quest("a_allQuests");
  Quest("a_one");
  auto off = Quest("a_off");
  off->isEnabled = false;
  registry->data.achievementsData.erase("a_off");  // the registry indexes enabled ones only
  MyAchievements::TryUnlock("a_one");
  EXPECT_TRUE(Done("a_allQuests")) << "a disabled quest can never be done, so it does not count";
}

}  // namespace
