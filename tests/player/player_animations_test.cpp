// The model templates' own motion: the skater's kicks and rolling sound, the fox's mirrored jumps,
// the hover rider's landings, the slide trail and the footstep puffs; and a scripted skating run
// that repeats its animator trace.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/data/character_data.h"
#include "core/time/my_time.h"
#include "engine/random/random.h"
#include "player/my_player.h"
#include "player/player_animations.h"
#include "player/player_assets.h"
#include "run/pools/pool_manager.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;
using testsupport::PlayerStage;

// The path starts at the source tree given by the build, so the tests find the content whatever
// directory they are run from.
std::string Content() { return std::string(QUILLRUN_SOURCE_DIR) + "/content"; }

// Every test gets a model object with an animator under the player's root, driven by the
// controller from the real content. The test then adds the motion component it is about.
class PlayerAnimationsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failed load ends the set-up here and the test body is not run; the controller taken from
    // the loaded data below depends on it.
    ASSERT_TRUE(PlayerAssets::Load(Content()).ok());
    stage = std::make_unique<PlayerStage>();
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer({0, 0, 0});
    // The model hangs under the player's root because its components look for the player's
    // movement there.
    model = engine::GameObject::Create("Model", &stage->player.root->transform());
    animator = model->AddComponent<engine::Animator>();
    animator->SetController(PlayerAssets::Data()->controller);
  }
  void TearDown() override {
    engine::Engine::Reset();
    stage.reset();
  }
  // Returned by reference: a value set once stays held over all later steps until the test changes
  // it.
  InputState& Input() { return stage->player.driver->input; }

  std::unique_ptr<PlayerStage> stage;
  // These two belong to the engine and are valid only until the next Engine::Reset. A test that
  // resets the engine itself has to make its own.
  engine::GameObject* model = nullptr;
  engine::Animator* animator = nullptr;
};

TEST_F(PlayerAnimationsTest, ASkaterStandingStillIsIdleAndTheFirstInputKicks) {
  auto* skater = model->AddComponent<SkatingAnimations>();
  skater->animator = animator;
  ASSERT_TRUE(skater->playerMovement);  // found on the root
  // Without input, these steps let the player come to rest on the floor, so the kick below can
  // only come from the input.
  stage->RunSteps(40);
  EXPECT_TRUE(animator->GetBool("idle"));
  EXPECT_FALSE(animator->GetBool("kicking"));
  Input().moveVertical = 1;
  stage->RunSteps(1);
  EXPECT_TRUE(animator->GetBool("kicking"));
  EXPECT_FALSE(animator->GetBool("idle"));
  const float now = engine::Time::time();
  // The next kick is due 0.5 to 1.5 s after this one. The clock may have moved one 0.02 s step
  // since the kick, so the lower bound gives way by a little more than that; the upper bound needs
  // no slack.
  EXPECT_GE(skater->nextKickTime, now + 0.5f - 0.021f);
  EXPECT_LE(skater->nextKickTime, now + 1.5f);
  // The next kick waits for its time even while input is held (the speed change settles).
  const float next = skater->nextKickTime;
  stage->RunSteps(3);
  // A kick would set a new time, so an unchanged value means there was none. Three steps are 0.06
  // s, well inside the shortest wait of 0.5 s.
  EXPECT_EQ(skater->nextKickTime, next);
}

TEST_F(PlayerAnimationsTest, RisingUpASlopeKicksAtConstantSpeed) {
  auto* skater = model->AddComponent<SkatingAnimations>();
  skater->animator = animator;
  stage->AddRamp(10, 10, 20, 20, 8);
  stage->RunSteps(1);
  // The model 0.3 above the ramp's face, the body rising at 2 while moving steadily along +x.
  const float top = 6.0f * std::tan(10.0f * engine::Mathf::Deg2Rad);
  // At x = 16 the face is 6 units along the incline and 6 * tan(10 degrees), about 1.06, high. The
  // velocity matches it: 11.34 * tan(10 degrees) is about 2.0. Position and velocity are the same
  // on every pass, so no change of speed can cause the kick.
  for (int i = 0; i < 12; ++i) {
    model->transform().SetPosition({16, top + 0.3f, 20});
    stage->player.rb->SetVelocity({11.34f, 2.0f, 0});
    // Called by hand, with no physics step in between, so gravity and the movement cannot alter
    // the velocity just set.
    skater->FixedUpdate();
  }
  EXPECT_TRUE(skater->kicking);
  // The same motion over the flat floor does not kick, nor falling down the slope.
  for (int i = 0; i < 12; ++i) {
    // Away from the ramp, with the velocity unchanged, so only the ground below differs. Kicking
    // is still true from the loop before, and these passes have to clear it.
    model->transform().SetPosition({-10, 0.3f, 0});
    stage->player.rb->SetVelocity({11.34f, 2.0f, 0});
    skater->FixedUpdate();
  }
  EXPECT_FALSE(skater->kicking);
  for (int i = 0; i < 12; ++i) {
    model->transform().SetPosition({16, top + 0.3f, 20});
    // Back over the ramp with only the vertical sign turned round: a slope alone is not enough,
    // the body must be rising.
    stage->player.rb->SetVelocity({11.34f, -2.0f, 0});
    skater->FixedUpdate();
  }
  EXPECT_FALSE(skater->kicking);
}

TEST_F(PlayerAnimationsTest, TheRollingSoundFollowsSpeedAndTheKickBoost) {
  auto* skater = model->AddComponent<SkatingAnimations>();
  skater->animator = animator;
  PlayerMovement& pm = *stage->player.movement;
  engine::Engine::RunFrame(1.0 / 60);  // frames of 1/60 s; the sound's frame runs by hand
  // At speed 8 the volume is 7/15 of 0.15, that is 0.07. At 15 it is the full 0.15, and 30 adds
  // nothing, so it is capped.
  struct Case {
    float speed, volume;
  } cases[] = {{8, (8 - 1) / 15.0f * 0.15f}, {15, 0.15f}, {30, 0.15f}};
  for (const Case& c : cases) {
    // The volume eases towards its target rather than jumping to it, so each case runs 120 frames,
    // 2 s, before it is compared; the tolerance covers what is left of the way.
    for (int i = 0; i < 120; ++i) {
      pm.grounded = true;
      stage->player.rb->SetVelocity({c.speed, 0, 0});
      skater->Update();
    }
    EXPECT_TRUE(skater->skatePlaying);
    EXPECT_NEAR(skater->skateVolume, c.volume, 2e-3f) << c.speed;
  }
  // "Kick" (the push-off's event) triples the target for a moment, then the boost eases back.
  model->SendMessage("Kick");
  // The message sets the boost at once, before any update has run.
  EXPECT_EQ(skater->skateVolumeBoost, 3.0f);
  pm.grounded = true;
  stage->player.rb->SetVelocity({30, 0, 0});
  // Only a few updates, because the boost is already fading. Anything above 0.16 is more than the
  // unboosted cap of 0.15 allows.
  for (int i = 0; i < 3; ++i) skater->Update();
  EXPECT_GT(skater->skateVolume, 0.16f);
  for (int i = 0; i < 200; ++i) skater->Update();
  EXPECT_NEAR(skater->skateVolumeBoost, 1.0f, 1e-3f);
  // In the air it fades and stops.
  pm.grounded = false;
  for (int i = 0; i < 200; ++i) skater->Update();
  EXPECT_FALSE(skater->skatePlaying);
}

TEST_F(PlayerAnimationsTest, TheFoxMirrorsEverySecondJumpAndSwapsItsHands) {
  engine::GameObject* right = engine::GameObject::Create("HeldRight", &model->transform());
  engine::GameObject* left = engine::GameObject::Create("HeldLeft", &model->transform());
  // The mirrored hand starts hidden, as it should be whenever the fox is not in a mirrored jump.
  left->SetActive(false);
  auto* fox = model->AddComponent<FlipAnimationFox>();
  fox->animator = animator;
  fox->flipTransform = &model->transform();
  fox->defaultHandhelds = {right};
  fox->flippedHandhelds = {left};
  animator->speed = 0;  // the test moves the states itself
  std::vector<float> scales;
  std::vector<bool> rightShown;
  // Puts the animator into the jump state at the given point and runs one update, then notes the
  // mirroring and which hand shows. The mirroring is a negative x scale on the model.
  auto jump = [&](float at) {
    animator->Play("Jump", 0, at);
    fox->Update();
    scales.push_back(model->transform().localScale().x);
    rightShown.push_back(right->activeSelf());
  };
  // Leaving the jump state has to undo everything, whether the jump was mirrored or not, so the
  // checks are the same after each landing.
  auto land = [&] {
    animator->Play("Idle", 0, 0);
    fox->Update();
    EXPECT_EQ(model->transform().localScale(), Vector3::one);
    EXPECT_TRUE(right->activeSelf());
    EXPECT_FALSE(left->activeSelf());
  };
  // Jumps are counted from 1 and the even ones are mirrored, which gives the x scales 1, -1, 1.
  jump(0), land();
  jump(0), land();
  jump(0);
  EXPECT_EQ(scales, (std::vector<float>{1, -1, 1}));
  EXPECT_EQ(rightShown, (std::vector<bool>{true, false, true}));
  // The jump state restarted before its end counts as a new jump: the fourth is mirrored.
  animator->Play("Jump", 0, 0.6f);
  fox->Update();
  // The state's time falls from 0.6 to 0.1 with no landing in between, and that step back is what
  // marks a new jump. Moving forward to 0.6 did not count, or jumpCount would be 5.
  jump(0.1f);
  EXPECT_EQ(scales.back(), -1.0f);
  EXPECT_TRUE(left->activeSelf());
  EXPECT_EQ(fox->jumpCount, 4);
}

TEST_F(PlayerAnimationsTest, HoverLandingsSetTheOffsetAndPitchOncePerWindow) {
  auto* hover = model->AddComponent<HoverAnimations>();
  hover->player = &model->transform();
  MyTime::time = 100;
  // The offset grows from 1 at a change of 4 to 2.3 at 20 and stays there: 5 gives 1 + 1/16 * 1.3
  // = 1.08125, and 40 gives no more than 20. The pitch drop does not follow the same line, as 4
  // and 5 both give 0.2.
  struct Case {
    float dv, offset, pitchDrop;
  } cases[] = {{20, 2.3f, 0.5f}, {40, 2.3f, 0.5f}, {5, 1.08125f, 0.2f}, {4, 1.0f, 0.2f}};
  for (const Case& c : cases) {
    // A full second between the cases, so that each falls outside the window opened by the one
    // before.
    MyTime::time += 1;
    // The pitch goes back to 3 for each case, so the drop can be read as the difference from 3.
    hover->currentPitch = 3;
    hover->OnLanded(c.dv);
    EXPECT_NEAR(hover->landingOffset, c.offset, 1e-4f) << c.dv;
    EXPECT_NEAR(3 - hover->currentPitch, c.pitchDrop, 1e-4f) << c.dv;
  }
  // A drop below -4 uses up the window without effect.
  MyTime::time += 1;
  hover->landingOffset = 0;
  hover->currentPitch = 3;
  hover->OnLanded(-6);
  EXPECT_EQ(hover->landingOffset, 0.0f);
  // 0.2 s after the ignored drop the window is still closed, and even a hard landing does nothing.
  // At 0.26 s it is open again.
  MyTime::time += 0.2f;
  hover->OnLanded(20);
  EXPECT_EQ(hover->landingOffset, 0.0f);
  MyTime::time += 0.06f;
  hover->OnLanded(20);
  EXPECT_NEAR(hover->landingOffset, 2.3f, 1e-4f);
  // The per-step check feeds it from the body's vertical change.
  MyTime::time += 1;
  hover->landingOffset = 0;
  // With the body's vertical speed now 0, the change is 0 - (-20) = 20, the same as the first case
  // of the table.
  hover->lastVelY = -20;
  stage->player.rb->SetIsKinematic(true);
  stage->player.rb->SetVelocity({0, 0, 0});
  hover->FixedUpdate();
  EXPECT_NEAR(hover->landingOffset, 2.3f, 1e-4f);
}

TEST_F(PlayerAnimationsTest, TheSlideTrailShowsOnlyForFastSlidesAndNeverForTheHoverRider) {
  engine::GameObject* trailHolder = engine::GameObject::Create("SlideTrail", &model->transform());
  engine::GameObject* shown = engine::GameObject::Create("Trail", &trailHolder->transform());
  shown->SetActive(false);
  auto* slide = trailHolder->AddComponent<SlideEffect>();
  // The effect switches this child on and off, not its own object, which has to stay active to go
  // on being updated.
  slide->parent = shown;
  EXPECT_EQ(trailHolder->transform().parent(), nullptr);  // laid in world space
  PlayerMovement& pm = *stage->player.movement;
  // Sliding at exactly 8 shows the trail and 7.9 does not; speed without sliding is not enough.
  // The expected result flips on every row, so a trail that merely kept its state would fail.
  struct Case {
    float speed;
    bool sliding, shown;
  } cases[] = {{12, true, true}, {7.9f, true, false}, {8, true, true}, {20, false, false}};
  for (const Case& c : cases) {
    pm.crouchState = c.sliding ? PlayerMovement::CrouchState::Sliding : PlayerMovement::CrouchState::None;
    stage->player.rb->SetVelocity({c.speed, 0, 0});
    slide->Update();
    EXPECT_EQ(shown->activeSelf(), c.shown) << c.speed;
  }
  // The next lines set up a slide that would show the trail for anyone else, so only the character
  // can be the reason it is gone.
  stage->player.player->character = ECharacter::DodaVeVove;
  pm.crouchState = PlayerMovement::CrouchState::Sliding;
  stage->player.rb->SetVelocity({20, 0, 0});
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(trailHolder->activeSelf());
  stage->player.player->character = ECharacter::Fox;
  // Changing back to Fox does not bring it back: the holder is inactive, so its component gets no
  // more updates that could switch it on.
  engine::Engine::RunFrames(5);
  EXPECT_FALSE(trailHolder->activeSelf()) << "for good";
}

TEST_F(PlayerAnimationsTest, FootstepPuffsKeepTheFootstepsOfTheCharacterPlayingWhenMade) {
  // The content's own footstep sounds.
  auto clip = [](const char* name) -> engine::AudioClip* {
    auto loaded = engine::AudioClip::LoadOgg(Content() + "/audio/" + name + ".ogg");
    // Not an ASSERT, because a fatal check cannot be used in a function that returns a value. The
    // null returned below is caught by the ASSERT after the three loads.
    EXPECT_TRUE(loaded.ok()) << name;
    return loaded.ok() ? *loaded : nullptr;
  };
  // The clips are loaded before any puff is made, because a puff turns the character's sound names
  // into these same clip objects.
  engine::AudioClip* soft1 = clip("footstep_soft_1");
  engine::AudioClip* soft2 = clip("footstep_soft_2");
  engine::AudioClip* metal = clip("footstep_metal_1");
  ASSERT_TRUE(soft1 && soft2 && metal);
  testsupport::TestRegistry registry;
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
  fox->audioFootsteps = {"footstep_soft_1", "footstep_soft_2", "no_such_clip"};
  auto clank = registry.AddCharacter(ECharacter::Cl4nk, EWeapon::None);
  clank->audioFootsteps = {"footstep_metal_1"};
  // Set before the puff is made: the puff takes its sounds from the character playing at that
  // moment.
  stage->player.player->character = ECharacter::Fox;
  auto* puff = engine::GameObject::Create("Puff")->AddComponent<FootstepFx>();
  ASSERT_EQ(puff->sounds.size(), 2u) << "a clip that is not there is left out";
  EXPECT_EQ(puff->sounds[0].get(), soft1);
  EXPECT_EQ(puff->plays, 1);
  ASSERT_TRUE(puff->sfx);
  EXPECT_EQ(puff->sfx->playCount(), 1);
  stage->player.player->character = ECharacter::Cl4nk;
  puff->gameObject().SetActive(false);
  puff->gameObject().SetActive(true);  // taken from the pool again
  // The player is now Cl4nk, who has one sound, yet the puff still holds Fox's two. Being taken
  // again plays a sound but does not choose the list anew.
  ASSERT_EQ(puff->sounds.size(), 2u);
  EXPECT_EQ(puff->plays, 2);
  EXPECT_EQ(puff->sfx->playCount(), 2);
  // Either clip is right, because which one plays is drawn at random.
  EXPECT_TRUE(puff->lastSound.get() == soft1 || puff->lastSound.get() == soft2);
  EXPECT_EQ(puff->sfx->clip.get(), puff->lastSound.get());
  auto* fresh = engine::GameObject::Create("Puff")->AddComponent<FootstepFx>();
  ASSERT_EQ(fresh->sounds.size(), 1u);
  EXPECT_EQ(fresh->sounds[0].get(), metal);
  // The clip draws leave the game's generator alone.
  engine::Random::InitState(77);
  // Each reactivation below plays the puff and so draws a clip. If the draws used the game's
  // generator, its state would differ after them and seeded runs would no longer repeat.
  const auto before = engine::Random::state();
  for (int i = 0; i < 5; ++i) {
    puff->gameObject().SetActive(false);
    puff->gameObject().SetActive(true);
  }
  EXPECT_EQ(engine::Random::state(), before);
}

TEST_F(PlayerAnimationsTest, WalkingModelsCarryTheFootstepReceiverOnTheirFeet) {
  // The hook the run layer installs (the test program installs the run's hooks as the boot does).
  ASSERT_TRUE(PlayerModelHooks::addFootstepFx);
  engine::GameObject* fox = PlayerAssets::FindTemplate("characters/Fox");
  ASSERT_NE(fox, nullptr);
  engine::GameObject* copy = engine::Instantiate(*fox);
  // Looks for a method by name on every component, so the test does not depend on which class the
  // hook adds.
  auto receives = [](const engine::GameObject& go, const char* method) {
    for (int i = 0; i < go.componentCount(); ++i)
      if (go.GetComponentAt(i)->type().FindMethod(method)) return true;
    return false;
  };
  ASSERT_NE(copy->GetComponent<engine::Animator>(), nullptr);
  EXPECT_TRUE(receives(*copy, "LeftFoot") && receives(*copy, "RightFoot"))
      << "the walk's footstep events reach a receiver on the animator's object";
  // The walk names exactly those events.
  bool left = false, right = false;
  // The clip's event and the receiving method are matched only by name, so the names are checked
  // on this side as well.
  for (const auto& clip : PlayerAssets::Data()->controller->clips)
    for (const auto& e : clip->events) {
      left = left || (clip->name == "Walk" && e.functionName == "LeftFoot");
      right = right || (clip->name == "Walk" && e.functionName == "RightFoot");
    }
  EXPECT_TRUE(left && right);
  // The hover rider does not walk.
  engine::GameObject* hover = engine::Instantiate(*PlayerAssets::FindTemplate("characters/DodaVeVove"));
  EXPECT_FALSE(receives(*hover, "LeftFoot"));
}

TEST_F(PlayerAnimationsTest, AFootstepEventPuffsDustAtThatFootWithTheCharactersSounds) {
  ASSERT_TRUE(engine::AudioClip::LoadOgg(Content() + "/audio/footstep_boots_1.ogg").ok());
  testsupport::TestRegistry registry;
  registry.AddCharacter(ECharacter::Fox, EWeapon::None)->audioFootsteps = {"footstep_boots_1"};
  stage->player.player->character = ECharacter::Fox;
  // A stage's footstep pool.
  engine::GameObject* dust = engine::GameObject::CreateTemplate("Dust");
  dust->AddComponent<engine::ParticleSystem>()->main.loop = false;
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  // Set before the first frame, in which the manager builds its pool and becomes the current one.
  pools->footstepPrefab = dust;
  engine::Engine::RunFrame(1.0 / 60);
  ASSERT_EQ(StagePools::Current(), pools);
  ASSERT_TRUE(pools->footstepPool);

  engine::GameObject* fox = engine::Instantiate(*PlayerAssets::FindTemplate("characters/Fox"), &stage->player.root->transform());
  engine::Transform* left = fox->transform().FindChild("footL", true);
  engine::Transform* right = fox->transform().FindChild("footR", true);
  ASSERT_TRUE(left && right);
  // The model is moved off the origin so that a puff left at a default position cannot pass for
  // one at the foot.
  fox->transform().SetPosition({3, 0, 2});
  EXPECT_TRUE(fox->SendMessage("LeftFoot"));
  std::vector<FootstepFx*> puffs = engine::FindObjectsOfType<FootstepFx>();
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_NEAR(Vector3::Distance(puffs[0]->transform().position(), left->position()), 0, 1e-4f);
  ASSERT_EQ(puffs[0]->sounds.size(), 1u);
  EXPECT_EQ(puffs[0]->sfx->playCount(), 1);
  EXPECT_TRUE(fox->SendMessage("RightFoot"));
  puffs = engine::FindObjectsOfType<FootstepFx>();
  ASSERT_EQ(puffs.size(), 2u);
  // The search promises no order, so the right foot's puff may be either of the two.
  const bool atRight = Vector3::Distance(puffs[0]->transform().position(), right->position()) < 1e-4f ||
                       Vector3::Distance(puffs[1]->transform().position(), right->position()) < 1e-4f;
  EXPECT_TRUE(atRight);
  // Walking plays the events from the clip: more puffs as the walk goes on.
  auto* a = fox->GetComponent<engine::Animator>();
  a->SetBool("grounded", true);
  a->SetBool("moving", true);
  a->Play("Walking");
  for (int i = 0; i < 40; ++i) engine::Engine::RunFrame(1.0 / 60);
  // Puffs may already be back in the pool, so inactive ones are searched too; plays keeps counting
  // when a puff is reused. The two messages above account for 2 plays, so a higher total has to
  // include events from the clip.
  int taken = 0;
  for (FootstepFx* p : engine::FindObjectsOfType<FootstepFx>(true)) taken += p->plays;
  EXPECT_GT(taken, 2);
}

TEST_F(PlayerAnimationsTest, AScriptedSkatingRunRepeatsItsAnimatorTraceAndKicks) {
  // Builds the whole scene anew for each run, so nothing carries over from the first to the
  // second. The engine reset also destroys the fixture's model and animator, which is why the run
  // makes its own.
  auto run = [&](std::string& trace) {
    engine::Engine::Reset();
    stage.reset();
    stage = std::make_unique<PlayerStage>();
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer({0, 0, 0});
    // Seeded last, after the scene is built, so that both runs start stepping from the same
    // generator state and draw the same times between kicks.
    engine::Random::InitState(1234);
    engine::GameObject* m = engine::GameObject::Create("Model", &stage->player.root->transform());
    auto* a = m->AddComponent<engine::Animator>();
    a->SetController(PlayerAssets::Data()->controller);
    auto* skater = m->AddComponent<SkatingAnimations>();
    skater->animator = a;
    int kicks = 0;
    // Receives the same "Kick" message as the skater on the same object, so it counts the
    // push-offs without relying on the skater's own fields. Declare makes the method reachable by
    // name.
    class KickCounter : public engine::Component {
     public:
      static void Declare(engine::TypeBuilder& t) { t.Method("Kick", &KickCounter::Kick); }
      void Kick() { ++*count; }
      int* count = nullptr;
    };
    // The pointer leads to a local of this run, so it may be used only until the run returns; the
    // reset at the start of the next run removes the component.
    m->AddComponent<KickCounter>()->count = &kicks;
    std::ostringstream out;
    for (int step = 0; step < 150; ++step) {
      // Input is held for steps 20 to 119, which is 2 s, with a rest before and after, so the
      // trace covers idling, starting, skating and stopping.
      stage->player.driver->input.moveVertical = step >= 20 && step < 120 ? 1.0f : 0.0f;
      a->SetBool("grounded", true);
      stage->RunSteps(1);
      const auto info = a->GetCurrentAnimatorStateInfo(0);
      // One entry per step: the state's name, then idle and kicking as 0 or 1, for example
      // "Kick:01".
      out << info.state->name << ':' << a->GetBool("idle") << a->GetBool("kicking") << ' ';
    }
    trace = out.str();
    return kicks;
  };
  std::string first, second;
  const int kicks1 = run(first);
  const int kicks2 = run(second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(kicks1, kicks2);
  // The first kick comes with the first input and the next is due at most 1.5 s later, so 2 s of
  // held input leaves room for two.
  EXPECT_GE(kicks1, 2);
  // Shows that the animator really entered the kick state; two traces of pure idling would also be
  // equal.
  EXPECT_NE(first.find("Kick:"), std::string::npos);
}

}  // namespace
