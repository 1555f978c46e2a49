// Shaders read the engine clock as qr_Time: a scaled clock, on the GL backend, seen in pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace engine {
namespace {

// Red is the clock's seconds over 4, so 0.5 s of game time reads 32 of 255.
const char* kClockShader = R"(@shader Test/Clock
@vertex
void main() { gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0)); }
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = vec4(clamp(qr_Time / 4.0, 0.0, 1.0), 0.0, 0.0, 1.0); }
)";

TEST(GlShaderTimeTest, QrTimeIsTheEngineClockNotACountOfDrawnFrames) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Engine::Reset();
  RenderSettings::Reset();
  RenderOptions o;
  o.width = 64;
  o.height = 64;
  o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
  ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::GL) << "offscreen GL should be available here";

  auto shader = Shader::Compile(kClockShader, "clock.shader");
  ASSERT_TRUE(shader) << shader.message();
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>();
  GameObject* wall = GameObject::Create("Wall");
  wall->transform().SetPosition({0, 0, 3});
  wall->transform().SetLocalScale({20, 20, 1});
  wall->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Cube);
  wall->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(shader.value()));

  // Half speed: 120 frames of 1/60 s are 1 s of game time, whatever number of frames was drawn.
  Time::SetTimeScale(0.5f);
  Engine::RunFrames(120);
  const float clock = Time::time();
  EXPECT_NEAR(clock, 1.0f, 0.02f);

  RenderSystem::DrawFrame();
  int w = 0, h = 0;
  auto px = RenderSystem::ReadScreenPixels(w, h);
  ASSERT_TRUE(px) << px.message();
  RenderSystem::EndFrame();
  ASSERT_GT(w, 0);
  const uint8_t* centre = &px.value()[(static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(w / 2)) * 4];
  EXPECT_NEAR(centre[0], clock / 4.0f * 255.0f, 2.0f);
  EXPECT_EQ(centre[1], 0);

  Engine::Reset();
  RenderSystem::Shutdown();
}

}  // namespace
}  // namespace engine
