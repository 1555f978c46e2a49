/*
 * Turns the zap icon and bar on at start when the stage has a player whose carried inventory holds
 * the Zap passive, then scales the fill to the ability's charge in the fixed steps.
 */
#include "core/enums/passive.h"
#include "core/run_state/run_state.h"
#include "ui/hud/hud_markers.h"

void ZapBar::Start() {
  const bool player = RunState::StagePlayerPosition().has_value();
  std::shared_ptr<PlayerInventory> inventory = player ? RunState::CarriedPlayerInventory() : nullptr;
  if (!inventory || !RunState::InventoryHasPassive(*inventory, EPassive::Zap)) return;
  if (engine::GameObject* icon = zapIcon.get()) icon->SetActive(true);
  if (engine::GameObject* bar = zapBar.get()) bar->SetActive(true);
}

void ZapBar::FixedUpdate() {
  // The lookup repeats until it yields an ability.
  if (!zapAbility) {
    // Found this step, drawn from the next one on.
    if (findZapAbility) zapAbility = findZapAbility();
    return;
  }
  engine::Transform* fill = barFill.get();
  if (!fill || !chargeOf) return;
  float charge = chargeOf(*zapAbility);
  if (!(charge >= 0)) charge = 0;  // NaN too
  fill->SetLocalScale(engine::Vector3(charge > 1 ? 1 : charge, 1, 1));
}
