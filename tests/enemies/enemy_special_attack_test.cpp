// The special-attack framework on a real stage enemy: when the controller chooses, what it chooses,
// the cooldowns, the time freeze, the attack state, and warnings that outlive their attacker.
#include "enemies/enemy_special_attack.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy_attack_content.h"
#include "enemies/enemy_movement_rb.h"
#include "enemy_stage.h"

using namespace enemytest;

namespace {

// Every use is logged by name; an attack places a warning at its attacker's feet and, like the
// pillar kinds, returns itself later, while its warning strikes on its own.
struct UseLog {
  std::vector<std::string> used;
  int strikes = 0;
};
// Points at the running test's log and is null outside a test, so both the use and the strike
// check it first.
UseLog* gLog = nullptr;

class TestStrike : public EnemySpecialAttackPrefab {
 public:
  TestStrike() = default;
  TestStrike(const TestStrike& other) = default;
  void Init() override {
    if (gLog) gLog->used.push_back(specialAttack->attackName);
    Enemy* attacker = enemy.get();
    // With no attacker the warning goes to the origin. The strike callback captures nothing from
    // this object, so it can still run after the object has gone back to its pool.
    CreateWarningSphere(attacker ? attacker->GetFeetPosition() : engine::Vector3::zero, [] {
      if (gLog) ++gLog->strikes;
    });
    // The object stays in use 5 s longer than its warning needs to fill. With a 1 s charge it
    // would return by itself only after 6 s, which lets a test tell an early return from a normal
    // one.
    ReturnToPoolAfter(specialAttack->attackChargeTime + 5);
  }
};

// Draws in [0, 1) from a script, then 0.5 forever.
class ScriptedRandom : public engine::SystemRandom {
 public:
  explicit ScriptedRandom(std::vector<double> values) : engine::SystemRandom(1), values_(std::move(values)) {}
  // Replaces the base generator's draw completely, so the seed given to the base has no effect on
  // what comes out here.
  double Sample() override {
    if (next_ < values_.size()) return values_[next_++];
    return 0.5;
  }

 private:
  std::vector<double> values_;
  size_t next_ = 0;
};

// Tests build on three helpers in a fixed order: `Attack` registers a record, `Attacker` spawns an
// enemy that names it, and `ChooseNow` forces one decision. The record has to be registered first,
// because a name the registry does not know gives the controller no attack.
class SpecialAttackTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    gLog = &log;
    attackTemplate = engine::GameObject::CreateTemplate("TestStrike");
    attackTemplate->AddComponent<TestStrike>();
    engine::GameObject* warning = engine::GameObject::CreateTemplate("Warning");
    // The filler is the child that grows inside the warning; tests read its local scale to see how
    // full the warning is.
    warning->AddComponent<CircleWarning>()->filler =
        &engine::GameObject::Create("Filler", &warning->transform())->transform();
    pools->warningSpherePool = PoolManager::CreateObjectPool(warning, 100);
    savedTimeFreeze = RunState::isTimeFreeze;
  }
  void TearDown() override {
    // These are statics shared by all tests. The freeze test leaves a function holding a reference
    // to its own local variable, which must not be called once that test has ended.
    RunState::isTimeFreeze = savedTimeFreeze;
    SpecialAttackRegistry::Clear();
    SpecialAttackRegistry::ClearKinds();
    SpecialAttackController::enabled = true;
    MyRandom::random.reset();
    // Cleared before the base teardown, so a callback that runs while the stage is taken down
    // finds null and not a log about to be destroyed.
    gLog = nullptr;
    EnemyStageTest::TearDown();
  }
  // By default the attack state lasts 1 + 0.5 = 1.5 s and the 50 m trigger distance easily covers
  // the 10 m to the target. The registry shares the returned record, so a test can still adjust
  // its fields after registering it.
  std::shared_ptr<EnemySpecialAttack> Attack(const std::string& name, int priority, float trigger = 50) {
    auto a = std::make_shared<EnemySpecialAttack>();
    a->attackName = name;
    a->priority = priority;
    a->attackPrefab = attackTemplate;
    a->attackChargeTime = 1;
    a->endLag = 0.5f;
    a->attackCooldown = 4;
    a->triggerDistance = trigger;
    a->nextSpecialAttackCooldown = 1;
    SpecialAttackRegistry::Register(a);
    return a;
  }
  // A risen enemy of a kind with these attacks, 10 m from its target.
  Enemy* Attacker(std::vector<std::string> names) {
    auto kind = Kind(EEnemy::Bandit, 100000);
    kind->specialAttacks = std::move(names);
    kind->canBeElite = false;
    // This runs the clock through the rise, so an attacker is already most of a second old or more
    // when the test receives it, and it had no target during that time.
    Enemy* e = Risen({10, 0, 0}, EEnemyFlag::None, kind.get());
    target = engine::GameObject::Create("Target")->AddComponent<engine::Rigidbody>();
    target->SetIsKinematic(true);
    target->transform().SetPosition({0, 1, 0});
    target->SetPosition({0, 1, 0});
    e->target = target;
    return e;
  }
  // One choice now, with every attack ready and the enemy free.
  std::string ChooseNow(Enemy* e) {
    SpecialAttackController& c = *e->specialAttackController;
    if (c.isAttacking) {
      // A time in the past makes the next tick end the running attack. That tick also sets a new
      // pause before the next choice, which is why `nextCheckTime` is cleared only afterwards.
      c.attackOverAtTime = -1;
      c.Tick();
    }
    for (auto& [attack, readyAt] : c.cooldowns) readyAt = 0;
    c.nextCheckTime = 0;
    // Comparing the count before and after tells a new use from an old one; the last name alone
    // would repeat the previous choice when nothing was chosen.
    const size_t before = log.used.size();
    c.Tick();
    return log.used.size() > before ? log.used.back() : "";
  }

  UseLog log;
  engine::GameObject* attackTemplate = nullptr;
  engine::Rigidbody* target = nullptr;
  std::function<bool()> savedTimeFreeze;
};

TEST_F(SpecialAttackTest, OnlyKindsWithAttacksGetAControllerAndEachAttackOnce) {
  Attack("Slash", 0);
  // The default kind lists no attacks, so it must get no controller at all, not an empty one.
  Enemy* plain = Risen();
  EXPECT_EQ(plain->specialAttackController, nullptr);
  Enemy* e = Attacker({"Slash", "Slash", "Unknown"});
  ASSERT_NE(e->specialAttackController, nullptr);
  EXPECT_EQ(e->specialAttackController->attacks.size(), 1u)
      << "a repeated name counts once; unknown names none";
}

TEST_F(SpecialAttackTest, TheFirstChoiceComesThreeToNineSecondsAfterTheSpawn) {
  Attack("Slash", 0);
  struct Row {
    double u1, u2;
    float delay;
  };
  // The rows fit 3 + 3 * (u1 + u2): draws of 0.5 and 0.5 give 6 s, and 0.999 twice gives 8.994 s.
  const Row rows[] = {{0, 0, 3}, {0.5, 0.5, 6}, {0.999, 0.999, 8.994f}};
  for (const Row& r : rows) {
    Enemy* e = Attacker({"Slash"});
    // The script is installed after the spawn, so the enemy's own draws cannot use it up. The
    // controller built by hand on the next line then takes both values.
    MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{r.u1, r.u2});
    SpecialAttackController c(*e, SpecialAttackController::AttacksOf({"Slash"}));
    EXPECT_NEAR(c.nextCheckTime - MyTime::time, r.delay, 1e-3f) << r.u1;
    e->ReleaseToPool();
  }
}

TEST_F(SpecialAttackTest, NoUseBeforeTheChoiceTimeNorBeforeTheInitialCooldown) {
  auto slash = Attack("Slash", 0);
  slash->initialCooldown = 12;
  MyRandom::random = std::make_unique<ScriptedRandom>(std::vector<double>{0, 0});  // first look at +3 s
  Enemy* e = Attacker({"Slash"});
  const float spawned = e->spawnedAtTime;
  // The target was assigned after the rise, so the movement has to look again before
  // `distanceToTarget` is right; the trigger distance is judged by it.
  e->enemyMovement->FindNextPosition();
  float usedAt = -1;
  // Gives up after 20 s of game time (1000 frames of 0.02 s), so an attack that never comes fails
  // the assertion below and does not hang the test.
  for (int i = 0; i < 20 * 50 && usedAt < 0; ++i) {
    Frames(1);
    if (!log.used.empty()) usedAt = MyTime::time;
  }
  ASSERT_GT(usedAt, 0);
  EXPECT_GE(usedAt - spawned, 12) << "not before its initial cooldown";
  // A look just before 12 s finds the attack still cooling down, and the next comes one second
  // later, just before 13 s; the last 0.1 s allows for step length.
  EXPECT_LT(usedAt - spawned, 13.1f) << "the next look, a second later at most";
  EXPECT_EQ(e->state, EEnemyState::Idle) << "in its attack state";
}

TEST_F(SpecialAttackTest, PriorityFirstAndEqualPrioritiesShuffledAtEveryChoice) {
  Attack("Low", 1);
  Attack("A", 0);
  Attack("B", 0);
  Attack("Far", -1, 5);  // first by priority, but the target is 10 m away
  // A fixed seed makes the shuffle repeatable. Over 60 choices an even split is about 30 each, so
  // more than 10 for both shows that neither is fixed in first place.
  MyRandom::random = std::make_unique<engine::SystemRandom>(7);
  // The lowest priority is named first, so the order of the list cannot explain the result; a
  // smaller number goes earlier.
  Enemy* e = Attacker({"Low", "A", "B", "Far"});
  e->enemyMovement->FindNextPosition();
  ASSERT_NEAR(e->enemyMovement->distanceToTarget, 10, 1.5f);
  std::map<std::string, int> picks;
  for (int i = 0; i < 60; ++i) ++picks[ChooseNow(e)];
  // `count` looks without inserting, while `picks["Low"]` would add an entry.
  EXPECT_EQ(picks.count("Low"), 0u) << "a lower priority waits while a higher one can go";
  EXPECT_EQ(picks.count("Far"), 0u) << "out of its trigger distance";
  EXPECT_GT(picks["A"], 10);
  EXPECT_GT(picks["B"], 10);
  EXPECT_EQ(picks["A"] + picks["B"], 60);
}

// Authored records reach the controller through the registry: their priorities order the choice,
// and a record whose kind has no component registered has no template and is passed over.
TEST_F(SpecialAttackTest, AuthoredRecordsAreChosenByTheirPriorityAndOnlyWithATemplate) {
  constexpr const char* text = R"([
    {"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam", "priority": 0},
    {"attackName": "Spikes", "kind": "EnemySpecialAttackPrefabSingle", "eAttack": "RootSpikes", "priority": 1},
    {"attackName": "Ring", "kind": "EnemySpecialAttackPrefabSingle", "eAttack": "BonePillar", "priority": 2}])";
  ASSERT_TRUE(EnemyAttackContent::Parse(text, "attacks.json", nullptr));
  // The component is registered after the records were parsed, so the template cannot depend on
  // the kind being known at parse time. `EnemyGroundSlam` is left unregistered on purpose of the
  // case: Slam has the best priority but cannot go.
  SpecialAttackRegistry::RegisterKind("EnemySpecialAttackPrefabSingle",
                                      [](engine::GameObject& root, const EnemySpecialAttack&) {
                                        return root.AddComponent<TestStrike>();
                                      });
  Enemy* e = Attacker({"Ring", "Slam", "Spikes"});
  e->enemyMovement->FindNextPosition();
  // All three records are held, Slam included, so a missing template is dealt with at the choice
  // and not when the controller is built.
  ASSERT_EQ(e->specialAttackController->attacks.size(), 3u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ChooseNow(e), "Spikes");
  // Out of Spikes' reach (10 m from the target), the next by priority goes.
  std::const_pointer_cast<EnemySpecialAttack>(SpecialAttackRegistry::Find("Spikes"))->triggerDistance = 5;
  // Spikes now reaches 5 m with the target at 10 m, and Slam still has no template, which leaves
  // priority 2.
  EXPECT_EQ(ChooseNow(e), "Ring");
}

TEST_F(SpecialAttackTest, TheCooldownIsExactOrUniformBetweenItsBounds) {
  struct Row {
    float min, max;
  };
  // The last row has a maximum below its minimum, which means no range: the cooldown is exactly 4
  // s, as when both bounds are equal.
  for (Row r : {Row{4, 4}, Row{4, 6}, Row{4, 0}}) {
    SpecialAttackRegistry::Clear();
    auto slash = Attack("Slash", 0);
    slash->attackCooldown = r.min;
    slash->attackCooldownMax = r.max;
    Enemy* e = Attacker({"Slash"});
    e->enemyMovement->FindNextPosition();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(ChooseNow(e), "Slash");
      // No frame passes between the choice and this reading, so the ready time minus the clock is
      // the whole cooldown. The map is keyed by the record's address.
      const float cooldown = e->specialAttackController->cooldowns[slash.get()] - MyTime::time;
      lo = std::min(lo, cooldown);
      hi = std::max(hi, cooldown);
    }
    EXPECT_GE(lo, r.min - 1e-4f) << r.max;
    EXPECT_LE(hi, std::max(r.min, r.max) + 1e-4f) << r.max;
    // Forty draws over a 2 s range should lie far more than 0.5 s apart, while an exact cooldown
    // may differ only by rounding.
    if (r.max > r.min)
      EXPECT_GT(hi - lo, 0.5f) << "spread over the range";
    else
      EXPECT_NEAR(hi - lo, 0, 1e-4f) << "exact";
    e->ReleaseToPool();
  }
}

TEST_F(SpecialAttackTest, TheAttackStateLastsChargeAndEndLagThenPausesTheNextChoice) {
  auto slash = Attack("Slash", 0);
  Enemy* e = Attacker({"Slash"});
  e->enemyMovement->FindNextPosition();
  ASSERT_EQ(ChooseNow(e), "Slash");
  SpecialAttackController& c = *e->specialAttackController;
  EXPECT_TRUE(c.isAttacking);
  EXPECT_EQ(e->state, EEnemyState::Idle);
  EXPECT_TRUE(e->rb->isKinematic()) << "it stands while attacking";
  const float started = MyTime::time;
  EXPECT_NEAR(c.attackOverAtTime - started, 1.5f, 1e-4f);
  // The limit of 200 frames is 4 s, well past the expected 1.5 s, so a state that never ends shows
  // up as a failure.
  for (int i = 0; i < 200 && c.isAttacking; ++i) Frames(1);
  EXPECT_GT(MyTime::time - started, 1.5f);
  EXPECT_LT(MyTime::time - started, 1.55f) << "over in the first step past charge and end lag";
  EXPECT_FALSE(c.isAttacking);
  EXPECT_EQ(e->state, EEnemyState::Default);
  EXPECT_FALSE(e->rb->isKinematic());
  EXPECT_NEAR(c.nextCheckTime - MyTime::time, slash->nextSpecialAttackCooldown, 0.021f)
      << "set within the last step";

  // A teleporting enemy does not choose.
  for (auto& [attack, readyAt] : c.cooldowns) readyAt = 0;
  // With every cooldown ready and the check due, the teleporting state is the only thing left to
  // hold the choice back.
  c.nextCheckTime = 0;
  e->state = EEnemyState::Teleporting;
  c.Tick();
  EXPECT_FALSE(c.isAttacking);
  e->state = EEnemyState::Default;
}

TEST_F(SpecialAttackTest, ATimeFreezeHaltsChoicesAndWarningsWhichResumeWhereTheyStood) {
  Attack("Slash", 0);
  Enemy* e = Attacker({"Slash"});
  e->enemyMovement->FindNextPosition();
  // Captured by reference, so the test can stop and restart time by changing this one variable.
  bool frozen = true;
  RunState::isTimeFreeze = [&frozen] { return frozen; };
  SpecialAttackController& c = *e->specialAttackController;
  for (auto& [attack, readyAt] : c.cooldowns) readyAt = 0;
  c.nextCheckTime = 0;
  c.Tick();
  EXPECT_TRUE(log.used.empty()) << "no choice during a time freeze";

  frozen = false;
  ASSERT_EQ(ChooseNow(e), "Slash");
  Frames(25);  // half of the 1 s charge
  frozen = true;
  // Two seconds pass here, twice the whole charge, so a warning that ignored the freeze would
  // strike.
  Frames(100);
  EXPECT_EQ(log.strikes, 0) << "the warning stands still";
  frozen = false;
  // 0.5 s before the freeze plus 0.4 s now is 0.9 s of the 1 s charge, so no strike yet.
  Frames(20);
  EXPECT_EQ(log.strikes, 0) << "it resumed where it stood, not from the start or the end";
  // Brings the total to 1.1 s. A warning that had started over would stand at only 0.6 s and fail
  // here.
  Frames(10);
  EXPECT_EQ(log.strikes, 1);
}

TEST_F(SpecialAttackTest, AReleasedAttackersObjectReturnsAtOnceButItsWarningStillStrikes) {
  Attack("Slash", 0);
  Enemy* e = Attacker({"Slash"});
  e->enemyMovement->FindNextPosition();
  ASSERT_EQ(ChooseNow(e), "Slash");
  SpecialAttackController& c = *e->specialAttackController;
  ASSERT_TRUE(c.isAttacking);
  // The attack object in use: the one whose attacker is this enemy.
  TestStrike* strike = nullptr;
  // Idle copies and those of other enemies may exist too, so both the active flag and the attacker
  // are compared.
  for (TestStrike* s : engine::FindObjectsOfType<TestStrike>()) {
    if (s->isActive && s->enemy.get() == e) strike = s;
  }
  ASSERT_NE(strike, nullptr);
  ASSERT_TRUE(strike->circleWarning);
  // The warning is fetched while the strike is still in use, as the test follows it on its own
  // after the release.
  CircleWarning* warning = strike->circleWarning.get();
  // No time passes before the next checks, and the strike's own return is still seconds away, so
  // only this release can have sent it back.
  e->ReleaseToPool();
  EXPECT_FALSE(strike->isActive);
  EXPECT_FALSE(strike->gameObject().activeInHierarchy()) << "back in its pool at once";
  EXPECT_TRUE(warning->gameObject().activeInHierarchy()) << "the warning keeps filling";
  Seconds(1.1f);
  EXPECT_EQ(log.strikes, 1);
  EXPECT_FALSE(warning->gameObject().activeInHierarchy()) << "a full warning goes back to its pool";
}

TEST_F(SpecialAttackTest, AWarningCircleGrowsToItsDiameterFastFirst) {
  auto slash = Attack("Slash", 0);
  slash->attackRadius = 3;
  slash->attackChargeTime = 2;
  Enemy* e = Attacker({"Slash"});
  e->enemyMovement->FindNextPosition();
  ASSERT_EQ(ChooseNow(e), "Slash");
  TestStrike* strike = nullptr;
  for (TestStrike* s : engine::FindObjectsOfType<TestStrike>()) {
    if (s->isActive && s->enemy.get() == e) strike = s;
  }
  ASSERT_NE(strike, nullptr);
  CircleWarning* warning = strike->circleWarning.get();
  ASSERT_NE(warning, nullptr);
  // The scale is the diameter, 2 * 3 = 6, on every axis.
  EXPECT_EQ(warning->desiredScale, engine::Vector3(6, 6, 6));
  Seconds(1);  // half the time: 1 - 0.5^2 = 75 % of the size
  EXPECT_NEAR(warning->filler->localScale().x, 4.5f, 0.1f);
}

TEST_F(SpecialAttackTest, DamageFlagsMarkBossDamageAndTheFinalBoss) {
  struct Row {
    EEnemy kind;
    EEnemyFlag flag;
    bool finalBoss;
  };
  // The last row carries no flag: the ghost king counts as a final boss by its kind alone.
  const Row rows[] = {{EEnemy::Skeleton, EEnemyFlag::None, false},
                      {EEnemy::Skeleton, EEnemyFlag::FinalBoss, true},
                      {EEnemy::GhostKing, EEnemyFlag::None, true}};
  // One strike serves every row; only its attacker changes, and it needs no attack record for
  // this.
  TestStrike* strike = engine::GameObject::Create("Strike")->AddComponent<TestStrike>();
  for (const Row& r : rows) {
    auto kind = Kind(r.kind, 100);
    Enemy* e = Spawn({5, 0, 0}, r.flag, 0, true, kind.get());
    strike->enemy = e;
    // These two flags are expected in every row, even for a plain skeleton; only the final boss
    // flag depends on the attacker.
    DcFlags expected = DcFlags::BypassEvade | DcFlags::BossDamage;
    if (r.finalBoss) expected = expected | DcFlags::FinalBossDamage;
    EXPECT_EQ(strike->GetDamageFlags(), expected) << static_cast<int>(r.kind);
    e->ReleaseToPool();
  }
}

TEST_F(SpecialAttackTest, TheSwitchTurnsEveryControllerOff) {
  Attack("Slash", 0);
  Enemy* e = Attacker({"Slash"});
  e->enemyMovement->FindNextPosition();
  // The switch is static and is read at each tick, so it also stops a controller that already
  // exists.
  SpecialAttackController::enabled = false;
  EXPECT_EQ(ChooseNow(e), "");
  SpecialAttackController::enabled = true;
  EXPECT_EQ(ChooseNow(e), "Slash");
}

TEST_F(SpecialAttackTest, AWarningTubeFillsAlongItsLineAndStrikesUnlessNoneIsLeft) {
  auto shot = Attack("Shot", 0);
  shot->attackRadius = 0.5f;
  shot->attackChargeTime = 1;
  TestStrike* strike = engine::GameObject::Create("Shot")->AddComponent<TestStrike>();
  strike->specialAttack = shot;
  // With no tube pool the call returns false, so a caller can tell that no warning was placed and
  // its callback will not come.
  EXPECT_FALSE(strike->CreateWarningHitscan({0, 1, 0}, {1, 0, 0}, 10, [] {})) << "the stage has no tubes";

  engine::GameObject* tube = engine::GameObject::CreateTemplate("Tube");
  tube->AddComponent<TubeWarning>()->filler =
      &engine::GameObject::Create("Bar", &tube->transform())->transform();
  // A pool of one lets the second request below run into an empty pool.
  pools->warningTubePool = PoolManager::CreateObjectPool(tube, 1);
  int struck = 0;
  ASSERT_TRUE(strike->CreateWarningHitscan({0, 1, 0}, {1, 0, 0}, 10, [&struck] { ++struck; }));
  EXPECT_FALSE(strike->CreateWarningHitscan({0, 1, 0}, {1, 0, 0}, 10, [] {})) << "the one tube is in use";
  TubeWarning* placed = engine::FindObjectOfType<TubeWarning>();
  ASSERT_NE(placed, nullptr);
  // A dot product of 1 between unit vectors means the tube's forward axis lies along the shot.
  EXPECT_NEAR(engine::Vector3::Dot(placed->transform().forward(), {1, 0, 0}), 1, 1e-4f);
  Seconds(0.5f);
  // The fill uses the same curve as the circle, (1 - 0.5^2) * 10 = 7.5, but only along z; the
  // width scale stays at 1.
  EXPECT_NEAR(placed->filler->localScale().z, 7.5f, 0.2f) << "three quarters of 10 m at half time";
  EXPECT_FLOAT_EQ(placed->filler->localScale().x, 1);
  // 0.5 + 0.6 = 1.1 s is past the 1 s charge, so the tube strikes once and is free for the last
  // request.
  Seconds(0.6f);
  EXPECT_EQ(struck, 1);
  EXPECT_TRUE(strike->CreateWarningHitscan({0, 1, 0}, {0, 0, 1}, 5, [] {})) << "back in its pool";
}

}  // namespace
