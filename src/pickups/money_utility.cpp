/*
 * Turns enemy deaths into gold and silver that fly to the player, and works out the prices of
 * chests, the shady guy and pots. Init subscribes to the enemy, run and stage events; OnEnemyDied
 * computes the gold, and SpawnMoney hands it out as pooled coins, folding what finds no coin into
 * the last one or into the player's gold. Each collectable moves in Update and tests for the catch
 * in FixedUpdate, after which Pickup pays out and returns it to its pool. The prices all rest on
 * the shared count chestsPurchased, which a new run sets back to 0.
 */
#include "pickups/money_utility.h"

#include <cmath>

#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "pickups/pickup_services.h"
#include "pickups/powerups.h"

namespace {

// The stats read through this are multipliers or divisors, so 1 leaves a price or interval
// unchanged while no stats exist.
float StatOr1(EStat stat) { return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : 1.0f; }

// Rounds the single-precision value, widened to double, half to even.
int RoundHalfEven(float v) { return engine::ToInt(std::nearbyint(static_cast<double>(v))); }

// A length of 1e-5 or less gives zero instead of a division by almost nothing, so a collectable
// sitting on the player gets no wild direction.
engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
  float length = v.magnitude();
  return length <= 1e-5f ? engine::Vector3::zero : v / length;
}

// The eased-out burst both collectables start with: 40 units per second falling to 0 within one
// second of engine frame time; the move itself uses the game clock's delta.
void Burst(engine::Transform& t, engine::Vector3 dir, float& rndTime, float& rndSpeed, float rndMaxSpeed) {
  if (rndTime >= 1) return;
  rndTime += engine::Time::deltaTime();
  // u runs from -1 to 0 over the second, so the root rises from 0 to 1 and the speed falls. At
  // half a second u is -0.5, the root about 0.866, and 40 has dropped to about 5.4.
  float u = engine::Mathf::Clamp01(rndTime) - 1;
  rndSpeed = rndMaxSpeed * (1 - std::min(1.0f, std::sqrt(1 - u * u)));
  t.SetPosition(t.position() + dir * (rndSpeed * MyTime::deltaTime));
}

// The cap limits how many objects are created, not reuse: a pool with all of its cap made but 3
// idle still has room.
bool PoolHasRoom(const GameObjectPool& pool, int cap) { return pool.CountInactive() > 0 || pool.CountAll() < cap; }

}  // namespace

// ---- MoneyUtility -----------------------------------------------------------------------------------

void MoneyUtility::Init() {
  // Each handler is removed before it is added, so a second Init does not make one death pay
  // twice.
  Enemy::A_EnemyDied.Remove(&MoneyUtility::OnEnemyDied);
  Enemy::A_EnemyDied.Add(&MoneyUtility::OnEnemyDied);
  RunState::A_RunStarted.Remove(&MoneyUtility::OnNewRun);
  RunState::A_RunStarted.Add(&MoneyUtility::OnNewRun);
  RunState::A_StageStarted.Remove(&MoneyUtility::OnNewStage);
  RunState::A_StageStarted.Add(&MoneyUtility::OnNewStage);
}

void MoneyUtility::Cleanup() {
  Enemy::A_EnemyDied.Remove(&MoneyUtility::OnEnemyDied);
  RunState::A_RunStarted.Remove(&MoneyUtility::OnNewRun);
  RunState::A_StageStarted.Remove(&MoneyUtility::OnNewStage);
}

void MoneyUtility::OnEnemyDied(Enemy* enemy, DamageContainer& deathSource) {
  (void)deathSource;
  if (!enemy) return;
  CheckSilver(*enemy);
  int amount = enemy->GetMoney();
  // The glove's extra is added before the Stonks multiplier and is multiplied with the rest: 3
  // gold plus 2 extra at a multiplier of 2 gives 10, not 8.
  if (int copies = PickupServices::ItemAmount(EItem::GoldenGlove); copies > 0)
    amount += PickupServices::ExtraGold(copies);
  if (PickupServices::HasStatusEffect(EStatusEffect::Stonks))
    amount = RoundHalfEven(PowerupConstants::GetStonksMultiplier() * static_cast<float>(amount));
  SpawnMoney(amount, enemy->GetCenterPosition());
}

void MoneyUtility::CheckSilver(const Enemy& enemy) {
  // Deaths before the timer has run out drop no silver; the first one after it does and restarts
  // the timer.
  if (MyTime::time > nextSilverSpawnTime) SpawnSilver(enemy);
}

void MoneyUtility::SpawnSilver(const Enemy& enemy) { SpawnSilver(enemy.GetCenterPosition()); }

void MoneyUtility::SpawnSilver(engine::Vector3 pos) {
  SpawnSilverNoTimerImpact(1, pos);
  float stat = StatOr1(EStat::SilverIncreaseMultiplier);
  // The stat divides the wait, so a value of 2 halves it.
  float interval = spawnInterval / stat;
  // A zero, negative or broken stat would make the interval meaningless: no silver until it heals.
  if (!std::isfinite(interval) || interval < 0) interval = spawnInterval;
  nextSilverSpawnTime = MyTime::time + interval;
}

void MoneyUtility::SpawnSilverNoTimerImpact(int amount, engine::Vector3 pos) {
  StagePools* pools = StagePools::Current();
  GameObjectPool* pool = pools ? pools->silverPool.get() : nullptr;
  if (amount <= 0 || !pool) return;
  for (int i = 0; i < amount; ++i) {
    if (!PoolHasRoom(*pool, maxSilverObjects)) return;  // the rest are skipped as well
    engine::GameObject* go = pool->Get().get();
    if (!go) continue;
    SilverFlying* silver = go->GetComponent<SilverFlying>();
    if (!silver) {
      // The object goes back to the pool rather than staying checked out with nothing to move it
      // or collect it.
      pool->Release(engine::Handle<engine::GameObject>(go));
      continue;
    }
    silver->Set(pos);
  }
}

void MoneyUtility::SpawnMoney(int amount, engine::Vector3 pos) {
  if (amount <= 0) return;
  StagePools* pools = StagePools::Current();
  GameObjectPool* pool = pools ? pools->goldPool.get() : nullptr;
  int rest = amount;
  // Walk the 20/5/1 split coin by coin while the pool gives objects; the remainder folds at once.
  while (rest > 0) {
    // Takes the largest tier that still fits, so 28 leaves as 20, 5, 1, 1 and 1.
    int coin = rest >= moneyTiers[0] ? moneyTiers[0] : rest >= moneyTiers[1] ? moneyTiers[1] : moneyTiers[2];
    engine::GameObject* go = pool && PoolHasRoom(*pool, MoneyFlying::maxMoneyObjects) ? pool->Get().get() : nullptr;
    if (!go) break;
    rest -= coin;
    // The component is looked up once per pooled object and remembered under its address; an entry
    // whose handle has gone empty is looked up again.
    auto [it, fresh] = flyingMoneyDict.try_emplace(go);
    if (fresh || !it->second) it->second = go->GetComponent<MoneyFlying>();
    MoneyFlying* money = it->second.get();
    if (!money) {
      // A coin object without its component: that coin is dropped, and the pool is not asked
      // again for this amount.
      pool->Release(engine::Handle<engine::GameObject>(go));
      break;
    }
    money->Set(coin, pos);
    lastSpawnedMoney = money;
  }
  if (rest <= 0) return;
  // Only a coin still in flight can take the remainder, since a collected one has already paid
  // out. If 28 finds room for a single coin, that coin starts at 20 and grows to 28.
  if (MoneyFlying* last = lastSpawnedMoney.get(); last && last->gameObject().activeInHierarchy() && !last->pickedUp) {
    last->AddValue(rest);
  } else {
    PickupServices::ChangeGold(rest);
  }
}

void MoneyUtility::OnNewRun() {
  chestsPurchased = 0;
  flyingMoneyDict.clear();
  lastSpawnedMoney = {};
}

void MoneyUtility::OnNewStage() {
  // The stage's pooled coins are new each stage; nothing cached about the old ones survives.
  flyingMoneyDict.clear();
  lastSpawnedMoney = {};
}

const std::vector<int>& MoneyUtility::Exchange(int amount) {
  // The list is shared between calls, so the returned reference holds only until the next
  // Exchange. 46 gives 20, 20, 5 and 1; zero or less gives an empty list.
  coins.clear();
  for (int d : moneyTiers) {
    while (amount >= d) {
      coins.push_back(d);
      amount -= d;
    }
  }
  return coins;
}

int MoneyUtility::GetChestPrice() {
  const int n = chestsPurchased;
  float a = static_cast<float>(priceIncreasePerChest) * static_cast<float>(n);
  // Each band adds its own rate on top of the earlier ones. At 25 chests the sum is 25 times the
  // first rate, 15 times the second and 5 times the third.
  if (n > 10) {
    a += static_cast<float>(priceIncreasePerChestOver10) * static_cast<float>(n - 10);
    if (n > 20) {
      a += static_cast<float>(priceIncreasePerChestOver20) * static_cast<float>(n - 20);
      if (n > 30) {
        a += static_cast<float>(priceIncreasePerChestOver30) * static_cast<float>(n - 30);
        // Past 40 and 50 the terms count from 30 chests, as the curve was tuned.
        if (n > 40) {
          a += static_cast<float>(priceIncreasePerChestOver40) * static_cast<float>(n - 30);
          if (n > 50) a += static_cast<float>(priceIncreasePerChestOver50) * static_cast<float>(n - 30);
        }
      }
    }
  }
  // The stat scales both the exponential and the linear part; with no chests bought the power is 1
  // and the sum 0, leaving the base price.
  float price = StatOr1(EStat::ChestPriceMultiplier) *
                (static_cast<float>(chestBasePrice) * std::pow(chestPriceIncrease, static_cast<float>(n)) + a);
  // Saturating: past 2^31 - 1 a wrapping conversion would make the price negative (INT_MIN).
  return engine::SatToInt(std::nearbyint(static_cast<double>(price)));
}

void MoneyUtility::IncreaseChestPrice() {
  // The count rises before the event, so a listener that asks for the price gets the new one.
  chestsPurchased += 1;
  A_ChestPriceIncreased.Raise();
}

int MoneyUtility::GetShadyguyPrice() {
  float n = static_cast<float>(chestsPurchased);
  // Grows with 0.65 of the chest exponent, so 20 chests count as 13, and in proportion to the
  // stage. With no chests and a stat of 1, stage index 0 gives 30 and index 2 gives 90.
  float price = StatOr1(EStat::ChestPriceMultiplier) *
                (std::pow(chestPriceIncrease, 0.65f * n) * 30.0f * static_cast<float>(RunState::StageIndex() + 1));
  return RoundHalfEven(price);
}

int MoneyUtility::GetItemPriceShadyGuy(EItemRarity rarity) {
  float m = rarity == EItemRarity::Rare ? 2.0f : rarity == EItemRarity::Epic ? 4.0f
                                              : rarity == EItemRarity::Legendary ? 8.0f
                                                                                 : 1.0f;
  // The factor applies to the price already rounded, so the rarities stay exact multiples of it:
  // 45 becomes 90 for Rare. A rarity not named above costs the plain price.
  return RoundHalfEven(m * static_cast<float>(GetShadyguyPrice()));
}

int MoneyUtility::GetPotMoney(bool isBig) {
  float m = isBig ? bigPotMultiplier : 1.0f;
  if (int copies = PickupServices::ItemAmount(EItem::Pumpkin); copies > 0)
    m *= PickupServices::RewardMultiplier(copies);
  // The limit of 1000 applies to the chest share alone; the pot and Pumpkin multipliers come
  // afterwards and are not capped.
  float fromChest = engine::Mathf::Clamp(potMoneyFractionOfChest * static_cast<float>(GetChestPrice()), 0.0f, 1000.0f);
  return RoundHalfEven(m * fromChest);
}

void MoneyUtility::ResetState() {
  nextSilverSpawnTime = 0;
  coins.clear();
  flyingMoneyDict.clear();
  lastSpawnedMoney = {};
  chestsPurchased = 0;
}

// ---- MoneyFlying -------------------------------------------------------------------------------------

void MoneyFlying::Set(int newValue, engine::Vector3 pos) {
  gameObject().SetActive(true);
  // A pooled coin still holds the place of its last flight. Without this, the first catch test
  // could sweep from there to the new position.
  lastPosition = pos;
  transform().SetPosition(pos);
  value = newValue;
  pickedUp = false;
  // A negative speed makes the coin back away from the player first, until the acceleration in
  // Update turns it round.
  speed = -20;
  target = PickupServices::PlayerTransform();
  // Adding up to a point in the unit sphere keeps the vertical part at 0 or more, so the burst
  // does not point downwards.
  randomDir = NormalizedOrZero(engine::Random::insideUnitSphere() + engine::Vector3::up);
  rndTime = 0;
  rndSpeed = rndMaxSpeed;
  RefreshVisuals();
}

void MoneyFlying::AddValue(int v) {
  value += v;
  RefreshVisuals();
}

void MoneyFlying::RefreshVisuals() {
  float size = SizeFor(value);
  engine::Renderer* r = ps.get();
  // The size stands for the colour as well, so an unchanged size means there is nothing to update.
  if (!r || size == currentSize) return;
  engine::MaterialPropertyBlock block;
  // The block is read before it is written so that its other properties survive.
  r->GetPropertyBlock(block);
  block.SetColor("_Color", size == 1.0f ? colorTier3 : size == 0.8f ? colorTier2 : colorTier1);
  r->SetPropertyBlock(block);
  r->transform().SetLocalScale(engine::Vector3::one * size);
  currentSize = size;
}

engine::Color MoneyFlying::CurrentColor() const {
  engine::Renderer* r = ps.get();
  return r ? r->propertyBlock().GetColor("_Color") : engine::Color{};
}

void MoneyFlying::Update() {
  engine::Transform* to = target.get();
  if (!to || pickedUp) return;
  // Taken before both moves of this frame, so the segment tested in FixedUpdate covers the homing
  // step and the burst.
  lastPosition = transform().position();
  engine::Vector3 dir = NormalizedOrZero(to->position() - lastPosition);
  transform().SetPosition(lastPosition + dir * (MyTime::deltaTime * speed));
  const bool fast = MyTime::timeScale > 10;
  const float cap = fast ? 150.0f : 50.0f;
  // Each step closes a fraction of the gap to the cap: from -20 with a delta of 0.02 the speed
  // gains 70 x 0.04 = 2.8. The clamp to 1 keeps a long frame from overshooting.
  if (speed < cap) speed += (cap - speed) * engine::Mathf::Clamp01((fast ? 4.0f : 2.0f) * MyTime::deltaTime);
  Burst(transform(), randomDir, rndTime, rndSpeed, rndMaxSpeed);
}

void MoneyFlying::FixedUpdate() {
  engine::Transform* to = target.get();
  if (pickedUp || !to) return;
  // The segment of the last frame's move: a coin that passed through the player is caught.
  float d = DistancePointToSegment(to->position(), lastPosition, transform().position());
  // Above a time scale of 10 the reach grows from 0.25 to 2 units, matching the higher speed cap
  // in Update.
  if (d <= (MyTime::timeScale > 10 ? 2.0f : 0.25f)) Pickup();
}

float MoneyFlying::DistancePointToSegment(engine::Vector3 p, engine::Vector3 a, engine::Vector3 b) {
  engine::Vector3 ab = b - a;
  float sqr = ab.sqrMagnitude();
  // t is the nearest point's place along the segment, held to its ends; a coin that has not moved
  // has length 0 and takes t = 0, which avoids the division. From x 0 to 10 with the player at 12,
  // t is 1 and the distance 2.
  float t = sqr <= 0 ? 0 : engine::Mathf::Clamp01(engine::Vector3::Dot(p - a, ab) / sqr);
  return (p - (a + ab * t)).magnitude();
}

void MoneyFlying::Pickup() {
  // Marked first, since Update and FixedUpdate both stop at this flag and the coin must not pay
  // again.
  pickedUp = true;
  PickupServices::PlayGold();
  PickupServices::ChangeGold(value);
  gameObject().SetActive(false);
  StagePools* pools = StagePools::Current();
  // Without a pool the coin simply stays inactive.
  if (pools && pools->goldPool) pools->goldPool->Release(engine::Handle<engine::GameObject>(&gameObject()));
}

// ---- SilverFlying ---------------------------------------------------------------------------------------

void SilverFlying::Set(engine::Vector3 pos) {
  gameObject().SetActive(true);
  transform().SetPosition(pos);
  speed = -20;
  target = PickupServices::PlayerTransform();
  pickedUp = false;
  randomDir = NormalizedOrZero(engine::Random::insideUnitSphere() + engine::Vector3::up);
  rndTime = 0;
  rndSpeed = rndMaxSpeed;
}

void SilverFlying::Update() {
  engine::Transform* to = target.get();
  if (!to || pickedUp) return;
  engine::Vector3 dir = NormalizedOrZero(to->position() - transform().position());
  transform().SetPosition(transform().position() + dir * (MyTime::deltaTime * speed));
  if (speed < 49) speed += (50 - speed) * engine::Mathf::Clamp01(2 * MyTime::deltaTime);
  Burst(transform(), randomDir, rndTime, rndSpeed, rndMaxSpeed);
}

void SilverFlying::FixedUpdate() {
  engine::Transform* to = target.get();
  if (pickedUp || !to) return;
  // The distance is squared, so 0.5 means a reach of about 0.71 units.
  if ((to->position() - transform().position()).sqrMagnitude() < 0.5f) Pickup();
}

void SilverFlying::Pickup() {
  pickedUp = true;
  PickupServices::PlaySilver();
  PickupServices::AddSilver(1);
  StagePools* pools = StagePools::Current();
  if (pools && pools->silverPool) {
    pools->silverPool->Release(engine::Handle<engine::GameObject>(&gameObject()));
  } else {
    // With no pool to take the object back, it is switched off here so that it does not stay in
    // view.
    gameObject().SetActive(false);
  }
}
