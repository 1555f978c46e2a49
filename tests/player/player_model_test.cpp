// The player's model: building it from the character, skins and their material copies, the face
// rules, hats and body trims, and the content check of the model data.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "engine/render/render.h"
#include "interactables/base_interactable.h"
#include "player/player_assets.h"
#include "player/player_renderer.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Vector3;

// Tests PlayerRenderer against the real shaders and player assets, but with skins, hats and saved
// choices made up in each test. The fixture gives an empty model on a holder; a test registers
// skins or hats, calls SetCharacter, and then reads the built objects and material copies
// directly. Skins refer to their materials by id through PlayerAssets, so a material has to be
// registered there before a model wears it. The PlayerModelData tests work without the fixture and
// check the loading of the model data itself. Player statics and the loaded assets are shared by
// the tests, so whoever changes them has to put them back.
std::string Content() { return std::string(QUILLRUN_SOURCE_DIR) + "/content"; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PlayerModelTest : public testsupport::EngineTest {
 protected:
  // The base fixture goes first and the shaders are loaded before the player assets, whose
  // materials are built on them. The model gets no character here, so a test can still add skins,
  // hats or saved choices that SetCharacter should pick up.
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetPlayerStatics();
    ASSERT_TRUE(engine::Shader::LoadDirectory(Content() + "/shaders").ok());
    ASSERT_TRUE(PlayerAssets::Load(Content()).ok());
    fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
    fox->model = "characters/Fox";
    fox->meshDefault = "meshes/characters/Fox";
    fox->meshLow = fox->meshDefault + "_low";
    fox->meshLowest = fox->meshDefault + "_lowest";
    holder = engine::GameObject::Create("Holder");
    model = holder->AddComponent<PlayerRenderer>();
  }
  // Undoes SetUp in reverse: the player statics are cleared while the engine fixture still stands.
  void TearDown() override {
    testsupport::ResetPlayerStatics();
    EngineTest::TearDown();
  }

  // A skin of plain materials registered under "test/<name>/<i>".
  std::shared_ptr<SkinData> AddSkin(const std::string& name, std::vector<Material*> materials) {
    auto skin = std::make_shared<SkinData>();
    skin->name = name;
    skin->character = ECharacter::Fox;
    // The material list is optional, so it must be given an empty list before anything can be
    // pushed through it.
    skin->materials.emplace();
    for (std::size_t i = 0; i < materials.size(); ++i) {
      // The id joins name and position, so the second material of "Two" is "test/Two/1". Using a
      // name again gives the same ids again.
      std::string id = "test/" + name + "/" + std::to_string(i);
      PlayerAssets::AddMaterial(id, materials[i]);
      skin->materials->push_back(id);
    }
    // The position in this list is the index that the saved preferences store, so the order of
    // AddSkin calls decides which skin an index means.
    registry.data.skinData[ECharacter::Fox].push_back(skin);
    return skin;
  }
  // The base colour is written as "_Color" here but read back as "_AlbedoColor" on the player's
  // copies, which use another property name. Render face 1 is the plain case of the face rules.
  Material* SkinMaterial(Color color, float renderFace = 1) {
    Material* m = Material::Create("Quillrun/Player");
    m->SetColor("_Color", color);
    m->SetFloat("_RenderFace", renderFace);
    return m;
  }
  // The enum name leads to the loaded content: EHat::Beanie gives "meshes/hats/Beanie" and
  // "materials/hats/Beanie". A hat id without such assets would have nothing to show. The hat is
  // entered both by id and in the unsorted list, as the registry holds the two separately.
  std::shared_ptr<HatData> AddHat(EHat id, std::vector<HatOrientation> orientations) {
    auto hat = std::make_shared<HatData>();
    hat->eHat = id;
    hat->name = std::string(engine::EnumName(id));
    hat->mesh = "meshes/hats/" + hat->name;
    hat->material = "materials/hats/" + hat->name;
    hat->orientations = std::move(orientations);
    registry.data.hatData.Add(id, hat);
    registry.data.unsortedHats.push_back(hat);
    return hat;
  }

  testsupport::TestRegistry registry;
  testsupport::TestSaves saves;
  std::shared_ptr<CharacterData> fox;
  engine::GameObject* holder = nullptr;
  PlayerRenderer* model = nullptr;
};

// Builds the same character twice with a flash running in between, because only a rebuild can show
// that the flash is ended before the new model is announced.
TEST_F(PlayerModelTest, SetCharacterEndsAFlashFirstAndAnnouncesTheBuiltModelLast) {
  AddSkin("Plain", {SkinMaterial(Color::white)});
  model->SetCharacter(fox, nullptr, Vector3::forward);
  ASSERT_TRUE(model->HasRenderer());
  model->OnDamage(nullptr, DamageContainer{}, false);
  ASSERT_TRUE(model->isDamageFlash);
  // Kept for comparison: after the rebuild the renderer must no longer carry this material.
  engine::Material* flash = model->renderer->sharedMaterial();

  bool heard = false;
  // The checks sit inside the listener because they concern the moment of the announcement, not
  // the state after SetCharacter returns. The lambda holds the test's locals by reference, so the
  // event must not be raised after the test body ends.
  PlayerRenderer::A_CharacterSet.AddLambda([&](const CharacterData* c) {
    heard = true;
    EXPECT_EQ(c, fox.get());
    EXPECT_FALSE(model->isDamageFlash);
    EXPECT_TRUE(model->HasRenderer());
    EXPECT_TRUE(model->hips);
    EXPECT_NE(model->renderer->sharedMaterial(), flash);
  });
  model->SetCharacter(fox, nullptr, Vector3::forward);
  // Without this flag the test would pass even if the event never came, since the checks above
  // would simply not run.
  EXPECT_TRUE(heard);
  // The model is a child at the origin, with an animator and its skinned body.
  EXPECT_EQ(model->rendererObject->transform().parent(), &holder->transform());
  EXPECT_EQ(model->rendererObject->transform().localPosition(), Vector3::zero);
  EXPECT_TRUE(model->animator);
  EXPECT_EQ(model->renderer->sharedMesh->name(), "meshes/characters/Fox");
}

// The holder is first turned by 40 degrees so that "left alone" can be told from "reset to zero".
// A zero direction keeps that turn, while Vector3::right makes the holder's forward axis point
// along +x.
TEST_F(PlayerModelTest, FacingFollowsTheSpawnDirectionUnlessItIsZero) {
  AddSkin("Plain", {SkinMaterial(Color::white)});
  holder->transform().SetRotation(engine::Quaternion::Euler(0, 40, 0));
  model->SetCharacter(fox, nullptr, Vector3::zero);
  EXPECT_EQ(model->desiredLookRotation, engine::Quaternion::identity);
  EXPECT_NEAR(holder->transform().eulerAngles().y, 40.0f, 1e-3f);  // untouched
  model->SetCharacter(fox, nullptr, Vector3::right);
  EXPECT_NEAR(holder->transform().forward().x, 1.0f, 1e-5f);
  EXPECT_EQ(model->lastValidMoveDirection, Vector3::right);
}

TEST_F(PlayerModelTest, AStoredSkinIndexPastTheListShowsTheFirstSkin) {
  auto first = AddSkin("First", {SkinMaterial(Color::red)});
  AddSkin("Second", {SkinMaterial(Color::blue)});
  // Only indices 0 and 1 exist, so 7 has to fall back to the first skin. Index 1 afterwards shows
  // that a valid stored choice is still followed.
  saves.saves.config->preferences.characterSkins[ECharacter::Fox] = 7;
  model->SetCharacter(fox, nullptr, Vector3::forward);
  EXPECT_EQ(model->skinData, first);
  EXPECT_EQ(model->renderer->sharedMaterialAt(0)->GetColor("_AlbedoColor"), Color::red);
  saves.saves.config->preferences.characterSkins[ECharacter::Fox] = 1;
  model->SetCharacter(fox, nullptr, Vector3::forward);
  EXPECT_EQ(model->renderer->sharedMaterialAt(0)->GetColor("_AlbedoColor"), Color::blue);
}

TEST_F(PlayerModelTest, SkinsReuseThePlayersMaterialCopiesAndResetThem) {
  auto three = AddSkin("Three", {SkinMaterial(Color::red), SkinMaterial(Color::green), SkinMaterial(Color::blue)});
  auto two = AddSkin("Two", {SkinMaterial(Color::yellow), SkinMaterial(Color::cyan)});
  model->SetCharacter(fox, nullptr, Vector3::forward);
  ASSERT_EQ(model->activeMaterials->size(), 3u);
  // The handles are copied out, so the later comparison is by identity and would notice a copy
  // that was replaced by an equal one.
  std::vector<engine::Handle<Material>> copies = model->allMaterials;
  // A tint left on a copy is cleared by the next skin.
  (*model->activeMaterials)[0]->SetColor("_IridescenceColor", Color::red);
  (*model->activeMaterials)[0]->SetColor("_GoochDarkColor", Color::black);

  model->SetSkin(two);
  EXPECT_EQ(model->activeMaterials->size(), 2u);
  EXPECT_EQ(model->renderer->materialCount(), 2);
  // The pool doesn't shrink: the two-material skin uses two of the three copies, and the third
  // waits for a skin that needs it.
  EXPECT_EQ(model->allMaterials.size(), 3u);
  Material* m0 = (*model->activeMaterials)[0].get();
  EXPECT_EQ(m0->GetColor("_AlbedoColor"), Color::yellow);
  EXPECT_EQ(m0->GetColor("_IridescenceColor"), model->colorNothing);
  // The skin material's own dark tone and fade are copied over the reset values at full shader
  // level; a skin material that leaves them unset gives the shader's defaults.
  EXPECT_EQ(m0->GetColor("_GoochDarkColor"), PlayerRenderer::defaultGoochDarkColor);
  EXPECT_FLOAT_EQ(m0->GetFloat("_IndirectFade"), 1.0f);
  // The skin material never enables its emission keyword, so the copy ends on opaque black.
  EXPECT_EQ(m0->GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));

  // Going back to three materials must take the spare copy again. A new copy for each change of
  // skin would let the pool grow without end.
  model->SetSkin(three);
  ASSERT_EQ(model->allMaterials.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(model->allMaterials[i], copies[i]) << "no new copy";
  EXPECT_EQ(model->renderer->materialCount(), 3);
  EXPECT_EQ(model->renderer->sharedMaterialAt(2)->GetColor("_AlbedoColor"), Color::blue);
}

TEST_F(PlayerModelTest, TheResetWritesEachValueOnEveryActiveMaterial) {
  model->SetCharacter(fox, nullptr, Vector3::forward);  // Fox has no skins here: no materials yet
  EXPECT_FALSE(model->activeMaterials.has_value());
  // Called directly, with no skin to copy from, so the values read below come from the reset
  // alone.
  model->CreateMaterials(2);
  for (const auto& h : *model->activeMaterials) {
    EXPECT_EQ(h->GetColor("_IridescenceColor"), model->colorNothing);
    EXPECT_EQ(h->GetColor("_AlbedoColor"), Color::white);
    EXPECT_EQ(h->GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));
    EXPECT_NEAR(h->GetColor("_GoochDarkColor").r, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(h->GetFloat("_IndirectFade"), 1.0f);
  }
}

// Both "root" and "hips" are accepted names, so a search that stopped at the first match would
// give "root" and fail here.
TEST_F(PlayerModelTest, TheLastHipsOrRootBoneBecomesHipsAndTorsoIsFound) {
  AddSkin("Plain", {SkinMaterial(Color::white)});
  model->SetCharacter(fox, nullptr, Vector3::forward);
  ASSERT_TRUE(model->hips);
  ASSERT_TRUE(model->torso);
  // The rig holds "root" and, below it, "hips": the later one in model order wins.
  EXPECT_EQ(model->hips->gameObject().name(), "hips");
  EXPECT_EQ(model->torso->gameObject().name(), "torso");
}

TEST_F(PlayerModelTest, AModelOffThePlayerLayerLogsAnErrorAndIsUsed) {
  AddSkin("Plain", {SkinMaterial(Color::white)});
  {
    // The capture lives only in this block, so the error logged here can't be found by the second
    // capture below.
    testsupport::LogCapture log;  // no layer is named "Player" yet: the model is on layer 0
    model->SetCharacter(fox, nullptr, Vector3::forward);
    EXPECT_TRUE(log.Contains("not on the Player layer"));
    EXPECT_TRUE(model->HasRenderer());
  }
  // From here on the test uses a new holder and leaves the fixture's model alone, as that belongs
  // to the engine state before the reset. The shaders are loaded again, but the player assets are
  // not. Those were loaded before the layer had a name, so the layer must be worked out later than
  // that load.
  engine::Engine::Reset();
  engine::LayerMask::SetLayerName(testsupport::kPlayerLayer, "Player");
  ASSERT_TRUE(engine::Shader::LoadDirectory(Content() + "/shaders").ok());
  AddSkin("Plain2", {SkinMaterial(Color::white)});
  auto* again = engine::GameObject::Create("Holder")->AddComponent<PlayerRenderer>();
  testsupport::LogCapture log;
  again->SetCharacter(fox, nullptr, Vector3::forward);
  EXPECT_FALSE(log.Contains("not on the Player layer"));
  EXPECT_EQ(again->rendererObject->layer(), testsupport::kPlayerLayer);
  EXPECT_EQ(again->hatTransform->gameObject().layer(), testsupport::kPlayerLayer);
}

TEST_F(PlayerModelTest, FaceRulesFollowTheSkinsRenderFace) {
  // One row gives the skin's face, the platform and the shader level, followed by the values the
  // player's copy should hold. For example, face 0 at level 45 expects face 0, clipping on with
  // cutoff 0.8, outline 3 and vertex animation at intensity 0.05, whereas face 1 expects face 2,
  // no clipping and outline 1. Face 2 has rules only on Android.
  struct Case {
    float skinFace;
    bool android;
    int shaderLevel;
    // expected; NAN: left at the reset/shader value
    float face, clipping, cutoff, outline, vertexAnimation, intensity, stutter;
    bool frequencySix;
  };
  // NAN can't be mistaken for a real expected value, but it is not equal even to itself, so the
  // rows have to be tested with std::isnan.
  const float U = NAN;
  const Case cases[] = {
      {1, false, 45, 2, 0, U, 1, 0, U, U, false},
      {0, false, 45, 0, 1, 0.8f, 3, 1, 0.05f, 1, true},
      {0, true, 45, 0, 1, 0.8f, 3, 1, 0.05f, 1, true},
      {2, false, 45, U, U, U, U, U, U, U, false},
      {2, true, 45, 2, 0, 0.5f, 1, 0, U, U, false},  // from the preset
      {3, true, 45, U, U, U, U, U, U, U, false},
      {0, false, 35, U, U, U, U, U, U, U, false},  // low shader level outside Android: no face rules
      {0, true, 35, 0, 1, 0.8f, 3, 1, 0.05f, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "face " << c.skinFace << " android " << c.android << " level " << c.shaderLevel);
    // Platform and shader level are replaceable functions, which lets one machine run every row.
    // They read the case by reference and must not be called after the test body returns.
    PlayerRenderer::isAndroid = [&] { return c.android; };
    PlayerRenderer::shaderLevel = [&] { return c.shaderLevel; };
    Material* s = SkinMaterial(Color::green, c.skinFace);
    // These values differ from what the face 0 rules write (0.3 against 0.05, 0 against 1, and 1,
    // 2, 3 against 6, 6, 6), so the result tells whether the rule or the skin decided.
    s->SetFloat("_VertexAnimationIntensity", 0.3f);
    s->SetFloat("_VertexAnimationStutter", 0);
    s->SetVector("_VertexAnimationFrequency", {1, 2, 3, 0});
    s->SetColor("_GoochDarkColor", Color::blue);
    s->EnableKeyword("_MK_EMISSION");
    s->SetColor("_EmissionColor", Color::red);
    // The earlier case's skin is removed so that the new one is first in the list. Its material id
    // "test/Case/0" is the same in each round, so registering it has to replace the previous
    // material.
    registry.data.skinData[ECharacter::Fox].clear();
    AddSkin("Case", {s});
    model->SetCharacter(fox, nullptr, Vector3::forward);
    Material* m = (*model->activeMaterials)[0].get();
    Material* fresh = model->allMaterials[0].get();
    ASSERT_EQ(m, fresh);
    // Compares with the row's value, or with the fallback when the row holds NAN. The fallback is
    // the preset for most properties, as the skin's value is not taken over for them.
    auto expect = [&](const char* name, float want, float otherwise) {
      EXPECT_FLOAT_EQ(m->GetFloat(name), std::isnan(want) ? otherwise : want) << name;
    };
    // What a fresh copy of the preset reads when the rules leave a value alone.
    Material* preset = PlayerAssets::MaterialPreset();
    expect("_RenderFace", c.face, preset->GetFloat("_RenderFace"));
    expect("_AlphaClipping", c.clipping, preset->GetFloat("_AlphaClipping"));
    expect("_AlphaCutoff", c.cutoff, preset->GetFloat("_AlphaCutoff"));
    expect("_Outline", c.outline, preset->GetFloat("_Outline"));
    expect("_VertexAnimation", c.vertexAnimation, preset->GetFloat("_VertexAnimation"));
    // The intensity falls back to the skin's 0.3 because it is copied from the skin material. The
    // stutter below falls back to the preset even though the skin sets it to 0.
    expect("_VertexAnimationIntensity", c.intensity, 0.3f);
    expect("_VertexAnimationStutter", c.stutter, preset->GetFloat("_VertexAnimationStutter"));
    const engine::Vector4 f = m->GetVector("_VertexAnimationFrequency");
    EXPECT_EQ(f, c.frequencySix ? engine::Vector4(6, 6, 6, 0) : engine::Vector4(1, 2, 3, 0));
    // Textures, colours, emission and vertex-animation values are copied at every level...
    EXPECT_EQ(m->GetColor("_AlbedoColor"), Color::green);
    EXPECT_TRUE(m->IsKeywordEnabled("_MK_EMISSION"));
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color::red);
    // ...the dark tone only at full level.
    EXPECT_EQ(m->GetColor("_GoochDarkColor"), c.shaderLevel >= 45 ? Color::blue : PlayerRenderer::defaultGoochDarkColor);
    // The next case starts from a fresh copy pool.
    engine::Destroy(holder);
    // A new component starts with an empty pool. With the old one, the cutoff 0.8 written in the
    // third row could still be on the copy in the fourth, which expects the preset's value.
    holder = engine::GameObject::Create("Holder");
    model = holder->AddComponent<PlayerRenderer>();
  }
}

// Goes through wearing, changing and taking off a hat in one run, because what the hat had before
// matters: the scale is carried over from one hat to the next.
TEST_F(PlayerModelTest, TheHatSitsOnTheHeadBoneAndSwapsTheBodyTrim) {
  AddSkin("Plain", {SkinMaterial(Color::white)});
  HatOrientation low;
  low.character = ECharacter::Fox;
  low.meshForHat = EMeshForHat::Low;
  low.pos = {0, 0.4f, 0.05f};
  low.rot = {10, 20, 30};
  low.scale = {1.5f, 1.5f, 1.5f};
  auto beanie = AddHat(EHat::Beanie, {low});
  // An empty list stands for a hat that has no placement for this character.
  auto halo = AddHat(EHat::Halo, {});  // no orientation for anyone
  model->SetCharacter(fox, nullptr, Vector3::forward);
  engine::Transform& hat = *model->hatTransform;
  EXPECT_FALSE(hat.gameObject().activeSelf());
  // Even without a hat the hat object moved onto the head ("head" comes after "neck").
  EXPECT_EQ(hat.parent()->gameObject().name(), "head");

  model->SetHat(beanie);
  EXPECT_TRUE(hat.gameObject().activeSelf());
  EXPECT_EQ(model->GetCurrentHat(), beanie.get());
  EXPECT_EQ(hat.localPosition(), low.pos);
  // Rotations are compared by the angle between them, which allows for rounding and for two
  // quaternions that mean the same turn.
  EXPECT_NEAR(engine::Quaternion::Angle(hat.localRotation(), engine::Quaternion::Euler(low.rot)), 0.0f, 1e-3f);
  EXPECT_EQ(hat.localScale(), low.scale);
  // The orientation asks for EMeshForHat::Low, so the body changes from the default mesh to the
  // "_low" one.
  EXPECT_EQ(model->renderer->sharedMesh->name(), "meshes/characters/Fox_low");
  EXPECT_EQ(model->hatFilter->sharedMesh->name(), "meshes/hats/Beanie");
  EXPECT_TRUE(model->hatRenderer->sharedMaterial());
  // The trims differ: what a hat covers is gone from the lower ones.
  EXPECT_GT(PlayerAssets::FindMesh("meshes/characters/Fox")->vertexCount(),
            PlayerAssets::FindMesh("meshes/characters/Fox_low")->vertexCount());
  EXPECT_GT(PlayerAssets::FindMesh("meshes/characters/Fox_low")->vertexCount(),
            PlayerAssets::FindMesh("meshes/characters/Fox_lowest")->vertexCount());

  // Without an orientation: the bone's origin, and the scale the hat had.
  model->SetHat(halo);
  EXPECT_EQ(hat.localPosition(), Vector3::zero);
  // The scale stays at the beanie's 1.5, while the position goes back to zero and the body to its
  // default mesh.
  EXPECT_EQ(hat.localScale(), low.scale);
  EXPECT_EQ(model->renderer->sharedMesh->name(), "meshes/characters/Fox");

  // The beanie goes on again first, so that taking the hat off has a trimmed body to restore.
  model->SetHat(beanie);
  model->SetHat(nullptr);
  EXPECT_FALSE(hat.gameObject().activeSelf());
  EXPECT_EQ(model->GetCurrentHat(), nullptr);
  EXPECT_EQ(model->renderer->sharedMesh->name(), "meshes/characters/Fox");
}

TEST_F(PlayerModelTest, TheHatOutlivesModelsAndTheStoredHatIsWorn) {
  AddSkin("Plain", {SkinMaterial(Color::white)});
  AddHat(EHat::Crown, {});
  saves.saves.config->preferences.characterHats[ECharacter::Fox] = EHat::Crown;
  model->SetCharacter(fox, nullptr, Vector3::forward);
  // A handle tells whether its object still lives, which a plain pointer could not do after the
  // model is replaced.
  engine::Handle<engine::Transform> hat = model->hatTransform;
  EXPECT_TRUE(hat->gameObject().activeSelf());
  // The hat hangs below the old model's head, so it has to be moved out before that model is
  // destroyed or it would go with it. The frame that follows gives the removal time to take effect
  // before the handle is checked.
  model->SetCharacter(fox, nullptr, Vector3::forward);
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(hat);
  EXPECT_EQ(hat.get(), model->hatTransform.get());
  EXPECT_TRUE(hat->IsChildOf(model->rendererObject->transform()));
  // A character without a model leaves the hat at the scene root, alive.
  auto bare = registry.AddCharacter(ECharacter::Birdo, EWeapon::None);
  // There is no new head to move to here, so the hat must end up without a parent.
  model->SetCharacter(bare, nullptr, Vector3::forward);
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(hat);
  EXPECT_EQ(hat->parent(), nullptr);
  EXPECT_FALSE(model->HasRenderer());
  model->UpdatePose();  // nothing to do, nothing breaks
}

TEST_F(PlayerModelTest, WithoutAModelSkinsAndHatsAreOnlyStored) {
  auto skin = AddSkin("Plain", {SkinMaterial(Color::white)});
  auto hat = AddHat(EHat::Crown, {});
  // Skin and hat are set before any SetCharacter call, so there is no renderer to put them on: no
  // copies are made and the hat object stays hidden.
  model->SetSkin(skin);
  model->SetHat(hat);
  EXPECT_EQ(model->skinData, skin);
  EXPECT_EQ(model->GetCurrentHat(), hat.get());
  EXPECT_FALSE(model->activeMaterials.has_value());
  EXPECT_TRUE(model->allMaterials.empty());
  EXPECT_FALSE(model->hatTransform->gameObject().activeSelf());
  EXPECT_FALSE(model->HasRenderer());
  // A null character is accepted as well and builds nothing.
  model->SetCharacter(nullptr, nullptr, Vector3::forward);
  EXPECT_FALSE(model->HasRenderer());
}

TEST_F(PlayerModelTest, SetMaterialRimAndOutlineColourReachEveryMaterial) {
  AddSkin("Two", {SkinMaterial(Color::white), SkinMaterial(Color::white)});
  model->SetCharacter(fox, nullptr, Vector3::forward);
  // The size 3 passed in is read back as 1 below, while the colour arrives unchanged.
  model->SetRim(Color::red, 3.0f);
  model->SetOutlineColor(Color::blue);
  for (const auto& m : *model->activeMaterials) {
    EXPECT_FLOAT_EQ(m->GetFloat("_Rim"), 1.0f);
    EXPECT_EQ(m->GetColor("_RimColor"), Color::red);
    EXPECT_FLOAT_EQ(m->GetFloat("_RimSize"), 1.0f);
    EXPECT_EQ(m->GetColor("_OutlineColor"), Color::blue);
  }
  model->SetRimOff();
  // Looks at the second material, since a call that reached only the first slot would go unnoticed
  // at index 0.
  EXPECT_FLOAT_EQ((*model->activeMaterials)[1]->GetFloat("_Rim"), 0.0f);
  Material* locked = Material::Create("Quillrun/Unlit");
  // One shared material replaces the copy in each slot, and the number of slots is taken from the
  // renderer.
  model->SetMaterial(locked);
  for (int i = 0; i < model->renderer->materialCount(); ++i) EXPECT_EQ(model->renderer->sharedMaterialAt(i), locked);
}

TEST(PlayerModelData, TheContentCheckRejectsBrokenRigs) {
  // A small valid document; each case breaks one thing in it.
  const std::string good = R"({
    "rig": {"bones": [{"name": "root", "parent": "", "pos": [0, 0, 0]},
                      {"name": "BONE2", "parent": "root", "pos": [0, 1, 0]},
                      {"name": "head", "parent": "PARENT", "pos": [0, 0.5, 0]}],
            "parts": [{"bone": "head", "shape": "SHAPE", "pos": [0, 0, 0], "scale": [1, 1, 1], "slot": 0}]},
    "controller": {"parameters": [{"name": "moving", "type": "Bool"}],
                   "clips": [{"name": "Walk", "curves": [{"bone": "CLIPBONE", "property": "localPosition",
                                                          "keys": [[0, 0, 0, 0]]}]}],
                   "layers": [{"name": "Base", "states": [{"name": "Walking", "clip": "Walk"}]}]},
    "characters": {"Fox": {"components": ["COMPONENT"]}}
  })";
  // Fills the capital-letter placeholders with working defaults, after the given changes have
  // replaced some of them. With no changes the bones are root, neck and head. Each placeholder is
  // searched again until none is left, so a value must not contain its own placeholder or the loop
  // would never end.
  auto make = [&](std::map<std::string, std::string> changes) {
    std::map<std::string, std::string> values = {{"BONE2", "neck"},         {"PARENT", "neck"},
                                                 {"SHAPE", "Sphere"},       {"CLIPBONE", "neck"},
                                                 {"COMPONENT", "SlideEffect"}};
    for (auto& [k, v] : changes) values[k] = v;
    std::string t = good;
    for (auto& [k, v] : values)
      for (std::size_t at = t.find(k); at != std::string::npos; at = t.find(k)) t.replace(at, k.size(), v);
    return t;
  };
  // The unchanged document must load first, otherwise the failures below might come from the
  // template and not from the change.
  ASSERT_TRUE(PlayerAssets::LoadText(make({})).ok()) << PlayerAssets::LoadText(make({})).message();
  // The fragment ties each failure to its cause. In the first case head's parent changes along
  // with the bone, so that the parent still exists. The clip there still names "neck", so the
  // double name has to be reported before the clip's bones are looked at.
  struct Case {
    std::map<std::string, std::string> change;
    const char* fragment;
  } cases[] = {
      {{{"BONE2", "root"}, {"PARENT", "root"}}, "named twice"},
      {{{"PARENT", "spine"}}, "parent \"spine\""},
      {{{"CLIPBONE", "wing"}}, "unknown bone \"wing\""},
      {{{"SHAPE", "Blob"}}, "unknown shape"},
      {{{"COMPONENT", "Rollerblades"}}, "unknown component"},
  };
  for (const Case& c : cases) {
    engine::Status st = PlayerAssets::LoadText(make(c.change));
    ASSERT_FALSE(st.ok()) << c.fragment;
    EXPECT_NE(st.message().find(c.fragment), std::string::npos) << st.message();
  }
  // Nothing could wear a hat on a rig without a head or neck bone.
  std::string noHead = make({{"BONE2", "spine"}, {"PARENT", "spine"}, {"CLIPBONE", "spine"}});
  // The 14 characters are exactly the text searched for, and only the bone's own entry matches it.
  // The part still refers to "head", so the missing hat bone must be reported before the parts are
  // checked.
  noHead.replace(noHead.find("\"name\": \"head\""), 14, "\"name\": \"skull\"");
  engine::Status st = PlayerAssets::LoadText(noHead);
  EXPECT_NE(st.message().find("no \"head\" or \"neck\""), std::string::npos) << st.message();
  // The game's own data is back for the rest of the program.
  ASSERT_TRUE(PlayerAssets::Load(Content()).ok());
}

TEST(PlayerModelData, EveryCharacterAndHatOfTheContentHasItsModel) {
  ASSERT_TRUE(PlayerAssets::Load(Content()).ok());
  DataManager data;
  ASSERT_TRUE(data.LoadContent(Content()).ok());
  // The reset comes after loading on purpose or not at all harmful to the lookups: templates,
  // meshes and materials must still be found once the engine has been reset.
  engine::Engine::Reset();
  for (const auto& c : data.unsortedCharacterData) {
    engine::GameObject* t = PlayerAssets::FindTemplate(c->model);
    ASSERT_NE(t, nullptr) << c->name;
    for (const std::string* mesh : {&c->meshDefault, &c->meshLow, &c->meshLowest})
      EXPECT_NE(PlayerAssets::FindMesh(*mesh), nullptr) << *mesh;
  }
  // The exact number catches skins lost in loading, and it has to be changed whenever the content
  // gains or loses one.
  ASSERT_EQ(data.unsortedSkins.size(), 126u);
  for (const auto& skin : data.unsortedSkins) {
    ASSERT_EQ(skin->materials->size(), 3u) << skin->name;
    for (const std::string& m : *skin->materials) EXPECT_NE(PlayerAssets::FindMaterial(m), nullptr) << m;
  }
  for (const auto& h : data.unsortedHats) {
    EXPECT_NE(PlayerAssets::FindMesh(h->mesh), nullptr) << h->name;
    EXPECT_NE(PlayerAssets::FindMaterial(h->material), nullptr) << h->name;
    // Compares counts: a new character needs an orientation in each hat before this passes again.
    EXPECT_EQ(h->orientations.size(), data.unsortedCharacterData.size()) << h->name;
  }
  engine::Engine::Reset();
}

}  // namespace
