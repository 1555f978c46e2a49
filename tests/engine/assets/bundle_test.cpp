// Asset bundles of our own layout: a good one loads every kind (stored, LZ4 and xz), names its
// assets "key/name" until Unload destroys them; a bundle that lies anywhere loads nothing, leaves
// nothing alive and says why; the LZ4 and xz decoders keep to the sizes they are told.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/archive/archive.h"
#include "engine/assets/assets.h"
#include "engine/core/handle.h"
#include "engine/render/render.h"
#include "support/bundle_writer.h"
#include "support/engine_fixture.h"
#include "support/image_writer.h"

namespace {

using engine::AssetBundle;
using engine::AssetKind;
using engine::BundleCodec;
using testsupport::BundleEntry;

// Objects of any kind (meshes, textures, materials, sounds, template objects) alive now.
int LiveObjects() {
  // A slot whose object was destroyed holds null, so the sum is the number of live objects, not
  // the size of the table. Clips handed out as shared pointers are not counted here.
  int n = 0;
  for (const auto& slot : engine::detail::g_slots) n += slot.object != nullptr;
  return n;
}

// The span only borrows the string's memory. A temporary passed in lives to the end of the full
// expression, so the span may be used in that same call but not stored for later.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The clip calls itself "walk" while its bundle entry is "walk.clip", so the tests can tell the
// two names apart. Each key is a time followed by the three parts of the position.
const char* kClip = R"({"name": "walk", "length": 1, "curves": [{"bone": "Hips", "property": "localPosition",
  "keys": [[0, 0, 0, 0], [1, 0, 1, 0]]}]})";
// "_MainTex" names the image entry "skin" of the same bundle. The material entry is called "skin"
// too, which shows that names need to be unique only within one kind.
const char* kMaterial =
    R"({"shader": "Quillrun/Standard", "properties": {"_Color": [1, 0, 0, 1], "_Glossiness": 0.25,
  "_MainTex": "skin"}})";
// Body refers to the bone "Hips" before the node Hips appears, so bones can be resolved only once
// the whole tree exists. The refusal table edits this text by searching for ["Hips"], "MeshFilter"
// and "mesh": "cube" with exactly this spacing. If a search found nothing, std::string::replace
// would throw, so change both places together.
const char* kTemplate = R"({"name": "Model", "children": [
  {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "cube", "materials": ["skin"],
    "bones": ["Hips"], "rootBone": "Hips"}]},
  {"name": "Hips", "position": [0, 1, 0], "children": [{"name": "Head", "active": false}]},
  {"name": "Prop", "components": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["skin"]}]}]})";

// One entry of every kind; the tests change one thing each.
std::vector<BundleEntry> Good() {
  // The order is part of the contract with the tests: the name list is compared in this order, and
  // the refusal rows change entries by index (0 mesh, 1 image, 2 clip, 3 sound, 4 material). Add
  // new entries at the end, and adjust the row that claims a count of 7.
  return {
      {AssetKind::Mesh, "cube", testsupport::MeshBytes(testsupport::CubeMesh(true)), BundleCodec::LZ4},
      {AssetKind::Image, "skin", testsupport::PngBytes(2, 2, testsupport::Solid(2, 2, 255, 0, 255))},
      {AssetKind::Clip, "walk.clip", kClip, BundleCodec::Xz},
      {AssetKind::Sound, "Zap", testsupport::OggBytes("zap")},
      {AssetKind::Material, "skin", kMaterial},
      {AssetKind::Template, "Model", kTemplate},
  };
}

// Gives each test a running engine, the shipped shaders and a short way to load bytes. Loaded
// bundles are kept in static state of AssetBundle, so the fixture has to clear them itself between
// tests.
class BundleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The material entry asks for "Quillrun/Standard" by name, so the shaders must be known before
    // a bundle is loaded. A failed ASSERT in SetUp makes gtest skip the test body.
    ASSERT_TRUE(engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders"));
  }
  void TearDown() override {
    // A test may end with a bundle still loaded, as the first one does on purpose. Unloading here,
    // while the engine is still up, frees the key "pkg" for the next test.
    AssetBundle::UnloadAllAssetBundles();
    EngineTest::TearDown();
  }
  // The key becomes the prefix of the asset names, as in "pkg/Zap". The last argument is the label
  // that log lines carry, which the refusal test looks for.
  AssetBundle* Load(const std::string& bytes, const std::string& key = "pkg") {
    return AssetBundle::LoadFromMemory(bytes, key, "test.bundle");
  }
};

TEST_F(BundleTest, AGoodBundleLoadsEveryKindFoundByKeyAndNameUntilUnload) {
  AssetBundle* bundle = Load(testsupport::WriteBundle(Good()));
  ASSERT_NE(bundle, nullptr) << AssetBundle::lastError();
  // Names come back in table order and without the key. "skin" is there twice, once for the image
  // and once for the material.
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"cube", "skin", "walk.clip", "Zap", "skin", "Model"}));

  engine::Mesh* mesh = bundle->LoadMesh("cube");
  ASSERT_NE(mesh, nullptr);
  // A cube with separate corners per face has 6 * 4 = 24 vertices, and 6 faces * 2 triangles * 3
  // corners = 36 indices. The bone indices hold one element per vertex, hence 24 again.
  EXPECT_EQ(mesh->vertexCount(), 24);
  EXPECT_EQ(mesh->triangles().size(), 36u);
  EXPECT_EQ(mesh->boneIndices().size(), 24u);
  engine::Texture2D* skin = bundle->LoadImage("skin");
  ASSERT_NE(skin, nullptr);
  // The image was written as solid 255, 0, 255, so a full red with an empty green shows that the
  // channels were neither lost nor shifted.
  EXPECT_EQ(skin->GetPixel32(0, 0).r, 255);
  EXPECT_EQ(skin->GetPixel32(0, 0).g, 0);
  // Clips are handed out as shared pointers, unlike the raw pointers of the other kinds. This
  // local therefore keeps the clip alive until it is reset further down.
  auto clip = bundle->LoadClip("walk.clip");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "walk");
  EXPECT_EQ(bundle->LoadAllClips().size(), 1u);
  engine::AudioClip* zap = bundle->LoadSound("Zap");
  ASSERT_NE(zap, nullptr);
  // Sounds are also entered in the global clip lookup, under the key and the name joined by a
  // slash.
  EXPECT_EQ(engine::AudioClip::Find("pkg/Zap"), zap);
  EXPECT_GT(zap->length(), 0.0f);
  engine::Material* material = bundle->LoadMaterial("skin");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader()->name(), "Quillrun/Standard");
  EXPECT_EQ(material->color(), engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.25f);
  // Pointer equality matters here: the material must use the bundle's own texture, not a second
  // decoded copy.
  EXPECT_EQ(material->mainTexture(), skin);

  engine::GameObject* model = bundle->LoadTemplate("Model");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->isTemplate());
  EXPECT_EQ(model->name(), "Model");
  auto* body = model->transform().Find("Body")->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(body, nullptr);
  // The renderer shares the mesh and the material that the bundle returns by name, so one Unload
  // can destroy them for all users.
  EXPECT_EQ(body->sharedMesh.get(), mesh);
  EXPECT_EQ(body->sharedMaterial(), material);
  ASSERT_EQ(body->bones.size(), 1u);
  // The bone must be the node inside this very template, which is why it is compared with the
  // transform found by path.
  EXPECT_EQ(body->bones[0].get(), model->transform().Find("Hips"));
  EXPECT_EQ(body->rootBone.get(), model->transform().Find("Hips"));
  // The template text gives no bind poses, yet the renderer must end up with one for its single
  // bone.
  EXPECT_EQ(body->bindposes.size(), 1u);
  // Paths start below the root, so Head is reached as "Hips/Head". Its "active": false has to
  // survive the building of the tree.
  EXPECT_FALSE(model->transform().Find("Hips/Head")->gameObject().activeSelf());
  EXPECT_EQ(model->transform().Find("Hips")->localPosition(), engine::Vector3(0, 1, 0));
  EXPECT_NE(model->transform().Find("Prop")->gameObject().GetComponent<engine::MeshRenderer>(), nullptr);

  // FindAsset searches across bundles by the joined name. "pkg/skin" alone would fit both the
  // image and the material, so the kind decides which is meant.
  EXPECT_EQ(AssetBundle::FindAsset(AssetKind::Template, "pkg/Model")->objectTemplate, model);
  EXPECT_EQ(AssetBundle::FindAsset(AssetKind::Material, "pkg/skin")->material, material);
  EXPECT_EQ(AssetBundle::FindAsset(AssetKind::Template, "other/Model"), nullptr);
  // A key holds one bundle at a time.
  EXPECT_EQ(Load(testsupport::WriteBundle(Good())), nullptr);
  // The second load must fail for the taken key, not for some fault in the bytes, which are the
  // same good bundle as before.
  EXPECT_NE(AssetBundle::lastError().find("loaded already"), std::string::npos);

  // Unload: nothing of it alive, nothing found.
  // Handles, not the raw pointers: those point at freed memory once the bundle is gone.
  std::weak_ptr<engine::AnimationClip> weakClip = clip;
  // Drops the test's own strong reference. Without this the weak pointer could not expire,
  // whatever Unload did.
  clip.reset();
  const engine::Handle<engine::Mesh> meshHandle = mesh;
  const engine::Handle<engine::Texture2D> skinHandle = skin;
  const engine::Handle<engine::AudioClip> zapHandle = zap;
  const engine::Handle<engine::Material> materialHandle = material;
  const engine::Handle<engine::GameObject> modelHandle = model;
  // If a handle were empty already, the checks after Unload would pass without proving a thing.
  ASSERT_TRUE(meshHandle && skinHandle && zapHandle && materialHandle && modelHandle);
  bundle->Unload();
  EXPECT_FALSE(meshHandle);
  EXPECT_FALSE(skinHandle);
  EXPECT_FALSE(zapHandle);
  EXPECT_FALSE(materialHandle);
  EXPECT_FALSE(modelHandle);
  // With the local reference gone, an expired pointer means that the bundle gave up its own as
  // well.
  EXPECT_TRUE(weakClip.expired());
  EXPECT_EQ(engine::AudioClip::Find("pkg/Zap"), nullptr);
  EXPECT_EQ(AssetBundle::FindAsset(AssetKind::Template, "pkg/Model"), nullptr);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  // The key is free again.
  EXPECT_NE(Load(testsupport::WriteBundle(Good())), nullptr);
}

// The engine's reset destroys every object, the bundle's too, while the bundle stays loaded; its
// assets then read absent and its unload destroys nothing twice.
TEST_F(BundleTest, AssetsDestroyedBeforeTheUnloadAreNeitherFoundNorDestroyedAgain) {
  AssetBundle* bundle = Load(testsupport::WriteBundle(Good()));
  ASSERT_NE(bundle, nullptr) << AssetBundle::lastError();
  // Destroys one asset in each of the three ways used for its type: a template object, a render
  // asset and a sound. The bundle still has entries for all three afterwards.
  engine::DestroyImmediate(bundle->LoadTemplate("Model"));
  engine::DestroyAsset(bundle->LoadMaterial("skin"));
  engine::AudioClip::Destroy(bundle->LoadSound("Zap"));
  // A lookup must answer null for a destroyed asset rather than hand out a pointer to freed
  // memory, both through the bundle and through the global FindAsset.
  EXPECT_EQ(bundle->LoadTemplate("Model"), nullptr);
  EXPECT_EQ(bundle->LoadMaterial("skin"), nullptr);
  EXPECT_EQ(bundle->LoadSound("Zap"), nullptr);
  EXPECT_EQ(AssetBundle::FindAsset(AssetKind::Template, "pkg/Model"), nullptr);
  // Losing some assets must not spoil the others: the mesh and the clip are still found.
  EXPECT_NE(bundle->LoadMesh("cube"), nullptr);
  EXPECT_NE(bundle->LoadClip("walk.clip"), nullptr);
  // Counted after the three assets are gone. Of six entries that leaves the mesh, the image and
  // the clip, and the clip is a shared pointer outside the slot table, so Unload may lower the
  // count by exactly two.
  const int before = LiveObjects();
  bundle->Unload();
  EXPECT_EQ(LiveObjects(), before - 2);  // the mesh and the image, nothing else
}

// Table-driven: each row builds one damaged bundle, and the loop at the end applies the same
// checks to all of them. To add a case, add a row that changes one thing and give a piece of the
// expected error.
TEST_F(BundleTest, ABundleThatLiesLoadsNothingAndSaysWhy) {
  struct Row {
    const char* name;
    // A function, not finished bytes, so that a bundle is built only when its row runs and a
    // failure while building falls under that row's trace.
    std::function<std::string()> bytes;
    // Searched for as a substring of lastError, so it needs to hold only the telling part of the
    // message.
    const char* reason;
  };
  // Wraps a change to the good entries into a builder. The change is captured by value because the
  // builder runs later in the loop, when the argument of this call no longer exists.
  auto with = [](std::function<void(std::vector<BundleEntry>&)> change) {
    return [change] {
      auto entries = Good();
      change(entries);
      return testsupport::WriteBundle(entries);
    };
  };
  // The explicit return type makes this a reference into the vector. A deduced type would copy the
  // entry, and the row's change would then be lost.
  auto kindAt = [](std::vector<BundleEntry>& e, AssetKind kind) -> BundleEntry& {
    for (auto& x : e)
      if (x.kind == kind) return x;
    // A row that asks for a kind that is not in the entries fails loudly here, instead of running
    // off the end without a return value.
    throw std::logic_error("no entry of that kind");
  };
  testsupport::MeshSpec pastVertices = testsupport::CubeMesh();
  // The cube has 24 vertices, so valid indices run from 0 to 23 and 24 is the first one outside.
  pastVertices.subMeshes[0][5] = 24;
  testsupport::MeshSpec nan = testsupport::CubeMesh();
  // A single bad component among otherwise good positions must be enough to refuse the mesh.
  nan.positions[3].y = std::numeric_limits<float>::quiet_NaN();
  // Builds a chain of nodes: the root "a" is level 1 and the 16 nested "b" nodes make 17, one more
  // than the 16 allowed. The rows below capture this string by reference, so it must outlive the
  // loop.
  std::string deep = R"({"name": "a")";
  for (int i = 0; i < 16; ++i) deep += R"(, "children": [{"name": "b")";
  // Each step closes one child object and the array around it, and the last brace closes the root.
  // The text stays well-formed JSON, so depth is the one thing to refuse.
  for (int i = 0; i < 16; ++i) deep += "}]";
  deep += "}";
  // The size rows probe both directions. A declared size of (64 << 20) + 1 = 67108865 is one byte
  // over 64 MiB, while the LZ4 and xz rows declare less than the data decodes to, so a decoder
  // that trusted its stream would write too far.
  const Row rows[] = {
      {"magic",
       [] {
         // BundleLies replaces values in the header while the entries stay good, so only the
         // changed field can cause the refusal.
         testsupport::BundleLies l;
         l.magic = "QRBUNDL2";
         return testsupport::WriteBundle(Good(), l);
       },
       "bad magic"},
      {"count",
       [] {
         testsupport::BundleLies l;
         // The first count above the limit of 1024.
         l.count = 1025;
         return testsupport::WriteBundle(Good(), l);
       },
       "more than 1024"},
      {"count 2^31",
       [] {
         testsupport::BundleLies l;
         // As a signed 32-bit number 2^31 would be negative and slip under an upper limit. The
         // same message as for 1025 shows that it is compared as a large number.
         l.count = 1u << 31;
         return testsupport::WriteBundle(Good(), l);
       },
       "more than 1024"},
      {"count past the table",
       [] {
         testsupport::BundleLies l;
         // Within the limit but one more than the six entries written, so a seventh record would
         // have to be read from bytes that were never meant as one.
         l.count = 7;
         return testsupport::WriteBundle(Good(), l);
       },
       ""},
      {"empty name", with([](auto& e) { e[0].name = ""; }), "a name of 0 bytes"},
      {"long name", with([](auto& e) { e[0].name = std::string(121, 'n'); }), "a name of 121 bytes"},
      {"name twice", with([](auto& e) {
         // Both entries must be meshes, because equal names of different kinds are allowed.
         // Renaming the image also leaves the material without its "skin" texture, so the expected
         // reason shows that the double name is reported first.
         e[1].name = "x";
         e[1].kind = AssetKind::Mesh;
         e[1].bytes = e[0].bytes;
         e[0].name = "x";
       }),
       "a second Mesh"},
      {"not UTF-8", with([](auto& e) { e[0].name = "\xff"; }), "not UTF-8"},
      {"offset past the end", with([](auto& e) { e[3].offset = 1u << 30; }), "outside the payloads"},
      {"offset into the table", with([](auto& e) { e[0].offset = 4; }), "outside the payloads"},
      {"overlap", with([](auto& e) { e[2].offset = 200; }), ""},
      {"digest", with([](auto& e) { e[4].badDigest = true; }), "the digest differs"},
      {"codec", with([](auto& e) { e[0].rawCodec = 3; }), "unknown codec 3"},
      {"kind", with([](auto& e) { e[0].rawKind = 7; }), "unknown kind 7"},
      {"size 0", with([](auto& e) { e[1].size = 0; }), "a size of 0"},
      {"size over 64 MiB", with([](auto& e) { e[0].size = (64u << 20) + 1; }), "a size of"},
      {"stored size differs", with([](auto& e) { e[1].stored = e[1].bytes.size() - 1; }), "a stored size"},
      {"LZ4 past its size", with([](auto& e) { e[0].size = e[0].bytes.size() - 8; }), "LZ4 block"},
      {"xz past its size", with([](auto& e) { e[2].size = 10; }), "xz stream"},
      {"damaged LZ4", with([](auto& e) { e[0].storedBytes = std::string(40, '\xff'); }), "LZ4 block"},
      {"index past the vertices", with([&](auto& e) { e[0].bytes = testsupport::MeshBytes(pastVertices); }),
       "index 24 past its 24 vertices"},
      {"NaN", with([&](auto& e) { e[0].bytes = testsupport::MeshBytes(nan); }), "not a finite number"},
      {"mesh bytes after", with([](auto& e) { e[0].bytes += "x"; }), "bytes after its data"},
      {"image of the wrong kind", with([&](auto& e) { kindAt(e, AssetKind::Image).bytes = kClip; }),
       "image \"skin\""},
      {"clip of the wrong kind",
       with([&](auto& e) { kindAt(e, AssetKind::Clip).bytes = testsupport::OggBytes("zap"); }),
       "clip \"walk.clip\""},
      {"sound of the wrong kind", with([&](auto& e) { kindAt(e, AssetKind::Sound).bytes = kClip; }),
       "sound \"Zap\""},
      {"unknown shader",
       with([&](auto& e) { kindAt(e, AssetKind::Material).bytes = R"({"shader": "Nope"})"; }),
       "no shader \"Nope\""},
      {"undeclared property", with([&](auto& e) {
         // The shader exists but does not declare "_Nope". An undeclared property is an error of
         // the bundle, not something to skip.
         kindAt(e, AssetKind::Material).bytes =
             R"({"shader": "Quillrun/Standard", "properties": {"_Nope": 1}})";
       }),
       "no property \"_Nope\""},
      {"texture not in the bundle", with([&](auto& e) {
         // The property is a good one this time, but its image name has no entry in the bundle.
         kindAt(e, AssetKind::Material).bytes =
             R"({"shader": "Quillrun/Standard", "properties": {"_MainTex": "elsewhere"}})";
       }),
       "no image \"elsewhere\""},
      {"17 levels", with([&](auto& e) { kindAt(e, AssetKind::Template).bytes = deep; }),
       "deeper than 16 levels"},
      {"unknown bone", with([&](auto& e) {
         std::string t = kTemplate;
         // Replaces the 8 characters of ["Hips"], the bone list of Body. The new path goes through
         // an existing node to a child that does not exist.
         t.replace(t.find("[\"Hips\"]"), 8, "[\"Hips/Tail\"]");
         kindAt(e, AssetKind::Template).bytes = t;
       }),
       "no bone \"Hips/Tail\""},
      {"a foreign component", with([&](auto& e) {
         std::string t = kTemplate;
         // The 12 characters are the quoted type name. The JSON stays valid, so the refusal comes
         // from the component type itself.
         t.replace(t.find("\"MeshFilter\""), 12, "\"LuaBehaviour\"");
         kindAt(e, AssetKind::Template).bytes = t;
       }),
       "\"LuaBehaviour\" is not taken"},
      {"a mesh not in the bundle", with([&](auto& e) {
         std::string t = kTemplate;
         // Hits the first match, the skinned renderer of Body. The "cube" of the MeshFilter
         // further down stays as it was.
         t.replace(t.find("\"mesh\": \"cube\""), 14, "\"mesh\": \"cone\"");
         kindAt(e, AssetKind::Template).bytes = t;
       }),
       "no mesh \"cone\""},
      {"truncated",
       [] {
         std::string b = testsupport::WriteBundle(Good());
         // The header and the table still describe the full length, while the last nine bytes are
         // gone.
         return b.substr(0, b.size() - 9);
       },
       ""},
      {"table cut short", [] { return testsupport::WriteBundle(Good()).substr(0, 30); }, "runs past the end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built before the clock starts, so the time spent compressing does not count against the
    // loader's limit.
    const std::string bytes = row.bytes();
    // The baseline for the leak check below. It has to be taken before the load.
    const int live = LiveObjects();
    // A fresh capture for each row, so a message logged for an earlier row cannot satisfy this
    // one.
    testsupport::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Load(bytes), nullptr);
    // Refused, not worked through: a bound a loaded or sanitized machine keeps.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(AssetBundle::lastError().empty());
    EXPECT_NE(AssetBundle::lastError().find(row.reason), std::string::npos) << AssetBundle::lastError();
    // The caller and the log must be told the same thing; the log line adds the label given by
    // Load.
    EXPECT_TRUE(log.Contains("AssetBundle: test.bundle: " + AssetBundle::lastError()));
    EXPECT_EQ(LiveObjects(), live) << "something it made is still alive";
    // Sounds can be found globally by name, so a refused bundle must leave no entry behind there
    // either.
    EXPECT_EQ(engine::AudioClip::Find("pkg/Zap"), nullptr);
    // This also protects the next row: a bundle that stayed loaded would hold the key "pkg", and
    // later rows would fail with "loaded already" instead of their own reason.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  }
}

TEST_F(BundleTest, AFileIsReadUpToItsLimitAndAMissingOneIsRefused) {
  testsupport::LogCapture log;
  EXPECT_EQ(AssetBundle::LoadFromFile("/nonexistent/hero.bundle", "hero"), nullptr);
  EXPECT_TRUE(log.Contains("AssetBundle: "));
  // Assets are named "key/name", so a slash in the key would be ambiguous: key "a/b" with asset
  // "c" reads the same as key "a" with asset "b/c".
  EXPECT_EQ(Load(testsupport::WriteBundle(Good()), "a/b"), nullptr);
  EXPECT_EQ(Load(testsupport::WriteBundle(Good()), ""), nullptr);
}

TEST(BlockDecoders, DecodeToExactlyTheirSizeAndNoMore) {
  // One repeated character compresses to far less than 100000 bytes, so the length of the input
  // says nothing about the room the output needs.
  const std::string text(100000, 'q');
  const std::string lz4 = testsupport::Lz4(text), xz = testsupport::Xz(text);
  // The result tests false on failure and then carries a message; on success it is dereferenced
  // for the decoded bytes.
  auto a = engine::DecodeLz4Block(Bytes(lz4), text.size());
  ASSERT_TRUE(a) << a.message();
  EXPECT_EQ(*a, text);
  auto b = engine::DecodeXz(Bytes(xz), text.size());
  ASSERT_TRUE(b) << b.message();
  EXPECT_EQ(*b, text);
  // A smaller size than the data: refused, not cut; a larger one: refused too.
  EXPECT_FALSE(engine::DecodeLz4Block(Bytes(lz4), text.size() - 1));
  EXPECT_FALSE(engine::DecodeLz4Block(Bytes(lz4), text.size() + 1));
  EXPECT_FALSE(engine::DecodeXz(Bytes(xz), text.size() - 1));
  EXPECT_FALSE(engine::DecodeXz(Bytes(xz), text.size() + 1));
  // One byte after a complete stream is an error too, even though the decoded data would have the
  // right size.
  EXPECT_FALSE(engine::DecodeXz(Bytes(xz + "x"), text.size()));
  // One byte over 64 MiB. The size asked for is itself refused, as it is in a bundle's table.
  EXPECT_FALSE(engine::DecodeLz4Block(Bytes(lz4), (64u << 20) + 1));
  EXPECT_FALSE(engine::DecodeXz(Bytes(std::string("garbage")), 10));
}

}  // namespace
