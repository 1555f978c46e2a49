// The monster log: entries and pages from the list area's height, wrapping page flips, the title,
// the detail panel of unlocked, locked and unknown kinds, and the preview that frames the kind.
#include "ui/menus/monster_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/data/data_services.h"
#include "core/data/enemy_data.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "progression/log_utility.h"
#include "progression/saves/save_data_services.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/framework/window_manager.h"

namespace {

// Holds a canvas, a registry with Skeleton and Goblin, and saves whose enemy logs decide what is
// unlocked. Log writes the kills, List builds the paged list and Panel the detail view. The panel
// and the preview are driven by the selection event, as when an entry is clicked, and the list by
// frames and page flips.
class MonsterLogTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    // No window is needed. The render system is started here for each test and shut down again in
    // TearDown, after the engine's own teardown.
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    canvas = engine::ui::CreateCanvas("Canvas");
    registry.AddEnemy(EEnemy::Skeleton, 10);
    registry.AddEnemy(EEnemy::Goblin, 10);
    // The cost enters the kills needed per tier: 100 / 3 rounded up gives the 34 of the detail
    // panel test.
    registry.data.GetEnemyData(EEnemy::Goblin)->creditCost = 3;
    SaveManager::loaded = true;
    InstallSaveDataServices();
  }
  void TearDown() override {
    DataServices::Reset();
    ButtonManager::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Replaces the kind's whole log, so kills and tier are both given each time. The tier is the
  // number of rewards already claimed.
  void Log(EEnemy enemy, int kills, int tier) {
    EnemyLog log;
    log.kills = kills;
    log.currentChallengeTier = tier;
    saves.saves.stats->enemyLogs.Set(enemy, log);
  }
  engine::RectTransform* Rect(engine::Transform& parent, const char* name, engine::Vector2 size) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->sizeDelta = size;
    return r;
  }
  // A list area `height` high holding one template entry `entryHeight` high.
  LogsUi* List(float height, float entryHeight, bool withButton = true) {
    engine::RectTransform* board = Rect(canvas->transform(), "Log", {800, 800});
    LogsUi* logs = board->gameObject().AddComponent<LogsUi>();
    engine::RectTransform* area = Rect(board->transform(), "List", {600, height});
    engine::VerticalLayoutGroup* column = area->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    // The layout leaves entries at their own height, so the template's height decides how many
    // fit.
    column->childControlHeight = false;
    column->childForceExpandWidth = true;
    engine::RectTransform* entry = Rect(area->transform(), "Entry", {600, entryHeight});
    entry->gameObject().AddComponent<engine::Image>();
    entry->gameObject().AddComponent<engine::Button>();
    // Without this component the template cannot serve as a list entry, which is the second
    // refusal case tested below.
    if (withButton) {
      MyButtonLog* b = entry->gameObject().AddComponent<MyButtonLog>();
      b->t_enemyName = engine::ui::CreateChild<engine::Label>(entry->transform(), "Name");
    }
    logs->content = area;
    logs->entryPrefab = entry;
    logs->t_pages = engine::ui::CreateChild<engine::Label>(board->transform(), "Pages");
    logs->t_title = engine::ui::CreateChild<engine::Label>(board->transform(), "Title");
    return logs;
  }
  // Slots that a page does not need stay in logEntries and are only switched off, so the size of
  // the list does not tell how many are visible.
  int ActiveEntries(const LogsUi& logs) const {
    int n = 0;
    for (const auto& e : logs.logEntries) n += e && e->gameObject().activeSelf();
    return n;
  }
  LogsDisplayEnemy* Panel() {
    engine::RectTransform* root = Rect(canvas->transform(), "Detail", {700, 700});
    LogsDisplayEnemy* d = root->gameObject().AddComponent<LogsDisplayEnemy>();
    engine::Transform& t = root->transform();
    // Pairs each label member with an object name, so that the loop can create the label and store
    // it through the member's address.
    for (auto [field, name] : {std::pair{&d->t_enemyName, "Name"},
                               {&d->t_enemyDescription, "Description"},
                               {&d->t_enemyStats, "Stats"},
                               {&d->t_enemyMaps, "Maps"},
                               {&d->t_killsCounter, "Kills"},
                               {&d->t_challengeCounter, "Challenge"},
                               {&d->t_reward, "Reward"}})
      *field = engine::ui::CreateChild<engine::Label>(t, name);
    d->enemyRenderer = engine::ui::CreateChild<engine::RawImage>(t, "Preview");
    d->barProgress = engine::ui::CreateChild<engine::Image>(t, "Bar");
    d->i_rewardCoin = engine::ui::CreateChild<engine::Image>(t, "Coin");
    // One dot for each of the six reward tiers.
    for (int i = 0; i < 6; ++i)
      d->challengeProgress.emplace_back(
          engine::ui::CreateChild<engine::Image>(t, ("Dot" + std::to_string(i)).c_str()));
    // The material needs no shader, as it is only compared by identity. The same goes for the two
    // small textures.
    d->rainbow = engine::Material::Create(static_cast<engine::Shader*>(nullptr));
    d->unknownTexture = *engine::Texture2D::Create(4, 4);
    d->renderTexture = *engine::RenderTexture::Create(64, 64);
    return d;
  }
  // A dot has no state of its own besides its colour, so a completed tier is recognised by an
  // exact match with dotColorComplete.
  int CompleteDots(const LogsDisplayEnemy& d) const {
    int n = 0;
    for (const auto& dot : d.challengeProgress) n += dot->color == d.dotColorComplete;
    return n;
  }

  testsupport::TestRegistry registry;
  testsupport::TestSaves saves;
  engine::Canvas* canvas = nullptr;
};

TEST_F(MonsterLogTest, A530HighListOf100HighEntriesShowsFiveAPageAndFlipsWrapAtBothEnds) {
  Log(EEnemy::Goblin, 40, 1);
  LogsUi* logs = List(530, 100);
  engine::Engine::RunFrame(1.0 / 60);  // refreshed late in the first frame
  EXPECT_TRUE(logs->hasRefreshed);
  // Read from the code instead of written as a number, so the expectations below hold for any
  // count of kinds.
  const int kinds = LogUtility::GetNumMaxEntries();
  // 530 / 100 leaves room for five whole entries; the remaining 30 units stay empty.
  ASSERT_EQ(logs->entriesPerPage, 5);
  EXPECT_EQ(static_cast<int>(logs->logEntries.size()), 5);
  // Adding 4 before dividing rounds up, so a partly filled page counts: 11 kinds give 15 / 5 = 3
  // pages, 10 kinds give 2.
  EXPECT_EQ(logs->maxPages, (kinds + 4) / 5);
  EXPECT_EQ(logs->page, 0);
  EXPECT_EQ(logs->t_pages->text(), "1/" + std::to_string(logs->maxPages));
  // The title counts unlocked kinds against all of them, and only the Goblin has kills.
  EXPECT_EQ(logs->t_title->text(), "Monster log [1/" + std::to_string(kinds) + "]");
  EXPECT_EQ(logs->logEntries[0]->t_enemyName->text(), "000 ------") << "a locked kind";
  EXPECT_EQ(logs->logEntries[0]->eEnemy, EEnemy::Skeleton);

  logs->FlipPage(-1);  // from the first page back to the last
  EXPECT_EQ(logs->page, logs->maxPages - 1);
  // Slots of the last page without a kind, from 0 to 4. With 13 kinds, three pages hold 15 slots,
  // so 2 are surplus and 3 stay active.
  const int surplus = logs->maxPages * 5 - kinds;
  EXPECT_EQ(ActiveEntries(*logs), 5 - surplus) << "the last page's surplus slots are inactive";
  EXPECT_EQ(logs->t_pages->text(), std::to_string(logs->maxPages) + "/" + std::to_string(logs->maxPages));
  logs->FlipPage(1);  // past the last
  EXPECT_EQ(logs->page, 0);
  EXPECT_EQ(ActiveEntries(*logs), 5);
  logs->FlipPage(1);
  // Numbers run on across pages from 000: page index 1 times 5 entries plus slot 1 gives 006.
  EXPECT_EQ(logs->logEntries[1]->t_enemyName->text(), "006 Goblin")
      << "an unlocked kind by its readable name";

  // Each enable refreshes once more, back on the first page; the entries are kept.
  logs->gameObject().SetActive(false);
  EXPECT_FALSE(logs->hasRefreshed);
  logs->gameObject().SetActive(true);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(logs->page, 0);
  EXPECT_EQ(static_cast<int>(logs->logEntries.size()), 5);
}

// Both templates are refused before the list takes any state. A height of 0 could not be used to
// work out the entries per page, and without a MyButtonLog there is nothing to fill in.
TEST_F(MonsterLogTest, AZeroHighTemplateOrOneWithoutItsButtonMakesNoList) {
  LogsUi* flat = List(530, 0);
  LogsUi* plain = List(530, 100, false);
  engine::Engine::RunFrames(2);
  for (LogsUi* logs : {flat, plain}) {
    EXPECT_TRUE(logs->logEntries.empty());
    // No kinds gathered, page -1 and 99 pages are the values from before a refresh. They show that
    // it stopped early and did not build an empty list.
    EXPECT_FALSE(logs->enemies.has_value());
    EXPECT_EQ(logs->page, -1);
    EXPECT_EQ(logs->maxPages, 99);
  }
}

TEST_F(MonsterLogTest, TheDetailPanelShowsProgressRewardAndDotsAndLocksOrUnknownKindsShowTheirOwnLines) {
  LogsDisplayEnemy* d = Panel();
  // creditCost 3, 40 kills, one claim: 100 / 3 -> 34 needed, done, a reward of 200 waiting.
  Log(EEnemy::Goblin, 40, 1);
  // The panel is reached through the event, with no frame run in between, so it listens from the
  // moment it is added.
  MyButtonLog::A_EnemySelected.Raise(EEnemy::Goblin);
  EXPECT_EQ(d->eEnemy, EEnemy::Goblin);
  // The first number stops at the goal: 40 kills show as 34 of 34, while the kill counter below
  // keeps the full 40.
  EXPECT_EQ(d->t_challengeCounter->text(), "34/34");
  EXPECT_EQ(d->t_killsCounter->text(), "Kills: 40");
  EXPECT_EQ(d->t_reward->text(), "200");
  EXPECT_TRUE(d->i_rewardCoin->gameObject().activeSelf());
  // The bar's progress is its horizontal scale, held at 1 although 40 / 34 is more.
  EXPECT_EQ(d->barProgress->transform().localScale().x, 1.0f);
  EXPECT_EQ(d->barProgress->material.get(), d->rainbow.get()) << "full, with a reward waiting";
  // Dots count claimed rewards. The tier just reached is still waiting, so it has no dot yet.
  EXPECT_EQ(CompleteDots(*d), 1);
  EXPECT_EQ(d->enemyRenderer->texture.get(), d->renderTexture.get());

  // All six claimed: no reward, no coin, six dots, no rainbow on the bar toward a seventh tier.
  Log(EEnemy::Goblin, 400000, 6);
  // The claim event names no kind; the panel redraws the one it already shows, the Goblin.
  MyButtonLog::A_ClaimedReward.Raise();
  EXPECT_EQ(d->t_reward->text(), "");
  EXPECT_FALSE(d->i_rewardCoin->gameObject().activeSelf());
  EXPECT_EQ(CompleteDots(*d), 6);
  EXPECT_FALSE(d->barProgress->material);

  // Locked: dashes, the unknown picture, no kills; nothing else left over from before.
  d->SetEnemy(EEnemy::Skeleton);
  for (const auto* field : {&d->t_enemyName, &d->t_enemyDescription, &d->t_enemyStats, &d->t_enemyMaps})
    EXPECT_EQ((*field)->text(), "------");
  EXPECT_EQ(d->enemyRenderer->texture.get(), d->unknownTexture.get());
  EXPECT_EQ(d->t_killsCounter->text(), "Kills: 0");
  EXPECT_EQ(d->t_challengeCounter->text(), "");
  EXPECT_EQ(d->barProgress->transform().localScale().x, 0.0f);
  EXPECT_FALSE(d->i_rewardCoin->gameObject().activeSelf());
  EXPECT_EQ(CompleteDots(*d), 0);

  // Killed, yet missing from the registry.
  Log(EEnemy::Bandit, 3, 0);
  // Its three kills take the Bandit past the locked case, so the panel goes on to the registry and
  // finds no data.
  d->SetEnemy(EEnemy::Bandit);
  EXPECT_EQ(d->t_enemyName->text(), "ERROR: Enemy data not found for: Bandit");
}

// The camera may move but not turn. The expected position is worked out again here from the mesh
// bounds, the field of view and the distance factor.
TEST_F(MonsterLogTest, ThePreviewPlaysTheKindsWalkAndFramesItLockedOrNot) {
  engine::GameObject* model = engine::GameObject::Create("PreviewEnemy");
  model->transform().SetPosition({0, -400, 0});
  model->AddComponent<engine::MeshFilter>();
  engine::MeshRenderer* renderer = model->AddComponent<engine::MeshRenderer>();
  AnimatedMesh* walk = model->AddComponent<AnimatedMesh>();
  engine::GameObject* camObject = engine::GameObject::Create("PreviewCamera");
  camObject->transform().SetPosition({0, -399, -3});
  camObject->transform().LookAt(engine::Vector3(0, -400, 0));
  engine::Camera* cam = camObject->AddComponent<engine::Camera>();
  cam->fieldOfView = 40;
  engine::GameObject* host = engine::GameObject::Create("EnemyDisplay");
  EnemyDisplay* display = host->AddComponent<EnemyDisplay>();
  display->animatedMesh = walk;
  display->meshRenderer = renderer;
  display->camera = cam;
  display->cameraDistance = 1.2f;
  // Taken before the selection, since framing moves the camera and the original direction is
  // needed for both checks.
  const engine::Vector3 forward = cam->transform().forward();

  MyButtonLog::A_EnemySelected.Raise(EEnemy::Skeleton);  // locked: still shown and framed
  EXPECT_TRUE(model->activeSelf());
  ASSERT_NE(walk->AnimationMeshes, nullptr);
  EXPECT_EQ(walk->AnimationMeshes->size(), 4u) << "a four-frame walk";
  const engine::Bounds b = renderer->bounds();
  // The longest side of the box stands for the size, so a wide kind fits as well as a tall one.
  const float m = std::max({b.size().x, b.size().y, b.size().z});
  // Half the box, plus the distance at which 1.2 times its size fills the 40 degree view, whose
  // half angle is 20. A size of 2 gives 1 + 2.4 / (2 * 0.364), about 4.3 units.
  const float distance = m * 0.5f + m * 1.2f / (2 * std::tan(20 * engine::Mathf::Deg2Rad));
  EXPECT_LT((cam->transform().position() - (b.center - forward * distance)).magnitude(), 1e-3f);
  EXPECT_NEAR(engine::Vector3::Dot(cam->transform().forward(), forward), 1, 1e-5f) << "its rotation is kept";

  // The fixture does not register the Bandit. The model shown for the Skeleton has to disappear,
  // or it would stand beside the wrong kind.
  MyButtonLog::A_EnemySelected.Raise(EEnemy::Bandit);  // no data: nothing to show
  EXPECT_FALSE(model->activeSelf());
}

}  // namespace
