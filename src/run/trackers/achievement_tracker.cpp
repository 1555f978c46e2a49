/*
 * Turns game events into quest unlocks. Init attaches the handlers to static events all over the
 * game. A handler first tests that the saves, registry and other objects it reads exist, then
 * looks at the live run through the small helpers below and passes a quest name to
 * MyAchievements::TryUnlock. Counters that must survive between events are shared by the handlers
 * and reset when a run, a stage or an inventory starts, so those events have to arrive before the
 * ones being counted. Chance-based quests draw from one shared random sequence.
 */
#include "run/trackers/achievement_tracker.h"

#include "combat/weapon_base.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/data/weapon_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_sources.h"
#include "core/stats/xp_utility.h"
#include "core/time/late_fixed_update.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/bosses/final_fight_controller.h"
#include "world/rsg_controller.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/text/enum.h"
#include "fx/effect_manager.h"
#include "interactables/charge_shrine.h"
#include "interactables/crypt_interactables.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactables_status.h"
#include "interactables/portals.h"
#include "interactables/quest_interactables.h"
#include "interactables/small_rewards.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_renderer.h"
#include "player/player_xp.h"
#include "progression/achievement_generator.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "progression/run_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/track_stats.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/progress_buttons.h"

namespace {

// ---- What the checks read --------------------------------------------------------------------------

bool HasSavesAndRegistry() {
  SaveManager* saves = SaveManager::Instance;
  // The progression and registry tests let OnMainMenuOpened, OnUnlock and OnPurchased dereference
  // both without a test of their own.
  return saves && saves->progression && DataManager::Instance;
}

MyPlayer* Player() {
  return MyPlayer::Instance.get();
}
// Null without a player as well as with a player whose inventory is not built yet, so one test by
// the caller covers both.
PlayerInventory* Inventory() {
  MyPlayer* p = Player();
  return p ? p->inventory.get() : nullptr;
}
bool IsCharacter(ECharacter c) {
  MyPlayer* p = Player();
  return p && p->character == c;
}
// EMap::None stands in when no map is loaded, so comparisons with Forest or Desert simply fail.
EMap CurrentMap() {
  const MapData* map = RunState::CurrentMap();
  return map ? map->eMap : EMap::None;
}
int StageIndex() {
  return MapController::index;
}
bool IsFinalBossStage() {
  return MapController::isFinalBossStage;
}

bool Done(const char* name) {
  return MyAchievements::IsAchievementDone(name);
}
// The quest's registry record; none when absent.
std::shared_ptr<MyAchievement> Record(std::string_view name) {
  // Besides fetching the record, this serves as an existence test: the checks below ask for it
  // before they read a target, so a quest absent from the registry is never compared.
  const DataManager* data = DataManager::Instance;
  return data ? data->GetAchievement(name) : nullptr;
}
int Target(const char* name) {
  return MyAchievements::GetAchievementTargetValue(name);
}
void Unlock(const std::string& name) {
  MyAchievements::TryUnlock(name);
}

// ---- Shared checks ---------------------------------------------------------------------------------

void TryUnlockTimed(const char* name, float elapsed) {
  // The limit is inclusive and in the unit of the elapsed time: with a target of 30, a time of
  // 30.0 unlocks and 30.1 does not.
  if (Done(name) || !Record(name)) return;
  if (elapsed <= static_cast<float>(Target(name))) Unlock(name);
}

// The multiplier brings the target into the timer's unit. With a multiplier of 60, a target of 5
// needs the swarm timer to reach 300; with 1 it needs only 5.
void CheckSwarmTime(const char* name, float multiplier) {
  if (Done(name) || !Record(name)) return;
  if (MyTime::finalSwarmTimer >= multiplier * static_cast<float>(Target(name))) Unlock(name);
}

void CheckCharacterLevel(const char* name, ECharacter character, int level) {
  if (Done(name) || !Record(name)) return;
  // At or above the target rather than equal to it, so a player who is already past that level
  // still gets the quest at the next level-up.
  if (level >= Target(name) && IsCharacter(character)) Unlock(name);
}

void CheckWeaponLevel(const char* name, const WeaponBase& weapon, EWeapon expected) {
  if (Done(name) || !Record(name)) return;
  if (weapon.weaponData && weapon.weaponData->eWeapon == expected && weapon.level >= Target(name))
    Unlock(name);
}

// Reads 0 when there is no player or inventory, which keeps callers free of null tests.
int TomeLevel(ETome tome) {
  PlayerInventory* inv = Inventory();
  return inv && inv->tomeInventory ? inv->tomeInventory->GetTomeLevel(tome) : 0;
}

// The level comes from the inventory and not from the event, so the check sees whatever the
// inventory holds at the moment the event fires. The comparison itself is left to
// CheckAchievementValue.
void CheckTomeAchievement(const char* name, ETome tome) {
  if (Done(name)) return;
  if (MyAchievements::CheckAchievementValue(name, TomeLevel(tome))) Unlock(name);
}

int ItemCount(EItem item) {
  PlayerInventory* inv = Inventory();
  return inv && inv->itemInventory ? inv->itemInventory->GetAmount(item) : 0;
}

void CheckItemAchievement(const char* name, EItem item) {
  if (Done(name) || !Record(name)) return;
  if (ItemCount(item) >= Target(name)) Unlock(name);
}

void CheckForestKills(const char* name, int kills) {
  if (Done(name) || !Record(name)) return;
  if (kills >= Target(name)) Unlock(name);
}

// A weapon that is not carried reads 0, as does a missing inventory, so a test for at least 1
// means that the weapon is owned.
int WeaponLevel(EWeapon kind) {
  PlayerInventory* inv = Inventory();
  if (!inv || !inv->weaponInventory) return 0;
  for (const auto& [k, w] : inv->weaponInventory->weapons)
    if (k == kind && w) return w->level;
  return 0;
}

const std::string& SkinQuest(ESkinType type) {
  // The function returns a reference, so the result for a missing player must outlive the call; a
  // local string would leave the caller with a dangling one.
  static const std::string none;
  MyPlayer* p = Player();
  return p ? AchievementGenerator::GetSkinAchievementName(p->character, type) : none;
}

// The ground below a point, raised by 2 units; none without ground within 9999 units.
std::optional<engine::Vector3> QuestSpot(engine::Vector3 from) {
  engine::RaycastHit hit;
  // The mask limits the ray to ground layers, so objects on other layers between the point and the
  // terrain do not become the spot.
  if (!engine::Physics::Raycast(from, engine::Vector3::down, hit, 9999, RunState::Masks().whatIsGround))
    return std::nullopt;
  return hit.point + engine::Vector3::up * 2;
}

}  // namespace

// The generator is made at the first roll, from the run seed if one is set at that moment and from
// the tick count otherwise. Later rolls continue the same sequence, so an added, dropped or
// reordered roll shifts the outcome of those after it. Callers compare the result with a
// percentage divided by 100.
float AchievementTracker::QuestRoll() {
  if (!questRandom)
    questRandom =
        std::make_unique<engine::SystemRandom>(MyRandom::seed ? *MyRandom::seed : engine::Time::TickCount());
  return static_cast<float>(questRandom->NextDouble());
}

// ---- Subscriptions ---------------------------------------------------------------------------------

namespace {

// The single table of events and handlers, walked by both Init and Cleanup, so a subscription
// added here is also removed. The events carry different arguments, which is why the visitor must
// be a generic callable.
template <class F>
void ForEachSubscription(F&& f) {
  f(InteractablesStatus::A_InteractableUsed, &AchievementTracker::OnInteractableUsedDebug);
  f(InteractableBossSpawner::A_BossDefeated, &AchievementTracker::OnStageBossDefeated);
  // The final fight reports to the same handler as the ordinary stage boss, so that handler tests
  // MapController's final-stage flag where the difference matters.
  f(FinalFightController::A_BossDefeated, &AchievementTracker::OnStageBossDefeated);
  f(MainMenu::A_MenuOpened, &AchievementTracker::OnMainMenuOpened);
  f(InteractableBossSpawner::A_NumBossesDefeated, &AchievementTracker::OnStageBossDefeatedNum);
  f(FinalFightController::A_BossDefeatedTime, &AchievementTracker::OnStageBossDefeatedInTime);
  f(MyTime::A_Tick, &AchievementTracker::OnTick);
  f(PlayerHealth::A_TakeDamage, &AchievementTracker::OnDamageTaken);
  f(Enemy::A_EnemyDied, &AchievementTracker::OnEnemyDied);
  f(GameManager::A_RunStarted, &AchievementTracker::OnRunStarted);
  f(DetectInteractables::A_Interacted, &AchievementTracker::OnInteracted);
  f(GameManager::A_StageStarted, &AchievementTracker::OnStageStarted);
  f(InteractableCryptLeave::A_FirstDungeonCompleted, &AchievementTracker::OnCryptSpeedrun);
  f(PlayerXp::A_LevelUp, &AchievementTracker::OnLevelUp);
  f(CryptBossRoom::A_BossDied, &AchievementTracker::OnGhostBossDied);
  f(TrackStats::A_PotBroken, &AchievementTracker::OnPotBroken);
  f(WeaponInventory::A_WeaponAdded, &AchievementTracker::OnWeaponAddedOrUpgraded);
  f(ItemInventory::A_ItemAdded, &AchievementTracker::OnItemAdded);
  f(TomeStatSource::A_TomeUpgrade, &AchievementTracker::OnTomeAddedOrUpgraded);
  f(ChargeShrine::A_ChargeShrineSpawned, &AchievementTracker::OnChargeShrineSpawned);
  f(ChargeShrine::A_Charged, &AchievementTracker::OnShrineCharged);
  f(InteractableMicrowave::A_Used, &AchievementTracker::OnMicrowaveUsed);
  f(MyPlayer::A_PlayerInventoryInitialized, &AchievementTracker::OnPLayerInventoryInited);
  f(PlayerStatsNew::A_StatUpdate, &AchievementTracker::OnStatUpdate);
  f(LateFixedUpdate::A_LateUpdate, &AchievementTracker::OnLateFixedUpdate);
  f(MyAchievements::A_Unlocked, &AchievementTracker::OnUnlock);
  f(UnlocksFooter::A_Purchased, &AchievementTracker::OnPurchased);
}

}  // namespace

void AchievementTracker::Init() {
  ForEachSubscription([](auto& event, auto handler) {
    // Removing first keeps a repeated Init from subscribing twice. A doubled handler would count
    // each charged shrine or boombox as two and run the no-damage timer at double speed.
    event.Remove(handler);
    event.Add(handler);
  });
}

// Only the subscriptions go; the counters keep their values until the next run or stage start
// resets them.
void AchievementTracker::Cleanup() {
  ForEachSubscription([](auto& event, auto handler) { event.Remove(handler); });
}

// ---- Bookkeeping -----------------------------------------------------------------------------------

void AchievementTracker::OnRunStarted() {
  // Shrines add themselves to the total as they spawn, so this reset has to come before the first
  // stage's shrines appear, or they would be missing from the total. The no-damage timer is not
  // reset here but when the player's inventory is initialized.
  chargedShrines = 0;
  chargedShrinesNoInterruptions = 0;
  totalChargeShrines = 0;
  hasTakenDamageThisRun = false;
  hasSpawnedLuckTomeQuest = false;
}

void AchievementTracker::OnStageStarted() {
  // These three count within one stage. They are cleared ahead of the guard, so the reset happens
  // even when no saves or player are present.
  numBoomboxes = 0;
  consecutiveIceCrystalCooks = 0;
  consecutiveMoldyCheeseCooks = 0;
  if (!HasSavesAndRegistry() || !Player()) return;
  // Arriving is enough: the quest opens as stage index 1 of the forest starts, with nothing to
  // defeat there.
  if (!Done("a_desert") && CurrentMap() == EMap::Forest && StageIndex() == 1 &&
      IsCharacter(ECharacter::Cl4nk))
    Unlock("a_desert");
}

void AchievementTracker::OnPLayerInventoryInited(PlayerInventory* inventory) {
  if (inventory && inventory->statInventory) noDamageTimer = 0;
}

void AchievementTracker::OnDamageTaken(PlayerHealth*, const DamageContainer&, bool) {
  // Two different memories of a hit: the timer starts again from zero, while the flag stays set
  // until the next run and rules out a_holyBook for all of this one.
  noDamageTimer = 0;
  hasTakenDamageThisRun = true;
}

void AchievementTracker::OnChargeShrineSpawned() {
  totalChargeShrines += 1;
}

void AchievementTracker::OnShrineCharged(bool noChargeInterruption) {
  // Counted before the guard, so a charge is not lost while saves or registry are absent.
  chargedShrines += 1;
  if (noChargeInterruption) chargedShrinesNoInterruptions += 1;
  if (!HasSavesAndRegistry()) return;
  // Both totals run over the whole run, not the stage. With 6 shrines spawned so far, the sixth
  // charge unlocks; if the next stage adds 3 before that, 9 are needed.
  if (!Done("a_suckyMagnet") && chargedShrines >= totalChargeShrines) Unlock("a_suckyMagnet");
  // Only from stage index 2 on, and only uninterrupted charges count. If 9 shrines have spawned
  // and each is charged once, a single interrupted charge leaves 8 and the quest stays closed.
  if (!Done("a_chaosTome") && StageIndex() >= 2 && chargedShrinesNoInterruptions >= totalChargeShrines)
    Unlock("a_chaosTome");
}

void AchievementTracker::OnMicrowaveUsed(EItem item) {
  if (!HasSavesAndRegistry()) return;
  // Only while their quests are open: a finished quest stops counting its streak.
  if (!Done("a_noelle")) {
    // Any other item breaks the streak: ice crystal, ice crystal, moldy cheese gives 1, 2, 0. The
    // streak for moldy cheese below works the same way, and the two are independent.
    consecutiveIceCrystalCooks = item == EItem::IceCrystal ? consecutiveIceCrystalCooks + 1 : 0;
    if (Record("a_noelle") && consecutiveIceCrystalCooks >= Target("a_noelle")) Unlock("a_noelle");
  }
  if (!Done("a_poisonGloves")) {
    consecutiveMoldyCheeseCooks = item == EItem::MoldyCheese ? consecutiveMoldyCheeseCooks + 1 : 0;
    if (Record("a_poisonGloves") && consecutiveMoldyCheeseCooks >= Target("a_poisonGloves"))
      Unlock("a_poisonGloves");
  }
}

// ---- Physics steps ---------------------------------------------------------------------------------

void AchievementTracker::OnTick() {
  GameManager* gm = GameManager::Instance.get();
  if (!HasSavesAndRegistry() || !gm) return;
  // Time adds up only while the game is being played. The timer must exceed auraSeconds, so
  // reaching it exactly is not enough.
  if (gm->isPlaying && !Done("a_aura")) {
    noDamageTimer += MyTime::fixedDeltaTime;
    if (noDamageTimer > auraSeconds) Unlock("a_aura");
  }
  CheckSwarmTime("a_ghost", 1);
  CheckSwarmTime("a_bob", 60);
  CheckSwarmTime("a_soulHarvester", 60);
  // Strictly more than the constant, unlike the forest kill quests, which accept a count equal to
  // their target.
  if (!Done("a_kills5000") && RunStats::GetStat("kills") > killsFor5000) Unlock("a_kills5000");
}

void AchievementTracker::OnLateFixedUpdate() {
  if (!HasSavesAndRegistry() || !GameManager::Instance.get() || !RunState::CurrentMap()) return;
  if (CurrentMap() != EMap::Forest) return;
  // The total is polled here rather than on each death, so these quests do not depend on whether
  // the kill statistic rises before or after the death event.
  const int kills = RunStats::GetStat("kills");
  CheckForestKills("a_hatTophat", kills);
  CheckForestKills("a_hatTophatLong", kills);
}

void AchievementTracker::OnStatUpdate(EStat stat) {
  PlayerInventory* inv = Inventory();
  if (!HasSavesAndRegistry() || !GameManager::Instance.get() || !inv) return;
  // The stat is a fraction and the target a percentage, hence the factor of 100: a difficulty of
  // 0.5 meets a target of 50.
  if (stat == EStat::Difficulty && inv->playerStats && !Done("a_skuleg") && Record("a_skuleg") &&
      inv->playerStats->GetStat(EStat::Difficulty) * 100 >= static_cast<float>(Target("a_skuleg")))
    Unlock("a_skuleg");
  // The stat change is only the trigger; the value compared is the maximum that the health object
  // holds when the event fires.
  if (stat == EStat::MaxHealth && inv->playerHealth && !Done("a_chonkplate") && Record("a_chonkplate") &&
      inv->playerHealth->maxHp >= Target("a_chonkplate"))
    Unlock("a_chonkplate");
}

// ---- Enemies and bosses ----------------------------------------------------------------------------

void AchievementTracker::OnEnemyDied(Enemy* enemy, DamageContainer& hit) {
  if (!enemy || !HasSavesAndRegistry() || !Player()) return;
  const float alive = MyTime::time - enemy->spawnedAtTime;
  // The two timed quests exclude each other: a stage boss counts only for a_bossBuster, other
  // bosses only for a_tacticalGlasses.
  if (enemy->IsBoss() && !enemy->IsStageBoss()) TryUnlockTimed("a_tacticalGlasses", alive);
  if (enemy->IsStageBoss()) TryUnlockTimed("a_bossBuster", alive);

  EffectManager* hub = EffectManager::Instance.get();
  // The flag and the other conditions come before the roll, so no random number is drawn once the
  // quest has been tried in this run or is finished.
  if (!hasSpawnedLuckTomeQuest && hub && GameManager::Instance.get() && !Done("a_luckTome") &&
      Record("a_luckTome")) {
    const float roll = AchievementTracker::QuestRoll();
    // The target is a percentage read as a float, so values below one percent keep their fraction:
    // a target of 0.5 gives a threshold of 0.005, and a roll of 0.004 wins.
    if (roll <= MyAchievements::GetAchievementTargetValueFloat("a_luckTome") * 0.01f) {
      // Set before the ground is looked up, so a run makes at most one attempt, even when no spot
      // is found.
      hasSpawnedLuckTomeQuest = true;
      if (auto spot = QuestSpot(enemy->GetCenterPosition())) hub->TrySpawnLuckQuest(*spot);
    }
  }
  // The damage source is text, so the weapon is matched by the name of its enum entry; renaming
  // that entry changes what matches here.
  if (!Done("a_quinsMask") && IsCharacter(ECharacter::Athena) && enemy->IsStageBoss() &&
      hit.damageSource == engine::EnumName(EWeapon::Aegis))
    Unlock("a_quinsMask");
  if (!Done("a_roberto") && enemy->enemyData && enemy->enemyData->enemyName == EEnemy::GhostInvincible)
    Unlock("a_roberto");
  // Time spent teleporting is taken off the boss's lifetime: 50 alive with a teleportTime of 5
  // counts as 45. Stage bosses are not excluded here.
  if (IsCharacter(ECharacter::Cl4nk) && enemy->IsBoss())
    TryUnlockTimed("a_hatSheriff", alive - enemy->teleportTime);
}

void AchievementTracker::OnStageBossDefeated(bool) {
  MyPlayer* player = Player();
  if (!HasSavesAndRegistry() || !player) return;
  const EMap map = CurrentMap();
  const int stage = StageIndex();
  // The target is in minutes and the run timer in seconds: a target of 10 allows 600.
  if (!Done("a_cursedTome") && Record("a_cursedTome") &&
      MyTime::runTimer <= static_cast<float>(Target("a_cursedTome")) * 60)
    Unlock("a_cursedTome");
  // The time limit is shared by all characters, but SkinQuest picks the quest belonging to the one
  // being played.
  if (MyTime::runTimer <= static_cast<float>(AchievementGenerator::GetSkinAchValue(ESkinType::Speedrun)) * 60)
    Unlock(SkinQuest(ESkinType::Speedrun));
  if (IsFinalBossStage()) Unlock(SkinQuest(ESkinType::FinalBoss));
  struct Place {
    const char* name;
    EMap map;
    int stage;
  };
  static constexpr Place places[] = {{"a_clank", EMap::Forest, 0},    {"a_robinette", EMap::Forest, 1},
                                     {"a_chadwell", EMap::Forest, 2}, {"a_ninja", EMap::Desert, 0},
                                     {"a_vlad", EMap::Desert, 1},     {"a_spaceNoodle", EMap::Desert, 1}};
  // The loop does not stop at the first match, because two quests can share a place: beating the
  // boss at desert stage index 1 opens both a_vlad and a_spaceNoodle.
  for (const Place& p : places)
    if (!Done(p.name) && map == p.map && stage == p.stage) Unlock(p.name);
  if (!Done("a_holyBook") && !hasTakenDamageThisRun) Unlock("a_holyBook");
  GameManager* gm = GameManager::Instance.get();
  if (gm && !Done("a_speedBoi") && Record("a_speedBoi") && gm->bossCurses >= Target("a_speedBoi"))
    Unlock("a_speedBoi");
  PlayerInventory* inv = Inventory();
  PlayerHealth* health = inv ? inv->playerHealth.get() : nullptr;
  // The test for a positive maximum prevents a division by zero, and the casts keep the fraction.
  // With a target of 10, 15 of 200 hit points gives 0.075 against 0.1 and passes.
  if (health && health->maxHp > 0 && !Done("a_gamerGoggles") && Record("a_gamerGoggles") &&
      static_cast<float>(health->hp) / static_cast<float>(health->maxHp) <=
          static_cast<float>(Target("a_gamerGoggles")) / 100.0f)
    Unlock("a_gamerGoggles");
  // The item test looks at what is held now, while the shrine count covers the whole run, so one
  // shrine charged on an earlier stage rules the quest out.
  if (inv && inv->itemInventory && !Done("a_heroSword") && RunStats::GetStat("powerupsUsed") <= 0 &&
      inv->itemInventory->items.Empty() && chargedShrines <= 0)
    Unlock("a_heroSword");
  if (IsFinalBossStage() && !Done("a_hatCheese") && IsCharacter(ECharacter::Amog) &&
      ItemCount(EItem::MoldyCheese) >= hatCheeseMoldyCheese && ItemCount(EItem::Snek) >= 1)
    Unlock("a_hatCheese");
  // All three weapons must be carried together at the moment the boss falls; any level will do.
  if (IsFinalBossStage() && !Done("a_hatMedieval") && map == EMap::Forest &&
      IsCharacter(ECharacter::SirOofie) && WeaponLevel(EWeapon::HeroSword) >= 1 &&
      WeaponLevel(EWeapon::CorruptSword) >= 1 && WeaponLevel(EWeapon::Scythe) >= 1)
    Unlock("a_hatMedieval");
}

void AchievementTracker::OnStageBossDefeatedNum(int numBosses) {
  if (!HasSavesAndRegistry() || !Player()) return;
  // One boss is left out of the count, so a target of 3 needs 4 defeated.
  if (!Done("a_hatHeadset") && Record("a_hatHeadset") && IsCharacter(ECharacter::Ninja) &&
      CurrentMap() == EMap::Desert && StageIndex() == 0 && numBosses - 1 >= Target("a_hatHeadset"))
    Unlock("a_hatHeadset");
}

void AchievementTracker::OnStageBossDefeatedInTime(float time) {
  MyPlayer* player = Player();
  if (!HasSavesAndRegistry() || !player) return;
  const char* name = "a_skin_megachadKevin";
  if (Done(name) || !Record(name) || !IsFinalBossStage() || !IsCharacter(ECharacter::Megachad) ||
      CurrentMap() != EMap::Forest)
    return;
  const PlayerRenderer* renderer = player->playerRenderer.get();
  // The hat is the one shown on the player model at the moment of victory. Both the renderer and
  // the hat may be absent, and then the quest is not given.
  const HatData* hat = renderer ? renderer->GetCurrentHat() : nullptr;
  if (hat && hat->eHat == EHat::Kevin && time <= static_cast<float>(Target(name))) Unlock(name);
}

void AchievementTracker::OnGhostBossDied() {
  if (!HasSavesAndRegistry() || !Player()) return;
  // Any character earns this one at any speed; the quest after it asks for one character and a
  // limit on the stage timer.
  if (!Done("a_scythe")) Unlock("a_scythe");
  if (!Done("a_hatSunglasses") && Record("a_hatSunglasses") && IsCharacter(ECharacter::Zoraziv) &&
      MyTime::stageTimer <= static_cast<float>(Target("a_hatSunglasses")))
    Unlock("a_hatSunglasses");
}

// ---- The player's growth ---------------------------------------------------------------------------

void AchievementTracker::OnLevelUp(int level) {
  if (!HasSavesAndRegistry() || !Player()) return;
  CheckCharacterLevel("a_armorTome", ECharacter::SirOofie, level);
  CheckCharacterLevel("a_bloodyCleaver", ECharacter::Vlad, level);
  CheckCharacterLevel("a_demonicSoul", ECharacter::Zoraziv, level);
}

void AchievementTracker::OnWeaponAddedOrUpgraded(WeaponBase* weapon) {
  if (!weapon || !HasSavesAndRegistry() || !Player()) return;
  CheckWeaponLevel("a_durationTome", *weapon, EWeapon::Axe);
  CheckWeaponLevel("a_wirelessDaggers", *weapon, EWeapon::LightningStaff);
  // Any weapon counts here, whereas the two checks above each ask for a particular one.
  if (!Done("a_wizardsHat") && IsCharacter(ECharacter::Vlad) && weapon->level >= wizardsHatLevel)
    Unlock("a_wizardsHat");
  if (!Done("a_hatMagic") && Record("a_hatMagic") && IsCharacter(ECharacter::Fox)) {
    const int target = Target("a_hatMagic");
    // All three levels are read from the inventory whichever weapon triggered the event, so the
    // order in which they are raised does not matter.
    if (WeaponLevel(EWeapon::FireStaff) >= target && WeaponLevel(EWeapon::LightningStaff) >= target &&
        WeaponLevel(EWeapon::BloodMagic) >= target)
      Unlock("a_hatMagic");
  }
}

void AchievementTracker::OnTomeAddedOrUpgraded(ETome tome, EStat) {
  if (!HasSavesAndRegistry() || !Inventory()) return;
  struct Row {
    ETome tome;
    const char* name;
  };
  // Quests that depend on the level of one tome alone, with their targets kept in the registry. A
  // further quest of that kind needs only a row; conditions on time or on a second tome are
  // handled below the loop.
  static constexpr Row rows[] = {{ETome::Damage, "a_megachad"},
                                 {ETome::Agility, "a_turboSocks"},
                                 {ETome::Cooldown, "a_battery"},
                                 {ETome::Knockback, "a_blackHole"},
                                 {ETome::Regeneration, "a_leechingCrystal"},
                                 {ETome::Attraction, "a_shatteredKnowledge"},
                                 {ETome::Luck, "a_dice"},
                                 {ETome::Xp, "a_echoShard"},
                                 {ETome::Precision, "a_sniperRifle"},
                                 {ETome::Blood, "a_bloodMagic"},
                                 {ETome::Thorns, "a_athena"}};
  for (const Row& r : rows)
    if (r.tome == tome) CheckTomeAchievement(r.name, tome);
  // Tested when either tome changes, since either may be the last to arrive: with a target of 10,
  // agility 10 and cooldown 9 fails until cooldown rises.
  if ((tome == ETome::Agility || tome == ETome::Cooldown) && !Done("a_turboSkates") &&
      Record("a_turboSkates")) {
    const int target = Target("a_turboSkates");
    if (TomeLevel(ETome::Agility) >= target && TomeLevel(ETome::Cooldown) >= target) Unlock("a_turboSkates");
  }
  if (tome == ETome::Cursed) {
    // Only a_corruptedSword has a time limit; a_cursedGloves can still be earned afterwards. The
    // limit is compared with the run timer directly, without the factor of 60 used for targets in
    // minutes.
    if (MyTime::runTimer <= corruptedSwordRunTime) CheckTomeAchievement("a_corruptedSword", ETome::Cursed);
    CheckTomeAchievement("a_cursedGloves", ETome::Cursed);
  }
}

void AchievementTracker::OnItemAdded(EItem item) {
  if (!HasSavesAndRegistry() || !Inventory()) return;
  // The added item selects the check, but the amount compared is the whole stack held in the
  // inventory.
  if (item == EItem::Pot && IsCharacter(ECharacter::Roberto)) CheckItemAchievement("a_hatPot", EItem::Pot);
  if (item == EItem::LeechingCrystal) CheckItemAchievement("a_kevin", EItem::LeechingCrystal);
}

// ---- Interactables ---------------------------------------------------------------------------------

void AchievementTracker::OnPotBroken() {
  if (!HasSavesAndRegistry()) return;
  // The event carries no count, so the statistic has to be raised before the event fires for the
  // deciding pot to unlock the quest at once.
  if (!Done("a_xpTome") && Record("a_xpTome") && RunStats::GetStat("potsBroken") >= Target("a_xpTome"))
    Unlock("a_xpTome");
}

void AchievementTracker::OnInteracted(BaseInteractable* interactable, bool success) {
  if (!success || !interactable || !HasSavesAndRegistry()) return;
  if (dynamic_cast<InteractableBoombox*>(interactable) && !Done("a_boombox")) {
    numBoomboxes += 1;
    // The counter starts again with each stage, so the target has to be reached within a single
    // one.
    if (Record("a_boombox") && numBoomboxes >= Target("a_boombox")) Unlock("a_boombox");
    return;
  }
  if (dynamic_cast<InteractableTumbleWeed*>(interactable)) {
    EffectManager* hub = EffectManager::Instance.get();
    if (!hub || !GameManager::Instance.get()) return;
    const int stage = StageIndex();
    // Stage index 0 leads to the katana and 1 to the shotgun; tumbleweed on later stages gives
    // neither.
    const char* name = stage == 0 ? "a_katana" : stage == 1 ? "a_shotgun" : nullptr;
    if (!name || Done(name) || !Record(name)) return;
    // Rolled only once the quest is known to be open, so finished quests use up no random numbers.
    // A target of 25 lets rolls up to 0.25 through. Unlike the luck tome quest, no flag limits the
    // tries in a run.
    if (AchievementTracker::QuestRoll() > static_cast<float>(Target(name)) / 100.0f) return;
    auto spot = QuestSpot(interactable->transform().position());
    if (!spot) return;
    if (stage == 0)
      hub->TrySpawnKatanaQuest(*spot);
    else
      hub->TrySpawnShotgunQuest(*spot);
  }
}

void AchievementTracker::OnCryptSpeedrun(float cryptTime) {
  if (!HasSavesAndRegistry() || !Player()) return;
  // Only a stage generated from a random seed: a chosen seed's crypt can be learnt by heart.
  if (!RsgController::isCurrentMapRandomSeed) return;
  const std::string& name = SkinQuest(ESkinType::Crypt);
  // Without a quest record for this character's crypt skin, the time is not judged at all.
  if (Done(name.c_str()) || !Record(name)) return;
  if (cryptTime <= static_cast<float>(MyAchievements::GetAchievementTargetValue(name))) Unlock(name);
}

void AchievementTracker::OnInteractableUsedDebug(const std::string& debugName) {
  if (!HasSavesAndRegistry() || !Player()) return;
  auto doneTally = [](const std::string& name) {
    // A name without a tally counts as not done, so a place that has none of these objects cannot
    // complete the quest. The tally must already include the current use when the event fires, or
    // the last object would not be seen as finishing it.
    auto it = InteractablesStatus::interactablesByName.find(name);
    return it != InteractablesStatus::interactablesByName.end() && it->second.IsDone();
  };
  GameManager* gm = GameManager::Instance.get();
  // Either the last chest or the last pot can complete the set, so both names trigger the check
  // and both tallies must be done. It applies only to the crypt with index 0 and not under the
  // no-items modifier.
  if (!Done("a_potSteel") && gm && gm->isCrypt && gm->cryptIndex == 0 &&
      !ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS) &&
      (debugName == InteractableChest::debugNameCrypt || debugName == InteractablePot::debugNameCrypt) &&
      doneTally(InteractableChest::debugNameCrypt) && doneTally(InteractablePot::debugNameCrypt))
    Unlock("a_potSteel");
  if (!Done("a_pumpkin") && IsCharacter(ECharacter::Roberto) &&
      debugName == InteractablePot::debugGraveyardName && doneTally(InteractablePot::debugGraveyardName))
    Unlock("a_pumpkin");
}

// ---- Menus and other quests ------------------------------------------------------------------------

void AchievementTracker::OnMainMenuOpened() {
  SaveManager* saves = SaveManager::Instance;
  // The saves pointer was fetched without a test; this guard has to precede its use in the loop. A
  // zero in entry 1 of the XP table ends the check before any star is asked for.
  if (!HasSavesAndRegistry() || Done("a_hatCrown") || XpUtility::xpForLevelsTable[1] == 0) return;
  // Runs over each entry of the character enum, so a newly added character must also have a star
  // before the crown is given.
  for (const auto& entry : engine::EnumEntries<ECharacter>())
    if (!saves->progression->GetCharacterProgression(entry.value).HasStar()) return;
  Unlock("a_hatCrown");
}

void AchievementTracker::OnUnlock(const MyAchievement*) {
  const DataManager* data = DataManager::Instance;
  if (!HasSavesAndRegistry() || Done("a_allQuests")) return;
  // The enabled quests only: a disabled one can never be completed.
  for (const auto& a : data->unsortedAchievements) {
    // An empty slot ends the whole check, so the quest is not granted on a list with gaps.
    if (!a) return;
    // The quest leaves itself out; otherwise it would wait for its own completion and never open.
    if (!a->isEnabled || a->internalName == "a_allQuests") continue;
    if (!MyAchievements::IsAchievementDone(a->internalName)) return;
  }
  Unlock("a_allQuests");
}

void AchievementTracker::OnPurchased(const UnlockableBase*) {
  const DataManager* data = DataManager::Instance;
  if (!HasSavesAndRegistry() || Done("a_unlockEverything")) return;
  // One enabled item still unbought is enough to stop. Empty slots are passed over here, unlike in
  // the quest list above.
  for (const auto& u : data->GetAllPurchasable())
    if (u && u->isEnabled && !MyAchievements::IsPurchased(u.get())) return;
  Unlock("a_unlockEverything");
}
