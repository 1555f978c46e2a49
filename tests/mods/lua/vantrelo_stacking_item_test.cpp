// Content items through their script sessions: one session per item for all its hooks, the five
// script factors and their cap, the tick, kill, player-damage and attack hooks, and every failure
// stopping that item's session for good (one warning, the handle gone, every factor 0) while the
// game goes on.
#include "mods/lua/vantrelo_stacking_item.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/data/external_data.h"
#include "core/stats/stat_components.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "engine/math/grant.h"
#include "items/item_player.h"
#include "support/item_stage.h"
#include "support/lua_library.h"

namespace {

using engine::Vector3;

// Runs content items through the hooks that their data flags switch on, and checks what reaches
// the stats, the player and the enemies. The fixture swaps ItemPlayer's static events and
// functions for ones that read its own fields and write each grant down as text, and the tests
// move the game clock by hand. Hold() stacks up an item, then a raised event, a tick or a direct
// hook call sets off the script, and Bonus() reads the armour modifier that comes out. Items held
// together share the events, the log and the grants, so tests with several cases clear these in
// between.
class StackingItemTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::UseBuiltLuaLibrary();
    world = std::make_unique<itemtest::ItemStage>(5);
    MyTime::paused = false;
    MyTime::time = 100;
    // Items subscribe through these pointers, so both must be set before the first Hold.
    ItemPlayer::levelUpEvent = &levelUp;
    ItemPlayer::takeDamageEvent = &takeDamage;
    // Returns the fixture's current values at each call, so a test can change hp or take the
    // health away between two hooks without touching the item.
    ItemPlayer::health = [this]() -> std::optional<ItemPlayer::Health> {
      if (!hasHealth) return std::nullopt;
      return health;
    };
    ItemPlayer::isOwnHealth = [this](const PlayerHealth* h) { return h == OwnHealth(); };
    ItemPlayer::hasInventory = [this] { return hasInventory; };
    ItemPlayer::hasXp = [this] { return hasXp; };
    ItemPlayer::level = [this] { return level; };
    // The amount is cut to a whole number for the text, so a heal of 10.9 would be recorded as
    // heal 10.
    ItemPlayer::heal = [this](float amount, bool overheal) {
      grants.push_back("heal " + std::to_string(static_cast<int>(amount)) + (overheal ? " overheal" : ""));
    };
    ItemPlayer::addXp = [this](int n) { grants.push_back("xp " + std::to_string(n)); };
    ItemPlayer::changeGold = [this](int n) { grants.push_back("gold " + std::to_string(n)); };
    logToken = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Warning && line.find("Lua content") != std::string_view::npos)
        warnings.emplace_back(line);
    });
  }
  // Items go first, while the world whose item container they were given and the events they
  // listen to still exist. The pause flag is global and must not stay set for later tests.
  void TearDown() override {
    held.clear();
    engine::Log::RemoveListener(logToken);
    world.reset();
    MyTime::paused = false;
  }

  // The address of ownHealthTag serves as an identity to compare with. It points at an int, so
  // nothing may read a PlayerHealth through it.
  const PlayerHealth* OwnHealth() const { return reinterpret_cast<const PlayerHealth*>(&ownHealthTag); }

  // An item with one Flat armour bonus of `perStack` and the hooks `flags` sets.
  static std::shared_ptr<VantreloItemData> Data(const std::string& script,
                                                const std::function<void(VantreloItemData&)>& flags,
                                                float perStack = 1) {
    auto d = std::make_shared<VantreloItemData>();
    d->isEnabled = true;
    d->eItem = static_cast<EItem>(70001);
    d->externalId = "pack:thing";
    d->luaSource = script;
    d->bonuses = std::vector<VantreloItemBonus>{{EStat::Armor, EStatModifyType::Flat, perStack}};
    // Runs last, so a case can also replace a field set above, as the frost item does with its
    // externalId.
    if (flags) flags(*d);
    return d;
  }
  // Init comes before the copies, so each AddAmount acts on an item that is already set up and a
  // stack script sees the count grow: two copies mean inputs 1 and 2. The reference is good until
  // held is cleared.
  VantreloStackingItem& Hold(std::shared_ptr<VantreloItemData> d, int copies = 1) {
    held.push_back(std::make_unique<VantreloStackingItem>(std::move(d), &world->items()));
    VantreloStackingItem& item = *held.back();
    item.Init();
    for (int i = 0; i < copies; ++i) item.AddAmount();
    return item;
  }
  // NaN stands for "no modifier at all". It equals nothing, so a bonus that was never applied
  // fails a check for 0 instead of passing it.
  static float Bonus(VantreloStackingItem& item) {
    const auto& mods = item.statModifiers[EStat::Armor].GetModifiers();
    return mods.empty() ? std::numeric_limits<float>::quiet_NaN() : mods[0].modification;
  }
  // Raises the death event by hand and leaves the enemy as it is, so one dummy can be killed again
  // and again.
  void Kill(Enemy* enemy) {
    DamageContainer death(1, "Test");
    death.damage = 5;
    death.enemy = enemy;
    Enemy::A_EnemyDied.Raise(enemy, death);
  }
  // Counts sessions that failed while running; scripts refused on loading say "unavailable" and
  // are not included.
  int Stopped() const {
    int n = 0;
    for (const auto& w : warnings) n += w.find("Lua content stopped") != std::string::npos;
    return n;
  }

  std::unique_ptr<itemtest::ItemStage> world;
  engine::Event<int> levelUp;
  engine::Event<PlayerHealth*, const DamageContainer&, bool> takeDamage;
  int ownHealthTag = 0;
  bool hasHealth = true, hasInventory = true, hasXp = true;
  ItemPlayer::Health health{50, 100, 5, 10};
  int level = 3;
  std::vector<std::string> grants;
  std::vector<std::string> warnings;
  uint64_t logToken = 0;
  std::vector<std::unique_ptr<VantreloStackingItem>> held;
};

TEST_F(StackingItemTest, WithoutHookFlagsThereIsNoSessionAndBonusesFollowTheStack) {
  // The empty script would be refused if it were loaded, but with no hook flag nothing looks at
  // it. The bonus is 2 per copy x 3 copies = 6.
  VantreloStackingItem& item = Hold(Data("", nullptr, 2), 3);
  EXPECT_FALSE(item.session);
  EXPECT_FLOAT_EQ(Bonus(item), 6);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StackingItemTest, ABadScriptIsUnavailableAndEveryHookAnswersZero) {
  struct Case {
    const char* name;
    std::string script;
    std::string warning;
  };
  // The NUL case is 38 visible characters, the written zero and the literal's own terminator;
  // without the length of 40 it would be a valid script. The long case is 11 characters plus
  // filler inside a Lua comment, one byte over a limit of 65536.
  const Case cases[] = {
      {"empty", "", "Lua content unavailable: pack:thing: invalid script"},
      {"NUL", std::string("function stack_changed(a) return 1 end\0", 40),
       "Lua content unavailable: pack:thing: invalid script"},
      {"65537 bytes", "return 1 --" + std::string(65537 - 11, 'x'),
       "Lua content unavailable: pack:thing: invalid script"},
      {"syntax error", "function stack_changed(a) return", "Lua content unavailable: pack:thing: "},
  };
  for (const Case& k : cases) {
    warnings.clear();
    VantreloStackingItem& item = Hold(Data(k.script,
                                           [](VantreloItemData& d) {
                                             d.luaStackChanged = true;
                                             d.luaLevelUp = true;
                                           }),
                                      2);
    ASSERT_TRUE(item.session) << k.name;
    EXPECT_FALSE(item.session->IsAvailable()) << k.name;
    ASSERT_EQ(warnings.size(), 1u) << k.name;
    EXPECT_EQ(warnings[0].substr(0, k.warning.size()), k.warning) << k.name;
    // Two copies would give 2 with a factor of 1; the dead session answers 0 for the stack factor,
    // which takes the whole bonus away.
    EXPECT_FLOAT_EQ(Bonus(item), 0) << k.name;
    levelUp.Raise(4);
    EXPECT_FLOAT_EQ(item.levelScale, 0) << k.name;
    EXPECT_EQ(warnings.size(), 1u) << k.name << ": a dead session calls nothing and logs nothing";
    // Removes the item before the next case, so its listener cannot react to that case's events.
    held.clear();
  }
}

TEST_F(StackingItemTest, AMissingHandlerStopsTheSessionOnceWithItsCallbackName) {
  struct Case {
    const char* name;
    std::function<void(VantreloItemData&)> flags;
    std::function<void(VantreloStackingItem&)> trigger;
    const char* message;
    float bonus = 0;  // what the failed factor leaves; on-hit feeds no factor
  };
  const Case cases[] = {
      {"level up", [](VantreloItemData& d) { d.luaLevelUp = true; },
       [this](VantreloStackingItem&) { levelUp.Raise(2); }, "missing level_up callback"},
      {"tick", [](VantreloItemData& d) { d.luaTick = true; },
       [](VantreloStackingItem& i) {
         // Two seconds are more than the one-second interval, so the tick is due on both triggers.
         MyTime::time += 2;
         i.Tick();
       },
       "missing tick callback"},
      {"kill", [](VantreloItemData& d) { d.luaEnemyKilled = true; },
       [this](VantreloStackingItem&) {
         Kill(world->stage.AddDummy({0, 1, 5}));
       },
       "missing enemy_killed callback"},
      {"hit", [](VantreloItemData& d) { d.luaOnHit = true; },
       [this](VantreloStackingItem& i) {
         DamageContainer dc(1, "Test");
         dc.damage = 10;
         dc.enemy = world->stage.AddDummy({0, 1, 5});
         i.ProcOnHitEffects(dc);
       },
       "missing on_hit callback", 1},
  };
  for (const Case& k : cases) {
    warnings.clear();
    // The script loads but defines no function, so the session is available until the flagged hook
    // first looks for its handler.
    VantreloStackingItem& item = Hold(Data("local nothing = 1", k.flags));
    EXPECT_TRUE(item.session->IsAvailable()) << k.name;
    k.trigger(item);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{std::string("Lua content stopped: pack:thing: ") + k.message}))
        << k.name;
    EXPECT_FALSE(item.session->state.valid()) << k.name << ": the handle is destroyed at once";
    // Repeats the event on the dead session: it must neither look for the handler again nor log a
    // second line.
    k.trigger(item);
    EXPECT_EQ(warnings.size(), 1u) << k.name << ": logged once";
    EXPECT_FLOAT_EQ(Bonus(item), k.bonus) << k.name;
    held.clear();
  }
}

TEST_F(StackingItemTest, TheFactorsScaleTheBonusesUpToTen) {
  // stackScale starts from 1 before each call; a failure zeroes it for good.
  VantreloStackingItem& stacker =
      Hold(Data("function stack_changed(a) if a.input > 3 then error('too many') end return a.input end",
                [](VantreloItemData& d) { d.luaStackChanged = true; }),
           2);
  EXPECT_FLOAT_EQ(stacker.stackScale, 2);
  // One armour x 2 copies x the script's 2. The factor comes on top of the copy count, which is
  // why three copies give 9 below.
  EXPECT_FLOAT_EQ(Bonus(stacker), 2 * 2);
  stacker.AddAmount();
  EXPECT_FLOAT_EQ(Bonus(stacker), 3 * 3);
  // The fourth copy makes the input 4, which is above 3, so the script raises its error.
  stacker.AddAmount();
  EXPECT_FLOAT_EQ(Bonus(stacker), 0);
  EXPECT_EQ(Stopped(), 1);
  // Back to three copies, an input the script would accept, but the session is already gone.
  stacker.RemoveAmount();
  EXPECT_FLOAT_EQ(Bonus(stacker), 0) << "a failed stack script zeroes the bonuses for good";

  // 10.5 is outside [0, 10]: the session stops, every later factor 0.
  warnings.clear();
  // The tick function is sound and is there to show that level_up's bad answer takes it down too.
  VantreloStackingItem& tenfive = Hold(Data(
      "function level_up(a) return 10.5 end\nfunction tick(a) return 1, 0, 0 end", [](VantreloItemData& d) {
        d.luaLevelUp = true;
        d.luaTick = true;
      }));
  levelUp.Raise(2);
  EXPECT_EQ(
      warnings,
      (std::vector<std::string>{"Lua content stopped: pack:thing: multiplier must be between 0 and 10"}));
  MyTime::time += 2;
  tenfive.Tick();
  EXPECT_FLOAT_EQ(tenfive.levelScale, 0);
  EXPECT_FLOAT_EQ(tenfive.tickScale, 0);

  // 5 x 3 is capped at 10; a negative tick scale gives negative bonuses.
  VantreloStackingItem& capped =
      Hold(Data(
               "function level_up(a) return 5 end\nfunction stack_changed(a) return 3 end",
               [](VantreloItemData& d) {
                 d.luaLevelUp = true;
                 d.luaStackChanged = true;
               },
               0.5f),
           2);
  levelUp.Raise(2);
  // The cap applies to the product of the factors, before the per-copy value and the copies: 5 x 3
  // = 15 becomes 10, then 10 x 0.5 x 2 = 10. Capping the finished bonus would give the same
  // number, but the non-finite cases below reach 20.
  EXPECT_FLOAT_EQ(Bonus(capped), 10 * 0.5f * 2);
  VantreloStackingItem& negative =
      Hold(Data("function tick(a) return -2, 0, 0 end", [](VantreloItemData& d) { d.luaTick = true; }), 2);
  MyTime::time += 2;
  negative.Tick();
  // Here -2 x 2 copies = -4, so a tick's scale is not held to the 0 to 10 range that level_up's
  // answer must keep.
  EXPECT_FLOAT_EQ(Bonus(negative), -4);
}

TEST_F(StackingItemTest, ANonFiniteFactorProductIsZeroAndInfinityTheCap) {
  VantreloStackingItem& item = Hold(Data("", nullptr, 1), 2);
  struct Case {
    float tick, kill, expected;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // With no hooks the factors can be set by hand and no script overwrites them. Infinity x 0 is
  // NaN and so gives 0, while -infinity x -1 is +infinity and gives the cap of 10. Two copies
  // double what is left.
  for (const Case& k :
       {Case{nan, 1, 0}, Case{-inf, 1, 0}, Case{inf, 1, 10}, Case{inf, 0, 0}, Case{-inf, -1, 10}}) {
    item.tickScale = k.tick;
    item.killScale = k.kill;
    item.ApplyBonuses();
    EXPECT_FLOAT_EQ(Bonus(item), k.expected * 2) << k.tick << " x " << k.kill;
  }
}

TEST_F(StackingItemTest, TheTickRunsOncePerSecondOfGameTimeWithThePlayersInputs) {
  VantreloStackingItem& item =
      Hold(Data("n = 0\nfunction tick(a) n = n + 1\n"
                "  if not a.health_available then return n, 0, 0 end\n"
                "  return n, a.hp - 40 + a.level * 0, a.manager_time end",
                [](VantreloItemData& d) { d.luaTick = true; }));
  world->stage.gameManager->gameTimer = 7;
  item.Tick();
  EXPECT_FLOAT_EQ(item.tickScale, 1) << "not yet: the first tick is a second after Init";
  // Sixty steps of 0.02 are 1.2 seconds: enough for the first call whatever the rounding, too
  // short for a second.
  for (int step = 0; step < 60; ++step) {
    MyTime::time += 0.02f;
    item.Tick();
  }
  EXPECT_FLOAT_EQ(item.tickScale, 1) << "one call in the first second";
  // The tick scale was 1 before any call and is 1 after the first, so these grants are what proves
  // that the call took place. The heal is 50 hp - 40 = 10 and the experience is the timer's 7.
  EXPECT_EQ(grants, (std::vector<std::string>{"heal 10", "xp 7"}));
  MyTime::paused = true;
  MyTime::time += 5;
  item.Tick();
  EXPECT_FLOAT_EQ(item.tickScale, 1) << "none while paused";
  MyTime::paused = false;
  // Of these three ticks just the first calls the script: the second comes at the same instant and
  // the third half a second later. The five seconds spent paused are not made up for with extra
  // calls.
  item.Tick();
  item.Tick();
  MyTime::time += 0.5f;
  item.Tick();
  EXPECT_FLOAT_EQ(item.tickScale, 2) << "at most one per second after the pause";
  // Without a health, level or game manager the inputs are 0; the heal of 0 and no experience
  // grant nothing.
  grants.clear();
  hasHealth = false;
  // With the half second above, 1.5 seconds have passed since the last call, so the script runs a
  // third time and takes its no-health branch.
  MyTime::time += 1;
  item.Tick();
  EXPECT_FLOAT_EQ(item.tickScale, 3);
  EXPECT_TRUE(grants.empty());
}

TEST_F(StackingItemTest, TheTickIsToldTheLevelAndTheTimer) {
  VantreloStackingItem& item =
      Hold(Data("function tick(a) return a.level, 0, a.manager_time + a.time * 0 end",
                [](VantreloItemData& d) { d.luaTick = true; }));
  world->stage.gameManager->gameTimer = 7;
  level = 4;
  // Exactly one second after Init is already enough for the first tick.
  MyTime::time += 1;
  item.Tick();
  EXPECT_FLOAT_EQ(item.tickScale, 4);
  hasXp = false;
  MyTime::time += 1;
  item.Tick();
  EXPECT_FLOAT_EQ(item.tickScale, 0) << "no experience component: level 0";
}

TEST_F(StackingItemTest, AKillScalesThenHealsGrantsExperienceAndGoldWhileThePlayerLives) {
  VantreloStackingItem& item = Hold(Data("function enemy_killed(a) return 2, 3, 1, 1 end",
                                         [](VantreloItemData& d) { d.luaEnemyKilled = true; }),
                                    2);
  Enemy* enemy = world->stage.AddDummy({0, 1, 5});
  Kill(enemy);
  EXPECT_FLOAT_EQ(item.killScale, 2);
  // One armour x 2 copies x kill factor 2. The grants that follow are recorded in the order heal,
  // experience, gold.
  EXPECT_FLOAT_EQ(Bonus(item), 4);
  EXPECT_EQ(grants, (std::vector<std::string>{"heal 3", "xp 1", "gold 1"}));
  grants.clear();
  // The enemy still dies and the event is still raised; the player's state alone holds the grants
  // back.
  health.hp = 0;
  Kill(enemy);
  EXPECT_TRUE(grants.empty()) << "a dead player is granted nothing";
  health.hp = 50;
  hasInventory = false;
  Kill(enemy);
  EXPECT_TRUE(grants.empty()) << "nor one without its inventory";
}

TEST_F(StackingItemTest, KillGrantsConvertByTruncationAndSaturation) {
  struct Case {
    const char* value;
    std::vector<std::string> expected;
  };
  // 2.9 is cut to 2 and 1e12 stops at the largest int. Nothing is granted for an amount that is
  // zero or negative after conversion, which covers NaN, turned into 0, and math.huge, which turns
  // into the smallest int, as the direct checks below show.
  const Case cases[] = {
      {"2.9", {"xp 2", "gold 2"}}, {"-5", {}},         {"0/0", {}},
      {"math.huge", {}},           {"-math.huge", {}}, {"1e12", {"xp 2147483647", "gold 2147483647"}},
  };
  Enemy* enemy = world->stage.AddDummy({0, 1, 5});
  for (const Case& k : cases) {
    grants.clear();
    Hold(Data(std::string("function enemy_killed(a) return 1, 0, ") + k.value + ", " + k.value + " end",
              [](VantreloItemData& d) { d.luaEnemyKilled = true; }));
    Kill(enemy);
    EXPECT_EQ(grants, k.expected) << k.value;
    // An item left from this case would add its own grants to the next kill.
    held.clear();
  }
  EXPECT_EQ(engine::GrantToInt(2.9), 2);
  EXPECT_EQ(engine::GrantToInt(-2.9), -2);
  EXPECT_EQ(engine::GrantToInt(std::nan("")), 0);
  // Infinity goes to the smallest int, unlike the finite 1e12 above, which goes to the largest; a
  // caller that grants just positive amounts therefore gives nothing for it.
  EXPECT_EQ(engine::GrantToInt(INFINITY), INT32_MIN);
  EXPECT_EQ(engine::GrantToInt(-1e12), INT32_MIN);
  EXPECT_TRUE(warnings.empty()) << "the many-valued answers are not range-checked";
}

TEST_F(StackingItemTest, PlayerDamageAnswersOnlyThePlayersOwnHealth) {
  // Lua's and/or works as a choice here, so the answer, 3 or 2, shows whether the event's last
  // argument arrived as shield_hit.
  VantreloStackingItem& hurt = Hold(Data("function player_damaged(a) return a.shield_hit and 3 or 2 end",
                                         [](VantreloItemData& d) { d.luaPlayerDamaged = true; }));
  DamageContainer hit(1, "Enemy");
  hit.damage = 5;
  int other = 0;
  // An address other than the own tag's, so the item must ignore the event; a factor still at its
  // starting 1 shows that the script did not run.
  takeDamage.Raise(reinterpret_cast<PlayerHealth*>(&other), hit, false);
  EXPECT_FLOAT_EQ(hurt.damageScale, 1) << "another health is not the player's";
  takeDamage.Raise(const_cast<PlayerHealth*>(OwnHealth()), hit, false);
  EXPECT_FLOAT_EQ(hurt.damageScale, 2);
  takeDamage.Raise(const_cast<PlayerHealth*>(OwnHealth()), hit, true);
  EXPECT_FLOAT_EQ(hurt.damageScale, 3);
}

TEST_F(StackingItemTest, BeforePlayerDamageScalesTheHitAndNoFactor) {
  VantreloStackingItem& ward =
      Hold(Data("function before_player_damage(a) if a.damage == 7 then return 0 end "
                "if a.damage == 9 then error('no') end return 0.5 end",
                [](VantreloItemData& d) { d.luaBeforePlayerDamage = true; }));
  struct Case {
    float damage, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The script answers 0.5 for 10, giving 5, and 0 for 7, which removes the hit altogether.
  for (const Case& k : {Case{10, 5}, Case{7, 0}, Case{0, 0}}) {
    DamageContainer hit(1, "Enemy");
    hit.damage = k.damage;
    ward.BeforePlayerDamage(hit);
    EXPECT_FLOAT_EQ(hit.damage, k.expected) << k.damage;
  }
  DamageContainer nanHit(1, "Enemy");
  nanHit.damage = nan;
  ward.BeforePlayerDamage(nanHit);
  EXPECT_TRUE(std::isnan(nanHit.damage)) << "a NaN hit is not passed";
  EXPECT_EQ(Stopped(), 0);
  EXPECT_FLOAT_EQ(Bonus(ward), 1) << "no factor moved";

  VantreloStackingItem& big = Hold(Data("function before_player_damage(a) return 10 end",
                                        [](VantreloItemData& d) { d.luaBeforePlayerDamage = true; }));
  DamageContainer huge(1, "Enemy");
  // Half the largest float x 10 would overflow to infinity, so the result has to be clamped.
  huge.damage = FLT_MAX / 2;
  big.BeforePlayerDamage(huge);
  EXPECT_EQ(huge.damage, FLT_MAX) << "capped at the largest float";

  DamageContainer failing(1, "Enemy");
  // 9 is the value on which the script raises its error. This case comes last because it ends the
  // ward's session.
  failing.damage = 9;
  ward.BeforePlayerDamage(failing);
  EXPECT_FLOAT_EQ(failing.damage, 9) << "a failed call leaves the hit";
  EXPECT_EQ(Stopped(), 1);
}

TEST_F(StackingItemTest, PreAttackMultipliesTheHitsItemModifier) {
  VantreloStackingItem& item = Hold(Data("function pre_attack(a) if a.has_target and a.target_health == 100 "
                                         "then return 1.5 * a.stacks end return 1 end",
                                         [](VantreloItemData& d) { d.luaPreAttack = true; }),
                                    2);
  EXPECT_TRUE(item.HasPreAttackProc());
  DamageContainer dc(1, "Test");
  dc.damage = 10;
  dc.enemy = world->stage.AddDummy({0, 1, 5}, 100);
  StatComponents modifier;
  modifier.Recycle();
  item.PreAttack(dc, modifier);
  // 1.5 x 2 stacks = 3. The script answers 1 unless both has_target and the health of 100 arrive,
  // so this number vouches for all three inputs.
  EXPECT_FLOAT_EQ(modifier.multiplicativeValue, 3);
  EXPECT_TRUE(modifier.hasModifications);
}

TEST_F(StackingItemTest, OnHitFreezesBurnsAndDealsExtraDamageThatProcsNothing) {
  VantreloStackingItem& frost =
      Hold(Data("calls = 0\nfunction on_hit(a) calls = calls + 1 return 0.25, 0.5, 0, 1, 0 end",
                [](VantreloItemData& d) {
                  d.luaOnHit = true;
                  d.externalId = "frost:frost";
                }));
  std::vector<DamageContainer> hits;
  // Stores copies of the hits, so they can be examined after the sender's containers are gone.
  auto token = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) { hits.push_back(dc); });
  Enemy* enemy = world->stage.AddDummy({0, 1, 5}, 1000);
  DamageContainer dc(1, "Test");
  dc.damage = 40;
  dc.enemy = enemy;
  dc.element = EElement::Fire;
  frost.ProcOnHitEffects(dc);
  // Debuffs wait in this queue until the enemy takes them on, so the requests can be read without
  // updating the enemy.
  std::vector<EDebuff> requested;
  for (const auto& [kind, pending] : enemy->debuffsToAdd) requested.push_back(kind);
  EXPECT_EQ(requested, (std::vector<EDebuff>{EDebuff::Freeze, EDebuff::Burn}))
      << "stun and poison of 0 skipped";
  EXPECT_FLOAT_EQ(enemy->debuffsToAdd.find(EDebuff::Freeze)->second.duration, 0.5f);
  ASSERT_EQ(hits.size(), 1u);
  // The script's first answer is a share of the hit: 0.25 x 40 = 10. The second, 0.5, is the
  // freeze duration.
  EXPECT_FLOAT_EQ(hits[0].damage, 10);
  // A proc coefficient of 0 keeps the extra hit from setting off on-hit effects in turn, which
  // could otherwise repeat without end; the first case below shows that such a hit is turned away.
  EXPECT_EQ(hits[0].procCoefficient, 0);
  EXPECT_EQ(hits[0].damageSource, "mod:frost:frost");
  EXPECT_EQ(hits[0].element, EElement::Fire);

  // No call for proc 0, damage 0, an enemy that cannot take damage or one that is dying.
  hits.clear();
  enemy->debuffsToAdd.clear();
  DamageContainer noProc = dc;
  noProc.procCoefficient = 0;
  frost.ProcOnHitEffects(noProc);
  DamageContainer noDamage = dc;
  noDamage.damage = 0;
  frost.ProcOnHitEffects(noDamage);
  // Each flag is set alone and taken back at once, so a refusal can be put down to that flag.
  enemy->isInvulnerable = true;
  frost.ProcOnHitEffects(dc);
  enemy->isInvulnerable = false;
  enemy->isDyingNextFrame = true;
  frost.ProcOnHitEffects(dc);
  enemy->isDyingNextFrame = false;
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(enemy->debuffsToAdd.empty());

  // A raising script applies neither debuffs nor extra damage.
  VantreloStackingItem& throws = Hold(
      Data("function on_hit(a) error('frost bite') end", [](VantreloItemData& d) { d.luaOnHit = true; }));
  // The enemy can be damaged again by now, so the missing effects come from the script's error and
  // not from one of the checks above.
  throws.ProcOnHitEffects(dc);
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(enemy->debuffsToAdd.empty());
  EXPECT_EQ(Stopped(), 1);
  // The listener refers to the local vector, so it must be removed before the test returns.
  Enemy::A_Damage.RemoveToken(token);
}

TEST_F(StackingItemTest, OneSessionServesEveryHookAndCleanupEndsIt) {
  VantreloStackingItem& item = Hold(
      Data("function on_hit(a) error('x') end\nfunction level_up(a) return 2 end", [](VantreloItemData& d) {
        d.luaOnHit = true;
        d.luaLevelUp = true;
      }));
  // Shows that the level hook works before the other hook fails, so the later 0 can be blamed on
  // the shared session.
  levelUp.Raise(2);
  EXPECT_FLOAT_EQ(item.levelScale, 2);
  DamageContainer dc(1, "Test");
  dc.damage = 10;
  dc.enemy = world->stage.AddDummy({0, 1, 5});
  item.ProcOnHitEffects(dc);
  levelUp.Raise(3);
  EXPECT_FLOAT_EQ(item.levelScale, 0) << "the on-hit failure stopped the level hook too";

  VantreloStackingItem& other =
      Hold(Data("function level_up(a) return 2 end", [](VantreloItemData& d) { d.luaLevelUp = true; }));
  // The first item listens too, so the count is compared with its value before the cleanup; a drop
  // of one means that just this item's listener went. A listener left behind would call an item
  // that no longer has a session.
  const int listeners = levelUp.Count();
  other.Cleanup();
  EXPECT_FALSE(other.session);
  EXPECT_EQ(levelUp.Count(), listeners - 1);
}

}  // namespace
