// The graveyard's crypt chain probes on the booted program's graveyard stage, the stage changed
// before a probe reaches what it checks: a missing coffin, a ghost that survives its forced kill,
// the exit probe's follow-ups, and the Ghost King probes' failures and clean-up.
#include "diagnostics/probes/graveyard_probes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/booted_stage.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/ghost_king_probes.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/ghost_king_attack_darkness.h"
#include "enemies/enemy.h"
#include "enemies/enemy_special_attack.h"
#include "engine/physics/physics.h"
#include "interactables/crypt_interactables.h"
#include "interactables/graveyard_boss_room.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/run/game_manager.h"
#include "world/map_generation_controller.h"
#include "world/rsg_controller.h"

namespace {

// Shared by the tests below: it boots the stage, steps the program frame by frame and reads back
// the lines the probes log. A test calls BootGraveyard first, since Player() and controller are
// usable only after it has succeeded.
class GraveyardProbesTest : public harnesstest::BootedStageTest {
 protected:
  // The graveyard stage, generated and its player started.
  void BootGraveyard(std::vector<std::string> extras = {}) {
    Boot(std::move(extras), "Graveyard");
    // At most 600 frames of 1/60 s, so ten seconds of stage time, and fewer as soon as the player
    // has started.
    for (int i = 0; i < 600 && !Ready(); ++i) RunSeconds(1.0 / 60);
    ASSERT_TRUE(Ready());
    controller = engine::FindObjectOfType<MapGenerationController>();
    ASSERT_NE(controller.get(), nullptr);
  }
  // Needs both signs, since the player may exist before generation ends or before it has started.
  // A missing player counts as not ready rather than being dereferenced.
  static bool Ready() {
    MyPlayer* p = StagePlayer();
    return !MapGenerationController::isGenerating && p && p->hasStarted;
  }
  // Dereferences without a check, so it is for use after Ready() has held.
  static MyPlayer& Player() { return *StagePlayer(); }
  // Runs frames until a line starting with `prefix` was written or `seconds` have passed.
  bool RunUntil(std::string_view prefix, double seconds) {
    // The count is tested before each frame, so a line that is already there ends the wait without
    // running a frame. A repeated wait therefore needs a prefix not yet written in this test. 20
    // seconds means up to 1200 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60) && Count(prefix) == 0; ++i) RunSeconds(1.0 / 60);
    // Counted once more, because the line may have come in the last frame of the loop.
    return Count(prefix) > 0;
  }
  // Gives whole texts, so comparing with a one-element vector checks the wording and also that no
  // second line with the prefix was written.
  std::vector<std::string> Texts(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& l : With(prefix)) out.push_back(l.text);
    return out;
  }

  // Set by BootGraveyard and used as the object the probe routines run on.
  engine::Handle<MapGenerationController> controller;
};

TEST_F(GraveyardProbesTest, TheBootRegistersTheThreeStageStartRows) {
  BootGraveyard();
  // No probe switch was passed to the boot, so the rows must be there without one.
  for (const char* row : {"ProbeGraveyardStartup", "ProbeGraveyardExit", "ProbeCryptLimit"})
    EXPECT_NE(ProbeStarts::Find(row), nullptr) << row;
  for (const char* member :
       {"currentInteractable", "minibossEnemies", "bossEnemy", "specialAttackController", "isAttacking",
        "currentAttack", "nextCheckTime", "attacks", "UseSpecialAttack"}) {
    // A member passes if any one of the five types knows it; the check does not tell which type
    // that was.
    const bool found = NamedMembers::Has("DetectInteractables", member) ||
                       NamedMembers::Has("InteractableCoffin", member) ||
                       NamedMembers::Has("GraveyardBossRoom", member) || NamedMembers::Has("Enemy", member) ||
                       NamedMembers::Has("SpecialAttackController", member);
    EXPECT_TRUE(found) << member;
  }
}

// ---- coffins ------------------------------------------------------------------------------------

TEST_F(GraveyardProbesTest, WithACoffinDestroyedOnlyTheGeneratedLineIsWritten) {
  BootGraveyard();
  std::vector<InteractableCoffin*> coffins = engine::FindObjectsOfType<InteractableCoffin>();
  ASSERT_EQ(coffins.size(), 4u);
  // Index 2 goes and index 0 stays, so coffins[0] can still be read at the end. With four coffins
  // at the start, the probe has to count three.
  engine::Destroy(coffins[2]->gameObject());
  RunSeconds(1.0 / 60);
  controller->StartRoutine(GraveyardProbes::Coffins(*controller));
  RunSeconds(2);
  // The whole list is compared: with three coffins the probe must stop after its count and write
  // nothing about a single coffin within the two seconds.
  EXPECT_EQ(Texts("Graveyard coffins probe"),
            std::vector<std::string>{"Graveyard coffins probe: generated=3"});
  EXPECT_FALSE(coffins[0]->interacted) << "no coffin was opened";
}

TEST_F(GraveyardProbesTest, AGhostThatSurvivesItsForcedKillKeepsTheKeyHidden) {
  BootGraveyard();
  // The ghost becomes invulnerable the moment the probe reports it damageable, just before the kill.
  const auto survive = engine::Log::AddListener([](engine::LogLevel, std::string_view message) {
    if (!message.starts_with("Graveyard coffins probe: index=0, canDamage=")) return;
    // The log line carries no reference to the ghost, so every enemy on the stage is made
    // invulnerable.
    for (Enemy* enemy : engine::FindObjectsOfType<Enemy>()) enemy->isInvulnerable = true;
  });
  controller->StartRoutine(GraveyardProbes::Coffins(*controller));
  const bool ended = RunUntil("Graveyard coffins probe: index=0, key did not appear", 40);
  // Removed before the assertion, because a failed ASSERT leaves the test at once and the listener
  // would stay registered for later tests.
  engine::Log::RemoveListener(survive);
  ASSERT_TRUE(ended);
  const auto afterHit = With("Graveyard coffins probe: index=0, afterHitHp=");
  const auto missing = With("Graveyard coffins probe: index=0, key did not appear");
  ASSERT_EQ(afterHit.size(), 1u);
  // Shows that the hit left the ghost alive; without this the missing key could have another
  // cause.
  EXPECT_NE(afterHit[0].text.find("dead=False"), std::string::npos) << afterHit[0].text;
  EXPECT_EQ(missing[0].text, "Graveyard coffins probe: index=0, key did not appear, remaining=1");
  // The probe waits 20 s for the key, counted from its line after the hit. The 0.1 s tolerance is
  // six frames of 1/60 s.
  EXPECT_NEAR(missing[0].time - afterHit[0].time, 20, 0.1);
  RunSeconds(4);
  EXPECT_EQ(Count("Graveyard coffins probe: index=1"), 0) << "the probe ended";
}

// ---- the exit's follow-ups ----------------------------------------------------------------------

struct FollowUpCase {
  const char* name;
  std::vector<std::string> switches;
  // Whether a line of the boss-room probe, and of the coffins probe, is expected after the exit
  // probe's result.
  bool boss, coffins;
};

// Found by googletest through the argument's namespace, so messages show the case's name instead
// of the struct's raw bytes.
void PrintTo(const FollowUpCase& c, std::ostream* out) {
  *out << c.name;
}

class ExitFollowUps : public GraveyardProbesTest, public testing::WithParamInterface<FollowUpCase> {};

TEST_P(ExitFollowUps, StartAfterACompletedCryptInTheSameStepTheBossRoomFirst) {
  const FollowUpCase& c = GetParam();
  std::vector<std::string> extras{"--ez", "quillrun_graveyard_exit_probe", "true"};
  // Each switch becomes a group of three arguments. The case with two switches thus boots with
  // nine: three for the exit probe and six for its follow-ups.
  for (const std::string& s : c.switches) extras.insert(extras.end(), {"--ez", s, "true"});
  BootGraveyard(extras);
  // The timer starts as if the player had crossed its trigger.
  GameManager::Instance->StartDungeonTimer();
  ASSERT_TRUE(RunUntil("Graveyard exit probe: result", 10));
  const auto result = With("Graveyard exit probe: result");
  // The follow-ups depend on a completed crypt, so this is checked before looking for them.
  EXPECT_NE(result[0].text.find("completed=True, crypt=False"), std::string::npos) << result[0].text;
  // Time for a follow-up to write its first line, and for an unwanted one to show itself.
  RunSeconds(0.5);
  const int boss = IndexOf("Graveyard boss probe"), coffins = IndexOf("Graveyard coffins probe");
  EXPECT_EQ(boss >= 0, c.boss);
  EXPECT_EQ(coffins >= 0, c.coffins);
  // Only when both are expected are both indexes valid for `lines`; a probe that wrote nothing
  // gives a negative one. The index tells the order, as the equal times cannot.
  if (c.boss && c.coffins) {
    EXPECT_LT(boss, coffins) << "the boss-room probe starts first";
    EXPECT_FLOAT_EQ(lines[boss].time, lines[coffins].time) << "in the same step";
    EXPECT_FLOAT_EQ(lines[boss].time, result[0].time);
  }
}

// The last argument names each case after its `name`, which therefore has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Graveyard, ExitFollowUps,
    testing::Values(FollowUpCase{"defeat_only", {"quillrun_graveyard_defeat_probe"}, false, false},
                    FollowUpCase{"boss_and_coffins",
                                 {"quillrun_graveyard_boss_probe", "quillrun_graveyard_coffins_probe"},
                                 true,
                                 true}),
    [](const testing::TestParamInfo<FollowUpCase>& info) { return std::string(info.param.name); });

// ---- the Ghost King probes ----------------------------------------------------------------------

TEST_F(GraveyardProbesTest, GhostKingProbesEndOnTheirFailuresAndPutTheirSetUpBack) {
  // One boot serves four steps that build on each other: the spikes stay removed, the lamp stays
  // without a collider, and the last step destroys the controller. They cannot be reordered
  // freely.
  BootGraveyard();
  // Into the boss room; no Ghost King switch, so the entry ends after its room line.
  controller->androidGraveyardBossProbe = true;
  controller->StartRoutine(GraveyardProbes::BossEntry(*controller));
  ASSERT_TRUE(RunUntil("Graveyard boss probe: room=", 20));
  ASSERT_NE(With("Graveyard boss probe: room=")[0].text.find("room=True, boss=True"), std::string::npos);
  auto* room = dynamic_cast<GraveyardBossRoom*>(RsgController::Instance->roomBoss.get());
  ASSERT_NE(room, nullptr);
  engine::Handle<Enemy> boss = room->bossEnemy;
  ASSERT_TRUE(boss);
  std::shared_ptr<SpecialAttackController> scheduler = boss->specialAttackController;
  ASSERT_TRUE(scheduler);
  engine::Handle<engine::Rigidbody> body = Player().playerMovement->rb;
  ASSERT_TRUE(body);
  // The starting values are taken before the first Ghost King probe. The handler counts are
  // compared with these and not with zero, as the game may have handlers of its own.
  const engine::RigidbodyConstraints constraints = body->constraints();
  const int hitHandlers = PlayerHealth::A_TakeDamage.Count();
  const int blastHandlers = GhostKingAttackDarkness::A_Explode.Count();
  // `what` names the step, since a failure in here reports the same line for each of them.
  // Invulnerability is not covered.
  auto expectPutBack = [&](const char* what) {
    EXPECT_EQ(body->constraints(), constraints) << what;
    EXPECT_EQ(PlayerHealth::A_TakeDamage.Count(), hitHandlers) << what;
    EXPECT_EQ(GhostKingAttackDarkness::A_Explode.Count(), blastHandlers) << what;
  };

  // The spike circles taken out of the scheduler: the root attack runs, then the probe ends.
  std::erase_if(scheduler->attacks,
                [](const auto& a) { return a->attackName == GhostKingProbes::spikesName; });
  // Copied after the removal, so it is the set the probe starts from and has to leave behind.
  const auto without = scheduler->attacks;
  controller->StartRoutine(GhostKingProbes::Strikes(Player(), *boss));
  ASSERT_TRUE(RunUntil("Ghost King strike probe: missing", 20));
  EXPECT_EQ(Texts("Ghost King strike probe: missing"),
            std::vector<std::string>{"Ghost King strike probe: missing GhostSpikesMultiple"});
  // The root attack's result shows that the probe got as far as the spikes and did not end at its
  // start.
  EXPECT_EQ(Count("Ghost King strike probe: result=GhostRootAttackContinous"), 1);
  EXPECT_EQ(scheduler->attacks, without) << "the set is back as the probe found it";
  expectPutBack("strikes");
  graveyardprobe::SetInvulnerable(Player(), true);

  // The first lamp without a collider: the exposed phase, then the missing line.
  BossLamp* lamp = room->lamps.front().get();
  ASSERT_NE(lamp, nullptr);
  lamp->zoneCollider = nullptr;
  // Clearing the field alone would leave the components to be found on the object, so both go.
  for (engine::Collider* c : lamp->gameObject().GetComponents<engine::Collider>()) engine::Destroy(c);
  RunSeconds(1.0 / 60);
  controller->StartRoutine(GhostKingProbes::Darkness(Player(), *boss, *room));
  ASSERT_TRUE(RunUntil("Ghost King darkness probe: lamp trigger missing", 60));
  EXPECT_EQ(Count("Ghost King darkness probe: phase=exposed,"), 1);
  EXPECT_EQ(Count("Ghost King darkness probe: lampActive"), 0);
  // FLT_MAX is a time the clock does not reach. The probe leaves it in place, unlike the
  // constraints and handlers checked next.
  EXPECT_FLOAT_EQ(scheduler->nextCheckTime, FLT_MAX) << "the scheduler no longer chooses by itself";
  expectPutBack("darkness, lamp missing");
  graveyardprobe::SetInvulnerable(Player(), true);

  // A scheduler kept attacking: each probe waits for it (strikes 15 s, darkness 20 s), then gives up
  // having changed nothing but the darkness probe's nextCheckTime.
  scheduler->isAttacking = true;
  // Puts the end of the attack out of reach, so the flag set above is not ended by time running
  // out.
  scheduler->attackOverAtTime = FLT_MAX;
  const auto set = scheduler->attacks;
  float started = Now();
  controller->StartRoutine(GhostKingProbes::Strikes(Player(), *boss));
  // The limit is 5 s longer than the expected wait, as it is for the darkness probe below, so a
  // slightly late line is measured by the next check instead of being missed.
  ASSERT_TRUE(RunUntil("Ghost King strike probe: preceding attack did not finish", 20));
  EXPECT_NEAR(With("Ghost King strike probe: preceding")[0].time - started, 15, 0.1);
  EXPECT_EQ(scheduler->attacks, set) << "the set is back";
  started = Now();
  controller->StartRoutine(GhostKingProbes::Darkness(Player(), *boss, *room));
  ASSERT_TRUE(RunUntil("Ghost King darkness probe: preceding attack did not finish", 25));
  EXPECT_NEAR(With("Ghost King darkness probe: preceding")[0].time - started, 20, 0.1);
  // Counts over the whole test: the one line is from the step with the missing lamp.
  EXPECT_EQ(Count("Ghost King darkness probe: phase="), 1) << "no new phase";
  expectPutBack("a scheduler kept attacking");
  // Lets the next darkness probe get past its wait for a preceding attack.
  scheduler->isAttacking = false;

  // The stage goes while the darkness probe waits for its blast: its clean-up still runs.
  controller->StartRoutine(GhostKingProbes::Darkness(Player(), *boss, *room));
  RunSeconds(0.25);
  // This and the next check prove that the probe's set-up is in place; otherwise the final
  // comparison would pass without any clean-up having run.
  ASSERT_NE(body->constraints(), constraints) << "the probe froze the body";
  ASSERT_GT(PlayerHealth::A_TakeDamage.Count(), hitHandlers);
  // The routine runs on the controller, so it is cut off midway and its clean-up cannot depend on
  // reaching its last line.
  engine::Destroy(controller->gameObject());
  RunSeconds(1.0 / 60);
  expectPutBack("darkness, stage gone");
}

TEST_F(GraveyardProbesTest, ADarknessBlastThatKillsInTheExposedPhaseEndsTheProbe) {
  BootGraveyard();
  controller->androidGraveyardBossProbe = true;
  controller->StartRoutine(GraveyardProbes::BossEntry(*controller));
  ASSERT_TRUE(RunUntil("Graveyard boss probe: room=", 20));
  auto* room = dynamic_cast<GraveyardBossRoom*>(RsgController::Instance->roomBoss.get());
  ASSERT_NE(room, nullptr);
  engine::Handle<Enemy> boss = room->bossEnemy;
  ASSERT_TRUE(boss);
  // Below three quarters of its health the boss's blast takes twice the player's health.
  boss->hp = boss->maxHp * 0.5f;
  controller->StartRoutine(GhostKingProbes::Darkness(Player(), *boss, *room));
  ASSERT_TRUE(RunUntil("Ghost King darkness probe: phase=", 30));
  // Long enough for lines of a later phase to appear if the probe went on after the death.
  RunSeconds(10);
  const std::vector<std::string> darkness = Texts("Ghost King darkness probe");
  // The prefix has no colon or phase, so any further line of this probe, a failure line included,
  // would raise the count.
  ASSERT_EQ(darkness.size(), 1u) << "the phase line and nothing more";
  EXPECT_TRUE(darkness[0].starts_with("Ghost King darkness probe: phase=exposed, blasts=1,")) << darkness[0];
  // The death is already in the phase line, so the single blast it counts was the fatal one.
  EXPECT_TRUE(darkness[0].ends_with("alive=False")) << darkness[0];
}

}  // namespace
