#pragma once
// The quest objects of the stages: the bananarang lying in the forest, the boombox pieces, the
// monkey's cage (opened with the cage key), the character statues that must be beaten in a fight
// and the eggs that hatch three fleeing frogs. Each is used once; none counts in the stage tally.
// What they reach above the interactables (the effect hub's health bars) comes through
// QuestServices, which the run layer installs; not installed, that step is skipped.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "interactables/base_interactable.h"
#include "interactables/interactable_desert_grave.h"

class CharacterData;
class Enemy;
namespace engine {
class Animator;
class AudioSource;
class Collider;
class Material;
class Renderer;
}  // namespace engine

struct QuestServices {
  // EffectManager.AttachEnemyHpBar: a health bar floating over the enemy.
  static inline std::function<void(Enemy&)> attachEnemyHpBar;
  QR_SCOPE(Process, attachEnemyHpBar);

  static void Reset();
};

// The banana weapon in the forest: picking it up completes "a_bananarang" and gives the weapon
// without an upgrade offer.
class InteractableBananarang : public BaseInteractable {
 public:
  engine::Handle<engine::GameObject> fx;
  bool done = false;

  bool Interact() override;
  std::string GetInteractString() override;
};

// A boombox piece: switched on, it plays its music and lowers the stage music around it.
class InteractableBoombox : public BaseInteractable {
 public:
  std::string interactString = "BOOMBOX_PLAY";  // key in "Game_Interactables"
  engine::Handle<engine::GameObject> alertIcon;
  bool done = false;
  engine::Handle<engine::GameObject> fx;
  engine::Handle<engine::AudioSource> music;
  engine::Handle<engine::Animator> animator;    // with a state named "Play"
  engine::Handle<engine::Component> pauseZone;  // enabled on use

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !done; }
};

// The monkey's cage: only a player holding a cage key opens it (the key is kept); the monkey runs
// free and "a_monke" is completed.
class InteractableCage : public BaseInteractable {
 public:
  engine::Handle<engine::GameObject> fx;
  bool done = false;
  engine::Handle<engine::AudioSource> audioSource;
  engine::Handle<engine::GameObject> monke;
  std::string localizedString = "CAGE_OPEN";  // key in "Game_Interactables"
  engine::Handle<engine::Renderer> meshRenderer;
  engine::Handle<engine::Collider> collider;

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override;
};

// A character's statue: touched, it bursts 1 s later into a boss (half as strong again when the
// character's requirement is already met); beating the boss completes the requirement.
class InteractableCharacterFight : public InteractableSkeletonKingStatue {
 public:
  std::shared_ptr<const CharacterData> character;
  engine::Handle<engine::Material> enemyMat2;  // laid over the boss while it fights

  InteractableCharacterFight() { interactString = "CHARACTER_FIGHT"; }
  void OnBossDied() override;

 protected:
  void SetUpBoss(Enemy& boss) override;
};

// An egg: broken, it hatches three frogs that flee from the player and roam the map while the
// player is far. The last frog gone completes the egg's achievement, or, once that is done, leaves
// an open chest.
class InteractableEgg : public BaseInteractable {
 public:
  struct FrogContainer {
    engine::Handle<engine::Transform> target;
    float lastFoundRandomPositionTime = 0;
    float lockDirectionUntilTime = 0;
  };

  std::shared_ptr<const EnemyData> frogEnemyData;
  std::string unlockAchievement;              // the achievement's id
  std::string localizationEgg = "EGG_BREAK";  // key in "Game_Interactables"
  engine::Handle<engine::Renderer> renderer;
  engine::Handle<engine::Collider> collider;
  engine::Handle<engine::Material> frogMinimapMaterial;
  std::vector<engine::Handle<Enemy>> frogEnemies;
  // Keyed by the frog; the key is only compared, the frog itself is read through frogEnemies.
  std::unordered_map<const Enemy*, FrogContainer> frogTargets;
  engine::Handle<engine::GameObject> breakFx;
  bool done = false;
  float playerDistanceThreshold = 40;
  float lockDirectionTime = 10;
  float newRandomDirectionInterval = 8;

  static constexpr int frogCount = 3;
  static constexpr float targetAhead = 20;   // the fleeing frog's target, ahead of it
  static constexpr float targetReached = 2;  // horizontal distance at which a roaming frog picks anew
  static constexpr float edgeDistance = 10;  // from the stage box's side on x or z

  InteractableEgg() { showOutline = true; }

  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !done; }
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // One frame of a frog's steering, with the player at `player`.
  void SteerFrog(Enemy& frog, FrogContainer& container, engine::Vector3 player);

 private:
  void OnEnemyReleased(Enemy* enemy);
  uint64_t released_ = 0;
};
