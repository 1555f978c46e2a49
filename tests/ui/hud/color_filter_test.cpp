// Screen tints from stage volumes (only the camera counts, half the colour at alpha 0.6, an
// in-out-quad fade of 0.1 s that reverses from where it is, cleared by the player's start) and
// the three-share bars of the enemy-scaling rows.
#include "ui/hud/color_filter_ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// Drives the tint and bar widgets directly on a small canvas and compares them with computed
// values. The first fixture wires a ColorFilterUI to its image and canvas group and adds a volume,
// a collider tagged MainCamera and an untagged one. The tests mostly call the volume's trigger
// handlers by hand, then run engine frames and read the group's alpha; one moves a tagged body
// through a trigger box so that physics makes the calls. The second fixture builds a 200-wide bar
// with three segments and checks the widths and offsets that Set gives them.
constexpr double kFrame = 0.02;  // five frames make the 0.1 s fade

// The expected easing, written out separately from the widget. The two halves meet at 0.5, and the
// five frames of a fade give 0.08, 0.32, 0.68, 0.92 and 1.
float InOutQuad(float u) { return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); }

class ColorFilterTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    auto* tint = engine::ui::CreateChild<engine::Image>(canvas->transform(), "ColorFilter");
    tint->rectTransform()->Stretch();
    ui = tint->gameObject().AddComponent<ColorFilterUI>();
    ui->i_color = tint;
    ui->group = tint->gameObject().AddComponent<engine::CanvasGroup>();
    // The group starts transparent, so the first frame's alpha is measured from 0.
    ui->group->alpha = 0;
    volume = engine::GameObject::Create("Volume")->AddComponent<ColorFilter>();
    volume->color = engine::Color(0.8f, 0.4f, 1.0f, 1);
    camera = engine::GameObject::Create("CameraCollider");
    camera->SetTag("MainCamera");
    // Keeps this collider 50 units out, clear of the trigger box that the physics test adds to the
    // volume.
    camera->transform().SetPosition({-50, 0, 0});
    cameraCollider = camera->AddComponent<engine::SphereCollider>();
    other = engine::GameObject::Create("Crate")->AddComponent<engine::BoxCollider>();
  }
  float Alpha() const { return ui->group->alpha; }

  ColorFilterUI* ui = nullptr;
  ColorFilter* volume = nullptr;
  engine::GameObject* camera = nullptr;
  engine::Collider* cameraCollider = nullptr;
  engine::Collider* other = nullptr;
};

TEST_F(ColorFilterTest, OnlyTheCameraEntersAndItTintsWithHalfTheColour) {
  volume->OnTriggerEnter(*other);
  EXPECT_FALSE(ui->usingFilter) << "a collider without the camera's tag changes nothing";
  volume->OnTriggerEnter(*cameraCollider);
  EXPECT_TRUE(ui->usingFilter);
  // The volume's (0.8, 0.4, 1.0) is halved to (0.4, 0.2, 0.5). Alpha is the fixed 0.6, not half of
  // the volume's own alpha of 1.
  EXPECT_EQ(ui->i_color->color, engine::Color(0.4f, 0.2f, 0.5f, 0.6f));
  volume->OnTriggerExit(*other);
  EXPECT_TRUE(ui->usingFilter) << "nor does its leaving";
  volume->OnTriggerExit(*cameraCollider);
  EXPECT_FALSE(ui->usingFilter);
}

TEST_F(ColorFilterTest, TheTintFadesInOverATenthOfASecondAlongInOutQuad) {
  volume->OnTriggerEnter(*cameraCollider);
  for (int frame = 1; frame <= 5; ++frame) {
    engine::Engine::RunFrame(kFrame);
    // Each 0.02 s frame adds 0.02 / 0.1 = 0.2 of progress, and the alpha is the eased value of
    // that progress.
    EXPECT_NEAR(Alpha(), InOutQuad(0.2f * static_cast<float>(frame)), 1e-5f) << "frame " << frame;
  }
  EXPECT_NEAR(Alpha(), 1, 1e-6f);
  // Three more frames would carry unclamped progress to 1.6, so this also checks that it stops at
  // 1.
  engine::Engine::RunFrames(3, kFrame);
  EXPECT_NEAR(Alpha(), 1, 1e-6f) << "it holds while the camera stays inside";
}

TEST_F(ColorFilterTest, LeavingMidFadeReversesFromTheCurrentValue) {
  volume->OnTriggerEnter(*cameraCollider);
  engine::Engine::RunFrames(3, kFrame);  // 0.6 of the way in
  EXPECT_NEAR(ui->interpValue, 0.6f, 1e-5f);
  volume->OnTriggerExit(*cameraCollider);
  engine::Engine::RunFrame(kFrame);
  // interpValue is the linear progress and alpha is the eased reading of it. One frame back from
  // 0.6 gives 0.4, while a fade restarted from 1 would give 0.8.
  EXPECT_NEAR(ui->interpValue, 0.4f, 1e-5f) << "the fade goes back from where it was, not from 1";
  EXPECT_NEAR(Alpha(), InOutQuad(0.4f), 1e-5f);
  // The remaining 0.4 takes two frames at 0.2 each, so a fade cut short also ends sooner than a
  // full one.
  engine::Engine::RunFrames(2, kFrame);
  EXPECT_NEAR(Alpha(), 0, 1e-6f);
}

TEST_F(ColorFilterTest, ResetFadesTheTintOutEvenWithTheCameraStillInside) {
  volume->OnTriggerEnter(*cameraCollider);
  engine::Engine::RunFrames(5, kFrame);
  ui->ResetFilter();
  // Read after the reset, so the later comparison covers the frames of the fade. Clearing the
  // colour while alpha is still above 0 would change the tint visibly on its way out.
  const engine::Color kept = ui->i_color->color;
  engine::Engine::RunFrames(5, kFrame);
  EXPECT_NEAR(Alpha(), 0, 1e-6f);
  EXPECT_EQ(ui->i_color->color, kept) << "the colour stays for the fade";
  // No enter or exit is sent here, so a widget that polled whether the camera is inside would turn
  // the tint on again.
  engine::Engine::RunFrames(5, kFrame);
  EXPECT_FALSE(ui->usingFilter) << "it returns only on the next entry";
}

TEST_F(ColorFilterTest, ASecondVolumeReplacesTheColourAndLeavingEitherEndsTheTint) {
  auto* second = engine::GameObject::Create("Volume2")->AddComponent<ColorFilter>();
  second->color = engine::Color(0, 1, 0, 1);
  volume->OnTriggerEnter(*cameraCollider);
  second->OnTriggerEnter(*cameraCollider);
  EXPECT_EQ(ui->i_color->color, engine::Color(0, 0.5f, 0, 0.6f));
  // The camera has not left the second volume, yet the tint ends: volumes are neither counted nor
  // stacked, and the first colour does not come back.
  volume->OnTriggerExit(*cameraCollider);
  EXPECT_FALSE(ui->usingFilter);
}

TEST_F(ColorFilterTest, TheCameraFlyingIntoATriggerVolumeRaisesItThroughPhysics) {
  auto* box = volume->gameObject().AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  // The box reaches 2 units from the volume's centre on each axis, so x = 20 is well outside and x
  // = 0 is in the middle.
  box->SetSize({4, 4, 4});
  engine::GameObject* flying = engine::GameObject::Create("FlyingCamera");
  flying->SetTag("MainCamera");
  flying->transform().SetPosition({20, 0, 0});
  auto* body = flying->AddComponent<engine::Rigidbody>();
  // A kinematic body is not moved by gravity or forces, so the camera stays exactly where the test
  // puts it.
  body->SetIsKinematic(true);
  flying->AddComponent<engine::SphereCollider>();
  engine::Physics::SyncTransforms();
  engine::Engine::RunFrames(3, kFrame);
  EXPECT_FALSE(ui->usingFilter);
  flying->transform().SetPosition({0, 0, 0});
  // Frames have to run after each move, because the handlers are called from the physics step and
  // not by SetPosition.
  engine::Engine::RunFrames(3, kFrame);
  EXPECT_TRUE(ui->usingFilter);
  flying->transform().SetPosition({20, 0, 0});
  engine::Engine::RunFrames(3, kFrame);
  EXPECT_FALSE(ui->usingFilter);
}

class ScalingEntryTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    auto* row = engine::ui::CreateChild(canvas->transform(), "Row");
    entry = row->gameObject().AddComponent<ScalingEntry>();
    entry->t_text = engine::ui::CreateChild<engine::Label>(row->transform(), "Label");
    entry->parentSquare = engine::ui::CreateChild<engine::Image>(row->transform(), "Bar");
    entry->parentSquare->rectTransform()->sizeDelta = {200, 12};
    // Loops over the addresses of the entry's three fields, so each new image is stored straight
    // into the entry.
    for (auto* square : {&entry->timeSquare, &entry->stageSquare, &entry->finalSwarmSquare}) {
      engine::Image* image = engine::ui::CreateChild<engine::Image>(entry->parentSquare->transform(), "Segment");
      engine::RectTransform* r = image->rectTransform();
      // With anchor and pivot both at the left edge, anchoredPosition.x is the distance from the
      // bar's left edge to the segment's left edge, which is what X() compares.
      r->anchorMin = r->anchorMax = {0, 0.5f};
      r->pivot = {0, 0.5f};
      // This starting size matches none of the expected widths or the height of 12, so a segment
      // that Set failed to touch would show up.
      r->sizeDelta = {7, 3};
      *square = image;
    }
  }
  static engine::Vector2 Size(engine::Image& i) { return i.rectTransform()->rect().size(); }
  static float X(engine::Image& i) { return i.rectTransform()->anchoredPosition.x; }
  ScalingEntry* entry = nullptr;
};

TEST_F(ScalingEntryTest, TheSharesFillTheBarFromTheLeftInOrder) {
  struct Row {
    float t, s, f;
    float wt, ws, wf;
    const char* what;
  };
  // A width is share / sum * 200, and each segment starts where the one before it ends. For 1, 1,
  // 2 that is 50, 50 and 100 at offsets 0, 50 and 100; for 3, 0, 1 the empty stage segment sits at
  // 150, where the last one also starts.
  const Row rows[] = {
      {1, 1, 2, 50, 50, 100, "1, 1, 2 on 200"},
      {3, 0, 1, 150, 0, 50, "no stage share"},
      {0, 0, 0, 0, 0, 0, "all three 0: empty segments"},
      {NAN, 1, 1, 0, 0, 0, "a NaN share: empty segments"},
  };
  // One entry goes through all the rows, so the all-zero row must overwrite the 150 and 50 left by
  // the row before it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    entry->Set("2.5x", r.t, r.s, r.f);
    EXPECT_EQ(entry->t_text->text(), "2.5x");
    EXPECT_FLOAT_EQ(Size(*entry->timeSquare).x, r.wt);
    EXPECT_FLOAT_EQ(Size(*entry->stageSquare).x, r.ws);
    EXPECT_FLOAT_EQ(Size(*entry->finalSwarmSquare).x, r.wf);
    EXPECT_FLOAT_EQ(X(*entry->timeSquare), 0);
    EXPECT_FLOAT_EQ(X(*entry->stageSquare), r.wt);
    EXPECT_FLOAT_EQ(X(*entry->finalSwarmSquare), r.wt + r.ws);
    EXPECT_FLOAT_EQ(Size(*entry->stageSquare).y, 12) << "each segment takes the bar's height";
  }
}

TEST_F(ScalingEntryTest, AMissingSegmentLeavesThemAllButUpdatesTheLabel) {
  entry->Set("1.0x", 1, 1, 2);
  engine::Destroy(&entry->stageSquare->gameObject());
  // Lets the destruction complete, so that Set then meets a segment that is gone.
  engine::Engine::RunFrame(kFrame);
  entry->Set("3.0x", 5, 0, 0);
  EXPECT_EQ(entry->t_text->text(), "3.0x");
  // Shares of 5, 0, 0 would make this segment 200 wide. It keeps the 50 of the first call, since
  // the bar is laid out with all three segments or not at all.
  EXPECT_FLOAT_EQ(Size(*entry->timeSquare).x, 50);
  EXPECT_FLOAT_EQ(Size(*entry->finalSwarmSquare).x, 100);
}

}  // namespace
