/*
 * Poses a model by sampling one clip per frame. Initialize resolves the clips, the setters record
 * the player's state, and Update turns that state into a clip and a time. SetMovementState leaves
 * `moving` alone, so SetMoving must be called as well.
 */
#include "mods/content/vantrelo_external_animator.h"

#include <cmath>

#include "core/data/external_data.h"
#include "core/time/my_time.h"
#include "engine/assets/assets.h"
#include "engine/loop/loop.h"

namespace {

std::shared_ptr<const engine::AnimationClip> FindClip(const std::string& keyAndName) {
  if (keyAndName.empty()) return nullptr;
  const engine::BundleAsset* asset = engine::AssetBundle::FindAsset(engine::AssetKind::Clip, keyAndName);
  return asset ? asset->clip : nullptr;
}

}  // namespace

void VantreloExternalAnimator::Initialize(engine::Animator* modelAnimator,
                                          const VantreloExternalCharacterData& data) {
  animator = modelAnimator;
  idle = FindClip(data.idleAnimation);
  walk = FindClip(data.walkAnimation);
  run = FindClip(data.runAnimation);
  jump = FindClip(data.jumpAnimation);
  surf = FindClip(data.surfAnimation);
  surfboard.Reset();
  if (!data.surfboard.empty())
    if (engine::Transform* board = transform().FindChild(data.surfboard, true)) {
      surfboard = &board->gameObject();
      board->gameObject().SetActive(false);
    }
  time = 0;
  moving = false;
  current.reset();
  // Gives the model a pose before the first Update.
  if (animator && walk) walk->SampleAnimation(gameObject(), 0);
}

void VantreloExternalAnimator::SetMovementState(bool isGrounded, bool isJumping, bool isSurfing,
                                                float velocity, float movementInput) {
  grounded = isGrounded;
  jumping = isJumping;
  surfing = isSurfing;
  speed = velocity;
  inputMagnitude = movementInput;
}

const engine::AnimationClip* VantreloExternalAnimator::Choose() const {
  if (surfing && surf) return surf.get();
  if ((!grounded || jumping) && jump) return jump.get();
  // Without a walk clip this can return null, and Update then leaves the pose as it is.
  if (moving) return run && speed > runSpeed && inputMagnitude >= runInput ? run.get() : walk.get();
  return idle ? idle.get() : walk.get();
}

void VantreloExternalAnimator::Update() {
  engine::Animator* a = animator.get();
  if (!a || a->speed <= 0 || MyTime::paused) return;
  const bool surfingNow = surfing && surf;
  // Runs before a clip is chosen, so the board follows the surfing state even when nothing plays.
  if (engine::GameObject* board = surfboard.get(); board && board->activeSelf() != surfingNow)
    board->SetActive(surfingNow);
  const engine::AnimationClip* chosen = Choose();
  if (!chosen || chosen->length <= 0) return;
  if (chosen != current.get()) {
    // The chosen clip is one of the five held above.
    for (const auto* held : {&surf, &jump, &run, &walk, &idle})
      if (held->get() == chosen) current = *held;
    time = 0;
    chosen->SampleAnimation(gameObject(), 0);
  }
  if (!moving && chosen == walk.get()) return;  // standing without an idle clip: the walk's first frame
  // Wraps at the clip's end: with length 1, time 0.95 plus a step of 0.1 gives 0.05.
  time = std::fmod(time + engine::Time::deltaTime() * MyTime::timeScale * a->speed, chosen->length);
  chosen->SampleAnimation(gameObject(), time);
}
