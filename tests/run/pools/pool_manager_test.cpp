/*
 * Checks which pools the manager builds, how many objects each hands out, and how objects come
 * back: released by their taker, by a timer, or through a keyed return. Named pools are built from
 * their templates as the manager starts, so tests set the templates first and then run a frame.
 * The keyed pools appear later, on the first request that brings a usable template. Timed tests
 * step the game clock in quarter seconds and compare exact times. The last two tests cover
 * separate components that switch off or destroy an object after a delay.
 */
#include "run/pools/pool_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/weapon_attack.h"
#include "core/time/my_time.h"
#include "engine/log/assert.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/hud/hud_markers.h"

namespace {

using testsupport::RunTest;
using Pool = PoolManager::PoolPtr PoolManager::*;
using Tmpl = PoolManager::Template PoolManager::*;

constexpr double kStep = 0.25;  // exact in binary, so game times compare exactly

// What is expected of one named pool. Pointers to members let a single loop reach the pool and the
// template of whichever manager a test has made.
struct Row {
  const char* name;
  Pool pool;
  Tmpl tmpl;
  // How many objects can be out at once; the next take gives null.
  int cap;
  float timed;    // seconds; 0 = returned by its taker
  bool optional;  // built only with its template
};

// Built on the first call and shared by the two table tests, so a new named pool is covered by
// adding its row here.
const std::vector<Row>& Rows() {
  using P = PoolManager;
  static const std::vector<Row> rows{
      {"footstep", &P::footstepPool, &P::footstepPrefab, 10, 0.6f, true},
      {"bulletHit", &P::bulletHitPool, &P::bulletHit, 20, 1.5f, true},
      {"ghost", &P::ghostPool, &P::ghost, 180, 0, true},
      {"angrySoul", &P::angrySoulPool, &P::angrySoul, 100, 0, true},
      {"rocket", &P::rocketPool, &P::rocket, 200, 0, true},
      {"bullseye", &P::bullseyePool, &P::bullseye, 20, 0, true},
      {"explosion", &P::explosionPool, &P::explosionFx, 100, 1, true},
      {"poison", &P::poisonPool, &P::poisonCloud, 20, 1, true},
      {"critEffect", &P::critEffectPool, &P::critEffectPrefab, 20, 0.5f, true},
      {"megaCrit", &P::megaCritPool, &P::megaCritFx, 20, 0.5f, true},
      {"execute", &P::executePool, &P::executeFx, 20, 0.5f, true},
      {"grandmaTonic", &P::grandmaTonicPool, &P::grandmaTonicFx, 20, 0.5f, true},
      {"quinMask", &P::quinMaskPool, &P::quinMaskFx, 20, 0.5f, true},
      {"spicyMeatball", &P::spicyMeatballPool, &P::spicyMeatballFx, 20, 0.5f, true},
      {"zorv", &P::zorvPool, &P::zorvFx, 10, 1, true},
      {"snek", &P::snekPool, &P::snekFx, 20, 0.8f, true},
      {"orb", &P::orbPool, &P::orb, 200, 0, true},
      {"bloodmark", &P::bloodmarkPool, &P::bloodmark, 10, 0.7f, true},
      {"eat", &P::eatPool, &P::eat, 10, 0.7f, true},
      {"cursedHit", &P::cursedHitPool, &P::cursedHit, 20, 0.5f, true},
      {"charm", &P::charmPool, &P::charmFx, 20, 0.5f, true},
      {"cactus", &P::cactusPool, &P::cactusFx, 50, 0.35f, true},
      {"damageNumbers", &P::damageNumbersPool, &P::damageNumbersPrefab, 100, 0, false},
      {"xp", &P::xpPool, &P::xpPrefab, 300, 0, false},
      {"gold", &P::goldPool, &P::goldPrefab, 30, 0, false},
      {"silver", &P::silverPool, &P::silverPrefab, 30, 0, false},
      {"pickupeffect", &P::pickupeffectPool, &P::pickupEffectPrefab, 5, 0, false},
      {"goldBurst", &P::goldBurstPool, &P::goldBurstPrefab, 10, 1, false},
      {"powerup", &P::powerupPool, &P::powerupPrefab, 50, 0, false},
      {"borgor", &P::borgorPool, &P::borgor, 20, 0, false},
      {"tumbleweed", &P::tumbleweedPool, &P::tumbleweed, 25, 0, false},
      {"tumbleweedBreak", &P::tumbleweedBreakPool, &P::tumbleweedBreak, 10, 0, false},
      {"firefield", &P::firefieldPool, &P::firefield, 50, 0, false},
      {"lightningStrike", &P::lightningStrikePool, &P::lightningStrikePrefab, 70, 0.4f, false},
      {"chainLightning", &P::chainLightningPool, &P::chainLightningFx, 70, 0.18f, false},
      {"freezeFx", &P::freezeFxPool, &P::freezeFx, 20, 1, false},
      {"warningSphere", &P::warningSpherePool, &P::warningSphere, 5000, 0, false},
      {"warningTube", &P::warningTubePool, &P::warningTube, 5000, 0, false},
      {"enemy", &P::enemyPool, &P::enemyPrefab, 700, 0, false},
      {"enemySpawnFx", &P::enemySpawnFxPool, &P::enemySpawnFxPrefab, 20, 0, false},
      {"enemyStatusSymbols", &P::enemyStatusSymbolsPool, &P::enemyStatusSymbolsPrefab, 100, 0, false},
  };
  return rows;
}

class PoolManagerTest : public RunTest {
 protected:
  static engine::GameObject* Template(const std::string& name) { return engine::GameObject::CreateTemplate(name); }

  // The returned manager has no pools yet; they are built in the next frame, which leaves the
  // caller time to set templates.
  PoolManager* MakeManager() { return engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>(); }

  // A started manager with one timed pool (explosions, 1 s) and the clock running.
  PoolManager* TimedSetUp() {
    DriveClock();
    PoolManager* pools = MakeManager();
    pools->explosionFx = Template("Explosion");
    // This frame builds the explosion pool. It is an optional one, so without the template set
    // above it would stay null.
    engine::Engine::RunFrames(1, kStep);
    return pools;
  }

  // Frames until the object is inactive; the game time of that frame.
  static float FramesUntilInactive(engine::GameObject* go, int limit) {
    // The limit keeps a timer that never fires from hanging the test; -1 then matches no expected
    // time. An object that is already inactive runs no frame and yields the current time.
    for (int i = 0; i < limit && go->activeSelf(); ++i) engine::Engine::RunFrame(kStep);
    return go->activeSelf() ? -1.0f : MyTime::time;
  }
};

TEST_F(PoolManagerTest, EveryNamedPoolMakesExactlyItsCapAndTimedPoolsArmTheirReturn) {
  PoolManager* pools = MakeManager();
  for (const Row& r : Rows()) pools->*r.tmpl = Template(r.name);
  engine::Engine::RunFrames(1, kStep);

  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    const PoolManager::PoolPtr& pool = pools->*r.pool;
    ASSERT_TRUE(pool);
    int made = 0;
    // Nothing is given back, so the loop drains the pool until a take yields null.
    while (engine::GameObject* go = pool->Get().get()) {
      ++made;
      ReturnToPool* timer = go->GetComponent<ReturnToPool>();
      // An object from an untimed pool must carry no timer, or it could vanish while its taker
      // still uses it.
      if (r.timed > 0) {
        ASSERT_NE(timer, nullptr);
        EXPECT_FLOAT_EQ(timer->timeout, r.timed);
      } else {
        EXPECT_EQ(timer, nullptr);
      }
      // Ends the loop for a pool that ignores its cap: footsteps, with a cap of 10, would fail at
      // the 11th object.
      ASSERT_LE(made, r.cap);
    }
    EXPECT_EQ(made, r.cap);
  }
}

TEST_F(PoolManagerTest, OptionalPoolsNeedTheirTemplateAndTheOthersAreBuiltRegardless) {
  PoolManager* pools = MakeManager();
  EXPECT_FALSE(pools->damageNumbersPool) << "nothing is built before the manager starts";
  // Asking for a number before the pool exists must give null, not crash.
  EXPECT_EQ(pools->GetDamageNumber(), nullptr);
  engine::Engine::RunFrames(1, kStep);
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    const PoolManager::PoolPtr& pool = pools->*r.pool;
    // The two kinds fail differently without a template: an optional pool is itself null, so its
    // pointer needs a check before a take, while the others exist and the take gives null.
    if (r.optional) {
      EXPECT_FALSE(pool);
    } else {
      ASSERT_TRUE(pool);
      // Three pools yield an object even with no prefab set, each through its own fallback. They
      // are picked out by comparing member pointers, so renaming a row does not matter.
      if (r.pool == &PoolManager::enemyPool) {
        EXPECT_NE(pool->Get().get(), nullptr) << "enemies fall back on the shared enemy template";
        continue;
      }
      if (r.pool == &PoolManager::damageNumbersPool) {
        EXPECT_NE(pool->Get().get(), nullptr) << "damage numbers fall back on the HUD's shared number";
        continue;
      }
      if (r.pool == &PoolManager::enemyStatusSymbolsPool) {
        EXPECT_NE(pool->Get().get(), nullptr) << "the icon row falls back on the shared icon template";
        continue;
      }
      EXPECT_EQ(pool->Get().get(), nullptr) << "no template: the take yields nothing";
    }
  }
}

TEST_F(PoolManagerTest, ReuseIsLastReturnedFirst) {
  PoolManager* pools = MakeManager();
  pools->xpPrefab = Template("Xp");
  engine::Engine::RunFrames(1, kStep);
  auto a = pools->xpPool->Get(), b = pools->xpPool->Get();
  // Released in the order a, b, the objects come back as b, a.
  pools->xpPool->Release(a);
  pools->xpPool->Release(b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pools->xpPool->Get(), b);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(pools->xpPool->Get(), a);
  // Still 2 after four takes: the later two reused objects and made no third.
  EXPECT_EQ(pools->xpPool->CountAll(), 2);
}

TEST_F(PoolManagerTest, ATimedObjectReturnsInTheFirstFrameAtItsTime) {
  PoolManager* pools = TimedSetUp();
  // Noted right before the take, with no frame between, because the take is what arms the timer.
  const float takenAt = MyTime::time;
  engine::GameObject* go = pools->explosionPool->Get().get();
  ASSERT_NE(go, nullptr);
  // One second is 4 steps of 0.25, and the object must leave in the frame that reaches that time,
  // not in the one after it.
  EXPECT_EQ(FramesUntilInactive(go, 100), takenAt + 1.0f);
  EXPECT_EQ(pools->explosionPool->CountInactive(), 1);
}

TEST_F(PoolManagerTest, ATimedObjectStaysOutWhileTheClockIsPaused) {
  PoolManager* pools = TimedSetUp();
  engine::GameObject* go = pools->explosionPool->Get().get();
  MyTime::Pause();
  // 40 frames are 10 s of engine time, ten times the timeout, yet game time does not move.
  engine::Engine::RunFrames(40, kStep);
  EXPECT_TRUE(go->activeSelf());
  const float resumedAt = MyTime::time;
  MyTime::Unpause();
  // The pause came straight after the take, so the full second is still to run on resuming.
  EXPECT_EQ(FramesUntilInactive(go, 100), resumedAt + 1.0f);
}

TEST_F(PoolManagerTest, EveryTakeRearmsTheTimedReturn) {
  PoolManager* pools = TimedSetUp();
  engine::GameObject* go = pools->explosionPool->Get().get();
  // Completes a first round trip, so that the object is back in the pool with its first deadline
  // used up.
  FramesUntilInactive(go, 100);
  // Idle for longer than the 1 s timeout: a deadline kept from the first take would have passed
  // already and the object would leave too early.
  engine::Engine::RunFrames(8, kStep);  // 2 s in the pool
  const float takenAgainAt = MyTime::time;
  // It has to be the same object, since a new one would show nothing about rearming.
  ASSERT_EQ(pools->explosionPool->Get().get(), go);
  EXPECT_EQ(FramesUntilInactive(go, 100), takenAgainAt + 1.0f) << "counted from the second take";
}

TEST_F(PoolManagerTest, KeyedHitPoolsKeepTheFirstTemplateAndNeedOne) {
  PoolManager* pools = MakeManager();
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(pools->GetProjectileHit("Bow", nullptr), nullptr) << "no template and no default";
  // A failed request must leave no entry for the key, or the later call with a template would find
  // a pool that can make nothing. The map pointer itself may still be null here, hence the first
  // half of the check.
  EXPECT_FALSE(pools->projectileHitPools && pools->projectileHitPools->count("Bow"));

  engine::GameObject* first = Template("ArrowHit");
  first->AddComponent<AttackHit>();
  engine::GameObject* second = Template("OtherHit");
  second->AddComponent<AttackHit>();
  AttackHit* a = pools->GetProjectileHit("Bow", first);
  // The first hit is still out, so this take makes a new clone. Its name shows that the pool kept
  // the first template and ignored the one passed now.
  AttackHit* b = pools->GetProjectileHit("Bow", second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->name(), "ArrowHit(Clone)");

  engine::GameObject* fallback = Template("DefaultHit");
  fallback->AddComponent<AttackHit>();
  pools->defaultHitPrefab = fallback;
  // A key with no pool and no template of its own falls back on the default, which was still unset
  // when Bow was first asked for.
  AttackHit* c = pools->GetProjectileHit("Axe", nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "DefaultHit(Clone)");
}

TEST_F(PoolManagerTest, AnAttackEffectPoolWaitsForAnAttackWithAnEffect) {
  PoolManager* pools = MakeManager();
  engine::Engine::RunFrames(1, kStep);
  auto* attack = engine::GameObject::Create("Spikes")->AddComponent<EnemySpecialAttackPrefab>();
  attack->eAttack = EEnemyAttack::StoneSpikes;
  // An attack without an effect prefab gives null and records no pool, so the same key can still
  // get one when the prefab is set below.
  EXPECT_EQ(pools->GetEnemyAttackFx(*attack), nullptr);
  EXPECT_FALSE(pools->enemyAttacksFxPools && pools->enemyAttacksFxPools->count(EEnemyAttack::StoneSpikes));

  attack->attackEffectPrefab = Template("SpikesFx");
  engine::GameObject* fx = pools->GetEnemyAttackFx(*attack);
  ASSERT_NE(fx, nullptr);
  // The return finds its pool by the eAttack of this component, so the value must match the
  // attack's. The template has no such component, so it is added to the taken clone.
  auto* effect = fx->AddComponent<EnemyAttackEffectPrefab>();
  effect->eAttack = EEnemyAttack::StoneSpikes;
  pools->ReturnEnemyAttackFx(*effect);
  EXPECT_FALSE(fx->activeSelf());
  // Getting the same object again shows that the return went into the pool the take came from.
  EXPECT_EQ(pools->GetEnemyAttackFx(*attack), fx);
}

TEST_F(PoolManagerTest, AReturnToAKeyWithoutAPoolIsACallerErrorAndChangesNothing) {
  PoolManager* pools = MakeManager();
  engine::Engine::RunFrames(1, kStep);
  auto* effect = engine::GameObject::Create("StrayFx")->AddComponent<EnemyAttackEffectPrefab>();
  effect->eAttack = EEnemyAttack::SandPillar;
  // The return below trips an assertion. With fatal asserts off it becomes a log line that can be
  // checked; they go back on right after the call so that later failures still stop the run.
  engine::SetAssertsFatal(false);
  testsupport::LogCapture log;
  pools->ReturnEnemyAttackFx(*effect);
  engine::SetAssertsFatal(true);
  EXPECT_TRUE(log.Contains("Assertion failed"));
  // The stray effect is neither switched off nor given a pool of its own.
  EXPECT_TRUE(effect->gameObject().activeSelf());
  EXPECT_FALSE(pools->enemyAttacksFxPools && pools->enemyAttacksFxPools->count(EEnemyAttack::SandPillar));
}

TEST_F(PoolManagerTest, DamageNumbersGoUnderTheirParentKeepingTheirPlace) {
  PoolManager* pools = MakeManager();
  engine::GameObject* parent = engine::GameObject::Create("Numbers");
  // The offset parent tells world from local placement: a number that kept (1, 2, 3) as its local
  // position would end up at (6, 2, 3).
  parent->transform().SetPosition({5, 0, 0});
  pools->damageNumbersParent = &parent->transform();
  engine::GameObject* numberTemplate = Template("Number");
  numberTemplate->AddComponent<DamageNumbers>();
  numberTemplate->transform().SetPosition({1, 2, 3});
  pools->damageNumbersPrefab = numberTemplate;
  engine::Engine::RunFrames(1, kStep);
  DamageNumbers* number = pools->GetDamageNumber();
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->transform().parent(), &parent->transform());
  EXPECT_EQ(number->transform().position(), engine::Vector3(1, 2, 3));
}

TEST_F(PoolManagerTest, ASecondManagerDestroysItself) {
  PoolManager* first = MakeManager();
  // A handle, because this manager is destroyed during the frame below; the handle then reads as
  // empty where a raw pointer would dangle.
  engine::Handle<PoolManager> second = MakeManager();
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(PoolManager::Instance.get(), first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(first->damageNumbersPool);
}

TEST_F(PoolManagerTest, DisableAfterTimeWaitsStrictlyPastItsTime) {
  DriveClock();
  engine::GameObject* go = engine::GameObject::Create("Marker");
  auto* disable = go->AddComponent<DisableAfterTime>();
  disable->disableDelay = 0.5f;
  // Switching the object off and on arms the component again, now with the delay set above.
  go->SetActive(false);
  go->SetActive(true);  // armed at game time 0 for 0.5
  engine::Engine::RunFrames(2, kStep);
  EXPECT_EQ(MyTime::time, 0.5f);
  EXPECT_TRUE(go->activeSelf()) << "at exactly its time it is still on";
  // The comparison is strict, so the object goes one step later, at 0.75. ReturnToPool differs: it
  // acts in the frame that reaches its time.
  engine::Engine::RunFrame(kStep);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(PoolManagerTest, DestroyObjectRunsItsCallbacksOnTheEngineClockEvenWhilePaused) {
  DriveClock();
  MyTime::Pause();
  engine::Handle<engine::GameObject> go = engine::GameObject::Create("Debris");
  auto* destroy = go->AddComponent<DestroyObject>();
  destroy->time = 1;
  int called = 0;
  destroy->OnDestroy.push_back([&] { ++called; });
  // Three frames make 0.75 s, short of the 1 s delay; three more make 1.5 s. Game time stands
  // still throughout, so only the engine clock can have run the delay down.
  engine::Engine::RunFrames(3, kStep);
  EXPECT_TRUE(go);
  engine::Engine::RunFrames(3, kStep);
  EXPECT_FALSE(go);
  EXPECT_EQ(called, 1);
}

}  // namespace
