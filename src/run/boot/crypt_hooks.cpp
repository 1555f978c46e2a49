/*
 * Fills the static callback slots of the crypt and graveyard code with lambdas that reach the
 * stage's player, movement, sound, music, HUD, minimap and save data. A lambda that needs one of
 * these singletons looks it up when it is called and keeps no pointer to it, so one installation
 * serves stages that come and go, and a target that is absent at the time of the call is handled
 * by a null check. RemoveCryptHooks empties the slots again, and CryptHooksInstalled tells whether
 * the whole set is in place.
 */
#include "run/boot/crypt_hooks.h"

#include <optional>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/music_track.h"
#include "enemies/bosses/ghost_king_attack_darkness.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/music_controller.h"
#include "fx/player_camera_shake.h"
#include "fx/transition_ui.h"
#include "interactables/crypt_interactables.h"
#include "interactables/graveyard_boss_room.h"
#include "interactables/interactable_desert_grave.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_movement.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "ui/hud/minimap.h"
#include "ui/hud/objective_arrow.h"
#include "ui/hud/objective_ui.h"
#include "ui/hud/ui_manager.h"
#include "world/crypt_features.h"

namespace {
// The stage HUD's objective list, when the stage has its HUD.
ObjectiveUi* StageObjectives() {
  UiManager* ui = UiManager::Instance.get();
  return ui ? ui->objective.get() : nullptr;
}
}  // namespace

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
  // The middle callback has to run even without a transition screen, since the caller's own step
  // is inside it. With no TransitionUI it runs at once and the time is ignored. An empty callback
  // is skipped there, because calling an empty std::function throws.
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
  C::graveyardKeysObjective = [] {
    if (ObjectiveUi* objective = StageObjectives()) objective->GraveyardKeys();
  };
  // A missing player, inventory or item list counts as owning none, so a caller always gets a
  // usable number.
  C::itemAmount = [](EItem item) {
    MyPlayer* player = MyPlayer::Instance.get();
    PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
    return inventory && inventory->itemInventory ? inventory->itemInventory->GetAmount(item) : 0;
  };
  C::removeMinimapArrow = [](engine::Transform& target) {
    if (MinimapCamera* minimap = MinimapCamera::Instance.get()) minimap->RemoveArrow(&target);
  };
  C::teleportPlayerBackToBounds = [](engine::Vector3 position) {
    if (PlayerMovement* movement = PlayerMovement::Instance.get())
      movement->TeleportPlayerBackToBounds(position);
  };
  C::pushPlayer = [](engine::Vector3 velocity) {
    if (PlayerMovement* movement = PlayerMovement::Instance.get()) movement->PushPlayer(velocity);
  };
  C::pointArrow = [](engine::Transform& target, engine::Vector3 offset, float hideWithin, float timeout,
                     float scale) {
    if (ObjectiveArrow* arrow = ObjectiveArrow::Instance.get())
      arrow->SetTarget(&target, offset, hideWithin, timeout, scale);
  };
  // Drops only the arrow's target; the ObjectiveArrow object stays and can be given a new one
  // through pointArrow.
  C::clearArrow = [] {
    if (ObjectiveArrow* arrow = ObjectiveArrow::Instance.get()) arrow->target.Reset();
  };
  // One lambda without captures serves the pressure plates, the boss room and the darkness attack.
  // The preset is looked up by name on each call.
  auto shake = [](const std::string& preset) { PlayerCameraShake::Play(PlayerCameraShake::Preset(preset)); };
  DungeonPressurePlate::shakeCamera = shake;
  // There are three answers: nullopt while no save progression is available, otherwise true or
  // false. Answering false in the first case would make an unknown state look like an achievement
  // not earned yet.
  DungeonSnekSpawner::achievementDone = [](const std::string& name) -> std::optional<bool> {
    SaveManager* saves = SaveManager::Instance;
    if (!saves || !saves->progression) return std::nullopt;
    return MyAchievements::IsAchievementDone(name);
  };
  BossRoomServices::shakeCamera = shake;
  GhostKingAttackDarkness::shakeCamera = shake;
  BossRoomServices::playBossMusic = [] {
    MusicController* music = MusicController::Instance.get();
    const DataManager* data = DataManager::Instance;
    if (!music || !data) return;
    // Null entries are skipped and the first track with the matching id wins. Without a match the
    // loop runs out and nothing is called, so the current music is left alone.
    for (const auto& track : data->musicTracks)
      if (track && track->id == "graveyard_boss") return music->PlayMusicTrack(track);
  };
  BossRoomServices::bossObjective = [] {
    if (ObjectiveUi* objective = StageObjectives()) objective->OnBossSpawned();
  };
  // A raised grave points the way to the next one with a white edge arrow.
  InteractableSkeletonKingStatue::addMinimapArrow = [](engine::Transform& target) {
    if (MinimapCamera* minimap = MinimapCamera::Instance.get())
      minimap->AddArrow(&target, engine::Color(1, 1, 1, 1));
  };
  InteractableSkeletonKingStatue::removeMinimapArrow = [](engine::Transform& target) {
    if (MinimapCamera* minimap = MinimapCamera::Instance.get()) minimap->RemoveArrow(&target);
  };
}

// CryptServices and BossRoomServices are cleared as a whole by their Reset, the five slots on
// single classes one by one. A new slot on one of those classes needs its own line here as well as
// in the install and the check.
void RemoveCryptHooks() {
  CryptServices::Reset();
  BossRoomServices::Reset();
  GhostKingAttackDarkness::shakeCamera = nullptr;
  DungeonPressurePlate::shakeCamera = nullptr;
  DungeonSnekSpawner::achievementDone = nullptr;
  InteractableSkeletonKingStatue::addMinimapArrow = nullptr;
  InteractableSkeletonKingStatue::removeMinimapArrow = nullptr;
}

bool CryptHooksInstalled() {
  using C = CryptServices;
  // One empty slot is enough to make the answer false, so a hook added to the install but not
  // listed here would go unnoticed when it is absent.
  return C::setPlayerTeleporting && C::teleportPlayer && C::startTransition && C::playDoorSound &&
         C::stopMusic && C::graveyardKeysObjective && C::itemAmount && C::removeMinimapArrow &&
         C::teleportPlayerBackToBounds && C::pushPlayer && C::pointArrow && C::clearArrow &&
         DungeonPressurePlate::shakeCamera && DungeonSnekSpawner::achievementDone &&
         BossRoomServices::shakeCamera && GhostKingAttackDarkness::shakeCamera &&
         BossRoomServices::playBossMusic && BossRoomServices::bossObjective &&
         InteractableSkeletonKingStatue::addMinimapArrow &&
         InteractableSkeletonKingStatue::removeMinimapArrow;
}
