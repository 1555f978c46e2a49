// The renderer on the null backend: resources, components and the recorded frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

#include "engine/render/render_stats.h"
namespace engine {
namespace {

// Checks materials, shaders, meshes, textures, cameras and the frame record on the null backend.
// The fixture starts a 640 by 360 renderer and compiles the small shader below, whose declared
// defaults the material tests read back. Tests that need a scene build it with MakeCamera and
// MakeBox, call RenderFrame and read lastFrame; others work on a resource directly and render
// nothing. Engine, RenderSettings and RenderSystem are global, so SetUp resets the state and
// TearDown shuts the renderer down.
const char* kTestShader = R"(@shader Test/Lit
@property _Color Color 1 0.5 0.25 1
@property _MainTex Texture grey
@property _Glossiness Float 0.3
@property _Offset Vector 1 2 3 4
@keyword _EMISSION _GLOW
@instanced _Color
@vertex
void main() { QR_SETUP_INSTANCE(); gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0)); }
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = _Color; }
)";

// Gives each test an empty scene and a freshly compiled shader. Tests expect the shader's defaults
// by number, such as 0.3 for _Glossiness and (1, 0.5, 0.25, 1) for _Color, so a change to the
// declarations has to be carried into them.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    RenderSettings::Reset();
    RenderOptions o;
    o.headless = true;
    // Tests depend on this size: the centre ray goes through pixel (320, 180), and the record and
    // the safe area report 640 by 360.
    o.width = 640;
    o.height = 360;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // A fatal failure in SetUp keeps the test body from running, so tests can use shader without
    // checking it for null.
    ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::Null);
    auto s = Shader::Compile(kTestShader, "test.shader");
    ASSERT_TRUE(s) << s.message();
    shader = s.value();
  }
  // Clears the scene while the renderer is still up, then shuts the renderer down.
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  // The camera is not rotated, so it looks along +Z from pos. A lower depth draws earlier and so
  // comes first in the record's list of cameras.
  Camera* MakeCamera(const char* name, Vector3 pos, float depth = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    Camera* cam = go->AddComponent<Camera>();
    cam->depth = depth;
    return cam;
  }

  // The name becomes the draw's object in the record, which is how FindDraw finds it. The cube is
  // one unit wide, and a box outside the camera's view leaves no draw.
  MeshRenderer* MakeBox(const char* name, Vector3 pos, Material* mat) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat);
    return r;
  }

  // Compiled again for each test by SetUp.
  Shader* shader = nullptr;
};

// Goes from the declared defaults to values set on the material, then to names the shader does not
// declare, and last to a clone.
TEST_F(RenderTest, MaterialValuesReadBackAndUnsetReadsTheDefault) {
  Material* m = Material::Create(shader);
  EXPECT_EQ(m->GetColor("_Color"), Color(1, 0.5f, 0.25f, 1)) << "declared default";
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.3f);
  EXPECT_EQ(m->GetVector("_Offset"), Vector4(1, 2, 3, 4));
  // The declared default grey is not handed out as a texture object; an unset texture reads as
  // null.
  EXPECT_EQ(m->GetTexture("_MainTex"), nullptr);

  m->SetColor("_Color", Color(0, 1, 0, 0.5f));
  m->SetFloat("_Glossiness", 0.9f);
  m->SetVector("_Offset", Vector4(-1, 0, 1, 0));
  auto tex = Texture2D::Create(2, 2);
  ASSERT_TRUE(tex);
  m->SetTexture("_MainTex", tex.value());
  m->SetTextureScale("_MainTex", {2, 3});
  // color() reads _Color, and mainTexture() below reads _MainTex, so they see what was set by name
  // above.
  EXPECT_EQ(m->color(), Color(0, 1, 0, 0.5f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.9f);
  EXPECT_EQ(m->GetVector("_Offset"), Vector4(-1, 0, 1, 0));
  EXPECT_EQ(m->mainTexture(), tex.value());
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(2, 3));

  // An undeclared name can be set and read, but the shader does not have it.
  m->SetFloat("_Unknown", 7);
  EXPECT_FLOAT_EQ(m->GetFloat("_Unknown"), 7.0f);
  EXPECT_FALSE(m->HasProperty("_Unknown"));
  EXPECT_TRUE(m->HasProperty("_Glossiness"));
  // A name that is neither declared nor set reads as zero and is no error.
  EXPECT_FLOAT_EQ(m->GetFloat("_NeverSet"), 0.0f);

  // Enabled twice on purpose: the list read back below holds the keyword once, and a keyword that
  // is disabled again leaves it.
  m->EnableKeyword("_EMISSION");
  m->EnableKeyword("_EMISSION");
  m->EnableKeyword("_GLOW");
  m->DisableKeyword("_GLOW");
  EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(m->IsKeywordEnabled("_GLOW"));
  EXPECT_EQ(m->shaderKeywords(), std::vector<std::string>{"_EMISSION"});

  // The clone starts with the values and keywords set so far, not with the shader's defaults.
  // Writing 0.1 to it leaves 0.9 in the source material.
  Material* copy = Material::Clone(*m);
  copy->SetFloat("_Glossiness", 0.1f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.9f) << "a clone is independent";
  EXPECT_TRUE(copy->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(copy->color(), Color(0, 1, 0, 0.5f));

  // A handle taken while the clone lives reads empty once it is destroyed.
  Handle<Material> gone = copy;
  ASSERT_TRUE(gone);
  // The copy pointer must not be used after this; the handle is what can still be asked.
  DestroyAsset(copy);
  EXPECT_FALSE(gone);
}

TEST_F(RenderTest, ShaderDeclarationsAgreeAndBrokenFilesNameTheLine) {
  EXPECT_TRUE(shader->HasProperty("_Offset"));
  EXPECT_TRUE(shader->GetProperty(shader->FindPropertyIndex("_Color")).instanced);
  // Found by name because Initialize loaded the shaders in shaderFolder; this test does not
  // compile it.
  Shader* grass = Shader::Find("GrassBatched");
  ASSERT_NE(grass, nullptr) << "content shaders were loaded";
  EXPECT_TRUE(grass->isSupported()) << "the batched grass needs no compute stage";
  EXPECT_TRUE(grass->HasProperty("_GrassDebug"));
  Shader* standard = Shader::Find("Quillrun/Standard");
  ASSERT_NE(standard, nullptr);
  EXPECT_TRUE(standard->isSupported());
  EXPECT_TRUE(Material::Create(standard)->HasProperty("_EmissionColor"));
  EXPECT_EQ(Shader::Find("No/Such"), nullptr);

  const std::pair<const char*, const char*> bad[] = {
      {"@shader A\n@property _C Colour 1 1 1 1\n@vertex\nx\n@fragment\ny\n", "bad.shader:2: unknown property type \"Colour\""},
      {"@shader A\n@property _C Color 1 1 1\n@vertex\nx\n@fragment\ny\n", "bad.shader:2: property \"_C\" needs 4 default value(s)"},
      {"@shader A\n@property 9x Float 1\n@vertex\nx\n@fragment\ny\n", "bad.shader:2: bad property name \"9x\""},
      {"@shader A\n@blend maybe\n@vertex\nx\n@fragment\ny\n", "bad.shader:2: unknown blend \"maybe\""},
      {"@shader A\n@vertex\nx\n", "needs @vertex and @fragment"},
      {"@property _C Float 1\n@vertex\nx\n@fragment\ny\n", "no @shader name"},
      {"@shader A\n@property _T Texture white\n@instanced _T\n@vertex\nx\n@fragment\ny\n", "cannot vary per instance"},
      {"@shader A\nhello\n", "bad.shader:2: expected a declaration"},
  };
  for (auto [text, fragment] : bad) {
    auto r = Shader::Compile(text, "bad.shader");
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.message().find(fragment), std::string::npos) << r.message();
  }
}

// material() puts a private copy on the renderer the first time it is called, and sharedMaterial()
// then returns that copy for this renderer. Code that only wants to read a value should use
// sharedMaterial(), or it splits the renderer off from the others.
TEST_F(RenderTest, RendererMaterialCopiesOnceAndSharedMaterialNever) {
  Material* shared = Material::Create(shader);
  shared->SetName("Shared");
  MeshRenderer* a = MakeBox("A", {0, 0, 5}, shared);
  MeshRenderer* b = MakeBox("B", {1, 0, 5}, shared);
  EXPECT_EQ(a->sharedMaterial(), shared);
  EXPECT_EQ(b->sharedMaterial(), shared);

  Material* own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own) << "the copy is made once";
  EXPECT_EQ(a->sharedMaterial(), own) << "and is what the renderer draws with from then on";
  EXPECT_EQ(own->name(), "Shared (Instance)");
  // Goes to A's copy alone. The frame below shows red for A, while B still draws the declared
  // colour.
  own->SetColor("_Color", Color::red);
  EXPECT_EQ(shared->color(), Color(1, 0.5f, 0.25f, 1)) << "the shared material is untouched";
  EXPECT_EQ(b->sharedMaterial(), shared);

  // The block is laid over the material when B is drawn: the record shows 0.75 while the material
  // keeps 0.3. The colour is not in the block, so it still comes from the material.
  MaterialPropertyBlock block;
  block.SetFloat("_Glossiness", 0.75f);
  b->SetPropertyBlock(block);
  // Looks along +Z from the origin, so both boxes at z = 5 are in view and have a draw to find.
  MakeCamera("Cam", {0, 0, 0});
  RenderSystem::RenderFrame();
  const FrameRecord& f = RenderSystem::lastFrame();
  const DrawRecord* da = f.FindDraw("A");
  const DrawRecord* db = f.FindDraw("B");
  ASSERT_TRUE(da && db);
  EXPECT_EQ(da->material.GetColor("_Color"), Color::red);
  EXPECT_EQ(db->material.GetColor("_Color"), Color(1, 0.5f, 0.25f, 1));
  EXPECT_FLOAT_EQ(db->material.GetFloat("_Glossiness"), 0.75f) << "the block overrides for B only";
  EXPECT_FLOAT_EQ(shared->GetFloat("_Glossiness"), 0.3f);
}

TEST_F(RenderTest, FrameRecordHoldsCamerasDrawsLightsFogAndSky) {
  // Made first but given depth 5, so the order checked below comes from depth (-1 before 5) and
  // not from creation.
  Camera* late = MakeCamera("Overlay", {0, 0, 0}, 5);
  late->clearFlags = CameraClearFlags::Depth;
  Camera* main = MakeCamera("Main", {0, 1, -10}, -1);
  main->fieldOfView = 70;
  main->farClipPlane = 200;
  main->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), main);

  Material* mat = Material::Create(shader);
  mat->SetName("Crate");
  mat->EnableKeyword("_EMISSION");
  MakeBox("Crate", {0, 0, 0}, mat);
  // The cameras look along +Z from z = 0 and z = -10, so neither sees a box at z = -30. That
  // matters for isVisible(), which must be false once both have drawn.
  MeshRenderer* hidden = MakeBox("Behind", {0, 0, -30}, mat);  // behind the main camera
  MeshRenderer* off = MakeBox("Off", {0, 0, 2}, mat);
  // This box stands in view of both cameras, so it is missing from the draws because it is
  // disabled and not because it was culled.
  off->SetEnabled(false);

  GameObject* sunGo = GameObject::Create("Sun");
  sunGo->transform().SetRotation(Quaternion::Euler(50, 30, 0));
  Light* sun = sunGo->AddComponent<Light>();
  sun->color = Color(1, 0.9f, 0.8f);
  sun->intensity = 1.2f;

  RenderSettings::fog = true;
  RenderSettings::fogColor = Color(0.6f, 0.6f, 0.7f);
  RenderSettings::fogDensity = 0.03f;
  RenderSettings::ambientLight = Color(0.3f, 0.3f, 0.3f);
  RenderSettings::skyTopColor = Color(0.1f, 0.2f, 0.9f);

  RenderSystem::RenderFrame();
  const FrameRecord& f = RenderSystem::lastFrame();
  ASSERT_EQ(f.cameras.size(), 2u);
  EXPECT_EQ(f.cameras[0].object, "Main") << "lower depth draws first";
  EXPECT_EQ(f.cameras[1].object, "Overlay");
  const CameraRecord& c = f.cameras[0];
  EXPECT_EQ(c.fieldOfView, 70);
  EXPECT_EQ(c.farClip, 200);
  EXPECT_EQ(c.pixelWidth, 640);
  EXPECT_EQ(c.clearFlags, CameraClearFlags::Skybox);
  ASSERT_EQ(c.draws.size(), 1u) << "culled and disabled renderers are not drawn";
  EXPECT_EQ(c.draws[0].object, "Crate");
  EXPECT_EQ(c.draws[0].mesh, "Cube");
  EXPECT_EQ(c.draws[0].material.name, "Crate");
  EXPECT_EQ(c.draws[0].material.shader, "Test/Lit");
  EXPECT_TRUE(c.draws[0].material.IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(c.draws[0].material.GetVector("_Offset"), Vector4(1, 2, 3, 4));
  // The camera clears with the sky, which costs a call of its own without adding an entry to
  // draws.
  EXPECT_EQ(c.drawCalls, 2) << "the draw and the sky";
  EXPECT_FALSE(hidden->isVisible());

  EXPECT_TRUE(f.fog);
  EXPECT_EQ(f.fogMode, FogMode::ExponentialSquared);
  EXPECT_EQ(f.fogColor, Color(0.6f, 0.6f, 0.7f));
  EXPECT_FLOAT_EQ(f.fogDensity, 0.03f);
  EXPECT_EQ(f.ambient, Color(0.3f, 0.3f, 0.3f));
  EXPECT_FALSE(f.skyFromMaterial);
  EXPECT_EQ(f.skyTop, Color(0.1f, 0.2f, 0.9f));
  ASSERT_EQ(f.lights.size(), 1u);
  // The one light in the scene is taken as the sun, and its recorded direction is the forward axis
  // of its object.
  EXPECT_TRUE(f.lights[0].isSun);
  EXPECT_EQ(f.lights[0].direction, sunGo->transform().forward());
  EXPECT_EQ(f.width, 640);

  // The next frame sees changes; the culled box comes into view when the camera turns round.
  RenderSettings::fog = false;
  // Half a turn about Y makes the camera at z = -10 look along -Z, which puts the box at z = -30
  // twenty units ahead, well inside the far plane of 200.
  main->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  RenderSystem::RenderFrame();
  EXPECT_FALSE(RenderSystem::lastFrame().fog);
  EXPECT_TRUE(hidden->isVisible());
  EXPECT_NE(RenderSystem::lastFrame().FindDraw("Behind"), nullptr);
}

// Counts calls and instances for boxes that share a mesh and a material. The camera stands far
// enough back to see the whole grid, since a culled box would lower the instance count.
TEST_F(RenderTest, InstancingBatchesCopiesIntoOneCall) {
  MakeCamera("Cam", {0, 20, -60});
  Material* mat = Material::Create(Shader::Find("Quillrun/Standard"));
  mat->SetEnableInstancing(true);
  std::vector<MeshRenderer*> rs;
  // Ten columns by six rows, two units apart, which leaves a gap between unit cubes. The index
  // matters below, where boxes 7 and 8 get property blocks.
  for (int i = 0; i < 60; ++i) rs.push_back(MakeBox("Box", {static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2}, mat));
  // A per-instance colour keeps the renderer in the batch, with its own value.
  MaterialPropertyBlock red;
  red.SetColor("_Color", Color::red);
  rs[7]->SetPropertyBlock(red);
  // A value that is not per-instance takes the renderer out of the batch.
  MaterialPropertyBlock gloss;
  gloss.SetFloat("_Glossiness", 0.1f);
  rs[8]->SetPropertyBlock(gloss);

  RenderSystem::RenderFrame();
  const CameraRecord& c = RenderSystem::lastFrame().cameras.at(0);
  ASSERT_EQ(c.batches.size(), 1u);
  // Box 8 is the one left out of the 60; box 7 stays in, as its block sets only the per-instance
  // colour.
  EXPECT_EQ(c.batches[0].instanceCount, 59);
  EXPECT_EQ(c.batches[0].mesh, "Cube");
  ASSERT_EQ(c.draws.size(), 1u);
  EXPECT_FLOAT_EQ(c.draws[0].material.GetFloat("_Glossiness"), 0.1f);
  // One call for the batch, one for box 8 and one for the sky.
  EXPECT_EQ(c.drawCalls, 3);
  // One shader, material and mesh for the batch, then the loose box's own property block.
  EXPECT_EQ(LastFrameStateChanges(), 4);
  // Copied out because c refers to a record that the next RenderFrame rewrites.
  int drawCallsFor60 = c.drawCalls;

  // Immediate instanced drawing: one call whatever the count.
  std::vector<Matrix4x4> many;
  for (int i = 0; i < 1500; ++i) many.push_back(Matrix4x4::Translate({static_cast<float>(i % 40), 1, static_cast<float>(i / 40)}));
  Graphics::DrawMeshInstanced(Mesh::GetPrimitive(PrimitiveType::Capsule), 0, mat, many);
  // These share the cube and the material and have no block, so they join the batch already there.
  // The calls go from 3 to 4, and the extra one is for the capsules.
  for (int i = 0; i < 200; ++i) MakeBox("More", {static_cast<float>(i % 20) * 2, 0, 30 + static_cast<float>(i / 20) * 2}, mat);
  RenderSystem::RenderFrame();
  const CameraRecord& c2 = RenderSystem::lastFrame().cameras.at(0);
  EXPECT_EQ(c2.drawCalls, drawCallsFor60 + 1) << "260 boxes still one batch, plus the capsule call";
  // Summed over the batches, so this checks the number of instances and leaves their grouping to
  // the call count above.
  int capsules = 0;
  for (const BatchRecord& b : c2.batches)
    if (b.mesh == "Capsule") capsules += b.instanceCount;
  EXPECT_EQ(capsules, 1500);

  // Immediate draws last one frame.
  RenderSystem::RenderFrame();
  for (const BatchRecord& b : RenderSystem::lastFrame().cameras.at(0).batches) EXPECT_NE(b.mesh, "Capsule");

}

// Queues the same cube twice, once for one camera with a red block and once with a null camera,
// which means every camera. Main should record one draw and Other two.
TEST_F(RenderTest, ImmediateDrawGoesToItsCameraWithItsPropertyBlock) {
  MakeCamera("Main", {0, 0, -10});
  Camera* other = MakeCamera("Other", {0, 0, -10}, 1);
  Material* mat = Material::Create(shader);
  MaterialPropertyBlock red;
  red.SetColor("_Color", Color::red);
  const Matrix4x4 at = Matrix4x4::Translate({1, 2, 3});
  Graphics::DrawMesh(Mesh::GetPrimitive(PrimitiveType::Cube), at, mat, 0, other, 0, &red);
  Graphics::DrawMesh(Mesh::GetPrimitive(PrimitiveType::Cube), at, mat, 0, nullptr, 0, nullptr);
  RenderSystem::RenderFrame();
  const auto& cameras = RenderSystem::lastFrame().cameras;
  ASSERT_EQ(cameras.size(), 2u);
  // The indexing below relies on this order, which the depths 0 and 1 give.
  ASSERT_EQ(cameras[0].object, "Main");
  ASSERT_EQ(cameras[0].draws.size(), 1u) << "only the draw for every camera";
  EXPECT_EQ(cameras[0].draws[0].material.GetColor("_Color"), Color(1, 0.5f, 0.25f, 1));
  ASSERT_EQ(cameras[1].draws.size(), 2u);
  int tinted = 0;
  for (const DrawRecord& d : cameras[1].draws) {
    EXPECT_EQ(d.model, at);
    // An immediate draw has no GameObject behind it, so the record has no name to give.
    EXPECT_EQ(d.object, "");
    // Counts the red draws instead of picking one by index, so the test does not depend on the
    // order of two draws with the same mesh and material. The block colours its own draw and
    // leaves the material as it was.
    if (d.material.GetColor("_Color") == Color::red) ++tinted;
  }
  EXPECT_EQ(tinted, 1);
}

// The camera is both moved and turned, so swapped axes or a wrong sign would show, which they
// might not in a view straight along Z.
TEST_F(RenderTest, CameraRaysAndProjectionAgree) {
  Camera* cam = MakeCamera("Cam", {0, 2, -10});
  cam->transform().SetRotation(Quaternion::Euler(10, 20, 0));
  // The middle of a 640 by 360 screen. Its ray must run along the camera's forward axis, and for
  // unit vectors that makes the dot product 1.
  Ray centre = cam->ScreenPointToRay({320, 180, 0});
  EXPECT_NEAR(Vector3::Dot(centre.direction, cam->transform().forward()), 1.0f, 1e-5);
  Vector3 p{3, 1, 4};
  // The result holds pixels in x and y and the depth in z. A positive z means the point is in
  // front of the camera, and the way back needs that z to place the point along its ray.
  Vector3 s = cam->WorldToScreenPoint(p);
  EXPECT_GT(s.z, 0);
  Vector3 back = cam->ScreenToWorldPoint(s);
  // Going through the projection and back loses some float precision, so the distance is compared
  // with a tolerance.
  EXPECT_NEAR((back - p).magnitude(), 0.0f, 1e-3) << ToDisplayString(back);
  // Pixels run from the bottom-left: a point above the centre has a larger y.
  EXPECT_GT(cam->WorldToScreenPoint(cam->transform().position() + cam->transform().forward() * 5 + cam->transform().up()).y, 180);
  // A ray through the pixel of p has to pass through p. The direction is measured from the ray's
  // own origin, so the check holds wherever along the line of sight the ray starts.
  Ray r = cam->ScreenPointToRay(s);
  Vector3 toP = (p - r.origin).normalized();
  EXPECT_NEAR(Vector3::Dot(r.direction, toP), 1.0f, 1e-5);
}

TEST_F(RenderTest, MeshIndicesNormalsBoundsAndCombine) {
  Mesh* m = Mesh::Create("Quad");
  const Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  m->SetVertices(v);
  // The winding decides the normal. For the first triangle the edges from vertex 0 are (0, 1, 0)
  // and (1, 1, 0), and their cross product is (0, 0, -1).
  const int tris[] = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(m->SetTriangles(tris));
  m->RecalculateNormals();
  for (const Vector3& n : m->normals()) EXPECT_EQ(n, Vector3(0, 0, -1)) << "clockwise from -Z faces -Z";
  // No call asks for the bounds; they already follow from the vertices and triangles that were
  // set.
  EXPECT_EQ(m->bounds().center, Vector3(0.5f, 0.5f, 0));
  EXPECT_EQ(m->bounds().size(), Vector3(1, 1, 0));

  // With four vertices the highest valid index is 3, so 4 is the first one past the end.
  const int past[] = {0, 1, 4};
  EXPECT_FALSE(m->SetTriangles(past)) << "index past the vertices";
  // Two indices do not make up a triangle. Like the set before it, this one is refused whole, and
  // the earlier six indices remain.
  const int ragged[] = {0, 1};
  EXPECT_FALSE(m->SetTriangles(ragged));
  EXPECT_EQ(m->GetTriangles(0), (std::vector<int>(std::begin(tris), std::end(tris)))) << "a refused set changes nothing";

  m->SetSubMeshCount(2);
  const int second[] = {0, 2, 3};
  ASSERT_TRUE(m->SetTriangles(second, 1));
  // Submeshes share one index list. The first holds six indices, so the second starts at 6,
  // counted in indices and not in triangles.
  EXPECT_EQ(m->GetSubMesh(1).indexStart, 6);
  EXPECT_EQ(m->GetSubMesh(1).indexCount, 3);

  // Enough vertices that 69999 is a valid vertex number yet too large for a 16-bit index. The same
  // list is accepted once the format is changed, so the format has to be set before the triangles.
  std::vector<Vector3> big(70000);
  Mesh* wide = Mesh::Create("Wide");
  wide->SetVertices(big);
  const int high[] = {0, 1, 69999};
  EXPECT_FALSE(wide->SetTriangles(high)) << "16-bit indices stop at 65535";
  wide->SetIndexFormat(IndexFormat::UInt32);
  EXPECT_TRUE(wide->SetTriangles(high));

  // A cube has 24 vertices and 36 indices, so the pair has 48 and 72, all in submesh 0. Centred at
  // x = -2 and x = 2, the cubes reach from -2.5 to 2.5, which gives the width of 5.
  CombineInstance parts[] = {{Mesh::GetPrimitive(PrimitiveType::Cube), 0, Matrix4x4::Translate({-2, 0, 0})},
                             {Mesh::GetPrimitive(PrimitiveType::Cube), 0, Matrix4x4::Translate({2, 0, 0})}};
  Mesh* combined = Mesh::Create("Pair");
  combined->CombineMeshes(parts);
  EXPECT_EQ(combined->vertexCount(), 48);
  EXPECT_EQ(combined->GetTriangles(0).size(), 72u);
  EXPECT_EQ(combined->bounds().size(), Vector3(5, 1, 1));
  for (PrimitiveType t : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad}) {
    Mesh* p = Mesh::GetPrimitive(t);
    EXPECT_GT(p->vertexCount(), 0) << EnumName(t);
    // Asking again returns the same mesh, so a change to a primitive reaches whoever uses it.
    // Clone it before editing.
    EXPECT_EQ(p, Mesh::GetPrimitive(t));
  }
  EXPECT_EQ(Mesh::GetPrimitive(PrimitiveType::Capsule)->bounds().size(), Vector3(1, 2, 1));
  EXPECT_EQ(Mesh::GetPrimitive(PrimitiveType::Plane)->bounds().size(), Vector3(10, 0, 10));
}

TEST_F(RenderTest, TexturesHoldPixelsAndReadBackIsUnavailableHeadless) {
  struct Row {
    TextureFormat format;
    Color in;
    Color32 out;
  };
  // Channels are stored as rounded bytes: 0.5 becomes 128 (from 127.5) and 0.25 becomes 64 (from
  // 63.75). A channel the format lacks reads back as 0 for colour and 255 for alpha, whatever was
  // written.
  const Row rows[] = {{TextureFormat::RGBA32, Color(1, 0.5f, 0, 0.25f), Color32(255, 128, 0, 64)},
                      {TextureFormat::RGB24, Color(0, 0.2f, 1, 0.25f), Color32(0, 51, 255, 255)},
                      {TextureFormat::R8, Color(0.6f, 1, 1, 0), Color32(153, 0, 0, 255)}};
  for (const Row& r : rows) {
    auto t = Texture2D::Create(3, 2, r.format);
    ASSERT_TRUE(t);
    t.value()->SetPixel(2, 1, r.in);
    t.value()->SetPixel(9, 9, Color::white);  // ignored
    EXPECT_EQ(t.value()->GetPixel32(2, 1), r.out) << EnumName(r.format);
    // Three by two is six pixels, and the raw data holds exactly those, with no padding at the end
    // of a row.
    EXPECT_EQ(t.value()->GetRawTextureData().size(), static_cast<std::size_t>(6 * t.value()->bytesPerPixel()));
    auto png = t.value()->EncodeToPNG();
    ASSERT_TRUE(png);
    // A PNG file opens with an eight-byte signature that has the letters PNG from its second byte
    // on. The size is checked first so that the indexing below stays in range.
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ((*png)[1], 'P');
    EXPECT_EQ((*png)[2], 'N');
  }
  // A side of 0 is refused, and so is one of 9000 on the next line, so callers have to check the
  // result before taking the texture.
  EXPECT_FALSE(Texture2D::Create(0, 4));
  EXPECT_FALSE(Texture2D::Create(9000, 4));
  auto t = Texture2D::Create(4, 4);
  // Reading the screen needs a backend that draws pixels. The null one reports this as a failed
  // status with a message, and the texture itself stays usable.
  Status st = t.value()->ReadPixels(Rect(0, 0, 4, 4), 0, 0);
  ASSERT_FALSE(st);
  EXPECT_NE(st.message().find("unavailable"), std::string::npos);
  int w, h;
  EXPECT_FALSE(RenderSystem::ReadScreenPixels(w, h));
  // The second argument gives up the readable copy of the pixels. Encoding fails from then on, so
  // a texture has to be encoded before this call.
  t.value()->Apply(false, true);
  EXPECT_FALSE(t.value()->isReadable());
  EXPECT_FALSE(t.value()->EncodeToPNG());
}

// RenderFrame is not called directly here: the installed hooks make each engine frame render once.
TEST_F(RenderTest, RenderPhaseRunsInTheLoopAndResetRestoresTheLook) {
  RenderSystem::InstallLoopHooks();
  MakeCamera("Cam", {0, 0, -5});
  // The test counts from the current number, so frames rendered earlier do not matter.
  uint64_t before = RenderSystem::lastFrame().frame;
  Engine::RunFrames(3);
  EXPECT_EQ(RenderSystem::lastFrame().frame, before + 3);
  RenderSettings::fog = true;
  // Puts the settings back and destroys the scene, but keeps the hooks and the frame counter, so
  // the next frame is before + 4 and has no cameras.
  Engine::Reset();
  EXPECT_FALSE(RenderSettings::fog);
  Engine::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastFrame().frame, before + 4) << "hooks survive the reset";
  EXPECT_TRUE(RenderSystem::lastFrame().cameras.empty()) << "the reset destroyed the camera";
}

TEST_F(RenderTest, ScreenSafeAreaIsTheFullScreenUnlessSet) {
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 640, 360));
  Screen::SetSafeAreaOverride(Rect(40, 0, 560, 340));
  EXPECT_EQ(Screen::safeArea(), Rect(40, 0, 560, 340));
  // Clearing the override makes the area follow the screen again, so the new resolution below
  // gives 800 by 600 and not the old rectangle.
  Screen::SetSafeAreaOverride(std::nullopt);
  Screen::SetResolution(800, 600, false);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 800, 600));
  RenderSystem::RenderFrame();
  // The new size is in the record of the first frame rendered after the change.
  EXPECT_EQ(RenderSystem::lastFrame().width, 800);
  // The null backend reports capabilities too, so code that asks for them before choosing a path
  // also runs headless.
  EXPECT_EQ(SystemInfo::graphicsShaderLevel(), 45);
  EXPECT_TRUE(SystemInfo::supportsInstancing());
  EXPECT_TRUE(SystemInfo::supportsComputeShaders());
}

}  // namespace
}  // namespace engine
