// The weapons' muzzles, trails and sounds from the shipped weapon_fx.json, dressed onto the combat
// templates as the boot dresses them: the file's refusals, the shot muzzle's clip and flash under
// its cooldown, the breath's start, loop and fade, the ring's loop fading in, the beam's rising
// pitch, the aegis' regrowth and use sounds, the ice aura's muzzle per tick, and trails that start
// clean from a pooled projectile.
#include "run/boot/weapon_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/aegis_attack.h"
#include "combat/chunkers_attack.h"
#include "combat/damage_auras.h"
#include "combat/dragons_breath.h"
#include "combat/laser_beam_attack.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "core/data/stat_modifier.h"
#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/attack_muzzle.h"
#include "fx/audio/random_sfx.h"
#include "fx/effect_manager.h"
#include "fx/fx_utility.h"
#include "fx/world_animation.h"
#include "run/pools/pool_manager.h"
#include "support/combat_stage.h"
#include "support/real_boot.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Clip lookup for the cases whose fault lies elsewhere: it accepts every name, so LoadText gets
// past the clip check and the refusal has to come from the field under test.
bool AnyClip(std::string_view) {
  return true;
}

// The shipped file goes in first so that the last check has something to lose: fifteen failed
// loads later, loaded() must still be true.
TEST(WeaponFxFile, TheShippedFileLoadsAndBrokenRecordsAreRefusedByKind) {
  ASSERT_TRUE(engine::Audio::LoadClipFolder(testsupport::ContentDir() + "/audio") > 0);
  engine::Status shipped = WeaponFx::Load(testsupport::ContentDir());
  EXPECT_TRUE(shipped) << shipped.message();
  EXPECT_TRUE(WeaponFx::loaded());

  // The error is matched with find, so it may be just the start of the message.
  // "Revolver.hit.timeout" pins the field's path and leaves the wording after it free.
  struct Case {
    const char* text;
    const char* error;  // a part of the message
  };
  const Case cases[] = {
      {R"({"Revolver": {"muzzle": {"clips": ["no_such_clip"]}}})",
       "Revolver.muzzle.clips: unknown clip \"no_such_clip\""},
      {R"({"Axe": {"sounds": {"throw": {"clips": ["missing"]}}}})", "Axe.sounds.throw.clips: unknown clip"},
      {R"({"Crossbow": {}})", "Crossbow: unknown weapon kind"},
      {R"({"Revolver": {"trail": {"color": "#ffffff"}}})", "Revolver.trail: the kind has no trail"},
      {R"({"Aura": {"muzzle": {"clips": ["muzzle"]}}})", "Aura.muzzle: the kind has no muzzle"},
      {R"({"Whip": {"sounds": {"start": {"clips": ["muzzle"]}}}})",
       "Whip.sounds.start: unknown sound of the kind"},
      {R"({"Katana": {"sounds": {}}})", "Katana.sounds: the kind has no standing sounds"},
      {R"({"Chakram": {"sounds": {"loop": {"clips": ["muzzle"], "volume": 2}}}})",
       "Chakram.sounds.loop.volume"},
      {R"({"Bow": {"muzzle": {"clips": []}}})", "Bow.muzzle.clips: expected a list of clip names"},
      {R"({"Bow": {"muzzel": {}}})", "Bow.muzzel: unknown field"},
      {R"({"Katana": {"hit": {"enemyClip": "hit", "wallClip": "hit_wall"}}})",
       "Katana.hit: the kind shows no hit of its own"},
      {R"({"FireStaff": {"hit": {"enemyClip": "hit"}}})", "FireStaff.hit.wallClip: expected a clip name"},
      {R"({"FireStaff": {"hit": {"enemyClip": "nope", "wallClip": "hit_wall"}}})",
       "FireStaff.hit.enemyClip: unknown clip \"nope\""},
      {R"({"Revolver": {"hit": {"enemyClip": "hit", "wallClip": "hit_wall", "timeout": 0}}})",
       "Revolver.hit.timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The expected message picks the lookup. A case that expects "unknown clip" gets one that
    // rejects every name, the others get AnyClip. In the "nope" case "hit_wall" would be rejected
    // too, so the message also shows that enemyClip is the field reported.
    const bool unknownClips = std::string(c.error).find("unknown clip") != std::string::npos;
    engine::Status status = WeaponFx::LoadText(
        c.text, unknownClips ? std::function<bool(std::string_view)>([](std::string_view) { return false; })
                             : std::function<bool(std::string_view)>(&AnyClip));
    // A case that loads after all ends the test here, since its status has no refusal to search.
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find(c.error), std::string::npos) << status.message();
  }
  // A refused file keeps the one loaded before.
  EXPECT_TRUE(WeaponFx::loaded());
  // WeaponFx is reached through static calls, so what it holds outlives this test unless it is
  // dropped.
  WeaponFx::Clear();
}

// Stage for the dressed weapons. A shooting weapon is put in stage->weapons and fires as the stage
// steps; a standing one is built on the player by Stand and driven by the same steps. The waits
// below count on a step of 0.02 s of game time.
class WeaponFxTest : public ::testing::Test {
 protected:
  // The order matters: clips first, then the file that names them, and the stage last, so the
  // templates the tests look up exist only once the effects are loaded.
  void SetUp() override {
    ASSERT_TRUE(engine::Audio::LoadClipFolder(testsupport::ContentDir() + "/audio") > 0);
    engine::Status loaded = WeaponFx::Load(testsupport::ContentDir());
    ASSERT_TRUE(loaded) << loaded.message();
    stage = std::make_unique<CombatStage>();
  }
  // Takes things down in reverse, so the stage's objects are gone before the effects data they
  // were dressed from is cleared.
  void TearDown() override {
    stage = nullptr;
    WeaponFx::Clear();
  }
  // Makes a weapon whose attack key is built from the kind's enum name, so EWeapon::Revolver gives
  // "attacks/Revolver", the key WeaponTemplates::Find takes. The caller owns the result; the stage
  // and the attacks receive its address, so it has to live through every step that uses it.
  std::unique_ptr<WeaponBase> Weapon(EWeapon kind, bool aura, float endCooldown = 1, float duration = 3) {
    auto data = stage->MakeWeaponData(kind);
    data->attack = "attacks/" + std::string(engine::EnumName(kind));
    data->isAura = aura;
    data->critChance = -0.01f;
    data->endCooldown = endCooldown;
    data->attackDuration = duration;
    (void)data->Init();
    return std::make_unique<WeaponBase>(data);
  }
  // Puts a standing weapon's attack under the player without going through stage->weapons. The
  // template must exist and carry an A, as both lookups are used directly. Set comes after
  // activation, and the attack is returned ready to be stepped.
  template <class A>
  A* Stand(WeaponBase& weapon) {
    engine::GameObject* made = engine::Instantiate(*WeaponTemplates::Find(weapon.weaponData->attack),
                                                   &stage->player->transform(), false);
    made->SetActive(true);
    A* attack = made->GetComponent<A>();
    attack->Set(&weapon);
    return attack;
  }
  // Passes a null object on as a null source, so a weapon left without its sound fails the
  // caller's assertion instead of crashing the test.
  static engine::AudioSource* SourceOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::AudioSource>() : nullptr;
  }
  std::unique_ptr<CombatStage> stage;
};

// The weapon's cooldown of 0.02 s is a fifth of the muzzle's 0.1 s, so shots come while the muzzle
// is still waiting. A hundred steps are 2 s, room for about twenty flashes where the test asks for
// more than three.
TEST_F(WeaponFxTest, AShotWeaponFlashesAndSoundsAtMostOncePerMuzzleCooldown) {
  stage->AddDummy({0, 0, 6}, 1e9f);
  auto weapon = Weapon(EWeapon::Revolver, false, /*endCooldown=*/0.02f);
  engine::GameObject* attackTemplate = WeaponTemplates::Find("attacks/Revolver");
  ASSERT_TRUE(attackTemplate);
  WeaponAttack* templateAttack = attackTemplate->GetComponent<WeaponAttack>();
  ASSERT_TRUE(templateAttack->prefabMuzzle) << "the revolver is dressed with its muzzle";
  EXPECT_FLOAT_EQ(templateAttack->muzzleCooldown, 0.1f);

  std::vector<float> flashes;  // game times of the spawns that flashed
  int spawns = 0;
  const auto token = WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([&](ProjectileBase* p) {
    ++spawns;
    WeaponAttack* attack = p ? p->weaponAttack.get() : nullptr;
    AttackMuzzle* muzzle = attack && attack->muzzle ? attack->muzzle->GetComponent<AttackMuzzle>() : nullptr;
    // A flash belongs to this spawn if the muzzle's last play carries the current engine time,
    // which needs the muzzle to play before the event is raised. Comparing with the last recorded
    // game time keeps several projectiles spawned at one instant from counting as several flashes.
    if (muzzle && muzzle->lastPlayedTime == engine::Time::time() &&
        flashes.size() < static_cast<size_t>(spawns) && (flashes.empty() || flashes.back() != MyTime::time)) {
      flashes.push_back(MyTime::time);
      engine::AudioSource* source = muzzle->randomSfx->s.get();
      ASSERT_TRUE(source && source->clip);
      // The sound is drawn from a set, so either clip is a right answer.
      EXPECT_TRUE(source->clip->name() == "shot_light" || source->clip->name() == "muzzle")
          << source->clip->name();
      EXPECT_TRUE(source->isPlaying());
      EXPECT_TRUE(muzzle->ps->isPlaying()) << "the flash plays with the shot";
    }
  });
  stage->weapons = {weapon.get()};
  stage->Steps(100);
  // The event is static and the handler holds references to this test's locals; left in place, it
  // would write to dead variables on the next spawn.
  WeaponAttack::A_SpawnedProjectileSuccessfully.RemoveToken(token);
  ASSERT_GT(flashes.size(), 3u);
  EXPECT_GT(spawns, static_cast<int>(flashes.size())) << "spawns inside the cooldown do not flash";
  // The small allowance absorbs the rounding of game times summed up in float steps.
  for (size_t i = 1; i < flashes.size(); ++i) EXPECT_GE(flashes[i] - flashes[i - 1], 0.1f - 1e-4f);
}

// The staff's own hit where its shot strikes: sparks in the staff's colour from the staff's pool,
// played as an enemy hit on the dummy and as a world hit on the wall behind it, with the matching
// clip, and back in the pool after the hit's timeout. A kind without a hit of its own has none.
TEST_F(WeaponFxTest, AStaffShotShowsTheStaffsOwnHitOnAnEnemyAndOnAWall) {
  AttackHit::playSfx = &FxUtility::PlayHitSfx;  // as the boot installs it
  engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  WeaponAttack* staffAttack = WeaponTemplates::Find("attacks/FireStaff")->GetComponent<WeaponAttack>();
  engine::GameObject* staffHit = staffAttack->prefabHit.get();
  ASSERT_TRUE(staffHit) << "the staff's attack carries its hit";
  EXPECT_EQ(staffHit->name(), "hits/FireStaff");
  AttackHit* hitTemplate = staffHit->GetComponent<AttackHit>();
  ASSERT_TRUE(hitTemplate && hitTemplate->ps && hitTemplate->enemyHitSfx && hitTemplate->wallHitSfx);
  EXPECT_FLOAT_EQ(hitTemplate->timeout, 0.5f);
  EXPECT_EQ(hitTemplate->enemyHitSfx->name(), "hit");
  EXPECT_EQ(hitTemplate->wallHitSfx->name(), "hit_wall");
  EXPECT_FALSE(WeaponTemplates::Find("attacks/Katana")->GetComponent<WeaponAttack>()->prefabHit);

  // The shots strike the dummy; once one has, a wall between them takes the next.
  stage->AddDummy({0, 0, 6}, 1e9f);
  auto weapon = Weapon(EWeapon::FireStaff, false, /*endCooldown=*/0.3f);
  // The flag and the clip are copied when a hit first shows, because the pooled object can be
  // taken again and overwritten by a later one.
  struct Seen {
    AttackHit* hit;
    bool hitEnemy;
    std::string clip;
  };
  std::vector<Seen> seen;
  std::vector<AttackHit*> activeBefore;
  bool walled = false;
  stage->weapons = {weapon.get()};
  // Ends when the wall stands and the latest of at least two hits is a world hit. It looks at the
  // latest and not the second, since shots already past the wall may still reach the dummy. The
  // limit of 600 steps is 12 s, about forty shots at a cooldown of 0.3 s.
  for (int step = 0; step < 600 && !(walled && seen.size() >= 2 && !seen.back().hitEnemy); ++step) {
    stage->Steps(1);
    std::vector<AttackHit*> active;
    for (AttackHit* hit : engine::FindObjectsOfType<AttackHit>()) {
      if (!hit->gameObject().activeSelf()) continue;
      active.push_back(hit);
      // A hit stays active for half a second, some 25 steps, so it counts as new only if it was
      // not active after the step before. A hit that went back to the pool and came out again
      // later counts anew.
      if (std::find(activeBefore.begin(), activeBefore.end(), hit) != activeBefore.end()) continue;
      engine::AudioSource* source = hit->GetComponent<engine::AudioSource>();
      seen.push_back({hit, hit->lastHitEnemy, source && source->clip ? source->clip->name() : "none"});
    }
    activeBefore = active;
    if (!walled && !seen.empty()) {
      // Halfway to the dummy at z = 6, and only after the first hit, which makes the first entry
      // an enemy hit for certain.
      stage->AddWall({0, 0, 3}, {6, 6, 0.5f});
      walled = true;
    }
  }
  // No more shots from here on, or a fresh hit could be out of the pool when the counts are
  // compared below.
  stage->weapons = {};
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(seen.front().hitEnemy);
  EXPECT_EQ(seen.front().clip, "hit");
  EXPECT_FALSE(seen.back().hitEnemy) << "the wall's hit";
  EXPECT_EQ(seen.back().clip, "hit_wall");
  ASSERT_TRUE(stage->pools->projectileHitPools && stage->pools->projectileHitPools->contains("FireStaff"));
  auto& pool = (*stage->pools->projectileHitPools)["FireStaff"];
  EXPECT_GE(pool->CountAll(), 1);
  for (const Seen& s : seen) {
    ASSERT_TRUE(s.hit->ps);
    // Green is the channel compared: 0x8a is 138, so about 0.541.
    EXPECT_NEAR(s.hit->ps->main.startColor.g, 0x8a / 255.0f, 1e-3f)
        << "the staff's own sparks, not the default flash";
  }
  stage->Frames(40);  // past the hit's half second
  for (const Seen& s : seen) EXPECT_FALSE(s.hit->gameObject().activeSelf());
  EXPECT_EQ(pool->CountInactive(), pool->CountAll());
  // The hook is static; clearing it keeps later tests from playing hit sounds through it.
  AttackHit::playSfx = nullptr;
}

TEST_F(WeaponFxTest, TheBreathStartsThenLoopsAndFadesOutAfterEachBurst) {
  stage->AddDummy({0, 0, 4}, 1e9f);
  auto weapon = Weapon(EWeapon::DragonsBreath, true, /*endCooldown=*/1, /*duration=*/0.5f);
  ProjectileDragonsBreath* breath = Stand<ProjectileDragonsBreath>(*weapon);
  engine::AudioSource* sfx = breath->sfx.get();
  ASSERT_TRUE(sfx && breath->sfxStart && breath->sfxLoop);
  EXPECT_FLOAT_EQ(breath->defaultVolume, 0.7f);
  // The guard turns a wait that would never end into a failed assertion: 500 steps are 10 s of
  // game time. The other waits in these tests use the same pattern.
  int guard = 0;
  while (!breath->isActive && guard++ < 500) stage->Steps(1);
  ASSERT_TRUE(breath->isActive);
  EXPECT_EQ(sfx->clip->name(), "breath_start");
  EXPECT_FALSE(sfx->loop);
  // Once the start sound has ended, the loop takes over for the rest of the burst.
  sfx->Stop();
  // Stopping the source by hand stands for the end of the clip, so the test does not depend on the
  // clip's length. One step is enough for the burst to notice the silence and switch.
  stage->Steps(1);
  EXPECT_EQ(sfx->clip->name(), "breath_loop");
  EXPECT_TRUE(sfx->loop && sfx->isPlaying());
  guard = 0;
  while (breath->isActive && guard++ < 500) stage->Steps(1);
  ASSERT_FALSE(breath->isActive);
  // 0.3 s after the stop it plays at half volume, and 0.6 s after it has stopped, back at 1.
  while (MyTime::time < breath->previousStopTime + 0.3f) stage->Steps(1);
  stage->Frames(1);
  // The share of the 0.6 s fade that has passed, taken from the real time because the wait can
  // overshoot by part of a step. At exactly 0.3 s it is 0.5, and the expected volume 0.7 * 0.5 =
  // 0.35.
  const float t = (MyTime::time - breath->previousStopTime) / 0.6f;
  EXPECT_NEAR(sfx->volume, 0.7f * (1 - t), 1e-3f);
  EXPECT_TRUE(sfx->isPlaying());
  while (MyTime::time < breath->previousStopTime + 0.62f) stage->Steps(1);
  // The wait ran to 0.62 s, one step beyond the fade's end. The volume is then back at 1, not at
  // the default of 0.7.
  EXPECT_FALSE(sfx->isPlaying());
  EXPECT_FLOAT_EQ(sfx->volume, 1.0f);
}

TEST_F(WeaponFxTest, TheRingsLoopFadesInToItsVolumeAndTheBeamsPitchRisesToItsBlow) {
  auto ringWeapon = Weapon(EWeapon::Chakram, true, /*endCooldown=*/1, /*duration=*/2);
  ChunkersAttack* chunkers = Stand<ChunkersAttack>(*ringWeapon);
  RotatingProjectiles* ring = chunkers->rotatingProjectiles.get();
  ASSERT_TRUE(ring->audioSpawn && ring->audioLoop);
  EXPECT_FLOAT_EQ(ring->baseLoopVolume, 0.4f);
  int guard = 0;
  while (!ring->isActive && guard++ < 500) stage->Steps(1);
  ASSERT_TRUE(ring->isActive);
  EXPECT_TRUE(ring->audioSpawn->isPlaying());
  EXPECT_TRUE(ring->audioLoop->isPlaying() && ring->audioLoop->loop);
  // The bound is 0.08, which a linear rise over 0.25 s reaches after 0.05 s, so the ring may be a
  // step or two old here.
  EXPECT_LT(ring->audioLoop->volume, 0.4f * 0.2f) << "the loop starts near silence";
  stage->Steps(6);  // 0.12 s
  // The expected value follows the ring's own timer. With 0.12 s on it this is 0.4 * 0.12 / 0.25 =
  // 0.192, well clear of the 0.1 asked for next.
  EXPECT_NEAR(ring->audioLoop->volume, 0.4f * ring->fadeTimer / 0.25f, 1e-4f);
  EXPECT_GT(ring->audioLoop->volume, 0.1f);
  // Sixteen steps in all make 0.32 s, past the 0.25 s fade, so the volume must have stopped at 0.4
  // instead of rising on.
  stage->Steps(10);
  EXPECT_FLOAT_EQ(ring->audioLoop->volume, 0.4f);

  Enemy* target = stage->AddDummy({0, 0, 5}, 1e9f);
  (void)target;
  auto beamWeapon = Weapon(EWeapon::Whip, true, /*endCooldown=*/1, /*duration=*/1);
  LaserBeamAttack* beam = Stand<LaserBeamAttack>(*beamWeapon);
  engine::AudioSource* loop = beam->audioLoop.get();
  ASSERT_TRUE(loop);
  guard = 0;
  while (!beam->isShooting && guard++ < 500) stage->Steps(1);
  ASSERT_TRUE(beam->isShooting);
  EXPECT_TRUE(loop->isPlaying());
  // The middle of the beam's life. The wait that follows allows 1e-4 so that a sum of float steps
  // just short of it does not cost another step.
  const float half = beam->laserStartedAtTime + (beam->laserStopTime - beam->laserStartedAtTime) * 0.5f;
  while (MyTime::time + 1e-4f < half) stage->Steps(1);
  stage->Frames(1);
  const float p =
      (MyTime::time - beam->laserStartedAtTime) / (beam->laserStopTime - beam->laserStartedAtTime);
  // With a beam of about one second a step moves p by 0.02, hence the tolerance of 0.03.
  ASSERT_NEAR(p, 0.5f, 0.03f);
  // The sixth power keeps the pitch almost flat until late: 1.015625 at half time, 2 at the end.
  // It is worked out from the measured p, since a step's overshoot would already show at a
  // tolerance of 1e-5.
  EXPECT_NEAR(loop->pitch, 1 + std::pow(p, 6.0f), 1e-5f);
  EXPECT_NEAR(1 + std::pow(0.5f, 6.0f), 1.015625f, 1e-6f);
  guard = 0;
  while (beam->isShooting && guard++ < 500) stage->Steps(1);
  EXPECT_FALSE(loop->isPlaying()) << "the loop stops with the beam";
}

TEST_F(WeaponFxTest, TheAegisSoundsItsReturnTwiceEachLaterChargeOnceAndEachUseOnce) {
  auto weapon = Weapon(EWeapon::Aegis, true, /*endCooldown=*/0.2f);
  StatModifierList more = {MakeStatModifier(EStat::Projectiles, EStatModifyType::Flat, 2)};
  // Two more charges on top of the single one, added before the attack is set up, so the aegis
  // fills to three.
  weapon->Upgrade(&more);
  AegisAttack* aegis = Stand<AegisAttack>(*weapon);
  engine::AudioSource* regen = SourceOf(aegis->shieldRegenSfx.get());
  engine::AudioSource* use = SourceOf(aegis->shieldUseSfx.get());
  ASSERT_TRUE(regen && use);
  EXPECT_EQ(regen->playCount(), 2) << "the return plays for itself and for its first charge";
  EXPECT_EQ(aegis->currentAmount, 1);
  int guard = 0;
  while (aegis->currentAmount < 3 && guard++ < 2000) stage->Steps(1);
  ASSERT_EQ(aegis->currentAmount, 3);
  // Two plays from the return, then one each for the second and third charge.
  EXPECT_EQ(regen->playCount(), 4);
  // One use per charge: the third empties the aegis, which switches it off until it regrows.
  for (int i = 0; i < 3; ++i) aegis->UseShield({0, 0, 3});
  EXPECT_EQ(use->playCount(), 3);
  EXPECT_FALSE(aegis->isActive);
  guard = 0;
  while (!aegis->isActive && guard++ < 2000) stage->Steps(1);
  ASSERT_TRUE(aegis->isActive);
  // The return after the break adds two again, 4 + 2, as the first one did.
  EXPECT_EQ(regen->playCount(), 6);
}

TEST_F(WeaponFxTest, TheIceAuraPlaysItsMuzzleOnEveryTick) {
  stage->AddDummy({1.5f, 0, 0}, 1e9f);
  auto weapon = Weapon(EWeapon::Frostwalker, true, /*endCooldown=*/0.3f);
  IceAura* ice = Stand<IceAura>(*weapon);
  ASSERT_TRUE(ice->attackMuzzle);
  AttackMuzzle* muzzle = ice->attackMuzzle->GetComponent<AttackMuzzle>();
  ASSERT_TRUE(muzzle);
  engine::AudioSource* source = muzzle->randomSfx->s.get();
  ASSERT_TRUE(source);
  int ticks = 0;
  // Read after the aura is set up, so that setting the first time does not count as a tick.
  float next = ice->nextCheckDamageTime;
  for (int i = 0; i < 150; ++i) {
    stage->Steps(1);
    // A tick shows as a change of the next damage time. In 150 steps, 3 s, a cooldown of 0.3 s
    // leaves room for about ten, so more than five is a loose floor; the play count must then
    // match exactly.
    if (ice->nextCheckDamageTime != next) {
      ++ticks;
      next = ice->nextCheckDamageTime;
    }
  }
  ASSERT_GT(ticks, 5);
  EXPECT_EQ(source->playCount(), ticks);
  EXPECT_EQ(source->clip->name(), "frost_tick");
}

TEST_F(WeaponFxTest, ThrownAndShotTrailsCarryTheirLookAndStartCleanFromThePool) {
  for (const char* name : {"attacks/Axe", "attacks/Bananarang", "attacks/Bow"}) {
    SCOPED_TRACE(name);
    engine::GameObject* projectile =
        WeaponTemplates::Find(name)->GetComponent<WeaponAttack>()->prefabProjectile.get();
    ASSERT_TRUE(projectile);
    auto* trail = projectile->GetComponent<engine::TrailRenderer>();
    ASSERT_TRUE(trail);
    EXPECT_TRUE(projectile->GetComponent<ResetTrail>());
    // The tail end is fully transparent, so the streak fades out instead of being cut off.
    EXPECT_EQ(trail->endColor.a, 0);
  }
  const engine::Color axeCyan = WeaponTemplates::Find("attacks/Axe")
                                    ->GetComponent<WeaponAttack>()
                                    ->prefabProjectile->GetComponent<engine::TrailRenderer>()
                                    ->startColor;
  // Green again: 0xf9 is 249, so about 0.976.
  EXPECT_NEAR(axeCyan.g, 0xf9 / 255.0f, 1e-3f);

  // A pooled copy that flew, went back to its pool and is taken again has no streak from before.
  stage->AddDummy({0, 0, 6}, 1e9f);
  engine::GameObject* copy = engine::Instantiate(
      *WeaponTemplates::Find("attacks/Axe")->GetComponent<WeaponAttack>()->prefabProjectile);
  // The axe's own logic stays off: unset, it would time out and go back at once.
  copy->GetComponent<ProjectileAxe>()->SetEnabled(false);
  copy->SetActive(true);
  auto* trail = copy->GetComponent<engine::TrailRenderer>();
  // One unit per frame along z at x = 0, far enough apart for the trail to lay down points.
  for (int i = 0; i < 10; ++i) {
    copy->transform().SetPosition({0, 0, static_cast<float>(i)});
    stage->Frames(1);
  }
  EXPECT_GT(trail->positionCount(), 3);
  copy->SetActive(false);
  // The points must go as soon as the copy is switched off, before it is placed anew.
  EXPECT_EQ(trail->positionCount(), 0);
  // Moved while inactive, and sideways: a point left from the first flight would sit at x = 0 and
  // fail the check for x above 19.
  copy->transform().SetPosition({20, 0, 0});
  copy->SetActive(true);
  stage->Frames(1);
  for (int i = 0; i < trail->positionCount(); ++i) EXPECT_GT(trail->GetPosition(i).x, 19);
}

TEST_F(WeaponFxTest, TheAxesThrowSoundsOncePerBurstAndItsLoopSwitchesOn) {
  stage->AddDummy({0, 0, 3}, 1e9f);
  // With a cooldown of 5 s the three steps below, 0.06 s, can hold one burst only; its size is 1 +
  // 2 = 3 axes.
  auto weapon = Weapon(EWeapon::Axe, false, /*endCooldown=*/5);
  StatModifierList more = {MakeStatModifier(EStat::Projectiles, EStatModifyType::Flat, 2)};
  weapon->Upgrade(&more);
  std::vector<ProjectileAxe*> axes;
  const auto token = WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([&](ProjectileBase* p) {
    // The event is shared by all weapons, so other kinds of projectile are passed over.
    if (auto* axe = dynamic_cast<ProjectileAxe*>(p)) axes.push_back(axe);
  });
  stage->weapons = {weapon.get()};
  stage->Steps(3);
  WeaponAttack::A_SpawnedProjectileSuccessfully.RemoveToken(token);
  ASSERT_EQ(axes.size(), 3u);
  int throws = 0, loops = 0;
  for (ProjectileAxe* axe : axes) {
    // Summed over the burst, so the test does not depend on the order in which the axes were
    // reported.
    throws += SourceOf(axe->sfx.get())->playCount();
    loops += axe->sfxLoop->activeSelf() ? 1 : 0;
  }
  EXPECT_EQ(throws, 1) << "only the burst's first axe throws its sound";
  EXPECT_EQ(loops, 1);
  // Until now the loop's object was merely switched on; its source is asked after a frame has run.
  stage->Frames(1);
  int playing = 0;
  for (ProjectileAxe* axe : axes) playing += SourceOf(axe->sfxLoop.get())->isPlaying() ? 1 : 0;
  EXPECT_EQ(playing, 1);
}

}  // namespace
