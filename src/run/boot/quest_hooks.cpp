/*
 * Connects enemy health bars and the music filter's refresh to whichever effect hub and music
 * controller are live at the call, and does nothing without them.
 */
#include "run/boot/quest_hooks.h"

#include "fx/audio/music_controller.h"
#include "fx/effect_manager.h"
#include "interactables/quest_interactables.h"
#include "world/stage_services.h"

void InstallQuestHooks() {
  QuestServices::attachEnemyHpBar = [](Enemy& enemy) {
    if (EffectManager* hub = EffectManager::Instance.get()) hub->AttachEnemyHpBar(enemy);
  };
  StageServices::refreshMusicFilter = [] {
    if (MusicController* music = MusicController::Instance.get()) music->RefreshFilter();
  };
}

void RemoveQuestHooks() {
  QuestServices::Reset();
  // Only the StageServices slot set above is cleared.
  StageServices::refreshMusicFilter = nullptr;
}

bool QuestHooksInstalled() {
  return QuestServices::attachEnemyHpBar && StageServices::refreshMusicFilter;
}
