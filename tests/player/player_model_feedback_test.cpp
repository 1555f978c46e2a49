// The player's model answering the game: the damage flash, the shield outline, status-effect tints,
// death and pause, the walk state, the pose on the ground and the animator parameters.
#include <gtest/gtest.h>

#include <memory>

#include "combat/combat_context.h"
#include "combat/laser_beam_attack.h"
#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "interactables/base_interactable.h"
#include "player/my_player.h"
#include "player/player_assets.h"
#include "player/player_health.h"
#include "player/detect_rails.h"
#include "player/player_input.h"
#include "player/player_renderer.h"
#include "world/rail.h"
#include "progression/challenges_tracker.h"
#include "run/boot/combat_services.h"
#include "run/inventory/player_inventory.h"
#include "support/engine_fixture.h"
#include "support/player_scene.h"
#include "support/run_fixture.h"

namespace {

using engine::Color;
using engine::Vector3;
using testsupport::PlayerStage;

std::string Content() { return std::string(QUILLRUN_SOURCE_DIR) + "/content"; }

class PlayerModelFeedbackTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    stage = std::make_unique<PlayerStage>();
    ASSERT_TRUE(engine::Shader::LoadDirectory(Content() + "/shaders").ok());
    ASSERT_TRUE(PlayerAssets::Load(Content()).ok());
    registry = std::make_unique<testsupport::TestRegistry>();
    fox = registry->AddCharacter(ECharacter::Fox, EWeapon::None);
    fox->model = "characters/Fox";
    fox->meshDefault = "meshes/characters/Fox";
    fox->meshLow = fox->meshDefault + "_low";
    fox->meshLowest = fox->meshDefault + "_lowest";
    auto skin = std::make_shared<SkinData>();
    skin->character = ECharacter::Fox;
    skin->materials = std::vector<std::string>{"materials/characters/ClassicFox/0", "materials/characters/ClassicFox/1",
                                               "materials/characters/ClassicFox/2"};
    registry->data.skinData[ECharacter::Fox].push_back(skin);
    stage->BuildFloor();
    stage->AddStageObjects();
    stage->AddPlayer({0, 0, 0});
    stage->SetAimableWeapon(false);  // the player root's own inventory, with health and effects
    model = PlayerRenderer::AddTo(*stage->player.root);
    model->SetCharacter(fox, nullptr, Vector3::forward);
    ASSERT_TRUE(model->HasRenderer());
    stage->RunSteps(20);
  }
  void TearDown() override {
    ChallengesTracker::modifierNames.clear();
    engine::Engine::Reset();
    registry.reset();
    stage.reset();
  }
  PlayerHealth& Health() { return *RunState::InventoryHealth(*stage->player.player->inventory); }
  PlayerStatusEffects& Effects() { return *Health().statusEffects; }
  InputState& Input() { return stage->player.driver->input; }
  engine::Animator& Anim() { return *model->animator; }

  std::unique_ptr<PlayerStage> stage;
  std::unique_ptr<testsupport::TestRegistry> registry;
  std::shared_ptr<CharacterData> fox;
  PlayerRenderer* model = nullptr;
};

TEST_F(PlayerModelFeedbackTest, AHitFlashesForAShortGameTimeAndAHitDuringItChangesNothing) {
  std::vector<engine::Material*> before = model->renderer->sharedMaterials();
  model->OnDamage(&Health(), DamageContainer{}, false);
  ASSERT_TRUE(model->isDamageFlash);
  EXPECT_EQ(model->renderer->sharedMaterial(), PlayerAssets::FlashMaterial());
  const float end = model->resetMaterialTime;
  EXPECT_NEAR(end, MyTime::time + 0.15f, 1e-5f);
  // A second hit while flashing with the shield now up: the flash is not restarted and the outline
  // waits for the next hit or heal.
  Health().shield = 5;
  stage->RunSteps(2);
  model->OnDamage(&Health(), DamageContainer{}, true);
  EXPECT_FLOAT_EQ(model->resetMaterialTime, end);
  EXPECT_FALSE(model->shieldActive);
  EXPECT_FALSE(model->outline);
  // It ends once the game clock reaches the end...
  while (MyTime::time < end - 0.02f) stage->RunSteps(1);
  EXPECT_TRUE(model->isDamageFlash);
  stage->RunSteps(3);
  EXPECT_FALSE(model->isDamageFlash);
  EXPECT_EQ(model->renderer->sharedMaterials(), before);
  // ...and not while the game is paused.
  model->OnDamage(&Health(), DamageContainer{}, false);
  EXPECT_TRUE(model->shieldActive);  // the new flash took the shield's state
  MyTime::Pause();
  for (int i = 0; i < 30; ++i) engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(model->isDamageFlash);
  MyTime::Unpause();
  stage->RunSteps(15);
  EXPECT_FALSE(model->isDamageFlash);
}

TEST_F(PlayerModelFeedbackTest, TheShieldOutlineIsMadeOnceAndNeverRecoloured) {
  auto hat = std::make_shared<HatData>();
  hat->eHat = EHat::Crown;
  hat->mesh = "meshes/hats/Crown";
  hat->material = "materials/hats/Crown";
  model->SetHat(hat);
  model->ChangeShield(true);
  ASSERT_TRUE(model->outline);
  ASSERT_TRUE(model->hatOutline);
  for (Outline* o : {model->outline.get(), model->hatOutline.get()}) {
    EXPECT_EQ(o->OutlineColor(), model->shieldColor);
    EXPECT_FLOAT_EQ(o->OutlineWidth(), 6.0f);
    EXPECT_EQ(o->OutlineMode(), Outline::Mode::OutlineVisible);
    EXPECT_TRUE(o->enabled());
  }
  EXPECT_EQ(&model->outline->gameObject(), &model->renderer->gameObject());
  // By the frame's drawing the body draws the outline's fill in the shield's colour after its own
  // materials; it goes with the shield.
  const std::size_t own = model->renderer->sharedMaterials().size();
  engine::Engine::RunFrame(1.0 / 60);
  auto fillOf = [](engine::Renderer& r) -> engine::Material* {
    for (engine::Material* m : r.sharedMaterials())
      if (m && m->name() == "OutlineFill (Instance)") return m;
    return nullptr;
  };
  engine::Material* fill = fillOf(*model->renderer);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(model->renderer->sharedMaterials().back(), fill) << "mask and fill follow the body's own";
  EXPECT_EQ(fill->GetColor("_OutlineColor"), model->shieldColor);
  EXPECT_FLOAT_EQ(fill->GetFloat("_OutlineWidth"), 6.0f);
  EXPECT_FLOAT_EQ(fill->GetFloat("_ZTest"), 4.0f) << "only where it shows";
  EXPECT_NE(fillOf(*model->hatRenderer), nullptr);
  const Color first = model->shieldColor;
  Outline* made = model->outline.get();
  model->ChangeShield(false);
  EXPECT_FALSE(made->enabled());
  EXPECT_EQ(fillOf(*model->renderer), nullptr);
  EXPECT_EQ(model->renderer->sharedMaterials().size(), own - 2);
  EXPECT_FALSE(model->hatOutline->enabled());
  model->shieldColor = Color::red;
  model->ChangeShield(true);
  EXPECT_EQ(model->outline.get(), made);
  EXPECT_EQ(made->OutlineColor(), first);
  EXPECT_EQ(model->renderer->gameObject().GetComponents<Outline>().size(), 1u);
  // A heal and the inventory's start follow the shield.
  Health().shield = 0;
  model->OnHeal(&Health(), 1, false);
  EXPECT_FALSE(made->enabled());
  Health().shield = 3;
  MyPlayer::A_PlayerInventoryInitialized.Raise(stage->player.player->inventory.get());
  EXPECT_TRUE(made->enabled());
}

// The flash keeps the body's own materials only: a shield that goes (or comes) while the body
// flashes leaves the outline's two materials on it exactly while the outline is on.
TEST_F(PlayerModelFeedbackTest, AShieldThatGoesOrComesDuringAFlashLeavesTheOutlineAsTheShieldIs) {
  const std::vector<engine::Material*> own = model->renderer->sharedMaterials();
  Health().shield = 5;
  model->OnHeal(&Health(), 5, true);
  ASSERT_TRUE(model->outline && model->outline->enabled());
  const std::vector<engine::Material*> outlined = model->renderer->sharedMaterials();
  ASSERT_EQ(outlined.size(), own.size() + 2);
  EXPECT_EQ(outlined.back(), model->outline->outlineFillMaterial.get());

  // A hit flashes the body; a heal that finds the shield gone takes the outline during the flash.
  model->OnDamage(&Health(), DamageContainer{}, true);
  ASSERT_TRUE(model->isDamageFlash);
  Health().shield = 0;
  model->OnHeal(&Health(), 1, false);
  EXPECT_FALSE(model->outline->enabled());
  stage->RunSteps(15);
  ASSERT_FALSE(model->isDamageFlash);
  EXPECT_EQ(model->renderer->sharedMaterials(), own) << "the outline went with the shield";

  // A shield that comes during the flash is outlined once it ends.
  model->OnDamage(&Health(), DamageContainer{}, false);
  ASSERT_TRUE(model->isDamageFlash);
  Health().shield = 5;
  model->OnHeal(&Health(), 5, true);
  EXPECT_TRUE(model->outline->enabled());
  stage->RunSteps(15);
  ASSERT_FALSE(model->isDamageFlash);
  EXPECT_EQ(model->renderer->sharedMaterials(), outlined);
}

TEST_F(PlayerModelFeedbackTest, StatusEffectsTintTheBodyByPriority) {
  struct Step {
    std::function<void()> change;
    Color expected;
    bool on;
  };
  const Color red{1, 0, 0, 1};
  Step steps[] = {
      {[&] { Effects().FreezePlayer(10); }, model->colorFreeze, true},
      {[&] { Effects().PoisonPlayer(10); }, model->colorFreeze, true},
      {[&] { Effects().RemoveStatusEffect(EStatusEffect::Freeze); }, model->poisonColor, true},
      {[&] { Effects().RemoveStatusEffect(EStatusEffect::Poison); }, model->colorNothing, false},
      {[&] { Effects().BleedPlayer(10); }, red, true},
      {[&] { Effects().SlowPlayer(10); }, model->colorMud, true},
      {[&] { Effects().RemoveStatusEffect(EStatusEffect::Slow); }, red, true},
      {[&] { Effects().RemoveStatusEffect(EStatusEffect::Bleed); }, model->colorNothing, false},
      {[&] { Effects().BossPoisonPlayer(10); }, model->poisonColor, true},
      {[&] { Effects().RemoveStatusEffect(EStatusEffect::BossPoison); }, model->colorNothing, false},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    s.change();
    for (const auto& h : *model->activeMaterials) {
      EXPECT_EQ(h->GetColor("_IridescenceColor"), s.expected);
      EXPECT_EQ(h->IsKeywordEnabled("_MK_IRIDESCENCE_DEFAULT"), s.on);
      if (s.on) {
        EXPECT_FLOAT_EQ(h->GetFloat("_Iridescence"), 1.0f);
        EXPECT_TRUE(h->IsKeywordEnabled("_IRIDESCENCE_ON"));
        EXPECT_FLOAT_EQ(h->GetFloat("_IridescenceSize"), 0.18f);
      } else {
        EXPECT_TRUE(h->IsKeywordEnabled("_IRIDESCENCE_ON"));  // only the default keyword goes off
      }
    }
  }
}

TEST_F(PlayerModelFeedbackTest, DeathFreezesTheAnimatorAndAPauseHoldsItUntilUnpaused) {
  model->OnDeath();
  EXPECT_EQ(Anim().speed, 0.0f);
  MyTime::Pause();
  EXPECT_EQ(Anim().speed, 0.0f);
  MyTime::Unpause();
  EXPECT_EQ(Anim().speed, 1.0f);  // also after death
  MyTime::Pause();
  const Vector3 at = model->transform().position();
  const engine::Quaternion facing = model->transform().rotation();
  Input().moveHorizontal = 1;
  for (int i = 0; i < 30; ++i) engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(model->transform().position(), at);
  EXPECT_EQ(model->transform().rotation(), facing);
  EXPECT_EQ(Anim().speed, 0.0f);
  MyTime::Unpause();
}

TEST_F(PlayerModelFeedbackTest, TheWalkHoldsForATenthOfASecondAfterTheStickIsReleased) {
  Input().moveVertical = 1;
  stage->RunSteps(10);
  EXPECT_TRUE(Anim().GetBool("moving"));
  EXPECT_TRUE(model->moving);
  Input().moveVertical = 0;
  // The release frame notes the time; the walk keeps on for 0.1 s of game time.
  stage->RunSteps(2);
  const float released = model->stoppedMovingAtTime;
  EXPECT_FALSE(model->moving);
  while (MyTime::time < released + 0.08f) {
    stage->RunSteps(1);
    EXPECT_TRUE(Anim().GetBool("moving")) << MyTime::time - released;
  }
  stage->RunSteps(4);
  EXPECT_FALSE(Anim().GetBool("moving"));
  // Climbing a wall keeps the walk on without input.
  stage->player.movement->climbCancel = 0;
  model->UpdatePose();
  EXPECT_TRUE(Anim().GetBool("moving"));
  EXPECT_TRUE(Anim().GetBool("grounded"));
}

TEST_F(PlayerModelFeedbackTest, TheModelFollowsTheFeetAndFacesTheMoveDirection) {
  Input().moveHorizontal = 1;
  stage->RunSteps(15);
  EXPECT_NEAR(Vector3::Distance(model->transform().position(), stage->player.feet->position()), 0.0f, 1e-4f);
  EXPECT_GT(Vector3::Dot(model->transform().forward(), stage->player.movement->GetWishDir()), 0.99f);
  EXPECT_GT(Vector3::Dot(model->transform().up(), Vector3::up), 0.999f);
  // "jumping" while the jump counter is below 4.
  stage->player.movement->resetJumpCounter = 2;
  model->UpdatePose();
  EXPECT_TRUE(Anim().GetBool("jumping"));
  stage->player.movement->resetJumpCounter = 4;
  model->UpdatePose();
  EXPECT_FALSE(Anim().GetBool("jumping"));
}

TEST_F(PlayerModelFeedbackTest, OnASlopeTheUpFollowsTheGroundAtItsRateAndSlowerFromHigh) {
  // The ray starts 1 above the model: hits at 1 give the full rate, at 2 (feet 1 above) 1 - 0.95/3.
  struct Case {
    float feetAboveGround;
    float multiplier;
  } cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f - 0.95f / 3.0f}, {5.0f, 0.05f}};
  engine::GameObject* ramp = stage->AddRamp(20, 30, 20, 12, 6);
  (void)ramp;
  const Vector3 slopeNormal = engine::Quaternion::Euler(0, 0, 20) * Vector3::up;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feetAboveGround);
    stage->player.rb->SetIsKinematic(true);
    // Over the middle of the ramp: its top at x = 34 is 4 x tan 20 above the floor.
    const float top = 4.0f * std::tan(20.0f * engine::Mathf::Deg2Rad);
    stage->player.movement->feet->SetPosition({34, top + c.feetAboveGround, 20});
    model->smoothedNormal = Vector3::up;
    engine::Engine::RunFrame(1.0 / 60);
    EXPECT_NEAR(model->smoothingMultiplier, c.multiplier, 0.02f);
    const float f = std::clamp(engine::Time::deltaTime() * 14 * model->smoothingMultiplier, 0.0f, 1.0f);
    const Vector3 expected = Vector3::LerpUnclamped(Vector3::up, slopeNormal, f);
    EXPECT_NEAR(Vector3::Distance(model->smoothedNormal, expected), 0.0f, 0.02f);
  }
  // A surface tagged "CameraIgnore" under the feet keeps world up.
  engine::Tags::Add("CameraIgnore");
  engine::GameObject* ignored = stage->AddBox("Ignored", {-20, 0.5f, -20}, {4, 1, 4}, testsupport::kGroundLayer,
                                              engine::Quaternion::Euler(0, 0, 25));
  ignored->SetTag("CameraIgnore");
  stage->player.movement->feet->SetPosition({-20, 1.5f, -20});
  model->smoothedNormal = slopeNormal;
  for (int i = 0; i < 30; ++i) engine::Engine::RunFrame(1.0 / 60);
  EXPECT_GT(Vector3::Dot(model->smoothedNormal.normalized(), Vector3::up), 0.999f);
}

TEST_F(PlayerModelFeedbackTest, TheRenderersCallersReachIt) {
  // The portal carries the player in walking; the preview shows the idle pose.
  model->ForceMoving(true);
  EXPECT_TRUE(Anim().GetBool("moving"));
  model->SetIdle();
  EXPECT_TRUE(Anim().GetBool("grounded"));
  EXPECT_FALSE(Anim().GetBool("moving"));
  EXPECT_FALSE(Anim().GetBool("idle"));  // Zoraziv only
  // A wall climb starts the walk at once.
  PlayerMovement::A_StartedWallClimb.Raise();
  EXPECT_TRUE(Anim().GetCurrentAnimatorStateInfo(0).IsName("Walking"));
  // Teleports turn the model flat toward the new direction.
  stage->player.player->TeleportPlayerImmediate({3, 1, 3}, {1, 0.5f, 0}, Vector3::forward, 0);
  EXPECT_GT(Vector3::Dot(model->transform().forward(), Vector3::right), 0.999f);
  EXPECT_EQ(model->smoothedNormal, Vector3::up);
  model->ForceRotation(Vector3::up);  // straight up has no flat part: the facing stays
  EXPECT_GT(Vector3::Dot(model->transform().forward(), Vector3::right), 0.999f);
  EXPECT_FALSE(std::isnan(model->transform().rotation().x));
}

TEST_F(PlayerModelFeedbackTest, TheBeamWeaponStartsAtTheModelsHips) {
  ASSERT_TRUE(model->hips);
  InstallCombatServices();  // as the boot's root does
  CombatPlayer seen;
  ASSERT_TRUE(CombatContext::Player(seen));
  EXPECT_EQ(seen.hips, model->hips.get());
  engine::GameObject* beam = engine::GameObject::Create("Beam", &stage->player.root->transform());
  auto* laser = beam->AddComponent<LaserBeamAttack>();
  const Vector3 hips = model->hips->position();
  EXPECT_NEAR(Vector3::Distance(laser->GetBeamStart(), hips), 0, 1e-4f);
  // The bone moves with the model's pose, and the beam with it.
  model->hips->SetLocalPosition(model->hips->localPosition() + Vector3{0, 0.3f, 0});
  EXPECT_NEAR(Vector3::Distance(laser->GetBeamStart(), model->hips->position()), 0, 1e-4f);
  EXPECT_GT(laser->GetBeamStart().y, hips.y + 0.1f);
  // Without a model, half the player's height above the feet.
  model->SetCharacter(nullptr, nullptr, Vector3::forward);
  ASSERT_TRUE(CombatContext::Player(seen));
  EXPECT_EQ(seen.hips, nullptr);
  EXPECT_NEAR(Vector3::Distance(laser->GetBeamStart(), seen.feetPosition + Vector3::up * (seen.height * 0.5f)), 0, 1e-4f);
  CombatContext::services = {};
}

TEST_F(PlayerModelFeedbackTest, OnARailTheModelTakesTheRailsNormalAndDirection) {
  constexpr int kRailLayer = 12;
  engine::LayerMask::SetLayerName(kRailLayer, "Rail");
  engine::Tags::Add("Rail");
  engine::GameObject* go = stage->AddBox("Rail", Vector3(5, 1, 10), Vector3(10, 0.2f, 0.2f), kRailLayer);
  go->SetTag("Rail");
  auto* rail = go->AddComponent<Rail>();
  rail->splineContainer = engine::Spline::ThroughPoints({Vector3(-5, 0, 0), Vector3(5, 0.5f, 0)});
  rail->renderCollider = go->GetComponent<engine::Collider>();
  stage->player.root->AddComponent<DetectRails>()->whatIsRails = 1 << kRailLayer;
  stage->player.rb->SetPosition(Vector3(1, 2.3f, 10));
  Input().moveVertical = 1;  // the stick points elsewhere: the rail decides
  stage->RunSteps(1);
  PlayerMovement& pm = *stage->player.movement;
  ASSERT_TRUE(pm.IsGrinding());
  for (int i = 0; i < 5 && pm.IsGrinding(); ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(pm.IsGrinding());
  EXPECT_TRUE(Anim().GetBool("grinding"));
  EXPECT_NEAR(Vector3::Distance(model->lastValidMoveDirection, pm.GetGrindDirection()), 0, 1e-4f);
  const Vector3 along = Vector3::ProjectOnPlane(pm.GetGrindDirection(), model->smoothedNormal).normalized();
  EXPECT_GT(Vector3::Dot(model->transform().forward(), along), 0.999f);
  // The up eases toward the rail's normal at its rate: many frames later it is there.
  for (int i = 0; i < 20 && pm.IsGrinding(); ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(pm.IsGrinding());
  EXPECT_GT(Vector3::Dot(model->smoothedNormal.normalized(), pm.GetGrindNormal().normalized()), 0.99f);
}

TEST_F(PlayerModelFeedbackTest, UnderNoMovementTheModelStillTurnsTowardTheStick) {
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_NO_MOVEMENT);
  stage->RunSteps(2);
  const engine::Quaternion before = model->transform().rotation();
  ASSERT_LT(stage->player.movement->GetWishDir().sqrMagnitude(), 1e-6f) << "the body has no wish of its own";
  // The stick as the input read it: to the side.
  PlayerInput* input = stage->player.player->Input();
  ASSERT_NE(input, nullptr);
  input->moveHorizontal = 1;
  input->moveVertical = 0;
  const Vector3 stick = input->GetWishDir();
  ASSERT_GT(stick.sqrMagnitude(), 0.5f);
  ASSERT_LT(Vector3::Dot(before * Vector3::forward, stick), 0.5f);
  model->UpdatePose();
  EXPECT_GT(Vector3::Dot(model->transform().forward(), stick.normalized()), 0.99f);
  // Without the modifier the same stick does not turn it: the body's wish decides.
  ChallengesTracker::modifierNames.clear();
  model->ForceRotation(Vector3::forward);
  model->UpdatePose();
  EXPECT_GT(Vector3::Dot(model->transform().forward(), Vector3::forward), 0.99f);
}

}  // namespace
