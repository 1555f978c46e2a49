// The stored-atlas runtime over an imported reference edition: what it loads, which slots it
// binds, what it leaves alone, how it follows the game's own changes, and its periodic slices.
#include "platform/android/import/android_original_atlas_runtime.h"

#include <gtest/gtest.h>

#include "desktop_edition_fixture.h"
#include "engine/launch/launch.h"
#include "engine/render/render.h"
#include "platform/android/import/android_original_localization_runtime.h"
#include "platform/android/import/android_original_localization_store.h"

namespace {

using Runtime = AndroidOriginalAtlasRuntime;
using Store = AndroidOriginalLocalizationStore;

// Every test starts with the reference edition already imported into dir, so a test can damage
// single files there before it starts the runtime. Game textures and materials are made by the
// helpers and owned by the fixture.
class AtlasRuntimeTest : public testsupport::DesktopEditionTest {
 protected:
  void SetUp() override {
    DesktopEditionTest::SetUp();
    engine::PlatformBridge::Instance().Reset();
    // Under this package name the runtime needs no extra to start; the test package would need its
    // probe extra.
    engine::PlatformBridge::Instance().SetPackageName(
        std::string(AndroidOriginalLocalizationRuntime::SplitPackage));
    engine::LaunchExtras::Instance().Clear();
    engine::MemoryInputStream in(testsupport::ReferenceDesktopEditionZip());
    dir = Store::Import(&in, Root());
  }
  void TearDown() override {
    // The clock is a static hook, and the slice test sets it to a lambda that refers to its own
    // local variables. It is cleared here so that no later frame calls it after those are gone.
    Runtime::timestamp = nullptr;
    engine::PlatformBridge::Instance().Reset();
    // The textures and materials go before the base fixture is torn down.
    for (engine::Object* o : made) engine::DestroyAsset(o);
    DesktopEditionTest::TearDown();
  }
  // Names need not be unique: several textures may share an atlas name and differ in size, format
  // or mips, which is what the matching tests rely on.
  engine::Texture2D* GameTexture(const std::string& name, int w, int h, bool mips,
                                 engine::TextureFormat format = engine::TextureFormat::RGBA32) {
    engine::Texture2D* t = *engine::Texture2D::Create(w, h, format, mips);
    t->SetName(name);
    made.push_back(t);
    return t;
  }
  engine::Material* MaterialWith(std::vector<std::pair<std::string, engine::Texture*>> slots) {
    // No shader stands behind the material, so its slots are simply the property names set here,
    // and a test may use any name it likes.
    engine::Material* m = engine::Material::Create(static_cast<engine::Shader*>(nullptr));
    for (auto& [p, t] : slots) m->SetTexture(p, t);
    made.push_back(m);
    return m;
  }
  // Install may decide against starting, and then there is no object of that name and the result
  // is null. Tests for the start conditions expect just that, the others check the pointer first.
  Runtime* Started() {
    Runtime::Install();
    engine::GameObject* go = engine::GameObject::Find(std::string(Runtime::kObjectName));
    return go ? go->GetComponent<Runtime>() : nullptr;
  }
  // Picks the lines about one subject in their order, so other messages in the log do not disturb
  // an exact comparison.
  std::vector<std::string> Lines(const testsupport::LogCapture& log, std::string_view fragment) {
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
      if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
  }

  std::string dir;
  // Holds what TearDown has to destroy. Replacement textures are not in it, as the runtime frees
  // those itself.
  std::vector<engine::Object*> made;
};

TEST_F(AtlasRuntimeTest, OneMaterialWithTheCircleInTwoSlotsGetsOneReplacement) {
  engine::Texture2D* circle = GameTexture("ThinCircle", 64, 64, false);
  engine::Material* m = MaterialWith({{"_MainTex", circle}, {"_DetailTex", circle}});
  testsupport::LogCapture log;
  Runtime* r = Started();
  ASSERT_NE(r, nullptr);
  engine::Engine::RunFrames(4);
  // A binding stands for one slot of one material, a replacement for one source texture with its
  // settings. Two slots with the same circle therefore give two bindings and one replacement.
  ASSERT_EQ(r->bindings.size(), 2u);
  ASSERT_EQ(r->replacements.size(), 1u);
  engine::Texture* replaced = m->GetTexture("_MainTex");
  ASSERT_NE(replaced, circle);
  EXPECT_EQ(m->GetTexture("_DetailTex"), replaced);
  EXPECT_EQ(replaced->name(), "ThinCircle-original-steam");
  auto* t2 = static_cast<engine::Texture2D*>(replaced);
  EXPECT_EQ(t2->graphicsFormat(), circle->graphicsFormat());
  EXPECT_EQ(Lines(log, "Stored original atlas applied"),
            std::vector<std::string>{"I Stored original atlas applied: name=ThinCircle bindings=2 scene="});

  // Other sampling settings: a replacement of their own.
  engine::Texture2D* clamped = GameTexture("ThinCircle", 64, 64, false);
  // The settings are changed before the scan sees the texture. They have to be carried over to the
  // replacement, which is why the one made for the first circle cannot be shared.
  clamped->SetWrapMode(engine::TextureWrapMode::Clamp);
  clamped->SetFilterMode(engine::FilterMode::Point);
  engine::Material* second = MaterialWith({{"_MainTex", clamped}});
  r->Scan();
  EXPECT_EQ(r->replacements.size(), 2u);
  auto* other = static_cast<engine::Texture2D*>(second->GetTexture("_MainTex"));
  EXPECT_NE(other, replaced);
  EXPECT_EQ(other->wrapModeV(), engine::TextureWrapMode::Clamp);
  EXPECT_EQ(other->filterMode(), engine::FilterMode::Point);

  // A slot the game reassigns is dropped at the next scan and keeps the game's choice.
  engine::Texture2D* own = GameTexture("SomethingElse", 8, 8, false);
  m->SetTexture("_DetailTex", own);
  r->Scan();
  // There were three bindings, two on the first material and one on the second; the reassigned
  // slot takes one away.
  EXPECT_EQ(r->bindings.size(), 2u);
  EXPECT_EQ(m->GetTexture("_DetailTex"), own);

  // Destroying it puts every slot back and frees the replacements.
  engine::Handle<engine::Texture> firstReplacement = replaced;
  // The component goes with its object, so r must not be used after this line.
  engine::DestroyImmediate(&r->gameObject());
  EXPECT_EQ(m->GetTexture("_MainTex"), circle);
  EXPECT_EQ(second->GetTexture("_MainTex"), clamped);
  // This slot's binding was dropped earlier, so the clean-up does not put the old circle over the
  // game's own texture.
  EXPECT_EQ(m->GetTexture("_DetailTex"), own);
  EXPECT_FALSE(firstReplacement);
}

TEST_F(AtlasRuntimeTest, TexturesOfOtherSizesOrFormatsAreLeftAlone) {
  // All four carry the right name. The first three differ from the stored atlas in one point each,
  // the size, the format or the missing mips, and the name alone must not be enough for a
  // replacement.
  engine::Texture2D* small = GameTexture("atlas01", 256, 256, true);
  engine::Texture2D* gray = GameTexture("atlas01", 512, 256, true, engine::TextureFormat::RGB24);
  engine::Texture2D* noMips = GameTexture("atlas01", 512, 256, false);
  engine::Texture2D* right = GameTexture("atlas01", 512, 256, true);
  engine::Material* a = MaterialWith({{"_MainTex", small}, {"_B", gray}, {"_C", noMips}, {"_D", right}});
  Runtime* r = Started();
  engine::Engine::RunFrames(4);
  EXPECT_EQ(a->GetTexture("_MainTex"), small);
  EXPECT_EQ(a->GetTexture("_B"), gray);
  EXPECT_EQ(a->GetTexture("_C"), noMips);
  ASSERT_NE(a->GetTexture("_D"), right);
  auto* replacement = static_cast<engine::Texture2D*>(a->GetTexture("_D"));
  // A full chain from 512 pixels down to 1 has 10 levels.
  EXPECT_EQ(replacement->mipmapCount(), 10);
  EXPECT_EQ(r->bindings.size(), 1u);
}

TEST_F(AtlasRuntimeTest, UnusableStoredAtlasesAreSkippedOneWarningEach) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  ASSERT_TRUE(fs.WriteAll(dir + "/atlas02.raw", "short"));
  std::string flipped = testsupport::EditionAtlasPixels("beam_dark");
  // One bit of one byte changes and the length stays right, so the size check passes and the hash
  // has to find it.
  flipped[3] ^= 1;
  ASSERT_TRUE(fs.WriteAll(dir + "/beam_dark.raw", flipped));
  // A missing file is skipped without a warning, so the log below has two lines for three unusable
  // atlases.
  ASSERT_TRUE(fs.Delete(dir + "/atlas03.raw"));
  testsupport::LogCapture log;
  Runtime* r = Started();
  ASSERT_NE(r, nullptr);
  // The stored files are read in the first frame, so one frame is enough to see the warnings.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(Lines(log, "Stored original atlas unavailable"),
            (std::vector<std::string>{
                "W Stored original atlas unavailable: atlas02: Invalid atlas size",
                "W Stored original atlas unavailable: beam_dark: Atlas hash mismatch: beam_dark"}));
  EXPECT_EQ(r->raw.size(), 10u);
  EXPECT_EQ(r->raw.count("atlas01"), 1u);
}

TEST_F(AtlasRuntimeTest, WithNoValidAtlasTheRuntimeIsGoneAfterItsFirstFrame) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  for (const AndroidOriginalAtlasZip::Spec& s : AndroidOriginalAtlasZip::Atlases())
    ASSERT_TRUE(fs.WriteAll(dir + "/" + s.Name + ".raw", "x"));
  // The start looks at whether the files are there, not at what is in them, so the object does
  // appear. The contents are checked in the first frame, and with nothing usable the runtime
  // removes itself.
  ASSERT_NE(Started(), nullptr);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(engine::GameObject::Find(std::string(Runtime::kObjectName)), nullptr);
}

TEST_F(AtlasRuntimeTest, ItNeedsTheSpanishStringsAndTheFirstAtlas) {
  engine::FileSystem& fs = engine::FileSystem::Current();
  ASSERT_TRUE(fs.Delete(dir + "/atlas01.raw"));
  EXPECT_EQ(Started(), nullptr);
  // The atlas is put back first, so that the missing strings are the one reason left for the next
  // refusal.
  ASSERT_TRUE(fs.WriteAll(dir + "/atlas01.raw", testsupport::EditionAtlasPixels("atlas01")));
  ASSERT_TRUE(fs.Delete(dir + "/strings.bundle"));
  EXPECT_EQ(Started(), nullptr);
  engine::PlatformBridge::Instance().SetPackageName("com.quillrun.nativeport.test");
  ASSERT_TRUE(fs.WriteAll(dir + "/strings.bundle", "restored below"));
  EXPECT_EQ(Started(), nullptr);  // the test package needs its probe extra
}

TEST_F(AtlasRuntimeTest, PeriodicScansWorkInSlicesEveryThreeSecondsOfRealTime) {
  Runtime* r = Started();
  ASSERT_NE(r, nullptr);
  // The textures and materials are made after the first scan is over, so they can be found by a
  // periodic scan and not by the initial one.
  engine::Engine::RunFrames(4);  // the first scan has found nothing
  engine::Texture2D* circle = GameTexture("ThinCircle", 64, 64, false);
  for (int i = 0; i < 150; ++i) MaterialWith({{"_MainTex", circle}});
  double now = 0;
  double step = 0;
  // The clock moves on by step each time it is read. Both variables are captured by reference, so
  // changing step later changes the speed of the running clock; at 0 it stands still and the time
  // limit of a slice is never reached.
  Runtime::timestamp = [&] { return now += step; };
  engine::Time::SetTimeScale(0);  // a paused game: real time goes on
  // These frames stay short of the three seconds, so nothing may be bound yet.
  engine::Engine::RunFrames(60);
  EXPECT_TRUE(r->bindings.empty());
  // The slices: 64 materials a frame while the clock stands still.
  std::vector<std::size_t> perFrame;
  int frames = 0;
  // The frame limit ends the loop if the scan never comes, and the check after it then fails
  // instead of the test hanging.
  while (r->bindings.size() < 150 && frames++ < 200) {
    const std::size_t before = r->bindings.size();
    engine::Engine::RunFrames(1);
    // Frames that bind nothing are left out, so the list shows the sizes of the slices and not the
    // waiting between scans.
    if (r->bindings.size() != before) perFrame.push_back(r->bindings.size() - before);
  }
  ASSERT_EQ(r->bindings.size(), 150u);
  // The 150 materials are split by the limit of 64 a frame: 64 + 64 + 22.
  EXPECT_EQ(perFrame, (std::vector<std::size_t>{64, 64, 22}));
  EXPECT_GE(engine::Time::realtimeSinceStartup(), 3.0f);
  EXPECT_LT(engine::Time::realtimeSinceStartup(), 3.2f);

  // 0.4 ms a material: a slice stops at 1.5 ms, after four (the bound ones count too).
  for (int i = 0; i < 20; ++i) MaterialWith({{"_MainTex", circle}});
  // The clock counts in seconds. Three materials take 1.2 ms and a fourth brings it to 1.6 ms,
  // past the limit of 1.5 ms, so the slice ends there. At four a frame, 170 materials need about
  // 43 frames on top of the wait, well within the 400 allowed.
  step = 0.0004;
  perFrame.clear();
  frames = 0;
  while (r->bindings.size() < 170 && frames++ < 400) {
    const std::size_t before = r->bindings.size();
    engine::Engine::RunFrames(1);
    if (r->bindings.size() != before) perFrame.push_back(r->bindings.size() - before);
  }
  ASSERT_EQ(r->bindings.size(), 170u);
  // Twenty new materials at no more than four a frame take at least five frames. A slice may bind
  // fewer, because materials that are bound already use up its time too.
  ASSERT_GE(perFrame.size(), 5u);
  for (std::size_t n : perFrame) EXPECT_LE(n, 4u);
  // The time scale belongs to the engine and not to this test, so normal speed is put back.
  engine::Time::SetTimeScale(1);
}

}  // namespace
