/*
 * Scales the powerup values by the player's boost stat, dresses the pooled powerup pickup for its
 * kind and runs the aura that follows the player during a timed powerup. An aura's Set decides
 * whether it may start; if so it attaches to the player, subscribes to the collection event and
 * loads its timer, which Update then counts down to self-destruction. A later collection of the
 * same kind reloads the timer through that event. Update does nothing until Set has succeeded.
 */
#include "pickups/powerups.h"

#include <cassert>
#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"

// ---- PowerupConstants -------------------------------------------------------------------------------

float PowerupConstants::GetMultiplier() {
  if (!PlayerStats::HasStats()) return 1.0f;
  float m = PlayerStats::GetStat(EStat::PowerupBoostMultiplier);
  // Only NaN and the infinities are replaced; finite values pass through without a clamp.
  return std::isfinite(m) ? m : 1.0f;
}

// Has to name the same kinds as the switch in GetTime: StatusEffectPickup::Set relies on this
// check before it asks for a time.
bool PowerupConstants::HasAuraTime(EStatusEffect statusEffect) {
  return statusEffect == EStatusEffect::Haste || statusEffect == EStatusEffect::Rage ||
         statusEffect == EStatusEffect::Shield;
}

float PowerupConstants::GetTime(EStatusEffect statusEffect) {
  switch (statusEffect) {
    case EStatusEffect::Haste:
      return GetHasteTime();
    case EStatusEffect::Rage:
      return GetRageTime();
    case EStatusEffect::Shield:
      return GetShieldTime();
    default:
      break;
  }
  assert(false && "statusEffect: only Haste, Rage and Shield have an aura time");
  engine::Log::Error("PowerupConstants::GetTime: statusEffect {0} has no aura time", statusEffect);
  return 0;
}

int PowerupConstants::GetHealAmount(int maxHp) {
  // With max hp 50 and m = 1 the product is 16.5 and the heal 16; the fraction is dropped after
  // the boost is applied, not before.
  return engine::ToInt(GetMultiplier() * (static_cast<float>(maxHp) * 0.33f));
}

// ---- GenericPowerupPrefab ------------------------------------------------------------------------------

void GenericPowerupPrefab::Awake() {
  if (!pickup) pickup = GetComponent<Pickup>();
}

engine::Material* GenericPowerupPrefab::GetMinimapMaterial(EPickup ePickup) const {
  switch (ePickup) {
    case EPickup::Health:
      return hpMaterial;
    case EPickup::Nuke:
      return nukeMaterial;
    case EPickup::Time:
      return timeFreezeMaterial;
    case EPickup::Shield:
      return shieldMaterial;
    case EPickup::Rage:
      return rageMaterial;
    case EPickup::Haste:
      return hasteMaterial;
    case EPickup::Stonks:
      return stonksMaterial;
    case EPickup::Magnet:
      return magnetMaterial;
    default:
      return nullptr;
  }
}

void GenericPowerupPrefab::Set(EPickup ePickup) {
  // The icon's block is read from the renderer once and then reused, so properties it already had
  // survive each change of kind.
  if (!propertyBlockMade) {
    propertyBlockMade = true;
    if (engine::Renderer* icon = iconRenderer.get()) icon->GetPropertyBlock(propertyBlock);
  }
  if (Pickup* p = pickup.get()) p->ePickup = ePickup;
  if (engine::Renderer* glow = ps.get()) {
    engine::MaterialPropertyBlock block;
    glow->GetPropertyBlock(block);
    block.SetColor("_Color", MyColorUtility::PickupToColor(ePickup));
    glow->SetPropertyBlock(block);
  }
  engine::Material* material = GetMinimapMaterial(ePickup);
  // The pickup's kind and the glow colour have already changed at this point; only the icon and
  // the minimap quad are left alone.
  if (!material) return;  // the object keeps the icon it had
  if (engine::Renderer* minimap = minimapRenderer.get()) minimap->SetSharedMaterial(material);
  if (engine::Renderer* icon = iconRenderer.get()) {
    propertyBlock.SetTexture("_MainTex", material->mainTexture());
    propertyBlock.SetColor("_Color", material->color());
    icon->SetPropertyBlock(propertyBlock);
  }
}

// ---- StatusEffectPickup -----------------------------------------------------------------------------------

bool StatusEffectPickup::IsValidTemplate(const StatusEffectPickup& aura) {
  return PowerupConstants::HasAuraTime(aura.statusEffect);
}

bool StatusEffectPickup::HasStatusEffect() const {
  // Without a stage the answer is true so that Set removes the aura instead of starting it.
  if (!RunState::HasStage()) return true;
  PlayerStatusEffects* effects = PickupServices::HasInventory() ? PickupServices::StatusEffects() : nullptr;
  if (!effects) return false;
  auto it = effects->statusEffects.find(statusEffect);
  if (it == effects->statusEffects.end()) return false;
  // The comparison is strict so that an effect added at this same game time doesn't count as
  // already running. Added at 12.0 and asked at 12.0 gives false and the aura starts; asked at
  // 12.5 it gives true and the new aura removes itself.
  return it->second.addedTime < MyTime::time;
}

bool StatusEffectPickup::Set() {
  if (!PowerupConstants::HasAuraTime(statusEffect)) {
    engine::Log::Error("StatusEffectPickup: status {0} has no aura time; the aura removes itself", statusEffect);
    DestroySelf();
    return false;
  }
  if (HasStatusEffect()) {
    // Detached first, so the impact effect isn't destroyed along with the aura it hangs on.
    if (engine::GameObject* impact = pickupImpactEffect.get()) impact->transform().SetParent(nullptr);
    DestroySelf();
    return false;
  }
  if (engine::Transform* player = PickupServices::PlayerTransform()) {
    transform().SetPosition(player->position());
    transform().SetParent(player);
    if (engine::GameObject* sparks = sparksEffect.get()) {
      // The sparks become the player's child, not the aura's, which is why OnDestroy has to
      // destroy them separately.
      sparks->transform().SetParent(player);
      sparks->transform().SetLocalPosition(engine::Vector3::zero);
    }
    if (engine::GameObject* impact = pickupImpactEffect.get()) impact->transform().SetPosition(player->position());
  }
  Pickup::A_PickupTriggered.Add(this, &StatusEffectPickup::OnPickupTriggered);
  subscribed_ = true;
  timeLeft = PowerupConstants::GetTime(statusEffect);
  return true;
}

void StatusEffectPickup::OnPickupTriggered(Pickup* pickup) {
  // The time is replaced, not added: with m = 1, a Haste aura with 4 s left goes back to 20, not
  // 24. ePickup picks which collections count and statusEffect the duration, so a template must
  // set both to the same powerup.
  if (pickup && pickup->ePickup == ePickup) timeLeft = PowerupConstants::GetTime(statusEffect);
}

void StatusEffectPickup::Update() {
  if (!subscribed_) return;
  timeLeft -= MyTime::deltaTime;
  if (timeLeft <= 0) {
    DestroySelf();
    return;
  }
  if (!rotateToPlayerVelocity) return;
  engine::Rigidbody* body = RunState::PlayerBody().get();
  if (!body) return;
  engine::Vector3 v = body->velocity();
  // Dropping the vertical part keeps the aura level while the player jumps or falls.
  v.y = 0;
  // Below about 0.00001 units per second there is no usable direction, so the last rotation stays.
  if (v.sqrMagnitude() >= 1e-10f) transform().SetRotation(engine::Quaternion::LookRotation(v));
}

void StatusEffectPickup::DestroySelf() { engine::Destroy(&gameObject()); }

void StatusEffectPickup::OnDestroy() {
  // The event is static and outlives the aura, so a subscription left behind would call a
  // destroyed object. An aura that Set turned away never subscribed.
  if (subscribed_) Pickup::A_PickupTriggered.Remove(this, &StatusEffectPickup::OnPickupTriggered);
  subscribed_ = false;
  if (engine::GameObject* sparks = sparksEffect.get()) engine::Destroy(sparks);
}
