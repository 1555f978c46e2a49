#include "run/boot/audio_hooks.h"

#include "engine/audio/audio.h"
#include "fx/audio/audio_manager.h"
#include "pickups/pickup_services.h"
#include "ui/framework/my_button.h"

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
  MyButton::playSfx = [](const std::string& clip) {
    if (AudioManager* m = AudioManager::Instance.get()) m->PlaySfx(engine::AudioClip::Find(clip));
  };
}

void RemoveAudioHooks() {
  PickupServices::playXp = nullptr;
  PickupServices::playGold = nullptr;
  PickupServices::playSilver = nullptr;
  MyButton::playButtonSelect = nullptr;
  MyButton::playButtonEnter = nullptr;
  MyButton::playSfx = nullptr;
}

bool AudioHooksInstalled() {
  return PickupServices::playXp && PickupServices::playGold && PickupServices::playSilver &&
         MyButton::playButtonSelect && MyButton::playButtonEnter && MyButton::playSfx;
}
