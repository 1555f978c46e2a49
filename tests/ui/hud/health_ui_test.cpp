// The health bar: ratios of health, shield and overheal, the texts, the bar colour setting, the
// show_hud fade, redrawing only on the health model's events, the bar that floats by the player,
// and the low-health vignette.
#include "ui/hud/health_ui.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "player/player_health.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "support/stat_run.h"
#include "ui/hud/hud_services.h"
#include "ui/menus/current_settings.h"
#include "world/spawn_player_portal.h"

namespace {

// Writes numbers straight into a PlayerHealth, raises its static events and reads the result from
// the bars' x scale and the label texts. HealthUiTest builds the HUD's own bar.
// FollowPlayerBarTest extends it with a second HealthUI that floats in the world, and LowHpUiTest
// covers the vignette with a fixture of its own. The camera and the danger value come through
// static HudServices hooks, which the fixtures save and put back. A changed field shows nothing
// until an event is raised, so the order is always write, raise, then read.
class HealthUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetStatStatics();
    saves = std::make_unique<testsupport::TestSaves>();
    run = std::make_unique<testsupport::StatRun>();
    // PlayerHealth is built on the run's stats, so the run has to exist first and outlive it.
    health = std::make_unique<PlayerHealth>(*run->stats);
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Health");
    root->gameObject().SetActive(false);  // configured before it wakes, as a scene build does
    ui = root->gameObject().AddComponent<HealthUI>();
    ui->healthBar = &engine::ui::CreateChild<engine::Image>(root->transform(), "HpFill")->transform();
    engine::RectTransform* shieldParent = engine::ui::CreateChild(root->transform(), "Shield");
    // The shield fill gets a parent of its own because HealthUI shows and hides the shield through
    // that parent.
    ui->shieldBar = &engine::ui::CreateChild<engine::Image>(shieldParent->transform(), "ShieldFill")->transform();
    ui->overhealBar = &engine::ui::CreateChild<engine::Image>(root->transform(), "OverhealFill")->transform();
    ui->t_hp = engine::ui::CreateChild<engine::Label>(root->transform(), "HpText");
    ui->t_shield = engine::ui::CreateChild<engine::Label>(root->transform(), "ShieldText");
    ui->canvasGroup = root->gameObject().AddComponent<engine::CanvasGroup>();
    root->gameObject().SetActive(true);
    engine::Engine::RunFrame(1.0 / 60);
  }
  // The engine is reset while the models still exist, so that no component is left pointing at a
  // freed one. The models then go in reverse order of creation, health before the run it was built
  // on.
  void TearDown() override {
    engine::Engine::Reset();
    health.reset();
    run.reset();
    saves.reset();
    EngineTest::TearDown();
  }
  // Sets the fields directly, with no clamping, so tests can use values such as -5 of 100. Each
  // call raises one event and so causes a redraw; a test that counts redraws takes its starting
  // count after this.
  void Set(int hp, int maxHp, float overheal, float maxOverheal, float shield = 0, float maxShield = 0) {
    health->hp = hp;
    health->maxHp = maxHp;
    health->overheal = overheal;
    health->maxOverheal = maxOverheal;
    health->shield = shield;
    health->maxShield = maxShield;
    PlayerHealth::A_MaxValuesChanged.Raise(health.get());
  }
  // A bar is drawn by scaling its fill along x: 0 is empty and 1 is full.
  static float X(const engine::Handle<engine::Transform>& t) { return t->localScale().x; }
  // Raises the event alone and leaves the saved config as it was. Both values are wrapped as int,
  // the type a listener has to unwrap.
  void ChangeSetting(const char* key, int oldValue, int newValue) {
    CurrentSettings::A_SettingUpdated.Raise(key, std::any(oldValue), std::any(newValue));
  }

  std::unique_ptr<testsupport::TestSaves> saves;
  std::unique_ptr<testsupport::StatRun> run;
  std::unique_ptr<PlayerHealth> health;
  HealthUI* ui = nullptr;
};

TEST_F(HealthUiTest, BarsAndTextsFollowTheHealthModel) {
  // The expected bar values are ratios after clamping to 0..1, while the text keeps the raw
  // numbers: 150 of 100 draws a full bar but reads "150/100".
  struct Row {
    int hp, maxHp;
    float overheal, maxOverheal, shield, maxShield;
    float hpBar, overhealBar, shieldBar;
    const char* hpText;
    bool shieldShown;
    const char* what;
  };
  // The first row has two different maxima. The text adds the current overheal to both sides, 50 +
  // 25 and 100 + 25, while the overheal bar divides by the largest possible total, 25 / 150 =
  // 0.167.
  const Row rows[] = {
      {50, 100, 25, 50, 0, 0, 0.5f, 25.0f / 150.0f, 0, "75/125", false, "overheal measured against 50 + 100"},
      {100, 100, 0, 0, 30, 40, 1, 0, 0.75f, "100/100", true, "a shield shows its parent"},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, "0/0", false, "a maximum of 0: empty bars"},
      {-5, 100, 0, 0, 0, 0, 0, 0, 0, "-5/100", false, "a negative value: empty"},
      {150, 100, 0, 0, 0, 0, 1, 0, 0, "150/100", false, "above the maximum: full"},
      {1234, 2000, 0, 0, 0, 0, 0.617f, 0, 0, "1,234/2,000", false, "group separators"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Set(r.hp, r.maxHp, r.overheal, r.maxOverheal, r.shield, r.maxShield);
    EXPECT_NEAR(X(ui->healthBar), r.hpBar, 1e-6f);
    EXPECT_NEAR(X(ui->overhealBar), r.overhealBar, 1e-6f);
    EXPECT_NEAR(X(ui->shieldBar), r.shieldBar, 1e-6f);
    // Height must not change with the ratio.
    EXPECT_EQ(ui->healthBar->localScale().y, 1);
    EXPECT_EQ(ui->t_hp->text(), r.hpText);
    EXPECT_EQ(ui->shieldBar->parent()->gameObject().activeSelf(), r.shieldShown);
  }
  // Shield is a float, and its text is rounded to the nearest whole number, not cut off: 12.6
  // reads 13.
  Set(100, 100, 0, 0, 12.6f, 40);
  EXPECT_EQ(ui->t_shield->text(), "13/40");
}

TEST_F(HealthUiTest, BrokenNumbersDrawEmptyBarsNeverNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Infinities may end at either end of the bar; a NaN is held to 0 by the checks after the loop.
  // A NaN scale would otherwise spread into the transform and whatever is computed from it.
  for (float value : {nan, inf, -inf}) {
    HealthUI::UpdateHealthBar(ui->shieldBar.get(), value, 10);
    const float x = X(ui->shieldBar);
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(x == 0 || x == 1);
  }
  // A NaN maximum counts as no maximum and draws an empty bar, just as a maximum of 0 does.
  HealthUI::UpdateHealthBar(ui->shieldBar.get(), 5, nan);
  EXPECT_EQ(X(ui->shieldBar), 0);
  HealthUI::UpdateHealthBar(ui->shieldBar.get(), nan, 10);
  EXPECT_EQ(X(ui->shieldBar), 0);
  HealthUI::UpdateHealthBar(nullptr, 5, 10);  // a missing bar is skipped
}

TEST_F(HealthUiTest, ItRedrawsOnlyOnItsFiveEvents) {
  Set(50, 100, 0, 0);
  const int before = ui->redraws();
  // Changed with no event raised, so the bar has to keep showing 50 of 100 until the damage event
  // below.
  health->hp = 10;
  engine::Engine::RunFrames(5, 1.0 / 60);
  EXPECT_EQ(ui->redraws(), before) << "frames alone redraw nothing";
  EXPECT_EQ(X(ui->healthBar), 0.5f) << "what was drawn stays";
  DamageContainer dc;
  PlayerHealth::A_TakeDamage.Raise(health.get(), dc, false);
  EXPECT_NEAR(X(ui->healthBar), 0.1f, 1e-6f);
  health->hp = 20;
  // The amount passed with the event plays no part in the drawing: the bar shows the model's hp,
  // 20 of 100.
  PlayerHealth::A_Heal.Raise(health.get(), 10.0f, false);
  EXPECT_NEAR(X(ui->healthBar), 0.2f, 1e-6f);
  health->hp = 30;
  PlayerHealth::A_OverhealUpdate.Raise(health.get());
  EXPECT_NEAR(X(ui->healthBar), 0.3f, 1e-6f);
  EXPECT_EQ(ui->redraws(), before + 3);
  // The events are static and carry the model they speak for, which can be null; a null one
  // neither redraws nor counts.
  PlayerHealth::A_OverhealUpdate.Raise(nullptr);
  EXPECT_EQ(ui->redraws(), before + 3) << "no health model: nothing";
}

TEST_F(HealthUiTest, TheBarColourFollowsTheSettingAtThreeQuartersAlpha) {
  auto* image = ui->healthBar->gameObject().GetComponent<engine::Image>();
  struct Row {
    int setting;
    engine::Color colour;
  };
  // The last row is a number outside the named colours, which falls back to red. The rows before
  // it end on red as well, so the order does not matter to the result.
  const Row rows[] = {{static_cast<int>(EHpBarColor::White), {1, 1, 1, 0.75f}},
                      {static_cast<int>(EHpBarColor::Blue), {0, 0, 1, 0.75f}},
                      {static_cast<int>(EHpBarColor::Magenta), {1, 0, 1, 0.75f}},
                      {static_cast<int>(EHpBarColor::Red), {1, 0, 0, 0.75f}},
                      {77, {1, 0, 0, 0.75f}}};
  for (const Row& r : rows) {
    // The config is not touched here, so the colour must come from the new value carried by the
    // event.
    ChangeSetting("hp_bar_color", 0, r.setting);
    EXPECT_EQ(image->color, r.colour) << "setting " << r.setting;
  }
}

TEST_F(HealthUiTest, ShowHudZeroHidesTheBar) {
  // Config and event carry the same value, as they do after a real change. The bar is hidden by
  // its group's alpha and not by switching the object off.
  saves->saves.config->cfGameSettings.show_hud = 0;
  ChangeSetting("show_hud", 1, 0);
  EXPECT_EQ(ui->canvasGroup->alpha, 0);
  saves->saves.config->cfGameSettings.show_hud = 1;
  ChangeSetting("show_hud", 0, 1);
  EXPECT_EQ(ui->canvasGroup->alpha, 1);
}

class FollowPlayerBarTest : public HealthUiTest {
 protected:
  // Builds on the base fixture, then points ui at a second HealthUI that has no bars or labels
  // assigned. The first one stays alive in the HUD and hears the same events.
  void SetUp() override {
    HealthUiTest::SetUp();
    saved = HudServices::cameraView;
    HudServices::cameraView = [this]() -> std::optional<HudServices::CameraView> { return view; };
    // The floating bar is a world object beside the player (its own canvas is in world space).
    engine::GameObject* holder = engine::GameObject::Create("PlayerHealthBar");
    holder->SetActive(false);
    holder->transform().SetLocalPosition({10, 20, 0});
    ui = holder->AddComponent<HealthUI>();
    // Set while the object is inactive, so the component already knows its mode when it wakes.
    ui->followPlayer = true;
    holder->SetActive(true);
  }
  void TearDown() override {
    HudServices::cameraView = saved;
    HealthUiTest::TearDown();
  }
  decltype(HudServices::cameraView) saved;
  std::optional<HudServices::CameraView> view;
};

TEST_F(FollowPlayerBarTest, ItShiftsTowardTheCamerasSideAsTheCameraLooksDown) {
  struct Row {
    engine::Vector3 forward;
    engine::Vector3 expected;
    const char* what;
  };
  const engine::Vector3 base{10, 20, 0};
  // The shift grows with the angle below the horizon: 90 degrees gives 2 and 45 degrees gives 1,
  // where a plain sine would give 1.41. Its direction is the horizontal part of the way from the
  // player to the camera at (-4, 10, 0), which is -x; the camera's height adds nothing.
  const Row rows[] = {
      {{0, 0, 1}, base, "level: unchanged"},
      {{0, 0.5f, 1}, base, "upward: unchanged"},
      {{0, -1, 0}, base + engine::Vector3(-2, 0, 0), "straight down: 2 toward the camera's side"},
      {engine::Vector3(0, -1, 1).normalized(), base + engine::Vector3(-1, 0, 0), "45 degrees down: 1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Put back for each row, so that a shift left by the row before cannot add up.
    ui->transform().SetLocalPosition(base);
    view = HudServices::CameraView{r.forward, {-4, 10, 0}, {0, 0, 0}};
    engine::Engine::RunFrame(1.0 / 60);
    EXPECT_LE((ui->transform().localPosition() - r.expected).magnitude(), 1e-4f);
  }
  // An empty view means the transform is not written at all, hence the exact comparison here.
  view.reset();
  ui->transform().SetLocalPosition(base);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(ui->transform().localPosition(), base) << "no camera or player: nothing";
}

TEST_F(FollowPlayerBarTest, ItHidesFromPortalOpenToClose) {
  SpawnPlayerPortal::A_PortalOpen.Raise();
  EXPECT_FALSE(ui->gameObject().activeSelf());
  // This event has to reach the bar while its own object is inactive. A subscription released on
  // deactivation would leave the bar hidden for good.
  SpawnPlayerPortal::A_PortalClosed.Raise();
  EXPECT_TRUE(ui->gameObject().activeSelf());
  // The flag is read when the event arrives, so clearing it after waking is enough to make the bar
  // ignore the portal.
  ui->followPlayer = false;
  SpawnPlayerPortal::A_PortalOpen.Raise();
  EXPECT_TRUE(ui->gameObject().activeSelf()) << "the HUD's own bar stays";
}

class LowHpUiTest : public testsupport::EngineTest {
 protected:
  // The danger hook returns an optional that starts empty, which is the case of a scene with no
  // player effects. The image starts with alpha 0.3, a value the later danger steps never produce,
  // so an untouched vignette can be told apart.
  void SetUp() override {
    EngineTest::SetUp();
    saved = HudServices::dangerValue;
    HudServices::dangerValue = [this]() -> std::optional<float> { return danger; };
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    auto* image = engine::ui::CreateChild<engine::Image>(canvas->transform(), "Vignette");
    image->color = engine::Color(0.6f, 0, 0, 0.3f);
    ui = image->gameObject().AddComponent<LowHpUi>();
    ui->vignette = image;
    ui->maxOpacity = 0.8f;
  }
  void TearDown() override {
    HudServices::dangerValue = saved;
    EngineTest::TearDown();
  }
  decltype(HudServices::dangerValue) saved;
  std::optional<float> danger;
  LowHpUi* ui = nullptr;
};

TEST_F(LowHpUiTest, TheVignetteAlphaIsTheDangerTimesItsOpacity) {
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(ui->vignette->color.a, 0.3f) << "no player effects: left as the scene made it";
  // Alpha is danger times maxOpacity, so 0.5 gives 0.4 and full danger stops at 0.8.
  for (float d : {0.0f, 0.5f, 1.0f}) {
    danger = d;
    engine::Engine::RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(ui->vignette->color.a, d * 0.8f);
    EXPECT_EQ(ui->vignette->color.r, 0.6f) << "the colour keeps its red, green and blue";
  }
  // A NaN danger hides the vignette; it must not keep the 0.8 from the step before.
  danger = std::numeric_limits<float>::quiet_NaN();
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(ui->vignette->color.a, 0);
}

}  // namespace
