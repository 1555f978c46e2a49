/*
 * Drives the challenge rules and win conditions through static events and MyTime values, then
 * checks for a death, a recorded achievement or changed world state. The fixture sets up a run
 * with saves, a player at 100 health and a run config. Start puts a one-rule challenge into that
 * config and raises the new-run event, after which ChallengesTracker holds the live rule. A test
 * then raises events or sets a timer, and calls ChallengesTracker::Tick where the rule acts on the
 * step instead of inside the event. Much of this state is static, so it carries over between steps
 * of a test, and several tests put values back at their end.
 */
#include "run/trackers/challenge_rules.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/data/character_data.h"
#include "core/effects/player_status_effects.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "interactables/crypt_interactables.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenge_content.h"
#include "progression/challenge_modifier_speedrun.h"
#include "progression/challenge_modifiers.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/inventory_fixture.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/world_volumes.h"

namespace {

// The player and the test hold the same PlayerInventory, so a kill made by a rule is visible
// through Dead() without asking the player object.
class ChallengeRulesTest : public invtest::InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    InstallRunHooks();
    saves = std::make_unique<testsupport::TestSaves>();
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->StartPlaying();
    player = engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    shared = std::make_shared<PlayerInventory>(character, false);
    player->inventory = shared;
    // Starts the player alive, so a later Dead() is the result of what the test raised.
    shared->playerHealth->hp = shared->playerHealth->maxHp = 100;
    // The config has to exist before Start, which writes the challenge into it.
    MapController::runConfig = std::make_shared<RunConfig>();
    ChallengesTracker::Init();
  }
  void TearDown() override {
    // The tracker is shut down first, while the config and the saves are still there.
    ChallengesTracker::Cleanup();
    MapController::runConfig.reset();
    saves.reset();
    InventoryTest::TearDown();
  }
  // Starts a run of a challenge with one rule of `cls` (and the win condition of `win`).
  template <class R = ChallengeModifier>
  R* Start(const char* cls, const char* name, const char* win = "ReachFinalSwarm", int targetValue = 0) {
    challenge = std::make_shared<ChallengeData>();
    challenge->internalName = "a_test";
    // The crypt cases pass their time limit here: 60 for the escape rule and 45 for the escape win
    // condition. Tests that need no target leave it at 0.
    challenge->targetValue = targetValue;
    // The rule is made by the factory stored under its class name, while the name given next is
    // the one HasChallengeModifier is asked for, as with "Blind" and "blind".
    auto rule = ChallengeContent::ModifierClasses().at(cls)();
    rule->internalName = name;
    challenge->challengeModifiers.push_back(rule);
    challenge->winCondition = ChallengeContent::WinConditionClasses().at(win)();
    // A second Start in the same test replaces this map entry but adds one more entry to the list
    // below.
    registry->data.achievementsData["a_test"] = challenge;
    registry->data.unsortedAchievements.push_back(challenge);
    MapController::runConfig->challenge = challenge;
    // The challenge must be in the config before this event, because the next line already expects
    // the tracker to hold its rule.
    MapController::A_NewRunStarted.Raise();
    // Gives null if the live rule is not an R, so callers that use the pointer assert it first.
    // The tracker keeps ownership.
    return dynamic_cast<R*>(ChallengesTracker::challengeModifiers.at(0).get());
  }
  bool Dead() const { return shared->playerHealth->IsDead(); }

  std::unique_ptr<testsupport::TestSaves> saves;
  GameManager* gm = nullptr;
  MyPlayer* player = nullptr;
  std::shared_ptr<PlayerInventory> shared;
  std::shared_ptr<ChallengeData> challenge;
};

// The damage event alone kills nobody: the death comes with the following Tick, and an active
// guard effect prevents it. Each guard is removed at the end of its pass so that the next one is
// tested on its own.
TEST_F(ChallengeRulesTest, NoDamageKillsAtTheNextStepOnceUnlessProtected) {
  int deaths = 0;
  PlayerHealth::A_Died.AddLambda([&] { ++deaths; });
  auto* rule = Start<ChallengeModifierNoDamage>("NoDamage", "noDamage");
  ASSERT_NE(rule, nullptr);
  for (EStatusEffect guard :
       {EStatusEffect::Shield, EStatusEffect::TimeFreeze, EStatusEffect::Invulnerability}) {
    shared->statusEffects->AddTimed(guard, 10, {});
    PlayerHealth::A_DamagePlayerCalled.Raise();
    ChallengesTracker::Tick();
    EXPECT_FALSE(Dead()) << engine::EnumName(guard);
    shared->statusEffects->RemoveStatusEffect(guard);
  }
  // A call that the evasion then stops still counts.
  PlayerHealth::A_DamagePlayerCalled.Raise();
  EXPECT_FALSE(Dead()) << "not before the next step";
  ChallengesTracker::Tick();
  EXPECT_TRUE(Dead());
  // Health is refilled so that the player is not left at zero. If the rule could fire again, this
  // second hit and tick would raise A_Died and make deaths 2.
  shared->playerHealth->hp = 100;
  PlayerHealth::A_DamagePlayerCalled.Raise();
  ChallengesTracker::Tick();
  EXPECT_EQ(deaths, 1) << "killed once";
}

TEST_F(ChallengeRulesTest, HurtingAnyEnemyKillsAtOnce) {
  Start("NoDamageToEnemies", "pacifist");
  DamageContainer hit(1, "Bow");
  // The enemy is null, so the rule has to react to the event itself. No Tick follows, which means
  // the death must happen inside this Raise.
  Enemy::A_Damage.Raise(nullptr, hit);
  EXPECT_TRUE(Dead());
}

TEST_F(ChallengeRulesTest, TheSmallPlayerSpawnsAtHalfItsWidth) {
  // Half of 0.6 is the 0.3 expected below. It is set before the rule starts and before the
  // inventory event, so both see this width.
  character->colliderWidth = 0.6f;
  Start("SmolBoi", "smolBoi");
  MyPlayer::A_PlayerInventoryInitialized.Raise(shared.get());
  EXPECT_FLOAT_EQ(player->width, 0.3f);
}

TEST_F(ChallengeRulesTest, TheSpeedrunEndsTheRunAtItsLimitUnlessTheFinalBossFell) {
  auto* rule = Start<ChallengeModifierSpeedrun>("Speedrun", "speedrun");
  ASSERT_NE(rule, nullptr);
  rule->timeLimitMinutes = 20;
  // The limit of 20 minutes is 1200 s and the timer stands at 1050.5 s, which leaves 149.5 s when
  // the stage starts.
  MyTime::runTimer = 17 * 60 + 30.5f;
  GameManager::A_StageStarted.Raise();
  EXPECT_EQ(rule->timeLeftOnStage, 150) << "149.5 rounds to the even 150";
  // At 1199.99 s the run is still inside the limit, so this tick must not kill.
  MyTime::runTimer = 20 * 60 - 0.01f;
  ChallengesTracker::Tick();
  EXPECT_FALSE(Dead());
  FinalFightController::A_BossDefeated.Raise(true);
  // The timer is now exactly at the limit, and the defeat raised just before is what keeps the
  // player alive.
  MyTime::runTimer = 20 * 60;
  ChallengesTracker::Tick();
  EXPECT_FALSE(Dead()) << "the final boss fell";
  // The timer stays at 1200 s from here on. The death at the last tick therefore shows that the
  // earlier final-boss win no longer protects once a new stage has started.
  GameManager::A_StageStarted.Raise();
  MapController::index = 1;  // the tier-0 run's altar on a later stage does not count
  SummonerController::A_BossDefeated.Raise(true);
  ChallengesTracker::Tick();
  EXPECT_TRUE(Dead());
}

TEST_F(ChallengeRulesTest, TheCryptEscapeKillsInTheFirstCryptAtItsLimit) {
  Start("CryptEscape", "crypt", "EscapeFirstCrypt", 60);
  // The timer is 10 past the limit of 60, but index 1 is the second crypt, and the rule applies to
  // index 0.
  gm->cryptIndex = 1;
  MyTime::cryptTimer = 70;
  ChallengesTracker::Tick();
  EXPECT_FALSE(Dead()) << "a later crypt";
  gm->cryptIndex = 0;
  // The limit itself is deadly: 59.9 leaves the player alive and 60 kills.
  MyTime::cryptTimer = 59.9f;
  ChallengesTracker::Tick();
  EXPECT_FALSE(Dead());
  MyTime::cryptTimer = 60;
  ChallengesTracker::Tick();
  EXPECT_TRUE(Dead());
  // The crypt timer is static and would otherwise keep its 60 after this test.
  MyTime::cryptTimer = 0;
}

TEST_F(ChallengeRulesTest, EachWinConditionCompletesOnItsEventOnce) {
  int wins = 0;
  ChallengesTracker::A_ChallengeCompleted.AddLambda([&](const ChallengeData*) { ++wins; });
  struct Case {
    const char* win;
    // `fails` raises events that must not complete the challenge, and `wins` raises those that
    // must. Two of the cases raise two winning events to show that the second adds nothing.
    std::function<void()> fails, wins;
  };
  const Case cases[] = {
      {"KillTierBoss",
       [] {
         // With tier index 1, a boss beaten at stage index 0 does not count. The winning half
         // moves to stage index 1 and leaves the tier as set here.
         MapController::runConfig->mapTierIndex = 1;
         MapController::index = 0;
         SummonerController::A_BossDefeated.Raise(true);
       },
       [] {
         MapController::index = 1;
         FinalFightController::A_BossDefeated.Raise(true);
         SummonerController::A_BossDefeated.Raise(true);
       }},
      {"ReachFinalSwarm", [] {}, [] { SummonerController::A_FinalSwarmStarted.Raise(); }},
      {"EscapeFirstCrypt", [] { InteractableCryptLeave::A_FirstDungeonCompleted.Raise(45.5f); },
       [] {
         // The limit is inclusive: 45.5 misses the target of 45, while exactly 45 wins. The faster
         // 10 that follows would also qualify but must not complete the challenge again.
         InteractableCryptLeave::A_FirstDungeonCompleted.Raise(45);
         InteractableCryptLeave::A_FirstDungeonCompleted.Raise(10);
       }},
  };
  for (const Case& c : cases) {
    // The cases share the name "a_test". Without clearing, the achievement won in one case would
    // make the check at the end of the next case pass by itself.
    saves->saves.progression->achievements.Clear();
    Start("Stats", "none", c.win, 45);
    // Zeroed after Start, so the count covers just the events raised by this case.
    wins = 0;
    c.fails();
    EXPECT_EQ(wins, 0) << c.win;
    c.wins();
    EXPECT_EQ(wins, 1) << c.win << ": two win events complete once";
    EXPECT_TRUE(MyAchievements::IsAchievementDone("a_test")) << c.win;
    // The KillTierBoss case leaves both indices at 1, and the next case must start from 0.
    MapController::runConfig->mapTierIndex = 0;
    MapController::index = 0;
  }
}

TEST_F(ChallengeRulesTest, BlindThickensAndDarkensTheFogWhenTheStageIsGenerated) {
  engine::RenderSettings::fog = false;
  engine::RenderSettings::fogDensity = 0.01f;
  // The expected colour lies halfway to opaque black: 0.6, 0.4 and 0.8 become 0.3, 0.2 and 0.4,
  // and alpha goes from 0.5 to 0.75. The channels differ so that a mix-up between them would show.
  engine::RenderSettings::fogColor = engine::Color(0.6f, 0.4f, 0.8f, 0.5f);
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  hub->blindSphere = engine::GameObject::CreateTemplate("BlindSphere");
  // A position away from the origin tells a sphere placed at the player from one left at a default
  // place.
  player->transform().SetPosition({3, 4, 5});
  Start("Blind", "blind");
  EXPECT_TRUE(ChallengesTracker::HasChallengeModifier("blind"));
  MapGenerationController::A_GenerationComplete.Raise();
  std::vector<engine::GameObject*> spheres;
  // The copy is found by name prefix, since its name need not equal the template's. The template
  // matches the same prefix, so it is left out by address.
  for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
    if (t->gameObject().name().rfind("BlindSphere", 0) == 0 && &t->gameObject() != hub->blindSphere.get())
      spheres.push_back(&t->gameObject());
  ASSERT_EQ(spheres.size(), 1u) << "one sphere, made from the hub's template";
  EXPECT_EQ(spheres[0]->transform().position(), engine::Vector3(3, 4, 5)) << "at the player";
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, 0.035f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogColor.r, 0.3f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogColor.g, 0.2f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogColor.b, 0.4f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogColor.a, 0.75f);
  // The render settings are static, so the darkened fog would otherwise reach later tests.
  engine::RenderSettings::fog = false;
  engine::RenderSettings::fogDensity = 0.01f;
  engine::RenderSettings::fogColor = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
}

TEST_F(ChallengeRulesTest, InvertedControlsGreyTheOptionForTheRunOnly) {
  Start("InvertedControls", "inverted_controls");
  EXPECT_TRUE(ChallengeModifierInvertedControls::disableInvertedControlsOptions);
  // The event that switched the flag on also has to switch it off when the config holds no
  // challenge.
  MapController::runConfig->challenge = nullptr;
  MapController::A_NewRunStarted.Raise();
  EXPECT_FALSE(ChallengeModifierInvertedControls::disableInvertedControlsOptions);
}

TEST_F(ChallengeRulesTest, LavaRisesStaysSinksAndRestsOnItsScheduleFromBelowTheTerrain) {
  MapInfo::SetBounds({-100, -10, -100}, {100, 30, 100});  // centre height 10, height 40
  auto* rule = Start<ChallengeModifierLava>("Lava", "lava");
  ASSERT_NE(rule, nullptr);
  MapGenerationController::A_GenerationComplete.Raise();
  EXPECT_FALSE(rule->lavaObject) << "no hub, no lava template: nothing to raise";

  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  engine::GameObject* lavaTemplate = engine::GameObject::CreateTemplate("FloorIsLava");
  auto* templateWater = lavaTemplate->AddComponent<Water>();
  templateWater->killZone = engine::GameObject::Create("KillZone", &lavaTemplate->transform());
  // Off in the template, so an active kill zone in the copy proves that the rule switched it on.
  templateWater->killZone->SetActive(false);
  hub->floorIsLava = lavaTemplate;
  MapGenerationController::A_GenerationComplete.Raise();
  ASSERT_TRUE(rule->lavaObject);
  EXPECT_NE(rule->lavaObject.get(), lavaTemplate);
  EXPECT_FLOAT_EQ(rule->lavaObject->transform().position().y, 10 - 40)
      << "made at the centre less the height";
  auto* water = rule->lavaObject->GetComponent<Water>();
  ASSERT_NE(water, nullptr);
  EXPECT_TRUE(water->isDamageZone) << "the copy's water was switched to lava";
  EXPECT_TRUE(water->killZone && water->killZone->activeSelf());
  EXPECT_FALSE(templateWater->isDamageZone) << "the template is left as it was";
  // Half the height plus 5 below the centre gives -15, which is 5 under the terrain's lowest point
  // of -10.
  EXPECT_FLOAT_EQ(rule->lowPosition.y, 10 - (20 + 5));
  // 10 + 15 gives 25, which is 5 below the terrain's highest point of 30.
  EXPECT_FLOAT_EQ(rule->topPosition.y, 10 + 40 * 0.375f);
  EXPECT_FLOAT_EQ(rule->cycleDuration, 80);
  auto height = [&] { return rule->lavaObject->transform().position().y; };

  // By the schedule the lava would be at its top at 35, so finding it at the low position shows
  // that the wait still holds it.
  MyTime::stageTimer = 35;
  ChallengesTracker::Tick();
  EXPECT_FLOAT_EQ(height(), rule->lowPosition.y) << "it waits 10 s of engine time after the generation";
  // 550 frames of 0.02 s make 11 s, just past the 10 s wait.
  engine::Engine::RunFrames(11 * 50, 0.02);

  struct Case {
    // In one 80 s cycle the lava is low until 5, at the top from 35 until about 50, and low again
    // from 65 to 85. Later times wrap round: 100 acts like 20, 115 like 35, and 165 like 5 after
    // two cycles.
    float stageTime, fraction;
  } cases[] = {{0, 0},  {5, 0},     {20, 0.5f},  {35, 1},  {49.9f, 1}, {57.5f, 0.5f},
               {65, 0}, {84.9f, 0}, {100, 0.5f}, {115, 1}, {165, 0}};
  for (const Case& c : cases) {
    MyTime::stageTimer = c.stageTime;
    ChallengesTracker::Tick();
    // The fraction runs from the low position to the top one. With -15 and 25, a fraction of 0.5
    // expects a height of 5.
    EXPECT_NEAR(height(), rule->lowPosition.y + (rule->topPosition.y - rule->lowPosition.y) * c.fraction,
                1e-3)
        << "stage time " << c.stageTime;
  }
  // The stage timer stands still in crypts and pauses: so does the lava.
  MyTime::stageTimer = 20;
  ChallengesTracker::Tick();
  const float held = height();
  ChallengesTracker::Tick();
  EXPECT_FLOAT_EQ(height(), held);
  MyTime::stageTimer = 0;
}

}  // namespace
