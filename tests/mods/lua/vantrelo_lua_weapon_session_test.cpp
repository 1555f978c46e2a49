// Content weapons through their script sessions: the configuration and script checks, one script
// call per firing with a target, the multiplier's range, the strikes and bounces with their caps,
// the projectile form, and the upgrade list drawn from the template.
#include "mods/lua/vantrelo_lua_weapon_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/external_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "support/combat_stage.h"
#include "support/lua_library.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Fires weapons built from scripted data at dummy enemies and reads back what landed. The fixture
// installs VantreloLuaWeaponSession::For as the session factory, so holding a weapon also creates
// its script session; Fire() then forces a use, while listeners on the damage event and the log
// record strikes and warnings. Both records pile up over a test, so they are emptied between the
// uses being compared. The LuaWeaponData tests at the end look at the data objects alone and need
// none of this setup.
struct Hit {
  Enemy* enemy;
  float damage;
  float proc;
  EElement element;
  bool crit;
};

class LuaWeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::UseBuiltLuaLibrary();
    stage = std::make_unique<CombatStage>();
    // Has to be set before the first Hold, because a weapon gets its session while it is being
    // constructed.
    WeaponBase::createSession = &VantreloLuaWeaponSession::For;
    // The container is the sender's and is passed by mutable reference, so the values are copied
    // out while the event runs.
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) {
      hits.push_back({e, dc.damage, dc.procCoefficient, dc.element, dc.crit});
    });
    logToken = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Warning && line.find("Lua weapon") != std::string_view::npos)
        warnings.emplace_back(line);
    });
  }
  // Both listeners capture this and must go before the fixture does. The weapons are destroyed
  // while the stage they fought on still exists, and the factory is cleared so that later tests in
  // the same process do not get script sessions.
  void TearDown() override {
    engine::Log::RemoveListener(logToken);
    Enemy::A_Damage.Clear();
    weapons.clear();
    WeaponBase::createSession = nullptr;
    stage.reset();
  }

  // Builds a lightning weapon with base damage 10, cooldown 1 and range 30. Init runs with the
  // values set so far, so the tests that change projectiles or projectileBounces afterwards call
  // it again before Hold.
  static std::shared_ptr<VantreloLuaWeaponData> Data(const std::string& script) {
    auto d = std::make_shared<VantreloLuaWeaponData>();
    d->isEnabled = true;
    d->eWeapon = static_cast<EWeapon>(900);
    d->damage = 10;
    d->endCooldown = 1;
    d->spawnProjectileRange = 30;
    d->luaSource = script;
    d->upgradeData = VantreloLuaWeaponData::CreateUpgrades(nullptr, false);
    (void)d->Init();
    return d;
  }
  // The vector owns the weapons through pointers, so a returned reference stays valid when later
  // weapons make the vector grow.
  WeaponBase& Hold(std::shared_ptr<VantreloLuaWeaponData> d) {
    weapons.push_back(std::make_unique<WeaponBase>(std::move(d)));
    return *weapons.back();
  }
  // The unchecked cast relies on the fixture's factory and on VantreloLuaWeaponData; a weapon
  // without a session must not be passed here.
  VantreloLuaWeaponSession& Session(WeaponBase& w) {
    return static_cast<VantreloLuaWeaponSession&>(*w.session);
  }
  // One use off cooldown.
  void Fire(WeaponBase& w) {
    // A last use this far in the past lets the cooldown of 1 run out, even when the same weapon
    // was fired a moment ago.
    w.usedWeaponAtTime = -1000;
    w.Use();
  }
  // Empties the record as it returns it, so each check sees just the warnings logged since the one
  // before.
  std::vector<std::string> Take() { return std::exchange(warnings, {}); }

  std::unique_ptr<CombatStage> stage;
  std::vector<std::unique_ptr<WeaponBase>> weapons;
  std::vector<Hit> hits;
  std::vector<std::string> warnings;
  uint64_t logToken = 0;
};

TEST_F(LuaWeaponTest, ABadConfigurationOrScriptLeavesTheWeaponUnavailableWithItsReason) {
  const std::string ok = "function attack(a) return 1 end";
  struct Row {
    const char* name;
    std::string script;
    float chainRange, chainProc;
    std::string warning;
  };
  const std::string invalid = "Lua weapon unavailable: Invalid Lua weapon configuration";
  // The two long rows sit on either side of the size limit: script, newline and dashes add up to
  // 65537 bytes in the refused one and 65536 in the one that fits. The dashes form a Lua comment,
  // so the text still parses. The NUL row needs its explicit length of 32, or the string would end
  // at the embedded zero. The last row also takes the top of both ranges, 100 and 1.
  const std::vector<Row> rows = {
      {"empty", "", 7, 0.5f, invalid},
      {"nul", std::string("function attack(a)\0 return 1 end", 32), 7, 0.5f, invalid},
      {"long", ok + "\n" + std::string(65537 - ok.size() - 1, '-'), 7, 0.5f, invalid},
      {"range 101", ok, 101, 0.5f, invalid},
      {"range NaN", ok, std::numeric_limits<float>::quiet_NaN(), 0.5f, invalid},
      {"proc 1.5", ok, 7, 1.5f, invalid},
      {"syntax", "function attack(a) return end end", 7, 0.5f, "Lua weapon unavailable: "},
      {"fits", ok + "\n" + std::string(65536 - ok.size() - 1, '-'), 100, 1, ""},
  };
  Enemy* target = stage->AddDummy({0, 1, 5}, 1000);
  (void)target;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto d = Data(row.script);
    d->chainRange = row.chainRange;
    d->chainProcCoefficient = row.chainProc;
    WeaponBase& w = Hold(d);
    // A refused script still yields a session object, marked unavailable, so the weapon can be
    // held and used without striking.
    ASSERT_TRUE(w.session);
    const auto got = Take();
    if (row.warning.empty()) {
      EXPECT_TRUE(got.empty()) << got.front();
      EXPECT_FALSE(Session(w).unavailable);
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    // rfind from position 0 is a starts-with test; the syntax row can fix just the prefix, since
    // the parser's own message follows it.
    EXPECT_EQ(got[0].rfind(row.warning, 0), 0u) << got[0];
    EXPECT_TRUE(Session(w).unavailable);
    hits.clear();
    Fire(w);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(w.usedWeaponAtTime, MyTime::time) << "the cooldown restarts anyway";
  }
}

TEST_F(LuaWeaponTest, WithoutATargetTheScriptIsNotCalledButTheCooldownRestarts) {
  // The script raises an error if it runs at all, so an empty warning list is the proof that it
  // was not called.
  WeaponBase& w = Hold(Data("function attack(a) error('called') end"));
  Fire(w);
  EXPECT_EQ(w.usedWeaponAtTime, MyTime::time);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(Session(w).unavailable);
  stage->AddDummy({0, 1, 60}, 1000);  // out of range
  Fire(w);
  EXPECT_TRUE(Take().empty());
}

TEST_F(LuaWeaponTest, TheScriptSeesTheTargetAndItsMultiplierScalesTheStrike) {
  // The level for a plain Skeleton at 5 m with 1000 hp; 3 for an enemy without data; 0 for a boss
  // or anything else unexpected.
  WeaponBase& w = Hold(Data(R"lua(
function attack(a)
  if a.enemy == "Unknown" then return 3 end
  if a.boss or a.elite then return 0 end
  if a.enemy ~= "Skeleton" or a.hp ~= 1000 then return 0 end
  if a.distance < 4.9 or a.distance > 5.1 then return 0 end
  return a.level
end)lua"));
  w.level = 2;
  stage->dummyData.enemyName = EEnemy::Skeleton;
  Enemy* target = stage->AddDummy({0, 1, 5}, 1000);
  Fire(w);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].enemy, target);
  EXPECT_EQ(hits[0].element, EElement::Lightning);
  // A crit can come up by chance and changes the amount, so the exact product, 10 x level 2 = 20,
  // is checked on plain hits.
  if (!hits[0].crit) EXPECT_FLOAT_EQ(hits[0].damage, 10 * 2);
  // Without data the enemy is named Unknown, and the script's first branch answers 3: 10 x 3 = 30.
  target->enemyData = nullptr;
  hits.clear();
  Fire(w);
  ASSERT_EQ(hits.size(), 1u);
  if (!hits[0].crit) EXPECT_FLOAT_EQ(hits[0].damage, 30);
  // The data comes back before the boss flag is set; otherwise the Unknown branch would answer 3
  // before the boss test is reached. The resulting multiplier of 0 still delivers a hit, with
  // damage 0.
  target->enemyData = &stage->dummyData;
  target->enemyFlag = EEnemyFlag::StageBoss;
  hits.clear();
  Fire(w);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_FLOAT_EQ(hits[0].damage, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(LuaWeaponTest, TheMultiplierMustLieWithinZeroAndTenElseTheWeaponStopsForTheRun) {
  struct Row {
    const char* m;
    bool strikes;
  };
  // Both ends of the range are allowed. In Lua 0/0 is NaN, which fails every ordered comparison,
  // so a plain test for below 0 or above 10 would let it through; 1/0 is infinity.
  const Row rows[] = {{"0", true},     {"10", true},   {"10.0001", false},
                      {"-0.5", false}, {"0/0", false}, {"1/0", false}};
  stage->AddDummy({0, 1, 5}, 1e9f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.m);
    WeaponBase& w = Hold(Data(std::string("function attack(a) return ") + row.m + " end"));
    hits.clear();
    Fire(w);
    EXPECT_EQ(hits.size(), row.strikes ? 1u : 0u);
    if (row.strikes && std::string(row.m) == "0") EXPECT_FLOAT_EQ(hits[0].damage, 0);
    const auto got = Take();
    if (row.strikes) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    EXPECT_EQ(got,
              std::vector<std::string>{"Lua weapon stopped: Attack multiplier must be between 0 and 10"});
    EXPECT_TRUE(Session(w).unavailable);
    EXPECT_FALSE(Session(w).state.valid());
    hits.clear();
    Fire(w);
    EXPECT_TRUE(hits.empty()) << "silent for the rest of the run";
    EXPECT_EQ(w.level, 1) << "but kept";
  }
}

TEST_F(LuaWeaponTest, AMissingHandlerOrAScriptErrorStopsTheWeaponWithItsMessage) {
  stage->AddDummy({0, 1, 5}, 1000);
  // The script loads without complaint although it has no attack function; the gap shows when the
  // weapon first fires, hence "stopped" and not "unavailable".
  WeaponBase& none = Hold(Data("function tick(a) return 1 end"));
  Fire(none);
  EXPECT_EQ(Take(), std::vector<std::string>{"Lua weapon stopped: Missing attack callback"});
  WeaponBase& failing = Hold(Data("function attack(a) error('out of mana') end"));
  Fire(failing);
  const auto got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("Lua weapon stopped: ", 0), 0u);
  EXPECT_NE(got[0].find("out of mana"), std::string::npos) << got[0];
  EXPECT_TRUE(hits.empty());
}

// Strikes follow the attack quantity within 1 to 16, bounces the projectile bounces within 0 to 16;
// strike i aims at the enemy of target index i.
TEST_F(LuaWeaponTest, StrikesAndBouncesAreCappedAtSixteen) {
  // Forty enemies in rows of eight, 2.5 apart and within the range of 30, are more than 16 strikes
  // or one strike's 16 bounces need, so the caps and not a shortage of targets decide the counts.
  for (int i = 0; i < 40; ++i)
    stage->AddDummy({static_cast<float>(i % 8) * 2.5f - 9, 1, 4 + static_cast<float>(i / 8) * 2.5f}, 1e9f);
  struct Row {
    int projectiles, bounces;
    std::size_t strikes, hops;
  };
  // Zero projectiles still strike once and a negative bounce count means none. Bounces belong to
  // each strike, so 3 strikes with 2 bounces give 6 hops.
  const Row rows[] = {{0, 0, 1, 0}, {40, 0, 16, 0}, {1, 20, 1, 16}, {1, -3, 1, 0}, {3, 2, 3, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.projectiles << " projectiles, " << row.bounces << " bounces");
    auto d = Data("function attack(a) return 1 end");
    d->projectiles = row.projectiles;
    d->projectileBounces = row.bounces;
    d->chainRange = 100;
    // This coefficient marks the bounces for the count below. 0.25 is exact in binary, so
    // comparing it with == is reliable.
    d->chainProcCoefficient = 0.25f;
    (void)d->Init();
    WeaponBase& w = Hold(d);
    hits.clear();
    Fire(w);
    std::size_t strikes = 0, hops = 0;
    for (const Hit& h : hits) (h.proc == 0.25f ? hops : strikes)++;
    EXPECT_EQ(strikes, row.strikes);
    EXPECT_EQ(hops, row.hops);
  }
}

TEST_F(LuaWeaponTest, TheChainReachesChainRangeTimesTheAttackSize) {
  stage->AddDummy({0, 1, 5}, 1000);
  stage->AddDummy({6, 1, 5}, 1000);  // its capsule 5.5 from the first one's centre
  for (float size : {1.0f, 2.0f}) {
    SCOPED_TRACE(size);
    auto d = Data("function attack(a) return 1 end");
    d->projectileBounces = 1;
    d->chainRange = 3;
    (void)d->Init();
    WeaponBase& w = Hold(d);
    // Changed on the held weapon, after its session was made, so the range has to follow the stat
    // at firing time: 3 x 1 falls short of the 5.5 gap, 3 x 2 = 6 covers it.
    w.weaponStats[EStat::SizeMultiplier] = size;
    hits.clear();
    Fire(w);
    EXPECT_EQ(hits.size(), size > 1 ? 2u : 1u) << "3 reaches 3, twice the size reaches 6";
  }
}

TEST_F(LuaWeaponTest, DisposeEndsTheSessionForGood) {
  stage->AddDummy({0, 1, 5}, 1000);
  WeaponBase& w = Hold(Data("function attack(a) return 1 end"));
  ASSERT_TRUE(Session(w).state.valid());
  // Cleanup must both release the Lua state and set the flag, because the weapon object lives on
  // and can be used again, as Fire does below.
  w.Cleanup();
  EXPECT_FALSE(Session(w).state.valid());
  EXPECT_TRUE(Session(w).unavailable);
  Fire(w);
  EXPECT_TRUE(hits.empty());
  w.Cleanup();  // twice is fine
}

TEST(LuaWeaponData, OnlyAContentWeaponGetsASession) {
  auto content = std::make_shared<VantreloLuaWeaponData>();
  EXPECT_NE(VantreloLuaWeaponSession::For(content), nullptr);
  EXPECT_EQ(VantreloLuaWeaponSession::For(std::make_shared<WeaponData>()), nullptr);
  EXPECT_EQ(VantreloLuaWeaponSession::For(nullptr), nullptr);
  EXPECT_FLOAT_EQ(content->chainRange, 7);
  EXPECT_FLOAT_EQ(content->chainProcCoefficient, 0.5f);
  EXPECT_EQ(content->effect, "lightning");
  EXPECT_EQ(content->lightningColor, engine::Color::white);
  content->displayName = "Bolt";
  content->description = "Zap";
  content->externalId = "hero:bolt";
  EXPECT_EQ(content->GetName(), "Bolt");
  EXPECT_EQ(content->GetDescription(), "Zap");
  EXPECT_EQ(content->GetInternalName(), "hero:bolt");
}

TEST(LuaWeaponData, UpgradesTakeTheTemplatesUsableStatsAndShareThem) {
  UpgradeData templ;
  for (EStat s :
       {EStat::MaxHealth, EStat::SizeMultiplier, EStat::DamageMultiplier, EStat::AttackSpeed,
        EStat::Projectiles, EStat::CritChance, EStat::CritDamage, EStat::KnockbackMultiplier,
        EStat::ProjectileBounces, EStat::DurationMultiplier, EStat::ProjectileSpeedMultiplier, EStat::Armor})
    templ.upgradeModifiers.push_back(MakeStatModifier(s, EStatModifyType::Addition, 0.2f));
  // A null entry in the template has to be skipped, not dereferenced.
  templ.upgradeModifiers.push_back(nullptr);
  auto lightning = VantreloLuaWeaponData::CreateUpgrades(&templ, false);
  // Of the twelve stats MaxHealth and Armor are dropped for both forms, and the lightning form
  // also drops duration and projectile speed: 12 - 4 = 8. The projectile form keeps those two and
  // gets 10. Template order is preserved, which the index checks rely on.
  ASSERT_EQ(lightning->upgradeModifiers.size(), 8u);
  EXPECT_EQ(lightning->upgradeModifiers[0], templ.upgradeModifiers[1]) << "shared, not copied";
  EXPECT_EQ(lightning->upgradeModifiers[7]->stat, EStat::ProjectileBounces);
  auto projectile = VantreloLuaWeaponData::CreateUpgrades(&templ, true);
  ASSERT_EQ(projectile->upgradeModifiers.size(), 10u);
  EXPECT_EQ(projectile->upgradeModifiers[9]->stat, EStat::ProjectileSpeedMultiplier);

  UpgradeData useless;
  useless.upgradeModifiers.push_back(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 1));
  // A template with nothing usable and no template at all must end the same way, with one damage
  // upgrade of 0.1, so the list is not left empty.
  for (const UpgradeData* t :
       {static_cast<const UpgradeData*>(&useless), static_cast<const UpgradeData*>(nullptr)}) {
    auto fallback = VantreloLuaWeaponData::CreateUpgrades(t, true);
    ASSERT_EQ(fallback->upgradeModifiers.size(), 1u);
    EXPECT_EQ(fallback->upgradeModifiers[0]->stat, EStat::DamageMultiplier);
    EXPECT_EQ(fallback->upgradeModifiers[0]->modifyType, EStatModifyType::Addition);
    EXPECT_FLOAT_EQ(fallback->upgradeModifiers[0]->modification, 0.1f);
  }
}

}  // namespace
