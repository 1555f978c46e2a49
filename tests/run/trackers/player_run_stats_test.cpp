/*
 * Checks that events raised for the player become rows both in RunStats, for the current run, and
 * in MyStats, for the saved totals. The fixture resets the engine and the statics, builds a
 * SaveManager with fresh progression and stats, and then starts PlayerRunStats, which listens to
 * the events. The tests raise those events by hand and compare the rows by key.
 */
#include "run/trackers/player_run_stats.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/damage_container.h"
#include "engine/loop/loop.h"
#include "items/item_inventory.h"
#include "items/enemy_event_items.h"
#include "items/on_hit_items.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/track_stats.h"
#include "run/inventory/player_inventory.h"
#include "support/game_statics.h"

namespace {

class PlayerRunStatsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    SaveManager::Instance = nullptr;
    saves = std::make_unique<SaveManager>();
    saves->Init();
    saves->progression = std::make_shared<ProgressionSaveFile>();
    saves->stats = std::make_unique<StatsSaveFile>();
    saves->stats->Init();
    RunStats::Reset();
    PlayerRunStats::Init();
    PlayerRunStats::Init();  // twice: one count per event
  }
  void TearDown() override {
    // The listeners go first, while the saves they count into still exist.
    PlayerRunStats::Cleanup();
    saves.reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  static void ExpectBoth(const char* key, int value) {
    EXPECT_EQ(RunStats::GetStat(key), value) << key;
    // MyStats gives a float; the small whole numbers used here convert exactly, so plain equality
    // works.
    EXPECT_EQ(MyStats::GetStat(key), static_cast<float>(value)) << key;
  }
  std::unique_ptr<SaveManager> saves;
};

TEST_F(PlayerRunStatsTest, ThePlayersEventsCountTheirRows) {
  PlayerInventory::A_GoldChange.Raise(nullptr, 5);
  // A loss is stored as a positive amount: -3 adds 3 to goldSpent and leaves goldEarned at 5.
  PlayerInventory::A_GoldChange.Raise(nullptr, -3);
  int spentChanges = 0;
  // Attached after the first two changes, so it sees the change of 0 alone. The total cannot show
  // that change, because 3 + 0 is still 3.
  auto token = RunStats::A_StatChange.AddLambda(
      [&](const std::string& key, float) { spentChanges += key == "goldSpent"; });
  PlayerInventory::A_GoldChange.Raise(nullptr, 0);
  RunStats::A_StatChange.RemoveToken(token);
  ExpectBoth("goldEarned", 5);
  ExpectBoth("goldSpent", 3);
  EXPECT_EQ(spentChanges, 1) << "a change of 0 still counts as spending 0";

  PlayerXp::A_XpAdded.Raise(nullptr, 12);
  ItemInventory::A_ItemAdded.Raise(EItem::Kevin);
  PlayerHealth::A_Evaded.Raise(engine::Handle<Enemy>());
  PlayerHealth::A_LifestealHealing.Raise(4);
  ItemIceCube::A_FreezeEnemy.Raise();
  ItemKevin::A_PunchedByKevin.Raise(3);
  ExpectBoth("xpGained", 12);
  ExpectBoth("itemsPickedUp", 1);
  ExpectBoth("evades", 1);
  ExpectBoth("lifestealHealing", 4);
  ExpectBoth("icecubeFreezes", 1);
  ExpectBoth("kevinPunches", 3);

  PlayerHealth::A_Died.Raise();
  ExpectBoth("runs", 1);
}

TEST_F(PlayerRunStatsTest, ArmourCountsTwiceForTheKnight) {
  DamageContainer blocked;
  blocked.damageBlockedByArmor = 3;
  DamageContainer open;
  PlayerHealth::A_TakeDamage.Raise(nullptr, open, false);
  PlayerHealth::A_TakeDamage.Raise(nullptr, blocked, false);  // no player: the general row only
  ExpectBoth("damageReductionArmor", 3);
  ExpectBoth("damageReductionArmorAsKnight", 0);

  MyPlayer* player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
  // The damage event below still passes null, so the character cannot come from its argument. The
  // knight's row depends on this instance being registered.
  ASSERT_EQ(MyPlayer::Instance.get(), player);
  player->character = ECharacter::SirOofie;
  PlayerHealth::A_TakeDamage.Raise(nullptr, blocked, false);
  // The second blocked hit brings the general row to 3 + 3 = 6. The knight's row gets just the 3
  // blocked since the player became SirOofie.
  ExpectBoth("damageReductionArmor", 6);
  ExpectBoth("damageReductionArmorAsKnight", 3);
  ASSERT_TRUE(TrackStats::playerView);
  // The check above makes sure the view is set before it is called, and this one that it holds a
  // player before it is read.
  ASSERT_TRUE(TrackStats::playerView().has_value());
  EXPECT_EQ(TrackStats::playerView()->character, ECharacter::SirOofie);
}

}  // namespace
