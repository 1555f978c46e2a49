/*
 * Runs ground pickups from spawn to collection, together with their visuals, the player's
 * collection sphere and the orbs that carry powerups. An enemy's death reaches PickupManager,
 * which spawns xp that merges into a nearby gem or takes an object from a stage pool, and may
 * request a powerup orb that becomes a pickup where it lands. Touching the player's trigger puts a
 * pickup into flight; on arrival ApplyPickup pays out and hands it back to the manager. The
 * manager must take a pickup off its stack list before releasing it to the pool, because pooled
 * objects are reused.
 */
#include "pickups/pickup.h"

#include <cctype>
#include <cmath>
#include <string>

#include "combat/raycast_utility.h"
#include "core/effects/player_status_effects.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "pickups/pickup_services.h"
#include "pickups/powerups.h"
#include "progression/challenges_tracker.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"
#include "world/world_volumes.h"

namespace {

// Returns zero for vectors of length 1e-5 or less, so a pickup sitting exactly on its target
// doesn't divide by zero and get a NaN position.
engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
  float length = v.magnitude();
  return length <= 1e-5f ? engine::Vector3::zero : v / length;
}

// Falls back to deactivating the object when there is no pool, for example when
// StagePools::Current() is null, so it still disappears from play.
void ReleaseTo(const StagePools::PoolPtr& pool, engine::GameObject& go) {
  if (pool) {
    pool->Release(engine::Handle<engine::GameObject>(&go));
  } else {
    go.SetActive(false);
  }
}

}  // namespace

// ---- Pickup ---------------------------------------------------------------------------------------

void Pickup::Awake() {
  if (!collider) collider = GetComponent<engine::Collider>();
  floatRandomOffset = engine::Random::Range(0.0f, 100.0f);
}

// Resets what the previous use left behind, since pooled objects come back through here. Clearing
// triggered_ is what lets a reused pickup pay out again, and the collider has to be turned back on
// because StartFollowingPlayer turned it off.
void Pickup::OnEnable() {
  A_ValueUpdated.Raise(value);
  pickedUp = false;
  target = {};
  speed = 0;
  triggered_ = false;
  startPosition = transform().position();
  if (engine::Collider* c = collider.get()) c->SetEnabled(true);
}

void Pickup::Update() {
  if (pickedUp) {
    // In flight only the flight moves it: the bob would pin it to its rest point every frame.
    engine::Transform* to = target.get();
    // With the target gone the pickup hangs where it is; it neither bobs nor gets collected, as
    // FixedUpdate needs the target too.
    if (!to) return;
    engine::Vector3 dir = NormalizedOrZero(to->position() - transform().position());
    transform().SetPosition(transform().position() + dir * (MyTime::deltaTime * speed));
    const bool fast = MyTime::timeScale > 10;
    const float cap = fast ? 150.0f : 50.0f;
    // Closes a share of the gap to the cap each frame, so acceleration fades near the top. At
    // speed 10 with deltaTime 0.02 and normal time, the share is 2.5 * 0.02 = 0.05 and the gain 40
    // * 0.05 = 2. Clamp01 keeps a long frame from overshooting the cap.
    if (speed < cap - 1) speed += (cap - speed) * engine::Mathf::Clamp01((fast ? 4.0f : 2.5f) * MyTime::deltaTime);
    return;
  }
  if (animateRotation) {
    float yaw = transform().rotation().eulerAngles().y + engine::Time::deltaTime() * floatRotationSpeed;
    transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
  }
  if (animatePosition) {
    float t = (engine::Time::time() + floatRandomOffset) * floatSpeed;
    float length = 2 * floatOffset;
    float bob = 0;
    if (length > 0) {
      // A triangle wave from 0 to length and back. With floatOffset 0.5, length is 1: t = 0 gives
      // bob -0.25, t = 1 gives the peak 0.75, and t = 1.5 gives pp 0.5 and bob 0.25. The bob is
      // added to startPosition, not to the current position, so it can't drift.
      float pp = length - std::fabs(engine::Mathf::Clamp(std::fmod(t, 2 * length), 0.0f, 2 * length) - length);
      bob = pp - 0.5f * floatOffset;
    }
    transform().SetPosition(startPosition + engine::Vector3::up * bob);
  }
}

void Pickup::FixedUpdate() {
  if (!pickedUp) return;
  engine::Transform* to = target.get();
  if (!to) return;
  float sqr = (to->position() - transform().position()).sqrMagnitude();
  // Squared distances: arrival counts within 0.5 units, or within 1 unit above speed 50, where one
  // step covers more ground and could jump past the smaller radius.
  if (sqr < (speed > 50 ? 1.0f : 0.25f)) ApplyPickup();
}

// Works on stay rather than enter, so a pickup refused now, because of its delay, CanPickup or the
// powerup reach, is tried again while the player remains in contact.
void Pickup::OnTriggerStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag(kPlayerTag)) return;
  if (!CanPickup() || readyForPickupTime > MyTime::time) return;
  // Powerups ignore an enlarged pickup range: the player's collider must itself be within the
  // fixed reach, whose square is powerupReachSqr.
  if (ignoreMagnetMultiplier &&
      (other.transform().position() - transform().position()).sqrMagnitude() > powerupReachSqr)
    return;
  StartFollowingPlayer(&other.transform());
}

// Must run after ePickup is set, since the magnet rule is derived from it. startPosition has to
// move along with the transform, or the bob in Update would pull the pickup back to its old rest
// point.
void Pickup::Set(engine::Vector3 pos, int newValue, float pickupDelay) {
  SetValue(newValue);
  startPosition = pos;
  transform().SetPosition(pos);
  ignoreMagnetMultiplier = PickupManager::IsPowerupKind(ePickup);
  readyForPickupTime = MyTime::time + pickupDelay;
}

void Pickup::SetValue(int newValue) {
  value = newValue;
  A_ValueUpdated.Raise(value);
}

void Pickup::AddValue(int amount) {
  value += amount;
  A_ValueUpdated.Raise(value);
}

// Calling this on a pickup already in flight restarts it at startSpeed. Turning the collider off
// ends the trigger contacts that started the flight.
void Pickup::StartFollowingPlayer(engine::Transform* followTarget) {
  target = followTarget;
  pickedUp = true;
  speed = startSpeed;
  if (engine::Collider* c = collider.get()) c->SetEnabled(false);
}

bool Pickup::CanPickup() const {
  if (pickedUp) return false;
  if (ePickup == EPickup::Health) return PickupServices::CanHeal();
  return true;
}

// Pays out at most once per activation: triggered_ stays set until OnEnable, so a second call
// before the object is reused does nothing. Gold and the powerups other than Magnet have no effect
// in the switch; for them the event below carries the news.
void Pickup::ApplyPickup() {
  if (triggered_) return;
  triggered_ = true;
  switch (ePickup) {
    case EPickup::Xp:
      PickupServices::PlayXp();
      PickupServices::AddXp(value);
      break;
    case EPickup::Silver:
      PickupServices::PlaySilver();
      PickupServices::AddSilver(1);  // one silver whatever the value says
      break;
    case EPickup::Magnet:
      if (PickupManager* manager = PickupManager::Instance.get()) manager->PickupAllXp();
      break;
    default:
      break;
  }
  ShowUi(ePickup);
  // Raised before the manager releases the object, so listeners still see this pickup with its
  // value and position.
  A_PickupTriggered.Raise(this);
  if (PickupManager* manager = PickupManager::Instance.get()) {
    manager->PickupTriggered(this);
  } else {
    gameObject().SetActive(false);
  }
}

void Pickup::ShowUi(EPickup kind) {
  int k = static_cast<int>(kind);
  // Relies on the order of EPickup: the kinds from Nuke to Magnet must stay contiguous for their
  // pickup text to show.
  if (k < static_cast<int>(EPickup::Nuke) || k > static_cast<int>(EPickup::Magnet)) return;
  std::string key = engine::Format("{0}", kind);
  // Builds the localization keys in upper case, so a kind printed as Magnet looks up MAGNET_NAME
  // and MAGNET_DESC. The cast to unsigned char is needed because toupper is undefined for negative
  // char values.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string header = LocalizationUtility::GetLocalizedString("Game_ScoreUi", key + "_NAME");
  std::string description = LocalizationUtility::GetLocalizedString("Game_ScoreUi", key + "_DESC");
  UiManager* ui = UiManager::Instance.get();
  if (ScoreUi* score = ui ? ui->scoreUi.get() : nullptr) score->AddScore(description, header, true, true, 1);
}

void Pickup::Trigger() { ApplyPickup(); }

// ---- PickupStackableList ----------------------------------------------------------------------------

Pickup* PickupStackableList::AddPickup(engine::Vector3 pos) {
  // Merging first sends one object back to the pool, ready for the request that follows. Returns
  // null if no manager, pool or object is available.
  if (Count() >= maxObjects) CombineOldestObjects();
  PickupManager* manager = PickupManager::Instance.get();
  Pickup* pickup = manager ? manager->GetNewPickup(ePickup, pos) : nullptr;
  if (!pickup) return nullptr;
  // A pooled object may come back while still marked as listed; dropping the old node first keeps
  // it from appearing twice.
  if (pickup->listed) RemovePickup(pickup);
  pickupsList.push_back(pickup);
  // Keeps the list iterator in the pickup so RemovePickup can erase without searching. std::list
  // iterators survive changes to other nodes and the splice in CombineOldestObjects.
  pickup->linkedListNode = std::prev(pickupsList.end());
  pickup->listed = true;
  return pickup;
}

// Folds the oldest pickup into the second oldest, which then becomes the front and absorbs the
// next one, unless its value has reached combineThreshold and it moves to the back. It needs two
// entries; with fewer the list may pass maxObjects.
void PickupStackableList::CombineOldestObjects() {
  if (pickupsList.size() < 2) return;
  Pickup* a = pickupsList.front();
  auto bNode = std::next(pickupsList.begin());
  Pickup* b = *bNode;
  b->AddValue(*a);
  pickupsList.pop_front();
  a->listed = false;
  if (PickupManager* manager = PickupManager::Instance.get()) {
    manager->DespawnPickup(a);
  } else {
    a->gameObject().SetActive(false);
  }
  // A full stack stops absorbing: the next merges go to younger pickups.
  if (b->value >= combineThreshold) pickupsList.splice(pickupsList.end(), pickupsList, bNode);
}

// Safe to call for an unlisted pickup. The listed test guards against erasing through a stale
// iterator, and the kind test against erasing a node that belongs to the other list.
void PickupStackableList::RemovePickup(Pickup* pickup) {
  if (!pickup || !pickup->listed || pickup->ePickup != ePickup) return;
  pickupsList.erase(pickup->linkedListNode);
  pickup->listed = false;
}

// ---- PickupManager ------------------------------------------------------------------------------------

void PickupManager::Awake() {
  // A duplicate manager leaves here with registered_ still false, so its OnDestroy touches neither
  // the subscription nor Instance.
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  registered_ = true;
  // Without a named pickup layer every layer is searched; the match still needs a Pickup.
  if (whatIsPickups == 0) whatIsPickups = engine::LayerMask::GetMask("Pickup");
  if (whatIsPickups == 0) whatIsPickups = ~0;
  xpList = std::make_unique<PickupStackableList>(maxXpObjects, EPickup::Xp);
  goldList = std::make_unique<PickupStackableList>(maxGoldObjects, EPickup::Gold);
  // Run once now so stackRadius is valid before the first spawn instead of after the first
  // interval.
  SlowUpdate();
  nextSlowUpdateTime = MyTime::time + slowUpdateInterval;
  Enemy::A_EnemyDied.Add(this, &PickupManager::OnEnemyDied);
}

void PickupManager::Update() {
  if (MyTime::time < nextSlowUpdateTime) return;
  SlowUpdate();
  nextSlowUpdateTime = MyTime::time + slowUpdateInterval;
}

void PickupManager::OnDestroy() {
  if (!registered_) return;
  registered_ = false;
  Enemy::A_EnemyDied.Remove(this, &PickupManager::OnEnemyDied);
  if (Instance.get() == this) Instance = {};
}

// Widens the merge radius linearly with run time, so later drops merge over a larger area. Halfway
// to stackRadiusMaxTime it is midway between min and max; after that time it stays at max.
void PickupManager::SlowUpdate() {
  stackRadius = stackRadiusMin +
                (stackRadiusMax - stackRadiusMin) * engine::Mathf::Clamp01(RunState::GameTimer() / stackRadiusMaxTime);
}

// Places a pickup on the ground below pos, or adds the value to a nearby one of the same kind.
// Powerups don't merge. Null can mean no object was available, but also that a non-xp value was
// merged; for xp a merge returns the gem that took it.
Pickup* PickupManager::SpawnPickup(EPickup kind, engine::Vector3 pos, int value, bool useRandomOffsetPosition,
                                   float pickupDelay) {
  engine::Vector3 p = RaycastUtility::RayToGround(pos, 9999) + hoverHeight;
  if (useRandomOffsetPosition) {
    // A unit vector in three dimensions of which only x and z are used, so the sideways shift
    // varies between 0 and 1 unit.
    engine::Vector3 n = NormalizedOrZero(engine::Random::insideUnitSphere());
    p.x += n.x;
    p.z += n.z;
  }
  Pickup* pickup = nullptr;
  if (IsPowerupKind(kind)) {
    pickup = SpawnPooledPickup(kind);
  } else {
    Pickup* match = nullptr;
    if (CheckOverlap(kind, p, match)) {
      // The existing pickup keeps its own position and pickup delay; only its value changes.
      match->AddValue(value);
      return kind == EPickup::Xp ? match : nullptr;
    }
    pickup = (kind == EPickup::Xp ? xpList : goldList)->AddPickup(p);
  }
  if (pickup) pickup->Set(p, value, pickupDelay);
  return pickup;
}

Pickup* PickupManager::SpawnPooledPickup(EPickup kind) {
  StagePools* pools = StagePools::Current();
  const StagePools::PoolPtr& pool = pools ? pools->powerupPool : nullptr;
  if (!pool) return nullptr;
  // Refuses only when the pool has no free object and has already created maxPowerupsOnMap, so the
  // pool can't grow past the cap.
  if (pool->CountInactive() == 0 && pool->CountAll() >= maxPowerupsOnMap) return nullptr;
  engine::GameObject* go = pool->Get().get();
  if (!go) return nullptr;
  GenericPowerupPrefab* prefab = go->GetComponent<GenericPowerupPrefab>();
  if (!prefab || !prefab->pickup) {
    pool->Release(engine::Handle<engine::GameObject>(go));
    return nullptr;
  }
  prefab->Set(kind);
  return prefab->pickup.get();
}

// Takes the first match in the order physics reports them, not the nearest. Other kinds within the
// radius are skipped.
bool PickupManager::CheckOverlap(EPickup kind, engine::Vector3 pos, Pickup*& overlapping) const {
  overlapping = nullptr;
  int n = engine::Physics::OverlapSphereNonAlloc(pos, stackRadius, overlapResults, whatIsPickups,
                                                 engine::QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i) {
    engine::Collider* c = overlapResults[static_cast<size_t>(i)];
    if (!c) continue;
    Pickup* candidate = c->GetComponent<Pickup>();
    if (candidate && candidate->ePickup == kind) {
      overlapping = candidate;
      return true;
    }
  }
  return false;
}

void PickupManager::PickupAllXp() {
  engine::Transform* player = PickupServices::PlayerTransform();
  if (!player || !xpList) return;
  // Sends every listed gem to the player wherever it lies. The loop is valid because starting a
  // flight leaves the list alone; gems are removed later, on arrival.
  for (Pickup* pickup : xpList->pickupsList) pickup->StartFollowingPlayer(player);
}

// Rises from 0 just after a powerup drop to 2 once powerupTimeToFull has passed; at half that time
// it is 1. Drops therefore can't follow each other immediately, and a long dry spell doubles the
// chance.
float PickupManager::GetPowerupTimeMultiplier() const {
  return engine::Mathf::Clamp01((MyTime::time - lastPowerupAtTime) / powerupTimeToFull) * 2;
}

float PickupManager::GetPowerupDropChance(const Enemy& enemy) const {
  (void)enemy;
  float stat = PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::PowerupChance) : 1.0f;
  return Enemy::basePowerupDropChance * stat * GetPowerupTimeMultiplier();
}

EPickup PickupManager::GetRandomPowerup() const { return powerups[static_cast<size_t>(MyRandom::Get().Next(0, 8))]; }

// Unlists before despawning; otherwise a later merge or magnet could act on an object the pool has
// already handed out again.
void PickupManager::PickupTriggered(Pickup* pickup) {
  if (!pickup) return;
  if (pickup->ePickup == EPickup::Gold && goldList) goldList->RemovePickup(pickup);
  if (pickup->ePickup == EPickup::Xp && xpList) xpList->RemovePickup(pickup);
  DespawnPickup(pickup);
}

void PickupManager::DespawnPickup(Pickup* pickup) {
  if (!pickup) return;
  StagePools* pools = StagePools::Current();
  engine::GameObject& go = pickup->gameObject();
  switch (pickup->ePickup) {
    case EPickup::Gold:
      ReleaseTo(pools ? pools->goldPool : nullptr, go);
      break;
    case EPickup::Xp:
      ReleaseTo(pools ? pools->xpPool : nullptr, go);
      break;
    default:
      // Kinds other than gold and xp occupy a place in the stage's powerup count, which is given
      // back here when the pickup leaves.
      PowerupCountRemove();
      ReleaseTo(pools ? pools->powerupPool : nullptr, go);
      break;
  }
}

Pickup* PickupManager::GetNewPickup(EPickup kind, engine::Vector3 pos) {
  StagePools* pools = StagePools::Current();
  const StagePools::PoolPtr& pool = !pools ? nullptr : kind == EPickup::Xp ? pools->xpPool : pools->goldPool;
  if (!pool) return nullptr;
  engine::GameObject* go = pool->Get().get();
  if (!go) return nullptr;
  Pickup* pickup = go->GetComponent<Pickup>();
  if (!pickup) {
    pool->Release(engine::Handle<engine::GameObject>(go));
    return nullptr;
  }
  go->transform().SetPosition(pos);
  return pickup;
}

void PickupManager::OnEnemyDied(Enemy* enemy, DamageContainer& deathSource) {
  (void)deathSource;
  if (!enemy) return;
  const engine::Vector3 pos = enemy->transform().position();
  const bool hasPlayer = PickupServices::PlayerTransform() && PickupServices::HasInventory();
  int echo = 0;
  if (hasPlayer) {
    if (int copies = PickupServices::ItemAmount(EItem::EchoShard); copies > 0) echo = PickupServices::ExtraShards(copies);
  }
  if (!ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_XP)) {
    SpawnPickup(EPickup::Xp, pos, enemy->GetXp(), true, 0);
    for (int i = 0; i < echo; ++i) {
      // A shard that merges returns the gem that absorbed it, so that gem takes the echo colour.
      // The colour is set after the spawn because the value events raised there can recolour the
      // gem.
      if (Pickup* shard = SpawnPickup(EPickup::Xp, pos, 1, true, 0)) {
        if (XpVisuals* looks = shard->GetComponent<XpVisuals>()) looks->SetEchoXp();
      }
    }
  }
  if (CanSpawnPowerup() && MyRandom::Get().NextDouble() < static_cast<double>(GetPowerupDropChance(*enemy))) {
    EPickup kind = GetRandomPowerup();
    if (PickupServices::spawnPickupOrb) PickupServices::spawnPickupOrb(kind, enemy->GetCenterPosition());
    // Restarts the time multiplier at 0, so the next death has almost no chance of a powerup.
    lastPowerupAtTime = MyTime::time;
  }
  if (hasPlayer && PickupServices::HasStatusEffect(EStatusEffect::Stonks) && PickupServices::goldBurstEffect)
    PickupServices::goldBurstEffect(pos);
}

// ---- XpVisuals ------------------------------------------------------------------------------------------

void XpVisuals::Awake() {
  if (!pickup) pickup = GetComponent<Pickup>();
  if (Pickup* p = pickup.get()) {
    p->A_ValueUpdated.Add(this, &XpVisuals::OnValue);
    // Remembers the pickup actually subscribed to, so OnDestroy unsubscribes from that one even if
    // the pickup field changes later.
    subscribed_ = p;
  }
}

void XpVisuals::OnDestroy() {
  if (Pickup* p = subscribed_.get()) p->A_ValueUpdated.Remove(this, &XpVisuals::OnValue);
  subscribed_ = {};
}

// The enumerator values of XpTier double as the lowest xp value of each tier, so changing them
// moves the thresholds.
XpVisuals::XpTier XpVisuals::GetXpTier(int value) {
  if (value >= static_cast<int>(XpTier::High)) return XpTier::High;
  if (value < static_cast<int>(XpTier::Medium)) return XpTier::Low;
  return XpTier::Medium;
}

void XpVisuals::OnValue(int value) {
  XpTier tier = GetXpTier(value);
  // Value events also arrive on enable and on merges; returning when the tier is unchanged avoids
  // rewriting colour and scale each time.
  if (static_cast<int>(tier) == currentXpTier) return;
  currentXpTier = static_cast<int>(tier);
  float scale = tier == XpTier::High ? 1.5f : tier == XpTier::Low ? 1.0f : 1.25f;
  SetColor(tier == XpTier::High ? c_high : tier == XpTier::Low ? c_low : c_mid);
  if (engine::Renderer* r = ps.get()) r->transform().SetLocalScale(engine::Vector3::one * scale);
}

void XpVisuals::SetEchoXp() { SetColor(c_echo); }

void XpVisuals::SetColor(engine::Color c) {
  engine::Renderer* r = ps.get();
  if (!r) return;
  engine::MaterialPropertyBlock block;
  r->GetPropertyBlock(block);
  block.SetColor("_Color", c);
  r->SetPropertyBlock(block);
}

engine::Color XpVisuals::CurrentColor() const {
  engine::Renderer* r = ps.get();
  return r ? r->propertyBlock().GetColor("_Color") : engine::Color{};
}

// ---- PickupEffect -----------------------------------------------------------------------------------------

void PickupEffect::OnEnable() {
  if (engine::Transform* player = PickupServices::PlayerTransform()) transform().SetParent(player);
  disableAtTime = engine::Time::time() + time;
  armed = true;
}

void PickupEffect::Update() {
  if (armed && engine::Time::time() >= disableAtTime) DisableSelf();
}

void PickupEffect::DisableSelf() {
  armed = false;
  if (!gameObject().activeInHierarchy()) return;
  // Detaches before release, or the pooled effect would remain a child of the player.
  transform().SetParent(nullptr);
  StagePools* pools = StagePools::Current();
  ReleaseTo(pools ? pools->pickupeffectPool : nullptr, gameObject());
}

// ---- DetectPickups ------------------------------------------------------------------------------------------

void DetectPickups::Start() {
  if (!collider) collider = GetComponent<engine::SphereCollider>();
  PlayerStatsNew::A_StatUpdate.Add(this, &DetectPickups::OnStatUpdate);
  subscribed_ = true;
  if (PlayerStats::HasStats()) {
    Refresh();
    return;
  }
  // No inventory yet: the range comes when the player root announces it (the player sits above
  // the pickups, so the run layer hands over its announcement).
  inventoryEvent_ = RunState::playerInventoryInitialized;
  if (inventoryEvent_) inventoryEvent_->Add(this, &DetectPickups::OnPlayerInventoryInitialized);
}

void DetectPickups::OnDestroy() {
  if (subscribed_) PlayerStatsNew::A_StatUpdate.Remove(this, &DetectPickups::OnStatUpdate);
  subscribed_ = false;
  if (inventoryEvent_) inventoryEvent_->Remove(this, &DetectPickups::OnPlayerInventoryInitialized);
  inventoryEvent_ = nullptr;
}

void DetectPickups::OnPlayerInventoryInitialized(PlayerInventory*) {
  Refresh();
}

void DetectPickups::Refresh() {
  engine::SphereCollider* sphere = collider.get();
  if (!sphere || !PlayerStats::HasStats()) return;
  float range = PlayerStats::GetStat(EStat::PickupRange);
  // A broken stat leaves the sphere as it was rather than giving it a meaningless size.
  if (!std::isfinite(range) || range < 0) return;
  sphere->SetRadius(range);
}

void DetectPickups::OnStatUpdate(EStat stat) {
  if (stat == EStat::PickupRange) Refresh();
}

// ---- PickupOrb ------------------------------------------------------------------------------------------------

void PickupOrb::Awake() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  timeoutAtTime = MyTime::time + timeout;
}

void PickupOrb::Set(EPickup kind) {
  ePickup = kind;
  engine::Color color = MyColorUtility::PickupToColor(kind);
  if (engine::Renderer* t = trail.get()) {
    engine::MaterialPropertyBlock block;
    block.SetColor("_Color", color);
    t->SetPropertyBlock(block);
  }
  // With y cleared, the sideways part is at most 0.2 against 1 upward, a tilt of up to about 11
  // degrees. Normalizing keeps the launch strength at exactly impulse whatever the tilt.
  engine::Vector3 r = engine::Random::insideUnitSphere() * 0.2f;
  r.y = 0;
  if (engine::Rigidbody* body = rb.get())
    body->AddForce((engine::Vector3::up + r).normalized() * impulse, engine::ForceMode::Impulse);
}

// Sets isDone, which both the timeout and the collision test first, so an orb ends by one route
// only and its powerup place isn't given back twice.
void PickupOrb::Stop() {
  isDone = true;
  if (engine::Renderer* t = trail.get()) t->SetEnabled(false);
}

void PickupOrb::Update() {
  if (isDone || timeoutAtTime > MyTime::time) return;
  Stop();
  // It never landed: its place among the stage's powerups is free again.
  if (PickupManager* manager = PickupManager::Instance.get()) manager->PowerupCountRemove();
  engine::Destroy(&gameObject(), 0.5f);
}

void PickupOrb::OnCollisionEnter(const engine::Collision& collision) {
  (void)collision;
  if (isDone) return;
  Stop();
  if (PickupManager* manager = PickupManager::Instance.get()) {
    // The 0.2 second delay keeps the pickup from being taken the instant it lands. On success the
    // orb's place passes to the pickup, and DespawnPickup gives it back later.
    Pickup* placed = manager->SpawnPickup(ePickup, transform().position(), 1, true, 0.2f);
    placedPickup = placed != nullptr;
    // The pool refused it: the orb's count would otherwise stay for the rest of the stage.
    if (!placed) manager->PowerupCountRemove();
  }
  if (engine::GameObject* fx = hitEffect.get()) fx->SetActive(true);
  // The orb lingers for a second so the hit effect can be seen; isDone makes further collisions
  // harmless meanwhile.
  engine::Destroy(&gameObject(), 1.0f);
}
