/*
 * Builds the stage camera's image effects and drives them while the game runs.
 * AttachPostProcessing gives the camera a volume with its own copy of the loaded profile.
 * PPController then switches bloom, motion blur and ambient occlusion in that copy, while SlowmoPP
 * blends its colour grading and lens distortion, so the two share a profile but write to different
 * effects. A profile loaded later does not reach a volume already attached. DisableFogForCamera
 * works apart from these, on the global fog switch.
 */
#include "fx/post_processing.h"

#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "player/camera/player_camera.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/current_settings.h"

namespace {

// The pointer form of any_cast gives null on a type mismatch instead of throwing. Only an exact
// int32_t matches; a bool or a float does not.
const int32_t* IntValue(const std::any& value) { return std::any_cast<int32_t>(&value); }

// A circular ease-out: fast at first, settling at 1.
float OutCirc(float t) { return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1))); }

}  // namespace

// ---- PPController -------------------------------------------------------------------------------------
void PPController::Awake() { CurrentSettings::A_SettingUpdated.Add(this, &PPController::OnSettingUpdated); }

void PPController::OnDestroy() { CurrentSettings::A_SettingUpdated.Remove(this, &PPController::OnSettingUpdated); }

// The effects are fetched before the setters run, because each setter ignores a null effect.
// Without a save manager or its config, the profile's own enabled flags stand.
void PPController::Start() {
  if (engine::PostProcessVolume* v = GetComponent<engine::PostProcessVolume>(); v && v->profile) {
    profile_ = v->profile;
    bloom = profile_->TryGetBloom();
    motionBlur = profile_->TryGetMotionBlur();
    ao = profile_->TryGetAmbientOcclusion();
  }
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  const CFVideoSettings& video = saves->config->cfVideoSettings;
  SetBloom(video.bloom);
  SetMotionBlur(video.motion_blur);
  SetAO(video.ambient_occlusion);
}

void PPController::OnSettingUpdated(const std::string& key, const std::any&, const std::any& newValue) {
  const int32_t* value = IntValue(newValue);
  if (!value) return;  // a value of another type changes nothing
  if (key == "bloom") SetBloom(*value);
  else if (key == "motion_blur") SetMotionBlur(*value);
  else if (key == "ambient_occlusion") SetAO(*value);
}

// Both enabled cases write fastMode, so Off can leave it as it was: the next choice sets it again.
void PPController::SetBloom(int value) {
  if (!bloom) return;
  switch (static_cast<Bloom>(value)) {
    case Bloom::Fancy:
      bloom->enabled = true;
      bloom->fastMode = false;
      break;
    case Bloom::Fast:
      bloom->enabled = true;
      bloom->fastMode = true;
      break;
    case Bloom::Off: bloom->enabled = false; break;
    default: break;  // not a choice of the setting: unchanged
  }
}

// Exactly 1 switches it on and any other number switches it off, unlike SetBloom, which ignores
// values it does not know.
void PPController::SetMotionBlur(int on) {
  if (motionBlur) motionBlur->enabled = on == 1;
}

void PPController::SetAO(int on) {
  if (ao) ao->enabled = on == 1;
}

// ---- SlowmoPP -----------------------------------------------------------------------------------------
void SlowmoPP::Awake() {
  PlayerStatusEffects::A_StatusEffectAdded.Add(this, &SlowmoPP::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Add(this, &SlowmoPP::OnStatusEffectRemoved);
  MyTime::A_TimeScaleChange.Add(this, &SlowmoPP::Refresh);
  TakeSettings();
}

void SlowmoPP::Start() {
  // Catches a volume handed over after Awake. When both effects are already held it does nothing,
  // so a blend under way is not reset to rest.
  if (!cg || !lens) TakeSettings();
}

void SlowmoPP::OnDestroy() {
  PlayerStatusEffects::A_StatusEffectAdded.Remove(this, &SlowmoPP::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Remove(this, &SlowmoPP::OnStatusEffectRemoved);
  MyTime::A_TimeScaleChange.Remove(this, &SlowmoPP::Refresh);
}

// Returns early while no volume is set, so it can be called again later. The shared pointer keeps
// cg and lens valid even if the volume is given another profile. The rest values written here are
// the ones StopSlowmo blends back to.
void SlowmoPP::TakeSettings() {
  engine::PostProcessVolume* v = volume.get();
  if (!v || !v->profile) return;
  profile_ = v->profile;
  cg = profile_->TryGetColorGrading();
  lens = profile_->TryGetLensDistortion();
  if (cg) {
    cg->colorFilter = engine::Color::white;
    cg->postExposure = 0;
    cg->saturation = 0;
  }
  if (lens) lens->intensity = 0;
}

void SlowmoPP::OnStatusEffectAdded(EStatusEffect effect, bool) {
  if (effect == EStatusEffect::TimeFreeze) Refresh();
}

void SlowmoPP::OnStatusEffectRemoved(EStatusEffect effect) {
  if (effect == EStatusEffect::TimeFreeze) Refresh();
}

void SlowmoPP::Refresh() {
  const bool frozen = RunState::IsTimeFreeze() || MyTime::timeScale < 1;
  if (frozen == isTimeFreeze) return;
  isTimeFreeze = frozen;
  if (frozen) StartSlowmo();
  else StopSlowmo();
}

void SlowmoPP::StartSlowmo() {
  if (!cg || !lens) return;
  // With isCgEnabled off, only the lens is switched on here; the grading values still blend in
  // Update.
  if (isCgEnabled) {
    cg->enabled = true;
    cg->active = true;
  }
  lens->enabled = true;
  lens->active = true;
  dSaturation = -35;
  dLens = 20;
  dExposure = 0.6f;
  desiredColor = engine::Color(0.5f, 1, 1, 1);
  // Starts from the current values, not from rest, so a slowdown that begins during a fade-out
  // carries on without a jump.
  fromSaturation = cg->saturation;
  fromLens = lens->intensity;
  fromExposure = cg->postExposure;
  fromColor = cg->colorFilter;
  timer = 0;
  isSlowmo = true;
  // Cancels the switch-off that an unfinished StopSlowmo had left for Update.
  isDone = false;
}

// Only sets the targets back to rest. The effects stay enabled so that the fade-out can be seen,
// and isDone tells Update to switch them off at its end.
void SlowmoPP::StopSlowmo() {
  if (!cg || !lens) return;
  dExposure = 0;
  dSaturation = 0;
  dLens = 0;
  desiredColor = engine::Color::white;
  fromSaturation = cg->saturation;
  fromLens = lens->intensity;
  fromExposure = cg->postExposure;
  fromColor = cg->colorFilter;
  timer = 0;
  isDone = true;
}

void SlowmoPP::Update() {
  // A full timer means idle; StartSlowmo and StopSlowmo wake the blend by setting it to 0.
  if (timer >= 1 || !cg || !lens) return;
  // The game clock: the blend stands still while the game is paused.
  timer = std::min(timer + MyTime::deltaTime / std::max(transitionTime, 1e-4f), 1.0f);
  // Halfway through, OutCirc(0.5) = sqrt(1 - 0.25), about 0.87, so a saturation going from 0 to
  // -35 is already near -30. At timer 1 the result is 1 and the blend lands on its targets.
  const float k = engine::Mathf::Clamp01(OutCirc(timer));
  cg->postExposure = engine::Mathf::Lerp(fromExposure, dExposure, k);
  cg->saturation = engine::Mathf::Lerp(fromSaturation, dSaturation, k);
  cg->colorFilter = engine::Color::Lerp(fromColor, desiredColor, k);
  lens->intensity = engine::Mathf::Lerp(fromLens, dLens, k);
  // Runs after the rest values are written, so switching off causes no visible step. It happens
  // once per fade-out, as the next Update returns at the top.
  if (timer >= 1 && isDone) {
    cg->enabled = cg->active = false;
    lens->enabled = lens->active = false;
    isSlowmo = false;
  }
}

// ---- DisableFogForCamera ------------------------------------------------------------------------------
void DisableFogForCamera::Awake() {
  engine::Camera::A_PreRender.Add(this, &DisableFogForCamera::OnPreRender);
  engine::Camera::A_PostRender.Add(this, &DisableFogForCamera::OnPostRender);
}

void DisableFogForCamera::OnDestroy() {
  engine::Camera::A_PreRender.Remove(this, &DisableFogForCamera::OnPreRender);
  engine::Camera::A_PostRender.Remove(this, &DisableFogForCamera::OnPostRender);
}

void DisableFogForCamera::OnPreRender(engine::Camera& camera) {
  // The event reports whichever camera is about to draw, so the handler has to pick out the one on
  // its own object.
  if (!isActiveAndEnabled() || &camera.gameObject() != &gameObject()) return;
  // Read anew at each render, so a fog change made elsewhere between frames is what gets restored.
  originalFogState = engine::RenderSettings::fog;
  engine::RenderSettings::fog = false;
}

void DisableFogForCamera::OnPostRender(engine::Camera& camera) {
  if (!isActiveAndEnabled() || &camera.gameObject() != &gameObject()) return;
  engine::RenderSettings::fog = originalFogState;
}

// ---- The stage profile --------------------------------------------------------------------------------
namespace post_processing {
namespace {

// Built in: what the content file holds, for a program started without it.
engine::PostProcessProfile BuiltIn() {
  // All five effects are created, even those left at their defaults, so that PPController and
  // SlowmoPP have something to switch.
  engine::PostProcessProfile p;
  p.bloom = engine::Bloom{};
  p.bloom->enabled = true;
  p.bloom->intensity = 0.6f;
  p.bloom->threshold = 0.85f;
  p.motionBlur = engine::MotionBlur{};
  p.ambientOcclusion = engine::AmbientOcclusion{};
  p.colorGrading = engine::ColorGrading{};
  p.lensDistortion = engine::LensDistortion{};
  return p;
}

// Starts as the built-in profile on first use. It is never deleted, so it stays valid while other
// statics are destroyed at exit.
engine::PostProcessProfile& Loaded() {
  static auto* profile = new engine::PostProcessProfile(BuiltIn());
  return *profile;
}

// Reads the named effect's fields that the object has; a number of another type is an error.
engine::Status ReadEffect(const engine::json::Value& doc, std::string_view name, auto&& read) {
  const engine::json::Value* e = doc.Find(name);
  // A missing effect is no error; it stays absent from the profile.
  if (!e) return engine::Status::Ok();
  if (e->type() != engine::json::Value::Type::Object) return engine::Error{1, engine::Format("\"{0}\" is not an object", name)};
  return read(*e);
}

}  // namespace

engine::Status LoadStageProfile(const std::string& path) {
  auto text = engine::FileSystem::Current().ReadTextAtMost(path, 1u << 16);
  if (!text) return text.error();
  auto doc = engine::json::Parse(*text, path);
  if (!doc) return doc.error();
  if (doc->type() != engine::json::Value::Type::Object) return engine::Error{1, path + ": not an object"};
  // Everything is read into a fresh profile, not over the built-in one: a file without "bloom"
  // gives a stage without bloom. Nothing shared changes until the last step, so any error leaves
  // the earlier profile whole.
  engine::PostProcessProfile p;
  std::string bad;
  // A missing key keeps the effect's default. The first key with a bad value is remembered and
  // reading goes on; the error is raised after all effects are read.
  auto number = [&](const engine::json::Value& e, std::string_view key, float& out) {
    if (const engine::json::Value* v = e.Find(key)) {
      if (v->IsNumber() && std::isfinite(v->AsDouble())) out = static_cast<float>(v->AsDouble());
      else if (bad.empty()) bad = std::string(key);
    }
  };
  auto flag = [&](const engine::json::Value& e, std::string_view key, bool& out) {
    if (const engine::json::Value* v = e.Find(key)) {
      if (v->type() == engine::json::Value::Type::Bool) out = v->AsBool();
      else if (bad.empty()) bad = std::string(key);
    }
  };
  engine::Status st = ReadEffect(*doc, "bloom", [&](const engine::json::Value& e) {
    p.bloom = engine::Bloom{};
    flag(e, "enabled", p.bloom->enabled);
    flag(e, "fastMode", p.bloom->fastMode);
    number(e, "intensity", p.bloom->intensity);
    number(e, "threshold", p.bloom->threshold);
    return engine::Status::Ok();
  });
  // Each further effect is read only while the status is good, so the message names the first one
  // that failed.
  if (st) st = ReadEffect(*doc, "motionBlur", [&](const engine::json::Value& e) {
    p.motionBlur = engine::MotionBlur{};
    flag(e, "enabled", p.motionBlur->enabled);
    number(e, "shutterAngle", p.motionBlur->shutterAngle);
    return engine::Status::Ok();
  });
  if (st) st = ReadEffect(*doc, "ambientOcclusion", [&](const engine::json::Value& e) {
    p.ambientOcclusion = engine::AmbientOcclusion{};
    flag(e, "enabled", p.ambientOcclusion->enabled);
    number(e, "intensity", p.ambientOcclusion->intensity);
    number(e, "radius", p.ambientOcclusion->radius);
    return engine::Status::Ok();
  });
  if (st) st = ReadEffect(*doc, "colorGrading", [&](const engine::json::Value& e) {
    p.colorGrading = engine::ColorGrading{};
    flag(e, "enabled", p.colorGrading->enabled);
    number(e, "contrast", p.colorGrading->contrast);
    return engine::Status::Ok();
  });
  if (st) st = ReadEffect(*doc, "lensDistortion", [&](const engine::json::Value& e) {
    p.lensDistortion = engine::LensDistortion{};
    flag(e, "enabled", p.lensDistortion->enabled);
    number(e, "scale", p.lensDistortion->scale);
    return engine::Status::Ok();
  });
  if (!st) return engine::Error{1, engine::Format("{0}: {1}", path, st.message())};
  if (!bad.empty()) return engine::Error{1, engine::Format("{0}: \"{1}\" has a value of the wrong type", path, bad)};
  Loaded() = std::move(p);
  return engine::Status::Ok();
}

// A copy, because the components write to the profile they are given; the loaded one stays as it
// was read for the next camera.
std::shared_ptr<engine::PostProcessProfile> StageProfile() { return std::make_shared<engine::PostProcessProfile>(Loaded()); }

}  // namespace post_processing

engine::PostProcessVolume* AttachPostProcessing(PlayerCamera& camera) {
  engine::GameObject* go = engine::GameObject::Create("PostProcessing", &camera.transform());
  auto* volume = go->AddComponent<engine::PostProcessVolume>();
  // Below every other volume: an effect another one switches on (the death look) wins over the
  // stage's own.
  volume->priority = -1;
  volume->profile = post_processing::StageProfile();
  // Must sit on the same object as the volume, which PPController finds with GetComponent.
  go->AddComponent<PPController>();
  auto* slowmo = go->AddComponent<SlowmoPP>();
  slowmo->volume = volume;
  // SlowmoPP had no volume when it was added, so the settings are taken now that it has one.
  slowmo->TakeSettings();
  return volume;
}
