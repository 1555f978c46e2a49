// The camera-shake policy: which hurts shake and how often, the grind's sustained shake, pylons,
// prop impacts, the setting that switches the shaker, and the smoke prop's puffs.
#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/bosses/final_fight_controller.h"
#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "fx/camera_shaker_controller.h"
#include "fx/effect_manager.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "ui/menus/current_settings.h"

namespace {

// Raises the game's static events by hand and checks which of them make the camera shaker play.
// The controller and its shaker share one object, and each kind of shake has its own preset;
// without one, that event shakes nothing. Hurts also pass a damage threshold, a source check and a
// cooldown on the game clock, which the tests move themselves. The grind is the one sustained
// shake and runs until its end event. The last test covers the prop that puffs smoke on collisions
// and keeps a wait of its own.
class ShakePolicy : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetRunCoreStatics();
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    shaker = cam->AddComponent<engine::CameraShaker>();
    c = cam->AddComponent<CameraShakerController>();
    c->shaker = shaker;
    engine::CameraShakePreset p;
    p.name = "damage";
    c->damageShake = p;
    p.name = "impact";
    c->objectImpactShake = p;
    p.name = "grind";
    // The type is changed only after the damage and impact presets have been copied from p, so
    // they keep the default type.
    p.shakeType = engine::CameraShakeType::Sustained;
    c->grindShake = p;
    MyTime::time = 50;
  }
  void TearDown() override {
    // The manager itself is freed with the fixture object, after TearDown, so the static pointer
    // to it is cleared here first.
    if (saves) SaveManager::Instance = nullptr;
    testsupport::ResetRunCoreStatics();
    EngineTest::TearDown();
  }
  void Hit(float damage, const char* source = "Enemy") {
    DamageContainer dc;
    dc.damage = damage;
    dc.damageSource = source;
    // The health argument is null, so the shake has to be decided from the damage and its source.
    PlayerHealth::A_TakeDamage.Raise(nullptr, dc, false);
  }
  std::unique_ptr<SaveManager> saves;
  engine::CameraShaker* shaker = nullptr;
  CameraShakerController* c = nullptr;
};

TEST_F(ShakePolicy, HurtsShakeAboveOneDamageAtMostOncePerCooldownAndNeverForSelfDamage) {
  Hit(1);
  EXPECT_EQ(shaker->activeShakes(), 0) << "exactly 1 damage";
  Hit(50, "Kevin");
  Hit(50, "HealthRegen");
  EXPECT_EQ(shaker->activeShakes(), 0);
  Hit(5);
  MyTime::time += 0.2f;
  Hit(5);
  EXPECT_EQ(shaker->activeShakes(), 1) << "two hits 0.2 s apart shake once";
  // The cooldown runs even when no shake can be played.
  c->damageShake.reset();
  MyTime::time += 1;
  Hit(5);
  c->damageShake = engine::CameraShakePreset{};
  MyTime::time += 0.1f;
  Hit(5);
  // The hit without a preset came at 51.2 and set the ready time to 51.45. The hit at 51.3 falls
  // inside that cooldown and must not move it; had it counted, the time would be 51.55.
  EXPECT_EQ(c->damageNextShakeReadyTime, MyTime::time - 0.1f + 0.25f);
}

TEST_F(ShakePolicy, AGrindShakeRunsWhileGrindingAndFadesOverATenthAtItsEnd) {
  PlayerMovement::A_ToggleGrind.Raise(true);
  ASSERT_TRUE(c->grindShakeInstance);
  // The handle is copied because the controller drops its own at the end of the grind, while the
  // shake is still fading.
  engine::CameraShakeHandle h = c->grindShakeInstance;
  engine::Engine::RunFrames(30);
  EXPECT_TRUE(shaker->IsShaking(h));
  PlayerMovement::A_ToggleGrind.Raise(false);
  EXPECT_FALSE(c->grindShakeInstance);
  // With frames of 1/60 s, four last 0.067 s, inside the 0.1 s fade, and eight last 0.133 s, past
  // it.
  engine::Engine::RunFrames(4);
  EXPECT_TRUE(shaker->IsShaking(h)) << "fading";
  engine::Engine::RunFrames(4);
  EXPECT_FALSE(shaker->IsShaking(h));
  PlayerMovement::A_ToggleGrind.Raise(false);  // an end with none running changes nothing
  EXPECT_EQ(shaker->activeShakes(), 0);
}

TEST_F(ShakePolicy, ImpactsShakeAtTwiceTheirValueAndPylonsShake) {
  SmokeAndShakeObject::A_Impact.Raise(0.75f);
  // The doubled value is written into the stored preset itself, so it can be read back there.
  EXPECT_EQ(c->objectImpactShake->strength, 1.5f);
  EXPECT_EQ(shaker->activeShakes(), 1);
  FinalFightController::A_PylonsStarted.Raise();
  EXPECT_EQ(shaker->activeShakes(), 1) << "no pylon preset";
  c->pylonSpawnShake = engine::CameraShakePreset{};
  FinalFightController::A_PylonsStarted.Raise();
  EXPECT_EQ(shaker->activeShakes(), 2);
}

TEST_F(ShakePolicy, TheCameraShakeSettingSwitchesTheShakerAndOtherTypesChangeNothing) {
  saves = std::make_unique<SaveManager>();
  ASSERT_TRUE(saves->Init());
  saves->config = std::make_unique<ConfigSaveFile>();
  // The setting has to be in place before the first frame, as the controller reads it in Start.
  saves->config->cfGameSettings.camera_shake = 0;
  engine::Engine::RunFrames(1);  // Start
  EXPECT_FALSE(shaker->enabled());
  Hit(5);
  EXPECT_EQ(shaker->activeShakes(), 0);
  CurrentSettings::A_SettingUpdated.Raise(std::string("camera_shake"), std::any(int32_t{0}), std::any(int32_t{1}));
  EXPECT_TRUE(shaker->enabled());
  // The new value is a zero, but a float and not an int32_t, so it must not switch the shaker off.
  CurrentSettings::A_SettingUpdated.Raise(std::string("camera_shake"), std::any(int32_t{1}), std::any(0.0f));
  EXPECT_TRUE(shaker->enabled());
  CurrentSettings::A_SettingUpdated.Raise(std::string("bloom"), std::any(int32_t{1}), std::any(int32_t{0}));
  EXPECT_TRUE(shaker->enabled());
}

TEST_F(ShakePolicy, TheSmokePropPuffsOnHardHitsButNotOnThePlayerOrTooSoon) {
  auto* hub = engine::GameObject::Create("Effects")->AddComponent<EffectManager>();
  hub->smokeHit = engine::GameObject::CreateTemplate("SmokeHit");
  auto* prop = engine::GameObject::Create("Crate")->AddComponent<SmokeAndShakeObject>();
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  engine::GameObject* player = engine::GameObject::Create("PlayerBody");
  if (engine::LayerMask::NameToLayer("Player") < 0) engine::LayerMask::SetLayerName(11, "Player");
  const int playerLayer = engine::LayerMask::NameToLayer("Player");
  ASSERT_GE(playerLayer, 0);
  player->SetLayer(playerLayer);
  auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
  auto* playerCollider = player->AddComponent<engine::BoxCollider>();
  engine::ContactPoint contact;
  contact.point = {1, 0, 0};
  contact.normal = {0, 1, 0};
  auto hit = [&](engine::Collider* other, float speed) {
    engine::Collision col;
    col.collider = other;
    col.relativeVelocity = {speed, 0, 0};
    col.contacts = std::span<const engine::ContactPoint>(&contact, 1);
    prop->OnCollisionEnter(col);
  };
  // Puffs are counted by the name of their clones, which leaves the template out. No frame runs
  // during the test, so the count only grows.
  auto puffs = [] {
    int n = 0;
    for (engine::GameObject* go : engine::SceneManager::GetActiveScene().GetRootGameObjects())
      n += go->name() == "SmokeHit(Clone)";
    return n;
  };
  hit(playerCollider, 30);
  hit(wallCollider, 9.9f);
  EXPECT_EQ(puffs(), 0);
  hit(wallCollider, 12);
  EXPECT_EQ(puffs(), 1);
  MyTime::time += 0.4f;
  hit(wallCollider, 30);
  EXPECT_EQ(puffs(), 1) << "within 0.5 s of a puff";
  // This is 0.6 s after the puff but only 0.2 s after the hit that was turned down, so a refused
  // hit must not restart the wait.
  MyTime::time += 0.2f;
  hit(wallCollider, 30);
  EXPECT_EQ(puffs(), 2);
}

}  // namespace
