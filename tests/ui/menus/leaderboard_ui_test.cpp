// The leaderboard window without an online board: one message row in the player's language.
#include "ui/menus/leaderboard_ui.h"

#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"

namespace {

using engine::GameObject;

// Builds a leaderboard window by hand, wires the labels, icons and rows it needs, and then checks
// what activation leaves on screen. The window object stays inactive until its references are set,
// and the checks follow without running a frame, so the work must be finished when activation
// returns. The rows vector is shared between the helper that fills it and the tests that read it,
// so a test opening several windows clears it in between.
class LeaderboardUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    testsupport::UseMemoryLocalization({"es-MX", "ES", "fr"});
    canvas = engine::ui::CreateCanvas("Canvas");
  }
  void TearDown() override {
    // The localization is cleared while the engine is still up, and the render system, started
    // after the engine fixture, is shut down after it.
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  LeaderboardEntryUi* Row(engine::Transform& parent, const std::string& name) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->gameObject().AddComponent<engine::Button>();
    LeaderboardEntryUi* row = r->gameObject().AddComponent<LeaderboardEntryUi>();
    // The name sits inside a layout cell of the row, as the row template has it.
    engine::Transform& t = r->transform();
    engine::RectTransform* cell = engine::ui::CreateChild(t, "Cell");
    row->playerName = engine::ui::CreateChild<engine::Label>(cell->transform(), "Name");
    row->rank = engine::ui::CreateChild<engine::Label>(t, "Rank");
    row->score = engine::ui::CreateChild<engine::Label>(t, "Score");
    row->playerIcon = engine::ui::CreateChild<engine::Image>(t, "Avatar");
    row->characterIcon = engine::ui::CreateChild<engine::Image>(t, "Character");
    row->localHighlight = engine::ui::CreateChild<engine::Image>(t, "Local");
    row->hoverOverlay = GameObject::Create("Hover", &t);
    // Rank and score start with text so that the later checks for empty labels prove they were
    // cleared.
    row->rank->SetText("#1");
    row->score->SetText("999");
    return row;
  }
  // A window with three active rows, as the scene has them.
  LeaderboardUiNew* Window() {
    GameObject* object = GameObject::Create("Leaderboard", &canvas->transform());
    // Wiring happens while inactive; activating first would let the window run with its buffering
    // object and reset label still unset.
    object->SetActive(false);
    // Rows are appended, so rows[0] is the newest window's first row only if the vector was empty
    // before this call.
    for (int i = 0; i < 3; ++i) rows.push_back(Row(object->transform(), "Row" + std::to_string(i)));
    buffering = GameObject::Create("Buffering", &object->transform());
    LeaderboardUiNew* ui = object->AddComponent<LeaderboardUiNew>();
    ui->buffering = buffering;
    ui->t_reset = engine::ui::CreateChild<engine::Label>(object->transform(), "Reset");
    ui->t_reset->SetText("3d 4h");
    object->SetActive(true);
    return ui;
  }

  engine::Canvas* canvas = nullptr;
  std::vector<LeaderboardEntryUi*> rows;
  GameObject* buffering = nullptr;
};

TEST_F(LeaderboardUiTest, TheMessageFollowsTheLocale) {
  struct Row {
    const char* locale;  // nullptr: none selected
    const char* text;
  };
  // "ES" shows that an upper-case language code without a region still gets Spanish, and "fr" that
  // a language without its own message gets English.
  const Row table[] = {
      {"es-MX", "Clasificaci\u00f3n no disponible"},
      {"ES", "Clasificaci\u00f3n no disponible"},
      {"en", "Leaderboard unavailable"},
      {"fr", "Leaderboard unavailable"},
  };
  for (const Row& r : table) {
    ASSERT_TRUE(engine::Localization::SetSelectedLocale(r.locale).ok()) << r.locale;
    rows.clear();
    Window();
    EXPECT_EQ(rows[0]->playerName->text(), r.text) << r.locale;
  }
  // Without a source there is no locale to ask, and the English text must still appear.
  engine::Localization::SetSource(nullptr);  // no locale at all
  rows.clear();
  Window();
  EXPECT_EQ(rows[0]->playerName->text(), "Leaderboard unavailable");
}

TEST_F(LeaderboardUiTest, OnlyTheFirstRowStaysCarryingTheStretchedCentredMessage) {
  LeaderboardUiNew* ui = Window();
  EXPECT_TRUE(rows[0]->gameObject().activeSelf());
  EXPECT_FALSE(rows[1]->gameObject().activeSelf());
  EXPECT_FALSE(rows[2]->gameObject().activeSelf());
  engine::Label* name = rows[0]->playerName.get();
  // The row helper put this label inside "Cell"; the window has to move it directly under the row
  // before it can stretch across the whole row.
  EXPECT_EQ(name->transform().parent(), &rows[0]->transform());
  engine::RectTransform* r = name->GetComponent<engine::RectTransform>();
  EXPECT_EQ(r->anchorMin, engine::Vector2(0, 0));
  EXPECT_EQ(r->anchorMax, engine::Vector2(1, 1));
  const engine::Rect rect = r->rect();
  const engine::Rect row = rows[0]->GetComponent<engine::RectTransform>()->rect();
  // With anchors from (0,0) to (1,1) the size follows the row, less 16 units of width: a row 400
  // wide would give a label 384 wide.
  EXPECT_FLOAT_EQ(rect.width, row.width - 16);
  EXPECT_FLOAT_EQ(rect.height, row.height);
  EXPECT_EQ(name->alignment, engine::TextAlignment::Center);
  EXPECT_TRUE(name->enableAutoSizing);
  EXPECT_EQ(name->fontSizeMin, 10);
  EXPECT_EQ(rows[0]->rank->text(), "");
  EXPECT_EQ(rows[0]->score->text(), "");
  EXPECT_FALSE(rows[0]->playerIcon->enabled());
  EXPECT_FALSE(rows[0]->localHighlight->enabled());
  EXPECT_FALSE(rows[0]->hoverOverlay->activeSelf());
  EXPECT_FALSE(buffering->activeSelf());
  EXPECT_EQ(ui->t_reset->text(), "");
  // Switching to Spanish while open changes it at once, on the same row.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("es-MX").ok());
  // The label pointer was taken before the switch, so this proves the existing label was
  // rewritten, with no frame run and no new row made.
  EXPECT_EQ(name->text(), "Clasificaci\u00f3n no disponible");
  EXPECT_TRUE(rows[0]->gameObject().activeSelf());
  EXPECT_FALSE(rows[1]->gameObject().activeSelf());
}

TEST_F(LeaderboardUiTest, NoActiveRowShowsNoMessage) {
  GameObject* object = GameObject::Create("Leaderboard", &canvas->transform());
  object->SetActive(false);
  LeaderboardEntryUi* row = Row(object->transform(), "Row");
  row->gameObject().SetActive(false);
  // The buffering object and reset label stay unset here, so activation must also cope with their
  // absence.
  object->AddComponent<LeaderboardUiNew>();
  object->SetActive(true);
  EXPECT_FALSE(row->gameObject().activeSelf());
  // The message goes to an active row; a hidden one is neither switched on nor written to.
  EXPECT_EQ(row->playerName->text(), "");
  EXPECT_EQ(LeaderboardResetTimer::GetNextResetUtc(123456), 0);
  // An empty optional, unlike an empty list, says that there is no result at all.
  EXPECT_FALSE(LeaderboardUtility::GetEntriesKills(true, false, 10).has_value());
}

}  // namespace
