// The post-processing passes under offscreen GL, checked on pixels: a white unlit ball
// in the middle of a grey screen, seen from straight in front.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "support/gl_guard.h"
#include "support/software_gl.h"

namespace engine {
namespace {

struct Pixel {
  int r, g, b;
};

class GlPostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    RenderSettings::Reset();
    RenderOptions o;
    o.width = 320;
    o.height = 240;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    RenderSystem::Initialize(o);
  }
  void TearDown() override {
    // Scene objects are dropped while the renderer is still up.
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  // The ball's radius on the screen is about 42 pixels at scale 2 and 91 at scale 4.
  void BuildScene(float ballScale = 2, Color background = Color(0.5f, 0.5f, 0.5f)) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 0, -5});
    cam = camGo->AddComponent<Camera>();
    // A solid clear gives each background pixel one known value: 0.5 * 255 rounds to 128.
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    // Unlit, so the ball reads as plain white although the scene has no light.
    ballMat = Material::Create("Quillrun/Unlit");
    ballMat->SetColor(Color::white);
    ball = GameObject::Create("Ball");
    ball->transform().SetLocalScale({ballScale, ballScale, ballScale});
    ball->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Sphere);
    ballRenderer = ball->AddComponent<MeshRenderer>();
    ballRenderer->SetSharedMaterial(ballMat);
  }

  // Creates the volume on first use and returns the same profile afterwards. Tests then edit the
  // effects through the profile member, so Volume() has to run before that member is dereferenced.
  PostProcessProfile& Volume() {
    if (!profile) {
      profile = std::make_shared<PostProcessProfile>();
      GameObject::Create("Post")->AddComponent<PostProcessVolume>()->profile = profile;
    }
    return *profile;
  }

  // Reads the pixels after drawing and before EndFrame, and takes w and h from the read. At()
  // depends on all three, so each scene change needs a new Grab() before it can be seen.
  void Grab() {
    RenderSystem::DrawFrame();
    auto px = RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    RenderSystem::EndFrame();
  }
  // x from the left, y from the top.
  Pixel At(int x, int y) const {
    // Four bytes per pixel, rows from the top: at width 320, (255, 120) starts at byte (120 * 320
    // + 255) * 4 = 154620. The coordinates must lie inside the grabbed image.
    const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  static std::string Show(Pixel p) { return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b); }
  static void Keep(const char* name) {
    // With the variable unset or empty, no image is written.
    const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR");
    if (dir && *dir) {
      ASSERT_TRUE(RenderSystem::SaveScreenshot(std::string(dir) + "/" + name));
    }
  }

  Camera* cam = nullptr;
  Material* ballMat = nullptr;
  GameObject* ball = nullptr;
  MeshRenderer* ballRenderer = nullptr;
  std::shared_ptr<PostProcessProfile> profile;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(GlPostTest, ColourFilterExposureAndLensDistortionReachThePixels) {
  QR_NEED_OFFSCREEN_GL();
  BuildScene(4);
  Grab();
  // 95 pixels from the centre is 4 beyond the ball's edge at 91, so this is still background. The
  // barrel lens is judged at the same spot later.
  const Pixel edge = At(160 + 95, 120);
  EXPECT_NEAR(edge.r, 128, 2) << "just outside the ball " << Show(edge);

  // A red-halving filter and one stop of exposure: the grey background becomes (0.5, 1, 1).
  Volume().colorGrading = ColorGrading{};
  profile->colorGrading->enabled = true;
  profile->colorGrading->colorFilter = Color(0.5f, 1, 1, 1);
  profile->colorGrading->postExposure = 1;
  Grab();
  const Pixel graded = At(10, 10);
  // Red is 0.5 * 0.5 * 2 = 0.5, or 128; green and blue are 0.5 * 1 * 2 = 1.
  EXPECT_NEAR(graded.r, 128, 3) << Show(graded);
  EXPECT_GT(graded.g, 250) << Show(graded);
  EXPECT_GT(graded.b, 250) << Show(graded);
  // Off again, so the lens checks below see ungraded white and grey.
  profile->colorGrading->enabled = false;

  // A barrel lens magnifies the middle: the ball's white spreads over the pixel outside it.
  Volume().lensDistortion = LensDistortion{};
  profile->lensDistortion->enabled = true;
  profile->lensDistortion->intensity = 50;
  Grab();
  Keep("lens.png");
  const Pixel bent = At(160 + 95, 120);
  EXPECT_GT(bent.r, 240) << Show(bent);
  EXPECT_GT(At(160, 120).r, 250) << "the centre stays where it was";
  // A pinching lens (negative) shrinks it instead.
  profile->lensDistortion->intensity = -50;
  Grab();
  // 85 pixels out lies inside the undistorted ball, so reading grey here shows that its edge has
  // moved inwards.
  const Pixel pinched = At(160 + 85, 120);
  EXPECT_NEAR(pinched.r, 128, 2) << Show(pinched);
}

TEST_F(GlPostTest, BloomBrightensAroundTheBrightBallInBothModesAndMotionBlurLeavesATrail) {
  QR_NEED_OFFSCREEN_GL();
  // The background of 0.1 stays under the bloom threshold of 0.5 set below, leaving the ball as
  // the source of the glow.
  BuildScene(2, Color(0.1f, 0.1f, 0.1f));
  Grab();
  // 50 pixels out is about 8 past the ball's edge; the corner is the reference that bloom must
  // leave alone.
  const Pixel near = At(160 + 50, 120), corner = At(5, 5);
  EXPECT_NEAR(near.r, 26, 2) << Show(near);

  Volume().bloom = Bloom{};
  profile->bloom->enabled = true;
  profile->bloom->intensity = 1.5f;
  profile->bloom->threshold = 0.5f;
  Grab();
  Keep("bloom.png");
  const Pixel glow = At(160 + 50, 120);
  EXPECT_GT(glow.r, near.r + 20) << "light bleeds past the ball " << Show(glow);
  EXPECT_NEAR(At(5, 5).r, corner.r, 2) << "far from any bright part nothing changes";
  profile->bloom->fastMode = true;
  Grab();
  EXPECT_GT(At(160 + 50, 120).r, near.r + 20) << "fast mode glows too " << Show(At(160 + 50, 120));
  profile->bloom->enabled = false;

  // Motion blur: the ball moves away; the next frame still shows a trace where it was.
  Volume().motionBlur = MotionBlur{};
  profile->motionBlur->enabled = true;
  profile->motionBlur->shutterAngle = 270;
  // This frame gives the blur an image with the ball in the middle. The move to x = 3 then shifts
  // the ball about 125 pixels right, clear of the centre, so any light left there is trail.
  Grab();
  ball->transform().SetPosition({3, 0, 0});
  Grab();
  Keep("motion_blur.png");
  const Pixel trail = At(160, 120);
  EXPECT_GT(trail.r, 60) << "the ball's old place is lighter than the background " << Show(trail);
  profile->motionBlur->enabled = false;
  Grab();
  EXPECT_NEAR(At(160, 120).r, 26, 2) << "no blur, no trace";
}

TEST_F(GlPostTest, FogSwitchedOffBeforeOneCameraLeavesThatCameraClear) {
  QR_NEED_OFFSCREEN_GL();
  BuildScene();
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogDensity = 1;
  RenderSettings::fogColor = Color(1, 0, 1);
  // The ball's near side is 4 units away, where exponential fog at density 1 leaves about e^-4, or
  // 2 percent, of its white.
  Grab();
  const Pixel fogged = At(160, 120);
  EXPECT_GT(fogged.r, 240) << Show(fogged);
  EXPECT_LT(fogged.g, 40) << "the ball five metres off is lost in magenta " << Show(fogged);
  bool saved = false;
  // The event passes the camera concerned, so the handler filters on cam. It stores the old fog
  // value for the matching handler below to put back once that camera is done.
  auto pre = Camera::A_PreRender.AddLambda([&](Camera& c) {
    if (&c != cam) return;
    saved = RenderSettings::fog;
    RenderSettings::fog = false;
  });
  auto post = Camera::A_PostRender.AddLambda([&](Camera& c) {
    if (&c == cam) RenderSettings::fog = saved;
  });
  Grab();
  // Both handlers hold references to locals of this test, so they must be removed before it
  // returns.
  Camera::A_PreRender.RemoveToken(pre);
  Camera::A_PostRender.RemoveToken(post);
  const Pixel clear = At(160, 120);
  EXPECT_GT(clear.g, 240) << "white again " << Show(clear);
  EXPECT_TRUE(RenderSettings::fog);
}

TEST_F(GlPostTest, ALineDrawsAcrossTheScreenInItsColours) {
  QR_NEED_OFFSCREEN_GL();
  BuildScene();
  // Hidden so that the pixels read below belong to the line or the background.
  ball->SetActive(false);
  LineRenderer* line = GameObject::Create("Beam")->AddComponent<LineRenderer>();
  const Vector3 points[] = {{-3, 1, 0}, {3, 1, 0}};
  line->SetPositions(points);
  line->startWidth = line->endWidth = 0.3f;
  line->startColor = Color(1, 0, 0, 1);
  line->endColor = Color(0, 0, 1, 1);
  Grab();
  Keep("line.png");
  // One metre up at five metres: about 42 pixels above the middle.
  const Pixel left = At(60, 78), right = At(260, 78);
  // One unit is about 42 pixels here, so x = 60 is 2.4 units left of the middle. That is a tenth
  // of the way along the line, where the gradient is still about nine tenths red.
  EXPECT_GT(left.r, 180) << Show(left);
  EXPECT_LT(left.b, 100) << Show(left);
  EXPECT_GT(right.b, 180) << Show(right);
  EXPECT_LT(right.r, 100) << Show(right);
  EXPECT_NEAR(At(160, 140).r, 128, 2) << "below the line: the background";
  // Half see-through: the grey shows through.
  line->startColor.a = line->endColor.a = 0.5f;
  Grab();
  const Pixel half = At(60, 78);
  // Half the opaque reading plus half the grey: a red of 230 would become 179. Using the earlier
  // reading keeps the check independent of the exact gradient value.
  EXPECT_NEAR(half.r, (left.r + 128) / 2, 4) << Show(half);
  EXPECT_NEAR(half.g, (left.g + 128) / 2, 4) << Show(half);
}

}  // namespace
}  // namespace engine
