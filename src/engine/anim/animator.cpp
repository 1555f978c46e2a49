// The Animator: parameters, layer states, transitions, events and posing.
#include <algorithm>
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"

namespace engine {

namespace {

struct AnimState {
  std::vector<Handle<Animator>> enabled;  // in enable order
  // Refilled by EvaluateAll on each pass and kept between frames, so its storage is reused rather
  // than allocated again.
  std::vector<Handle<Animator>> scratch;  // the frame's copy, so enabling during events is safe
};
AnimState& S() {
  static AnimState s;
  return s;
}

// The animation phase comes back after every engine reset, with the first animator enabled.
void EnsureLoopHook() {
  // Two separate guards: listening registers the reset callback once for the whole run, while
  // installedFor remembers the reset count the hook was added under. After a reset the count
  // differs, so the next OnEnable adds the hook again; within one count, further animators return
  // early and EvaluateAll is not hooked twice.
  static bool listening = false;
  static int64_t installedFor = -1;
  if (installedFor == Engine::resetCount()) return;
  installedFor = Engine::resetCount();
  Engine::AddHook(LoopPhase::Animation, [] { Animator::EvaluateAll(); });
  if (!listening) {
    listening = true;
    Engine::OnReset([] {
      S().enabled.clear();
      S().scratch.clear();
    });
  }
}

}  // namespace

void Animator::Declare(TypeBuilder& t) { (void)t; }

// Joins the end of the list, so animators are evaluated in the order they were enabled, from the
// next EvaluateAll pass on.
void Animator::OnEnable() {
  EnsureLoopHook();
  S().enabled.push_back(this);
}

void Animator::OnDisable() {
  auto& list = S().enabled;
  Handle<Animator> self(this);
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

// Walks the copy, because an animation event can enable or disable animators and so change
// s.enabled in mid-loop. An animator disabled or destroyed earlier in the pass is still in the
// copy, which is why each handle is resolved and checked again right before its turn.
void Animator::EvaluateAll() {
  AnimState& s = S();
  s.scratch.assign(s.enabled.begin(), s.enabled.end());
  const float dt = Time::deltaTime();
  for (const Handle<Animator>& h : s.scratch)
    if (Animator* a = h.get(); a && a->isActiveAndEnabled()) a->Evaluate(dt);
}

// ---- parameters ----------------------------------------------------------------------------

Animator::Param* Animator::FindParam(std::string_view name) {
  for (Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

// Finds or creates the parameter behind every setter. The type matters only for a new entry; an
// existing parameter keeps the type it was declared with. The returned reference points into
// params_, so use it at once: the next insertion may move the storage.
Animator::Param& Animator::Slot(std::string_view name, AnimatorControllerParameterType type) {
  if (Param* p = FindParam(name)) return *p;
  Param p;
  p.name = std::string(name);
  p.type = type;
  // Logged once per unknown name, since the entry added below is found by the next call. Without a
  // controller nothing is logged: values may be set first and are picked up by SetController.
  if (controller_) {
    Log::Warning("Animator on {0}: parameter \"{1}\" does not exist in controller {2}", gameObject().name(), name,
                 controller_->name);
    p.warned = true;
  }
  params_.push_back(std::move(p));
  return params_.back();
}

void Animator::SetBool(std::string_view name, bool value) { Slot(name, AnimatorControllerParameterType::Bool).b = value; }
// Reading never creates an entry: an unknown name gives false here, and 0 from the float and
// integer getters.
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(name);
  return p && p->b;
}
void Animator::SetFloat(std::string_view name, float value) { Slot(name, AnimatorControllerParameterType::Float).f = value; }
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(name);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) { Slot(name, AnimatorControllerParameterType::Int).i = value; }
int Animator::GetInteger(std::string_view name) const {
  const Param* p = FindParam(name);
  return p ? p->i : 0;
}
// A trigger is a bool that stays set until a taken transition consumes it or ResetTrigger clears
// it, so it can wait over many frames for its transition.
void Animator::SetTrigger(std::string_view name) { Slot(name, AnimatorControllerParameterType::Trigger).b = true; }
void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(name)) p->b = false;
}
// Tests the field that belongs to the declared type: a nonzero float or int counts as set, a bool
// or trigger answers its flag, an unknown name is not set.
bool Animator::IsParameterSet(std::string_view name) const {
  const Param* p = FindParam(name);
  if (!p) return false;
  switch (p->type) {
    case AnimatorControllerParameterType::Float: return p->f != 0.0f;
    case AnimatorControllerParameterType::Int: return p->i != 0;
    default: return p->b;
  }
}

// ---- controller ----------------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  layers_.clear();
  bones_.clear();
  // The cached bones are indexed by the old controller's layers, states and curves, so the next
  // posing Evaluate has to run Bind again.
  bound_ = false;
  if (!controller_) return;
  std::vector<Param> kept = std::move(params_);
  params_.clear();
  for (const AnimatorControllerParameter& d : controller_->parameters) {
    Param p;
    p.name = d.name;
    p.type = d.type;
    p.f = d.defaultFloat;
    p.i = d.defaultInt;
    p.b = d.type == AnimatorControllerParameterType::Bool && d.defaultBool;
    // A value survives the change when both name and type match, including a pending trigger. With
    // Float "speed" at 3 and a new default of 1, it stays 3; if the new controller declares
    // "speed" as Int, it starts from the new default. Names the new controller lacks are dropped.
    for (const Param& old : kept)
      if (old.name == p.name && old.type == p.type) {
        p.f = old.f;
        p.i = old.i;
        p.b = old.b;
      }
    params_.push_back(std::move(p));
  }
  layers_.resize(controller_->layers.size());
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    layers_[i].state = controller_->layers[i].defaultState;
    layers_[i].time = 0;
  }
  // Marks every layer as just entered, so events at time 0 of the default states fire too.
  entered_.assign(layers_.size(), true);
}

bool Animator::HasState(int layer, std::string_view stateName) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return false;
  return controller_->layers[static_cast<std::size_t>(layer)].FindState(stateName) >= 0;
}

// Switches a layer to a state directly, without looking at transitions. A negative layer searches
// the layers in order and takes the first one that has the name; an index past the last layer ends
// in the same warning as an unknown state.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!controller_) {
    Log::Warning("Animator on {0}: Play(\"{1}\") without a controller", gameObject().name(), stateName);
    return;
  }
  int found = -1, foundLayer = -1;
  if (layer >= 0) {
    if (layer < layerCount()) found = controller_->layers[static_cast<std::size_t>(layer)].FindState(stateName);
    foundLayer = layer;
  } else {
    for (int l = 0; l < layerCount() && found < 0; ++l) {
      found = controller_->layers[static_cast<std::size_t>(l)].FindState(stateName);
      foundLayer = l;
    }
  }
  if (found < 0) {
    Log::Warning("Animator on {0}: state \"{1}\" could not be found in layer {2}", gameObject().name(), stateName,
                 layer);
    return;
  }
  LayerState& ls = layers_[static_cast<std::size_t>(foundLayer)];
  const AnimatorState& st = controller_->layers[static_cast<std::size_t>(foundLayer)].states[static_cast<std::size_t>(found)];
  const float length = st.clip ? st.clip->length : 0.0f;
  // A time that is not finite means no start time was asked for. Calling Play every frame in that
  // way does not restart the current state, while a finite 0 does.
  const bool timed = std::isfinite(normalizedTime);
  if (!timed && ls.state == found) return;  // the current state goes on
  ls.state = found;
  // Layer time is kept in seconds: 0.5 on a 2 s clip starts at 1 s. Without a clip, or with a zero
  // length, it starts at 0.
  ls.time = timed && length > 0 ? normalizedTime * length : 0.0f;
  entered_[static_cast<std::size_t>(foundLayer)] = true;
}

// For a layer out of range or a missing controller the info comes back with its defaults, and
// IsName then answers false. The state pointer refers into the controller, so don't keep it past a
// controller change.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!controller_ || layer < 0 || layer >= layerCount()) return info;
  const AnimatorControllerLayer& cl = controller_->layers[static_cast<std::size_t>(layer)];
  const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  info.state = &cl.states[static_cast<std::size_t>(ls.state)];
  info.layerName = cl.name;
  info.length = info.state->clip ? info.state->clip->length : 0.0f;
  // Not wrapped for looping clips: 2.5 s into a 1 s clip gives 2.5, that is two full rounds and a
  // half.
  info.normalizedTime = info.length > 0 ? ls.time / info.length : 0.0f;
  info.speed = info.state->speed;
  return info;
}

// Accepts the bare state name or the name with its layer in front. The total length is compared
// first, which keeps the index and substr calls in range: "Base.Run" needs 4 + 1 + 3 = 8
// characters.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  if (!state) return false;
  if (name == state->name) return true;
  // "Layer.State"
  return name.size() == layerName.size() + 1 + state->name.size() && name.substr(0, layerName.size()) == layerName &&
         name[layerName.size()] == '.' && name.substr(layerName.size() + 1) == state->name;
}

// ---- evaluation ----------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Param* p = FindParam(c.parameter);
    const float f = !p ? 0.0f
                    : p->type == AnimatorControllerParameterType::Float ? p->f
                    : p->type == AnimatorControllerParameterType::Int   ? static_cast<float>(p->i)
                                                                        : (p->b ? 1.0f : 0.0f);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = f != 0.0f; break;
      case AnimatorConditionMode::IfNot: ok = f == 0.0f; break;
      case AnimatorConditionMode::Greater: ok = f > c.threshold; break;
      case AnimatorConditionMode::Less: ok = f < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = f == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = f != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Called for the taken transition alone, so a failed attempt leaves its triggers pending. Layers
// share the parameters and run in order: a trigger used up by layer 0 is no longer set when layer
// 1 is checked.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (Param* p = FindParam(c.parameter); p && p->type == AnimatorControllerParameterType::Trigger) p->b = false;
}

// Sends the events in the span after from, up to and including to; both are unwrapped layer times
// in seconds. Leaving out the start keeps an event on a frame boundary from firing in both frames.
// With inclusive, from counts as well, or an event at time 0 would be missed on entry.
void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool inclusive, int layer, int state) {
  if (clip.events.empty() || to < from || clip.length <= 0) return;
  auto call = [&](const AnimationEvent& e) {
    if (e.stringParameter.empty()) gameObject().SendMessage(e.functionName);
    else gameObject().SendMessage(e.functionName, e.stringParameter);
    // An event that changed the state (Play) or the controller ends this layer's events.
    return controller_ && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].state == state;
  };
  if (!clip.loop) {
    for (const AnimationEvent& e : clip.events)
      if ((inclusive ? e.time >= from : e.time > from) && e.time <= to)
        if (!call(e)) return;
    return;
  }
  const float L = clip.length;
  // With L = 1, from = 0.9 and to = 1.2 the cycles are 0 and 1. Cycle 0 covers events after 0.9 up
  // to the clip's end; cycle 1 shifts the span to -0.1..0.2 and so picks up events from 0 to 0.2.
  const float firstCycle = std::floor(from / L);
  const float lastCycle = std::floor(to / L);
  // A frame longer than a few cycles fires each event a few times, not without bound.
  for (float k = firstCycle; k <= lastCycle && k <= firstCycle + 3; k += 1.0f) {
    const float lo = from - k * L, hi = to - k * L;
    for (const AnimationEvent& e : clip.events)
      if ((inclusive && k == firstCycle ? e.time >= lo : e.time > lo) && e.time <= hi)
        if (!call(e)) return;
  }
}

// Looks up the bones once, so that posing needs no name search per frame. bones_ is indexed by
// layer, state and curve, in the clip's curve order that Pose relies on. An empty bone name means
// the animator's own object; a state without a clip keeps an empty list.
void Animator::Bind() {
  bones_.clear();
  if (!controller_) return;
  Transform& root = transform();
  bones_.resize(controller_->layers.size());
  for (std::size_t l = 0; l < controller_->layers.size(); ++l) {
    const auto& states = controller_->layers[l].states;
    bones_[l].resize(states.size());
    for (std::size_t s = 0; s < states.size(); ++s) {
      if (!states[s].clip) continue;
      for (const ClipCurve& c : states[s].clip->curves)
        bones_[l][s].push_back(c.bone.empty() ? Handle<Transform>(&root) : Handle<Transform>(root.FindChild(c.bone, true)));
    }
  }
  bound_ = true;
}

// Writes the layer's current clip onto the bones. The weight is a switch here: above 0 the values
// are written in full, not blended, so where two layers drive the same property of a bone the
// later layer wins.
void Animator::Pose(int layer) {
  const AnimatorControllerLayer& cl = controller_->layers[static_cast<std::size_t>(layer)];
  if (cl.weight <= 0) return;
  const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  const AnimatorState& st = cl.states[static_cast<std::size_t>(ls.state)];
  if (!st.clip) return;
  const float t = st.clip->ClipTime(ls.time);
  const auto& bones = bones_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(ls.state)];
  for (std::size_t i = 0; i < st.clip->curves.size() && i < bones.size(); ++i) {
    Transform* bone = bones[i].get();
    // A curve whose bone was not found, or has been destroyed since, is skipped; the rest of the
    // clip still plays.
    if (!bone) continue;
    const ClipCurve& c = st.clip->curves[i];
    const Vector3 v = c.Evaluate(t);
    switch (c.property) {
      case ClipProperty::LocalPosition: bone->SetLocalPosition(v); break;
      case ClipProperty::LocalEulerAngles: bone->SetLocalEulerAngles(v); break;
      case ClipProperty::LocalScale: bone->SetLocalScale(v); break;
    }
  }
}

// Per layer: advance the time, fire the events passed, take at most one transition, then pose.
// Events come first, so those reached in this frame still fire when a transition leaves the state.
void Animator::Evaluate(float dt) {
  if (!controller_) return;
  if (applyPose && !bound_) Bind();
  // Keeps the controller alive while events run, even if one of them replaces it.
  std::shared_ptr<const AnimatorController> keep = controller_;
  for (int l = 0; l < layerCount(); ++l) {
    if (controller_ != keep) return;
    const AnimatorControllerLayer& cl = keep->layers[static_cast<std::size_t>(l)];
    LayerState& ls = layers_[static_cast<std::size_t>(l)];
    const int state = ls.state;
    const AnimatorState& st = cl.states[static_cast<std::size_t>(state)];
    const float step = dt * speed * st.speed;
    const float t0 = ls.time;
    // The time never runs backwards: with a zero or negative speed it stands still and no events
    // fire, but transitions are still checked and the pose is still written.
    if (step > 0) ls.time += step;
    const bool inclusive = entered_[static_cast<std::size_t>(l)];
    // Cleared before the events run, so that a Play called from an event can set it again for the
    // state it enters.
    entered_[static_cast<std::size_t>(l)] = false;
    if (st.clip && step > 0) {
      std::shared_ptr<const AnimationClip> clip = st.clip;
      FireEvents(*clip, t0, ls.time, inclusive, l, state);
      // An event may have replaced the controller; layers_ was then rebuilt and ls must not be
      // touched any more.
      if (controller_ != keep) return;
    }
    // If an event moved the layer to another state, that choice stands for this frame and no
    // transition is looked at.
    if (ls.state == state) {
      const float length = st.clip ? st.clip->length : 0.0f;
      const float nt = length > 0 ? ls.time / length : 0.0f;
      const AnimatorTransition* taken = nullptr;
      // Transitions from any state (from == -1) go first, then those of the current state; within
      // a pass the first match in list order wins. canTransitionToSelf matters in the first pass
      // alone, where it keeps an any-state transition from restarting its own target each frame.
      for (int pass = 0; pass < 2 && !taken; ++pass)
        for (const AnimatorTransition& t : cl.transitions) {
          if (pass == 0 ? t.from != -1 : t.from != state) continue;
          if (pass == 0 && t.to == state && !t.canTransitionToSelf) continue;
          // Exit time counts in clip lengths: 0.9 on a 2 s clip opens at 1.8 s. As nt is not
          // wrapped, it stays open on later rounds of a loop.
          if (t.hasExitTime && nt < t.exitTime) continue;
          if (!ConditionsHold(t)) continue;
          taken = &t;
          break;
        }
      if (taken) {
        ConsumeTriggers(*taken);
        ls.state = taken->to;
        ls.time = 0;
        // The new state is posed at time 0 in this same frame; its events wait for the next
        // Evaluate, which includes the one at 0.
        entered_[static_cast<std::size_t>(l)] = true;
      }
    }
    if (applyPose) Pose(l);
  }
}

}  // namespace engine
