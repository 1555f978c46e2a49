/*
 * Shared steps for the item probes: silencing waves and weapons, spawning enemies to hit, counting
 * hits by damage source, pinning the player and waiting for enemies or a ready player. A probe
 * typically quiets the stage, spawns and settles its targets, subscribes a counter, triggers its
 * effect, then removes and restores in turn. Objects that may vanish during a wait are held
 * through engine handles and looked up again at each use, so a destroyed enemy or player reads as
 * null. The long waits are routines that the calling probe must co_await.
 */
#include "diagnostics/probes/item_probe_toolkit.h"

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "enemies/attacks/shots_and_lasers.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_special_attack.h"
#include "engine/loop/loop.h"
#include "items/on_hit_items.h"
#include "items/passives/combat_passives.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "world/map_generation_controller.h"

using engine::Vector3;

// ---- Quiet the stage ----------------------------------------------------------------------------

void QuietStage::Quiet(MyPlayer& player) {
  WavesOff();
  WeaponsOff(player);
}

void QuietStage::WavesOff() {
  waves_.SwitchOff();
}

void QuietStage::WeaponsOff(MyPlayer& player) {
  // Without an inventory no weapon is disabled, so a later Restore only has the waves to put back.
  if (player.inventory) weapons_.DisableAll(*player.inventory);
}

void QuietStage::Restore() {
  waves_.Restore();
  weapons_.Restore();
}

// ---- Target Goblins -----------------------------------------------------------------------------

engine::Vector3 OffsetFromPlayerFeet(const MyPlayer& player, engine::Vector3 axis, float metres) {
  return player.GetFeetPosition() + axis * metres;
}

bool ProbeTargets::SpawnPair(const MyPlayer& player, EEnemy kind, float first, float second) {
  target = SpawnDiagnosticEnemy(kind, OffsetFromPlayerFeet(player, kWorldForward, first));
  nearby = SpawnDiagnosticEnemy(kind, OffsetFromPlayerFeet(player, kWorldForward, second));
  // Both spawns are attempted even when the first fails, so after a false result one enemy may
  // still exist and stay in its handle.
  return target.get() && nearby.get();
}

bool ProbeTargets::SpawnSingle(const MyPlayer& player, EEnemy kind, float distance) {
  target = SpawnDiagnosticEnemy(kind, OffsetFromPlayerFeet(player, kWorldForward, distance));
  // Clears the handle a previous SpawnPair may have left, so Nearby and Stop do not act on an
  // enemy from an earlier setup.
  nearby = nullptr;
  return target.get() != nullptr;
}

Enemy* ProbeTargets::Target() const {
  return target.get();
}

Enemy* ProbeTargets::Nearby() const {
  return nearby.get();
}

void ProbeTargets::Stop() {
  for (Enemy* enemy : {target.get(), nearby.get()})
    if (enemy && enemy->enemyMovement) enemy->enemyMovement->StopMovement();
}

engine::Routine ProbeTargets::Settle(bool stop) {
  const float until = ProbeClock::Now() + settleSeconds;
  // The body runs before the time is tested, so at least one frame passes. The Stop after the loop
  // covers movement that started during the last frame waited for.
  do {
    if (stop) Stop();
    co_await engine::NextFrame();
  } while (ProbeClock::Now() < until);
  if (stop) Stop();
}

// ---- Handlers ----------------------------------------------------------------------------------

void EnemyHitHandler::Subscribe(Enemy& enemy, std::function<void(Enemy*, DamageContainer&)> handler) {
  // One object tracks one token, so an earlier subscription must go before its token is
  // overwritten, or it could no longer be removed.
  Remove();
  enemy_ = &enemy;
  token_ = enemy.A_DamageNonStatic.AddLambda(std::move(handler));
  subscribed_ = true;
}

void EnemyHitHandler::Remove() {
  if (subscribed_)
    if (Enemy* enemy = enemy_.get()) enemy->A_DamageNonStatic.RemoveToken(token_);
  subscribed_ = false;
  enemy_ = nullptr;
}

// ---- Source counter -----------------------------------------------------------------------------

void SourceCounter::Subscribe(std::string_view source, const Enemy* target, const Enemy* nearby) {
  // The old handler shares this same state, so it is removed before the source, enemies and counts
  // change under it.
  Remove();
  state_->source.assign(source);
  state_->target = target;
  state_->nearby = nearby;
  state_->counts = {};
  // The handler holds the state, never this object: a routine's frame may go while it is subscribed.
  token_ = Enemy::A_Damage.AddLambda([state = state_](Enemy* enemy, DamageContainer& dc) {
    // A hit on some other enemy still adds to allHits and total, so with one hit each on target,
    // nearby and a third enemy allHits is 3 while the split counts are 1 and 1.
    if (dc.damageSource != state->source) return;
    ++state->counts.allHits;
    state->counts.total += dc.damage;
    if (enemy && enemy == state->target) ++state->counts.targetHits;
    if (enemy && enemy == state->nearby) ++state->counts.nearbyHits;
  });
  subscribed_ = true;
}

void SourceCounter::Remove() {
  if (subscribed_) Enemy::A_Damage.RemoveToken(token_);
  subscribed_ = false;
}

// ---- Pin and teleport ---------------------------------------------------------------------------

engine::Rigidbody* PlayerBody(const MyPlayer& player) {
  return player.gameObject().GetComponent<engine::Rigidbody>();
}

bool PinnedPlayer::Pin(MyPlayer& player) {
  engine::Rigidbody* body = PlayerBody(player);
  // Failing here leaves the members untouched, so nothing has been frozen or saved by this call.
  if (!body) return false;
  player_ = &player;
  body_ = body;
  constraints_.FreezeAll(*body);
  position_ = body->position();
  return true;
}

void PinnedPlayer::TeleportBy(float k) {
  engine::Rigidbody* body = body_.get();
  MyPlayer* player = player_.get();
  if (!body || !player) return;
  // The offset is taken from the pinned position, not the current one: TeleportBy(2) followed by
  // TeleportBy(5) ends 5 from the pin, not 7.
  body->SetPosition(position_ + kWorldRight * k);
  player->transform().SetPosition(body->position());
  engine::Physics::SyncTransforms();
}

void PinnedPlayer::Restore() {
  // Body and player are checked separately, so one is still put back if the other is gone.
  // Clearing both handles afterwards turns a later TeleportBy into a no-op.
  if (engine::Rigidbody* body = body_.get()) body->SetPosition(position_);
  if (MyPlayer* player = player_.get()) player->transform().SetPosition(position_);
  constraints_.Restore();
  body_ = nullptr;
  player_ = nullptr;
}

// ---- Searches -----------------------------------------------------------------------------------

engine::Routine SearchLiveEnemy(Enemy*& enemy) {
  co_await FindLiveEnemy(enemy, kLiveEnemySearches, kSearchInterval);
  if (!enemy) co_await engine::RealSeconds(kSearchInterval);
}

engine::Routine SearchLiveEnemies(std::vector<engine::Handle<Enemy>>& enemies, int count, int tries) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    // Each attempt starts from an empty list, so enemies found half a second ago that may have
    // died since are not mixed with fresh ones.
    enemies.clear();
    for (Enemy* enemy : engine::FindObjectsOfType<Enemy>()) {
      if (static_cast<int>(enemies.size()) >= count) break;
      if (enemy && enemy->CanTakeDamage()) enemies.emplace_back(enemy);
    }
    if (static_cast<int>(enemies.size()) >= count) co_return;
    // This wait also follows the last failed attempt: 20 tries at 0.5 s take about 10 s before the
    // caller gets the short list.
    co_await engine::RealSeconds(kSearchInterval);
  }
}

// ---- Readiness wait -----------------------------------------------------------------------------

bool HasItemProbeObjects(const MyPlayer* player) {
  return player && player->inventory && player->inventory->itemInventory && EnemyManager::Instance.get() &&
         DataManager::Instance;
}

engine::Routine WaitForItemProbePlayer(MyPlayer*& player, ItemProbeReadiness readiness) {
  co_await WaitForReadyPlayer(player, kItemProbeReadiness, [readiness](MyPlayer& p) {
    if (!HasItemProbeObjects(&p)) return false;
    // With Started the objects alone are enough; only Playing goes on to ask the game manager, and
    // a missing manager then counts as not ready.
    if (readiness != ItemProbeReadiness::Playing) return true;
    const GameManager* game = GameManager::Instance.get();
    return game && game->isPlaying;
  });
}

// ---- Rigged draws -------------------------------------------------------------------------------

MaskProbeRandom::MaskProbeRandom() : engine::SystemRandom(engine::Time::TickCount()) {}
JoesProbeRandom::JoesProbeRandom() : engine::SystemRandom(engine::Time::TickCount()) {}

// ---- Named members ------------------------------------------------------------------------------

void RegisterFamilyMembers() {
  // A static member has no owning object, so it goes through RegisterStatic; the others are
  // registered as pointers to members.
  NamedMembers::RegisterStatic("PassiveAbilityFlex", "flexReadyAtTime", &PassiveAbilityFlex::flexReadyAtTime);
  NamedMembers::Register("EnemyMovementRb", "baseVelocity", &EnemyMovementRb::baseVelocity);
  NamedMembers::Register("EnemyMovementRb", "knockbackVelocity", &EnemyMovementRb::knockbackVelocity);
  NamedMembers::Register("Enemy", "specialAttackController", &Enemy::specialAttackController);
  NamedMembers::Register("SpecialAttackController", "nextCheckTime", &SpecialAttackController::nextCheckTime);
  NamedMembers::Register("SpecialAttackController", "attacks", &SpecialAttackController::attacks);
  NamedMembers::Register("EnemySpecialAttackHitscanMultiple", "numSpawned",
                         &EnemySpecialAttackHitscanMultiple::numSpawned);
  NamedMembers::Register("ItemLightningOrb", "procChance", &ItemLightningOrb::procChance);
  NamedMembers::Register("ItemIceCube", "procChance", &ItemIceCube::procChance);
}
