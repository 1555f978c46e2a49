// The crosshair: the aim point from the height setting, shown while an aimable weapon is held and
// aimed, the ring's size from the movement (eased, still while paused), the hover colour chosen
// only when the hover state changes, and the size and alpha settings.
#include "ui/hud/crosshair_ui.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/save_manager.h"
#include "support/combat_stage.h"
#include "support/run_fixture.h"
#include "ui/hud/hud_services.h"
#include "ui/menus/current_settings.h"

namespace {

// Steps the crosshair widget on a combat stage while the tests feed it a made-up aim state. The
// fixture replaces the global HudServices::aim hook with a lambda that returns its own aim struct,
// so a test changes fields, advances the stage and reads the ring, the dot and their colours.
// Settings are written straight into the saved config; the aim point is read from there, while
// size and alpha are applied when the settings event is raised. The hover tests turn the camera
// until the ray through the aim point meets a dummy enemy. Hooks and the pause flag are global, so
// they are put back after use.
TEST(CrosshairAimPointTest, TheHeightSettingPlacesItAboveTheCentre) {
  engine::Engine::Reset();
  engine::Screen::SetResolution(1920, 1080, false);
  EXPECT_EQ(CrosshairUi::GetCrosshairRaycastPosition(), engine::Vector3(960, 688.5f, 0)) << "no saves: 0.5";
  testsupport::TestSaves saves;
  struct Row {
    float height, y;
  };
  // Heights are clamped to 0..1 and mapped linearly onto 567..810, which is 52.5% to 75% of the
  // 1080 rows. So 0.5 gives 567 + 0.5 * 243 = 688.5, 2 counts as 1 and -1 counts as 0.
  for (Row r : {Row{0.5f, 688.5f}, Row{0, 567}, Row{2, 810}, Row{-1, 567}}) {
    saves.saves.config->cfGameSettings.crosshair_height = r.height;
    EXPECT_EQ(CrosshairUi::GetCrosshairRaycastPosition(), engine::Vector3(960, r.y, 0)) << "height " << r.height;
  }
  engine::Engine::Reset();
}

class CrosshairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = std::make_unique<combattest::CombatStage>();
    engine::Screen::SetResolution(1920, 1080, false);
    saves = std::make_unique<testsupport::TestSaves>();
    saved = HudServices::aim;
    // Returns a copy of the current fields on each call, so a test's change is seen at the next
    // one. The lambda holds this fixture's pointer and must not outlive it.
    HudServices::aim = [this]() -> std::optional<HudAim> { return aim; };
    aim.hasWeaponInventory = true;
    aim.hasInput = true;
    aim.hasMovement = true;
    aim.movementState = 1;
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Crosshair");
    root->Stretch();
    // The root stays inactive while it is being wired, so the widget already has its parent, group
    // and images when it becomes active.
    root->gameObject().SetActive(false);
    ui = root->gameObject().AddComponent<CrosshairUi>();
    engine::RectTransform* parent = engine::ui::CreateChild(root->transform(), "Parent");
    ui->parentCrosshair = parent;
    ui->group = root->gameObject().AddComponent<engine::CanvasGroup>();
    ui->crosshairOuter = engine::ui::CreateChild<engine::Image>(parent->transform(), "Ring");
    // 40 is also the ring's size at rest, so the ring does not resize until a test changes the
    // movement.
    ui->crosshairOuter->rectTransform()->sizeDelta = {40, 40};
    ui->crosshairInner = engine::ui::CreateChild<engine::Image>(parent->transform(), "Dot");
    // Both images start hidden, so a visible ring is the widget's own doing.
    ui->crosshairOuter->gameObject().SetActive(false);
    ui->crosshairInner->gameObject().SetActive(false);
    root->gameObject().SetActive(true);
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
  }
  // The hook goes back first, because the lambda points into this fixture. The saves and the stage
  // are then released in the reverse order of their creation.
  void TearDown() override {
    HudServices::aim = saved;
    MyTime::paused = false;
    saves.reset();
    stage.reset();
  }
  float Ring() const { return ui->crosshairOuter->rectTransform()->sizeDelta.x; }
  bool Shown() const { return ui->crosshairOuter->gameObject().activeSelf(); }

  std::unique_ptr<combattest::CombatStage> stage;
  std::unique_ptr<testsupport::TestSaves> saves;
  decltype(HudServices::aim) saved;
  HudAim aim;
  CrosshairUi* ui = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(CrosshairTest, ShownWhileAnAimableWeaponIsHeldAndAimed) {
  stage->Frames(1);
  EXPECT_FALSE(Shown());
  aim.aiming = true;
  stage->Frames(1);
  EXPECT_FALSE(Shown()) << "no aimable weapon";
  aim.hasAimableWeapon = true;
  stage->Frames(1);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(ui->crosshairInner->gameObject().activeSelf());
  aim.aiming = false;
  stage->Frames(1);
  EXPECT_FALSE(Shown()) << "releasing the aim hides it at the next frame";
  aim.aiming = true;
  aim.hasWeaponInventory = false;
  // Aim and aimable weapon are both set here, so the ring would appear if the missing inventory
  // were ignored. The widget leaves the images as they were, which is hidden after the previous
  // step.
  stage->Frames(1);
  EXPECT_FALSE(Shown()) << "without a weapon inventory nothing changes";
}

TEST_F(CrosshairTest, TheRingSizeFollowsTheMovementAtRateSix) {
  aim.aiming = aim.hasAimableWeapon = true;
  struct Row {
    int state;
    float speed;
    float target;
    const char* what;
  };
  // The states combine as bits: 20 is 16 + 4 and 24 is 16 + 8. Airborne alone gives 65 whatever
  // the speed, but together with crouching or sliding the speed decides: above 5 gives 50,
  // otherwise 40.
  const Row rows[] = {{1, 0, 40, "at rest"},
                      {8, 5, 40, "exactly 5 stays at rest"},
                      {8, 5.5f, 50, "above 5"},
                      {16, 0, 65, "airborne"},
                      {20, 0, 40, "airborne while crouching falls to the speed test"},
                      {24, 9, 50, "airborne while sliding, fast"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    aim.movementState = r.state;
    aim.speed = r.speed;
    // Each row starts from the size where the previous one settled, so the expected step is worked
    // out from this reading and not from 40.
    const float before = Ring();
    stage->Frames(1);
    EXPECT_EQ(ui->desiredSize, r.target);
    // One frame closes 6 * dt of the gap. With a dt of 1/60 that is a tenth, so a ring at 40
    // heading for 50 would reach 41.
    EXPECT_NEAR(Ring(), before + (r.target - before) * 6 * engine::Time::deltaTime(), 1e-3f);
    stage->Frames(120);
    EXPECT_NEAR(Ring(), r.target, 0.01f);
  }
  EXPECT_EQ(ui->crosshairOuter->rectTransform()->sizeDelta.y, Ring()) << "width and height alike";
}

TEST_F(CrosshairTest, WhilePausedTheRingNeitherMovesNorResizes) {
  aim.aiming = aim.hasAimableWeapon = true;
  stage->Frames(1);
  MyTime::paused = true;
  // Airborne would pull the ring towards 65, and the height of 1 set below would lift the aim
  // point to 810. Either change would show within the 30 frames if the pause did not hold it.
  aim.movementState = 16;
  const float before = Ring();
  const engine::Vector2 placed = ui->parentCrosshair->anchoredPosition;
  saves->saves.config->cfGameSettings.crosshair_height = 1;
  stage->Frames(30);
  EXPECT_EQ(Ring(), before);
  EXPECT_EQ(ui->parentCrosshair->anchoredPosition, placed);
  EXPECT_TRUE(Shown()) << "it stays visible";
  MyTime::paused = false;
  stage->Frames(1);
  EXPECT_GT(Ring(), before);
}

TEST_F(CrosshairTest, ItSitsAtTheAimPoint) {
  aim.aiming = aim.hasAimableWeapon = true;
  stage->Frames(2);
  engine::Vector3 corners[4];
  ui->crosshairOuter->rectTransform()->GetWorldCorners(corners);
  // Corners 0 and 2 lie diagonally opposite, so their mean is the ring's centre whatever its size.
  const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  EXPECT_NEAR(centre.x, 960, 0.5f);
  EXPECT_NEAR(centre.y, 688.5f, 0.5f);
}

TEST_F(CrosshairTest, TheHoverColourChangesOnlyWithTheHoverState) {
  Enemy* enemy = stage->AddDummy({0, 0, 10});
  (void)enemy;
  // The aim point lies above the centre: tilt the camera so its ray passes through the dummy.
  camera->transform().SetPosition({0, 0, 0});
  const engine::Ray straight = camera->ScreenPointToRay(CrosshairUi::GetCrosshairRaycastPosition());
  // Takes the ray's direction with the camera unturned, then applies the rotation that brings it
  // onto +z, where the dummy stands 10 units away. The centre of the view then points elsewhere,
  // so a hover shows that the ray goes through the aim point.
  camera->transform().SetRotation(engine::Quaternion::FromToRotation(straight.direction, {0, 0, 1}));
  aim.aiming = aim.hasAimableWeapon = true;
  stage->Steps(1);
  EXPECT_TRUE(ui->hoveringEnemy);
  EXPECT_EQ(ui->crosshairOuter->color, ui->hoveringEnemyColor);
  EXPECT_EQ(ui->crosshairInner->color, ui->hoveringEnemyColor);
  // Changing the field in mid-hover is the probe: a widget that wrote its colour every frame would
  // turn green here.
  ui->hoveringEnemyColor = engine::Color(0, 1, 0, 1);
  stage->Steps(2);
  EXPECT_NE(ui->crosshairOuter->color, ui->hoveringEnemyColor) << "still hovering: no new colour";
  camera->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  stage->Steps(1);
  EXPECT_FALSE(ui->hoveringEnemy);
  EXPECT_EQ(ui->crosshairOuter->color, engine::Color(1, 1, 1, 1)) << "white on a miss";
}

TEST_F(CrosshairTest, AMarkedEnemyTakesTheMarkedColourWhenTheHoverBeginsOnIt) {
  Enemy* enemy = stage->AddDummy({0, 0, 10});
  bool marked = false;
  // Restores the global hook in its destructor, so it also happens when the ASSERT below leaves
  // the test early. The hook installed next refers to this test's locals and would dangle
  // otherwise.
  struct Restore {
    decltype(HudServices::isMarkedEnemy) saved = HudServices::isMarkedEnemy;
    ~Restore() { HudServices::isMarkedEnemy = saved; }
  } restore;
  // Captures marked by reference, so flipping the variable changes the answer without installing
  // the hook again.
  HudServices::isMarkedEnemy = [&](const Enemy& e) { return marked && &e == enemy; };
  camera->transform().SetPosition({0, 0, 0});
  const engine::Ray straight = camera->ScreenPointToRay(CrosshairUi::GetCrosshairRaycastPosition());
  const engine::Quaternion onTarget = engine::Quaternion::FromToRotation(straight.direction, {0, 0, 1});
  camera->transform().SetRotation(onTarget);
  aim.aiming = aim.hasAimableWeapon = true;
  // If the two colours were equal, the checks below could not tell a marked enemy from an unmarked
  // one.
  ASSERT_NE(ui->hoveringEnemyColor, ui->hoveringMarkedEnemyColor);
  stage->Steps(1);
  EXPECT_EQ(ui->crosshairOuter->color, ui->hoveringEnemyColor) << "unmarked";
  marked = true;
  stage->Steps(2);
  EXPECT_EQ(ui->crosshairOuter->color, ui->hoveringEnemyColor) << "marked while hovered: the first colour stays";
  // Looking away ends the hover. Turning back starts a new one, and only then is the mark looked
  // at again.
  camera->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  stage->Steps(1);
  EXPECT_EQ(ui->crosshairOuter->color, engine::Color(1, 1, 1, 1));
  camera->transform().SetRotation(onTarget);
  stage->Steps(1);
  EXPECT_EQ(ui->crosshairOuter->color, ui->hoveringMarkedEnemyColor);
  EXPECT_EQ(ui->crosshairInner->color, ui->hoveringMarkedEnemyColor);
}

TEST_F(CrosshairTest, SizeAndAlphaSettingsApplyOnChange) {
  saves->saves.config->cfGameSettings.crosshair_size = 1.5f;
  saves->saves.config->cfGameSettings.crosshair_alpha = 0.4f;
  // Writing the config raises no event, so the group must still have its old alpha at this point.
  EXPECT_NE(ui->group->alpha, 0.4f);
  // The arguments are the setting's name, its old value and its new value; the new value matches
  // what was written to the config.
  CurrentSettings::A_SettingUpdated.Raise("crosshair_alpha", std::any(1.0f), std::any(0.4f));
  EXPECT_FLOAT_EQ(ui->group->alpha, 0.4f);
  CurrentSettings::A_SettingUpdated.Raise("crosshair_size", std::any(0.9f), std::any(1.5f));
  EXPECT_EQ(ui->parentCrosshair->transform().localScale(), engine::Vector3(1.5f, 1.5f, 1.5f));
}

}  // namespace
