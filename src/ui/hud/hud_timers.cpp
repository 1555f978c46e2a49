/*
 * Feeds three HUD components from the game's clocks and events. The clocks are polled on the fixed
 * step and touch a label only when the shown second changes. The swarm panel is woken and hidden
 * by the summoner's events, and while visible it turns the swarm timer into a 0..1 progress that
 * sets multiplier, texts, colours and bar together. The freeze visuals get their state from one
 * refresh that the status effect and time scale events share, and Update only animates the result.
 * Both event-driven components pair subscribing and unsubscribing through their own `subscribed_`
 * flag.
 */
#include "ui/hud/hud_timers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/data/stat_modifier.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/text_utility.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "progression/challenge_data.h"
#include "progression/challenge_modifier_speedrun.h"
#include "progression/challenges_tracker.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/hud_services.h"

namespace {

// Moves a share of the remaining distance: from 0 to 1 at rate 10 with dt 0.02 the share is 0.2,
// giving 0.2, then 0.36. The clamp makes a long frame land on the target instead of overshooting
// it.
float Approach(float value, float target, float rate, float dt) {
  return value + (target - value) * engine::Mathf::Clamp01(rate * dt);
}

const engine::Color kRed(1, 0, 0, 1);
const engine::Color kWhite(1, 1, 1, 1);

}  // namespace

// ---- GameTimer ------------------------------------------------------------------------------------

void GameTimer::Start() {
  // Remembers the authored size before UpdateTimers can enlarge the label for the crypt.
  if (engine::Label* stage = t_timerStage.get()) fontSizeDefault = stage->fontSize;
  // No drawn time has negative parts, so -1 forces the next draw.
  lastRunMinutes = lastRunSeconds = lastStageMinutes = lastStageSeconds = -1;
  UpdateTimers();
}

void GameTimer::FixedUpdate() {
  if (RunState::HasStage() && RunState::IsPlaying()) UpdateTimers();
}

// The run clock is drawn first because it needs no stage; the stage clock's conditions may end the
// method early. `isRed` remembers the label's state, so colour is written only on a change.
void GameTimer::UpdateTimers() {
  UpdateTimer(MyTime::runTimer, t_timerRun.get(), true, lastRunMinutes, lastRunSeconds, false);
  EnemyManager* enemies = EnemyManager::Instance.get();
  engine::Label* stage = t_timerStage.get();
  if (!enemies || !enemies->enabledWaves || !RunState::HasStage() || !stage) return;
  if (RunState::IsCrypt()) {
    if (!RunState::IsDungeonTimerStarted()) {
      if (!stage->text().empty()) stage->SetText("");
      // Forgetting the drawn time makes the countdown redraw over the emptied label even if its
      // digits match the last ones shown.
      lastStageMinutes = lastStageSeconds = -1;
      return;
    }
    if (!isRed) {
      isRed = true;
      stage->color = kRed;
      stage->fontSize = 50;
    }
    const float limit = RunState::DungeonTimeToComplete();
    // The upper bound is raised to at least 0 because std::clamp needs its low bound not to exceed
    // its high one.
    const float left = std::clamp(limit - MyTime::cryptTimer, 0.0f, std::max(limit, 0.0f));
    UpdateTimer(left, stage, true, lastStageMinutes, lastStageSeconds, true);
    return;
  }
  float time = 0;
  if (enemies->IsFinalSwarm()) {
    if (!isRed) {
      isRed = true;
      stage->color = kRed;
    }
    time = MyTime::finalSwarmTimer;
  } else {
    if (isRed) {
      stage->color = kWhite;
      isRed = false;
    }
    // Without the hook the stage length counts as 0 and the clock shows 0:00. With 600 seconds and
    // a stage timer of 30, 570 remain, drawn as 9:30.
    const float max = HudServices::stageTimeMax ? HudServices::stageTimeMax() : 0.0f;
    time = std::clamp(max - MyTime::stageTimer, 0.0f, std::max(max, 0.0f));
  }
  UpdateTimer(time, stage, false, lastStageMinutes, lastStageSeconds, true);
  // Undoes the crypt's larger size once the ordinary stage clock is back; a size below the default
  // is left alone.
  if (stage->fontSize > fontSizeDefault) stage->fontSize = fontSizeDefault;
}

// The caller passes a separate pair of last values for each label, so the two clocks never
// suppress each other's redraws. 125.9 seconds floors to 125 and draws as 2:05.
void GameTimer::UpdateTimer(float time, engine::Label* textMesh, bool useClock, int& lastMinutes, int& lastSeconds,
                            bool useSpeedrunModifier) {
  if (!textMesh) return;
  if (useSpeedrunModifier) {
    const float forced = GetForcedTime();
    // The cap only ever lowers the time: with 90 seconds left in the challenge, 200 becomes 90 and
    // draws as 1:30.
    if (forced >= 0 && forced < time) time = forced;
  }
  // Infinity and NaN must go before the cast to int, which is undefined for them.
  if (!std::isfinite(time)) time = 0;
  const int whole = static_cast<int>(std::floor(std::max(time, 0.0f)));
  const int minutes = whole / 60, seconds = whole % 60;
  if (minutes == lastMinutes && seconds == lastSeconds) return;
  lastMinutes = minutes;
  lastSeconds = seconds;
  ++redraws_;
  textMesh->SetText(useClock ? engine::Format("<size=110%><sprite name=clock></size> {0}:{1:00}", minutes, seconds)
                             : engine::Format("{0}:{1:00}", minutes, seconds));
}

// A 10 minute limit at 540 seconds of run time gives 60. Past the limit the result stays at 0,
// which UpdateTimer still applies as a cap, while -1 means no cap.
float GameTimer::GetForcedTime() {
  if (!ChallengesTracker::HasChallengeModifier("speedrun")) return -1;
  for (const std::unique_ptr<ChallengeModifier>& m : ChallengesTracker::challengeModifiers) {
    const auto* speedrun = dynamic_cast<const ChallengeModifierSpeedrun*>(m.get());
    if (speedrun && speedrun->internalName == "speedrun")
      return std::max(speedrun->timeLimitMinutes * 60 - MyTime::runTimer, 0.0f);
  }
  return -1;
}

// ---- FinalSwarmSilverUi ---------------------------------------------------------------------------

engine::Color HudGradient::Evaluate(float t) const {
  if (keys.empty()) return kWhite;
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t <= b.time) {
      const float span = b.time - a.time;
      const float u = span > 0 ? (t - a.time) / span : 1.0f;
      return engine::Color::Lerp(a.color, b.color, u);
    }
  }
  return keys.back().color;
}

void FinalSwarmSilverUi::Start() {
  if (engine::Image* glow = outlineGlow.get()) outlineGlowMat = glow->material;
  // Clears a multiplier left on the stats. The inventory may not exist yet, so the initialisation
  // event below repeats the removal.
  RemoveSilverMultiplier();
  if (!subscribed_) {
    SummonerController::A_FinalSwarmStarted.Add(this, &FinalSwarmSilverUi::OnFinalSwarmStarted);
    SummonerController::A_FinalSwarmStopped.Add(this, &FinalSwarmSilverUi::OnFinalSwarmStopped);
    if (RunState::playerInventoryInitialized)
      RunState::playerInventoryInitialized->Add(this, &FinalSwarmSilverUi::OnPlayerInventoryInitialized);
    subscribed_ = true;
  }
}

void FinalSwarmSilverUi::OnDestroy() {
  // Runs ahead of the subscription check, so the bonus is removed even if Start never subscribed.
  RemoveSilverMultiplier();
  if (!subscribed_) return;
  SummonerController::A_FinalSwarmStarted.Remove(this, &FinalSwarmSilverUi::OnFinalSwarmStarted);
  SummonerController::A_FinalSwarmStopped.Remove(this, &FinalSwarmSilverUi::OnFinalSwarmStopped);
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Remove(this, &FinalSwarmSilverUi::OnPlayerInventoryInitialized);
  subscribed_ = false;
}

// Finds the modifier by `modifierName` alone, so the name must not change between applying and
// removing it. Without an inventory or stats nothing happens.
void FinalSwarmSilverUi::RemoveSilverMultiplier() {
  if (StatInventory* stats = HudServices::Stats(HudServices::Inventory())) stats->RemoveMovingStat(modifierName);
}

void FinalSwarmSilverUi::OnPlayerInventoryInitialized(PlayerInventory*) { RemoveSilverMultiplier(); }

void FinalSwarmSilverUi::OnFinalSwarmStarted() {
  engine::GameObject* content = contentParent.get();
  if (!content) return;
  content->SetActive(true);
  // Starts at zero so that Update can grow the panel to full size.
  content->transform().SetLocalScale(engine::Vector3::zero);
}

// The multiplier stays applied until the next inventory initialisation.
void FinalSwarmSilverUi::OnFinalSwarmStopped() {
  // Hiding the panel also halts Update at its activeSelf check, so the multiplier stops rising.
  if (engine::GameObject* content = contentParent.get()) content->SetActive(false);
}

float FinalSwarmSilverUi::GetTimerLerp() const {
  // Written as a negation so that NaN is caught along with zero and negatives; progress then
  // counts as complete.
  if (!(maxTime > 0)) return 1;
  return engine::Mathf::Clamp01(MyTime::finalSwarmTimer / maxTime);
}

// With the default maximum of 8, progress 0.25 gives 7 x 0.25 + 1 = 2.75.
float FinalSwarmSilverUi::MultiplierAt(float lerpValue) const {
  const double raw = static_cast<double>((maxMultiplier - 1) * lerpValue + 1);
  return static_cast<float>(std::nearbyint(raw * 100.0) / 100.0);  // the default rounding: halves to even
}

std::string FinalSwarmSilverUi::GetDifficultyText(float lerpValue) {
  // Each bound belongs to the harder step: exactly 0.25 is already DIFFICULTY_NORMAL. With the
  // default 240 seconds the steps change at 60, 120 and 180.
  const char* key = lerpValue < 0.25f  ? "DIFFICULTY_EASY"
                    : lerpValue < 0.5f ? "DIFFICULTY_NORMAL"
                    : lerpValue < 0.75f ? "DIFFICULTY_HARD"
                                        : "DIFFICULTY_COOKED";
  return LocalizationUtility::GetLocalizedString("Other", key);
}

// Checks at most once per `checkInterval` of game time. With the defaults a second adds about
// 0.03, enough to survive the rounding and count as a rise.
void FinalSwarmSilverUi::UpdateMultiplier() {
  if (MyTime::time < nextCheckTime) return;
  nextCheckTime = MyTime::time + checkInterval;
  const float lerp = GetTimerLerp();
  const float multiplier = MultiplierAt(lerp);
  if (multiplier > lastMultiplier) {
    StatInventory* stats = HudServices::Stats(HudServices::Inventory());
    // Leaves `lastMultiplier` untouched, so the next check tries the same rise again.
    if (!stats) return;
    auto modifier = std::make_shared<StatModifier>();
    modifier->stat = EStat::SilverIncreaseMultiplier;
    modifier->modifyType = EStatModifyType::Multiplication;
    modifier->modification = multiplier;
    stats->ChangeMovingStat(modifierName, modifier);
    // A pop on each rise; Update eases the coin back to 1.
    if (engine::Transform* c = coin.get()) c->SetLocalScale(engine::Vector3(1.5f, 1.5f, 1.5f));
    if (engine::Label* label = t_silverMultiplier.get()) label->SetText(MyStringUtil::ShowOnlyDecimals(multiplier) + "x");
    const engine::Color colour = colorGradient.Evaluate(lerp);
    // Halfway from the gradient colour to white, alpha included: a channel of 0.4 becomes 0.7.
    const engine::Color light(colour.r + (1 - colour.r) * 0.5f, colour.g + (1 - colour.g) * 0.5f,
                              colour.b + (1 - colour.b) * 0.5f, colour.a + (1 - colour.a) * 0.5f);
    if (engine::Label* label = t_difficulty.get()) {
      label->SetText(GetDifficultyText(lerp));
      label->color = light;
    }
    if (engine::Material* glow = outlineGlowMat.get()) glow->SetColor("_Color", light);
    if (engine::Image* bar = progressBar.get()) bar->color = colour;
  }
  // Also follows a fall, so when the swarm timer starts over, later rises are measured from the
  // lower value.
  lastMultiplier = multiplier;
}

void FinalSwarmSilverUi::Update() {
  engine::GameObject* content = contentParent.get();
  if (!content || !content->activeSelf()) return;
  UpdateMultiplier();
  const float dt = engine::Time::deltaTime();
  const float s = Approach(content->transform().localScale().x, 1, 10, dt);
  content->transform().SetLocalScale(engine::Vector3(s, s, s));
  if (engine::Transform* c = coin.get()) {
    const float cs = Approach(c->localScale().x, 1, 8, dt);
    c->SetLocalScale(engine::Vector3(cs, cs, cs));
  }
  if (engine::Image* bar = progressBar.get()) bar->transform().SetLocalScale(engine::Vector3(GetTimerLerp(), 1, 1));
}

// ---- TimeFreezeUi ---------------------------------------------------------------------------------

void TimeFreezeUi::Awake() {
  if (subscribed_) return;
  PlayerStatusEffects::A_StatusEffectAdded.Add(this, &TimeFreezeUi::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Add(this, &TimeFreezeUi::OnStatusEffectRemoved);
  MyTime::A_TimeScaleChange.Add(this, &TimeFreezeUi::OnTimeScaleChange);
  subscribed_ = true;
}

void TimeFreezeUi::OnDestroy() {
  if (!subscribed_) return;
  PlayerStatusEffects::A_StatusEffectAdded.Remove(this, &TimeFreezeUi::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Remove(this, &TimeFreezeUi::OnStatusEffectRemoved);
  MyTime::A_TimeScaleChange.Remove(this, &TimeFreezeUi::OnTimeScaleChange);
  subscribed_ = false;
}

// Either cause is enough: if the effect ends while the time scale is 0.5, the state stays frozen.
// Comparing with the previous state runs the start and end steps once per change, so repeated
// events don't restart the sounds.
void TimeFreezeUi::RefreshTimeFreeze() {
  const bool was = isTimeFrozen;
  const PlayerStatusEffects* effects = HudServices::StatusEffects(HudServices::Inventory());
  isTimeFrozen = (effects && effects->HasStatusEffect(EStatusEffect::TimeFreeze)) || MyTime::timeScale < 1;
  if (!was && isTimeFrozen) StartTimeFreeze();
  else if (was && !isTimeFrozen) EndTimeFreeze();
}

// Alpha and fade counter are reset together, because Update writes the counter into the alpha.
void TimeFreezeUi::StartTimeFreeze() {
  if (engine::Image* v = vignette.get()) {
    v->color.a = 0;
    vignetteFade_ = 0;
    v->gameObject().SetActive(true);
  }
  if (engine::AudioSource* s = a_start.get()) s->Play();
  if (engine::AudioSource* s = a_loop.get()) s->Play();
}

void TimeFreezeUi::EndTimeFreeze() {
  if (engine::Image* v = vignette.get()) v->gameObject().SetActive(false);
  if (engine::AudioSource* s = a_end.get()) s->Play();
  if (engine::AudioSource* s = a_loop.get()) s->Stop();
}

// The swirl belongs to the effect alone; slowed time without it shows just the vignette.
void TimeFreezeUi::OnStatusEffectAdded(EStatusEffect effect, bool) {
  if (effect != EStatusEffect::TimeFreeze) return;
  RefreshTimeFreeze();
  if (engine::Image* s = swirl.get()) {
    s->color.a = 0;
    swirlFade_ = 0;
    s->gameObject().SetActive(true);
  }
}

void TimeFreezeUi::OnStatusEffectRemoved(EStatusEffect effect) {
  if (effect != EStatusEffect::TimeFreeze) return;
  // Reads the effects afresh, so the removed effect must already be gone from them for the freeze
  // to end here.
  RefreshTimeFreeze();
  if (engine::Image* s = swirl.get()) s->gameObject().SetActive(false);
}

void TimeFreezeUi::OnTimeScaleChange() { RefreshTimeFreeze(); }

void TimeFreezeUi::Update() {
  // Unscaled time keeps the fades moving at normal speed while the game is slowed or stopped.
  const float unscaled = engine::Time::unscaledDeltaTime();
  if (engine::Image* v = vignette.get(); v && vignetteFade_ < 1) {
    vignetteFade_ = std::min(vignetteFade_ + unscaled, 1.0f);
    v->color.a = vignetteFade_;
  }
  if (engine::Image* s = swirl.get(); s && swirlFade_ < 1) {
    swirlFade_ = std::min(swirlFade_ + unscaled, 1.0f);
    s->color.a = swirlFade_;
  }
  if (!isTimeFrozen) return;
  if (engine::Image* s = swirl.get()) {
    engine::Transform& t = s->transform();
    // Adds 50 times the frame time to the turn about z: a frame of 0.02 adds 1.
    t.SetLocalRotation(t.localRotation() * engine::Quaternion::Euler(0, 0, 50 * engine::Time::deltaTime()));
  }
}
