// Clips and controllers: sampling and reading them from content data.
#include <algorithm>
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/json/json.h"
#include "engine/text/text.h"

namespace engine {

// ---- clips ---------------------------------------------------------------------------------

Vector3 ClipCurve::Evaluate(float time) const {
  // Also protects front() and back() below, which need at least one key.
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Few keys per curve: a linear scan beats a search and allocates nothing.
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const ClipKey& b = keys[i];
    // Stops at the first key at or after time. Two keys at the same time make a step: with keys at
    // 0, 1, 1 and 2, time 1 gives the first of the pair, and anything later starts from the
    // second.
    if (time > b.time) continue;
    const ClipKey& a = keys[i - 1];
    const float span = b.time - a.time;
    // Keys at 1 and 3 with time 1.5 give 0.5 / 2 = 0.25. Euler angles are blended as plain
    // numbers: halfway from 350 to 10 is 180, not 0, so a turn across 360 has to be written as 350
    // to 370.
    const float f = span > 0 ? (time - a.time) / span : 1.0f;
    return Vector3::LerpUnclamped(a.value, b.value, f);
  }
  return keys.back().value;
}

// Maps the ever-growing state time to a time inside the clip. A clip without loop holds its last
// pose past the end; a looping one wraps, so 2.5 s of a 1 s clip is 0.5 and exactly 1 s is 0
// again.
float AnimationClip::ClipTime(float stateTime) const {
  // A zero length would make fmod return NaN, so such a clip stays at time 0.
  if (length <= 0) return 0;
  if (!loop) return std::clamp(stateTime, 0.0f, length);
  float t = std::fmod(stateTime, length);
  // fmod keeps the sign of its input: -0.25 with length 1 stays -0.25 and becomes 0.75 here.
  if (t < 0) t += length;
  return t;
}

// Poses an object without an Animator. It searches each bone by name on every call, where
// Animator::Bind does so once, so it costs more when used per frame. Curves whose bone is not
// found are skipped, and no events fire.
void AnimationClip::SampleAnimation(GameObject& root, float time) const {
  const float t = ClipTime(time);
  for (const ClipCurve& c : curves) {
    Transform* bone = c.bone.empty() ? &root.transform() : root.transform().FindChild(c.bone, true);
    if (!bone) continue;
    const Vector3 v = c.Evaluate(t);
    switch (c.property) {
      case ClipProperty::LocalPosition: bone->SetLocalPosition(v); break;
      case ClipProperty::LocalEulerAngles: bone->SetLocalEulerAngles(v); break;
      case ClipProperty::LocalScale: bone->SetLocalScale(v); break;
    }
  }
}

namespace {

Error Fail(std::string_view source, std::string_view what) {
  return Error{1, Format("{0}: {1}", source, what)};
}

// These three readers treat a value of the wrong type like a missing one. Where that must be an
// error, the caller checks the result, as with the empty names below.
float Number(const json::Value* v, float fallback) { return v && v->IsNumber() ? static_cast<float>(v->AsDouble()) : fallback; }
bool Flag(const json::Value* v, bool fallback) { return v && v->type() == json::Value::Type::Bool ? v->AsBool() : fallback; }
std::string Text(const json::Value* v) {
  return v && v->type() == json::Value::Type::String ? v->AsString() : std::string();
}

}  // namespace

// Builds one clip and checks it as it goes; the first problem ends the read with an error that
// names the source. Curves and events are optional, so a clip may be just a name and a length.
Result<std::shared_ptr<AnimationClip>> AnimationClip::FromJson(const json::Value& value, std::string_view source) {
  if (value.type() != json::Value::Type::Object) return Fail(source, "a clip is not an object");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = Text(value.Find("name"));
  if (clip->name.empty()) return Fail(source, "a clip has no name");
  clip->length = Number(value.Find("length"), 1.0f);
  // Written as !(length >= 0) so that NaN fails as well. A length of 0 is allowed: such a clip is
  // sampled at time 0 and FireEvents sends none of its events.
  if (!(clip->length >= 0) || !std::isfinite(clip->length)) return Fail(source, Format("clip {0}: bad length", clip->name));
  clip->loop = Flag(value.Find("loop"), true);
  if (const json::Value* curves = value.Find("curves")) {
    for (const json::Value& cv : curves->Items()) {
      ClipCurve curve;
      // May be empty: the curve then drives the root object itself.
      curve.bone = Text(cv.Find("bone"));
      const std::string prop = Text(cv.Find("property"));
      if (prop == "localPosition") curve.property = ClipProperty::LocalPosition;
      else if (prop == "localEulerAngles") curve.property = ClipProperty::LocalEulerAngles;
      else if (prop == "localScale") curve.property = ClipProperty::LocalScale;
      else return Fail(source, Format("clip {0}: unknown property \"{1}\"", clip->name, prop));
      if (const json::Value* keys = cv.Find("keys"))
        for (const json::Value& k : keys->Items()) {
          if (k.Size() != 4) return Fail(source, Format("clip {0}: a key is not [time, x, y, z]", clip->name));
          ClipKey key;
          key.time = static_cast<float>(k.At(0).AsDouble());
          key.value = {static_cast<float>(k.At(1).AsDouble()), static_cast<float>(k.At(2).AsDouble()),
                       static_cast<float>(k.At(3).AsDouble())};
          curve.keys.push_back(key);
        }
      // Evaluate would answer a default vector for a curve without keys, and posing would write
      // that onto the bone, so it is refused here.
      if (curve.keys.empty()) return Fail(source, Format("clip {0}: a curve of {1} has no keys", clip->name, curve.bone));
      // Evaluate depends on this order. The sort is stable so that two keys at the same time stay
      // as written; swapping them would turn a step around.
      std::stable_sort(curve.keys.begin(), curve.keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
      clip->curves.push_back(std::move(curve));
    }
  }
  if (const json::Value* events = value.Find("events")) {
    for (const json::Value& ev : events->Items()) {
      AnimationEvent e;
      e.time = Number(ev.Find("time"), 0.0f);
      e.functionName = Text(ev.Find("function"));
      e.stringParameter = Text(ev.Find("parameter"));
      // An event without a function would have no message to send when its time is reached.
      if (e.functionName.empty()) return Fail(source, Format("clip {0}: an event names no function", clip->name));
      clip->events.push_back(std::move(e));
    }
    // FireEvents walks the list front to back, so this order is the order in which events of one
    // frame are sent; events at the same time keep their order in the file.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

// ---- controllers ---------------------------------------------------------------------------

int AnimatorControllerLayer::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

// The pointer is borrowed; it lives as long as the controller or another owner of the clip does.
// Null when there is no such clip.
const AnimationClip* AnimatorController::FindClip(std::string_view clipName) const {
  for (const auto& c : clips)
    if (c->name == clipName) return c.get();
  return nullptr;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

Result<std::shared_ptr<const AnimatorController>> AnimatorController::Parse(std::string_view text, std::string_view source) {
  auto doc = json::Parse(text, source);
  if (!doc) return doc.error();
  return FromJson(*doc, source);
}

// Reads in order of dependence: parameters and clips first, then the layers, whose states name
// clips and whose conditions name parameters. Names are resolved here, so an unknown one fails at
// load time rather than while playing.
Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromJson(const json::Value& value,
                                                                               std::string_view source) {
  if (value.type() != json::Value::Type::Object) return Fail(source, "a controller is not an object");
  auto c = std::make_shared<AnimatorController>();
  c->name = Text(value.Find("name"));
  if (const json::Value* params = value.Find("parameters"))
    for (const json::Value& pv : params->Items()) {
      AnimatorControllerParameter p;
      p.name = Text(pv.Find("name"));
      const std::string type = Text(pv.Find("type"));
      if (p.name.empty()) return Fail(source, "a parameter has no name");
      if (c->FindParameter(p.name) >= 0) return Fail(source, Format("parameter {0} is declared twice", p.name));
      const json::Value* def = pv.Find("default");
      if (type == "Bool") {
        p.type = AnimatorControllerParameterType::Bool;
        p.defaultBool = Flag(def, false);
      } else if (type == "Float") {
        p.type = AnimatorControllerParameterType::Float;
        p.defaultFloat = Number(def, 0.0f);
      } else if (type == "Int") {
        p.type = AnimatorControllerParameterType::Int;
        // Read as a float and cut toward zero, so 2.7 becomes 2.
        p.defaultInt = static_cast<int>(Number(def, 0.0f));
      } else if (type == "Trigger") {
        // A trigger takes no default: a "default" in the data is ignored, and SetController starts
        // it cleared.
        p.type = AnimatorControllerParameterType::Trigger;
      } else {
        return Fail(source, Format("parameter {0}: unknown type \"{1}\"", p.name, type));
      }
      c->parameters.push_back(std::move(p));
    }
  if (const json::Value* clips = value.Find("clips"))
    for (const json::Value& cv : clips->Items()) {
      auto clip = AnimationClip::FromJson(cv, source);
      if (!clip) return clip.error();
      // Clip names must be unique, since states pick their clip by name.
      if (c->FindClip((*clip)->name)) return Fail(source, Format("clip {0} is declared twice", (*clip)->name));
      c->clips.push_back(std::move(*clip));
    }
  const json::Value* layers = value.Find("layers");
  // A missing list and an empty one are refused alike.
  if (!layers || layers->Size() == 0) return Fail(source, "the controller has no layer");
  for (const json::Value& lv : layers->Items()) {
    AnimatorControllerLayer layer;
    layer.name = Text(lv.Find("name"));
    layer.weight = Number(lv.Find("weight"), 1.0f);
    if (const json::Value* states = lv.Find("states"))
      for (const json::Value& sv : states->Items()) {
        AnimatorState st;
        st.name = Text(sv.Find("name"));
        if (st.name.empty()) return Fail(source, Format("layer {0}: a state has no name", layer.name));
        if (layer.FindState(st.name) >= 0) return Fail(source, Format("layer {0}: state {1} is declared twice", layer.name, st.name));
        st.speed = Number(sv.Find("speed"), 1.0f);
        const std::string clipName = Text(sv.Find("clip"));
        // A state may go without a clip: it then moves nothing and fires no events, but
        // transitions can still lead in and out of it. A clip that is named must exist. The state
        // shares ownership of it, so several states can use one clip.
        if (!clipName.empty()) {
          for (const auto& clip : c->clips)
            if (clip->name == clipName) st.clip = clip;
          if (!st.clip) return Fail(source, Format("state {0}: unknown clip \"{1}\"", st.name, clipName));
        }
        layer.states.push_back(std::move(st));
      }
    // The Animator indexes the current state without a check, so every layer needs at least one.
    if (layer.states.empty()) return Fail(source, Format("layer {0} has no state", layer.name));
    const std::string def = Text(lv.Find("defaultState"));
    // Without a "defaultState" the layer keeps the index it was created with.
    if (!def.empty()) {
      layer.defaultState = layer.FindState(def);
      if (layer.defaultState < 0) return Fail(source, Format("layer {0}: unknown default state \"{1}\"", layer.name, def));
    }
    // Read after all states of the layer, so a transition may name states in any order. The order
    // of the list matters: of several transitions that could be taken, Evaluate takes the first.
    if (const json::Value* transitions = lv.Find("transitions"))
      for (const json::Value& tv : transitions->Items()) {
        AnimatorTransition t;
        const std::string from = Text(tv.Find("from"));
        const std::string to = Text(tv.Find("to"));
        // -1 stands for any state, but is also what FindState returns for an unknown name; the
        // check on from below tells the two apart. "Any" is therefore reserved: a state of that
        // name can be a target but not a source.
        t.from = from == "Any" ? -1 : layer.FindState(from);
        t.to = layer.FindState(to);
        if (from != "Any" && t.from < 0) return Fail(source, Format("layer {0}: transition from unknown state \"{1}\"", layer.name, from));
        if (t.to < 0) return Fail(source, Format("layer {0}: transition to unknown state \"{1}\"", layer.name, to));
        t.hasExitTime = Flag(tv.Find("hasExitTime"), false);
        // In clip lengths, so the default of 1 waits for one full round; Evaluate looks at it only
        // when hasExitTime is set.
        t.exitTime = Number(tv.Find("exitTime"), 1.0f);
        t.canTransitionToSelf = Flag(tv.Find("canTransitionToSelf"), false);
        if (const json::Value* conds = tv.Find("conditions"))
          for (const json::Value& cv : conds->Items()) {
            AnimatorCondition cond;
            cond.parameter = Text(cv.Find("parameter"));
            // ConditionsHold reads an unknown parameter as 0, so a misspelt name would quietly
            // hold or fail forever; it is caught here instead.
            if (c->FindParameter(cond.parameter) < 0)
              return Fail(source, Format("layer {0}: a condition names unknown parameter \"{1}\"", layer.name, cond.parameter));
            const std::string mode = Text(cv.Find("mode"));
            if (mode == "If") cond.mode = AnimatorConditionMode::If;
            else if (mode == "IfNot") cond.mode = AnimatorConditionMode::IfNot;
            else if (mode == "Greater") cond.mode = AnimatorConditionMode::Greater;
            else if (mode == "Less") cond.mode = AnimatorConditionMode::Less;
            else if (mode == "Equals") cond.mode = AnimatorConditionMode::Equals;
            else if (mode == "NotEqual") cond.mode = AnimatorConditionMode::NotEqual;
            else return Fail(source, Format("layer {0}: unknown condition mode \"{1}\"", layer.name, mode));
            // If and IfNot never look at the threshold, so it can be left out for them.
            cond.threshold = Number(cv.Find("threshold"), 0.0f);
            t.conditions.push_back(std::move(cond));
          }
        layer.transitions.push_back(std::move(t));
      }
    c->layers.push_back(std::move(layer));
  }
  // Handed out as const, so several animators can share one controller; what changes during play
  // is kept in each Animator.
  return std::shared_ptr<const AnimatorController>(std::move(c));
}

}  // namespace engine
