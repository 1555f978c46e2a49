/*
 * Builds a small playable run for each test and records what pickups do to it. SetUp saves the
 * global pickup hooks, replaces them with lambdas that write to the recorder, and creates the
 * scene objects; KillAt and SpawnPickup then feed it, and Frames or Seconds move it forward. The
 * hooks and announcements are static, so TearDown must unsubscribe and restore them before the
 * objects they point to go away. A test that needs other character stats overrides Modifiers,
 * which is read once during SetUp.
 */
#pragma once
// A stage for pickup tests: a fresh engine and run statics, a floor on the ground layer, a playing
// game manager, the pool manager with the stage's pickup templates, the effect hub with its
// collect effects, the pickup manager and a stand-in player (a kinematic body with the pickup
// sphere) whose inventory is a recorder behind the pickups' hooks. Frames are one physics step
// long (50 Hz).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "fx/effect_manager.h"
#include "fx/pickup_effects.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "pickups/pickup_templates.h"
#include "pickups/powerups.h"
#include "progression/challenges_tracker.h"
#include "run/boot/combat_services.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "support/run_fixture.h"
#include "support/stat_run.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

namespace pickuptest {

// These are layer indexes, not masks. A mask is made by shifting, so ground layer 8 becomes bit
// 256.
inline constexpr int kGround = 8, kEnemy = 10, kPlayer = 11, kPickup = 13;
inline constexpr double kFrame = 0.02;

// What the pickups credited to the stand-in inventory.
struct Recorder {
  int xp = 0, silver = 0, gold = 0;
  // The number of credits is kept beside the sum, because one coin of 20 and twenty coins of 1
  // give the same gold.
  int goldCalls = 0;
  // Starts as false, so a Health pickup stays on the ground until a test allows healing.
  bool canHeal = false;
  std::map<EItem, int> items;
  // Kinds are kept in the order of their announcements, repeats included.
  std::vector<EPickup> triggered;
};

class PickupStageTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The values are matched to the members of Saved by position. Several hooks have the same
    // type, so swapping addXp and addSilver here would compile and restore them the wrong way
    // round.
    saved_ = Saved{PickupServices::playerTransform, PickupServices::hasInventory, PickupServices::statusEffects,
                   PickupServices::addXp,           PickupServices::addSilver,    PickupServices::changeGold,
                   PickupServices::canHeal,         PickupServices::itemAmount,   PickupServices::playerXp,
                   PickupServices::getExtraShards,  PickupServices::getExtraGold, PickupServices::getRewardMultiplier};
    // The items' rules by copy count: the stand-in inventory holds counts, not item objects.
    PickupServices::getExtraShards = nullptr;
    PickupServices::getExtraGold = nullptr;
    PickupServices::getRewardMultiplier = nullptr;
    engine::LayerMask::SetLayerName(kGround, "Ground");
    engine::LayerMask::SetLayerName(kEnemy, "Enemy");
    engine::LayerMask::SetLayerName(kPlayer, "Player");
    engine::LayerMask::SetLayerName(kPickup, "Pickup");
    // The check comes first so that a tag which is already registered is not added twice.
    if (!engine::Tags::Exists("Player")) engine::Tags::Add("Player");
    InstallCombatServices();
    DriveClock();
    // Both generators get fixed seeds, so random drops and offsets repeat from run to run. Adding
    // a random draw to the setup shifts the results of the tests that follow it.
    MyRandom::random = std::make_unique<engine::SystemRandom>(1234);
    engine::Random::InitState(99);
    MoneyUtility::ResetState();
    MoneyUtility::Init();

    floor = engine::GameObject::Create("Floor");
    floor->SetLayer(kGround);
    floor->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    // The box is 1 unit high, so a centre at -0.5 puts its top at y 0. Tests use that as the
    // ground height.
    floor->transform().SetPosition({0, -0.5f, 0});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->whatIsGround = 1 << kGround;
    gm->whatIsGroundAndObjects = 1 << kGround;
    gm->whatIsEnemy = 1 << kEnemy;
    gm->StartPlaying();

    pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    // The templates have to be in place before the first frame, when the pools are built from
    // them.
    pools->xpPrefab = PickupTemplates::Xp();
    pools->goldPrefab = PickupTemplates::Gold();
    pools->silverPrefab = PickupTemplates::Silver();
    pools->powerupPrefab = PickupTemplates::Powerup();
    pools->pickupEffectPrefab = PickupTemplates::PickupFlash();
    pools->goldBurstPrefab = PickupTemplates::GoldBurst();
    hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    PickupEffectTemplates::Configure(*hub);
    manager = engine::GameObject::Create("PickupManager")->AddComponent<PickupManager>();
    manager->whatIsPickups = 1 << kPickup;

    // The stand-in player: far away unless a test moves it, so nothing is collected by accident.
    player = engine::GameObject::Create("Player");
    player->SetTag("Player");
    player->SetLayer(kPlayer);
    player->transform().SetPosition({0, 1, -150});
    auto* body = player->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    // The range detector is attached after the tag, layer and kinematic body are set. The sphere
    // is kept because tests read its radius to follow the PickupRange stat.
    sphere = PickupTemplates::AttachDetectPickups(*player)->GetComponent<engine::SphereCollider>();

    // SetUp runs after the fixture is fully constructed, so this virtual call reaches a derived
    // fixture's Modifiers.
    run = std::make_unique<testsupport::StatRun>(Modifiers());
    run->BecomeStagePlayer();
    // The hooks capture plain pointers into the fixture and its run. They are valid only until
    // TearDown, which restores the old hooks before those objects are destroyed.
    Recorder* r = &rec;
    engine::GameObject* p = player;
    PlayerStatusEffects* effects = &run->statusEffects;
    PickupServices::playerTransform = [p]() -> engine::Transform* { return &p->transform(); };
    PickupServices::hasInventory = [] { return true; };
    PickupServices::statusEffects = [effects] { return effects; };
    PickupServices::addXp = [r](int v) { r->xp += v; };
    PickupServices::addSilver = [r](int v) { r->silver += v; };
    PickupServices::changeGold = [r](int v) {
      r->gold += v;
      ++r->goldCalls;
    };
    PickupServices::canHeal = [r] { return r->canHeal; };
    // An item that was never set counts as zero copies, and looking it up does not add an entry.
    PickupServices::itemAmount = [r](EItem item) {
      auto it = r->items.find(item);
      return it == r->items.end() ? 0 : it->second;
    };
    // The member is read on each call, so a test can change the player's xp in the middle and the
    // next kill sees it.
    PickupServices::playerXp = [this]() -> std::optional<int> { return playerXp; };
    Pickup::A_PickupTriggered.Add(this, &PickupStageTest::OnTriggered);

    kind.enemyName = EEnemy::Skeleton;
    kind.xp = 9;
    Frames(1);  // the pools are built when their manager starts
  }

  void TearDown() override {
    // The listener is removed first, since the static announcement would otherwise keep calling a
    // destroyed fixture.
    Pickup::A_PickupTriggered.Remove(this, &PickupStageTest::OnTriggered);
    MoneyUtility::Cleanup();
    MoneyUtility::ResetState();
    ChallengesTracker::modifierNames.clear();
    PickupServices::playerTransform = saved_.playerTransform;
    PickupServices::hasInventory = saved_.hasInventory;
    PickupServices::statusEffects = saved_.statusEffects;
    PickupServices::addXp = saved_.addXp;
    PickupServices::addSilver = saved_.addSilver;
    PickupServices::changeGold = saved_.changeGold;
    PickupServices::canHeal = saved_.canHeal;
    PickupServices::itemAmount = saved_.itemAmount;
    PickupServices::playerXp = saved_.playerXp;
    PickupServices::getExtraShards = saved_.getExtraShards;
    PickupServices::getExtraGold = saved_.getExtraGold;
    PickupServices::getRewardMultiplier = saved_.getRewardMultiplier;
    // The engine's objects go before the run, so components that are torn down here can still
    // reach the stats and status effects the run owns.
    engine::Engine::Reset();
    run.reset();
    RunTest::TearDown();
  }

  // The character's own modifiers for this test's stats (before the stats exist).
  virtual StatModifierList Modifiers() { return {}; }

  // The kind is copied instead of the pointer, because a collected pickup is despawned and may be
  // reused.
  void OnTriggered(Pickup* pickup) { rec.triggered.push_back(pickup->ePickup); }

  // A plain enemy of `kind` standing at `at`, not registered anywhere: only its death is used.
  Enemy* MakeEnemy(engine::Vector3 at, EEnemyFlag flag = EEnemyFlag::None, const EnemyData* data = nullptr) {
    engine::GameObject* go = engine::GameObject::Create("Victim");
    go->transform().SetPosition(at);
    auto* enemy = go->AddComponent<Enemy>();
    // The enemy keeps a pointer to the data, so data passed by a test must outlive the enemy's
    // use.
    enemy->enemyData = data ? data : &kind;
    enemy->enemyFlag = flag;
    return enemy;
  }
  // The kill's announcement, as the enemy raises it once per life.
  Enemy* KillAt(engine::Vector3 at, EEnemyFlag flag = EEnemyFlag::None, const EnemyData* data = nullptr) {
    Enemy* enemy = MakeEnemy(at, flag, data);
    // Listeners take the damage by non-const reference, so it needs a named object rather than a
    // temporary.
    DamageContainer dc;
    // Only the announcement is raised. The enemy's health is untouched and its object stays in the
    // scene.
    Enemy::A_EnemyDied.Raise(enemy, dc);
    return enemy;
  }
  std::vector<Pickup*> XpList() const {
    // The copy keeps the list's order, oldest first, and stays usable when the manager changes its
    // own list during a loop.
    return {manager->xpList->pickupsList.begin(), manager->xpList->pickupsList.end()};
  }
  std::vector<MoneyFlying*> LiveCoins() const {
    std::vector<MoneyFlying*> out;
    // Coins that are back in their pool are inactive and must not be counted as lying in the
    // world.
    for (MoneyFlying* m : engine::FindObjectsOfType<MoneyFlying>())
      if (m->gameObject().activeInHierarchy()) out.push_back(m);
    return out;
  }
  int LiveSilver() const {
    int n = 0;
    for (SilverFlying* s : engine::FindObjectsOfType<SilverFlying>())
      if (s->gameObject().activeInHierarchy()) ++n;
    return n;
  }
  void MovePlayer(engine::Vector3 to) {
    player->transform().SetPosition(to);
    // Physics takes over the new position at once, so queries made before the next step already
    // find the player there.
    engine::Physics::SyncTransforms();
  }
  static void Frames(int n) { engine::Engine::RunFrames(n, kFrame); }
  // Adding a half rounds to the nearest frame. As a float, 10.2 is slightly too small and would be
  // cut to 509 frames without it, but it gives 510.
  static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

  engine::GameObject* floor = nullptr;
  GameManager* gm = nullptr;
  PoolManager* pools = nullptr;
  EffectManager* hub = nullptr;
  PickupManager* manager = nullptr;
  engine::GameObject* player = nullptr;
  engine::SphereCollider* sphere = nullptr;
  std::unique_ptr<testsupport::StatRun> run;
  EnemyData kind;
  Recorder rec;
  // An empty optional is what the hook returns when there is no player xp to read. Tests start at
  // 0.
  std::optional<int> playerXp = 0;

 private:
  struct Saved {
    std::function<engine::Transform*()> playerTransform;
    std::function<bool()> hasInventory;
    std::function<PlayerStatusEffects*()> statusEffects;
    std::function<void(int)> addXp, addSilver, changeGold;
    std::function<bool()> canHeal;
    std::function<int(EItem)> itemAmount;
    std::function<std::optional<int>()> playerXp;
    std::function<int(int)> getExtraShards, getExtraGold;
    std::function<float(int)> getRewardMultiplier;
  } saved_;
};

}  // namespace pickuptest
