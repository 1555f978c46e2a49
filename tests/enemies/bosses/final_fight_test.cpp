// The final fight on an enemy stage: the boss from the stage's timeline, its phases and pylon sets,
// the heal during a set, the weapon thefts and returns, the orb waves and goons, and the release.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/map_data.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_stage.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/boss_orbs.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/fight_services.h"
#include "world/stage_services.h"

namespace {

using attacktest::AttackStageTest;
using engine::GameObject;
using engine::Vector3;

// Fixture for the whole fight. SetUp swaps the static stage and fight services for fakes that read
// and write this object's own fields, so a test sees a theft as a changed weapons entry and a new
// row in takes. Because those fakes point into the fixture, TearDown has to put the saved
// functions back before the fixture is destroyed. Tests then reach into the controller's public
// clocks and lists instead of waiting for or replaying its events.
class FinalFightTest : public AttackStageTest {
 protected:
  void SetUp() override {
    AttackStageTest::SetUp();
    engine::Physics::IgnoreLayerCollision(13, enemytest::kEnemy, true);
    PlacePlayer({0, 1.1f, -80});  // away from the boss and its orbs
    bossData = Kind(EEnemy::Archon, 10000);
    goonData = Kind(EEnemy::ForestGuardian, 500);
    auto stage = std::make_shared<StageData>();
    stage->stageTimeline = std::make_shared<StageTimeline>();
    stage->stageTimeline->boss = bossData;
    stage->stageTimeline->stageTime = 600;
    auto first = std::make_shared<StageData>();
    first->stageTimeline = std::make_shared<StageTimeline>();
    first->stageTimeline->boss = goonData;
    // emplace starts an empty list on each SetUp, which matters because one test runs SetUp again
    // on the same fixture. The order counts too: the goons take the boss kind of the first stage
    // in the list, so the goon stage has to go in ahead of the fight's own stage.
    map.stages.emplace();
    map.stages->push_back(first);
    map.stages->push_back(stage);
    saved.stage = StageServices::currentStage;
    saved.map = StageServices::currentMap;
    // The lambda holds the shared_ptr by value, which keeps the stage alive after SetUp returns;
    // the services hand out only a raw pointer.
    StageServices::currentStage = [stage] { return stage.get(); };
    StageServices::currentMap = [this] { return &map; };
    saved.held = FightServices::heldWeapons;
    saved.toggle = FightServices::toggleWeapon;
    saved.take = FightServices::takeItem;
    saved.give = FightServices::giveItem;
    FightServices::heldWeapons = [this](std::vector<FightServices::HeldWeapon>& out) { out = weapons; };
    FightServices::toggleWeapon = [this](EWeapon kind, bool on) {
      for (auto& w : weapons)
        if (w.kind == kind) w.enabled = on;
    };
    // Records when each theft happened and the three numbers handed to its effect, then reports
    // success.
    FightServices::takeItem = [this](const UnlockableBase&, engine::Transform&, Vector3, float hover,
                                     float move, float scale) {
      takes.push_back({MyTime::time, hover, move, scale});
      return true;
    };
    FightServices::giveItem = [this](const UnlockableBase&) {
      ++gives;
      return true;
    };
    static const WeaponData icon;  // any data: the effects only show it
    // The order is part of the tests: thefts work from the back (Revolver, Axe, Bow), and the
    // first entry is the one that has to survive.
    for (EWeapon w : {EWeapon::HeroSword, EWeapon::Bow, EWeapon::Axe, EWeapon::Revolver})
      weapons.push_back({w, true, &icon});

    GameObject* arena = GameObject::Create("FinalFight");
    // The arena stays inactive until its spawn point, pylons and orb templates are set, and is
    // activated last, so the controller never becomes active with half of its fields filled.
    arena->SetActive(false);
    fight = arena->AddComponent<FinalFightController>();
    GameObject* point = GameObject::Create("BossSpawnPoint");
    point->transform().SetPosition({0, 0, 0});
    fight->bossSpawnPoint = &point->transform();
    // Twelve pylons stand every 30 degrees on a 60 m circle; pylon 3, for example, is at 90
    // degrees, (0, 0, 60). Each starts inactive, so an active one must have been surfaced by a
    // set. The count of 12 also enters the heal amount that the tests expect.
    for (int i = 0; i < 12; ++i) {
      GameObject* p = GameObject::Create("Pylon" + std::to_string(i));
      const float a = i * 30 * engine::Mathf::Deg2Rad;
      p->transform().SetPosition({60 * std::cos(a), 0, 60 * std::sin(a)});
      p->SetActive(false);
      fight->pylons.emplace_back(p->AddComponent<BossPylon>());
    }
    fight->orbFollowing = OrbTemplate<BossOrb>("OrbFollowing");
    fight->orbShooty = OrbTemplate<BossOrbShooty>("OrbShooty");
    fight->orbBleed = OrbTemplate<BossOrbBleed>("OrbBleed");
    arena->SetActive(true);
  }
  void TearDown() override {
    StageServices::currentStage = saved.stage;
    StageServices::currentMap = saved.map;
    FightServices::heldWeapons = saved.held;
    FightServices::toggleWeapon = saved.toggle;
    FightServices::takeItem = saved.take;
    FightServices::giveItem = saved.give;
    // SpawnBoss raises this static flag, and many tests end with the boss still in play, so
    // without the reset it would carry over into the next test.
    FinalFightController::isFightingFinalBoss = false;
    AttackStageTest::TearDown();
  }

  // A template with just the parts these tests need: collider, body and the orb's links to both.
  // The explosion and trail fields are left unset.
  template <class Orb>
  static GameObject* OrbTemplate(const char* name) {
    GameObject* t = GameObject::CreateTemplate(name);
    t->SetLayer(13);  // the arena's orbs pass enemies
    auto* orb = t->AddComponent<Orb>();
    orb->collider = t->AddComponent<engine::SphereCollider>();
    orb->rb = t->AddComponent<engine::Rigidbody>();
    orb->rb->SetUseGravity(false);
    return t;
  }

  // The boss spawned and risen.
  Enemy* Fight() {
    fight->SpawnBoss();
    Enemy* boss = fight->boss.get();
    EXPECT_NE(boss, nullptr);
    // The boss rises for 3.5 s and refuses damage until then, so a test that hits it sooner would
    // see no effect.
    Seconds(3.6f);
    return boss;
  }
  // Deals exactly the damage that brings hp down to ratio x maxHp: at 10000 of 10000 hp, a ratio
  // of 0.74 means a hit of 2600. That only lands on the mark if nothing scales the hit, hence
  // BypassAll. The ratio must be below the present one, or the damage comes out negative.
  static void HitTo(Enemy& boss, float ratio) {
    DamageContainer dc;
    dc.damage = boss.hp - ratio * boss.maxHp;
    dc.flags = DcFlags::BypassAll;
    dc.damageSource = "Test";
    dc.enemy = &boss;
    boss.DamageExternal(dc);
  }
  // Searches by the base class, so all three orb kinds count, and leaves out orbs that are already
  // gone but still found in the scene.
  int ActiveOrbs() const {
    int n = 0;
    for (BossOrbBase* o : engine::FindObjectsOfType<BossOrbBase>())
      if (!o->IsGone()) ++n;
    return n;
  }
  // Every pylon of the running set is charged, as if the player stood in each.
  void ChargeSet() {
    // Works on a copy, because charging the last pylon ends the set and the controller's own list
    // may change under the loop.
    std::vector<engine::Handle<BossPylon>> set = fight->activePylons;
    for (const auto& p : set) p->Complete();
  }

  MapData map;
  std::shared_ptr<EnemyData> bossData, goonData;
  FinalFightController* fight = nullptr;
  std::vector<FightServices::HeldWeapon> weapons;
  struct Take {
    float time, hover, move, scale;
  };
  std::vector<Take> takes;
  int gives = 0;
  struct {
    std::function<const StageData*()> stage;
    std::function<const MapData*()> map;
    std::function<void(std::vector<FightServices::HeldWeapon>&)> held;
    std::function<void(EWeapon, bool)> toggle;
    decltype(FightServices::takeItem) take;
    decltype(FightServices::giveItem) give;
  } saved;
};

// No frame passes between reading t and the checks, so each clock can be compared with its exact
// offset. That is why SpawnBoss is called directly here: Fight() would let 3.6 s go by first.
TEST_F(FinalFightTest, BeforeItsSpawnTheFightHasNoBossAndTheSpawnStartsEveryClock) {
  EXPECT_TRUE(fight->isBossDefeated()) << "no boss yet";
  const float t = MyTime::time;
  fight->SpawnBoss();
  Enemy* boss = fight->boss.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_FALSE(fight->isBossDefeated());
  EXPECT_EQ(engine::EnumUnderlying(boss->enemyFlag), 36);
  EXPECT_EQ(boss->enemyData->enemyName, EEnemy::Archon);
  EXPECT_EQ(boss->teleportTime, 3.5f);
  EXPECT_EQ(fight->numWeaponsToTake, 4);
  EXPECT_FLOAT_EQ(fight->takeWeaponAtTime, t + 4);
  EXPECT_FLOAT_EQ(fight->nextOrbsFollowingTime, t + 30);
  EXPECT_FLOAT_EQ(fight->nextOrbsShootyTime, t + 15);
  EXPECT_FLOAT_EQ(fight->nextOrbsBleedTime, t + 45);
  EXPECT_TRUE(FinalFightController::isFightingFinalBoss);
}

// Sets are counted through the start event, while the phase is read from the controller. The
// second row separates the two: 80 % crosses nothing, and 20 % then passes all three thresholds in
// one hit, giving phase 3 but a single set.
TEST_F(FinalFightTest, HitsPastTheThresholdsStartOnePylonSetEachAndNeverTwice) {
  struct Row {
    const char* sentence;
    std::vector<float> hits;  // hp ratios after each hit; a set in between is charged
    int phase, sets;
  } rows[] = {
      {"a hit to 74 % gives phase 1 and one set", {0.74f}, 1, 1},
      {"80 % then 20 % jumps to phase 3 with exactly one set", {0.8f, 0.2f}, 3, 1},
      {"74 %, then 60 % past the reached threshold starts nothing", {0.74f, 0.6f}, 1, 1},
      {"each threshold in turn: three sets", {0.7f, 0.45f, 0.2f}, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sentence);
    // Each row needs an unhurt boss in phase 0, so the fixture is rebuilt in place. The first pass
    // throws away the SetUp the test framework made, and the framework's own TearDown cleans up
    // after the last row.
    TearDown();
    SetUp();
    int sets = 0;
    auto token = FinalFightController::A_PylonsStarted.AddLambda([&] { ++sets; });
    Enemy* boss = Fight();
    ASSERT_NE(boss, nullptr);
    Enemy* other = Attacker({30, 0, 0});
    HitTo(*other, 0.1f);
    EXPECT_EQ(sets, 0) << "another enemy's hits do nothing";
    for (float r : row.hits) {
      HitTo(*boss, r);
      // A running set makes the boss invulnerable, so it has to be charged before the next hit can
      // land. A hit that starts no set, such as 60 % after 74 %, skips this block.
      if (fight->ArePylonsActive()) {
        EXPECT_TRUE(boss->isInvulnerable);
        EXPECT_EQ(fight->activePylons.size(), 3u);
        ChargeSet();
        EXPECT_FALSE(boss->isInvulnerable);
      }
    }
    EXPECT_EQ(fight->currentPhase(), row.phase);
    EXPECT_EQ(sets, row.sets);
    // The event is static and its handler writes to this row's local counter, so the handler must
    // go before the counter does.
    FinalFightController::A_PylonsStarted.RemoveToken(token);
  }
}

TEST_F(FinalFightTest, ASetSurfacesThreeDistinctPylonsAndHealsByTheArenasPylonCount) {
  EXPECT_EQ(FinalFightController::HealAmount(10000, 0.5f, 12), 23);
  EXPECT_EQ(FinalFightController::HealAmount(15000, 0.5f, 12), 34) << "34.5, half to even";
  Enemy* boss = Fight();
  ASSERT_NE(boss, nullptr);
  HitTo(*boss, 0.74f);
  ASSERT_EQ(fight->activePylons.size(), 3u);
  EXPECT_NE(fight->activePylons[0].get(), fight->activePylons[1].get());
  EXPECT_NE(fight->activePylons[1].get(), fight->activePylons[2].get());
  EXPECT_NE(fight->activePylons[0].get(), fight->activePylons[2].get());
  for (const auto& p : fight->activePylons) EXPECT_TRUE(p->gameObject().activeSelf());
  // Reads hp only after the set has begun. Two seconds then hold four heals of 23, or 92 hp; the
  // tolerance of 23.5 allows for one heal falling just inside or outside the window.
  Seconds(0.1f);
  const float hp = boss->hp;
  Seconds(2);
  EXPECT_NEAR(boss->hp - hp, 4 * 23, 23.5f) << "23 hp every 0.5 s with 12 arena pylons";
  EXPECT_GT(boss->hp, hp);
}

TEST_F(FinalFightTest, ThefsTakeTheLastEnabledWeaponsEveryThreeSecondsAndEachSetGivesOneBack) {
  const float t = MyTime::time;
  Enemy* boss = Fight();
  ASSERT_NE(boss, nullptr);
  // Fight() has already used up 3.6 s, so this waits for the rest of the 14 s, which covers the
  // attempts at 4, 7, 10 and 13 s.
  Seconds(14 - (MyTime::time - t));
  ASSERT_EQ(takes.size(), 3u) << "the 13 s attempt finds nothing";
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(takes[i].time - t, 4 + 3 * i, 0.05f);
    EXPECT_EQ(takes[i].hover, 3);
    EXPECT_EQ(takes[i].move, 1);
    EXPECT_EQ(takes[i].scale, 1.5f);
  }
  // The attempt at 13 s counts although it took nothing: four attempts are used up, but takes
  // holds three rows.
  EXPECT_EQ(fight->numWeaponsTaken, 4);
  EXPECT_TRUE(weapons[0].enabled) << "the first weapon is never taken";
  EXPECT_FALSE(weapons[1].enabled);
  EXPECT_FALSE(weapons[2].enabled);
  EXPECT_FALSE(weapons[3].enabled);
  HitTo(*boss, 0.7f);
  ChargeSet();
  EXPECT_TRUE(weapons[1].enabled) << "the first disabled weapon comes back";
  EXPECT_FALSE(weapons[2].enabled);
  EXPECT_EQ(gives, 1);

  // Switching everything back on by hand leaves the second set with nothing to return, which must
  // not keep the set from ending.
  for (auto& w : weapons) w.enabled = true;
  HitTo(*boss, 0.45f);
  ASSERT_TRUE(boss->isInvulnerable);
  ChargeSet();
  EXPECT_EQ(gives, 1) << "nothing disabled: nothing given";
  EXPECT_FALSE(boss->isInvulnerable) << "and the set still ends";
}

TEST_F(FinalFightTest, WavesComeInTurnAndAPhaseThreeWaveHasThreeOrbsOnARingOfFour) {
  Enemy* boss = Fight();
  ASSERT_NE(boss, nullptr);
  // The clock is pulled forward instead of waiting out the 30 s.
  fight->nextOrbsFollowingTime = MyTime::time + 0.1f;
  Seconds(0.2f);
  EXPECT_EQ(ActiveOrbs(), 1) << "phase 0: one orb";
  const float base = 45;
  // The next wave is drawn at 0.6 to 1.4 times the base, so 27 to 63 s later. It is counted from
  // the wave, which came shortly before this reading; the lower bound gets 0.3 s of slack for
  // that.
  EXPECT_GE(fight->nextOrbsFollowingTime, MyTime::time + 0.6f * base - 0.3f);
  EXPECT_LE(fight->nextOrbsFollowingTime, MyTime::time + 1.4f * base);

  HitTo(*boss, 0.2f);
  ASSERT_EQ(fight->currentPhase(), 3);
  EXPECT_EQ(fight->GetNumOrbs(), 3);
  fight->nextOrbsBleedTime = MyTime::time + 0.05f;
  Seconds(0.1f);
  std::vector<Vector3> offsets;
  for (BossOrbBleed* o : engine::FindObjectsOfType<BossOrbBleed>()) offsets.push_back(o->offset);
  ASSERT_EQ(offsets.size(), 3u);
  // Phase 3 spaces its orbs as if there were four, 90 degrees apart at radius 15, and fills the
  // places at 0, 90 and 180 degrees. The fourth place, (0, -15, -15), stays open. Comparing by
  // index relies on the search returning the orbs in the order of their places.
  const Vector3 expected[] = {{15, -15, 0}, {0, -15, 15}, {-15, -15, 0}};
  for (int i = 0; i < 3; ++i) EXPECT_LT((offsets[i] - expected[i]).magnitude(), 1e-3f) << "orb " << i;
}

TEST_F(FinalFightTest, GoonsComeSixtySecondsAfterTheSpawnAndAgainSixtyAfterTheLastLeaves) {
  const float t = MyTime::time;
  Enemy* boss = Fight();
  ASSERT_NE(boss, nullptr);
  // Puts the orb waves out of reach, so the long wait holds nothing but the goon clock.
  fight->nextOrbsFollowingTime = fight->nextOrbsShootyTime = fight->nextOrbsBleedTime = 1e9f;
  Seconds(59.5f - (MyTime::time - t));
  EXPECT_TRUE(fight->goons.empty());
  Seconds(1);
  ASSERT_EQ(fight->goons.size(), 2u) << "phase 0 + 2";
  for (const auto& g : fight->goons) {
    EXPECT_EQ(g->enemyData->enemyName, EEnemy::ForestGuardian) << "the first stage's boss kind";
    EXPECT_FLOAT_EQ(g->maxHp, 600);
    EXPECT_FLOAT_EQ(g->speedMultiplier, 0.6f);
    EXPECT_FALSE(g->allowSpecialAttacks);
  }
  Seconds(1);  // risen
  // Copied because dead goons leave the controller's own list. The second before it matters as
  // well: a goon still rising would refuse the kill.
  std::vector<engine::Handle<Enemy>> group = fight->goons;
  for (const auto& g : group) g->Kill("Test");
  Seconds(3);
  ASSERT_TRUE(fight->goons.empty());
  const float goneAt = fight->goonsDeadAtTime;
  EXPECT_GT(goneAt, t + 60);
  // Measured from the controller's own record of the last goon leaving, not from the kills, since
  // the goons take some of those 3 s to go.
  Seconds(goneAt + 59.5f - MyTime::time);
  EXPECT_TRUE(fight->goons.empty());
  Seconds(1);
  EXPECT_FALSE(fight->goons.empty()) << "the next group 60 s after the last one left";
}

TEST_F(FinalFightTest, TheBossLeavingPlayClearsTheArenaRaisesTheTimerAndAnnouncesTheVictory) {
  Enemy* boss = Fight();
  ASSERT_NE(boss, nullptr);
  // With the 3.6 s in Fight() this is 14.6 s after the spawn, past the last theft. The hit below
  // then starts a set that is left uncharged, so the release has both weapons to restore and
  // pylons to clear.
  Seconds(11);
  ASSERT_FALSE(weapons[3].enabled);
  HitTo(*boss, 0.7f);
  std::vector<engine::Handle<BossPylon>> set = fight->activePylons;
  ASSERT_EQ(set.size(), 3u);
  MyTime::stageTimer = 100;
  std::vector<bool> defeated;
  std::vector<float> times;
  // The check sits inside the handler because only there can the order be seen. The timer goes
  // from 100 to 590, ten below the stage time of 600, while the second event still reports the 100
  // it had before.
  auto a = FinalFightController::A_BossDefeated.AddLambda([&](bool v) {
    defeated.push_back(v);
    EXPECT_EQ(MyTime::stageTimer, 590) << "the timer is raised before the announcement";
  });
  auto b = FinalFightController::A_BossDefeatedTime.AddLambda([&](float v) { times.push_back(v); });
  // The boss still has about 70 % of its hp: leaving play is what ends the fight here, not a
  // killing hit.
  boss->ReleaseToPool();
  EXPECT_EQ(defeated, std::vector<bool>{false});
  EXPECT_EQ(times, std::vector<float>{100});
  EXPECT_TRUE(fight->isBossDefeated());
  EXPECT_FALSE(FinalFightController::isFightingFinalBoss);
  EXPECT_TRUE(fight->activePylons.empty());
  for (const auto& w : weapons) EXPECT_TRUE(w.enabled) << "every weapon restored";
  Seconds(2.2f);
  for (const auto& p : set) EXPECT_FALSE(p->gameObject().activeSelf()) << "despawned pylons sink";
  FinalFightController::A_BossDefeated.RemoveToken(a);
  FinalFightController::A_BossDefeatedTime.RemoveToken(b);
}

}  // namespace
