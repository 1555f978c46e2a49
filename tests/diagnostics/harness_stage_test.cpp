// The creation step, the dispatcher and the loggers on real stages of the booted program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/harness/probe_starts.h"
#include "enemies/enemy.h"
#include "engine/routines/routines.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "world/map_generation_controller.h"

namespace {

using harnesstest::BootedStageTest;

// Sends a hit straight through PlayerHealth, so a test decides when it lands and how large it is.
// If a part of the player is missing, the ASSERT leaves only this helper: the calling test goes on
// with no hit made. The graveyard test looks for the source text "Enemy" in its line.
void HurtPlayer(float damage) {
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->playerHealth);
  player->inventory->playerHealth->DamagePlayerExternal(damage, 0, engine::Vector3::zero, true, "Enemy",
                                                        DcFlags::None, EDamageEffect::None, {});
}

using Harness = BootedStageTest;

// Twenty seconds on each stage is well past the dispatcher's twelve-second wait, so a report
// nobody asked for would have had time to appear. Comparing the whole list fixes the order and
// number of lines too.
TEST_F(Harness, NoExtrasGiveOneRouteLinePerStageAndNothingElse) {
  Boot();
  RunSeconds(20);
  MapController::LoadNextStage();
  RunSeconds(20);
  EXPECT_EQ(HarnessLines(), (std::vector<std::string>{"Android gameplay route: recovered map=Forest",
                                                      "Android gameplay route: recovered map=Forest"}));
  EXPECT_FALSE(HasError());
}

TEST_F(Harness, AMapOfAnotherTypeStopsAtTheMapCheckWithNoRouteGenerationOrProbe) {
  beforeRun = [] {
    for (auto& map : DataManager::Instance->maps)
      if (map->eMap == EMap::Forest) map->mapType = static_cast<EMapType>(7);
  };
  Boot({"--ez", "quillrun_original_forest", "true", "--ez", "quillrun_weapon_damage_probe", "true"});
  RunSeconds(14);
  EXPECT_EQ(
      Count("Cannot start the original map: selected map or stage is missing, or map type is unsupported."),
      1);
  // The error counted above is not among HarnessLines, or this list could not be empty. It spells
  // "original" in lower case, so it stays out of the last count as well.
  EXPECT_TRUE(HarnessLines().empty());
  EXPECT_FALSE(MapGenerationController::isGenerating);
  EXPECT_EQ(Count("Original"), 0);
}

TEST_F(Harness, TheForestRouteAloneReportsAfterTwelveSecondsThenItemPoolsThenEachHit) {
  Boot({"--ez", "quillrun_original_forest", "true"});
  RunSeconds(11.9);
  EXPECT_EQ(HarnessLines().size(), 1u);
  RunSeconds(0.2);
  const auto report = With("Original Forest diagnostic: ");
  ASSERT_EQ(report.size(), 1u);
  EXPECT_GE(report[0].time, 12.0f);
  EXPECT_LT(report[0].time, 12.1f);
  EXPECT_NE(report[0].text.find("active=True"), std::string::npos);
  EXPECT_NE(report[0].text.find("state=Player3rd"), std::string::npos);
  EXPECT_NE(report[0].text.find("playing=True, generating=False"), std::string::npos);
  const std::vector<std::string> all = HarnessLines();
  // Entry 0 is the route line and entry 1 the report, so the lines that follow are expected at 2,
  // 3 and 4. The ASSERT keeps those indexes inside the list.
  ASSERT_GE(all.size(), 5u);
  EXPECT_TRUE(all[2].starts_with("Original Forest waves: count="));
  EXPECT_TRUE(all[3].starts_with("Original Forest health: hp="));
  EXPECT_TRUE(all[4].starts_with("Original item pools: Common="));
  // No probe and no run logger; every hit on the player from now on has its line.
  EXPECT_EQ(Count("Original enemy damage"), 0);
  // The difference is compared because the stage's own enemies may already have hit the player. No
  // frame runs between the two counts, so the one new line must come from this call.
  const int before = Count("Original Forest damage: ");
  HurtPlayer(3);
  EXPECT_EQ(Count("Original Forest damage: "), before + 1);
  EXPECT_NE(With("Original Forest damage: ").back().text.find(", damage=3, shieldHit=False"),
            std::string::npos);
}

TEST_F(Harness, TheDispatchersWaitIsRealTimeWhetherPausedOrSlowed) {
  // Each case would expose a wait in game time: a paused clock would not reach twelve seconds, and
  // at scale 0.5 the 12.1 seconds run below would come to only about 6.
  struct Case {
    bool pause;
    float scale;
  };
  for (Case c : {Case{true, 1}, Case{false, 0.5f}}) {
    SCOPED_TRACE(c.pause ? "paused" : "time scale 0.5");
    // Each case needs a fresh boot inside one test. TearDown first undoes the framework's own
    // SetUp or the previous case, and the last SetUp made here is matched by the framework's
    // TearDown. The lines are cleared by hand, since the paused case's report would spoil the zero
    // expected next.
    TearDown();
    lines.clear();
    stageStart = -1;
    SetUp();
    Boot({"--ez", "quillrun_original_forest", "true"});
    if (c.pause) MyTime::Pause();
    engine::Time::SetTimeScale(c.scale);
    RunSeconds(11.9);
    EXPECT_EQ(Count("Original Forest diagnostic"), 0);
    RunSeconds(0.2);
    EXPECT_EQ(Count("Original Forest diagnostic"), 1);
    engine::Time::SetTimeScale(1);
    if (c.pause) MyTime::Unpause();
  }
}

TEST_F(Harness, AStageThatEndsWithinTwelveSecondsWritesNothingAndTheNextStageReadsTheSwitchesAgain) {
  Boot({"--ez", "quillrun_original_forest", "true", "--ez", "quillrun_weapon_damage_probe", "true"});
  // Six seconds here and 6.5 on the next stage make 12.5 in all, past the first stage's wait of
  // twelve, while the second stage's own wait is only about half done.
  RunSeconds(6);
  MapController::LoadNextStage();
  RunSeconds(6.5);  // the first stage's dispatcher would have written by now
  EXPECT_EQ(Count("Original Forest diagnostic"), 0);
  EXPECT_EQ(Count("Android gameplay route: "), 2);
  // One hit on the second stage is one line: the first stage's handlers went with it.
  Enemy* enemy = nullptr;
  // An enemy may not be there or open to damage yet, so up to 600 steps of a sixtieth of a second,
  // ten seconds in all, are allowed for one to appear.
  for (int i = 0; i < 600 && !enemy; ++i) {
    for (Enemy* e : engine::FindObjectsOfType<Enemy>())
      if (e->CanTakeDamage()) enemy = e;
    if (!enemy) RunSeconds(1.0 / 60);
  }
  ASSERT_NE(enemy, nullptr);
  const int before = Count("Original enemy damage: ");
  DamageContainer dc(0, "TestHit");
  dc.damage = 1;
  // Raising the event directly calls the subscribed handlers once, so a second line would mean
  // that a handler from the ended stage is still attached.
  Enemy::A_Damage.Raise(enemy, dc);
  EXPECT_EQ(Count("Original enemy damage: "), before + 1);
  EXPECT_NE(With("Original enemy damage: ").back().text.find("damage=1, source=TestHit"), std::string::npos);
  RunSeconds(13);
  EXPECT_EQ(Count("Original Forest diagnostic"), 1);
}

// The camera is destroyed at eight seconds, while the dispatcher still waits, so it is gone when
// the wait ends at twelve. The hit at the end adds no line, which shows that no player damage
// logger was attached.
TEST_F(Harness, WithoutAPlayerCameraTheDispatcherWritesOnlyItsMissingLine) {
  Boot({"--ez", "quillrun_original_forest", "true", "--ez", "quillrun_enemy_probe", "true"});
  RunSeconds(8);
  ASSERT_TRUE(PlayerCamera::Instance);
  engine::Destroy(PlayerCamera::Instance->gameObject());
  RunSeconds(5);
  EXPECT_EQ(HarnessLines(),
            (std::vector<std::string>{"Android gameplay route: recovered map=Forest",
                                      "Original Forest diagnostic: player or camera missing"}));
  HurtPlayer(1);
  EXPECT_EQ(Count("Original Forest damage"), 0);
}

// Every routine of the start table registered as a test factory that writes its name.
void RegisterRecordingFactories() {
  for (const ProbeStart& start : ProbeStarts::Table()) {
    const std::string name(start.routine);
    ProbeStarts::Register(start.routine, [name](const ProbeArgs& args) -> engine::Routine {
      // The coroutine takes what it needs as parameters by value, which are copied into its frame.
      // Captures would live in this temporary lambda, which may be gone when the routine resumes,
      // and args is only a reference. The player is therefore reduced to a yes or no at the call.
      return [](std::string routine, EWeapon weapon, bool hasPlayer) -> engine::Routine {
        engine::Log::Info("Test probe: {0}, weapon={1}, player={2}", routine, weapon, hasPlayer);
        co_return;
      }(name, args.weapon, args.player != nullptr);
    });
  }
}

// The switches are passed in a mixed order, so the order of the starts cannot simply follow them:
// scythe is asked for before bow, yet Bow starts first.
TEST_F(Harness, ProbesStartInTheirFixedOrdersAndOnlyWhenTheirSwitchesAskForThem) {
  RegisterRecordingFactories();
  Boot({"--ez",
        "quillrun_scythe_probe",
        "true",
        "--ez",
        "quillrun_bow_probe",
        "true",
        "--ei",
        "quillrun_aura_probe",
        "2",
        "--ez",
        "quillrun_shotgun_probe",
        "true",
        "--ez",
        "quillrun_shrine_probe",
        "true",
        "--ez",
        "quillrun_burn_probe",
        "true",
        "--ez",
        "quillrun_chest_banish_probe",
        "true",
        "--ez",
        "quillrun_coin_probe",
        "true",
        "--ez",
        "quillrun_calcium_animation_probe",
        "true",
        "--ez",
        "quillrun_stationary_probe",
        "true",
        "--ez",
        "quillrun_crypt_limit_probe",
        "true",
        "--ez",
        "quillrun_xp_probe",
        "true",
        "--ez",
        "quillrun_boss_probe",
        "true"});
  RunSeconds(12.5);
  std::vector<std::string> probes;
  for (const auto& l : With("Test probe: ")) probes.push_back(l.text.substr(12));
  // Thirteen switches lead to twelve starts, and comparing the whole list also catches a start
  // made twice. The first two have no player because they begin with stage creation. The aura
  // switch is an integer, and its value 2 gives the Frostwalker entry.
  EXPECT_EQ(probes, (std::vector<std::string>{
                        "ProbeCryptLimit, weapon=None, player=False",
                        "ProbeStationary, weapon=None, player=False",
                        "ProbeShrines, weapon=None, player=True",
                        "ProbeWeapon, weapon=Bow, player=True",
                        "ProbeWeapon, weapon=Scythe, player=True",
                        "ProbeWeapon, weapon=Frostwalker, player=True",
                        "ProbeShotgun, weapon=None, player=True",
                        "ProbeChestWindow, weapon=None, player=True",
                        "ProbeBurn, weapon=None, player=True",
                        "ProbeStageBoss, weapon=None, player=True",
                        "ProbeGoldCoins, weapon=None, player=True",
                        "AndroidGameplayInputProbe.Begin, weapon=None, player=True",
                    }));
  // The stage probes start with the creation step; the rest after the report's first line.
  EXPECT_LT(IndexOf("Test probe: ProbeStationary"), IndexOf("Test probe: ProbeShrines"));
  EXPECT_LT(IndexOf("Test probe: ProbeShotgun"), IndexOf("Original Forest diagnostic"));
  EXPECT_LT(IndexOf("Original Forest health"), IndexOf("Test probe: ProbeChestWindow"));
  EXPECT_LT(IndexOf("Original item pools"), IndexOf("Test probe: ProbeGoldCoins"));
  EXPECT_EQ(Count("Boss probe destination"), 0);
}

TEST_F(Harness, TheBossSwitchWritesItsDestinationLineOnlyFromTheSecondStage) {
  RegisterRecordingFactories();
  Boot({"--ez", "quillrun_boss_probe", "true"});
  RunSeconds(12.5);
  EXPECT_EQ(Count("Test probe: ProbeStageBoss"), 1);
  EXPECT_EQ(Count("Boss probe destination"), 0);
  // Stage indexes count from zero, so the second stage is index=1. The count of ProbeStageBoss
  // stays at one: the same switch starts the routine on the first stage and only writes the line
  // on the second.
  MapController::LoadNextStage();
  RunSeconds(13);
  const auto line = With("Boss probe destination: ");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_TRUE(line[0].text.starts_with("Boss probe destination: index=1, stage=")) << line[0].text;
  EXPECT_NE(line[0].text.find(", sameInventory=False, "), std::string::npos) << line[0].text;
  EXPECT_EQ(Count("Test probe: ProbeStageBoss"), 1);
}

TEST_F(Harness, TheMotionLoggerWritesTwentyFourLinesASecondApartAndGoesOnAfterDeath) {
  Boot({"--ez", "quillrun_death_probe", "true", "--ez", "quillrun_weapon_damage_probe", "true"});
  RunSeconds(40);
  const auto motion = With("Original player motion: ");
  ASSERT_EQ(motion.size(), 24u);
  // Twenty-four lines have 23 gaps of one second, so a last line at 35.0 puts the first at about
  // 12.0, when the dispatcher's wait ends. The check on the last time also limits the drift that
  // small errors in 23 gaps could add up to.
  for (std::size_t i = 1; i < motion.size(); ++i)
    EXPECT_NEAR(motion[i].time - motion[i - 1].time, 1.0f, 0.02f);
  EXPECT_NEAR(motion.back().time, 35.0f, 0.1f);
  EXPECT_LT(IndexOf("Original death probe: applying lethal external damage"),
            IndexOf("Original player motion"));
  EXPECT_NE(motion.front().text.find("hp=0,"), std::string::npos) << motion.front().text;
  EXPECT_NE(motion.back().text.find("gameOver=True"), std::string::npos) << motion.back().text;
  const auto hit = With("Original Forest damage: hp=0,");
  EXPECT_EQ(hit.size(), 1u);
}

TEST_F(Harness, WithBothPlayerDamageLoggersTheGraveyardLineComesFirst) {
  Boot({"--ez", "quillrun_original_forest", "true", "--ez", "quillrun_graveyard_probe", "true"});
  RunSeconds(12.5);
  HurtPlayer(2);
  const int graveyard = IndexOf("Graveyard probe: damage source=Enemy, amount=2,");
  const int forest = IndexOf("Original Forest damage: ");
  ASSERT_GE(graveyard, 0);
  // Neighbouring indexes mean that nothing else was written between the two loggers' lines.
  EXPECT_EQ(forest, graveyard + 1);
}

}  // namespace
