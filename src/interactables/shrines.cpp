/*
 * Runs several kinds of shrine. The charge shrine works over time: the player entering or leaving
 * its trigger switches `charging`, Update moves `chargeProgress` up or down, and at 1 Complete
 * starts a short wait before the stat reward is queued. The others are spent in a single Interact
 * guarded by `done`, which queues an encounter, pulls in experience, gives a stat and gold, or
 * spawns enemies. The challenge shrine then keeps listening and pays out when its set of enemies
 * is empty. Uninstalled ShrineServices hooks just skip their step.
 */
#include <algorithm>
#include <cmath>

#include "combat/raycast_utility.h"
#include "core/data/encounter_services.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/spawning/summoners.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "interactables/charge_shrine.h"
#include "interactables/portals.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"
#include "world/stage_services.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

void ShrineServices::Reset() {
  wrenchChargeSpeedIncrease = nullptr;
  holdsBeacon = nullptr;
  addBossCurse = nullptr;
  pickupAllXp = nullptr;
  spawnOpenChest = nullptr;
  spawnMoney = nullptr;
  chestPrice = nullptr;
}

namespace {

// Without a UI nothing is queued, yet the calling shrine still counts as used.
void QueueEncounter(EEncounter kind) {
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->encounterWindows) ui->encounterWindows->AddEncounter(kind);
}

void SetActive(const engine::Handle<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

void DestroyObject(const engine::Handle<GameObject>& go) {
  if (GameObject* g = go.get()) engine::Destroy(g);
}

ScoreUi* Score() {
  UiManager* ui = UiManager::Instance.get();
  return ui ? ui->scoreUi.get() : nullptr;
}

bool PlayerCollider(const engine::Collider& c) {
  const int player = engine::LayerMask::NameToLayer("Player");
  // A negative index means the layer name is unknown; without that test no collider could be told
  // apart reliably.
  return player >= 0 && c.gameObject().layer() == player;
}

void Play(const engine::Handle<engine::AudioSource>& source) {
  if (engine::AudioSource* a = source.get()) a->Play();
}

void Stop(const engine::Handle<engine::AudioSource>& source) {
  if (engine::AudioSource* a = source.get()) a->Stop();
}

void SetColor(engine::Renderer* r, const char* name, Color c) {
  if (!r) return;
  engine::MaterialPropertyBlock block;
  // The current block is read first so that setting one colour keeps the renderer's other
  // overrides. The shared material is left alone, so shrines using the same one can glow
  // differently.
  r->GetPropertyBlock(block);
  block.SetColor(name, c);
  r->SetPropertyBlock(block);
}

}  // namespace

// ---- Charge shrine ------------------------------------------------------------------------------

void ChargeShrine::Awake() {
  isGolden = engine::Random::value() < goldChance;
  if (isGolden)
    if (engine::Renderer* r = meshRenderer.get(); r && goldMaterial) r->SetSharedMaterial(goldMaterial.get());
  MyTime::A_Pause.Add(this, &ChargeShrine::OnPause);
  subscribed_ = true;
}

void ChargeShrine::OnDestroy() {
  if (subscribed_) MyTime::A_Pause.Remove(this, &ChargeShrine::OnPause);
  subscribed_ = false;
  // Cleared only if it still points here; a later shrine may have taken the slot since.
  if (lastRewardShrine.get() == this) lastRewardShrine.Reset();
  BaseInteractable::OnDestroy();
}

void ChargeShrine::Start() {
  BaseInteractable::Start();
  // A world rotation, so the icon lies flat whichever way the shrine was placed.
  if (GameObject* icon = minimapIcon.get()) icon->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  circleAlpha = 0;
  if (GameObject* rune = runeStone.get()) {
    rune->transform().SetLocalScale(Vector3::zero);
    rune->SetActive(false);
  }
  zoneColor = engine::Random::ColorHSV(0, 1, 0.5f, 1, 0.5f, 1, 1, 1);
  // The same colour at alpha 0, so the blend in Present changes only the opacity: at half charge
  // the zone has alpha 0.5.
  startColor = Color(zoneColor.r, zoneColor.g, zoneColor.b, 0);
  SetColor(meshRenderer.get(), "_EmissionColor", Color(0, 0, 0, 0));
  SetColor(zoneRenderer.get(), "_Color", Color(0, 0, 0, 0));
  if (engine::Renderer* zone = zoneRenderer.get()) zone->gameObject().SetActive(false);
  A_ChargeShrineSpawned.Raise();
}

void ChargeShrine::OnTriggerEnter(engine::Collider& other) {
  if (PlayerCollider(other)) EnterZone();
}

void ChargeShrine::OnTriggerExit(engine::Collider& other) {
  if (PlayerCollider(other)) ExitZone();
}

void ChargeShrine::EnterZone() {
  // Progress left from an earlier visit is not reset, so a player who comes back before it has
  // drained continues from there.
  if (completed || charging) return;
  circleAlpha = 1;
  if (engine::Renderer* zone = zoneRenderer.get()) zone->gameObject().SetActive(true);
  charging = true;
  if (engine::AudioSource* loop = audioLoop.get()) {
    loop->pitch = 1;
    loop->volume = 1;
  }
  Play(audioStart);
  Play(audioLoop);
  if (GameObject* rune = runeStone.get()) rune->SetActive(true);
  currentChargeTime = chargeTime;
  // Asked anew on each entry, so a bonus gained between visits counts. An increase of 0.25 leaves
  // 75% of the charge time; a very large one stops at 0.2 s, and a negative one cannot slow the
  // shrine. The clamp needs `chargeTime` to be at least 0.2.
  if (ShrineServices::wrenchChargeSpeedIncrease)
    if (std::optional<float> increase = ShrineServices::wrenchChargeSpeedIncrease())
      currentChargeTime = std::clamp(chargeTime * (1 - *increase), 0.2f, chargeTime);
}

void ChargeShrine::ExitZone() {
  // Leaving a completed shrine must change nothing, above all not `notInterrupted`.
  if (completed) return;
  circleAlpha = 0;
  charging = false;
  Play(audioAbort);
  Stop(audioLoop);
  notInterrupted = false;
}

void ChargeShrine::Update() {
  // The reward waits on game time set by Complete, and `rewardGiven` keeps it from being queued
  // again on later frames.
  if (!rewardGiven && completed && MyTime::time >= rewardTime) {
    lastRewardShrine = this;
    rewardGiven = true;
    QueueEncounter(EEncounter::RandomStats);
  }
  if (popupAtTime_ >= 0 && MyTime::time >= popupAtTime_) {
    // -1 marks that no popup is pending, so it shows once per completion.
    popupAtTime_ = -1;
    if (ScoreUi* score = Score())
      score->AddScore(LocalizationUtility::GetLocalizedString("Game_ScoreUi", "POPUP_SHRINE"), "+1", true, true, 1);
  }
  if (chargeProgress < 1 && (chargeProgress > 0 || charging)) {
    // Progress drains four times as fast as it fills: with a charge time of 4 s, a frame of 0.1 s
    // adds 0.025 inside the zone and takes 0.1 outside it.
    chargeProgress += charging ? MyTime::deltaTime / currentChargeTime : MyTime::deltaTime / (currentChargeTime * -0.25f);
    if (chargeProgress >= 1) {
      chargeProgress = 1;
      Complete();
    } else if (chargeProgress <= 0) {
      chargeProgress = 0;
    }
    // Runs after Complete as well, so the finished shrine keeps its full glow and a full-size
    // rune.
    Present();
  }
  // The zone goes dark only once the charge is used up; after the player leaves, it stays visible
  // and fades with the draining progress.
  if (chargeProgress <= 0) {
    chargeProgress = 0;
    if (engine::Renderer* zone = zoneRenderer.get()) zone->gameObject().SetActive(false);
    if (GameObject* rune = runeStone.get()) rune->transform().SetLocalScale(Vector3::zero);
  }
}

void ChargeShrine::Present() {
  const float c = engine::Mathf::Clamp01(chargeProgress);
  if (engine::AudioSource* loop = audioLoop.get()) loop->pitch = pitchStart + c * (pitchEnd - pitchStart);
  circleFill = c;
  SetColor(zoneRenderer.get(), "_Color", startColor + (zoneColor - startColor) * c);
  SetColor(meshRenderer.get(), "_EmissionColor", zoneColor * (3 * chargeProgress));
  if (GameObject* rune = runeStone.get()) rune->transform().SetLocalScale(Vector3::one * c);
}

void ChargeShrine::Complete() {
  // Set before the rest so that ExitZone and EnterZone ignore the player from here on, and the
  // progress of 1 keeps Update from charging or draining again.
  completed = true;
  Stop(audioLoop);
  Play(audioComplete);
  if (engine::Renderer* zone = zoneRenderer.get()) zone->gameObject().SetActive(false);
  circleAlpha = 0;
  if (GameObject* t = finishParticles.get()) {
    GameObject* burst = engine::Instantiate(*t, transform().position(), engine::Quaternion::identity);
    burst->SetActive(true);
    // A system starts at its first update, so it bursts in the colour set here.
    for (engine::ParticleSystem* ps : burst->GetComponentsInChildren<engine::ParticleSystem>(true))
      ps->main.startColor = zoneColor;
  }
  // The popup comes 0.2 s and the reward 0.5 s after completion; Update carries out both, so the
  // shrine must stay alive and updating until then.
  popupAtTime_ = MyTime::time + 0.2f;
  rewardTime = MyTime::time + 0.5f;
  SetActive(minimapIcon, false);
  SetActive(altarIcon, false);
  StageServices::Call(StageServices::shakeController, 2, 0.4f, 0.2f);
  if (GameObject* zone = healingZone.get(); zone && ShrineServices::holdsBeacon && ShrineServices::holdsBeacon()) {
    // Freed from the shrine without moving, so the zone no longer depends on its parent being
    // active or alive.
    zone->transform().SetParent(nullptr, true);
    zone->SetActive(true);
  }
  // Listeners get false once the player has stepped out of the zone at any time before completion.
  A_Charged.Raise(notInterrupted);
}

// Sound runs on real time, so the loop is held by hand while the game clock stands.
void ChargeShrine::OnPause(bool paused) {
  engine::AudioSource* loop = audioLoop.get();
  if (!loop) return;
  if (paused) {
    // Remembered so that unpausing resumes only a loop that was really running, not one that
    // ExitZone or Complete had stopped.
    wasLoopAudioPlayingWhenPaused = loop->isPlaying();
    loop->Pause();
  } else if (wasLoopAudioPlayingWhenPaused) {
    loop->UnPause();
  }
}

// ---- Balance and moai ---------------------------------------------------------------------------

bool InteractableShrineBalance::Interact() {
  if (done) return false;
  done = true;
  QueueEncounter(EEncounter::BalanceShrine);
  DestroyObject(minimapIcon);
  DestroyObject(alertIcon);
  // Only the component is destroyed; the shrine's object stays standing in the stage without its
  // interaction.
  engine::Destroy(this);
  return true;
}

std::string InteractableShrineBalance::GetInteractString() { return InteractablePrompt("SHRINE_BALANCE"); }

bool InteractableShrineMoai::Interact() {
  if (done) return false;
  done = true;
  QueueEncounter(EEncounter::Moai);
  DestroyObject(minimapIcon);
  DestroyObject(alertIcon);
  engine::Destroy(this);
  return true;
}

std::string InteractableShrineMoai::GetInteractString() { return InteractablePrompt("SHRINE_MOAI"); }

// ---- Magnet -------------------------------------------------------------------------------------

bool InteractableShrineMagnet::Interact() {
  if (done) return false;
  done = true;
  // The effect can go on playing because only this component is removed below, not the object.
  SetActive(interactFx, true);
  if (ShrineServices::pickupAllXp) ShrineServices::pickupAllXp();
  DestroyObject(minimapIcon);
  DestroyObject(shrineIcon);
  engine::Destroy(this);
  return true;
}

std::string InteractableShrineMagnet::GetInteractString() { return InteractablePrompt("SHRINE_MAGNET"); }

// ---- Greed --------------------------------------------------------------------------------------

int InteractableShrineGreed::GoldFor(int chestPrice) {
  // A tenth of the chest price, cut to a whole number, but at least 25: a price of 400 gives 40,
  // while 200 would give 20 and is raised to 25. An unknown price arrives as 0 and also gives 25.
  return std::max(25, static_cast<int>(static_cast<float>(chestPrice) * 0.1f));
}

bool InteractableShrineGreed::Interact() {
  if (done) return false;
  done = true;
  SetActive(fx, true);
  SetActive(fxLoop, true);
  if (statEffect) {
    statEffect->ApplyEffect();
    const std::string name = statEffect->GetEffectName(), number = statEffect->GetEffectNumber();
    // The stat is applied either way; the popup appears only when both its name and its number can
    // be shown.
    if (!name.empty() && !number.empty())
      if (ScoreUi* score = Score()) score->AddScore(name, number, true, true, 1);
  }
  if (ShrineServices::spawnMoney) {
    const int price = ShrineServices::chestPrice ? ShrineServices::chestPrice() : 0;
    ShrineServices::spawnMoney(GoldFor(price), transform().position());
  }
  DestroyObject(minimapIcon);
  DestroyObject(alertIcon);
  // The base clean-up runs right away, while the component itself is not destroyed here.
  BaseInteractable::OnDestroy();
  return true;
}

std::string InteractableShrineGreed::GetInteractString() {
  return localizationName.empty() ? std::string() : InteractablePrompt(localizationName.c_str());
}

// ---- Challenge ----------------------------------------------------------------------------------

void InteractableShrineChallenge::Awake() {
  Enemy::A_EnemyReleasedFromPool.Add(this, &InteractableShrineChallenge::OnEnemyReleased);
  subscribed_ = true;
}

void InteractableShrineChallenge::OnDestroy() {
  if (subscribed_) Enemy::A_EnemyReleasedFromPool.Remove(this, &InteractableShrineChallenge::OnEnemyReleased);
  subscribed_ = false;
  BaseInteractable::OnDestroy();
}

bool InteractableShrineChallenge::Interact() {
  if (done) return false;
  done = true;
  auto summoner = BaseSummoner::Create<ChallengeSummoner>(0, {});
  const float r = engine::Random::value();
  // Created before spawning: OnEnemyReleased ignores releases until the set exists.
  enemies.emplace();
  const Vector3 at = transform().position();
  Vector3 d(0, 0, 0);
  if (std::optional<Vector3> player = RunState::StagePlayerPosition()) {
    d = at - *player;
    d.y = 0;
    // A player standing exactly on the shrine gives no direction, and normalizing a near-zero
    // vector would be meaningless; the enemies then appear at the shrine itself.
    d = d.magnitude() > 0.00001f ? d.normalized() : Vector3(0, 0, 0);
  }
  // The enemies come up on the far side from the player. With the shrine at the origin and the
  // player at (0, 0, -5), the ray starts at (0, 100, 10), high enough to come down on raised
  // ground.
  const Vector3 probe = at + d * 10 + Vector3::up * 100;
  const Vector3 ground = RaycastUtility::RayToGround(probe, 9999);
  // A result that equals the start of the ray is taken as no ground found, and the shrine's own
  // position is used instead of a point 100 units up.
  const Vector3 spawnAt = (ground - probe).sqrMagnitude() < 1e-10f ? at : ground;
  for (Enemy* e : summoner->SpawnEnemies(r < 0.5f, spawnAt))
    if (e) enemies->insert(e);
  summoner->Cleanup();
  for (Enemy* e : *enemies) e->MakeChallenge();
  SetActive(fx, true);
  DestroyObject(minimapIcon);
  DestroyObject(alertIcon);
  // Calls the base version directly, not this class's OnDestroy, which would also drop the release
  // subscription. The component has to stay until the last enemy is gone.
  BaseInteractable::OnDestroy();
  return true;
}

std::string InteractableShrineChallenge::GetInteractString() { return InteractablePrompt("SHRINE_CHALLENGE"); }

void InteractableShrineChallenge::OnEnemyReleased(Enemy* enemy) {
  // The event fires for enemies from anywhere, also before the shrine is used. `hasGivenReward`
  // blocks a second chest should more releases arrive before the component is gone.
  if (!done || hasGivenReward || !enemies || !enemy) return;
  enemies->erase(enemy);
  if (!enemies->empty()) return;
  hasGivenReward = true;
  // The chest appears where the last enemy fell, so its position is read from the enemy being
  // released.
  if (ShrineServices::spawnOpenChest) ShrineServices::spawnOpenChest(enemy->GetCenterPosition());
  engine::Destroy(this);
  A_Completed.Raise();
}
