// The HUD on the program's own stage: the real boot, content, hooks and stage scene. A seeded
// stage played into its final swarm shows the same HUD texts at fixed times and the same silver
// multiplier on two runs; in an offscreen window, a screenshot over the running stage with a boss,
// an aimed crosshair and a damage number is checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/launch/launch.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "player/player_input.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "core/stats/xp_utility.h"
#include "run/boot/window_run.h"
#include "run/run/default_run.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "support/test_run.h"
#include "ui/hud/boss_rows.h"
#include "ui/hud/color_filter_ui.h"
#include "ui/hud/crosshair_ui.h"
#include "ui/hud/health_ui.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/hud_timers.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/xp_and_gold.h"

namespace {

// Plays the real program and checks its HUD in two ways: by texts and numbers read from the
// widgets, and by pixels of a screenshot taken offscreen. Find looks a widget up under the live
// root's hud object, inactive ones included, and gives null when there is no root. Boot seeds both
// random sources, starts the program and runs frames until the stage plays. The tests then push
// clocks, health or positions forward and let frames pass, since widgets and screenshots catch up
// only as frames run. Each boot needs a matching end before the next one can begin.
template <class T>
T* Find() {
  UiManager* ui = UiManager::Instance.get();
  return ui && ui->hud ? ui->hud->GetComponentInChildren<T>(true) : nullptr;
}

class HudRunTest : public ::testing::Test {
 protected:
  // The helper returns an error text, and an empty one means success. Comparing it with "" puts
  // the reason into the failure message.
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override { testsupport::EndRealBootTest(); }

  // Boots the program with its first stage and plays until the spawn portal has delivered the
  // player and the HUD proper shows.
  void Boot(bool headless, int32_t seed) {
    // Has fatal checks, which end this function but not the test that called it; callers ask
    // HasFatalFailure before going on.
    testsupport::StartRenderer(headless, 960, 540);
    ASSERT_EQ(testsupport::StartInput(), "");
    testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    // Both sources are seeded before the engine boots, so that whatever the stage draws while it
    // is built repeats as well.
    engine::Random::InitState(seed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    // Waits at most 1200 frames, 20 seconds of game time. Both conditions are needed: the portal
    // shows the HUD, and the game manager says when the stage is playing.
    for (int i = 0; i < 1200 && !(UiManager::Instance && UiManager::Instance->hud && UiManager::Instance->hud->activeSelf() &&
                                  GameManager::Instance && GameManager::Instance->isPlaying);
         ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    ASSERT_TRUE(UiManager::Instance->hud->activeSelf()) << "the portal delivered the player";
    player = MyPlayer::Instance.get();
    ASSERT_TRUE(player && player->inventory);
  }

  // What one run showed: the texts of each reading in a fixed order, and the multiplier the swarm
  // had reached by the end.
  struct Snapshot {
    std::vector<std::string> texts;
    float silverMultiplier = 0;
    bool operator==(const Snapshot&) const = default;
  };

  // The stage played into its final swarm, the HUD's texts read at fixed times.
  Snapshot PlayIntoTheFinalSwarm(int32_t seed) {
    Snapshot out;
    Boot(true, seed);
    if (HasFatalFailure()) return out;
    GameTimer* timer = Find<GameTimer>();
    KillsAndGoldCounter* counters = Find<KillsAndGoldCounter>();
    FinalSwarmSilverUi* swarm = Find<FinalSwarmSilverUi>();
    HealthUI* health = Find<HealthUI>();
    EXPECT_TRUE(timer && counters && swarm && health);
    // The function returns a value, so a fatal check cannot be used here; the plain check above
    // reports and this line leaves.
    if (!timer || !counters || !swarm || !health) return out;
    // One reading adds seven texts, and the order matters: the test picks texts by index, with the
    // stage timer at 1, the kills at 2 and the silver multiplier at 6.
    auto read = [&] {
      out.texts.push_back(timer->t_timerRun->text());
      out.texts.push_back(timer->t_timerStage->text());
      out.texts.push_back(counters->t_kills->text());
      out.texts.push_back(counters->t_gold->text());
      out.texts.push_back(counters->t_chestPrice->text());
      out.texts.push_back(health->t_hp->text());
      out.texts.push_back(swarm->t_silverMultiplier->text());
    };
    engine::Engine::RunFrames(300);  // five seconds of the stage
    read();
    // The rest of the ten minutes passes on the stage clock; the summoners start the final swarm.
    const float stageTime = GameManager::Instance->GetStageTimeMax();
    EXPECT_GT(stageTime, 60);
    // Jumps to two seconds before the end, so that the real transition into the swarm still runs.
    // The max keeps the clock from going backwards.
    MyTime::stageTimer = std::max(MyTime::stageTimer, stageTime - 2);
    // Up to ten seconds for those last two, and the loop stops on the first frame of the swarm.
    for (int i = 0; i < 600 && !EnemyManager::Instance->IsFinalSwarm(); ++i) engine::Engine::RunFrame(1.0 / 60);
    EXPECT_TRUE(EnemyManager::Instance->IsFinalSwarm());
    engine::Engine::RunFrames(60);
    read();
    EXPECT_TRUE(swarm->contentParent->activeSelf()) << "the panel shows with the final swarm";
    EXPECT_EQ(timer->t_timerStage->color, engine::Color(1, 0, 0, 1)) << "the swarm counts up in red";
    MyTime::finalSwarmTimer += 60;  // a minute survived
    // The timer alone changes nothing on screen; a second and a half of frames lets the multiplier
    // and its text follow.
    engine::Engine::RunFrames(90);
    read();
    if (StatInventory* stats = player->inventory->statInventory.get()) {
      // If the stat is not there, silverMultiplier stays 0 and the later check against 1.2 fails.
      auto it = stats->movingStats.find("Swarm Silver Multiplier");
      if (it != stats->movingStats.end()) out.silverMultiplier = it->second->modification;
    }
    // Ends this run and begins the next in a folder of its own ("again1", then "again2"), so that
    // nothing saved by the first run can change the second.
    testsupport::EndRealBootTest();
    testsupport::BeginRealBootTest(temp.path() + "/again" + std::to_string(++runs));
    return out;
  }

  testsupport::TempFolder temp;
  MyPlayer* player = nullptr;
  int runs = 0;
};

TEST_F(HudRunTest, ASeededStageIntoItsFinalSwarmShowsTheSameHudTwice) {
  const Snapshot a = PlayIntoTheFinalSwarm(7);
  ASSERT_FALSE(HasFatalFailure());
  const Snapshot b = PlayIntoTheFinalSwarm(7);
  ASSERT_FALSE(HasFatalFailure());
  // Three readings of seven texts. Checked first, because the indices below go up to 20, the
  // silver multiplier of the last reading.
  ASSERT_EQ(a.texts.size(), 21u);
  for (std::size_t i = 0; i < a.texts.size(); ++i) EXPECT_EQ(a.texts[i], b.texts[i]) << "text " << i;
  EXPECT_EQ(a.silverMultiplier, b.silverMultiplier);
  // The multiplier has to have grown, or two runs that both did nothing would count as equal.
  EXPECT_GT(a.silverMultiplier, 1.2f) << "a minute of final swarm raises the silver gain";
  EXPECT_EQ(a.texts[6], "") << "no multiplier shown before the swarm";
  EXPECT_EQ(a.texts[1].find(':') != std::string::npos, true) << a.texts[1];
  EXPECT_NE(a.texts[2].find("<sprite name=skull>"), std::string::npos);
  EXPECT_NE(a.texts[20].find('x'), std::string::npos) << a.texts[20];
}

// One pixel of a screenshot, with channels from 0 to 255.
struct Rgb {
  int r, g, b;
};

TEST_F(HudRunTest, OffscreenScreenshotShowsTheMetersOverARunningStageWithABoss) {
  // The last argument 0 keeps a driver already set in the environment. This must come before Boot,
  // which starts the renderer.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Boot(false, 11);
  ASSERT_FALSE(HasFatalFailure());
  QR_NEED_OFFSCREEN_GL();
  // Health at 60 %, experience part-way, a boss announced, the crosshair aimed.
  PlayerHealth& health = *player->inventory->playerHealth;
  health.hp = static_cast<int>(static_cast<float>(health.maxHp) * 0.6f);
  // The bar redraws on events and not on changed fields, so the new hp needs one to be seen.
  PlayerHealth::A_MaxValuesChanged.Raise(&health);
  // Kept there: a hit on the way (the stage's hazards, its enemies) would move the bar.
  player->isInvincible = true;
  player->damageCooldownOverAtTime = 1e9f;
  // Waits up to 30 seconds for the stage to spawn its first enemy.
  for (int i = 0; i < 1800 && !(EnemyManager::Instance && EnemyManager::Instance->GetNumEnemies() > 0); ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_GT(EnemyManager::Instance->GetNumEnemies(), 0);
  // An ordinary living enemy will do: the event below is what announces it as a boss and gives it
  // a row.
  Enemy* boss = nullptr;
  for (auto& [id, e] : EnemyManager::Instance->enemies)
    if (e && !e->IsDeadOrDyingNextFrame()) boss = e.get();
  ASSERT_NE(boss, nullptr);
  boss->armorCurrent = 2;
  boss->armorMax = 3;
  Enemy::A_TargetOfInterestSpawn.Raise(boss);
  CrosshairUi* crosshair = Find<CrosshairUi>();
  ASSERT_NE(crosshair, nullptr);
  crosshair->CheckVisible();
  player->inventory->weaponInventory->hasAimableWeapon = true;
  if (PlayerInput* input = player->Input()) input->aiming = true;
  // Experience to half way through the level, through the run's own experience.
  PlayerXp& xp = *player->inventory->playerXp;
  // Half the way to the next level, but at least 1, since integer division would turn a need of 1
  // into 0.
  xp.AddXp(std::max(XpUtility::XpToNextLevel(xp.xp) / 2, 1));
  engine::Engine::RunFrames(60);
  // The boss stands in front of the camera, so its number is in the frame.
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  // Flattened to the ground plane before it is normalised, so the enemy stands 9 units away
  // horizontally whatever the camera's pitch, and 2 units below the camera's height.
  engine::Vector3 ahead = camera->transform().forward();
  ahead.y = 0;
  boss->transform().SetPosition(camera->transform().position() + ahead.normalized() * 9 - engine::Vector3(0, 2, 0));
  DamageNumbers* number = PoolManager::Instance->GetDamageNumber();
  ASSERT_NE(number, nullptr);
  number->SetDamage(12345.0f, engine::Color(1, 0.9f, 0.2f, 1), boss->GetHeadPosition(), 24);
  // Long enough for the number to be laid out and short enough that it is still showing, which the
  // next line confirms.
  engine::Engine::RunFrames(20);
  ASSERT_TRUE(number->gameObject().activeSelf());

  const std::string png = temp / "hud.png";
  // This only asks for a picture; the frame after it draws and writes the file, so the PNG is read
  // after that frame.
  engine::RenderSystem::CaptureScreenshot(png);
  engine::Engine::RunFrames(1);
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image) << png;
  // The draw list belongs to the frame in the screenshot, so its rectangles can be used to find
  // pixels. No further frame is run while this reference is in use.
  const engine::UiDrawList& ui = engine::RenderSystem::lastFrame().ui;
  // UI coordinates count upwards from the bottom edge and image rows count downwards from the top:
  // in a picture 540 high, y = 3 is row 536. The clamp keeps rounding at the borders inside the
  // image.
  auto at = [&](float x, float yFromBottom) {
    const int px = std::clamp(static_cast<int>(x), 0, image->width - 1);
    const int py = std::clamp(image->height - 1 - static_cast<int>(yFromBottom), 0, image->height - 1);
    const uint8_t* p = image->At(px, py);
    return Rgb{p[0], p[1], p[2]};
  };
  auto element = [&](const std::string& name) -> const engine::UiElementRecord* { return ui.Find(name); };

  // The health fill: red over the left 60 % of its back, the dark back beyond.
  const engine::UiElementRecord* back = element("HpBack");
  const engine::UiElementRecord* fill = element("HpFill");
  ASSERT_TRUE(back && fill);
  // The tolerance covers hp being cut to a whole number: a maximum of 99 gives 59, which is 0.596.
  EXPECT_NEAR(fill->rect.width / back->rect.width, 0.6f, 0.02f);
  EXPECT_FLOAT_EQ(fill->color.a, 0.75f);
  const Rgb inFill = at(fill->rect.xMin() + fill->rect.width * 0.3f, fill->rect.yMin() + 3);
  // Nine tenths along the back, well past a fill that ends at six tenths.
  const Rgb beyond = at(back->rect.xMin() + back->rect.width * 0.9f, back->rect.yMin() + 3);
  EXPECT_GT(inFill.r, 120);
  EXPECT_GT(inFill.r, inFill.g + 60) << "the bar colour at 0.75 over the stage";
  EXPECT_LT(beyond.r, 80) << "the back shows beyond the ratio";
  // The experience fill, half way.
  const engine::UiElementRecord* xpFill = element("XpFill");
  ASSERT_NE(xpFill, nullptr);
  // The drawn width is compared with the ratio the bar is heading for, so a small difference is
  // allowed.
  const float progress = Find<XpBarUI>()->desiredRatio;
  EXPECT_GT(progress, 0.2f);
  EXPECT_NEAR(xpFill->rect.width / element("XpBack")->rect.width, progress, 0.05f);
  const Rgb xpPixel = at(xpFill->rect.xMin() + 10, xpFill->rect.center().y);
  EXPECT_GT(xpPixel.b, 180) << "the fill's blue";
  // Sprite quads in the counters (top left) and the clock's digits.
  int spriteQuads = 0;
  for (int e = 0; e < ui.elementCount; ++e) {
    const engine::UiElementRecord& r = ui.elements[static_cast<size_t>(e)];
    if (r.element == "Text" && r.atlas.find("sprites") != std::string::npos && r.rect.center().x < image->width * 0.5f &&
        r.rect.center().y > image->height * 0.8f)
      spriteQuads += static_cast<int>(ui.QuadsOf(r).size());
  }
  EXPECT_GE(spriteQuads, 4) << "skull, gold, silver, chest";
  const engine::UiElementRecord* clock = element("StageTimer");
  ASSERT_NE(clock, nullptr);
  // Counts near white pixels inside the glyph quads, so the text must really have been drawn and
  // not just recorded. Each quad is walked pixel by pixel.
  int bright = 0;
  for (const engine::UiQuadRecord& q : ui.QuadsOf(*clock))
    for (float y = q.min.y; y < q.max.y; y += 1)
      for (float x = q.min.x; x < q.max.x; x += 1) {
        const Rgb c = at(x, y);
        bright += c.r > 200 && c.g > 200 && c.b > 200;
      }
  EXPECT_GT(bright, 30) << "the clock's digits are drawn";
  // The boss row near the top, its fill red.
  bool bossRow = false;
  // A boss row's fill has the same element name as the player's, so the player's is left out by
  // its address and anything below the upper 40 % by its height.
  for (int e = 0; e < ui.elementCount; ++e) {
    const engine::UiElementRecord& r = ui.elements[static_cast<size_t>(e)];
    if (r.element != "HpFill" || &r == fill || r.rect.center().y < image->height * 0.6f) continue;
    const Rgb c = at(r.rect.xMin() + 5, r.rect.center().y);
    bossRow = bossRow || (c.r > 150 && c.g < 90);
  }
  EXPECT_TRUE(bossRow) << "a boss row with its red fill near the top";
  // The ring while aiming, at the aim point.
  const engine::UiElementRecord* ring = element("Ring");
  ASSERT_NE(ring, nullptr) << "the ring is drawn while aiming";
  const engine::Vector3 aim = CrosshairUi::GetCrosshairUiPosition();
  // The aim point is in screen units and the ring's rectangle in image pixels; the factor converts
  // one to the other if the sizes differ.
  const float scale = static_cast<float>(image->width) / static_cast<float>(engine::Screen::width());
  EXPECT_NEAR(ring->rect.center().x, aim.x * scale, 3);
  EXPECT_NEAR(ring->rect.center().y, aim.y * scale, 3);
  // The damage number over the enemy.
  const engine::UiElementRecord* numberText = nullptr;
  for (int e = 0; e < ui.elementCount; ++e) {
    const engine::UiElementRecord& r = ui.elements[static_cast<size_t>(e)];
    if (r.element == "Text" && r.color.g > 0.85f && r.color.b < 0.3f && r.color.r > 0.95f) numberText = &r;
  }
  ASSERT_NE(numberText, nullptr) << "the number's text is in the frame";
  int yellow = 0;
  for (const engine::UiQuadRecord& q : ui.QuadsOf(*numberText))
    for (float y = q.min.y; y < q.max.y; y += 1)
      for (float x = q.min.x; x < q.max.x; x += 1) {
        const Rgb c = at(x, y);
        yellow += c.r > 180 && c.g > 150 && c.b < 120;
      }
  EXPECT_GT(yellow, 10) << "the number's glyphs are drawn";
}

// The test floor's tinted room, walked into by the program's own player and camera: the screen
// takes half the room's colour while the camera is inside, and loses it outside.
TEST_F(HudRunTest, OffscreenTheTestFloorsColourRoomTintsTheScreenWhileTheCameraIsInside) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The launch extra is read during boot, so it has to be set before. The guard below takes it out
  // again even when a fatal check ends the test, or later boots would get the test floor too.
  engine::LaunchExtras::Instance().PutBoolean(testFloorExtra, true);
  struct Restore {
    ~Restore() { engine::LaunchExtras::Instance().Remove(testFloorExtra); }
  } restore;
  testsupport::StartRenderer(false, 960, 540);
  QR_NEED_OFFSCREEN_GL();
  ASSERT_EQ(testsupport::BootIntoFirstMapStage(), "");
  player = MyPlayer::Instance.get();
  ASSERT_TRUE(player);
  ASSERT_NE(engine::GameObject::Find("Floor"), nullptr) << "the launch asked for the test floor";
  engine::GameObject* room = engine::GameObject::Find("ColorFilter");
  ASSERT_NE(room, nullptr);
  const engine::Color roomColor = room->GetComponent<ColorFilter>()->color;
  // Taken once, as the room does not move; the camera's position is tested against it below.
  const engine::Bounds inside = room->GetComponent<engine::Collider>()->bounds();
  ColorFilterUI* tint = UiManager::Instance->colorFilterUi.get();
  ASSERT_TRUE(tint && tint->group && tint->i_color);
  auto* body = player->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // The player's position is the middle of the body, so half the height is added to the feet: a
  // height of 2 puts it at 1. Transform and rigidbody are both moved, so neither pulls the other
  // back, and the speed is cleared so that the player stays where it was put.
  auto placeFeetAt = [&](engine::Vector3 feet) {
    const engine::Vector3 at = feet + engine::Vector3::up * (player->height * 0.5f);
    player->transform().SetPosition(at);
    body->SetPosition(at);
    body->SetVelocity(engine::Vector3::zero);
  };
  // Centre pixel of a screenshot taken now.
  auto centre = [&](const char* name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrames(1);
    auto image = testsupport::ReadPng(png);
    EXPECT_TRUE(image) << png;
    if (!image) return Rgb{0, 0, 0};
    const uint8_t* p = image->At(image->width / 2, image->height / 2 + image->height / 8);
    return Rgb{p[0], p[1], p[2]};
  };
  engine::Engine::RunFrames(30);
  EXPECT_FLOAT_EQ(tint->group->alpha, 0.0f) << "outside the room";
  const Rgb before = centre("outside.png");

  // The camera follows some metres behind the player: the player stands where it puts the camera
  // in the middle of the room.
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  // The camera's offset from the player, with height left out. Placing the player at the room's
  // centre minus this offset puts the camera on the centre: with an offset of 5 behind, the player
  // stands 5 in front of it. This holds as long as the camera keeps its direction.
  engine::Vector3 behind = camera->transform().position() - player->transform().position();
  behind.y = 0;
  placeFeetAt(engine::Vector3(inside.center.x, 0, inside.center.z) - behind);
  // Gives the camera time to follow and the tint time to fade in fully; the alpha check below
  // needs the fade to be over.
  engine::Engine::RunFrames(40);
  ASSERT_TRUE(inside.Contains(camera->transform().position())) << "the camera stands in the room";
  EXPECT_TRUE(tint->usingFilter);
  EXPECT_FLOAT_EQ(tint->group->alpha, 1.0f);
  const engine::Color shown = tint->i_color->color;
  // The screen gets half of the room's colour at a fixed alpha of 0.6, so the stage can still be
  // seen through it.
  EXPECT_FLOAT_EQ(shown.r, roomColor.r * 0.5f);
  EXPECT_FLOAT_EQ(shown.b, roomColor.b * 0.5f);
  EXPECT_FLOAT_EQ(shown.a, 0.6f);
  const Rgb tinted = centre("inside.png");
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(temp / "inside.png", keep, std::filesystem::copy_options::overwrite_existing);
  // Compares blue minus red, not blue alone, because the two pictures show different places and
  // one may simply be brighter.
  EXPECT_GT(tinted.b - tinted.r, before.b - before.r + 40) << "the screen is tinted blue";

  // Leaves the room again, to show that the tint follows the camera's position and does not stay
  // on once it has started.
  placeFeetAt(engine::Vector3(0, 0, 4));
  engine::Engine::RunFrames(40);
  EXPECT_FALSE(inside.Contains(camera->transform().position()));
  EXPECT_FALSE(tint->usingFilter);
  EXPECT_FLOAT_EQ(tint->group->alpha, 0.0f) << "the tint faded out";
}

}  // namespace
