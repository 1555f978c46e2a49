// The hub's hit effect for weapons: from the stage's pool for the source (the stage's default
// flash without a template), at the hit, facing back along the movement, its flash over after a
// quarter second and back in its pool after its timeout; nothing without the hub.
#include <gtest/gtest.h>

#include <memory>

#include "combat/combat_context.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_templates.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "run/pools/pool_manager.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

AttackHit* ActiveHit() {
  for (AttackHit* hit : engine::FindObjectsOfType<AttackHit>())
    if (hit->gameObject().activeSelf()) return hit;
  return nullptr;
}

TEST(HitEffect, AWeaponHitShowsTheFlashAtTheHitAndItReturnsAfterItsTimeout) {
  CombatStage stage([](CombatStage& s) { s.pools->defaultHitPrefab = WeaponTemplates::Find("effects/Hit"); });
  ASSERT_TRUE(CombatContext::services.enemyHitEffect);
  CombatContext::services.enemyHitEffect({1, 2, 3}, {0, 0, 1}, true, EWeapon::Axe, nullptr, true);
  EXPECT_EQ(ActiveHit(), nullptr) << "no hub on the stage: nothing is shown";

  engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  CombatContext::services.enemyHitEffect({1, 2, 3}, {0, 0, 1}, true, EWeapon::Axe, nullptr, true);
  AttackHit* hit = ActiveHit();
  ASSERT_TRUE(hit);
  EXPECT_NEAR(Vector3::Distance(hit->transform().position(), {1, 2, 3}), 0, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(hit->transform().forward(), {0, 0, -1}), 0, 1e-4f)
      << "facing back along the move";
  EXPECT_TRUE(hit->lastHitEnemy);
  EXPECT_TRUE(hit->lastUsedSfx);
  auto& pools = *stage.pools->projectileHitPools;
  ASSERT_TRUE(pools.contains("Axe"));
  EXPECT_EQ(pools["Axe"]->CountInactive(), 0);
  auto* flash = hit->transform().GetChild(0)->GetComponent<engine::Renderer>();
  ASSERT_TRUE(flash);
  EXPECT_TRUE(flash->enabled());
  stage.Frames(30);  // half a second: the flash of a quarter second is over, the hit still out
  EXPECT_FALSE(flash->enabled());
  EXPECT_TRUE(hit->gameObject().activeSelf());
  EXPECT_EQ(pools["Axe"]->CountInactive(), 0);
  stage.Frames(36);  // past the hit's second
  EXPECT_FALSE(hit->gameObject().activeSelf());
  EXPECT_EQ(pools["Axe"]->CountInactive(), 1) << "back in the source's pool";
  CombatContext::services.enemyHitEffect({4, 2, 3}, {0, 0, 1}, true, EWeapon::Axe, nullptr, true);
  EXPECT_EQ(ActiveHit(), hit) << "taken again";
  EXPECT_TRUE(flash->enabled()) << "it flashes again";
}

TEST(HitEffect, AHitWithoutAPositiveTimeoutStaysOutAndSaysSo) {
  CombatStage stage([](CombatStage& s) { s.pools->defaultHitPrefab = WeaponTemplates::Find("effects/Hit"); });
  engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  CombatContext::services.enemyHitEffect({0, 1, 0}, Vector3::zero, false, EWeapon::Bow, nullptr, false);
  AttackHit* hit = ActiveHit();
  ASSERT_TRUE(hit);
  EXPECT_NEAR(engine::Quaternion::Angle(hit->transform().rotation(), engine::Quaternion::identity), 0, 1e-3f)
      << "no movement: no turn";
  hit->gameObject().SetActive(false);
  hit->gameObject().SetActive(true);
  hit->timeout = 0;
  hit->CancelInvoke();
  hit->Play(true, false);
  stage.Frames(60);
  EXPECT_TRUE(hit->gameObject().activeSelf()) << "not released";
}

}  // namespace
