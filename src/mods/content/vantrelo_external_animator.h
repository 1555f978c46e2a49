#pragma once
// The clip sampler of a content character's model. A content model brings loose clips and no
// controller, so this component picks a clip every frame from the player's movement state and poses
// the model with it: surfing (with a surf clip) > in the air or jumping (with a jump clip) > moving
// (run above speed 8 with input 0.5 or more, when there is a run clip; walk otherwise) > standing
// (idle, or the walk clip's first frame without an idle clip). The model's plain animator gives only
// its presence and its playback speed; nothing plays while the game clock is paused.
#include <memory>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

class VantreloExternalCharacterData;

class VantreloExternalAnimator : public engine::Component {
 public:
  static constexpr float runSpeed = 8;     // above it a moving model may run
  static constexpr float runInput = 0.5f;  // the least input magnitude that runs

  engine::Handle<engine::Animator> animator;
  std::shared_ptr<const engine::AnimationClip> idle, walk, run, jump, surf;
  std::shared_ptr<const engine::AnimationClip> current;
  engine::Handle<engine::GameObject> surfboard;
  bool moving = false;
  bool grounded = true;
  bool jumping = false;
  bool surfing = false;
  float speed = 0;
  float inputMagnitude = 1;
  float time = 0;

  // The record's clips are found by their "key/name" in the loaded bundles; a name that none holds
  // leaves that clip out. The surfboard child (by exact name, inactive ones too) is hidden.
  void Initialize(engine::Animator* modelAnimator, const VantreloExternalCharacterData& data);
  void SetMovementState(bool isGrounded, bool isJumping, bool isSurfing, float velocity, float movementInput);
  void SetMoving(bool value) { moving = value; }

  void Update() override;

  // The clip a frame would play now (none: nothing plays).
  const engine::AnimationClip* Choose() const;
};
