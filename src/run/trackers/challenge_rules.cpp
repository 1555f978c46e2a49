/*
 * Turns challenge modifiers into effects on a running stage, and ends a run by killing the player
 * when a rule is broken. Event-driven rules subscribe in Init, keep the returned token and drop
 * the subscription in Cleanup; their handlers either act at once or leave state for Tick. The lava
 * and blind rules wait for map generation to complete, since they need the map's bounds or the
 * player's position. InstallChallengeRules registers a factory for each rule under a name, and
 * must run before content asks for a rule by that name.
 */
#include "run/trackers/challenge_rules.h"

#include <algorithm>
#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "interactables/crypt_interactables.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenge_content.h"
#include "progression/challenge_modifier_speedrun.h"
#include "progression/challenge_modifiers.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/world_volumes.h"

namespace {

// Returns null when a link from player to inventory to health is missing, and also when the player
// is already dead. Callers therefore need one check, and a rule that still holds on later ticks
// does not kill a dead player again.
PlayerHealth* LivingPlayerHealth() {
  MyPlayer* player = MyPlayer::Instance.get();
  PlayerInventory* inv = player ? player->inventory.get() : nullptr;
  PlayerHealth* health = inv ? inv->playerHealth.get() : nullptr;
  return health && !health->IsDead() ? health : nullptr;
}

}  // namespace

// ---- No damage -------------------------------------------------------------------------------------

void ChallengeModifierNoDamage::Init(const ChallengeData&) {
  // Dropping the old token first keeps a repeated Init from leaving two subscriptions. The lambda
  // holds a raw this, so the subscription must not outlive the rule.
  Cleanup();
  token_ = PlayerHealth::A_DamagePlayerCalled.AddLambda([this] { OnDamagePlayer(); });
}

void ChallengeModifierNoDamage::Cleanup() {
  if (token_) PlayerHealth::A_DamagePlayerCalled.RemoveToken(token_);
  token_ = 0;
}

// Only records the hit; the kill waits for Tick, so KillPlayer does not run from inside the damage
// event's own callbacks. The effects are read at the moment of the call: a hit under one of these
// three does not count, even if the effect ends before the next Tick.
void ChallengeModifierNoDamage::OnDamagePlayer() {
  MyPlayer* player = MyPlayer::Instance.get();
  PlayerInventory* inv = player ? player->inventory.get() : nullptr;
  if (const PlayerStatusEffects* effects = inv ? inv->statusEffects.get() : nullptr)
    if (effects->HasStatusEffect(EStatusEffect::Shield) ||
        effects->HasStatusEffect(EStatusEffect::TimeFreeze) ||
        effects->HasStatusEffect(EStatusEffect::Invulnerability))
      return;
  hasBeenCalled = true;
}

void ChallengeModifierNoDamage::Tick() {
  if (!hasBeenCalled || hasBeenKilled) return;
  PlayerHealth* health = LivingPlayerHealth();
  // Returning without setting hasBeenKilled leaves the kill pending until a living player is
  // found.
  if (!health) return;
  health->KillPlayer();
  hasBeenKilled = true;
}

// ---- Small player ----------------------------------------------------------------------------------

void ChallengeModifierSmolBoi::Init(const ChallengeData&) {
  Cleanup();
  token_ =
      MyPlayer::A_PlayerInventoryInitialized.AddLambda([this](PlayerInventory* inv) { OnPlayerInit(inv); });
}

void ChallengeModifierSmolBoi::Cleanup() {
  if (token_) MyPlayer::A_PlayerInventoryInitialized.RemoveToken(token_);
  token_ = 0;
}

void ChallengeModifierSmolBoi::OnPlayerInit(PlayerInventory* inventory) {
  MyPlayer* player = MyPlayer::Instance.get();
  // characterData is dereferenced below, so an inventory without it leaves the size unchanged.
  if (!player || !inventory || !inventory->characterData) return;
  player->RefreshSize(*inventory->characterData, player->spawnDir, sizeMultiplier);
}

// ---- Crypt escape ----------------------------------------------------------------------------------

void ChallengeModifierCryptEscape::Tick() {
  GameManager* gm = GameManager::Instance.get();
  // Applies only while the crypt index is 0. The limit itself is already too late: at cryptTimer
  // equal to timeLimit the player dies.
  if (!gm || gm->cryptIndex != 0 || MyTime::cryptTimer < timeLimit) return;
  if (PlayerHealth* health = LivingPlayerHealth()) health->KillPlayer();
}

void ChallengeWinConditionEscapeFirstCrypt::Init(const ChallengeData& challenge) {
  Cleanup();
  // Keeps a pointer, not a copy, so the challenge data must outlive this condition's use of it.
  challengeData = &challenge;
  token_ = InteractableCryptLeave::A_FirstDungeonCompleted.AddLambda(
      [this](float t) { OnFirstDungeonCompleted(t); });
}

void ChallengeWinConditionEscapeFirstCrypt::Cleanup() {
  if (token_) InteractableCryptLeave::A_FirstDungeonCompleted.RemoveToken(token_);
  token_ = 0;
}

void ChallengeWinConditionEscapeFirstCrypt::OnFirstDungeonCompleted(float cryptTime) {
  // The target is inclusive: with a targetValue of 60, a time of 60.0 completes the challenge and
  // 60.1 does not.
  if (challengeData && cryptTime <= static_cast<float>(challengeData->targetValue)) ChallengeCompleted();
}

// ---- Blind -----------------------------------------------------------------------------------------

void ChallengeModifierBlind::Init(const ChallengeData&) {
  Cleanup();
  token_ = MapGenerationController::A_GenerationComplete.AddLambda([] { OnGenerationComplete(); });
}

void ChallengeModifierBlind::Cleanup() {
  if (token_) MapGenerationController::A_GenerationComplete.RemoveToken(token_);
  token_ = 0;
}

void ChallengeModifierBlind::OnGenerationComplete() {
  using engine::RenderSettings;
  EffectManager* hub = EffectManager::Instance.get();
  const engine::GameObject* sphere = hub ? hub->blindSphere.get() : nullptr;
  const std::optional<engine::Vector3> player = RunState::PlayerPosition();
  if (sphere && player) engine::Instantiate(*sphere, *player, engine::Quaternion::identity);
  RenderSettings::fog = true;
  RenderSettings::fogDensity = fogDensity;
  engine::Color& c = RenderSettings::fogColor;
  // Halves the colour and moves alpha halfway to opaque: a channel of 0.6 becomes 0.3, and an
  // alpha of 0.4 becomes 0.7.
  c = engine::Color(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a + (1.0f - c.a) * 0.5f);
}

// ---- Lava ------------------------------------------------------------------------------------------

void ChallengeModifierLava::Init(const ChallengeData&) {
  Cleanup();
  token_ = MapGenerationController::A_GenerationComplete.AddLambda([this] { OnGenerationComplete(); });
}

void ChallengeModifierLava::Cleanup() {
  if (token_) MapGenerationController::A_GenerationComplete.RemoveToken(token_);
  token_ = 0;
}

void ChallengeModifierLava::OnGenerationComplete() {
  using engine::Vector3;
  EffectManager* hub = EffectManager::Instance.get();
  const engine::GameObject* lavaTemplate = hub ? hub->floorIsLava.get() : nullptr;
  if (!lavaTemplate) {
    engine::Log::Warning("The floor-is-lava rule has no lava to raise: the effect hub has no floorIsLava");
    return;
  }
  // The generated terrain's bounds: the map's centre and size as generation left them.
  const Vector3 c = MapInfo::mapCenter;
  const float h = MapInfo::mapSize.y;
  engine::GameObject* lava =
      engine::Instantiate(*lavaTemplate, c + Vector3::down * h, lavaTemplate->transform().rotation());
  // The template is a unit footprint below its point: spread it wider than the map, deeper than it.
  lava->transform().SetLocalScale(Vector3(std::max(MapInfo::mapSize.x, 1.0f) * 1.5f, std::max(h, 1.0f) * 2,
                                          std::max(MapInfo::mapSize.z, 1.0f) * 1.5f));
  if (auto* water = lava->GetComponent<Water>()) water->SetFloorIsLava();
  lavaObject = lava;
  // Both ends scale with the map's height. For h = 80 the lava moves between 45 below the centre,
  // which is 5 under the lower bound, and 30 above it, leaving the top eighth of the height dry.
  lowPosition = c + Vector3::down * (h * 0.5f + 5);
  topPosition = c + Vector3::up * (h * 0.375f);
  cycleDuration = riseTime + stayTop + lowerTime + stayBottom;
  startTime = engine::Time::time() + startDelay;
}

// Maps stage time to 0 (low) through 1 (top) over a repeating rise, hold, fall and rest. With
// phases of 10, 5, 10 and 5 s, stage time 40 gives t = 35 mod 30 = 5, halfway up the rise, so 0.5.
// A phase of zero length fails its own t test, so it is skipped and never divided by.
float ChallengeModifierLava::HeightFraction(float stageTime) const {
  auto smooth = [](float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    // Eases in and out, with zero speed at both ends, so the lava does not jerk as it starts or
    // stops: 0.25 gives about 0.16.
    return 3 * s * s - 2 * s * s * s;
  };
  // Also guards the fmod below, which would give NaN for a zero cycle.
  if (cycleDuration <= 0) return 0;
  const float t = std::fmod(std::max(stageTime - 5, 0.0f), cycleDuration);
  if (t < riseTime) return smooth(t / riseTime);
  if (t < riseTime + stayTop) return 1;
  if (t < riseTime + stayTop + lowerTime) return 1 - smooth((t - riseTime - stayTop) / lowerTime);
  return 0;
}

// Two clocks are used: engine time holds the lava low until startTime, then the stage timer alone
// sets the height. The position is computed afresh each tick, so no error builds up.
void ChallengeModifierLava::Tick() {
  engine::GameObject* lava = lavaObject.get();
  if (!lava) return;
  if (engine::Time::time() < startTime) {
    lava->transform().SetPosition(lowPosition);
    return;
  }
  const float f = HeightFraction(MyTime::stageTimer);
  lava->transform().SetPosition(lowPosition + (topPosition - lowPosition) * f);
}

// ---- Registration ----------------------------------------------------------------------------------

void InstallChallengeRules() {
  ChallengeModifier::killPlayer = [] {
    if (PlayerHealth* health = LivingPlayerHealth()) health->KillPlayer();
  };
  // Each factory call makes a new object, so flags, tokens and lava state are not shared between
  // instances.
  auto rule = [](const char* name, auto make) { ChallengeContent::RegisterModifierClass(name, make); };
  rule("NoDamage", [] { return std::make_shared<ChallengeModifierNoDamage>(); });
  rule("SmolBoi", [] { return std::make_shared<ChallengeModifierSmolBoi>(); });
  rule("Lava", [] { return std::make_shared<ChallengeModifierLava>(); });
  rule("Blind", [] { return std::make_shared<ChallengeModifierBlind>(); });
  rule("CryptEscape", [] { return std::make_shared<ChallengeModifierCryptEscape>(); });
  ChallengeContent::RegisterWinConditionClass(
      "EscapeFirstCrypt", [] { return std::make_shared<ChallengeWinConditionEscapeFirstCrypt>(); });
}
