#include "player/my_player.h"

#include "core/data/data_manager.h"
#include "core/inventory/player_inventory.h"
#include "core/run/map_controller.h"
#include "engine/log/log.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "ui/menus/character_menu.h"

void MyPlayer::TryInit() {
  if (inited) return;
  inited = true;
  if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
}

void MyPlayer::Spawn(engine::Vector3 position, engine::Vector3 direction, bool useHeightOffset) {
  (void)useHeightOffset;  // every caller passes false; the raise below always applies
  A_PrePlayerSpawn.Raise();
  TryInit();
  gameObject().SetActive(true);
  StartPlayer(CharacterMenu::selectedCharacter, direction);
  transform().SetPosition(position + engine::Vector3::up * (height / 2));
}

void MyPlayer::StartPlayer(ECharacter newCharacter, engine::Vector3 direction) {
  character = newCharacter;
  DataManager* data = DataManager::Instance;
  std::shared_ptr<CharacterData> characterData;
  if (!data || !data->TryGetCharacterData(character, characterData)) {
    engine::Log::Error("MyPlayer: no data for character {0}", character);
    return;
  }
  inventory = MapController::GetPlayerInventory(characterData);
  CalculateBaseDamage();
  gameObject().SetActive(true);
  spawnDir = direction;
  height = characterData->colliderHeight;
  hasStarted = true;
  A_PlayerInventoryInitialized.Raise(inventory.get());
}

void MyPlayer::CalculateBaseDamage() {
  baseDamage = defaultBaseDamage + static_cast<float>(inventory ? inventory->GetCharacterLevel() : 0);
}

bool MyPlayer::IsDead() const { return inventory && inventory->playerHealth && inventory->playerHealth->IsDead(); }

engine::Vector3 MyPlayer::GetFeetPosition() const { return transform().position() - engine::Vector3::up * (height / 2); }

void MyPlayer::PauseInventory(bool pause) {
  if (inventory) inventory->pause = pause;
}

void MyPlayer::FixedUpdate() {
  if (inventory) inventory->PhysicsTick();
}

void MyPlayer::Update() {
  if (inventory) inventory->Update();
}

void MyPlayer::LateUpdate() {
  if (inventory) inventory->LateUpdate();
}
