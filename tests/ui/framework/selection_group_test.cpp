// Toggle groups: the single and multiple rules, refusals, wiring only new buttons, forced choices.
#include "ui/framework/selection_group.h"

#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

// Each test starts with three unselected toggles in one group, and raised records each selection
// event in order. The tests compare whole state vectors, so a change to a neighbouring toggle is
// noticed too.
class SelectionGroupTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    canvas = engine::ui::CreateCanvas("Canvas");
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Group");
    group = root->gameObject().AddComponent<SelectionGroupToggleSingle>();
    for (int i = 0; i < 3; ++i) Add();
    group->FindButtons();  // as the owner windows do after making buttons
    group->A_ButtonSelected.AddLambda([this](SelectionGroupToggleSingleButton* b) { raised.push_back(b); });
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // The group does not take the new toggle in until FindButtons runs, so a caller adding one later
  // has to run it again.
  SelectionGroupToggleSingleButton* Add() {
    engine::RectTransform* r = engine::ui::CreateChild(group->transform(), "Toggle");
    r->gameObject().AddComponent<engine::Button>();
    auto* b = r->gameObject().AddComponent<SelectionGroupToggleSingleButton>();
    kids.push_back(b);
    return b;
  }
  std::vector<bool> States() const {
    std::vector<bool> s;
    for (auto* b : kids) s.push_back(b->isSelected());
    return s;
  }
  // Pressing the real Button goes through the listener that the group attached, not straight to
  // the group.
  void Click(int i) { kids[static_cast<std::size_t>(i)]->GetButton()->Press(); }
  engine::Canvas* canvas = nullptr;
  SelectionGroupToggleSingle* group = nullptr;
  std::vector<SelectionGroupToggleSingleButton*> kids;
  std::vector<SelectionGroupToggleSingleButton*> raised;
};

TEST_F(SelectionGroupTest, SingleChoiceRules) {
  Click(0);
  Click(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  Click(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false})) << "the chosen one stays without canSelectNothing";
  // The presses were 0, 1 and 1 again; the third changed no state and still raised the event.
  EXPECT_EQ(raised.size(), 3u) << "raised also when nothing changed";
  group->canSelectNothing = true;
  Click(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  // The index follows lastButton, not the selected state, so it can name a toggle that is off.
  EXPECT_EQ(group->GetSelectedIndex(), 1) << "lastButton keeps the un-chosen button";
  kids[2]->CanSelect(false);
  raised.clear();
  Click(2);
  EXPECT_FALSE(kids[2]->isSelected());
  EXPECT_TRUE(raised.empty()) << "canSelect false raises nothing";
  // With three toggles the valid indexes are 0 to 2; one below and one above are ignored without
  // an event.
  group->ForceSelect(-1);
  group->ForceSelect(3);
  EXPECT_TRUE(raised.empty());
  group->ForceSelect(0);
  group->SetNone();
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  // SetNone empties lastButton and the index then reads 0, the same value as for the first toggle.
  // Use lastButton to tell the two apart.
  EXPECT_EQ(group->GetSelectedIndex(), 0);
  EXPECT_FALSE(group->lastButton);
}

TEST_F(SelectionGroupTest, MultipleChoiceAndOnlyNewButtonsAreWired) {
  group->canSelectMultiple = true;
  Click(0);
  Click(2);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, true}));
  Click(2);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  Click(0);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false})) << "the last chosen stays without canSelectNothing";
  SelectionGroupToggleSingleButton* fourth = Add();
  group->FindButtons();
  // The repeated call must add neither a list entry nor a second listener, since a doubled
  // listener would handle one press twice.
  group->FindButtons();
  EXPECT_EQ(group->buttons.size(), 4u);
  EXPECT_TRUE(kids[0]->isSelected()) << "earlier buttons keep their chosen state";
  raised.clear();
  fourth->GetButton()->Press();
  // Toggle 0 was the sole choice and could not be released. Pressing the fourth makes two, so this
  // press may switch toggle 0 off and leaves the fourth on.
  Click(0);
  EXPECT_EQ(raised.size(), 2u) << "one listener per button";
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true})) << "two chosen: one may go";
}

}  // namespace
