// The shrine log: row colours by the kind and sign of a change, the run's log replayed by each
// stage's log when it starts, changes logged before the start, and a log without its row template.
#include "ui/hud/shrine_logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stats/stat_utility.h"
#include "core/util/text_utility.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

class ShrineLogsTest : public testsupport::EngineTest {
 protected:
  // The shown log is static and outlives any one ShrineLogs object, so it is cleared before and
  // after each test. Otherwise rows from one test would be replayed in the next.
  void SetUp() override {
    EngineTest::SetUp();
    ShrineLogs::Reset();
  }
  void TearDown() override {
    ShrineLogs::Reset();
    EngineTest::TearDown();
  }
  // A stage's log: a canvas, the log and its hidden row template.
  static ShrineLogs* Stage(bool withTemplate = true) {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "ShrineLogs");
    root->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    auto* logs = root->gameObject().AddComponent<ShrineLogs>();
    if (withTemplate) {
      engine::RectTransform* row = engine::ui::CreateChild(root->transform(), "Row");
      auto* entry = row->gameObject().AddComponent<ShrineLogEntry>();
      entry->text = row->gameObject().AddComponent<engine::Label>();
      // The template is hidden, so it does not show as an empty row of its own.
      row->gameObject().SetActive(false);
      logs->prefab = &row->gameObject();
    }
    return logs;
  }
  // Returns the texts of the visible rows in log order, passing over null and hidden ones.
  static std::vector<std::string> Rows(const ShrineLogs& logs) {
    std::vector<std::string> out;
    for (const auto& r : logs.rows)
      if (r && r->gameObject().activeSelf()) out.push_back(r->text->text());
    return out;
  }
};

TEST_F(ShrineLogsTest, ARowIsOrangeForALossAndGreenOtherwise) {
  // The neutral point depends on the type: a multiplication loses below 1, so 0.5 is orange
  // although it is positive, while flat and added values lose below 0. A flat 0 is no loss and
  // stays green.
  struct Case {
    EStatModifyType type;
    float value;
    const char* color;
  } cases[] = {
      {EStatModifyType::Multiplication, 0.5f, "#ff6a38"},
      {EStatModifyType::Multiplication, 2, "#0ceb2d"},
      {EStatModifyType::Flat, -5, "#ff6a38"},
      {EStatModifyType::Flat, 0, "#0ceb2d"},
      {EStatModifyType::Addition, -0.1f, "#ff6a38"},
      {EStatModifyType::Addition, 0.1f, "#0ceb2d"},
  };
  for (const Case& c : cases) {
    const StatModifierPtr m = MakeStatModifier(EStat::Armor, c.type, c.value);
    EXPECT_EQ(ShrineLogs::RowText(*m), std::string("<color=") + c.color + ">" +
                                           StatUtility::GetModificationString(*m, false) + "</color> " +
                                           EnumUtility::EnumToReadable(EStat::Armor))
        << c.value;
  }
}

TEST_F(ShrineLogsTest, TheRunsLogIsReplayedInOrderByTheNextStagesLogAndANewRunStartsEmpty) {
  ShrineLogs* first = Stage();
  const StatModifierPtr early = MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1);
  // One record and then one start frame must give one row. Two rows would mean that it was shown
  // both when added and in the replay.
  first->AddLog(early, true);  // before the log started: kept, shown at its start
  engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(first->isInitialized);
  EXPECT_EQ(Rows(*first).size(), 1u);
  const StatModifierPtr a = MakeStatModifier(EStat::Armor, EStatModifyType::Multiplication, 0.5f);
  const StatModifierPtr b = MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, -5);
  first->AddLog(a, true);
  first->AddLog(b, true);
  const std::vector<std::string> shown = Rows(*first);
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_EQ(ShrineLogs::shownLog.size(), 3u);
  // Compares pointers and not values, so a copy of the modifier would fail.
  EXPECT_EQ(ShrineLogs::shownLog[1].get(), a.get()) << "the log holds the very records";

  // Removes the canvas with everything under it, as at the end of a stage. The frame lets the
  // destruction finish before the next log is made.
  engine::Destroy(first->transform().parent()->gameObject());
  engine::Engine::RunFrame(1.0 / 60);
  ShrineLogs* second = Stage();
  engine::Engine::RunFrame(1.0 / 60);
  // The second log was given nothing directly, so its three rows, in the same order and colours,
  // come from the static log.
  EXPECT_EQ(Rows(*second), shown);
  EXPECT_EQ(ShrineLogs::shownLog.size(), 3u) << "the replay adds no record";

  // Stands for the start of a new run. The log made after it finds nothing to replay.
  ShrineLogs::Reset();
  ShrineLogs* fresh = Stage();
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(Rows(*fresh).empty());
}

TEST_F(ShrineLogsTest, ALogWithoutItsTemplateKeepsTheRecordAndMakesNoRow) {
  ShrineLogs* logs = Stage(false);
  engine::Engine::RunFrame(1.0 / 60);
  // Both the real modifier and the null one are recorded, hence the size of 2, but without a
  // template neither becomes a row.
  logs->AddLog(MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), true);
  logs->AddLog(nullptr, true);
  EXPECT_TRUE(logs->rows.empty());
  EXPECT_EQ(ShrineLogs::shownLog.size(), 2u);
}

}  // namespace
