/*
 * Turns passing time into enemies by way of a credit balance. Tick runs two timers: one adds
 * income to the balance, the other calls SpendCredits, which draws affordable cards through
 * GetRandomCard and asks the EnemyManager to spawn them. Construct has to run before any ticking
 * or spending, because it sets the starting credits, builds the cards and subscribes to the events
 * that keep elite weights current. Derived summoners supply the income, interval and enemy list,
 * and some replace the spending step. Difficulty, stage index and stage time feed most of the
 * formulas, so those are read afresh at each use.
 */
#include "enemies/spawning/summoners.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/data/external_data.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/time/my_logger.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/random/random.h"
#include "world/rsg_controller.h"

namespace {

std::shared_ptr<EnemyData> DataOf(EEnemy kind) {
  return DataManager::Instance ? DataManager::Instance->GetEnemyData(kind) : nullptr;
}

EnemyManager* Manager() {
  return EnemyManager::Instance.get();
}

bool ManagerHasMaxEnemies() {
  EnemyManager* m = Manager();
  return m && m->HasMaxEnemies();
}

// The map whose enemies a stage uses (a content map borrows a built-in map's pool).
EMap EnemyPoolMap() {
  const MapData* map = RunState::CurrentMap();
  return map ? VantreloExternalMapData::EnemyPoolMap(*map) : EMap::None;
}

bool FitsStage(const EnemyData& e, EMap map) {
  return HasFlag(e.maps, map) && e.minStage <= RunState::StageIndex();
}

}  // namespace

float SummonerStat(EStat stat) {
  return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : PlayerStatsNew::GetBaseValue(stat);
}

// Relies on the default rounding mode of the floating-point environment: 2.5 gives 2 and 3.5 gives
// 4.
int RoundHalfEven(float v) {
  return static_cast<int>(std::nearbyint(v));
}

// ---- [Cards] ------------------------------------------------------------------------------------

EnemyCard::EnemyCard(std::shared_ptr<EnemyData> data, bool elite) : enemy(std::move(data)), isElite(elite) {
  RefreshWeightAndCost();
}

// Depends on live player stats, so it has to be rerun when EliteSpawnIncrease changes. With that
// stat at 1, a kind whose two cards are both affordable comes up elite with a chance of 0.04 /
// 1.04, about 3.8%.
void EnemyCard::RefreshWeightAndCost() {
  float c = enemy ? enemy->creditCost : 0;
  cost = isElite ? c * 2 : c;
  weight = isElite
               ? 0.04f * (PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::EliteSpawnIncrease) : 1.0f)
               : 1.0f;
}

// ---- [Base] -------------------------------------------------------------------------------------

BaseSummoner::~BaseSummoner() {
  Cleanup();
}

// The order matters. Init comes before the cards are built because ChallengeSummoner picks its
// kind there, and currentEnemies is set before GetEnemies reads it. Init therefore runs while id,
// credits and cards are still unset.
void BaseSummoner::Construct(int summonerId, std::vector<EEnemy> defaultEnemies) {
  slowmodeMultiplier = 0.5f;
  spawnedEnemies.clear();
  spawnedEnemies.reserve(maxEnemiesPerCycle);
  Init();
  currentEnemies = std::move(defaultEnemies);
  id = summonerId;
  credits = GetInitialCredits();
  cards = GenerateCards(GetEnemies());
  PlayerStatsNew::A_StatUpdate.Add(this, &BaseSummoner::OnStatUpdated);
  inventoryEvent_ = RunState::playerInventoryInitialized;
  if (inventoryEvent_) inventoryEvent_->Add(this, &BaseSummoner::OnPlayerInventoryInitialized);
  subscribed_ = true;
}

void BaseSummoner::Cleanup() {
  // Makes a second call harmless: the destructor runs Cleanup again after an explicit one.
  if (!subscribed_) return;
  subscribed_ = false;
  PlayerStatsNew::A_StatUpdate.Remove(this, &BaseSummoner::OnStatUpdated);
  // The event subscribed to, even if the run layer's pointer moved since.
  if (inventoryEvent_) inventoryEvent_->Remove(this, &BaseSummoner::OnPlayerInventoryInitialized);
  inventoryEvent_ = nullptr;
}

// Cards built before player stats existed used 1 for the elite stat, so their weights are worked
// out again here.
void BaseSummoner::OnPlayerInventoryInitialized(PlayerInventory*) {
  RefreshCardWeights();
}

void BaseSummoner::OnStatUpdated(EStat stat) {
  if (stat == EStat::EliteSpawnIncrease) RefreshCardWeights();
}

// Makes a normal and an elite card per kind. Kinds costing 5 and 10 give cards at 5, 10 (elite),
// 10 (normal) and 20; the stable sort keeps list order between equal costs, which decides ties in
// the unweighted pick of GetRandomCard.
std::vector<EnemyCard> BaseSummoner::GenerateCards(const std::vector<EEnemy>& enemies) const {
  std::vector<EnemyCard> out;
  out.reserve(enemies.size() * 2);
  for (EEnemy kind : enemies) {
    std::shared_ptr<EnemyData> data = DataOf(kind);
    if (!data) continue;  // a kind without data cannot be bought
    out.emplace_back(data, false);
    out.emplace_back(data, true);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const EnemyCard& a, const EnemyCard& b) { return a.cost < b.cost; });
  return out;
}

void BaseSummoner::GenerateCardsForSummoner(const std::vector<EEnemy>& enemies) {
  cards = GenerateCards(enemies);
}

void BaseSummoner::RefreshCardWeights() {
  for (EnemyCard& c : cards) c.RefreshWeightAndCost();
  std::stable_sort(cards.begin(), cards.end(),
                   [](const EnemyCard& a, const EnemyCard& b) { return a.cost < b.cost; });
}

// A new call replaces a running slowdown, both its strength and its end time; they don't stack.
void BaseSummoner::SetSlowmode(float multiplier, float duration) {
  slowmode = true;
  slowmodeMultiplier = multiplier;
  slowmodeOverAtTime = MyTime::time + duration;
}

// The regular cards stay untouched, so the normal pool is back as soon as the wave ends. A second
// call replaces the wave in progress.
void BaseSummoner::SetWaveMode(const std::vector<EEnemy>& waveEnemies, float duration) {
  isWaveMode = true;
  waveModeOverAtTime = MyTime::time + duration;
  waveModeCards = GenerateCards(waveEnemies);
}

// With a difficulty of 0.5 on stage index 2 this gives 1 + 0.35 + 0.8 = 2.15.
float BaseSummoner::GetMultiplier() const {
  if (!UseMultiplier()) return 1;
  return 1 + 0.7f * SummonerStat(EStat::Difficulty) + 0.4f * static_cast<float>(RunState::StageIndex());
}

// Time advances by fixedDeltaTime per call, so this expects to be called once per fixed step. An
// expired wave is cleared first, so that a purchase in the same tick already draws from the
// regular cards.
void BaseSummoner::Tick() {
  if (isWaveMode && waveModeOverAtTime <= MyTime::time) isWaveMode = false;
  float factor = 1;
  if (slowmode) {
    if (slowmodeOverAtTime <= MyTime::time)
      slowmode = false;
    else
      factor = slowmodeMultiplier;
  }
  // Slowmode stretches earning and spending alike: at a factor of 0.5, income arrives every 2
  // seconds instead of every second.
  float step = factor * MyTime::fixedDeltaTime;
  giveCreditsTimer += step;
  spendCreditsTimer += step;
  if (giveCreditsTimer >= 1) {
    AddCredits();
    giveCreditsTimer = 0;
  }
  if (spendCreditsTimer >= GetSummonInterval()) {
    SpendCredits(true);
    spendCreditsTimer = 0;
  }
  if (MyTime::time > static_cast<float>(nextSecond)) {
    enemiesThisSecond = 0;
    nextSecond = static_cast<int>(std::ceil(MyTime::time)) + 1;
  }
  // Runs after spending, so cards swapped in here are first used by a later purchase.
  TickExtra();
}

void BaseSummoner::AddCredits() {
  // No income at the enemy cap, so credits don't pile up and burst out once enemies die.
  if (ManagerHasMaxEnemies()) return;
  credits += GetBaseCreditsPerSecond() * GetMultiplier();
}

// The returned pointer refers into the card vector and goes stale when the cards are rebuilt or
// sorted again.
const EnemyCard* BaseSummoner::GetRandomCard(bool useWeights) const {
  const std::vector<EnemyCard>& pool = isWaveMode ? waveModeCards : cards;
  if (useWeights) {
    float total = 0;
    bool any = false;
    for (const EnemyCard& c : pool) {
      if (credits < c.cost) continue;
      total += c.weight;
      any = true;
    }
    if (!any) return nullptr;
    // Picks in proportion to weight among affordable cards. With a normal card (1) and an elite
    // one (0.04), the total is 1.04; a draw of 0.97 gives r = 1.0088, which the normal card's sum
    // of 1 doesn't exceed, so the elite card is taken.
    float r = total * static_cast<float>(MyRandom::Get().NextDouble());
    float sum = 0;
    for (const EnemyCard& c : pool) {
      if (credits < c.cost) continue;
      sum += c.weight;
      if (sum > r) return &c;
    }
    return nullptr;
  }
  const EnemyCard* best = nullptr;
  for (const EnemyCard& c : pool) {
    if (credits < c.cost) continue;
    // The strict comparison keeps the first of several equally expensive cards.
    if (!best || c.cost > best->cost) best = &c;
  }
  return best;
}

// Buys until nothing is affordable or a limit is hit; what is left carries over. With 12 credits
// and a single card costing 5 it buys two and keeps 2.
std::vector<Enemy*>& BaseSummoner::SpendCredits(bool useWeights) {
  spawnedEnemies.clear();
  if (credits <= 0) return spawnedEnemies;
  EnemyManager* manager = Manager();
  int bought = 0;
  // ForceSpawn lifts the enemy cap only; the spawn counter still limits the loop.
  while (enemiesThisSecond < maxEnemiesPerSecond && (!ManagerHasMaxEnemies() || ForceSpawn())) {
    const EnemyCard* card = GetRandomCard(useWeights);
    if (!card) break;
    credits -= card->cost;
    Enemy* enemy = manager ? manager->SpawnEnemy(*card->enemy, id, ForceSpawn(),
                                                 card->isElite ? EEnemyFlag::Elite : EEnemyFlag::None,
                                                 UseDirectionBias())
                           : nullptr;
    // A failed spawn is still paid for and counted, and leaves a null entry that users of the list
    // must skip.
    spawnedEnemies.push_back(enemy);
    enemiesThisSecond += 1;
    if (++bought >= maxEnemiesPerCycle || credits <= 0) break;
  }
  return spawnedEnemies;
}

// ---- [Stage summoner] ---------------------------------------------------------------------------

void StageSummoner::Construct(int summonerId, std::vector<EEnemy> defaultEnemies) {
  // The base has to run first: it fills currentEnemies, which the pool filter below compares
  // against.
  BaseSummoner::Construct(summonerId, std::move(defaultEnemies));
  const MapData* current = RunState::CurrentMap();
  MapSpawnMultiplier = current ? RunState::StageSpawnMultiplier(*current, RunState::StageIndex() + 1) : 1;
  enemyPool.clear();
  if (!DataManager::Instance) return;
  EMap map = EnemyPoolMap();
  for (const auto& e : DataManager::Instance->unsortedEnemies) {
    if (!e || !FitsStage(*e, map)) continue;
    // Kinds the stage already starts with stay out of the pool, so they can't be added a second
    // time.
    if (std::find(currentEnemies.begin(), currentEnemies.end(), e->enemyName) != currentEnemies.end())
      continue;
    enemyPool.push_back(e->enemyName);
  }
}

float StageSummoner::GetSummonInterval() const {
  // Difficulty 0 spends every 2 seconds and difficulty 1 every second. The clamp keeps the
  // interval between 0.2 and 4 seconds.
  return 2 * std::clamp(1 - 0.5f * SummonerStat(EStat::Difficulty), 0.1f, 2.0f);
}

bool StageSummoner::IsGainingCredits() const {
  const MapData* map = RunState::CurrentMap();
  // Only the Graveyard map can stop the income; on other maps, or with no map, it always runs.
  if (!map || map->eMap != EMap::Graveyard) return true;
  const bool crypt = RunState::IsCrypt();
  // The crypt buys nothing until its countdown runs, nor in its overtime (the overtime's ghost is
  // the threat then); the boss room's fight has the room to itself; and the "crypt" challenge
  // stops the stage's income outright.
  if (crypt && !RunState::IsDungeonTimerStarted()) return false;
  if (RsgController::IsFightingBossRoomBoss()) return false;
  if (crypt && RunState::IsDungeonOvertime()) return false;
  return !RunState::HasChallengeModifier("crypt");
}

float StageSummoner::GetBaseCreditsPerSecondUncapped() const {
  // Income grows by half its starting value per minute: two minutes into the stage the time factor
  // is 2.
  return MapSpawnMultiplier * SummonerStat(EStat::EnemyAmountMultiplier) *
         (1 + MyTime::stageTimer / 60 * 0.5f);
}

bool StageSummoner::IsTargetEnemiesReached() const {
  EnemyManager* m = Manager();
  return m && m->GetEnemiesFromSummoner(id) >= GetNumTargetEnemies();
}

float StageSummoner::GetBaseCreditsPerSecond() const {
  if (!IsGainingCredits()) return 0;
  float uncapped = GetBaseCreditsPerSecondUncapped();
  // The target is a soft cap: past it, income drops to a quarter instead of stopping. AddCredits
  // applies GetMultiplier on top.
  return IsTargetEnemiesReached() ? uncapped * capReduction : uncapped;
}

int StageSummoner::GetNumTargetEnemies() const {
  const MapData* map = RunState::CurrentMap();
  // The 600 second fallback also keeps the division below away from a zero duration.
  float duration = map && map->stageDuration > 0 ? map->stageDuration : 600;
  float progress = std::clamp(MyTime::stageTimer / duration, 0.0f, 1.0f);
  // Halfway through the stage the last factor is 5 + 100 = 105. With both spawn multipliers at 1
  // and a GetMultiplier of 1.35 that is 141.75, so the target is 142.
  return RoundHalfEven(MapSpawnMultiplier * SummonerStat(EStat::EnemyAmountMultiplier) * GetMultiplier() *
                       (5 + 200 * progress));
}

bool StageSummoner::UseDirectionBias() const {
  return !RunState::IsCrypt();
}

bool StageSummoner::AddEnemyToPoolAndPickNewCard(EEnemy& selectedEnemy) {
  selectedEnemy = EEnemy::Skeleton;
  // The income of one summon interval: 3 credits a second, a multiplier of 1.35 and a 2 second
  // interval allow kinds costing up to 8.1. While income is stopped the budget is 0.
  float budget = GetBaseCreditsPerSecond() * GetMultiplier() * GetSummonInterval();
  std::vector<size_t> candidates;
  for (size_t i = 0; i < enemyPool.size(); ++i) {
    std::shared_ptr<EnemyData> data = DataOf(enemyPool[i]);
    if (!data || data->creditCost > budget || !(data->canSpawnAfterTime < MyTime::stageTimer)) continue;
    candidates.push_back(i);
  }
  if (candidates.empty()) return false;
  // Needs the integer Range to exclude its upper bound, as the result is used directly as an
  // index.
  size_t pick =
      candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
  selectedEnemy = enemyPool[pick];
  // Taking the kind out of the pool keeps it from being picked again; the cards are then rebuilt
  // from the whole, now longer, enemy list.
  enemyPool.erase(enemyPool.begin() + static_cast<std::ptrdiff_t>(pick));
  currentEnemies.push_back(selectedEnemy);
  GenerateCardsForSummoner(currentEnemies);
  return true;
}

// ---- [Swarm summoner] ---------------------------------------------------------------------------

std::vector<EEnemy> SwarmSummoner::GetEnemies() const {
  // Construct builds the first cards from this, so the choice depends on whether the final swarm
  // is already on at that moment.
  EnemyManager* m = Manager();
  return m && m->IsFinalSwarm() ? finalSwarmEnemies : currentEnemies;
}

int SwarmSummoner::GetNumTargetEnemies() const {
  EnemyManager* m = Manager();
  if (m && m->IsFinalSwarm()) {
    float cap = static_cast<float>(m->GetNumMaxEnemies());
    // Grows by 2.5 per second until the manager's enemy limit: after 60 seconds, 50 + 150 = 200
    // before the multiplier.
    return RoundHalfEven(GetMultiplier() * (50 + std::clamp(2.5f * MyTime::finalSwarmTimer, 0.0f, cap)));
  }
  // Difficulty 0.5 on stage index 1 gives 1.5 * 305 = 457.5, which rounds to the even 458.
  return RoundHalfEven((SummonerStat(EStat::Difficulty) + 1) *
                       (240 + 65 * static_cast<float>(RunState::StageIndex())));
}

float SwarmSummoner::GetBaseCreditsPerSecond() const {
  // Also guards the average below against dividing by zero.
  if (currentEnemies.empty()) return 0;
  float sum = 0;
  for (EEnemy kind : currentEnemies) {
    std::shared_ptr<EnemyData> data = DataOf(kind);
    sum += data ? data->creditCost : 0;
  }
  // Pays for 5% of the target count each second at the average normal price: an average cost of 4
  // and a target of 400 give 80. A kind without data adds nothing to the sum but still counts in
  // the average.
  return sum / static_cast<float>(currentEnemies.size()) * static_cast<float>(GetNumTargetEnemies()) * 0.05f;
}

std::vector<Enemy*>& SwarmSummoner::SpendCredits(bool useWeights) {
  // The spawning itself is the base's; the health and speed multipliers are applied afterwards to
  // what it left in spawnedEnemies.
  BaseSummoner::SpendCredits(useWeights);
  for (Enemy* e : spawnedEnemies) {
    if (!e) continue;
    e->SetSwarmMultiplierHp(swarmHpMultiplier);
    e->SetSpeedMultiplier(swarmSpeedMultiplier);
  }
  return spawnedEnemies;
}

// ghostTier lets each swap happen once, and each swap replaces all cards. The checks run in rising
// order, so a timer already at 400 with tier 0 passes through two swaps in one call and ends on
// GhostPurple.
void SwarmSummoner::TickExtra() {
  float t = MyTime::finalSwarmTimer;
  if (t > 60 && ghostTier == 0) {
    GenerateCardsForSummoner({EEnemy::GreaterGhost});
    ghostTier = 1;
  }
  if (t > 360 && ghostTier == 1) {
    GenerateCardsForSummoner({EEnemy::GhostPurple});
    ghostTier = 2;
  }
  if (t > 720 && ghostTier == 2) {
    GenerateCardsForSummoner({EEnemy::GhostRed});
    ghostTier = 3;
  }
}

// ---- [Special skeleton summoner] ----------------------------------------------------------------

std::vector<Enemy*>& SpecialSkeletonSummoner::SpendCredits(bool) {
  spawnedEnemies.clear();
  // Credits are never deducted here, but the balance still has to cover the card's cost for it to
  // be drawn. An elite card can be drawn too, yet the spawn below passes no elite flag.
  const EnemyCard* card = GetRandomCard(true);
  if (!card) {
    MyLogger::LogError("Special skeleton summoner has no affordable card");
    return spawnedEnemies;
  }
  if (EnemyManager* m = Manager()) m->SpawnEnemy(*card->enemy, id, true, EEnemyFlag::None, true);
  return spawnedEnemies;
}

// ---- [Challenge summoner] -----------------------------------------------------------------------

float ChallengeSummoner::GetInitialCredits() const {
  // Rolls anew on each call, so the value Init sees differs from the credits Construct stores.
  return engine::Random::Range(3.0f, 5.0f) * SummonerStat(EStat::EnemyAmountMultiplier) *
         (1 + MyTime::stageTimer / 60 * 0.5f);
}

void ChallengeSummoner::Init() {
  enemyPool.clear();
  float c = GetInitialCredits();
  if (!DataManager::Instance) return;
  EMap map = EnemyPoolMap();
  std::vector<EEnemy> candidates;
  for (const auto& e : DataManager::Instance->unsortedEnemies)
    if (e && FitsStage(*e, map) && e->creditCost <= c * 0.5f) candidates.push_back(e->enemyName);
  if (candidates.empty()) return;
  enemyPool.push_back(
      candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(candidates.size())))]);
}

std::vector<Enemy*> ChallengeSummoner::SpawnEnemies(bool onlyElites, engine::Vector3 position) {
  // Set before spending, which places enemies around this point. The result is returned as a copy,
  // so it outlives the next clearing of spawnedEnemies.
  pos = position;
  // Unweighted buying takes the dearest affordable card: the elite one while credits allow, then
  // normal ones with the remainder.
  return SpendCredits(!onlyElites);
}

std::vector<Enemy*>& ChallengeSummoner::SpendCredits(bool useWeights) {
  spawnedEnemies.clear();
  EnemyManager* m = Manager();
  // The base's limits per call and per second don't apply here; the loop ends because each
  // purchase lowers the credits.
  while (credits > 0) {
    const EnemyCard* card = GetRandomCard(useWeights);
    if (!card) break;
    credits -= card->cost;
    engine::Vector3 p = SpawnPositions::GetEnemySpawnPositionAroundPoint(pos, 0, 8, 50, false, 999);
    // When the search finds no valid spot, the enemy appears on the point itself.
    if (SpawnPositions::IsInvalid(p)) p = pos;
    EEnemyFlag flag = card->isElite ? (EEnemyFlag::Challenge | EEnemyFlag::Elite) : EEnemyFlag::Challenge;
    spawnedEnemies.push_back(m ? m->SpawnEnemy(*card->enemy, p, id, true, flag, true, 1) : nullptr);
  }
  return spawnedEnemies;
}
