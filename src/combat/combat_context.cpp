/*
 * Answers combat's questions about the stage by calling the hooks in `services` afresh on each
 * query, with nothing cached between calls. The player queries go through Player, which succeeds
 * only when its hook is installed, returns true and has supplied a transform; otherwise each query
 * returns its own fallback.
 */
#include "combat/combat_context.h"

bool CombatContext::HasStage() {
  CombatLayers layers;
  return services.stageLayers && services.stageLayers(layers);
}

CombatLayers CombatContext::Layers() {
  CombatLayers layers;
  // A hook that returns false may already have written some masks, so the struct is set back to
  // zeros.
  if (!services.stageLayers || !services.stageLayers(layers)) layers = CombatLayers{};
  return layers;
}

bool CombatContext::Player(CombatPlayer& player) {
  return services.player && services.player(player) && player.transform;
}

bool CombatContext::PlayerPosition(engine::Vector3& position) {
  CombatPlayer player;
  // `position` is left untouched on false, so a caller must test the result before using it.
  if (!Player(player)) return false;
  position = player.transform->position();
  return true;
}

engine::Transform* CombatContext::PlayerTransform() {
  CombatPlayer player;
  return Player(player) ? player.transform : nullptr;
}

engine::Quaternion CombatContext::ProjectileRotation() {
  CombatPlayer player;
  return Player(player) ? player.cameraRotation : engine::Quaternion::identity;
}

engine::Vector3 CombatContext::PlayerModelForward() {
  CombatPlayer player;
  return Player(player) ? player.modelForward : engine::Vector3::zero;
}

float CombatContext::PlayerHeight() {
  CombatPlayer player;
  return Player(player) ? player.height : 2.0f;
}

PlayerStatusEffects* CombatContext::StatusEffects() {
  return services.statusEffects ? services.statusEffects() : nullptr;
}

TargetingSettings CombatContext::Targeting() {
  return services.targetingSettings ? services.targetingSettings() : TargetingSettings{};
}

engine::Quaternion CombatContext::PlayerModelRotation() {
  CombatPlayer player;
  return Player(player) ? player.modelRotation : engine::Quaternion::identity;
}

engine::Vector3 CombatContext::PlayerFeetPosition() {
  CombatPlayer player;
  return Player(player) ? player.feetPosition : engine::Vector3::zero;
}
