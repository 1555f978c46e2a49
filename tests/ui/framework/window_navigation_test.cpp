// Controller links of generated grids and lists below a tab, and the selection kept through a
// click on empty space.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "ui/framework/window_navigation.h"

namespace {

using engine::Button;
using engine::Engine;
using engine::Selectable;

// Each test gets a headless 1920x1080 canvas holding a tab button and, beside it, the empty
// container `parent`. Tests fill the container with AddButtons, put a navigation component on it,
// call Set with the tab and read the links back as numbers through LinksOf.
class WindowNavigationTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    engine::Input::Reset();
    auto src = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before the move, because `src` is null afterwards. The tests script
    // the mouse through it.
    input = src.get();
    engine::Input::SetSource(std::move(src));
    engine::Input::InstallLoopHook();
    canvas = engine::ui::CreateCanvas("Canvas");
    tab = engine::ui::CreateChild<Button>(canvas->transform(), "Tab");
    parent = engine::ui::CreateChild(canvas->transform(), "Tiles");
  }
  // The renderer goes down last, so it is still initialised while the base fixture tears down.
  void TearDown() override {
    engine::Input::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Child order equals index order, which is what lets the expected links be written as plain
  // indices.
  std::vector<Button*> AddButtons(int n) {
    std::vector<Button*> out;
    for (int i = 0; i < n; ++i) out.push_back(engine::ui::CreateChild<Button>(parent->transform(), "B" + std::to_string(i)));
    return out;
  }
  // Neighbours as indices into `b` (-1 none, -2 the tab).
  int Index(const std::vector<Button*>& b, Selectable* s) {
    if (!s) return -1;
    if (s == tab) return -2;
    for (size_t i = 0; i < b.size(); ++i)
      if (b[i] == s) return static_cast<int>(i);
    // A link to something outside the list gets its own number, so it can't pass for "none" or for
    // the tab.
    return -3;
  }
  struct Links {
    int up, down, left, right;
    bool operator==(const Links&) const = default;
  };
  // Checks on the way that the button uses explicit links without wrap-around. `i` must be a valid
  // index into `b`.
  Links LinksOf(const std::vector<Button*>& b, int i) {
    const engine::Navigation& n = b[i]->navigation;
    EXPECT_EQ(n.mode, engine::Navigation::Mode::Explicit);
    EXPECT_FALSE(n.wrapAround);
    return {Index(b, n.selectOnUp.get()), Index(b, n.selectOnDown.get()), Index(b, n.selectOnLeft.get()),
            Index(b, n.selectOnRight.get())};
  }

  engine::ScriptedInput* input = nullptr;
  engine::Canvas* canvas = nullptr;
  Button* tab = nullptr;
  engine::RectTransform* parent = nullptr;
};

// Seven buttons in three columns give rows 0-2, 3-5 and 6. Button 4 goes up to 4 - 3 = 1; going
// down would be 7, past the end, so it lands on 6.
TEST_F(WindowNavigationTest, GridOfSevenInThreeColumnsLinksRowsTheTabAndTheShortLastRow) {
  auto* grid = parent->gameObject().AddComponent<engine::GridLayoutGroup>();
  grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  std::vector<Button*> b = AddButtons(7);
  // Copied before Set runs, so that the tab's mode can be compared with what it was.
  engine::Navigation tabNav = tab->navigation;
  auto* nav = parent->gameObject().AddComponent<TabGridNavigation>();
  nav->buttonsParent = &parent->gameObject();
  nav->Set(tab);
  const Links expected[7] = {
      {-2, 3, -1, 1}, {-2, 4, 0, 2}, {-2, 5, 1, -1},  // first row: up to the tab; 2 has no right
      {0, 6, -1, 4},  {1, 6, 3, 5},  {2, 6, 4, -1},   // the row before the last: down to the last button
      {3, -1, -1, -1},                                // the last button: nothing right or down
  };
  for (int i = 0; i < 7; ++i) EXPECT_EQ(LinksOf(b, i), expected[i]) << "button " << i;
  EXPECT_EQ(tab->navigation.mode, tabNav.mode);  // the tab keeps its own record
  EXPECT_FALSE(tab->navigation.selectOnDown);
}

TEST_F(WindowNavigationTest, RowLengthWithoutAFixedCountIsTheTopRowAndInactiveChildrenDoNotCount) {
  // `heights` holds one anchored y per button and `active` must have the same length, since both
  // are read with the button's index.
  struct Case {
    std::vector<float> heights;
    std::vector<bool> active;
    int rowLength;
  };
  const Case cases[] = {
      {{0, 0, 0, -110, -110}, {true, true, true, true, true}, 3},
      {{0, 0, 0, 0}, {true, true, true, true}, 4},              // one row: every button
      {{0, 0, 0, -110}, {true, false, true, true}, 2},          // an inactive one is not counted
      {{0.4f, -0.4f, 0.5f, -110}, {true, true, true, true}, 3},  // rounded: 0, 0, 0 (half to even)
  };
  for (const Case& c : cases) {
    // Runs from the last child to the first, because removing a child shifts the ones after it.
    // The removal is immediate so that AddButtons starts from an empty container.
    for (int i = parent->transform().childCount() - 1; i >= 0; --i)
      engine::DestroyImmediate(&parent->transform().GetChild(i)->gameObject());
    std::vector<Button*> b = AddButtons(static_cast<int>(c.heights.size()));
    for (size_t i = 0; i < b.size(); ++i) {
      // x keeps growing across row breaks, so only y tells the rows apart: in the first case
      // button 3 sits at (360, -110).
      b[i]->GetComponent<engine::RectTransform>()->anchoredPosition = {static_cast<float>(i) * 120, c.heights[i]};
      b[i]->gameObject().SetActive(c.active[i]);
    }
    // The container outlives the loop, so from the second case on the component is already there
    // and is used again.
    auto* nav = parent->gameObject().GetComponent<TabGridNavigation>();
    if (!nav) nav = parent->gameObject().AddComponent<TabGridNavigation>();
    nav->buttonsParent = &parent->gameObject();
    std::vector<Button*> active = window_navigation::ActiveChildButtons(parent->transform());
    EXPECT_EQ(nav->RowLength(active), c.rowLength);
    nav->Set(tab);
    // Only the second case gets in here, with 4 of 4 active buttons in the top row; the others
    // have 3 of 5, 2 of 3 and 3 of 4.
    if (c.rowLength == static_cast<int>(active.size()))
      for (Button* x : active) EXPECT_FALSE(x->navigation.selectOnDown) << "one row has no down links";
  }
}

// With row 2 switched off, row 1 links down to 3 and row 3 links up to 1, as if the hidden row did
// not exist.
TEST_F(WindowNavigationTest, VerticalListSkipsInactiveRowsAndStartsAtTheTab) {
  std::vector<Button*> b = AddButtons(4);
  b[2]->gameObject().SetActive(false);
  auto* nav = parent->gameObject().AddComponent<TabVerticalNavigation>();
  nav->buttonsParent = &parent->gameObject();
  nav->Set(tab);
  EXPECT_EQ(LinksOf(b, 0), (Links{-2, 1, -1, -1}));
  EXPECT_EQ(LinksOf(b, 1), (Links{0, 3, -1, -1}));
  EXPECT_EQ(LinksOf(b, 3), (Links{1, -1, -1, -1}));
  // No parent: nothing happens.
  nav->buttonsParent = engine::Handle<engine::GameObject>();
  // A marker value: the first Set linked this button up to 1, so a second Set that did any work
  // would overwrite the 0 written here.
  b[3]->navigation.selectOnUp = b[0];
  nav->Set(tab);
  EXPECT_EQ(b[3]->navigation.selectOnUp.get(), b[0]);
}

TEST_F(WindowNavigationTest, AClickOnEmptySpaceGivesTheSelectionBack) {
  auto* es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  es->gameObject().AddComponent<engine::StandaloneInputModule>();
  std::vector<Button*> b = AddButtons(1);
  b[0]->gameObject().AddComponent<engine::Image>();
  auto* guard = engine::GameObject::Create("Focus")->AddComponent<UiFocusManager>();
  Engine::RunFrames(2);
  es->SetSelectedGameObject(&b[0]->gameObject());
  // The guard picks up the new selection during a frame, so one must pass before `lastSelected` is
  // read.
  Engine::RunFrames(1);
  EXPECT_EQ(guard->lastSelected.get(), &b[0]->gameObject());
  input->MoveMouse({10, 10});  // far from the button, which sits in the middle
  input->MouseButton(0, true);
  Engine::RunFrames(1);
  EXPECT_EQ(es->currentSelectedGameObject(), &b[0]->gameObject());
  // The button has to be released first, or the press further down would not be a new one.
  input->MouseButton(0, false);
  Engine::RunFrames(1);
  // Cleared by code, not by a click: nothing comes back until the pointer goes down.
  es->SetSelectedGameObject(nullptr);
  Engine::RunFrames(2);
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
  input->MouseButton(0, true);
  Engine::RunFrames(1);
  // The remembered button outlived the clearing by code, and the next press brings it back.
  EXPECT_EQ(es->currentSelectedGameObject(), &b[0]->gameObject());
}

}  // namespace
