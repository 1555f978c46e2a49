// The real program's start through the main menu: a plain launch shows the menu and starts no
// run; the test-run starter enters through map selection (and says so when the save's locks make
// it set the map or tier directly); the start-run probe switches bend the run the menu starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/game_boot.h"
#include "core/data/data_manager.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/random_sfx.h"
#include "fx/world_animation.h"
#include "platform/android/input/android_controller_bindings.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_renderer.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/framework/ui_animation.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/menu_camera.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/menu_visuals.h"
#include "ui/menus/music_selection_ui.h"
#include "ui/menus/run_setup_windows.h"

namespace {

using engine::Vector3;

class MenuLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
    AndroidControllerBindings::Unload();
    engine::LaunchExtras::Instance().Clear();
    options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
    options.headless = true;
  }
  void TearDown() override {
    engine::LaunchExtras::Instance().Clear();
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
    InstallRunHooks();
  }
  // The boot and the frames until the main menu has opened, as the program runs them.
  void BootToMenu() {
    ASSERT_EQ(BootGame(options), 0);
    int opened = 0;
    const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
    for (int i = 0; i < 60 * 20 && !opened; ++i) engine::Engine::RunFrame(1.0 / 60);
    MainMenu::A_MenuOpened.RemoveToken(token);
    ASSERT_EQ(opened, 1) << "the main menu did not open";
    menu = engine::FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
  }
  void FramesUntilRun() {
    for (int i = 0; i < 60 && !MapController::runConfig; ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  testsupport::TempFolder temp;
  GameBootOptions options;
  MainMenu* menu = nullptr;
};

TEST_F(MenuLaunchTest, APlainLaunchShowsTheMenuAndStartsNoRun) {
  BootToMenu();
  ASSERT_EQ(StartGameRun(options), 0);
  engine::Engine::RunFrames(30);
  EXPECT_EQ(MapController::runConfig, nullptr);
  EXPECT_TRUE(MapController::IsMainMenu());
  ASSERT_TRUE(menu->mapSelectionUi);
  // The menu's map selection is ready: the first built-in map, tier 0, its first stage.
  const RunConfig* config = menu->mapSelectionUi->runConfig.get();
  ASSERT_NE(config, nullptr);
  ASSERT_NE(config->mapData, nullptr);
  EXPECT_EQ(config->mapData->eMap, EMap::Forest);
  EXPECT_EQ(config->mapTierIndex, 0);
  EXPECT_TRUE(menu->tabMenu->activeSelf());
  EXPECT_FALSE(menu->tabMaps->activeSelf());
  // A fresh save has no runs: none of the five earned buttons shows.
  EXPECT_FALSE(menu->btnUnlocks->activeSelf());
  EXPECT_FALSE(menu->btnShop->activeSelf());
}

TEST_F(MenuLaunchTest, TestRunOnALockedMapEntersThroughTheMenuAndSaysItBypassedTheLock) {
  BootToMenu();
  options.testRun = true;
  options.testMap = "Desert";
  options.testTier = 0;
  testsupport::LogCapture log;
  ASSERT_EQ(StartGameRun(options), 0);
  FramesUntilRun();
  ASSERT_NE(MapController::runConfig, nullptr);
  EXPECT_EQ(MapController::runConfig->mapData->eMap, EMap::Desert);
  EXPECT_EQ(MapController::runConfig->mapTierIndex, 0);
  int bypassLines = 0;
  for (const std::string& line : log.lines) bypassLines += line.find("Test run: the save locks") != std::string::npos;
  EXPECT_EQ(bypassLines, 1);
  EXPECT_TRUE(log.Contains("MapController.StartNewMap: config=True, map=Desert, stage=DesertDunes"));
}

TEST_F(MenuLaunchTest, TestRunOnAnOpenMapChoosesItInTheListWithoutABypass) {
  BootToMenu();
  options.testRun = true;
  options.testMap = "Forest";
  ASSERT_TRUE(menu->mapSelectionUi);
  const std::shared_ptr<RunConfig> menuConfig = menu->mapSelectionUi->runConfig;  // the menu goes with its scene
  testsupport::LogCapture log;
  ASSERT_EQ(StartGameRun(options), 0);
  FramesUntilRun();
  ASSERT_NE(MapController::runConfig, nullptr);
  EXPECT_EQ(MapController::runConfig->mapData->eMap, EMap::Forest);
  EXPECT_FALSE(log.Contains("Test run: the save locks"));
  // The run started from the menu's own configuration, chosen through the map list.
  EXPECT_EQ(MapController::runConfig, menuConfig);
}

TEST_F(MenuLaunchTest, TheGraveyardSwitchBendsTheRunTheMenuStarts) {
  engine::LaunchExtras::Instance().PutBoolean("quillrun_graveyard_probe", true);
  BootToMenu();
  options.testRun = true;
  options.testMap = "Forest";
  testsupport::LogCapture log;
  ASSERT_EQ(StartGameRun(options), 0);
  FramesUntilRun();
  ASSERT_NE(MapController::runConfig, nullptr);
  EXPECT_EQ(MapController::runConfig->mapData->eMap, EMap::Graveyard);
  EXPECT_TRUE(log.Contains("Graveyard probe: selected Graveyard"));
}

TEST_F(MenuLaunchTest, BothReloadSwitchesLogOnlyTheChallengeLine) {
  engine::LaunchExtras::Instance().PutBoolean("quillrun_challenge_reload_probe", true);
  engine::LaunchExtras::Instance().PutBoolean("quillrun_rebind_reload_probe", true);
  testsupport::LogCapture log;
  BootToMenu();
  EXPECT_TRUE(log.Contains("Challenge completion reload: challengeFound="));
  EXPECT_TRUE(log.Contains(", unlocked=False, completedCount=0"));
  EXPECT_FALSE(log.Contains("Rebind probe reload"));
}

TEST_F(MenuLaunchTest, TheBootsMenuHoldsTheRunSetupWindowsAndTheSceneryFollowsTheMapChoice) {
  BootToMenu();
  engine::Engine::RunFrames(30);
  // The character tab is the character window; its preview is the player's own renderer.
  ASSERT_TRUE(menu->tabCharacters);
  CharacterMenu* characters = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_NE(characters, nullptr);
  CharacterDisplay* display = engine::FindObjectOfType<CharacterDisplay>(true);
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(display->playerRenderer);
  EXPECT_NE(display->playerRenderer->GetComponent<PlayerRenderer>(), nullptr);
  // A locked character (Cl4nk on a fresh save) is the player's model in the locked material on
  // every part, all of it on the preview's layer, which only the preview camera draws.
  menu->GoToCharacterSelection();
  engine::Engine::RunFrames(5);
  std::shared_ptr<CharacterData> locked;
  ASSERT_TRUE(DataManager::Instance->TryGetCharacterData(ECharacter::Cl4nk, locked));
  display->OnCharacterSelected(std::shared_ptr<const CharacterData>(locked));
  ASSERT_TRUE(display->playerRenderer->HasModel());
  const int previewLayer = engine::LayerMask::NameToLayer(RunSetupWindows::previewLayerName);
  ASSERT_GE(previewLayer, 0);
  const std::vector<engine::Renderer*> parts = display->playerRenderer->Parts();
  ASSERT_FALSE(parts.empty());
  for (engine::Renderer* part : parts) {
    EXPECT_EQ(part->gameObject().layer(), previewLayer) << part->gameObject().name();
    for (engine::Material* m : part->sharedMaterials()) EXPECT_EQ(m, display->lockedMaterial.get()) << part->gameObject().name();
  }
  // A claim's coin burst: its sparks join the attractor until the burst is gone.
  ASSERT_TRUE(MenuParticles::Instance);
  MenuParticles* coins = MenuParticles::Instance.get();
  ASSERT_TRUE(coins->coinEffect && coins->coinAttractor);
  coins->CoinEffect({0, 2, 0});
  EXPECT_EQ(coins->coinAttractor->particleSystems.size(), 1u);
  engine::Engine::RunFrames(100);  // past the burst's 1.5 s
  EXPECT_TRUE(coins->coinAttractor->particleSystems.empty());
  // The preview's camera swings slowly around the model on engine time, looking at its chest.
  SpinAroundCharacter* swing = engine::FindObjectOfType<SpinAroundCharacter>(true);
  ASSERT_NE(swing, nullptr) << "installed by the boot's hook";
  ASSERT_TRUE(swing->camera && swing->target);
  EXPECT_EQ(swing->camera->gameObject().name(), "CharacterPreviewCamera");
  EXPECT_EQ(swing->target.get(), &display->playerRenderer->transform());
  EXPECT_NE(swing->currentAngle, 0.0f) << "it has turned since the menu opened";
  EXPECT_LE(std::fabs(swing->currentAngle), 60.0f);
  EXPECT_EQ(swing->camera->localPosition(), Vector3(0, 1.1f, -4.2f)) << "where the preview's camera stood";
  // The menu's view sways for as long as it is open.
  ASSERT_TRUE(menu->menuCamera);
  auto* sway = menu->menuCamera->GetComponent<CameraMovement>();
  ASSERT_TRUE(sway && sway->shaker && sway->preset);
  EXPECT_EQ(sway->preset->shakeType, engine::CameraShakeType::Sustained);
  EXPECT_EQ(sway->shaker->activeShakes(), 1);
  EXPECT_NE(sway->shaker->rotationOffset(), Vector3::zero);
  HatSelection* hats = engine::FindObjectOfType<HatSelection>(true);
  ASSERT_NE(hats, nullptr);
  ASSERT_NE(hats->noHatTexture, nullptr) << "the no-hat icon is content";
  // Map selection owns its challenge list and the jukebox line.
  MapSelectionUi* maps = menu->mapSelectionUi.get();
  ASSERT_NE(maps, nullptr);
  ASSERT_TRUE(maps->challengesUi);
  EXPECT_EQ(maps->challengesUi->gameObject().name(), "ChallengesUi");
  EXPECT_NE(engine::FindObjectOfType<MusicSelectionUi>(true), nullptr);

  // The scenery: Forest's set at start, the walkers in "Walking_Menu".
  MenuVisuals* visuals = engine::FindObjectOfType<MenuVisuals>();
  ASSERT_NE(visuals, nullptr);
  for (auto* set : {visuals->forestBg.get(), visuals->desertBg.get(), visuals->dungeon.get(), visuals->general.get()}) {
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->transform().childCount(), 3) << set->name() << " has its pieces";
  }
  EXPECT_TRUE(visuals->forestBg->activeSelf());
  EXPECT_FALSE(visuals->desertBg->activeSelf());
  ASSERT_TRUE(visuals->ambience);
  ASSERT_TRUE(visuals->ambience->clip) << "the forest's ambience is one of the content's clips";
  EXPECT_TRUE(visuals->ambience->isPlaying());
  MenuEnts* ents = engine::FindObjectOfType<MenuEnts>();
  ASSERT_NE(ents, nullptr);
  ASSERT_FALSE(ents->ents.empty());
  for (const auto& e : ents->ents) {
    auto* animator = e.obj->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Walking_Menu"));
  }
  // A changed configuration on Desert (as the test run's bypass sets it) dresses the scene as the desert.
  maps->runConfig->mapData = DataManager::Instance->GetMap(EMap::Desert);
  maps->ApplyTier(0);
  MapSelectionUi::A_RunConfigChanged.Raise(maps->runConfig.get());
  EXPECT_TRUE(visuals->desertBg->activeSelf());
  EXPECT_FALSE(visuals->forestBg->activeSelf());
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, 0.0048f);
  // The shard over the desert's ruin hovers up and down about where it was placed.
  engine::Transform* shard = visuals->desertBg->transform().Find("RuinShard");
  ASSERT_NE(shard, nullptr);
  ASSERT_NE(shard->GetComponent<FloatingObject>(), nullptr);
  const float shardRest = shard->GetComponent<FloatingObject>()->defaultPosition.y;
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 240; ++i) {
    engine::Engine::RunFrame(1.0 / 60);
    low = std::min(low, shard->position().y);
    high = std::max(high, shard->position().y);
  }
  EXPECT_GT(high - low, 1.0f) << "it bobs";
  EXPECT_LE(high, shardRest + 1.2f + 1e-3f);
  EXPECT_GE(low, shardRest - 1.2f - 1e-3f);
  // The graveyard plays the crypt's loop, louder.
  maps->runConfig->mapData = DataManager::Instance->GetMap(EMap::Graveyard);
  maps->ApplyTier(0);
  MapSelectionUi::A_RunConfigChanged.Raise(maps->runConfig.get());
  EXPECT_TRUE(visuals->dungeon->activeSelf());
  // Its wisps float with their turn.
  engine::Transform* wisp = visuals->dungeon->transform().Find("Wisp");
  ASSERT_NE(wisp, nullptr);
  ASSERT_NE(wisp->GetComponent<FloatingObject2>(), nullptr);
  const Vector3 wispAt = wisp->position();
  engine::Engine::RunFrames(30);
  EXPECT_NE(wisp->position().y, wispAt.y);
  EXPECT_NEAR(wisp->position().x, wispAt.x, 1e-4f) << "only up and down";
  ASSERT_TRUE(visuals->ambience->clip) << "the crypt's ambience is one of the content's clips";
  EXPECT_FLOAT_EQ(visuals->ambience->volume, 0.45f);
}

TEST_F(MenuLaunchTest, AButtonEarnedByTheFirstRunIsRevealedWithTheSoundManagersSound) {
  options.testRun = true;  // the first map's run, entered through the menu
  BootToMenu();
  engine::Engine::RunFrames(10);
  AudioManager* audio = AudioManager::Instance.get();
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(audio->newMenuButton);
  const int before = audio->newMenuButton->s->playCount();
  EXPECT_FALSE(menu->btnUnlocks->activeSelf());

  // The first run: from the menu into the stage, where the player dies.
  ASSERT_EQ(StartGameRun(options), 0);
  for (int i = 0; i < 900 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the run did not start playing";
  MyPlayer::Instance->inventory->playerHealth->KillPlayer();
  DeathScreen& screen = *UiManager::Instance->deathScreen;
  for (int i = 0; i < 60 * 8 && !screen.b_continue->gameObject().activeSelf(); ++i) engine::Engine::RunFrame(1.0 / 60);
  engine::Engine::RunFrames(60 * 3, 1.0 / 60);  // it scales in
  ASSERT_TRUE(screen.b_continue->gameObject().activeSelf());
  screen.b_continue->gameObject().GetComponent<engine::Button>()->Press();
  engine::Transform* back = screen.statsWindow->transform().Find("MenuButton");
  ASSERT_NE(back, nullptr);

  // Back on the menu the unlocks button is revealed, with one sound.
  int opened = 0;
  const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
  back->gameObject().GetComponent<engine::Button>()->Press();
  for (int i = 0; i < 60 * 10 && !opened; ++i) engine::Engine::RunFrame(1.0 / 60);
  MainMenu::A_MenuOpened.RemoveToken(token);
  ASSERT_EQ(opened, 1) << "the main menu did not open again";
  menu = engine::FindObjectOfType<MainMenu>();
  ASSERT_NE(menu, nullptr);
  for (int i = 0; i < 60 * 4 && (menu->isAnimating || !menu->btnUnlocks->activeSelf()); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(menu->isAnimating);
  EXPECT_TRUE(menu->btnUnlocks->activeSelf());
  EXPECT_EQ(audio->newMenuButton->s->playCount(), before + 1) << "one reveal, one sound";
  EXPECT_EQ(MyStats::GetStat("runs"), 1) << "the death counted the run";
  EXPECT_TRUE(MyAchievements::IsAchievementDone("a_firstRun"));
}

}  // namespace
