// The graveyard's crypt in the window run: the player starts in the generated crypt, whose stone
// walls and floor are drawn around it; the boss room shows its lamps lit and unlit; a coffin's fight
// fogs its zone and the boss room's lava rises over the floor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "interactables/crypt_interactables.h"
#include "interactables/graveyard_boss_room.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_input.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "ui/hud/minimap.h"
#include "ui/hud/objective_ui.h"
#include "ui/hud/ui_manager.h"
#include "world/rsg_controller.h"

namespace {

using engine::Vector3;

bool StartGraveyard() {
  std::string error;
  return StartTestRun("Graveyard", 0, "", {}, error);
}

class CryptScreenshotTest : public testsupport::RealBootFixture<> {
 protected:
  void Boot() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Random::InitState(20261229);
    MyRandom::random = std::make_unique<engine::SystemRandom>(47);
    testsupport::StartRenderer(false, 640, 360);
    ASSERT_EQ(testsupport::StartAudio(), "");
    RegisterBootScene(testsupport::ContentDir());
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    QR_NEED_OFFSCREEN_GL();
    ASSERT_TRUE(WindowRun::Start(StartGraveyard));
    for (int i = 0; i < 600 && !(GameManager::Instance && GameManager::Instance->isPlaying &&
                                 MyPlayer::Instance && PlayerCamera::Instance);
         ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    view = PlayerCamera::Instance->mainCamera();
    ASSERT_NE(view, nullptr);
    rsg = RsgController::Instance.get();
    ASSERT_NE(rsg, nullptr);
  }
  // The camera stands still at `from` looking at `target`.
  void Place(Vector3 from, Vector3 target) {
    if (PlayerInput* input = MyPlayer::Instance->GetComponentInChildren<PlayerInput>(true))
      input->SetEnabled(false);
    PlayerCamera::Instance->SetEnabled(false);
    view->transform().SetPosition(from);
    view->transform().LookAt(target);
  }
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrame(1.0 / 60);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    auto image = testsupport::ReadPng(png);
    if (!image) ADD_FAILURE() << png << " does not decode";
    return image;
  }
  static int Count(const testsupport::PngImage& image, const std::function<bool(int, int, int)>& test) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* c = image.At(x, y);
        n += test(c[0], c[1], c[2]) ? 1 : 0;
      }
    return n;
  }

  engine::Camera* view = nullptr;
  RsgController* rsg = nullptr;
};

// The crypt's stone (#5b5866, #3e3a45 floors) under the graveyard's light: grey with blue above red.
bool Stone(int r, int g, int b) {
  return r > 20 && b >= r && b > g && b - g < 40 && r < 160;
}
// The warm pool a lit lamp (1, 0.7, 0.35) throws on the cold floor: red above blue.
bool Warm(int r, int g, int b) {
  return r > 45 && r > b + 12 && g > b;
}

TEST_F(CryptScreenshotTest, TheStageOpensInTheGeneratedCryptAndTheBossRoomShowsItsLamps) {
  Boot();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(rsg->allPieces.empty()) << "the crypt was built";
  const Vector3 player = MyPlayer::Instance->transform().position();
  // The spawn portal brings the player 3 m past the spawn point, into the corridor.
  EXPECT_LT((player - rsg->rsgStart->spawnTransform->position()).magnitude(), 4)
      << "the player starts in the crypt";
  RsgPiece* second = rsg->allPieces[1].get();
  Place(rsg->rsgStart->spawnTransform->position() + Vector3(0, 4, -1),
        second->transform().position() + Vector3(0, 1, 0));
  auto crypt = Shot("crypt_start");
  ASSERT_TRUE(crypt);
  EXPECT_GT(Count(*crypt, Stone), crypt->width * crypt->height / 8) << "walls and floor fill the view";

  auto* room = dynamic_cast<GraveyardBossRoom*>(rsg->roomBoss.get());
  ASSERT_NE(room, nullptr);
  room->gameObject().SetActive(true);
  const Vector3 lamp = room->lamps[0]->transform().position();
  Place(lamp + Vector3(6, 5, -6), lamp + Vector3(0, 2, 0));
  auto unlit = Shot("boss_room_lamp_unlit");
  room->lamps[0]->Complete();
  auto lit = Shot("boss_room_lamp_lit");
  ASSERT_TRUE(unlit && lit);
  EXPECT_GT(Count(*lit, Warm), Count(*unlit, Warm) + 2000) << "the lit lamp lights the floor around it";
}

// Beyond a coffin fight's dome: black.
bool Black(int r, int g, int b) {
  return r < 8 && g < 8 && b < 8;
}
// The graveyard's grey-blue ground under the fight zone's see-through blue disc.
bool ZoneBlue(int r, int g, int b) {
  return b > r + 30 && g > r + 15;
}
// The boss room's lava (#ff4a12) in the room's dim light: red well above green, hardly any blue.
bool Lava(int r, int g, int b) {
  return r > 45 && g < r * 0.5 && b < r * 0.3;
}

// The HUD's objective rows and the minimap while the graveyard is played: leaving the first crypt
// adds the crypt-keys row, the minimap's boss target is the crypt door, and the Ghost King's arrival
// in the boss room adds the boss row. Shots of a coffin's fight (its zone around the coffin, its dome
// darkening all beyond) and of the boss room's lava risen over the floor are pixel-checked on the way.
TEST_F(CryptScreenshotTest, TheCryptExitACoffinFightAndTheBossRoomPostTheirObjectivesFogAndLava) {
  Boot();
  if (HasFatalFailure()) return;
  auto runSeconds = [](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine::Engine::RunFrame(1.0 / 60);
  };
  ASSERT_TRUE(UiManager::Instance && UiManager::Instance->objective);
  ObjectiveUi& objectives = *UiManager::Instance->objective;
  auto rowsOf = [&](EObjective kind) {
    int n = 0;
    for (ObjectivePrefabUi* row : objectives.Rows()) n += row->eObjective == kind ? 1 : 0;
    return n;
  };
  ASSERT_EQ(rowsOf(EObjective::CryptKeys), 0);

  auto* exit = engine::FindObjectOfType<InteractableCryptLeave>();
  ASSERT_NE(exit, nullptr) << "the crypt has its exit";
  ASSERT_TRUE(exit->Interact());
  runSeconds(2);
  EXPECT_EQ(rowsOf(EObjective::CryptKeys), 1) << "leaving the crypt lists the keys to find";

  auto* door = engine::FindObjectOfType<InteractableCrypt>();
  ASSERT_NE(door, nullptr) << "the stage has its crypt door";
  ASSERT_TRUE(MinimapCamera::Instance);
  EXPECT_EQ(MinimapCamera::Instance->bossSpawner.get(), &door->transform()) << "the crypt is the stage's boss target";

  // A coffin's fight: the same view of the coffin before it opens and once its fog has come in.
  auto* coffin = engine::FindObjectOfType<InteractableCoffin>();
  ASSERT_NE(coffin, nullptr);
  const Vector3 lid = coffin->transform().position();
  Place(lid + Vector3(4, 3, -4), lid + Vector3(0, 1, 0));
  auto calm = Shot("coffin_closed");
  ASSERT_TRUE(coffin->Interact());
  runSeconds(3.5f);  // the fog comes in from 0.3 s over 3 s
  Place(lid + Vector3(4, 3, -4), lid + Vector3(0, 1, 0));
  auto fight = Shot("coffin_fight");
  ASSERT_TRUE(calm && fight);
  EXPECT_FALSE(coffin->minibossEnemies.empty()) << "the coffin's ghosts fight";
  const int area = calm->width * calm->height;
  EXPECT_GT(Count(*fight, Black), Count(*calm, Black) + area / 20)
      << "the fight's dome darkens all beyond it";
  EXPECT_GT(Count(*fight, ZoneBlue), Count(*calm, ZoneBlue) + area / 5)
      << "the fight's zone lies around the coffin";

  auto* room = dynamic_cast<GraveyardBossRoom*>(rsg->roomBoss.get());
  ASSERT_NE(room, nullptr);
  const std::size_t before = objectives.Rows().size();
  room->Activate();
  runSeconds(4.5f);
  ASSERT_TRUE(room->bossEnemy) << "the Ghost King came";
  ASSERT_EQ(objectives.Rows().size(), before + 1);
  EXPECT_EQ(objectives.Rows().back()->localizedObjective.key, objectives.defeatBoss.key)
      << "the boss's arrival asks for its defeat";

  // The lava: the room from above before and after a rise (its 30 s wait and most of its 8.5 s
  // skipped on the room's own clock; the last frames of the rise run).
  const Vector3 centre = room->transform().position();
  Place(centre + Vector3(0, 18, -14), centre);
  auto low = Shot("boss_room_lava_low");
  room->lavaStartTime = MyTime::time;
  runSeconds(0.05f);
  ASSERT_EQ(room->lavaState, ELavaState::Rising);
  room->lavaRiseTimer = 8.3f;
  runSeconds(0.25f);
  ASSERT_EQ(room->lavaState, ELavaState::UpIdle) << "the rise has ended";
  Place(centre + Vector3(0, 18, -14), centre);
  auto high = Shot("boss_room_lava_high");
  ASSERT_TRUE(low && high);
  EXPECT_GT(Count(*high, Lava), Count(*low, Lava) + high->width * high->height / 10)
      << "the risen lava covers the room's floor";
}

}  // namespace
