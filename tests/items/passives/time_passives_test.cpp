/*
 * Drives passives by hand, setting the clock, gold, health or ground state and then calling Tick
 * or raising an event to see which stat results. The fixture's fields feed ItemPlayer and RunState
 * through lambdas, so a changed field is what the passive reads next. Some bonuses are refreshed
 * by Tick, others at once by level-up, hit or aegis events. The last test adds a physics body on a
 * combat stage. The hooks are static, so TearDown resets them.
 */
#include "items/passives/time_passives.h"

#include <gtest/gtest.h>

#include <memory>

#include "combat/aegis_attack.h"
#include "core/data/character_data.h"
#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy_debuffs.h"
#include "engine/loop/loop.h"
#include "items/item_player.h"
#include "support/combat_stage.h"
#include "support/game_statics.h"

namespace {

class TimePassivesTest : public testing::Test {
 protected:
  // FakePlayer comes last because the resets before it could clear its hooks.
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
    FakePlayer();
  }
  // The run's player as these passives read it; set again after anything that resets the process.
  void FakePlayer() {
    ItemPlayer::levelUpEvent = &levelUp;
    ItemPlayer::takeDamageEvent = &takeDamage;
    ItemPlayer::level = [this] { return level; };
    ItemPlayer::position = [] { return std::optional<engine::Vector3>(engine::Vector3()); };
    ItemPlayer::grounded = [this] { return grounded; };
    ItemPlayer::gold = [this] { return gold; };
    ItemPlayer::combinedHp = [this] { return hp; };
    ItemPlayer::combinedMaxHp = [] { return 100; };
    RunState::hasStage = [] { return true; };
    RunState::isCrypt = [this] { return crypt; };
  }
  // ItemPlayer's hooks capture the fixture and must not outlive it; the frozen-enemy count is
  // static too and would carry over into the next test.
  void TearDown() override {
    ItemPlayer::Reset();
    DebuffIce::numFrozenEnemies = 0;
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
  // Hands ownership from the base pointer to one of the concrete type, so tests can reach its own
  // members. release gives the object up without deleting it, which leaves a single owner.
  template <class T>
  std::unique_ptr<T> Make(EPassive kind) {
    PassiveData data;
    data.ePassive = kind;
    std::unique_ptr<PassiveAbility> p = PassiveAbilityFactory::CreatePassiveAbility(&data);
    EXPECT_EQ(p->GetPassiveType(), kind);
    T* t = dynamic_cast<T*>(p.get());
    EXPECT_NE(t, nullptr);
    p.release();
    return std::unique_ptr<T>(t);
  }
  // Announces a hit without lowering hp and with no PlayerHealth; the passive has the container's
  // source to go by.
  void Hit(const std::string& source) {
    DamageContainer dc(10, source);
    takeDamage.Raise(nullptr, dc, false);
  }

  engine::Event<int> levelUp;
  engine::Event<PlayerHealth*, const DamageContainer&, bool> takeDamage;
  int level = 0, hp = 100;
  bool grounded = true, crypt = false;
  float gold = 0;
};

TEST_F(TimePassivesTest, SpeedDemonBuildsSpeedOverTimeAndLosesItToRealHitsOnly) {
  auto p = Make<PassiveAbilitySpeedDemon>(EPassive::SpeedDemon);
  MyTime::time = 0;
  p->Init();
  // Ten ticks a second apart add 0.085 in total, and the stat reads 1 + speedIncrease because it
  // is applied as a multiplication.
  for (int s = 1; s <= 10; ++s) {
    MyTime::time = static_cast<float>(s);
    p->Tick();
  }
  EXPECT_NEAR(p->GetStat(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication), 1.085f, 1e-5f);
  p->speedIncrease = 1.0f;
  for (const char* ignored : {"fallDamage", "Poison", "HealthRegen"}) {
    Hit(ignored);
    EXPECT_FLOAT_EQ(p->speedIncrease, 1.0f) << ignored;
  }
  Hit("Enemy");
  EXPECT_FLOAT_EQ(p->speedIncrease, 0.625f);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication), 1.625f);
  // At level 110 fifteen hits take the whole bonus.
  levelUp.Raise(110);
  EXPECT_EQ(p->hitsToFullyResetSpeed, 15);
  // In a crypt nothing builds.
  crypt = true;
  const float before = p->speedIncrease;
  MyTime::time = 30;
  p->Tick();
  EXPECT_FLOAT_EQ(p->speedIncrease, before);
  p->Cleanup();
  Hit("Enemy");
  EXPECT_FLOAT_EQ(p->speedIncrease, before);
}

TEST_F(TimePassivesTest, FloatAddsDamageOnlyInTheAirAtMostTwiceASecond) {
  auto p = Make<PassiveAbilityFloating>(EPassive::Float);
  p->Init();
  // The passive reads the level through the hook at Tick, worth 0.01 a level: 20 gives 0.2. No
  // level-up event is raised.
  level = 20;
  MyTime::time = 0;
  p->Tick();
  EXPECT_FLOAT_EQ(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Flat), 0);
  grounded = false;
  MyTime::time = 0.2f;
  p->Tick();  // within the half second: not yet
  EXPECT_FLOAT_EQ(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Flat), 0);
  // Exactly half a second after the first Tick counts as due; the early Tick at 0.2 did not
  // restart the wait.
  MyTime::time = 0.5f;
  p->Tick();
  EXPECT_FLOAT_EQ(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Flat), 0.2f);
  grounded = true;
  MyTime::time = 1.0f;
  p->Tick();
  EXPECT_FLOAT_EQ(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Flat), 0);
}

TEST_F(TimePassivesTest, EnduringScalesDamageWithFrozenEnemiesUpToThreeAndForgetsThemEachStage) {
  DebuffIce::numFrozenEnemies = 40;
  auto p = Make<PassiveAbilityEnduring>(EPassive::Enduring);
  p->Init();
  EXPECT_EQ(DebuffIce::numFrozenEnemies, 0);
  // The rows fit 1 + 0.015 x frozen: 100 gives 2.5, 200 would give 4 but is held at 3, and 10
  // after that shows the bonus falling again.
  const std::pair<int, float> table[] = {{100, 2.5f}, {200, 3.0f}, {10, 1.15f}};
  for (auto [frozen, expected] : table) {
    DebuffIce::numFrozenEnemies = frozen;
    p->Tick();
    EXPECT_NEAR(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Multiplication), expected, 1e-5f)
        << frozen;
  }
  RunState::A_StageStarted.Raise();
  EXPECT_EQ(DebuffIce::numFrozenEnemies, 0);
  levelUp.Raise(1000);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::SizeMultiplier, EStatModifyType::Flat), 4);
  p->Cleanup();
}

TEST_F(TimePassivesTest, StonksTurnsGoldIntoDamageByTiers) {
  auto p = Make<PassiveAbilityStonks>(EPassive::Stonks);
  p->Init();
  const std::pair<float, float> table[] = {
      {5000, 1}, {10000, 2}, {150000, 13.9f}, {200000, 18.15f}, {1000000, 66.15f}};
  float t = 0;
  for (auto [g, expected] : table) {
    gold = g;
    EXPECT_NEAR(p->GetDamage(), expected, 1e-3f) << g;
    MyTime::time = t += 1;
    p->Tick();
    EXPECT_NEAR(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Addition), expected, 1e-3f) << g;
  }
  // A change under 0.02 is not applied.
  gold = 1000000 + 100;
  // Between the last two rows 800000 gold adds 48, so 100 gold adds about 0.006: under the 0.02
  // limit, yet over the 0.001 tolerance, so applying it would fail the check.
  MyTime::time = t += 1;
  p->Tick();
  EXPECT_NEAR(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Addition), 66.15f, 1e-3f);
  p->Cleanup();
}

TEST_F(TimePassivesTest, LockInRewardsMissingHealthAndASpentAegis) {
  auto p = Make<PassiveAbilityLockIn>(EPassive::LockIn);
  p->Init();
  levelUp.Raise(10);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::Thorns, EStatModifyType::Flat), 20);
  hp = 50;
  MyTime::time = 1;
  // Health is sampled at Tick; the aegis events below change attack speed directly, with no Tick
  // between.
  p->Tick();
  EXPECT_NEAR(p->GetStat(EStat::DamageMultiplier, EStatModifyType::Addition), 0.55f, 1e-5f);
  AegisAttack::A_Used.Raise(0);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::AttackSpeed, EStatModifyType::Addition), 1.5f);
  AegisAttack::A_Regen.Raise(1);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::AttackSpeed, EStatModifyType::Addition), 0);
  p->Cleanup();
  AegisAttack::A_Used.Raise(0);
  EXPECT_FLOAT_EQ(p->GetStat(EStat::AttackSpeed, EStatModifyType::Addition), 0);
}

TEST_F(TimePassivesTest, HoarderTimerWaitsOutsidePlayAndItsIntervalGrowsToTwoMinutes) {
  auto p = Make<PassiveAbilityHoarder>(EPassive::Hoarder);
  p->Init();
  MyTime::fixedDeltaTime = 0.5f;
  // Not playing, in a crypt, paused, dead or under "no_items": the timer stands.
  bool playing = false, dead = false, noItems = false;
  RunState::isPlaying = [&playing] { return playing; };
  ItemPlayer::isDead = [&dead] { return dead; };
  RunState::hasChallengeModifier = [&noItems](const std::string& name) {
    return noItems && name == "no_items";
  };
  auto standsStill = [&](const char* why) {
    const float before = p->currentTimer;
    p->Tick();
    EXPECT_FLOAT_EQ(p->currentTimer, before) << why;
  };
  standsStill("not playing");
  playing = true;
  crypt = true;
  standsStill("crypt");
  crypt = false;
  MyTime::paused = true;
  standsStill("paused");
  MyTime::paused = false;
  dead = true;
  standsStill("dead");
  dead = false;
  noItems = true;
  standsStill("no_items");
  noItems = false;
  // Playing: every drop (found or not) lengthens the interval by 2.5 s up to 120.
  std::vector<float> intervals;
  // At half a second a Tick the bound is 24000 ticks or 12000 s, well beyond the roughly 2850 s
  // that 30 drops need; it ends the loop if the timer stalls.
  for (int i = 0; i < 2 * 200 * 60 && intervals.size() < 30; ++i) {
    p->Tick();
    // A timer equal to the interval right after a Tick means a drop has just restarted it; the
    // exact comparison works because the timer is set from the interval.
    if (p->currentTimer == p->spawnIntervalSeconds) intervals.push_back(p->spawnIntervalSeconds);
  }
  ASSERT_GE(intervals.size(), 26u);
  EXPECT_FLOAT_EQ(intervals[0], 62.5f);
  EXPECT_FLOAT_EQ(intervals[1], 65);
  // 62.5 + 23 x 2.5 = 120, so index 23 is the first at the limit and index 25 shows that it stays
  // there.
  EXPECT_FLOAT_EQ(intervals[23], 120);
  EXPECT_FLOAT_EQ(intervals[25], 120);
  MyTime::fixedDeltaTime = 0;
}

// A free body standing in for the player's, on a small stage.
TEST_F(TimePassivesTest, FloatAndHoarderHoldTheFallWhileJumpIsHeld) {
  combattest::CombatStage stage;  // a fresh process: the boot's hooks stand in for the fixture's
  FakePlayer();
  engine::GameObject* go = engine::GameObject::Create("Body");
  go->AddComponent<engine::SphereCollider>();
  engine::Rigidbody* body = go->AddComponent<engine::Rigidbody>();
  // Gravity is off, so changes in velocity come from the passives alone.
  body->SetUseGravity(false);
  bool jump = true, canFloat = true;
  float fallSpeed = 0;
  ItemPlayer::body = [body] { return body; };
  ItemPlayer::jumpHeld = [&jump] { return jump; };
  ItemPlayer::canFloat = [&canFloat] { return canFloat; };
  ItemPlayer::fallSpeed = [&fallSpeed] { return fallSpeed; };

  auto floating = Make<PassiveAbilityFloating>(EPassive::Float);
  body->SetVelocity({3, -9, 1});
  floating->Tick();
  EXPECT_EQ(body->velocity(), engine::Vector3(3, -2, 1));
  canFloat = false;
  body->SetVelocity({3, -9, 1});
  floating->Tick();
  EXPECT_EQ(body->velocity(), engine::Vector3(3, -9, 1)) << "only while the movement can float";

  auto hoarder = Make<PassiveAbilityHoarder>(EPassive::Hoarder);
  hoarder->Init();
  canFloat = true;
  body->SetVelocity({0, -30, 0});
  hoarder->Tick();
  EXPECT_FLOAT_EQ(body->velocity().y, -12) << "falls held to 12";
  // Rising with jump held: pushed up by 0.33 x mass each step.
  fallSpeed = 2;
  body->SetVelocity({0, 2, 0});
  hoarder->Tick();
  EXPECT_EQ(hoarder->accumulatedTicks, 1);
  // The push takes effect in the physics step, so the velocity is read after it. An impulse of
  // 0.33 x mass changes the speed by 0.33 whatever the mass.
  stage.Steps(1);
  EXPECT_NEAR(body->velocity().y, 2 + 0.33f, 1e-3f);
  jump = false;
  const int ticks = hoarder->accumulatedTicks;
  hoarder->Tick();
  EXPECT_EQ(hoarder->accumulatedTicks, ticks) << "nothing without jump";
}

}  // namespace
