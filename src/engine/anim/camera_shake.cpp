// Index: [Presets] [Shaker]
#include <algorithm>
#include <cmath>

#include "engine/anim/camera_shake.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"

namespace engine {

// ---- [Presets] ------------------------------------------------------------------------------------
namespace {

// The list is allocated once and never deleted, so it stays usable while other statics are
// destroyed at exit.
std::vector<CameraShakePreset>& Loaded() {
  static std::vector<CameraShakePreset>* presets = new std::vector<CameraShakePreset>();
  return *presets;
}

// A missing key gives the fallback, but a key that is present and wrong is an error, never a
// silent default. The test is written as !(x >= 0) so that NaN is refused too.
Result<float> NonNegative(const json::Value& record, const char* key, float fallback, std::string_view where) {
  const json::Value* v = record.Find(key);
  if (!v) return fallback;
  if (!v->IsNumber() || !(v->AsDouble() >= 0))
    return Error{1, Format("{0}: \"{1}\" must be a number of 0 or more", where, key)};
  return static_cast<float>(v->AsDouble());
}

// Needs exactly three numbers; unlike the times and strength they may be negative, which merely
// mirrors the noise on that axis.
Result<Vector3> Influence(const json::Value& record, const char* key, Vector3 fallback, std::string_view where) {
  const json::Value* v = record.Find(key);
  if (!v) return fallback;
  if (v->type() != json::Value::Type::Array || v->Size() != 3 || !v->At(0).IsNumber() || !v->At(1).IsNumber() ||
      !v->At(2).IsNumber())
    return Error{1, Format("{0}: \"{1}\" must be three numbers", where, key)};
  return Vector3(static_cast<float>(v->At(0).AsDouble()), static_cast<float>(v->At(1).AsDouble()),
                 static_cast<float>(v->At(2).AsDouble()));
}

}  // namespace

// All or nothing: the first bad preset ends the parse with an error, and no partial list comes
// out.
Result<std::vector<CameraShakePreset>> CameraShakePreset::Parse(std::string_view jsonText, std::string_view source) {
  auto doc = json::Parse(jsonText, source);
  if (!doc) return doc.error();
  const json::Value* list = doc->Find("presets");
  if (!list || list->type() != json::Value::Type::Array) return Error{1, Format("{0}: \"presets\" must be a list", source)};
  std::vector<CameraShakePreset> out;
  for (const json::Value& r : list->Items()) {
    const json::Value* name = r.Find("name");
    if (r.type() != json::Value::Type::Object || !name || name->type() != json::Value::Type::String || name->AsString().empty())
      return Error{1, Format("{0}: every preset needs a \"name\"", source)};
    const std::string where = Format("{0}: preset \"{1}\"", source, name->AsString());
    for (const auto& p : out)
      if (p.name == name->AsString()) return Error{1, where + " is listed twice"};
    // A fresh preset supplies the fallbacks below, so the defaults live in the struct alone.
    CameraShakePreset p;
    p.name = name->AsString();
    if (const json::Value* type = r.Find("type")) {
      auto parsed = type->type() == json::Value::Type::String ? ParseEnumExact<CameraShakeType>(type->AsString())
                                                              : std::optional<CameraShakeType>();
      if (!parsed) return Error{1, where + ": \"type\" must be \"OneShot\" or \"Sustained\""};
      p.shakeType = *parsed;
    }
    auto strength = NonNegative(r, "strength", p.strength, where);
    auto roughness = NonNegative(r, "roughness", p.roughness, where);
    auto fadeIn = NonNegative(r, "fadeIn", p.fadeIn, where);
    auto fadeOut = NonNegative(r, "fadeOut", p.fadeOut, where);
    auto pos = Influence(r, "positionInfluence", p.positionInfluence, where);
    auto rot = Influence(r, "rotationInfluence", p.rotationInfluence, where);
    // Every result is checked before one is dereferenced; with several bad fields the first in
    // this order is reported, then position, then rotation.
    for (const Result<float>* f : {&strength, &roughness, &fadeIn, &fadeOut})
      if (!*f) return f->error();
    if (!pos) return pos.error();
    if (!rot) return rot.error();
    p.strength = *strength;
    p.roughness = *roughness;
    p.fadeIn = *fadeIn;
    p.fadeOut = *fadeOut;
    p.positionInfluence = *pos;
    p.rotationInfluence = *rot;
    out.push_back(std::move(p));
  }
  return out;
}

// The file may be at most 1 MiB (1u << 20 bytes). The loaded list is replaced only after a full
// parse, so a failed reload leaves the earlier presets in place.
Status CameraShakePreset::LoadAll(const std::string& path) {
  auto text = FileSystem::Current().ReadTextAtMost(path, 1u << 20);
  if (!text) return text.error();
  auto presets = Parse(*text, path);
  if (!presets) return presets.error();
  Loaded() = std::move(*presets);
  return Status::Ok();
}

// Returns null for an unknown name. The pointer refers into the loaded list and ends with the next
// successful LoadAll; running shakes are unaffected, as they hold copies.
const CameraShakePreset* CameraShakePreset::Find(std::string_view name) {
  for (const auto& p : Loaded())
    if (p.name == name) return &p;
  return nullptr;
}

// ---- [Shaker] -------------------------------------------------------------------------------------
namespace {

std::vector<Handle<CameraShaker>>& Live() {
  static auto* live = new std::vector<Handle<CameraShaker>>();
  return *live;
}

// Runs its body once, however many shakers are enabled. After each engine reset the callback
// empties the live list and adds both hooks again.
void InstallDrawingHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto hooks = [] {
    // Before the frame is drawn (the renderer draws at order 0), off again once it was shown.
    Engine::AddHook(LoopPhase::Render, &CameraShaker::ApplyForDrawing, -1000);
    Engine::AddHook(LoopPhase::EndOfFrame, &CameraShaker::RemoveAfterDrawing, -1000);
  };
  hooks();
  Engine::OnReset([hooks] {
    Live().clear();
    hooks();
  });
}

}  // namespace

void CameraShaker::OnEnable() {
  InstallDrawingHooks();
  Live().emplace_back(this);
}

// Ends all shakes and, if the offset is on the object right now, puts the true pose back here:
// once off the live list, RemoveAfterDrawing would no longer reach this shaker.
void CameraShaker::OnDisable() {
  shakes_.clear();
  position_ = Vector3::zero;
  rotation_ = Vector3::zero;
  if (applied_) {
    transform().SetLocalPosition(savedPosition_);
    transform().SetLocalRotation(savedRotation_);
    applied_ = false;
  }
  // Handles whose shaker is gone are swept out along the way.
  std::erase_if(Live(), [this](const Handle<CameraShaker>& h) { return !h || h.get() == this; });
}

void CameraShaker::ApplyForDrawing() {
  for (const auto& h : Live()) {
    CameraShaker* s = h.get();
    // Skipping an applied shaker matters: a second pass would save the shaken pose as the true
    // one, and the offset would stay for good.
    if (!s || s->applied_ || s->shakes_.empty()) continue;
    Transform& t = s->transform();
    s->savedPosition_ = t.localPosition();
    s->savedRotation_ = t.localRotation();
    s->applied_ = true;
    // Position comes before rotation, because the offset is turned by the camera's unshaken
    // rotation. The offset is added in world space, yet saving the local pose is enough to undo
    // it.
    t.SetPosition(t.position() + t.rotation() * s->position_);
    // Multiplied on the right, so the shake turns the camera about its own axes.
    t.SetLocalRotation(s->savedRotation_ * Quaternion::Euler(s->rotation_));
  }
}

// Looks at applied_ rather than at the shakes, so a pose that was changed is restored even if the
// shakes were stopped meanwhile.
void CameraShaker::RemoveAfterDrawing() {
  for (const auto& h : Live()) {
    CameraShaker* s = h.get();
    if (!s || !s->applied_) continue;
    s->transform().SetLocalPosition(s->savedPosition_);
    s->transform().SetLocalRotation(s->savedRotation_);
    s->applied_ = false;
  }
}

// The preset is copied, so the caller's may change or go away. The strength test also refuses NaN.
CameraShakeHandle CameraShaker::Shake(const CameraShakePreset& preset) {
  if (!isActiveAndEnabled() || !(preset.strength > 0)) return {};
  Running r;
  r.preset = preset;
  r.id = nextId_++;
  // Id 0 means no shake, so the counter skips it when it wraps around.
  if (nextId_ == 0) nextId_ = 1;
  // Gives shakes with neighbouring ids different noise: id 1 gets 13.37, id 2 gets 26.74. Seeds
  // repeat every 97 ids.
  r.seed = static_cast<float>(r.id % 97) * 13.37f;
  r.fade = preset.fadeIn > 0 ? 0.0f : 1.0f;
  if (shakes_.capacity() == 0) shakes_.reserve(8);
  shakes_.push_back(std::move(r));
  return CameraShakeHandle{shakes_.back().id};
}

// Without a positive fade time the shake is removed at once. Otherwise it fades from its present
// level at a rate of 1 / fadeTime: stopped at fade 0.5 with 0.2 s, it is gone after 0.1 s. A new
// Stop during a fade-out replaces the rate.
void CameraShaker::Stop(CameraShakeHandle handle, float fadeTime) {
  for (auto it = shakes_.begin(); it != shakes_.end(); ++it) {
    if (it->id != handle.id) continue;
    if (!(fadeTime > 0)) {
      shakes_.erase(it);
      return;
    }
    it->fadingOut = true;
    it->fadeOutTime = fadeTime;
    return;
  }
}

void CameraShaker::StopAll(float fadeTime) {
  for (auto& s : shakes_) Stop(CameraShakeHandle{s.id}, fadeTime > 0 ? fadeTime : 0);
  if (!(fadeTime > 0)) shakes_.clear();
}

// Stays true during a fade-out, until LateUpdate removes the shake.
bool CameraShaker::IsShaking(CameraShakeHandle handle) const {
  for (const auto& s : shakes_)
    if (s.id == handle.id) return true;
  return false;
}

void CameraShaker::LateUpdate() {
  const float dt = Time::deltaTime();
  // The offsets are summed afresh each frame; carrying them over would let the camera drift.
  position_ = Vector3::zero;
  rotation_ = Vector3::zero;
  for (auto& s : shakes_) {
    s.age += dt;
    const CameraShakePreset& p = s.preset;
    // With fadeIn 0.05 and frames of 0.02 s the fade goes 0.4, 0.8, 1. The frame after that only
    // marks a one-shot as fading out, still at full strength, and the fall begins one frame later.
    // A sustained shake matches no branch at 1 and so holds.
    if (s.fadingOut) {
      s.fade -= dt / s.fadeOutTime;
    } else if (s.fade < 1) {
      s.fade = p.fadeIn > 0 ? std::min(1.0f, s.fade + dt / p.fadeIn) : 1.0f;
    } else if (p.shakeType == CameraShakeType::OneShot) {
      // Fully in: a one-shot heads straight out again.
      s.fadingOut = true;
      // The tiny time stands in for zero, which would divide by zero above; at usual frame times
      // the shake ends on the next update.
      s.fadeOutTime = p.fadeOut > 0 ? p.fadeOut : 0.0001f;
    }
    const float amount = std::max(0.0f, s.fade) * p.strength;
    const float t = s.age * p.roughness;
    // Perlin noise of about 0..1 is mapped to -1..1, so 0.75 becomes 0.5 and the shake swings both
    // ways. Each axis samples other coordinates, so the three don't move together.
    const Vector3 noise((Mathf::PerlinNoise(t, s.seed) - 0.5f) * 2, (Mathf::PerlinNoise(s.seed, t) - 0.5f) * 2,
                        (Mathf::PerlinNoise(t + s.seed, t) - 0.5f) * 2);
    position_ += Vector3::Scale(noise, p.positionInfluence) * amount;
    rotation_ += Vector3::Scale(noise, p.rotationInfluence) * amount;
  }
  // Removed after the loop, as erasing inside it would break the iteration. The last update adds
  // nothing, since the amount is clamped at 0.
  std::erase_if(shakes_, [](const Running& s) { return s.fadingOut && s.fade <= 0; });
}

}  // namespace engine
