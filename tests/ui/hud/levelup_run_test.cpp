// One level-up on the program's own first stage: the real boot, content and hooks; experience
// through the inventory raises a level, the queue pauses the game and opens the level-up screen,
// and taking an offer upgrades it and resumes play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/crypto/crypto.h"
#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "support/test_run.h"
#include "ui/framework/text_services.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_button.h"
#include "ui/hud/upgrade_picker.h"

namespace {

class LevelupRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override {
    testsupport::EndRealBootTest();
    EncounterWindows::nextMapQueue.clear();
  }

  void Boot(bool headless = true, int width = 640, int height = 360) {
    testsupport::StartRenderer(headless, width, height);
    ASSERT_EQ(testsupport::StartInput(), "");
    device = testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    // The window's texts come from the string tables: wait for the localization service as the
    // main menu does.
    for (int i = 0; i < 120 && !engine::Localization::isInitialized(); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(engine::Localization::isInitialized());
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    for (int i = 0; i < 400 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    ASSERT_TRUE(player && player->inventory);
  }

  testsupport::TempFolder temp;
  MyPlayer* player = nullptr;
  engine::ScriptedInput* device = nullptr;
};

TEST_F(LevelupRunTest, ExperienceRaisesALevelThePausedScreenOffersThreeAndTakingOneUpgradesAndResumes) {
  Boot();
  engine::Engine::RunFrames(30);
  ASSERT_TRUE(UiManager::Instance && UiManager::Instance->encounterWindows);
  EncounterWindows& queue = *UiManager::Instance->encounterWindows;
  auto* screen = dynamic_cast<LevelupScreen*>(queue.levelupScreen.get());
  ASSERT_NE(screen, nullptr);
  UpgradePicker& picker = *screen->upgradePicker;
  int enabled = 0, closed = 0;
  auto t1 = LevelupScreen::A_LevelupEnabled.AddLambda([&enabled] { ++enabled; });
  auto t2 = LevelupScreen::A_LevelUpClose.AddLambda([&closed] { ++closed; });

  PlayerInventory& inventory = *player->inventory;
  const int levelBefore = inventory.GetCharacterLevel();
  const float timeBefore = MyTime::time;
  inventory.AddLevel();
  engine::Engine::RunFrames(1);
  EXPECT_EQ(inventory.GetCharacterLevel(), levelBefore + 1);
  EXPECT_TRUE(MyTime::paused);
  EXPECT_TRUE(queue.encounterInProgress);
  EXPECT_TRUE(screen->IsShown());
  EXPECT_EQ(screen->title, "Level Up!");
  ASSERT_EQ(picker.offers.size(), 3u) << "the content holds far more than three upgradables";
  EXPECT_EQ(enabled, 1);

  const float stageTimer = MyTime::stageTimer;
  const float pausedAt = MyTime::time;
  engine::Engine::RunFrames(60);
  EXPECT_EQ(MyTime::time, pausedAt);
  EXPECT_EQ(MyTime::stageTimer, stageTimer);
  EXPECT_GE(pausedAt, timeBefore);

  const UpgradeChoice choice = picker.offers[0];
  const int upgradableLevel = choice.upgradable->GetLevel();
  picker.OnOfferClicked(0);
  EXPECT_EQ(choice.upgradable->GetLevel(), upgradableLevel + 1);
  EXPECT_FALSE(MyTime::paused);
  EXPECT_FALSE(queue.encounterInProgress);
  EXPECT_FALSE(screen->IsShown());
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(closed, 1);
  engine::Engine::RunFrames(30);
  EXPECT_GT(MyTime::time, pausedAt);
  LevelupScreen::A_LevelupEnabled.RemoveToken(t1);
  LevelupScreen::A_LevelUpClose.RemoveToken(t2);
}

// Counts the engine's fixed steps, which go on while the game clock is paused.
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

enum class Way { Click, DigitKey, Controller };

TEST_F(LevelupRunTest, EachWayOfChoosingTakesTheOfferFromTheDrawnWindowWhileTheStageStands) {
  Boot();
  // Play until the stage has spawned enemies.
  for (int i = 0; i < 1800 && !(EnemyManager::Instance && EnemyManager::Instance->GetNumEnemies() > 0); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(EnemyManager::Instance && EnemyManager::Instance->GetNumEnemies() > 0);
  // The spawn portal has closed: the HUD proper is shown, at full alpha under the default show_hud.
  ASSERT_TRUE(UiManager::Instance->hud && UiManager::Instance->hudGroup);
  EXPECT_TRUE(UiManager::Instance->hud->activeSelf());
  EXPECT_EQ(UiManager::Instance->hudGroup->alpha, 1.0f);
  EncounterWindows& queue = *UiManager::Instance->encounterWindows;
  auto* screen = dynamic_cast<LevelupScreen*>(queue.levelupScreen.get());
  ASSERT_NE(screen, nullptr);
  UpgradePicker& picker = *screen->upgradePicker;
  ASSERT_EQ(picker.buttons.size(), 3u);
  auto* counter = engine::GameObject::Create("StepCounter")->AddComponent<StepCounter>();
  int enabled = 0, closed = 0;
  auto t1 = LevelupScreen::A_LevelupEnabled.AddLambda([&enabled] { ++enabled; });
  auto t2 = LevelupScreen::A_LevelUpClose.AddLambda([&closed] { ++closed; });
  PlayerInventory& inventory = *player->inventory;

  struct Case {
    Way way;
    int index;  // the offer the way takes
  } cases[] = {{Way::Click, 1}, {Way::DigitKey, 2}, {Way::Controller, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    enabled = closed = 0;
    const int level = inventory.GetCharacterLevel();
    inventory.AddLevel();
    engine::Engine::RunFrames(1);
    ASSERT_EQ(inventory.GetCharacterLevel(), level + 1);
    ASSERT_TRUE(screen->IsShown());
    EXPECT_TRUE(MyTime::paused);
    EXPECT_EQ(enabled, 1);

    // The clock, the stage timer, the enemies and the physics stand; fixed steps and engine time go on.
    std::map<uint32_t, engine::Vector3> enemyPositions;
    for (auto& [id, e] : EnemyManager::Instance->enemies)
      if (e) enemyPositions[id] = e->transform().position();
    const float time = MyTime::time, stageTimer = MyTime::stageTimer;
    const int64_t physicsSteps = engine::Physics::world().stepCount();
    const int fixedSteps = counter->steps;
    const float engineTime = engine::Time::realtimeSinceStartup();
    engine::Engine::RunFrames(40);
    EXPECT_EQ(MyTime::time, time);
    EXPECT_EQ(MyTime::stageTimer, stageTimer);
    EXPECT_EQ(engine::Physics::world().stepCount(), physicsSteps);
    EXPECT_GT(counter->steps, fixedSteps + 20);
    EXPECT_GT(engine::Time::realtimeSinceStartup(), engineTime + 0.5f);
    EXPECT_FALSE(enemyPositions.empty());
    for (auto& [id, e] : EnemyManager::Instance->enemies)
      if (e && enemyPositions.count(id)) EXPECT_EQ(e->transform().position(), enemyPositions[id]) << id;

    // The drawn window: the title, three offers, the first one selected.
    const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
    const engine::UiElementRecord* title = ui.Find("LevelupTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(title->quadCount, 5u);
    EXPECT_EQ(screen->t_title->text(), "Level Up!");
    ASSERT_EQ(picker.offers.size(), 3u);
    for (int o = 0; o < 3; ++o) {
      EXPECT_NE(ui.Find("Offer" + std::to_string(o)), nullptr) << o;
      EXPECT_EQ(picker.buttons[static_cast<size_t>(o)]->t_name->text(),
                picker.offerTexts[static_cast<size_t>(o)].name);
    }
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->currentSelectedGameObject(), &picker.buttons[0]->gameObject());

    // Escape during the window opens no pause and leaves the window open.
    device->Tap(engine::KeyCode::Escape);
    engine::Engine::RunFrames(1);
    ASSERT_TRUE(UiManager::Instance->pause);
    EXPECT_FALSE(UiManager::Instance->pause->IsPaused());
    EXPECT_TRUE(screen->IsShown());

    const UpgradeChoice choice = picker.offers[static_cast<size_t>(c.index)];
    const int upgradableLevel = choice.upgradable->GetLevel();
    switch (c.way) {
      case Way::Click: {
        const engine::UiElementRecord* offer = ui.Find("Offer" + std::to_string(c.index));
        ASSERT_NE(offer, nullptr);
        device->MoveMouse(offer->rect.center());
        engine::Engine::RunFrames(1);
        device->MouseButton(0, true);
        engine::Engine::RunFrames(1);
        device->MouseButton(0, false);
        break;
      }
      case Way::DigitKey:
        device->Tap(static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha1) + c.index));
        break;
      case Way::Controller:
        device->AddController(0, "Pad");
        engine::Engine::RunFrames(1);
        device->PadButton(0, engine::PadButton::DpadDown, true);
        engine::Engine::RunFrames(1);
        device->PadButton(0, engine::PadButton::DpadDown, false);
        engine::Engine::RunFrames(1);
        EXPECT_EQ(events->currentSelectedGameObject(), &picker.buttons[1]->gameObject());
        device->PadButton(0, engine::PadButton::A, true);
        engine::Engine::RunFrames(1);
        device->PadButton(0, engine::PadButton::A, false);
        break;
    }
    engine::Engine::RunFrames(2);
    EXPECT_EQ(choice.upgradable->GetLevel(), upgradableLevel + 1);
    // Its stat changes reached the inventory: a held weapon keeps the offer (a new one starts from
    // its asset), a tome adds it up.
    if (const auto* weapon = dynamic_cast<const WeaponData*>(choice.upgradable.get())) {
      WeaponBase* held = inventory.weaponInventory->GetWeapon(weapon->eWeapon);
      ASSERT_NE(held, nullptr);
      if (upgradableLevel > 0 && !choice.offer.empty()) {
        ASSERT_FALSE(held->upgrades.empty());
        EXPECT_EQ(held->upgrades.back(), choice.offer);
      }
    } else if (const auto* tome = dynamic_cast<const TomeData*>(choice.upgradable.get())) {
      EXPECT_NE(inventory.tomeInventory->GetTomeUpgrade(tome->eTome), nullptr);
    }
    EXPECT_FALSE(screen->IsShown());
    EXPECT_FALSE(MyTime::paused);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(closed, 1);
    engine::Engine::RunFrames(10);
    EXPECT_GT(MyTime::time, time);
    EXPECT_EQ(engine::RenderSystem::lastFrame().ui.Find("LevelupTitle"), nullptr) << "the window is gone";
  }
  LevelupScreen::A_LevelupEnabled.RemoveToken(t1);
  LevelupScreen::A_LevelUpClose.RemoveToken(t2);
}

struct Rgb {
  int r, g, b;
};

TEST_F(LevelupRunTest, OffscreenScreenshotShowsTheLevelUpWindowOverTheStage) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Boot(false);
  QR_NEED_OFFSCREEN_GL();
  engine::Engine::RunFrames(30);
  auto* screen = dynamic_cast<LevelupScreen*>(UiManager::Instance->encounterWindows->levelupScreen.get());
  ASSERT_NE(screen, nullptr);
  player->inventory->AddLevel();
  engine::Engine::RunFrames(40);  // the selection arrow settles on the first offer
  ASSERT_TRUE(screen->IsShown());
  const std::string png = temp / "levelup.png";
  engine::RenderSystem::CaptureScreenshot(png);
  engine::Engine::RunFrames(1);
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png;
  const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
  // Pixels are read from the PNG (rows from the top); the draw list measures from the bottom.
  auto at = [&](float x, float yFromBottom) {
    const int px = std::clamp(static_cast<int>(x), 0, image->width - 1);
    const int py = std::clamp(image->height - 1 - static_cast<int>(yFromBottom), 0, image->height - 1);
    const uint8_t* p = image->At(px, py);
    return Rgb{p[0], p[1], p[2]};
  };
  auto near = [](Rgb c, engine::Color want) {
    return std::abs(c.r - static_cast<int>(want.r * 255)) < 40 &&
           std::abs(c.g - static_cast<int>(want.g * 255)) < 40 &&
           std::abs(c.b - static_cast<int>(want.b * 255)) < 40;
  };
  UpgradePicker& picker = *screen->upgradePicker;
  ASSERT_EQ(picker.offers.size(), 3u);
  for (int o = 0; o < 3; ++o) {
    const engine::UiElementRecord* border = ui.Find("IconBorder" + std::to_string(o));
    ASSERT_NE(border, nullptr) << o;
    const engine::Color want = MyColorUtility::RarityToColor(picker.offers[static_cast<size_t>(o)].rarity);
    // The ring between the border's edge and the icon background inside it, on its right and
    // bottom sides.
    const engine::Rect r = border->rect;
    int matching = 0, samples = 0;
    for (float t = 0.2f; t < 0.85f; t += 0.1f, samples += 2) {
      matching += near(at(r.xMax() - 1.5f, r.yMin() + t * r.height), want);
      matching += near(at(r.xMin() + t * r.width, r.yMin() + 1.5f), want);
    }
    // The arrow's stretched frame lies over part of the selected first offer's ring.
    EXPECT_GE(matching, o == 0 ? samples / 2 : samples - 2)
        << "offer " << o << " border in its rarity colour";
  }
  // The title is drawn: bright pixels inside its characters' quads.
  const engine::UiElementRecord* title = ui.Find("LevelupTitle");
  ASSERT_NE(title, nullptr);
  int bright = 0;
  for (const engine::UiQuadRecord& q : ui.QuadsOf(*title))
    for (float y = q.min.y; y < q.max.y; y += 1)
      for (float x = q.min.x; x < q.max.x; x += 1) {
        Rgb c = at(x, y);
        bright += c.r > 200 && c.g > 200 && c.b > 200;
      }
  EXPECT_GT(bright, 100) << "the title is not blank";
  // The selection arrow frames the first offer: its quads sit around the offer's rect.
  const engine::UiElementRecord* offer = ui.Find("Offer0");
  ASSERT_NE(offer, nullptr);
  const engine::UiElementRecord* arrow = nullptr;
  for (int e = 0; e < ui.elementCount; ++e)
    if (ui.elements[static_cast<size_t>(e)].element == "SelectionArrow")
      arrow = &ui.elements[static_cast<size_t>(e)];
  ASSERT_NE(arrow, nullptr) << "the selection arrow is drawn";
  EXPECT_LT(arrow->rect.xMin(), offer->rect.xMin());
  EXPECT_GT(arrow->rect.xMax(), offer->rect.xMax());
  EXPECT_LT(arrow->rect.yMin(), offer->rect.yMin());
  EXPECT_GT(arrow->rect.yMax(), offer->rect.yMax());
  int arrowPixels = 0;
  const Rgb inside = at(offer->rect.center().x, offer->rect.center().y);
  for (float x = arrow->rect.xMin() + 1; x < offer->rect.xMin() - 1; x += 1) {
    Rgb c = at(x, offer->rect.center().y);
    arrowPixels += std::abs(c.r - inside.r) + std::abs(c.g - inside.g) + std::abs(c.b - inside.b) > 60;
  }
  EXPECT_GT(arrowPixels, 0) << "the arrow's frame shows left of the offer";
}

// At the program's own window size the highlighted offer's corner holds four texts: the level at
// the top, the rarity under it and, at the bottom, the controller's hint for the links. None of
// their glyphs lies over another's, in any offer.
TEST_F(LevelupRunTest, AtTheWindowsSizeTheOffersLevelRarityAndHintStandApart) {
  Boot(true, 1280, 720);
  engine::Engine::RunFrames(30);
  auto* screen = dynamic_cast<LevelupScreen*>(UiManager::Instance->encounterWindows->levelupScreen.get());
  ASSERT_NE(screen, nullptr);
  player->inventory->AddLevel();
  engine::Engine::RunFrames(40);  // the selection settles on the first offer
  ASSERT_TRUE(screen->IsShown());
  const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
  // The bounds of an element's glyphs on the screen.
  auto glyphs = [&](const engine::UiElementRecord* e) {
    std::optional<engine::Rect> r;
    if (!e) return r;
    for (const engine::UiQuadRecord& q : ui.QuadsOf(*e)) {
      const engine::Rect g = engine::Rect::MinMaxRect(q.min.x, q.min.y, q.max.x, q.max.y);
      r = r ? engine::Rect::MinMaxRect(std::min(r->xMin(), g.xMin()), std::min(r->yMin(), g.yMin()),
                                       std::max(r->xMax(), g.xMax()), std::max(r->yMax(), g.yMax()))
            : g;
    }
    return r;
  };
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.xMax() <= b.xMin() || b.xMax() <= a.xMin() || a.yMax() <= b.yMin() || b.yMax() <= a.yMin();
  };
  // The hint shows on a selected offer whose texts hold links (stat names do; a new weapon's
  // plain description does not): Down moves the selection until one has it.
  for (int step = 0; step < 3 && !ui.Find("Controller tooltip hint"); ++step) {
    device->Press(engine::KeyCode::DownArrow);
    engine::Engine::RunFrames(3);
    device->Release(engine::KeyCode::DownArrow);
    engine::Engine::RunFrames(10);
  }
  const std::optional<engine::Rect> hint = glyphs(ui.Find("Controller tooltip hint"));
  ASSERT_TRUE(hint) << "the selected offer's stat names are links, so its hint shows";
  int hinted = 0;
  for (int o = 0; o < 3; ++o) {
    SCOPED_TRACE(o);
    const std::string n = std::to_string(o);
    const engine::UiElementRecord* offer = ui.Find("Offer" + n);
    ASSERT_NE(offer, nullptr);
    const std::optional<engine::Rect> level = glyphs(ui.Find("OfferLevel" + n));
    const std::optional<engine::Rect> rarity = glyphs(ui.Find("OfferRarity" + n));
    const std::optional<engine::Rect> description = glyphs(ui.Find("OfferDescription" + n));
    ASSERT_TRUE(level && rarity && description);
    EXPECT_TRUE(apart(*level, *rarity));
    EXPECT_TRUE(apart(*rarity, *description));
    EXPECT_GE(rarity->xMin(), offer->rect.xMin());
    EXPECT_LE(rarity->xMax(), offer->rect.xMax());
    if (!offer->rect.Contains(hint->center())) continue;
    ++hinted;
    EXPECT_TRUE(apart(*hint, *rarity)) << "the hint lies over the rarity";
    EXPECT_TRUE(apart(*hint, *level));
  }
  EXPECT_EQ(hinted, 1) << "the hint sits in the selected offer";
}

}  // namespace
