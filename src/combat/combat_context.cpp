#include "combat/combat_context.h"

#include "core/inventory/player_inventory.h"
#include "core/pools/pool_manager.h"
#include "core/run/game_manager.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_movement.h"

bool CombatContext::HasStage() { return GameManager::Instance.get() != nullptr; }

CombatLayers CombatContext::Layers() {
  CombatLayers layers;
  if (GameManager* gm = GameManager::Instance.get()) {
    layers.whatIsGround = gm->whatIsGround;
    layers.whatIsEnemy = gm->whatIsEnemy;
    layers.whatIsProjectileRaycast = gm->whatIsProjectileRaycast;
    layers.whatIsProjectileObstruction = gm->whatIsProjectileObstruction;
  }
  return layers;
}

MyPlayer* CombatContext::Player() {
  if (GameManager* gm = GameManager::Instance.get())
    if (MyPlayer* player = gm->GetPlayer()) return player;
  return MyPlayer::Instance.get();
}

bool CombatContext::PlayerPosition(engine::Vector3& position) {
  MyPlayer* player = Player();
  if (!player) return false;
  position = player->transform().position();
  return true;
}

engine::Quaternion CombatContext::ProjectileRotation() {
  MyPlayer* player = Player();
  if (!player) return engine::Quaternion::identity;
  if (PlayerMovement* movement = player->playerMovement.get())
    if (engine::Transform* cam = movement->playerCam.get()) return cam->rotation();
  return player->transform().rotation();
}

engine::Vector3 CombatContext::PlayerModelForward() {
  MyPlayer* player = Player();
  if (!player) return engine::Vector3::zero;
  if (PlayerMovement* movement = player->playerMovement.get())
    if (engine::Transform* orientation = movement->orientation.get()) return orientation->forward();
  return player->transform().forward();
}

float CombatContext::PlayerHeight() {
  MyPlayer* player = Player();
  return player ? player->height : 2.0f;
}

PlayerStatusEffects* CombatContext::StatusEffects() {
  MyPlayer* player = Player();
  if (!player || !player->inventory) return nullptr;
  return player->inventory->statusEffects.get();
}

ItemInventory* CombatContext::PlayerItems() { return ItemInventory::PlayerItems(); }

PoolManager* CombatContext::Pools() { return PoolManager::Instance.get(); }

TargetingSettings CombatContext::Targeting() {
  return readTargetingSettings ? readTargetingSettings() : TargetingSettings{};
}
