// CPU particle systems: emission (rate and bursts), shapes, motion, fades, and the play state.
// Drawing is the driver's (frame.cpp): it reads particles() and WorldPosition/WorldSize.
#include <algorithm>
#include <cmath>

#include "engine/loop/loop.h"
#include "engine/render/components_internal.h"

namespace engine {
namespace {

// Advances each system through one routine, Step, which Update, Play, Simulate and Emit call. Step
// ages the live particles, spends the start delay, then turns the cycle's time into calls of
// EmitOne, which builds particles from the system's own generator. Restart puts the clock,
// generator and burst tables back to time 0; enabling only sets a pending flag, and the next Step
// does the restart. A stopped system keeps stepping until its last particle has died. The control
// calls share one scratch list to reach child systems.
constexpr float kGravity = -9.81f;
constexpr float kSimulateStep = 1.0f / 30.0f;

// Auto seeds come from one sequence that restarts with the engine, so a seeded run draws the same
// effects every time and the global generator is never touched.
uint32_t& SeedCounter() {
  // The reset listener is added on the first call only; without the flag each new seed would
  // register another one.
  static uint32_t counter = 0;
  static bool listening = false;
  if (!listening) {
    listening = true;
    Engine::OnReset([] { counter = 0; });
  }
  return counter;
}

uint32_t NextAutoSeed() {
  // A Weyl step spreads neighbouring systems' seeds apart.
  return (++SeedCounter()) * 0x9E3779B9u;
}

float Draw(RandomStream& rng, const ParticleRange& r) {
  // A constant takes no number from the generator, so turning a constant into a range shifts the
  // later draws of a seeded effect.
  if (r.min == r.max) return r.max;
  return r.min + (r.max - r.min) * rng.value();
}

Color LerpColor(Color a, Color b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color Multiply(Color a, Color b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

std::vector<ParticleSystem*>& Scratch() {
  static std::vector<ParticleSystem*> scratch;
  return scratch;
}

}  // namespace

// ---- [Modules] -----------------------------------------------------------------------------------
ParticleBurst ParticleSystem::EmissionModule::GetBurst(int index) const {
  if (index < 0 || index >= burstCount()) return {};
  return bursts[static_cast<std::size_t>(index)];
}

void ParticleSystem::EmissionModule::SetBurst(int index, const ParticleBurst& burst) {
  if (index < 0 || index >= burstCount()) return;
  bursts[static_cast<std::size_t>(index)] = burst;
}

// ---- [Lifecycle] ---------------------------------------------------------------------------------
ParticleSystem::ParticleSystem() = default;

// A copy takes the configuration only: no particles, stopped, and (auto seeding) a seed of its own
// given in Awake.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      velocityOverLifetime(other.velocityOverLifetime),
      colorOverLifetime(other.colorOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      material(other.material),
      renderingEnabled(other.renderingEnabled),
      useAutoRandomSeed(other.useAutoRandomSeed),
      randomSeed(other.randomSeed) {}

void ParticleSystem::Awake() {
  // Auto seeding overwrites a randomSeed set earlier; turn useAutoRandomSeed off before Awake to
  // keep a chosen seed.
  if (useAutoRandomSeed) randomSeed = NextAutoSeed();
  rng_.InitState(static_cast<int32_t>(randomSeed));
}

void ParticleSystem::OnEnable() {
  auto& list = render::Live().particleSystems;
  // The driver's list holds raw pointers, one per system, so OnDisable has to take out what is
  // added here.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  if (main.playOnAwake) {
    // Started from time 0 by its first update, so a system configured right after it was added
    // (or re-enabled) starts with the settings it has by then.
    state_ = State::Playing;
    emitting_ = true;
    restartPending_ = true;
  }
}

void ParticleSystem::OnDisable() {
  auto& list = render::Live().particleSystems;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
  particles_.clear();
  state_ = State::Stopped;
  emitting_ = false;
  restartPending_ = false;
}

// Paused systems freeze, and stopped ones go on only while particles are left to fly out.
void ParticleSystem::Update() {
  if (state_ == State::Paused) return;
  if (state_ == State::Stopped && particles_.empty()) return;
  float dt = (main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * main.simulationSpeed;
  // Written as a negation so that a NaN step is refused along with zero and negative ones. A
  // pending restart still runs with a step of 0, so a system enabled while the clock stands still
  // shows its time 0 bursts.
  if (!(dt > 0)) {
    if (!restartPending_) return;
    dt = 0;
  }
  Step(dt);
}

// ---- [Control] -----------------------------------------------------------------------------------
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  // Children first collected, then visited, so a visit may not disturb the walk. Not re-entrant,
  // and nothing a visit does calls back in here.
  std::vector<ParticleSystem*>& systems = Scratch();
  systems.clear();
  gameObject().GetComponentsInChildren(systems, false);
  // The search may leave this system out, yet a call on it must still act on it, so it is put in
  // front.
  if (std::find(systems.begin(), systems.end(), this) == systems.end()) systems.insert(systems.begin(), this);
  for (ParticleSystem* ps : systems) f(*ps);
  systems.clear();
}

// Reseeding here makes each play with the same seed and settings repeat the same effect. The start
// delay is the first number drawn. State and the emitting flag are left to the caller.
void ParticleSystem::Restart() {
  restartPending_ = false;
  particles_.clear();
  rng_.InitState(static_cast<int32_t>(randomSeed));
  time_ = 0;
  emitAccumulator_ = 0;
  delay_ = Draw(rng_, main.startDelay);
  burstCyclesDone_.assign(emission.bursts.size(), 0);
  burstNext_.resize(emission.bursts.size());
  for (std::size_t i = 0; i < emission.bursts.size(); ++i) burstNext_[i] = emission.bursts[i].time;
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.state_ == State::Playing) {
      // Enabled but not yet stepped: the pending restart runs now, so particles due at time 0
      // exist when Play returns.
      if (ps.restartPending_) ps.Step(0);
      return;
    }
    if (ps.state_ == State::Paused) {
      // The emitting flag is left as it was, so a system paused while its last particles flew out
      // resumes without emitting.
      ps.state_ = State::Playing;
      return;
    }
    // A new cycle; particles still alive from the last one keep flying.
    std::vector<Particle> alive;
    // Restart clears particles_, so the survivors are held aside during it and swapped back
    // afterwards.
    alive.swap(ps.particles_);
    ps.Restart();
    alive.swap(ps.particles_);
    ps.state_ = State::Playing;
    ps.emitting_ = true;
    ps.Step(0);
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
    ps.state_ = State::Stopped;
    ps.emitting_ = false;
    // Without this a stopped system would still restart at its next step.
    ps.restartPending_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    // A stopped system with live particles can be paused too, which freezes them in flight.
    if (ps.state_ == State::Playing || !ps.particles_.empty()) ps.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
  if (!std::isfinite(t) || t < 0) t = 0;
  ForSelfAndChildren(withChildren, [t, restart, fixedTimeStep](ParticleSystem& ps) {
    if (restart || ps.state_ == State::Stopped) {
      if (restart) ps.Restart();
      ps.emitting_ = true;
    }
    ps.state_ = State::Playing;
    // A step that carries out a pending restart throws its own time away. Running an empty one
    // first keeps all of t for the loop, and fires bursts due at time 0.
    ps.Step(0);
    float left = t;
    while (left > 0) {
      // The last step takes the remainder: t = 0.05 runs as 0.0333 and then 0.0167.
      float dt = fixedTimeStep ? std::min(left, kSimulateStep) : left;
      ps.Step(dt);
      left -= dt;
    }
    // A system that ended during the loop is already Stopped and stays so.
    if (ps.state_ == State::Playing) ps.state_ = State::Paused;
  });
}

void ParticleSystem::Emit(int count) {
  // A restart left pending would clear the new particles at the next step, so it is done first.
  // Step also calls Emit for bursts, but by then the flag is down, so the two do not recurse.
  if (restartPending_) Step(0);
  for (int i = 0; i < count; ++i) EmitOne();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (state_ == State::Playing || !particles_.empty()) return true;
  if (!withChildren) return false;
  // A local list, because the shared scratch may be in use by a walk over the children.
  std::vector<ParticleSystem*> systems;
  gameObject().GetComponentsInChildren(systems, false);
  for (const ParticleSystem* ps : systems)
    if (ps != this && ps->IsAlive(false)) return true;
  return false;
}

// ---- [Simulation] --------------------------------------------------------------------------------
Vector3 ParticleSystem::Scale() const {
  const Transform& t = transform();
  switch (main.scalingMode) {
    case ParticleSystemScalingMode::Hierarchy:
    case ParticleSystemScalingMode::Shape: return t.lossyScale();
    case ParticleSystemScalingMode::Local: return t.localScale();
  }
  return Vector3::one;
}

float ParticleSystem::WorldSize(const Particle& p) const {
  if (main.scalingMode == ParticleSystemScalingMode::Shape) return p.size;
  Vector3 s = Scale();
  // Quads have one size, so the largest axis counts, sign ignored: size 0.5 under scale (1, -3, 2)
  // draws at 1.5.
  return p.size * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  // World-space particles had scale and rotation applied at birth, so applying them here would
  // count them twice.
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
  const Transform& t = transform();
  Vector3 s = main.scalingMode == ParticleSystemScalingMode::Shape ? Vector3::one : Scale();
  return t.position() + t.rotation() * Vector3(p.position.x * s.x, p.position.y * s.y, p.position.z * s.z);
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Bounds(transform().position(), Vector3::zero);
  Vector3 first = WorldPosition(particles_.front());
  Bounds b(first, Vector3::zero);
  for (const Particle& p : particles_) {
    Vector3 w = WorldPosition(p);
    float r = WorldSize(p) * 0.75f;  // a quad's half diagonal, rounded up
    b.Encapsulate(Bounds(w, Vector3(r, r, r) * 2.0f));
  }
  return b;
}

namespace {
// A point of the unit shape at distance `length` from the centre, moved into the outer `thickness`
// of the radius (a point at the centre goes to the edge along +x).
Vector3 OuterShare(Vector3 point, float length, float thickness) {
  const float t = Mathf::Clamp(thickness, 0.0f, 1.0f);
  const Vector3 dir = length > 1e-6f ? point / length : Vector3::right;
  // Maps lengths 0..1 onto 1 - t..1. With thickness 0.25 the centre goes to 0.75, length 0.5 to
  // 0.875, and the edge stays at 1.
  return dir * (1 - t + t * length);
}
}  // namespace

void ParticleSystem::EmitOne() {
  // At the limit the particle is dropped before any number is drawn; a negative limit counts as 0.
  if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
  Vector3 pos, dir = Vector3::forward;
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleSystemShapeType::Sphere:
      case ParticleSystemShapeType::Hemisphere: {
        Vector3 in = rng_.insideUnitSphere();
        if (shape.shapeType == ParticleSystemShapeType::Hemisphere) in.z = std::fabs(in.z);
        if (shape.radiusThickness < 1) in = OuterShare(in, in.magnitude(), shape.radiusThickness);
        pos = in * shape.radius;
        // Taken from the unit point rather than pos, so a radius of 0 still sends particles out in
        // every direction.
        dir = in.sqrMagnitude() > 1e-10f ? in.normalized() : Vector3::forward;
        break;
      }
      case ParticleSystemShapeType::Cone: {
        Vector2 c = rng_.insideUnitCircle();
        float a = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
        pos = Vector3(c.x * shape.radius, c.y * shape.radius, 0);
        // The tilt grows with the distance from the axis: at angle 25 the rim leaves at 25
        // degrees, a point halfway out at about 13, and the centre goes straight ahead.
        dir = Vector3(c.x * std::sin(a), c.y * std::sin(a), std::cos(a)).normalized();
        break;
      }
      case ParticleSystemShapeType::Box:
        // A unit cube around the origin; shape.scale below gives it its size, and the particles
        // all head forward.
        pos = Vector3(rng_.value() - 0.5f, rng_.value() - 0.5f, rng_.value() - 0.5f);
        break;
      case ParticleSystemShapeType::Circle: {
        Vector2 c = rng_.insideUnitCircle();
        if (shape.radiusThickness < 1) {
          const Vector3 onEdge = OuterShare(Vector3(c.x, c.y, 0), c.magnitude(), shape.radiusThickness);
          c = Vector2(onEdge.x, onEdge.y);
        }
        pos = Vector3(c.x * shape.radius, c.y * shape.radius, 0);
        dir = c.sqrMagnitude() > 1e-10f ? Vector3(c.x, c.y, 0).normalized() : Vector3::right;
        break;
      }
      case ParticleSystemShapeType::Point: break;
    }
    pos = Vector3(pos.x * shape.scale.x, pos.y * shape.scale.y, pos.z * shape.scale.z);
    if (shape.randomDirectionAmount > 0) {
      Vector3 r = rng_.onUnitSphere();
      Vector3 mixed = Vector3::Lerp(dir, r, shape.randomDirectionAmount);
      // A random direction opposite to dir can cancel it at an amount of 0.5; the unmixed
      // direction is kept then.
      dir = mixed.sqrMagnitude() > 1e-10f ? mixed.normalized() : dir;
    }
  }

  Particle p;
  // The floor keeps the division by startLifetime in Step away from zero.
  p.startLifetime = std::max(1e-4f, Draw(rng_, main.startLifetime));
  p.remainingLifetime = p.startLifetime;
  float speed = Draw(rng_, main.startSpeed);
  p.startSize = Draw(rng_, main.startSize);
  p.size = p.startSize;
  p.rotation = Draw(rng_, main.startRotation);
  // One number blends all four channels, so the colour lies on the line between the two.
  p.startColor = main.randomBetweenColors ? LerpColor(main.startColor, main.startColor2, rng_.value()) : main.startColor;
  // Step does not age a particle in the step that emits it, so the fade's starting values must be
  // set here.
  p.color = colorOverLifetime.enabled ? Multiply(p.startColor, colorOverLifetime.from) : p.startColor;
  if (sizeOverLifetime.enabled) p.size = p.startSize * sizeOverLifetime.from;
  p.randomSeed = rng_.NextUInt();
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
    const Transform& t = transform();
    // Scale is fixed into the position at birth, so moving the object later leaves the particle
    // where it is. Speed is not scaled.
    Vector3 s = Scale();
    p.position = t.position() + t.rotation() * Vector3(pos.x * s.x, pos.y * s.y, pos.z * s.z);
    p.velocity = t.rotation() * dir * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

// Existing particles move before new ones are emitted, so a newborn is first drawn at its birth
// position.
void ParticleSystem::Step(float dt) {
  if (restartPending_) {
    Restart();
    dt = 0;  // the enabling frame is the cycle's time 0
  }
  // Age and move what is already alive.
  if (dt > 0 && !particles_.empty()) {
    Vector3 gravity(0, kGravity * main.gravityModifier, 0);
    // Gravity points down in the world, while local particles move in the object's axes.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
    Vector3 extra;
    if (velocityOverLifetime.enabled) {
      extra = velocityOverLifetime.velocity;
      if (velocityOverLifetime.space != main.simulationSpace)
        extra = velocityOverLifetime.space == ParticleSystemSimulationSpace::World
                    ? transform().InverseTransformDirection(extra)
                    : transform().TransformDirection(extra);
    }
    for (Particle& p : particles_) {
      p.remainingLifetime -= dt;
      p.velocity = p.velocity + gravity * dt;
      // The extra velocity moves the particle without being stored in it, so it does not build up
      // from step to step.
      p.position = p.position + (p.velocity + extra) * dt;
      // Clamped because a particle in its last step can be older than its lifetime until it is
      // removed below.
      float t = Mathf::Clamp01(p.age() / p.startLifetime);
      if (colorOverLifetime.enabled)
        p.color = Multiply(p.startColor, LerpColor(colorOverLifetime.from, colorOverLifetime.to, t));
      if (sizeOverLifetime.enabled) p.size = p.startSize * Mathf::LerpUnclamped(sizeOverLifetime.from, sizeOverLifetime.to, t);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0; }),
                     particles_.end());
  }

  if (state_ != State::Playing || !emitting_) {
    // A cycle that no longer emits ends here, once its last particle is gone.
    if (state_ == State::Playing && particles_.empty()) state_ = State::Stopped;
    return;
  }
  if (delay_ > 0) {
    // With 0.05 s of delay and steps of 0.033, the first step leaves 0.017 and returns; the second
    // uses that up and gives the remaining 0.017 to the cycle.
    delay_ -= dt;
    if (delay_ > 0) return;
    dt = -delay_;  // what is left of the step runs the cycle
    delay_ = 0;
  }

  float duration = std::max(1e-4f, main.duration);
  float from = time_;
  float to = time_ + dt;
  // Emission up to `end` (exclusive of the cycle's end), bursts whose time falls in (from, end] or
  // at the very start of a cycle.
  auto emitUntil = [&](float end) {
    // The tables are sized in Restart, so a burst added during play waits for the next restart.
    for (std::size_t i = 0; i < emission.bursts.size() && i < burstNext_.size(); ++i) {
      const ParticleBurst& b = emission.bursts[i];
      // The floor lets the loop below end for a repeat interval of 0 or less.
      float interval = std::max(1e-3f, b.repeatInterval);
      // Time 0, 3 cycles and interval 0.5 fire at 0, 0.5 and 1. A burst timed exactly at the
      // duration does not fire.
      while ((b.cycles <= 0 || burstCyclesDone_[i] < b.cycles) && burstNext_[i] <= end && burstNext_[i] < duration) {
        // Counted before the chance is drawn, so a burst that fails its chance is used up and not
        // tried again.
        ++burstCyclesDone_[i];
        burstNext_[i] += interval;
        if (b.probability >= 1 || rng_.value() < b.probability) Emit(b.count);
      }
    }
  };
  if (emission.enabled) {
    float rate = std::max(0.0f, Draw(rng_, emission.rateOverTime));
    emitAccumulator_ += rate * dt;
    // The fraction carries over between steps: a rate of 10 at 1/30 s adds 0.33, about one
    // particle every third step.
    while (emitAccumulator_ >= 1) {
      emitAccumulator_ -= 1;
      EmitOne();
    }
  }
  if (to < duration) {
    if (emission.enabled) emitUntil(to);
    time_ = to;
    (void)from;
    return;
  }
  // Bursts still due in the old cycle fire before their tables are reset.
  if (emission.enabled) emitUntil(duration);
  if (!main.loop) {
    time_ = duration;
    // The state stays Playing while particles live on; the check near the top of Step stops it
    // later.
    emitting_ = false;
    if (particles_.empty()) state_ = State::Stopped;
    return;
  }
  // A new cycle: the bursts start over, and those due in the wrapped part fire now.
  time_ = std::fmod(to - duration, duration);
  // With a duration of 5, time 4.99 and a step of 0.03 wrap to 0.02, so a burst at time 0 fires
  // again in this same step.
  for (std::size_t i = 0; i < emission.bursts.size() && i < burstNext_.size(); ++i) {
    burstCyclesDone_[i] = 0;
    burstNext_[i] = emission.bursts[i].time;
  }
  if (emission.enabled) emitUntil(time_);
}

}  // namespace engine
