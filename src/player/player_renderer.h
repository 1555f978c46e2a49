#pragma once
// The player's character model: built from the character data, dressed in the player's own copies
// of the material preset in the chosen skin, wearing the chosen hat, and answering the game (the
// shield outline, the damage flash, status-effect tints, the pose on the ground and the animator's
// parameters). The character-selection preview uses the same component without a movement.
//
//   SetCharacter: end the flash -> hat to the scene root -> old model gone -> skin from the saves
//     -> facing -> model instantiated -> SetSkin -> layer check -> hips/torso -> SetHat -> outlines
//     -> A_CharacterSet
//
// A content-package character (VantreloExternalCharacterData) takes its model from its bundle and
// keeps the model's own materials, as copies this component owns and destroys (at the next
// SetCharacter or its own destruction): no skin, tints by moving the base colour toward the effect
// colour, an outline on every renderer, a hat anchor on the head bone that wears hats as Fox does,
// and a clip sampler (VantreloExternalAnimator) in place of the animator's parameters.
//
// Index: [Configured] [State] [Lifecycle] [Model] [Feedback] [Pose]
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/damage_container.h"
#include "core/enums/character.h"
#include "core/enums/status_effect.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

class CharacterData;
class SkinData;
class HatData;
class PlayerInventory;
class PlayerHealth;
class PlayerMovement;
class Outline;
class VantreloExternalAnimator;

class PlayerRenderer : public engine::Component {
 public:
  // ---- [Configured] ---------------------------------------------------------------------------
  engine::Handle<PlayerMovement> playerMovement;  // absent in the preview
  engine::Handle<engine::Animator> animator;      // the model's
  engine::Handle<engine::Material> damageFlash;
  engine::Handle<engine::Material> defaultMaterial;  // not used here
  engine::Handle<engine::SkinnedMeshRenderer> renderer;
  engine::Handle<engine::Transform> hatTransform;
  engine::Handle<engine::MeshRenderer> hatRenderer;
  engine::Handle<engine::MeshFilter> hatFilter;
  engine::Handle<engine::Transform> hips, torso;
  engine::Quaternion desiredLookRotation;
  float rotationSpeed = 15;  // not read: the facing turns at once
  float stoppedMovingAtTime = 0;
  float movingToIdleTimeout = 0.1f;
  bool moving = false;
  float resetMaterialTime = 0;
  engine::Handle<engine::GameObject> rendererObject;
  // A content-package model's state (empty otherwise).
  struct ExternalTint {
    std::string property;  // "_BaseColor", else "_Color"
    engine::Color original;
  };
  engine::Handle<VantreloExternalAnimator> externalAnimator;
  engine::Handle<engine::Transform> externalHatAnchor;
  std::vector<engine::Handle<engine::Renderer>> externalRenderers;
  std::vector<engine::Handle<Outline>> externalOutlines;
  std::vector<std::vector<engine::Handle<engine::Material>>> externalBeforeFlash;
  std::vector<engine::Handle<engine::Material>> externalOwnedMaterials;
  std::vector<std::pair<engine::Handle<engine::Material>, ExternalTint>> externalTints;
  static constexpr float externalTintShare = 0.45f;

  // ---- [State] --------------------------------------------------------------------------------
  static inline engine::Event<const CharacterData*> A_CharacterSet;
  std::shared_ptr<const CharacterData> characterData;
  std::shared_ptr<const SkinData> skinData;
  std::vector<engine::Handle<engine::Renderer>> subRenderers;  // not used
  std::optional<std::vector<engine::Handle<engine::Material>>> activeMaterials;
  std::vector<engine::Handle<engine::Material>> allMaterials;
  static constexpr engine::Color defaultGoochDarkColor{0.5019608f, 0.5019608f, 0.5019608f, 1.0f};
  std::shared_ptr<const HatData> currentHat;
  bool isDamageFlash = false;
  std::vector<engine::Handle<engine::Material>> beforeDamageFlashMaterials;
  bool shieldActive = false;
  engine::Handle<Outline> outline, hatOutline;
  engine::Color shieldColor{0.35f, 0.8f, 1.0f, 1.0f};
  engine::Color colorFreeze{0.45f, 0.85f, 1.0f, 1.0f};
  engine::Color colorMud{0.45f, 0.3f, 0.12f, 1.0f};
  engine::Color poisonColor{0.35f, 0.95f, 0.2f, 1.0f};
  engine::Color colorNothing{0, 0, 0, 0};
  engine::Vector3 smoothedNormal = engine::Vector3::up;
  engine::Vector3 lastValidMoveDirection;
  float smoothingMultiplier = 1;

  static constexpr float flashTime = 0.15f;
  static constexpr float shieldOutlineWidth = 6;
  static constexpr float normalSmoothing = 14;

  // ---- Seams ----
  // The root object's player material preset, installed by the run layer at boot.
  static inline std::function<engine::Material*()> playerMaterialPreset;
  // The device's graphics shader level and whether it is Android: the engine's unless a test sets them.
  static inline std::function<int()> shaderLevel;
  static inline std::function<bool()> isAndroid;
  static int ShaderLevel();
  static bool IsAndroid();

  // ---- [Lifecycle] ----------------------------------------------------------------------------
  // The model holder of a player root: a child "PlayerModel" on the "Player" layer with this
  // component, wired to the root's movement and MyPlayer.
  static PlayerRenderer* AddTo(engine::GameObject& playerRoot);
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // ---- [Model] --------------------------------------------------------------------------------
  void SetCharacter(std::shared_ptr<const CharacterData> data, PlayerInventory* inventory,
                    engine::Vector3 spawnDir);
  void CreateMaterials(int count);
  // Without a model the choice is stored and nothing else changes.
  void SetSkin(std::shared_ptr<const SkinData> skin);
  void SetHat(std::shared_ptr<const HatData> hat);
  void SetMaterial(engine::Material* material);
  void SetRim(engine::Color color, float size);
  void SetRimOff();
  void SetOutlineColor(engine::Color color);
  const HatData* GetCurrentHat() const { return currentHat.get(); }
  bool HasRenderer() const { return rendererObject.get() != nullptr; }
  // Destroys a content-package model's material copies and forgets its renderers and flash lists.
  void ReleaseExternalMaterials();
  // The tint a content material records, or none.
  const ExternalTint* FindExternalTint(const engine::Material* material) const;

  // ---- [Feedback] -----------------------------------------------------------------------------
  void OnInventoryInit(PlayerInventory* inventory);
  void OnHeal(PlayerHealth* ph, float amount, bool isShield);
  void OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage);
  void OnDeath();
  void OnPause(bool paused);
  void OnStatusEffectAdded(EStatusEffect effect, bool newEffect);
  void OnStatusEffectRemoved(EStatusEffect effect);
  void ForceWalkAnimation();
  void ForceMoving(bool b);
  void SetIdle();
  void ForceRotation(engine::Vector3 dir);
  void ResetMaterial();
  void ChangeShield(bool on);
  void RefreshPlayerOutlines();
  void RefreshStatusEffectColor();

  // ---- [Pose] ---------------------------------------------------------------------------------
  // The per-frame update (skipped without a model, an animator or a movement, at animator speed 0,
  // while paused or in the camera's portal shot).
  void UpdatePose();

 private:
  void Subscribe(bool on);
  bool BuildExternalModel(engine::GameObject& model);
  void MakeExternalHatAnchor();
  void SetExternalHat();
  // The main renderer's world bounds on one axis over this component's world scale on it.
  float ExternalBoundsAlong(int axis) const;
  bool IsExternal() const { return external_; }
  bool subscribed_ = false;
  bool external_ = false;                  // the model was built as a content-package model
  engine::Handle<engine::Mesh> bodyMesh_;  // meshDefault, restored by every hat change
};
