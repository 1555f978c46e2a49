/*
 * Fills the pool manager's pickup template slots, attaches the experience damage part to the xp
 * template, creates the PickupManager, and gives the player a detection sphere and a shield bubble
 * spawner. The pickup layer is settled first because its index becomes the manager's mask. The
 * pools, hub and player are passed in by reference, so the stage has to create them before this
 * runs.
 */
#include "run/stage/stage_pickups.h"

#include "engine/audio/audio.h"
#include "fx/effect_manager.h"
#include "fx/pickup_effects.h"
#include "items/xp_damager.h"
#include "pickups/pickup.h"
#include "pickups/pickup_templates.h"
#include "player/shield_bubble.h"
#include "run/pools/pool_manager.h"
#include "run/stage/stage_chests.h"

namespace {

// Uses the layer already named "Pickup", else names the first free slot from 13 to 31. A result of
// -1 says that no slot could be taken.
int EnsurePickupLayer() {
  int layer = engine::LayerMask::NameToLayer("Pickup");
  if (layer >= 0) return layer;
  for (int candidate = 13; candidate < 32; ++candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() && engine::LayerMask::SetLayerName(candidate, "Pickup"))
      return candidate;
  return -1;
}

// Does nothing when the player already has a spawner, so a second call keeps the first bubble
// template.
void AddShieldBubble(engine::GameObject& player) {
  if (player.GetComponent<ShieldBubbleSpawner>()) return;
  engine::GameObject* bubble = engine::GameObject::CreateTemplate("ShieldBubble");
  bubble->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
  engine::Material* look = engine::Material::Create("Quillrun/ShieldBubble");
  look->SetName("ShieldBubble");
  look->SetColor("_MainColor", engine::Color(0.45f, 0.75f, 1.0f, 1.0f));
  bubble->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
  bubble->transform().SetLocalScale(engine::Vector3::one * 2.6f);
  // Its hum, faded out with the bubble's shrink.
  auto* hum = bubble->AddComponent<engine::AudioSource>();
  hum->clip = engine::AudioClip::Find("shield_hum");
  hum->loop = true;
  hum->playOnAwake = true;
  hum->volume = 0.3f;
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer()) hum->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  bubble->AddComponent<Shield>()->sfx = hum;
  player.AddComponent<ShieldBubbleSpawner>()->bubbleTemplate = bubble;
}

}  // namespace

void AddStagePickups(PoolManager& pools, EffectManager& hub, engine::GameObject& player) {
  const int layer = EnsurePickupLayer();
  pools.xpPrefab = PickupTemplates::Xp();
  // Experience pickups in flight damage enemies while Shattered Wisdom is held.
  pools.xpPrefab->AddComponent<XpDamager>()->pickup = pools.xpPrefab->GetComponent<Pickup>();
  pools.goldPrefab = PickupTemplates::Gold();
  pools.silverPrefab = PickupTemplates::Silver();
  pools.powerupPrefab = PickupTemplates::Powerup();
  pools.pickupEffectPrefab = PickupTemplates::PickupFlash();
  pools.goldBurstPrefab = PickupTemplates::GoldBurst();
  PickupEffectTemplates::Configure(hub);
  AddStageChests(hub);
  auto* manager = engine::GameObject::Create("PickupManager")->AddComponent<PickupManager>();
  // This is a mask, not an index: layer 13 gives 1 << 13 = 8192. With -1 the shift is skipped and
  // the manager keeps its default mask.
  if (layer >= 0) manager->whatIsPickups = 1 << layer;
  PickupTemplates::AttachDetectPickups(player);
  AddShieldBubble(player);
}
