// The dispatcher's inline checks, the run-setup hooks, the victory save lines and the projectile
// test object on stages of the booted program.
#include "diagnostics/harness/inline_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/standalone/stationary_probe.h"
#include "diagnostics/standalone/victory_save_probe.h"
#include "enemies/enemy.h"
#include "interactables/interactable_chest.h"
#include "player/my_player.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/diagnostics/run_setup_probes.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/run/run_config.h"

namespace {

using harnesstest::BootedStageTest;
using Checks = BootedStageTest;

// Returns the live pool by reference, so clear() in a test empties what the check will read, while
// a plain auto variable takes a copy to compare with later. The stage must have set availableItems
// first, because it is dereferenced here without a check.
std::vector<std::shared_ptr<ItemData>>& Common() {
  return (*RunUnlockables::availableItems)[EItemRarity::Common];
}

const char* const kChestStats[] = {"chestsOpened", "chestsBought", "itemsPickedUp", "goldEarned",
                                   "goldSpent"};

TEST_F(Checks, ThePurchaseCheckPutsBackWhatItSavedWhenItFailsOrMeetsAnEmptyPool) {
  Boot({"--ez", "quillrun_chest_purchase_probe", "true", "--ez", "quillrun_gold_probe", "true"});
  // Three seconds bring up the player and the item pools but stay well short of the dispatcher's
  // twelve, so the direct calls below do not mix with its own run of the check.
  RunSeconds(3);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && RunUnlockables::availableItems);
  struct Case {
    const char* what;
    bool throws;     // the chest's price rise fails halfway
    bool emptyPool;  // the common pool is empty before the check
  };
  // The failing case has to come first. The pool emptied for the other case is not filled again,
  // and the lines are not cleared in between, so the one line expected at the end belongs to the
  // second case alone.
  for (const Case& c :
       {Case{"a failure in the check", true, false}, Case{"an empty common pool", false, true}}) {
    SCOPED_TRACE(c.what);
    // Five different values, 11 to 15, one for each name in kChestStats, show up both a counter
    // that was not restored and one that got another's value.
    for (int i = 0; i < 5; ++i) MyStats::SetValueForce(kChestStats[i], 11.0f + i);
    SaveManager::Instance->config->cfGameSettings.skip_chest_animation = 0;
    if (c.emptyPool) Common().clear();
    const auto pool = Common();
    auto rise = ChestServices::increaseChestPrice;
    if (c.throws) ChestServices::increaseChestPrice = [] { throw std::runtime_error("price rise failed"); };
    if (c.throws)
      EXPECT_THROW(InlineChecks::ChestPurchase(*player), std::runtime_error);
    else
      EXPECT_NO_THROW(InlineChecks::ChestPurchase(*player));
    // The real price function returns before the expectations, so the second case does not run
    // with the throwing one.
    ChestServices::increaseChestPrice = rise;
    EXPECT_EQ(Common(), pool);
    EXPECT_EQ(SaveManager::Instance->config->cfGameSettings.skip_chest_animation, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(MyStats::GetStat(kChestStats[i]), 11.0f + i) << kChestStats[i];
    EXPECT_EQ(Count("Original chest purchase probe"), c.throws ? 0 : 1);
  }
}

TEST_F(Checks, AFailingCheckEndsTheDispatcherAfterItsCleanUp) {
  Boot({"--ez", "quillrun_chest_purchase_probe", "true", "--ez", "quillrun_gold_probe", "true", "--ez",
        "quillrun_death_probe", "true"});
  // Here the failure happens inside the dispatcher, at about twelve seconds, and not in a direct
  // call. The pool is copied at three seconds, before the check runs, so the comparison at the end
  // covers the clean-up made on the way out of the exception.
  ChestServices::increaseChestPrice = [] { throw std::runtime_error("price rise failed"); };
  RunSeconds(3);
  ASSERT_TRUE(RunUnlockables::availableItems);
  const auto pool = Common();
  RunSeconds(10);
  EXPECT_EQ(Count("Original item pools"), 1);
  EXPECT_EQ(Count("Original chest purchase probe"), 0);
  int failures = 0;
  for (const auto& line : lines)
    failures += line.level == 'E' && line.text.ends_with("failed: price rise failed");
  EXPECT_EQ(failures, 1) << "the engine reports the dispatcher's failure";
  // The later steps never ran: no gold line, no death, no damage logger.
  EXPECT_EQ(Count("Original gold probe"), 0);
  EXPECT_EQ(Count("Original death probe"), 0);
  EXPECT_EQ(Common(), pool);
}

TEST_F(Checks, AWeaponlessPlayerGetsTheVisualLinesButNoDamageOrTargetingLine) {
  Boot({"--ez", "quillrun_weapon_damage_probe", "true"});
  RunSeconds(3);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->weaponInventory);
  // The weapons are switched off before they leave the inventory, since kept still owns them and
  // they stay alive. A moved-from container has no guaranteed content, so clear() makes sure it is
  // empty for the dispatcher. They go back into the inventory at the end of the test.
  for (auto& [kind, weapon] : player->inventory->weaponInventory->weapons) weapon->Disable();
  auto kept = std::move(player->inventory->weaponInventory->weapons);
  player->inventory->weaponInventory->weapons.clear();
  RunSeconds(10);
  EXPECT_EQ(Count("Original player shader probe"), 1);
  EXPECT_EQ(Count("Original player visual probe"), 1);
  EXPECT_EQ(Count("Original weapon damage probe"), 0);
  EXPECT_EQ(Count("Original weapon targeting probe"), 0);
  const auto visual = With("Original player visual probe");
  ASSERT_EQ(visual.size(), 1u);
  EXPECT_EQ(visual[0].text.find("renderer=PlayerHat"), std::string::npos) << visual[0].text;
  EXPECT_EQ(visual[0].text.find("mesh=none"), std::string::npos) << visual[0].text;
  player->inventory->weaponInventory->weapons = std::move(kept);
}

TEST_F(Checks, TheVictoryLinesSortTiersAsNumbersAndNamesAsTextAndWaitForTheSaves) {
  Boot();
  ASSERT_TRUE(SaveManager::Instance && SaveManager::Instance->progression);
  ProgressionSaveFile& progression = *SaveManager::Instance->progression;
  AndroidVictorySaveProbe::Log("empty");
  const auto empty = With("Victory save probe: empty");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty[0].text.starts_with(
      "Victory save probe: empty tier0=False, tiers=[], characters=[], tierRuns=0, "))
      << empty[0].text;
  EXPECT_TRUE(empty[0].text.ends_with(", finalBossKills=0")) << empty[0].text;
  EXPECT_EQ(With("Victory save probe rewards: empty")[0].text,
            "Victory save probe rewards: empty silver=0, achievements=[]");

  // Added as 10, 2, 0, the tiers tell the two sorts apart: by number they give 0,2,10, as text
  // they would give 0,10,2. Fox before Cl4nk and b_second before a_first likewise show that names
  // are not listed in the order they were added.
  MapProgress& forest = progression.menuMeta.GetMapProgress(EMap::Forest);
  forest.CompleteTier(10);
  forest.CompleteTier(2);
  forest.CompleteTier(0);
  forest.OnRunFinished(ECharacter::Fox, true, 0);
  forest.OnRunFinished(ECharacter::Cl4nk, true, 0);
  progression.characterProgression[ECharacter::Fox].numRuns = 3;
  progression.achievements.Add("b_second");
  progression.achievements.Add("a_first");
  progression.silver = 12;
  AndroidVictorySaveProbe::Log("after");
  const auto line = With("Victory save probe: after");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NE(line[0].text.find("tier0=True, tiers=[0,2,10], characters=[Cl4nk,Fox], tierRuns=2"),
            std::string::npos)
      << line[0].text;
  EXPECT_NE(line[0].text.find("Fox:3:"), std::string::npos) << line[0].text;
  EXPECT_EQ(With("Victory save probe rewards: after")[0].text,
            "Victory save probe rewards: after silver=12, achievements=[a_first,b_second]");

  // The save data stays in memory, so the flag alone must stop the lines. It is static, so it is
  // raised again right after the call.
  SaveManager::loaded = false;
  AndroidVictorySaveProbe::Log("early");
  SaveManager::loaded = true;
  const auto early = With("Victory save probe: early");
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].level, 'E');
  EXPECT_EQ(early[0].text, "Victory save probe: early save unavailable");
  EXPECT_EQ(Count("Victory save probe rewards: early"), 0);
}

TEST_F(Checks, TheRunSetupKeepsTheConfigurationWhenTheMapItNeedsIsMissingOrShort) {
  Boot();
  DataManager* data = DataManager::Instance;
  ASSERT_TRUE(data);
  std::shared_ptr<MapData> graveyard = data->GetMap(EMap::Graveyard), desert = data->GetMap(EMap::Desert);
  ASSERT_TRUE(graveyard && graveyard->stages && desert && desert->stages && desert->stages->size() >= 3);
  const auto graveyardStages = graveyard->stages;
  const auto desertStages = desert->stages;
  // With no stages Graveyard counts as unavailable, and with two Desert lacks index 2, the one the
  // stage-three setup needs.
  graveyard->stages->clear();
  desert->stages->resize(2);
  RunConfig config;
  // The configuration starts as a complete Forest run, so a setup that changed map, stage or tier
  // before finding its own map unusable would be seen in the expectations below.
  config.mapData = data->GetMap(EMap::Forest);
  config.stageData = (*config.mapData->stages)[0];
  config.mapTierIndex = 1;
  AndroidTiledMapProbe::enabledForRun = true;
  AndroidSpawnSurfaceProbe::enabledForRun = true;
  AndroidSpawnSurfaceProbe::stageThreeForRun = true;
  AndroidTiledMapProbe::Configure(config);
  AndroidSpawnSurfaceProbe::Configure(config);
  // Asked while stageThreeForRun is still set, since ResetFlags follows. It gives 1 although
  // Configure has just refused the stage, so the refusal does not alter the starting index.
  const int index = AndroidSpawnSurfaceProbe::InitialStageIndex(-1);
  // Flags and stage lists are put back before the first check on the results, because a failing
  // ASSERT leaves the test at once and would skip these steps.
  AndroidTiledMapProbe::enabledForRun = false;
  AndroidSpawnSurfaceProbe::ResetFlags();
  graveyard->stages = graveyardStages;
  desert->stages = desertStages;
  EXPECT_EQ(config.mapData, data->GetMap(EMap::Forest));
  EXPECT_EQ(config.stageData, (*config.mapData->stages)[0]);
  EXPECT_EQ(config.mapTierIndex, 1);
  EXPECT_EQ(index, 1) << "the first stage loaded is still index 2";
  const auto graveyardLine = With("Tiled map probe FAIL: Graveyard unavailable");
  const auto desertLine = With("Desert stage-three probe INCONCLUSIVE: stage unavailable");
  ASSERT_EQ(graveyardLine.size(), 1u);
  ASSERT_EQ(desertLine.size(), 1u);
  EXPECT_EQ(graveyardLine[0].level, 'E');
  EXPECT_EQ(desertLine[0].level, 'E');
}

TEST_F(Checks, TheCollisionTestAnswersARepeatedHitAsTheProjectileItselfDoes) {
  Boot();
  RunSeconds(3);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->weaponInventory &&
              !player->inventory->weaponInventory->weapons.empty());
  WeaponBase* weapon = player->inventory->weaponInventory->weapons.front().second.get();
  Enemy* enemy = SpawnDiagnosticEnemy(EEnemy::Goblin, OffsetFromPlayer(*player, kWorldForward, 30));
  ASSERT_TRUE(enemy);
  // A million health keeps the Goblin alive through the first hit, so the second answer is about a
  // repeated hit and not about a dead enemy.
  enemy->SetDiagnosticHealth(1e6f);
  engine::Collider* collider = enemy->GetComponent<engine::Collider>();
  if (!collider) collider = enemy->gameObject().GetComponentInChildren<engine::Collider>();
  ASSERT_TRUE(collider);
  auto* probe = engine::GameObject::Create("projectile collision probe")
                    ->AddComponent<AndroidProjectileCollisionProbe>();
  auto* plain = engine::GameObject::Create("plain projectile")->AddComponent<ProjectileBasic>();
  probe->Configure(weapon, nullptr);
  // The plain projectile gets by hand the weapon, bounce limit and direction that the probe has
  // after Configure, so that the two can be compared hit by hit.
  plain->weaponBase = weapon;
  plain->maxBounces = 10;
  plain->direction = engine::Vector3(1, 0, 0);
  EXPECT_EQ(probe->bounces, 0);
  EXPECT_EQ(probe->maxBounces, 10);
  EXPECT_EQ(probe->direction, engine::Vector3(1, 0, 0));
  EXPECT_EQ(probe->projectileSpeed, 1);
  const engine::Vector3 normal(0, 0, -1);
  std::vector<bool> tested, direct;
  // Both projectiles hit the same enemy, the probe first in each round. The plain one still
  // answers true after the probe's first hit, so each remembers its own hits: round 0 gives true
  // for both, round 1 false for both.
  for (int i = 0; i < 2; ++i) {
    tested.push_back(probe->TestCollision(*collider, normal));
    direct.push_back(plain->CheckCollision(*collider, normal));
  }
  EXPECT_EQ(tested, direct);
  EXPECT_EQ(tested, (std::vector<bool>{true, false})) << "a repeated hit on one enemy is refused";
}

}  // namespace
