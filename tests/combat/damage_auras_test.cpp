// Damage auras and the orbiting ring: tick rates and their floors, the ice aura's particle counts
// and freeze, a crowd in one combat-aura tick, enemies dying this frame, the size change's edge
// and eased look; the ring's orb count, spin cap, reach, pause floor, per-orb hit interval and
// its hits through the fade-out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/chunkers_attack.h"
#include "combat/damage_auras.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Each test reads two logs: one entry per enemy damage event with its amount and game time, and
// one sound flag per hit effect. Member initialisers run before SetUp, so the stage already exists
// when these recorders are put in place.
class StandingAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The event is static and the handler captures this fixture, so TearDown has to clear it or a
    // later test's hits would be written into a destroyed object.
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc.damage, MyTime::time}); });
    CombatContext::services.enemyHitEffect = [this](Vector3, Vector3, bool, EWeapon, engine::GameObject*, bool sfx) {
      effects.push_back(sfx);
    };
  }
  void TearDown() override { Enemy::A_Damage.Clear(); }
  // The slightly negative crit chance cancels the player's base chance, which keeps damage free of
  // crits. The fields are filled in before Init and before the weapon is built from them.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, float endCooldown = 1, float duration = 3) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = "attacks/" + std::string(engine::EnumName(kind));
    data->isAura = true;
    data->critChance = -0.01f;
    data->endCooldown = endCooldown;
    data->attackDuration = duration;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // The weapon's standing attack at the player's feet, as the holder makes it.
  template <class A>
  A* Stand(WeaponBase& weapon) {
    engine::GameObject* made = engine::Instantiate(*WeaponTemplates::Find(weapon.weaponData->attack),
                                                   &stage->player->transform(), false);
    made->SetActive(true);
    A* attack = made->GetComponent<A>();
    attack->Set(&weapon);
    return attack;
  }
  // Sends a single modifier through the weapon's normal upgrade call. Flat values add to the base:
  // 1 on a size of 1 makes it 2, which doubles an aura radius of 4 to 8.
  static void Upgrade(WeaponBase& weapon, EStat stat, EStatModifyType type, float value) {
    StatModifierList offer = {MakeStatModifier(stat, type, value)};
    weapon.Upgrade(&offer);
  }
  // Game times of one enemy's hits in the order they landed, so neighbouring entries can be
  // subtracted to get the tick interval.
  std::vector<float> HitTimes(const Enemy* e) const {
    std::vector<float> times;
    for (const Hit& h : hits)
      if (h.enemy == e) times.push_back(h.time);
    return times;
  }

  // Declared before the logs and so destroyed after them. The damage handler that writes to the
  // logs is already gone by then, because TearDown runs before any member is destroyed.
  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  struct Hit {
    Enemy* enemy;
    float damage;
    float time;
  };
  std::vector<Hit> hits;
  std::vector<bool> effects;
};

TEST_F(StandingAttackTest, AFastWeaponTicksEachAuraNoFasterThanItsFloor) {
  struct Case {
    EWeapon kind;
    float interval;
  };
  for (const Case& c : {Case{EWeapon::Frostwalker, 0.06f}, Case{EWeapon::Aura, 0.04f}}) {
    SCOPED_TRACE(engine::EnumName(c.kind));
    // Emptied first so that the old stage is gone before the next one is built; assigning directly
    // would construct the new stage while the old one still stands.
    stage = nullptr;
    stage = std::make_unique<CombatStage>();
    SetUp();
    Enemy* inside = stage->AddDummy({1.5f, 0, 0}, 1e9f);
    // 0.01 s lies below both floors, 0.06 and 0.04, so the interval measured afterwards is the
    // aura's own limit and not the weapon's cooldown.
    auto weapon = Weapon(c.kind, /*endCooldown=*/0.01f);
    CircularAura* aura = Stand<CircularAura>(*weapon);
    EXPECT_FLOAT_EQ(aura->cooldown, c.interval);
    // 60 steps of 0.02 s are 1.2 s. Even at the longest gap allowed below, 0.08 s, that leaves
    // room for about 15 ticks, enough for the check on more than 10.
    stage->Steps(60);
    std::vector<float> times = HitTimes(inside);
    ASSERT_GT(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
      // Ticks can fall only on physics steps, so a gap may run up to one 0.02 s step over the
      // interval but not under it. The 1e-3 absorbs float error in the clock. A hit recorded twice
      // would show as a gap of 0 and fail here.
      EXPECT_GE(times[i] - times[i - 1], c.interval - 1e-3f);
      EXPECT_LE(times[i] - times[i - 1], c.interval + 0.02f + 1e-3f);
    }
    // The entries point at enemies of a stage that the next round destroys, and a new enemy could
    // be given the same address.
    hits.clear();
  }
}

TEST_F(StandingAttackTest, TheIceAurasParticlesThinAsItTicksFaster) {
  struct Case {
    float cooldown;
    int smoke, snow;
  };
  // Slower ticks get bigger bursts. The last row asks for a cooldown under the aura's 0.06 s floor
  // and still keeps 2 particles of each kind, not 0.
  for (const Case& c : {Case{0.23f, 6, 8}, Case{0.5f, 11, 15}, Case{0.01f, 2, 2}}) {
    SCOPED_TRACE(c.cooldown);
    auto weapon = Weapon(EWeapon::Frostwalker, c.cooldown);
    IceAura* ice = Stand<IceAura>(*weapon);
    EXPECT_EQ(ice->smokeBurstCount, c.smoke);
    EXPECT_EQ(ice->snowBurstCount, c.snow);
    // The weapon goes out of scope at the end of this round, so the aura that was handed its
    // address must not outlive it.
    engine::Destroy(&ice->gameObject());
  }
}

TEST_F(StandingAttackTest, IceFreezesForTheWeaponsOwnDurationValueAndSparesTheDying) {
  Enemy* frozen = stage->AddDummy({1.5f, 0, 0}, 1e9f);
  Enemy* dying = stage->AddDummy({-1.5f, 0, 0}, 1e9f);
  // Both dummies stand 1.5 from the player, so this flag is the one thing that can explain why the
  // second is neither hit nor frozen.
  dying->isDyingNextFrame = true;
  auto weapon = Weapon(EWeapon::Frostwalker, 1, /*duration=*/3);
  weapon->weaponData->maxDuration = 2;  // caps the weapon's duration, not its own value
  ASSERT_FLOAT_EQ(WeaponUtility::GetDuration(*weapon), 2);
  IceAura* ice = Stand<IceAura>(*weapon);
  // Called directly to get exactly one tick without moving the clock. The hit expected below also
  // shows that a newly placed aura strikes at once and does not wait out its 1 s cooldown first.
  ice->FixedUpdate();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].enemy, frozen);
  // Has to be an ASSERT: the next lines dereference the result of find, which would be the end
  // iterator if no freeze had been queued.
  ASSERT_TRUE(frozen->debuffsToAdd.count(EDebuff::Freeze));
  EXPECT_FLOAT_EQ(frozen->debuffsToAdd.find(EDebuff::Freeze)->second.duration, 3);
  EXPECT_EQ(frozen->debuffsToAdd.find(EDebuff::Freeze)->second.stacks, 1);
  EXPECT_FALSE(dying->debuffsToAdd.count(EDebuff::Freeze));
  EXPECT_EQ(effects, (std::vector<bool>{true}));
}

TEST_F(StandingAttackTest, ACombatAuraDamagesACrowdInOneTickWithTwentyEffects) {
  std::vector<Enemy*> crowd;
  for (int i = 0; i < 90; ++i) {
    // The distance grows from 0.8 to 0.8 + 0.03 * 89 = 3.47, so all 90 dummies stand inside the
    // aura's radius of 4, while the angle step spreads them around the circle.
    float a = static_cast<float>(i) * 0.7f, r = 0.8f + 0.03f * static_cast<float>(i);
    crowd.push_back(stage->AddDummy({r * std::cos(a), 0, r * std::sin(a)}, 1e9f));
  }
  auto weapon = Weapon(EWeapon::Aura);
  CombatAura* aura = Stand<CombatAura>(*weapon);
  aura->FixedUpdate();
  EXPECT_EQ(hits.size(), 90u);
  for (Enemy* e : crowd) EXPECT_EQ(HitTimes(e).size(), 1u);
  // The limit applies to the effects alone, as all 90 enemies were damaged above. Of the 20
  // effects only the first asks for a sound, which keeps a crowd from playing one per enemy.
  ASSERT_EQ(effects.size(), 20u);
  EXPECT_TRUE(effects[0]);
  for (size_t i = 1; i < effects.size(); ++i) EXPECT_FALSE(effects[i]);
}

TEST_F(StandingAttackTest, ASizeChangeMovesTheEdgeAtOnceAndEasesTheLookOverASecond) {
  auto weapon = Weapon(EWeapon::Aura);
  CombatAura* aura = Stand<CombatAura>(*weapon);
  stage->Frames(70);  // the first growth from nothing is over
  ASSERT_FLOAT_EQ(aura->transform().localScale().x, 4);
  Enemy* beyond = stage->AddDummy({6.5f, 0, 0}, 1e9f);  // 6 to its near side: outside 4, inside 8
  aura->FixedUpdate();
  EXPECT_TRUE(HitTimes(beyond).empty());
  Upgrade(*weapon, EStat::SizeMultiplier, EStatModifyType::Flat, 1);
  EXPECT_FLOAT_EQ(aura->radius, 8);
  // The tick above has just started the cooldown. Without this reset the second FixedUpdate could
  // skip its check, and a missing hit would say nothing about the radius.
  aura->nextCheckDamageTime = 0;
  aura->FixedUpdate();
  EXPECT_EQ(HitTimes(beyond).size(), 1u) << "the damage edge moved at once";
  stage->Frames(30);  // half a second
  const float half = aura->transform().localScale().x;
  // The loose bounds leave the easing curve open. They rule out a look that jumped straight to 8
  // and one that has not left 4.
  EXPECT_GT(half, 4.5f);
  EXPECT_LT(half, 7.5f);
  // Together with the 30 frames above this makes 61, just over the one second that the easing
  // takes.
  stage->Frames(31);
  EXPECT_FLOAT_EQ(aura->transform().localScale().x, 8);
}

TEST_F(StandingAttackTest, TheRingShowsAtMostFortyNineOrbsAndRunsItsPhasesWithNone) {
  auto weapon = Weapon(EWeapon::Chakram);
  // The weapon starts with one projectile, so 59 more make the 60 asserted below, which is well
  // past what the ring will show.
  Upgrade(*weapon, EStat::Projectiles, EStatModifyType::Flat, 59);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  ASSERT_EQ(WeaponUtility::GetAttackQuantity(*weapon), 60);
  int shown = 0;
  for (auto& orb : ring->prefabs) shown += orb->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 49);
  EXPECT_EQ(ring->amount, 49);

  // With no orbs the phase timer must still run. The steps below cover one attack and one pause
  // plus 0.1 s, so the next phase has begun by the time the sound count and the attacking flag are
  // read.
  ring->SetAmount(0);
  for (auto& orb : ring->prefabs) EXPECT_FALSE(orb->activeSelf());
  const int sounds = ring->spawnSoundsPlayed;
  stage->Steps(static_cast<int>((chunkers->duration + chunkers->cooldown + 0.1f) / 0.02f));
  EXPECT_GT(ring->spawnSoundsPlayed, sounds) << "the next phase still starts and plays";
  EXPECT_TRUE(chunkers->isAttacking);
}

TEST_F(StandingAttackTest, TheRingsSpinReachAndPauseFollowTheWeapon) {
  auto weapon = Weapon(EWeapon::Chakram, /*endCooldown=*/2);
  Upgrade(*weapon, EStat::ProjectileSpeedMultiplier, EStatModifyType::Flat, 9);  // speed 10
  Upgrade(*weapon, EStat::SizeMultiplier, EStatModifyType::Flat, 1);            // size 2
  Upgrade(*weapon, EStat::AttackSpeed, EStatModifyType::Flat, 200);              // a tiny cooldown
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  // Speed 10 asks for 50 degrees per second for each unit, which is 500, and the ring stops at
  // 450.
  EXPECT_FLOAT_EQ(ring->rotationSpeed, 450) << "500 asked, 450 the most";
  EXPECT_NEAR(ring->distance, 6.66f, 1e-4f);
  EXPECT_FLOAT_EQ(chunkers->cooldown, 0.2f) << "a tenth of the end cooldown";
  // The first step begins the attack phase, which sets the stop time and the next start time
  // compared below.
  stage->Steps(1);
  ASSERT_TRUE(chunkers->isAttacking);
  EXPECT_NEAR(chunkers->nextStartTime - chunkers->stopTime, 0.2f, 1e-4f);

  const Vector3 before = ring->transform().forward();
  // Twelve frames turn the ring 90 degrees. The angle is measured without direction and cannot
  // exceed 180, so a much longer run would fold back and give a misleading value.
  stage->Frames(12);  // 0.2 s: 90 degrees
  const float turned = Vector3::Angle(before, ring->transform().forward());
  EXPECT_NEAR(turned, 450 * MyTime::deltaTime * 12, 1.0f);

  while (MyTime::time < chunkers->stopTime - 0.02f) stage->Frames(1);
  // The loop ends within 0.02 s of the stop time. One more frame brings the orb close to its full
  // reach, and the tolerance of 0.05 covers what is left.
  stage->Frames(1);
  // At the phase's end the orb sits width + 2 + 6.66 out (the stand-in player is 1 wide).
  const Vector3 local = ring->prefabs[0]->transform().localPosition();
  EXPECT_NEAR(local.magnitude(), 1 + 2 + 6.66f, 0.05f);
}

TEST_F(StandingAttackTest, EachOrbHitsAnEnemyOnceInPointFourSecondsAndTwoOrbsBothHit) {
  // About 42 units from the player and far outside the ring, so the hits counted here come from
  // the direct calls alone.
  Enemy* enemy = stage->AddDummy({30, 0, 30}, 1e9f);
  auto weapon = Weapon(EWeapon::Chakram);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  EXPECT_TRUE(ring->HitEnemy(0, *enemy->collider));
  EXPECT_FALSE(ring->HitEnemy(0, *enemy->collider));
  EXPECT_TRUE(ring->HitEnemy(1, *enemy->collider)) << "another orb keeps its own books";
  MyTime::time += 0.39f;
  EXPECT_FALSE(ring->HitEnemy(0, *enemy->collider));
  // 0.41 s after orb 0's first hit. The refused tries in between must not restart its interval, or
  // this one would be refused as well. The three hits are two by orb 0 and one by orb 1.
  MyTime::time += 0.02f;
  EXPECT_TRUE(ring->HitEnemy(0, *enemy->collider));
  EXPECT_EQ(HitTimes(enemy).size(), 3u);
}

TEST_F(StandingAttackTest, TheRingHitsThroughItsFadeOutAndNotAfter) {
  auto weapon = Weapon(EWeapon::Chakram, 3, /*duration=*/1);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  Enemy* enemy = stage->AddDummy({50, 0, 50}, 1e9f);
  // Starts the attack phase. Before this step the flag is not yet set, and the loop that waits for
  // the phase to end could fall through at once.
  stage->Steps(1);
  while (chunkers->isAttacking) stage->Steps(1);
  // Fading out: an enemy where the orb is gets hit.
  auto hitAtOrb = [&] {
    enemy->transform().SetPosition(ring->prefabs[0]->transform().position());
    // The enemy was moved by hand, so the physics world has to take over its new position before
    // the hitbox query can find it.
    engine::Physics::SyncTransforms();
    size_t before = hits.size();
    // Forgets earlier hits, so that a miss can come only from the fade state and not from the
    // per-orb hit interval.
    ring->projectileEnemiesCooldowns.clear();
    ring->StepHitboxes();
    return hits.size() > before;
  };
  stage->Frames(6);  // 0.1 s into the 0.25 s fade
  EXPECT_TRUE(ring->CanHitbox());
  EXPECT_TRUE(hitAtOrb());
  // 16 frames after the phase ended are about 0.27 s, just past the 0.25 s fade. The 3 s cooldown
  // keeps the next phase from starting in the meantime.
  stage->Frames(10);
  EXPECT_FALSE(ring->CanHitbox());
  EXPECT_FALSE(hitAtOrb());
}

}  // namespace
