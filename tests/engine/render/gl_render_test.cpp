// The GL backend under SDL_VIDEODRIVER=offscreen (Mesa llvmpipe, no X server), checked on pixels
// that only a correct image has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "engine/core/core.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/render/render_internal.h"
#include "support/png_file.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Channels are ints from 0 to 255, so failure messages print them as numbers; a uint8_t would
// print as a character.
struct Pixel {
  int r, g, b;
};

// Starts the GL backend afresh for each test and reads frames back as pixels. A test builds a
// scene, calls Grab() and inspects the result with At(); changes made after a Grab() need another
// one to show up.
class GlRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment, which is why the fallback test at
    // the end must restore what it changes.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    RenderSettings::Reset();
    RenderOptions o;
    o.width = 320;
    o.height = 240;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs its pixel
    // checks on the null renderer.
    ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::GL) << "offscreen GL should be available here";
  }
  void TearDown() override {
    // Scene objects are dropped before the renderer they were drawn with shuts down.
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  // A box on a 100x100 floor, a sun, and a camera looking at the box from above and behind.
  void BuildScene(Color boxColor) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 3, -6});
    camGo->transform().LookAt({0, 0.5f, 0});
    cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 60;

    Shader* lit = Shader::Find("Quillrun/Standard");
    ASSERT_NE(lit, nullptr);
    Material* floorMat = Material::Create(lit);
    floorMat->SetColor(Color(0.2f, 0.7f, 0.2f));
    GameObject* floor = GameObject::Create("Floor");
    // The plane primitive is 10 units a side, so a scale of 10 gives the 100 by 100 floor.
    floor->transform().SetLocalScale({10, 1, 10});
    floor->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Plane);
    floor->AddComponent<MeshRenderer>()->SetSharedMaterial(floorMat);

    boxMat = Material::Create(lit);
    boxMat->SetColor(boxColor);
    GameObject* box = GameObject::Create("Box");
    // Half the height of the unit cube, so the box stands on the floor.
    box->transform().SetPosition({0, 0.5f, 0});
    box->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(boxMat);

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->intensity = 0.8f;
    // Keeps faces turned away from the sun from going black, so the colour ratios in the tests
    // still hold there.
    RenderSettings::ambientLight = Color(0.4f, 0.4f, 0.4f);
    // A flat sky colour: top and horizon alike, so any sky pixel must read exactly this.
    RenderSettings::skyTopColor = Color(0.3f, 0.5f, 0.9f);
    RenderSettings::skyHorizonColor = Color(0.3f, 0.5f, 0.9f);
  }

  Pixel At(int x, int yFromTop) const {
    // Four bytes per pixel, top row first: at width 320, (160, 5) starts at byte (5 * 320 + 160) *
    // 4 = 7040. Valid only after a Grab(), for coordinates inside w and h.
    const uint8_t* p = &pixels[(static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  // Draws one frame and copies it out before EndFrame, setting w and h from the read. Splitting
  // the frame this way lets a test look at exactly the image that a queued screenshot stores.
  void Grab() {
    RenderSystem::DrawFrame();
    auto px = RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    RenderSystem::EndFrame();
  }

  Camera* cam = nullptr;
  Material* boxMat = nullptr;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(GlRenderTest, BoxOnFloorUnderSkyScreenshot) {
  BuildScene(Color(0.9f, 0.1f, 0.1f));
  testsupport::TempFolder dir;
  std::string png = dir / "box_on_floor.png";
  // Queued before the frame is drawn; the file appears when Grab() reaches EndFrame.
  RenderSystem::CaptureScreenshot(png);
  Grab();
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);

  // The camera looks about 23 degrees down, which puts the horizon near row 33. Row 5 is therefore
  // sky, while rows 220 and 230 are floor in front of the box.
  Pixel sky = At(160, 5), centre = At(160, 140), floor = At(160, 230), floorSide = At(20, 220);
  // The sky is the flat sky colour (0.3, 0.5, 0.9) -> (77, 128, 230).
  EXPECT_NEAR(sky.r, 77, 2);
  EXPECT_NEAR(sky.g, 128, 2);
  EXPECT_NEAR(sky.b, 230, 2);
  // The box is red and lit: red dominates by far.
  EXPECT_GT(centre.r, 120) << centre.r << "," << centre.g << "," << centre.b;
  // The material's red to green ratio is 9 to 1; asking for 3 to 1 leaves room for lighting.
  EXPECT_LT(centre.g, centre.r / 3);
  EXPECT_LT(centre.b, centre.r / 3);
  // Below the horizon, on both sides of the box, is the green floor.
  for (Pixel f : {floor, floorSide}) {
    EXPECT_GT(f.g, 80) << f.r << "," << f.g << "," << f.b;
    // The floor's green is 3.5 times its red and blue, so a factor of 2 tolerates shading.
    EXPECT_GT(f.g, 2 * f.r);
    EXPECT_GT(f.g, 2 * f.b);
  }
  // The horizon sits above the box: the row just above the box top is floor, far above it sky.
  Pixel aboveBox = At(160, 80);
  EXPECT_GT(aboveBox.g, aboveBox.b) << "floor behind the box";

  // The queued screenshot was written at the end of the frame, as a real PNG of the same frame:
  // decoded, it holds the framebuffer's pixels.
  std::ifstream in(png, std::ios::binary);
  ASSERT_TRUE(in) << png;
  std::string head(8, '\0');
  in.read(head.data(), 8);
  // The eight-byte PNG signature. A shorter file would leave zero bytes in head and fail the
  // comparison.
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png << " does not decode";
  ASSERT_EQ(image->width, 320);
  ASSERT_EQ(image->height, 240);
  // The points cover sky, box and floor, so an image stored upside down would not match the
  // framebuffer.
  for (auto [x, y] : {std::pair{160, 5}, std::pair{160, 140}, std::pair{160, 230}, std::pair{20, 220}, std::pair{160, 80}}) {
    const Pixel fb = At(x, y);
    const uint8_t* p = image->At(x, y);
    EXPECT_NEAR(p[0], fb.r, 1) << x << "," << y;
    EXPECT_NEAR(p[1], fb.g, 1) << x << "," << y;
    EXPECT_NEAR(p[2], fb.b, 1) << x << "," << y;
    EXPECT_EQ(p[3], 255) << "opaque";
  }
  // Compared with fixed values too, so the file is not judged solely by its agreement with the
  // framebuffer.
  const uint8_t* pngSky = image->At(160, 5);
  EXPECT_NEAR(pngSky[0], 77, 2);
  EXPECT_NEAR(pngSky[1], 128, 2);
  EXPECT_NEAR(pngSky[2], 230, 2);
  const uint8_t* pngBox = image->At(160, 140);
  EXPECT_GT(pngBox[0], 120);
  EXPECT_LT(pngBox[1], pngBox[0] / 3);
  const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT");
  if (keep && *keep) {
    ASSERT_TRUE(RenderSystem::SaveScreenshot(keep));
  }
}

TEST_F(GlRenderTest, MaterialChangesFogAndPropertyBlocksReachThePixels) {
  BuildScene(Color(0.1f, 0.1f, 0.9f));
  Grab();
  Pixel blue = At(160, 140);
  EXPECT_GT(blue.b, 2 * blue.r) << "the box reads its material colour";

  // A property block overrides the shared material for this renderer only.
  MaterialPropertyBlock yellow;
  yellow.SetColor("_Color", Color(0.9f, 0.9f, 0.1f));
  // The box's material stays blue; the yellow comes from the block alone.
  GameObject::Find("Box")->GetComponent<MeshRenderer>()->SetPropertyBlock(yellow);
  Grab();
  Pixel y = At(160, 140);
  EXPECT_GT(y.r, 2 * y.b);
  EXPECT_GT(y.g, 2 * y.b);

  // Thick fog turns the distant floor to the fog colour; the sky is not fogged.
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogDensity = 0.5f;
  RenderSettings::fogColor = Color(1, 0, 1);
  Grab();
  // Row 60 shows floor some 26 units away. At density 0.5 that leaves about e^-13 of its own
  // colour, so the fog colour is practically all that remains.
  Pixel far = At(160, 60);
  EXPECT_GT(far.r, 200) << far.r << "," << far.g << "," << far.b;
  EXPECT_LT(far.g, 60);
  EXPECT_GT(far.b, 200);
  Pixel sky = At(160, 5);
  EXPECT_NEAR(sky.b, 230, 2);

  // A solid-colour camera clears to its background instead of the sky.
  RenderSettings::fog = false;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0);
  Grab();
  Pixel top = At(160, 5);
  // The flat sky would add up to 435 here, while the black background adds up to nearly nothing.
  EXPECT_LT(top.r + top.g + top.b, 5);
}

TEST_F(GlRenderTest, InstancedCapsulesKeepOneDrawCallWithPerInstanceColours) {
  BuildScene(Color(0.9f, 0.1f, 0.1f));
  Material* mat = Material::Create(Shader::Find("Quillrun/Standard"));
  mat->SetEnableInstancing(true);
  std::vector<MeshRenderer*> rs;
  for (int i = 0; i < 400; ++i) {
    GameObject* go = GameObject::Create("Capsule");
    // Lays out 20 columns with x from -10 to 9 and 20 rows with z from 3 to 22. For i = 45, the
    // remainder 5 gives x = -5 and the quotient 2 gives z = 5.
    go->transform().SetPosition({static_cast<float>(i % 20) - 10, 1, 3 + static_cast<float>(i / 20)});
    go->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Capsule);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat);
    rs.push_back(r);
  }
  // The capsule right behind the box's top gets a white per-instance colour.
  Grab();
  int calls400 = RenderSystem::lastDrawCalls();
  EXPECT_EQ(calls400, 4) << "sky, floor, box and one call for 400 capsules";
  for (int i = 0; i < 400; ++i) {
    GameObject* go = GameObject::Create("Capsule");
    // The second block continues at z = 23 to 42. These renderers are not added to rs, so the
    // property blocks set later reach just the nearer 400.
    go->transform().SetPosition({static_cast<float>(i % 20) - 10, 1, 23 + static_cast<float>(i / 20)});
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Capsule);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  }
  Grab();
  EXPECT_EQ(RenderSystem::lastDrawCalls(), calls400) << "twice the capsules, same draw calls";

  // Colour every capsule green per instance: the pixels between the box and horizon turn green.
  MaterialPropertyBlock green;
  green.SetColor("_Color", Color(0.1f, 1.0f, 0.1f));
  for (MeshRenderer* r : rs) r->SetPropertyBlock(green);
  // The shared material turns blue after the near capsules got their green blocks. Near and far
  // capsules thus show which source their colour came from, although they share one call.
  mat->SetColor(Color(0.1f, 0.1f, 1.0f));
  Grab();
  EXPECT_EQ(RenderSystem::lastDrawCalls(), calls400 + 0) << "per-instance colours stay in the batch";
  int greenish = 0, bluish = 0;
  // Samples every second pixel in a band around the horizon; the thresholds below count samples,
  // not whole pixels.
  for (int x = 0; x < w; x += 2)
    for (int yy = 40; yy < 120; yy += 2) {
      Pixel p = At(x, yy);
      if (p.g > 2 * p.r && p.g > 2 * p.b && p.g > 100) ++greenish;
      // Sky must not count as blue. At (77, 128, 230) its blue is less than twice its green, and
      // the last clause rejects it as well.
      if (p.b > 2 * p.r && p.b > 2 * p.g && p.b > 100 && !(p.r > 60 && p.g > 100)) ++bluish;
    }
  // The suffix keeps this image from overwriting the one saved by the box test.
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT"); keep && *keep) {
    ASSERT_TRUE(RenderSystem::SaveScreenshot(std::string(keep) + ".instanced.png"));
  }
  EXPECT_GT(greenish, 50) << "near capsules take their block colour";
  EXPECT_GT(bluish, 5) << "far capsules keep the material colour";

  // The far capsules on a material of their own that differs only in its per-instance colour: the
  // same one call, each capsule in its own material's colour. A material that differs in a value
  // that is not per instance draws apart.
  Material* yellow = Material::Create(Shader::Find("Quillrun/Standard"));
  yellow->SetEnableInstancing(true);
  yellow->SetColor(Color(1.0f, 0.9f, 0.1f));
  // The near rows end at z = 22 and the far ones start at 23, so the position test picks the far
  // 400. Comparing the material leaves out the floor and the box.
  for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>())
    if (r->sharedMaterial() == mat && r->gameObject().transform().position().z > 22)
      r->SetSharedMaterial(yellow);
  Grab();
  EXPECT_EQ(RenderSystem::lastDrawCalls(), calls400) << "materials of one look share the call";
  int yellowish = 0;
  for (int x = 0; x < w; x += 2)
    for (int yy = 40; yy < 120; yy += 2) {
      Pixel p = At(x, yy);
      if (p.r > 150 && p.g > 120 && p.b < 80) ++yellowish;
    }
  EXPECT_GT(yellowish, 5) << "the far capsules show their own material's colour";
  yellow->SetFloat("_Glossiness", 0.9f);
  Grab();
  // Gloss is not a per-instance value, so the far capsules need a call of their own: five instead
  // of four.
  EXPECT_EQ(RenderSystem::lastDrawCalls(), calls400 + 1) << "a different gloss is a different look";
}

TEST_F(GlRenderTest, AnIndirectDrawPlacesEachInstanceFromItsBuffer) {
  BuildScene(Color(0.9f, 0.1f, 0.1f));
  // The vertex stage builds each instance's matrix from four consecutive texels, one column each.
  // Instance 1, for example, reads texels 4 to 7. The buffer therefore has to hold 16 tightly
  // packed floats per instance.
  auto shader = Shader::Compile(R"(@shader Test/FromBuffer
@property _Color Color 1 0 1 1
@buffer _Places
@vertex
void main() {
  int i = gl_InstanceID * 4;
  mat4 m = mat4(texelFetch(_Places, i), texelFetch(_Places, i + 1), texelFetch(_Places, i + 2), texelFetch(_Places, i + 3));
  gl_Position = qr_ViewProj * (m * vec4(qr_Vertex, 1.0));
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = _Color; }
)", "from_buffer.shader");
  ASSERT_TRUE(shader) << shader.message();
  Material* mat = Material::Create(*shader);
  // Three places; the arguments draw the first two only.
  const Vector3 places[] = {{-2.5f, 0.5f, 0}, {2.5f, 0.5f, 0}, {0, 2.5f, 0}};
  std::vector<Matrix4x4> matrices;
  for (Vector3 p : places) matrices.push_back(Matrix4x4::Translate(p));
  // Three elements of 64 bytes, the size of a matrix of 16 floats.
  GraphicsBuffer* buffer = *GraphicsBuffer::Create(GraphicsBufferTarget::Structured, 3, 64);
  ASSERT_TRUE(buffer->SetData(std::span<const Matrix4x4>(matrices)));
  mat->SetBuffer("_Places", buffer);
  Mesh* cube = Mesh::GetPrimitive(PrimitiveType::Cube);
  // The five-word layout of a GL indexed indirect draw: index count, instance count, first index,
  // base vertex, base instance. The instance count of 2 is what leaves out the third place.
  const uint32_t args[] = {static_cast<uint32_t>(cube->GetSubMesh(0).indexCount), 2, 0, 0, 0};
  GraphicsBuffer* arguments = *GraphicsBuffer::Create(GraphicsBufferTarget::IndirectArguments, 5, 4);
  ASSERT_TRUE(arguments->SetData(std::span<const uint32_t>(args)));
  // Positions exist only in the buffer, so the caller supplies bounds that enclose all three
  // places. The draw has to be issued before Grab() to be part of that frame.
  ASSERT_TRUE(Graphics::DrawMeshInstancedIndirect(cube, 0, mat, Bounds({0, 1, 0}, {8, 4, 8}), arguments));
  Grab();
  auto pixelAt = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    // Screen points count y from the bottom and At() counts from the top, so y = 0 maps to row 239
    // at height 240.
    return At(static_cast<int>(s.x), h - 1 - static_cast<int>(s.y));
  };
  for (int k = 0; k < 2; ++k) {
    Pixel p = pixelAt(places[k]);
    EXPECT_GT(p.r, 200) << "instance " << k << ": " << p.r << "," << p.g << "," << p.b;
    EXPECT_LT(p.g, 40) << "instance " << k;
    EXPECT_GT(p.b, 200) << "instance " << k;
  }
  Pixel third = pixelAt(places[2]);
  // This place may show sky or floor; what must not appear is the shader's magenta.
  EXPECT_FALSE(third.r > 200 && third.b > 200 && third.g < 40) << "past the instance count";
  Pixel box = pixelAt({0, 0.5f, 0});
  EXPECT_GT(box.r, 120) << "the box between them is drawn as before";
  EXPECT_LT(box.b, box.r / 3);
}

TEST_F(GlRenderTest, RenderTextureTargetAndReadPixels) {
  BuildScene(Color(0.9f, 0.1f, 0.1f));
  // 64 by 48 has the same 4:3 shape as the window, so the scene is framed as in the other tests.
  auto rt = RenderTexture::Create(64, 48);
  ASSERT_TRUE(rt);
  rt.value()->SetName("Minimap");
  cam->targetTexture = rt.value();
  Grab();
  EXPECT_EQ(RenderSystem::lastFrame().cameras.at(0).target, "Minimap");
  // ReadPixels copies from the active render texture, so it is set before the read and cleared
  // afterwards.
  RenderTexture::SetActive(rt.value());
  auto tex = Texture2D::Create(64, 48, TextureFormat::RGB24);
  ASSERT_TRUE(tex);
  ASSERT_TRUE(tex.value()->ReadPixels(Rect(0, 0, 64, 48), 0, 0));
  RenderTexture::SetActive(nullptr);
  // Texture rows run bottom-up: the top row is sky, the bottom row floor, the centre the box.
  Color32 top = tex.value()->GetPixel32(32, 47), bottom = tex.value()->GetPixel32(32, 0), mid = tex.value()->GetPixel32(32, 24);
  // Row 47 is the last of 48 and so the top of the image. A flipped copy would put floor here.
  EXPECT_NEAR(top.b, 230, 3);
  EXPECT_GT(bottom.g, 2 * bottom.r);
  EXPECT_GT(mid.r, 2 * mid.g) << static_cast<int>(mid.r) << "," << static_cast<int>(mid.g);
}

// Anti-aliasing changes while the window lives: a white box turned on black has blended pixels
// along its edges only while samples are asked for, and none once they are turned off again.
TEST_F(GlRenderTest, AntiAliasingComesAndGoesWithTheSettingWhileTheWindowLives) {
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform().SetPosition({0, 0, -3});
  cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  Material* white = Material::Create("Quillrun/Unlit");
  white->SetColor(Color::white);
  GameObject* box = GameObject::Create("Box");
  // The tilt makes the edges cut through pixels. Edges lying along pixel borders could show no
  // blending even with several samples.
  box->transform().SetRotation(Quaternion::Euler(0, 0, 30));
  box->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(white);
  // Counts pixels that are neither nearly black nor nearly white. The count of bright pixels
  // guards the zero results: an empty screen would have no blended pixels either.
  auto blended = [&] {
    int n = 0, lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Pixel p = At(x, y);
        n += p.r > 25 && p.r < 230;
        lit += p.r >= 230;
      }
    EXPECT_GT(lit, 2000) << "the box is drawn";
    return n;
  };
  Grab();
  EXPECT_EQ(render::BackendScreenSamples(), 0);
  EXPECT_EQ(blended(), 0) << "one sample: every pixel is the box's or the background's";
  QualitySettings::antiAliasing = 4;
  // The new setting has to take effect with the next frame, without a restart of the renderer.
  Grab();
  EXPECT_EQ(render::BackendScreenSamples(), 4);
  EXPECT_GT(blended(), 100) << "the edges blend";
  QualitySettings::antiAliasing = 0;
  Grab();
  EXPECT_EQ(render::BackendScreenSamples(), 0);
  EXPECT_EQ(blended(), 0);
  // SetUp resets RenderSettings but not QualitySettings, so the test restores these itself.
  QualitySettings::Reset();
}

// The queued-frames limit: presented frames wait for the GPU once more than the limit are pending.
TEST_F(GlRenderTest, PresentedFramesInFlightStayWithinTheQueuedFramesLimit) {
  BuildScene(Color(0.9f, 0.1f, 0.1f));
  struct Step {
    int limit, frames, inFlight;
  };
  // Each step renders more frames than its limit, so the count must settle at the limit. The order
  // matters too: going from 3 to 1 to 0 has to drain frames left from the step before, and the
  // final 2 shows that the queue can grow again.
  for (const Step& s : {Step{3, 5, 3}, Step{1, 2, 1}, Step{0, 1, 0}, Step{2, 4, 2}}) {
    QualitySettings::maxQueuedFrames = s.limit;
    for (int i = 0; i < s.frames; ++i) RenderSystem::RenderFrame();
    EXPECT_EQ(render::BackendFramesInFlight(), s.inFlight) << "limit " << s.limit;
  }
  QualitySettings::Reset();
}

TEST_F(GlRenderTest, LostContextFallsBackToHeadless) {
  BuildScene(Color(0.9f, 0.1f, 0.1f));
  int lost = 0;
  auto token = RenderSystem::A_DeviceLost.AddLambda([&] { ++lost; });
  // The loss is simulated first and the checks follow a rendered frame, by which time the event
  // must have fired exactly once and the backend must have changed.
  RenderSystem::SimulateDeviceLoss();
  RenderSystem::RenderFrame();
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(RenderSystem::backend(), RenderBackend::Null);
  RenderSystem::RenderFrame();  // goes on headless
  // The null backend still records the cameras of a frame, so the scene keeps being processed.
  EXPECT_EQ(RenderSystem::lastFrame().cameras.size(), 1u);
  int w2, h2;
  EXPECT_FALSE(RenderSystem::ReadScreenPixels(w2, h2));
  // The handler refers to the local counter, so it must go before the test returns.
  RenderSystem::A_DeviceLost.RemoveToken(token);
}

TEST_F(GlRenderTest, TextureFormatsUploadAndSample) {
  BuildScene(Color::white);
  // Without lighting, the texel value reaches the screen unscaled and can be compared within 2
  // steps.
  Material* unlit = Material::Create(Shader::Find("Quillrun/Unlit"));
  GameObject::Find("Box")->GetComponent<MeshRenderer>()->SetSharedMaterial(unlit);
  struct Row {
    TextureFormat format;
    Color32 texel;
    Pixel expected;
  };
  const Row rows[] = {{TextureFormat::RGBA32, Color32(200, 40, 90, 255), {200, 40, 90}},
                      {TextureFormat::RGB24, Color32(30, 220, 140, 255), {30, 220, 140}},
                      {TextureFormat::R8, Color32(160, 0, 0, 255), {160, 160, 160}}};  // R8 samples as grey
  for (const Row& r : rows) {
    auto tex = Texture2D::Create(2, 2, r.format);
    ASSERT_TRUE(tex);
    // All four texels are alike, so texture filtering cannot alter the colour read back.
    std::vector<Color32> texels(4, r.texel);
    ASSERT_TRUE(tex.value()->SetPixels32(texels));
    // Uploads the texels and gives up the CPU copy, so it has to come after SetPixels32;
    // isReadable() is false from then on.
    tex.value()->Apply(false, true);
    unlit->SetMainTexture(tex.value());
    Grab();
    Pixel p = At(160, 140);
    EXPECT_NEAR(p.r, r.expected.r, 2) << EnumName(r.format);
    EXPECT_NEAR(p.g, r.expected.g, 2) << EnumName(r.format);
    EXPECT_NEAR(p.b, r.expected.b, 2) << EnumName(r.format);
    EXPECT_FALSE(tex.value()->isReadable()) << "the CPU copy went after the upload";
  }
}

TEST_F(GlRenderTest, CloseRequestReachesTheApp) {
  EXPECT_FALSE(RenderSystem::quitRequested());
  // Goes through SDL's event queue, so the request is seen after the window events are pumped. The
  // flag then stays up until it is cleared.
  ASSERT_TRUE(sdl_events::PushQuit());
  RenderSystem::PumpWindowEvents();
  EXPECT_TRUE(RenderSystem::quitRequested());
  RenderSystem::ClearQuitRequest();
  EXPECT_FALSE(RenderSystem::quitRequested());
}

// Uses no fixture, because GlRenderTest insists on a working GL backend.
TEST(GlFallback, NoDisplayGivesTheNullRendererWithAReason) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // SDL's dummy driver has no GL
  std::vector<std::string> lines;
  // Registered before Initialize so that the reason logged during the fallback is caught. The text
  // is copied, as a string_view does not own its characters.
  auto id = Log::AddListener([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
  RenderOptions o;
  EXPECT_EQ(RenderSystem::Initialize(o), RenderBackend::Null);
  Log::RemoveListener(id);
  // Without this, later fixtures would stay on the dummy driver, since their setenv call does not
  // overwrite an existing value.
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  bool explained = false;
  for (const std::string& l : lines) explained |= l.find("Graphics unavailable") != std::string::npos;
  EXPECT_TRUE(explained);
  // The null renderer must accept a frame and shut down like the real one.
  RenderSystem::RenderFrame();
  RenderSystem::Shutdown();
}

}  // namespace
}  // namespace engine
