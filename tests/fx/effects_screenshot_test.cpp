// Offscreen screenshots of the effect hub at work on a generated stage of the window run: a fight
// (numbers with their crit label over an enemy, hit and crit effects, a ground circle and a line
// warning, a spider blowing up over its circle) and the forest's quest objects from the stage
// dressing. Each shot is checked by the pixels of the shown colour at the places the camera
// projects them. Under CI a missing GL context is a failure, not a skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/combat_explosion.h"
#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_special_attack.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_input.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "support/software_gl.h"
#include "support/temp_folder.h"
#include "support/test_run.h"

namespace {

using engine::Vector3;

class EffectsScreenshotTest : public testsupport::RealBootFixture<> {
 protected:
  // The window run on offscreen GL, on the first stage of the first map, playing.
  void Boot() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Seeded, so the stage, its dressing and its enemies are the same every time.
    engine::Random::InitState(20261228);
    MyRandom::random = std::make_unique<engine::SystemRandom>(31);
    testsupport::StartRenderer(false, 640, 360);
    ASSERT_EQ(testsupport::StartAudio(), "");
    RegisterBootScene(testsupport::ContentDir());
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    QR_NEED_OFFSCREEN_GL();
    ASSERT_TRUE(WindowRun::Start(testsupport::StartFirstMapTestRun));
    for (int i = 0; i < 500 && !(GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance &&
                                 PlayerCamera::Instance);
         ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    hub = EffectManager::Instance.get();
    ASSERT_NE(hub, nullptr);
    view = PlayerCamera::Instance->mainCamera();
    ASSERT_NE(view, nullptr);
  }

  // Looks at `target` from `back` metres behind along the camera's own heading and `up` above,
  // the player camera standing aside so the view stays put.
  void LookAt(Vector3 target, float back, float up) {
    // The player's input turns the camera each frame: it stands aside for the shot.
    if (PlayerInput* input = player->GetComponentInChildren<PlayerInput>(true)) input->SetEnabled(false);
    PlayerCamera::Instance->SetEnabled(false);
    Vector3 heading = view->transform().forward();
    heading.y = 0;
    heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3::forward;
    view->transform().SetPosition(target - heading * back + Vector3::up * up);
    view->transform().LookAt(target);
  }

  // Captures the next drawn frame and decodes it; keeps a copy when asked.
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

  // Pixels within `radius` of the projection of `world` that pass `test`.
  int CountNear(const testsupport::PngImage& image, Vector3 world, int radius,
                const std::function<bool(int, int, int)>& test) const {
    const Vector3 s = view->WorldToScreenPoint(world);
    if (s.z <= 0) return 0;
    const int cx = static_cast<int>(s.x), cy = image.height - 1 - static_cast<int>(s.y);
    int n = 0;
    for (int y = std::max(0, cy - radius); y <= std::min(image.height - 1, cy + radius); ++y)
      for (int x = std::max(0, cx - radius); x <= std::min(image.width - 1, cx + radius); ++x) {
        const uint8_t* c = image.At(x, y);
        n += test(c[0], c[1], c[2]) ? 1 : 0;
      }
    return n;
  }

  MyPlayer* player = nullptr;
  EffectManager* hub = nullptr;
  engine::Camera* view = nullptr;
};

// The crit label's yellow (1, 0.92, 0.016): red and green high, blue low.
bool CritYellow(int r, int g, int b) { return r > 200 && g > 170 && b < 110; }
// The warnings' red over the ground: red well above green and blue.
bool WarningRed(int r, int g, int b) { return r > 140 && r > g + 70 && r > b + 70; }

TEST_F(EffectsScreenshotTest, AFightShowsNumbersCritLabelsEffectsBothWarningsAndAnExplodingSpider) {
  Boot();
  if (HasFatalFailure() || IsSkipped()) return;
  player->isInvincible = true;
  // Two enemies of the stage, alive, out of the ground they rise from and out of reach of a kill.
  Enemy* target = nullptr;
  Enemy* spider = nullptr;
  for (int i = 0; i < 60 * 30 && !(target && spider); ++i) {
    engine::Engine::RunFrame(1.0 / 60);
    if (!EnemyManager::Instance) continue;
    for (const auto& [id, handle] : EnemyManager::Instance->enemies) {
      Enemy* e = handle.get();
      if (!e || e->IsDeadOrDyingNextFrame() || !e->gameObject().activeInHierarchy()) continue;
      if (!target) target = e;
      else if (e != target && !spider) spider = e;
    }
  }
  ASSERT_TRUE(target && spider) << "two enemies came within 30 s";
  // The spider is the target's nearest neighbour.
  float nearest = 1e9f;
  for (const auto& [id, handle] : EnemyManager::Instance->enemies) {
    Enemy* e = handle.get();
    if (!e || e == target || !e->gameObject().activeInHierarchy()) continue;
    const float d = (e->transform().position() - target->transform().position()).magnitude();
    if (d < nearest) nearest = d, spider = e;
  }
  for (Enemy* e : {target, spider}) e->hp = e->maxHp = 1e9f;
  engine::Engine::RunFrames(180, 1.0 / 60);
  ASSERT_TRUE(target->gameObject().activeInHierarchy() && spider->gameObject().activeInHierarchy());
  // Where the stage's enemies stand follows everything the stage holds, and the view backs off
  // with their distance. So the spider stands on open ground 13 m from the target, at about the
  // height of the ground under the target and as high over it as it was over its own, beyond the
  // target from the player where it can: the view frames the fight the same on any stage, and the
  // spider's circle (8) keeps clear of the other warnings' checks.
  {
    const int ground = RunState::Masks().whatIsGroundAndObjects;
    auto groundBelow = [ground](Vector3 at) -> std::optional<Vector3> {
      engine::RaycastHit hit;
      if (!engine::Physics::Raycast(Vector3(at.x, at.y + 30, at.z), Vector3::down, hit, 60, ground)) return std::nullopt;
      return hit.point;
    };
    const std::optional<Vector3> targetGround = groundBelow(target->transform().position());
    const std::optional<Vector3> spiderGround = groundBelow(spider->transform().position());
    ASSERT_TRUE(targetGround && spiderGround) << "the two enemies stand over the stage's ground";
    const Vector3 lift = spider->transform().position() - *spiderGround;
    Vector3 away = *targetGround - player->transform().position();
    away.y = 0;
    away = away.sqrMagnitude() > 1e-4f ? away.normalized() : Vector3::forward;
    bool placed = false;
    for (float degrees : {0.f, 20.f, -20.f, 40.f, -40.f, 180.f, 160.f, -160.f, 140.f, -140.f}) {
      const std::optional<Vector3> spot =
          groundBelow(*targetGround + engine::Quaternion::Euler(0, degrees, 0) * away * 13 + Vector3::up);
      if (!spot || std::fabs(spot->y - targetGround->y) > 1.5f) continue;
      spider->transform().SetPosition(*spot + lift);
      if (engine::Rigidbody* body = spider->rb.get()) body->SetPosition(*spot + lift);
      placed = true;
      break;
    }
    ASSERT_TRUE(placed) << "open ground 13 m from the target";
  }

  // The fight: the spider winds up over its circle (radius 8), a ground circle and a line
  // warning lie beside the target, and a crit lands on it (its number, "CRIT!", the crit effect
  // and a weapon hit).
  const Vector3 spiderFeet = spider->GetFeetPosition();
  hub->ExploderEnemy(*spider);
  Vector3 toTarget = target->GetFeetPosition() - player->transform().position();
  toTarget.y = 0;
  const Vector3 heading = toTarget.sqrMagnitude() > 1e-4f ? toTarget.normalized() : Vector3::forward;
  const Vector3 side = Vector3::Cross(Vector3::up, heading).normalized();
  const Vector3 feet = target->GetFeetPosition();
  const Vector3 circleAt = feet + side * 3.5f;
  hub->WarningSphere(circleAt, 1.5f, 1, nullptr);
  const Vector3 tubeFrom = feet - heading * 2.5f - side * 3;
  ASSERT_TRUE(hub->WarningTube(tubeFrom + Vector3::up * 0.2f, side, 0.6f, 6, 0.5f, nullptr));
  engine::Engine::RunFrames(20, 1.0 / 60);
  DamageContainer dc;
  dc.damage = 123;
  dc.crit = true;
  hub->NewDamageNumbers(dc, *target);
  Enemy::A_Damage.Raise(target, dc);
  hub->EnemyHitEffect(target->transform().position() + Vector3::up, -heading, true, EWeapon::Bow, nullptr, true);
  engine::Engine::RunFrames(3, 1.0 / 60);
  ASSERT_TRUE(hub->IsExploding(*spider)) << "still winding up";
  // Held still for the shot, seen from behind the target's side of the fight.
  MyTime::Pause();
  const Vector3 label = target->transform().position() + Vector3(0, 2, 0);
  // The spider's circle as the hub placed it.
  Vector3 spiderCircle = spiderFeet;
  for (CircleWarning* w : engine::FindObjectsOfType<CircleWarning>())
    if (w->gameObject().activeInHierarchy() && std::fabs(w->desiredScale.x - 16) < 1e-3f)
      spiderCircle = w->transform().position();
  // From above, so the stage's slopes hide nothing.
  const float apart = (spiderCircle - feet).magnitude();
  LookAt((feet + spiderCircle) * 0.5f, 5 + apart * 0.4f, 13 + apart * 0.8f);
  engine::Engine::RunFrames(2, 1.0 / 60);
  auto image = Shot("fight");
  ASSERT_TRUE(image);

  // The crit label over the target (drifting up and toward the camera a little), the red of the
  // warnings on the ground, and the spider's circle reaching 8 around its feet.
  struct Check {
    const char* what;
    Vector3 at;
    int radius;
    bool (*colour)(int, int, int);
    int minPixels;
  };
  const Check checks[] = {
      {"the crit label's yellow", label + Vector3(0, 0.4f, 0), 40, CritYellow, 20},
      {"the ground circle", circleAt, 8, WarningRed, 20},
      {"the line warning", tubeFrom + side * 2.5f, 8, WarningRed, 10},
      {"the spider's circle", spiderCircle, 50, WarningRed, 300},
  };
  std::vector<int> shown;
  for (const Check& c : checks) {
    shown.push_back(CountNear(*image, c.at, c.radius, c.colour));
    EXPECT_GE(shown.back(), c.minPixels) << c.what;
  }

  // The spider blows up (its blast goes off) and goes back to its pool.
  const std::size_t blasts = engine::FindObjectsOfType<CombatExplosion>().size();
  MyTime::Unpause();
  engine::Engine::RunFrames(60, 1.0 / 60);
  EXPECT_FALSE(hub->IsExploding(*spider));
  EXPECT_GT(engine::FindObjectsOfType<CombatExplosion>().size(), blasts);

  // Once numbers, warnings and the blast are gone, the same view has none of it: the checks
  // above saw the effects, not the stage.
  engine::Engine::RunFrames(150, 1.0 / 60);
  auto after = Shot("fight_after");
  ASSERT_TRUE(after);
  for (std::size_t i = 0; i < std::size(checks); ++i)
    EXPECT_LT(CountNear(*after, checks[i].at, checks[i].radius, checks[i].colour), shown[i] / 3 + 1)
        << checks[i].what << " without the effects";
}

TEST_F(EffectsScreenshotTest, TheForestStageIsDressedWithItsQuestObjects) {
  Boot();
  if (HasFatalFailure() || IsSkipped()) return;
  // The dressing placed the bush and the stage's frog (and, with the fresh save's open
  // achievements, the cage, its key, the boombox pieces and the present).
  auto find = [](const std::string& name) -> engine::GameObject* {
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
      if (t->name() == name + "(Clone)" && t->gameObject().activeInHierarchy()) return &t->gameObject();
    return nullptr;
  };
  engine::GameObject* bush = find("bushQuest");
  engine::GameObject* frog = find("frogQuest1");
  engine::GameObject* cage = find("monkeCage");
  ASSERT_NE(bush, nullptr);
  ASSERT_NE(frog, nullptr);
  ASSERT_NE(cage, nullptr);
  EXPECT_EQ(find("desertGrave"), nullptr) << "graves are the desert's";
  EXPECT_NE(bush->transform().position(), Vector3(69.69f, 69.69f, 69.69f)) << "its search found ground";

  const Vector3 bushAt = bush->transform().position();
  LookAt(bushAt + Vector3::up, 9, 5);
  engine::Engine::RunFrames(120, 1.0 / 60);  // the start's letterbox bars slide away
  auto image = Shot("dressing");
  ASSERT_TRUE(image);
  // The bush's green (#2f8a2f, lit): green well above red and blue, with red and blue alike.
  auto bushGreen = [](int r, int g, int b) { return g > 50 && g > r * 1.8f && std::abs(r - b) < 18; };
  const int withBush = CountNear(*image, bushAt + Vector3::up * 0.8f, 25, bushGreen);
  EXPECT_GE(withBush, 200) << "the bush";
  // Without it the same view has far less of that green there: the check saw the bush.
  bush->SetActive(false);
  auto without = Shot("dressing_without_bush");
  ASSERT_TRUE(without);
  EXPECT_LT(CountNear(*without, bushAt + Vector3::up * 0.8f, 25, bushGreen), withBush / 3);
}

}  // namespace
