// Offscreen screenshots of the hit-time items at work in the window run on the real stage: the
// power glove's ring around the player's feet, Zorver's burst over the enemy it struck, and a ghost
// on its way from the player to an enemy. Each shot is checked by the pixels of the effect's own
// colour where the effect has to be on the frame. Under CI a missing GL context is a failure, not
// a skip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/combat_context.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "items/glove_items.h"
#include "items/item_effects.h"
#include "items/item_inventory.h"
#include "items/item_mirror.h"
#include "items/player_event_items.h"
#include "items/item_projectile.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"

namespace {

using engine::Vector3;

struct Rgb {
  int r, g, b;
};

// The effects' own colours (content/data/effects.json): the power glove's orange, Zorver's violet
// and the ghost's pale blue-white.
bool IsPowerRing(Rgb c) {
  return c.r > 200 && c.g > 90 && c.g < 190 && c.b < 90;
}
bool IsZorv(Rgb c) {
  return c.r > 120 && c.b > 180 && c.g < c.r * 0.6f && c.b > c.r;
}
bool IsGhost(Rgb c) {
  return c.r > 170 && c.g > 190 && c.b > 210 && c.b >= c.r;
}
// The toxic barrel's pulse green (far brighter than the stage's grass) and the mirror's pale blue.
bool IsToxicRing(Rgb c) {
  return c.g > 232 && c.r > 70 && c.r < 190 && c.b < 80;
}
bool IsMirror(Rgb c) {
  return c.r > 170 && c.g > 200 && c.b > 220 && c.b >= c.g && c.g >= c.r;
}

class ItemScreenshotTest : public testsupport::RealBootFixture<> {
 protected:
  static constexpr int kWidth = 640, kHeight = 360;

  // The window run on the first map holding `items`, played until the player stands on the stage.
  void StartWith(std::vector<std::pair<std::string, int>> items) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::StartRenderer(false, kWidth, kHeight);
    RegisterBootScene(testsupport::ContentDir());
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    QR_NEED_OFFSCREEN_GL();
    std::string error;
    ASSERT_TRUE(WindowRun::Start([&] { return StartTestRun("", 0, "", {}, error, items); })) << error;
    for (int i = 0; i < 500 && !(GameManager::Instance && GameManager::Instance->isPlaying &&
                                 MyPlayer::Instance && PlayerCamera::Instance);
         ++i)
      engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance);
    MyPlayer::Instance->isInvincible = true;
  }

  // A still enemy that cannot die, `ahead` m in front of the player and `side` m to its right, or
  // nearer when the stage's scenery stands between the camera and that place.
  Enemy* AddTarget(float ahead, float side) {
    MyPlayer* player = MyPlayer::Instance.get();
    engine::GameObject* go = engine::GameObject::Create("ShotTarget");
    go->SetLayer(engine::LayerMask::NameToLayer("Enemy"));
    const engine::Transform& view = PlayerCamera::Instance->transform();
    const Vector3 flat = Vector3(view.forward().x, 0, view.forward().z).normalized();
    const Vector3 right = Vector3(view.right().x, 0, view.right().z).normalized();
    Vector3 at;
    for (float k = 1; k > 0.2f; k -= 0.1f) {
      at = player->transform().position() + (flat * ahead + right * side) * k + Vector3::up * 0.5f;
      const Vector3 eye =
          engine::Camera::main() ? engine::Camera::main()->transform().position() : view.position();
      if (!engine::Physics::Raycast(eye, (at - eye).normalized(), (at - eye).magnitude(),
                                    engine::LayerMask::GetMask({"Ground", "Object"})))
        break;
    }
    go->transform().SetPosition(at);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetIsKinematic(true);
    auto* movement = go->AddComponent<EnemyMovementRb>();
    movement->rb = body;
    movement->SetEnabled(false);
    Enemy* enemy = go->AddComponent<Enemy>();
    dummyData.hp = 1e9f;
    enemy->id = 999999;
    enemy->enemyData = &dummyData;
    enemy->hp = enemy->maxHp = 1e9f;
    enemy->collider = capsule;
    enemy->enemyMovement = movement;
    EnemyManager::Instance->RegisterEnemy(enemy);
    engine::Physics::SyncTransforms();
    return enemy;
  }

  // One player hit of the other-damage kind on `enemy`, so the held items answer it.
  static void Hit(Enemy& enemy) {
    DamageContainer& dc =
        WeaponUtility::GetDamageContainer(nullptr, 1, 1, "ShotHit", Vector3::forward, &enemy);
    enemy.DamageFromPlayerOther(dc);
  }

  // The frame as a PNG, kept under QUILLRUN_KEEP_SCREENSHOT_DIR when that is set.
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    engine::RenderSystem::CaptureScreenshot(png);
    engine::Engine::RunFrame(1.0 / 60);
    EXPECT_TRUE(std::filesystem::exists(png));
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }

  // Where a world point lands on the shot (pixels from the top-left); false behind the camera or
  // off the frame.
  static bool OnShot(Vector3 world, int& x, int& y) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    const Vector3 p = camera->WorldToScreenPoint(world);
    x = static_cast<int>(p.x);
    y = kHeight - 1 - static_cast<int>(p.y);
    return p.z > 0 && x >= 0 && x < kWidth && y >= 0 && y < kHeight;
  }

  // Nothing of the stage's scenery stands between the camera and the point (a point on the ground
  // itself counts as seen).
  static bool Visible(Vector3 world) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    const Vector3 eye = camera->transform().position();
    const Vector3 to = world + Vector3::up * 0.2f - eye;
    return !engine::Physics::Raycast(eye, to.normalized(), std::max(0.0f, to.magnitude() - 0.3f),
                                     engine::LayerMask::GetMask({"Ground", "Object"}));
  }

  // Pixels of the colour within `r` pixels of (x, y).
  template <class IsColour>
  static int CountNear(const testsupport::PngImage& image, int x, int y, int r, IsColour&& is) {
    int n = 0;
    for (int py = std::max(0, y - r); py < std::min(image.height, y + r + 1); ++py)
      for (int px = std::max(0, x - r); px < std::min(image.width, x + r + 1); ++px) {
        const uint8_t* p = image.At(px, py);
        n += is(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      }
    return n;
  }

  // A hit on the player through its external damage entry (invulnerable again afterwards).
  static void HitPlayer(float damage, Enemy* attacker) {
    PlayerHealth* health = MapController::inventory ? MapController::inventory->playerHealth.get() : nullptr;
    ASSERT_TRUE(health);
    MyPlayer::Instance->isInvincible = false;
    health->damageCooldown = 0;
    health->DamagePlayerExternal(damage, 0, Vector3::forward, false, "Enemy", DcFlags::None, EDamageEffect::None,
                                 attacker);
    MyPlayer::Instance->isInvincible = true;
  }

  EnemyData dummyData;
};

TEST_F(ItemScreenshotTest, TheToxicBarrelsPulseRingsThePlayerAtItsRadius) {
  StartWith({{"ToxicBarrel", 1}});
  auto* held = MapController::inventory->itemInventory->items.Find(EItem::ToxicBarrel);
  ASSERT_TRUE(held && *held) << "the run does not hold the barrel";
  float radius = 0;
  const auto token = ItemToxicBarrel::A_OnUse.AddLambda([&](float r) { radius = r; });
  HitPlayer(1, nullptr);
  ItemToxicBarrel::A_OnUse.RemoveToken(token);
  ASSERT_GT(radius, 0) << "the hit taken raised no pulse";
  const engine::Transform* feetMarker =
      MyPlayer::Instance->playerMovement ? MyPlayer::Instance->playerMovement->feet.get() : nullptr;
  ASSERT_TRUE(feetMarker);
  const Vector3 feet = feetMarker->position();
  for (int i = 0; i < 6; ++i) engine::Engine::RunFrame(1.0 / 60);
  auto image = Shot("ToxicBarrel");
  ASSERT_TRUE(image);
  int onRing = 0, ringPoints = 0, inside = 0, insidePoints = 0;
  for (int k = 0; k < 48; ++k) {
    const float angle = 6.2831853f * static_cast<float>(k) / 48;
    const Vector3 dir(std::cos(angle), 0, std::sin(angle));
    int x = 0, y = 0;
    if (Visible(feet + dir * radius) && OnShot(feet + dir * radius, x, y)) {
      ++ringPoints;
      onRing += CountNear(*image, x, y, 4, IsToxicRing) > 0 ? 1 : 0;
    }
    if (Visible(feet + dir * (radius * 0.5f)) && OnShot(feet + dir * (radius * 0.5f), x, y)) {
      ++insidePoints;
      inside += CountNear(*image, x, y, 1, IsToxicRing) > 0 ? 1 : 0;
    }
  }
  ASSERT_GE(ringPoints, 8) << "the ring's radius is off the frame or behind the scenery";
  EXPECT_GE(onRing * 2, ringPoints) << onRing << " of " << ringPoints << " ring points show the pulse's green";
  EXPECT_LE(inside * 4, insidePoints) << inside << " of " << insidePoints << " points halfway in show it too";
}

TEST_F(ItemScreenshotTest, TheMirrorFlashesAtThePlayerTurnedTowardTheAttacker) {
  StartWith({{"Mirror", 1}});
  auto* held = MapController::inventory->itemInventory->items.Find(EItem::Mirror);
  ASSERT_TRUE(held && *held) << "the run does not hold the mirror";
  auto* mirror = dynamic_cast<ItemMirror*>(held->get());
  ASSERT_TRUE(mirror);
  Enemy* attacker = AddTarget(6, 0);
  for (int i = 0; i < 900 && !mirror->canReflect; ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(mirror->canReflect) << "the mirror never got ready";
  int reflected = 0;
  const auto token = Enemy::A_Damage.AddLambda([&](Enemy* e, DamageContainer& dc) {
    if (e == attacker && dc.damageSource == "Mirror") ++reflected;
  });
  const Vector3 at = MyPlayer::Instance->transform().position();
  auto before = Shot("MirrorBefore");
  ASSERT_TRUE(before);
  HitPlayer(5, attacker);
  Enemy::A_Damage.RemoveToken(token);
  ASSERT_GT(reflected, 0) << "the attacker took no reflected hit";
  ASSERT_TRUE(EffectManager::Instance && EffectManager::Instance->activeMirrorFx);
  // The flash faces the attacker.
  Vector3 toward = attacker->GetBottomPosition() - CombatContext::PlayerFeetPosition();
  toward.y = 0;
  Vector3 facing = EffectManager::Instance->activeMirrorFx->transform().forward();
  facing.y = 0;
  EXPECT_GT(Vector3::Dot(facing.normalized(), toward.normalized()), 0.95f);
  for (int i = 0; i < 4; ++i) engine::Engine::RunFrame(1.0 / 60);
  auto image = Shot("Mirror");
  ASSERT_TRUE(image);
  int x = 0, y = 0;
  ASSERT_TRUE(OnShot(at + Vector3::up * 0.5f, x, y)) << "the player is off the frame";
  // The flash's pale pixels around the player, over what the same place showed before the hit.
  const int near = CountNear(*image, x, y, 60, IsMirror) - CountNear(*before, x, y, 60, IsMirror);
  const int farX = x < kWidth / 2 ? x + 220 : x - 220;
  const int far = CountNear(*image, farX, y, 60, IsMirror) - CountNear(*before, farX, y, 60, IsMirror);
  EXPECT_GE(near, 20) << "pale pixels of the flash around the player";
  EXPECT_LT(far * 4, near) << "as much of it far from the player";
}

TEST_F(ItemScreenshotTest, ThePowerGlovesRingLiesAtItsRadiusAroundThePlayersFeet) {
  StartWith({{"GlovePower", 1}});
  auto* held = MapController::inventory->itemInventory->items.Find(EItem::GlovePower);
  ASSERT_TRUE(held && *held) << "the run does not hold the glove";
  auto* glove = dynamic_cast<ItemGlovesPower*>(held->get());
  ASSERT_TRUE(glove);
  Enemy* target = AddTarget(6, 2);
  // Hits until the glove blasts (its chance is rolled per hit; a blast starts its cooldown).
  for (int i = 0; i < 400 && glove->readyAtTime <= MyTime::time; ++i) Hit(*target);
  ASSERT_GT(glove->readyAtTime, MyTime::time) << "no blast in 400 hits";
  // The player's feet: the bottom of its capsule.
  const engine::Transform* feetMarker =
      MyPlayer::Instance->playerMovement ? MyPlayer::Instance->playerMovement->feet.get() : nullptr;
  ASSERT_TRUE(feetMarker);
  const Vector3 feet = feetMarker->position();
  for (int i = 0; i < 6; ++i) engine::Engine::RunFrame(1.0 / 60);
  auto image = Shot("GlovePower");
  ASSERT_TRUE(image);
  // Points of the ring on the ground, and points halfway in and further out, each with the pixels
  // around them: the orange sits on the ring, not inside it or beyond it.
  int onRing = 0, ringPoints = 0, inside = 0, insidePoints = 0;
  for (int k = 0; k < 48; ++k) {
    const float angle = 6.2831853f * static_cast<float>(k) / 48;
    const Vector3 dir(std::cos(angle), 0, std::sin(angle));
    int x = 0, y = 0;
    if (Visible(feet + dir * glove->radius) && OnShot(feet + dir * glove->radius, x, y)) {
      ++ringPoints;
      onRing += CountNear(*image, x, y, 4, IsPowerRing) > 0 ? 1 : 0;
    }
    if (Visible(feet + dir * (glove->radius * 0.5f)) && OnShot(feet + dir * (glove->radius * 0.5f), x, y)) {
      ++insidePoints;
      inside += CountNear(*image, x, y, 1, IsPowerRing) > 0 ? 1 : 0;
    }
  }
  ASSERT_GE(ringPoints, 8) << "the ring's radius is off the frame or behind the scenery";
  EXPECT_GE(onRing * 2, ringPoints) << onRing << " of " << ringPoints
                                    << " ring points show the ring's colour";
  EXPECT_LE(inside * 4, insidePoints) << inside << " of " << insidePoints << " points halfway in show it too";
}

TEST_F(ItemScreenshotTest, ZorversBurstShowsOverTheEnemyItStruck) {
  StartWith({{"Zorver", 10}});
  Enemy* target = AddTarget(7, 3);
  int procs = 0;
  const auto token = Enemy::A_Damage.AddLambda([&](Enemy* e, DamageContainer& dc) {
    if (e == target && dc.damageSource == "Zorver") ++procs;
  });
  for (int i = 0; i < 2000 && procs == 0; ++i) Hit(*target);
  Enemy::A_Damage.RemoveToken(token);
  ASSERT_GT(procs, 0) << "Zorver never struck";
  for (int i = 0; i < 3; ++i) engine::Engine::RunFrame(1.0 / 60);
  auto image = Shot("Zorver");
  ASSERT_TRUE(image);
  int x = 0, y = 0;
  ASSERT_TRUE(OnShot(target->GetCenterPosition(), x, y)) << "the target is off the frame";
  const int near = CountNear(*image, x, y, 40, IsZorv);
  // The same colour a good way to the side of the enemy (where the frame has more room) is not
  // the burst.
  const int far = CountNear(*image, x < kWidth / 2 ? x + 160 : x - 160, y, 40, IsZorv);
  EXPECT_GE(near, 20) << "violet pixels around the struck enemy";
  EXPECT_LT(far * 4, near) << "as much violet far from the enemy";
}

TEST_F(ItemScreenshotTest, AGhostFliesBetweenThePlayerAndTheEnemy) {
  StartWith({});
  Enemy* target = AddTarget(12, 0);
  ASSERT_TRUE(EffectManager::Instance);
  EffectManager::Instance->SpawnGhostProjectile(1, 5, "Ghost");
  ItemProjectile* ghost = nullptr;
  for (ItemProjectile* p : engine::FindObjectsOfType<ItemProjectile>())
    if (p->gameObject().activeInHierarchy()) ghost = p;
  ASSERT_TRUE(ghost) << "no ghost out";
  // Played until the ghost, past its rise, is well on its way between the two.
  const Vector3 from = MyPlayer::Instance->transform().position();
  const Vector3 to = target->GetCenterPosition();
  const Vector3 line = Vector3(to.x - from.x, 0, to.z - from.z);
  float share = 0;
  for (int i = 0; i < 240; ++i) {
    engine::Engine::RunFrame(1.0 / 60);
    ASSERT_TRUE(ghost->gameObject().activeInHierarchy()) << "the ghost ended before it was half way";
    const Vector3 at = ghost->transform().position();
    share = Vector3::Dot(Vector3(at.x - from.x, 0, at.z - from.z), line) / line.sqrMagnitude();
    if (MyTime::time > ghost->spawnedAtTime + ghost->upTime && share > 0.3f && share < 0.7f) break;
  }
  ASSERT_GT(share, 0.3f);
  ASSERT_LT(share, 0.7f);
  const Vector3 at = ghost->transform().position();
  auto image = Shot("Ghost");
  ASSERT_TRUE(image);
  int x = 0, y = 0;
  ASSERT_TRUE(OnShot(at, x, y)) << "the ghost is off the frame";
  EXPECT_GE(CountNear(*image, x, y, 12, IsGhost), 15) << "pale pixels where the ghost is";
  int px = 0, py = 0;
  ASSERT_TRUE(OnShot(from + Vector3::up * 0.2f, px, py));
  EXPECT_LT(CountNear(*image, px, py, 6, IsGhost), 10) << "the ghost's colour at the player's feet";
}

}  // namespace
