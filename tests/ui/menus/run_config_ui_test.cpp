// The run summary panel: filled once from the run controller's configuration.
#include "ui/menus/run_config_ui.h"

#include <gtest/gtest.h>

#include "core/data/data_services.h"
#include "core/data/map_data.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"
#include "progression/challenge_data.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/localization_utility.h"

namespace {

// Checks what the run summary panel writes into its labels, outline and challenge object for a
// given run. SetUp builds the panel inactive with hand-made labels, fills the text tables in
// memory and lets the static runControllerConfig hook hand out the fixture's config. A test
// changes that config first and then calls StartPanel, which activates the panel and runs a frame;
// the expectations read the result. The hooks are shared by the whole process, so TearDown puts
// them back.
class RunConfigUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("Other", "TIER_SMART", "Tier {tier}");
    testsupport::SetLocalizationEntry("Maps", "Desert_NAME", "Desert");
    testsupport::SetLocalizationEntry("Achievements", "c_speed_NAME", "Speedrun");
    testsupport::SetLocalizationEntry("Achievements", "c_speed_DESC", "Win fast");
    // DataServices::localize is static and outlives this test, so the old function is kept for
    // TearDown to restore.
    previousLocalize = DataServices::localize;
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return LocalizationUtility::GetLocalizedString(table, key);
    };
    map = std::make_shared<MapData>();
    map->eMap = EMap::Desert;
    map->localizedName = {"Maps", "Desert_NAME"};
    config = std::make_shared<RunConfig>();
    config->mapData = map;
    // The lambda reads config when it is called, so changes made before StartPanel are seen. It
    // captures the fixture, which is why TearDown clears the hook.
    RunConfigUi::runControllerConfig = [this] { return std::shared_ptr<const RunConfig>(config); };

    canvas = engine::ui::CreateCanvas("Canvas");
    engine::GameObject* panel = engine::GameObject::Create("RunConfig", &canvas->transform());
    // Inactive until StartPanel, because the labels, outline and challenge object are assigned
    // further down and the panel must not fill itself before it has them.
    panel->SetActive(false);
    ui = panel->AddComponent<RunConfigUi>();
    auto label = [&](const char* name) {
      return engine::ui::CreateChild<engine::Label>(panel->transform(), name);
    };
    ui->t_mapName = label("Map");
    ui->t_mapTier = label("Tier");
    ui->t_silverMultiplier = label("Silver");
    ui->t_challengeName = label("ChallengeName");
    ui->t_challengeDescription = label("ChallengeDesc");
    engine::Image* outline = engine::ui::CreateChild<engine::Image>(panel->transform(), "Outline");
    outline->material = material = engine::Material::Create(static_cast<engine::Shader*>(nullptr));
    ui->mapOutline = outline;
    challengeObject = engine::GameObject::Create("Challenge", &panel->transform());
    // Starts hidden, so a test can tell whether the panel itself switched it on.
    challengeObject->SetActive(false);
    ui->challenge = challengeObject;
  }
  void TearDown() override {
    RunConfigUi::runControllerConfig = nullptr;
    engine::DestroyAsset(material);
    DataServices::localize = previousLocalize;
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  void StartPanel() {
    ui->gameObject().SetActive(true);
    engine::Engine::RunFrames(1);
  }

  decltype(DataServices::localize) previousLocalize;
  std::shared_ptr<MapData> map;
  std::shared_ptr<RunConfig> config;
  engine::Canvas* canvas = nullptr;
  RunConfigUi* ui = nullptr;
  engine::GameObject* challengeObject = nullptr;
  engine::Material* material = nullptr;
};

void ExpectColor(engine::Color a, engine::Color b) {
  EXPECT_FLOAT_EQ(a.r, b.r);
  EXPECT_FLOAT_EQ(a.g, b.g);
  EXPECT_FLOAT_EQ(a.b, b.b);
  EXPECT_FLOAT_EQ(a.a, b.a);
}

TEST_F(RunConfigUiTest, ShowsTheRunInItsTierColour) {
  config->mapTierIndex = 2;
  StartPanel();
  const engine::Color tier = MyColorUtility::GetTierColor(2);
  EXPECT_EQ(ui->t_mapName->text(), "Desert");
  ExpectColor(ui->t_mapName->color, tier);
  // Tier indices count from 0 and the text from 1: index 2 fills {tier} with 3.
  EXPECT_EQ(ui->t_mapTier->text(), "Tier 3");
  ExpectColor(ui->t_mapTier->color, tier);
  ExpectColor(ui->mapOutline->material->GetColor("_Color"), tier);
  EXPECT_EQ(ui->t_silverMultiplier->text(), "<sprite name=silver> <size=90%>1.2x");
  EXPECT_FALSE(challengeObject->activeSelf());  // no challenge: its part stays as the scene has it
}

TEST_F(RunConfigUiTest, ChallengeRunShowsTheChallengeAndItsMultiplier) {
  auto challenge = std::make_shared<ChallengeData>();
  challenge->localizedName = {"Achievements", "c_speed_NAME"};
  challenge->localizedDescription = {"Achievements", "c_speed_DESC"};
  challenge->silverMultiplier = 1.5f;
  challenge->tier = 1;
  config->challenge = challenge;
  StartPanel();
  EXPECT_TRUE(challengeObject->activeSelf());
  // The challenge's tier follows its name, counted from 1 as well: tier 1 reads as 2.
  EXPECT_EQ(ui->t_challengeName->text(), "Speedrun 2");
  EXPECT_EQ(ui->t_challengeDescription->text(), "Win fast");
  // The challenge's own 1.5 is what the label shows, with one decimal.
  EXPECT_EQ(ui->t_silverMultiplier->text(), "<sprite name=silver> <size=90%>1.5x");
}

TEST_F(RunConfigUiTest, FilledOnceAtStartOnly) {
  StartPanel();
  EXPECT_EQ(ui->t_mapTier->text(), "Tier 1");
  config->mapTierIndex = 1;  // a later change of the run is not followed
  // Switching off and on would show a refill made on enabling: index 1 would then read Tier 2.
  ui->gameObject().SetActive(false);
  ui->gameObject().SetActive(true);
  engine::Engine::RunFrames(1);
  EXPECT_EQ(ui->t_mapTier->text(), "Tier 1");
}

TEST_F(RunConfigUiTest, NoRunOrNoMapLeavesThePanelEmpty) {
  // The controller still returns a config here; it just has no map, and the labels must stay empty
  // instead of the missing map being read.
  config->mapData = nullptr;
  StartPanel();
  EXPECT_EQ(ui->t_mapName->text(), "");
  EXPECT_EQ(ui->t_silverMultiplier->text(), "");
}

}  // namespace
