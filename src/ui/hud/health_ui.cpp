/*
 * Shows the health model as three scaled bars with two texts, and the danger level as a vignette.
 * HealthUI subscribes in Awake, and its health handlers all end in UpdateBars, which reads one
 * snapshot through HudServices::readHealth and draws everything from it. Settings events touch
 * only the bar colour and the group's alpha, portal events switch a following instance off and on,
 * and the per-frame Update moves such an instance without redrawing it.
 */
#include "ui/hud/health_ui.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "core/util/my_color_utility.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/hud_services.h"
#include "ui/hud/hud_settings.h"
#include "ui/menus/current_settings.h"
#include "world/spawn_player_portal.h"

// ---- HealthUI -------------------------------------------------------------------------------------

void HealthUI::Awake() {
  // A repeated call must not add the handlers twice, nor record defaultPosition again after Update
  // has shifted the bar.
  if (subscribed_) return;
  defaultPosition = transform().localPosition();
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Add(this, &HealthUI::OnPlayerInventoryInit);
  if (HudServices::takeDamage) HudServices::takeDamage->Add(this, &HealthUI::OnDamageTaken);
  if (HudServices::heal) HudServices::heal->Add(this, &HealthUI::OnHeal);
  if (HudServices::maxValuesChanged) HudServices::maxValuesChanged->Add(this, &HealthUI::OnMaxValuesChanged);
  if (HudServices::overhealUpdate) HudServices::overhealUpdate->Add(this, &HealthUI::OnOverhealChanged);
  CurrentSettings::A_SettingUpdated.Add(this, &HealthUI::OnSettingUpdated);
  SpawnPlayerPortal::A_PortalOpen.Add(this, &HealthUI::OnPortalOpen);
  SpawnPlayerPortal::A_PortalClosed.Add(this, &HealthUI::OnPortalClose);
  subscribed_ = true;
}

// Handlers are dropped here and not on disable: OnPortalOpen deactivates this object, and it must
// still hear the portal close to come back.
void HealthUI::OnDestroy() {
  if (!subscribed_) return;
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Remove(this, &HealthUI::OnPlayerInventoryInit);
  if (HudServices::takeDamage) HudServices::takeDamage->Remove(this, &HealthUI::OnDamageTaken);
  if (HudServices::heal) HudServices::heal->Remove(this, &HealthUI::OnHeal);
  if (HudServices::maxValuesChanged) HudServices::maxValuesChanged->Remove(this, &HealthUI::OnMaxValuesChanged);
  if (HudServices::overhealUpdate) HudServices::overhealUpdate->Remove(this, &HealthUI::OnOverhealChanged);
  CurrentSettings::A_SettingUpdated.Remove(this, &HealthUI::OnSettingUpdated);
  SpawnPlayerPortal::A_PortalOpen.Remove(this, &HealthUI::OnPortalOpen);
  SpawnPlayerPortal::A_PortalClosed.Remove(this, &HealthUI::OnPortalClose);
  subscribed_ = false;
}

void HealthUI::Start() {
  if (const auto* game = HudSettings::Game()) SetHealthBarColor(static_cast<EHpBarColor>(game->hp_bar_color));
  // Covers an inventory that was set up before Awake subscribed, whose event this bar would have
  // missed.
  if (PlayerInventory* inventory = HudServices::Inventory()) UpdateBars(HudServices::Health(inventory));
  RefreshHud();
}

void HealthUI::OnPlayerInventoryInit(PlayerInventory* inventory) { UpdateBars(HudServices::Health(inventory)); }
void HealthUI::OnDamageTaken(PlayerHealth* ph, const DamageContainer&, bool) { UpdateBars(ph); }
void HealthUI::OnHeal(PlayerHealth* ph, float, bool) { UpdateBars(ph); }
void HealthUI::OnMaxValuesChanged(PlayerHealth* ph) { UpdateBars(ph); }
void HealthUI::OnOverhealChanged(PlayerHealth* ph) { UpdateBars(ph); }

void HealthUI::OnSettingUpdated(const std::string& key, const std::any&, const std::any& newValue) {
  // RefreshHud reads the stored setting again, while the colour is taken from the event's new
  // value.
  if (key == "show_hud") RefreshHud();
  else if (key == "hp_bar_color") SetHealthBarColor(static_cast<EHpBarColor>(HudSettings::AsInt(newValue)));
}

void HealthUI::OnPortalOpen() {
  if (followPlayer) gameObject().SetActive(false);
}

void HealthUI::OnPortalClose() {
  if (followPlayer) gameObject().SetActive(true);
}

void HealthUI::UpdateBars(PlayerHealth* ph) {
  if (!ph || !HudServices::readHealth) return;
  // A single snapshot, so the bars and texts of one redraw agree with each other.
  const HudHealth h = HudServices::readHealth(*ph);
  ++redraws_;
  UpdateHealthBar(healthBar.get(), static_cast<float>(h.hp), static_cast<float>(h.maxHp));
  UpdateHealthBar(shieldBar.get(), h.shield, h.maxShield);
  // With 100 maximum health and 50 maximum overheal, 30 overheal fills 30 / 150 = 0.2 of the bar.
  UpdateHealthBar(overhealBar.get(), h.overheal, h.maxOverheal + static_cast<float>(h.maxHp));
  // Switching the parent hides whatever else sits under it together with the fill.
  if (engine::Transform* shield = shieldBar.get())
    if (engine::Transform* parent = shield->parent()) parent->gameObject().SetActive(h.maxShield > 0);
  // The text takes the combined figures, not the hp and maxHp that scale the health bar.
  if (engine::Label* text = t_hp.get()) text->SetText(engine::Format("{0:N0}/{1:N0}", h.CombinedHp(), h.CombinedMaxHp()));
  if (engine::Label* text = t_shield.get()) text->SetText(engine::Format("{0:N0}/{1:N0}", h.shield, h.maxShield));
}

void HealthUI::UpdateHealthBar(engine::Transform* bar, float value, float max) {
  if (!bar) return;
  float ratio = 0;
  // A zero, negative or NaN maximum skips the division and leaves the bar empty. Otherwise 30 of
  // 120 gives 0.25, 150 of 100 is cut to 1, and -5 of 100 gives 0.
  if (max > 0) {
    const float r = value / max;
    if (r >= 0) ratio = r > 1 ? 1 : r;  // NaN fails both tests and stays 0
  }
  bar->SetLocalScale(engine::Vector3(ratio, 1, 1));
}

void HealthUI::SetHealthBarColor(EHpBarColor color) {
  engine::Transform* bar = healthBar.get();
  engine::Image* image = bar ? bar->gameObject().GetComponent<engine::Image>() : nullptr;
  if (!image) return;
  engine::Color c = MyColorUtility::GetHealthBarColor(color);
  // Replaces whatever alpha the palette colour carries, so each choice is equally see-through.
  c.a = 0.75f;
  image->color = c;
}

void HealthUI::RefreshHud() {
  engine::CanvasGroup* group = canvasGroup.get();
  const auto* game = HudSettings::Game();
  if (!group || !game) return;
  // Hiding by alpha leaves the object active, so its handlers and Update keep running and the bars
  // are current when shown again. Any value but 1 hides it.
  group->alpha = game->show_hud == 1 ? 1.0f : 0.0f;
}

void HealthUI::Update() {
  if (!followPlayer || !HudServices::cameraView) return;
  const std::optional<HudServices::CameraView> view = HudServices::cameraView();
  if (!view) return;
  const engine::Vector3 forward = view->cameraForward;
  if (forward.y >= 0) return;  // level or upward: the bar stays where it is
  const float angle = engine::Vector3::Angle(forward, engine::Vector3::up);
  engine::Vector3 side = view->cameraPosition - view->playerPosition;
  // Dropping the height leaves the horizontal direction from the player to the camera.
  side.y = 0;
  const float length = side.magnitude();
  // A camera straight above the player has no horizontal direction; zero avoids dividing by almost
  // nothing and puts the bar at its default position.
  const engine::Vector3 direction = length > 0.00001f ? side / length : engine::Vector3::zero;
  // The angle is measured from straight up, so it exceeds 90 here: looking 45 degrees down is 135
  // and gives an offset of 1, straight down is 180 and gives 2.
  const float offset = 2 * (angle - 90) / 90;
  // Added to the recorded default and not to the current position, or the shift would pile up
  // every frame.
  transform().SetLocalPosition(defaultPosition + direction * offset);
}

// ---- LowHpUi --------------------------------------------------------------------------------------

void LowHpUi::Update() {
  engine::Image* image = vignette.get();
  if (!image || !HudServices::dangerValue) return;
  const std::optional<float> danger = HudServices::dangerValue();
  // With no danger level to read, the vignette keeps its last opacity.
  if (!danger) return;
  float alpha = *danger * maxOpacity;
  // A NaN or infinite product would otherwise reach the image's colour; it is drawn as no
  // vignette.
  if (!std::isfinite(alpha)) alpha = 0;
  image->color.a = alpha;
}
