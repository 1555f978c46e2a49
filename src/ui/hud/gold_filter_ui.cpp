#include "ui/hud/gold_filter_ui.h"

#include <cmath>

#include "core/effects/effect_triggers.h"
#include "core/time/my_time.h"

void GoldFilterUI::OnEnable() {
  if (!subscribed_) EffectTriggers::A_PickupTriggered.Add(this, &GoldFilterUI::OnPickup);
  subscribed_ = true;
}

void GoldFilterUI::OnDisable() {
  if (subscribed_) EffectTriggers::A_PickupTriggered.Remove(this, &GoldFilterUI::OnPickup);
  subscribed_ = false;
}

void GoldFilterUI::OnPickup(Pickup* pickup) {
  if (!pickup || !EffectTriggers::pickupKind || EffectTriggers::pickupKind(*pickup) != EPickup::Stonks) return;
  const float time = stonksTime ? stonksTime() : 0.0f;
  if (!(time > 0) || !std::isfinite(time)) return;  // nothing to show for no time
  inUse = true;
  filterOverAtTime = MyTime::time + time;
}

void GoldFilterUI::Update() {
  if (inUse && MyTime::time >= filterOverAtTime) inUse = false;
}
