// The final-boss stage in the offscreen window, booted into "Forest:2:final": once the boss has
// risen and a hit took it past 75 %, the surfaced pylons draw their arcs to it and the zone the
// player stands in fills cyan; later the boss's ring attack lays its red warnings on the arena.
// QUILLRUN_KEEP_SCREENSHOT_DIR keeps the PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "core/util/my_random.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/boss_orbs.h"
#include "enemies/bosses/final_boss_cinematic.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_special_attack.h"
#include "enemies/fight_services.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"

namespace {

using engine::Vector3;

struct Rgb {
  int r, g, b;
};

class FinalBossShotTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override {
    testsupport::EndRealBootTest();
    MyRandom::random.reset();
  }

  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
      KeepStanding();
      engine::Engine::RunFrame(1.0 / 60);
    }
    return done();
  }
  // The boss must not end the shots early: the player's shield takes any one hit whole.
  static void KeepStanding() {
    if (MyPlayer* p = MyPlayer::Instance.get(); p && p->inventory && p->inventory->playerHealth) {
      p->inventory->playerHealth->shield = 1.0e6f;
      p->inventory->playerHealth->hp = p->inventory->playerHealth->maxHp;
    }
  }

  // The frame as a PNG, read back; kept under the named file when asked.
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = (std::filesystem::path(temp.path()) / (name + ".png")).string();
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrames(1);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }
  static int Count(const testsupport::PngImage& image, const std::function<bool(Rgb)>& match, int yFrom = 0,
                   int yTo = -1) {
    int n = 0;
    for (int y = yFrom; y < (yTo < 0 ? image.height : yTo); ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.At(x, y);
        if (match({p[0], p[1], p[2]})) ++n;
      }
    return n;
  }

  testsupport::TempFolder temp;
};

TEST_F(FinalBossShotTest, OffscreenSurfacedPylonsDrawTheirArcsAndTheZoneFillsCyanThenARingLaysItsWarnings) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::StartRenderer(false, 960, 540);
  QR_NEED_OFFSCREEN_GL();
  ASSERT_EQ(testsupport::StartInput(), "");
  ASSERT_EQ(testsupport::StartAudio(), "");
  testsupport::UseScriptedInput();
  testsupport::InstallTextAndBootScene();
  engine::Random::InitState(7);
  MyRandom::random = std::make_unique<engine::SystemRandom>(7);
  ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
  ASSERT_TRUE(WindowRun::Start([] {
    std::string error;
    return StartTestRun("Forest", 2, "final", {}, error);
  }));
  FinalFightController* fight = nullptr;
  ASSERT_TRUE(
      RunUntil([&] { return (fight = engine::FindObjectOfType<FinalFightController>()) && fight->boss; }, 20))
      << "the opening calls the boss";
  Enemy* boss = fight->boss.get();
  ASSERT_TRUE(RunUntil([&] { return GameManager::Instance->isPlaying && boss->CanTakeDamage(); }, 10));
  DamageContainer dc;
  dc.procCoefficient = 0;
  dc.damageSource = "Test";
  dc.damage = boss->hp - 0.7f * boss->maxHp;
  dc.flags = DcFlags::BypassAll;
  dc.enemy = boss;
  boss->DamageExternal(dc);
  ASSERT_TRUE(fight->ArePylonsActive());
  BossPylon* pylon = fight->activePylons[0].get();
  ASSERT_TRUE(RunUntil([&] { return pylon->moveTime >= 1; }, 3));
  // The player in the first pylon's zone for 2.5 s, half charged; the camera looks at it from the
  // arena's middle, the boss and the arc in view.
  auto stand = [&] {
    if (engine::Rigidbody* body = RunState::StagePlayerBody().get()) {
      body->SetPosition(pylon->transform().position() + Vector3::up);
      body->SetVelocity(Vector3::zero);
    }
    return false;
  };
  RunUntil(stand, 2.5f);
  EXPECT_NEAR(pylon->chargeProgress, 0.5f, 0.1f);
  // The fight is heard: the charging hum plays while the player stands in the zone, and every
  // other sound of the arena has its clip.
  ASSERT_TRUE(pylon->audioLoop && pylon->audioLoop->clip);
  EXPECT_TRUE(pylon->audioLoop->isPlaying()) << "the charging hum";
  for (const engine::AudioSource* source :
       {pylon->audioStart.get(), pylon->audioComplete.get(), pylon->audioAbort.get(), fight->audioPylonsSpawn.get()}) {
    ASSERT_NE(source, nullptr);
    EXPECT_NE(source->clip, nullptr) << source->gameObject().name();
  }
  for (engine::GameObject* orb : {fight->orbFollowing.get(), fight->orbShooty.get(), fight->orbBleed.get()}) {
    auto* base = orb ? orb->GetComponent<BossOrbBase>() : nullptr;
    ASSERT_TRUE(base && base->randomSfx) << "an orb template with its sound";
    EXPECT_NE(base->randomSfx->clip, nullptr);
  }
  // The opening's rig camera is the script's from here on; the player camera is off.
  auto* opening = engine::FindObjectOfType<FianlBossCinematic>();
  ASSERT_TRUE(opening && opening->cameraCircling);
  engine::Transform* rig = opening->cameraCircling.get();
  FightServices::setPlayerCameraActive(false);
  rig->parent()->gameObject().SetActive(true);
  rig->gameObject().SetActive(true);
  auto look = [&](Vector3 eye, Vector3 at) {
    rig->SetPosition(eye);
    rig->LookAt(at);
  };
  const Vector3 towards = (pylon->transform().position() - boss->transform().position()).normalized();
  const Vector3 eye = pylon->transform().position() + towards * 30 + Vector3::up * 16;
  for (int i = 0; i < 3; ++i) {
    stand();
    look(eye, pylon->transform().position() + Vector3::up * 4);
    engine::Engine::RunFrame(1.0 / 60);
  }
  look(eye, pylon->transform().position() + Vector3::up * 4);
  auto pylons = Shot("final_boss_pylons");
  ASSERT_TRUE(pylons);
  auto cyan = [](Rgb c) { return c.g > c.r + 50 && c.b > c.r + 50 && c.g > 120 && c.b > 120; };
  const int upper = Count(*pylons, cyan, 0, pylons->height / 2);
  const int lower = Count(*pylons, cyan, pylons->height / 2);
  EXPECT_GE(upper, 150) << "the arc and the crystal above the pylon";
  EXPECT_GE(lower, 600) << "the charging zone under the player";

  // The boss's ring attack, whenever it comes: its warnings fill red on the ground.
  ASSERT_TRUE(RunUntil(
      [&] {
        int live = 0;
        for (CircleWarning* w : engine::FindObjectsOfType<CircleWarning>())
          if (w->gameObject().activeInHierarchy()) ++live;
        return live >= 6;
      },
      60))
      << "the boss lays a ring of warnings";
  for (int i = 0; i < 20; ++i) engine::Engine::RunFrame(1.0 / 60);
  Vector3 centre;
  int n = 0;
  for (CircleWarning* w : engine::FindObjectsOfType<CircleWarning>())
    if (w->gameObject().activeInHierarchy()) {
      centre = centre + w->transform().position();
      ++n;
    }
  ASSERT_GT(n, 0);
  centre = centre * (1.0f / static_cast<float>(n));
  look(centre + Vector3(0, 30, -22), centre);
  auto rings = Shot("final_boss_ring_warnings");
  ASSERT_TRUE(rings);
  auto red = [](Rgb c) { return c.r > 120 && c.r > c.g + 50 && c.r > c.b + 50; };
  EXPECT_GE(Count(*rings, red), 800) << "the ring's red warnings";
}

}  // namespace
