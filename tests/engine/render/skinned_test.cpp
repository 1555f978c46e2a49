// Skinned mesh renderers: vertices follow their bones from the bind pose, the bounds are the posed
// model's, the null backend records the posed draw, and the shared mesh swaps at once.
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Mesh;
using engine::Vector3;

class SkinnedMeshTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    engine::RenderSystem::InstallLoopHooks();
  }
  // Two unit cubes one above the other, the lower on bone 0, the upper on bone 1.
  Mesh* TwoBoxes(const char* name) {
    Mesh* cube = Mesh::GetPrimitive(engine::PrimitiveType::Cube);
    std::vector<Vector3> v;
    std::vector<uint16_t> bones;
    std::vector<int> tris;
    for (int b = 0; b < 2; ++b) {
      int base = static_cast<int>(v.size());
      for (Vector3 p : cube->vertices()) {
        v.push_back(p + Vector3{0, 0.5f + b, 0});
        bones.push_back(static_cast<uint16_t>(b));
      }
      for (int i : cube->triangles()) tris.push_back(base + i);
    }
    Mesh* m = Mesh::Create(name);
    m->SetVertices(v);
    m->SetBoneIndices(bones);
    m->SetTriangles(tris);
    return m;
  }
};

TEST_F(SkinnedMeshTest, VerticesFollowTheirBonesAndTheBoundsArePosed) {
  GameObject* root = GameObject::Create("Model");
  auto& lower = GameObject::Create("lower", &root->transform())->transform();
  auto& upper = GameObject::Create("upper", &lower)->transform();
  upper.SetLocalPosition({0, 1, 0});
  GameObject* body = GameObject::Create("Body", &root->transform());
  auto* smr = body->AddComponent<engine::SkinnedMeshRenderer>();
  smr->sharedMesh = TwoBoxes("Body");
  smr->bones = {&lower, &upper};
  smr->RecalculateBindposes();
  smr->SetSharedMaterial(engine::Material::Create("Quillrun/Unlit"));
  auto* camera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
  camera->transform().SetPosition({0, 1, -10});
  camera->gameObject().SetTag("MainCamera");

  // Bind pose: two metres tall.
  EXPECT_NEAR(smr->bounds().size().y, 2.0f, 1e-4f);
  // The upper bone swings to the side: the upper box lies on its side, from the bone out to x = 1.
  upper.SetLocalRotation(engine::Quaternion::Euler(0, 0, -90));
  engine::Engine::RunFrames(1);
  const engine::Bounds b = smr->bounds();
  EXPECT_NEAR(b.size().y, 1.5f, 1e-3f);
  EXPECT_NEAR(b.max().x, 1.0f, 1e-3f);
  const engine::DrawRecord* draw = engine::RenderSystem::lastFrame().FindDraw("Body");
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->mesh, "Body");
  EXPECT_NEAR(draw->worldBounds.max().x, 1.0f, 1e-3f);
  // The shared mesh stays in its bind pose.
  EXPECT_NEAR(smr->sharedMesh->bounds().size().y, 2.0f, 1e-4f);

  // Moving the whole model moves the posed body with it.
  root->transform().SetPosition({5, 0, 0});
  engine::Engine::RunFrames(1);
  EXPECT_NEAR(smr->bounds().max().x, 6.0f, 1e-3f);

  // A swapped body is drawn at once; a bone that is gone leaves its vertices in the bind pose.
  smr->sharedMesh = TwoBoxes("Other");
  engine::DestroyImmediate(&upper.gameObject());
  engine::Engine::RunFrames(1);
  draw = engine::RenderSystem::lastFrame().FindDraw("Body");
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->mesh, "Other");
  EXPECT_NEAR(smr->bounds().size().y, 2.0f, 1e-3f);
}

TEST_F(SkinnedMeshTest, AMeshWithoutBonesDrawsAsItIs) {
  auto* smr = GameObject::Create("Plain")->AddComponent<engine::SkinnedMeshRenderer>();
  smr->sharedMesh = Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  EXPECT_EQ(smr->drawnMesh(), smr->sharedMesh.get());
  smr->sharedMesh = nullptr;
  EXPECT_EQ(smr->drawnMesh(), nullptr);
  EXPECT_EQ(smr->bounds().size(), Vector3::zero);
}

}  // namespace
