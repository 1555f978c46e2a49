/*
 * Each component keeps its own progress and writes its transform or graphics directly. The two
 * pop-style effects save the authored size the first time they run, because their own shrinking
 * would otherwise be taken for it later. FadeWorldUi is driven by two named timed calls set in
 * Start, one that begins the fade and one that destroys the object, while Update moves and scales
 * it in between.
 */
#include "ui/framework/ui_animation_components.h"

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "ui/framework/ui_animation.h"

using engine::Mathf;
using engine::Vector3;

namespace {
// Labels fly off in directions of their own: effects never draw from the engine's shared
// generator, whose sequence seeded runs replay. Process scope.
engine::RandomStream& LabelDirections() {
  // The fixed seed gives the same sequence of directions in every process, and the stream carries
  // on from label to label.
  static engine::RandomStream stream(0x1ab31);
  return stream;
}
}  // namespace

// ---- AnimateUi ------------------------------------------------------------------------------------
void AnimateUi::Awake() {
  defaultZRot = transform().localEulerAngles().z;
}

void AnimateUi::Update() {
  const float now = engine::Time::time();
  if (now < nextUpdateTime) return;
  // Counted from now rather than from the missed due time, so a long frame is not followed by a
  // burst of catch-up poses.
  nextUpdateTime = now + 1.0f / fps;
  if (animateScale) {
    const float s = 1 + scaleAmount * std::sin(now * scaleSpeed);
    transform().SetLocalScale({s, s, s});
  }
  transform().SetLocalEulerAngles({0, 0, defaultZRot + rotationAmount * std::sin(now * rotationSpeed)});
}

// ---- ScaleOnAwake ---------------------------------------------------------------------------------
void ScaleOnAwake::OnEnable() {
  // A later enable may come in the middle of a pop, when the current scale is too small, so the
  // saved size is kept.
  if (defaultScale.sqrMagnitude() < 1e-10f) defaultScale = transform().localScale();
  transform().SetLocalScale(Vector3::zero);
  t = 0;
}

void ScaleOnAwake::Update() {
  if (t >= 1) return;
  t += engine::Time::deltaTime() / scaleTime;
  const float b = Mathf::Clamp01(UiAnimation::GetEaseValue(Mathf::Clamp01(t), EEasing::InOutCirc));
  // The blend starts from the current scale, not from zero, so each frame closes a share of the
  // remaining gap: b = 0.5 on two frames gives 0.5, then 0.75 of the size.
  const Vector3 scale = transform().localScale();
  // The last step (t >= 1) must land on the size exactly, not a rounding short of it.
  transform().SetLocalScale(b >= 1 ? defaultScale : scale + (defaultScale - scale) * b);
}

// ---- FadeWorldUi ----------------------------------------------------------------------------------
void FadeWorldUi::Start() {
  engine::Handle<engine::Graphic> texts[2] = {damageText, otherText};
  for (int i = 0; i < 2; ++i) {
    fades_[i] = {texts[i], 1, 0};
    if (engine::Graphic* g = texts[i].get()) g->crossFadeAlpha = 1;
  }
  fading_ = false;
  gameObject().SetActive(true);
  speed = 8;
  desiredScale = 4;
  engine::Transform& tr = transform();
  if (defaultScale.sqrMagnitude() < 1e-10f) defaultScale = tr.localScale();
  tr.SetLocalScale(defaultScale * 0.1f);
  randomDir = LabelDirections().insideUnitSphere();
  moveDir = Vector3::up + (tr.forward() + randomDir) * moveMultiplier;
  // Running Start again must not leave earlier timers pending, or the label would vanish too soon.
  CancelInvoke("StartFadeOut");
  CancelInvoke("DestroySelf");
  Invoke("StartFadeOut", startFadeoutTime);
  // With the defaults the fade starts at 0.5 s and the object goes at 1.1 s.
  Invoke("DestroySelf", startFadeoutTime + fadeTime);
  started = true;
}

void FadeWorldUi::Update() {
  if (fading_) {
    // Cross-fades ignore the time scale, as every graphic fade does.
    fadeElapsed_ += engine::Time::unscaledDeltaTime();
    const float k = fadeTime > 0 ? Mathf::Clamp01(fadeElapsed_ / fadeTime) : 1.0f;
    for (Fade& f : fades_)
      if (engine::Graphic* g = f.graphic.get()) g->crossFadeAlpha = f.from * (1 - k);
    if (k >= 1) fading_ = false;
  }
  if (!started) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform& tr = transform();
  tr.SetPosition(tr.position() + moveDir * (dt * speed));
  // At 60 frames a second the factor is 0.1, so 8 drops to about 7.2. The clamp stops a long frame
  // from overshooting.
  speed += (0.02f - speed) * Mathf::Clamp01(dt * 6);
  const Vector3 scale = tr.localScale();
  tr.SetLocalScale(scale + (defaultScale * desiredScale - scale) * Mathf::Clamp01(dt * 10));
  desiredScale += (3 - desiredScale) * Mathf::Clamp01(dt * 3);
}

void FadeWorldUi::StartFadeOut() {
  for (Fade& f : fades_) {
    engine::Graphic* g = f.graphic.get();
    // The fade starts from the alpha shown at this moment.
    f.from = g ? g->crossFadeAlpha : 0;
  }
  fadeElapsed_ = 0;
  fading_ = true;
}

void FadeWorldUi::DestroySelf() {
  engine::Destroy(&gameObject());
}

// ---- ScaleSquareToMaxScreenSize -------------------------------------------------------------------
float ScaleSquareToMaxScreenSize::SelectSize(float width, float height, engine::Vector2 referenceResolution) {
  // The height test comes first, so a zero height never divides and selects the reference height.
  return height > 0 && width / height > 1 ? referenceResolution.x : referenceResolution.y;
}

void ScaleSquareToMaxScreenSize::OnEnable() {
  if (!rect) rect = GetComponent<engine::RectTransform>();
  engine::RectTransform* r = rect.get();
  engine::CanvasScaler* scaler = canvasScaler.get();
  if (!r || !scaler) return;
  const float side = SelectSize(static_cast<float>(engine::Screen::width()),
                                static_cast<float>(engine::Screen::height()), scaler->referenceResolution);
  r->sizeDelta = {side, side};
  r->MarkChanged();
}
