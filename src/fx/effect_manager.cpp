#include "fx/effect_manager.h"

#include "engine/physics/physics.h"
#include "progression/challenges_tracker.h"
#include "world/world_volumes.h"

void EffectManager::Awake() {
  if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
}

engine::GameObject* EffectManager::SpawnChest(const engine::GameObject* chestTemplate, engine::Vector3 position) {
  if (!chestTemplate || ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS)) return nullptr;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(position, engine::Vector3::down, hit, FLT_MAX, whatIsGround,
                                engine::QueryTriggerInteraction::Ignore))
    return nullptr;
  engine::GameObject* chest = engine::Instantiate(chestTemplate);
  chest->transform().SetPosition(hit.point);
  if (engine::GameObject* player = engine::GameObject::FindWithTag(kPlayerTag)) {
    engine::Vector3 toPlayer = player->transform().position() - hit.point;
    toPlayer.y = 0;
    if (toPlayer.sqrMagnitude() > 1e-10f) chest->transform().SetRotation(engine::Quaternion::LookRotation(toPlayer));
  }
  return chest;
}
