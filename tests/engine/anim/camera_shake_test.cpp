// Camera shake: presets from data, one-shot and sustained shakes with their fades, a disabled
// shaker, and an offset that only the drawn frame sees.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"

namespace {

using engine::CameraShakePreset;
using engine::CameraShaker;

// Compares element by element with a tolerance of 1e-5, so rounding in the view matrix does not
// count as movement while a visible shake does.
bool Same(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a(r, c) - b(r, c)) > 1e-5f) return false;
  return true;
}

// Good data is checked field by field. Each bad row must fail with a message that contains the
// text in its second column, so wording around that text may change freely.
TEST(CameraShakePresets, DataWithDefaultsAndErrorsThatNameThePreset) {
  auto ok = CameraShakePreset::Parse(
      R"({"presets":[{"name":"hit","type":"OneShot","strength":2,"positionInfluence":[1,0,0]},{"name":"grind","type":"Sustained"}]})",
      "shakes.json");
  ASSERT_TRUE(ok) << ok.message();
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].strength, 2.0f);
  EXPECT_EQ((*ok)[0].positionInfluence, engine::Vector3(1, 0, 0));
  EXPECT_EQ((*ok)[1].shakeType, engine::CameraShakeType::Sustained);
  // The expected value comes from a default-built preset, so this still holds if the default
  // changes. The "grind" entry leaves fadeOut out of its JSON.
  EXPECT_EQ((*ok)[1].fadeOut, CameraShakePreset{}.fadeOut);
  struct Row { const char* json; const char* error; };
  const Row rows[] = {
      {R"({"presets":[{"name":"a","type":"Wobbly"}]})", "\"type\""},
      {R"({"presets":[{"name":"a","fadeIn":-1}]})", "\"fadeIn\""},
      {R"({"presets":[{"name":"a"},{"name":"a"}]})", "listed twice"},
      {R"({"presets":[{"strength":1}]})", "needs a \"name\""},
      {R"({"presets":[{"name":"a","rotationInfluence":[1,2]}]})", "three numbers"},
  };
  for (const Row& r : rows) {
    auto bad = CameraShakePreset::Parse(r.json, "shakes.json");
    ASSERT_FALSE(bad) << r.json;
    EXPECT_NE(bad.message().find(r.error), std::string::npos) << bad.message();
  }
}

class CameraShakeTest : public testsupport::EngineTest {
 protected:
  // The base fixture goes first, then a headless renderer with its loop hooks, so that RunFrames
  // also draws and DrawnView has a frame to read. The preset is a short one-shot by default, and
  // tests change its fields before calling Shake.
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    engine::RenderSystem::InstallLoopHooks();
    engine::GameObject* go = engine::GameObject::Create("Cam");
    go->SetTag("MainCamera");
    go->AddComponent<engine::Camera>();
    go->transform().SetPosition({1, 2, 3});
    shaker = go->AddComponent<CameraShaker>();
    preset.name = "hit";
    preset.strength = 1;
    preset.roughness = 5;
    preset.fadeIn = 0.1f;
    preset.fadeOut = 0.2f;
    preset.positionInfluence = {1, 1, 1};
  }
  void TearDown() override {
    engine::RenderSystem::Shutdown();
    EngineTest::TearDown();
  }
  // Reads what the renderer last drew, not the transform. at(0) throws if no frame with a camera
  // has been drawn, so run a frame first.
  engine::Matrix4x4 DrawnView() { return engine::RenderSystem::lastFrame().cameras.at(0).view; }
  CameraShaker* shaker = nullptr;
  CameraShakePreset preset;
};

TEST_F(CameraShakeTest, AOneShotFadesInAndOutAndOnlyTheDrawnFrameIsMoved) {
  engine::Engine::RunFrames(1);
  const engine::Matrix4x4 still = DrawnView();
  engine::CameraShakeHandle h = shaker->Shake(preset);
  ASSERT_TRUE(h);
  // With frames of 1/60 s, four frames are about 0.067 s, still inside the 0.1 s fade in.
  engine::Engine::RunFrames(4);
  EXPECT_TRUE(shaker->IsShaking(h));
  EXPECT_GT(shaker->positionOffset().magnitude(), 0.0f);
  EXPECT_FALSE(Same(DrawnView(), still)) << "the drawn view shakes";
  EXPECT_EQ(shaker->transform().position(), engine::Vector3(1, 2, 3)) << "the game sees the true pose";
  engine::Engine::RunFrames(20);  // 0.1 s in and 0.2 s out are over
  EXPECT_FALSE(shaker->IsShaking(h));
  EXPECT_EQ(shaker->activeShakes(), 0);
  // The view is only compared after one more frame, drawn when no shake is active any more.
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(Same(DrawnView(), still));
}

TEST_F(CameraShakeTest, ASustainedShakeHoldsUntilStoppedThenFadesOverTheGivenTime) {
  preset.shakeType = engine::CameraShakeType::Sustained;
  engine::CameraShakeHandle h = shaker->Shake(preset);
  // At 1/60 s a frame this is 2 s, far beyond the preset's 0.3 s of fades, so only a sustained
  // shake can still be running.
  engine::Engine::RunFrames(120);
  EXPECT_TRUE(shaker->IsShaking(h));
  shaker->Stop(h, 0.1f);
  // Five frames are about 0.083 s, short of the 0.1 s passed to Stop. The two below bring it to
  // about 0.117 s. The preset's own fadeOut of 0.2 s would still be running then, so the argument
  // must win over it.
  engine::Engine::RunFrames(5);
  EXPECT_TRUE(shaker->IsShaking(h)) << "still fading";
  engine::Engine::RunFrames(2);
  EXPECT_FALSE(shaker->IsShaking(h));
  shaker->Stop(h, 0.1f);  // an ended handle changes nothing
  shaker->Stop(engine::CameraShakeHandle{}, 0);
  EXPECT_EQ(shaker->activeShakes(), 0);
}

TEST_F(CameraShakeTest, ADisabledShakerPlaysNothing) {
  engine::CameraShakeHandle running = shaker->Shake(preset);
  shaker->SetEnabled(false);
  // Disabling ends the running shake at once, with no frame in between and no fade.
  EXPECT_FALSE(shaker->IsShaking(running));
  EXPECT_FALSE(shaker->Shake(preset));
  engine::Engine::RunFrames(3);
  EXPECT_EQ(shaker->positionOffset(), engine::Vector3::zero);
  shaker->SetEnabled(true);
  // The shaker is enabled again here, so the empty handle below can only come from the zero
  // strength.
  preset.strength = 0;
  EXPECT_FALSE(shaker->Shake(preset));
}

}  // namespace
