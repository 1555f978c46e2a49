#include "interactables/crypt_interactables.h"

#include <cstdio>

#include "core/enums/item.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/timer_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/log/log.h"
#include "engine/render/render.h"
#include "interactables/portals.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/stats_save_file.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"
#include "world/map_generation_controller.h"
#include "world/stage_services.h"

void CryptServices::Reset() {
  setPlayerTeleporting = nullptr;
  teleportPlayer = nullptr;
  startTransition = nullptr;
  playDoorSound = nullptr;
  stopMusic = nullptr;
  graveyardKeysObjective = nullptr;
  itemAmount = nullptr;
  removeMinimapArrow = nullptr;
  teleportPlayerBackToBounds = nullptr;
}

namespace {

template <class F, class... A>
void Call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

void Transition(std::function<void()> middle) {
  if (CryptServices::startTransition)
    CryptServices::startTransition(std::move(middle), InteractableCryptLeave::transitionTime);
  else
    middle();
}

}  // namespace

// ---- Crypt door ---------------------------------------------------------------------------------

bool InteractableCrypt::Interact() {
  if (isDone) return false;
  const int keys = CryptServices::itemAmount ? CryptServices::itemAmount(EItem::CryptKey) : 0;
  if (keys < keysNeeded) {
    if (AlwaysUi::Instance && AlwaysUi::Instance->UiTextPopup) {
      const engine::Vector3 at(0.55f * static_cast<float>(engine::Screen::width()),
                               0.55f * static_cast<float>(engine::Screen::height()), 0);
      AlwaysUi::Instance->UiTextPopup->SetText(
          LocalizationUtility::GetLocalizedString("PopupText", stringFailed), at,
          MyColorUtility::interactDisabledOutlineColor, 0.75f);
    }
    return false;
  }
  isDone = true;
  Call(CryptServices::setPlayerTeleporting, true);
  const int stageSeed = MapGenerationController::mapSeed;
  Transition([stageSeed] { EnterBossCrypt(stageSeed); });
  Call(CryptServices::playDoorSound);
  Call(CryptServices::removeMinimapArrow, transform());
  return true;
}

std::string InteractableCrypt::GetInteractString() {
  return InteractablePrompt(stringOpen.c_str());
}

void InteractableCrypt::EnterBossCrypt(int stageSeed) {
  RsgController* rsg = RsgController::Instance.get();
  if (!rsg) {
    Call(CryptServices::setPlayerTeleporting, false);
    return;
  }
  rsg->gameObject().SetActive(true);
  float traversalTime = 0;
  if (!rsg->Generate(stageSeed + 1, EDungeonType::BossDungeon, traversalTime)) {
    engine::Log::Error("The boss crypt could not be built: {0}", rsg->generationError);
    Call(CryptServices::setPlayerTeleporting, false);
    return;
  }
  CryptBossRoom* room = rsg->roomBoss.get();
  engine::GameObject* exit = rsg->rsgEnd.get();
  if (auto* leave = exit ? exit->GetComponent<InteractableCryptLeave>() : nullptr) {
    leave->SetType(EDungeonType::BossDungeon);
    if (engine::Transform* point = room ? room->playerTeleportPoint.get() : nullptr)
      leave->SetTeleportTransform(point->position(), point->forward(), point->forward());
  }
  StageServices::Call(StageServices::startDungeon, traversalTime);
  Call(CryptServices::setPlayerTeleporting, false);
  if (RsgStart* start = rsg->rsgStart.get(); start && start->spawnTransform)
    Call(CryptServices::teleportPlayer, start->spawnTransform->position(), start->spawnTransform->forward(),
         start->spawnTransform->forward(), 20.0f);
  if (EnemyManager* enemies = EnemyManager::Instance.get()) {
    for (auto& [id, handle] : enemies->enemies)
      if (Enemy* enemy = handle.get(); enemy && !enemy->IsDead()) enemy->ReleaseToPoolNextFrame();
    MyTime::finalSwarmTimer = 0;
    MyTime::stageTimer = 0;
    if (SummonerController* summoners = enemies->summonerController.get()) summoners->StopFinalSwarm();
  } else {
    MyTime::finalSwarmTimer = 0;
    MyTime::stageTimer = 0;
  }
}

// ---- Crypt exit ---------------------------------------------------------------------------------

bool InteractableCryptLeave::Interact() {
  hasInteracted = true;
  Call(CryptServices::setPlayerTeleporting, true);
  Call(CryptServices::playDoorSound);
  engine::Handle<InteractableCryptLeave> self(this);
  Transition([self] {
    if (InteractableCryptLeave* leave = self.get()) leave->LeaveCrypt();
  });
  return true;
}

std::string InteractableCryptLeave::GetInteractString() {
  return InteractablePrompt(stringLeave.c_str());
}

void InteractableCryptLeave::LeaveCrypt() {
  const float cryptTime = MyTime::cryptTimer;
  RunState::StopDungeon();
  Call(CryptServices::setPlayerTeleporting, false);
  Call(CryptServices::teleportPlayer, teleportPosition, teleportDir, teleportDirCamera, 20.0f);
  RsgController* rsg = RsgController::Instance.get();
  if (dungeonType == EDungeonType::BossDungeon) {
    if (CryptBossRoom* room = rsg ? rsg->roomBoss.get() : nullptr) room->Activate();
    Call(CryptServices::stopMusic);
  } else {
    if (!RunState::HasChallengeModifier("crypt") && StageServices::HasHud())
      StageServices::Call(StageServices::startStageTitle);
    ShowEscapeTime(cryptTime);
    Call(CryptServices::graveyardKeysObjective);
    A_FirstDungeonCompleted.Raise(cryptTime);
  }
  if (rsg) rsg->ClearMap();
}

std::string InteractableCryptLeave::EscapeTimeText(float t, float best, bool newBest) {
  std::string line;
  if (newBest)
    line = "[PB] Escape time: <color=#" +
           MyColorUtility::ColorToHex(MyColorUtility::GetItemRarityColor(EItemRarity::Legendary)) + ">" +
           TimerUtility::TimerToString(t) + "</color>!";
  else
    line = "Escape time: " + TimerUtility::TimerToString(t) + "!";
  if (best > 0) {
    const float d = t - best;
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(d));
    const std::string colour =
        newBest ? MyColorUtility::positiveColorString : MyColorUtility::negativeColorString;
    line += " (<color=" + colour + ">" + (d >= 0 ? "+" : "") + number + "</color>)";
  }
  return line;
}

void InteractableCryptLeave::ShowEscapeTime(float t) {
  SaveManager* saves = SaveManager::Instance;
  StatsSaveFile* stats = saves ? saves->stats.get() : nullptr;
  float best = 0;
  if (stats)
    if (const float* stored = stats->times.Find(ESpeedrunTime::Crypt)) best = *stored;
  const bool newBest = stats && (best == 0 || t < best);
  if (newBest) {
    stats->times.Set(ESpeedrunTime::Crypt, t);
    saves->SaveStats();
  }
  UiManager* ui = UiManager::Instance.get();
  if (ServerFeed* feed = ui ? ui->feed.get() : nullptr)
    feed->SetFeed(EscapeTimeText(t, best, newBest), feedDuration, "");
}

// ---- Boss-room exit -----------------------------------------------------------------------------

bool InteractableGhostBossLeave::Interact() {
  if (!CanInteract()) return false;
  hasInteracted = true;
  Call(CryptServices::setPlayerTeleporting, true);
  engine::Handle<InteractableGhostBossLeave> self(this);
  Transition([self] {
    if (InteractableGhostBossLeave* leave = self.get()) leave->LeaveRoom();
  });
  return true;
}

std::string InteractableGhostBossLeave::GetInteractString() {
  return InteractablePrompt(stringLeave.c_str());
}

void InteractableGhostBossLeave::LeaveRoom() {
  Call(CryptServices::setPlayerTeleporting, false);
  Call(CryptServices::teleportPlayerBackToBounds, teleportPosition);
  StageServices::Call(StageServices::setSpawnDirection, teleportDir);
  RsgController* rsg = RsgController::Instance.get();
  if (rsg) rsg->ClearMap();
  if (CryptBossRoom* room = rsg ? rsg->roomBoss.get() : nullptr) room->gameObject().SetActive(false);
}
