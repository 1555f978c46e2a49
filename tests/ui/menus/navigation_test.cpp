// The menus' navigation components on real UI objects, headless: list links, scrolling to the
// selection, tab rows and shoulder buttons, the back button, pointer highlights, text wrapping.
#include "ui/menus/navigation.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/input/scripted_input_backend.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "ui/menus/current_settings.h"

namespace {

using engine::Button;
using engine::Engine;
using engine::Selectable;

// Builds a headless canvas with scripted input, on which a test adds the component it checks,
// wires the fields by hand and sets off a selection, key, event or pointer move. Components that
// react during a frame need Engine::RunFrames between the trigger and the check. The window,
// button and input managers are reached through static calls, so both SetUp and TearDown reset
// them to keep one test's state out of the next.
class NavigationTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    // The pointer test works in pixels of this screen size: a centred 200x100 row spans x
    // 860..1060 and y 490..590 only at 1920x1080.
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    engine::Input::Reset();
    auto src = std::make_unique<engine::ScriptedInput>();
    // The raw pointer has to be taken before the move below, which leaves src empty. From then on
    // engine::Input owns the source and this is only a borrowed handle.
    pointer = src.get();
    engine::Input::SetSource(std::move(src));
    engine::Input::InstallLoopHook();
    WindowManager::Reset();
    ButtonManager::Reset();
    canvas = engine::ui::CreateCanvas("Canvas");
  }
  void TearDown() override {
    // The hooks are static and a test may set them to lambdas that capture its locals by
    // reference. Clearing them here, rather than at the end of a test, also covers a test that
    // returns early on a failed ASSERT.
    BackEscape::bindingCaptured = nullptr;
    BackEscape::gameplayInputProbeActive = nullptr;
    WindowManager::Reset();
    ButtonManager::Reset();
    engine::Input::Reset();
    EngineTest::TearDown();
    // Rendering shuts down after the base teardown, so it is still up while the engine fixture is
    // being taken apart.
    engine::RenderSystem::Shutdown();
  }
  // The Image sits on the button's own object, where AddTab looks it up to use as the tab's
  // background.
  Button* AddButton(engine::Transform& parent, const std::string& name) {
    auto* b = engine::ui::CreateChild<Button>(parent, name);
    b->gameObject().AddComponent<engine::Image>();
    return b;
  }
  // The content object hangs under the canvas and not under the tab or its strip, so hiding a
  // tab's content leaves the strip and its buttons active.
  MyButtonTabs* AddTab(engine::Transform& parent, const std::string& name) {
    Button* b = AddButton(parent, name);
    auto* t = b->gameObject().AddComponent<MyButtonTabs>();
    t->background = b->GetComponent<engine::Image>();
    t->associatedContent = engine::GameObject::Create(name + "Content", &canvas->transform());
    return t;
  }

  engine::ScriptedInput* pointer = nullptr;
  engine::Canvas* canvas = nullptr;
};

// Four rows with row 2 hidden must give the chain top, 0, 1, 3, bottomB. Hidden objects and
// children without a selectable take no part in it.
TEST_F(NavigationTest, ListLinksSkipHiddenRowsAndJoinTheTopAndBottomButtons) {
  Button* top = AddButton(canvas->transform(), "Top");
  Button* bottomA = AddButton(canvas->transform(), "BottomA");
  Button* bottomB = AddButton(canvas->transform(), "BottomB");
  Button* hiddenBottom = AddButton(canvas->transform(), "Hidden");
  hiddenBottom->gameObject().SetActive(false);
  engine::RectTransform* content = engine::ui::CreateChild(canvas->transform(), "Content");
  std::vector<Button*> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(AddButton(content->transform(), "Row" + std::to_string(i)));
  engine::ui::CreateChild(content->transform(), "Divider");  // no selectable: not a row
  rows[2]->gameObject().SetActive(false);
  // Gives the rows a known mode, so the check further down can tell that Refresh writes links
  // without touching the mode.
  for (Button* b : rows) b->navigation.mode = engine::Navigation::Mode::Automatic;
  rows[3]->navigation.selectOnDown = rows[0];  // a stale link the refresh clears

  auto* nav = canvas->gameObject().AddComponent<TabsExplicitNavigation>();
  // With manual refresh the component makes no links by itself on its first frame, so the links
  // checked here come from the explicit Refresh call.
  nav->manualRefresh = true;
  nav->topButton = top;
  // The order matters: a row has a single down link, and it ends on the last active button of this
  // list. The hidden one stands in the middle to show that it is passed over without ending the
  // walk.
  nav->bottomButtons = {bottomA, hiddenBottom, bottomB};
  nav->content = &content->transform();
  nav->Refresh();

  EXPECT_EQ(top->navigation.selectOnDown.get(), rows[0]);
  EXPECT_EQ(rows[0]->navigation.selectOnUp.get(), top);
  EXPECT_EQ(rows[1]->navigation.selectOnDown.get(), rows[3]);  // the hidden row is skipped
  EXPECT_EQ(rows[3]->navigation.selectOnUp.get(), rows[1]);
  EXPECT_EQ(rows[3]->navigation.selectOnDown.get(), bottomB);  // the last active bottom holds it
  // Both active bottom buttons lead up to row 3, although row 3 itself leads down to just one of
  // them.
  EXPECT_EQ(bottomA->navigation.selectOnUp.get(), rows[3]);
  EXPECT_EQ(bottomB->navigation.selectOnUp.get(), rows[3]);
  EXPECT_FALSE(hiddenBottom->navigation.selectOnUp);
  EXPECT_EQ(rows[0]->navigation.mode, engine::Navigation::Mode::Automatic);  // modes are kept

  // Left and right write one side only.
  TabsExplicitNavigation::SetNavigation(rows[0], top, TabsExplicitNavigation::NavDirection::Left);
  TabsExplicitNavigation::SetNavigation(rows[0], bottomA, TabsExplicitNavigation::NavDirection::Right);
  EXPECT_EQ(rows[0]->navigation.selectOnLeft.get(), top);
  EXPECT_EQ(rows[0]->navigation.selectOnRight.get(), bottomA);
  // Unlike the up and down links made by Refresh, a sideways link has no return link: the target's
  // opposite side stays empty.
  EXPECT_FALSE(top->navigation.selectOnRight);
  EXPECT_FALSE(bottomA->navigation.selectOnLeft);

  // No rows at all: nothing changes.
  for (Button* b : rows) b->gameObject().SetActive(false);
  nav->Refresh();
  // Row 0 is inactive by now, yet the link still names it, because a refresh that finds no active
  // row leaves the earlier links in place.
  EXPECT_EQ(top->navigation.selectOnDown.get(), rows[0]);
}

// The watcher listens for one setting key and passes the refresh on to the navigation component a
// frame later, so the links must be missing right after the event and present one frame on.
TEST_F(NavigationTest, ShowingTheAdvancedSettingsRelinksTheListOnTheNextFrame) {
  Button* top = AddButton(canvas->transform(), "Top");
  engine::RectTransform* content = engine::ui::CreateChild(canvas->transform(), "Content");
  Button* row = AddButton(content->transform(), "Row");
  auto* nav = canvas->gameObject().AddComponent<TabsExplicitNavigation>();
  nav->manualRefresh = true;
  nav->topButton = top;
  nav->content = &content->transform();
  auto* watcher = canvas->gameObject().AddComponent<UpdateNavOnSettingChanged>();
  watcher->navigation = nav;
  // Lets the components start and shows that starting alone links nothing; otherwise the checks
  // after the events would prove nothing.
  Engine::RunFrames(1);
  EXPECT_FALSE(top->navigation.selectOnDown);
  CurrentSettings::A_SettingUpdated.Raise("fov", std::any(90.0f), std::any(100.0f));
  // Two frames are one more than a relink needs, so a relink wrongly set off by this key would
  // have happened by now.
  Engine::RunFrames(2);
  EXPECT_FALSE(top->navigation.selectOnDown) << "another setting relinks nothing";
  CurrentSettings::A_SettingUpdated.Raise("show_advanced_settings", std::any(0), std::any(1));
  EXPECT_FALSE(top->navigation.selectOnDown) << "not in the same frame";
  Engine::RunFrames(1);
  EXPECT_EQ(top->navigation.selectOnDown.get(), row);
}

// With content and rows anchored at their tops, row i's top lies at contentY - 50 * i from the
// viewport's top edge, positive meaning above it. The viewport reaches down to -400, and a padding
// of 20 narrows the band a row must fit into to -20..-380.
TEST_F(NavigationTest, SelectingARowOutsideThePaddedViewportScrollsTheContent) {
  // A 400-high viewport in the middle of the screen; rows of 50 in the content, top-anchored.
  engine::RectTransform* view = engine::ui::CreateChild(canvas->transform(), "Viewport");
  view->sizeDelta = {300, 400};
  engine::RectTransform* content = engine::ui::CreateChild(view->transform(), "Content");
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  // Twenty rows of 50 fill the 1000 exactly. The zero width adds nothing to the stretched anchors,
  // so the content is as wide as the viewport.
  content->sizeDelta = {0, 1000};
  std::vector<Button*> rows;
  for (int i = 0; i < 20; ++i) {
    Button* b = AddButton(content->transform(), "Row" + std::to_string(i));
    auto* r = b->GetComponent<engine::RectTransform>();
    // Anchor and pivot both at the top centre make the anchored y the distance from the content's
    // top to the row's top, with no half height to add.
    r->anchorMin = r->anchorMax = {0.5f, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {280, 50};
    r->anchoredPosition = {0, -50.0f * static_cast<float>(i)};
    rows.push_back(b);
  }
  auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  auto* scroll = view->gameObject().AddComponent<AutoScrollRect>();
  scroll->viewport = view;
  scroll->content = content;

  struct Case {
    float contentY;  // content's anchored y before the selection
    int row;
    // The sign is that of a downward move. Row 5 at 255 has its top at 255 - 250 = 5, so 25 down
    // puts it at -20; row 7 at -10 has its bottom at -410, so a shift of -30 raises it to -380.
    float shift;  // how far the content's anchored y goes down
  };
  const Case cases[] = {
      {255, 5, 25},    // row 5's top lies 5 above the viewport's top: 5 + the padding 20
      {100, 3, 0},     // inside the padded band: no move
      {-10, 7, -30},   // its bottom lies 10 below the bottom edge: moves up by 30
      {0, 0, 20},      // flush with the top: only the padding
  };
  for (const Case& c : cases) {
    content->anchoredPosition.y = c.contentY;
    // The position was written straight into the field, so the rect is told about the change
    // before the frame that measures it.
    content->MarkChanged();
    // Neighbouring cases must name different rows: a selection equal to lastSelected is not
    // followed, and such a case would never scroll.
    es->SetSelectedGameObject(&rows[c.row]->gameObject());
    Engine::RunFrames(1);
    EXPECT_NEAR(content->anchoredPosition.y, c.contentY - c.shift, 1e-3) << "row " << c.row;
    EXPECT_EQ(scroll->lastSelected.get(), &rows[c.row]->gameObject());
    // The same selection again does not scroll again.
    float y = content->anchoredPosition.y;
    Engine::RunFrames(1);
    EXPECT_EQ(content->anchoredPosition.y, y);
  }
  // A selection outside the content is not followed.
  Button* outside = AddButton(canvas->transform(), "Outside");
  es->SetSelectedGameObject(&outside->gameObject());
  Engine::RunFrames(1);
  // Row 0 is the last case's row, so the outside button has not replaced the remembered selection.
  EXPECT_EQ(scroll->lastSelected.get(), &rows[0]->gameObject());
}

// A press passes two gates, the cooldown and the check for the current tab, and a forced press
// skips both. The raised list records which presses got through.
TEST_F(NavigationTest, TabRowCooldownSameTabAndForce) {
  engine::RectTransform* strip = engine::ui::CreateChild(canvas->transform(), "Strip");
  auto* row = strip->gameObject().AddComponent<ButtonNavigationSelectionOnly>();
  row->cooldown = 0.3f;
  std::vector<MyButtonTabs*> tabs;
  for (int i = 0; i < 3; ++i) tabs.push_back(AddTab(strip->transform(), "Tab" + std::to_string(i)));
  std::vector<int> raised;
  // Subscribed before the first frame, because the start tab is chosen during it and raises the
  // event too.
  row->A_ButtonSelected.AddLambda([&](int i) { raised.push_back(i); });
  Engine::RunFrames(1);  // Start: the start tab
  ASSERT_EQ(row->GetNumButtons(), 3);
  EXPECT_EQ(row->current, 0);
  EXPECT_TRUE(tabs[0]->selected);
  EXPECT_EQ(raised, std::vector<int>{0});
  // Choosing the start tab already starts the cooldown, so a row refuses ordinary presses right
  // after it appears.
  EXPECT_FALSE(row->CanPress());

  row->ButtonPressed(1, false);  // within the cooldown: ignored
  EXPECT_EQ(row->current, 0);
  Engine::RunFrames(40);  // well past 0.3 s
  EXPECT_TRUE(row->CanPress());
  row->ButtonPressed(0, false);  // the current tab: ignored
  EXPECT_EQ(raised.size(), 1u);
  tabs[1]->GetButton()->Press();  // a click goes through the row
  EXPECT_EQ(row->current, 1);
  EXPECT_TRUE(tabs[1]->selected);
  EXPECT_FALSE(tabs[0]->selected);
  EXPECT_FALSE(tabs[0]->associatedContent->activeSelf());
  EXPECT_TRUE(tabs[1]->associatedContent->activeSelf());
  EXPECT_EQ(row->GetSelectedButton(), tabs[1]->GetButton());
  // No frame has run since the click, so the cooldown is still going as well; the press gets
  // through on force alone.
  row->ButtonPressed(1, true);  // forced: the current tab again, at once
  EXPECT_EQ(raised, (std::vector<int>{0, 1, 1}));
  EXPECT_TRUE(tabs[1]->selected);
#ifdef NDEBUG
  // The three tabs have indices 0 to 2, and force does not lift the range check.
  row->ButtonPressed(7, true);  // outside the row: ignored in release (asserts in debug)
  EXPECT_EQ(row->current, 1);
#endif
}

// A shoulder press moves the row by one index, clamped to 0..2, and counts only while the window
// that holds the tabs is the focused one.
TEST_F(NavigationTest, ShouldersStepTabsOfTheFocusedWindowAndStopAtTheEnds) {
  ScriptedInputBackend keys;
  engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Window");
  // The window stays inactive until its tabs and the shoulder component are added and wired, so
  // the first frames see the finished tree.
  root->gameObject().SetActive(false);
  auto* window = root->gameObject().AddComponent<Window>();
  engine::RectTransform* strip = engine::ui::CreateChild(root->transform(), "Strip");
  auto* row = strip->gameObject().AddComponent<ButtonNavigationSelectionOnly>();
  // The taps below are one frame apart; with a cooldown such as 0.3 s the second of them would be
  // swallowed.
  row->cooldown = 0;
  std::vector<MyButtonTabs*> tabs;
  for (int i = 0; i < 3; ++i) tabs.push_back(AddTab(strip->transform(), "Tab" + std::to_string(i)));
  auto* shoulders = strip->gameObject().AddComponent<ControllerShoulderTabs>();
  shoulders->tabs = row;
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  root->gameObject().SetActive(true);
  Engine::RunFrames(2);
  // The test never assigns parentWindow: the component finds the window among its own parents.
  EXPECT_EQ(shoulders->parentWindow.get(), window);
  ASSERT_EQ(row->current, 0);

  auto tap = [&](std::string_view action) {
    keys.Tap(action);
    Engine::RunFrames(1);
  };
  tap(MyInputManager::UIShoulderLeft);  // the first tab: no wrap
  EXPECT_EQ(row->current, 0);
  tap(MyInputManager::UIShoulderRight);
  EXPECT_EQ(row->current, 1);
  // Stepping also makes the new tab the button manager's current button, so the highlight follows
  // the shoulders.
  EXPECT_EQ(ButtonManager::GetCurrentButton(), tabs[1]);
  tap(MyInputManager::UIShoulderRight);
  tap(MyInputManager::UIShoulderRight);  // the last tab: stays
  EXPECT_EQ(row->current, 2);
  tap(MyInputManager::UIShoulderLeft);
  EXPECT_EQ(row->current, 1);

  // Another window on top: the shoulders belong to it.
  engine::RectTransform* other = engine::ui::CreateChild(canvas->transform(), "Other");
  other->gameObject().AddComponent<Window>();
  Engine::RunFrames(1);
  tap(MyInputManager::UIShoulderRight);
  // Tab 2 was free to step to, so it is the lost focus that stops the press here and not the end
  // of the row.
  EXPECT_EQ(row->current, 1);
}

// Each block is lifted again before the next one is tried, so a count that stays at 1 is down to
// that one block. The final click shows that the button still works after all of them.
TEST_F(NavigationTest, CancelClicksTheBackButtonUnlessABindingIsCaptured) {
  ScriptedInputBackend keys;
  Button* back = AddButton(canvas->transform(), "Back");
  int clicks = 0;
  back->AddListener([&] { ++clicks; });
  auto* escape = back->gameObject().AddComponent<BackEscape>();
  bool capturing = false;
  // Reads the flag by reference at the time of the press, so the test can switch capturing on and
  // off without setting the hook again.
  BackEscape::bindingCaptured = [&] { return capturing; };
  auto cancel = [&] {
    keys.Tap(MyInputManager::UICancel);
    Engine::RunFrames(1);
  };
  cancel();
  EXPECT_EQ(clicks, 1);
  capturing = true;
  cancel();
  EXPECT_EQ(clicks, 1) << "cancel belongs to the key listener";
  capturing = false;
  back->SetInteractable(false);
  cancel();
  EXPECT_EQ(clicks, 1) << "a non-interactable button is not clicked";
  back->SetInteractable(true);
  // Only the BackEscape component is off here; the button itself is interactable again.
  escape->SetEnabled(false);
  cancel();
  EXPECT_EQ(clicks, 1);
  escape->SetEnabled(true);
  // While the gameplay-input probe runs, the back action is logged first.
  BackEscape::gameplayInputProbeActive = [] { return true; };
  testsupport::LogCapture log;
  cancel();
  EXPECT_EQ(clicks, 2);
  // The expected text stops before the frame number, which depends on how many frames have run.
  EXPECT_TRUE(log.Contains("Gameplay input probe back action: object=Back, frame=")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Contains("start=False, escape=False"));
}

TEST_F(NavigationTest, HoverHighlightEdgesAndColours) {
  engine::RectTransform* r = engine::ui::CreateChild(canvas->transform(), "Row");
  r->sizeDelta = {200, 100};  // centred: x 860..1060, y 490..590 on a 1920x1080 screen
  auto* img = r->gameObject().AddComponent<engine::Image>();
  auto* h = r->gameObject().AddComponent<HoverHighlight>();
  h->defaultColor = engine::Color::white;
  h->highlightColor = engine::Color::red;
  // The highlight picked up the Image on its own object; nothing here assigned it.
  EXPECT_EQ(h->graphic.get(), img);
  struct Case {
    // Screen pixels with y growing upwards, so 590 is the top edge. The test is half open, min <=
    // p < max, which keeps a point on a shared border from lying in two adjoining rows.
    engine::Vector2 at;
    bool over;
  };
  const Case cases[] = {
      {{960, 540}, true},  {{1060, 540}, false},  // the right edge is outside
      {{960, 590}, false},                        // the top edge is outside
      {{860, 490}, true},                         // the left and bottom edges are inside
      {{1059.5f, 589.5f}, true}, {{859, 540}, false},
  };
  for (const Case& c : cases) {
    pointer->MoveMouse(c.at);
    Engine::RunFrames(1);
    EXPECT_EQ(h->mouseOver, c.over) << c.at.x << "," << c.at.y;
    EXPECT_EQ(img->color, c.over ? engine::Color::red : engine::Color::white);
  }
}

TEST_F(NavigationTest, TextWrapperSizesTheButtonAroundItsTextAndRebuildUiLaysOutAtOnce) {
  engine::RectTransform* button = engine::ui::CreateChild(canvas->transform(), "Lang");
  engine::RectTransform* textRect = engine::ui::CreateChild(button->transform(), "Text");
  auto* label = textRect->gameObject().AddComponent<engine::Label>();
  label->fontSize = 40;
  // Without wrapping the preferred size is that of a single line, independent of the button's
  // current width.
  label->enableWordWrapping = false;
  label->SetText("English");
  auto* wrap = button->gameObject().AddComponent<ButtonTextWrapper>();
  wrap->paddingX = 12;
  wrap->paddingY = 5;
  wrap->yOffsetRatio = 0.5f;
  wrap->offsetLeftX = 3;
  wrap->Configure();
  engine::Vector2 text = label->GetPreferredValues();
  // A label measured as empty would let the size checks below pass on padding alone.
  ASSERT_GT(text.x, 0);
  // Padding counts on both sides: 2 * 12 = 24 across and 2 * 5 = 10 down.
  EXPECT_NEAR(button->size().x, text.x + 24, 1e-3);
  EXPECT_NEAR(button->size().y, text.y + 10, 1e-3);
  EXPECT_NEAR(textRect->anchoredPosition.x, 3, 1e-6);
  EXPECT_NEAR(textRect->anchoredPosition.y, text.y * 0.5f, 1e-3);

  // Nested groups are laid out in the same call, inner first.
  engine::RectTransform* outer = engine::ui::CreateChild(canvas->transform(), "Outer");
  auto* v = outer->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  v->padding.top = 10;
  v->spacing = 5;
  auto* fit = outer->gameObject().AddComponent<engine::ContentSizeFitter>();
  fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  engine::RectTransform* inner = engine::ui::CreateChild(outer->transform(), "Inner");
  inner->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  for (int i = 0; i < 3; ++i) {
    auto* e = engine::ui::CreateChild<engine::LayoutElement>(inner->transform(), "E" + std::to_string(i));
    e->preferredHeight = 40;
  }
  // No frame runs before the checks, so the call has to finish the layout itself. The inner group
  // is 3 * 40 = 120 high and the outer adds its top padding of 10 for 130; the spacing of 5 does
  // not count with a single child.
  UiUtility::RebuildUi(&outer->transform());
  EXPECT_NEAR(inner->size().y, 120, 1e-3);
  EXPECT_NEAR(outer->size().y, 130, 1e-3);
  UiUtility::RebuildUi(static_cast<engine::Transform*>(nullptr));  // nothing
}

}  // namespace
