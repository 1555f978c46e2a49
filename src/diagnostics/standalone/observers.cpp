/*
 * These two components listen to static game events while enabled and turn what they see into log
 * lines. A death event starts one coroutine, which samples the dying enemy's renderer frame by
 * frame and ends with one PASS or FAIL line. The save observer logs on each save event and,
 * separately, once after polling for loaded progression. The events are static, so each Add in
 * OnEnable needs its matching Remove in OnDisable.
 */
#include "diagnostics/standalone/observers.h"

#include <algorithm>
#include <memory>

#include "enemies/enemy.h"
#include "enemies/enemy_dissolve.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"

// ---- enemy dissolve -------------------------------------------------------------------------------

void AndroidEnemyDissolveObserver::OnEnable() {
  Enemy::A_EnemyDied.Add(this, &AndroidEnemyDissolveObserver::OnDeath);
}

void AndroidEnemyDissolveObserver::OnDisable() {
  Enemy::A_EnemyDied.Remove(this, &AndroidEnemyDissolveObserver::OnDeath);
}

void AndroidEnemyDissolveObserver::OnDeath(Enemy* enemy, DamageContainer&) {
  if (completed || observing || !enemy) return;
  EnemyDissolve* dissolve = enemy->dissolve.get();
  // A death without a dissolve or renderer leaves both flags alone, so a later death can still be
  // the one observed.
  if (!dissolve || !dissolve->enemyRenderer.get()) return;
  // Set at once: a second death in the same raise must not start a second observation.
  observing = true;
  StartRoutine(Observe(engine::Handle<Enemy>(enemy)));
}

engine::Routine AndroidEnemyDissolveObserver::Observe(engine::Handle<Enemy> enemy) {
  observing = true;
  EnemyDissolve* dissolve = enemy ? enemy->dissolve.get() : nullptr;
  // The enemy's parts are held by handle because they may be destroyed while the routine waits
  // between frames.
  engine::Handle<EnemyDissolve> dissolveHandle(dissolve);
  engine::Handle<engine::Renderer> renderer =
      dissolve ? dissolve->enemyRenderer : engine::Handle<engine::Renderer>();
  // Read once before the first wait: the verdict is about the material in place when the
  // observation begins.
  engine::Handle<engine::Material> material(renderer ? renderer->sharedMaterial() : nullptr);
  const engine::Handle<engine::Material> dissolveMaterial =
      dissolve ? dissolve->dissolveMaterial : engine::Handle<engine::Material>();
  // Copied now, since the enemy may be gone when the result is logged.
  const std::string enemyName = enemy ? enemy->gameObject().name() : "null";
  // The callback owns a share of this flag, so the flag stays valid even if the callback outlives
  // the routine's locals.
  auto finished = std::make_shared<bool>(false);
  const auto token = dissolve ? dissolve->A_DissolveFinished.AddLambda([finished] { *finished = true; }) : 0;

  float maxAmount = 0;
  int samples = 0;
  const float until = engine::Time::realtimeSinceStartup() + observeSeconds;
  engine::MaterialPropertyBlock block;
  while (engine::Time::realtimeSinceStartup() < until && !*finished && enemy &&
         enemy->gameObject().activeInHierarchy()) {
    co_await engine::NextFrame();
    // The renderer may have vanished during the wait, after the loop condition was tested.
    if (!renderer) break;
    renderer->GetPropertyBlock(block);
    // The peak is kept, so a late reset to 0 does not hide an earlier rise.
    maxAmount = std::max(maxAmount, block.GetFloat(EnemyDissolve::dissolveAmountKey));
    ++samples;
  }
  // Without a dissolve the token is 0, but then this handle is empty too and nothing is removed.
  if (EnemyDissolve* d = dissolveHandle.get()) d->A_DissolveFinished.RemoveToken(token);

  engine::Material* m = material.get();
  const bool instancing = m && m->enableInstancing();
  // Amounts of 0.2, 0.6 and 0.9 followed by the finish event give samples=3 and maxAmount=0.9,
  // which can pass. A time-out fails even with those amounts, because the finish flag is still
  // false.
  const bool pass =
      *finished && m && m == dissolveMaterial.get() && !instancing && samples > 0 && maxAmount > 0;
  engine::Log::Info(
      "Enemy dissolve observer {0}: enemy={1}, sourceMaterial={2}, instancing={3}, samples={4}, "
      "maxAmount={5:F3}, "
      "finished={6}, active={7}",
      pass ? "PASS" : "FAIL", enemyName, m ? m->name() : std::string("null"), instancing, samples, maxAmount,
      *finished, enemy && enemy->gameObject().activeInHierarchy());
  // Both flags are set whatever the verdict, so a FAIL is not retried.
  observing = false;
  completed = true;
}

// ---- ghost save -----------------------------------------------------------------------------------

void AndroidGhostSaveObserver::OnEnable() {
  SaveManager::A_ProgressionSaved.Add(this, &AndroidGhostSaveObserver::OnSaved);
}

void AndroidGhostSaveObserver::OnDisable() {
  SaveManager::A_ProgressionSaved.Remove(this, &AndroidGhostSaveObserver::OnSaved);
}

void AndroidGhostSaveObserver::OnSaved() {
  engine::Log::Info("Ghost save observer: progression saved, scythe={0}",
                    MyAchievements::IsAchievementDone(achievement));
}

engine::Routine AndroidGhostSaveObserver::Run() {
  const auto ready = [] {
    return SaveManager::loaded && SaveManager::Instance && SaveManager::Instance->progression;
  };
  const float until = engine::Time::realtimeSinceStartup() + deadline;
  while (engine::Time::realtimeSinceStartup() < until && !ready()) co_await engine::NextFrame();
  // Tested again because the loop ends either on readiness or on the deadline.
  if (ready())
    engine::Log::Info("Ghost save observer: loaded scythe={0}",
                      MyAchievements::IsAchievementDone(achievement));
  else
    engine::Log::Error("Ghost save observer: progression unavailable");
}
