/*
 * Answers animation events with particles, sounds and footstep dust. The names bound in each
 * Declare lead to handlers that all end in Step, which places an object from the current stage's
 * footstep pool.
 */
#include "fx/animation_effects.h"

#include "core/pools/stage_pools.h"
#include "fx/audio/random_sfx.h"
#include "player/player_animations.h"

void AnimationEffect::PlayEffect(int index) {
  // The size is cast to int so the comparison stays signed: with 3 entries, 0 to 2 pass, while -1
  // and 3 return.
  if (index < 0 || index >= static_cast<int>(particles.size())) return;
  if (engine::ParticleSystem* ps = particles[static_cast<std::size_t>(index)].get()) ps->Play();
}

void AnimationEffect::PlayAudio(int index) {
  if (index < 0 || index >= static_cast<int>(audioSources.size())) return;
  if (RandomSfx* sfx = audioSources[static_cast<std::size_t>(index)].get()) sfx->Play(0, 1);
}

void AnimationFootstepFx::Declare(engine::TypeBuilder& t) {
  t.Method("LeftFoot", &AnimationFootstepFx::LeftFoot);
  t.Method("RightFoot", &AnimationFootstepFx::RightFoot);
}

void AnimationFootstepFx2::Declare(engine::TypeBuilder& t) {
  // Keeps the base names bound too, so a model may fire either set.
  AnimationFootstepFx::Declare(t);
  t.Method("LeftFoot2", &AnimationFootstepFx2::LeftFoot2);
  t.Method("RightFoot2", &AnimationFootstepFx2::RightFoot2);
}

void AnimationFootstepFx::Step(engine::Transform* foot) {
  StagePools* pools = StagePools::Current();
  if (!foot || !pools || !pools->footstepPool) return;
  engine::GameObject* dust = pools->footstepPool->Get().get();
  if (!dust) return;
  // Placed before the component below is added, because adding it already plays a step.
  dust->transform().SetPositionAndRotation(foot->position(), engine::Quaternion::LookRotation(-transform().forward()));
  // Added once per pooled puff, while active: it picks its sounds and plays the first step now.
  if (!dust->GetComponent<FootstepFx>()) dust->AddComponent<FootstepFx>();
}

void InstallAnimationFootstepFx() {
  PlayerModelHooks::addFootstepFx = [](engine::GameObject& model, engine::Transform* leftFoot,
                                       engine::Transform* rightFoot) {
    auto* steps = model.AddComponent<AnimationFootstepFx>();
    steps->leftFoot = leftFoot;
    steps->rightFoot = rightFoot;
  };
}

// Only the hook is cleared; models that already carry the receiver keep it.
void RemoveAnimationFootstepFx() { PlayerModelHooks::addFootstepFx = nullptr; }
