#include "run/boot/crypt_hooks.h"

#include "fx/audio/audio_manager.h"
#include "fx/audio/music_controller.h"
#include "fx/transition_ui.h"
#include "interactables/crypt_interactables.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"

void InstallCryptHooks() {
  using C = CryptServices;
  C::setPlayerTeleporting = [](bool on) {
    if (MyPlayer* player = MyPlayer::Instance.get()) player->isTeleporting = on;
  };
  C::teleportPlayer = [](engine::Vector3 position, engine::Vector3 dir, engine::Vector3 cameraDir,
                         float pitch) {
    if (MyPlayer* player = MyPlayer::Instance.get())
      player->TeleportPlayerImmediate(position, dir, cameraDir, pitch);
  };
  C::startTransition = [](std::function<void()> middle, float time) {
    if (TransitionUI* transition = TransitionUI::Instance.get())
      transition->StartTransition(std::move(middle), time, 0);
    else if (middle)
      middle();
  };
  C::playDoorSound = [] {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayDungeonDoorEnter();
  };
  C::stopMusic = [] {
    if (MusicController* music = MusicController::Instance.get()) music->StopMusic();
  };
  C::graveyardKeysObjective = [] { CryptObjectiveCalls::graveyardKeys += 1; };
}

void RemoveCryptHooks() {
  CryptServices::Reset();
}

bool CryptHooksInstalled() {
  using C = CryptServices;
  return C::setPlayerTeleporting && C::teleportPlayer && C::startTransition && C::playDoorSound &&
         C::stopMusic && C::graveyardKeysObjective && C::itemAmount && C::removeMinimapArrow &&
         C::teleportPlayerBackToBounds;
}
