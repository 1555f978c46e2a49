// The first scene's preloader and prewarmer over the delayed table source and DejaVu fonts.
#include "ui/framework/boot_preload.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/localization_tables.h"

namespace {

using engine::Engine;

// Runs each test against a localization source that answers only after some frames, with a counter
// standing in for the main menu scene.
class BootPreloadTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    menuLoads = 0;
    engine::SceneManager::Register("MainMenu", [this] { ++menuLoads; });
    auto memory = std::make_unique<engine::MemoryTableSource>();
    // zh-TW is a selectable locale but has no table entries below.
    memory->locales = {{"en", "English", "English"}, {"es", "Español", "Español"}, {"zh-TW", "", "zh-TW"}};
    for (const char* t : {"Stats", "PopupText", "Enemies"}) {
      memory->tables[t]["en"]["A"] = std::string("Añ ") + t;
      memory->tables[t]["es"]["A"] = std::string("Ñandú ") + t;
    }
    auto delayed = std::make_unique<engine::DelayedTableSource>(std::move(memory));
    // Ownership moves to Localization a few lines down; this plain pointer lets tests change the
    // delays and read the load order afterwards.
    source = delayed.get();
    source->initFrames = 2;
    source->defaultFrames = 3;
    engine::Localization::SetSource(std::move(delayed));
  }
  void TearDown() override {
    testsupport::ClearLocalization();
    EngineTest::TearDown();
  }
  // The list is set after AddComponent returns, so the component must not read it before its first
  // frame.
  LocalizationPreloader* MakePreloader(std::vector<std::string> tables) {
    auto* p = engine::GameObject::Create("Preloader")->AddComponent<LocalizationPreloader>();
    p->tableNamesToPreload = std::move(tables);
    return p;
  }
  int menuLoads = 0;
  engine::DelayedTableSource* source = nullptr;
};

// With initialisation taking two frames, the menu must not load after one frame but must have
// loaded after four. The last ten frames show that it is not loaded again. The log text ends at
// "0", so any elapsed time below one second matches.
TEST_F(BootPreloadTest, EmptyListLoadsTheMenuOnceTheServiceInitialised) {
  testsupport::LogCapture log;
  MakePreloader({});
  Engine::RunFrames(1);
  EXPECT_EQ(menuLoads, 0);
  Engine::RunFrames(3);
  EXPECT_EQ(menuLoads, 1);
  EXPECT_TRUE(log.Contains("✅ All localization tables preloaded. Elapsed time: 0"));
  Engine::RunFrames(10);
  EXPECT_EQ(menuLoads, 1);
}

// Each table takes three frames, so a preloader that requested them all at once would already show
// three names at the first check. After 4 frames only the first is requested, after 7 the second,
// and the menu loads once all are done.
TEST_F(BootPreloadTest, TablesLoadOneAtATimeInListOrder) {
  MakePreloader({"Stats", "PopupText", "Enemies"});
  Engine::RunFrames(4);
  EXPECT_EQ(source->loadOrder, std::vector<std::string>{"Stats"});
  Engine::RunFrames(3);
  EXPECT_EQ(source->loadOrder, (std::vector<std::string>{"Stats", "PopupText"}));
  Engine::RunFrames(10);
  EXPECT_EQ(source->loadOrder, (std::vector<std::string>{"Stats", "PopupText", "Enemies"}));
  EXPECT_EQ(menuLoads, 1);
  EXPECT_TRUE(engine::Localization::IsTableLoaded("Enemies"));
}

// A frame count of -1 keeps PopupText from ever finishing. At 60 frames a second the two checks
// fall at 14 and 16 seconds, on either side of the 15-second limit.
TEST_F(BootPreloadTest, AStuckTableTimesOutOnceWithOneMenuLoad) {
  source->tableFrames["PopupText"] = -1;
  testsupport::LogCapture log;
  MakePreloader({"Stats", "PopupText"});
  Engine::RunFrames(60 * 14);
  EXPECT_EQ(menuLoads, 0);
  Engine::RunFrames(60 * 2);
  EXPECT_EQ(menuLoads, 1);
  int timeouts = 0;
  // The whole line is compared, its "E " error prefix included, and each match adds one.
  for (const auto& l : log.lines)
    timeouts += l == "E Localization preloading timed out after 15 seconds. Proceeding to Main Menu without preloading all tables.";
  EXPECT_EQ(timeouts, 1);
}

class PrewarmTest : public BootPreloadTest {
 protected:
  // Every call makes a separate asset from the same font file, so tests tell fonts apart by
  // pointer, not by glyphs. Raster and 512 also differ from the SDF and 256 expected of the Ñ
  // font.
  engine::FontAsset* Dejavu(const char* name) {
    auto f = engine::FontAsset::CreateFontAsset(engine::Fonts::FindSystemFont("DejaVuSans.ttf"), 32, 3,
                                                engine::GlyphRenderMode::Raster, 512, 512);
    EXPECT_TRUE(f);
    (*f)->name = name;
    return engine::Fonts::Adopt(std::move(*f));
  }
};

// Covers region and script codes, a match that ignores case (ZH-Hant), the default for other
// languages, and null for Korean.
TEST_F(PrewarmTest, LocaleCodesPickTheirScriptFont) {
  LocalizationPrewarmer p;
  p.notoDefault = Dejavu("default");
  p.notoTc = Dejavu("tc");
  p.notoSc = Dejavu("sc");
  p.notoJp = Dejavu("jp");
  struct Row {
    const char* code;
    engine::FontAsset* expected;
  } rows[] = {{"zh-TW", p.notoTc}, {"zh-HK", p.notoTc}, {"ZH-Hant", p.notoTc}, {"zh-CN", p.notoSc},
              {"zh-Hans", p.notoSc}, {"pt-BR", p.notoDefault}, {"ja", p.notoJp}, {"ko", nullptr}};
  for (const Row& r : rows) EXPECT_EQ(p.GetFontAsset({r.code, "", r.code}), r.expected) << r.code;
}

TEST_F(PrewarmTest, TwoSwitchesRebuildTheChainWithTheEnyeFontMadeOnce) {
  Engine::RunFrames(1);
  // Initialisation must be finished before the prewarmer exists, so that its first frame can
  // already build the English chain.
  engine::Localization::Initialize();
  Engine::RunFrames(3);
  auto* p = engine::GameObject::Create("Prewarmer")->AddComponent<LocalizationPrewarmer>();
  p->tableNamesToPreload = {"Stats", "PopupText"};
  p->mainFont = Dejavu("main");
  p->notoDefault = Dejavu("default");
  p->notoTc = Dejavu("tc");
  // mainFont's table holds a foreign Ñ entry before the first sort.
  p->mainFont->RemoveCharacter(0x00D1);
  p->mainFont->fallbackFontAssetTable = {p->notoDefault};
  // Checks the starting point: if Ñ did not resolve to the fallback here, the later check that the
  // foreign entry is gone would prove nothing.
  ASSERT_EQ(p->mainFont->FindFontFor(0x00D1), p->notoDefault);
  // This static outlives a test, so it is cleared here to force a new font and again at the end so
  // that no later test finds this one's pointer.
  LocalizationPrewarmer::uppercaseEnyeFallback = nullptr;
  int before = p->notoDefault->addRequests();
  Engine::RunFrames(1);  // Start: English
  EXPECT_EQ(p->notoDefault->addRequests(), before + 1) << "one request for all characters";
  // The English texts read "Añ Stats" and the like, so ñ is among the characters requested.
  EXPECT_TRUE(p->notoDefault->HasCharacter(U'ñ'));
  engine::FontAsset* enye = LocalizationPrewarmer::uppercaseEnyeFallback;
  ASSERT_NE(enye, nullptr);
  EXPECT_EQ(enye->samplingPointSize(), 90);
  EXPECT_EQ(enye->atlasPadding(), 9);
  EXPECT_EQ(enye->renderMode(), engine::GlyphRenderMode::SDF);
  EXPECT_EQ(enye->atlasWidth(), 256);
  EXPECT_TRUE(enye->HasCharacter(0x00D1));
  EXPECT_EQ(p->mainFont->LookupOwner(0x00D1), nullptr) << "the foreign entry is gone";
  // The Ñ font comes first, then the locale's font, then the rest. Each font falls back only to
  // those after it: Ñ to default and tc, default to tc, tc to none, so the chain has no loop.
  EXPECT_EQ(p->mainFont->fallbackFontAssetTable,
            (std::vector<engine::FontAsset*>{enye, p->notoDefault, p->notoTc}));
  EXPECT_EQ(enye->fallbackFontAssetTable, (std::vector<engine::FontAsset*>{p->notoDefault, p->notoTc}));
  EXPECT_EQ(p->notoDefault->fallbackFontAssetTable, std::vector<engine::FontAsset*>{p->notoTc});
  EXPECT_TRUE(p->notoTc->fallbackFontAssetTable.empty());
  // No frame runs after the switch, so the chain must be rebuilt within this call. Now tc leads,
  // and default's old link to tc must be emptied or the two would point at each other.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("zh-TW"));
  EXPECT_EQ(p->mainFont->fallbackFontAssetTable, (std::vector<engine::FontAsset*>{enye, p->notoTc, p->notoDefault}));
  EXPECT_EQ(p->notoTc->fallbackFontAssetTable, std::vector<engine::FontAsset*>{p->notoDefault});
  EXPECT_TRUE(p->notoDefault->fallbackFontAssetTable.empty());
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("es"));
  EXPECT_EQ(LocalizationPrewarmer::uppercaseEnyeFallback, enye);
  // Three builds of the chain, for en, zh-TW and es, share a single attempt at making the Ñ font.
  EXPECT_EQ(p->enyeAttempts, 1);
  EXPECT_EQ(p->mainFont->fallbackFontAssetTable[1], p->notoDefault);
  EXPECT_EQ(p->mainFont->FindFontFor(0x00D1), enye);
  LocalizationPrewarmer::uppercaseEnyeFallback = nullptr;
}

}  // namespace
