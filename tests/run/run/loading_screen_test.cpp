/*
 * Steps the loading screen frame by frame and checks its caption, the scene it requests and its
 * fallback when a load hangs. Two stub scenes stand for the stages, and a sceneLoaded listener
 * appends scene names to `loaded`, so a test can compare which loads landed and how often.
 * Localization entries and the final-boss flag have to be set before the screen's first frame.
 */
#include "support/localization_tables.h"
#include "run/run/loading_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "run/run/map_controller.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"

namespace {

class LoadingScreenTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    for (const char* name : {"GeneratedMap", "FinalBossMap"})
      engine::SceneManager::Register(name, [] { engine::GameObject::Create("Stage"); });
    engine::SceneManager::sceneLoaded.AddLambda(
        [this](engine::Scene scene, engine::LoadSceneMode) { loaded.push_back(scene.name()); });
  }
  void TearDown() override {
    testsupport::ClearLocalization();
    RunTest::TearDown();
  }

  LoadingScreen* MakeScreen() {
    engine::GameObject* go = engine::GameObject::Create("Loading");
    bar = engine::GameObject::Create("Bar", &go->transform());
    auto* screen = go->AddComponent<LoadingScreen>();
    screen->loadingBar = &bar->transform();
    // The caption test reads t_loading through `*`, so it needs a value before the screen runs.
    screen->t_loading = std::string();
    return screen;
  }

  engine::GameObject* bar = nullptr;
  std::vector<std::string> loaded;
};

TEST_F(LoadingScreenTest, LoadsTheStageWithItsBarAndCaption) {
  testsupport::SetLocalizationEntry("MainMenuOther", "LOADING", "Loading...");
  LoadingScreen* screen = MakeScreen();
  // One frame is enough for the caption and the isLoading flag, while the scene change lands
  // within the next four.
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(*screen->t_loading, "Loading...");
  EXPECT_TRUE(LoadingScreen::isLoading);
  engine::Engine::RunFrames(4);
  EXPECT_EQ(loaded, (std::vector<std::string>{"GeneratedMap"}));
  EXPECT_FALSE(LoadingScreen::isLoading) << "the screen went with its scene";
}

TEST_F(LoadingScreenTest, TheFinalBossStageLoadsTheFinalScene) {
  MapController::isFinalBossStage = true;
  MakeScreen();
  engine::Engine::RunFrames(5);
  EXPECT_EQ(loaded, (std::vector<std::string>{"FinalBossMap"}));
}

TEST_F(LoadingScreenTest, ASlowLoadFinishesSynchronouslyAfterThirtySecondsWithOneError) {
  // A load that never gets anywhere.
  LoadingScreen::beginLoad = [](const std::string&) { return std::make_shared<engine::AsyncOperation>(); };
  testsupport::LogCapture log;
  MakeScreen();
  const double step = 0.25;
  // The first frame adds nothing to the count: 119 x 0.25 = 29.75 s, just under the limit.
  engine::Engine::RunFrames(120, step);  // 29.75 s counted on the first 120 frames
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(log.Errors(), 0);
  // Ten more seconds pass the limit early on; the remaining frames show that neither the load nor
  // the error repeats.
  engine::Engine::RunFrames(40, step);
  EXPECT_EQ(loaded, (std::vector<std::string>{"GeneratedMap"}));
  EXPECT_EQ(log.Errors(), 1);
  EXPECT_TRUE(log.Contains("E Loading GeneratedMap exceeded 30 seconds; loading synchronously."));
}

}  // namespace
