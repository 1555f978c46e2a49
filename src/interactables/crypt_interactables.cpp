/*
 * Runs the graveyard's doors, coffins and gravestones. A door marks the player as teleporting and
 * hands the move to Transition, whose middle step clears the mark and teleports. EnterBossCrypt
 * also prepares the crypt's exit, so that LeaveCrypt later leads into the boss room, and LeaveRoom
 * leads from there back to the stage. Coffins share a static opening count and fight flag, and
 * learn of dead ghosts and taken keys through global events.
 */
#include "interactables/crypt_interactables.h"

#include <cstdio>

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/enums/item.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/timer_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/anim/anim.h"
#include "engine/log/log.h"
#include "engine/render/render.h"
#include "interactables/detect_interactables.h"
#include "interactables/portals.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/stats_save_file.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"
#include "world/map_generation_controller.h"
#include "world/stage_services.h"

// A callback added to CryptServices must be cleared here too, or it outlives the reset together
// with whatever it captured.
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
  pushPlayer = nullptr;
  pointArrow = nullptr;
  clearArrow = nullptr;
}

namespace {

// Calling an empty std::function throws, so the test turns a service that isn't installed into a
// skipped step. Results are dropped, which is why itemAmount is queried directly.
template <class F, class... A>
void Call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

// Without a transition screen `middle` has already finished when this returns; with one it may run
// later. Code after a call to Transition must work in both orders.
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
  // Without the service the count is 0 and the door refuses. The keys are counted here, not taken.
  const int keys = CryptServices::itemAmount ? CryptServices::itemAmount(EItem::CryptKey) : 0;
  if (keys < keysNeeded) {
    if (AlwaysUi::Instance && AlwaysUi::Instance->UiTextPopup) {
      // Slightly past the middle of the screen on both axes: 1920 x 1080 gives (1056, 594).
      const engine::Vector3 at(0.55f * static_cast<float>(engine::Screen::width()),
                               0.55f * static_cast<float>(engine::Screen::height()), 0);
      AlwaysUi::Instance->UiTextPopup->SetText(
          LocalizationUtility::GetLocalizedString("PopupText", stringFailed), at,
          MyColorUtility::interactDisabledOutlineColor, 0.75f);
    }
    return false;
  }
  // Set before the transition starts, so a second press while it runs can't build the crypt twice.
  isDone = true;
  Call(CryptServices::setPlayerTeleporting, true);
  // The seed is copied into the step, which therefore doesn't need this door to exist any more
  // when it runs.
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
  // The failing paths also clear the teleporting mark, or the player would stay marked after a
  // move that didn't happen.
  if (!rsg) {
    Call(CryptServices::setPlayerTeleporting, false);
    return;
  }
  rsg->gameObject().SetActive(true);
  float traversalTime = 0;
  // The stage's seed fixes the crypt's: stage seed 41 builds with 42. Generate fills in
  // traversalTime, which startDungeon receives below.
  if (!rsg->Generate(stageSeed + 1, EDungeonType::BossDungeon, traversalTime)) {
    engine::Log::Error("The boss crypt could not be built: {0}", rsg->generationError);
    Call(CryptServices::setPlayerTeleporting, false);
    return;
  }
  CryptBossRoom* room = rsg->roomBoss.get();
  engine::GameObject* exit = rsg->rsgEnd.get();
  // The exit must know its type and target before the player can use it. As a boss exit it skips
  // the escape time and starts the boss fight. If the room has no teleport point, the exit keeps
  // the target it had.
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
  // The stage's living enemies go back to the pool, so they don't go on fighting while the player
  // is below. Both timers restart from 0 whether or not there is an enemy manager.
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
  // The door may be gone by the time the middle step runs. The handle then gives null, where a raw
  // `this` would dangle.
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
  // Read before StopDungeon, so the reported time doesn't depend on what ending the visit does to
  // the timer.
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
  // The map is cleared last, once the player has been moved out and the boss room, if this leads
  // there, has been activated.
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
  // With a best of 100, an escape in 95.5 s adds "(-4.50)" in the positive colour and one in
  // 103.25 s adds "(+3.25)" in the negative one. The minus comes from the number itself, the plus
  // is added by hand. A tie shows "+0.00" and is no new best. A first escape has nothing to
  // compare with and gets no bracket.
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
  // Holds a copy of the old best, so the feed line still compares with it after the new time has
  // been stored. 0 stands for no time yet.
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

// The position and direction come from SetTeleportTransform and must be set before the door is
// used. The direction is passed on as the spawn direction.
void InteractableGhostBossLeave::LeaveRoom() {
  Call(CryptServices::setPlayerTeleporting, false);
  Call(CryptServices::teleportPlayerBackToBounds, teleportPosition);
  StageServices::Call(StageServices::setSpawnDirection, teleportDir);
  RsgController* rsg = RsgController::Instance.get();
  if (rsg) rsg->ClearMap();
  // The room is switched off here, not destroyed.
  if (CryptBossRoom* room = rsg ? rsg->roomBoss.get() : nullptr) room->gameObject().SetActive(false);
}

// ---- Coffin -------------------------------------------------------------------------------------

EEnemy InteractableCoffin::GhostKind(int index) {
  // The index is the number of coffins opened before this one, so the first gives GhostGrave1 and
  // the fourth GhostGrave4. Anything out of range falls back to GhostGrave1.
  switch (index) {
    case 1:
      return EEnemy::GhostGrave2;
    case 2:
      return EEnemy::GhostGrave3;
    case 3:
      return EEnemy::GhostGrave4;
    default:
      return EEnemy::GhostGrave1;
  }
}

// Resets what the coffins share, so they must all exist before the first is opened. One created
// during a fight would unblock the others and restart the ghost order.
void InteractableCoffin::Awake() {
  currentGhostIndex = 0;
  hasActiveFight = false;
  // Kept as the target of the fade, because FadeIn sets the source's own volume to 0.
  if (engine::AudioSource* a = audio.get()) audioVolume = a->volume;
  if (engine::MeshRenderer* r = fogOfWarRenderer.get())
    if (engine::Material* m = r->material()) {
      m->SetEnableInstancing(false);
      fogOfWarMaterial = m;
    }
  released_ = Enemy::A_EnemyReleasedFromPool.AddLambda([this](Enemy* e) { OnEnemyReleased(e); });
  interacted_ = DetectInteractables::A_Interacted.AddLambda(
      [this](BaseInteractable* i, bool result) { OnInteracted(i, result); });
}

// Both lambdas hold a raw `this`, so they must be removed from the static events before the coffin
// goes.
void InteractableCoffin::OnDestroy() {
  Enemy::A_EnemyReleasedFromPool.RemoveToken(released_);
  DetectInteractables::A_Interacted.RemoveToken(interacted_);
  BaseInteractable::OnDestroy();
}

void InteractableCoffin::Start() {
  BaseInteractable::Start();
  ReadStageFog();
}

void InteractableCoffin::ReadStageFog() {
  if (const StageData* stage = RunState::CurrentStage()) {
    fogIntensityDefault = stage->fogIntensity;
    fogColorDefault = stage->fogColor;
  } else {
    fogIntensityDefault = engine::RenderSettings::fogDensity;
    fogColorDefault = engine::RenderSettings::fogColor;
  }
}

std::string InteractableCoffin::GetInteractString() {
  return interactString.empty() ? std::string() : InteractablePrompt(interactString.c_str());
}

bool InteractableCoffin::Interact() {
  // Guards this coffin alone. The block during another coffin's fight comes from CanInteract.
  if (interacted) return false;
  interacted = true;
  hasActiveFight = true;
  if (engine::Animator* a = coffinAnimator.get()) a->Play("CoffinOpen");
  if (engine::GameObject* z = zoneCollider.get()) z->SetActive(true);
  if (engine::GameObject* r = rayFx.get()) r->SetActive(false);
  if (engine::GameObject* icon = minimapIcon.get()) icon->SetActive(false);
  const EEnemy kind = GhostKind(currentGhostIndex);
  // Two boss curses give three ghosts, all of the same kind. Without a stage there is one.
  const int count = RunState::HasStage() ? RunState::BossCurses() + 1 : 1;
  EnemyManager* enemies = EnemyManager::Instance.get();
  const engine::Vector3 at = bossSpawnPos ? bossSpawnPos->position() : transform().position();
  for (int i = 0; i < count; ++i) {
    Enemy* ghost = enemies ? enemies->SpawnBoss(kind, 0, EEnemyFlag::Boss, at, 1) : nullptr;
    if (ghost)
      minibossEnemies.emplace_back(ghost);
    else
      engine::Log::Error("Could not spawn Graveyard coffin ghost.");
  }
  // Raised after the kind was chosen, so the next coffin gets the next kind.
  currentGhostIndex += 1;
  // Nothing to fight: the key shows at once, as after the last release, so the stage's other
  // coffins and its boss room stay reachable.
  if (minibossEnemies.empty()) ShowKey();
  engine::Handle<InteractableCoffin> self(this);
  // The handle is a parameter, not a capture: parameters are copied into the coroutine's frame,
  // while captures live in the lambda object, which is destroyed at the end of this statement,
  // before the wait is over.
  StartRoutine([](engine::Handle<InteractableCoffin> coffin) -> engine::Routine {
    co_await engine::Seconds(fadeInDelay);
    if (InteractableCoffin* c = coffin.get()) c->FadeIn();
  }(self));
  return true;
}

void InteractableCoffin::FadeIn() {
  isActive = true;
  startedAnimating = true;
  updating_ = true;
  if (engine::MeshRenderer* r = fogOfWarRenderer.get()) r->SetEnabled(true);
  ReadStageFog();
  // Goes 65 % of the way to black, so a channel of 0.4 ends at 0.14.
  fogColorNew = fogColorDefault + (engine::Color(0, 0, 0, 1) - fogColorDefault) * 0.65f;
  if (std::optional<engine::Vector3> player = RunState::PlayerPosition()) {
    // Normalizing again after adding the lift keeps the speed at pushSpeed. A player level with
    // the coffin is pushed at about 19.7 m/s outwards and 9.8 m/s up.
    const engine::Vector3 away = (*player - transform().position()).normalized();
    Call(CryptServices::pushPlayer, (away + engine::Vector3::up * 0.5f).normalized() * pushSpeed);
  }
  fadeTime = 0;
  if (engine::AudioSource* a = audio.get()) {
    a->volume = 0;
    a->Play();
  }
  for (auto& p : stormParticles)
    if (engine::ParticleSystem* ps = p.get()) ps->Play();
}

// Starts from full strength: with isActive false, Update uses 1 - t, which is 1 at time 0.
void InteractableCoffin::FadeOut() {
  fadeTime = 0;
  isActive = false;
  updating_ = true;
  for (auto& p : stormParticles)
    if (engine::ParticleSystem* ps = p.get()) ps->Stop();
}

void InteractableCoffin::Update() {
  // Both flags are needed: updating_ is true from the start, and startedAnimating holds the coffin
  // still until its first fade.
  if (!startedAnimating || !updating_) return;
  if (fadeTime < fadeOverTime) {
    // The clamp makes the last step land exactly on fadeOverTime, so a fade ends at precisely 1 or
    // 0. After 0.75 of 3 s, f is 0.25 fading in and 0.75 fading out.
    fadeTime = std::clamp(fadeTime + MyTime::deltaTime, 0.0f, fadeOverTime);
    const float t = fadeTime / fadeOverTime;
    const float f = isActive ? t : 1 - t;
    if (engine::Material* m = fogOfWarMaterial.get()) m->SetColor("_Color", engine::Color(0, 0, 0, f));
    if (engine::AudioSource* a = audio.get()) a->volume = f * audioVolume;
    const float c = std::clamp(f, 0.0f, 1.0f);
    engine::RenderSettings::fogDensity = fogIntensityDefault + (fogIntensityNew - fogIntensityDefault) * c;
    engine::RenderSettings::fogColor = engine::Color::Lerp(fogColorDefault, fogColorNew, c);
  } else if (!isActive) {
    if (engine::AudioSource* a = audio.get()) a->Stop();
  }
  if (engine::GameObject* z = zoneRenderer.get()) {
    // The clamp keeps the root's argument from going negative. The zone opens fast and then
    // settles: a quarter of the time already gives a scale of about 0.66.
    const float u = std::clamp(fadeTime / fadeZoneTime, 0.0f, 1.0f);
    const float s = std::sqrt(1 - (u - 1) * (u - 1));  // out-circular
    z->transform().SetLocalScale(engine::Vector3(s, s, s));
  }
  if (fadeTime >= fadeOverTime && !isActive && interacted) updating_ = false;
}

void InteractableCoffin::ShowKey() {
  engine::GameObject* key = keyPickup.get();
  if (!key) return;
  key->SetActive(true);
  // The hide distance of 0 and the huge timeout are meant to leave the arrow up until OnInteracted
  // clears it.
  Call(CryptServices::pointArrow, key->transform(), engine::Vector3::up * 4.5f, 0.0f, 999999.0f, 1.0f);
}

// Hears of released enemies of any kind, so those that aren't this coffin's ghosts are ignored.
// Removing the last ghost shows the key.
void InteractableCoffin::OnEnemyReleased(Enemy* enemy) {
  auto it = std::find_if(minibossEnemies.begin(), minibossEnemies.end(),
                         [enemy](const engine::Handle<Enemy>& h) { return h.get() == enemy; });
  if (it == minibossEnemies.end()) return;
  minibossEnemies.erase(it);
  if (minibossEnemies.empty()) ShowKey();
}

// Hears of other interactables too. Only a successful interaction with this coffin's own key
// object ends the fight.
void InteractableCoffin::OnInteracted(BaseInteractable* interactable, bool result) {
  engine::GameObject* key = keyPickup.get();
  if (!result || !interactable || !key || &interactable->gameObject() != key) return;
  if (engine::GameObject* z = zone.get()) z->SetActive(false);
  // The dome vanishes at once, so the fade-out shows in the stage fog and is heard in the sound.
  if (engine::MeshRenderer* r = fogOfWarRenderer.get()) r->gameObject().SetActive(false);
  // Lets the unopened coffins be used again.
  hasActiveFight = false;
  FadeOut();
  Call(CryptServices::clearArrow);
}

// ---- Gravestone ---------------------------------------------------------------------------------

EEnemy InteractableGravestone::GhostKind(int used) {
  // Counts the gravestones used before: the first wakes a Ghost, and the fourth and later ones a
  // GhostRed.
  switch (used) {
    case 0:
      return EEnemy::Ghost;
    case 1:
      return EEnemy::GreaterGhost;
    case 2:
      return EEnemy::GhostPurple;
    default:
      return EEnemy::GhostRed;
  }
}

std::string InteractableGravestone::GetInteractString() {
  return localizationName.empty() ? std::string() : InteractablePrompt(localizationName.c_str());
}

bool InteractableGravestone::Interact() {
  if (done) return false;
  done = true;
  const engine::Vector3 at = transform().position();
  gameObject().SetActive(false);
  if (engine::GameObject* effect = fx.get()) {
    // Detached with its world position kept, because a child of the gravestone just switched off
    // wouldn't show.
    effect->transform().SetParent(nullptr, true);
    effect->SetActive(true);
  }
  UiManager* ui = UiManager::Instance.get();
  ScoreUi* score = ui ? ui->scoreUi.get() : nullptr;
  for (const EffectStat& effect : statEffects) {
    // A stat change without a modifier has nothing to apply, so it is skipped before ApplyEffect.
    if (effect.effectType == EEncounterEffect::StatChange && !effect.statModifier) continue;
    effect.ApplyEffect();
    const std::string name = effect.GetEffectName(), number = effect.GetEffectNumber();
    if (score && !name.empty() && !number.empty())
      score->AddScore(number, name, effect.isPositiveEffect, true, 1);
  }
  const DataManager* data = DataManager::Instance;
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (data && enemies)
    if (std::shared_ptr<EnemyData> ghost = data->GetEnemyData(GhostKind(numInteractions)))
      enemies->SpawnEnemy(*ghost, at, 0, false, EEnemyFlag::None, true, 1);
  // Counted after the ghost was chosen, and also when none could be spawned.
  numInteractions += 1;
  return true;
}
