// Mesh-swap animation: each mesh shows for one interval of the game clock, and the pause (the game
// clock's or the component's own) holds the mesh that shows.
#include "core/data/animated_mesh.h"

#include <gtest/gtest.h>

#include "core/time/my_time.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"

namespace {

class AnimatedMeshTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetRunCoreStatics();
    asset.AnimationFPS = 10;
    AnimatedMeshAsset::Animation walk;
    walk.Name = "Walk";
    for (int i = 0; i < 4; ++i) {
      engine::Mesh* m = engine::Mesh::Create("Walk" + std::to_string(i));
      meshes.push_back(m);
      walk.Meshes.emplace_back(m);
    }
    asset.Animations.push_back(walk);
    engine::GameObject* go = engine::GameObject::Create("Enemy");
    filter = go->AddComponent<engine::MeshFilter>();
    anim = go->AddComponent<AnimatedMesh>();
  }
  void TearDown() override {
    testsupport::ResetRunCoreStatics();
    EngineTest::TearDown();
  }
  // One frame of `dt` seconds, the game clock first, as the root object runs it.
  void Frame(float dt) {
    MyTime::Update(dt);
    engine::Engine::RunFrame(dt);
  }
  int Shown() const {
    for (int i = 0; i < 4; ++i)
      if (filter->sharedMesh.get() == meshes[static_cast<size_t>(i)]) return i;
    return -1;
  }

  AnimatedMeshAsset asset;
  std::vector<engine::Mesh*> meshes;
  engine::MeshFilter* filter = nullptr;
  AnimatedMesh* anim = nullptr;
};

TEST_F(AnimatedMeshTest, EachMeshShowsForOneIntervalOfGameTimeAndThePausesHoldIt) {
  anim->SetAnimation(&asset);
  EXPECT_EQ(Shown(), 0) << "the first mesh shows at once";
  EXPECT_EQ(anim->AnimationName, "Walk");
  EXPECT_EQ(anim->tickInterval, 10.0f);
  // 10 ms frames: the meshes follow in order, wrap after the fourth, and each shows for 0.1 s
  // (ten frames, one more where float sums land a hair short of the step).
  std::vector<std::pair<int, int>> runs;  // mesh, frames shown
  runs.push_back({0, 0});
  for (int frame = 0; frame < 100; ++frame) {
    Frame(0.01f);
    if (Shown() == runs.back().first)
      ++runs.back().second;
    else
      runs.push_back({Shown(), 1});
  }
  ASSERT_GE(runs.size(), 9u);
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first, static_cast<int>(i % 4)) << "run " << i;
    EXPECT_GE(runs[i].second, i == 0 ? 9 : 10) << "run " << i;
    EXPECT_LE(runs[i].second, 11) << "run " << i;
  }

  const int held = Shown();
  MyTime::Pause();
  for (int i = 0; i < 30; ++i) Frame(0.01f);
  EXPECT_EQ(Shown(), held) << "the game clock's pause holds the mesh";
  MyTime::Unpause();
  anim->Pause();
  for (int i = 0; i < 30; ++i) Frame(0.01f);
  EXPECT_EQ(Shown(), held) << "so does its own";
  anim->UnPause();
  for (int i = 0; i < 11; ++i) Frame(0.01f);
  EXPECT_EQ(Shown(), (held + 1) % 4) << "and it goes on from there";
}

TEST_F(AnimatedMeshTest, NoAssetOrAnEmptyOneShowsNothingAndTestingPlaysAtCreation) {
  anim->SetAnimation(nullptr);
  for (int i = 0; i < 20; ++i) Frame(0.05f);
  EXPECT_EQ(Shown(), -1);
  AnimatedMeshAsset empty;
  anim->SetAnimation(&empty);
  for (int i = 0; i < 20; ++i) Frame(0.05f);
  EXPECT_EQ(Shown(), -1);

  engine::GameObject* go = engine::GameObject::Create("Preview");
  engine::MeshFilter* f = go->AddComponent<engine::MeshFilter>();
  go->SetActive(false);
  AnimatedMesh* a = go->AddComponent<AnimatedMesh>();
  a->AnimationSO = &asset;
  a->testing = true;
  go->SetActive(true);  // created (Awake) at its first activation
  EXPECT_EQ(f->sharedMesh.get(), meshes[0]);
}

}  // namespace
