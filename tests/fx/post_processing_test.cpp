// The stage camera's post-processing: the video settings' switches, the freeze look's blend, the
// camera without fog and the stage profile's content.
#include "fx/post_processing.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/render/render.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/menus/current_settings.h"

namespace {

// The fixture builds one object with a volume whose profile holds all five effects. The volume and
// the test share that profile, so what a component writes through the volume can be read back from
// `profile` without asking the component.
class PostTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetRunCoreStatics();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    profile = std::make_shared<engine::PostProcessProfile>();
    profile->bloom = engine::Bloom{};
    profile->motionBlur = engine::MotionBlur{};
    profile->ambientOcclusion = engine::AmbientOcclusion{};
    profile->colorGrading = engine::ColorGrading{};
    profile->lensDistortion = engine::LensDistortion{};
    post = engine::GameObject::Create("PostProcessing");
    volume = post->AddComponent<engine::PostProcessVolume>();
    volume->profile = profile;
  }
  // These statics outlive a test. The freeze test leaves a lambda in isTimeFreeze that captures a
  // local by reference, so it has to go before anything can call it after the test body.
  void TearDown() override {
    SaveManager::Instance = nullptr;
    RunState::isTimeFreeze = nullptr;
    testsupport::ResetRunCoreStatics();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Start is called by hand, so the controller has found its effects when this returns and no
  // frame needs to run first.
  PPController* Controller() {
    auto* c = post->AddComponent<PPController>();
    c->Start();
    return c;
  }
  // The volume must be set before TakeSettings, which picks up the colour grading and lens
  // distortion from the volume's profile.
  SlowmoPP* Slowmo() {
    auto* s = post->AddComponent<SlowmoPP>();
    s->volume = volume;
    s->TakeSettings();
    return s;
  }
  // `seconds` of game time in frames of a quarter second each (none pass while paused).
  static void Play(SlowmoPP& s, float seconds) {
    // The small slack keeps rounding from adding a frame: 1 second gives updates at t = 0, 0.25,
    // 0.5 and 0.75, then stops. While paused the same number of updates run, each with a delta of
    // 0.
    for (float t = 0; t < seconds - 1e-4f; t += 0.25f) {
      MyTime::deltaTime = MyTime::paused ? 0 : 0.25f;
      s.Update();
    }
  }

  std::shared_ptr<engine::PostProcessProfile> profile;
  engine::GameObject* post = nullptr;
  engine::PostProcessVolume* volume = nullptr;
};

TEST_F(PostTest, TheVideoSettingsSwitchBloomMotionBlurAndOcclusion) {
  PPController* c = Controller();
  // The controller points into the profile's own effect rather than at a copy, so emptying that
  // optional while the controller lives would leave the pointer dangling.
  ASSERT_EQ(c->bloom, &*profile->bloom);
  struct BloomRow { int value; bool enabled, fast; };
  // From on-fancy: 3 changes nothing.
  profile->bloom->enabled = true;
  // The rows build on each other. 1 is on with fast mode, 2 is on without it, and 0 switches bloom
  // off but leaves fast mode as the row before set it. Values outside 0 to 2 keep both flags,
  // whether bloom is on or off at the time.
  for (BloomRow r : {BloomRow{2, true, false}, BloomRow{1, true, true}, BloomRow{3, true, true}, BloomRow{0, false, true},
                     BloomRow{3, false, true}, BloomRow{-1, false, true}, BloomRow{2, true, false}}) {
    c->SetBloom(r.value);
    EXPECT_EQ(profile->bloom->enabled, r.enabled) << r.value;
    EXPECT_EQ(profile->bloom->fastMode, r.fast) << r.value;
  }
  // These two treat unknown values differently from bloom: 2 and -1 switch them off instead of
  // being ignored. The list ends on 1 so that the events below have something to switch off.
  for (int v : {0, 1, 2, -1, 1}) {
    c->SetMotionBlur(v);
    c->SetAO(v);
    EXPECT_EQ(profile->motionBlur->enabled, v == 1) << v;
    EXPECT_EQ(profile->ambientOcclusion->enabled, v == 1) << v;
  }

  // The settings event: int values of the three keys; other keys and other types change nothing.
  CurrentSettings::A_SettingUpdated.Raise("bloom", std::any(int32_t{2}), std::any(int32_t{0}));
  // The last argument is the value that gets applied: 2 is followed by 0, so bloom goes off.
  EXPECT_FALSE(profile->bloom->enabled);
  // Bloom is off at this point, so a handler that converted 2.0f to 2 would switch it on and be
  // noticed.
  CurrentSettings::A_SettingUpdated.Raise("bloom", std::any(int32_t{0}), std::any(2.0f));
  EXPECT_FALSE(profile->bloom->enabled) << "a float is not the setting's type";
  CurrentSettings::A_SettingUpdated.Raise("motion_blur", std::any(int32_t{1}), std::any(int32_t{0}));
  CurrentSettings::A_SettingUpdated.Raise("ambient_occlusion", std::any(int32_t{1}), std::any(int32_t{0}));
  EXPECT_FALSE(profile->motionBlur->enabled);
  EXPECT_FALSE(profile->ambientOcclusion->enabled);
  // Occlusion is off here, so a handler that ignored the key and took the 1 would turn it on.
  CurrentSettings::A_SettingUpdated.Raise("fov", std::any(int32_t{1}), std::any(int32_t{1}));
  EXPECT_FALSE(profile->ambientOcclusion->enabled);

  // The frame record follows: off effects are not drawn.
  engine::RenderSystem::RenderFrame();
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.bloom);
  CurrentSettings::A_SettingUpdated.Raise("bloom", std::any(int32_t{0}), std::any(int32_t{1}));
  engine::RenderSystem::RenderFrame();
  EXPECT_TRUE(engine::RenderSystem::lastFrame().postProcess.bloom);
  EXPECT_TRUE(engine::RenderSystem::lastFrame().postProcess.bloomFastMode);
  // A frame runs between Destroy and the next event. Bloom is still on from the last event, so a
  // handler left behind would switch it off with the 0.
  engine::Destroy(c);
  engine::Engine::RunFrames(1);
  CurrentSettings::A_SettingUpdated.Raise("bloom", std::any(int32_t{1}), std::any(int32_t{0}));
  EXPECT_TRUE(profile->bloom->enabled) << "unsubscribed when destroyed";
}

TEST_F(PostTest, AtStartTheSavedVideoSettingsApplyAndAMissingEffectOrModelIsSkipped) {
  auto saves = std::make_unique<SaveManager>();
  // The config must be filled in and reachable through Instance before Controller() runs, because
  // the saved values are applied during Start.
  saves->config = std::make_unique<ConfigSaveFile>();
  saves->config->cfVideoSettings.bloom = 2;
  saves->config->cfVideoSettings.motion_blur = 1;
  saves->config->cfVideoSettings.ambient_occlusion = 0;
  SaveManager::Instance = saves.get();
  // Switched on first, so that the saved 0 has a visible effect.
  profile->ambientOcclusion->enabled = true;
  Controller();
  EXPECT_TRUE(profile->bloom->enabled);
  EXPECT_FALSE(profile->bloom->fastMode);
  EXPECT_TRUE(profile->motionBlur->enabled);
  EXPECT_FALSE(profile->ambientOcclusion->enabled);

  // A profile without the effects: every call is silent.
  auto bare = std::make_shared<engine::PostProcessProfile>();
  engine::GameObject* other = engine::GameObject::Create("Bare");
  other->AddComponent<engine::PostProcessVolume>()->profile = bare;
  auto* c = other->AddComponent<PPController>();
  // The saved settings are still in place, so Start already has values to apply to effects that do
  // not exist. The setters and the event below then meet the same null pointers.
  c->Start();
  EXPECT_EQ(c->bloom, nullptr);
  c->SetBloom(2);
  c->SetMotionBlur(1);
  c->SetAO(1);
  CurrentSettings::A_SettingUpdated.Raise("bloom", std::any(int32_t{0}), std::any(int32_t{2}));
  // Instance does not own the object. It is cleared while `saves` still holds it, so the pointer
  // does not outlive its target.
  SaveManager::Instance = nullptr;
}

TEST_F(PostTest, TheFreezeLookBlendsInAlongOutCircOverASecondOfGameTimeAndOutAgain) {
  SlowmoPP* s = Slowmo();
  engine::ColorGrading& cg = *profile->colorGrading;
  engine::LensDistortion& lens = *profile->lensDistortion;
  EXPECT_EQ(s->cg, &cg);
  // At rest the timer already stands at the end of its one second and the grading is off.
  EXPECT_FLOAT_EQ(s->timer, 1);
  EXPECT_FALSE(cg.enabled);

  // Slow motion alone starts it.
  MyTime::SetTimeScale(0.5f, 0);
  EXPECT_TRUE(s->isTimeFreeze);
  EXPECT_TRUE(s->isSlowmo);
  // Both flags of both effects go on as soon as the time scale changes, before the first Update.
  EXPECT_TRUE(cg.enabled && cg.active && lens.enabled && lens.active);
  Play(*s, 0.25f);
  // At t = 0.25 the curve gives sqrt(1 - 0.5625), about 0.661. Saturation is then about -23.15,
  // the lens 13.23, the exposure 0.397 and the red filter 0.669.
  const float k = std::sqrt(1 - 0.75f * 0.75f);  // OutCirc(0.25)
  EXPECT_NEAR(cg.saturation, -35 * k, 1e-3);
  EXPECT_NEAR(lens.intensity, 20 * k, 1e-3);
  EXPECT_NEAR(cg.postExposure, 0.6f * k, 1e-4);
  EXPECT_NEAR(cg.colorFilter.r, 1 - 0.5f * k, 1e-4);
  EXPECT_FLOAT_EQ(cg.colorFilter.g, 1);
  // Paused, it stands still.
  MyTime::paused = true;
  Play(*s, 1);
  EXPECT_NEAR(cg.saturation, -35 * k, 1e-3);
  MyTime::paused = false;
  // With the 0.25 s from before the pause this makes the full second. The paused second counted
  // for nothing, so the end values are met here and not earlier.
  Play(*s, 0.75f);
  EXPECT_FLOAT_EQ(cg.saturation, -35);
  EXPECT_FLOAT_EQ(lens.intensity, 20);
  EXPECT_FLOAT_EQ(cg.postExposure, 0.6f);
  EXPECT_EQ(cg.colorFilter, engine::Color(0.5f, 1, 1, 1));
  engine::RenderSystem::RenderFrame();
  const engine::PostProcessRecord& on = engine::RenderSystem::lastFrame().postProcess;
  EXPECT_TRUE(on.colorGrading && on.lensDistortion);
  EXPECT_FLOAT_EQ(on.saturation, -35);

  // Back to 1 while the freeze effect holds: the look stays.
  bool frozen = true;
  // The hook has to be in place before ResetTimeScale, since the look needs it to learn that the
  // freeze still holds although the scale is 1 again.
  RunState::isTimeFreeze = [&] { return frozen; };
  MyTime::ResetTimeScale();
  EXPECT_TRUE(s->isTimeFreeze);
  EXPECT_FALSE(s->isDone);
  // The effect ends: the blend back, then both switched off.
  frozen = false;
  PlayerStatusEffects::A_StatusEffectRemoved.Raise(EStatusEffect::TimeFreeze);
  EXPECT_FALSE(s->isTimeFreeze);
  // isDone turns true when the blend back begins, not when it ends.
  EXPECT_TRUE(s->isDone);
  Play(*s, 0.5f);
  EXPECT_TRUE(cg.enabled) << "still blending";
  EXPECT_GT(cg.saturation, -35);
  EXPECT_LT(cg.saturation, 0);
  Play(*s, 0.5f);
  EXPECT_FLOAT_EQ(cg.saturation, 0);
  EXPECT_FLOAT_EQ(lens.intensity, 0);
  // Only after the whole second out are the effects switched off; doing it sooner would cut the
  // blend short.
  EXPECT_FALSE(cg.enabled || cg.active || lens.enabled || lens.active);
  EXPECT_FALSE(s->isSlowmo);
  // The freeze effect alone starts it again; other effects change nothing.
  frozen = true;
  // The hook reports a freeze here while the event names another effect, so the look has to check
  // which effect was added.
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::Rage, true);
  EXPECT_FALSE(s->isTimeFreeze);
  PlayerStatusEffects::A_StatusEffectAdded.Raise(EStatusEffect::TimeFreeze, true);
  EXPECT_TRUE(s->isSlowmo);
}

TEST_F(PostTest, WithoutBothSettingsTheLookDoesNothing) {
  // The lens is removed before Slowmo(), because TakeSettings runs there. isTimeFreeze still
  // follows the clock, but isSlowmo and the blend need both effects.
  profile->lensDistortion.reset();
  SlowmoPP* s = Slowmo();
  MyTime::SetTimeScale(0.5f, 0);
  EXPECT_TRUE(s->isTimeFreeze);
  EXPECT_FALSE(s->isSlowmo);
  EXPECT_FALSE(profile->colorGrading->enabled);
  Play(*s, 1);
  EXPECT_FLOAT_EQ(profile->colorGrading->saturation, 0);
  // Without colour grading switched on for it, only the lens turns on.
  profile->lensDistortion = engine::LensDistortion{};
  // A second component is used because the first took its settings while the lens was missing.
  SlowmoPP* t = engine::GameObject::Create("Other")->AddComponent<SlowmoPP>();
  t->volume = volume;
  t->isCgEnabled = false;
  t->TakeSettings();
  // The scale is still 0.5 from above, so it goes back to 1 first and the next call is a real
  // change.
  MyTime::ResetTimeScale();
  MyTime::SetTimeScale(0.5f, 0);
  EXPECT_TRUE(profile->lensDistortion->enabled);
  EXPECT_FALSE(profile->colorGrading->enabled);
  MyTime::ResetTimeScale();
}

TEST_F(PostTest, ACameraWithDisableFogDrawsWithoutFogAndTheOthersKeepIt) {
  engine::GameObject* a = engine::GameObject::Create("Minimap Camera");
  a->AddComponent<engine::Camera>();
  auto* noFog = a->AddComponent<DisableFogForCamera>();
  engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->depth = 1;
  engine::RenderSettings::fog = true;
  engine::RenderSystem::RenderFrame();
  const engine::FrameRecord& f = engine::RenderSystem::lastFrame();
  EXPECT_FALSE(f.FindCamera("Minimap Camera")->fog);
  EXPECT_TRUE(f.FindCamera("Main Camera")->fog);
  // The global switch is true again after the frame: the component keeps it in originalFogState,
  // draws its camera without fog and puts it back.
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_TRUE(noFog->originalFogState);
  // A scene without fog stays without it.
  engine::RenderSettings::fog = false;
  engine::RenderSystem::RenderFrame();
  // What is restored must be the saved value; putting back a plain true would bring fog into a
  // scene that had none.
  EXPECT_FALSE(engine::RenderSystem::lastFrame().FindCamera("Main Camera")->fog);
  EXPECT_FALSE(engine::RenderSettings::fog);
  // Switched off, the component leaves its camera alone.
  engine::RenderSettings::fog = true;
  noFog->SetEnabled(false);
  engine::RenderSystem::RenderFrame();
  EXPECT_TRUE(engine::RenderSystem::lastFrame().FindCamera("Minimap Camera")->fog);
}

TEST_F(PostTest, TheStageProfileLoadsFromContentAndABrokenFileKeepsTheLastOne) {
  ASSERT_TRUE(post_processing::LoadStageProfile(std::string(QUILLRUN_SOURCE_DIR) + "/content/data/post_profile.json"));
  auto stage = post_processing::StageProfile();
  ASSERT_TRUE(stage->bloom && stage->motionBlur && stage->ambientOcclusion && stage->colorGrading && stage->lensDistortion);
  EXPECT_TRUE(stage->bloom->enabled);
  EXPECT_GT(stage->bloom->intensity, 0);
  EXPECT_FALSE(stage->lensDistortion->enabled) << "the freeze look switches it on";
  // Two calls return different objects, so settings switched on one camera's profile do not reach
  // another's.
  EXPECT_NE(post_processing::StageProfile(), stage) << "every camera gets its own copy";

  testsupport::TempFolder dir;
  // The four texts fail at different depths: a field of the wrong type, an effect that is not an
  // object, a root that is not an object, and text that does not parse.
  for (const char* text : {"{\"bloom\": {\"intensity\": \"bright\"}}", "{\"bloom\": 3}", "[1, 2]", "{ broken"}) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the load opens the file.
    std::ofstream(dir / "post.json") << text;
    engine::Status st = post_processing::LoadStageProfile(dir / "post.json");
    EXPECT_FALSE(st) << text;
    EXPECT_NE(st.message().find("post.json"), std::string::npos) << st.message();
    // Bloom is still on, so a failed load must not replace or half-fill the profile loaded before
    // it.
    EXPECT_TRUE(post_processing::StageProfile()->bloom->enabled) << "the loaded profile stands";
  }
  EXPECT_FALSE(post_processing::LoadStageProfile(dir / "missing.json"));
}

TEST_F(PostTest, TheImageEffectsChangeNothing) {
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->AddComponent<engine::Camera>();
  auto* colorblind = cam->AddComponent<ColorblindSimulationImageEffect>();
  colorblind->selectedDeficiency = ColorDeficiencyType::Tritanopia;
  cam->AddComponent<GenericImageEffect>();
  engine::Engine::RunFrames(2);
  engine::RenderSystem::RenderFrame();
  // The selected deficiency is not carried over to the current one, even after two frames and a
  // render.
  EXPECT_EQ(colorblind->currentDeficiency, ColorDeficiencyType::None);
  EXPECT_FALSE(engine::RenderSystem::lastFrame().postProcess.colorGrading);
}

}  // namespace
