// The small components effect templates carry: footstep dust, the tube warning, the explosion
// spheres, animation effects and an attack's end effect.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy_special_attack.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/animation_effects.h"
#include "fx/explosions.h"
#include "pickups/powerups.h"
#include "run/pools/pool_manager.h"
#include "support/run_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class EffectComponentsTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    pools = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  }
  void Frames(int n, double dt = 1.0 / 60) { engine::Engine::RunFrames(n, dt); }
  static engine::ParticleSystem* Burst(GameObject& go) {
    auto* ps = go.AddComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->emission.rateOverTime = 0;
    ps->emission.SetBursts({{0.0f, 3}});
    ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);  // enabled before it was set up
    return ps;
  }
  PoolManager* pools = nullptr;
};

TEST_F(EffectComponentsTest, FootstepsTakeAtMostTenPuffsEachBackAfterItsTime) {
  pools->footstepPrefab = GameObject::CreateTemplate("Dust");
  Frames(1);
  GameObject* body = GameObject::Create("Body");
  body->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // forward +X
  auto* steps = body->AddComponent<AnimationFootstepFx2>();
  steps->leftFoot = &GameObject::Create("L", &body->transform())->transform();
  steps->leftFoot->SetLocalPosition({0, 0, 0.3f});
  auto puffs = [] {
    std::vector<GameObject*> out;
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
      if (t->name().rfind("Dust", 0) == 0) out.push_back(&t->gameObject());
    return out;
  };
  steps->LeftFoot();
  steps->RightFoot();  // unset foot: nothing
  ASSERT_EQ(puffs().size(), 1u);
  GameObject* puff = puffs()[0];
  EXPECT_NEAR((puff->transform().position() - steps->leftFoot->position()).magnitude(), 0, 1e-5f);
  EXPECT_NEAR((puff->transform().forward() - Vector3(-1, 0, 0)).magnitude(), 0, 1e-5f) << "opposite the body";

  // Through the events' names, as the animations call them.
  for (int i = 0; i < 15; ++i) body->SendMessage("LeftFoot2");
  EXPECT_EQ(puffs().size(), 10u) << "at most 10 out";
  Frames(30);  // 0.5 s
  EXPECT_EQ(puffs().size(), 10u);
  Frames(7);   // past 0.6 s of game time
  EXPECT_EQ(puffs().size(), 0u) << "each back after 0.6 s";
  EXPECT_EQ(pools->footstepPool->CountInactive(), 10);
}

TEST_F(EffectComponentsTest, ATubeWarningRunsOnTheGameClockOnlyAndCompletesOnce) {
  GameObject* tpl = GameObject::CreateTemplate("Tube");
  auto* tube = tpl->AddComponent<TubeWarning>();
  GameObject* psGo = GameObject::Create("Particles", &tpl->transform());
  tube->ps = Burst(*psGo);
  pools->warningTube = tpl;
  Frames(1);
  GameObject* taken = pools->warningTubePool->Get().get();
  ASSERT_NE(taken, nullptr);
  TubeWarning* t = taken->GetComponent<TubeWarning>();
  int done = 0;
  t->Set(1.5f, 12, 0.5f, [&] { ++done; });
  engine::ParticleSystem* ps = t->ps.get();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->transform().localScale(), Vector3(1.5f, 1.5f, 12));
  EXPECT_FLOAT_EQ(ps->main.startLifetime.constant(), 0.5f);
  EXPECT_EQ(ps->particleCount(), 3) << "restarted and played";

  Frames(15);  // 0.25 s
  EXPECT_NEAR(t->timer, 0.5f, 0.02f);
  MyTime::Pause();
  const float pausedAt = ps->time();
  Frames(60);
  EXPECT_NEAR(t->timer, 0.5f, 0.02f) << "paused";
  EXPECT_FLOAT_EQ(ps->time(), pausedAt) << "its particles stand too";
  MyTime::Unpause();
  auto saved = RunState::isTimeFreeze;
  RunState::isTimeFreeze = [] { return true; };
  Frames(60);
  EXPECT_NEAR(t->timer, 0.5f, 0.02f) << "time freeze";
  RunState::isTimeFreeze = saved;
  Frames(20);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(taken->activeSelf());
  EXPECT_EQ(pools->warningTubePool->CountInactive(), 1) << "back in its pool";
  Frames(30);
  EXPECT_EQ(done, 1) << "once";

  // No time at all: done on its first running frame, never earlier, never NaN.
  taken = pools->warningTubePool->Get().get();
  t = taken->GetComponent<TubeWarning>();
  t->Set(1, 5, 0, [&] { ++done; });
  MyTime::Pause();
  Frames(3);
  EXPECT_EQ(done, 1);
  MyTime::Unpause();
  Frames(1);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(std::isnan(t->timer));
}

TEST_F(EffectComponentsTest, ExplosionSpheresGrowToTheirEndSizeAndFadeLate) {
  // The nuke's: from its start scale to the powerup blast radius, not start x radius.
  GameObject* go = GameObject::Create("Nuke");
  go->SetActive(false);
  go->transform().SetLocalScale({2, 2, 2});
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  engine::Material* shared = engine::Material::Create("Quillrun/UnlitTransparent");
  shared->SetColor("_MainColor", engine::Color(1, 0.5f, 0, 0.8f));
  renderer->SetSharedMaterial(shared);
  auto* nuke = go->AddComponent<Explosion>();
  nuke->sizeMultiplier = 0.5f;
  nuke->lifeTime = 1;
  go->SetActive(true);
  EXPECT_NE(nuke->material.get(), shared) << "its own copy";
  Frames(1, 0.02);
  const float radius = PowerupConstants::GetExplosionRadius() * 0.5f;
  EXPECT_EQ(nuke->desiredSize, Vector3::one * radius);
  // At 40 % of its life the eased progress is below 0.8: no fade yet.
  engine::Engine::RunFrames(20, 0.02);
  EXPECT_FLOAT_EQ(nuke->material->GetColor("_MainColor").a, 0.8f);
  engine::Engine::RunFrames(25, 0.02);  // ~0.9 s: InOutCirc(0.9) = 0.9899
  EXPECT_NEAR(nuke->material->GetColor("_MainColor").a, 0.8f * (1 - (0.98994949f - 0.8f) / 0.2f), 0.03f);
  engine::Engine::RunFrames(4, 0.02);
  ASSERT_TRUE(engine::Handle<GameObject>(go)) << "still there just before its end";
  EXPECT_NEAR(go->transform().localScale().x, radius, radius * 0.01f);
  engine::Engine::RunFrames(3, 0.02);
  EXPECT_EQ(GameObject::Find("Nuke"), nullptr) << "destroyed at the end of its life";
}

TEST_F(EffectComponentsTest, ALanternSphereRestartsWhenEnabledAgain) {
  GameObject* go = GameObject::Create("Lantern");
  go->SetActive(false);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  engine::Material* shared = engine::Material::Create("Quillrun/UnlitTransparent");
  shared->SetColor("_MainColor", engine::Color(0, 1, 0, 1));
  renderer->SetSharedMaterial(shared);
  auto* lantern = go->AddComponent<LanternExplosion>();
  lantern->startSize = Vector3::one * 0.5f;
  lantern->lifeTime = 0.5f;
  lantern->disableOnFinish = true;
  GameObject* extra = GameObject::Create("Sparks", &go->transform());
  lantern->explosionFx = extra;
  go->SetActive(true);
  EXPECT_EQ(extra->transform().parent(), nullptr) << "detached when made";
  lantern->SetRadius(6);
  engine::Engine::RunFrames(30, 0.02);
  EXPECT_FALSE(go->activeSelf()) << "switched off, not destroyed";
  EXPECT_FALSE(extra->activeSelf());
  EXPECT_NEAR(lantern->material->GetColor("_MainColor").a, 0, 1e-6f);

  go->transform().SetPosition({3, 0, 0});
  go->SetActive(true);
  EXPECT_EQ(go->transform().localScale(), Vector3::one * 0.5f) << "from its start size";
  EXPECT_EQ(lantern->material->GetColor("_MainColor"), engine::Color(0, 1, 0, 1)) << "and its start colour";
  EXPECT_FLOAT_EQ(lantern->myTime, 0);
  EXPECT_TRUE(extra->activeSelf());
  EXPECT_EQ(extra->transform().position(), Vector3(3, 0, 0));
  engine::Engine::RunFrames(26, 0.02);
  EXPECT_NEAR(go->transform().localScale().x, 6, 0.05f);
  EXPECT_EQ(ExplosionSphere::InOutCirc(1.7f), 1.0f) << "past its end, never NaN";
}

TEST_F(EffectComponentsTest, AnimationEffectsPlayByIndexAndEndEffectsOnEnable) {
  GameObject* go = GameObject::Create("Model");
  auto* fx = go->AddComponent<AnimationEffect>();
  engine::ParticleSystem* a = Burst(*GameObject::Create("A", &go->transform()));
  fx->particles = {a, nullptr};
  fx->PlayEffect(-1);
  fx->PlayEffect(1);
  fx->PlayEffect(2);
  EXPECT_FALSE(a->isPlaying());
  fx->PlayEffect(0);
  EXPECT_TRUE(a->isPlaying());

  GameObject* end = GameObject::Create("End");
  end->SetActive(false);
  auto* endFx = end->AddComponent<AttackEndFx>();
  endFx->ps = Burst(*end);
  end->SetActive(true);
  EXPECT_EQ(endFx->ps->particleCount(), 3);
  end->SetActive(false);
  end->SetActive(true);
  EXPECT_EQ(endFx->ps->particleCount(), 3) << "again on every enable";
}

}  // namespace
