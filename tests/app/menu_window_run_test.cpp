// The main menu in the program's own window (offscreen GL), started by the real boot from a
// prepared save: the main and map tabs checked by pixels, then the road into a run played with
// scripted input, once with the mouse (character, hat, map, tier, challenge, track, start) and once
// with a controller, ending in the Desert stage; a relaunch opens the grid on the chosen character;
// the mouse picks the Graveyard once it is open, and its stage starts in the crypt; the Forest's lava
// and blind challenges are chosen in the challenges window and seen in their stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_boot.h"
#include "core/data/data_manager.h"
#include "core/effects/player_status_effects.h"
#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/transition_ui.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_renderer.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/trackers/challenge_rules.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/gl_guard.h"
#include "support/menu_window_fixture.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/music_selection_ui.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/skin_selection.h"
#include "ui/menus/unlocks_ui.h"
#include "world/rsg_controller.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PadButton;

constexpr int kWidth = 1280, kHeight = 720;

class MenuWindowRunTest : public testsupport::MenuWindowFixture {
 protected:
  void SetUp() override {
    MenuWindowFixture::SetUp();
    MusicSelectionUi::index = -1;
  }
  void TearDown() override {
    MenuWindowFixture::TearDown();
    MusicSelectionUi::index = -1;
  }

  // A save that has played: Desert unlocked with its first tier won, Zoraziv unlocked and bought,
  // the Glasses hat bought; no lifetime runs, so no button reveal covers the menu. With
  // `graveyard` the skeleton king has been beaten too, which opens the Graveyard.
  void PrepareSave(bool graveyard = false) {
    ProgressionSaveFile progression;
    for (const char* a : {"a_desert", "a_firstRun"}) progression.achievements.Add(a);
    if (graveyard) progression.achievements.Add("a_graveyard");
    for (const char* p : {"Zoraziv", "Glasses_hat"}) progression.purchases.Add(p);
    progression.menuMeta.GetMapProgress(EMap::Desert).CompleteTier(0);
    progression.menuMeta.GetMapProgress(EMap::Desert).tierChallengeNotifications.Add(0);
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
    ASSERT_TRUE(encrypted.ok());
    const fs::path path = SaveManager::GetProgressionPath();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  }

  // Moves the controller's hover toward `target` along a list of presses, checking it arrived.
  void PadTo(const GameObject* target, std::initializer_list<PadButton> presses) {
    for (PadButton p : presses) Pad(p);
    ASSERT_EQ(Hovered(), target) << "hovered: " << HoveredName();
  }

  MyButtonCharacter* CharacterButton(ECharacter character) {
    CharacterMenu* window = menu->tabCharacters->GetComponent<CharacterMenu>();
    if (!window) return nullptr;
    for (const auto& h : window->characterButtons)
      if (MyButtonCharacter* b = h.get(); b && b->characterData && b->characterData->eCharacter == character)
        return b;
    return nullptr;
  }

  SelectionGroupToggleSingleButton* MapButton(EMap map) {
    for (MapEntry* e : engine::FindObjectsOfType<MapEntry>())
      if (e->mapData() && e->mapData()->eMap == map) return e->buttonScript.get();
    return nullptr;
  }

  // Frames until the run's stage plays; the transition covers the switch on the way. Returns the
  // transition's darkest overlay.
  float UntilStagePlays() {
    float darkest = 0;
    for (int i = 0; i < 60 * 30 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) {
      if (TransitionUI* t = TransitionUI::Instance.get()) darkest = std::max(darkest, t->overlayAlpha);
      Frames(1);
    }
    return darkest;
  }
};

using testsupport::CountPixels;
using testsupport::Rgb;

bool Light(Rgb c) {
  return c.r > 200 && c.g > 200 && c.b > 200;
}

engine::Rect Grow(engine::Rect r, float by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

TEST_F(MenuWindowRunTest, MainAndMapTabsAreDrawnWithLabelsLocksAndTheArrow) {
  Launch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(menu->tabMenu->activeSelf());
  GameObject* play = &menu->btnPlay->gameObject();
  ASSERT_EQ(Hovered(), play) << "the play button is hovered first";
  auto main = Shot("main_menu_tab.png");
  ASSERT_TRUE(main);
  ASSERT_EQ(main->width, kWidth);
  const engine::Rect playRect = ScreenRectOf(*play);
  // The label: light pixels inside the button; the selection arrow: drawn around it, outside it.
  EXPECT_GT(CountPixels(*main, playRect, Light), 40) << "the play label";
  const engine::UiElementRecord* arrow = engine::RenderSystem::lastFrame().ui.Find("SelectionArrow");
  ASSERT_NE(arrow, nullptr) << "the selection arrow is drawn";
  EXPECT_TRUE(Grow(playRect, 40).Contains(arrow->rect.center())) << "the arrow sits at the hovered button";
  for (const char* name : {"BtnLogs", "BtnSettings", "BtnCredits", "BtnExit"}) {
    const engine::UiElementRecord* b = engine::RenderSystem::lastFrame().ui.Find(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_GT(CountPixels(*main, b->rect, Light), 30) << name << "'s label";
  }
  // The scenery: the sky over the field, not the clear colour.
  EXPECT_GT(CountPixels(*main, engine::Rect(kWidth - 200, kHeight - 120, 200, 100),
                        [](Rgb c) { return c.b > c.r + 30; }),
            5000)
      << "blue sky in the top right corner";

  // The map tab with Forest chosen: tiers 2 and 3 locked on a fresh Forest.
  menu->GoToMapSelection();
  Frames(30);
  MapSelectionUi* maps = menu->mapSelectionUi.get();
  ASSERT_EQ(maps->runConfig->mapData->eMap, EMap::Forest);
  auto mapShot = Shot("map_tab.png");
  ASSERT_TRUE(mapShot);
  MapStatsWindow* stats = maps->mapStatsWindow.get();
  ASSERT_EQ(stats->tierButtons.size(), 3u);
  auto dark = [](Rgb c) { return c.r + c.g + c.b < 150; };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* tier = stats->tierButtons[static_cast<std::size_t>(i)].get();
    const engine::Rect r = ScreenRectOf(tier->gameObject());
    const int area = static_cast<int>(r.width * r.height);
    EXPECT_EQ(tier->unselectableOverlay->activeSelf(), i > 0);
    if (i == 0)
      EXPECT_LT(CountPixels(*mapShot, r, dark), area / 3) << "tier 1 is open";
    else
      EXPECT_GT(CountPixels(*mapShot, r, dark), area / 2) << "the lock covers the tier";
    // The label in the tier's colour, under the lock too: the panels and the lock are grey.
    EXPECT_GT(CountPixels(*mapShot, r,
                          [](Rgb c) {
                            return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 25;
                          }),
              20)
        << "the tier's label";
  }
  // The map list's entries have their icons and names drawn.
  SelectionGroupToggleSingleButton* forest = MapButton(EMap::Forest);
  ASSERT_NE(forest, nullptr);
  const engine::Rect forestRect = ScreenRectOf(forest->gameObject());
  EXPECT_GT(CountPixels(*mapShot, forestRect, Light), 40) << "Forest's name";
  EXPECT_GT(CountPixels(*mapShot, forestRect, [](Rgb c) { return c.g > c.r + 20 && c.g > c.b; }), 100)
      << "Forest's icon";
  SelectionGroupToggleSingleButton* hell = MapButton(EMap::Hell);
  ASSERT_NE(hell, nullptr);
  EXPECT_TRUE(hell->GetComponent<MapEntry>()->locked->activeSelf()) << "Hell is locked on a fresh save";

  // Behind the main tab the scenery is dressed as each map: its background set shows its colours.
  menu->GoToMenu();
  Frames(60);
  struct Look {
    EMap map;
    const char* shot;
    bool (*colour)(Rgb);
  };
  const Look looks[] = {
      {EMap::Desert, "menu_desert.png", [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < c.r - 40; }},
      {EMap::Graveyard, "menu_graveyard.png",
       [](Rgb c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 14 && c.r < 120; }},
      {EMap::Hell, "menu_hell.png", [](Rgb c) { return c.r > c.g + 50 && c.r > c.b + 50; }},
      {EMap::Forest, "menu_forest.png", [](Rgb c) { return c.g > c.r + 15 && c.g > c.b + 5 && c.g < 140; }},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.shot);
    maps->runConfig->mapData = DataManager::Instance->GetMap(look.map);
    maps->ApplyTier(0);
    MapSelectionUi::A_RunConfigChanged.Raise(maps->runConfig.get());
    Frames(5);
    auto shot = Shot(look.shot);
    ASSERT_TRUE(shot);
    // The band behind the title, right of the buttons, where the background pieces stand.
    EXPECT_GT(CountPixels(*shot, engine::Rect(500, 360, 780, 200), look.colour), 1500);
  }
}

TEST_F(MenuWindowRunTest, TheMouseChoosesEverythingAndTheChoicesSurviveARelaunch) {
  PrepareSave();
  Launch();
  if (HasFatalFailure()) return;
  Click(&menu->btnPlay->gameObject());
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  CharacterMenu* window = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->startBtn.get(), CharacterButton(ECharacter::Fox)) << "the saved character is the start";

  // Zoraziv (bought), its preview drawn by the player's renderer.
  MyButtonCharacter* zoraziv = CharacterButton(ECharacter::Zoraziv);
  ASSERT_NE(zoraziv, nullptr);
  Click(&zoraziv->gameObject());
  EXPECT_EQ(CharacterMenu::selectedCharacter, ECharacter::Zoraziv);
  CharacterDisplay* display = engine::FindObjectOfType<CharacterDisplay>();
  ASSERT_NE(display, nullptr);
  PlayerRenderer* preview = display->playerRenderer->GetComponent<PlayerRenderer>();
  ASSERT_NE(preview, nullptr) << "the preview is the player's own renderer";
  ASSERT_TRUE(preview->characterData);
  EXPECT_EQ(preview->characterData->eCharacter, ECharacter::Zoraziv);

  // The hat popup: no hat and Glasses, the only bought hat.
  Click(&window->b_hats->gameObject());
  HatSelectionPopupWindow* popup = engine::FindObjectOfType<HatSelectionPopupWindow>();
  ASSERT_NE(popup, nullptr);
  MyButtonHat* glasses = nullptr;
  int shown = 0;
  for (const auto& h : popup->hatButtons)
    if (MyButtonHat* b = h.get(); b && b->gameObject().activeSelf()) {
      ++shown;
      if (b->hatData && b->hatData->eHat == EHat::Glasses) glasses = b;
    }
  EXPECT_EQ(shown, 2);
  ASSERT_NE(glasses, nullptr);
  // Drawn over the preview: the stored choice (no hat yet) marked in the selection colour.
  Frames(10);
  auto popupShot = Shot("hat_popup.png");
  ASSERT_TRUE(popupShot);
  auto marked = [](Rgb c) { return c.r > 200 && c.g > 150 && c.g < 215 && c.b < 90; };
  const engine::Rect noHatRect = ScreenRectOf(popup->hatButtons[0]->gameObject());
  EXPECT_GT(CountPixels(*popupShot, noHatRect, marked),
            static_cast<int>(noHatRect.width * noHatRect.height) / 4)
      << "the no-hat button is marked";
  const engine::Rect glassesRect = ScreenRectOf(glasses->gameObject());
  const engine::Rect glassesInside{glassesRect.x + glassesRect.width * 0.2f,
                                   glassesRect.y + glassesRect.height * 0.2f, glassesRect.width * 0.6f,
                                   glassesRect.height * 0.6f};
  EXPECT_EQ(CountPixels(*popupShot, glassesInside, marked), 0)
      << "Glasses is not (the arrow may reach its edge)";
  // The no-hat button shows the no-hat icon: its red ring, not a blank tile.
  EXPECT_GT(CountPixels(*popupShot, noHatRect, [](Rgb c) { return c.r > 170 && c.g < 110 && c.b < 110; }), 30)
      << "the no-hat icon";
  Click(&glasses->gameObject());
  EXPECT_FALSE(popup->gameObject().activeSelf()) << "a click closes the popup";
  ASSERT_TRUE(preview->GetCurrentHat());
  EXPECT_EQ(preview->GetCurrentHat()->eHat, EHat::Glasses);

  // The preview in the window: the player's model drawn into the preview's texture.
  Frames(30);
  auto characterShot = Shot("character_tab.png");
  ASSERT_TRUE(characterShot);
  engine::Transform* previewView = window->transform().Find("CharacterPreview");
  ASSERT_NE(previewView, nullptr);
  const engine::Rect view = ScreenRectOf(previewView->gameObject());
  const uint8_t* corner =
      characterShot->At(static_cast<int>(view.x) + 3, kHeight - 1 - static_cast<int>(view.y) - 3);
  const Rgb background{corner[0], corner[1], corner[2]};
  EXPECT_GT(
      CountPixels(*characterShot, view,
                  [&](Rgb c) {
                    return std::abs(c.r - background.r) + std::abs(c.g - background.g) +
                               std::abs(c.b - background.b) >
                           60;
                  }),
      1500)
      << "the model is drawn in the preview";

  Click(&window->b_confirm->gameObject());
  ASSERT_TRUE(menu->tabMaps->activeSelf());
  MapSelectionUi* maps = menu->mapSelectionUi.get();

  // Desert, its first tier, a challenge from the list behind the challenges button, the next track.
  Click(&MapButton(EMap::Desert)->gameObject());
  ASSERT_EQ(maps->runConfig->mapData->eMap, EMap::Desert);
  Click(&maps->mapStatsWindow->tierButtons[0]->gameObject());
  EXPECT_EQ(maps->runConfig->mapTierIndex, 0);
  Click(&maps->mapStatsWindow->btnChallenges->gameObject());
  ChallengesUi* challenges = maps->challengesUi.get();
  ASSERT_NE(challenges, nullptr);
  ASSERT_TRUE(challenges->gameObject().activeInHierarchy()) << "the challenges window opened";
  ASSERT_GE(challenges->challengeButtons.size(), 2u);
  auto* heat = challenges->challengeButtons[1].get();  // slower (bad) among weaker enemies (good)
  Click(&heat->gameObject());
  ASSERT_TRUE(maps->runConfig->challenge) << "the toggled challenge is the run's";
  const std::string challengeName = maps->runConfig->challenge->name;
  EXPECT_EQ(challengeName, "a_desertHeat");
  Frames(10);
  auto challengeShot = Shot("challenges_window.png");
  ASSERT_TRUE(challengeShot);
  const engine::Rect statLines = ScreenRectOf(challenges->t_stats->gameObject());
  EXPECT_GT(CountPixels(*challengeShot, statLines, [](Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110; }),
            20)
      << "a red line";
  EXPECT_GT(CountPixels(*challengeShot, statLines, [](Rgb c) { return c.g > 150 && c.r < 140 && c.b < 140; }),
            20)
      << "a green line";
  EXPECT_GT(CountPixels(*challengeShot, ScreenRectOf(challenges->t_header->gameObject()), Light), 30)
      << "the header";
  engine::Transform* back = challenges->transform().Find("Back");
  ASSERT_NE(back, nullptr);
  Click(&back->gameObject());
  EXPECT_FALSE(challenges->gameObject().activeSelf());
  // Cancel closes the list alone: map selection stays, with the challenge kept.
  Click(&maps->mapStatsWindow->btnChallenges->gameObject());
  ASSERT_TRUE(challenges->gameObject().activeSelf());
  Frames(10);
  device->Tap(engine::KeyCode::Escape);
  Frames(5);
  EXPECT_FALSE(challenges->gameObject().activeSelf());
  EXPECT_TRUE(menu->tabMaps->activeSelf()) << "only the list closed";
  ASSERT_TRUE(maps->runConfig->challenge);
  EXPECT_EQ(maps->runConfig->challenge->name, challengeName);
  MusicSelectionUi* jukebox = engine::FindObjectOfType<MusicSelectionUi>();
  ASSERT_NE(jukebox, nullptr);
  engine::Transform* next = jukebox->transform().Find("Next");
  ASSERT_NE(next, nullptr);
  Click(&next->gameObject());
  EXPECT_EQ(MusicSelectionUi::index, 0);

  Click(&maps->btnConfirm->gameObject());
  EXPECT_GE(UntilStagePlays(), 0.85f) << "the transition darkened the screen";
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the Desert stage plays";
  ASSERT_NE(MapController::runConfig, nullptr);
  EXPECT_EQ(MapController::runConfig->mapData->eMap, EMap::Desert);
  ASSERT_TRUE(MapController::runConfig->challenge);
  EXPECT_EQ(MapController::runConfig->challenge->name, challengeName);
  EXPECT_EQ(MapController::runConfig->musicTrackIndex, 0);
  ASSERT_TRUE(MyPlayer::Instance);
  EXPECT_EQ(MyPlayer::Instance->character, ECharacter::Zoraziv);
  // config.json holds the hat and the character.
  {
    std::ifstream in(SaveManager::GetConfigPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::json::Parse(text.str());
    ASSERT_TRUE(parsed) << parsed.message();
    ConfigSaveFile config;
    ASSERT_TRUE(config.ReadJson(*parsed, "config.json").ok());
    EXPECT_EQ(config.preferences.selectedCharacter, ECharacter::Zoraziv);
    EXPECT_EQ(config.preferences.GetCharacterHat(ECharacter::Zoraziv), EHat::Glasses);
  }

  // A relaunch: the grid opens on Zoraziv.
  Quit();
  Launch();
  if (HasFatalFailure()) return;
  menu->GoToCharacterSelection();
  Frames(40);
  window = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_EQ(window->startBtn.get(), CharacterButton(ECharacter::Zoraziv));
  EXPECT_EQ(Hovered(), &CharacterButton(ECharacter::Zoraziv)->gameObject());
}

TEST_F(MenuWindowRunTest, AControllerPlaysFromThePlayButtonIntoTheDesert) {
  PrepareSave();
  Launch();
  if (HasFatalFailure()) return;
  device->AddController(0, "Scripted Pad");
  Frames(2);
  ASSERT_EQ(Hovered(), &menu->btnPlay->gameObject());
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  Frames(40);
  CharacterMenu* window = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_EQ(Hovered(), &CharacterButton(ECharacter::Fox)->gameObject());
  Pad(PadButton::A);  // confirms Fox: the hover moves to the confirm button
  ASSERT_EQ(Hovered(), &window->b_confirm->gameObject());
  Pad(PadButton::A);
  ASSERT_TRUE(menu->tabMaps->activeSelf());
  Frames(40);
  MapSelectionUi* maps = menu->mapSelectionUi.get();
  GameObject* desert = &MapButton(EMap::Desert)->gameObject();
  PadTo(desert, {PadButton::DpadDown});
  Pad(PadButton::A);
  ASSERT_EQ(maps->runConfig->mapData->eMap, EMap::Desert);
  GameObject* tier0 = &maps->mapStatsWindow->tierButtons[0]->gameObject();
  if (Hovered() != tier0) PadTo(tier0, {PadButton::DpadRight});
  Pad(PadButton::A);  // the selected tier: the first time after a map change keeps the hover
  EXPECT_EQ(maps->runConfig->mapTierIndex, 0);
  if (Hovered() == tier0) Pad(PadButton::A);  // again: on to the start button
  ASSERT_EQ(Hovered(), &maps->btnConfirm->gameObject());
  Pad(PadButton::A);
  EXPECT_GE(UntilStagePlays(), 0.85f) << "the transition darkened the screen";
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  EXPECT_EQ(MapController::runConfig->mapData->eMap, EMap::Desert);
  EXPECT_EQ(MapController::runConfig->mapTierIndex, 0);
  EXPECT_EQ(MyPlayer::Instance->character, ECharacter::Fox);
}

// With the skeleton king beaten the mouse picks the Graveyard, and its stage opens in the crypt
// the stage generated, the player at the crypt's start.
TEST_F(MenuWindowRunTest, TheMousePicksTheGraveyardAndItsStageOpensInTheCrypt) {
  PrepareSave(/*graveyard=*/true);
  Launch();
  if (HasFatalFailure()) return;
  Click(&menu->btnPlay->gameObject());
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  CharacterMenu* window = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_NE(window, nullptr);
  Click(&window->b_confirm->gameObject());
  ASSERT_TRUE(menu->tabMaps->activeSelf());
  MapSelectionUi* maps = menu->mapSelectionUi.get();
  SelectionGroupToggleSingleButton* graveyard = MapButton(EMap::Graveyard);
  ASSERT_NE(graveyard, nullptr);
  EXPECT_FALSE(graveyard->GetComponent<MapEntry>()->locked->activeSelf()) << "a_graveyard opens it";
  Click(&graveyard->gameObject());
  ASSERT_EQ(maps->runConfig->mapData->eMap, EMap::Graveyard);
  Click(&maps->mapStatsWindow->tierButtons[0]->gameObject());
  EXPECT_EQ(maps->runConfig->mapTierIndex, 0);
  Click(&maps->btnConfirm->gameObject());
  UntilStagePlays();
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the Graveyard stage plays";
  EXPECT_EQ(MapController::runConfig->mapData->eMap, EMap::Graveyard);
  EXPECT_TRUE(GameManager::Instance->isCrypt) << "the run starts inside the crypt";
  RsgController* rsg = RsgController::Instance.get();
  ASSERT_NE(rsg, nullptr);
  ASSERT_FALSE(rsg->allPieces.empty()) << "the crypt was generated";
  ASSERT_TRUE(rsg->rsgStart && rsg->rsgStart->spawnTransform);
  ASSERT_TRUE(MyPlayer::Instance);
  // The spawn portal brings the player 3 m past the spawn point, into the corridor.
  const engine::Vector3 at = MyPlayer::Instance->transform().position();
  EXPECT_LT((at - rsg->rsgStart->spawnTransform->position()).magnitude(), 4)
      << "the player stands at the crypt's start";
}

// The Forest's first tier won opens its challenges: the lava challenge chosen with the mouse raises
// its lava over the stage (seen against the same stage's first frames), and the blind challenge's
// stage is dark where the other one showed its sky and its ground.
TEST_F(MenuWindowRunTest, TheForestsLavaAndBlindChallengesAreSeenInTheirStages) {
  // Both stages seeded: how much of the view the lava or the sky takes depends on the stage
  // generated and where the player stands in it (an unseeded stage put a hill before the camera now
  // and then). With this seed the risen lava takes twice its bound below, the first frames' sky twice
  // its own, and the blind stage shows under half of what its bound allows.
  constexpr int32_t kSeed = 5;
  auto prepare = [&] {
    ProgressionSaveFile progression;
    progression.achievements.Add("a_firstRun");
    progression.menuMeta.GetMapProgress(EMap::Forest).CompleteTier(0);
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
    ASSERT_TRUE(encrypted.ok());
    const fs::path path = SaveManager::GetProgressionPath();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  };
  // Play, the character's confirm, the Forest's first tier, the challenge by its name, start.
  auto playChallenge = [&](const char* name) {
    Click(&menu->btnPlay->gameObject());
    CharacterMenu* window = menu->tabCharacters->GetComponent<CharacterMenu>();
    ASSERT_NE(window, nullptr);
    Click(&window->b_confirm->gameObject());
    ASSERT_TRUE(menu->tabMaps->activeSelf());
    MapSelectionUi* maps = menu->mapSelectionUi.get();
    Click(&MapButton(EMap::Forest)->gameObject());
    Click(&maps->mapStatsWindow->tierButtons[0]->gameObject());
    Click(&maps->mapStatsWindow->btnChallenges->gameObject());
    ChallengesUi* challenges = maps->challengesUi.get();
    ASSERT_TRUE(challenges && challenges->gameObject().activeInHierarchy())
        << "the tier won opens its challenges";
    GameObject* button = nullptr;
    for (const auto& b : challenges->challengeButtons)
      if (b && b->challengeData() && b->challengeData()->internalName == name) button = &b->gameObject();
    ASSERT_NE(button, nullptr) << name;
    Click(button);
    ASSERT_TRUE(maps->runConfig->challenge);
    ASSERT_EQ(maps->runConfig->challenge->internalName, name);
    engine::Transform* back = challenges->transform().Find("Back");
    ASSERT_NE(back, nullptr);
    Click(&back->gameObject());
    Click(&maps->btnConfirm->gameObject());
    UntilStagePlays();
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying) << "the Forest stage plays";
    ASSERT_TRUE(MyPlayer::Instance && MyPlayer::Instance->inventory);
  };
  // Nothing may hurt the player while the shots are taken: under no damage the first touch kills.
  auto protect = [] {
    PlayerInventory& inventory = *MyPlayer::Instance->inventory;
    if (inventory.statusEffects) inventory.statusEffects->AddTimed(EStatusEffect::Invulnerability, 1e6f, {});
    MyPlayer::Instance->isInvincible = true;
    MyPlayer::Instance->damageCooldownOverAtTime = 1e9f;
  };
  // The lava's orange: its surface, or the tint of a view from under it.
  auto lava = [](Rgb c) { return c.r > 150 && c.r > c.g + 60 && c.r > c.b + 90; };
  auto lit = [](Rgb c) { return c.r + c.g + c.b > 240; };
  const engine::Rect screen{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};

  prepare();
  if (HasFatalFailure()) return;
  Launch(kSeed);
  if (HasFatalFailure()) return;
  playChallenge("a_forestUntouched");
  if (HasFatalFailure()) return;
  protect();
  ChallengeModifierLava* rule = nullptr;
  for (const auto& m : ChallengesTracker::challengeModifiers)
    if (auto* r = dynamic_cast<ChallengeModifierLava*>(m.get())) rule = r;
  ASSERT_TRUE(rule && rule->lavaObject) << "the run's lava rule raised its lava";
  Frames(20);
  auto before = Shot("lava_below.png");
  ASSERT_TRUE(before);
  const int lavaBefore = CountPixels(*before, screen, lava);
  // The view's upper band, below the HUD's top row: the sky and the far stage.
  const engine::Rect far{0, kHeight - 330.0f, static_cast<float>(kWidth), 260};
  const int litBefore = CountPixels(*before, far, lit);
  // The stage's clock four times as fast: its top (from 35 s of stage time) once the lava's 10 s of
  // engine time after the generation are over.
  MyTime::SetTimeScale(4, 0);
  // The budget is generous (the loop ends as soon as the lava is up): how long the stage's load
  // takes before the lava starts varies with the machine.
  for (int i = 0; i < 30 * 40 && !(MyTime::stageTimer > 40 && rule->HeightFraction(MyTime::stageTimer) >= 1 &&
                                   engine::Time::time() >= rule->startTime);
       ++i) {
    protect();
    engine::Engine::RunFrame(1.0 / 30);
  }
  MyTime::ResetTimeScale();
  ASSERT_NEAR(rule->lavaObject->transform().position().y, rule->topPosition.y, 0.01f)
      << "the lava is at its top";
  ASSERT_FALSE(MyPlayer::Instance->inventory->playerHealth->IsDead());
  Frames(3);
  auto top = Shot("lava_top.png");
  ASSERT_TRUE(top);
  const int lavaTop = CountPixels(*top, screen, lava);
  // The share of the view it takes varies between runs (where the player stands when the lava
  // tops out is not fixed), so it is bounded loosely: a sixteenth is far more than a stage shows.
  EXPECT_GT(lavaTop, kWidth * kHeight / 16) << "the lava fills much of the view (the camera is under it)";
  EXPECT_GT(lavaTop, lavaBefore * 3 + 1000) << "more than the stage showed of it before the rise";

  Quit();
  prepare();
  if (HasFatalFailure()) return;
  Launch(kSeed);
  if (HasFatalFailure()) return;
  playChallenge("a_forestDark");
  if (HasFatalFailure()) return;
  protect();
  Frames(20);
  auto blind = Shot("blind.png");
  ASSERT_TRUE(blind);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, ChallengeModifierBlind::fogDensity);
  const int litBlind = CountPixels(*blind, far, lit);
  EXPECT_GT(litBefore, static_cast<int>(far.width * far.height) / 3) << "the lava run's first frames showed its sky";
  EXPECT_LT(litBlind, litBefore / 4) << "the blind stage is dark where the other showed its sky";
}

// A fresh profile: Zoraziv is locked behind the first run, and its requirement row reads the
// quest's own target, in the requirement-missing colour.
TEST_F(MenuWindowRunTest, AFreshProfilesCharacterWindowShowsWhatZorazivStillNeeds) {
  Launch();
  if (HasFatalFailure()) return;
  Click(&menu->btnPlay->gameObject());
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  Frames(40);
  // The window hovers its first character on the frame after it opened, once the preview listens.
  PreviewModel* preview = engine::FindObjectOfType<PreviewModel>();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->HasModel()) << "the preview shows a character on the first open";
  MyButtonCharacter* zoraziv = CharacterButton(ECharacter::Zoraziv);
  ASSERT_NE(zoraziv, nullptr);
  EXPECT_FALSE(zoraziv->canUseCharacter) << "locked on a fresh profile";
  Click(&zoraziv->gameObject());
  Frames(10);
  CharacterInfoUI* info = engine::FindObjectOfType<CharacterInfoUI>();
  ASSERT_NE(info, nullptr);
  RequirementsContainer* rows = info->reqContainer.get();
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(rows->gameObject().activeInHierarchy()) << "a locked character shows what it needs";
  ASSERT_FALSE(rows->reqContainers.empty());
  RequirementPrefab* row = rows->reqContainers[0].get();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->gameObject().activeInHierarchy());
  EXPECT_EQ(row->t_requirement->text(), "Complete 1 run");
  EXPECT_FALSE(row->checkMark->activeSelf()) << "not done yet";
  EXPECT_TRUE(row->progress->activeSelf()) << "the runs are counted";
  EXPECT_EQ(row->t_progress->text(), "0 / 1");

  Frames(5);
  auto shot = Shot("character_requirements.png");
  ASSERT_TRUE(shot);
  const engine::Rect box = ScreenRectOf(row->t_requirement->gameObject());
  auto light = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; };
  EXPECT_GT(CountPixels(*shot, box, light), 60) << "the row's text in its box";
}

}  // namespace
