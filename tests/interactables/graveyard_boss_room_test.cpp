/*
 * Runs the graveyard boss fight in simulated time, from the room's start to the open gate, and
 * checks its lamps, lava, lighting and endings. Lit lamps set both the boss's armour and the
 * room's brightness, while the lava cycle runs on a timer of its own. The fight ends when the boss
 * dies or merely leaves, which unlocks the exit, restores the light and lifts the gate. The second
 * fixture adds a charging darkness attack, which dims the room through a shared multiplier and
 * puts lamps out. The waits add up within a test, so changing one shifts the later checks.
 */
#include "interactables/graveyard_boss_room.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/effects/status_effect_target.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/ghost_king_attack_darkness.h"
#include "enemies/enemy_stage.h"
#include "enemies/fight_services.h"
#include "engine/render/render.h"
#include "interactables/crypt_interactables.h"
#include "interactables/portals.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The room with four lamps, its exit, gate and the three moving groups on an enemy stage.
class BossRoomTest : public enemytest::EnemyStageTest {
 protected:
  // Builds the room inactive and connects its parts by hand; a test starts the fight itself with
  // Activate(). The listeners for the two static events record how the fight ended.
  void SetUp() override {
    EnemyStageTest::SetUp();
    Kind(EEnemy::GhostKing, 1000);
    GameObject* go = GameObject::Create("GraveyardBossRoom");
    go->SetActive(false);
    room = go->AddComponent<GraveyardBossRoom>();
    GameObject* spawn = GameObject::Create("BossSpawn", &go->transform());
    spawn->transform().SetPosition({0, 0, 10});
    room->bossSpawnTransform = &spawn->transform();
    for (int i = 0; i < 4; ++i) {
      GameObject* lamp = GameObject::Create("Lamp", &go->transform());
      // The lamps stand at x = -30, -10, 10 and 30 with z = -20, so the nearest ones are about 22
      // m from the origin.
      lamp->transform().SetPosition({20.0f * (i - 1.5f), 0, -20});
      room->lamps.emplace_back(lamp->AddComponent<BossLamp>());
    }
    exit = GameObject::Create("Exit", &go->transform())->AddComponent<InteractableGhostBossLeave>();
    room->interactableGhostBossLeave = &exit->gameObject();
    gate = GameObject::Create("Gate", &go->transform())->AddComponent<GraveyardBossMetalGate>();
    gate->transform().SetPosition({0, 0, 30});
    room->metalGate = gate;
    // The lava, the rising objects and the pillars start at the same height, so their movements
    // can be compared with one rest position.
    for (auto* t : {&room->lava, &room->risingObjects, &room->pillars}) {
      GameObject* part = GameObject::Create("Moving", &go->transform());
      part->transform().SetPosition({0, -5, 0});
      *t = &part->transform();
    }
    defeated =
        InteractableBossSpawner::A_BossDefeated.AddLambda([this](bool final) { defeats.push_back(final); });
    died = GraveyardBossRoom::A_BossDied.AddLambda([this] { ++bossDied; });
    engine::RenderSettings::ambientLight = engine::Color(0.5f, 0.5f, 0.5f, 1);
  }
  // The events and the darkness multiplier are static: left alone, the listeners would refer to a
  // destroyed fixture and a half-finished attack would darken the next test.
  void TearDown() override {
    InteractableBossSpawner::A_BossDefeated.RemoveToken(defeated);
    GraveyardBossRoom::A_BossDied.RemoveToken(died);
    CryptBossRoom::darknessLightIntensityMultiplier = 1;
    EnemyStageTest::TearDown();
  }
  // Lights the first n lamps through the lamps themselves, so each lamp's own state changes along
  // with the room's count.
  void Light(int n) {
    for (int i = 0; i < n; ++i) room->lamps[static_cast<std::size_t>(i)]->Complete();
  }

  GraveyardBossRoom* room = nullptr;
  InteractableGhostBossLeave* exit = nullptr;
  GraveyardBossMetalGate* gate = nullptr;
  std::vector<bool> defeats;
  int bossDied = 0;
  engine::Event<bool>::Token defeated = 0;
  engine::Event<>::Token died = 0;
};

TEST_F(BossRoomTest, TheBossComesThreeSecondsAfterTheRoomStartsWithArmourByTheLampsLit) {
  MyTime::stageTimer = 80;
  Light(1);  // lit before the spawn: it counts
  room->Activate();
  EXPECT_FLOAT_EQ(MyTime::stageTimer, 0) << "the stage timer restarts";
  Seconds(2.9f);
  EXPECT_FALSE(room->hasSpawnedBoss);
  // Now 3.1 s have passed since Activate(), just beyond the 3 s delay that had not run out at 2.9
  // s.
  Seconds(0.2f);
  ASSERT_TRUE(room->hasSpawnedBoss);
  Enemy* boss = room->bossEnemy.get();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->enemyData->enemyName, EEnemy::GhostKing);
  EXPECT_TRUE(boss->IsStageBoss());
  EXPECT_TRUE(RsgController::HasSpawnedBossRoomBoss() || !RsgController::Instance)
      << "read through the generator";
  struct Row {
    int lit;
    float armor;
    int markers;
    float light;
  };
  // The light is 0.6 plus 0.1 for each lit lamp, and the markers are 4 minus the lit lamps. The
  // armour falls unevenly, from 0.95 with one lamp to 0.6 with three and 0 with four. The rows
  // must ascend, because LampActivate() only counts upwards here.
  for (const Row& row : {Row{1, 0.95f, 3, 0.7f}, Row{3, 0.6f, 1, 0.9f}, Row{4, 0, 0, 1}}) {
    while (room->lampCount < row.lit) room->LampActivate();
    EXPECT_FLOAT_EQ(boss->armor, row.armor) << row.lit;
    EXPECT_EQ(boss->armorCurrent, row.markers) << row.lit;
    EXPECT_EQ(boss->armorMax, 4);
    EXPECT_NEAR(room->currentLightIntensity, row.light, 1e-5f) << row.lit;
  }
  // Writing the count directly updates nothing else, so both refresh calls are needed before the
  // values without a lit lamp can be checked.
  room->lampCount = 0;
  room->RefreshLighting();
  room->RefreshBossArmor();
  EXPECT_FLOAT_EQ(boss->armor, 0.99f);
  EXPECT_EQ(boss->armorCurrent, 4);
  EXPECT_NEAR(room->currentLightIntensity, 0.6f, 1e-5f);
  EXPECT_NEAR(engine::RenderSettings::ambientLight.r, 0.6f * room->defaultAmbientLight.r, 1e-4f)
      << "from black";
}

// One full cycle in simulated time: the rise begins at 30 s, is complete 8.5 s later, the sinking
// begins 25 s after the rise did, and a new wait follows.
TEST_F(BossRoomTest, TheLavaCycleRisesStaysSinksAndRests) {
  room->Activate();
  const Vector3 rest = room->lava->position();
  Seconds(29.9f);
  EXPECT_EQ(room->lavaState, ELavaState::Idle);
  Seconds(0.2f);
  EXPECT_EQ(room->lavaState, ELavaState::Rising);
  // At 32.8 s the rise is 2.8 s old. The objects are more than 6 up, but the lava has not moved
  // yet, as it starts 3 s after them.
  Seconds(2.7f);
  EXPECT_NEAR(room->lava->position().y, rest.y, 1e-4f) << "the lava follows the objects 3 s later";
  EXPECT_GT(room->risingObjects->position().y, rest.y + 6);
  // The rise is now 8.7 s old, just past its 8.5 s, and the moving groups stand 13 above their
  // rest height.
  Seconds(5.9f);
  EXPECT_EQ(room->lavaState, ELavaState::UpIdle) << "up after 8.5 s";
  EXPECT_NEAR(room->pillars->position().y, rest.y + 13, 1e-3f);
  EXPECT_NEAR(room->lava->position().y, rest.y + 13, 1e-3f);
  Seconds(16.5f);  // 25 s after the rise began
  EXPECT_EQ(room->lavaState, ELavaState::Lowering);
  Seconds(7.6f);
  EXPECT_EQ(room->lavaState, ELavaState::Idle);
  EXPECT_NEAR(room->risingObjects->position().y, rest.y, 1e-3f);
  // The time left is compared, not the absolute time. The wait began when the sinking ended,
  // slightly before this line, hence the tolerance of 0.4 s.
  const float next = room->lavaStartTime - MyTime::time;
  EXPECT_NEAR(next, 30, 0.4f) << "the next rise 30 s after it is back down";
}

TEST_F(BossRoomTest, TheBossDyingMidRiseEndsTheRiseLowersAtOnceAndNoneFollows) {
  room->Activate();
  // The first rise starts at 30 s, so the boss dies about 2 s into it.
  Seconds(32);
  ASSERT_EQ(room->lavaState, ELavaState::Rising);
  ASSERT_TRUE(room->bossEnemy);
  Light(4);  // no armour left
  room->bossEnemy->Kill("Test");
  Frames(2);
  EXPECT_TRUE(room->isBossDefeated);
  EXPECT_EQ(room->lavaState, ELavaState::Rising) << "a running rise finishes";
  // At about 39 s the rise has passed its end at 38.5 s and the sinking has already begun. During
  // a fight it would stay up until 55 s.
  Seconds(7);
  EXPECT_EQ(room->lavaState, ELavaState::Lowering);
  Seconds(8);
  EXPECT_EQ(room->lavaState, ELavaState::Idle);
  // Longer than the usual 30 s wait, so a rise that was still scheduled would have started by now.
  Seconds(40);
  EXPECT_EQ(room->lavaState, ELavaState::Idle) << "no rise after the fight";
}

TEST_F(BossRoomTest, TheFightsEndKillsAllOpensTheDoorBringsTheLightBackAndLiftsTheGateOnce) {
  room->Activate();
  Seconds(3.1f);
  Enemy* boss = room->bossEnemy.get();
  ASSERT_NE(boss, nullptr);
  Seconds(2.1f);  // the boss has risen
  Enemy* other = Risen({5, 0, 5});
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(exit->CanInteract());
  Light(4);  // no armour left
  boss->Kill("Test");
  Frames(2);
  EXPECT_EQ(bossDied, 1);
  // The defeat event is raised once, with its flag false.
  EXPECT_EQ(defeats, (std::vector<bool>{false}));
  EXPECT_TRUE(other->IsDead()) << "every enemy dies with the boss";
  EXPECT_TRUE(exit->CanInteract());
  EXPECT_NEAR(room->currentLightIntensity, 1, 1e-4f) << "all four lamps were lit";
  EXPECT_FALSE(gate->isOpen);
  // With the two frames above this is still short of 3 s after the death, and the next wait goes
  // past it.
  Seconds(2.8f);
  EXPECT_FALSE(gate->isOpen);
  Seconds(0.3f);
  EXPECT_TRUE(gate->isOpen) << "3 s after the end";
  Seconds(2.1f);
  // The gate started at height 0 and has risen by 12 within about 2 s.
  EXPECT_NEAR(gate->transform().position().y, 12, 1e-3f);
  Seconds(2);
  EXPECT_NEAR(room->currentLightIntensity, 1, 1e-4f);
  // Waiting on after the end must not announce the defeat a second time.
  EXPECT_EQ(defeats.size(), 1u);
}

TEST_F(BossRoomTest, ABossThatOnlyLeavesEndsTheFightWithoutItsDeath) {
  room->Activate();
  Seconds(3.1f);
  Enemy* boss = room->bossEnemy.get();
  ASSERT_NE(boss, nullptr);
  // The boss returns to the pool without being killed. The room must notice this too, or the
  // player would stay locked in.
  boss->ReleaseToPoolNextFrame();
  Frames(2);
  EXPECT_TRUE(room->isBossDefeated);
  EXPECT_EQ(bossDied, 0);
  // The defeat event comes as it does after a kill, but the separate event for the boss's death
  // does not.
  EXPECT_EQ(defeats, (std::vector<bool>{false}));
  EXPECT_TRUE(exit->CanInteract());
}

TEST_F(BossRoomTest, AfterTheFightTheLightComesBackFromWhereItWasOverFourSeconds) {
  room->Activate();
  Seconds(3.1f);
  ASSERT_TRUE(room->bossEnemy);
  // The end is called directly, with no lamp lit, so the light has the longest way to go: from 0.6
  // to 1.
  room->BossFightOver();
  EXPECT_NEAR(room->currentLightIntensity, 0.6f, 1e-4f) << "no lamp lit";
  Seconds(0.2f);
  EXPECT_NEAR(room->currentLightIntensity, 0.6f, 1e-4f) << "not before 0.25 s";
  // At 2.25 s, 2 of the 4 s of brightening are over after the 0.25 s delay, which gives 0.6 + 0.5
  // * 0.4 = 0.8.
  Seconds(2.05f);  // halfway
  EXPECT_NEAR(room->currentLightIntensity, 0.8f, 0.02f);
  Seconds(2.2f);
  EXPECT_NEAR(room->currentLightIntensity, 1, 1e-4f) << "full after 4.25 s";
}

// The player's health as the blast sees it.
class Health : public IStatusEffectTarget {
 public:
  // The maximum health sets the blast's size: three quarters of 200 are the 150 damage expected
  // below.
  int GetMaxHp() const override { return 200; }
  bool WillDamageKill(float, bool) const override { return false; }
  void DamagePlayerExternal(float damage, float knockback, const Vector3& direction, bool ignoreShield,
                            const std::string& source, DcFlags flags, EDamageEffect,
                            engine::Handle<Enemy>) override {
    hits.push_back(Hit{damage, knockback, direction, ignoreShield, source, flags});
  }
  struct Hit {
    float damage, knockback;
    Vector3 direction;
    bool ignoreShield;
    std::string source;
    DcFlags flags;
  };
  std::vector<Hit> hits;
};

// Exactly 0.75 still gives the smaller hit of 150; below it the damage is twice the maximum
// health, 400 of 200.
TEST(GhostKingDarkness, TheBlastHitsForThreeQuartersOrTwiceBelowThreeQuartersOfTheBossesHealth) {
  EXPECT_FLOAT_EQ(GhostKingAttackDarkness::BlastDamageFor(200, 0.8f), 150);
  EXPECT_FLOAT_EQ(GhostKingAttackDarkness::BlastDamageFor(200, 0.75f), 150);
  EXPECT_FLOAT_EQ(GhostKingAttackDarkness::BlastDamageFor(200, 0.7f), 400);
}

// A running fight with a risen boss and an attack ready to charge for 2 s. The tests call Init()
// themselves, so they can set the lamps and the player's position first.
class DarknessTest : public BossRoomTest {
 protected:
  void SetUp() override {
    BossRoomTest::SetUp();
    FightServices::playerHealth = [this]() -> IStatusEffectTarget* { return &health; };
    room->Activate();
    Seconds(5.2f);  // spawned and risen
    boss = room->bossEnemy.get();
    ASSERT_NE(boss, nullptr);
    auto record = std::make_shared<EnemySpecialAttack>();
    record->attackChargeTime = 2;
    GameObject* go = GameObject::Create("Darkness");
    attack = go->AddComponent<GhostKingAttackDarkness>();
    attack->specialAttack = record;
    attack->enemy = boss;
    attack->isActive = true;
  }
  void TearDown() override {
    FightServices::playerHealth = nullptr;
    BossRoomTest::TearDown();
  }
  Health health;
  Enemy* boss = nullptr;
  GhostKingAttackDarkness* attack = nullptr;
};

TEST_F(DarknessTest, TheRoomDarkensWhileItChargesAndTheBlastHitsThePlayerOutsideTheLamps) {
  Light(2);
  attack->Init();
  EXPECT_EQ(boss->state, EEnemyState::FollowTarget) << "the boss walks back to its spawn point";
  // Half of the 2 s charge gives 1 - cos(45°), about 0.29, so the dimming follows a curve and not
  // a straight line.
  Seconds(1);  // halfway: in-sine(0.5)
  EXPECT_NEAR(CryptBossRoom::darknessLightIntensityMultiplier, 1 - std::cos(0.5f * engine::Mathf::PI / 2),
              0.03f);
  EXPECT_TRUE(GraveyardBossRoom::IsDarknessAttack());
  // At 2.15 s the blast at 2 s and its damage 0.1 s later have both happened.
  Seconds(1.15f);  // blasted, and 0.1 s later the damage
  ASSERT_EQ(health.hits.size(), 1u);
  // The boss is unhurt, so its health share is above 0.75 and the smaller hit applies.
  EXPECT_FLOAT_EQ(health.hits[0].damage, 150);
  EXPECT_FLOAT_EQ(health.hits[0].knockback, 10);
  EXPECT_TRUE(health.hits[0].ignoreShield);
  EXPECT_EQ(health.hits[0].flags, DcFlags::BypassAll);
  EXPECT_FLOAT_EQ(health.hits[0].direction.y, 0) << "horizontal";
  EXPECT_EQ(room->lampCount, 0) << "every lamp went out";
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(CryptBossRoom::darknessLightIntensityMultiplier, 1) << "the light is back";
  EXPECT_FALSE(attack->gameObject().activeSelf());
}

TEST_F(DarknessTest, InALitLampThePlayerIsSavedAndThatLampStaysLit) {
  Light(3);
  // The player is placed at this lamp, which is one of the three lit ones.
  BossLamp* holding = room->lamps[0].get();
  // The player stands in the first lamp's zone.
  RunState::playerPosition = [holding]() -> std::optional<Vector3> {
    return holding->transform().position();
  };
  // The lamps are 20 m apart, so with a radius of 3.25 the player is inside exactly one zone.
  for (auto& l : room->lamps) l->zoneRadius = 3.25f;
  attack->Init();
  Seconds(2.15f);
  EXPECT_TRUE(health.hits.empty()) << "no damage in a lit lamp";
  EXPECT_TRUE(holding->isTurnedOn);
  // The blast puts out the other lit lamps, so the count falls from 3 to 1 even though the player
  // is unharmed.
  EXPECT_FALSE(room->lamps[1]->isTurnedOn);
  EXPECT_FALSE(room->lamps[2]->isTurnedOn);
  EXPECT_EQ(room->lampCount, 1);
  // The hook holds a pointer to the lamp and must not be called after the room is gone.
  RunState::playerPosition = nullptr;
}

}  // namespace
