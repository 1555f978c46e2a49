/*
 * Fills eight static callbacks of the pickup, menu-button and menu-music code with small functions
 * that forward to the audio singletons. Each function looks its singleton up when it is called, so
 * the hooks can be set before that object exists, and a call made without one plays nothing.
 * Install, remove and the installed check name the same eight slots, so a new sound has to be
 * added to the three of them.
 */
#include "run/boot/audio_hooks.h"

#include "engine/audio/audio.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/music_controller.h"
#include "pickups/pickup_services.h"
#include "ui/framework/my_button.h"
#include "ui/menus/music_selection_ui.h"

void InstallAudioHooks() {
  PickupServices::playXp = [] {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlayXp();
  };
  PickupServices::playGold = [] {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlayGold();
  };
  PickupServices::playSilver = [] {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlaySilver();
  };
  MyButton::playButtonSelect = [] {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlayButtonSelect();
  };
  MyButton::playButtonEnter = [] {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlayButtonEnter();
  };
  // The clip comes as text and is looked up only after a manager is found.
  MyButton::playSfx = [](const std::string& clip) {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlaySfx(engine::AudioClip::Find(clip));
  };
  // Map selection's jukebox previews a track and returns to the menu's.
  MenuMusic::playMusicTrack = [](const MusicTrack& track) {
    // Only the id of the passed track is used; the controller plays what MusicUtility finds under
    // it.
    if (MusicController* m = MusicController::Instance.get()) m->PlayMusicTrack(MusicUtility::Find(track.id));
  };
  MenuMusic::playMenuTrack = [] {
    if (MusicController* m = MusicController::Instance.get()) m->PlayMenuTrack();
  };
}

void RemoveAudioHooks() {
  PickupServices::playXp = nullptr;
  PickupServices::playGold = nullptr;
  PickupServices::playSilver = nullptr;
  MyButton::playButtonSelect = nullptr;
  MyButton::playButtonEnter = nullptr;
  MyButton::playSfx = nullptr;
  MenuMusic::playMusicTrack = nullptr;
  MenuMusic::playMenuTrack = nullptr;
}

// One empty slot is enough for false, so a partly installed set counts as not installed.
bool AudioHooksInstalled() {
  return PickupServices::playXp && PickupServices::playGold && PickupServices::playSilver &&
         MyButton::playButtonSelect && MyButton::playButtonEnter && MyButton::playSfx && MenuMusic::playMusicTrack &&
         MenuMusic::playMenuTrack;
}
