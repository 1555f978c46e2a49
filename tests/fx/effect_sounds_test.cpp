// What effects sound and shake: the hit effect's clip and timeout, the muzzle's cooldown and burst
// volume, the effect player's sound step, animation sounds, and the shakes of the explosion spheres
// and of a rising grave on the player camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/weapon_attack.h"
#include "core/time/my_time.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/animation_effects.h"
#include "fx/attack_muzzle.h"
#include "fx/audio/audio_spam_filter.h"
#include "fx/audio/random_sfx.h"
#include "fx/effect_player.h"
#include "fx/explosions.h"
#include "fx/fx_utility.h"
#include "fx/shrine_spawn_animation.h"
#include "player/camera/player_camera.h"
#include "support/run_fixture.h"

namespace {

using engine::AudioClip;
using engine::GameObject;

// Runs against the null audio backend, so checks read play counts, clips and volumes from the
// sources instead of listening. Clips belong to the fixture, while game objects are made by each
// test and left to the base fixture.
class EffectSoundsTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    engine::AudioSystem::Initialize(engine::AudioBackend::Null);
    engine::AudioSystem::InstallLoopHooks();
    AttackHit::playSfx = &FxUtility::PlayHitSfx;  // as the boot installs it
    first = Clip("first");
    enemyClip = Clip("enemy");
    wallClip = Clip("wall");
  }
  void TearDown() override {
    // This map is static and keyed by object name. An entry left behind would carry its last
    // played time into a later test that reuses the name.
    AudioSpamFilter::spamFilter.clear();
    for (AudioClip* c : clips) AudioClip::Destroy(c);
    RunTest::TearDown();
  }
  AudioClip* Clip(const std::string& name) {
    auto made = AudioClip::Create(name, 22050, 1, 22050);  // 1 s
    clips.push_back(*made);
    return *made;
  }
  // A sound on `go`: a source and a RandomSfx with one clip.
  RandomSfx* Sound(GameObject& go, AudioClip* clip) {
    // Added before the RandomSfx, so the source is already on the object by the time the component
    // that uses it arrives. Tests reach it through sfx->s.
    go.AddComponent<engine::AudioSource>();
    auto* sfx = go.AddComponent<RandomSfx>();
    sfx->sounds = {clip};
    // Equal pitch bounds and zero volume variation take the randomness out, which lets the muzzle
    // test compare an exact volume.
    sfx->minPitch = sfx->maxPitch = 1;
    sfx->randomVolume = 0;
    return sfx;
  }
  // Makes a system that stays still until code under test plays it: no start on awake, no loop, no
  // steady rate, just three particles at time 0. A true isPlaying() therefore points to the played
  // effect.
  static engine::ParticleSystem* Burst(GameObject& go) {
    auto* ps = go.AddComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->emission.rateOverTime = 0;
    ps->emission.SetBursts({{0.0f, 3}});
    return ps;
  }
  // A player camera whose shake object carries a shaker.
  engine::CameraShaker* CameraShaker() {
    GameObject* cam = GameObject::Create("PlayerCamera");
    auto* camera = cam->AddComponent<PlayerCamera>();
    auto* shaker = cam->AddComponent<engine::CameraShaker>();
    // The camera names its own object as the shake object, so one object carries both the camera
    // and the shaker that the tests count on.
    camera->shaker = cam;
    PlayerCamera::Instance = camera;
    return shaker;
  }
  static engine::CameraShakePreset Preset() {
    engine::CameraShakePreset p;
    p.name = "test";
    p.strength = 1;
    return p;
  }

  // Holds each clip made by Clip() until TearDown destroys it, so tests must not destroy clips
  // themselves.
  std::vector<AudioClip*> clips;
  AudioClip* first = nullptr;
  AudioClip* enemyClip = nullptr;
  AudioClip* wallClip = nullptr;
};

// ---- [Hits] --------------------------------------------------------------------------------------
TEST_F(EffectSoundsTest, AHitSoundsItsEnemyOrWallClipOnlyWithSoundAndAnEnabledSource) {
  GameObject* go = GameObject::Create("Hit");
  RandomSfx* sfx = Sound(*go, first);
  auto* hit = go->AddComponent<AttackHit>();
  hit->timeout = 0.3f;
  hit->enemyHitSfx = enemyClip;
  hit->wallHitSfx = wallClip;
  engine::AudioSource* source = sfx->s.get();
  ASSERT_NE(source, nullptr);

  struct Case {
    const char* what;
    bool hitEnemy, useSfx, sourceEnabled;
    AudioClip* played;  // null: silent
  };
  const Case cases[] = {
      {"enemy", true, true, true, enemyClip},
      {"wall", false, true, true, wallClip},
      {"no sound asked", true, false, true, nullptr},
      {"source off", true, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stopping the source and counting from a fresh baseline keeps one case from leaking into the
    // next, since playCount() keeps adding up over the loop.
    source->Stop();
    source->SetEnabled(c.sourceEnabled);
    const int before = source->playCount();
    hit->Play(c.hitEnemy, c.useSfx);
    if (!c.played) {
      EXPECT_EQ(source->playCount(), before);
      continue;
    }
    EXPECT_EQ(source->playCount(), before + 1);
    EXPECT_EQ(source->clip.get(), c.played);
    EXPECT_EQ(sfx->sounds.front().get(), c.played) << "its first clip became the hit's";
  }

  // Unset clips keep the sound's own.
  hit->enemyHitSfx = nullptr;
  // The cases above replaced the first slot with a hit clip and the last one left the source
  // disabled. Both are put back here, or the fallback to the sound's own clip could not be seen.
  sfx->sounds = {first};
  source->SetEnabled(true);
  hit->Play(true, true);
  EXPECT_EQ(source->clip.get(), first);
}

TEST_F(EffectSoundsTest, AHitWithoutAPositiveTimeoutReportsItAndStaysOut) {
  std::vector<std::string> errors;
  // The listener writes to a local vector by reference, so it has to be removed before this test
  // returns. It stays on through the frames below, so the count of three also shows that no
  // further error is logged while they run.
  const auto listener = engine::Log::AddListener([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) errors.emplace_back(line);
  });
  // NaN is listed because every ordered comparison with it is false: a check written as timeout <=
  // 0 would let it pass, while !(timeout > 0) catches it.
  for (float timeout : {0.0f, -1.0f, std::nanf("")}) {
    GameObject* go = GameObject::Create("BadHit");
    go->SetActive(false);
    auto* hit = go->AddComponent<AttackHit>();
    hit->timeout = timeout;
    hit->Play(true, false);
    EXPECT_TRUE(go->activeSelf()) << "activated all the same";
  }
  // 120 frames at 1/60 s make two seconds, time enough for a wrongly scheduled release to show up.
  engine::Engine::RunFrames(120, 1.0 / 60);
  engine::Log::RemoveListener(listener);
  ASSERT_EQ(errors.size(), 3u);
  for (const std::string& e : errors) EXPECT_NE(e.find("Attack hit timeout must be positive."), std::string::npos);
  for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
    if (t->name() == "BadHit") EXPECT_TRUE(t->gameObject().activeSelf()) << "never released";
}

// ---- [Muzzle] ------------------------------------------------------------------------------------
TEST_F(EffectSoundsTest, AMuzzlePlaysOncePerCooldownOfEngineTimeAndQuieterForFastBursts) {
  GameObject* go = GameObject::Create("Muzzle");
  RandomSfx* sfx = Sound(*go, first);
  auto* muzzle = go->AddComponent<AttackMuzzle>();
  muzzle->ps = Burst(*go);
  ASSERT_EQ(muzzle->randomSfx.get(), sfx) << "found on its object";

  const float step = engine::Time::fixedDeltaTime();
  struct Case {
    float burstInterval;
    float volume;
  };
  // Intervals at or below one fixed step, negative ones and NaN all give the floor of 0.5. From
  // 0.4 s upwards the volume is full, so 2 s is no louder than 0.4 s.
  const Case cases[] = {{0, 0.5f}, {-1, 0.5f}, {step, 0.5f}, {std::nanf(""), 0.5f}, {0.4f, 1}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.burstInterval);
    muzzle->Set(3, c.burstInterval);
    EXPECT_FLOAT_EQ(muzzle->volumeMultiplier, c.volume);
  }
  muzzle->Set(1, 0.2f);
  EXPECT_GT(muzzle->volumeMultiplier, 0.5f);
  EXPECT_LT(muzzle->volumeMultiplier, 1);
  EXPECT_FLOAT_EQ(muzzle->cliplength, 1) << "the first clip's length";

  engine::AudioSource* source = sfx->s.get();
  source->volume = 0.8f;
  // The source and the sound's default start from the same 0.8. The interval of 0 set below gives
  // a multiplier of 0.5, hence the expected 0.8 * 0.5 = 0.4.
  sfx->defaultVolume = 0.8f;
  muzzle->Set(1, 0);
  EXPECT_TRUE(muzzle->Play());
  EXPECT_EQ(source->playCount(), 1);
  EXPECT_FLOAT_EQ(source->volume, 0.4f) << "at the burst's volume";
  EXPECT_TRUE(muzzle->ps->isPlaying());
  // Brackets the cooldown from both sides: three frames (0.05 s) are still refused and leave the
  // play count alone, and the fourth (about 0.067 s) is accepted.
  engine::Engine::RunFrames(3, 1.0 / 60);  // 0.05 s of engine time
  EXPECT_FALSE(muzzle->Play());
  EXPECT_EQ(source->playCount(), 1);
  engine::Engine::RunFrames(1, 1.0 / 60);
  EXPECT_TRUE(muzzle->Play()) << "0.0667 s after the first";
  EXPECT_EQ(source->playCount(), 2);
}

TEST_F(EffectSoundsTest, HitEffectsPlayAfterTheirEntryMuzzlesFromIt) {
  MyTime::Update(1);
  // An entry holds the game time from which the next effect may play. With both set to now, 1, the
  // hit is refused and the muzzle accepted, which moves the muzzle's entry to 1.5. The repeat at 1
  // fails, and the one at exactly 1.5 passes.
  FxUtility::weaponCooldowns[EWeapon::Bow] = MyTime::time;
  FxUtility::muzzleCooldowns[EWeapon::Bow] = MyTime::time;
  EXPECT_FALSE(FxUtility::TryUseWeaponCooldown(EWeapon::Bow, 0.5f)) << "hit: strictly after";
  EXPECT_TRUE(FxUtility::TryUseMuzzleCooldown(EWeapon::Bow, 0.5f)) << "muzzle: at its entry";
  EXPECT_FALSE(FxUtility::TryUseMuzzleCooldown(EWeapon::Bow, 0.5f));
  MyTime::Update(0.5f);
  EXPECT_TRUE(FxUtility::TryUseMuzzleCooldown(EWeapon::Bow, 0.5f));
  EXPECT_TRUE(FxUtility::TryUseWeaponCooldown(EWeapon::Axe, 0.5f)) << "a new weapon's entry is 0";
}

// ---- [Effect players and animations] -------------------------------------------------------------
TEST_F(EffectSoundsTest, AnEffectPlayerPlaysParticlesThenItsSoundThenTellsItsListeners) {
  // With a spam filter the filter plays; without, the plain sound.
  for (bool filtered : {true, false}) {
    SCOPED_TRACE(filtered ? "spam filter" : "plain");
    GameObject* go = GameObject::Create(filtered ? "Filtered" : "Plain");
    // The object is assembled while inactive and switched on only when complete, so the player can
    // pick up its sound and the optional filter whatever the order they were added in.
    go->SetActive(false);
    Burst(*go);
    RandomSfx* sfx = Sound(*go, first);
    if (filtered) go->AddComponent<AudioSpamFilter>();
    auto* player = go->AddComponent<EffectPlayer>();
    go->SetActive(true);
    ASSERT_EQ(player->randomSfx.get(), sfx);
    ASSERT_EQ(player->audioSpamFilter.get() != nullptr, filtered);
    MyTime::Update(1);
    bool particlesFirst = false, soundFirst = false;
    // Both flags are sampled inside the listener, because checking after Play() returns could not
    // tell whether the effects had started before the listeners were called.
    player->A_Played.AddLambda([&] {
      particlesFirst = player->ps->isPlaying();
      soundFirst = sfx->s->isPlaying();
    });
    // Silences anything already sounding, so soundFirst can only come from the Play() below.
    sfx->s->Stop();
    EXPECT_TRUE(player->Play());
    EXPECT_TRUE(particlesFirst);
    EXPECT_TRUE(soundFirst);
    if (filtered) EXPECT_FLOAT_EQ(AudioSpamFilter::spamFilter.at(go->name()).lastPlayedTime, MyTime::time);
  }
}

TEST_F(EffectSoundsTest, AnimationSoundsPlayByIndex) {
  GameObject* go = GameObject::Create("Model");
  auto* fx = go->AddComponent<AnimationEffect>();
  RandomSfx* step = Sound(*GameObject::Create("Step", &go->transform()), first);
  fx->audioSources = {step, nullptr};
  // Covers an index below the range, the null slot at 1, the first index past the end and one far
  // beyond it. All must be ignored without a sound.
  for (int index : {-1, 1, 2, 7}) fx->PlayAudio(index);
  EXPECT_EQ(step->s->playCount(), 0);
  fx->PlayAudio(0);
  EXPECT_EQ(step->s->playCount(), 1);
}

// ---- [Shakes] ------------------------------------------------------------------------------------
TEST_F(EffectSoundsTest, SpheresShakeThePlayerCameraWhenMadeAndAGraveWhenItRises) {
  engine::CameraShaker* shaker = CameraShaker();

  // Templates with and without a preset, made as the game makes them.
  auto sphereTemplate = [](bool lantern, bool withPreset) {
    GameObject* t = GameObject::CreateTemplate(lantern ? "Lantern" : "Nuke");
    // The casts give both branches of the conditional the same base pointer type, which it needs
    // because the two components are different classes.
    ExplosionSphere* s = lantern ? static_cast<ExplosionSphere*>(t->AddComponent<LanternExplosion>())
                                 : static_cast<ExplosionSphere*>(t->AddComponent<Explosion>());
    if (withPreset) s->shakePreset = Preset();
    return t;
  };
  for (bool lantern : {false, true}) {
    SCOPED_TRACE(lantern ? "lantern" : "nuke");
    // Taken anew in each round, as shakes started by the previous sphere may still be active.
    const int before = shaker->activeShakes();
    GameObject* silent = sphereTemplate(lantern, false);
    GameObject* shaking = sphereTemplate(lantern, true);
    EXPECT_EQ(shaker->activeShakes(), before) << "a template shakes nothing";
    engine::Instantiate(*silent);
    EXPECT_EQ(shaker->activeShakes(), before);
    engine::Instantiate(*shaking);
    EXPECT_EQ(shaker->activeShakes(), before + 1);
  }

  GameObject* grave = GameObject::Create("Grave");
  grave->transform().SetPosition({0, 5, 0});
  grave->SetActive(false);
  auto* rise = grave->AddComponent<ShrineSpawnAnimation>();
  // The grave rests at y = 5, and activation puts it an offset of 2 below that, so it starts its
  // rise at y = 3.
  rise->offset = 2;
  rise->shakePreset = Preset();
  const int before = shaker->activeShakes();
  rise->Activate();
  EXPECT_EQ(shaker->activeShakes(), before + 1);
  EXPECT_EQ(grave->transform().position(), engine::Vector3(0, 3, 0));

  // Switched off by the player's setting: no shake; without a camera: nothing at all.
  shaker->SetEnabled(false);
  engine::Instantiate(*sphereTemplate(true, true));
  // The count is zero and not just unchanged: disabling the shaker also drops the shakes started
  // above from it.
  EXPECT_EQ(shaker->activeShakes(), 0);
  PlayerCamera::Instance = nullptr;
  engine::Instantiate(*sphereTemplate(false, true));
}

}  // namespace
