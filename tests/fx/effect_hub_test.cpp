// The effect hub beyond its drops: its subscriptions, the player's blood, the hit effects on
// enemies, the spawn operations (warnings, item effects, ghosts, rockets, the desert's storm,
// tornadoes and tumbleweeds, quests) and the exploding spider.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/combat_explosion.h"
#include "combat/projectile_rocket.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_special_attack.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "items/item_inventory.h"
#include "items/item_projectile.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "support/run_fixture.h"
#include "ui/hud/item_transfer_icons.h"
#include "world/desert_storm.h"
#include "world/map_generation_controller.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Scripted draws of the shared run generator.
class ScriptedRandom : public engine::SystemRandom {
 public:
  ScriptedRandom() : engine::SystemRandom(0) {}
  double Sample() override { return next; }
  double next = 0;
};

GameObject* Template(const std::string& name) { return GameObject::CreateTemplate(name); }

// A template with an effect player on a particle system that bursts once.
GameObject* EffectTemplate(const std::string& name, bool playOnEnable = false) {
  GameObject* t = Template(name);
  auto* ps = t->AddComponent<engine::ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->emission.rateOverTime = 0;
  ps->emission.SetBursts({{0.0f, 4}});
  t->AddComponent<EffectPlayer>()->playOnEnable = playOnEnable;
  return t;
}

class EffectHubTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    pools = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    hub = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    player = GameObject::Create("Player")->AddComponent<MyPlayer>();
    player->transform().SetPosition({5, 0, 5});
    random = new ScriptedRandom();
    MyRandom::random.reset(random);
  }
  void TearDown() override {
    MyRandom::random.reset();
    RunTest::TearDown();
  }
  // The pools are made when the pool manager starts.
  void StartPools() { engine::Engine::RunFrame(1.0 / 60); }
  void Frames(int n) { engine::Engine::RunFrames(n, 1.0 / 60); }

  Enemy* AddEnemy(Vector3 at) {
    GameObject* go = GameObject::Create("Enemy");
    go->transform().SetPosition(at);
    auto* collider = go->AddComponent<engine::CapsuleCollider>();
    collider->SetRadius(0.5f);
    collider->SetHeight(2);
    Enemy* e = go->AddComponent<Enemy>();
    e->collider = collider;
    return e;
  }

  GameManager* gm = nullptr;
  PoolManager* pools = nullptr;
  EffectManager* hub = nullptr;
  MyPlayer* player = nullptr;
  ScriptedRandom* random = nullptr;
};

// ---- [Lifecycle] ---------------------------------------------------------------------------------
TEST_F(EffectHubTest, OneHubSubscribesTheEightEventsAndLeavesNoneBehind) {
  auto counts = [] {
    return std::vector<int>{Pickup::A_PickupTriggered.Count(), PlayerHealth::A_Heal.Count(),
                            PlayerHealth::A_TakeDamage.Count(), Enemy::A_Damage.Count(),
                            Enemy::A_EnemyDied.Count(), ItemInventory::A_ItemAdded.Count(),
                            ItemInventory::A_ItemRemoved.Count(), MapGenerationController::A_GenerationComplete.Count()};
  };
  const std::vector<int> withOne = counts();
  GameObject* second = GameObject::Create("EffectManager2");
  second->AddComponent<EffectManager>();
  EXPECT_EQ(counts(), withOne) << "a second hub subscribes nothing";
  EXPECT_EQ(EffectManager::Instance.get(), hub);
  Frames(1);
  EXPECT_EQ(GameObject::Find("EffectManager2"), nullptr) << "it destroyed its own object";

  engine::Destroy(&hub->gameObject());
  Frames(1);
  EXPECT_EQ(EffectManager::Instance.get(), nullptr);
  const std::vector<int> without = counts();
  for (std::size_t i = 0; i < withOne.size(); ++i) EXPECT_EQ(without[i], withOne[i] - 1) << "event " << i;
}

// ---- [Player] ------------------------------------------------------------------------------------
TEST_F(EffectHubTest, BloodOnThePlayerPlaysOncePerCooldownOfGameTimeAndFacesAwayFromTheHit) {
  hub->playerDamage = EffectTemplate("Blood");
  int plays = 0;
  DamageContainer dc;
  dc.damage = 12.9f;
  dc.direction = Vector3(1, 0, 0);
  hub->OnDamage(nullptr, dc, false);
  ASSERT_NE(hub->playerDamageFx.get(), nullptr) << "made on the first hit";
  hub->playerDamageFx->A_Played.AddLambda([&] { ++plays; });
  EffectPlayer* blood = hub->playerDamageFx.get();
  EXPECT_EQ(blood->transform().position(), player->transform().position());
  EXPECT_NEAR((blood->transform().forward() - Vector3(-1, 0, 0)).magnitude(), 0, 1e-5f) << "along -direction";

  // Within 0.1 s of game time no second blood; a zero direction faces world forward.
  dc.direction = Vector3::zero;
  hub->OnDamage(nullptr, dc, false);
  EXPECT_EQ(plays, 0);
  MyTime::Update(0.11f);
  hub->OnDamage(nullptr, dc, true);
  EXPECT_EQ(plays, 1);
  EXPECT_NEAR((blood->transform().forward() - Vector3::forward).magnitude(), 0, 1e-5f);
  EXPECT_EQ(hub->playerDamageFx.get(), blood) << "one blood effect, replayed";
  EXPECT_GT(blood->ps->particleCount(), 0) << "its particles played";
}

// ---- [Hit effects] -------------------------------------------------------------------------------
TEST_F(EffectHubTest, HitEffectsOnEnemiesComeFromTheirPoolAtTheirPlace) {
  pools->executeFx = Template("Execute");
  pools->megaCritFx = Template("Megacrit");
  pools->bloodmark = Template("Bloodmark");
  pools->critEffectPrefab = Template("Crit");
  StartPools();
  player->transform().SetPosition({0, 0, 0});
  Enemy* enemy = AddEnemy({4, 0, 0});
  engine::Physics::SyncTransforms();
  const Vector3 towardPlayer = (Vector3(3.5f, 0, 0) + Vector3(4, 0, 0)) * 0.5f;

  struct Case {
    const char* what;
    EDamageEffect effect;
    bool crit;
    const char* shown;  // the pooled object's template, "" for none
    Vector3 at;
  };
  const Case cases[] = {
      {"execute", EDamageEffect::Execute, false, "Execute", {4, 3, 0}},
      {"mega crit", EDamageEffect::Megacrit, true, "Megacrit", towardPlayer},
      {"blood mark on a crit", EDamageEffect::Bloodmark, true, "Bloodmark", enemy->GetCenterPosition()},
      {"crit", EDamageEffect::None, true, "Crit", towardPlayer},
      {"plain hit", EDamageEffect::Poison, false, "", {}},
  };
  auto taken = [&] {
    return pools->executePool->CountAll() + pools->megaCritPool->CountAll() + pools->bloodmarkPool->CountAll() +
           pools->critEffectPool->CountAll();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageContainer dc;
    dc.damageEffect = c.effect;
    dc.crit = c.crit;
    const int before = taken();
    Enemy::A_Damage.Raise(enemy, dc);
    if (!*c.shown) {
      EXPECT_EQ(taken(), before) << "no effect";
      continue;
    }
    EXPECT_EQ(taken(), before + 1);
    GameObject* shown = nullptr;
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
      if (t->name().rfind(c.shown, 0) == 0 && (t->position() - c.at).magnitude() < 1e-4f) shown = &t->gameObject();
    EXPECT_NE(shown, nullptr) << "at " << c.at.x << "," << c.at.y << "," << c.at.z;
  }
}

TEST_F(EffectHubTest, WeaponHitEffectsFaceBackAlongTheMovementAndGoBackToTheirPool) {
  GameObject* hitTpl = Template("Hit");
  hitTpl->AddComponent<AttackHit>()->timeout = 0.3f;
  StartPools();
  hub->EnemyHitEffect({1, 2, 3}, {0, 0, 2}, true, EWeapon::Bow, hitTpl, false);
  AttackHit* hit = hub->attackHit.get();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->transform().position(), Vector3(1, 2, 3));
  EXPECT_NEAR((hit->transform().forward() - Vector3(0, 0, -1)).magnitude(), 0, 1e-5f);
  EXPECT_EQ(EffectManager::weaponNamesCache.at(EWeapon::Bow), "Bow");
  ASSERT_TRUE(pools->projectileHitPools);
  EXPECT_EQ(hit->pool.lock(), pools->projectileHitPools->at("Bow")) << "keyed by the weapon's name";

  hub->EnemyHitEffect({0, 0, 0}, Vector3::zero, false, std::string("Bow"), hitTpl, false);
  EXPECT_EQ(hub->attackHit->transform().rotation(), engine::Quaternion::identity) << "no direction: unturned";
}

// ---- [Warnings] ----------------------------------------------------------------------------------
TEST_F(EffectHubTest, WarningsFromTheirPoolsAndTheActionOfAMissingSphereStillRuns) {
  // No sphere or tube templates: the pools give nothing.
  StartPools();
  int landed = 0;
  EXPECT_EQ(hub->WarningSphere({1, 0, 1}, 3, 0.5f, [&] { ++landed; }), nullptr);
  EXPECT_FALSE(hub->WarningTube({0, 0, 0}, {1, 0, 0}, 1, 10, 0.5f, [&] { ++landed; }));
  Frames(20);
  EXPECT_EQ(landed, 0) << "0.33 s of 0.5";
  MyTime::Pause();
  Frames(30);
  EXPECT_EQ(landed, 0) << "paused game time does not count";
  MyTime::Unpause();
  Frames(20);
  EXPECT_EQ(landed, 1) << "the sphere's action, once; the refused tube's never";
  Frames(60);
  EXPECT_EQ(landed, 1);
}

TEST_F(EffectHubTest, AShownTubeLooksAlongItsDirection) {
  GameObject* tube = Template("Tube");
  tube->AddComponent<TubeWarning>();
  pools->warningTube = tube;
  StartPools();
  int done = 0;
  ASSERT_TRUE(hub->WarningTube({2, 0, 2}, {1, 0, 0}, 1.5f, 12, 0.2f, [&] { ++done; }));
  TubeWarning* shown = engine::FindObjectOfType<TubeWarning>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->transform().position(), Vector3(2, 0, 2));
  EXPECT_NEAR((shown->transform().forward() - Vector3(1, 0, 0)).magnitude(), 0, 1e-5f);
  Frames(20);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(shown->gameObject().activeSelf()) << "back in its pool";
}

// ---- [Item and passive effects] ------------------------------------------------------------------
TEST_F(EffectHubTest, MirrorZapAndPlugEffectsAreMadeOnceAndReplayed) {
  hub->mirrorFx = EffectTemplate("Mirror");
  hub->zapEffect = EffectTemplate("Zap");
  hub->electricPlugFx = EffectTemplate("Plug", true);
  int mirrorPlays = 0, zapPlays = 0;

  hub->SpawnMirrorFx({1, 0, 0}, {0, 0, 1}, 2);
  ASSERT_NE(hub->activeMirrorFx.get(), nullptr);
  EffectPlayer* mirror = hub->activeMirrorFx.get();
  mirror->A_Played.AddLambda([&] { ++mirrorPlays; });
  MyTime::Update(0.2f);
  hub->SpawnMirrorFx({3, 0, 0}, {1, 0, 0}, 4);
  EXPECT_EQ(hub->activeMirrorFx.get(), mirror);
  EXPECT_EQ(mirrorPlays, 1) << "the later call plays it";
  EXPECT_EQ(mirror->transform().position(), Vector3(3, 0, 0));
  EXPECT_EQ(mirror->transform().localScale(), Vector3(4, 4, 4));
  EXPECT_NEAR((mirror->transform().forward() - Vector3(1, 0, 0)).magnitude(), 0, 1e-5f);

  hub->ZapEffect({0, 1, 0});
  EffectPlayer* zap = hub->activeZapFx.get();
  ASSERT_NE(zap, nullptr);
  zap->A_Played.AddLambda([&] { ++zapPlays; });
  MyTime::Update(0.2f);
  hub->ZapEffect({0, 2, 0});
  EXPECT_EQ(hub->activeZapFx.get(), zap);
  EXPECT_EQ(zapPlays, 1);
  EXPECT_EQ(zap->transform().position(), Vector3(0, 2, 0));

  hub->ElectricalPlugEffect();
  EffectPlayer* plug = hub->electricPlugEffect.get();
  ASSERT_NE(plug, nullptr);
  EXPECT_EQ(plug->transform().parent(), &player->transform());
  EXPECT_EQ(plug->transform().localPosition(), Vector3::zero);
  EXPECT_TRUE(plug->ps->isPlaying()) << "it plays when enabled";
  MyTime::Update(0.2f);
  hub->ElectricalPlugEffect();
  EXPECT_EQ(hub->electricPlugEffect.get(), plug);

  // The magnet follows the player.
  hub->magnetFx = Template("Magnet");
  GameObject* magnet = hub->MagnetEffect();
  ASSERT_NE(magnet, nullptr);
  EXPECT_EQ(magnet->transform().parent(), &player->transform());
  EXPECT_EQ(magnet->transform().position(), player->transform().position());
}

TEST_F(EffectHubTest, EffectPlayerPlaysItsParticlesOncePerIntervalAndOnEnable) {
  GameObject* go = engine::Instantiate(*EffectTemplate("Puff", true));
  auto* fx = go->GetComponent<EffectPlayer>();
  ASSERT_EQ(fx->ps.get(), go->GetComponent<engine::ParticleSystem>()) << "its own system, found";
  EXPECT_TRUE(fx->ps->isPlaying()) << "played on enable";
  EXPECT_FALSE(fx->Play()) << "within psMinInterval";
  fx->ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  MyTime::Update(0.1f);
  EXPECT_TRUE(fx->Play()) << "at exactly its next play time";
  EXPECT_EQ(fx->ps->particleCount(), 4);
  MyTime::Update(0.2f);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_FLOAT_EQ(fx->nextPlayTime, MyTime::time + fx->psMinInterval) << "every enable plays";
}

// ---- [Ghosts and rockets] ------------------------------------------------------------------------
TEST_F(EffectHubTest, GhostsLaunchFromThePlayerAndAFullPoolStrengthensAPickedOne) {
  GameObject* ghost = Template("Ghost");
  ghost->AddComponent<ItemProjectile>();
  pools->ghost = ghost;
  StartPools();
  const int capacity = 180;
  for (int i = 0; i < capacity; ++i) hub->SpawnGhostProjectile(5, 10, "Ghost");
  ASSERT_EQ(static_cast<int>(hub->activeGhostProjectiles.size()), capacity);
  ItemProjectile* first = hub->activeGhostProjectiles[0].second.get();
  EXPECT_EQ(first->transform().position(), player->transform().position());
  EXPECT_FLOAT_EQ(first->procCoefficient, 1);
  EXPECT_FLOAT_EQ(first->range, 30);
  EXPECT_FLOAT_EQ(first->damage, 5);

  // Next(180) with a draw of 0.5 picks entry 90 in the order they were first seen.
  random->next = 0.5;
  hub->SpawnGhostProjectile(7, 10, "Ghost");
  EXPECT_EQ(static_cast<int>(hub->activeGhostProjectiles.size()), capacity);
  EXPECT_FLOAT_EQ(hub->activeGhostProjectiles[90].second->damage, 12);
  EXPECT_FLOAT_EQ(hub->activeGhostProjectiles[89].second->damage, 5);
}

TEST_F(EffectHubTest, AGhostWithoutItsProjectileGoesBackAndIsNeverPicked) {
  pools->ghost = Template("Ghost");  // no ItemProjectile
  StartPools();
  hub->SpawnGhostProjectile(5, 10, "Ghost");
  EXPECT_TRUE(hub->activeGhostProjectiles.empty());
  EXPECT_EQ(pools->ghostPool->CountInactive(), 1) << "released";
}

TEST_F(EffectHubTest, RocketsWaitWhilePausedAndLeaveThePlayerOneByOne) {
  GameObject* rocket = Template("HubRocket");
  rocket->AddComponent<Rocket>();
  pools->rocket = rocket;
  StartPools();
  random->next = 0;  // 0.07 s between rockets
  MyTime::Pause();
  hub->SpawnRockets(3, 10, 0.5f, "Rockets");
  auto launched = [] { return static_cast<int>(engine::FindObjectsOfType<Rocket>().size()); };
  Frames(5);
  EXPECT_EQ(launched(), 0) << "waits while paused";
  MyTime::Unpause();
  Frames(1);
  EXPECT_EQ(launched(), 1);
  Frames(3);  // 0.05 s
  EXPECT_EQ(launched(), 1);
  Frames(2);
  EXPECT_EQ(launched(), 2);
  Frames(6);
  EXPECT_EQ(launched(), 3);
  Frames(10);
  EXPECT_EQ(launched(), 3);
}

// ---- [Desert and quests] -------------------------------------------------------------------------
TEST_F(EffectHubTest, StormTornadoesTumbleweedsAndQuests) {
  GameObject* storm = Template("Storm");
  storm->AddComponent<DesertStorm>();
  hub->desertStormFx = storm;
  DesertStorm* made = hub->GetDesertStorm();
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->gameObject().activeSelf()) << "made inactive";
  EXPECT_EQ(hub->GetDesertStorm(), made) << "one storm";

  hub->tornado = Template("Tornado");
  hub->SpawnTornadoes(25);
  int tornadoes = 0;
  for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>()) tornadoes += t->name().rfind("Tornado", 0) == 0;
  EXPECT_EQ(tornadoes, 25);

  pools->tumbleweed = Template("Weed");
  StartPools();
  auto weeds = [] {
    int n = 0;
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>()) n += t->name().rfind("Weed", 0) == 0;
    return n;
  };
  hub->SpawnTumbleWeeds(3);
  EXPECT_EQ(weeds(), 3);
  hub->SpawnTumbleWeeds(30);
  EXPECT_EQ(weeds(), 25) << "as many as the pool gives";
  hub->SpawnTumbleWeeds(0);
  hub->SpawnTumbleWeeds(-2);

  hub->luckTomeQuest = Template("LuckQuest");
  hub->luckTomeQuest->transform().SetRotation(engine::Quaternion::Euler(0, 30, 0));
  GameObject* quest = hub->TrySpawnLuckQuest({1, 2, 3});
  ASSERT_NE(quest, nullptr);
  EXPECT_EQ(quest->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(quest->transform().rotation(), engine::Quaternion::Euler(0, 30, 0));
  EXPECT_EQ(hub->TrySpawnLuckQuest({9, 9, 9}), nullptr) << "while it lives";
  engine::Destroy(quest);
  Frames(1);
  EXPECT_NE(hub->TrySpawnLuckQuest({9, 9, 9}), nullptr) << "once it is gone";
  EXPECT_EQ(hub->TrySpawnShotgunQuest({0, 0, 0}), nullptr) << "no template";
}

// ---- [Exploding spider] --------------------------------------------------------------------------
TEST_F(EffectHubTest, TheExploderSpinsGrowsFreezesAndBlowsUp) {
  GameObject* blast = Template("Blast");
  blast->AddComponent<CombatExplosion>();
  hub->americanExplosionEffect = blast;
  hub->americanExplosionEffectStart = Template("Flash");
  StartPools();
  EnemyData data;
  data.damage = 7;
  Enemy* enemy = AddEnemy({10, 0, 0});
  enemy->enemyData = &data;

  // Range(0, 2) of the engine generator decides the turn: find a seed that gives each side.
  for (int want : {0, 1}) {
    SCOPED_TRACE(want);
    int seed = 0;
    for (;; ++seed) {
      engine::Random::InitState(seed);
      if (engine::Random::Range(0, 2) == want) break;
    }
    engine::Random::InitState(seed);
    enemy->gameObject().SetActive(true);
    enemy->transform().SetRotation(engine::Quaternion::identity);
    enemy->transform().SetLocalScale(Vector3::one);
    hub->ExploderEnemy(*enemy);
    EXPECT_TRUE(hub->IsExploding(*enemy));
    Frames(7);  // 0.1167 s: one turn once the spin timer passed 0.1
    const float yaw = enemy->transform().eulerAngles().y;
    const float expectedTurn = 400 * (7.0f / 60);
    EXPECT_NEAR(want == 0 ? yaw : 360 - yaw, expectedTurn, 1.0f);
    EXPECT_NEAR(enemy->transform().localScale().x, 1 + 0.5f * (8.0f / 60) / 0.75f, 0.02f);

    // The player's time freeze holds it.
    auto savedFreeze = RunState::isTimeFreeze;
    RunState::isTimeFreeze = [] { return true; };
    const float held = enemy->transform().localScale().x;
    Frames(30);
    EXPECT_FLOAT_EQ(enemy->transform().localScale().x, held);
    RunState::isTimeFreeze = savedFreeze;
    Frames(50);
    EXPECT_FALSE(hub->IsExploding(*enemy));
    EXPECT_EQ(enemy->transform().localScale(), Vector3::one) << "restored";
    auto blasts = engine::FindObjectsOfType<CombatExplosion>();
    ASSERT_FALSE(blasts.empty());
    EXPECT_FLOAT_EQ(blasts.back()->radius, 8);
    EXPECT_FLOAT_EQ(blasts.back()->playerDamage, 7);
  }

  // Deactivated meanwhile: no blast, and it still leaves the set.
  enemy->gameObject().SetActive(true);
  const std::size_t blastsBefore = engine::FindObjectsOfType<CombatExplosion>().size();
  hub->ExploderEnemy(*enemy);
  enemy->gameObject().SetActive(false);
  Frames(60);
  EXPECT_FALSE(hub->IsExploding(*enemy));
  EXPECT_EQ(engine::FindObjectsOfType<CombatExplosion>().size(), blastsBefore);
}

TEST_F(EffectHubTest, TheExploderFlashesWhiteOverARadiusEightCircleAtItsFeet) {
  GameObject* sphere = Template("Sphere");
  sphere->AddComponent<CircleWarning>();
  pools->warningSphere = sphere;
  hub->americanExplosionEffectStart = Template("Flash");
  StartPools();
  Enemy* enemy = AddEnemy({10, 0, 0});
  GameObject* model = GameObject::Create("Model", &enemy->transform());
  model->transform().SetLocalPosition({0, -0.5f, 0});
  auto* renderer = model->AddComponent<engine::MeshRenderer>();
  engine::Material* base = engine::Material::Create("Quillrun/Standard");
  engine::Material* white = engine::Material::Create("Quillrun/Standard");
  renderer->SetSharedMaterial(base);
  enemy->renderer = renderer;
  enemy->whiteMaterial = white;
  hub->ExploderEnemy(*enemy);
  EXPECT_EQ(renderer->sharedMaterial(), white);
  CircleWarning* circle = engine::FindObjectOfType<CircleWarning>();
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->transform().position(), Vector3(10, -0.5f, 0)) << "at the feet";
  EXPECT_EQ(circle->desiredScale, Vector3::one * 16) << "radius 8";
  EXPECT_FLOAT_EQ(circle->warningTime, 0.75f);
  bool flash = false;
  for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
    flash |= t->name().rfind("Flash", 0) == 0 && t->position() == Vector3(10, -0.5f, 0);
  EXPECT_TRUE(flash) << "the start effect at the feet";
  hub->ExploderEnemy(*enemy);
  EXPECT_EQ(engine::FindObjectsOfType<CircleWarning>().size(), 1u) << "one routine per enemy";
}

TEST_F(EffectHubTest, EachStagesHubStartsWithFreshEffectsStormQuestsAndGhosts) {
  hub->mirrorFx = EffectTemplate("Mirror");
  hub->zapEffect = EffectTemplate("Zap");
  hub->electricPlugFx = EffectTemplate("Plug");
  GameObject* storm = Template("Storm");
  storm->AddComponent<DesertStorm>();
  hub->desertStormFx = storm;
  hub->luckTomeQuest = Template("LuckQuest");
  GameObject* ghost = Template("Ghost");
  ghost->AddComponent<ItemProjectile>();
  pools->ghost = ghost;
  StartPools();
  hub->SpawnMirrorFx({0, 0, 0}, {0, 0, 1}, 1);
  hub->ZapEffect({0, 0, 0});
  hub->ElectricalPlugEffect();
  ASSERT_NE(hub->GetDesertStorm(), nullptr);
  ASSERT_NE(hub->TrySpawnLuckQuest({0, 0, 0}), nullptr);
  hub->SpawnGhostProjectile(1, 5, "Ghost");
  ASSERT_FALSE(hub->activeGhostProjectiles.empty());

  // The next stage's scene brings its own hub.
  engine::Destroy(&hub->gameObject());
  Frames(1);
  auto* next = GameObject::Create("EffectManagerNext")->AddComponent<EffectManager>();
  EXPECT_EQ(EffectManager::Instance.get(), next);
  EXPECT_FALSE(next->activeMirrorFx || next->activeZapFx || next->electricPlugEffect);
  EXPECT_FALSE(next->desertStorm);
  EXPECT_FALSE(next->spawnedLuckTomeObject || next->spawnedShotgunObject || next->spawnedKatanaObject);
  EXPECT_TRUE(next->activeGhostProjectiles.empty());
  EXPECT_FALSE(next->playerDamageFx);
  EXPECT_FLOAT_EQ(next->lastChestAtTime, 0);
  EXPECT_FALSE(next->hasSpawnedFirstEliteChest);
}

// ---- [Determinism] -------------------------------------------------------------------------------
// A seeded fight on a fresh stage: crit effects on enemies at drawn places, ghosts past the pool's
// end, a spider's spin and a rocket volley's launches, all written down.
std::vector<float> SeededFightRecord(uint32_t seed) {
  engine::Engine::Reset();
  testsupport::ResetRunStatics();
  engine::GameObject::Create("Clock")->AddComponent<testsupport::ClockDriver>();
  MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
  engine::Random::InitState(seed);
  GameObject::Create("GameManager")->AddComponent<GameManager>();
  auto* pools = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  auto* hub = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  auto* player = GameObject::Create("Player")->AddComponent<MyPlayer>();
  player->transform().SetPosition({1, 0, 2});
  pools->critEffectPrefab = Template("Crit");
  GameObject* ghost = Template("Ghost");
  ghost->AddComponent<ItemProjectile>();
  pools->ghost = ghost;
  GameObject* rocket = Template("SeededRocket");
  rocket->AddComponent<Rocket>();
  pools->rocket = rocket;
  engine::Engine::RunFrame(1.0 / 60);

  std::vector<float> record;
  std::vector<Enemy*> enemies;
  for (int i = 0; i < 12; ++i) {
    GameObject* go = GameObject::Create("Enemy");
    go->transform().SetPosition({static_cast<float>(MyRandom::Get().NextDouble() * 40 - 20), 0,
                                 static_cast<float>(MyRandom::Get().NextDouble() * 40 - 20)});
    auto* collider = go->AddComponent<engine::CapsuleCollider>();
    Enemy* e = go->AddComponent<Enemy>();
    e->collider = collider;
    enemies.push_back(e);
  }
  engine::Physics::SyncTransforms();
  for (Enemy* e : enemies) {
    DamageContainer dc;
    dc.crit = MyRandom::Get().NextDouble() < 0.5;
    Enemy::A_Damage.Raise(e, dc);
  }
  for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>())
    if (t->name().rfind("Crit", 0) == 0 && t->gameObject().activeInHierarchy())
      for (float v : {t->position().x, t->position().y, t->position().z}) record.push_back(v);
  for (int i = 0; i < 190; ++i) hub->SpawnGhostProjectile(static_cast<float>(i + 1), 10, "Ghost");
  for (const auto& [object, projectile] : hub->activeGhostProjectiles) record.push_back(projectile->damage);
  hub->ExploderEnemy(*enemies[0]);
  hub->SpawnRockets(4, 3, 1, "Rockets");
  for (int frame = 0; frame < 40; ++frame) {
    engine::Engine::RunFrame(1.0 / 60);
    record.push_back(static_cast<float>(engine::FindObjectsOfType<Rocket>().size()));
  }
  record.push_back(enemies[0]->transform().eulerAngles().y);
  return record;
}

TEST_F(EffectHubTest, ASeededFightRepeatsItsPlacementsPicksAndSpins) {
  const std::vector<float> first = SeededFightRecord(77);
  const std::vector<float> second = SeededFightRecord(77);
  ASSERT_GT(first.size(), 190u);
  EXPECT_EQ(first, second);
  EXPECT_NE(SeededFightRecord(78), first) << "the record follows the seed";
}

}  // namespace
