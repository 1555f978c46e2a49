#pragma once
// Effects fired by the animated models' events and by attacks: particle systems by index, the
// footstep dust from the footstep pool, and an attack's end effect.
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

class RandomSfx;

// Particle systems and sounds an animation plays by index; an index outside the list, or an
// unset entry, does nothing.
class AnimationEffect : public engine::Component {
 public:
  std::vector<engine::Handle<RandomSfx>> audioSources;
  std::vector<engine::Handle<engine::ParticleSystem>> particles;

  void PlayEffect(int index);
  void PlayAudio(int index);
};

// Dust at a foot: an object from the footstep pool (at most 10 out, each back 0.6 s of game time
// after it was taken), at the foot, looking opposite to this object's forward. The puff sounds the
// footsteps of the character playing when it was first taken (FootstepFx, given to it then). The
// player's models get one with their two feet bones (InstallAnimationFootstepFx).
class AnimationFootstepFx : public engine::Component {
 public:
  engine::Handle<engine::Transform> leftFoot, rightFoot;

  static void Declare(engine::TypeBuilder& t);
  void LeftFoot() { Step(leftFoot.get()); }
  void RightFoot() { Step(rightFoot.get()); }

 protected:
  void Step(engine::Transform* foot);
};

// Makes the player's model templates carry the receiver above (the player layer's hook).
void InstallAnimationFootstepFx();
void RemoveAnimationFootstepFx();

// The same for models whose events carry the other names.
class AnimationFootstepFx2 : public AnimationFootstepFx {
 public:
  static void Declare(engine::TypeBuilder& t);
  void LeftFoot2() { Step(leftFoot.get()); }
  void RightFoot2() { Step(rightFoot.get()); }
};

// Plays its particle system every time its object is enabled.
class AttackEndFx : public engine::Component {
 public:
  engine::Handle<engine::ParticleSystem> ps;

  void OnEnable() override {
    if (engine::ParticleSystem* system = ps.get()) system->Play();
  }
};
