#pragma once
// The main menu's small 3D world: walking figures crossing the view, the alert marks on the menu
// buttons, the coin bursts of claimed rewards and the fog-colour placeholder.
#include <functional>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

// Figures walking across the view between two ends, each at its own pace; one that walks past an
// end comes back in at the other.
class MenuEnts : public engine::Component {
 public:
  struct EntData {
    engine::Handle<engine::GameObject> obj;
    int dir = 1;
    float speed = 0;
  };
  engine::Handle<engine::GameObject> entPrefab;
  engine::Handle<engine::Transform> leftPos, rightPos;
  float baseSpeed = 1.4f;
  std::vector<EntData> ents;

  void Start() override;
  void Update() override;
};

// The news marks on the unlocks, quests and shop buttons.
class MenuAlerts : public engine::Component {
 public:
  engine::Handle<engine::GameObject> alertUnlocks, alertQuests, alertShop;
  void Awake() override;
  void OnEnable() override { Refresh(); }
  void OnDestroy() override;
  void Refresh();
};

// Kept in the scene; it does nothing.
class MenuFogColor : public engine::Component {};

// The UI particle attractor of the currency counter: after a short free flight it pulls the
// particles of its registered systems to its target on engine time (the menus run unpaused, the
// pull keeps going while paused too), and a particle that arrives is gone. The menu registers and
// unregisters the coin bursts.
class UiParticleAttractor : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Component>> particleSystems;  // engine::ParticleSystem each
  engine::Handle<engine::Transform> target;                        // where the particles go
  float freeFlight = 0.25f;    // seconds of a particle's own flight before the pull
  float pull = 9;              // smoothing rate of the pull, per second
  float arriveDistance = 30;   // canvas units from the target at which a particle is gone

  void AddParticleSystem(engine::Component* system);
  void RemoveParticleSystem(engine::Component* system);
  void Update() override;
};

// A component that destroys its object after a while and tells who asked when it does.
class DestroyAfter : public engine::Component {
 public:
  float lifetime = 2;
  std::vector<std::function<void()>> onDestroyed;
  void Update() override;
  void OnDestroy() override;

 private:
  float age_ = 0;
};

// Coin bursts of claimed rewards, flying to the currency counter.
class MenuParticles : public engine::Component {
 public:
  static inline engine::Handle<MenuParticles> Instance;
  engine::Handle<engine::GameObject> coinEffect;
  engine::Handle<engine::Transform> cointEffectParent;
  engine::Handle<UiParticleAttractor> coinAttractor;
  // The particle system of a burst's first child, installed by whoever owns the particle component.
  // Not installed: none, so a burst is placed but nothing is registered with the attractor.
  static inline std::function<engine::Component*(engine::GameObject&)> findParticleSystem;

  void Awake() override { Instance = this; }
  void CoinEffect(engine::Vector3 position);
  void OnCoinCollected() {}
};
