/*
 * Declares a set of engine components that carry at most a few settings and override engine steps
 * with empty bodies. Attaching one changes nothing by itself: the update steps return at once and
 * the helper methods ignore the fields beside them. The classes do not refer to each other and
 * share no state, so each can be changed alone.
 */
#pragma once
// Test components of the desktop edition's scenes. Their fields are scene data that nothing reads,
// and their steps do nothing.
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
// Names are enough here because the components hold these types only through Handle; code that
// uses such an object needs its full header.
class Material;
class Renderer;
class Rigidbody;
}  // namespace engine

class TestDeleteLater : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Rigidbody>> rigidbodies;
  engine::Handle<engine::GameObject> ragdoll, torso;
  void MakeRagdoll() {}
  void LateUpdate() override {}
  void HoverboardFlying() {}
  // A plain nested struct rather than a component, so it is not attached to objects itself.
  struct Hoverboard {
    void Do() {}
  };
};

class TestDeleteMe : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Material>> materials;
  engine::Color freezeColor, poisonColor;
  void Start() override {}
  void Update() override {}
  void SetColorBleed() {}
  void SetNothing() {}
  void SetColorFreeze() {}
  void SetPoison() {}
};

class TestPlayer : public engine::Component {
 public:
  // Zero initialisers give the numbers a defined value when no scene data fills them.
  int character = 0;
  engine::Handle<engine::GameObject> player;
  int testMap = 0, testStage = 0;
  void Awake() override {}
  void Start() override {}
};

class TestShowAllCharactersAndSkins : public engine::Component {
 public:
  engine::Handle<engine::Transform> startPoint;
  engine::Handle<engine::GameObject> modelTemplate;
  float xSpacing = 0, zSpacing = 0;
  void Start() override {}
  void SpawnAllCharactersAndSkins() {}
};

class PortalDemoUi : public engine::Component {
 public:
  void Open() {}
  void OnDisable() override {}
};

class VisualizeTargeting : public engine::Component {
 public:
  engine::Handle<engine::GameObject> targetEnemy;
  void Update() override {}
  void FixedUpdate() override {}
};

class DeleteLaterCameraTest : public engine::Component {
 public:
  engine::Handle<engine::Material> material;
  void Update() override {}
};

class EnemyRendererTest : public engine::Component {
 public:
  engine::Handle<engine::Renderer> enemyRenderer;
  void Update() override {}
};

class ExplodeEnemyTrigger : public engine::Component {
 public:
  float radius = 0;
  void Start() override {}
};

class PixelRuler : public engine::Component {
 public:
  engine::Color boxColor;
};

class ScreenshotCamera : public engine::Component {};

class EnemySpawner : public engine::Component {
 public:
  int AmountOfEnemies = 0;
};

class FinalFIghtTest : public engine::Component {};
