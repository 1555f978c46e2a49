// The window stack, the one hovered button and focus recovery, on real UI objects headless.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"

namespace {

using engine::Engine;

// Behaves as a real button and also writes its hover changes to a log that a whole fixture shares,
// so the order between different buttons can be compared. It counts clicks for itself alone.
class TestButton : public MyButtonNormal {
 public:
  std::vector<std::string>* log = nullptr;
  int clicks = 0;
  void StartHover() override {
    // The base runs first, so the real hover handling, such as the colour change, still takes
    // place.
    MyButtonNormal::StartHover();
    if (log) log->push_back("start " + name());
  }
  void StopHover() override {
    MyButtonNormal::StopHover();
    if (log) log->push_back("stop " + name());
  }
  void OnClick() override { ++clicks; }
};

// Builds windows of numbered buttons on a 1920x1080 headless screen. The window and button
// managers keep static state, so both are reset before and after each test; otherwise a window or
// hover from one test would carry into the next.
class WindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    WindowManager::Reset();
    ButtonManager::Reset();
    canvas = engine::ui::CreateCanvas("Canvas");
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    menuInput = false;
    // Stands in for real menu input, so a test turns input on and off through the menuInput flag.
    Window::menuInputThisFrame = [this] { return menuInput; };
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to go before the fixture does.
    Window::menuInputThisFrame = nullptr;
    WindowManager::Reset();
    ButtonManager::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }

  // An inactive window with `n` buttons in a row; activate it to open it.
  Window* MakeWindow(const std::string& name, int n, std::vector<TestButton*>& buttons) {
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), name);
    // Made inactive before the Window component is added, so that opening happens when the test
    // activates it and all its buttons exist by then.
    root->gameObject().SetActive(false);
    Window* w = root->gameObject().AddComponent<Window>();
    for (int i = 0; i < n; ++i) {
      engine::RectTransform* r = engine::ui::CreateChild(root->transform(), name + std::to_string(i));
      r->anchoredPosition = {static_cast<float>(i) * 150, 0};
      auto* img = r->gameObject().AddComponent<engine::Image>();
      r->gameObject().AddComponent<engine::Button>();
      TestButton* b = r->gameObject().AddComponent<TestButton>();
      b->background = img;
      b->log = &log;
      buttons.push_back(b);
    }
    return w;
  }
  // Two frames cover a window with a short or negative open delay. With a longer openDelay, the
  // caller has to run more frames before it expects a hover.
  void Open(Window* w) {
    w->gameObject().SetActive(true);
    Engine::RunFrames(2);
  }

  engine::Canvas* canvas = nullptr;
  engine::EventSystem* es = nullptr;
  std::vector<std::string> log;
  bool menuInput = false;
};

TEST_F(WindowTest, HoverSwitchStopsTheOldBeforeStartingTheNewAndAnnouncesTheNew) {
  std::vector<TestButton*> b;
  Window* w = MakeWindow("W", 2, b);
  Open(w);
  std::vector<MyButton*> announced;
  ButtonManager::A_ButtonHover.AddLambda([&](MyButton* m) { announced.push_back(m); });
  log.clear();
  // Opening the window hovered W0, so this selection has an old button to stop as well as a new
  // one to start.
  es->SetSelectedGameObject(&b[1]->gameObject());  // a navigation step
  EXPECT_EQ(log, (std::vector<std::string>{"stop W0", "start W1"}));
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], b[1]);
  // Forcing re-selects through the event system, then hovers again: the same button twice.
  log.clear();
  ButtonManager::ForceHoverButton(b[0]);
  EXPECT_EQ(log, (std::vector<std::string>{"stop W1", "start W0", "stop W0", "start W0"}));
  EXPECT_EQ(es->currentSelectedGameObject(), &b[0]->gameObject());
  // Hover colour: a fifth of the way to black.
  b[0]->background->color = engine::Color(0.5f, 0.5f, 0.5f, 1);
  // Clearing the flag makes the next StartHover take the colour just set as its base: 0.5 * 0.8 =
  // 0.4, with alpha left at 1.
  b[0]->colorInited = false;
  b[0]->StartHover();
  EXPECT_NEAR(b[0]->background->color.r, 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(b[0]->background->color.a, 1);
}

// A row copied from a live one (a pool's next row) answers its own clicks only: without
// listening again it would also click the row it was copied from.
TEST_F(WindowTest, ACopiedButtonClicksOnlyItselfOnceItListensAgain) {
  std::vector<TestButton*> buttons;
  Window* w = MakeWindow("Rows", 1, buttons);
  Open(w);
  TestButton* original = buttons[0];
  engine::GameObject* copy = engine::Instantiate(original->gameObject(), original->transform().parent());
  ASSERT_NE(copy, nullptr);
  MyButton::ListenAgainInCopy(*copy);
  auto* copied = copy->GetComponent<TestButton>();
  ASSERT_NE(copied, nullptr);
  // Each button is pressed through its own Button component and both counts are read after each
  // press, so a listener shared in either direction would show up.
  copy->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(copied->clicks, 1);
  EXPECT_EQ(original->clicks, 0) << "the original did not hear the copy's click";
  original->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(original->clicks, 1);
  EXPECT_EQ(copied->clicks, 1);
}

TEST_F(WindowTest, WindowStackCases) {
  std::vector<TestButton*> a, b;
  Window* first = MakeWindow("A", 3, a);
  Window* second = MakeWindow("B", 2, b);
  // 0.2 s is 12 frames. Open runs two and the 20 after it pass the delay, so the first button is
  // hovered by then.
  first->openDelay = 0.2f;
  Open(first);
  Engine::RunFrames(20);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), a[0]);
  // Hovering also stores the button in savedBtn of its window, which the refocus after closing the
  // second window relies on.
  ButtonManager::ForceHoverButton(a[2]);
  EXPECT_EQ(first->savedBtn.get(), a[2]);

  // 1. Opening a second window disables the first window's buttons.
  Open(second);
  EXPECT_FALSE(a[0]->GetButton()->enabled());
  EXPECT_EQ(WindowManager::activeWindow.get(), second);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), b[0]);
  // 2. Opening an open window again changes nothing and announces nothing.
  int opened = 0;
  WindowManager::A_WindowOpened.AddLambda([&](Window*) { ++opened; });
  // The window is already the open one, so the call must return before raising the event;
  // listeners may count on one announcement per opening.
  WindowManager::WindowOpened(second);
  EXPECT_EQ(opened, 0);
  // 3. Closing the second refocuses the first on its saved button after its open delay.
  second->Close();
  EXPECT_TRUE(a[0]->GetButton()->enabled());
  // The buttons are enabled immediately, but the hover waits for the first window's 0.2 s again: 5
  // frames are 0.08 s, and the 15 more make 0.33 s.
  Engine::RunFrames(5);
  EXPECT_NE(ButtonManager::GetCurrentButton(), a[2]);
  Engine::RunFrames(15);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), a[2]);
  // 4. Closing a window below the top leaves focus and hover alone.
  Open(second);
  // Remembered before the lower window closes, because closing it must take it out of the stack
  // without sending focus anywhere.
  MyButton* hovered = ButtonManager::GetCurrentButton();
  first->Close();
  EXPECT_EQ(WindowManager::activeWindow.get(), second);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), hovered);
  // 5. Closing the last window clears the hover and the selection.
  second->Close();
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr);
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(WindowManager::HasOpenWindow());
}

TEST_F(WindowTest, DelayedFocusNextFrameAndTheInactiveSavedButtonFallback) {
  std::vector<TestButton*> a;
  Window* w = MakeWindow("A", 3, a);
  w->openDelay = -1;
  w->startBtn = a[2];
  w->gameObject().SetActive(true);
  // Activation alone hovers nothing, even with a negative delay; the focus comes with the next
  // frame.
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr);
  Engine::RunFrames(1);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), a[2]) << "a negative delay focuses on the next frame";
  ButtonManager::ForceHoverButton(a[1]);
  w->gameObject().SetActive(false);
  // Switched off while its window is hidden, so the window reopens with a saved button that can no
  // longer be hovered. The fallback is the first usable button, a[0], and not startBtn, which is
  // a[2].
  a[1]->gameObject().SetActive(false);
  w->gameObject().SetActive(true);
  Engine::RunFrames(2);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), a[0]) << "an unusable saved button falls back to the first usable one";
  // From here the start button takes precedence over the saved one, which is a[0] after the last
  // reopening.
  w->alwaysUseStartBtn = true;
  w->gameObject().SetActive(false);
  w->gameObject().SetActive(true);
  Engine::RunFrames(2);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), a[2]);
}

TEST_F(WindowTest, FocusRecoveryNeedsMenuInputAndHalfASecondWithoutAHover) {
  std::vector<TestButton*> a;
  Window* w = MakeWindow("A", 2, a);
  w->startBtn = a[1];
  Open(w);
  ASSERT_EQ(ButtonManager::GetCurrentButton(), a[1]);
  // Clears the hover while the window stays open, the state that recovery is meant to end.
  ButtonManager::SetNull();
  menuInput = true;
  Engine::RunFrames(5);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr) << "within 0.5 s of the last hover";
  // With the 5 frames before, this makes 35, about 0.58 s, just past the half second that must go
  // by without a hover.
  Engine::RunFrames(30);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), a[1]);
  ButtonManager::SetNull();
  menuInput = false;
  // A full second is more than the waiting time, so the lack of menu input is the one thing
  // holding recovery back.
  Engine::RunFrames(60);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr) << "no menu input, no recovery";
}

TEST_F(WindowTest, DisabledButtonManagerForcesNoHoverAndInteractabilitySurvivesRefocus) {
  std::vector<TestButton*> a, b;
  Window* first = MakeWindow("A", 2, a);
  Window* second = MakeWindow("B", 1, b);
  // While this is off, neither the focus of an opening window nor a forced hover takes effect. It
  // is static, so it is turned on again before the rest of the test needs hovers.
  ButtonManager::enabled = false;
  Open(first);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr);
  ButtonManager::ForceHoverButton(a[0]);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr);
  ButtonManager::enabled = true;
  // Opening the second window disables the first one's buttons, and closing it enables them again.
  // That step has to respect the button's own interactable state, or a locked button would become
  // clickable after each window on top is closed.
  a[1]->SetInteractable(false);
  Open(second);
  second->Close();
  EXPECT_TRUE(a[0]->GetButton()->enabled());
  EXPECT_FALSE(a[1]->GetButton()->enabled()) << "an inactive button stays disabled after refocus";
  // Null arguments do nothing.
  ButtonManager::ForceHoverButton(nullptr);
  WindowManager::WindowOpened(nullptr);
  WindowManager::WindowClosed(nullptr);
  // The first window is still open and is counted once; the null calls neither added nor removed
  // an entry.
  EXPECT_EQ(WindowManager::GetNumOpenWindows(), 1);
}

TEST_F(WindowTest, CloseAllDropsAlreadyInactiveWindowsToo) {
  std::vector<TestButton*> a, b;
  Window* first = MakeWindow("A", 1, a);
  Window* second = MakeWindow("B", 1, b);
  Open(first);
  Open(second);
  // Puts the first window in the list twice. When CloseAll comes to its second entry the window is
  // already inactive, so closing it again may change nothing; the entry must be dropped all the
  // same, or the list would not become empty.
  WindowManager::openWindows.push_back(WindowManager::openWindows.front());
  WindowManager::CloseAll();
  EXPECT_FALSE(WindowManager::HasOpenWindow());
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_FALSE(second->gameObject().activeSelf());
}

// ---- tooltips and text sizing ----
TEST_F(WindowTest, TooltipStringsAndIdInfo) {
  // With an empty second argument the id serves as the visible text as well as the link's id.
  EXPECT_EQ(Tooltip::GetTooltipString("Chest", ""), "<link=\"Chest\"><color=#42b9f5>Chest</color></link>");
  EXPECT_EQ(Tooltip::GetIdInfo("Nope"), "???: Nope");
  EXPECT_EQ(Tooltip::GetIdInfo("armor"), "???: armor") << "member names are case-sensitive";
}

TEST_F(WindowTest, TextSizerCapsTheWidthAndKeepsTheHeight) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(canvas->transform(), "Text");
  label->rectTransform()->sizeDelta = {100, 50};
  label->enableWordWrapping = false;
  label->fontSize = 60;
  // Sixty wide letters at size 60 without wrapping are meant to run far beyond the allowed width,
  // so the cap and not the text decides the result.
  label->SetText(std::string(60, 'W'));
  TextSizer* sizer = label->gameObject().AddComponent<TextSizer>();
  sizer->Text = label;
  sizer->ControlAxes = TextSizer::Mode::Horizontal;
  sizer->Padding = {20, 10};
  Engine::RunFrames(1);
  // The expected 1020 is 1000 plus the horizontal padding of 20. In Horizontal mode the height
  // keeps its 50, and the vertical padding is not added.
  EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, 1020);
  EXPECT_FLOAT_EQ(label->rectTransform()->rect().height, 50);
  sizer->ControlAxes = TextSizer::Mode::Both;
  Engine::RunFrames(1);
  // The measured height depends on the font, so the check is that it is finite and has grown, not
  // that it has a given value.
  EXPECT_TRUE(std::isfinite(label->rectTransform()->rect().height));
  EXPECT_GT(label->rectTransform()->rect().height, 50);
}

TEST_F(WindowTest, LinkTooltipClosedWithinATenthNeverShows) {
  engine::RectTransform* box = engine::ui::CreateChild(canvas->transform(), "Box");
  // The component sits on its own object beside the box, so it keeps running while the box it
  // controls is inactive.
  ToolTipMouse* tip = engine::GameObject::Create("TipHost")->AddComponent<ToolTipMouse>();
  tip->parent = &box->gameObject();
  tip->t_tooltip = engine::ui::CreateChild<engine::Label>(box->transform(), "Text");
  float maxScale = 0;
  ToolTipsText::A_OpenTooltip.Raise("Chest", {100, 100});
  // Five frames are about 0.08 s, so the close request arrives before the tenth of a second is up.
  for (int i = 0; i < 5; ++i) {
    Engine::RunFrames(1);
    // The largest scale over all frames is kept, so that a box flashing up for a single frame
    // would be caught.
    maxScale = std::max(maxScale, box->transform().localScale().x);
  }
  ToolTipsText::A_CloseTooltip.Raise("Chest");
  // Runs well past the delay, so an opening that the close request failed to cancel would have
  // time to appear.
  for (int i = 0; i < 30; ++i) {
    Engine::RunFrames(1);
    maxScale = std::max(maxScale, box->transform().localScale().x);
  }
  EXPECT_EQ(maxScale, 0);
  EXPECT_FALSE(box->gameObject().activeSelf());
  // The text is filled in when opening is requested, even though the box itself is not shown.
  EXPECT_EQ(tip->t_tooltip->text(), "???: Chest");
}

// The hover tooltip: a blank text never shows, leaving within a quarter second shows nothing, a
// longer hover shows the text, which fades and grows in over a sixth of a second; a box that would
// leave the screen's right edge is pushed back onto it; a stat link's id gives its description.
TEST_F(WindowTest, HoverTooltipWaitsAQuarterSecondFadesInASixthAndStaysOnScreen) {
  engine::RectTransform* tipRoot = engine::ui::CreateChild(canvas->transform(), "ToolTip");
  auto* tip = tipRoot->gameObject().AddComponent<ToolTip>();
  engine::RectTransform* box = engine::ui::CreateChild(tipRoot->transform(), "Box");
  box->sizeDelta = {300, 100};
  tip->group = box->gameObject().AddComponent<engine::CanvasGroup>();
  tip->backDrop = box;
  tip->t_tip = engine::ui::CreateChild<engine::Label>(box->transform(), "Text");
  tip->parentCanvas = canvas;
  // Makes a hover target named after its text. The test calls its pointer handlers directly, so no
  // mouse position or raycast is involved.
  auto hoverable = [&](const std::string& text) {
    auto* target = engine::ui::CreateChild(canvas->transform(), "Hover " + text)->gameObject().AddComponent<ToolTipObject>();
    target->text = text;
    return target;
  };
  engine::PointerEventData e;
  ToolTipObject* blank = hoverable("  ");
  blank->OnPointerEnter(e);
  Engine::RunFrames(60);
  EXPECT_FALSE(tip->visible) << "a blank text never shows";

  ToolTipObject* hint = hoverable("Shiny");
  hint->OnPointerEnter(e);
  Engine::RunFrames(12);  // 0.2 s
  hint->OnPointerExit(e);
  // Together with the 12 frames before, this goes far beyond the 15-frame wait, so a timer that
  // kept running after the pointer left would show the tip.
  Engine::RunFrames(30);
  EXPECT_FALSE(tip->visible) << "left before a quarter second";
  EXPECT_EQ(tip->t_tip->text(), "");

  hint->OnPointerEnter(e);
  int frames = 0;
  // The limit of 60 ends the loop if the tip does not appear, and the ASSERT after it then fails
  // instead of the test hanging.
  while (!tip->visible && frames < 60) {
    Engine::RunFrames(1);
    ++frames;
  }
  ASSERT_TRUE(tip->visible);
  EXPECT_GE(frames, 15) << "not before a quarter second";
  EXPECT_LE(frames, 17);
  EXPECT_EQ(tip->t_tip->text(), "Shiny");
  int fade = 0;
  while (tip->group->alpha < 1 && fade < 60) {
    Engine::RunFrames(1);
    ++fade;
  }
  // 60 / 6 is 10 frames, with one allowed either way.
  EXPECT_GE(fade, 9) << "a sixth of a second at 60 frames a second";
  EXPECT_LE(fade, 11);
  EXPECT_FLOAT_EQ(box->transform().localScale().x, 1);

  // Above an element at the screen's right edge: pushed back inside.
  engine::RectTransform* edge = engine::ui::CreateChild(canvas->transform(), "Edge");
  edge->anchorMin = edge->anchorMax = {1, 0.5f};
  edge->sizeDelta = {40, 40};
  // Anchored to the right edge and moved 20 inward, the 40 wide element ends at that edge. The 300
  // wide box centred on it would reach 130 beyond the screen.
  edge->anchoredPosition = {-20, 0};
  Engine::RunFrames(1);
  // Called directly, this places the box without the hover wait, so its corners can be read
  // straight away.
  tip->SetTip("Edge", *edge);
  engine::Vector3 corners[4];
  box->GetWorldCorners(corners);
  // Corner 2 is on the right side of the box and corner 0 on the left. Checking both shows that
  // the push back did not send it out on the other side; 0.01 allows for rounding.
  EXPECT_LE(corners[2].x, static_cast<float>(engine::Screen::width()) + 0.01f);
  EXPECT_GE(corners[0].x, 0);

  // Compared with the result of the same lookup and not with a fixed text, because this fixture
  // fills no Stats table.
  EXPECT_EQ(Tooltip::GetIdInfo("Armor"), LocalizationUtility::GetStatDesc(EStat::Armor));
  // Searching backwards from position 0 tests the start of the string alone, so npos means that it
  // does not begin with the unknown-id mark.
  EXPECT_EQ(Tooltip::GetIdInfo("Armor").rfind("???", 0), std::string::npos);
}

// A language change re-sizes a sized text at once while it shows, and on its next enable while it
// is hidden, even when the change only altered how the same text measures (another font).
TEST_F(WindowTest, ALanguageChangeResizesAtOnceWhenShownAndOnEnableWhenHidden) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(canvas->transform(), "Text");
  label->rectTransform()->sizeDelta = {100, 50};
  // Without wrapping the text stays on one line, so its width follows the font size: doubling 30
  // to 60 should double the width.
  label->enableWordWrapping = false;
  label->fontSize = 30;
  label->SetText("Resume");
  TextSizer* sizer = label->gameObject().AddComponent<TextSizer>();
  sizer->Text = label;
  sizer->ControlAxes = TextSizer::Mode::Horizontal;
  engine::LocalizedString text("Main Menu", "RESUME");
  auto* resize = label->gameObject().AddComponent<ResizeOnLocalization>();
  // The component keeps a pointer to this local string, so the label has to be destroyed before
  // the string leaves scope, which the last line of the test does.
  resize->localizeStringEvent = &text;
  resize->textSizer = sizer;
  Engine::RunFrames(2);
  // Measured after two frames, so the sizing on first enable is done and this width can serve as
  // the reference for both changes.
  const float small = label->rectTransform()->rect().width;
  ASSERT_GT(small, 0);

  label->fontSize = 60;  // the new language's font measures wider
  text.StringChanged.Raise(label->text());
  Engine::RunFrames(2);
  const float large = label->rectTransform()->rect().width;
  EXPECT_NEAR(large, 2 * small, 2) << "shown: re-sized at once";

  label->gameObject().SetActive(false);
  label->fontSize = 30;
  // While the object is inactive the change is just noted in expectingRefresh. The next enable
  // does the sizing and clears the flag, so the font size back at 30 brings the first width back.
  text.StringChanged.Raise(label->text());
  Engine::RunFrames(2);
  EXPECT_TRUE(resize->expectingRefresh);
  EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, large) << "hidden: nothing yet";
  label->gameObject().SetActive(true);
  Engine::RunFrames(2);
  EXPECT_FALSE(resize->expectingRefresh);
  EXPECT_NEAR(label->rectTransform()->rect().width, small, 1) << "re-sized when shown again";
  engine::DestroyImmediate(&label->gameObject());  // before the localized string it listens to
}

}  // namespace
