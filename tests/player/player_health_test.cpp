/*
 * Drives PlayerHealth through hits, heals, regeneration, falls and deaths, and checks hit points,
 * shield, overheal and the order of the announced events. The events, hooks, clock and random
 * generator are static, so the fixture resets them around each test and logs deaths, hits and
 * stops into one shared vector. A test builds a stat run, makes it the stage player where a
 * formula reads that player, constructs PlayerHealth from its stats, then calls Damage, Heal or
 * Tick or raises a static event. Random draws come from a script, so chances turn into exact
 * expectations.
 */
#include "player/player_health.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/data/enemy_data.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "progression/saves/my_stats.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

// The shared generator answering from a script, then a fixed value.
class ScriptedRandom : public engine::SystemRandom {
 public:
  // Samples are handed out front to back; once they run out each further draw returns `then`, so a
  // test scripts just the draws it cares about.
  ScriptedRandom(std::deque<double> samples, double then)
      : engine::SystemRandom(1), samples_(std::move(samples)), then_(then) {}
  double Sample() override {
    if (samples_.empty()) return then_;
    double s = samples_.front();
    samples_.pop_front();
    return s;
  }

 private:
  std::deque<double> samples_;
  double then_;
};

// An aegis whose charge is up while `active`; records where each block was spent.
class TestAegis : public IAegisShield {
 public:
  // UseShield leaves this alone, so one aegis blocks hit after hit until a test switches it off.
  bool active = true;
  std::vector<engine::Vector3> blocks;
  bool IsActive() const override { return active; }
  void UseShield(engine::Vector3 blockPoint) override { blocks.push_back(blockPoint); }
};

// Evasion 0 for every test: even the base evasion would let a hit slip through now and then.
StatModifierList NoEvasion(StatModifierList more = {}) {
  // Multiplying by 0 wipes out the base evasion as well, which a flat modifier of 0 would leave in
  // place. The list is taken by value, so appending does not touch the caller's.
  more.push_back(MakeStatModifier(EStat::Evasion, EStatModifyType::Multiplication, 0));
  return more;
}

// Fixture holding a default stat run without evasion and the event log. Tests that need other
// stats build their own StatRun beside it.
class PlayerHealthTest : public testing::Test {
 protected:
  // The clearing has to come before the AddLambda calls, or it would drop the fixture's own
  // listeners. It also removes listeners of an earlier test, whose captured locals no longer
  // exist.
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStatStatics();
    testsupport::ResetRunCoreStatics();
    PlayerHealth::A_Died.Clear();
    PlayerHealth::A_TakeDamage.Clear();
    PlayerHealth::A_StoppedDamage.Clear();
    PlayerHealth::A_Evaded.Clear();
    PlayerHealth::A_CheckStopDamage.Clear();
    PlayerHealth::A_Heal.Clear();
    PlayerHealth::findAegisShield = nullptr;
    PlayerHealth::popupText = nullptr;
    PlayerHealth::playerLandHard = nullptr;
    PlayerHealth::enemyHitEffect = nullptr;
    PlayerMovement::A_Landed.Clear();
    Enemy::A_Damage.Clear();
    // With an empty script every draw is 0.5, so a test that sets no generator of its own still
    // gets repeatable results.
    MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{}, 0.5);
    PlayerHealth::A_Died.AddLambda([this] { events.push_back("died"); });
    // The flag tells a hit swallowed by the shield from one that got past it, and the log keeps
    // the two apart under different names.
    PlayerHealth::A_TakeDamage.AddLambda([this](PlayerHealth*, const DamageContainer&, bool shieldDamage) {
      events.push_back(shieldDamage ? "shield hit" : "hit");
    });
    PlayerHealth::A_StoppedDamage.AddLambda([this] { events.push_back("stopped"); });
    // The damage formulas (evasion, armour) read the stage player's stats.
    run.BecomeStagePlayer();
  }
  // The lambdas added in SetUp capture this fixture, so they must go before it is destroyed. The
  // function hooks are unset for the same reason: tests let them refer to their own locals.
  void TearDown() override {
    PlayerHealth::A_Died.Clear();
    PlayerHealth::A_TakeDamage.Clear();
    PlayerHealth::A_StoppedDamage.Clear();
    PlayerHealth::findAegisShield = nullptr;
    PlayerHealth::popupText = nullptr;
    PlayerHealth::playerLandHard = nullptr;
    PlayerHealth::enemyHitEffect = nullptr;
    MyTime::fixedDeltaTime = 0;
    MyRandom::random.reset();
    MyPlayer::Instance.Reset();
    PlayerMovement::Instance.Reset();
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
  }

  // Reuses the player if there is one, so a loop over cases changes the character in place. After
  // creation it reads Instance again, which relies on the component registering itself when it is
  // added. Invincibility is switched off so that it cannot hide the effect of a hit.
  MyPlayer& StagePlayer(ECharacter character) {
    if (!MyPlayer::Instance) engine::GameObject::Create("Player")->AddComponent<MyPlayer>();
    MyPlayer::Instance->character = character;
    MyPlayer::Instance->isInvincible = false;
    return *MyPlayer::Instance;
  }
  // Not part of SetUp: just the tests that depend on a GameManager create one.
  GameManager& Stage() { return *engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }

  // Sends a bare hit without enemy, direction or flags. The default source "Trap" does not start
  // the body-hit cooldown, so such hits can follow each other directly.
  static void Hit(PlayerHealth& health, float damage, const char* source = "Trap") {
    DamageContainer dc;
    dc.damage = damage;
    dc.damageSource = source;
    health.Damage(dc, false);
  }

  testsupport::StatRun run{NoEvasion()};
  // Announcements in the order they were raised; tests compare the whole vector, so an extra or
  // swapped event fails too.
  std::vector<std::string> events;
};

// One row: the pools before the hit, the damage, the pools after it, and the single event
// expected.
struct HitCase {
  const char* name;
  float shield, overheal, maxOverheal;
  int hp;
  float damage;
  float shieldAfter, overhealAfter;
  int hpAfter;
  const char* event;
};

TEST_F(PlayerHealthTest, AHitSpendsShieldThenOverhealThenWholeHitPoints) {
  // A shield of 5 swallows all 500 and the excess is lost. Overheal does not work that way: 30
  // less 20 overheal leaves 10, so 50 hit points become 40. A hit of 2.5 is rounded up to 3, so 10
  // becomes 7.
  const HitCase cases[] = {
      {"the shield takes all", 5, 0, 0, 100, 500, 0, 0, 100, "shield hit"},
      {"overheal first", 0, 20, 50, 50, 30, 0, 0, 40, "hit"},
      {"fractions cost a whole point", 0, 0, 0, 10, 2.5f, 0, 0, 7, "hit"},
  };
  for (const HitCase& c : cases) {
    events.clear();
    // A new object for each row keeps cooldowns and leftover pools of one case out of the next.
    // The pools are set after construction, which fills them from the stats.
    PlayerHealth health(*run.stats);
    health.shield = c.shield;
    health.overheal = c.overheal;
    health.maxOverheal = c.maxOverheal;
    health.hp = c.hp;
    Hit(health, c.damage);
    EXPECT_EQ(health.shield, c.shieldAfter) << c.name;
    EXPECT_EQ(health.overheal, c.overhealAfter) << c.name;
    EXPECT_EQ(health.hp, c.hpAfter) << c.name;
    EXPECT_EQ(events, (std::vector<std::string>{c.event})) << c.name;
  }
}

TEST_F(PlayerHealthTest, AKillingHitAnnouncesTheDeathBeforeTheHit) {
  PlayerHealth health(*run.stats);
  Hit(health, 150);
  EXPECT_TRUE(health.IsDead());
  EXPECT_EQ(events, (std::vector<std::string>{"died", "hit"}));
  // The size stays at 2 because killing a player who is already dead raises nothing.
  health.KillPlayer();
  EXPECT_EQ(events.size(), 2u) << "the dead do not die again";
}

TEST_F(PlayerHealthTest, ABodyHitStartsACooldownThatBlocksWhileAboveATenth) {
  PlayerHealth health(*run.stats);
  Hit(health, 10, PlayerHealth::externalDamageSource);
  // Refused by the cooldown that the first hit started, hence 90 and not 80.
  Hit(health, 10, PlayerHealth::externalDamageSource);
  EXPECT_EQ(health.hp, 90);
  // One tick of 0.06 brings the cooldown down far enough for the next body hit to land, and that
  // hit starts it afresh.
  MyTime::fixedDeltaTime = 0.06f;
  health.Tick();
  Hit(health, 10, PlayerHealth::externalDamageSource);
  EXPECT_EQ(health.hp, 80);
  // A trap does not start the cooldown but is still refused by it: the check applies whatever the
  // source.
  Hit(health, 10, "Trap");
  EXPECT_EQ(health.hp, 80) << "the cooldown from the last body hit still runs";
}

TEST_F(PlayerHealthTest, HealingFillsOverhealAtFullHealthAndCarriesFractions) {
  PlayerHealth health(*run.stats);
  health.overheal = 7;
  health.maxOverheal = 10;
  // Heal returns what was really added. Hit points are full, so the 5 goes to overheal, where 7 of
  // 10 leaves room for 3.
  EXPECT_EQ(health.Heal(5, true), 3);
  EXPECT_EQ(health.overheal, 10);

  health.hp = 50;
  // Fractions are kept between calls: 0.4, then 0.8, then 1.2, which pays out one whole point on
  // the third call.
  EXPECT_EQ(health.Heal(0.4f, false), 0);
  EXPECT_EQ(health.Heal(0.4f, false), 0);
  EXPECT_EQ(health.Heal(0.4f, false), 1);
  EXPECT_EQ(health.hp, 51);
}

TEST_F(PlayerHealthTest, RegenerationIsPointsPerMinuteAndNeverTakesTheLastPoint) {
  PlayerHealth health(*run.stats);
  // 10 points a minute become one point every 60 / 10 = 6 seconds.
  health.UpdateRegenValues(10);
  EXPECT_FLOAT_EQ(health.healInterval, 6);
  EXPECT_FLOAT_EQ(health.healPerInterval, 1);

  health.UpdateRegenValues(-10);
  health.hp = 1;
  // Setting the accumulated value directly makes the next Tick apply a step without waiting out
  // the interval.
  health.healingValue = -2;
  health.Tick();
  EXPECT_EQ(health.hp, 1);

  // At 5 hit points a step of -10 asks for 4, ignoring the shield, and leaves the last point.
  std::vector<float> asked;
  // A negative step travels through the normal damage event under its own source. The amount is
  // cut to hp - 1 before listeners see it, so they hear 4 and not 10.
  PlayerHealth::A_TakeDamage.AddLambda([&](PlayerHealth*, const DamageContainer& dc, bool shieldDamage) {
    asked.push_back(dc.damage);
    EXPECT_FALSE(shieldDamage);
    EXPECT_EQ(dc.damageSource, PlayerHealth::healthRegenDamageSource);
  });
  health.hp = 5;
  health.shield = 10;
  health.healingValue = -10;
  health.Tick();
  EXPECT_EQ(asked, (std::vector<float>{4}));
  EXPECT_EQ(health.hp, 1);
  EXPECT_EQ(health.shield, 10);
}

struct AegisCase {
  const char* name;
  DcFlags flags;
  ECharacter character;
  bool active;
  float damage;
  int hpAfter;        // from 100
  // Drops to 0 just for an ordinary block that lets the weakened hit through; weak blocks, stopped
  // hits and unblocked hits keep the 5.
  float knockbackAfter;  // from 5
  const char* popup;  // "" when the aegis is not used
  const char* event;
};

TEST_F(PlayerHealthTest, TheAegisBlocksWeakensBossHitsAndStopsAthenasHits) {
  using F = DcFlags;
  // An ordinary block turns 10 into 0.5, raised to 1, so 99 is left; 100 becomes 5, leaving 95. A
  // boss hit of 100 still costs 33, or 75 with both boss flags. FinalBossDamage has no effect on
  // the block without BossDamage.
  const AegisCase cases[] = {
      {"a block leaves 5 %, at least 1", F::None, ECharacter::Fox, true, 10, 99, 0, "Block", "hit"},
      {"a small hit still costs a point", F::None, ECharacter::Fox, true, 2, 99, 0, "Block", "hit"},
      {"Athena's block stops the hit", F::None, ECharacter::Athena, true, 10, 100, 5, "Block", "stopped"},
      {"a boss hit is a weak block", F::BossDamage, ECharacter::Fox, true, 100, 67, 5, "Weak Block", "hit"},
      {"even for Athena", F::BossDamage, ECharacter::Athena, true, 100, 67, 5, "Weak Block", "hit"},
      {"the final boss's weaker block", F::BossDamage | F::FinalBossDamage, ECharacter::Fox, true, 100, 25, 5,
       "Weak Block", "hit"},
      {"the final-boss flag alone is an ordinary block", F::FinalBossDamage, ECharacter::Fox, true, 100, 95, 0, "Block",
       "hit"},
      {"BypassAegis is not blocked", F::BypassAegis, ECharacter::Fox, true, 10, 90, 5, "", "hit"},
      {"BypassAll neither", F::BypassAll, ECharacter::Athena, true, 10, 90, 5, "", "hit"},
      {"no charge, no block", F::None, ECharacter::Athena, false, 10, 90, 5, "", "hit"},
  };
  TestAegis aegis;
  // The hook lends out a local object, so TearDown has to unset it before another test can ask for
  // an aegis.
  PlayerHealth::findAegisShield = [&] { return static_cast<IAegisShield*>(&aegis); };
  std::vector<std::string> popups;
  PlayerHealth::popupText = [&](std::string_view text, engine::Color, engine::Vector3, float size) {
    popups.emplace_back(text);
    EXPECT_EQ(size, 22);
  };
  for (const AegisCase& c : cases) {
    events.clear();
    popups.clear();
    aegis.blocks.clear();
    aegis.active = c.active;
    MyPlayer& player = StagePlayer(c.character);
    player.transform().SetPosition({1, 0, 0});
    PlayerHealth health(*run.stats);
    DamageContainer dc;
    dc.damage = c.damage;
    dc.knockback = 5;
    dc.direction = {0, 0, 1};
    dc.damageSource = "Trap";
    dc.flags = c.flags;
    health.Damage(dc, false);
    EXPECT_EQ(health.hp, c.hpAfter) << c.name;
    // Damage changes the container it is given, which is how the caller learns that the knockback
    // was taken away.
    EXPECT_EQ(dc.knockback, c.knockbackAfter) << c.name;
    EXPECT_EQ(events, (std::vector<std::string>{c.event})) << c.name;
    const bool used = *c.popup != 0;
    EXPECT_EQ(popups, used ? std::vector<std::string>{c.popup} : std::vector<std::string>{}) << c.name;
    // ASSERT rather than EXPECT, because the next check indexes blocks[0] and would read past the
    // end of an empty vector.
    ASSERT_EQ(aegis.blocks.size(), used ? 1u : 0u) << c.name;
    // Without an enemy the block point is the player's position less the hit's direction.
    if (used) EXPECT_EQ(aegis.blocks[0], engine::Vector3(1, 0, -1)) << c.name;
  }
  // Athena with her aegis up is warded against poison, and only then.
  PlayerHealth health(*run.stats);
  // The last row of the table staged Athena and she is still the stage player here. A row for
  // another character added at the end would break this check.
  aegis.active = true;
  EXPECT_TRUE(health.IsPoisonWarded());
  aegis.active = false;
  EXPECT_FALSE(health.IsPoisonWarded());
  StagePlayer(ECharacter::Fox);
  aegis.active = true;
  EXPECT_FALSE(health.IsPoisonWarded());
}

TEST_F(PlayerHealthTest, StopsComeInOrderAegisEvasionTimeFreezeListeners) {
  // Evasion 0.5: raw 1 maps to 1 / 2 x 0.999.
  testsupport::StatRun evasive({MakeStatModifier(EStat::Evasion, EStatModifyType::Flat, 0.99f)});
  // Replaces the fixture's run as stage player; otherwise the evasion formula would read 0 and no
  // roll could succeed.
  evasive.BecomeStagePlayer();
  TestAegis aegis;
  PlayerHealth::findAegisShield = [&] { return static_cast<IAegisShield*>(&aegis); };
  int evaded = 0, listened = 0;
  PlayerHealth::A_Evaded.AddLambda([&](engine::Handle<Enemy>) { ++evaded; });
  // Listeners get the container by reference and can therefore alter the hit before it is applied.
  PlayerHealth::A_CheckStopDamage.AddLambda([&](DamageContainer& dc, bool) {
    ++listened;
    if (dc.damageSource == "Cancelled") dc.damage = 0;
  });
  auto hit = [&](PlayerHealth& health, const char* source, DcFlags flags) {
    DamageContainer dc;
    dc.damage = 20;
    dc.damageSource = source;
    dc.flags = flags;
    health.Damage(dc, false);
  };
  // The aegis is spent before the evasion roll, which then stops the weakened hit.
  MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{0.49}, 0.9);
  PlayerHealth health(*evasive.stats);
  // The scripted 0.49 lies below the evasion of 0.4995, so this hit is evaded; each later draw is
  // 0.9 and fails the roll.
  hit(health, "Trap", DcFlags::None);
  EXPECT_EQ(aegis.blocks.size(), 1u);
  EXPECT_EQ(evaded, 1);
  EXPECT_EQ(listened, 0) << "an evaded hit never reaches the listeners";
  EXPECT_EQ(health.hp, 100);
  // A roll above the evasion lets the (blocked) hit through.
  hit(health, "Trap", DcFlags::None);
  EXPECT_EQ(evaded, 1);
  EXPECT_EQ(listened, 1);
  // The aegis cut the 20 to 5 %, one point, before the roll failed.
  EXPECT_EQ(health.hp, 99);
  // A listener stops a hit by lowering it to 0; BypassEvade skips the roll.
  aegis.active = false;
  MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{}, 0.0);
  // The generator now returns 0.0, which would win any evasion roll, so an unchanged evaded count
  // proves that no roll was made.
  hit(health, "Cancelled", DcFlags::BypassEvade);
  EXPECT_EQ(listened, 2);
  EXPECT_EQ(evaded, 1);
  EXPECT_EQ(health.hp, 99);
  EXPECT_EQ(events.back(), "stopped");
  // Time freeze stops a hit before the listeners hear it.
  evasive.statusEffects.AddTimed(EStatusEffect::TimeFreeze, 15, {});
  // PlayerHealth sees status effects through this pointer, so the freeze counts for it only once
  // the pointer is set.
  health.statusEffects = &evasive.statusEffects;
  hit(health, "Trap", DcFlags::BypassEvade);
  EXPECT_EQ(listened, 2);
  EXPECT_EQ(health.hp, 99);
}

TEST_F(PlayerHealthTest, ZaWarudoRevivesWithFullHitPointsAndATimeFreeze) {
  auto& item = run.HoldItem(EItem::ZaWarudo);
  item.amount = 2;
  PlayerHealth health(*run.stats);
  // The revival needs both pointers: it takes one item from the inventory, 2 down to 1, and adds
  // the time freeze to the status effects.
  health.itemInventory = &run.items;
  health.statusEffects = &run.statusEffects;
  Hit(health, 150);
  EXPECT_EQ(health.hp, 100);
  EXPECT_FALSE(health.IsDead());
  EXPECT_EQ(run.items.GetAmount(EItem::ZaWarudo), 1);
  EXPECT_TRUE(run.statusEffects.HasStatusEffect(EStatusEffect::TimeFreeze));
  EXPECT_EQ(events, (std::vector<std::string>{"hit"})) << "no death announced";
  Hit(health, 150);
  EXPECT_EQ(health.hp, 100) << "every hit is stopped while time stands still";
  EXPECT_EQ(events.back(), "stopped");
}

TEST_F(PlayerHealthTest, AfterDeathTheDeathIsAnnouncedAgainEverySecondUntilTheGameIsOver) {
  GameManager& gm = Stage();
  // Unhooks the manager's own death handler, leaving the test to raise isGameOver by hand.
  PlayerHealth::A_Died.Remove(&gm, &GameManager::OnDied);
  PlayerHealth health(*run.stats);
  MyTime::fixedDeltaTime = 0.5f;
  for (float t : {0.0f, 0.5f}) {
    MyTime::time = t;
    health.Tick();
  }
  EXPECT_TRUE(events.empty()) << "alive: nothing to announce";
  Hit(health, 150);
  EXPECT_EQ(events, (std::vector<std::string>{"died", "hit"}));
  events.clear();
  // Four ticks half a second apart cover two seconds, so two repeats are expected rather than one
  // for each tick.
  for (float t : {1.0f, 1.5f, 2.0f, 2.5f}) {
    MyTime::time = t;
    health.Tick();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"died", "died"}));
  gm.isGameOver = true;
  // Another second has passed, so a repeat would be due if the game were not over.
  MyTime::time = 3;
  health.Tick();
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(PlayerHealthTest, ThornsAnswerEveryHitThatGetsThroughTheStops) {
  testsupport::StatRun thorny(NoEvasion({MakeStatModifier(EStat::Thorns, EStatModifyType::Flat, 7.9f)}));
  EnemyData data;
  auto* enemy = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
  enemy->enemyData = &data;
  // Plenty of hit points, so the thorns wound the enemy without killing it.
  enemy->hp = enemy->maxHp = 1000;
  std::vector<std::string> thornHits;
  // The answer is a separate hit on the enemy with "Thorns" as its source, and it is announced
  // through the enemy's own damage event.
  Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) { thornHits.push_back(dc.damageSource); });
  std::vector<std::string> shown;
  PlayerHealth::enemyHitEffect = [&](Enemy&, std::string_view source) { shown.emplace_back(source); };
  PlayerHealth health(*thorny.stats);
  auto hit = [&](float damage) {
    DamageContainer dc;
    dc.damage = damage;
    dc.damageSource = PlayerHealth::externalDamageSource;
    dc.enemy = enemy;
    dc.direction = {1, 0, 0};
    health.Damage(dc, false);
    // The external source starts the body-hit cooldown; clearing it lets a following call land at
    // once.
    health.damageCooldown = 0;
  };
  hit(10);
  ASSERT_EQ(thornHits.size(), 1u);
  EXPECT_EQ(thornHits[0], "Thorns");
  EXPECT_EQ(shown, (std::vector<std::string>{"Thorns"}));
  EXPECT_LT(enemy->hp, 1000.0f);
  // Below one thorn point nothing answers.
  testsupport::StatRun blunt(NoEvasion({MakeStatModifier(EStat::Thorns, EStatModifyType::Flat, 0.9f)}));
  PlayerHealth soft(*blunt.stats);
  DamageContainer dc;
  dc.damage = 10;
  dc.damageSource = "Trap";
  dc.enemy = enemy;
  soft.Damage(dc, false);
  EXPECT_EQ(thornHits.size(), 1u);
  // The hit itself landed, so the missing answer comes from the thorns value and not from a
  // stopped hit.
  EXPECT_EQ(soft.hp, 90);
}

TEST_F(PlayerHealthTest, HardLandingsHurtAboveTheJumpHeightAndNeverKill) {
  struct Case {
    const char* name;
    float speed;
    int hp;
    float fallReduction;
    int hpAfter;
    bool hardLanding;
  };
  // JumpHeight 7: threshold 37, span 147; 100 asks for (int)(63 / 147 x 80) + 10 = 44.
  const Case cases[] = {
      {"below the threshold nothing happens", 36, 100, 0, 100, false},
      {"at the threshold 10", 37, 100, 0, 90, true},
      {"at 100, 44", 100, 100, 0, 56, true},
      {"a fall never takes the last point", 100, 20, 0, 1, true},
      {"at 1 hit point nothing is taken", 100, 1, 0, 1, true},
      {"the reduction takes its truncated share", 100, 100, 0.5f, 78, true},
  };
  for (const Case& c : cases) {
    testsupport::StatRun falls(NoEvasion({MakeStatModifier(EStat::FallDamageReduction, EStatModifyType::Flat, c.fallReduction)}));
    falls.BecomeStagePlayer();
    // Threshold and span follow from the jump height, so a changed base value fails here first
    // instead of as puzzling damage numbers.
    EXPECT_FLOAT_EQ(falls.Stat(EStat::JumpHeight), 7);
    int hardLandings = 0;
    PlayerHealth::playerLandHard = [&] { ++hardLandings; };
    // A time other than 0 tells a recorded landing from a field that was never written.
    MyTime::time = 12;
    PlayerHealth health(*falls.stats);
    health.hp = c.hp;
    // PlayerHealth listens to this static event from construction on. The count of exactly one
    // hard landing also shows that the objects of earlier rows no longer listen.
    PlayerMovement::A_Landed.Raise(c.speed);
    EXPECT_EQ(health.hp, c.hpAfter) << c.name;
    EXPECT_EQ(hardLandings, c.hardLanding ? 1 : 0) << c.name;
    EXPECT_EQ(health.fallDamageTakenAtTime, c.hardLanding ? 12.0f : 0.0f) << c.name;
  }
  PlayerHealth health(*run.stats);
  // Called directly, FallDamage gives the raw request, before the cap that spares the last point.
  EXPECT_EQ(health.FallDamage(100), 44);
  EXPECT_EQ(health.FallDamage(36), 0);
}

TEST_F(PlayerHealthTest, OutsideHitsAndFallsPassThroughTheArmourFormula) {
  // Armour raw 0.75 is stored as 0.75 / 1.5 x 0.999 = 0.4995.
  testsupport::StatRun armored(NoEvasion({MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.75f)}));
  armored.BecomeStagePlayer();
  PlayerHealth health(*armored.stats);
  std::vector<std::string> sources;
  PlayerHealth::A_TakeDamage.AddLambda(
      [&](PlayerHealth*, const DamageContainer& dc, bool) { sources.push_back(dc.damageSource); });
  health.DamagePlayerExternal(40, 0, engine::Vector3::zero, false, "Trap", DcFlags::None, EDamageEffect::Fire, nullptr);
  EXPECT_EQ(health.hp, 79) << "40 x 0.5005 = 20.02 costs 21";
  // The same hit with IgnoreArmor costs the full 40, taking 79 to 39.
  health.DamagePlayerExternal(40, 0, engine::Vector3::zero, false, "Trap", DcFlags::IgnoreArmor, EDamageEffect::None,
                              nullptr);
  EXPECT_EQ(health.hp, 39);
  // The fall asks for 44, capped at hp - 1 = 38 before the armour: 38 x 0.5005 = 19.02 costs 20.
  PlayerMovement::A_Landed.Raise(100);
  EXPECT_EQ(health.hp, 19);
  EXPECT_EQ(sources, (std::vector<std::string>{"Trap", "Trap", "fallDamage"}));
}

TEST_F(PlayerHealthTest, FallDamageSparesSomeCharactersAndCrouchersOnRampsOnly) {
  auto* movement = engine::GameObject::Create("Movement")->AddComponent<PlayerMovement>();
  // The fall check reads crouch state and ramp flag from this global instance.
  PlayerMovement::Instance = movement;
  struct Case {
    ECharacter character;
    bool crouching, onRamp;
    bool hurt;
  };
  // Fox is spared only when crouching on a ramp. Zoraziv and DodaVeVove are spared on a ramp
  // without crouching. Spaceman is hurt only when crouching off a ramp.
  const Case cases[] = {
      {ECharacter::Fox, false, false, true},       {ECharacter::Fox, false, true, true},
      {ECharacter::Fox, true, true, false},        {ECharacter::Fox, true, false, true},
      {ECharacter::Zoraziv, false, true, false},   {ECharacter::Zoraziv, false, false, true},
      {ECharacter::DodaVeVove, false, true, false}, {ECharacter::Spaceman, false, false, false},
      {ECharacter::Spaceman, false, true, false},  {ECharacter::Spaceman, true, false, true},
      {ECharacter::Spaceman, true, true, false},
  };
  for (const Case& c : cases) {
    StagePlayer(c.character);
    movement->crouchState = c.crouching ? PlayerMovement::CrouchState::Crouching : PlayerMovement::CrouchState::None;
    movement->onRamp = c.onRamp;
    PlayerHealth health(*run.stats);
    // Speed 100 would cost 44 points, far from any rounding, so hit points below 100 are a clear
    // sign of being hurt.
    PlayerMovement::A_Landed.Raise(100);
    EXPECT_EQ(health.hp < 100, c.hurt) << static_cast<int>(c.character) << " crouching " << c.crouching << " ramp "
                                       << c.onRamp;
  }
}

TEST_F(PlayerHealthTest, ARisingMaximumHealsTheDifferenceAndAFallingOneHealsNothing) {
  Stage();
  testsupport::StatRun growing(NoEvasion());
  PlayerHealth health(*growing.stats);
  std::vector<float> heals;
  // Shield recharging raises the same event, so those calls are filtered out.
  PlayerHealth::A_Heal.AddLambda([&](PlayerHealth*, float amount, bool shield) {
    if (!shield) heals.push_back(amount);
  });
  growing.statInventory.ChangeMovingStat("Test", MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, 20));
  growing.PhysicsStepAt(0);
  growing.PhysicsStepAt(0.02f);
  EXPECT_EQ(health.maxHp, 120);
  EXPECT_EQ(health.hp, 120);
  EXPECT_EQ(heals, (std::vector<float>{20}));
  // The same key replaces the earlier +20 instead of adding to it: 100 - 10 gives 90, where both
  // together would give 110. Hit points are cut to the new maximum without a heal event.
  growing.statInventory.ChangeMovingStat("Test", MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, -10));
  growing.PhysicsStepAt(0.04f);
  growing.PhysicsStepAt(0.06f);
  EXPECT_EQ(health.maxHp, 90);
  EXPECT_EQ(health.hp, 90);
  EXPECT_EQ(heals.size(), 1u);
}

TEST_F(PlayerHealthTest, AHugeMaximumIsCappedBeforeItBecomesAnInteger) {
  Stage();
  // 1e12 is far past the int range; converted first it would be the lowest int.
  testsupport::StatRun huge(NoEvasion({MakeStatModifier(EStat::MaxHealth, EStatModifyType::Multiplication, 1e10f),
                                       MakeStatModifier(EStat::Shield, EStatModifyType::Flat, 1e12f)}));
  PlayerHealth health(*huge.stats);
  EXPECT_EQ(health.maxHp, PlayerHealth::maxMaxHp);
  EXPECT_EQ(health.hp, PlayerHealth::maxMaxHp);
  EXPECT_EQ(health.maxShield, PlayerHealth::maxMaxHp);
  // The constructor and this update both have to apply the cap, so the limits are checked after
  // each.
  health.UpdateMaxValues();
  EXPECT_EQ(health.maxHp, PlayerHealth::maxMaxHp);
  EXPECT_EQ(health.maxShield, PlayerHealth::maxMaxHp);
  EXPECT_GT(health.GetHpRatio(), 0.0f);
}

TEST_F(PlayerHealthTest, LifestealGivesWholePointsAndAChanceForTheFraction) {
  testsupport::StatRun leech(NoEvasion({MakeStatModifier(EStat::Lifesteal, EStatModifyType::Flat, 1.5f)}));
  PlayerHealth health(*leech.stats);
  health.hp = 50;
  DamageContainer dc;
  // Draws below 0.5 add the second point.
  MyRandom::random = std::make_unique<ScriptedRandom>(std::deque<double>{0.49, 0.51}, 0.5);
  // Lifesteal listens to the enemies' static damage event, so no enemy is needed. At 1.5 the draw
  // 0.49 gives 2 points and 0.51 gives 1, together 3.
  Enemy::A_Damage.Raise(nullptr, dc);
  Enemy::A_Damage.Raise(nullptr, dc);
  EXPECT_EQ(health.lifestealHeal, 3);
  dc.damageEffect = EDamageEffect::Bloodmark;
  Enemy::A_Damage.Raise(nullptr, dc);
  EXPECT_EQ(health.lifestealHeal, 3) << "bloodmark hits give none";
  int healed = 0;
  // The fixture does not clear this event, so the test does it before use and again at the end,
  // because the lambda refers to a local.
  PlayerHealth::A_LifestealHealing.Clear();
  PlayerHealth::A_LifestealHealing.AddLambda([&](int points) { healed += points; });
  MyTime::fixedDeltaTime = 0.02f;
  // Lifesteal is only collected when enemies are hit; Tick pays out the whole sum and sets it back
  // to 0.
  health.Tick();
  EXPECT_EQ(health.hp, 53);
  EXPECT_EQ(healed, 3);
  EXPECT_EQ(health.lifestealHeal, 0);
  PlayerHealth::A_LifestealHealing.Clear();
}

TEST_F(PlayerHealthTest, HealingNothingWhileBleedingAndShieldAndOverhealOverTime) {
  PlayerHealth health(*run.stats);
  health.statusEffects = &run.statusEffects;
  health.hp = 50;
  run.statusEffects.AddTimed(EStatusEffect::Bleed, 5, {});
  EXPECT_EQ(health.Heal(10, false), 0);
  EXPECT_EQ(health.hp, 50);

  // The shield waits 6 s after a hit (not after self-inflicted ones), then recharges at
  // max(2.5 x regen, 25) per second.
  testsupport::StatRun shielded(NoEvasion({MakeStatModifier(EStat::Shield, EStatModifyType::Flat, 50),
                                           MakeStatModifier(EStat::HealthRegen, EStatModifyType::Flat, 20)}));
  // Set before the constructor runs, because the first recharge time is counted from the moment of
  // creation: 0 + 6.
  MyTime::time = 0;
  PlayerHealth guard(*shielded.stats);
  const float rate = std::max(2.5f * shielded.Stat(EStat::HealthRegen), 25.0f);
  // Makes sure the regeneration term wins over the floor of 25, or the next check would not test
  // it.
  EXPECT_GT(rate, 25);
  EXPECT_FLOAT_EQ(guard.shieldHealingPerTick, rate);
  MyTime::fixedDeltaTime = 0.1f;
  MyTime::time = 5.9f;
  guard.Tick();
  EXPECT_EQ(guard.shield, 0) << "6 s after the start";
  MyTime::time = 6;
  guard.Tick();
  // The field named per tick holds a rate per second, so a step of 0.1 s adds a tenth of it.
  EXPECT_FLOAT_EQ(guard.shield, rate * 0.1f);
  Hit(guard, 1, "HealthRegen");
  EXPECT_FLOAT_EQ(guard.shieldRechargeAtTime, 6) << "self-inflicted damage does not delay the shield";
  Hit(guard, 1, "Trap");
  // The trap hit at time 6 moves the recharge to 6 + 6 = 12.
  EXPECT_FLOAT_EQ(guard.shieldRechargeAtTime, 12);

  // Overheal drains 3 % of its cap per second.
  guard.shield = guard.maxShield;
  guard.overheal = 50;
  guard.maxOverheal = 100;
  MyTime::fixedDeltaTime = 1;
  guard.Tick();
  // The drain is measured on the cap of 100, so 3 is lost; 3 % of the current 50 would be 1.5.
  EXPECT_FLOAT_EQ(guard.overheal, 47);
}

}  // namespace
