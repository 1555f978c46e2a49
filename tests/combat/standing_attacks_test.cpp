// Standing attacks. Damage auras: tick rates and their floors, the ice aura's particle counts and
// freeze, a crowd in one combat-aura tick, enemies dying this frame, the size change's edge and
// eased look. The ring: orb count, spin cap, reach, pause floor, per-orb hit interval and hits
// through the fade-out. The beam: its length, mark, blow, sweep, toggle, width, whip and empty
// field. The breath: rest, hit interval, linger, size, turn rate, flame speed. The aegis: charge
// regrowth, spending, return, blast cone, piece cap and attack-speed waits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/aegis_attack.h"
#include "combat/chunkers_attack.h"
#include "combat/damage_auras.h"
#include "combat/dragons_breath.h"
#include "combat/laser_beam_attack.h"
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

// Fixture for the standing attacks. It builds a combat stage, records damage and hit effects
// through the combat hooks, and lets a test build a weapon, stand its attack at the player and
// then read back who was hit and when.
class StandingAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc.damage, MyTime::time}); });
    // The hook is replaced after the stage member has been built. Just the sound flag is kept, so
    // the length of the list gives the number of effects and its values tell which of them asked
    // for a sound.
    CombatContext::services.enemyHitEffect = [this](Vector3, Vector3, bool, EWeapon, engine::GameObject*, bool sfx) {
      effects.push_back(sfx);
    };
  }
  // The damage event is static and its handler captures this fixture, so it is cleared here,
  // before the members that the handler writes to are destroyed.
  void TearDown() override { Enemy::A_Damage.Clear(); }
  // Builds a weapon with predictable numbers. The fields are filled in before Init runs, and the
  // weapon is returned unattached: nothing attacks until Stand is called with it.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, float endCooldown = 1, float duration = 3) {
    auto data = stage->MakeWeaponData(kind);
    // Stand looks the attack's template up by this name, so the two have to agree.
    data->attack = "attacks/" + std::string(engine::EnumName(kind));
    data->isAura = true;
    // A negative chance keeps random crits out of the damage that tests compare exactly, such as
    // the beam's blow of 60.
    data->critChance = -0.01f;
    data->endCooldown = endCooldown;
    data->attackDuration = duration;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // The weapon's standing attack at the player's feet, as the holder makes it.
  template <class A>
  A* Stand(WeaponBase& weapon) {
    // Find's result is dereferenced at once, so the weapon's kind must have a registered template.
    // The copy is parented to the player's transform and therefore moves along when a test moves
    // the player.
    engine::GameObject* made = engine::Instantiate(*WeaponTemplates::Find(weapon.weaponData->attack),
                                                   &stage->player->transform(), false);
    made->SetActive(true);
    A* attack = made->GetComponent<A>();
    // The attack gets the weapon's address and goes on reacting to its upgrades, so the weapon has
    // to stay alive for as long as the attack is stepped.
    attack->Set(&weapon);
    return attack;
  }
  // Sends a single modifier through the weapon's own upgrade path, so an attack that already
  // stands hears of it. A flat value adds to a base of 1: Projectiles with 59 gives 60, and
  // AttackSpeed with 9 turns a 2 s cooldown into 0.2 s.
  static void Upgrade(WeaponBase& weapon, EStat stat, EStatModifyType type, float value) {
    StatModifierList offer = {MakeStatModifier(stat, type, value)};
    weapon.Upgrade(&offer);
  }
  // Times come back in the order the damage was dealt, so neighbours can be subtracted to get the
  // interval. Enemies are matched by pointer alone.
  std::vector<float> HitTimes(const Enemy* e) const {
    std::vector<float> times;
    for (const Hit& h : hits)
      if (h.enemy == e) times.push_back(h.time);
    return times;
  }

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
    // The old stage is dropped first. Assigning the new one directly would construct it while the
    // old one still existed.
    stage = nullptr;
    stage = std::make_unique<CombatStage>();
    SetUp();
    Enemy* inside = stage->AddDummy({1.5f, 0, 0}, 1e9f);
    // 0.01 s is far below both floors, so the measured interval is the floor itself.
    auto weapon = Weapon(c.kind, /*endCooldown=*/0.01f);
    CircularAura* aura = Stand<CircularAura>(*weapon);
    EXPECT_FLOAT_EQ(aura->cooldown, c.interval);
    // 60 steps of 0.02 s make 1.2 s. Even at the slowest accepted rate for the ice aura, about
    // 0.08 s a tick, that is some 15 hits, enough for the check on more than 10.
    stage->Steps(60);
    std::vector<float> times = HitTimes(inside);
    ASSERT_GT(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
      // A tick can fall on a physics step alone, so it may come up to 0.02 s late but not early.
      // For the 0.06 s floor the accepted gap runs from 0.059 to 0.081 s.
      EXPECT_GE(times[i] - times[i - 1], c.interval - 1e-3f);
      EXPECT_LE(times[i] - times[i - 1], c.interval + 0.02f + 1e-3f);
    }
    // Hits are matched by address, and an enemy on the next stage could be given the address of
    // one from this stage.
    hits.clear();
  }
}

TEST_F(StandingAttackTest, TheIceAurasParticlesThinAsItTicksFaster) {
  struct Case {
    float cooldown;
    int smoke, snow;
  };
  // The weapons outlive the loop: a destroyed aura is only gone at the end of the frame, and until
  // then it still hears the next weapon's stat updates.
  std::vector<std::unique_ptr<WeaponBase>> weapons;
  // The counts fall with the interval: 0.5 s gives 11 smoke and 15 snow, 0.23 s gives 6 and 8. The
  // 0.01 s weapon ticks at the aura's 0.06 s floor, where 2 of each remain.
  for (const Case& c : {Case{0.23f, 6, 8}, Case{0.5f, 11, 15}, Case{0.01f, 2, 2}}) {
    SCOPED_TRACE(c.cooldown);
    WeaponBase* weapon = weapons.emplace_back(Weapon(EWeapon::Frostwalker, c.cooldown)).get();
    IceAura* ice = Stand<IceAura>(*weapon);
    EXPECT_EQ(ice->smokeBurstCount, c.smoke);
    EXPECT_EQ(ice->snowBurstCount, c.snow);
    engine::Destroy(&ice->gameObject());
  }
}

TEST_F(StandingAttackTest, IceFreezesForTheWeaponsOwnDurationValueAndSparesTheDying) {
  Enemy* frozen = stage->AddDummy({1.5f, 0, 0}, 1e9f);
  Enemy* dying = stage->AddDummy({-1.5f, 0, 0}, 1e9f);
  // The enemy keeps its full health and stands in reach, so this flag is the sole reason for the
  // aura to pass it over.
  dying->isDyingNextFrame = true;
  auto weapon = Weapon(EWeapon::Frostwalker, 1, /*duration=*/3);
  weapon->weaponData->maxDuration = 2;  // caps the weapon's duration, not its own value
  ASSERT_FLOAT_EQ(WeaponUtility::GetDuration(*weapon), 2);
  IceAura* ice = Stand<IceAura>(*weapon);
  // One tick run by hand. The enemies themselves are not stepped, so the freeze is still waiting
  // in debuffsToAdd, where its duration and stacks can be read.
  ice->FixedUpdate();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].enemy, frozen);
  ASSERT_TRUE(frozen->debuffsToAdd.count(EDebuff::Freeze));
  EXPECT_FLOAT_EQ(frozen->debuffsToAdd.find(EDebuff::Freeze)->second.duration, 3);
  EXPECT_EQ(frozen->debuffsToAdd.find(EDebuff::Freeze)->second.stacks, 1);
  EXPECT_FALSE(dying->debuffsToAdd.count(EDebuff::Freeze));
  EXPECT_EQ(effects, (std::vector<bool>{true}));
}

TEST_F(StandingAttackTest, ACombatAuraDamagesACrowdInOneTickWithTwentyEffects) {
  std::vector<Enemy*> crowd;
  for (int i = 0; i < 90; ++i) {
    // The crowd spirals outwards from 0.8 to 0.8 + 0.03 * 89 = 3.47, so all 90 stand inside the
    // aura's radius of 4.
    float a = static_cast<float>(i) * 0.7f, r = 0.8f + 0.03f * static_cast<float>(i);
    crowd.push_back(stage->AddDummy({r * std::cos(a), 0, r * std::sin(a)}, 1e9f));
  }
  auto weapon = Weapon(EWeapon::Aura);
  CombatAura* aura = Stand<CombatAura>(*weapon);
  aura->FixedUpdate();
  EXPECT_EQ(hits.size(), 90u);
  for (Enemy* e : crowd) EXPECT_EQ(HitTimes(e).size(), 1u);
  // The cap applies to the effects and not to the damage: 90 enemies are hurt, 20 effects appear,
  // and the first alone carries the sound.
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
  // No time has passed since the tick above, so without this reset the aura would still be waiting
  // and the second call would hit nobody, whatever its radius.
  aura->nextCheckDamageTime = 0;
  aura->FixedUpdate();
  EXPECT_EQ(HitTimes(beyond).size(), 1u) << "the damage edge moved at once";
  stage->Frames(30);  // half a second
  const float half = aura->transform().localScale().x;
  // Halfway in time between 4 and 8. The bounds are wide because the test asks that the look is
  // under way, not which easing curve it follows.
  EXPECT_GT(half, 4.5f);
  EXPECT_LT(half, 7.5f);
  // 61 frames since the upgrade, just over one second at 60 frames a second, so the look must have
  // arrived exactly at 8.
  stage->Frames(31);
  EXPECT_FLOAT_EQ(aura->transform().localScale().x, 8);
}

TEST_F(StandingAttackTest, TheRingShowsAtMostFortyNineOrbsAndRunsItsPhasesWithNone) {
  auto weapon = Weapon(EWeapon::Chakram);
  Upgrade(*weapon, EStat::Projectiles, EStatModifyType::Flat, 59);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  ASSERT_EQ(WeaponUtility::GetAttackQuantity(*weapon), 60);
  int shown = 0;
  for (auto& orb : ring->prefabs) shown += orb->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 49);
  EXPECT_EQ(ring->amount, 49);

  // An empty ring must not stall the attack: the phases are driven by time and not by the orbs.
  ring->SetAmount(0);
  for (auto& orb : ring->prefabs) EXPECT_FALSE(orb->activeSelf());
  const float started = ring->startTime;
  // Covers a whole phase, its pause and a little more. With 3 s and 1 s that is 4.1 s, about 205
  // steps, so the next phase has begun and is still running.
  stage->Steps(static_cast<int>((chunkers->duration + chunkers->cooldown + 0.1f) / 0.02f));
  EXPECT_GT(ring->startTime, started) << "the next phase still starts";
  EXPECT_TRUE(chunkers->isAttacking);
}

TEST_F(StandingAttackTest, TheRingsSpinReachAndPauseFollowTheWeapon) {
  auto weapon = Weapon(EWeapon::Chakram, /*endCooldown=*/2);
  Upgrade(*weapon, EStat::ProjectileSpeedMultiplier, EStatModifyType::Flat, 9);  // speed 10
  Upgrade(*weapon, EStat::SizeMultiplier, EStatModifyType::Flat, 1);            // size 2
  // Attack speed 201 would shrink the 2 s cooldown to about 0.01 s. That is below a tenth of the
  // end cooldown, so the pause stops at 0.2 s.
  Upgrade(*weapon, EStat::AttackSpeed, EStatModifyType::Flat, 200);              // a tiny cooldown
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  EXPECT_FLOAT_EQ(ring->rotationSpeed, 450) << "500 asked, 450 the most";
  EXPECT_NEAR(ring->distance, 6.66f, 1e-4f);
  EXPECT_FLOAT_EQ(chunkers->cooldown, 0.2f) << "a tenth of the end cooldown";
  stage->Steps(1);
  ASSERT_TRUE(chunkers->isAttacking);
  EXPECT_NEAR(chunkers->nextStartTime - chunkers->stopTime, 0.2f, 1e-4f);

  const Vector3 before = ring->transform().forward();
  // The turn is kept short on purpose: Angle reports no more than 180 degrees, so a longer spin
  // would fold back and read too small.
  stage->Frames(12);  // 0.2 s: 90 degrees
  const float turned = Vector3::Angle(before, ring->transform().forward());
  EXPECT_NEAR(turned, 450 * MyTime::deltaTime * 12, 1.0f);

  while (MyTime::time < chunkers->stopTime - 0.02f) stage->Frames(1);
  stage->Frames(1);
  // At the phase's end the orb sits width + 2 + 6.66 out (the stand-in player is 1 wide).
  const Vector3 local = ring->prefabs[0]->transform().localPosition();
  EXPECT_NEAR(local.magnitude(), 1 + 2 + 6.66f, 0.05f);
}

TEST_F(StandingAttackTest, EachOrbHitsAnEnemyOnceInPointFourSecondsAndTwoOrbsBothHit) {
  // About 42 units away, far beyond the orbs, so the hits counted here come from the direct
  // HitEnemy calls.
  Enemy* enemy = stage->AddDummy({30, 0, 30}, 1e9f);
  auto weapon = Weapon(EWeapon::Chakram);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  EXPECT_TRUE(ring->HitEnemy(0, *enemy->collider));
  EXPECT_FALSE(ring->HitEnemy(0, *enemy->collider));
  EXPECT_TRUE(ring->HitEnemy(1, *enemy->collider)) << "another orb keeps its own books";
  // The clock is moved by hand without stepping the stage. 0.39 s is still inside the 0.4 s
  // interval, and the next 0.02 s bring it to 0.41 s, just past it.
  MyTime::time += 0.39f;
  EXPECT_FALSE(ring->HitEnemy(0, *enemy->collider));
  MyTime::time += 0.02f;
  EXPECT_TRUE(ring->HitEnemy(0, *enemy->collider));
  // One hit for each call that returned true: orb 0, orb 1, and orb 0 again after the wait.
  // Refused calls must deal no damage.
  EXPECT_EQ(HitTimes(enemy).size(), 3u);
}

TEST_F(StandingAttackTest, TheRingHitsThroughItsFadeOutAndNotAfter) {
  // The 3 s pause is much longer than the fade, so no new phase can start and bring the hitboxes
  // back during the checks.
  auto weapon = Weapon(EWeapon::Chakram, 3, /*duration=*/1);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*weapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  Enemy* enemy = stage->AddDummy({50, 0, 50}, 1e9f);
  stage->Steps(1);
  while (chunkers->isAttacking) stage->Steps(1);
  // Fading out: an enemy where the orb is gets hit.
  auto hitAtOrb = [&] {
    enemy->transform().SetPosition(ring->prefabs[0]->transform().position());
    // The enemy was moved through its transform, so physics has to be told before the hitbox query
    // can find it at the orb.
    engine::Physics::SyncTransforms();
    size_t before = hits.size();
    // Forgets earlier hits. Otherwise a miss could come from the 0.4 s interval per orb and not
    // from the fade having ended.
    ring->projectileEnemiesCooldowns.clear();
    ring->StepHitboxes();
    return hits.size() > before;
  };
  stage->Frames(6);  // 0.1 s into the 0.25 s fade
  EXPECT_TRUE(ring->CanHitbox());
  EXPECT_TRUE(hitAtOrb());
  // 16 frames in all, about 0.27 s, so the 0.25 s fade is over.
  stage->Frames(10);
  EXPECT_FALSE(ring->CanHitbox());
  EXPECT_FALSE(hitAtOrb());
}


// ---- Laser beam ---------------------------------------------------------------------------------

TEST_F(StandingAttackTest, ABeamLastsItsDurationMarksItsTargetAndEndsWithTheBlow) {
  Enemy* target = stage->AddDummy({0, 1, 10}, 1e9f);
  auto weapon = Weapon(EWeapon::Whip, /*endCooldown=*/1.5f, /*duration=*/2);
  LaserBeamAttack* laser = Stand<LaserBeamAttack>(*weapon);
  stage->Steps(1);
  ASSERT_TRUE(laser->isShooting);
  const float started = laser->laserStartedAtTime;
  // Depending on the order inside the step, the mark is either still queued or already applied, so
  // both places are accepted.
  ASSERT_TRUE(target->debuffsToAdd.count(EDebuff::Echo) || target->HasDebuff(EDebuff::Echo));
  if (target->debuffsToAdd.count(EDebuff::Echo))
    EXPECT_FLOAT_EQ(target->debuffsToAdd.find(EDebuff::Echo)->second.duration, 4);
  // The next beam is scheduled when this one starts, from beam time, end cooldown and one more
  // second: 2 + 1.5 + 1 = 4.5 s.
  EXPECT_FLOAT_EQ(laser->laserReadyTime - started, 2 + 1.5f + 1);
  while (laser->isShooting && MyTime::time < started + 3) stage->Steps(1);
  // The loop gives up after 3 s so that a beam that never stops cannot hang the test. Such a beam
  // fails here, with 3 against 2.
  EXPECT_NEAR(MyTime::time - started, 2, 0.03f);
  ASSERT_EQ(HitTimes(target).size(), 1u) << "the target takes only the final blow";
  EXPECT_FLOAT_EQ(hits.back().damage, 10 * 2 * 3);
  EXPECT_FALSE(target->HasDebuff(EDebuff::Echo));
  EXPECT_TRUE(laser->explosionFx->activeSelf());
  while (!laser->isShooting && MyTime::time < started + 6) stage->Steps(1);
  EXPECT_NEAR(laser->laserStartedAtTime - started, 4.5f, 0.03f);
}

TEST_F(StandingAttackTest, OthersInTheBeamAreCutEveryHalfSecondAndTheSweepTrailsOneStep) {
  Enemy* target = stage->AddDummy({0, 1, 10}, 1e9f);
  auto weapon = Weapon(EWeapon::Whip, 1.5f, 2);
  LaserBeamAttack* laser = Stand<LaserBeamAttack>(*weapon);
  stage->Steps(1);
  ASSERT_EQ(laser->target.get(), target);
  Enemy* onTheLine = stage->AddDummy({0, 1, 5}, 1e9f);  // comes in once the beam is locked
  // 90 steps with the first one, 1.8 s in all. The 2 s beam is still on, which is why its target
  // has not been hurt yet.
  stage->Steps(89);
  std::vector<float> times = HitTimes(onTheLine);
  ASSERT_GE(times.size(), 3u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.5f - 1e-4f);
  EXPECT_TRUE(HitTimes(target).empty());

  // Sideways: the box runs from the previous step's start to the current end, so a jump of the
  // player reaches an enemy on the new line one step later.
  onTheLine->transform().SetPosition({100, 0, 100});
  engine::Physics::SyncTransforms();
  // From a player at x = -3 and z = 0 to the target at x = 0 and z = 10, the halfway point at z =
  // 5 lies at x = -1.5, which is where this enemy stands.
  Enemy* left = stage->AddDummy({-1.5f, 1, 5}, 1e9f);  // on the line from x = -3 to the target
  stage->player->transform().SetPosition({3, 0, 0});
  // Two steps, so that the remembered start of the beam has also moved to x = 3 and the box lies
  // wholly on the far side of this enemy.
  stage->Steps(2);
  ASSERT_TRUE(laser->isShooting);
  EXPECT_TRUE(HitTimes(left).empty());
  stage->player->transform().SetPosition({-3, 0, 0});
  stage->Steps(1);
  EXPECT_TRUE(HitTimes(left).empty()) << "this step's box still starts where the beam started before";
  // Now both the remembered start and the current one are at x = -3. This is step 94, or 1.88 s,
  // so the beam has not ended by itself.
  stage->Steps(1);
  EXPECT_EQ(HitTimes(left).size(), 1u);
}

TEST_F(StandingAttackTest, TogglingAnyWeaponEndsTheBeamWithItsBlowWithoutBringingTheNextForward) {
  Enemy* target = stage->AddDummy({0, 1, 10}, 1e9f);
  auto weapon = Weapon(EWeapon::Whip, 1.5f, 2);
  auto other = Weapon(EWeapon::FireStaff);
  LaserBeamAttack* laser = Stand<LaserBeamAttack>(*weapon);
  stage->Steps(10);
  ASSERT_TRUE(laser->isShooting);
  const float ready = laser->laserReadyTime;
  ASSERT_NE(AuraAttacks::weaponToggledEvent, nullptr);
  // The event carries the other weapon, not the beam's own, and must still end the beam.
  AuraAttacks::weaponToggledEvent->Raise(other.get());
  EXPECT_FALSE(laser->isShooting);
  EXPECT_EQ(laser->finalBlows, 1);
  EXPECT_EQ(HitTimes(target).size(), 1u);
  EXPECT_FALSE(target->HasDebuff(EDebuff::Echo));
  EXPECT_TRUE(laser->explosionFx->activeSelf());
  // Cutting the beam short earns nothing: the ready time set at its start stays as it was.
  EXPECT_FLOAT_EQ(laser->laserReadyTime, ready);
}

TEST_F(StandingAttackTest, ABeamWhoseTargetIsReusedEndsWithoutItsBlow) {
  Enemy* target = stage->AddDummy({0, 1, 10}, 1e9f);
  auto weapon = Weapon(EWeapon::Whip, 1.5f, 2);
  LaserBeamAttack* laser = Stand<LaserBeamAttack>(*weapon);
  stage->Steps(10);
  ASSERT_TRUE(laser->isShooting);
  // The pointer still leads to a live object after reuse, so the changed id is all that shows the
  // beam its target is gone. Without that check the blow would land on a newcomer.
  target->id += 1000;  // released and taken again as a new enemy
  stage->Steps(1);
  EXPECT_FALSE(laser->isShooting);
  EXPECT_EQ(laser->finalBlows, 0);
  EXPECT_TRUE(HitTimes(target).empty());
  EXPECT_FALSE(laser->explosionFx->activeSelf());
}

TEST_F(StandingAttackTest, TheBeamsWidthFollowsTheSizeAndItsWhipStraightensAfterASecond) {
  stage->AddDummy({0, 1, 10}, 1e9f);
  auto weapon = Weapon(EWeapon::Whip, 1.5f, 2);
  Upgrade(*weapon, EStat::SizeMultiplier, EStatModifyType::Flat, 2);
  LaserBeamAttack* laser = Stand<LaserBeamAttack>(*weapon);
  EXPECT_FLOAT_EQ(laser->GetRadius(), 1.5f);
  stage->Frames(10);
  ASSERT_TRUE(laser->isShooting);
  EXPECT_FLOAT_EQ(laser->linerenderer->startWidth, 1.5f);
  EXPECT_EQ(laser->linerenderer->points.size(), 21u) << "whipping out";
  // 65 frames make about 1.08 s, past the one-second whip and well within the 2 s beam.
  stage->Frames(55);
  ASSERT_TRUE(laser->isShooting);
  EXPECT_EQ(laser->linerenderer->points.size(), 2u) << "a straight line after a second";
}

TEST_F(StandingAttackTest, WithNobodyInRangeTheReadyTimeCreepsInHalfSecondsFromItsOldValue) {
  auto weapon = Weapon(EWeapon::Whip, 1.5f, 2);
  LaserBeamAttack* laser = Stand<LaserBeamAttack>(*weapon);
  stage->Frames(3);
  // Three frames without a target add half a second each: 0.5, 1.0, 1.5.
  EXPECT_FLOAT_EQ(laser->laserReadyTime, 1.5f);
  EXPECT_FALSE(laser->isShooting);
}

// ---- Flame breath -------------------------------------------------------------------------------

TEST_F(StandingAttackTest, TheBreathRestsHalfItsEndCooldownAndFirstBurnsOneRestAfterItIsTaken) {
  auto weapon = Weapon(EWeapon::DragonsBreath, /*endCooldown=*/2, /*duration=*/1.2f);
  Upgrade(*weapon, EStat::AttackSpeed, EStatModifyType::Flat, 9);  // the weapon's cooldown 0.2 s
  ASSERT_NEAR(WeaponUtility::GetWeaponCooldown(*weapon), 0.2f, 1e-5f);
  const float taken = MyTime::time;
  auto* breath = Stand<ProjectileDragonsBreath>(*weapon);
  // Half the end cooldown of 2 s. The 0.2 s weapon cooldown reached through attack speed does not
  // shorten the rest to its own length.
  EXPECT_FLOAT_EQ(breath->cooldown, 1);
  EXPECT_FLOAT_EQ(breath->startTime, taken + 1);
  while (!breath->isActive && MyTime::time < taken + 2) stage->Steps(1);
  EXPECT_NEAR(MyTime::time - taken, 1, 0.03f);
}

TEST_F(StandingAttackTest, ABreathBurnsAnEnemyInItsConeEveryPointThreeSecondsAndLingers) {
  Enemy* enemy = stage->AddDummy({0, 0, 4}, 1e9f);
  auto weapon = Weapon(EWeapon::DragonsBreath, 2, /*duration=*/1.2f);
  auto* breath = Stand<ProjectileDragonsBreath>(*weapon);
  while (!breath->isActive) stage->Steps(1);
  while (breath->isActive) stage->Steps(1);
  std::vector<float> times = HitTimes(enemy);
  ASSERT_GE(times.size(), 3u);
  // A burn waits for a physics step, so the gap may be off by one step of 0.02 s, plus rounding.
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.3f, 0.021f);

  // Just stopped: one entering within the 0.2 s linger is burnt, one entering later is not.
  Enemy* late = stage->AddDummy({100, 0, 100}, 1e9f);
  Enemy* lingering = stage->AddDummy({0, 0, 5}, 1e9f);
  // 0.06 s after the stop, inside the linger. The 0.3 s hit interval is longer than the 0.2 s
  // linger, so there can be no second burn.
  stage->Steps(3);
  EXPECT_EQ(HitTimes(lingering).size(), 1u);
  stage->Steps(10);
  late->transform().SetPosition({0.5f, 0, 5});
  engine::Physics::SyncTransforms();
  // 18 steps, or 0.36 s, since the breath stopped. The linger is over and the 1 s rest is not, so
  // no new breath can burn the enemy.
  stage->Steps(5);
  EXPECT_TRUE(HitTimes(late).empty());
}

TEST_F(StandingAttackTest, ABreathsConeLengthensAtOnceAndItsLookEasesOverPointEightSeconds) {
  auto weapon = Weapon(EWeapon::DragonsBreath, 2);
  auto* breath = Stand<ProjectileDragonsBreath>(*weapon);
  stage->Frames(60);
  EXPECT_FLOAT_EQ(breath->range, 8);
  EXPECT_FLOAT_EQ(breath->transform().localScale().x, 2);
  Upgrade(*weapon, EStat::SizeMultiplier, EStatModifyType::Flat, 1);
  EXPECT_FLOAT_EQ(breath->range, 16);
  stage->Frames(24);  // 0.4 s
  // 0.4 s is half of the 0.8 s ease, so the scale should be near the middle of 2 and 4.
  EXPECT_NEAR(breath->transform().localScale().x, 3, 0.25f);
  stage->Frames(25);
  EXPECT_FLOAT_EQ(breath->transform().localScale().x, 4);
}

TEST_F(StandingAttackTest, ABreathTurnsAtMostFifteenHundredDegreesASecond) {
  Enemy* behind = stage->AddDummy({0, 0, -5}, 1e9f);
  (void)behind;
  auto weapon = Weapon(EWeapon::DragonsBreath, 2);
  auto* breath = Stand<ProjectileDragonsBreath>(*weapon);
  EXPECT_FLOAT_EQ(breath->rotationSpeed, 1500);
  while (!breath->isActive) stage->Steps(1);
  const Vector3 before = breath->transform().forward();
  stage->Steps(1);
  EXPECT_LE(Vector3::Angle(before, breath->transform().forward()), 1500 * 0.02f + 0.5f);
  // The target is straight behind, so the first step should use the full rate: 1500 * 0.02 = 30
  // degrees. The lower bound catches a breath that turns too slowly.
  EXPECT_GT(Vector3::Angle(before, breath->transform().forward()), 1500 * 0.02f - 0.5f);
  // A half turn at 30 degrees a step takes 6 steps, so these 10 leave room to settle.
  stage->Steps(10);
  EXPECT_LT(Vector3::Angle(breath->transform().forward(), Vector3(0, 0, -1)), 1) << "faces its target";
}

TEST_F(StandingAttackTest, TheFlamesLeaveFasterByTheVelocityAlongTheInputDirection) {
  struct Case {
    Vector3 velocity, wish;
    float speed;
  };
  // The services are shared by the whole program and the replacements below capture locals by
  // reference, so the real one is kept here and put back at the end.
  auto real = CombatContext::services.player;
  auto weapon = Weapon(EWeapon::DragonsBreath, 2);
  auto* breath = Stand<ProjectileDragonsBreath>(*weapon);
  while (!breath->isActive) stage->Steps(1);
  // The base speed is 15, and the velocity's share along the input direction is added. (5,0,0)
  // along (1,0,0) adds 5, no input adds nothing, a sideways velocity adds nothing, and (3,0,4)
  // along (0,0,1) adds 4.
  for (const Case& c : {Case{{5, 0, 0}, {1, 0, 0}, 20}, Case{{5, 0, 0}, {0, 0, 0}, 15}, Case{{0, 0, 6}, {1, 0, 0}, 15},
                        Case{{3, 0, 4}, {0, 0, 1}, 19}}) {
    CombatContext::services.player = [&](CombatPlayer& out) {
      if (!real(out)) return false;
      out.velocity = c.velocity;
      out.wishDir = c.wish;
      out.hasMovement = true;
      return true;
    };
    stage->Steps(1);
    EXPECT_NEAR(breath->flameStartSpeed, c.speed, 1e-4f);
  }
  CombatContext::services.player = real;
}

// ---- Aegis --------------------------------------------------------------------------------------

TEST_F(StandingAttackTest, AegisChargesRegrowEveryOneAndAHalfCooldownsUpToTheQuantity) {
  std::vector<float> regrown;
  AegisAttack::A_Regen.AddLambda([&](int) { regrown.push_back(MyTime::time); });
  auto weapon = Weapon(EWeapon::Aegis, /*endCooldown=*/2);
  Upgrade(*weapon, EStat::Projectiles, EStatModifyType::Flat, 2);  // 3
  const float taken = MyTime::time;
  auto* aegis = Stand<AegisAttack>(*weapon);
  stage->Steps(static_cast<int>(10.0f / 0.02f));
  // A charge takes 1.5 * 2 = 3 s and the first is there at once, so they come at 0, 3 and 6 s. The
  // 10 s run would have room for a fourth at 9 s, so three proves the cap.
  ASSERT_EQ(regrown.size(), 3u);
  EXPECT_NEAR(regrown[0] - taken, 0, 1e-4f);
  EXPECT_NEAR(regrown[1] - taken, 3, 0.03f);
  EXPECT_NEAR(regrown[2] - taken, 6, 0.03f);
  EXPECT_EQ(aegis->currentAmount, 3);
  AegisAttack::A_Regen.Clear();
}

TEST_F(StandingAttackTest, SpendingAChargeHidesAPieceAndRestartsTheRegrowthClock) {
  std::vector<int> used;
  AegisAttack::A_Used.AddLambda([&](int left) { used.push_back(left); });
  auto weapon = Weapon(EWeapon::Aegis, 2);
  Upgrade(*weapon, EStat::Projectiles, EStatModifyType::Flat, 2);
  auto* aegis = Stand<AegisAttack>(*weapon);
  // Just past 6 s, when the third charge has come and the aegis is full.
  stage->Steps(static_cast<int>(6.1f / 0.02f));
  ASSERT_EQ(aegis->currentAmount, 3);
  auto shown = [&] {
    int n = 0;
    for (auto& piece : aegis->aegisRenderer->prefabs) n += piece->activeSelf() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(), 3);
  aegis->UseShield({0, 0, 5});
  EXPECT_EQ(shown(), 2);
  EXPECT_EQ(used, (std::vector<int>{2}));
  // Spending starts a full wait of 1.5 * 2 = 3 s from now.
  EXPECT_NEAR(aegis->nextAmountTime - MyTime::time, 3, 1e-4f);
  EXPECT_TRUE(aegis->IsActive());
  AegisAttack::A_Used.Clear();
}

TEST_F(StandingAttackTest, ASpentOutAegisComesBackAfterNoLessThanPointTwoSecondsWithOneCharge) {
  auto weapon = Weapon(EWeapon::Aegis, /*endCooldown=*/0.1f);
  auto* aegis = Stand<AegisAttack>(*weapon);
  ASSERT_EQ(aegis->currentAmount, 1);
  aegis->UseShield({0, 0, 5});
  EXPECT_FALSE(aegis->IsActive());
  EXPECT_FALSE(aegis->renderer->activeSelf());
  const float spent = MyTime::time;
  while (!aegis->IsActive() && MyTime::time < spent + 1) stage->Steps(1);
  // One and a half cooldowns would be just 0.15 s, so it is the 0.2 s minimum that decides here.
  EXPECT_NEAR(MyTime::time - spent, 0.2f, 0.03f);
  EXPECT_EQ(aegis->currentAmount, 1);
}

TEST_F(StandingAttackTest, TheAegisBlastReachesTenTimesItsSizeInASixtyDegreeConeTowardsTheAttacker) {
  Enemy* inReach = stage->AddDummy({0, 0, 14}, 1e9f);
  // Size 1.5 gives a reach of 15. The near side of this enemy is at 16, half a unit before its
  // centre, and so still outside.
  Enemy* tooFar = stage->AddDummy({0, 0, 16.5f}, 1e9f);
  Enemy* offCone = stage->AddDummy({14 * std::sin(0.7f), 0, 14 * std::cos(0.7f)}, 1e9f);  // 40 degrees off
  Enemy* behind = stage->AddDummy({0, 0, -3}, 1e9f);
  auto weapon = Weapon(EWeapon::Aegis, 2);
  Upgrade(*weapon, EStat::SizeMultiplier, EStatModifyType::Flat, 0.5f);
  auto* aegis = Stand<AegisAttack>(*weapon);
  // The attacker's position sets the direction and not the reach: it stands at 3, yet the enemy at
  // 14 is hit.
  aegis->UseShield({0, 0, 3});
  EXPECT_EQ(HitTimes(inReach).size(), 1u);
  EXPECT_TRUE(HitTimes(tooFar).empty());
  EXPECT_TRUE(HitTimes(offCone).empty());
  EXPECT_TRUE(HitTimes(behind).empty());
  EXPECT_EQ(effects, (std::vector<bool>{true}));
}

TEST_F(StandingAttackTest, FortyChargesShowThirtyPieces) {
  auto weapon = Weapon(EWeapon::Aegis, /*endCooldown=*/0.02f);
  Upgrade(*weapon, EStat::Projectiles, EStatModifyType::Flat, 39);
  auto* aegis = Stand<AegisAttack>(*weapon);
  // 400 steps are 8 s. Even at 0.2 s a charge, the 39 after the first need 7.8 s.
  stage->Steps(400);
  EXPECT_EQ(aegis->currentAmount, 40);
  int shown = 0;
  for (auto& piece : aegis->aegisRenderer->prefabs) shown += piece->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 30);
}

TEST_F(StandingAttackTest, AFasterAttackSpeedShortensTheAegisWaitsAndASlowerNeverLengthensThem) {
  auto weapon = Weapon(EWeapon::Aegis, 2);
  Upgrade(*weapon, EStat::Projectiles, EStatModifyType::Flat, 2);
  auto* aegis = Stand<AegisAttack>(*weapon);
  const float pending = aegis->nextAmountTime;  // now + 3
  Upgrade(*weapon, EStat::AttackSpeed, EStatModifyType::Flat, 1);  // cooldown 1: now + 1.5
  EXPECT_FLOAT_EQ(aegis->nextAmountTime, pending) << "a weapon-stat update does not reach it";
  aegis->OnStatUpdate(EStat::AttackSpeed);
  EXPECT_FLOAT_EQ(aegis->nextAmountTime, MyTime::time + 1.5f);
  // Speed 1 + 1 - 1.5 = 0.5 makes the cooldown 4 s and the wait 6 s. The earlier of the two
  // moments is kept, so the pending charge still comes after 1.5 s.
  Upgrade(*weapon, EStat::AttackSpeed, EStatModifyType::Flat, -1.5f);  // slower than at first
  aegis->OnStatUpdate(EStat::AttackSpeed);
  EXPECT_FLOAT_EQ(aegis->nextAmountTime, MyTime::time + 1.5f);
}

}  // namespace
