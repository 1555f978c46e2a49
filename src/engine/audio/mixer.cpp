// Index: [Conversions] [Groups] [Parsing] [Parameters]
#include <cmath>
#include <unordered_set>

#include "engine/audio/audio_internal.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Conversions] --------------------------------------------------------------------------------
float DecibelToGain(float dB) {
  // Exactly -80 dB is already full silence, not the 0.0001 the formula would give. Above that, 0
  // dB gives 1 and -20 dB gives 0.1.
  if (!(dB > -80.0f)) return 0.0f;  // NaN too
  if (dB > 24.0f) dB = 24.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(dB) / 20.0));
}

float CutoffToGainHF(float hz) {
  if (std::isnan(hz) || hz >= 22000.0f) return 1.0f;
  if (hz < 10.0f) hz = 10.0f;
  // This is the response of a first-order low-pass at 5000 Hz. A cutoff of 5000 gives r = 1 and a
  // gain of about 0.707; the floor of 10 gives about 0.002. The early return makes 22000 and above
  // exactly 1, where the formula would give about 0.975.
  const double r = 5000.0 / static_cast<double>(hz);
  return static_cast<float>(1.0 / std::sqrt(1.0 + r * r));
}

namespace audio {
float ClampPitch(float pitch) {
  // NaN fails both comparisons below and would pass through unclamped, so it is caught first.
  if (std::isnan(pitch)) return 1.0f;
  return pitch < 0.01f ? 0.01f : pitch > 10.0f ? 10.0f : pitch;
}
float ClampVolume(float volume) {
  if (!(volume > 0.0f)) return 0.0f;  // NaN plays silent
  return volume > 1.0f ? 1.0f : volume;
}
}  // namespace audio

// ---- [Groups] -------------------------------------------------------------------------------------
std::string AudioMixerGroup::path() const {
  // Builds the path from the root down, as in "Master/Music". The recursion ends because Parse
  // rejects cycles among parents.
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

// Multiplies the factors from this group up to its root. A group at -6 dB under another at -6 dB
// gives 0.501 * 0.501, about 0.25, or -12 dB. Groups without a volume parameter leave the product
// unchanged. The factors are cached by SetFloat, so no power is computed here.
float AudioMixerGroup::Gain() const {
  float g = 1.0f;
  for (const AudioMixerGroup* at = this; at; at = at->parent_)
    if (at->volumeParam_ >= 0) g *= mixer_->params_[static_cast<std::size_t>(at->volumeParam_)].factor;
  return g;
}

float AudioMixerGroup::GainHF() const {
  float g = 1.0f;
  for (const AudioMixerGroup* at = this; at; at = at->parent_)
    if (at->lowpassParam_ >= 0) g *= mixer_->params_[static_cast<std::size_t>(at->lowpassParam_)].factor;
  return g;
}

// ---- [Parsing] ------------------------------------------------------------------------------------
Result<std::unique_ptr<AudioMixer>> AudioMixer::Parse(std::string_view jsonText, std::string_view source) {
  auto doc = json::Parse(jsonText, source);
  if (!doc) return doc.error();
  auto fail = [&](std::string what) { return Error{1, Format("{0}: {1}", source, what)}; };
  const json::Value* groups = doc->Find("groups");
  if (!groups || groups->type() != json::Value::Type::Array || groups->Size() == 0)
    return fail("\"groups\" must be a non-empty list");
  auto mixer = std::unique_ptr<AudioMixer>(new AudioMixer());
  // Runs parallel to groups_: entry i is the parent name of group i, empty for a root. Names are
  // resolved after the loop so that a group may be listed before its parent.
  std::vector<std::string> parents;
  // An absent key is no error and leaves `index` as it was. Names share one space across volume
  // and lowpass parameters, because SetFloat finds a parameter by name alone.
  auto addParam = [&](const json::Value& g, const char* key, bool lowpass, int& index) -> Status {
    const json::Value* p = g.Find(key);
    if (!p) return Status::Ok();
    if (p->type() != json::Value::Type::String || p->AsString().empty())
      return fail(Format("group \"{0}\": \"{1}\" must name a parameter", mixer->groups_.back()->name_, key));
    if (mixer->ParamIndex(p->AsString()) >= 0) return fail(Format("parameter \"{0}\" is named twice", p->AsString()));
    Param param;
    param.name = p->AsString();
    param.isLowpass = lowpass;
    // The defaults are neutral: 22000 Hz and 0 dB both correspond to a factor of 1.
    param.value = param.defaultValue = lowpass ? 22000.0f : 0.0f;
    param.factor = 1.0f;
    // Groups keep an index rather than a pointer, since it stays valid while params_ grows.
    index = static_cast<int>(mixer->params_.size());
    mixer->params_.push_back(std::move(param));
    return Status::Ok();
  };
  for (const json::Value& g : groups->Items()) {
    const json::Value* name = g.Find("name");
    if (g.type() != json::Value::Type::Object || !name || name->type() != json::Value::Type::String || name->AsString().empty())
      return fail("every group needs a \"name\"");
    if (mixer->FindGroup(name->AsString())) return fail(Format("group \"{0}\" is listed twice", name->AsString()));
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = name->AsString();
    group->mixer_ = mixer.get();
    // The group joins the list before its parameters are read because addParam takes the name for
    // its messages from groups_.back().
    mixer->groups_.push_back(std::move(group));
    AudioMixerGroup& added = *mixer->groups_.back();
    if (Status s = addParam(g, "volume", false, added.volumeParam_); !s) return s.error();
    if (Status s = addParam(g, "lowpass", true, added.lowpassParam_); !s) return s.error();
    const json::Value* parent = g.Find("parent");
    if (parent && parent->type() != json::Value::Type::String) return fail(Format("group \"{0}\": \"parent\" must be a name", added.name_));
    parents.push_back(parent ? parent->AsString() : std::string());
  }
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (parents[i].empty()) continue;
    AudioMixerGroup* parent = mixer->FindGroup(parents[i]);
    if (!parent) return fail(Format("group \"{0}\": unknown parent \"{1}\"", mixer->groups_[i]->name_, parents[i]));
    mixer->groups_[i]->parent_ = parent;
  }
  for (const auto& g : mixer->groups_) {
    std::size_t steps = 0;
    // A chain without repeats visits at most as many groups as exist, so one step more proves a
    // cycle. Two groups naming each other fail on the third step. Gain, GainHF and path would
    // never finish on such a chain.
    for (const AudioMixerGroup* at = g.get(); at; at = at->parent_)
      if (++steps > mixer->groups_.size()) return fail(Format("group \"{0}\": its parents form a cycle", g->name_));
  }
  if (const json::Value* values = doc->Find("parameters")) {
    if (values->type() != json::Value::Type::Object) return fail("\"parameters\" must be an object of numbers");
    for (const auto& [key, v] : values->Members()) {
      int index = mixer->ParamIndex(key);
      if (index < 0) return fail(Format("parameter \"{0}\" belongs to no group", key));
      if (!v.IsNumber()) return fail(Format("parameter \"{0}\" must be a number", key));
      Param& p = mixer->params_[static_cast<std::size_t>(index)];
      // The number is stored as written; its range is enforced by SetFloat when ResetParameters
      // applies it.
      p.defaultValue = static_cast<float>(v.AsDouble());
    }
  }
  // Needed even without a "parameters" object, and only after the defaults are read: this turns
  // each default into the current value and factor.
  mixer->ResetParameters();
  return mixer;
}

Result<std::unique_ptr<AudioMixer>> AudioMixer::Load(const std::string& path) {
  auto text = FileSystem::Current().ReadTextAtMost(path, 1u << 20);
  if (!text) return text.error();
  return Parse(*text, path);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
  for (auto& g : groups_)
    if (g->name_ == name) return g.get();
  return nullptr;
}

const AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  return const_cast<AudioMixer*>(this)->FindGroup(name);
}

// ---- [Parameters] ---------------------------------------------------------------------------------
int AudioMixer::ParamIndex(std::string_view name) const {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Clamps the value and refreshes the cached factor together, so the two cannot disagree. A volume
// of 30 is stored as 20 dB with factor 10. NaN opens a lowpass fully but silences a volume.
bool AudioMixer::SetFloat(std::string_view name, float value) {
  int index = ParamIndex(name);
  if (index < 0) {
    Log::Error("Audio mixer: no exposed parameter \"{0}\"", name);
    return false;
  }
  Param& p = params_[static_cast<std::size_t>(index)];
  if (p.isLowpass) {
    value = std::isnan(value) ? 22000.0f : value < 10.0f ? 10.0f : value > 22000.0f ? 22000.0f : value;
    p.factor = CutoffToGainHF(value);
  } else {
    value = std::isnan(value) ? -80.0f : value < -80.0f ? -80.0f : value > 20.0f ? 20.0f : value;
    p.factor = DecibelToGain(value);
  }
  p.value = value;
  return true;
}

// Yields the value after clamping, which may differ from the one passed to SetFloat. For an
// unknown name `value` is left untouched and nothing is logged.
bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  int index = ParamIndex(name);
  if (index < 0) return false;
  value = params_[static_cast<std::size_t>(index)].value;
  return true;
}

void AudioMixer::ResetParameters() {
  for (Param& p : params_) {
    float v = p.defaultValue;
    p.value = 0;
    // Going through SetFloat applies the same clamping and recomputes the factor; defaultValue
    // itself keeps the unclamped number.
    SetFloat(p.name, v);
  }
}

}  // namespace engine
