/*
 * Turns a touch or an interaction into pickups, stat changes or grants through the RewardServices
 * and EncounterServices hooks. Each hook is tested before its call, so a reward is still used up
 * when one is not installed. Interactions set `broken` or `done` before paying anything, and a
 * second one returns false. Pots, gifts and pedestals are destroyed, while tumbleweeds and burgers
 * are deactivated and released to StagePools. The pooled ones therefore need fresh state on every
 * take: OnEnable gives it to the tumbleweed, Set to the burger.
 */
#include "interactables/small_rewards.h"

#include <algorithm>
#include <cmath>

#include "core/data/cosmetic_data.h"
#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/stat_modifier.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/xp_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "interactables/portals.h"
#include "progression/challenges_tracker.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

using engine::GameObject;
using engine::Mathf;
using engine::Vector3;

// Clears every hook in the struct; a hook added there needs its line here too, or it keeps its old
// target after a reset.
void RewardServices::Reset() {
  playerXp = nullptr;
  pumpkinRewardMultiplier = nullptr;
  spawnXp = nullptr;
  spawnHealthOrb = nullptr;
  potMoney = nullptr;
  spawnMoney = nullptr;
  spawnSilverNoTimer = nullptr;
  spawnSilver = nullptr;
  addWeapon = nullptr;
  addTome = nullptr;
  addItem = nullptr;
  setHat = nullptr;
  tryUnlock = nullptr;
  combinedMaxHealth = nullptr;
}

namespace {

// Gives 0 without a player or a hook. The callers still pay a minimum then: 3 for a small pot
// without a multiplier, 5 for a tumbleweed.
int XpNeeded() {
  const std::optional<int> xp = RewardServices::playerXp ? RewardServices::playerXp() : std::nullopt;
  return xp ? XpUtility::XpToNextLevelTotal(*xp) : 0;
}

void SpawnXp(int count, int value, Vector3 at) {
  if (count > 0 && RewardServices::spawnXp) RewardServices::spawnXp(count, value, at);
}

// Must run before the owner is destroyed, so that the child is no longer under it and can outlive
// it. An empty handle is skipped.
void Detach(const engine::Handle<GameObject>& h) {
  if (GameObject* go = h.get()) {
    go->transform().SetParent(nullptr, true);
    go->SetActive(true);
  }
}

}  // namespace

// ---- Pot ----------------------------------------------------------------------------------------

int InteractablePot::PotXp(int xpNeeded, bool isBig, float pumpkinMultiplier) {
  // With 200 needed this is 15, and the fixed 3 makes 18. A big pot doubles that to 36, and a
  // multiplier of 1.18 makes it 42.48, rounded to 42.
  const int b = Mathf::RoundToInt(static_cast<float>(xpNeeded) * 0.075f);
  const float factor = (isBig ? 2.0f : 1.0f) * pumpkinMultiplier;
  return Mathf::RoundToInt(static_cast<float>(b + 3) * factor);
}

float InteractablePot::PotLuck(float luckPerPot, int stageIndex, bool isBig) {
  // The stage factor is 0.5 on stage 0, 1 on stage 1 and 1.5 on stage 2. A big pot on stage 2 with
  // 0.005 per pot gives 0.005 x 1.5 x 1.5 = 0.01125.
  return luckPerPot * (0.5f * static_cast<float>(stageIndex) + 0.5f) * (isBig ? 1.5f : 1.0f);
}

std::string InteractablePot::GetInteractString() {
  return localizedString.empty() ? std::string("Break pot") : localizedString;
}

// The first match wins: silver before crypt, and crypt before the Graveyard map's own name.
std::string InteractablePot::GetDebugName() {
  if (isSilver) return debugNameSilver;
  if (isInCrypt) return debugNameCrypt;
  const MapData* map = RunState::CurrentMap();
  if (map && map->eMap == EMap::Graveyard) return debugGraveyardName;
  return debugName;
}

void InteractablePot::OnDisable() {
  // A pot broken by Interact has `broken` set by the time it is disabled, so this reports just the
  // pots that go away unbroken.
  if (!broken && ShowInDebug()) A_DebugDisable.Raise(GetDebugName());
}

void InteractablePot::Effect(const engine::Handle<GameObject>& t, Vector3 at) {
  if (GameObject* source = t.get()) engine::Instantiate(*source, at, engine::Quaternion::identity)->SetActive(true);
}

bool InteractablePot::Interact() {
  if (broken) return false;
  broken = true;
  // Copied up front because every effect and pickup below is placed from it after the pot has been
  // handed to Destroy. The members are also read after that call, so destruction has to take
  // effect later than this method.
  const Vector3 p = transform().position();
  engine::Destroy(&gameObject());
  Effect(potBreakFx, p + Vector3::up);
  // Silver pots leave before the roll: they take no draw from the shared generator and give no
  // luck.
  if (isSilver) {
    Effect(silverPrefab, p + Vector3::up);
    if (RewardServices::spawnSilverNoTimer) RewardServices::spawnSilverNoTimer(isBig ? 2 : 1, p);
    return true;
  }
  if (androidProbeSeed >= 0) MyRandom::random = std::make_unique<engine::SystemRandom>(androidProbeSeed);
  const float r = static_cast<float>(MyRandom::Get().NextDouble());
  // With this modifier both the experience and the health branch are closed, so every roll ends in
  // gold. Otherwise the split is about 45% experience, 10% health and 45% gold.
  const bool noXp = ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_XP);
  if (r <= 0.45f && !noXp) {
    const std::optional<float> pumpkin =
        RewardServices::pumpkinRewardMultiplier ? RewardServices::pumpkinRewardMultiplier() : std::nullopt;
    const int xp = PotXp(XpNeeded(), isBig, pumpkin.value_or(1.0f));
    // At most ten pickups share the amount, each rounded to a whole value, so the sum can differ a
    // little: 42 becomes ten pickups of 4. The test on `xp` below keeps the division away from a
    // zero count.
    const int count = std::min(xp, 10);
    const int value = xp > 0 ? Mathf::RoundToInt(static_cast<float>(xp) / static_cast<float>(count)) : 0;
    Effect(xpPrefab, p + Vector3::up);
    SpawnXp(count, value, p + Vector3::up);
  } else if (r > 0.9f && !noXp) {
    Effect(hpPrefab, p + Vector3::up);
    if (RewardServices::spawnHealthOrb) RewardServices::spawnHealthOrb(p + Vector3::up);
  } else {
    Effect(goldPrefab, p + Vector3::up);
    if (RewardServices::spawnMoney && RewardServices::potMoney) RewardServices::spawnMoney(RewardServices::potMoney(isBig), p);
  }
  GiveLuck();
  return true;
}

// Applies the luck to the player's stats and shows the same modifier on the score display. Without
// a stat inventory neither happens; without the UI the stat still changes.
void InteractablePot::GiveLuck() {
  StatInventory* stats = EncounterServices::playerStatInventory ? EncounterServices::playerStatInventory() : nullptr;
  if (!stats) return;
  const StatModifierPtr luck =
      MakeStatModifier(EStat::Luck, EStatModifyType::Flat, PotLuck(luckPerPot, RunState::StageIndex(), isBig));
  stats->ChangeStat(luck, true, 0, false);
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->scoreUi) ui->scoreUi->AddScore(*luck, true, false, 0.8f);
}

// ---- Tumbleweed ---------------------------------------------------------------------------------

int InteractableTumbleWeed::TumbleweedXp(int xpNeeded) {
  // With 125 needed, 12.5 is rounded up to 13; up to 50 needed, the floor of 5 applies.
  return std::max(5, static_cast<int>(std::ceil(0.1f * static_cast<float>(xpNeeded))));
}

std::string InteractableTumbleWeed::GetInteractString() { return InteractablePrompt("BREAK_TUMBLEWEED"); }

// Runs on every activation, so a tumbleweed reused from the pool loses its old `broken` flag,
// position and deadline here.
void InteractableTumbleWeed::OnEnable() {
  broken = false;
  const Vector3 found = SpawnPositions::GetRandomSpawnPositionOnMap(999);
  // A failed search must not leave it standing at the no-position point: it goes back unplaced.
  placed = !SpawnPositions::IsInvalid(found);
  if (!placed) return;
  const Vector3 at = found + Vector3::up;
  transform().SetPosition(at);
  // The body is moved along with the transform because FixedUpdate measures from the body's
  // position when there is one.
  if (engine::Rigidbody* body = rb.get()) body->SetPosition(at);
  // Starts the speed measurement at the new place; a leftover position would make the first step
  // look like a huge jump.
  lastPos = Vector3(at.x, 0, at.z);
  // Has to be set before NewDirection, which multiplies the direction by it.
  speed = engine::Random::Range(4.0f, 10.0f);
  NewDirection();
  stopTime = MyTime::time + engine::Random::Range(45.0f, 60.0f);
}

// Flattens a random vector and scales it to `speed`. A vector that is almost vertical gives zero
// velocity instead of a division by nearly zero; the tumbleweed then stands still until the stall
// check in FixedUpdate picks again.
void InteractableTumbleWeed::NewDirection() {
  Vector3 d = engine::Random::insideUnitSphere();
  d.y = 0;
  d = d.magnitude() > 0.00001f ? d.normalized() : Vector3::zero;
  desiredVelocity = d * speed;
  // Restarts the average above the stall limit of 3, so the new direction gets a few steps to
  // build up real speed before it is judged.
  actualSpeed = 5;
}

void InteractableTumbleWeed::FixedUpdate() {
  // Tested ahead of the pause check, so an unplaced tumbleweed goes back even while the game is
  // paused.
  if (!placed) {
    // Returned from the step after the take, so the pool is not re-entered while it hands it out.
    gameObject().SetActive(false);
    if (StagePools* pools = StagePools::Current(); pools && pools->tumbleweedPool)
      pools->tumbleweedPool->Release(engine::Handle<GameObject>(&gameObject()));
    return;
  }
  // The step length is a divisor below, so a zero step must not get past this point.
  if (MyTime::paused || MyTime::fixedDeltaTime <= 0) return;
  engine::Rigidbody* body = rb.get();
  if (body) {
    const Vector3 v = body->velocity();
    // Replaces the horizontal velocity and keeps the vertical one, so falling and bouncing stay
    // with the physics.
    body->SetVelocity(Vector3(desiredVelocity.x, v.y, desiredVelocity.z));
  }
  const Vector3 pos = body ? body->position() : transform().position();
  const Vector3 flat(pos.x, 0, pos.z);
  const float measured = (flat - lastPos).magnitude() / MyTime::fixedDeltaTime;
  // Moves the average a tenth of the way to the measured speed on each step. Fully blocked, it
  // falls from 5 to 3.28 after four steps and 2.95 after five, and the fifth step turns the
  // tumbleweed; a single slow step does not.
  actualSpeed += (measured - actualSpeed) * 0.1f;
  if (actualSpeed < 3) NewDirection();
  lastPos = flat;
  if (MyTime::time > stopTime) Despawn();
}

bool InteractableTumbleWeed::Interact() {
  if (broken) return false;
  broken = true;
  const Vector3 at = transform().position();
  // About a quarter of the rolls give silver, the rest experience.
  if (MyRandom::Get().NextDouble() > 0.75) {
    if (RewardServices::spawnSilver) RewardServices::spawnSilver(at);
  } else {
    const int total = TumbleweedXp(XpNeeded());
    // The first ten points are single pickups and one more carries the remainder: 13 gives ten of
    // 1 and one of 3, so the total is kept exactly.
    const int ones = std::min(total, 10);
    SpawnXp(ones, 1, at + Vector3::up);
    if (total > 10) SpawnXp(1, total - 10, at + Vector3::up);
  }
  Despawn();
  return true;
}

// Shared by breaking and by running out of time. The break effect is taken from its pool just when
// the player is within 40 units.
void InteractableTumbleWeed::Despawn() {
  StagePools* pools = StagePools::Current();
  const Vector3 at = transform().position();
  if (std::optional<Vector3> player = RunState::StagePlayerPosition(); player && (*player - at).magnitude() < 40)
    if (pools && pools->tumbleweedBreakPool)
      if (GameObject* fx = pools->tumbleweedBreakPool->Get().get()) fx->transform().SetPosition(at);
  // Deactivated before the release, so the next activation runs OnEnable again and places it anew.
  gameObject().SetActive(false);
  if (pools && pools->tumbleweedPool) pools->tumbleweedPool->Release(engine::Handle<GameObject>(&gameObject()));
}

// ---- Gift and unlock pedestal -------------------------------------------------------------------

bool InteractableGift::Interact() {
  if (done) return false;
  done = true;
  // Both objects leave the gift before it is destroyed and are switched on, so they stay in the
  // scene after it.
  Detach(fx);
  Detach(hatFloating);
  engine::Destroy(&gameObject());
  return true;
}

void InteractableUnlock::Start() {
  BaseInteractable::Start();
  // Read once at start, so `unlock` has to be assigned before this runs for the pedestal to have
  // an icon.
  if (unlock) icon = unlock->GetIcon();
}

std::string InteractableUnlock::GetInteractString() { return unlock ? unlock->GetName() : std::string(); }

bool InteractableUnlock::Interact() {
  if (done) return false;
  done = true;
  if (unlock) {
    // The achievement is tried before and apart from the grant, so it does not depend on a player
    // being on the stage.
    if (useUnlock && RewardServices::tryUnlock)
      if (const MyAchievement* requirement = unlock->GetUnlockRequirement())
        RewardServices::tryUnlock(requirement->internalName);
    if (RunState::StagePlayerPosition()) {
      // The unlockable's runtime type chooses the grant, and the first matching cast ends the
      // chain. Any other kind is used up without a grant.
      if (auto* weapon = dynamic_cast<const WeaponData*>(unlock)) {
        if (RewardServices::addWeapon) RewardServices::addWeapon(*weapon);
      } else if (auto* tome = dynamic_cast<const TomeData*>(unlock)) {
        if (RewardServices::addTome) RewardServices::addTome(*tome);
      } else if (auto* item = dynamic_cast<const ItemData*>(unlock)) {
        if (RewardServices::addItem) RewardServices::addItem(item->eItem);
      } else if (auto* hat = dynamic_cast<const HatData*>(unlock)) {
        if (RewardServices::setHat) RewardServices::setHat(*hat);
      }
    }
  }
  Detach(fx);
  engine::Destroy(&gameObject());
  return true;
}

// ---- Burger -------------------------------------------------------------------------------------

void Borgar::Set(int flat, float ratio) {
  flatHeal = flat;
  ratioHeal = ratio;
  // The deadline is fixed here, so Set must follow each take from the pool; otherwise the previous
  // deadline, or the initial 0, still decides when Update returns the burger.
  timeoutAtTime = MyTime::time + timeoutTime;
}

int Borgar::HealFor(float ratio, int flat, float combinedMaxHealth) {
  // With ratio 0.05 and flat 10, a maximum of 150 gives 7.5 and so heals 10, while 330 gives 16.5
  // and heals 16.
  return static_cast<int>(std::max(ratio * combinedMaxHealth, static_cast<float>(flat)));
}

void Borgar::OnCollisionEnter(const engine::Collision& collision) {
  const int player = engine::LayerMask::NameToLayer("Player");
  // The test for 0 or more keeps a missing "Player" layer from matching. Solid contacts arrive
  // here and trigger contacts in OnTriggerEnter, and both end in Eat.
  if (collision.collider && player >= 0 && collision.collider->gameObject().layer() == player) Eat();
}

void Borgar::OnTriggerEnter(engine::Collider& other) {
  const int player = engine::LayerMask::NameToLayer("Player");
  if (player >= 0 && other.gameObject().layer() == player) Eat();
}

void Borgar::Eat() {
  // ReturnToPool deactivates the burger, so a second contact in the same physics step stops here
  // and does not heal twice.
  if (!gameObject().activeInHierarchy()) return;
  const std::optional<float> max = RewardServices::combinedMaxHealth ? RewardServices::combinedMaxHealth() : std::nullopt;
  if (max && EncounterServices::heal) EncounterServices::heal(HealFor(ratioHeal, flatHeal, *max));
  // Read before the release, since the burger belongs to the pool afterwards.
  const Vector3 at = transform().position();
  ReturnToPool();
  if (StagePools* pools = StagePools::Current(); pools && pools->eatPool)
    if (GameObject* fx = pools->eatPool->Get().get()) fx->transform().SetPosition(at);
}

void Borgar::Update() {
  if (MyTime::time >= timeoutAtTime) ReturnToPool();
}

void Borgar::ReturnToPool() {
  // Keeps one burger from being released twice, for example when it is eaten and its time runs out
  // in the same frame.
  if (!gameObject().activeInHierarchy()) return;
  gameObject().SetActive(false);
  if (StagePools* pools = StagePools::Current(); pools && pools->borgorPool)
    pools->borgorPool->Release(engine::Handle<GameObject>(&gameObject()));
}
