// A run started from map selection with one of the Forest's challenges, in the program's own
// window, each notice checked by its pixels: the interactables' debug panel once debug_shrines is
// switched on, the achievement panel after a pot broken one below its quest, a chest item's feed
// row (show_item_feed), the microwave's steal icon and the challenge card at the final swarm.
// QUILLRUN_KEEP_SCREENSHOT_DIR keeps the PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/progression_data.h"
#include "core/offers/chest_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy_manager.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "interactables/chest_templates.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "interactables/interactable_microwave.h"
#include "interactables/small_rewards.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/gl_guard.h"
#include "support/menu_window_fixture.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/achievement_popup.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/item_transfer_icons.h"
#include "ui/hud/microwave_ui.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/shrine_information_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/progress_buttons.h"
#include "world/stage_services.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kWidth = 960, kHeight = 540;

using testsupport::Rgb;

class ChallengeRunWindowTest : public testsupport::MenuWindowFixture {
 protected:
  ChallengeRunWindowTest() {
    width = kWidth;
    height = kHeight;
  }
  void TearDown() override {
    ChestUtility::rollChestItem = savedRoll;
    MenuWindowFixture::TearDown();
  }

  // A save that has won the Forest's first tier, which opens that tier's challenges.
  static void PrepareSave() {
    ProgressionSaveFile progression;
    progression.menuMeta.GetMapProgress(EMap::Forest).CompleteTier(0);
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
    ASSERT_TRUE(encrypted.ok());
    const std::filesystem::path path = SaveManager::GetProgressionPath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  }

  // The program's boot with the engine's and the shared random sources seeded, up to the open menu.
  void Launch() {
    engine::Random::InitState(5);
    MyRandom::random = std::make_unique<engine::SystemRandom>(5);
    MenuWindowFixture::Launch();
  }

  // Frames of play; the player is kept standing (an idle Fox would not outlive the test). No
  // camera draws the world in them (`hidden`), so the software context spends the frames that are
  // only played through on the interface alone; a shot's frame draws everything.
  void Frames(int n) override { Frames(n, /*hidden=*/true); }
  void Frames(int n, bool hidden) {
    for (int i = 0; i < n; ++i) {
      if (MyPlayer* p = MyPlayer::Instance.get(); p && p->inventory && p->inventory->playerHealth)
        p->inventory->playerHealth->hp = p->inventory->playerHealth->maxHp;
      std::vector<std::pair<engine::Handle<engine::Camera>, int>> masks;
      if (hidden)
        for (engine::Camera* camera : engine::Camera::allCameras()) {
          masks.emplace_back(camera, camera->cullingMask);
          camera->cullingMask = 0;
        }
      engine::Engine::RunFrame(1.0 / 60);
      for (auto& [camera, mask] : masks)
        if (camera) camera->cullingMask = mask;
    }
  }
  void ShotFrame() override { Frames(1, /*hidden=*/false); }
  bool FramesUntil(const std::function<bool()>& done, int most) {
    for (int i = 0; i < most && !done(); ++i) Frames(1);
    return done();
  }

  void Interact() {
    device->Tap(engine::KeyCode::E);
    Frames(2);
  }

  // The frame as a PNG, read back into `image`.
  void Shoot(const std::string& name) {
    image = Shot(name);
    ASSERT_TRUE(image) << name;
  }
  // Pixels inside `r` (screen rect, y from the bottom) for which `match` holds.
  int Count(const engine::Rect& r, const std::function<bool(Rgb)>& match) const {
    return testsupport::CountPixels(*image, r, match);
  }
  int Count(const engine::Label& label, const std::function<bool(Rgb)>& match) const {
    return Count(ScreenRectOf(label.gameObject()), match);
  }
  static std::function<bool(Rgb)> Near(engine::Color want, int tolerance) {
    return [=](Rgb c) {
      return std::abs(c.r - static_cast<int>(want.r * 255)) < tolerance &&
             std::abs(c.g - static_cast<int>(want.g * 255)) < tolerance &&
             std::abs(c.b - static_cast<int>(want.b * 255)) < tolerance;
    };
  }
  static bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
  // Small text on a dark backing, anti-aliased.
  static bool Light(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

  // `object` placed on the ground 2.5 m in front of the player, facing it.
  static GameObject* PlaceInFront(const GameObject& templ) {
    MyPlayer& player = *MyPlayer::Instance;
    GameObject* copy = engine::Instantiate(templ);
    copy->SetActive(true);
    copy->transform().SetPosition(player.transform().position() + player.transform().forward() * 2.5f);
    return copy;
  }

  std::optional<testsupport::PngImage> image;
  std::function<std::shared_ptr<ItemData>(EChest, float)> savedRoll = ChestUtility::rollChestItem;
};

TEST_F(ChallengeRunWindowTest, TheDebugPanelAnAchievementAFeedRowAStealIconAndTheChallengeCardAreDrawn) {
  PrepareSave();
  Launch();
  if (HasFatalFailure()) return;
  SaveManager* saves = SaveManager::Instance;
  ASSERT_TRUE(saves && saves->config && CurrentSettings::Instance);
  CFGameSettings& game = saves->config->cfGameSettings;
  CurrentSettings::Instance->BetterUpdateCfSettings("show_item_feed", std::any(int32_t{1}), game);
  ASSERT_EQ(game.show_item_feed, 1);
  // One pot short of the pot breaker's quest.
  const std::shared_ptr<MyAchievement> potQuest = DataManager::Instance->GetAchievement("a_potBreaker");
  ASSERT_NE(potQuest, nullptr);
  ASSERT_FALSE(MyAchievements::IsUnlocked("a_potBreaker"));
  MyStats::SetValueForce("potsBroken", static_cast<float>(potQuest->targetValue - 1));

  // Play, the character, then the Forest's first tier with one of its challenges.
  Click(&menu->btnPlay->gameObject());
  ASSERT_TRUE(menu->tabCharacters->activeSelf());
  CharacterMenu* characters = menu->tabCharacters->GetComponent<CharacterMenu>();
  ASSERT_NE(characters, nullptr);
  Click(&characters->b_confirm->gameObject());
  ASSERT_TRUE(menu->tabMaps->activeSelf());
  MapSelectionUi* maps = menu->mapSelectionUi.get();
  ASSERT_EQ(maps->runConfig->mapData->eMap, EMap::Forest);
  Click(&maps->mapStatsWindow->tierButtons[0]->gameObject());
  Click(&maps->mapStatsWindow->btnChallenges->gameObject());
  ChallengesUi* challenges = maps->challengesUi.get();
  ASSERT_TRUE(challenges && challenges->gameObject().activeInHierarchy()) << "the challenges window opened";
  SelectionGroupToggleSingleButtonChallenge* crowd = nullptr;
  for (const auto& b : challenges->challengeButtons)
    if (b && b->challengeData() && b->challengeData()->name == "a_forestCrowd") crowd = b.get();
  ASSERT_NE(crowd, nullptr) << "the Forest's crowd challenge is listed";
  Click(&crowd->gameObject());
  ASSERT_TRUE(maps->runConfig->challenge);
  ASSERT_EQ(maps->runConfig->challenge->name, "a_forestCrowd");
  engine::Transform* back = challenges->transform().Find("Back");
  ASSERT_NE(back, nullptr);
  Click(&back->gameObject());
  Click(&maps->btnConfirm->gameObject());
  ASSERT_TRUE(FramesUntil([] { return GameManager::Instance && GameManager::Instance->isPlaying; }, 60 * 30))
      << "the Forest stage plays";
  ASSERT_TRUE(MapController::runConfig && MapController::runConfig->challenge);
  const auto challenge = MapController::runConfig->challenge;
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->itemInventory);
  UiManager* ui = UiManager::Instance.get();
  ASSERT_NE(ui, nullptr);
  Frames(60 * 2);

  // debug_shrines switched on in the settings: the panel shows at once, its rows 5 steps later.
  auto* info = engine::FindObjectOfType<ShrineInformationUi>();
  ASSERT_TRUE(info && info->parent);
  EXPECT_FALSE(info->parent->activeInHierarchy());
  CurrentSettings::Instance->BetterUpdateCfSettings("debug_shrines", std::any(int32_t{1}), game);
  EXPECT_TRUE(info->parent->activeInHierarchy()) << "at once";

  // A chest bought and taken: its item's feed row, with the debug panel's rows beside it.
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  const std::shared_ptr<ItemData> oats = DataManager::Instance->GetItem(EItem::Oats);
  ASSERT_NE(oats, nullptr);
  ChestUtility::rollChestItem = [oats](EChest, float) { return oats; };
  GameObject* chestObject = PlaceInFront(*ChestTemplates::Chest(EChest::Normal));
  const engine::Handle<GameObject> chestLeft = chestObject;  // an opened chest is gone: the game replaces it
  auto* chest = chestObject->GetComponent<InteractableChest>();
  player->inventory->ChangeGold(chest->GetPrice() - player->inventory->goldInt());
  Frames(3);
  ASSERT_EQ(detector->currentInteractable.get(), chest);
  Interact();
  auto* window = dynamic_cast<ChestWindowUi*>(ui->encounterWindows->chestWindow.get());
  ASSERT_TRUE(window);
  ASSERT_TRUE(FramesUntil([&] { return window->IsOpen(); }, 30)) << "the chest's window opened";
  Frames(30);
  window->OpenButton();
  ASSERT_TRUE(FramesUntil([&] { return window->b_take->activeSelf(); }, 60 * 4));
  Frames(20);
  window->TakeButton();
  Frames(40);  // the row has faded in
  EXPECT_EQ(player->inventory->itemInventory->GetAmount(EItem::Oats), 1);
  ServerFeedPrefab* row = nullptr;
  for (const auto& r : ui->feed->activePrefabs)
    if (r && r->t_info && r->t_info->text() == "+1 " + oats->GetName()) row = r.get();
  ASSERT_NE(row, nullptr) << "the feed posted the item";
  ASSERT_FALSE(info->entries.empty()) << "the panel's rows";
  Shoot("challenge_run_feed.png");
  EXPECT_GT(Count(*row->t_info, Light), 30) << "the feed row's text";
  ASSERT_TRUE(row->i_icon && row->i_icon->gameObject().activeInHierarchy()) << "with the item's icon";
  const engine::Rect icon = ScreenRectOf(row->i_icon->gameObject());
  EXPECT_GT(Count(icon, [](Rgb c) { return c.r + c.g + c.b > 150; }),
            static_cast<int>(icon.width * icon.height) / 4)
      << "the icon is drawn";
  int rowsDrawn = 0;
  for (const auto& entry : info->entries) {
    if (!entry || !entry->gameObject().activeInHierarchy()) continue;
    ++rowsDrawn;
    EXPECT_NE(entry->t_values->text().find(" / "), std::string::npos) << entry->t_values->text();
    EXPECT_GT(Count(*entry->t_name, Light), 12) << entry->debugName;
    EXPECT_GT(Count(*entry->t_values, Light), 4) << entry->debugName;
  }
  EXPECT_GE(rowsDrawn, 3) << "the stage's kinds of interactables";
  if (GameObject* left = chestLeft.get()) engine::DestroyImmediate(left);

  // A microwave of the Oats' rarity: choosing the Oats gives up the other common item, whose
  // icon rises out of the player on its way into the microwave.
  GameObject* microwaveTemplate = StageServices::FindTemplate("Microwave");
  ASSERT_NE(microwaveTemplate, nullptr);
  GameObject* microwaveObject = PlaceInFront(*microwaveTemplate);
  const engine::Handle<GameObject> microwaveLeft = microwaveObject;
  auto* microwave = microwaveObject->GetComponentInChildren<InteractableMicrowave>();
  ASSERT_NE(microwave, nullptr);
  microwave->rarity = EItemRarity::Common;
  player->inventory->itemInventory->AddItem(EItem::Clover);
  player->inventory->ChangeGold(microwave->GetPrice() - player->inventory->goldInt());
  Frames(3);
  ASSERT_EQ(detector->currentInteractable.get(), microwave);
  Interact();
  auto* cook = dynamic_cast<MicrowaveUi*>(ui->encounterWindows->microwaveWindow.get());
  ASSERT_TRUE(cook && cook->gameObject().activeInHierarchy());
  Frames(40);  // past the buttons' click guard
  MicrowaveItemButton* oatsButton = nullptr;
  for (const auto& b : cook->itemPrefabs)
    if (b && b->itemData == oats && b->gameObject().activeInHierarchy()) oatsButton = b.get();
  ASSERT_NE(oatsButton, nullptr);
  Click(&oatsButton->gameObject());
  ASSERT_FALSE(cook->gameObject().activeInHierarchy()) << "closed by the choice";
  StealWeaponWui* steal = engine::FindObjectOfType<StealWeaponWui>();
  ASSERT_NE(steal, nullptr) << "the microwave took the Clover";
  EXPECT_EQ(steal->iconName, DataManager::Instance->GetItem(EItem::Clover)->icon);
  Frames(36);  // risen over the head; the flight begins at 0.85 s
  ASSERT_TRUE(engine::FindObjectOfType<StealWeaponWui>());
  EXPECT_EQ(steal->phase, 0);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const Vector3 at = camera->WorldToScreenPoint(steal->icon->transform().position());
  ASSERT_GT(at.z, 0) << "in front of the camera";
  Shoot("challenge_run_steal.png");
  const std::optional<testsupport::PngImage> shown = image;
  engine::Rect iconRect;
  const engine::UiDrawList& drawn = engine::RenderSystem::lastFrame().ui;
  for (int e = 0; e < drawn.elementCount; ++e) {
    const engine::UiElementRecord& r = drawn.elements[static_cast<std::size_t>(e)];
    if (r.element == steal->icon->gameObject().name() && r.rect.Contains({at.x, at.y})) iconRect = r.rect;
  }
  ASSERT_GT(iconRect.width, 8) << "the icon is drawn";
  ASSERT_TRUE(FramesUntil([] { return engine::FindObjectOfType<StealWeaponWui>() == nullptr; }, 60));
  Frames(10);
  Shoot("challenge_run_steal_gone.png");
  int changed = 0, area = 0;
  for (int y = std::max(0, static_cast<int>(iconRect.y));
       y < std::min(kHeight, static_cast<int>(iconRect.yMax())); ++y)
    for (int x = std::max(0, static_cast<int>(iconRect.x));
         x < std::min(kWidth, static_cast<int>(iconRect.xMax())); ++x) {
      const uint8_t* a = shown->At(x, kHeight - 1 - y);
      const uint8_t* b = image->At(x, kHeight - 1 - y);
      changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
      ++area;
    }
  EXPECT_GT(changed, area / 4)
      << "the Clover's picture over the player, gone once it flew into the microwave";
  if (GameObject* left = microwaveLeft.get()) engine::DestroyImmediate(left);

  // A pot broken by the interact key: the lifetime count reaches the quest.
  InteractablePot* source = nullptr;
  for (InteractablePot* pot : engine::FindObjectsOfType<InteractablePot>())
    if (!pot->isSilver && !pot->isBig) source = pot;
  ASSERT_NE(source, nullptr) << "the stage has small pots";
  engine::Handle<GameObject> pot = PlaceInFront(source->gameObject());
  Frames(3);
  ASSERT_TRUE(detector->currentInteractable.get() == pot->GetComponent<InteractablePot>())
      << "the pot is in reach";
  Interact();
  EXPECT_FALSE(pot) << "broken";
  // The lifetime statistics are looked at once a second.
  ASSERT_TRUE(FramesUntil([] { return MyAchievements::IsUnlocked("a_potBreaker"); }, 90))
      << MyStats::GetStat("potsBroken");
  auto* achievement = engine::FindObjectOfType<AchievementPopup>();
  ASSERT_TRUE(achievement && achievement->content);
  Frames(60);  // slid down
  ASSERT_TRUE(achievement->content->gameObject().activeInHierarchy());
  EXPECT_EQ(achievement->t_title->text(), potQuest->GetDisplayName());
  Shoot("challenge_run_achievement.png");
  const engine::Rect panel = ScreenRectOf(achievement->content->gameObject());
  EXPECT_GT(panel.y + panel.height, kHeight - 20) << "at the top";
  EXPECT_GT(Count(panel, Near({0.08f, 0.08f, 0.12f, 1}, 25)),
            static_cast<int>(panel.width * panel.height) / 3)
      << "the panel's own dark colour";
  EXPECT_GT(Count(*achievement->t_title, Near(achievement->t_title->color, 50)), 40) << "the title in gold";
  EXPECT_GT(Count(*achievement->t_description, White), 20) << "the quest's line";

  // The final swarm completes the challenge: its card over the stage.
  MyTime::stageTimer = std::max(MyTime::stageTimer, GameManager::Instance->GetStageTimeMax() - 1);
  ASSERT_TRUE(FramesUntil([] { return EnemyManager::Instance->IsFinalSwarm(); }, 600));
  auto* card = engine::FindObjectOfType<ChallengeCompletedUi>();
  ASSERT_TRUE(card && card->content);
  Frames(2);
  ASSERT_TRUE(card->content->activeInHierarchy()) << "the card shows";
  EXPECT_EQ(card->t_header->text(), challenge->GetDisplayName());
  Frames(100);
  Shoot("challenge_run_card.png");
  const engine::Rect corner{10, 10, 60, 40};
  EXPECT_GT(Count(corner, [](Rgb c) { return c.r < 25 && c.g < 25 && c.b < 30; }), 60 * 40 * 9 / 10)
      << "the backdrop darkens the stage";
  EXPECT_GT(Count(*card->t_header, White), 60) << "the challenge's name";
}

}  // namespace
