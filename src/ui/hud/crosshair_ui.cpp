/*
 * Places, sizes and colours the crosshair from the player's aim state and the saved settings. Each
 * frame Update refreshes visibility, then moves the root to the aim point and eases the ring
 * towards the size that FindDesiredSize chose. FixedUpdate casts a ray through that same point, so
 * the drawn mark and the enemy test agree. Settings and weapon events trigger refreshes between
 * frames. When a service or setting is unavailable, the last state stays.
 */
#include "ui/hud/crosshair_ui.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/hud_services.h"
#include "ui/hud/hud_settings.h"
#include "ui/menus/current_settings.h"

namespace {
constexpr int kAirborne = 16;  // the movement state while in the air, neither crouching nor sliding
}

// On a 1920 x 1080 screen with a height setting of 0.5 and the default range, the result is x =
// 960 and y = 540 x 1.275 = 688.5, a little above the centre.
engine::Vector3 CrosshairUi::GetCrosshairRaycastPosition() {
  float h = 0.5f;
  if (const CFGameSettings* game = HudSettings::Game()) h = game->crosshair_height;
  h = engine::Mathf::Clamp01(h);
  float halfWidth = static_cast<float>(engine::Screen::width()) * 0.5f;
  float halfHeight = static_cast<float>(engine::Screen::height()) * 0.5f;
  return engine::Vector3(halfWidth, halfHeight * (1.0f + yMin + h * (yMax - yMin)), 0.0f);
}

void CrosshairUi::Awake() {
  if (subscribed_) return;
  CurrentSettings::A_SettingUpdated.Add(this, &CrosshairUi::OnSettingUpdated);
  // These hooks are pointers to events and may be null; OnDestroy tests them again before removing
  // the handlers.
  if (HudServices::weaponAdded) HudServices::weaponAdded->Add(this, &CrosshairUi::OnWeaponChanged);
  if (HudServices::weaponRemoved) HudServices::weaponRemoved->Add(this, &CrosshairUi::OnWeaponChanged);
  subscribed_ = true;
}

void CrosshairUi::OnDestroy() {
  if (!subscribed_) return;
  CurrentSettings::A_SettingUpdated.Remove(this, &CrosshairUi::OnSettingUpdated);
  if (HudServices::weaponAdded) HudServices::weaponAdded->Remove(this, &CrosshairUi::OnWeaponChanged);
  if (HudServices::weaponRemoved) HudServices::weaponRemoved->Remove(this, &CrosshairUi::OnWeaponChanged);
  subscribed_ = false;
}

// Applies the stored settings once, because the settings event only reports later changes.
void CrosshairUi::Start() {
  desiredSize = defaultSize;
  RefreshAlpha();
  RefreshSize();
  CheckVisible();
}

void CrosshairUi::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == "crosshair_size") RefreshSize();
  else if (key == "crosshair_alpha") RefreshAlpha();
}

void CrosshairUi::OnWeaponChanged(WeaponBase* weapon) {
  if (weapon) CheckVisible();
}

void CrosshairUi::RefreshAlpha() {
  engine::CanvasGroup* g = group.get();
  const CFGameSettings* game = HudSettings::Game();
  if (g && game) g->alpha = game->crosshair_alpha;
}

void CrosshairUi::RefreshSize() {
  engine::RectTransform* parent = parentCrosshair.get();
  const CFGameSettings* game = HudSettings::Game();
  if (!parent || !game) return;
  const float s = game->crosshair_size;
  parent->transform().SetLocalScale(engine::Vector3(s, s, s));
}

// Needs an aimable weapon, input and active aiming together. The images are switched only when the
// result changes, so their active state has to match isVisible from the start, which is false.
void CrosshairUi::CheckVisible() {
  if (!HudServices::aim) return;
  const std::optional<HudAim> aim = HudServices::aim();
  if (!aim || !aim->hasWeaponInventory) return;
  const bool visible = aim->hasAimableWeapon && aim->hasInput && aim->aiming;
  if (visible == isVisible) return;
  isVisible = visible;
  if (engine::Image* inner = crosshairInner.get()) inner->gameObject().SetActive(visible);
  if (engine::Image* outer = crosshairOuter.get()) outer->gameObject().SetActive(visible);
}

void CrosshairUi::FindDesiredSize() {
  if (!HudServices::aim) return;
  const std::optional<HudAim> aim = HudServices::aim();
  if (!aim || !aim->hasMovement) return;
  // Being airborne wins over speed, so a fast jump uses airborneSize. A speed of exactly 5 still
  // counts as default.
  if (aim->movementState == kAirborne) desiredSize = airborneSize;
  else if (aim->speed > 5) desiredSize = movingSize;
  else desiredSize = defaultSize;
}

void CrosshairUi::Update() {
  // Runs before the pause test, so visibility keeps following the aim state while the game is
  // paused.
  CheckVisible();
  if (MyTime::paused || !isVisible) return;
  if (engine::RectTransform* parent = parentCrosshair.get()) {
    // The HUD's coordinates are screen pixels: place the root at the aim point in its parent.
    const engine::Vector3 point = GetCrosshairUiPosition();
    engine::RectTransform* container = parent->parentRect();
    engine::Vector2 local{point.x, point.y};
    // Converts the pixel point into the parent's local space; without a parent rect the pixel
    // values are used as they are.
    if (container)
      engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, local, nullptr, local);
    parent->anchorMin = parent->anchorMax = engine::Vector2(0.5f, 0.5f);
    parent->anchoredPosition = local;
    parent->MarkChanged();
  }
  FindDesiredSize();
  if (engine::Image* outer = crosshairOuter.get()) {
    engine::RectTransform* ring = outer->rectTransform();
    const float target = desiredSize * globalSizeMultiplier;
    // Covers a share of the remaining distance: at 60 frames per second that is 0.1, so a ring of
    // 40 heading for 65 becomes 42.5. The clamp makes a frame longer than 1/6 s land on the target
    // rather than overshoot it.
    const float size = ring->sizeDelta.x + (target - ring->sizeDelta.x) * engine::Mathf::Clamp01(engine::Time::deltaTime() * 6);
    ring->sizeDelta = engine::Vector2(size, size);
    ring->MarkChanged();
  }
}

void CrosshairUi::FixedUpdate() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera || !RunState::HasStage()) return;
  const engine::Ray ray = camera->ScreenPointToRay(GetCrosshairRaycastPosition());
  engine::RaycastHit hit;
  const bool onEnemy = engine::Physics::Raycast(ray, hit, 999, RunState::Masks().whatIsEnemy);
  // hoveringEnemy remembers the last result, so the images are painted only when the ray comes
  // onto an enemy or leaves, not on every physics step.
  if (onEnemy && !hoveringEnemy) {
    hoveringEnemy = true;
    engine::Color colour = hoveringEnemyColor;
    Enemy* enemy = nullptr;
    // The order matters: GetEnemy fills in enemy, which must be non-null before it is dereferenced
    // for the mark test. If any link fails, the ordinary hover colour stays.
    if (EnemyManager* enemies = EnemyManager::Instance.get();
        enemies && hit.collider() && enemies->GetEnemy(hit.collider(), enemy) && enemy && HudServices::isMarkedEnemy &&
        HudServices::isMarkedEnemy(*enemy))
      colour = hoveringMarkedEnemyColor;
    Paint(colour);
  } else if (!onEnemy && hoveringEnemy) {
    hoveringEnemy = false;
    Paint(engine::Color(1, 1, 1, 1));
  }
}

void CrosshairUi::Paint(engine::Color color) {
  if (engine::Image* outer = crosshairOuter.get()) outer->color = color;
  if (engine::Image* inner = crosshairInner.get()) inner->color = color;
}
