/*
 * Gives probe routines their shared tools: waits for a playable stage, helpers that save a piece
 * of game state and put it back, ways to get an enemy to test on, and access to members by name.
 * The save helpers follow one pattern: the first call records the old value, the probe then
 * changes it, and Restore writes it back and forgets it. A second save before Restore would record
 * the changed value as the old one, so the calls have to come in pairs. The named members can be
 * looked up only after RegisterProbeMembers has run.
 */
#include "diagnostics/harness/probe_toolkit.h"

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/stats/player_stats_new.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "fx/audio/lowpass_controller.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/microwave_ui.h"
#include "ui/hud/water_filter_ui.h"
#include "world/map_generation_controller.h"

float ProbeClock::Now() {
  return engine::Time::realtimeSinceStartup();
}

// ---- Waits --------------------------------------------------------------------------------------

MyPlayer* StagePlayer() {
  GameManager* manager = GameManager::Instance.get();
  return manager ? manager->GetPlayer() : nullptr;
}

// The order of the tests lets needs assume a player that exists and has started. An empty needs
// asks for nothing more.
bool IsReady(const MyPlayer* player, const std::function<bool(MyPlayer&)>& needs) {
  if (MapGenerationController::isGenerating || !player || !player->hasStarted) return false;
  return !needs || needs(const_cast<MyPlayer&>(*player));
}

// The caller's pointer is written through a reference, so it has to outlive the routine. Started
// at 12 s with seconds at 5, the wait gives up at 17 s. Running out of time is not reported, and
// the pointer may then hold a player that is not ready, so callers should ask IsReady again
// instead of testing for null.
engine::Routine WaitForReadyPlayer(MyPlayer*& player, float seconds, std::function<bool(MyPlayer&)> needs) {
  const float deadline = ProbeClock::Now() + seconds;
  player = nullptr;
  while (ProbeClock::Now() < deadline) {
    player = StagePlayer();
    if (IsReady(player, needs)) co_return;
    co_await engine::NextFrame();
  }
  // Looked up afresh because a frame has passed since the last lookup in the loop, and the player
  // may have changed. With zero seconds this is the only lookup.
  player = StagePlayer();
}

engine::Routine WaitPhysicsStep() {
  // At least one fixed step passes, and more follow while automatic simulation is off, since such
  // a step need not have moved any body. There is no time limit, so simulation has to come back on
  // for the wait to end.
  do {
    co_await engine::FixedStep();
  } while (!engine::Engine::autoSimulation());
}

// ---- Save, neutralise, restore ------------------------------------------------------------------

void SavedWaves::SwitchOff() {
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return;
  saved_ = true;
  value_ = manager->enabledWaves;
  manager->enabledWaves = false;
}

void SavedWaves::Restore() {
  if (!saved_) return;
  // The manager is fetched again instead of being kept from SwitchOff, as it may be gone by now.
  // The saved mark is cleared either way.
  if (EnemyManager* manager = EnemyManager::Instance.get()) manager->enabledWaves = value_;
  saved_ = false;
}

void DisabledWeapons::DisableAll(PlayerInventory& inventory) {
  if (!inventory.weaponInventory) return;
  for (auto& [kind, weapon] : inventory.weaponInventory->weapons) {
    // Weapons that were already off are not recorded, so Restore does not switch them on. The list
    // holds plain pointers, so the recorded weapons have to exist until Restore.
    if (!weapon || !weapon->enabled) continue;
    weapon->Disable();
    weapons_.push_back(weapon.get());
  }
}

void DisabledWeapons::Restore() {
  for (WeaponBase* weapon : weapons_) weapon->Enable();
  weapons_.clear();
}

void SavedBodyConstraints::FreezeAll(engine::Rigidbody& body) {
  body_ = &body;
  // The old constraints have to be read before the freeze overwrites them.
  saved_ = body.constraints();
  body.SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void SavedBodyConstraints::Restore() {
  if (engine::Rigidbody* body = body_.get()) body->SetConstraints(saved_);
  body_ = nullptr;
}

void SavedHealth::Save(PlayerHealth& health) {
  health_ = &health;
  hp_ = health.hp;
  shield_ = health.shield;
}

// Leaves the saved numbers alone, so it can be called repeatedly between Save and Restore. Saved
// at 40 hp and 10 shield with a maximum of 100, the player goes to 100 and 0 here and back to 40
// and 10 on Restore.
void SavedHealth::MakeClean() {
  if (!health_) return;
  health_->hp = health_->maxHp;
  health_->shield = 0;
}

void SavedHealth::Restore() {
  if (!health_) return;
  health_->hp = hp_;
  health_->shield = shield_;
  health_ = nullptr;
}

void SavedStatEntry::Save(PlayerStatsNew& stats, EStat stat) {
  stats_ = &stats;
  stat_ = stat;
  // An id that is not a real stat is never used as an index: the value is kept as 0, and Set and
  // Restore then do nothing.
  existed_ = IsStatId(stat);
  value_ = existed_ ? stats.stats[stat] : 0;
}

void SavedStatEntry::Set(float value) {
  if (stats_ && existed_) stats_->stats[stat_] = value;
}

void SavedStatEntry::Restore() {
  if (stats_ && existed_) stats_->stats[stat_] = value_;
  stats_ = nullptr;
}

void SavedLayerCollision::Save(int layer1, int layer2) {
  a_ = layer1;
  b_ = layer2;
  // The flag belongs to the pair of layers, not to single objects, so until Restore a change
  // affects everything on both.
  ignore_ = engine::Physics::GetIgnoreLayerCollision(layer1, layer2);
  saved_ = true;
}

void SavedLayerCollision::Set(bool ignore) {
  if (saved_) engine::Physics::IgnoreLayerCollision(a_, b_, ignore);
}

void SavedLayerCollision::Restore() {
  if (saved_) engine::Physics::IgnoreLayerCollision(a_, b_, ignore_);
  saved_ = false;
}

// ---- Enemies ------------------------------------------------------------------------------------

engine::Vector3 OffsetFromPlayer(const MyPlayer& player, engine::Vector3 axis, float metres) {
  // The axis is not normalised, so the distance is in metres only for a unit vector. From (1, 0,
  // 2) along (0, 0, 1) by 3 the result is (1, 0, 5).
  return player.transform().position() + axis * metres;
}

Enemy* SpawnDiagnosticEnemy(EEnemy kind, engine::Vector3 position) {
  EnemyManager* manager = EnemyManager::Instance.get();
  DataManager* data = DataManager::Instance;
  // Null means the managers or the data for this kind were not there, so callers have to test the
  // result before using it.
  if (!manager || !data) return nullptr;
  std::shared_ptr<EnemyData> enemyData = data->GetEnemyData(kind);
  if (!enemyData) return nullptr;
  return manager->SpawnEnemy(*enemyData, position, -1, true, EEnemyFlag::None, false, 1.0f);
}

// Takes the first match in the order the engine lists them, which need not be the nearest enemy.
Enemy* FirstLiveEnemy() {
  for (Enemy* enemy : engine::FindObjectsOfType<Enemy>())
    if (enemy && enemy->CanTakeDamage()) return enemy;
  return nullptr;
}

engine::Routine FindLiveEnemy(Enemy*& enemy, int tries, float interval) {
  enemy = nullptr;
  for (int i = 0; i < tries; ++i) {
    enemy = FirstLiveEnemy();
    if (enemy) co_return;
    // No wait follows the last try: 3 tries at 0.5 s wait at most 1 s in all. With zero tries the
    // enemy stays null.
    if (i + 1 < tries) co_await engine::RealSeconds(interval);
  }
}

// ---- Named members ------------------------------------------------------------------------------

std::map<std::string, NamedMembers::Entry, std::less<>>& NamedMembers::Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}

const NamedMembers::Entry& NamedMembers::Lookup(std::string_view type, std::string_view name,
                                                std::type_index owner, std::type_index value) {
  auto it = Entries().find(Key(type, name));
  if (it == Entries().end()) throw std::out_of_range("no member named " + Key(type, name));
  // Both types have to match exactly, with no conversion: asking for a float member as an int
  // throws. An unknown name throws std::out_of_range instead, so the two mistakes can be told
  // apart.
  if (it->second.owner != owner || it->second.value != value)
    throw std::invalid_argument("member " + Key(type, name) + " asked for with another type");
  return it->second;
}

// The strings are what probes ask for, and the compiler does not tie them to the members. When a
// member is renamed, its string has to stay or be changed together with the lookups.
void RegisterProbeMembers() {
  NamedMembers::Register("MyPlayer", "isInvincible", &MyPlayer::isInvincible);
  NamedMembers::Register("MyPlayer", "damageCooldownOverAtTime", &MyPlayer::damageCooldownOverAtTime);
  NamedMembers::Register("PlayerMovement", "pushed", &PlayerMovement::pushed);
  NamedMembers::Register("ChestOpening", "skipped", &ChestOpening::skipped);
  NamedMembers::Register("DetectInteractables", "currentInteractable",
                         &DetectInteractables::currentInteractable);
  NamedMembers::Register("MicrowaveUi", "itemPrefabs", &MicrowaveUi::itemPrefabs);
  NamedMembers::Register("InteractableMicrowave", "rarity", &InteractableMicrowave::rarity);
  NamedMembers::Register("InteractableMicrowave", "usesLeft", &InteractableMicrowave::usesLeft);
  NamedMembers::Register("PlayerMovement", "headHeight", &PlayerMovement::headHeight);
  NamedMembers::Register("PlayerMovement", "crouchHeadHeight", &PlayerMovement::crouchHeadHeight);
  NamedMembers::Register("PlayerMovement", "feetHeight", &PlayerMovement::feetHeight);
  NamedMembers::Register("PlayerMovement", "resetPushCounter", &PlayerMovement::resetPushCounter);
  NamedMembers::Register("PlayerMovement", "pushMultiplier", &PlayerMovement::pushMultiplier);
  NamedMembers::Register("PlayerMovement", "ladder", &PlayerMovement::ladder);
  NamedMembers::Register("PlayerMovement", "ladderNormal", &PlayerMovement::ladderNormal);
  NamedMembers::Register("PlayerMovement", "ladderWishDir", &PlayerMovement::ladderWishDir);
  NamedMembers::Register("PlayerMovement", "ladderWallVec", &PlayerMovement::ladderWallVec);
  NamedMembers::Register("PlayerMovement", "onLadderLastFrame", &PlayerMovement::onLadderLastFrame);
  NamedMembers::Register("PlayerMovement", "ladderRefreshCount", &PlayerMovement::ladderRefreshCount);
  NamedMembers::Register("PlayerMovement", "resetJumpCounter", &PlayerMovement::resetJumpCounter);
  NamedMembers::Register("PlayerMovement", "isUnderwater", &PlayerMovement::isUnderwater);
  NamedMembers::Register("PlayerHealth", "damageCooldown", &PlayerHealth::damageCooldown);
  NamedMembers::Register("WaterFilterUI", "usingFilter", &WaterFilterUI::usingFilter);
  // Shares its member name with a PlayerMovement entry; the type name given with it keeps the two
  // apart.
  NamedMembers::Register("LowpassController", "isUnderwater", &LowpassController::isUnderwater);
}
