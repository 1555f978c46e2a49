#include <cmath>

#include "core/pools/stage_pools.h"
#include "core/util/damage_number_format.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"
#include "ui/hud/hud_markers.h"

namespace {

// value += (target - value) x clamp01(rate x dt): the smoothing every meter uses.
float Approach(float value, float target, float rate, float dt) {
  return value + (target - value) * engine::Mathf::Clamp01(rate * dt);
}

engine::Vector3 Approach(engine::Vector3 value, engine::Vector3 target, float rate, float dt) {
  return value + (target - value) * engine::Mathf::Clamp01(rate * dt);
}

}  // namespace

std::string DamageNumbers::FormatDamageNumber(float number, std::string_view decimalFormat) {
  return DamageNumberFormat::FormatDamageNumber(number, decimalFormat);
}

void DamageNumbers::SetDamage(float damage, engine::Color color, engine::Vector3 position, int textSize) {
  SetDamage(FormatDamageNumber(damage, "0.0"), color, position, textSize);
}

void DamageNumbers::SetDamage(std::string_view text, engine::Color color, engine::Vector3 position, int textSize) {
  engine::Label* label = damageText.get();
  if (label) label->fontSize = static_cast<float>(textSize);
  gameObject().SetActive(true);
  speed = 8;
  desiredScale = 5;
  engine::Transform& t = transform();
  if (defaultScale.sqrMagnitude() < 1e-10f) defaultScale = t.localScale();
  animatedScale_ = defaultScale * 0.1f;
  t.SetPosition(position);
  if (engine::Camera* camera = engine::Camera::main()) t.LookAt(camera->transform().position());
  randomDir = engine::Random::insideUnitSphere();
  moveDir = engine::Vector3::up + (randomDir + t.forward()) * moveMultiplier;
  if (label) {
    label->color = color;
    label->SetText(text);
  }
  // A reused number restarts its time; the release runs on engine time, so the pause does not
  // keep numbers on screen.
  CancelInvoke("DestroySelf");
  Invoke("DestroySelf", startFadeoutTime + fadeTime);
  started = true;
  ApplyScale();
}

void DamageNumbers::ApplyScale() {
  engine::Transform& t = transform();
  engine::Vector3 drawn = animatedScale_;
  engine::Camera* camera = engine::Camera::main();
  const engine::Label* label = damageText.get();
  if (camera && label && !camera->orthographic) {
    const float distance = (camera->transform().position() - t.position()).magnitude();
    const float view = 2 * distance * std::tan(camera->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    const float share = view > 1e-4f ? label->fontSize * kGlyphHeightPerPoint * std::fabs(drawn.y) / view : 0;
    if (share > kMaxScreenShare) drawn = drawn * (kMaxScreenShare / share);
  }
  t.SetLocalScale(drawn);
}

void DamageNumbers::DestroySelf() {
  CancelInvoke("DestroySelf");
  if (StagePools* pools = StagePools::Current(); pools && pools->damageNumbersPool)
    pools->damageNumbersPool->Release(&gameObject());
  gameObject().SetActive(false);
}

void DamageNumbers::Update() {
  if (!started) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform& t = transform();
  t.SetPosition(t.position() + moveDir * (dt * speed));
  speed = Approach(speed, 0.02f, 6, dt);
  animatedScale_ = Approach(animatedScale_, defaultScale * desiredScale, 10, dt);
  desiredScale = Approach(desiredScale, 1, 4, dt);
  // The text keeps facing the camera as it turns, so it never reads mirrored from behind.
  if (engine::Camera* camera = engine::Camera::main()) t.LookAt(camera->transform().position());
  ApplyScale();
}

engine::GameObject* DamageNumbers::SharedTemplate() {
  static engine::Handle<engine::GameObject> shared;
  if (engine::GameObject* existing = shared.get()) return existing;
  engine::GameObject* root = engine::GameObject::CreateTemplate("DamageNumber");
  // A 24-point text about 0.6 units tall in the world: at the follow camera's distance a settled
  // number is about 3 % of the screen's height (it swells first, up to the cap).
  root->transform().SetLocalScale(engine::Vector3(0.03f, 0.03f, 0.03f));
  auto* number = root->AddComponent<DamageNumbers>();
  // The text lives on a child turned half round: the number's forward points at the camera, and a
  // world-space canvas is read from the side its forward points away from.
  engine::GameObject* textObject = engine::GameObject::Create("Text", &root->transform());
  auto* rect = textObject->AddComponent<engine::RectTransform>();
  rect->sizeDelta = engine::Vector2(400, 60);
  textObject->transform().SetLocalRotation(engine::Quaternion::Euler(0, 180, 0));
  textObject->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
  auto* label = textObject->AddComponent<engine::Label>();
  label->alignment = engine::TextAlignment::Center;
  label->enableWordWrapping = false;
  label->raycastTarget = false;
  label->fontSize = 24;
  number->damageText = label;
  shared = root;
  return root;
}
