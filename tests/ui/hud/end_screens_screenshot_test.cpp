// The pause window, the statistics page and the victory card drawn on offscreen GL over a lit
// stage colour, checked on pixels; and the death's post-processing applied to the screen.
#include <gtest/gtest.h>

#include "core/data/weapon_data.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"
#include "progression/run_stats.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "support/software_gl.h"
#include "ui/framework/text_services.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/hud/victory_screen.h"

namespace {

using engine::Engine;

// Brings up the real renderer on an offscreen video driver with the project's shaders and content,
// then a HUD over a plain green camera background. A test acts on ui, runs frames to let fades
// finish, calls Grab, and then checks pixels through At and LightPixels or looks elements up in
// the last frame's draw list.
class EndShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Reset();
    WindowManager::Reset();
    ButtonManager::Reset();
    engine::RenderOptions o;
    o.width = 960;
    o.height = 540;
    o.shaderFolder = std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders";
    // Nothing below makes sense without GL, since the tests compare the pixels it draws.
    ASSERT_EQ(engine::RenderSystem::Initialize(o), engine::RenderBackend::GL);
    engine::RenderSystem::InstallLoopHooks();
    // The content's texts, fonts and sprites, as the program's boot installs them.
    TextServices::Install(std::string(QUILLRUN_SOURCE_DIR) + "/content");
    ASSERT_NE(engine::SpriteAsset::defaultAsset(), nullptr);
    MyTime::Init();
    MyTime::paused = false;
    UiManager::Instance = {};
    RunStats::Reset();
    // These hooks are static, so they are kept here and put back in TearDown.
    savedHasStage_ = RunState::hasStage;
    savedPlaying_ = RunState::isPlaying;
    savedRead_ = UpgradeInventoryUI::readInventory;
    savedTier_ = HudRunServices::tierIndex;
    RunState::hasStage = [] { return true; };
    RunState::isPlaying = [] { return true; };
    UpgradeInventoryUI::readInventory = []() -> std::optional<InventorySnapshot> {
      // Static because the snapshot holds pointers to the weapons, which must stay valid after the
      // lambda returns.
      static WeaponData bow, axe;
      InventorySnapshot held;
      held.availableWeaponSlots = 2;
      held.weapons = {&bow, &axe};
      return held;
    };
    saves = std::make_unique<testsupport::TestSaves>();
    camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->gameObject().SetTag("MainCamera");
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    // In bytes this is about (51, 153, 64), the starting point of the colour checks below.
    camera->backgroundColor = engine::Color(0.2f, 0.6f, 0.25f, 1);  // the stage's green
    engine::GameObject* go = engine::GameObject::Create("HUD");
    // The HUD stays inactive until all its windows are built, then gets one frame before a test
    // touches it.
    go->SetActive(false);
    ui = go->AddComponent<UiManager>();
    BuildRewardWindows(*go, *ui);
    go->SetActive(true);
    Engine::RunFrames(1);
  }
  void TearDown() override {
    RunState::hasStage = savedHasStage_;
    RunState::isPlaying = savedPlaying_;
    UpgradeInventoryUI::readInventory = savedRead_;
    HudRunServices::tierIndex = savedTier_;
    engine::SpriteAsset::SetDefault(nullptr);
    testsupport::ClearLocalization();
    WindowManager::Reset();
    ButtonManager::Reset();
    Engine::Reset();
    UiManager::Instance = {};
    RunStats::Reset();
    MyTime::paused = false;
    saves.reset();
    // The renderer goes last, after the objects that draw through it are reset.
    engine::RenderSystem::Shutdown();
  }
  // Counts y from the bottom, like the UI rects, while the buffer starts with the top row: at a
  // height of 540, y = 5 reads row 534. Pixels are four bytes and the alpha is left out. There is
  // no bounds check, so callers clamp, and a Grab must come first because it fills pixels, w and
  // h.
  std::array<int, 3> At(int x, int y) const {
    const uint8_t* p =
        &pixels[(static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Draws one frame and copies it before EndFrame. The read also sets w and h, which the tests use
  // for their coordinates.
  void Grab(const char* keepAs) {
    engine::ui::BuildDrawList();
    engine::RenderSystem::DrawFrame();
    auto px = engine::RenderSystem::ReadScreenPixels(w, h);
    ASSERT_TRUE(px) << px.message();
    pixels = std::move(px.value());
    // Pictures are written just when this variable names a folder, and a failed save does not fail
    // the test.
    if (const char* dir = std::getenv("QUILLRUN_UI_SHOTS"))
      (void)engine::RenderSystem::SaveScreenshot(std::string(dir) + "/" + keepAs + ".png");
    engine::RenderSystem::EndFrame();
  }
  // Light pixels (text) inside a drawn element's rect.
  int LightPixels(const char* element) const {
    const engine::UiElementRecord* e = engine::RenderSystem::lastFrame().ui.Find(element);
    // An element that was not drawn gives -1, which differs from 0 for one drawn without light
    // pixels; both fail a check for more than 30.
    if (!e) return -1;
    int light = 0;
    // Cut to the screen, because a rect may reach past its edges and At does not check.
    for (int y = std::max(0, static_cast<int>(e->rect.yMin())); y < std::min(h, static_cast<int>(e->rect.yMax())); ++y)
      for (int x = std::max(0, static_cast<int>(e->rect.xMin())); x < std::min(w, static_cast<int>(e->rect.xMax())); ++x) {
        auto p = At(x, y);
        // All three channels must be above 180, so text in a strong colour does not count as
        // light.
        light += p[0] > 180 && p[1] > 180 && p[2] > 180;
      }
    return light;
  }

  engine::Camera* camera = nullptr;
  UiManager* ui = nullptr;
  std::unique_ptr<testsupport::TestSaves> saves;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;

 private:
  std::function<bool()> savedHasStage_, savedPlaying_;
  std::function<std::optional<InventorySnapshot>()> savedRead_;
  std::function<int()> savedTier_;
};

TEST_F(EndShotTest, ThePauseWindowDimsTheStageAndShowsItsTitleButtonsInventoryAndStats) {
  ui->pause->Pause();
  Engine::RunFrames(3);
  Grab("pause");
  auto corner = At(5, 5);
  // The undimmed green is 0.6 * 255 = 153, so the dim has to take it below half of that, 76.5.
  EXPECT_LT(corner[1], 0.6f * 255 * 0.5f) << "the stage's green is dimmed";
  EXPECT_GT(corner[1], corner[0]) << "still green below the dim";
  for (const char* label : {"PauseTitle", "PauseResumeLabel", "PauseExitLabel"})
    EXPECT_GT(LightPixels(label), 30) << label << " is not blank";
  const engine::UiDrawList& drawn = engine::RenderSystem::lastFrame().ui;
  EXPECT_NE(drawn.Find("PauseInventoryPanel"), nullptr);
  EXPECT_NE(drawn.Find("StatsPanel"), nullptr);
}

TEST_F(EndShotTest, TheStatisticsPageShowsTheSummaryAndOneRowPerDamageSource) {
  RunStats::AddValue("kills", 321);
  for (auto [source, damage] : {std::pair{"Bow", 5000.0f}, std::pair{"Axe", 2000.0f}, std::pair{"Thorns", 500.0f}}) {
    // Each source name gets one hit, so three names must end up as three rows.
    DamageContainer hit(1, source);
    hit.damage = damage;
    RunStats::OnEnemyDamaged(nullptr, hit);
  }
  MyTime::time += 10;
  ui->deathScreen->ShowStats();
  Engine::RunFrames(240);  // the group's fade-in
  Grab("statistics");
  EXPECT_GT(LightPixels("SummaryStats"), 30);
  EXPECT_GT(LightPixels("StatsTitle"), 30);
  // Three rows, stacked top to bottom, each with light text in its damage label.
  const engine::UiDrawList& drawn = engine::RenderSystem::lastFrame().ui;
  int rows = 0;
  // Starts far above the screen so that the first row passes the comparison.
  float lastY = 1e9f;
  for (int i = 0; i < drawn.elementCount; ++i) {
    const engine::UiElementRecord& e = drawn.elements[static_cast<std::size_t>(i)];
    // A row may carry the suffix of an instantiated copy or the plain name; both count.
    if (e.element != "DamageRow(Clone)" && e.element != "DamageRow") continue;
    ++rows;
    // In these rects y grows upwards, so a lower row has a smaller y.
    EXPECT_LT(e.rect.center().y, lastY) << "each row below the one before";
    lastY = e.rect.center().y;
  }
  EXPECT_EQ(rows, 3);
}

TEST_F(EndShotTest, TheVictoryCardIsTintedByTheTierAndCountsTheSilver) {
  // SetUp saves this hook without replacing it, so TearDown undoes the change made here.
  HudRunServices::tierIndex = [] { return 2; };
  RunStats::AddValue("silverEarned", 42);
  DeathScreen& screen = *ui->deathScreen;
  // The flag goes in before ShowStats, which is the call that brings the page up.
  screen.tierVictory = true;
  screen.ShowStats();
  // A third of a second in, the burst's sparks fly over the card in the tier's colour.
  Engine::RunFrames(20);
  Grab("victory-burst");
  {
    // The record belongs to the last frame, so it is used and dropped inside this block, before
    // the next Grab draws another.
    const engine::UiElementRecord* burst = engine::RenderSystem::lastFrame().ui.Find("VictoryBurst");
    ASSERT_NE(burst, nullptr);
    EXPECT_GT(burst->quadCount, 20);
    const engine::Color tier = MyColorUtility::GetTierColor(2);
    int sparks = 0;
    for (const engine::UiQuadRecord& q : engine::RenderSystem::lastFrame().ui.QuadsOf(*burst)) {
      // Samples the middle of each spark's quad, clamped because a spark may have flown off the
      // screen.
      auto p = At(std::clamp(static_cast<int>(q.min.x + q.max.x) / 2, 0, w - 1),
                  std::clamp(static_cast<int>(q.min.y + q.max.y) / 2, 0, h - 1));
      // A wide tolerance of 60 per channel leaves room for blending with the card. Not every quad
      // has to match; more than 10 is enough.
      sparks += std::abs(p[0] - tier.r * 255) < 60 && std::abs(p[1] - tier.g * 255) < 60 && std::abs(p[2] - tier.b * 255) < 60;
    }
    EXPECT_GT(sparks, 10) << "sparks drawn in the tier colour";
  }
  // At the 60 frames a second implied above, this is three more seconds, by which time the burst
  // must be gone.
  Engine::RunFrames(180);
  Grab("victory");
  EXPECT_EQ(engine::RenderSystem::lastFrame().ui.Find("VictoryBurst"), nullptr) << "the burst is over";
  const engine::Color bg = VictoryScreen::GetBackgroundColor();
  auto corner = At(5, 5);
  // The card covers the stage at 99 percent, so 1 percent of the stage's colour remains: for red
  // 0.01 * 0.2 * 255, about 0.5. The tolerance is 6 levels.
  EXPECT_NEAR(corner[0], bg.r * 255 * 0.99f + 0.01f * 0.2f * 255, 6);
  EXPECT_NEAR(corner[1], bg.g * 255 * 0.99f + 0.01f * 0.6f * 255, 6);
  EXPECT_NEAR(corner[2], bg.b * 255 * 0.99f + 0.01f * 0.25f * 255, 6);
  EXPECT_GT(LightPixels("VictorySilver"), 30);
  // The title carries the tier's colour.
  const engine::Color tier = MyColorUtility::GetTierColor(2);
  const engine::UiElementRecord* title = engine::RenderSystem::lastFrame().ui.Find("VictoryTitle");
  ASSERT_NE(title, nullptr);
  int tinted = 0;
  for (int y = static_cast<int>(title->rect.yMin()); y < static_cast<int>(title->rect.yMax()); ++y)
    for (int x = static_cast<int>(title->rect.xMin()); x < static_cast<int>(title->rect.xMax()); ++x) {
      auto p = At(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
      // Half the tolerance used for the sparks.
      tinted += std::abs(p[0] - tier.r * 255) < 30 && std::abs(p[1] - tier.g * 255) < 30 && std::abs(p[2] - tier.b * 255) < 30;
    }
  EXPECT_GT(tinted, 30);
}

// Compares the same empty stage before and after grading. The centre shows the loss of colour, and
// the corner against that centre shows the vignette.
TEST_F(EndShotTest, TheDeathsGradingGreysAndDarkensTheStage) {
  Grab("before-death");
  auto before = At(w / 2, h / 2);
  auto* pp = engine::GameObject::Find("DeathPP")->GetComponent<DeathPP>();
  ASSERT_TRUE(pp && pp->cg && pp->vignette);
  pp->OnDied();
  // The values are set by hand after OnDied with no frame run in between, so Grab draws exactly
  // these. Zero exposure leaves the brightness alone, so the dark corner comes from the vignette.
  pp->cg->postExposure = 0;
  pp->cg->saturation = -100;
  pp->vignette->intensity = 1;
  Grab("after-death");
  auto centre = At(w / 2, h / 2);
  EXPECT_LT(std::abs(centre[0] - centre[1]), 6) << "saturation -100 is grey";
  // The background's green is 0.4 * 255 = 102 above its red, so a grey result cannot come from a
  // stage that was grey already.
  EXPECT_GT(before[1] - before[0], 60) << "it was green";
  auto corner = At(2, 2);
  EXPECT_LT(corner[1], centre[1] - 20) << "the vignette darkens the corners";
}

}  // namespace
