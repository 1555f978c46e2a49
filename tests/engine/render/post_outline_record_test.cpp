// What the frame record says of render state, post-processing effects and per-camera fog, on the null
// renderer (the GL tests check the same frames on pixels).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace engine {
namespace {

// Renders single frames headless and checks the record they leave: draw state, merged
// post-processing values and fog for each camera. SetUp builds an empty engine with one camera,
// Box puts cubes in its view, and a test then changes materials, profiles or settings, calls
// RenderFrame and reads lastFrame. One test renders nothing and checks that bad shader
// declarations are refused. Engine, RenderSettings and RenderSystem are global state, so the tests
// depend on the resets in SetUp and on TearDown.
class RenderRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // The settings are static, so fog left on by one test would show up in the records of the next
    // without this.
    RenderSettings::Reset();
    RenderOptions o;
    o.headless = true;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    RenderSystem::Initialize(o);
    GameObject* camGo = GameObject::Create("Main Camera");
    // An unrotated camera looks along +Z, so from z = -10 the cubes that Box places at z = 0 lie
    // in front of it and are not culled.
    camGo->transform().SetPosition({0, 0, -10});
    cam = camGo->AddComponent<Camera>();
  }
  // Takes things down in the reverse of the order SetUp made them: the scene first, then the
  // renderer.
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  // Puts a unit cube at (x, 0, 0). The record keeps the material pointer given here as
  // material.source, which lets a test match draws to materials. The cube mesh is the shared
  // primitive, so a test that edits the mesh has to give the filter a clone.
  MeshRenderer* Box(const std::string& name, Material* m, float x) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition({x, 0, 0});
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(m);
    return r;
  }

  // Belongs to the scene and goes with the reset in TearDown. The fog listeners compare addresses
  // with it to pick out one camera.
  Camera* cam = nullptr;
};

// Two passes of an outline as a shader declares them: a stencil mark with no colour whose depth
// compare a material float picks, and a fill that draws outside the mark.
constexpr const char* kMarkShader = R"(@shader Test/Mark
@property _ZTest Float 8
@queue 3100
@ztest _ZTest
@stencil 1 always replace
@colormask none
@vertex
void main() { QR_SETUP_INSTANCE(); gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0)); }
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = vec4(0.0); }
)";
// The fill has to come after the mark, which is why its queue is 3110 against 3100: notequal 1
// rejects the pixels where the mark has written 1, and drawn first it would find nothing to leave
// out. Keep leaves the stencil values as they were.
constexpr const char* kFillShader = R"(@shader Test/Fill
@queue 3110
@ztest greater
@stencil 1 notequal keep
@colormask rgb
@vertex
void main() { QR_SETUP_INSTANCE(); gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0)); }
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = vec4(1.0); }
)";

// Renders the same four-slot box once for each row. With two submeshes, slots 0 to 3 draw
// submeshes 0, 1, 1 and 1.
TEST_F(RenderRecordTest,
       EachDrawRecordsItsDepthCompareStencilAndColourWriteAndExtraMaterialsDrawTheLastSubmesh) {
  Shader* mark = Shader::Compile(kMarkShader, "mark").value();
  Shader* fill = Shader::Compile(kFillShader, "fill").value();
  Material* markMat = Material::Create(mark);
  Material* fillMat = Material::Create(fill);
  Material* body = Material::Create("Quillrun/Standard");
  Material* lid = Material::Create("Quillrun/Unlit");
  // A two-submesh box: the first two materials draw a submesh each, the two after them the last.
  Mesh* mesh = Mesh::Clone(*Mesh::GetPrimitive(PrimitiveType::Cube));
  // A cube has 36 indices, so cutting at 18 gives each submesh six triangles. The list is copied
  // out first because setting submesh 0 replaces the triangles that the second half is also cut
  // from.
  const std::vector<int> all = mesh->GetTriangles(0);
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles(std::vector<int>(all.begin(), all.begin() + 18), 0);
  mesh->SetTriangles(std::vector<int>(all.begin() + 18, all.end()), 1);
  MeshRenderer* r = Box("Box", body, 0);
  r->GetComponent<MeshFilter>()->sharedMesh = mesh;
  const std::vector<Material*> slots{body, lid, markMat, fillMat};
  r->SetSharedMaterials(slots);

  // A value for the mark's _ZTest and the compare the record should then show. 8, 4 and 5 give
  // Always, LessEqual and Greater; 0 and 12 both come out as Less, the compare the body's draw has
  // too.
  struct Row {
    float markZTest;
    CompareFunction markCompare;
  };
  for (Row row :
       {Row{8, CompareFunction::Always}, Row{4, CompareFunction::LessEqual}, Row{5, CompareFunction::Greater},
        Row{0, CompareFunction::Less}, Row{12, CompareFunction::Less}}) {
    // The float is read when the frame is drawn, so a new value takes effect without compiling the
    // shader or making the material again.
    markMat->SetFloat("_ZTest", row.markZTest);
    RenderSystem::RenderFrame();
    // Points into the frame's record, so it is looked up after each RenderFrame and not carried
    // over from the previous row.
    const CameraRecord* cr = RenderSystem::lastFrame().FindCamera("Main Camera");
    ASSERT_NE(cr, nullptr);
    ASSERT_EQ(cr->draws.size(), 4u) << "one draw a material";
    // by[i] is the draw made from slots[i]. A slot without a draw stays null and stops the test
    // before it is dereferenced; four draws and four filled entries together mean one draw for
    // each slot.
    std::vector<const DrawRecord*> by(4, nullptr);
    // Bound by reference because by keeps the address: the order checks below subtract
    // draws.data() to get a draw's index, which needs pointers into the vector itself.
    for (const DrawRecord& d : cr->draws) {
      for (int i = 0; i < 4; ++i)
        if (d.material.source == slots[static_cast<std::size_t>(i)]) by[static_cast<std::size_t>(i)] = &d;
    }
    for (const DrawRecord* d : by) ASSERT_NE(d, nullptr);
    EXPECT_EQ(by[0]->submesh, 0);
    EXPECT_EQ(by[1]->submesh, 1);
    EXPECT_EQ(by[2]->submesh, 1) << "past the submeshes: the last one";
    EXPECT_EQ(by[3]->submesh, 1);
    EXPECT_EQ(by[0]->zTest, CompareFunction::Less) << "the usual compare";
    EXPECT_FALSE(by[0]->stencil);
    EXPECT_TRUE(by[0]->colorWrite);
    EXPECT_EQ(by[2]->zTest, row.markCompare) << "_ZTest " << row.markZTest;
    EXPECT_TRUE(by[2]->stencil);
    EXPECT_EQ(by[2]->stencilRef, 1);
    EXPECT_EQ(by[2]->stencilComp, CompareFunction::Always);
    EXPECT_EQ(by[2]->stencilPass, StencilOp::Replace);
    EXPECT_FALSE(by[2]->colorWrite);
    EXPECT_EQ(by[3]->zTest, CompareFunction::Greater);
    EXPECT_EQ(by[3]->stencilComp, CompareFunction::NotEqual);
    EXPECT_EQ(by[3]->stencilPass, StencilOp::Keep);
    EXPECT_TRUE(by[3]->colorWrite);
    // The transparent queues draw after the opaque ones, the mark before the fill.
    EXPECT_LT(by[0] - cr->draws.data(), by[2] - cr->draws.data());
    EXPECT_LT(by[2] - cr->draws.data(), by[3] - cr->draws.data());
  }
}

TEST_F(RenderRecordTest, RenderStateDeclarationsThatCannotHoldAreRefusedWithTheirLine) {
  // A declaration and a piece of the message it should cause. In the row with 300 the compare and
  // the operation are words the shaders above use, so the reference is what gets refused.
  struct Row {
    const char* line;
    const char* why;
  };
  for (Row row :
       {Row{"@ztest sideways", "@ztest names no Float property"}, Row{"@ztest _Missing", "no Float property"},
        Row{"@stencil 300 always keep", "@stencil takes"}, Row{"@stencil 1 often keep", "unknown compare"},
        Row{"@stencil 1 always invert", "unknown stencil operation"},
        Row{"@colormask rg", "unknown colour mask"}}) {
    const std::string text = std::string("@shader Test/Bad\n@property _Color Color 1 1 1 1\n") + row.line +
                             "\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n";
    auto r = Shader::Compile(text, "bad.shader");
    ASSERT_FALSE(r) << row.line;
    EXPECT_NE(r.message().find(row.why), std::string::npos) << row.line << ": " << r.message();
    EXPECT_NE(r.message().find("bad.shader:3"), std::string::npos) << r.message();
  }
}

TEST_F(RenderRecordTest, PostEffectsCountWhenActiveAndEnabledAndChangingPixels) {
  Box("Box", Material::Create("Quillrun/Standard"), 0);
  // The volume and the test share this profile, so edits made here between frames reach the next
  // frame without assigning it again.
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
  // The volume is in the scene with a profile, but its name is recorded only once one of its
  // effects counts.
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
  // Refers to the renderer's record, so it is checked before the next RenderFrame; the later frame
  // gets its own reference.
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
  // Nothing about the grading changed, so switching off its neighbours must leave it on.
  EXPECT_TRUE(off.colorGrading);
  // The lens intensity is still 0, so the zoom alone brings the effect back. Bloom is active and
  // enabled again, so its zero intensity alone keeps it out.
  profile->lensDistortion->scale = 1.2f;
  profile->bloom->active = true;
  profile->bloom->intensity = 0;
  RenderSystem::RenderFrame();
  EXPECT_TRUE(RenderSystem::lastFrame().postProcess.lensDistortion);
  EXPECT_FALSE(RenderSystem::lastFrame().postProcess.bloom);
}

// Effects are merged one at a time across volumes. In the first frame bloom and saturation -35
// come from Stage Post and the vignette from Death Post, and the record names the higher of the
// two.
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

  // Both volumes now have grading on, so their values compete: -100 at priority 1 beats -35.
  death->colorGrading->enabled = true;
  death->colorGrading->saturation = -100;
  RenderSystem::RenderFrame();
  EXPECT_FLOAT_EQ(RenderSystem::lastFrame().postProcess.saturation, -100) << "the higher volume wins";
  // Of equal priorities the one enabled last wins.
  high->priority = 0;
  // Switching it off and on makes this volume the last one enabled, so its -35 returns although
  // the other was created later.
  low->SetEnabled(false);
  low->SetEnabled(true);
  RenderSystem::RenderFrame();
  EXPECT_FLOAT_EQ(RenderSystem::lastFrame().postProcess.saturation, -35);
  // An inactive object takes its volume out of the merge, and with it the vignette that no other
  // volume has.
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
  // Carries the fog value from the listener before the camera draws to the one after it, so the
  // camera that follows sees the scene's own setting.
  bool saved = false;
  int pre = 0, post = 0;
  // The event is static and fires for each camera that renders. Counting comes before the address
  // check, so one frame with two cameras gives 2.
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
  // The listeners hold references to locals of this test, and the events outlive it. Left
  // registered, they would write to dead variables in a later frame.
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
