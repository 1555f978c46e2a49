/*
 * Timed endings for scene objects: one component hands its object back to a pool, one destroys it
 * and one only switches it off. The game clock drives the first and last by polling, while the
 * destroying one uses a delayed call by name.
 */
#include "core/pools/pool_components.h"

#include "core/time/my_time.h"
#include "engine/routines/routines.h"

void ReturnToPool::SetTime(float time, const std::shared_ptr<GameObjectPool>& returnPool) {
  timeout = time;
  pool = returnPool;
  // Timeout is set first because activation can run OnEnable, which reads it. An object that was
  // already active gets no OnEnable, so the deadline is set again below.
  gameObject().SetActive(true);
  returnTime = MyTime::time + timeout;
}

void ReturnToPool::OnEnable() { returnTime = MyTime::time + timeout; }

void ReturnToPool::Update() {
  if (MyTime::time < returnTime) return;
  engine::GameObject& go = gameObject();
  // Switched off before the release, so that the next take's activation runs OnEnable and restarts
  // the time.
  go.SetActive(false);
  if (std::shared_ptr<GameObjectPool> target = pool.lock()) target->Release(engine::Handle<engine::GameObject>(&go));
}

void DestroyObject::Start() { Invoke("DestroySelf", time); }

void DestroyObject::DestroySelf() {
  for (const auto& callback : OnDestroy)
    if (callback) callback();
  engine::Destroy(gameObject());
}

void DisableAfterTime::OnEnable() { disableAtTime = MyTime::time + disableDelay; }

void DisableAfterTime::Update() {
  if (disableAtTime < MyTime::time) gameObject().SetActive(false);
}
