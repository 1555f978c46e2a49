/*
 * Checks the text a button prompt shows for an action: controller buttons and keyboard key joined
 * by " / ", or a bracketed touch label in touch mode. The tests call SetAction on a glyph with a
 * text and an icon child, then read the result through Shown(). A change of touch mode in the
 * config needs a frame to show, whereas a rebind shows without one.
 */
#include "platform/android/input/my_glyph_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_controller_bindings.h"
#include "progression/saves/save_manager.h"
#include "support/run_fixture.h"
#include "android_input_fixture.h"

namespace {

class GlyphDisplayTest : public testsupport::AndroidInputTest {
 protected:
  void SetUp() override {
    AndroidInputTest::SetUp();
    saves = std::make_unique<testsupport::TestSaves>();
    engine::GameObject* go = engine::GameObject::Create("Glyph");
    glyph = go->AddComponent<MyGlyphDisplay>();
    glyph->t_text = engine::ui::CreateChild<engine::Label>(go->transform(), "Text");
    glyph->i_glyph = engine::ui::CreateChild<engine::Image>(go->transform(), "Icon");
  }
  void TearDown() override {
    saves.reset();
    AndroidInputTest::TearDown();
  }
  // Goes by the label's active flag, so text left in a hidden label does not count as shown.
  std::string Shown() { return glyph->t_text->gameObject().activeSelf() ? glyph->t_text->text() : "<hidden>"; }

  std::unique_ptr<testsupport::TestSaves> saves;
  MyGlyphDisplay* glyph = nullptr;
};

TEST_F(GlyphDisplayTest, ActionsShowTheControllerButtonAndTheKey) {
  struct Case {
    const char* action;
    const char* shows;
  };
  // "Jump" lists two controller buttons, "QuickReset" has none and says so, and the unknown
  // "Wallrun" hides the label.
  for (Case c : {Case{"Interact", "X / E"}, Case{"Jump", "A / RB / Space"}, Case{"QuickReset", "Unbound / R"},
                 Case{"interact", "X / E"}, Case{"Wallrun", "<hidden>"}}) {
    glyph->SetAction(c.action);
    EXPECT_EQ(Shown(), c.shows) << c.action;
  }
  EXPECT_FALSE(glyph->i_glyph->gameObject().activeSelf()) << "the icon is never shown";
}

TEST_F(GlyphDisplayTest, TouchModeAndRebindingUpdateAVisiblePrompt) {
  glyph->SetAction("Interact");
  EXPECT_EQ(Shown(), "X / E");
  // Written straight into the config with no event raised, so the prompt can only follow once a
  // frame runs.
  saves->saves.config->cfControlSettings.touch_controls = 1;
  engine::Engine::RunFrames(1);
  EXPECT_EQ(Shown(), "[Use]") << "touch mode shows the touch button within a frame";
  saves->saves.config->cfControlSettings.touch_controls = 0;
  engine::Engine::RunFrames(1);
  ASSERT_TRUE(AndroidControllerBindings::Set("Interact", 3));
  EXPECT_EQ(Shown(), "Y / E") << "a rebind updates the prompt at once";
  glyph->SetAction("QuickReset");
  saves->saves.config->cfControlSettings.touch_controls = 1;
  engine::Engine::RunFrames(1);
  EXPECT_EQ(Shown(), "Unbound / R") << "no touch button: the controller text stays";
}

}  // namespace
