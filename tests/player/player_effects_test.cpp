// The player's feedback: the danger value and its readers, dust and the landing shake, dash
// particles, the slide loop and the wind, grind and pause, the shield's break and recharge marks,
// and the shield power-up's bubble.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/data/character_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "items/item_mirror.h"
#include "items/passives/passive_ability_flex.h"
#include "pickups/pickup.h"
#include "pickups/powerups.h"
#include "engine/anim/anim.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_assets.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "player/player_renderer.h"
#include "player/shield_bubble.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

// A staged player with the real feedback components attached. Tests mostly set a component's
// inputs and call its update or raise the game's events by hand, so a single step can be compared
// with exact numbers.
class PlayerEffectsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    saves = std::make_unique<testsupport::TestSaves>();
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer({0, 0, 0});
    stage->SetAimableWeapon(false);
    ASSERT_TRUE(PlayerAssets::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content").ok());
    // Adds the feedback components to the player, so it has to come before the pointers below are
    // fetched. They belong to the scene, and none may be used after the engine is reset.
    AddPlayerFeedback(*stage->player.root);
    effects = stage->player.player->playerEffects.get();
    sfx = stage->player.player->playerSfxs.get();
    fx = stage->player.root->GetComponent<PlayerFx>();
    shieldFx = stage->player.root->GetComponent<PlayerShieldEffects>();
    // With 100 hit points at most, a number of hit points reads directly as a percentage in the
    // danger tests.
    Health().maxHp = 100;
    Health().hp = 100;
    stage->RunSteps(5);
  }
  void TearDown() override {
    // The scene goes first, while the saves and the stage its components were made with still
    // exist.
    engine::Engine::Reset();
    saves.reset();
    stage.reset();
  }
  PlayerHealth& Health() { return *RunState::InventoryHealth(*stage->player.player->inventory); }
  // A tone, so sources have something to play.
  engine::AudioClip* Tone(const char* name) {
    auto clip = engine::AudioClip::Create(name, 44100, 1, 44100);
    return *clip;
  }

  std::unique_ptr<PlayerStage> stage;
  std::unique_ptr<testsupport::TestSaves> saves;
  PlayerEffects* effects = nullptr;
  PlayerSfxs* sfx = nullptr;
  PlayerFx* fx = nullptr;
  PlayerShieldEffects* shieldFx = nullptr;
};

TEST_F(PlayerEffectsTest, DangerBuildsOnlyFromHitsBelowAQuarterAndFollowsItsTarget) {
  PlayerHealth& h = Health();
  // A hit counts when it ends below a quarter, and adds four times the fraction lost. From 20 to
  // 10 that is 0.1 * 4 = 0.4, from 24 to 20 it is 0.16, and from 30 to 24 it is 0.24. From 40 to
  // 30 ends above 25 and adds nothing.
  struct Step {
    int hpBefore, hpAfter;
    float expectedTarget;
  } steps[] = {
      {20, 10, 0.4f},   // at 20 % a 10 % hit adds four times the lost fraction
      {40, 30, 0.0f},   // at 40 % down to 30 %: nothing
      {24, 20, 0.16f},  // 24 % is below a quarter: counts
      {30, 24, 0.24f},  // a hit from above a quarter into it counts whole: the last frame's hit points
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.hpBefore);
    effects->dangerTarget = effects->dangerValue = 0;
    // From 0 the first update sees hit points rise, not fall, so it only records them. The second
    // then sees exactly the hit of this row. Both pass a time of 0, which keeps the easing and the
    // low-health timer out of the result.
    effects->lastHp = 0;
    effects->timeLowHp = 0;
    h.hp = s.hpBefore;
    effects->UpdateDanger(0);
    h.hp = s.hpAfter;
    effects->UpdateDanger(0);
    EXPECT_NEAR(effects->dangerTarget, s.expectedTarget, 1e-5f);
  }
  // The value follows at 1.5 per second of the gap.
  effects->dangerTarget = 0.4f;
  effects->dangerValue = 0;
  // Equal to the current hit points, so no hit is seen and only the easing is measured: 0.4 * 1.5
  // * 0.1 = 0.06.
  effects->lastHp = 10;
  h.hp = 10;
  effects->UpdateDanger(0.1f);
  EXPECT_NEAR(effects->dangerValue, 0.4f * 0.15f, 1e-5f);
  // After 15 s low without damage the target falls 0.02 per second.
  effects->timeLowHp = 14.95f;
  effects->UpdateDanger(0.1f);
  EXPECT_NEAR(effects->dangerTarget, 0.4f - 0.002f, 1e-5f);
  effects->UpdateDanger(1.0f);
  EXPECT_NEAR(effects->dangerTarget, 0.4f - 0.002f - 0.02f, 1e-5f);
  // Healing to a quarter sets it to 0 at once; the value eases down.
  h.hp = 25;
  effects->UpdateDanger(0.1f);
  EXPECT_EQ(effects->dangerTarget, 0.0f);
  EXPECT_EQ(effects->timeLowHp, 0.0f);
  EXPECT_GT(effects->dangerValue, 0.0f);
}

TEST_F(PlayerEffectsTest, WithLowHpEffectsOffEveryReaderSeesNoDanger) {
  effects->dangerValue = effects->dangerTarget = 0.9f;
  EXPECT_NEAR(RunState::PlayerDangerRatio(), 0.9f, 1e-6f);
  // The music part starts at 0.6 and is full at 1, so 0.9 gives (0.9 - 0.6) / 0.4 = 0.75.
  EXPECT_NEAR(RunState::PlayerDangerRatioMusic(), 0.75f, 1e-5f);
  saves->saves.config->cfVisualsSettings.low_hp_effects = 0;
  // The setting is read during the update, and one update is enough to bring both ratios from 0.9
  // to 0 without any easing.
  effects->UpdateDanger(0.1f);
  EXPECT_EQ(RunState::PlayerDangerRatio(), 0.0f);
  EXPECT_EQ(RunState::PlayerDangerRatioMusic(), 0.0f);
  // And with no settings at all.
  saves->saves.config->cfVisualsSettings.low_hp_effects = 1;
  effects->dangerValue = 0.5f;
  // Takes the settings away altogether while the player is still there. TearDown resets the same
  // pointer again, which does nothing once it is empty.
  saves.reset();
  effects->UpdateDanger(0.1f);
  EXPECT_EQ(effects->GetDangerRatio(), 0.0f);
}

TEST_F(PlayerEffectsTest, TheMusicPartAndTheRemapFollowTheirRamps) {
  struct Case {
    float danger, music;
  } music[] = {{0, 0}, {0.6f, 0}, {0.8f, 0.5f}, {1, 1}};
  for (const Case& c : music) {
    effects->dangerValue = c.danger;
    EXPECT_NEAR(effects->GetDangerRatioMusic(), c.music, 1e-5f) << c.danger;
  }
  struct Remap {
    // The ramp runs downwards: 1 at a ratio of 0.1 or less, 0 at 0.4 or more, and in between (0.4
    // - 0.25) / 0.3 = 0.5. The values outside the range check that it is clamped.
    float ratio, expected;
  } remap[] = {{0.5f, 0}, {0.4f, 0}, {0.1f, 1}, {0.0f, 1}, {0.25f, 0.5f}};
  for (const Remap& r : remap) EXPECT_NEAR(PlayerEffects::RemapHpRatio(r.ratio, 0.1f, 0.4f), r.expected, 1e-5f) << r.ratio;
}

TEST_F(PlayerEffectsTest, LandingsFrom8RaiseDustAndShakeAndJumpsLeaveHalfTheSpeed) {
  ASSERT_TRUE(engine::CameraShakePreset::LoadAll(std::string(QUILLRUN_SOURCE_DIR) + "/content/data/camera_shakes.json").ok());
  ASSERT_NE(engine::CameraShakePreset::Find(fx->landingShake), nullptr) << "the content has the landing shake";
  // The stage's own player camera (a second one would give way to it and destroy itself).
  PlayerCamera* cam = stage->camera;
  ASSERT_TRUE(cam);
  ASSERT_EQ(PlayerCamera::Instance.get(), cam);
  // The camera keeps the object, and the shake component is looked for on it. That lets the end of
  // this test remove the component alone.
  engine::GameObject* shakerObject = engine::GameObject::Create("Shaker", &cam->transform());
  auto* shaker = shakerObject->AddComponent<engine::CameraShaker>();
  cam->shaker = shakerObject;

  // The events are raised by hand with their own impact speed, so this velocity decides only how
  // the dust drifts. It has a vertical part to show that none of it reaches the particles.
  stage->player.rb->SetVelocity({10, -8, 4});
  PlayerMovement::A_Landed.Raise(7.9f);
  // 7.9 is just under the threshold and must leave no trace; 8.0 itself already counts.
  EXPECT_FALSE(fx->lastSpawned);
  EXPECT_EQ(shaker->activeShakes(), 0);
  PlayerMovement::A_Landed.Raise(8.0f);
  ASSERT_TRUE(fx->lastSpawned);
  EXPECT_EQ(shaker->activeShakes(), 1);
  EXPECT_TRUE(shaker->IsShaking(fx->lastShake));
  // A landing passes on 1.4 times the horizontal velocity: 10 becomes 14 and 4 becomes 5.6. The
  // jump further down passes on half: 5 and 2.
  EXPECT_NEAR(fx->lastSpawnVelocity.x, 14, 1e-3f);
  EXPECT_NEAR(fx->lastSpawnVelocity.z, 5.6f, 1e-3f);
  EXPECT_GT(Vector3::Dot(fx->lastSpawned->transform().forward(), Vector3::up), 0.999f);  // facing up
  EXPECT_NEAR(Vector3::Distance(fx->lastSpawned->transform().position(), stage->player.feet->position()), 0, 1e-4f);
  // The copy's particles burst and drift with the body's horizontal velocity.
  engine::ParticleSystem* dust = fx->lastSpawned->GetComponentInChildren<engine::ParticleSystem>();
  ASSERT_NE(dust, nullptr);
  EXPECT_TRUE(dust->velocityOverLifetime.enabled);
  EXPECT_NEAR(dust->velocityOverLifetime.velocity.x, 14, 1e-3f);
  EXPECT_EQ(dust->velocityOverLifetime.velocity.y, 0.0f);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_GT(dust->particleCount(), 0);
  // Kept apart because the jump replaces lastSpawned, and the check for the copy's removal needs
  // the landing's.
  engine::Handle<engine::GameObject> landed = fx->lastSpawned;
  PlayerMovement::A_Jumped.Raise(stage->player.movement);
  EXPECT_NEAR(fx->lastSpawnVelocity.x, 5, 1e-3f);
  EXPECT_NEAR(fx->lastSpawnVelocity.z, 2, 1e-3f);
  EXPECT_NEAR(fx->lastSpawned->GetComponentInChildren<engine::ParticleSystem>()->velocityOverLifetime.velocity.z, 2, 1e-3f);
  // Loose copies go after a while.
  for (int i = 0; i < 120; ++i) engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(landed);
  // Without a shake component on the camera: dust only.
  ASSERT_TRUE(engine::Handle<engine::GameObject>(shakerObject)) << "the camera's shaker is still there";
  engine::Destroy(shaker);
  engine::Engine::RunFrame(1.0 / 60);
  const int shakesBefore = fx->shakes;
  // 20 is far above the threshold, so only the missing component can explain a shake count that
  // does not change.
  PlayerMovement::A_Landed.Raise(20.0f);
  EXPECT_EQ(fx->shakes, shakesBefore);
}

TEST_F(PlayerEffectsTest, ReadyMarkersSitAboveTheModelAndShowWhileReady) {
  PlayerRenderer* model = PlayerRenderer::AddTo(*stage->player.root);
  effects->playerRenderer = model;
  engine::GameObject* flex = effects->flexFx.get();
  engine::GameObject* mirror = effects->mirrorFx.get();
  ASSERT_TRUE(flex && mirror);
  // Lifted away from the player's own height, so a marker placed by the player's position instead
  // of the model's would come out wrong.
  model->transform().SetPosition({0, 3, 0});
  const Vector3 flexBefore = flex->transform().position();
  CharacterData tall;
  // With this height the markers belong 1.5 above the model, at 4.5 in all.
  tall.colliderHeight = 2;
  PlayerRenderer::A_CharacterSet.Raise(&tall);
  EXPECT_NEAR(flex->transform().position().y, 3 + 1.5f, 1e-4f);
  EXPECT_NEAR(flex->transform().position().x, flexBefore.x, 1e-4f) << "its own x and z";
  EXPECT_NEAR(flex->transform().position().z, flexBefore.z, 1e-4f);
  EXPECT_EQ(mirror->transform().position(), flex->transform().position());
  // A character event without data must be survived and leave the markers where the last one put
  // them.
  PlayerRenderer::A_CharacterSet.Raise(nullptr);  // no data: stays
  EXPECT_NEAR(flex->transform().position().y, 4.5f, 1e-4f);
  // Shown exactly while ready, its particles running.
  EXPECT_FALSE(flex->activeSelf());
  PassiveAbilityFlex::A_FlexReady.Raise(true);
  ItemMirror::A_MirrorReady.Raise(true);
  // Particles need some frames to come out, so the count is read only after ten.
  engine::Engine::RunFrames(10);
  ASSERT_TRUE(flex->activeSelf() && mirror->activeSelf());
  EXPECT_GT(flex->GetComponentInChildren<engine::ParticleSystem>()->particleCount(), 0);
  PassiveAbilityFlex::A_FlexReady.Raise(false);
  EXPECT_FALSE(flex->activeSelf());
  EXPECT_TRUE(mirror->activeSelf());
  ItemMirror::A_MirrorReady.Raise(false);
  EXPECT_FALSE(mirror->activeSelf());
}

TEST_F(PlayerEffectsTest, DashParticlesRunExactlyWhileDashing) {
  engine::ParticleSystem* dash = effects->dashPs.get();
  engine::ParticleSystem* cloud = effects->dashCloudPs.get();
  ASSERT_TRUE(dash && cloud);
  stage->RunSteps(2);
  EXPECT_FALSE(dash->isPlaying());
  // Set directly on the movement; the effects read the flag in their own update, one step later.
  stage->player.movement->isDashing = true;
  stage->RunSteps(1);
  EXPECT_TRUE(dash->isPlaying());
  // The two systems are added together, since it does not matter which of them has particles out
  // after a single step.
  EXPECT_GT(cloud->particleCount() + dash->particleCount(), 0);
  stage->RunSteps(3);
  EXPECT_TRUE(dash->isEmitting()) << "still dashing";
  stage->player.movement->isDashing = false;
  stage->RunSteps(1);
  // Emission is checked and not isPlaying, because particles already in the air may live on after
  // the dash.
  EXPECT_FALSE(dash->isEmitting());
}

TEST_F(PlayerEffectsTest, TheSlideLoopEasesInAndOutAndNeverPlaysForTheHoverRider) {
  engine::AudioSource* loop = sfx->slideLoop.get();
  loop->clip = Tone("slide_loop_test");
  sfx->slideStart->clip = Tone("slide_start_test");
  PlayerMovement& pm = *stage->player.movement;
  // This frame fixes the time step that each sfx->Update() below works with. No further engine
  // frames run, so the sound moves only by the calls made here.
  engine::Engine::RunFrame(1.0 / 60);  // frames of 1/60 s from here; the sound's frame runs by hand
  pm.grounded = true;
  pm.crouchState = PlayerMovement::CrouchState::Sliding;
  sfx->Update();
  ASSERT_TRUE(loop->isPlaying());
  EXPECT_EQ(sfx->slideStart->playCount(), 1);
  // Each update closes 12 * 1/60 = 0.2 of the gap to 0.35, so the first one reaches 0.07. After 60
  // more, the gap left is far below the tolerance.
  EXPECT_NEAR(loop->volume, 0.35f * (12.0f / 60), 1e-4f);
  for (int i = 0; i < 60; ++i) sfx->Update();
  EXPECT_NEAR(loop->volume, 0.35f, 1e-3f);
  // The start sound belongs to the change into sliding and is not repeated while the slide goes
  // on.
  EXPECT_EQ(sfx->slideStart->playCount(), 1);
  // Airborne is no slide: it eases out and stops once at 0.05 or less.
  pm.grounded = false;
  int frames = 0;
  // Bounded, so a loop that never fades out fails the check below and does not hang the test.
  while (loop->isPlaying() && frames < 120) {
    const float before = loop->volume;
    sfx->Update();
    ++frames;
    if (loop->isPlaying()) EXPECT_GT(loop->volume, 0.05f) << before;
  }
  EXPECT_FALSE(loop->isPlaying());
  EXPECT_EQ(loop->volume, 0.0f);
  // More than five updates shows a fade and not a cut. The volume ends at exactly 0, so the next
  // slide eases in from silence.
  EXPECT_GT(frames, 5);
  // DodaVeVove never slides audibly.
  stage->player.player->character = ECharacter::DodaVeVove;
  // The crouch state is still Sliding from above, so every condition for the sound is met and only
  // the character keeps it quiet.
  pm.grounded = true;
  for (int i = 0; i < 30; ++i) sfx->Update();
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(PlayerEffectsTest, TheWindStartsAt7AndIsLoudestAt62) {
  engine::AudioSource* wind = sfx->windAudio.get();
  engine::Engine::RunFrame(1.0 / 60);  // frames of 1/60 s; the sound's frame runs by hand
  struct Case {
    float speed, volume, pitch;
  } cases[] = {{7, 0, 1}, {5, 0, 1}, {62, 0.32f, 2.8f}, {100, 0.32f, 2.8f}, {34.5f, 0.16f, 1.9f}};
  for (const Case& c : cases) {
    // The sound follows an average of the speed. It is cleared for each case, and 240 updates,
    // four seconds' worth, let it settle on the new speed.
    sfx->avgSpeed = 0;
    for (int i = 0; i < 240; ++i) {
      stage->player.rb->SetVelocity({c.speed, 0, 0});
      sfx->Update();
    }
    EXPECT_NEAR(wind->volume, c.volume, 2e-3f) << c.speed;
    EXPECT_NEAR(wind->pitch, c.pitch, 2e-2f) << c.speed;
  }
  // No wind without a top speed.
  sfx->maxSpeed = 0;
  wind->volume = 0.2f;
  sfx->Update();
  EXPECT_EQ(wind->volume, 0.2f);
  EXPECT_FALSE(std::isnan(wind->pitch));
}

TEST_F(PlayerEffectsTest, TheGrindSetupCheckNamesWhatIsMissing) {
  sfx->sourceGrindLoop->clip = Tone("grind_loop_check");
  sfx->grindStart = Tone("grind_start_check");
  sfx->grindStop = Tone("grind_stop_check");
  // The full setup has to pass first, or the failures below would not prove that the removed part
  // caused them.
  ASSERT_TRUE(sfx->CheckGrindSetup().ok()) << sfx->CheckGrindSetup().message();
  struct Case {
    const char* missing;
    std::function<void(PlayerSfxs&)> remove;
  } cases[] = {
      {"sourceGrindAction", [](PlayerSfxs& s) { s.sourceGrindAction.Reset(); }},
      {"sourceGrindLoop", [](PlayerSfxs& s) { s.sourceGrindLoop.Reset(); }},
      {"sourceGrindLoop's clip", [](PlayerSfxs& s) { s.sourceGrindLoop->clip.Reset(); }},
      {"grindStart", [](PlayerSfxs& s) { s.grindStart.Reset(); }},
      {"grindStop", [](PlayerSfxs& s) { s.grindStop.Reset(); }},
      {"grindFx", [](PlayerSfxs& s) { s.grindFx.Reset(); }},
  };
  for (const Case& c : cases) {
    // Everything a case might remove is saved first, so the next case starts from a complete setup
    // with just one gap of its own.
    const auto action = sfx->sourceGrindAction, loop = sfx->sourceGrindLoop;
    const auto start = sfx->grindStart, stop = sfx->grindStop, loopClip = sfx->sourceGrindLoop->clip;
    const auto sparks = sfx->grindFx;
    c.remove(*sfx);
    engine::Status st = sfx->CheckGrindSetup();
    EXPECT_FALSE(st.ok()) << c.missing;
    EXPECT_NE(st.message().find(std::string("no ") + c.missing), std::string::npos) << st.message();
    // Starting and stopping a ride with the gap does not fail.
    sfx->StartGrind();
    sfx->StopGrind();
    sfx->sourceGrindAction = action;
    // The source goes back before its clip, because the clip is assigned through it and one case
    // has emptied it.
    sfx->sourceGrindLoop = loop;
    sfx->sourceGrindLoop->clip = loopClip;
    sfx->grindStart = start;
    sfx->grindStop = stop;
    sfx->grindFx = sparks;
  }
}

TEST_F(PlayerEffectsTest, GrindSoundsFollowTheRailAndAPauseHoldsTheLoops) {
  sfx->sourceGrindLoop->clip = Tone("grind_loop_test");
  sfx->windAudio->clip = Tone("wind_test");
  sfx->windAudio->Play();
  sfx->StartGrind();
  EXPECT_TRUE(sfx->sourceGrindLoop->isPlaying());
  EXPECT_TRUE(sfx->grindFx->activeSelf());
  MyTime::Pause();
  // Paused and not stopped, so the loops can carry on after the pause without being started again.
  EXPECT_EQ(sfx->sourceGrindLoop->state(), engine::AudioSourceState::Paused);
  EXPECT_EQ(sfx->windAudio->state(), engine::AudioSourceState::Paused);
  MyTime::Unpause();
  EXPECT_TRUE(sfx->sourceGrindLoop->isPlaying());
  EXPECT_TRUE(sfx->windAudio->isPlaying());
  sfx->StopGrind();
  EXPECT_FALSE(sfx->sourceGrindLoop->isPlaying());
  EXPECT_FALSE(sfx->grindFx->activeSelf());
  // An evade plays its clip, the phantom's with the phantom item.
  sfx->evade = Tone("evade_test");
  sfx->evadePhantom = Tone("evade_phantom_test");
  sfx->Evade(false);
  EXPECT_EQ(sfx->sourceEvade->clip, sfx->evade);
  sfx->Evade(true);
  EXPECT_EQ(sfx->sourceEvade->clip, sfx->evadePhantom);
  // One play for each evade, both through the same source with the clip changed between them.
  EXPECT_EQ(sfx->sourceEvade->playCount(), 2);
}

TEST_F(PlayerEffectsTest, ShieldBreakAndRechargeMarkEachChangeOnce) {
  PlayerHealth& h = Health();
  // The tests set the shield themselves and raise the event by hand. A break needs two things at
  // once: the event says the shield took the hit, and the shield is now 0. The first two hits each
  // lack one of them.
  h.shield = 3;
  PlayerHealth::A_TakeDamage.Raise(&h, DamageContainer{}, true);
  EXPECT_EQ(shieldFx->breaks, 0);  // still up
  h.shield = 0;
  PlayerHealth::A_TakeDamage.Raise(&h, DamageContainer{}, false);
  EXPECT_EQ(shieldFx->breaks, 0);  // a hit the shield did not take
  PlayerHealth::A_TakeDamage.Raise(&h, DamageContainer{}, true);
  EXPECT_EQ(shieldFx->breaks, 1);
  EXPECT_TRUE(shieldFx->shieldBroken);
  ASSERT_TRUE(shieldFx->shieldBreakFx);
  EXPECT_TRUE(shieldFx->shieldBreakFx->isPlaying());
  EXPECT_FALSE(shieldFx->shieldChargeFx->isPlaying());
  PlayerHealth::A_Heal.Raise(&h, 5, false);
  EXPECT_EQ(shieldFx->charges, 0);  // the shield is still empty
  h.shield = 2;
  PlayerHealth::A_Heal.Raise(&h, 2, true);
  // Raised twice on purpose: the first heal with shield left clears shieldBroken, so the second
  // finds nothing to mark and the count stays at 1.
  PlayerHealth::A_Heal.Raise(&h, 2, true);
  EXPECT_EQ(shieldFx->charges, 1);
  EXPECT_FALSE(shieldFx->shieldBroken);
  EXPECT_TRUE(shieldFx->shieldChargeFx->isPlaying());
}

// Builds a bubble template in code and makes live copies of it. The clock object drives game time
// with the engine's frames, so Seconds moves the bubble's timer and its drawing together.
class ShieldBubbleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetRunStatics();
    clock = engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
    templ = engine::GameObject::CreateTemplate("Bubble");
    // The scale the bubble grows to, and the factor 2 in all the expected sizes below.
    templ->transform().SetLocalScale({2, 2, 2});
    templ->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
    // The tests keep this pointer and read the bubble's alpha from it, as it is the material the
    // renderer is given.
    material = engine::Material::Create("Quillrun/ShieldBubble");
    templ->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    auto* source = templ->AddComponent<engine::AudioSource>();
    source->volume = 0.8f;
    templ->AddComponent<Shield>()->sfx = source;
  }
  void TearDown() override {
    testsupport::ResetRunStatics();
    EngineTest::TearDown();
  }
  Shield* Make() { return engine::Instantiate(*templ)->GetComponent<Shield>(); }
  // Rounded to whole frames: 0.2 s is 12 frames even when the product comes out slightly under 12,
  // where a plain cast would drop one.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  // Raises only the event of a collected shield, without a player walking into a pickup.
  void AnnounceShield() {
    auto* pickup = engine::GameObject::Create("Collected")->AddComponent<Pickup>();
    pickup->ePickup = EPickup::Shield;
    Pickup::A_PickupTriggered.Raise(pickup);
  }
  testsupport::ClockDriver* clock = nullptr;
  engine::GameObject* templ = nullptr;
  engine::Material* material = nullptr;
};

TEST_F(ShieldBubbleTest, ItGrowsInBlinksNearItsEndThenShrinksFadesAndGoes) {
  // A handle, so the end of the test can see that the bubble has destroyed itself.
  engine::Handle<Shield> shield = Make();
  const float total = PowerupConstants::GetShieldTime();
  EXPECT_FLOAT_EQ(shield->destroyTimer, total);
  EXPECT_EQ(shield->transform().localScale(), Vector3::zero);
  EXPECT_FLOAT_EQ(material->GetColor("_MainColor").a, 1.0f);
  // Each frame closes 1/60 / 0.3 of the gap to the configured scale.
  Seconds(1);
  // One frame closes 1/18 of the gap. After 60 frames about 0.032 of it is left, so the scale is
  // near 1.935.
  EXPECT_NEAR(shield->transform().localScale().x, 2.0f * (1 - std::pow(1 - (1.0f / 60) / 0.3f, 60.0f)), 1e-3f);
  Seconds(1);
  EXPECT_NEAR(shield->transform().localScale().x, 2.0f, 0.01f);
  // No blinking before the last 3 s.
  Seconds(total - 2 - 3.2f);
  EXPECT_FLOAT_EQ(material->GetColor("_MainColor").a, 1.0f);
  float lo = 1, hi = 0;
  for (int i = 0; i < 60; ++i) {
    engine::Engine::RunFrame(1.0 / 60);
    // The first frames of this second still lie before the last three seconds and would only add a
    // steady alpha of 1.
    if (shield->destroyTimer > 3) continue;
    const float a = material->GetColor("_MainColor").a;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
    EXPECT_GE(a, 0.1f - 1e-5f);
    EXPECT_LE(a, 1.0f + 1e-5f);
  }
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.9f);
  // Leaves about 0.15 s, the middle of the 0.3 s shrink, where the scale and the sound both differ
  // clearly from their end values.
  Seconds(shield->destroyTimer - 0.15f);
  // In the shrink: the scale follows in-out-circular of the time gone (at half of it, half the
  // scale), the sound the time left; both were set with the timer before this frame's step.
  const float before = shield->destroyTimer + 1.0f / 60;
  const float u = 2 * (1 - before / 0.3f);
  const float c = u < 1 ? (1 - std::sqrt(1 - u * u)) / 2 : (1 + std::sqrt(1 - (u - 2) * (u - 2))) / 2;
  EXPECT_NEAR(shield->transform().localScale().x, 2.0f * (1 - c), 1e-3f);
  EXPECT_NEAR(shield->sfx->volume, before / 0.3f * 0.8f, 1e-3f);
  EXPECT_LT(shield->transform().localScale().x, 2.0f);
  Seconds(0.2f);
  EXPECT_FALSE(shield);
}

TEST_F(ShieldBubbleTest, ASecondPickupWhileShrinkingRestartsItAndItGrowsBack) {
  engine::Handle<Shield> shield = Make();
  // 0.2 s left is a third of the way into the shrink. The curve is still gentle there, with a
  // scale of about 1.83, which is why the limit below is as high as 1.9.
  Seconds(PowerupConstants::GetShieldTime() - 0.2f);
  ASSERT_TRUE(shield);
  const float shrunk = shield->transform().localScale().x;
  EXPECT_LT(shrunk, 1.9f);
  AnnounceShield();
  // Checked before any frame runs: the event itself refills the timer.
  EXPECT_FLOAT_EQ(shield->destroyTimer, PowerupConstants::GetShieldTime());
  Seconds(1);
  EXPECT_NEAR(shield->transform().localScale().x, 2.0f, 0.01f);
  // Another kind of pickup changes nothing.
  const float left = shield->destroyTimer;
  auto* haste = engine::GameObject::Create("Collected")->AddComponent<Pickup>();
  haste->ePickup = EPickup::Haste;
  Pickup::A_PickupTriggered.Raise(haste);
  EXPECT_FLOAT_EQ(shield->destroyTimer, left);
}

TEST_F(ShieldBubbleTest, ATimeOfZeroOrLessIsGoneAtOnce) {
  for (float t : {0.0f, -2.0f}) {
    engine::Handle<Shield> shield = Make();
    // Set after the copy is made, so it replaces the full time the bubble starts with. Two frames
    // follow: one for the bubble to notice that its time is up, and one more for the destruction
    // to be complete.
    shield->destroyTimer = t;
    engine::Engine::RunFrame(1.0 / 60);
    engine::Engine::RunFrame(1.0 / 60);
    EXPECT_FALSE(shield) << t;
  }
}

}  // namespace
