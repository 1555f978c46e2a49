// The probe families' shared steps: the rigged generators against the item procs, the quieted stage
// and its put-back when probes overlap, the target Goblins along the world axis whatever the player
// faces, the counter of hits by source, pinning and moving the player, and the searches.
#include "diagnostics/probes/item_probe_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/util/my_random.h"
#include "diagnostics/booted_stage.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/routines/routines.h"
#include "items/item_utility.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "world/map_generation_controller.h"

namespace {

using engine::Vector3;

TEST(RiggedDrawTest, TheRiggedGeneratorsDecideProcsOnlyInsideTheirCall) {
  MyRandom::random = std::make_unique<engine::SystemRandom>(12345);
  engine::SystemRandom* game = MyRandom::random.get();
  struct Row {
    bool mask;  // MaskProbeRandom, else JoesProbeRandom
    float coefficient, chance;
    bool procs;
  };
  const std::vector<Row> rows{
      {true, 1.0f, 0.5f, true},   {true, 0.5f, 1.0f, true},    {true, 1.0f, 0.2f, false},
      {true, 0.1f, 1.0f, false},  {false, 0.01f, 0.01f, true}, {false, 1.0f, 0.0f, false},
      {false, 0.0f, 1.0f, false},
  };
  for (const Row& row : rows) {
    std::unique_ptr<engine::SystemRandom> rigged;
    if (row.mask)
      rigged = std::make_unique<MaskProbeRandom>();
    else
      rigged = std::make_unique<JoesProbeRandom>();
    const bool procs =
        RiggedDraw(std::move(rigged), [&] { return ItemUtility::TryProc(row.coefficient, row.chance); });
    EXPECT_EQ(procs, row.procs) << (row.mask ? "mask " : "joes ") << row.coefficient << " x " << row.chance;
    EXPECT_EQ(MyRandom::random.get(), game);
  }
  // A call that throws puts the game's generator back too.
  EXPECT_THROW(RiggedDraw(std::make_unique<MaskProbeRandom>(),
                          [] {
                            EXPECT_FLOAT_EQ(static_cast<float>(MyRandom::Get().NextDouble()), 0.2f);
                            throw std::runtime_error("the call failed");
                          }),
               std::runtime_error);
  EXPECT_EQ(MyRandom::random.get(), game);
  // Only the double draw is fixed: integer draws still vary.
  MaskProbeRandom mask;
  std::vector<int> draws;
  for (int i = 0; i < 8; ++i) draws.push_back(mask.Next(1000));
  EXPECT_NE(std::count(draws.begin(), draws.end(), draws.front()), 8);
  MyRandom::random.reset();
}

using Toolkit = harnesstest::BootedStageTest;

MapGenerationController* Controller() {
  return engine::FindObjectOfType<MapGenerationController>();
}

std::vector<WeaponBase*> Weapons() {
  std::vector<WeaponBase*> out;
  for (auto& [kind, weapon] : MyPlayer::Instance->inventory->weaponInventory->weapons)
    out.push_back(weapon.get());
  return out;
}

TEST_F(Toolkit, SearchesQuietingTargetsCountersAndPinningOnALiveStage) {
  Boot();
  MapGenerationController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(EnemyManager::Instance);
  EnemyManager::Instance->enabledWaves = false;

  // An empty stage: ten searches half a second apart, one more wait, then the line.
  controller->StartRoutine([]() -> engine::Routine {
    Enemy* enemy = nullptr;
    co_await SearchLiveEnemy(enemy);
    engine::Log::Info(enemy ? "Test probe: found" : "Burn probe: no live enemy");
    std::vector<engine::Handle<Enemy>> three;
    co_await SearchLiveEnemies(three, 3, 2);
    engine::Log::Info("Lightning probe: targets={0}", static_cast<int>(three.size()));
  }());
  const float started = Now();
  RunSeconds(6.5);
  const auto none = With("Burn probe: no live enemy");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_NEAR(none[0].time - started, 5.0f, 0.05f);
  ASSERT_EQ(Count("Lightning probe: targets=0"), 1);

  // The pair stands along world forward whatever the player faces.
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_NE(player, nullptr);
  player->transform().SetRotation(engine::Quaternion::Euler(0, 135, 0));
  ProbeTargets targets;
  ASSERT_TRUE(targets.SpawnPair(*player));
  const Vector3 at = player->transform().position();
  auto along = [&](Enemy* enemy) { return enemy->transform().position() - at; };
  EXPECT_NEAR(along(targets.Target()).x, 0, 0.05f);
  EXPECT_NEAR(along(targets.Target()).z, 4, 0.05f);
  EXPECT_NEAR(along(targets.Nearby()).x, 0, 0.05f);
  EXPECT_NEAR(along(targets.Nearby()).z, 6, 0.05f);
  EXPECT_EQ(targets.Target()->enemyData->enemyName, EEnemy::Goblin);
  controller->StartRoutine(targets.Settle());
  RunSeconds(ProbeTargets::settleSeconds + 0.1);
  EXPECT_TRUE(targets.Target()->rb->isKinematic());
  const Vector3 stoppedAt = targets.Target()->transform().position();
  RunSeconds(0.5);
  EXPECT_LT(Vector3::Distance(targets.Target()->transform().position(), stoppedAt), 0.01f);
  ASSERT_TRUE(targets.Target()->CanTakeDamage());
  ASSERT_TRUE(targets.Nearby()->CanTakeDamage());

  // The counter takes its own source only, split by target and nearby enemy.
  const int handlers = Enemy::A_Damage.Count();
  {
    SourceCounter counter;
    counter.Subscribe("probe-source", targets.Target(), targets.Nearby());
    for (auto [enemy, source] : {std::pair{targets.Target(), "probe-source"},
                                 {targets.Nearby(), "probe-source"},
                                 {targets.Target(), "other"},
                                 {targets.Target(), "probe-source"}}) {
      DamageContainer dc(0, source);
      dc.damage = 1;
      enemy->DamageExternal(dc);
    }
    EXPECT_EQ(counter.counts().targetHits, 2);
    EXPECT_EQ(counter.counts().nearbyHits, 1);
    EXPECT_EQ(counter.counts().allHits, 3);
    EXPECT_GT(counter.counts().total, 0);
    // Subscribing again starts from zero.
    counter.Subscribe("probe-source", targets.Target());
    EXPECT_EQ(counter.counts().allHits, 0);
  }
  // The handler went with its counter.
  EXPECT_EQ(Enemy::A_Damage.Count(), handlers);

  // Pinning, moving by k along world right and the put-back.
  PinnedPlayer pin;
  engine::Rigidbody* body = PlayerBody(*player);
  ASSERT_NE(body, nullptr);
  const auto constraints = body->constraints();
  ASSERT_TRUE(pin.Pin(*player));
  EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezeAll);
  pin.TeleportBy(3);
  EXPECT_NEAR(Vector3::Distance(body->position(), pin.savedPosition() + Vector3(3, 0, 0)), 0, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(player->transform().position(), body->position()), 0, 1e-3f);
  pin.Restore();
  EXPECT_NEAR(Vector3::Distance(body->position(), pin.savedPosition()), 0, 1e-3f);
  EXPECT_EQ(body->constraints(), constraints);

  // Two overlapping quieted stages: a weapon off before either stays off, each puts back its own,
  // and the waves end as the later one found them.
  EnemyManager::Instance->enabledWaves = true;
  std::vector<WeaponBase*> weapons = Weapons();
  ASSERT_FALSE(weapons.empty());
  weapons.front()->Disable();
  auto probe = [](float startAfter, float holdFor, std::string name) -> engine::Routine {
    co_await engine::RealSeconds(startAfter);
    QuietStage quiet;
    quiet.Quiet(*MyPlayer::Instance);
    engine::Log::Info("Test probe: {0} disabled={1}", name, static_cast<int>(quiet.disabledWeapons().size()));
    co_await engine::RealSeconds(holdFor);
    quiet.Restore();
  };
  controller->StartRoutine(probe(0, 1.0f, "first"));
  controller->StartRoutine(probe(0.5f, 1.0f, "second"));
  RunSeconds(1.2);
  EXPECT_TRUE(EnemyManager::Instance->enabledWaves);  // the first found them on
  RunSeconds(0.5);
  EXPECT_FALSE(EnemyManager::Instance->enabledWaves);  // the second found them off
  EXPECT_EQ(Count("Test probe: first disabled=" + std::to_string(weapons.size() - 1)), 1);
  EXPECT_EQ(Count("Test probe: second disabled=0"), 1);
  EXPECT_FALSE(weapons.front()->enabled);
  for (std::size_t i = 1; i < weapons.size(); ++i) EXPECT_TRUE(weapons[i]->enabled);
}

}  // namespace
