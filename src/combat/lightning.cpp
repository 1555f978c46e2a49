// The lightning operations of WeaponUtility: a strike on one enemy and the chain from it.
#include <algorithm>
#include <vector>

#include "combat/chain_lightning.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_utility.h"
#include "core/pools/stage_pools.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

namespace {

// Returns none when there are no stage pools or this pool isn't set. Callers then go without the
// visual, but the damage is dealt all the same.
engine::GameObject* TakeVisual(StagePools::PoolPtr StagePools::*pool) {
  StagePools* pools = StagePools::Current();
  if (!pools || !(pools->*pool)) return nullptr;
  return (pools->*pool)->Get().get();
}

}  // namespace

void WeaponUtility::LightningStrike(Enemy& enemy, int bounces, DamageContainer& dc, float bounceRange,
                                    float bounceProcCoefficient, std::optional<engine::Color> tint,
                                    std::string_view sound) {
  if (engine::GameObject* visual = TakeVisual(&StagePools::lightningStrikePool)) {
    if (tint || !sound.empty()) VantreloLightningAppearance::Apply(*visual, tint, sound);
    // Scatters the strike by at most 0.25 sideways and keeps the height of the enemy's centre.
    const engine::Vector3 r = engine::Random::insideUnitSphere();
    visual->transform().SetPosition(enemy.GetCenterPosition() + engine::Vector3(0.25f * r.x, 0, 0.25f * r.z));
  }
  // The struck enemy takes its hit before the chain starts. The chain follows whether or not the
  // enemy survives.
  enemy.DamageFromPlayerWeapon(dc);
  if (bounces > 0) ChainLightning(enemy, bounces, bounceRange, dc, bounceProcCoefficient, tint);
}

// Each hop goes to a random enemy in range of the last one struck that the chain hasn't hit yet. A
// source hit of 40 with three bounces deals up to three hits of 20.
void WeaponUtility::ChainLightning(Enemy& initialEnemy, int numBounces, float bounceRange,
                                   const DamageContainer& sourceDc, float bounceProcCoefficient,
                                   std::optional<engine::Color> tint) {
  // The chain's books are reused: a chain runs to its end before another starts.
  static std::vector<const engine::GameObject*> hit;
  static std::vector<engine::Vector3> points;
  static std::vector<engine::Collider*> candidates;
  hit.clear();
  points.clear();
  // Listing the first enemy as hit keeps the chain from coming back to it.
  hit.push_back(&initialEnemy.gameObject());
  engine::Vector3 p = initialEnemy.GetCenterPosition();
  points.push_back(p);
  // Every hop deals half of the source hit; hops never halve again.
  const float hopDamage = 0.5f * sourceDc.damage;
  // Taken before the first hop, like the damage, so nothing dealt along the way can alter what
  // later hops use.
  const std::string source = sourceDc.damageSource;
  EnemyManager* manager = EnemyManager::Instance.get();

  for (int bounce = 0; bounce < numBounces; ++bounce) {
    const EnemyTargeting::ColliderBuffer* found = nullptr;
    // The centre moves with the chain, so in total it can reach much further than bounceRange.
    const int n = EnemyTargeting::GetEnemiesInRadiusSafe(EnemyTargeting::nullType, p, bounceRange, found);
    candidates.clear();
    for (int i = 0; i < n; ++i) {
      engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
      if (c && std::find(hit.begin(), hit.end(), &c->gameObject()) == hit.end()) candidates.push_back(c);
    }
    if (candidates.empty()) break;
    engine::Collider* pick =
        candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
    Enemy* enemy = nullptr;
    // A collider without an enemy ends the chain; no other candidate is tried.
    if (!manager || !manager->GetEnemy(pick, enemy) || !enemy) break;
    p = enemy->GetCenterPosition();
    points.push_back(p);
    DamageContainer record(bounceProcCoefficient, source);
    record.damage = hopDamage;
    record.element = EElement::Lightning;
    record.enemy = enemy;
    enemy->DamageFromPlayerOther(record);
    hit.push_back(&pick->gameObject());
  }

  // Without a hop there is no line to draw, so no visual is taken from the pool.
  if (points.size() < 2) return;
  engine::GameObject* visual = TakeVisual(&StagePools::chainLightningPool);
  if (!visual) return;
  if (tint) VantreloLightningAppearance::Apply(*visual, tint, {});
  if (auto* chain = visual->GetComponent<::ChainLightning>()) chain->Set(points);
}
