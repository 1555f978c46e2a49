#pragma once
// The stage's pools of scene objects and the small components that take pooled and placed objects
// out of play after a while.
#include <functional>
#include <memory>
#include <vector>

#include "core/pools/object_pool.h"
#include "engine/core/core.h"

// A pool of scene objects. Handles, so an object that somebody destroyed reads as nothing.
using GameObjectPool = ObjectPool<engine::Handle<engine::GameObject>>;

// Hands a timed pool's object back to its pool once `timeout` seconds of game time have passed
// since it was taken. While the game clock is paused the time stands, so the object stays out.
class ReturnToPool : public engine::Component {
 public:
  float timeout = 0;     // seconds of game time
  float returnTime = 0;  // game time (MyTime::time) at which the object goes back
  // Weak: a pool that went with its manager leaves its objects to be merely switched off.
  std::weak_ptr<GameObjectPool> pool;

  // Arms the return for a fresh copy: activates the object and counts from now.
  void SetTime(float time, const std::shared_ptr<GameObjectPool>& returnPool);

  // Every later take activates the object again; the time counts from that take.
  void OnEnable() override;
  void Update() override;
};

// Destroys its object `time` seconds after it started, on the engine's scaled clock (it keeps
// running while the game clock is paused), after calling every callback in `OnDestroy`.
class DestroyObject : public engine::Component {
 public:
  float time = 0;
  std::vector<std::function<void()>> OnDestroy;

  static void Declare(engine::TypeBuilder& t) { t.Method("DestroySelf", &DestroyObject::DestroySelf); }
  void Start() override;
  void DestroySelf();
};

// Switches its object off `disableDelay` seconds of game time after each activation, in the first
// frame in which game time has moved strictly past that point. It returns nothing to any pool.
class DisableAfterTime : public engine::Component {
 public:
  float disableDelay = 0;
  float disableAtTime = 0;  // game time

  void OnEnable() override;
  void Update() override;
};

// Kept for scene data that still carries it; it does nothing.
class DisableObject : public engine::Component {
 public:
  float time = 0;

  static void Declare(engine::TypeBuilder& t) { t.Method("DestroySelf", &DisableObject::DestroySelf); }
  void DestroySelf() {}
};
