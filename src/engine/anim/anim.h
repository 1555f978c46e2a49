#pragma once
// Animation: keyframed clips posed onto a transform tree, controllers (parameters, layers, states,
// transitions) read from content data, and the Animator component that runs a controller.
//
//   auto controller = engine::AnimatorController::Parse(text, "content/anim/body.json");
//   auto* animator = model->AddComponent<engine::Animator>();
//   animator->SetController(*controller);
//   animator->SetBool("moving", true);          // the next animation phase walks
//   engine::Engine::RunFrames(30);
//   animator->GetCurrentAnimatorStateInfo(0).IsName("Walking");
//
// Animators are evaluated in the loop's animation phase, on the engine's frame time times
// `speed`, in the order they were enabled. Per layer and frame: the state's time advances, the
// clip's events between the old and the new time call the named methods on the animator's object
// (GameObject::SendMessage, so they must be declared), one transition whose conditions hold is
// taken (any-state transitions first, then the current state's, in data order; triggers it reads
// are consumed), and the current state's clip poses the bones. A state change is immediate (no
// cross-fade). Later layers overwrite what earlier layers posed on the same bones.
//
// Without a controller an animator stores its parameters and does nothing else.
//
// Index: [Clips] [Controllers] [Animator]
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/math/math.h"

namespace engine {

namespace json {
class Value;
}

// ---- [Clips] -------------------------------------------------------------------------------------

// What a curve drives on its bone. Rotations are Euler angles in degrees, interpolated per angle.
enum class ClipProperty : uint8_t { LocalPosition = 0, LocalEulerAngles = 1, LocalScale = 2 };

struct ClipKey {
  float time = 0;
  Vector3 value;
};

// Linear between keys, held flat before the first and after the last.
struct ClipCurve {
  std::string bone;  // the bone's object name below the animated root; "" is the root itself
  ClipProperty property = ClipProperty::LocalPosition;
  std::vector<ClipKey> keys;  // by rising time

  Vector3 Evaluate(float time) const;
};

struct AnimationEvent {
  float time = 0;            // seconds into the clip
  std::string functionName;  // a method the animator's object declares
  std::string stringParameter;  // passed when not empty
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;  // seconds; a clip with no length poses its first keys
  bool loop = true;
  std::vector<ClipCurve> curves;
  std::vector<AnimationEvent> events;  // by rising time

  // Poses the tree under `root` as the clip stands at `time` seconds (wrapped when looping,
  // else clamped). Bones are found by name, depth first, inactive ones included; a curve whose
  // bone is missing is skipped.
  void SampleAnimation(GameObject& root, float time) const;
  // The clip time a state time maps to.
  float ClipTime(float stateTime) const;

  // {"name", "length", "loop", "curves": [{"bone", "property", "keys": [[t, x, y, z], ...]}],
  //  "events": [{"time", "function", "parameter"}]}; property is "localPosition",
  // "localEulerAngles" or "localScale".
  static Result<std::shared_ptr<AnimationClip>> FromJson(const json::Value& value, std::string_view source);
};

// ---- [Controllers] -------------------------------------------------------------------------------

enum class AnimatorControllerParameterType : uint8_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode : uint8_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // state index in the layer; -1 is any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be absent: the state poses nothing
  float speed = 1;
};

struct AnimatorControllerLayer {
  std::string name;
  float weight = 1;  // 0 poses nothing; anything else overwrites the earlier layers
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  int FindState(std::string_view stateName) const;  // -1 when absent
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  std::vector<AnimatorControllerLayer> layers;

  const AnimationClip* FindClip(std::string_view clipName) const;
  int FindParameter(std::string_view parameterName) const;  // -1 when absent

  // The controller's data file:
  //   {"name", "parameters": [{"name", "type": "Bool"|"Float"|"Int"|"Trigger", "default"}],
  //    "clips": [clip...],
  //    "layers": [{"name", "weight", "defaultState", "states": [{"name", "clip", "speed"}],
  //                "transitions": [{"from": state|"Any", "to", "hasExitTime", "exitTime",
  //                                 "canTransitionToSelf",
  //                                 "conditions": [{"parameter", "mode", "threshold"}]}]}]}
  // mode is "If", "IfNot", "Greater", "Less", "Equals" or "NotEqual". A state naming an unknown
  // clip, a transition naming an unknown state or parameter, a duplicate state, parameter or clip
  // name, or a controller without a layer or a layer without a state is an error naming it.
  static Result<std::shared_ptr<const AnimatorController>> Parse(std::string_view text, std::string_view source);
  static Result<std::shared_ptr<const AnimatorController>> FromJson(const json::Value& value, std::string_view source);
};

// ---- [Animator] ----------------------------------------------------------------------------------

// The current state of one layer.
struct AnimatorStateInfo {
  const AnimatorState* state = nullptr;
  std::string_view layerName;
  float normalizedTime = 0;  // state time / clip length; goes past 1 as the state runs on
  float length = 0;          // the clip's length in seconds
  float speed = 1;

  // The state's name, or "Layer.State".
  bool IsName(std::string_view name) const;
};

class Animator final : public Component {
 public:
  // Multiplies the engine frame time the animator advances by; 0 freezes it (events and
  // transitions on exit time wait too).
  float speed = 1;
  // Off: parameters and states still run, but no bone is posed (a model without a rig).
  bool applyPose = true;

  static void Declare(TypeBuilder& t);

  // Sets the controller and starts every layer in its default state at time 0. Parameters the
  // controller declares start at their defaults; values set before that are kept when their
  // names and types match. Null goes back to "no controller".
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
  bool hasController() const { return controller_ != nullptr; }

  // Parameters. A name the controller does not declare is stored (and a warning logged once per
  // name) so a later controller can pick it up; reading an unknown name gives the type's zero.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsParameterSet(std::string_view name) const;  // triggers: pending
  int parameterCount() const { return static_cast<int>(params_.size()); }

  // Jumps to a state of a layer (-1: the first layer that has it) at a normalised time. Without
  // a time, a different state starts at 0 and the current one goes on. An unknown state or layer
  // logs a warning and changes nothing. Takes effect at once: the state info reads it right away.
  void Play(std::string_view stateName, int layer = -1,
            float normalizedTime = -std::numeric_limits<float>::infinity());
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }
  bool HasState(int layer, std::string_view stateName) const;

  // One evaluation step of `dt` seconds, before `speed` (the animation phase calls it with the
  // engine frame time). Public for tools and benchmarks.
  void Evaluate(float dt);
  // Forgets the bones found for the clips, so the next evaluation looks them up again (after
  // the tree under the animator changed).
  void Rebind() { bound_ = false; }

  void OnEnable() override;
  void OnDisable() override;

  // The animation phase: every enabled animator, in enable order.
  static void EvaluateAll();

 private:
  struct Param {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float f = 0;
    int i = 0;
    bool b = false;  // bools and triggers
    bool warned = false;
  };
  struct LayerState {
    int state = 0;
    float time = 0;  // seconds in the state, at state speed
  };
  Param* FindParam(std::string_view name);
  const Param* FindParam(std::string_view name) const;
  Param& Slot(std::string_view name, AnimatorControllerParameterType type);
  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  void FireEvents(const AnimationClip& clip, float from, float to, bool inclusive, int layer, int state);
  void Bind();
  void Pose(int layer);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Param> params_;
  std::vector<LayerState> layers_;
  std::vector<bool> entered_;  // per layer: the state began this frame, so an event at its start fires
  // Per layer, per state, per curve: the bone it drives.
  std::vector<std::vector<std::vector<Handle<Transform>>>> bones_;
  bool bound_ = false;
};

}  // namespace engine

#include "engine/anim/camera_shake.h"  // camera shake presets and the shaker
