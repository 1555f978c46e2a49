/*
 * Assembles the sound objects in code: small helpers make a child object with a source, clip,
 * mixer group and volume, and the two builders wire the results into the components that use them.
 * Both builders keep their object inactive while they fill in the fields and activate it last, so
 * that waking components find their references set. A new component that reads its fields on
 * waking has to be added before that activation.
 */
#include "fx/audio/game_audio.h"

#include "engine/audio/audio.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/lowpass_controller.h"
#include "fx/audio/music_controller.h"
#include "fx/audio/random_sfx.h"
#include "fx/controller_shaker.h"

namespace {

engine::AudioMixerGroup* Group(const char* name) {
  engine::AudioMixer* m = engine::AudioSystem::mixer();
  // Without a mixer or a group of that name the source gets a null group.
  return m ? m->FindGroup(name) : nullptr;
}

engine::AudioSource* AddSource(engine::GameObject& parent, const char* name, const char* clip, const char* group,
                               float volume) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform().SetParent(&parent.transform(), false);
  engine::AudioSource* s = go->AddComponent<engine::AudioSource>();
  s->clip = engine::AudioClip::Find(clip);
  s->outputAudioMixerGroup = Group(group);
  s->volume = volume;
  return s;
}

// Builds on AddSource and puts the RandomSfx on the same child object as the source it plays
// through.
RandomSfx* AddRandomSfx(engine::GameObject& parent, const char* name, const char* clip, const char* group,
                        float volume, float minPitch = 0.95f, float maxPitch = 1.05f) {
  engine::AudioSource* s = AddSource(parent, name, clip, group, volume);
  RandomSfx* r = s->gameObject().AddComponent<RandomSfx>();
  // An unregistered clip leaves the list as it was, so no null entry gets into it.
  if (engine::AudioClip* c = engine::AudioClip::Find(clip)) r->sounds.assign(1, c);
  r->minPitch = minPitch;
  r->maxPitch = maxPitch;
  r->s = s;
  // Runs after the clips, pitch range and source are in place.
  r->Init();
  return r;
}

}  // namespace

namespace game_audio {

engine::GameObject* Build() {
  engine::GameObject* root = engine::GameObject::Create("Audio");
  engine::DontDestroyOnLoad(root);
  // Configured before it wakes, so the service reads the base volumes of its sources.
  root->SetActive(false);
  AudioManager* m = root->AddComponent<AudioManager>();
  m->xp = AddSource(*root, "XpSfx", "pickup_xp", "GameSfx", 0.45f);
  m->gold = AddSource(*root, "GoldSfx", "pickup_gold", "GameSfx", 0.5f);
  m->silver = AddSource(*root, "SilverSfx", "pickup_silver", "GameSfx", 0.5f);
  m->dungeonDoorEnter = AddSource(*root, "DungeonDoorSfx", "door", "GameSfx", 0.8f);
  m->uiClick = AddRandomSfx(*root, "UiClick", "ui_click", "Ui", 0.6f);
  m->uiSelect = AddRandomSfx(*root, "UiSelect", "ui_select", "Ui", 0.4f);
  m->uiInputSet = AddRandomSfx(*root, "UiInputSet", "ui_input_set", "Ui", 0.6f);
  m->uiAbort = AddRandomSfx(*root, "UiAbort", "ui_abort", "Ui", 0.6f);
  m->customSfx = AddRandomSfx(*root, "CustomSfx", "", "Ui", 0.7f);
  m->purchaseSfx = AddRandomSfx(*root, "PurchaseSfx", "purchase", "Ui", 0.7f);
  m->bullseye = AddRandomSfx(*root, "BullseyeSfx", "bullseye", "GameSfx", 0.7f);
  m->newMenuButton = AddRandomSfx(*root, "NewMenuButtonSfx", "new_menu_button", "Ui", 0.6f);
  // The hurt and landing rumble listens for the whole program, as the sounds do.
  root->AddComponent<ControllerShaker>();
  LowpassController* lowpass = root->AddComponent<LowpassController>();
  lowpass->filter = root->AddComponent<engine::AudioLowPassFilter>();
  // 22000 Hz is the open position, the same value as LowpassController's defaultCutoff, so nothing
  // is muffled at the start.
  lowpass->filter->cutoffFrequency = 22000;
  lowpass->audioMixer = engine::AudioSystem::mixer();
  // The music: its own source and low-pass, apart from the mix's.
  engine::AudioSource* music = AddSource(*root, "Music", "", "Music", 1);
  // The controller sits on the source's own child object, and so does its filter, while the mix's
  // filter is on the root.
  MusicController* mc = music->gameObject().AddComponent<MusicController>();
  mc->musicSource = music;
  mc->lowpassFilter = music->gameObject().AddComponent<engine::AudioLowPassFilter>();
  mc->lowpassFilter->cutoffFrequency = 22000;
  // PlayMenuTrack does nothing while this track is null.
  mc->menuMusicTrack = MusicUtility::Find("menu_theme");
  root->SetActive(true);
  return root;
}

engine::GameObject* BuildStageAmbience() {
  engine::GameObject* go = engine::GameObject::Create("Ambience");
  // Held inactive so that AmbienceController's Start, which begins playback at once, already has
  // its source and the crypt clip.
  go->SetActive(false);
  engine::AudioSource* s = go->AddComponent<engine::AudioSource>();
  s->outputAudioMixerGroup = Group("Ambience");
  s->volume = 0.6f;
  // The map's clip isn't chosen here; AmbienceController looks it up from the current map when it
  // starts.
  s->loop = true;
  AmbienceController* a = go->AddComponent<AmbienceController>();
  a->audioSource = s;
  a->dungeonAmbience = engine::AudioClip::Find("crypt_ambience");
  go->SetActive(true);
  return go;
}

}  // namespace game_audio
