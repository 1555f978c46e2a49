// A content-package character's model on the player: built from its bundle's template with owned
// material copies, tinted by its own colour, outlined per renderer, flashed per renderer, wearing
// hats on an anchor made on its head bone, and released at the next character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/assets/assets.h"
#include "interactables/base_interactable.h"
#include "mods/content/vantrelo_external_animator.h"
#include "player/my_player.h"
#include "player/player_assets.h"
#include "player/player_health.h"
#include "player/player_renderer.h"
#include "run/inventory/player_inventory.h"
#include "support/bundle_writer.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"

namespace {

using engine::AssetKind;
using engine::Color;
using engine::Handle;
using engine::Material;
using engine::Vector3;
using testsupport::BundleEntry;
using testsupport::PlayerStage;

// The source path is compiled in, so the tests find the content folder whatever directory they are
// started from.
std::string Content() {
  return std::string(QUILLRUN_SOURCE_DIR) + "/content";
}

// The defaults give a complete, usable model, and a test changes only the field it is about.
// ModelBundle turns the spec into the bytes of a bundle.
struct ModelSpec {
  // Spliced into the template's JSON as it is, so it must hold no quotes or backslashes.
  std::string head = "Head";
  // Goes through std::to_string, which keeps six decimals: 1e-6f still arrives as 0.000001, while
  // anything much smaller would arrive as 0.
  float headScale = 1;
  // When false, "Body" becomes a plain MeshFilter and MeshRenderer drawing "Box" with one
  // material, and threeSubmeshes then has no effect on it.
  bool skinned = true;
  bool threeSubmeshes = false;  // the body's mesh in three submeshes, drawn Tinted, Plain and Glow
};

// "Model": a skinned "Body" (material "Tinted"), a "Visor" sharing "Tinted" beside "Plain" (a shader
// without any colour), a "Badge" on the player's own shader, and the bones Hips/Spine/<head>.
std::string ModelBundle(const ModelSpec& spec) {
  // One material for each submesh, in submesh order. The count has to agree with the split of the
  // mesh below, or a submesh would be left without a material of its own.
  const std::string bodyMaterials = spec.threeSubmeshes ? R"(["Tinted", "Plain", "Glow"])" : R"(["Tinted"])";
  const std::string body =
      spec.skinned
          ? R"({"type": "SkinnedMeshRenderer", "mesh": "Body", "materials": )" + bodyMaterials +
                R"(, "bones": ["Hips"], "rootBone": "Hips"})"
          : R"({"type": "MeshFilter", "mesh": "Box"}, {"type": "MeshRenderer", "materials": ["Tinted"]})";
  const std::string scale = std::to_string(spec.headScale);
  // "Visor" starts inactive, so a search that skipped inactive objects would miss one renderer and
  // the "Plain" material with it. The bones stack to put the head 2 above the model's root: 1 for
  // the hips, 0.5 for the spine and 0.5 for the head.
  const std::string model = R"({"name": "Model", "children": [
    {"name": "Body", "components": [)" +
                            body + R"(]},
    {"name": "Visor", "active": false, "components": [{"type": "MeshFilter", "mesh": "Box"},
      {"type": "MeshRenderer", "materials": ["Tinted", "Plain"]}]},
    {"name": "Badge", "components": [{"type": "MeshFilter", "mesh": "Box"},
      {"type": "MeshRenderer", "materials": ["Glow"]}]},
    {"name": "Hips", "position": [0, 1, 0], "children": [{"name": "Spine", "position": [0, 0.5, 0],
      "children": [{"name": ")" +
                            spec.head + R"(", "position": [0, 0.5, 0], "scale": [)" + scale + ", " + scale +
                            ", " + scale + R"(]}]}]}]})";
  testsupport::MeshSpec bodyMesh = testsupport::CubeMesh(true, 0);
  if (spec.threeSubmeshes) {
    // Copied, not referenced, because the clear below destroys the list these indices come from.
    const std::vector<uint32_t> all = bodyMesh.subMeshes[0];
    const std::size_t third = all.size() / 3;
    bodyMesh.subMeshes.clear();
    // Each submesh takes the next third of the indices: 36 of them would give 0 to 11, 12 to 23
    // and 24 to 35. The total must divide by nine to keep whole triangles in every part and lose
    // none at the end.
    for (std::size_t i = 0; i < 3; ++i)
      bodyMesh.subMeshes.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(i * third),
                                      all.begin() + static_cast<std::ptrdiff_t>((i + 1) * third));
  }
  // The template refers to meshes and materials by these names, so an entry renamed here must be
  // renamed in the JSON above as well.
  std::vector<BundleEntry> entries = {
      {AssetKind::Mesh, "Body", testsupport::MeshBytes(bodyMesh)},
      {AssetKind::Mesh, "Box", testsupport::MeshBytes(testsupport::CubeMesh())},
      {AssetKind::Material, "Tinted",
       R"({"shader": "Quillrun/Standard", "properties": {"_Color": [0.2, 0.4, 0.6, 0.5]}})"},
      {AssetKind::Material, "Plain", R"({"shader": "Quillrun/Explosion", "properties": {}})"},
      {AssetKind::Material, "Glow", R"({"shader": "Quillrun/Player", "properties": {}})"},
      {AssetKind::Clip, "walk",
       R"({"name": "walk", "length": 1, "curves": [{"bone": "Hips", "property": "localPosition",
           "keys": [[0, 0, 1, 0], [1, 0, 2, 0]]}]})"},
      {AssetKind::Template, "Model", model},
  };
  return testsupport::WriteBundle(entries);
}

// Each test builds a bundle in memory, hands its character to a real PlayerRenderer on a staged
// player, and then reads the renderer's own fields. Scene objects are held by plain pointer, and
// the tests use engine handles where they need to see an object die.
class PlayerContentModelTest : public testsupport::EngineTest {
 protected:
  // The base fixture comes first and the stage second, since the floor, the player and the
  // renderer are all built on them. Shaders and player assets are loaded before the PlayerRenderer
  // is added, so it starts with its content in place.
  void SetUp() override {
    EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    ASSERT_TRUE(engine::Shader::LoadDirectory(Content() + "/shaders").ok());
    ASSERT_TRUE(PlayerAssets::Load(Content()).ok());
    registry = std::make_unique<testsupport::TestRegistry>();
    // Fox is the built-in counterpart of the content characters: the first test switches to it to
    // see the content copies go, and its one skin is what a content model has to ignore.
    fox = registry->AddCharacter(ECharacter::Fox, EWeapon::None);
    fox->model = "characters/Fox";
    auto skin = std::make_shared<SkinData>();
    skin->character = ECharacter::Fox;
    skin->materials = std::vector<std::string>{"materials/characters/ClassicFox/0"};
    registry->data.skinData[ECharacter::Fox].push_back(skin);
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer({0, 0, 0});
    stage->SetAimableWeapon(false);
    model = PlayerRenderer::AddTo(*stage->player.root);
  }
  // Bundles and the engine's objects go first, while the registry and the stage that the scene was
  // built with still exist.
  void TearDown() override {
    engine::AssetBundle::UnloadAllAssetBundles();
    engine::Engine::Reset();
    registry.reset();
    stage.reset();
  }

  // Every call makes a new bundle under its own key, so one test can load several models side by
  // side. The counter is raised first: the first call gives "pkg1", with the model at "pkg1/Model"
  // and the clip at "pkg1/walk".
  std::shared_ptr<VantreloExternalCharacterData> Load(const ModelSpec& spec = {}) {
    const std::string key = "pkg" + std::to_string(++bundles);
    EXPECT_NE(engine::AssetBundle::LoadFromMemory(ModelBundle(spec), key, "test"), nullptr)
        << engine::AssetBundle::lastError();
    auto data = std::make_shared<VantreloExternalCharacterData>();
    // The id follows the counter, so no two characters loaded in a test share one. The first gets
    // 0x40000002.
    data->eCharacter = static_cast<ECharacter>(0x40000001 + bundles);
    data->externalId = key + ":hero";
    data->model = key + "/Model";
    data->walkAnimation = key + "/walk";
    return data;
  }
  // The only orientation listed is Fox's, whichever hat is asked for. A content character has no
  // entry of its own, so the position and scale the hat tests expect can come only from Fox's.
  std::shared_ptr<HatData> Hat(EHat id) {
    auto hat = std::make_shared<HatData>();
    hat->eHat = id;
    hat->mesh = "meshes/hats/Crown";
    hat->material = "materials/hats/Crown";
    hat->orientations = {
        HatOrientation{ECharacter::Fox, EMeshForHat::Default, {0, 0.3f, 0.1f}, {0, 90, 0}, {2, 2, 2}}};
    return hat;
  }
  // Looks under the model that is current at the time of the call. Call it again after
  // SetCharacter, because the renderer found before belongs to the model that was replaced. Null
  // means no such child, or a child without a renderer.
  engine::Renderer* Find(const char* name) {
    engine::Transform* t = model->rendererObject->transform().FindChild(name, true);
    return t ? t->gameObject().GetComponent<engine::Renderer>() : nullptr;
  }
  PlayerHealth& Health() { return *RunState::InventoryHealth(*stage->player.player->inventory); }

  std::unique_ptr<PlayerStage> stage;
  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<CharacterData> fox;
  // Owned by the scene. The first test destroys its object, after which only copied handles may be
  // used.
  PlayerRenderer* model = nullptr;
  // Starts at 0 for each test, since GoogleTest builds a new fixture object every time, so the
  // first bundle of any test is "pkg1".
  int bundles = 0;
};

TEST_F(PlayerContentModelTest, TheModelKeepsOwnedCopiesOfItsMaterialsOneForEachMaterialShared) {
  auto data = Load();
  data->modelScale = 1.5f;
  int announced = 0;
  // The listener captures a local by reference, so it is removed straight after the one call it
  // counts. Left in place, it would also count the later SetCharacter calls and could outlive the
  // variable.
  const auto token = PlayerRenderer::A_CharacterSet.AddLambda([&](const CharacterData*) { ++announced; });
  model->SetCharacter(data, nullptr, Vector3::forward);
  PlayerRenderer::A_CharacterSet.RemoveToken(token);
  ASSERT_TRUE(model->HasRenderer());
  EXPECT_EQ(announced, 1);
  engine::GameObject& root = *model->rendererObject;
  EXPECT_EQ(root.transform().localScale(), Vector3(1.5f, 1.5f, 1.5f));
  const int player = engine::LayerMask::NameToLayer("Player");
  // The names cover an active renderer, an inactive one and two bones, so the layer has to reach
  // the whole hierarchy and not just the objects that draw.
  for (const char* name : {"Body", "Visor", "Hips", "Head"})
    EXPECT_EQ(root.transform().FindChild(name, true)->gameObject().layer(), player) << name;
  EXPECT_EQ(root.layer(), player);
  ASSERT_TRUE(model->animator);
  // An animator is present but has no controller; the content model's clips are held by the
  // external animator checked next.
  EXPECT_FALSE(model->animator->hasController());
  ASSERT_TRUE(model->externalAnimator);
  // The clip is the bundle's own object, not a copy. Only the materials are copied, because only
  // they are written to.
  EXPECT_EQ(model->externalAnimator->walk.get(),
            engine::AssetBundle::FindAsset(AssetKind::Clip, "pkg1/walk")->clip.get());

  // Body, Visor (inactive) and Badge; the shared "Tinted" is one copy on both renderers.
  ASSERT_EQ(model->externalRenderers.size(), 3u);
  // Copies are kept in the order they are first met: Body gives Tinted, Visor adds Plain, Badge
  // adds Glow. Four material slots therefore come to three copies, and the indices below rely on
  // that order.
  ASSERT_EQ(model->externalOwnedMaterials.size(), 3u);
  Material* tinted = model->externalOwnedMaterials[0].get();
  Material* plain = model->externalOwnedMaterials[1].get();
  Material* glow = model->externalOwnedMaterials[2].get();
  const engine::AssetBundle* bundle = engine::AssetBundle::Find("pkg1");
  // The bundle's material must stay a different object, or tinting this character would recolour
  // the asset itself.
  EXPECT_NE(tinted, bundle->LoadMaterial("Tinted"));
  EXPECT_EQ(Find("Body")->sharedMaterial(), tinted);
  EXPECT_EQ(Find("Visor")->sharedMaterials(), (std::vector<Material*>{tinted, plain}));
  EXPECT_EQ(Find("Badge")->sharedMaterial(), glow);
  ASSERT_TRUE(model->activeMaterials);
  EXPECT_EQ(model->activeMaterials->size(), 3u);
  // Tints for the two with a colour; the colourless one has none.
  ASSERT_NE(model->FindExternalTint(tinted), nullptr);
  EXPECT_EQ(model->FindExternalTint(tinted)->property, "_Color");
  EXPECT_EQ(model->FindExternalTint(tinted)->original, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(model->FindExternalTint(plain), nullptr);
  EXPECT_NE(model->FindExternalTint(glow), nullptr);
  // The skin is never applied: the bundle's colour stays.
  model->SetSkin(registry->data.skinData[ECharacter::Fox][0]);
  EXPECT_EQ(Find("Body")->sharedMaterial(), tinted);
  EXPECT_EQ(tinted->GetColor("_Color"), (Color{0.2f, 0.4f, 0.6f, 0.5f}));

  // A built-in character destroys every copy and leaves no content outline.
  model->ChangeShield(true);
  ASSERT_EQ(model->externalOutlines.size(), 3u);
  // The handle lists are copied because the model empties its own when the character changes. A
  // handle turns false once its object is gone, which is how the copies show the destruction.
  std::vector<Handle<Material>> owned = model->externalOwnedMaterials;
  std::vector<Handle<Outline>> outlines = model->externalOutlines;
  model->SetCharacter(fox, nullptr, Vector3::forward);
  // The handles are read after a frame, so destruction put off to the end of the frame has
  // happened too.
  engine::Engine::RunFrame(1.0 / 60);
  for (const auto& h : owned) EXPECT_FALSE(h);
  for (const auto& h : outlines) EXPECT_FALSE(h);
  EXPECT_TRUE(model->externalOwnedMaterials.empty());
  EXPECT_TRUE(model->externalRenderers.empty());
  EXPECT_FALSE(model->externalAnimator);
  // Whatever outlines remain must belong to the built-in body or to the hat.
  for (Outline* o : model->GetComponentsInChildren<Outline>(true))
    EXPECT_TRUE(&o->gameObject() == &model->renderer->gameObject() || o == model->hatOutline.get());
  EXPECT_TRUE(model->outline && model->outline->enabled());

  // Back to the content character, then the component goes: its copies go with it.
  model->SetCharacter(data, nullptr, Vector3::forward);
  // Read again, as the second SetCharacter made new copies; the handles from before are already
  // dead.
  owned = model->externalOwnedMaterials;
  ASSERT_EQ(owned.size(), 3u);
  engine::Destroy(&model->gameObject());
  engine::Engine::RunFrame(1.0 / 60);
  for (const auto& h : owned) EXPECT_FALSE(h);
}

TEST_F(PlayerContentModelTest, StatusTintsMoveTheOwnColourAndKeepItsAlpha) {
  model->SetCharacter(Load(), nullptr, Vector3::forward);
  Material* tinted = model->externalOwnedMaterials[0].get();
  Material* plain = model->externalOwnedMaterials[1].get();
  Material* glow = model->externalOwnedMaterials[2].get();
  PlayerStatusEffects& effects = *Health().statusEffects;
  effects.FreezePlayer(10);
  const Color f = model->colorFreeze;
  // The tint moves each channel 45 % of the way from the material's own colour to the freeze
  // colour. A freeze blue of 1, for example, would give 0.6 + 0.4 * 0.45 = 0.78. Alpha takes no
  // part and stays 0.5. No frame runs between the freeze and this check, so the tint has to be
  // applied at once.
  const Color want{0.2f + (f.r - 0.2f) * 0.45f, 0.4f + (f.g - 0.4f) * 0.45f, 0.6f + (f.b - 0.6f) * 0.45f,
                   0.5f};
  const Color got = tinted->GetColor("_Color");
  EXPECT_NEAR(got.r, want.r, 1e-5f);
  EXPECT_NEAR(got.g, want.g, 1e-5f);
  EXPECT_NEAR(got.b, want.b, 1e-5f);
  EXPECT_FLOAT_EQ(got.a, 0.5f);
  EXPECT_TRUE(plain->setValues().empty()) << "a material without a colour is never tinted";
  // The player's own shader takes the built-in tint instead.
  EXPECT_EQ(glow->GetColor("_IridescenceColor"), f);
  EXPECT_TRUE(glow->IsKeywordEnabled("_MK_IRIDESCENCE_DEFAULT"));
  effects.RemoveStatusEffect(EStatusEffect::Freeze);
  // Compared exactly and not within a tolerance: the stored original is written back, where
  // undoing the blend by arithmetic could leave rounding errors.
  EXPECT_EQ(tinted->GetColor("_Color"), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
}

TEST_F(PlayerContentModelTest, AFlashCoversEveryRendererAndAHitDuringItOnlyRecordsTheShield) {
  model->SetCharacter(Load(), nullptr, Vector3::forward);
  stage->RunSteps(5);
  // The complete material lists, taken before the flash and without a shield, so they hold the
  // model's own materials and nothing from an outline.
  std::vector<std::vector<Material*>> before;
  for (const auto& h : model->externalRenderers) before.push_back(h->sharedMaterials());
  model->OnDamage(&Health(), DamageContainer{}, false);
  ASSERT_TRUE(model->isDamageFlash);
  Material* flash = PlayerAssets::FlashMaterial();
  // Every slot is filled and the slot count stays the same, so each submesh goes on being drawn.
  // Visor has two slots and gets the flash twice.
  EXPECT_EQ(Find("Visor")->sharedMaterials(), (std::vector<Material*>{flash, flash}));
  EXPECT_EQ(Find("Body")->sharedMaterials(), (std::vector<Material*>{flash}));
  // The shield rises during the flash: recorded, the outlines wait.
  Health().shield = 5;
  model->OnDamage(&Health(), DamageContainer{}, true);
  EXPECT_TRUE(model->shieldActive);
  // An outline adds its materials to the same lists that the flash has replaced and will put back,
  // so making one now would mix the two.
  EXPECT_TRUE(model->externalOutlines.empty());
  // Read after the second hit, so the wait below runs to the end that holds now, with a margin of
  // 0.05 s for the step that restores the materials.
  const float end = model->resetMaterialTime;
  while (MyTime::time < end + 0.05f) stage->RunSteps(1);
  EXPECT_FALSE(model->isDamageFlash);
  // The own materials are back, first (a single-submesh renderer draws the outline's two after
  // them; one of several submeshes is outlined by two child proxies instead).
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Only the front of each list is compared, since outline materials may follow. Badge, for one,
    // goes from one material to three.
    std::vector<Material*> now = model->externalRenderers[i]->sharedMaterials();
    ASSERT_GE(now.size(), before[i].size());
    EXPECT_EQ(
        std::vector<Material*>(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(before[i].size())),
        before[i]);
  }
  ASSERT_EQ(model->externalOutlines.size(), 3u);
  for (const auto& o : model->externalOutlines) {
    EXPECT_TRUE(o->enabled());
    EXPECT_TRUE(o->externalSubmeshesRequested);
    EXPECT_EQ(o->OutlineColor(), model->shieldColor);
    EXPECT_FLOAT_EQ(o->OutlineWidth(), 6.0f);
  }
  // The shield goes: every content outline is off.
  model->ChangeShield(false);
  // Switched off but still in the list: the outline components are kept when the shield goes.
  for (const auto& o : model->externalOutlines) EXPECT_FALSE(o->enabled());
  EXPECT_FALSE(model->outline) << "the built-in body outline is not used";
}

// A package's mesh cannot be read: a body of three submeshes is outlined by two child proxies that
// draw the mask and the fill on each, and keeps its own materials; the one-submesh parts take the
// outline's materials after their own.
TEST_F(PlayerContentModelTest, TheShieldOutlinesABodyOfSeveralSubmeshesThroughItsProxies) {
  ModelSpec spec;
  spec.threeSubmeshes = true;
  model->SetCharacter(Load(spec), nullptr, Vector3::forward);
  ASSERT_TRUE(model->HasRenderer());
  engine::Renderer* body = Find("Body");
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->sharedMaterials().size(), 3u);
  const std::vector<Material*> own = body->sharedMaterials();
  // The condition the proxies exist for: with an unreadable mesh the outline cannot build the
  // combined geometry it would need to cover three submeshes in one draw.
  EXPECT_FALSE(dynamic_cast<engine::SkinnedMeshRenderer*>(body)->sharedMesh->isReadable());
  Health().shield = 5;
  model->ChangeShield(true);
  engine::Engine::RunFrame(1.0 / 60);
  Outline* outline = body->gameObject().GetComponent<Outline>();
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->enabled());
  EXPECT_EQ(outline->OutlineColor(), model->shieldColor);
  EXPECT_EQ(body->sharedMaterials(), own) << "the proxies draw the outline, not the body";
  ASSERT_EQ(outline->proxyRenderers.size(), 2u);
  // The order is fixed: index 0 is the mask and index 1 the fill, and the loop picks the expected
  // material by the same index.
  const char* names[] = {"VantreloOutlineMask", "VantreloOutlineFill"};
  for (int i = 0; i < 2; ++i) {
    engine::Renderer* proxy = outline->proxyRenderers[static_cast<std::size_t>(i)].get();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->gameObject().name(), names[i]);
    EXPECT_EQ(proxy->transform().parent(), &body->transform());
    EXPECT_EQ(proxy->gameObject().layer(), engine::LayerMask::NameToLayer("Player"));
    Material* drawn = i == 0 ? outline->outlineMaskMaterial.get() : outline->outlineFillMaterial.get();
    // The same material three times, one for each submesh. With a single entry only the first
    // submesh would be outlined.
    EXPECT_EQ(proxy->sharedMaterials(), std::vector<Material*>(3, drawn));
    EXPECT_TRUE(proxy->gameObject().activeSelf());
  }
  EXPECT_EQ(outline->outlineFillMaterial->GetColor("_OutlineColor"), model->shieldColor);
  // The one-submesh badge is outlined the ordinary way.
  Outline* badge = Find("Badge")->gameObject().GetComponent<Outline>();
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->proxyRenderers.empty());
  // Its own material, then the outline's mask and fill.
  EXPECT_EQ(Find("Badge")->sharedMaterials().size(), 3u);
  // The shield goes: the proxies hide, the body's materials stay its own.
  model->ChangeShield(false);
  // Hidden by deactivating their objects; the two proxies stay in the list for the next shield.
  for (const auto& h : outline->proxyRenderers) EXPECT_FALSE(h->gameObject().activeSelf());
  EXPECT_EQ(body->sharedMaterials(), own);
}

TEST_F(PlayerContentModelTest, HatsSitOnTheAnchorOfTheHeadBoneOrHideWithoutOne) {
  struct Row {
    const char* what;
    const char* head;
    float headScale;
    // Says whether hatBone, hatOffset and hatScale count. Without it the bone is searched for by
    // name and the placement is worked out from the body.
    bool override;
    const char* bone;
    bool anchor;
  };
  // The automatic search ignores case and accepts "HEAD_armature", while an override must match
  // exactly, so "head" does not find "Head". In the last row the bone is found but refused for its
  // scale: keeping a hat at world size 1 under a bone of 0.000001 would take a local scale of
  // 1,000,000.
  const Row rows[] = {
      {"automatic, any case", "head", 1, false, "", true},
      {"automatic, armature head", "HEAD_armature", 1, false, "", true},
      {"override, exact", "Head", 1, true, "Head", true},
      {"override, other case", "Head", 1, true, "head", false},
      {"degenerate bone scale", "Head", 1e-6f, false, "", false},
  };
  // All rows share one PlayerRenderer, so each also checks that the anchor of the row before is
  // not carried over.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSpec spec;
    spec.head = row.head;
    spec.headScale = row.headScale;
    auto data = Load(spec);
    data->hasHatOverride = row.override;
    data->hatBone = row.bone;
    // Set in every row, although only the override rows may use it. The automatic rows expect a
    // world scale of 1, so a hatScale of 2 leaking through would show there.
    data->hatOffset = Vector3(0, 0.25f, 0);
    data->hatScale = 2;
    model->SetCharacter(data, nullptr, Vector3::forward);
    ASSERT_TRUE(model->HasRenderer());
    model->SetHat(Hat(EHat::Crown));
    engine::Transform* hat = model->hatTransform.get();
    if (!row.anchor) {
      EXPECT_FALSE(model->externalHatAnchor);
      EXPECT_FALSE(hat->gameObject().activeSelf());
      EXPECT_EQ(hat->parent(), &model->transform());
      continue;
    }
    ASSERT_TRUE(model->externalHatAnchor);
    engine::Transform* anchor = model->externalHatAnchor.get();
    EXPECT_EQ(anchor->gameObject().name(), "VantreloHatAnchor");
    EXPECT_EQ(anchor->parent()->gameObject().name(), row.head);
    const Vector3 bone = anchor->parent()->position();
    if (row.override) {
      EXPECT_NEAR(anchor->position().y, bone.y + 0.25f, 1e-4f);
      EXPECT_NEAR(anchor->lossyScale().x, 2.0f, 1e-4f);
    } else {
      // A tenth of the body's bounds above and ahead of the bone.
      const engine::Bounds b = model->renderer->bounds();
      // The distance follows the body's size: a body 2 high puts the anchor 0.2 above the bone.
      EXPECT_NEAR(anchor->position().y, bone.y + b.size().y * 0.1f, 1e-4f);
      EXPECT_NEAR(anchor->lossyScale().x, 1.0f, 1e-4f);
    }
    // Fox's orientation for the hat, on the anchor.
    EXPECT_EQ(hat->parent(), anchor);
    EXPECT_TRUE(hat->gameObject().activeSelf());
    EXPECT_NEAR(hat->localPosition().y, 0.3f, 1e-5f);
    EXPECT_EQ(hat->localScale(), Vector3(2, 2, 2));
    // Glasses sit lower and further ahead on an automatic anchor.
    model->SetHat(Hat(EHat::Glasses));
    if (!row.override) {
      const float h = model->renderer->bounds().size().y, d = model->renderer->bounds().size().z;
      // The shift is in proportion to the body as well. With a height of 2 and a depth of 1, y
      // goes from 0.3 to 0.2 and z from 0.1 to 0.13. An override keeps the plain orientation,
      // because its author has already placed the anchor.
      EXPECT_NEAR(hat->localPosition().y, 0.3f - 0.05f * h, 1e-5f);
      EXPECT_NEAR(hat->localPosition().z, 0.1f + 0.03f * d, 1e-5f);
    } else {
      EXPECT_NEAR(hat->localPosition().y, 0.3f, 1e-5f);
    }
    // No hat: back under the component, hidden.
    model->SetHat(nullptr);
    // The one hat object is used for every model. Left under the anchor, it would be destroyed
    // with the model when the character changes.
    EXPECT_EQ(hat->parent(), &model->transform());
    EXPECT_FALSE(hat->gameObject().activeSelf());
  }
}

// The walker package's model with its one clip, the record as its package registers it: standing,
// it holds the walk's first frame; moving, it walks; in the air it walks on.
TEST_F(PlayerContentModelTest, TheWalkerStandsInItsWalksFirstFrameAndWalksOnTheGroundAndInTheAir) {
  ASSERT_NE(engine::AssetBundle::LoadFromFile(
                std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/content/walker/models/walker.bundle",
                "walker"),
            nullptr)
      << engine::AssetBundle::lastError();
  auto walker = std::make_shared<VantreloExternalCharacterData>();
  walker->eCharacter = static_cast<ECharacter>(0x40000100);
  walker->externalId = "walker:walker";
  walker->model = "walker/WalkerModel";
  walker->walkAnimation = "walker/walk";
  model->SetCharacter(walker, nullptr, Vector3::forward);
  ASSERT_TRUE(model->HasRenderer());
  VantreloExternalAnimator* sampler = model->externalAnimator.get();
  ASSERT_NE(sampler, nullptr);
  // With the walk as its only clip, every other state has to fall back on it.
  EXPECT_FALSE(sampler->idle || sampler->run || sampler->jump || sampler->surf);
  engine::Transform* hips = model->rendererObject->transform().FindChild("Hips", true);
  ASSERT_NE(hips, nullptr);
  // The clip lifts the hips from 0.6 m by up to 0.1 m.
  auto lift = [&] { return hips->localPosition().y - 0.6f; };
  stage->RunSteps(30);
  EXPECT_NEAR(lift(), 0, 1e-5f) << "standing holds the walk's first frame";
  // The pose alone could match by chance at a clip's loop point; the time shows that the clip is
  // held and does not run.
  EXPECT_FLOAT_EQ(sampler->time, 0);

  stage->player.driver->input.moveVertical = 1;
  stage->RunSteps(12);
  EXPECT_TRUE(sampler->moving);
  EXPECT_EQ(sampler->current.get(), sampler->walk.get());
  EXPECT_GT(sampler->time, 0);
  EXPECT_GT(lift(), 0.01f) << "walking lifts the hips";

  stage->player.driver->input.jumping = true;
  stage->player.driver->input.holdingJump = true;
  // Limited to 30 steps, so a jump that never leaves the ground ends in the failed assertion below
  // and not in an endless loop.
  for (int i = 0; i < 30 && stage->player.movement->grounded; ++i) stage->RunSteps(1);
  ASSERT_FALSE(stage->player.movement->grounded) << "the jump left the ground";
  const float before = sampler->time;
  stage->RunSteps(3);
  EXPECT_FALSE(stage->player.movement->grounded);
  EXPECT_EQ(sampler->current.get(), sampler->walk.get()) << "no jump clip: it walks on";
  // Only a change is asked for, since a time that wraps at the end of the clip could also be
  // smaller than before.
  EXPECT_NE(sampler->time, before);
}

TEST_F(PlayerContentModelTest, AModelWithoutASkinnedMeshStaysBareAndIsNotAnnounced) {
  // In place before SetCharacter, which logs the error while it runs.
  testsupport::LogCapture log;
  int announced = 0;
  const auto token = PlayerRenderer::A_CharacterSet.AddLambda([&](const CharacterData*) { ++announced; });
  ModelSpec bare;
  bare.skinned = false;
  model->SetCharacter(Load(bare), nullptr, Vector3::forward);
  PlayerRenderer::A_CharacterSet.RemoveToken(token);
  EXPECT_TRUE(log.Contains("E External character has no skinned mesh"));
  // The model object itself exists, but setup stops before materials, animator and announcement,
  // which the checks below find absent.
  EXPECT_TRUE(model->HasRenderer());
  EXPECT_EQ(announced, 0);
  EXPECT_TRUE(model->externalOwnedMaterials.empty());
  EXPECT_FALSE(model->activeMaterials);
  EXPECT_FALSE(model->externalAnimator);
  model->SetHat(Hat(EHat::Crown));
  // Without a finished model there is no anchor to carry the hat, so it stays hidden.
  EXPECT_FALSE(model->hatTransform->gameObject().activeSelf());
  stage->RunSteps(3);  // no pose update without materials, nothing fails
}

}  // namespace
