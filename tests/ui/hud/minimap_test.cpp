// The minimap: its turning view and compass, its size setting, the rim arrows of bosses, the altar
// and the opened portal, enemy icons, the jammed static, and the stop at the player's death.
#include "ui/hud/minimap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/challenges_tracker.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/hud/map_hud.h"
#include "ui/hud/objective_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/current_settings.h"
#include "world/map_events.h"

namespace {

// One frame at 60 per second. Seconds turns durations into frame counts with it, and the jammer
// test uses it as the time step.
constexpr double kFrame = 1.0 / 60.0;

// The yaw of a thing laid flat by (90, yaw, 0): where its up points on the ground, 0..360.
float Yaw(const engine::Transform& t) {
  // Turned by 90 degrees about x, the view's forward points down and its up lies on the ground.
  // Measuring from +z towards +x makes an up of (1, 0, 0) read as 90.
  const engine::Vector3 up = t.rotation() * engine::Vector3(0, 1, 0);
  float yaw = std::atan2(up.x, up.z) * 57.29578f;
  // Rounding can leave a heading of 0 slightly negative. The small margin keeps -0.001 as it is
  // instead of turning it into 359.999, which would fail a comparison with 0; -90 still becomes
  // 270.
  return yaw < -0.005f ? yaw + 360 : yaw;
}
// std::fmod keeps the sign of its argument, hence the added turn and the second fmod: -45 becomes
// 315, and 725 becomes 5, then 365, then 5 again.
float Wrap(float degrees) {
  return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f);
}

// A real map HUD and minimap camera follow a bare player object. The services they ask are lambdas
// over the fixture's fields, so changing lookYaw, movementYaw or dead takes effect when the next
// frame runs.
class MinimapTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::paused = false;
    SaveManager::loaded = true;
    engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
    // Reads the player object's position at each call, so it must not be called with hasPlayer set
    // until SetUp has created that object further down.
    MinimapServices::player = [this]() -> std::optional<MinimapServices::PlayerView> {
      if (!hasPlayer) return std::nullopt;
      MinimapServices::PlayerView v;
      v.position = player->transform().position();
      v.lookYaw = lookYaw;
      v.movementYaw = movementYaw;
      v.dead = dead;
      return v;
    };
    MinimapServices::findBossSpawner = [this]() -> engine::Transform* { return altar; };
    // The service holds a pointer to this fixture's own event, so a test can raise the summon
    // itself. TearDown has to clear the pointer before the event is destroyed.
    ObjectiveServices::bossSpawned = &altarSummoned;
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    auto* ui = canvas->gameObject().AddComponent<UiManager>();
    ui->hud = &engine::ui::CreateChild(canvas->transform(), "Hud")->gameObject();
    BuildMapHud(*ui);
    minimapUi = MinimapUi::Instance.get();
    player = engine::GameObject::Create("Player");
    altar = &engine::GameObject::Create("Altar")->transform();
    // Far enough from the player at the start to lie outside the view radius, which the altar test
    // relies on for its unspotted state.
    altar->SetPosition({500, 0, 0});
    camera = AddMinimapCamera(*player);
    // Taken from the camera rather than written as a number, so the distances in the tests follow
    // the real view size.
    radius = camera->ViewRadius();
    // One frame lets the view, the ring and the icons take their first positions before a test
    // looks at them.
    engine::Engine::RunFrames(1);
  }
  // The services, the modifier names and the storm flag are static and would leak into the next
  // test. They are cleared while the fixture's fields, which the lambdas refer to, are still
  // alive.
  void TearDown() override {
    MinimapServices::player = nullptr;
    MinimapServices::findBossSpawner = nullptr;
    ObjectiveServices::bossSpawned = nullptr;
    ChallengesTracker::modifierNames.clear();
    MapEventsDesert::isActiveStorm = false;
    SaveManager::loaded = false;
    MyTime::paused = false;
    EngineTest::TearDown();
  }
  // Rounds instead of truncating, because a quotient such as 3.3 / kFrame can land just under 198
  // and would lose a frame.
  static void Seconds(double s) { engine::Engine::RunFrames(static_cast<int>(std::lround(s / kFrame))); }
  // Only places a flagged enemy. It announces nothing, so the test raises the spawn event or adds
  // the arrow itself.
  Enemy* Boss(engine::Vector3 at) {
    auto* enemy = engine::GameObject::Create("Boss")->AddComponent<Enemy>();
    enemy->enemyFlag = EEnemyFlag::StageBoss;
    enemy->transform().SetPosition(at);
    return enemy;
  }
  // Gives transparent black when there is no arrow or no material, so a colour check fails instead
  // of crashing.
  engine::Color ArrowColor(const engine::Transform* target) const {
    Camera::MinimapArrow* arrow = camera->ArrowOf(target);
    return arrow && arrow->material ? arrow->material->GetColor("_Color") : engine::Color(0, 0, 0, 0);
  }

  testsupport::TestSaves saves;
  engine::Event<> altarSummoned;
  engine::GameObject* player = nullptr;
  engine::Transform* altar = nullptr;
  MinimapCamera* camera = nullptr;
  MinimapUi* minimapUi = nullptr;
  float radius = 0;
  bool hasPlayer = true, dead = false;
  // Two different angles, so a test can tell what follows the look (the view and the player's
  // icon) from what follows the movement (the ring).
  float lookYaw = 40, movementYaw = 25;
};

TEST_F(MinimapTest, TheViewTurnsWithTheLookUnlessTheSettingIsOffAndTheLettersStayUpright) {
  ASSERT_NE(minimapUi, nullptr);
  EXPECT_EQ(minimapUi->view->texture.get(), camera->minimapCamera->targetTexture.get())
      << "the corner shows its picture";
  EXPECT_NEAR(Yaw(camera->transform()), 40, 0.01f);
  EXPECT_NEAR((camera->transform().rotation() * engine::Vector3(0, 0, 1)).y, -1, 1e-4f)
      << "looking straight down";
  EXPECT_NEAR(minimapUi->border->transform().rotation().eulerAngles().z, 25, 0.01f)
      << "the ring at the movement yaw";
  for (auto& letter : minimapUi->directionLetters) EXPECT_NEAR(letter->rotation().eulerAngles().z, 0, 0.01f);
  EXPECT_NEAR(Yaw(camera->playerIcon->transform()), 40, 0.01f);

  // With turning off, the ring drops the movement yaw as well: both it and the view read the fixed
  // 15 instead of 25 and 40.
  saves.saves.config->cfGameSettings.minimap_rotation = 0;
  camera->staticRotation = {90, 15, 0};
  engine::Engine::RunFrames(1);
  EXPECT_NEAR(Yaw(camera->transform()), 15, 0.01f) << "the fixed rotation from the next frame";
  EXPECT_NEAR(minimapUi->border->transform().rotation().eulerAngles().z, 15, 0.01f);
}

TEST_F(MinimapTest, TheSizeSettingRescalesAtOnce) {
  EXPECT_NEAR(minimapUi->transform().localScale().x, 1.35f, 1e-5f) << "the saved size when it woke";
  // The arguments are the setting's name, the old value and the new one. No frame runs before the
  // checks, so the scale must change inside the event.
  CurrentSettings::A_SettingUpdated.Raise("minimap_size", std::any(1.35f), std::any(0.8f));
  EXPECT_NEAR(minimapUi->transform().localScale().x, 0.8f, 1e-5f);
  EXPECT_NEAR(minimapUi->transform().localScale().y, 0.8f, 1e-5f);
}

TEST_F(MinimapTest, ABossGetsARedArrowUntilItGoesBackToItsPool) {
  Enemy* boss = Boss({300, 0, 0});
  // The arrow is added and later removed inside the events themselves, so neither check needs a
  // frame in between.
  Enemy::A_TargetOfInterestSpawn.Raise(boss);
  ASSERT_NE(camera->ArrowOf(&boss->transform()), nullptr);
  EXPECT_EQ(ArrowColor(&boss->transform()), engine::Color(1, 0, 0, 1));
  Enemy::A_EnemyReleasedFromPool.Raise(boss);
  EXPECT_EQ(camera->ArrowOf(&boss->transform()), nullptr);
  engine::Engine::RunFrames(1);  // the destroyed arrow is gone
}

TEST_F(MinimapTest, TheAltarIsMarkedOnceSeenLosesItsArrowAtTheSummonAndComesBackInPortalBlue) {
  engine::Engine::RunFrames(3);
  EXPECT_EQ(camera->bossSpawner.get(), altar);
  EXPECT_EQ(camera->ArrowOf(altar), nullptr) << "never approached";
  // Within the view radius horizontally (height does not count).
  player->transform().SetPosition({500 - radius + 1, 200, 0});
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(camera->bossSpotted);
  ASSERT_NE(camera->ArrowOf(altar), nullptr);
  EXPECT_EQ(ArrowColor(altar), camera->bossColor);
  altarSummoned.Raise();
  EXPECT_EQ(camera->ArrowOf(altar), nullptr);
  // The flag says whether a portal opened. The same event is raised twice to show that only true
  // brings the arrow back.
  SummonerController::A_BossDefeated.Raise(false);
  EXPECT_EQ(camera->ArrowOf(altar), nullptr) << "no portal, no arrow";
  SummonerController::A_BossDefeated.Raise(true);
  ASSERT_NE(camera->ArrowOf(altar), nullptr);
  EXPECT_EQ(ArrowColor(altar), engine::Color(0, 162.0f / 255, 1, 1));
  // A second arrow for the same target only recolours the one it has.
  const std::size_t arrows = camera->arrowDict.size();
  camera->AddArrow(altar, engine::Color(1, 1, 1, 1));
  EXPECT_EQ(camera->arrowDict.size(), arrows);
  EXPECT_EQ(ArrowColor(altar), engine::Color(1, 1, 1, 1));
}

TEST_F(MinimapTest, RimArrowsSitTowardTheirTargetAndHideInsideTheView) {
  auto* far = &engine::GameObject::Create("Far")->transform();
  far->SetPosition({300, 0, 300});
  auto* near = &engine::GameObject::Create("Near")->transform();
  near->SetPosition({10, 0, 10});
  camera->AddArrow(far, camera->bossColor);
  engine::Engine::RunFrames(1);
  engine::Transform& arrow = camera->ArrowOf(far)->transform();
  const engine::Vector3 eye = camera->transform().position();
  // Height is left out, so the arrow sits 0.8 R from the eye along the ground direction, whatever
  // the target's altitude.
  const float dx = 300 - eye.x, dz = 300 - eye.z, length = std::sqrt(dx * dx + dz * dz);
  EXPECT_NEAR(arrow.position().x, eye.x + dx / length * 0.8f * radius, 1e-3f);
  EXPECT_NEAR(arrow.position().z, eye.z + dz / length * 0.8f * radius, 1e-3f);
  EXPECT_NEAR(arrow.position().y, eye.y - 20, 1e-3f);
  // atan2(dz, dx) counts from +x, while a yaw counts from +z the other way round, hence the 90
  // minus. Equal dx and dz give 90 - 45 = 45. Wrap brings negative results into the range that Yaw
  // returns.
  EXPECT_NEAR(Yaw(arrow), Wrap(90 - std::atan2(dz, dx) * 57.29578f), 0.01f);

  camera->AddArrow(near, camera->bossColor);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(camera->ArrowOf(near)->gameObject().activeSelf()) << "inside 0.95 R";
  // Walking out of reach shows it again; it is placed from the next frame.
  player->transform().SetPosition({-300, 0, -300});
  engine::Engine::RunFrames(2);
  EXPECT_TRUE(camera->ArrowOf(near)->gameObject().activeSelf());
}

TEST_F(MinimapTest, EnemyIconsFollowTheirEnemyAndFrogsAreSmaller) {
  engine::Material* frog = engine::Material::Create("Quillrun/Unlit");
  auto* enemy = engine::GameObject::Create("Frog")->AddComponent<Enemy>();
  // The size argument multiplies the prefab's own scale, so the expected value is built from that
  // and not from 1.
  const engine::Vector3 before = camera->enemyIconPrefab->transform().localScale();
  camera->AddEnemyMinimapIcon(enemy, frog, 0.8f);
  ASSERT_EQ(camera->enemyIconDictionary.size(), 1u);
  engine::GameObject* icon = camera->enemyIconDictionary.begin()->second.icon.get();
  EXPECT_NEAR(icon->transform().localScale().x, before.x * 0.8f, 1e-5f);
  EXPECT_EQ(icon->GetComponent<engine::MeshRenderer>()->sharedMaterial(), frog);
  enemy->transform().SetPosition({12, 3, -7});
  engine::Engine::RunFrames(1);
  EXPECT_EQ(icon->transform().position(), engine::Vector3(12, 3, -7));
  // The release removes the entry together with its icon, so the icon pointer above must not be
  // used after this.
  Enemy::A_EnemyReleasedFromPool.Raise(enemy);
  EXPECT_TRUE(camera->enemyIconDictionary.empty());
}

TEST_F(MinimapTest, JammedStaticFadesInSlowlyClearsFasterAndStandsUnderThePause) {
  engine::Image& jammer = *minimapUi->jammer;
  EXPECT_FALSE(jammer.enabled());
  const engine::Color full = minimapUi->jammerColor;
  EXPECT_EQ(jammer.color, minimapUi->jammerColorClear) << "it starts clear";
  ChallengesTracker::modifierNames.insert("blind");
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(jammer.enabled());
  const float a1 = jammer.color.a;
  // Each frame closes 0.3 * dt of the gap to the full colour: at 1/60 s that is 0.005 of the full
  // alpha after the first.
  EXPECT_NEAR(a1, full.a * std::clamp(0.3f * static_cast<float>(kFrame), 0.0f, 1.0f), 1e-4f);
  // Another 198 frames make 199, and 1 - 0.995^199 is about 0.631, next to the 0.632 of 1 - 1/e.
  Seconds(3.3);
  EXPECT_NEAR(jammer.color.a, full.a * (1 - std::exp(-1.0f)), 0.05f) << "a time constant of about 3.3 s";
  MyTime::paused = true;
  const float held = jammer.color.a;
  Seconds(1);
  EXPECT_EQ(jammer.color.a, held);
  MyTime::paused = false;
  // The cause changes from the modifier to the storm without a gap, so the alpha must keep rising
  // from the held value rather than start over.
  ChallengesTracker::modifierNames.clear();
  MapEventsDesert::isActiveStorm = true;
  Seconds(1);
  EXPECT_GT(jammer.color.a, held) << "a sandstorm jams too";
  MapEventsDesert::isActiveStorm = false;
  Seconds(1);
  EXPECT_TRUE(jammer.enabled());
  Seconds(4);
  EXPECT_FALSE(jammer.enabled()) << "off once at most 0.02";
  EXPECT_LE(jammer.color.a, 0.02f);
}

TEST_F(MinimapTest, AtThePlayersDeathTheCameraStaysAndUpdatesStop) {
  player->transform().SetPosition({5, 0, 5});
  engine::Engine::RunFrames(1);
  const engine::Vector3 where = camera->transform().position();
  dead = true;
  // This frame sees the death and detaches the camera. It has to run before the player is moved,
  // or the camera would be carried along as its child.
  engine::Engine::RunFrames(1);
  EXPECT_EQ(camera->transform().parent(), nullptr);
  lookYaw = 170;
  player->transform().SetPosition({200, 0, 200});
  Enemy* boss = Boss({900, 0, 0});
  // An arrow can still be added after the death, but a placed one would sit well to the right of
  // the eye. An x of 0 shows that the update no longer runs.
  camera->AddArrow(&boss->transform(), camera->bossColor);
  engine::Engine::RunFrames(3);
  EXPECT_EQ(camera->transform().position(), where);
  EXPECT_NEAR(Yaw(camera->transform()), 40, 0.01f);
  EXPECT_NEAR(camera->ArrowOf(&boss->transform())->transform().position().x, 0, 1e-3f) << "never placed";
}

}  // namespace
