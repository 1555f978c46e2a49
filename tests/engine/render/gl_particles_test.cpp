// Particle systems under GL (offscreen Mesa): their quads face the camera and carry each
// particle's colour into the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace engine {
namespace {

class GlParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    RenderSettings::Reset();
    RenderOptions o;
    o.width = 200;
    o.height = 200;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::GL) << "offscreen GL should be available here";
    RenderSettings::skyTopColor = RenderSettings::skyHorizonColor = RenderSettings::skyGroundColor = Color(0, 0, 0);
  }
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }

  std::array<int, 3> At(int x, int yFromTop) const {
    const uint8_t* p = &pixels[(static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  void Grab() {
    RenderSystem::DrawFrame();
    auto px = RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    RenderSystem::EndFrame();
  }

  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(GlParticlesTest, BillboardsFaceTheCameraInTheirOwnColours) {
  // Seen from the side and from above, a particle is the same round dot: its quad turns to face
  // whichever camera draws it.
  for (Vector3 eye : {Vector3(0, 0, -10), Vector3(10, 0, 0), Vector3(0.01f, 10, 0)}) {
    SCOPED_TRACE(eye.x + eye.y * 10);
    Engine::Reset();
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition(eye);
    camGo->transform().LookAt(Vector3::zero);
    camGo->AddComponent<Camera>()->fieldOfView = 30;

    GameObject* go = GameObject::Create("Dots");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0;
    ps->main.startSize = 3;
    ps->main.startColor = Color(1, 0, 0, 1);
    ps->shape.shapeType = ParticleSystemShapeType::Point;
    ps->emission.rateOverTime = 0;
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 1);
    Grab();

    auto centre = At(100, 100);
    EXPECT_GT(centre[0], 200) << centre[0] << "," << centre[1] << "," << centre[2];
    EXPECT_LT(centre[1], 30);
    // A third of the dot's radius out, both across and up, is still the dot (a quad seen edge-on
    // would be a line); the corners of the quad are soft, outside the round dot.
    for (auto [x, y] : {std::pair{125, 100}, std::pair{100, 125}, std::pair{75, 100}, std::pair{100, 75}})
      EXPECT_GT(At(x, y)[0], 150) << x << "," << y;
    EXPECT_LT(At(100 + 70, 100 + 70)[0], 40) << "outside the dot";
    EXPECT_LT(At(5, 5)[0], 10) << "the black sky";
  }
}

}  // namespace
}  // namespace engine
