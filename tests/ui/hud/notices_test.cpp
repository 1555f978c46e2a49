// The stage HUD's notices on the game clock and engine time: the alert banner (its kinds, pulse,
// 2.5 s stay, real-time fade, replacement and pause), the wobbling alert icon, the score popups'
// rhythm and pooled rows, and the item feed's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/stats/stat_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/server_feed.h"

namespace {

// Steps the loop in frames of a sixtieth of a second and reads the widgets' own fields between
// steps. NoticesTest supplies the canvas, the text table and the boss event; ScorePopupsTest adds
// a score panel and a row template on top. Alerts arrive through static events or a direct call,
// while score lines and feed rows are handed to their panels. Pausing MyTime holds the game clock
// while frames go on running, which is how the tests tell game time from real time.
constexpr double kFrame = 1.0 / 60;

void Frames(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::RunFrame(kFrame);
}
// Rounds instead of truncating, so a length that float stores slightly low does not lose a frame:
// 0.15 s gives 9 frames and 2.3 s gives 138.
void Seconds(float s) {
  Frames(static_cast<int>(std::lround(s * 60)));
}

class NoticesTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    testsupport::UseMemoryLocalization();
    // The entry's text differs from its key, so a label showing the bare key would fail the
    // comparison with "text ALERT_BOSS".
    for (const char* key : {"ALERT_SWARM", "ALERT_FINAL_SWARM", "ALERT_BOSS", "ALERT_TIME_UP"})
      testsupport::SetLocalizationEntry("Game_HUD", key, std::string("text ") + key);
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    testsupport::ClearLocalization();
    // The static hook points at this fixture's own event, which dies with the fixture, so it must
    // be cleared before the next test.
    AlertUi::bossSpawned = nullptr;
    RunTest::TearDown();
  }

  // Wires the alert while its object is inactive, so that the label and the boss event are both in
  // place by the time activation runs. Activating earlier would let the component start without
  // them.
  AlertUi* MakeAlert() {
    engine::GameObject* go = engine::GameObject::Create("AlertUi", &canvas->transform());
    go->SetActive(false);
    auto* alert = go->AddComponent<AlertUi>();
    alert->t_alert = engine::ui::CreateChild<engine::Label>(go->transform(), "Alert");
    alert->t_alert->gameObject().SetActive(false);
    AlertUi::bossSpawned = &boss;
    go->SetActive(true);
    return alert;
  }

  engine::GameObject* canvas = nullptr;
  engine::Event<> boss;
};

// Covers the ways an alert is raised: two static summoner events, the boss event reached through
// the hook, and a direct call for the time limit. The cases run on one banner in turn, so each
// also shows that it replaces the text and colour of the one before.
TEST_F(NoticesTest, EachAlertShowsItsKeyInItsColourAtSize62) {
  AlertUi* alert = MakeAlert();
  struct Case {
    std::function<void()> raise;
    const char* key;
    engine::Color color;
  } cases[] = {
      {[] { SummonerController::A_SwarmStarted.Raise(); }, "ALERT_SWARM", alert->swarmColor},
      {[] { SummonerController::A_FinalSwarmStarted.Raise(); }, "ALERT_FINAL_SWARM", alert->swarmFinalColor},
      {[this] { boss.Raise(); }, "ALERT_BOSS", alert->bossColor},
      {[alert] { alert->SetAlertTimesUp(); }, "ALERT_TIME_UP", alert->bossColor},
  };
  for (const Case& c : cases) {
    c.raise();
    Frames(1);
    engine::Label* label = alert->t_alert.get();
    EXPECT_TRUE(label->gameObject().activeSelf()) << c.key;
    EXPECT_EQ(label->text(), std::string("text ") + c.key);
    EXPECT_EQ(label->fontSize, 62);
    EXPECT_NEAR(label->color.r, c.color.r, 1e-4f) << c.key;
    EXPECT_NEAR(label->color.g, c.color.g, 1e-4f) << c.key;
  }
  engine::Destroy(alert->gameObject());
  Frames(1);
  // There is no assertion here: with the alert destroyed a frame earlier, a handler left
  // subscribed would be called on a dead component.
  SummonerController::A_SwarmStarted.Raise();  // unsubscribed: nothing to reach
}

TEST_F(NoticesTest, ABannerStaysTwoAndAHalfGameSecondsThenFadesOverARealSecondAndASecondRestartsIt) {
  AlertUi* alert = MakeAlert();
  alert->SetAlert(EWaveType::Swarm);
  EXPECT_FLOAT_EQ(alert->t_alert->transform().localScale().x, 0) << "grows from nothing";
  Seconds(0.5f);
  EXPECT_NEAR(alert->t_alert->transform().localScale().x, 1, 0.02f);
  Seconds(1.5f);
  // The first banner is 2 s old here and would begin to fade after another 0.5 s. The check 2.3 s
  // later, still without a fade, therefore proves that the stay was restarted.
  alert->SetAlert(EWaveType::FinalSwarm);  // replaces and restarts
  EXPECT_FLOAT_EQ(alert->timer, 0);
  EXPECT_FLOAT_EQ(alert->t_alert->transform().localScale().x, 0);
  Seconds(2.3f);
  EXPECT_FALSE(alert->startedFade);
  Seconds(0.3f);
  EXPECT_TRUE(alert->startedFade);
  // A pause now stops the pulse but not the fade already begun.
  MyTime::Pause();
  // The fade began at 2.5 s and this point is 3.1 s after the replacement, so about 0.6 s of the
  // one-second fade is over. Another 0.6 s takes it past the end, with the game clock still
  // paused.
  Seconds(0.5f);
  EXPECT_TRUE(alert->IsShowing());
  EXPECT_LT(alert->t_alert->color.a, 0.75f);
  Seconds(0.6f);
  EXPECT_FALSE(alert->IsShowing());
  MyTime::Unpause();
}

TEST_F(NoticesTest, APausedBannerStandsStill) {
  AlertUi* alert = MakeAlert();
  alert->SetAlert(EWaveType::Swarm);
  Seconds(1);
  MyTime::Pause();
  const float timer = alert->timer;
  const float scale = alert->t_alert->transform().localScale().x;
  // Five seconds is twice the banner's stay, so a timer running on real time would have started
  // the fade and failed the checks below.
  Seconds(5);
  EXPECT_FLOAT_EQ(alert->timer, timer);
  EXPECT_FLOAT_EQ(alert->t_alert->transform().localScale().x, scale);
  EXPECT_TRUE(alert->IsShowing());
  EXPECT_FALSE(alert->startedFade);
  MyTime::Unpause();
}

TEST_F(NoticesTest, AnAlertIconBreathesAndSwingsInSevenStepsASecond) {
  engine::GameObject* go = engine::GameObject::Create("Icon");
  // The roll is set before the component is added, since the icon takes its resting angle from the
  // transform at that point.
  go->transform().SetLocalEulerAngles({0, 0, 30});
  auto* icon = go->AddComponent<AlertIcon>();
  EXPECT_NEAR(icon->defaultZRot, 30, 1e-3f);
  int changes = 0;
  float last = go->transform().localScale().x;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    const float s = go->transform().localScale().x;
    // Counts frames on which the scale differs from the frame before. Seven steps a second give
    // about seven changes in 60 frames; the bounds of 6 and 8 allow for where in a step the count
    // begins.
    if (s != last) ++changes;
    last = s;
    const float t = engine::Time::realtimeSinceStartup();
    EXPECT_LE(std::fabs(s - 1), 0.05f + 1e-4f);
    (void)t;
  }
  EXPECT_GE(changes, 6);
  EXPECT_LE(changes, 8);
  float roll = go->transform().localEulerAngles().z;
  // Brings the angle into the signed range before measuring the swing: 350 becomes -10, which is
  // 40 degrees from the resting 30 and not 320.
  if (roll > 180) roll -= 360;
  EXPECT_LE(std::fabs(roll - 30), 4.01f);
}

// ---- Score popups ----

class ScorePopupsTest : public NoticesTest {
 protected:
  // Builds the panel and its row template by hand. The description is made 40 high because the
  // line starts about that far below its place, which the bounce test checks. The template is
  // switched off so that it is not seen as a popup itself.
  void SetUp() override {
    NoticesTest::SetUp();
    engine::GameObject* go = engine::GameObject::Create("ScoreUi", &canvas->transform());
    go->AddComponent<engine::RectTransform>();
    score = go->AddComponent<ScoreUi>();
    engine::RectTransform* row = engine::ui::CreateChild(go->transform(), "Row");
    auto* prefab = row->gameObject().AddComponent<ScoreUiPrefab>();
    prefab->t_score = engine::ui::CreateChild<engine::Label>(row->transform(), "Score");
    prefab->t_desc = engine::ui::CreateChild<engine::Label>(row->transform(), "Desc");
    prefab->t_desc->rectTransform()->sizeDelta = {400, 40};
    row->gameObject().SetActive(false);
    score->prefab = &row->gameObject();
    Frames(1);
  }
  // Counts the active rows among those the panel has made. An empty handle adds nothing, and the
  // template is not in this list.
  int Shown() const {
    int n = 0;
    for (const auto& r : score->prefabs) n += r && r->gameObject().activeSelf();
    return n;
  }
  ScoreUi* score = nullptr;
};

// AddScore merely queues: the count stays at 10 until a frame runs, and then the oldest entry
// leaves first. The first argument is the line beneath and the second the headline.
TEST_F(ScorePopupsTest, TenInAFrameShowTheFirstNextFrameThenOneEveryHalfGameSecondAndNoneWhilePaused) {
  for (int i = 0; i < 10; ++i)
    score->AddScore("d" + std::to_string(i), "h" + std::to_string(i), true, true, 1);
  EXPECT_EQ(score->GetQueueCount(), 10);
  Frames(1);
  EXPECT_EQ(score->GetQueueCount(), 9);
  ASSERT_EQ(score->prefabs.size(), 1u);
  EXPECT_EQ(score->prefabs[0]->t_score->text(), "h0");
  EXPECT_EQ(score->prefabs[0]->t_desc->text(), "d0");
  // Half a game second is 30 frames, so 29 must leave the queue alone and the 30th must take the
  // next entry.
  Frames(29);
  EXPECT_EQ(score->GetQueueCount(), 9);
  Frames(1);
  EXPECT_EQ(score->GetQueueCount(), 8);
  MyTime::Pause();
  Seconds(3);
  EXPECT_EQ(score->GetQueueCount(), 8) << "none start while paused";
  EXPECT_EQ(Shown(), 0) << "the shown ones finish their real-time fades";
  MyTime::Unpause();
  // Eight entries at one per half second need the whole 4 s.
  Seconds(4);
  EXPECT_EQ(score->GetQueueCount(), 0);
  // A row lives 2.5 s and one starts every 0.5 s, so about five overlap; six leaves room for a row
  // that has not quite hidden when the next is due.
  EXPECT_LE(score->prefabs.size(), 6u) << "hidden rows are reused";
  Seconds(3);
  EXPECT_EQ(Shown(), 0);

  // Long after the last: the next shows a frame later.
  score->AddScore("late", "L", true, false, 1);
  Frames(1);
  EXPECT_EQ(score->GetQueueCount(), 0);
  EXPECT_EQ(Shown(), 1);
}

// Follows one row along its timeline: headline bounce at 0.15 s, line sliding by 0.3 s, both
// settled by 0.9 s, fading at 1.9 s and hidden by 2.55 s. The size argument of 1.5 scales the
// whole row, while the bounce acts on the headline inside it.
TEST_F(ScorePopupsTest, ARowBouncesItsHeadlineSlidesItsLineAndHidesAfterTwoAndAHalfSeconds) {
  score->AddScore("beneath", "head", true, false, 1.5f);
  Frames(1);
  ScoreUiPrefab* row = score->prefabs.at(0).get();
  EXPECT_FLOAT_EQ(row->transform().localScale().x, 1.5f);
  EXPECT_FALSE(row->moveDesc);
  EXPECT_FLOAT_EQ(row->t_desc->color.a, 0);
  EXPECT_LT(row->t_desc->rectTransform()->anchoredPosition.y, -39);
  Seconds(0.15f);
  EXPECT_GT(row->t_score->transform().localScale().x, 1.2f) << "bounced past its size";
  Seconds(0.15f);
  EXPECT_TRUE(row->moveDesc);
  EXPECT_FLOAT_EQ(row->t_desc->color.a, 1);
  Seconds(0.6f);
  EXPECT_NEAR(row->t_score->transform().localScale().x, 1, 0.05f);
  EXPECT_NEAR(row->t_desc->rectTransform()->anchoredPosition.y, 0, 0.5f);
  Seconds(1);
  EXPECT_LT(row->t_score->color.a, 1) << "fading from 1.5 s";
  Seconds(0.65f);
  // The row is switched off but not destroyed, so the raw pointer taken at the start can still be
  // read.
  EXPECT_FALSE(row->gameObject().activeSelf());
  EXPECT_FALSE(row->isActive);
}

// No frame runs in this test, so both entries remain in the queue to be inspected.
TEST_F(ScorePopupsTest, AStatPopupNamesTheStatAboveItsChangeTintedWhenNegative) {
  const StatModifierPtr loss = MakeStatModifier(EStat::Armor, EStatModifyType::Flat, -2);
  score->AddScore(*loss, false, true, 1);
  ASSERT_EQ(score->GetQueueCount(), 1);
  // Refers into the queue, so it is read before the next AddScore changes that queue.
  const ScoreContainer& c = score->scoreQueue.front();
  EXPECT_EQ(c.header, "<color=#FFE6E6FF>" + EnumUtility::EnumToReadable(EStat::Armor));
  EXPECT_EQ(c.description, StatUtility::EncapsulateNumber(StatUtility::GetModificationString(*loss, true),
                                                          MyColorUtility::GetStatTextColor(false)));
  score->AddScore(*MakeStatModifier(EStat::Luck, EStatModifyType::Flat, 1), true, true, 1);
  EXPECT_EQ(score->scoreQueue.back().header, EnumUtility::EnumToReadable(EStat::Luck));
}

// ---- Feed ----

TEST_F(NoticesTest, TheFeedMakesThirteenRowsAtMostAndReusesTheOldestWhichFadesAndStaysAtZero) {
  ServerFeed* feed = ServerFeed::Build(canvas->transform());
  Frames(1);
  for (int i = 0; i < 13; ++i) feed->SetFeed("row " + std::to_string(i), 2, "");
  ASSERT_EQ(feed->activePrefabs.size(), 13u);
  EXPECT_FALSE(feed->activePrefabs[0]->i_icon->enabled()) << "no icon given";
  // Kept so that the reuse below can be recognised by address: the fourteenth message must land in
  // this very row, moved to the end of the list and of the siblings.
  ServerFeedPrefab* oldest = feed->activePrefabs[0].get();
  // The fade-in takes 0.5 s, so 0.25 s should give an alpha near 0.5.
  Seconds(0.25f);
  EXPECT_NEAR(oldest->canvasGroup->alpha, 0.5f, 0.05f) << "half way through the fade-in";
  feed->SetFeed("fourteenth", 2, "");
  ASSERT_EQ(feed->activePrefabs.size(), 13u);
  EXPECT_EQ(feed->activePrefabs.back().get(), oldest);
  EXPECT_EQ(oldest->t_info->text(), "fourteenth");
  EXPECT_EQ(oldest->transform().GetSiblingIndex(), feed->content->childCount() - 1);
  EXPECT_FLOAT_EQ(oldest->canvasGroup->alpha, 0) << "restarted";
  // Fade-in, the 2 s stay asked for, and a little more than the fade-out, counted from the row's
  // restart.
  Seconds(0.5f + 2 + 0.6f);
  EXPECT_FLOAT_EQ(oldest->canvasGroup->alpha, 0);
  EXPECT_TRUE(oldest->gameObject().activeSelf()) << "faded rows stay in place";
}

}  // namespace
