/*
 * Keeps the state of a run's optional challenge in static members and moves it along on events. A
 * new run clears the old rules, then clones the authored ones and the win condition. The inventory
 * event that follows applies the silver bonuses and the stat changes of those clones, so it has to
 * come after the run start. A stage boss's death may set the victory flag, which the game-over
 * handler later reads to record the run in the map's progress.
 */
#include "progression/challenges_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "engine/math/math.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/track_stats.h"

void ChallengeWinCondition::ChallengeCompleted() {
  // A win condition may report more than once, and only the first report goes on. The flag is set
  // before the call, so a listener that leads back here returns at once.
  if (completed) return;
  completed = true;
  ChallengesTracker::CompleteChallenge();
}

void ChallengesTracker::Init() {
  // Removing first keeps a second Init from leaving a handler registered twice. It also ends rules
  // that are still running.
  Cleanup();
  RunState::A_NewRunStarted.Add(&ChallengesTracker::OnNewRunStarted);
  RunState::A_GameOver.Add(&ChallengesTracker::OnGameOver);
  // Subscribes only if the inventory event is already set at this moment; otherwise the run-start
  // stat changes never arrive through it.
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Add(&ChallengesTracker::OnInventoryInitialized);
  EnemyManager::A_StageBossDied.Add(&ChallengesTracker::OnStagebossDefeated);
}

void ChallengesTracker::Cleanup() {
  RunState::A_NewRunStarted.Remove(&ChallengesTracker::OnNewRunStarted);
  RunState::A_GameOver.Remove(&ChallengesTracker::OnGameOver);
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Remove(&ChallengesTracker::OnInventoryInitialized);
  EnemyManager::A_StageBossDied.Remove(&ChallengesTracker::OnStagebossDefeated);
  CleanupChallengeModifiers();
  initializedInventory = nullptr;
}

void ChallengesTracker::CleanupChallengeModifiers() {
  // Each rule gets its Cleanup before it is destroyed, so what it changed outside itself, such as
  // the settings flag of the inverted controls, is undone. The published names are not touched
  // here; a new run clears them itself.
  for (auto& modifier : challengeModifiers) modifier->Cleanup();
  challengeModifiers.clear();
  if (winCondition) {
    winCondition->Cleanup();
    winCondition.reset();
  }
}

const ChallengeData* ChallengesTracker::GetCurrentChallenge() {
  return RunState::CurrentChallenge();
}

void ChallengesTracker::Tick() {
  for (auto& modifier : challengeModifiers) modifier->Tick();
}

bool ChallengesTracker::HasChallengeModifier(const std::string& internalName) {
  return modifierNames.count(internalName) != 0;
}

std::vector<std::string> ChallengesTracker::GetChallengeModifiers() {
  return std::vector<std::string>(modifierNames.begin(), modifierNames.end());
}

bool ChallengesTracker::HasChallenge() {
  // A challenge whose list yields no rule answers false here, though its win condition can still
  // run.
  return GetCurrentChallenge() && !challengeModifiers.empty();
}

void ChallengesTracker::CompleteChallenge() {
  const ChallengeData* challenge = GetCurrentChallenge();
  if (!challenge) return;
  // The challenge's internal name is also the name of the achievement that records it.
  MyAchievements::TryUnlock(challenge->internalName);
  // Raised also for a challenge completed in an earlier run: the notice shows every win.
  A_ChallengeCompleted.Raise(challenge);
}

void ChallengesTracker::OnNewRunStarted() {
  victory = false;
  initializedInventory = nullptr;
  modifierNames.clear();
  // Runs before the challenge test, so a run without a challenge also drops the rules of the run
  // before it.
  CleanupChallengeModifiers();

  const ChallengeData* challenge = GetCurrentChallenge();
  if (!challenge) return;
  for (const auto& authored : challenge->challengeModifiers) {
    if (!authored) continue;
    // Each run works on its own clone, so state a rule gathers does not reach the authored one.
    auto copy = authored->Clone();
    copy->Init(*challenge);
    modifierNames.insert(copy->internalName);
    challengeModifiers.push_back(std::move(copy));
  }
  // An authoring error: the rules copied so far stay active, as the run has already begun.
  if (!challenge->winCondition) throw std::logic_error("Challenge has no win condition: " + challenge->name);
  winCondition = challenge->winCondition->Clone();
  winCondition->Init(*challenge);
}

namespace {

// The tolerance is relative: 1e-6 times the larger of |m| and 1. So 1.0000005 passes as one and
// 1.00001 does not.
bool ApproximatelyOne(float m) {
  return std::fabs(1.0f - m) <
         std::max(1e-6f * std::max(std::fabs(m), 1.0f), std::numeric_limits<float>::min() * 8);
}

}  // namespace

void ChallengesTracker::OnInventoryInitialized(PlayerInventory* inventory) {
  // The inventory is remembered by address, so a repeated event for it cannot add the bonuses
  // twice.
  if (!inventory || !RunState::IsFirstStage() || inventory == initializedInventory) return;
  initializedInventory = inventory;
  StatInventory* stats = RunState::InventoryStats(*inventory);
  if (!stats) return;
  SaveManager* saves = SaveManager::Instance;
  if (saves && saves->stats) {
    // With 3 completed challenges the addition is 3 x 0.01 = 0.03.
    const int n = static_cast<int>(MyStats::GetStat("challengesCompleted"));
    if (n > 0)
      stats->ChangeStat(MakeStatModifier(EStat::SilverIncreaseMultiplier, EStatModifyType::Addition,
                                         static_cast<float>(n) * silverAddPerChallenge),
                        true, 0, true);
  }
  const float m = RunState::RunSilverMultiplier();
  if (!ApproximatelyOne(m))
    stats->ChangeStat(MakeStatModifier(EStat::SilverIncreaseMultiplier, EStatModifyType::Multiplication, m),
                      true, 0, true);
  const DataManager* data = DataManager::Instance;
  if (data && saves && saves->progression) {
    // The item's value is a percentage per level: a value of 5 at level 2 adds 5 x 2 / 100 = 0.1.
    const int level = saves->progression->GetShopItemLevel(EShopItem::Silver);
    std::shared_ptr<ShopItemData> item;
    try {
      if (level > 0) item = data->GetShopItemData(EShopItem::Silver);
    } catch (const std::out_of_range&) {  // a registry without the shop: no bonus
    }
    if (item)
      stats->ChangeStat(MakeStatModifier(EStat::SilverIncreaseMultiplier, EStatModifyType::Addition,
                                         item->value * static_cast<float>(level) / 100.0f),
                        true, 0, true);
  }
  for (auto& modifier : challengeModifiers) {
    for (const StatModifier& change : modifier->statModifiers)
      stats->ChangeStat(std::make_shared<StatModifier>(change), true, 0, false);
    // Called after this rule's own changes, but before those of the rules behind it in the list.
    modifier->OnStatsApplied();
  }
}

bool ChallengesTracker::IsTierFinalStage() {
  return RunState::StageIndex() == RunState::MapTierIndex();
}

void ChallengesTracker::OnStagebossDefeated() {
  if (!IsTierFinalStage()) return;
  victory = true;
  SaveManager* saves = SaveManager::Instance;
  const MapData* map = RunState::CurrentMap();
  // The time is taken when the boss falls, not at game over, so play after the victory does not
  // lengthen it.
  if (saves && saves->progression && map)
    saves->progression->menuMeta.GetMapProgress(map->eMap).SetCompletedTime(MyTime::runTimer);
}

void ChallengesTracker::OnGameOver() {
  SaveManager* saves = SaveManager::Instance;
  const MapData* map = RunState::CurrentMap();
  const std::optional<TrackStats::PlayerView> player =
      TrackStats::playerView ? TrackStats::playerView() : std::nullopt;
  // If any of these is absent, the run is not counted at all.
  if (!saves || !saves->progression || !map || !RunState::CurrentRunConfig() || !player) return;
  saves->progression->menuMeta.GetMapProgress(map->eMap).OnRunFinished(player->character, victory,
                                                                       RunState::MapTierIndex());
}
