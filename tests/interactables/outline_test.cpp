// The outline component on the null renderer: the two materials it adds after its renderer's own
// and what the frame record says they draw with, mesh preparation once per mesh, smooth normals,
// the proxies of a mesh that cannot be read, and the objects it leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "interactables/base_interactable.h"
#include "interactables/chest_templates.h"
#include "interactables/interactable_chest.h"
#include "support/run_fixture.h"

namespace {

using engine::CompareFunction;

// An interactable that says nothing about showOutline, so the last test can hover it and see what
// the base does by default.
class Lamp : public BaseInteractable {
 public:
  engine::Color color{0.2f, 0.9f, 0.3f, 1};
  bool Interact() override { return true; }
  std::string GetInteractString() override { return "LIGHT"; }
  engine::Color GetColor() override { return color; }
};

// Every test gets a camera as well as what RunTest sets up, because the draw lookups read camera 0
// of the last frame with at(), which throws when there is none.
class OutlineTest : public testsupport::RunTest {
 protected:
  // The base is set up first, then the camera is created at z -8, so that things left at the
  // origin lie in front of it and appear in the draw records.
  void SetUp() override {
    RunTest::SetUp();
    cam = engine::GameObject::Create("Main Camera");
    cam->transform().SetPosition({0, 1, -8});
    cam->AddComponent<engine::Camera>();
  }
  // The name is what Draw and Names look materials up by, so a test gives each of its own
  // materials a distinct one.
  engine::Material* Plain(const char* name) {
    engine::Material* m = engine::Material::Create("Quillrun/Standard");
    m->SetName(name);
    return m;
  }
  // The material count is not compared with the mesh's submeshes. One test passes two materials
  // for three submeshes on purpose, so keep this helper free of such a check.
  engine::MeshRenderer* Part(engine::GameObject& go, engine::Mesh* mesh,
                             std::vector<engine::Material*> materials) {
    // The filter points at the mesh it is given, not at a copy. Two parts built from one mesh
    // therefore see each other's changes, which the shared mesh test depends on.
    go.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto* r = go.AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials(materials);
    return r;
  }
  // A cube whose triangles are split over `submeshes` submeshes.
  engine::Mesh* Split(int submeshes, const char* name) {
    // Cloned because the lines below rewrite the submeshes, and an outline may add another; the
    // primitive itself must stay whole for the tests that draw it directly.
    engine::Mesh* mesh = engine::Mesh::Clone(*engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube));
    mesh->SetName(name);
    // Copied out before the submeshes are touched, since the first turn of the loop overwrites
    // submesh 0, the very list being split.
    const std::vector<int> all = mesh->GetTriangles(0);
    const int tris = static_cast<int>(all.size()) / 3;
    mesh->SetSubMeshCount(submeshes);
    for (int s = 0; s < submeshes; ++s) {
      // Dividing before multiplying by 3 keeps each cut on a whole triangle. Ten triangles in
      // three parts give the index ranges 0 to 9, 9 to 18 and 18 to 30: each part begins where the
      // last ended, and the final one takes the remainder.
      const int from = tris * s / submeshes * 3, to = tris * (s + 1) / submeshes * 3;
      mesh->SetTriangles(std::vector<int>(all.begin() + from, all.begin() + to), s);
    }
    return mesh;
  }
  // Gives the first draw with that material name, or null when nothing drew with it. The pointer
  // leads into the frame record, so fetch it again after rendering another frame.
  const engine::DrawRecord* Draw(const std::string& material) {
    for (const engine::DrawRecord& d : engine::RenderSystem::lastFrame().cameras.at(0).draws)
      if (d.material.name == material) return &d;
    return nullptr;
  }
  // An empty slot becomes an empty string instead of being skipped, so the list keeps the
  // renderer's slot count and order.
  static std::vector<std::string> Names(const engine::Renderer& r) {
    std::vector<std::string> out;
    for (engine::Material* m : r.sharedMaterials()) out.push_back(m ? m->name() : "");
    return out;
  }
  engine::GameObject* cam = nullptr;
};

TEST_F(OutlineTest, EachModeSetsTheMaskAndFillDepthComparesAndTheFillDrawsOutsideTheMaskInItsColour) {
  engine::GameObject* go = engine::GameObject::Create("Thing");
  engine::MeshRenderer* r =
      Part(*go, engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube), {Plain("Own")});
  auto* o = go->AddComponent<Outline>();
  o->SetOutlineColor({0.9f, 0.2f, 0.1f, 1});
  o->SetOutlineWidth(7);
  // No frame has run yet, so this also shows that the two copies are appended as soon as the
  // component is added. Mask before fill matters: the fill tests the stencil that the mask writes.
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"Own", "OutlineMask (Instance)", "OutlineFill (Instance)"}));
  // A mask at Always stencils the whole shape, so the fill can show only outside it. A mask at
  // LessEqual stencils just the part in view, which leaves the hidden part open to the fill as a
  // silhouette. The fill's own compare then picks the pixels in view (LessEqual), the covered ones
  // (Greater) or both (Always).
  struct Row {
    Outline::Mode mode;
    CompareFunction mask, fill;
    float width;
  };
  for (Row row :
       {Row{Outline::Mode::OutlineAll, CompareFunction::Always, CompareFunction::Always, 7},
        Row{Outline::Mode::OutlineVisible, CompareFunction::Always, CompareFunction::LessEqual, 7},
        Row{Outline::Mode::OutlineHidden, CompareFunction::Always, CompareFunction::Greater, 7},
        Row{Outline::Mode::OutlineAndSilhouette, CompareFunction::LessEqual, CompareFunction::Always, 7},
        Row{Outline::Mode::SilhouetteOnly, CompareFunction::LessEqual, CompareFunction::Greater, 0}}) {
    o->SetOutlineMode(row.mode);
    engine::Engine::RunFrames(1);  // the update hands the values on
    // Rendered after the update, because Draw reads the last frame's record and would otherwise
    // compare this row with the mode set before it.
    engine::RenderSystem::RenderFrame();
    const engine::DrawRecord* own = Draw("Own");
    const engine::DrawRecord* mask = Draw("OutlineMask (Instance)");
    const engine::DrawRecord* fill = Draw("OutlineFill (Instance)");
    // Fatal, since the checks below dereference all three. The number printed is the mode of the
    // failing row.
    ASSERT_TRUE(own && mask && fill) << static_cast<int>(row.mode);
    EXPECT_EQ(mask->zTest, row.mask) << static_cast<int>(row.mode);
    EXPECT_EQ(fill->zTest, row.fill) << static_cast<int>(row.mode);
    EXPECT_FLOAT_EQ(fill->material.GetFloat("_OutlineWidth"), row.width) << static_cast<int>(row.mode);
    EXPECT_EQ(fill->material.GetColor("_OutlineColor"), engine::Color(0.9f, 0.2f, 0.1f, 1));
    // The mask leaves its mark in the stencil without touching colour, and the fill draws where
    // that mark is absent.
    EXPECT_TRUE(mask->stencil && mask->stencilPass == engine::StencilOp::Replace && !mask->colorWrite);
    EXPECT_TRUE(fill->stencil && fill->stencilComp == CompareFunction::NotEqual && fill->colorWrite);
    // The object's own material keeps its depth compare in every mode; the outline changes its two
    // copies alone.
    EXPECT_EQ(own->zTest, CompareFunction::Less);
    EXPECT_EQ(o->OutlineWidth(), 7) << "the silhouette's width 0 is the fill's alone";
  }
  // Off and on again: the copies go and come back after the renderer's own material.
  o->SetEnabled(false);
  EXPECT_EQ(Names(*r), std::vector<std::string>{"Own"});
  o->SetEnabled(true);
  EXPECT_EQ(Names(*r).size(), 3u);
  // Destroy takes effect during the next frame, hence the frame run before looking. Only the
  // component goes, so the renderer is still there to be read.
  engine::Destroy(go->GetComponent<Outline>());
  engine::Engine::RunFrames(1);
  EXPECT_EQ(Names(*r), std::vector<std::string>{"Own"}) << "destroyed with its object still there";
}

TEST_F(OutlineTest, ObjectsTaggedNoOutlineAndAStoreWithoutTheMaterialsGetNone) {
  // The tag is registered before it is given to an object, and the object carries it before the
  // outline is added, because the outline is already expected to be disabled straight after
  // AddComponent.
  engine::Tags::Add("NoOutline");
  engine::GameObject* tagged = engine::GameObject::Create("Tagged");
  tagged->SetTag("NoOutline");
  engine::MeshRenderer* r =
      Part(*tagged, engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube), {Plain("Own")});
  auto* o = tagged->AddComponent<Outline>();
  EXPECT_FALSE(o->enabled());
  o->SetEnabled(true);  // disabled for good: switching it on adds nothing
  EXPECT_EQ(Names(*r), std::vector<std::string>{"Own"});

  // The root is shared by all loads, so it is kept here and put back right after the one
  // AddComponent that must fail to find its materials.
  const std::string root = engine::Resources::root();
  engine::Resources::SetRoot(root + "/nowhere");
  engine::GameObject* go = engine::GameObject::Create("Bare");
  // Two submeshes with two materials is a mesh that would normally gain a third submesh, so a
  // count still at 2 really shows that nothing was prepared.
  engine::Mesh* mesh = Split(2, "Bare");
  engine::MeshRenderer* bare = Part(*go, mesh, {Plain("A"), Plain("B")});
  auto* missing = go->AddComponent<Outline>();
  engine::Resources::SetRoot(root);
  EXPECT_FALSE(missing->enabled());
  EXPECT_EQ(Names(*bare), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(mesh->subMeshCount(), 2) << "nothing prepared";
}

// Preparation appends one submesh holding all the triangles, so a count that rises by exactly one
// means it ran once. It happens inside AddComponent, so the children, their meshes and the
// inactive flag must all be in place before the outline is added.
TEST_F(OutlineTest, AMeshSharedByTwoOutlinesIsPreparedOnceAndItsChildrenToo) {
  engine::Mesh* shared = Split(2, "Shared");
  engine::Mesh* child = Split(3, "Child");
  engine::GameObject* a = engine::GameObject::Create("A");
  Part(*a, shared, {Plain("A0"), Plain("A1")});
  engine::GameObject* below = engine::GameObject::Create("Below", &a->transform());
  Part(*below, child, {Plain("C0"), Plain("C1"), Plain("C2")});
  engine::GameObject* off = engine::GameObject::Create("Off", &a->transform());
  engine::Mesh* inactive = Split(2, "Inactive");
  Part(*off, inactive, {Plain("O0"), Plain("O1")});
  off->SetActive(false);
  a->AddComponent<Outline>();
  EXPECT_EQ(shared->subMeshCount(), 3) << "one more submesh of every triangle";
  // For a cube of 12 triangles the two halves hold 18 indices each and the added submesh 36.
  EXPECT_EQ(shared->GetTriangles(2).size(), shared->GetTriangles(0).size() + shared->GetTriangles(1).size());
  EXPECT_EQ(child->subMeshCount(), 4) << "active children are prepared too";
  EXPECT_EQ(inactive->subMeshCount(), 2) << "inactive children are not";
  std::vector<engine::Vector3> uv3;
  shared->GetUVs(3, uv3);
  EXPECT_EQ(uv3.size(), static_cast<std::size_t>(shared->vertexCount())) << "smooth normals in channel 3";

  engine::GameObject* b = engine::GameObject::Create("B");
  Part(*b, shared, {Plain("B0"), Plain("B1")});
  // Preparing the mesh a second time would bring the count to 4.
  b->AddComponent<Outline>();
  EXPECT_EQ(shared->subMeshCount(), 3) << "a registered mesh is not prepared again";

  // One submesh, or more submeshes than materials: nothing is added.
  engine::Mesh* single = Split(1, "Single");
  engine::Mesh* many = Split(3, "Many");
  engine::GameObject* c = engine::GameObject::Create("C");
  Part(*c, single, {Plain("S")});
  c->AddComponent<Outline>();
  engine::GameObject* d = engine::GameObject::Create("D");
  Part(*d, many, {Plain("M0"), Plain("M1")});
  d->AddComponent<Outline>();
  EXPECT_EQ(single->subMeshCount(), 1);
  EXPECT_EQ(many->subMeshCount(), 3);
  // Drawn, the mask and fill of the two-submesh mesh draw its whole-mesh submesh.
  engine::RenderSystem::RenderFrame();
  // A has four materials (A0, A1, mask, fill) on three submeshes. The mask in slot 2 meets the
  // added submesh directly; the fill in slot 3 has no submesh of its own and is expected to draw
  // the last one too. B draws the same mesh, so the object name keeps its draws out of the count.
  int wholeMesh = 0;
  for (const engine::DrawRecord& dr : engine::RenderSystem::lastFrame().cameras.at(0).draws)
    if (dr.object == "A" && dr.material.name.starts_with("Outline")) wholeMesh += dr.submesh == 2 ? 1 : 0;
  EXPECT_EQ(wholeMesh, 2);
}

// Vertices 0, 1 and 5 share a position though 5 is stored apart from the others, so grouping must
// go by position and not by neighbouring index. Their normals sum to (1, 1, 1), of length sqrt(3),
// which gives about 0.577 on each axis. Vertices 2 and 3 cancel out, and a zero sum has no
// direction to normalise.
TEST_F(OutlineTest, SmoothNormalsShareOneNormalisedNormalAtEqualPositionsAndZeroForAVanishingSum) {
  engine::Mesh* mesh = engine::Mesh::Create("Corners");
  const std::vector<engine::Vector3> v{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  const std::vector<engine::Vector3> n{{1, 0, 0},  {0, 1, 0},       {0, 0, 1},
                                       {0, 0, -1}, {0, 0.6f, 0.8f}, {0, 0, 1}};
  mesh->SetVertices(v);
  mesh->SetNormals(n);
  const std::vector<engine::Vector3> s = Outline::SmoothNormals(*mesh);
  // Fatal, because the checks below index the result by vertex number.
  ASSERT_EQ(s.size(), v.size());
  const float third = 1 / std::sqrt(3.0f);
  for (int i : {0, 1, 5}) {
    EXPECT_NEAR(s[static_cast<std::size_t>(i)].x, third, 1e-6f) << i;
    EXPECT_NEAR(s[static_cast<std::size_t>(i)].y, third, 1e-6f) << i;
    EXPECT_NEAR(s[static_cast<std::size_t>(i)].z, third, 1e-6f) << i;
  }
  EXPECT_EQ(s[2], engine::Vector3::zero) << "opposite normals sum to nothing";
  EXPECT_EQ(s[3], engine::Vector3::zero);
  EXPECT_EQ(s[4], engine::Vector3(0, 0.6f, 0.8f)) << "a lone vertex keeps its own";
  // A mesh without normals: every smooth normal from zeros.
  engine::Mesh* bare = engine::Mesh::Create("Bare");
  bare->SetVertices(v);
  for (const engine::Vector3& x : Outline::SmoothNormals(*bare)) EXPECT_EQ(x, engine::Vector3::zero);
}

TEST_F(OutlineTest, ANonReadableSkinnedMeshOfThreeSubmeshesIsOutlinedByTwoChildProxies) {
  engine::Mesh* mesh = Split(3, "Package");
  // Uploaded last, since Split has to read and write the triangles and this call gives up the
  // readable copy.
  mesh->UploadMeshData(true);
  engine::GameObject* go = engine::GameObject::Create("Model");
  // Set by hand so that finding 5 on the proxies shows the layer was taken from the source.
  go->SetLayer(5);
  auto* skinned = go->AddComponent<engine::SkinnedMeshRenderer>();
  skinned->sharedMesh = mesh;
  skinned->bones = {&go->transform()};
  skinned->bindposes = {engine::Matrix4x4::identity};
  const std::vector<engine::Material*> own{Plain("P0"), Plain("P1"), Plain("P2")};
  skinned->SetSharedMaterials(own);
  auto* o = go->AddComponent<Outline>();
  // The proxies are asked for by this call. A mesh that cannot be read cannot be given a
  // whole-mesh submesh, so separate child renderers draw the mask and the fill over the source's
  // own submeshes.
  o->ConfigureExternalSubmeshes();
  EXPECT_TRUE(o->externalSubmeshesRequested);
  EXPECT_EQ(skinned->sharedMaterials(), own) << "the source keeps its own materials";
  EXPECT_EQ(mesh->subMeshCount(), 3) << "a mesh that cannot be read is not changed";
  ASSERT_EQ(o->proxyRenderers.size(), 2u);
  const char* names[] = {"VantreloOutlineMask", "VantreloOutlineFill"};
  const char* materials[] = {"OutlineMask (Instance)", "OutlineFill (Instance)"};
  // The order is part of what is checked: index 0 is the mask and index 1 the fill. The cast
  // proves that a skinned source gets skinned proxies.
  for (int i = 0; i < 2; ++i) {
    auto* proxy =
        dynamic_cast<engine::SkinnedMeshRenderer*>(o->proxyRenderers[static_cast<std::size_t>(i)].get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->name(), names[i]);
    EXPECT_EQ(proxy->transform().parent(), &go->transform());
    EXPECT_EQ(proxy->gameObject().layer(), 5);
    EXPECT_EQ(proxy->sharedMesh.get(), mesh);
    EXPECT_FALSE(proxy->castShadows || proxy->receiveShadows);
    // One material is repeated for each of the three submeshes, so a proxy covers the whole mesh
    // without a submesh being added.
    EXPECT_EQ(Names(*proxy), std::vector<std::string>(3, materials[i]));
    EXPECT_TRUE(proxy->gameObject().activeSelf()) << "the enabled outline shows its proxies";
  }
  // Asking again must reuse the proxies; building them anew would leave four children.
  o->ConfigureExternalSubmeshes();
  EXPECT_EQ(go->transform().childCount(), 2) << "built once";
  o->SetEnabled(false);
  // The outline's switch acts on the proxies' objects at once, while the source renderer's switch
  // below acts on the proxies' renderers and needs a frame to arrive.
  for (const auto& h : o->proxyRenderers) EXPECT_FALSE(h->gameObject().activeSelf());
  EXPECT_EQ(skinned->sharedMaterials(), own);
  o->SetEnabled(true);
  for (const auto& h : o->proxyRenderers) EXPECT_TRUE(h->gameObject().activeSelf());
  // The proxies follow their source's switch late in the frame.
  skinned->SetEnabled(false);
  engine::Engine::RunFrames(1);
  for (const auto& h : o->proxyRenderers) EXPECT_FALSE(h->enabled());
  skinned->SetEnabled(true);
  engine::Engine::RunFrames(1);
  engine::RenderSystem::RenderFrame();
  int proxyDraws = 0;
  for (const engine::DrawRecord& dr : engine::RenderSystem::lastFrame().cameras.at(0).draws)
    proxyDraws += dr.object.starts_with("VantreloOutline") ? 1 : 0;
  EXPECT_EQ(proxyDraws, 6) << "mask and fill on each of the three submeshes";
  // A readable or single-submesh mesh keeps the ordinary path.
  engine::GameObject* plain = engine::GameObject::Create("Plain");
  Part(*plain, Split(3, "Readable"), {Plain("R0"), Plain("R1"), Plain("R2")});
  auto* ordinary = plain->AddComponent<Outline>();
  ordinary->ConfigureExternalSubmeshes();
  EXPECT_TRUE(ordinary->proxyRenderers.empty());
  EXPECT_EQ(Names(*plain->GetComponent<engine::MeshRenderer>()).size(), 5u);
  // Destroyed, the outline takes its proxies with it.
  engine::Handle<engine::GameObject> mask(&o->proxyRenderers[0]->gameObject());
  engine::Destroy(o);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(mask);
}

TEST_F(OutlineTest, AHoveredChestIsOutlinedWholeInItsPromptColourUntilTheHoverEnds) {
  engine::GameObject* go = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  auto* chest = go->GetComponent<InteractableChest>();
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->showOutline);
  chest->StartHover(nullptr);
  ASSERT_TRUE(chest->outline);
  EXPECT_EQ(chest->outline->OutlineMode(), Outline::Mode::OutlineVisible);
  // As with an outline set up by hand, colour and width reach the fill's material in the update,
  // so a frame runs before they are read.
  engine::Engine::RunFrames(1);
  auto* r = go->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  const std::vector<std::string> names = Names(*r);
  ASSERT_EQ(names.size(), 5u) << "body, lid and lock, then mask and fill";
  // The fill is added last, so back() is the fill.
  EXPECT_EQ(r->sharedMaterials().back()->GetColor("_OutlineColor"), chest->GetColor());
  EXPECT_FLOAT_EQ(r->sharedMaterials().back()->GetFloat("_OutlineWidth"), BaseInteractable::outlineWidth);
  // A new colour reaches the fill by the next frame.
  chest->RefreshInteractable();
  chest->StopHover();
  // The outline's materials are looked for after a frame, leaving the chest's own three.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(Names(*r).size(), 3u);

  // An interactable without showOutline is hovered without one.
  engine::GameObject* lampGo = engine::GameObject::Create("Lamp");
  Lamp* lamp = lampGo->AddComponent<Lamp>();
  lamp->StartHover(nullptr);
  EXPECT_FALSE(lamp->outline);
}

}  // namespace
