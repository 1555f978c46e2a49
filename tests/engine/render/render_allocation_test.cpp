// A steady-state frame of the renderer (and of input sampling) allocates nothing. This executable
// replaces the global allocator; it only counts while a test asks it to.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "support/allocation_counter.h"

using testsupport::g_allocations;
using testsupport::g_counting;

namespace engine {
namespace {

TEST(RenderAllocation, SteadyNullFramesAndInputSamplesAllocateNothing) {
  Engine::Reset();
  RenderOptions o;
  o.headless = true;
  o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
  RenderSystem::Initialize(o);
  Input::Reset();
  Input::SetSource(std::make_unique<ScriptedInput>());

  GameObject* cam = GameObject::Create("Main Camera");
  cam->transform().SetPosition({0, 10, -30});
  cam->AddComponent<Camera>();
  GameObject::Create("Sun")->AddComponent<Light>();
  RenderSettings::fog = true;
  Material* crowd = Material::Create("Quillrun/Standard");
  crowd->SetEnableInstancing(true);
  Material* plain = Material::Create("Quillrun/Standard");
  plain->EnableKeyword("_EMISSION");
  MaterialPropertyBlock tint;
  tint.SetColor("_Color", Color::red);
  for (int i = 0; i < 60; ++i) {
    GameObject* go = GameObject::Create("Enemy");
    go->transform().SetPosition({static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2});
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::GetPrimitive(PrimitiveType::Capsule);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(i < 50 ? crowd : plain);
    if (i % 7 == 0) r->SetPropertyBlock(tint);
  }
  // A renderer with two materials after its mesh's one submesh (as an outline adds them) and a
  // post volume with every effect on, under a name too long to be kept inside the string.
  const std::vector<Material*> outlined{crowd, plain, plain};
  GameObject::Find("Enemy")->GetComponent<MeshRenderer>()->SetSharedMaterials(outlined);
  auto profile = std::make_shared<PostProcessProfile>();
  profile->bloom.emplace().enabled = true;
  profile->colorGrading.emplace().enabled = true;
  profile->lensDistortion.emplace().enabled = true;
  profile->lensDistortion->intensity = 20;
  profile->motionBlur.emplace().enabled = true;
  profile->ambientOcclusion.emplace().enabled = true;
  GameObject::Create("The stage camera's post-processing volume")->AddComponent<PostProcessVolume>()->profile = profile;
  for (int i = 0; i < 5; ++i) {
    Input::Sample(1.0f / 60.0f);
    RenderSystem::RenderFrame();
  }
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 100; ++i) {
    Input::Sample(1.0f / 60.0f);
    RenderSystem::RenderFrame();
  }
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  // A frame with fewer draws than the last, then one with more again: the records the small frame
  // did not need keep their storage for the next big one.
  std::vector<MeshRenderer*> plainOnes;
  for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>())
    if (r->sharedMaterial() == plain) plainOnes.push_back(r);
  ASSERT_EQ(plainOnes.size(), 10u);
  auto show = [&](bool on) {
    for (MeshRenderer* r : plainOnes) r->SetEnabled(on);
  };
  for (int i = 0; i < 4; ++i) show(i % 2 == 1), RenderSystem::RenderFrame();
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 40; ++i) {
    show(i % 2 == 1);
    Input::Sample(1.0f / 60.0f);
    RenderSystem::RenderFrame();
  }
  g_counting = false;
  EXPECT_EQ(g_allocations, 0) << "draws going and coming back";
  EXPECT_EQ(RenderSystem::lastFrame().cameras.at(0).batches.size(), 1u);
  Input::Reset();
  Engine::Reset();
  RenderSystem::Shutdown();
}

}  // namespace
}  // namespace engine
