// Lines and trails: the strips they build (width, colour from start to end, facing the camera), a
// trail's points on the engine clock, and their draws in the frame record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace engine {
namespace {

class StripsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    RenderOptions o;
    o.headless = true;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    RenderSystem::Initialize(o);
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>();
  }
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }
};

TEST_F(StripsTest, ALineIsAStripFacingTheCameraWithItsWidthsAndColoursAlongIt) {
  LineRenderer* line = GameObject::Create("Beam")->AddComponent<LineRenderer>();
  EXPECT_EQ(line->drawnMesh(), nullptr) << "fewer than two points draw nothing";
  const Vector3 points[] = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}};
  line->SetPositions(points);
  line->startWidth = 0.4f;
  line->endWidth = 0.2f;
  line->startColor = Color(1, 0, 0, 1);
  line->endColor = Color(0, 0, 1, 0);
  Mesh* m = line->drawnMesh();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertexCount(), 6);
  // Across the line as the camera (looking down +Z) sees it: along Y.
  EXPECT_NEAR((m->vertices()[1] - m->vertices()[0]).magnitude(), 0.4f, 1e-5);
  EXPECT_NEAR(std::abs(m->vertices()[1].y - m->vertices()[0].y), 0.4f, 1e-5);
  EXPECT_NEAR((m->vertices()[5] - m->vertices()[4]).magnitude(), 0.2f, 1e-5);
  EXPECT_EQ(m->colors()[0], Color(1, 0, 0, 1));
  EXPECT_EQ(m->colors()[3], Color(0.5f, 0, 0.5f, 0.5f));
  EXPECT_EQ(m->colors()[5], Color(0, 0, 1, 0));
  EXPECT_EQ(m->triangles().size(), 12u);

  // Drawn with the engine's line material; a new colour shows by the next frame.
  RenderSystem::RenderFrame();
  const DrawRecord* d = RenderSystem::lastFrame().FindDraw("Beam");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->material.shader, "Quillrun/Line");
  EXPECT_EQ(d->mesh, "Line");
  line->startColor.a = 0.25f;
  Engine::RunFrames(1);
  EXPECT_FLOAT_EQ(line->drawnMesh()->colors()[0].a, 0.25f);
  // Local points follow the object.
  line->useWorldSpace = false;
  line->transform().SetPosition({0, 5, 0});
  Engine::RunFrames(1);
  EXPECT_NEAR(line->bounds().center.y, 5, 1e-4);
  line->SetPosition(7, {1, 1, 1});  // out of range: ignored
  EXPECT_EQ(line->GetPosition(7), Vector3::zero);
}

TEST_F(StripsTest, ATrailLeavesPointsAsItMovesAndTheyDieAfterItsTime) {
  GameObject* go = GameObject::Create("Arrow");
  TrailRenderer* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    go->transform().SetPosition({static_cast<float>(i) * 0.25f, 0, 0});
    Engine::RunFrame(0.05);
  }
  // Ten frames a quarter metre apart: a point every second frame.
  EXPECT_EQ(trail->positionCount(), 5);
  EXPECT_EQ(trail->GetPosition(0), Vector3::zero);
  Mesh* m = trail->drawnMesh();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->colors().front(), trail->startColor) << "the start is at the object";
  EXPECT_NEAR(m->vertices()[0].x, 0, 1e-4) << "the newest point, in the object's space";
  EXPECT_EQ(m->colors().back(), trail->endColor);

  // Stopped emitting, the points fade out on the engine clock.
  trail->emitting = false;
  Engine::RunFrame(0.3);
  EXPECT_LT(trail->positionCount(), 5);
  EXPECT_GT(trail->positionCount(), 0);
  Engine::RunFrame(0.6);
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_EQ(trail->drawnMesh(), nullptr);
  // Enabled again (a pooled effect), it starts fresh.
  trail->emitting = true;
  Engine::RunFrames(1);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
}  // namespace engine
