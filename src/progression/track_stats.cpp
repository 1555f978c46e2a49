/*
 * Turns game events into statistics. Init subscribes the handlers; most of them pass an amount to
 * AddValue, which adds it to both the current run and the lifetime totals. The quest, challenge
 * and purchase counters work differently: they are recomputed from the loaded data and overwrite
 * the lifetime value. Conditions on the player's character and movement are read through the
 * playerView hook, and counters that need them are skipped while it gives nothing.
 */
#include "progression/track_stats.h"

#include "combat/weapon_attack.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/effects/effect_triggers.h"
#include "core/enums/weapon.h"
#include "core/offers/chest_events.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "engine/text/enum.h"
#include "progression/my_achievements.h"
#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/stat_tracking_utility.h"

namespace {

// The damage sources some kill rows name.
constexpr std::string_view kMinesSource = engine::EnumName(EWeapon::Mine);
constexpr std::string_view kTornadoSource = engine::EnumName(EWeapon::Tornado);
// Compared with hit.damageSource by exact, case-sensitive text, so these literals must match what
// the damage code writes there.
constexpr std::string_view kThornsSource = "Thorns";
constexpr std::string_view kQuinsMaskSource = "QuinsMask";

}  // namespace

// The Remove before each Add lets Init run again: without it a handler could be subscribed twice
// and one kill would count as two. A handler added here needs its matching Remove in Cleanup.
void TrackStats::Init() {
  Enemy::A_EnemyDied.Remove(&TrackStats::OnEnemyDied);
  Enemy::A_EnemyDied.Add(&TrackStats::OnEnemyDied);
  Enemy::A_Damage.Remove(&TrackStats::OnEnemyDamaged);
  Enemy::A_Damage.Add(&TrackStats::OnEnemyDamaged);
  // The pickups sit above the statistics; their announcement is raised under this lower name.
  EffectTriggers::A_PickupTriggered.Remove(&TrackStats::OnPickup);
  EffectTriggers::A_PickupTriggered.Add(&TrackStats::OnPickup);
  ChestEvents::A_ChestOpened.Remove(&TrackStats::OnChestOpened);
  ChestEvents::A_ChestOpened.Add(&TrackStats::OnChestOpened);
  ChestEvents::A_ChestBought.Remove(&TrackStats::OnChestBought);
  ChestEvents::A_ChestBought.Add(&TrackStats::OnChestBought);
  ProgressionSaveFile::A_SilverChanged.Remove(&TrackStats::OnSilverChanged);
  ProgressionSaveFile::A_SilverChanged.Add(&TrackStats::OnSilverChanged);
  WeaponAttack::A_SpawnedProjectileSuccessfully.Remove(&TrackStats::OnProjectileSpawned);
  WeaponAttack::A_SpawnedProjectileSuccessfully.Add(&TrackStats::OnProjectileSpawned);
  MyAchievements::A_Unlocked.Remove(&TrackStats::OnAchievementUnlocked);
  MyAchievements::A_Unlocked.Add(&TrackStats::OnAchievementUnlocked);
  ProgressionSaveFile::A_UnlockablePurchased.Remove(&TrackStats::OnUnlockablePurchased);
  ProgressionSaveFile::A_UnlockablePurchased.Add(&TrackStats::OnUnlockablePurchased);
  RunStats::Init();
}

void TrackStats::Cleanup() {
  Enemy::A_EnemyDied.Remove(&TrackStats::OnEnemyDied);
  Enemy::A_Damage.Remove(&TrackStats::OnEnemyDamaged);
  EffectTriggers::A_PickupTriggered.Remove(&TrackStats::OnPickup);
  ChestEvents::A_ChestOpened.Remove(&TrackStats::OnChestOpened);
  ChestEvents::A_ChestBought.Remove(&TrackStats::OnChestBought);
  ProgressionSaveFile::A_SilverChanged.Remove(&TrackStats::OnSilverChanged);
  WeaponAttack::A_SpawnedProjectileSuccessfully.Remove(&TrackStats::OnProjectileSpawned);
  MyAchievements::A_Unlocked.Remove(&TrackStats::OnAchievementUnlocked);
  ProgressionSaveFile::A_UnlockablePurchased.Remove(&TrackStats::OnUnlockablePurchased);
  RunStats::Cleanup();
}

const std::string& TrackStats::GetStatString(EMyStat stat) {
  auto it = statNames.find(stat);
  if (it == statNames.end()) it = statNames.emplace(stat, std::string(engine::EnumName(stat))).first;
  return it->second;
}

void TrackStats::AddValue(EMyStat stat, int value) {
  AddValue(GetStatString(stat), value);
}

void TrackStats::AddValue(const std::string& key, int value) {
  // Enemy kinds and characters without a name have an empty key; without this check they would all
  // collect under one nameless counter.
  if (key.empty()) return;
  RunStats::AddValue(key, value);
  MyStats::AddValue(key, static_cast<float>(value));
}

void TrackStats::OnEnemyDied(Enemy* enemy, DamageContainer& hit) {
  // Counted before the null check, so a death reported without an enemy still adds to the total.
  AddValue(EMyStat::kills, 1);
  if (!enemy) return;
  // Read once per death, so all conditions below judge the same snapshot. Without a hook or a
  // player, isCharacter is false for every character.
  const std::optional<PlayerView> player = playerView ? playerView() : std::nullopt;
  auto isCharacter = [&](ECharacter c) { return player && player->character == c; };

  if (enemy->IsElite()) AddValue(EMyStat::eliteKills, 1);
  // A stage boss is kept out of the miniboss count. On the final boss stage its death adds one
  // each to kills, bossKills and finalBossKills, and nothing to minibossKills.
  if (enemy->IsBoss() && !enemy->IsStageBoss()) {
    AddValue(EMyStat::minibossKills, 1);
    if (isCharacter(ECharacter::Zoraziv)) AddValue(EMyStat::minibossKillsCalcium, 1);
  }
  if (enemy->IsStageBoss()) {
    AddValue(EMyStat::bossKills, 1);
    if (RunState::IsFinalBossStage()) AddValue(EMyStat::finalBossKills, 1);
  }
  const EnemyData* data = enemy->enemyData;
  if (data) {
    const EEnemy kind = data->enemyName;
    if (StatTrackingUtility::IsSkeleton(kind))
      AddValue(EMyStat::skeletonKills, 1);
    else if (StatTrackingUtility::IsGoblin(kind))
      AddValue(EMyStat::goblinKills, 1);
    else if (StatTrackingUtility::IsWisp(kind) && isCharacter(ECharacter::Fox))
      AddValue(EMyStat::foxWispsKills, 1);
    AddValue(StatTrackingUtility::GetKeyKillsEnemy(kind), 1);
  }
  // The element counters sit inside this check too, so they count only hits that name a source.
  if (!hit.damageSource.empty()) {
    AddValue(StatTrackingUtility::GetKeyKillsSource(hit), 1);
    if (data && data->enemyName == EEnemy::CactusShooter && hit.damageSource == kThornsSource)
      AddValue(EMyStat::cactusKillsWithThorns, 1);
    if (isCharacter(ECharacter::Athena) && hit.damageSource == kQuinsMaskSource)
      AddValue(EMyStat::quinsMaskKillsAsAthena, 1);
    if (isCharacter(ECharacter::Birdo) && hit.damageSource == kMinesSource)
      AddValue(EMyStat::birdoFlyingMinesKills, 1);
    if (hit.element == EElement::Lightning)
      AddValue(EMyStat::lightningKills, 1);
    else if (hit.element == EElement::Fire)
      AddValue(EMyStat::fireKills, 1);
  }
  if (player && player->hasMovement) {
    // An average speed of 0.05 counts as standing still; exactly 0.1f does not.
    if (player->averageSpeed < 0.1f) AddValue(EMyStat::standingStillKills, 1);
    if (player->touchingTornado && hit.damageSource == kTornadoSource)
      AddValue(EMyStat::killsInTornadoWithTornado, 1);
  }
  if (player) AddValue(StatTrackingUtility::GetKeyKillsCharacter(player->character), 1);
}

void TrackStats::OnEnemyDamaged(Enemy*, DamageContainer& hit) {
  if (hit.crit) AddValue(EMyStat::crits, 1);
}

void TrackStats::OnPickup(Pickup* pickup) {
  if (!pickup || !EffectTriggers::pickupKind) return;
  const EPickup kind = EffectTriggers::pickupKind(*pickup);
  // Experience and currency pickups are not powerups; any other kind, including one added to
  // EPickup later, counts.
  if (kind == EPickup::Xp || kind == EPickup::Gold || kind == EPickup::Silver) return;
  AddValue(EMyStat::powerupsUsed, 1);
}

void TrackStats::OnChestOpened() {
  AddValue(EMyStat::chestsOpened, 1);
}

void TrackStats::OnChestBought() {
  AddValue(EMyStat::chestsBought, 1);
}

// A negative change is left out: -50 adds nothing, while +30 adds 30 to silverEarned unless a
// refund is running.
void TrackStats::OnSilverChanged(int change) {
  // A refund gives back what was spent: that is not silver earned.
  if (change > 0 && !ProgressionSaveFile::refundingSilver) AddValue(EMyStat::silverEarned, change);
}

void TrackStats::OnProjectileSpawned(ProjectileBase*) {
  AddValue(EMyStat::projectilesFired, 1);
}

void TrackStats::OnAchievementUnlocked(const MyAchievement* achievement) {
  if (!achievement) return;
  // Done before the save check, so the run gets the achievement even when no save models exist.
  RunStats::AddAchievement(achievement);
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->progression || !saves->stats) return;
  // Set from the size of the saved list, not raised by one, so a repeated event cannot inflate it.
  // The new achievement must already be in that list when A_Unlocked is raised, or the count lags
  // by one.
  MyStats::SetValueForce(GetStatString(EMyStat::questsCompleted),
                         static_cast<float>(saves->progression->achievements.size()));
  // The scan over all achievements runs only when a challenge was unlocked; disabled challenges
  // are left out of the count.
  if (achievement->achievementType == EAchievementType::Challenges) {
    // Every completed challenge counts, also one whose tier the quests window does not show yet:
    // a challenge can be won before its tier is.
    int completed = 0;
    if (const DataManager* data = DataManager::Instance)
      for (const auto& a : data->unsortedAchievements)
        if (a && a->isEnabled && a->achievementType == EAchievementType::Challenges &&
            MyAchievements::IsAchievementDone(a->internalName))
          ++completed;
    MyStats::SetValueForce(GetStatString(EMyStat::challengesCompleted), static_cast<float>(completed));
  }
}

void TrackStats::OnUnlockablePurchased(const UnlockableBase*) {
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->progression || !saves->stats) return;
  // Overwritten like questsCompleted: with 12 purchases stored, the statistic becomes 12 whatever
  // it held before.
  MyStats::SetValueForce(GetStatString(EMyStat::unlocksPurchased),
                         static_cast<float>(saves->progression->purchases.size()));
}
