// What the frame record says of outlines, post-processing effects and per-camera fog, on the null
// renderer (the GL tests check the same frames on pixels).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace engine {
namespace {

class RenderRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    RenderSettings::Reset();
    RenderOptions o;
    o.headless = true;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    RenderSystem::Initialize(o);
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->transform().SetPosition({0, 0, -10});
    cam = camGo->AddComponent<Camera>();
  }
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  MeshRenderer* Box(const std::string& name, Material* m, float x) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition({x, 0, 0});
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(m);
    return r;
  }

  Camera* cam = nullptr;
};

TEST_F(RenderRecordTest, OutlinedRenderersAreRecordedWithTheirColourAndWidthAndKeepADrawOfTheirOwn) {
  Material* crowd = Material::Create("Quillrun/Standard");
  crowd->SetEnableInstancing(true);
  MeshRenderer* a = Box("A", crowd, -2);
  Box("B", crowd, 0);
  MeshRenderer* c = Box("C", crowd, 2);
  RenderSystem::RenderFrame();
  const CameraRecord* cr = RenderSystem::lastFrame().FindCamera("Main Camera");
  ASSERT_NE(cr, nullptr);
  // Three equal instanced boxes share one call.
  EXPECT_EQ(cr->batches.size(), 1u);
  EXPECT_EQ(cr->outlineCount, 0);
  const int plainCalls = cr->drawCalls;

  a->outline.enabled = true;
  a->outline.color = Color(1, 0.8f, 0);
  a->outline.width = 5;
  // No width or no alpha draws nothing: such an outline is not recorded.
  c->outline.enabled = true;
  c->outline.width = 0;
  RenderSystem::RenderFrame();
  cr = RenderSystem::lastFrame().FindCamera("Main Camera");
  const DrawRecord* da = RenderSystem::lastFrame().FindDraw("A");
  ASSERT_NE(da, nullptr) << "the outlined box leaves the batch";
  EXPECT_TRUE(da->outlined);
  EXPECT_EQ(da->outlineColor, Color(1, 0.8f, 0));
  EXPECT_FLOAT_EQ(da->outlineWidth, 5);
  EXPECT_EQ(cr->outlineCount, 1);
  EXPECT_EQ(cr->batches.size(), 1u) << "B and C still share one call";
  EXPECT_EQ(cr->drawCalls, plainCalls + 2) << "a draw of its own and the outline's";

  c->outline.width = 3;
  c->outline.color.a = 0;
  a->outline.enabled = false;
  RenderSystem::RenderFrame();
  EXPECT_EQ(RenderSystem::lastFrame().FindCamera("Main Camera")->outlineCount, 0);
  EXPECT_EQ(RenderSystem::lastFrame().FindDraw("A"), nullptr) << "back in the batch";
}

TEST_F(RenderRecordTest, PostEffectsCountWhenActiveAndEnabledAndChangingPixels) {
  Box("Box", Material::Create("Quillrun/Standard"), 0);
  auto profile = std::make_shared<PostProcessProfile>();
  profile->bloom = Bloom{};
  profile->motionBlur = MotionBlur{};
  profile->ambientOcclusion = AmbientOcclusion{};
  profile->lensDistortion = LensDistortion{};
  profile->colorGrading = ColorGrading{};
  GameObject* go = GameObject::Create("Post");
  PostProcessVolume* volume = go->AddComponent<PostProcessVolume>();
  volume->profile = profile;

  RenderSystem::RenderFrame();
  EXPECT_FALSE(RenderSystem::lastFrame().postProcess.any()) << "every effect is off by default";
  EXPECT_EQ(RenderSystem::lastFrame().postProcess.volume, "");

  profile->bloom->enabled = true;
  profile->bloom->fastMode = true;
  profile->bloom->intensity = 2;
  profile->bloom->threshold = 0.9f;
  profile->motionBlur->enabled = true;
  profile->motionBlur->shutterAngle = 400;  // past a full turn: a full turn
  profile->ambientOcclusion->enabled = true;
  profile->lensDistortion->enabled = true;
  profile->lensDistortion->intensity = 20;
  profile->colorGrading->enabled = true;
  profile->colorGrading->colorFilter = Color(0.5f, 1, 1, 1);
  RenderSystem::RenderFrame();
  const PostProcessRecord& on = RenderSystem::lastFrame().postProcess;
  EXPECT_EQ(on.volume, "Post");
  EXPECT_TRUE(on.bloom);
  EXPECT_TRUE(on.bloomFastMode);
  EXPECT_FLOAT_EQ(on.bloomIntensity, 2);
  EXPECT_FLOAT_EQ(on.bloomThreshold, 0.9f);
  EXPECT_TRUE(on.motionBlur);
  EXPECT_FLOAT_EQ(on.motionBlurShutterAngle, 360);
  EXPECT_TRUE(on.ambientOcclusion);
  EXPECT_TRUE(on.lensDistortion);
  EXPECT_FLOAT_EQ(on.lensDistortionIntensity, 20);
  EXPECT_TRUE(on.colorGrading);
  EXPECT_EQ(on.colorFilter, Color(0.5f, 1, 1, 1));

  // `active` switches each one off as well as `enabled` does; a lens of no intensity and no zoom
  // and a bloom of no intensity change nothing and are left out.
  profile->bloom->active = false;
  profile->motionBlur->enabled = false;
  profile->ambientOcclusion->active = false;
  profile->lensDistortion->intensity = 0;
  RenderSystem::RenderFrame();
  const PostProcessRecord& off = RenderSystem::lastFrame().postProcess;
  EXPECT_FALSE(off.bloom);
  EXPECT_FALSE(off.motionBlur);
  EXPECT_FALSE(off.ambientOcclusion);
  EXPECT_FALSE(off.lensDistortion);
  EXPECT_TRUE(off.colorGrading);
  profile->lensDistortion->scale = 1.2f;
  profile->bloom->active = true;
  profile->bloom->intensity = 0;
  RenderSystem::RenderFrame();
  EXPECT_TRUE(RenderSystem::lastFrame().postProcess.lensDistortion);
  EXPECT_FALSE(RenderSystem::lastFrame().postProcess.bloom);
}

TEST_F(RenderRecordTest, EachEffectComesFromTheHighestVolumeThatHasItOn) {
  Box("Box", Material::Create("Quillrun/Standard"), 0);
  auto stage = std::make_shared<PostProcessProfile>();
  stage->bloom = Bloom{};
  stage->bloom->enabled = true;
  stage->colorGrading = ColorGrading{};
  stage->colorGrading->enabled = true;
  stage->colorGrading->saturation = -35;
  auto death = std::make_shared<PostProcessProfile>();
  death->colorGrading = ColorGrading{};  // held, but off: it leaves the grading to the stage
  death->vignette = Vignette{};
  death->vignette->enabled = true;
  death->vignette->intensity = 0.4f;
  PostProcessVolume* low = GameObject::Create("Stage Post")->AddComponent<PostProcessVolume>();
  low->profile = stage;
  PostProcessVolume* high = GameObject::Create("Death Post")->AddComponent<PostProcessVolume>();
  high->profile = death;
  high->priority = 1;

  RenderSystem::RenderFrame();
  const PostProcessRecord& both = RenderSystem::lastFrame().postProcess;
  EXPECT_TRUE(both.bloom);
  EXPECT_TRUE(both.colorGrading);
  EXPECT_FLOAT_EQ(both.saturation, -35);
  EXPECT_TRUE(both.vignette);
  EXPECT_EQ(both.volume, "Death Post");

  death->colorGrading->enabled = true;
  death->colorGrading->saturation = -100;
  RenderSystem::RenderFrame();
  EXPECT_FLOAT_EQ(RenderSystem::lastFrame().postProcess.saturation, -100) << "the higher volume wins";
  // Of equal priorities the one enabled last wins.
  high->priority = 0;
  low->SetEnabled(false);
  low->SetEnabled(true);
  RenderSystem::RenderFrame();
  EXPECT_FLOAT_EQ(RenderSystem::lastFrame().postProcess.saturation, -35);
  high->gameObject().SetActive(false);
  RenderSystem::RenderFrame();
  EXPECT_FALSE(RenderSystem::lastFrame().postProcess.vignette);
  EXPECT_EQ(RenderSystem::lastFrame().postProcess.volume, "Stage Post");
}

TEST_F(RenderRecordTest, APreRenderListenerChangesTheFogOfOneCameraOnly) {
  GameObject* otherGo = GameObject::Create("Overlay Camera");
  Camera* other = otherGo->AddComponent<Camera>();
  other->depth = 1;
  RenderSettings::fog = true;
  bool saved = false;
  int pre = 0, post = 0;
  auto token = Camera::A_PreRender.AddLambda([&](Camera& c) {
    ++pre;
    if (&c != cam) return;
    saved = RenderSettings::fog;
    RenderSettings::fog = false;
  });
  auto token2 = Camera::A_PostRender.AddLambda([&](Camera& c) {
    ++post;
    if (&c == cam) RenderSettings::fog = saved;
  });
  RenderSystem::RenderFrame();
  Camera::A_PreRender.RemoveToken(token);
  Camera::A_PostRender.RemoveToken(token2);
  const FrameRecord& f = RenderSystem::lastFrame();
  EXPECT_EQ(pre, 2);
  EXPECT_EQ(post, 2);
  EXPECT_FALSE(f.FindCamera("Main Camera")->fog);
  EXPECT_TRUE(f.FindCamera("Overlay Camera")->fog);
  EXPECT_TRUE(f.fog) << "the scene's fog as the frame began";
  EXPECT_TRUE(RenderSettings::fog) << "put back after the camera";
}

}  // namespace
}  // namespace engine
