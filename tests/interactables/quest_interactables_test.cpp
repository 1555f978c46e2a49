/*
 * Exercises one-off quest objects on an enemy stage: a weapon pickup, a boombox, a locked cage, a
 * character statue that becomes a boss fight, and an egg whose frogs run from the player. Hooks
 * installed by the fixture record unlock attempts, granted weapons, chests and health bars, and
 * answer questions about finished achievements from a list that the tests fill. Most objects are
 * used twice in a row to show that the second use is refused. The statue and egg tests then let
 * time pass, kill the spawned enemies and check what their deaths pay out.
 */
#include "interactables/quest_interactables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/progression_data.h"
#include "core/data/weapon_data.h"
#include "enemies/enemy_stage.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "interactables/charge_shrine.h"
#include "interactables/crypt_interactables.h"
#include "interactables/small_rewards.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The quest objects on an enemy stage; unlocks, weapons, chests and health bars are recorded, and
// the player is a plain object the test moves.
class QuestInteractablesTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    // Records the attempt and reports success, but does not add the name to done. Whether an
    // achievement counts as finished is decided by the test alone, so attempts and finished state
    // can be checked apart.
    RewardServices::tryUnlock = [this](const std::string& n) {
      unlocked.push_back(n);
      return true;
    };
    RewardServices::addWeapon = [this](const WeaponData& w) { weapons.push_back(w.eWeapon); };
    StageServices::isAchievementDone = [this](const std::string& n) {
      return std::find(done.begin(), done.end(), n) != done.end();
    };
    player = GameObject::Create("Player");
    // The hook reads the member when it is called, so objects see the player wherever the test has
    // moved it.
    StageServices::playerObject = [this] { return player; };
    ShrineServices::spawnOpenChest = [this](Vector3 at) {
      chests.push_back(at);
      return true;
    };
    QuestServices::attachEnemyHpBar = [this](Enemy& e) { hpBars.push_back(&e); };
  }
  // The hooks refer to this fixture and must go before it does. The crypt hooks are reset too,
  // although SetUp does not set them, because the cage test installs one that refers to a local.
  void TearDown() override {
    RewardServices::Reset();
    StageServices::Reset();
    ShrineServices::Reset();
    QuestServices::Reset();
    CryptServices::Reset();
    EnemyStageTest::TearDown();
  }
  GameObject* Child(GameObject& parent, const char* name, bool active) {
    GameObject* go = GameObject::Create(name, &parent.transform());
    go->SetActive(active);
    return go;
  }
  // An egg at `at` hatching frogs of a 50 hp kind.
  InteractableEgg* Egg(Vector3 at) {
    GameObject* go = GameObject::Create("Egg");
    go->transform().SetPosition(at);
    // Effect off, renderer and collider on is the unhatched state; hatching has to reverse all
    // three.
    auto* egg = go->AddComponent<InteractableEgg>();
    egg->frogEnemyData = Kind(EEnemy::FrogGreen, 50);
    egg->unlockAchievement = "a_frogEggs";
    egg->renderer = go->AddComponent<engine::MeshRenderer>();
    egg->collider = go->AddComponent<engine::BoxCollider>();
    egg->breakFx = Child(*go, "BreakFx", false);
    return egg;
  }
  // Takes plain pointers out of the egg's handles, in the egg's order. The result stays usable as
  // a fixed list while frogs die and the egg changes its own.
  std::vector<Enemy*> Frogs(const InteractableEgg& egg) {
    std::vector<Enemy*> out;
    for (const auto& h : egg.frogEnemies) out.push_back(h.get());
    return out;
  }

  std::vector<std::string> unlocked, done;
  std::vector<EWeapon> weapons;
  std::vector<Vector3> chests;
  std::vector<Enemy*> hpBars;
  GameObject* player = nullptr;
};

TEST_F(QuestInteractablesTest, TheBananarangGivesItsWeaponOnceAndGoes) {
  registry.AddWeapon(EWeapon::Bananarang);
  GameObject* go = GameObject::Create("Banana");
  auto* banana = go->AddComponent<InteractableBananarang>();
  GameObject* fx = Child(*go, "Fx", false);
  banana->fx = fx;
  // A handle turns false once its object is destroyed, so it can be tested after the frame where
  // go itself must no longer be used.
  engine::Handle<GameObject> object(go);
  EXPECT_TRUE(banana->CanInteract());
  ASSERT_TRUE(banana->Interact());
  // The second use comes before a frame has passed, while the object still exists, so the refusal
  // must come from the banana's own state and not from its destruction.
  EXPECT_FALSE(banana->Interact()) << "a second use changes nothing";
  EXPECT_EQ(unlocked, (std::vector<std::string>{"a_bananarang"}));
  EXPECT_EQ(weapons, (std::vector<EWeapon>{EWeapon::Bananarang}));
  Frames(1);
  EXPECT_FALSE(object) << "destroyed";
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->activeSelf());
  // The effect was a child of the banana. It has to be detached before the banana is destroyed, or
  // it could not go on playing after it.
  EXPECT_EQ(fx->transform().parent(), nullptr) << "the effect stays behind";
}

TEST_F(QuestInteractablesTest, TheBoomboxPlaysOnce) {
  GameObject* go = GameObject::Create("Boombox");
  auto* box = go->AddComponent<InteractableBoombox>();
  GameObject* fx = Child(*go, "Fx", false);
  engine::Handle<GameObject> icon(Child(*go, "Alert", true));
  box->fx = fx;
  box->alertIcon = icon;
  box->music = go->AddComponent<engine::AudioSource>();
  // The boombox switches to a state by name, so the animator needs a controller that holds a state
  // called Play. Idle comes first to give it another state to be in beforehand.
  auto c = std::make_shared<engine::AnimatorController>();
  engine::AnimatorControllerLayer layer;
  layer.name = "Base";
  layer.states = {{"Idle", nullptr, 1}, {"Play", nullptr, 1}};
  c->layers.push_back(layer);
  auto* animator = go->AddComponent<engine::Animator>();
  animator->SetController(c);
  box->animator = animator;
  auto* zone = go->AddComponent<engine::BoxCollider>();  // any component stands in for the zone
  // Disabled here so that finding it enabled later shows that the boombox did it.
  zone->SetEnabled(false);
  box->pauseZone = zone;

  ASSERT_TRUE(box->CanInteract());
  ASSERT_TRUE(box->Interact());
  EXPECT_FALSE(box->CanInteract());
  EXPECT_FALSE(box->Interact());
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Play"));
  EXPECT_TRUE(zone->enabled());
  Frames(1);
  EXPECT_FALSE(icon) << "the alert icon is destroyed";
}

TEST_F(QuestInteractablesTest, TheCageOpensOnlyWithAKeyAndKeepsIt) {
  int keys = 0;
  // The count is captured by reference, so the test hands over a key by changing the variable.
  // Other items answer 0, so the cage has to ask for the right one.
  CryptServices::itemAmount = [&keys](EItem item) { return item == EItem::CageKey ? keys : 0; };
  GameObject* go = GameObject::Create("Cage");
  auto* cage = go->AddComponent<InteractableCage>();
  cage->collider = go->AddComponent<engine::BoxCollider>();
  cage->meshRenderer = go->AddComponent<engine::MeshRenderer>();
  cage->audioSource = go->AddComponent<engine::AudioSource>();
  GameObject* monke = Child(*go, "Monke", false);
  cage->monke = monke;

  EXPECT_FALSE(cage->CanInteract()) << "no key held";
  // A refused use must leave the cage untouched, so that it can still be opened once a key is
  // held.
  EXPECT_FALSE(cage->Interact());
  EXPECT_FALSE(monke->activeSelf());
  keys = 1;
  ASSERT_TRUE(cage->CanInteract());
  ASSERT_TRUE(cage->Interact());
  EXPECT_FALSE(cage->Interact());
  EXPECT_TRUE(monke->activeSelf());
  // The cage's parts are switched off one by one and the object itself stays, because the freed
  // child hangs below it and has to remain active.
  EXPECT_FALSE(cage->collider->enabled());
  EXPECT_FALSE(cage->meshRenderer->enabled());
  EXPECT_FALSE(cage->audioSource->enabled());
  EXPECT_EQ(unlocked, (std::vector<std::string>{"a_monke"}));
  EXPECT_EQ(keys, 1) << "the key is kept";
}

// A statue of a character whose requirement is, or is not, met already: the boss's health, its
// overlay while it fights, and the requirement completed at its death.
TEST_F(QuestInteractablesTest, ACharacterStatuesBossIsStrongerOnceTheCharacterIsUnlocked) {
  auto requirement = std::make_shared<MyAchievement>();
  // This name links the two sides: the statue asks whether it is done to choose the boss's
  // strength, and attempts to unlock it when the boss dies.
  requirement->internalName = "a_test";
  auto character = std::make_shared<CharacterData>();
  character->achievementRequirement = requirement;
  engine::Material* overlay = engine::Material::Create("Quillrun/Standard");

  // Runs one whole fight and returns the boss's maximum health. Checks inside use EXPECT, because
  // a fatal ASSERT returns without a value and would not compile in a lambda that returns a float.
  auto fight = [&](bool met) {
    done.clear();
    if (met) done.push_back("a_test");
    unlocked.clear();
    auto* statue = GameObject::Create("Statue")->AddComponent<InteractableCharacterFight>();
    statue->transform().SetPosition({0, 0, 8});
    statue->character = character;
    statue->enemyData = Kind(EEnemy::SkeletonKing, 100);
    statue->enemyMat2 = overlay;
    EXPECT_TRUE(statue->Interact());
    EXPECT_FALSE(statue->Interact());
    Seconds(1.1f);
    Enemy* boss = statue->myEnemy.get();
    EXPECT_NE(boss, nullptr);
    // A missing boss yields 0, which the assertion on plain catches before it is used as a
    // divisor.
    if (!boss) return 0.0f;
    EXPECT_FLOAT_EQ(boss->teleportTime, 0.25f);
    EXPECT_FALSE(statue->gameObject().activeSelf());
    EXPECT_EQ(boss->renderer->materialCount(), 2) << "its own look and the overlay";
    const float hp = boss->maxHp;
    // Longer than the boss's teleport time of 0.25 s, so it has finished appearing before it is
    // killed.
    Seconds(0.5f);
    boss->Kill("Test");
    EXPECT_EQ(unlocked, (std::vector<std::string>{"a_test"})) << "attempted again when met";
    // Enemies are reused from the pool. An overlay left on the renderer would show up on the next
    // enemy that gets this object.
    EXPECT_EQ(boss->renderer->materialCount(), 1) << "the pooled boss comes back without the overlay";
    Seconds(1);
    return hp;
  };
  const float plain = fight(false);
  const float stronger = fight(true);
  ASSERT_GT(plain, 0);
  // The ratio is compared instead of the health itself, so any scaling applied to both fights
  // cancels out and the bonus of one half remains.
  EXPECT_NEAR(stronger / plain, 1.5f, 1e-3f);
}

TEST_F(QuestInteractablesTest, AnEggHatchesThreeFrogsThatFollowTargetsOfTheirOwn) {
  InteractableEgg* egg = Egg({0, 0, 0});
  player->transform().SetPosition({0, 0, 100});
  ASSERT_TRUE(egg->Interact());
  EXPECT_FALSE(egg->CanInteract());
  EXPECT_FALSE(egg->Interact());
  EXPECT_TRUE(egg->breakFx->activeSelf());
  EXPECT_FALSE(egg->renderer->enabled());
  EXPECT_FALSE(egg->collider->enabled());
  ASSERT_EQ(egg->frogEnemies.size(), 3u);
  // One health bar is attached for each frog, in the order in which the frogs were spawned.
  EXPECT_EQ(hpBars, Frogs(*egg));
  for (int i = 0; i < 3; ++i) {
    Enemy* frog = egg->frogEnemies[static_cast<std::size_t>(i)].get();
    EXPECT_FLOAT_EQ(frog->teleportTime, 0.05f);
    Vector3 flat = frog->transform().position();
    flat.y = 0;  // the spawn puts it on the ground below its point
    EXPECT_LE(flat.magnitude(), 2.01f);
    // Targets are keyed by the frog's pointer. Each frog follows its own target object, numbered
    // from 1, so index 0 belongs to FrogTarget1.
    engine::Transform* target = egg->frogTargets.at(frog).target.get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->gameObject().name(), "FrogTarget" + std::to_string(i + 1));
    EXPECT_EQ(frog->followTarget.get(), target);
    EXPECT_EQ(frog->state, EEnemyState::FollowTarget);
  }
}

// The steering of one frog, a row per case: the player far, near, the frog near the stage's side.
TEST_F(QuestInteractablesTest, AFrogRoamsWhileThePlayerIsFarAndFleesWhenItIsNear) {
  InteractableEgg* egg = Egg({0, 0, 0});
  player->transform().SetPosition({0, 0, 100});
  ASSERT_TRUE(egg->Interact());
  Seconds(0.2f);
  // With the component disabled, its own update no longer moves the targets or changes the timers
  // between the direct calls below.
  egg->SetEnabled(false);  // the test steers by hand
  Enemy* frog = egg->frogEnemies[0].get();
  // A reference into the egg's map, so the times written here are the ones that SteerFrog reads,
  // and its changes are visible in return.
  InteractableEgg::FrogContainer& c = egg->frogTargets.at(frog);
  engine::Transform* target = c.target.get();

  // Far: a new random point only when reached or 8 s after the last.
  frog->transform().SetPosition({0, 0, 0});
  target->SetPosition({30, 0, 0});
  // Set to the current time so that the 8 s have not run out; with the target 30 away, neither
  // condition for a new point holds.
  c.lastFoundRandomPositionTime = MyTime::time;
  egg->SteerFrog(*frog, c, {0, 0, 100});
  EXPECT_EQ(target->position(), Vector3(30, 0, 0)) << "neither reached nor 8 s old";
  // In space this point is about 5.2 away (1.5 across, 5 up), but horizontally just 1.5. It counts
  // as reached because height is ignored.
  target->SetPosition({1.5f, 5, 0});
  egg->SteerFrog(*frog, c, {0, 0, 100});
  EXPECT_NE(target->position(), Vector3(1.5f, 5, 0)) << "reached (2 m, horizontally)";
  EXPECT_FLOAT_EQ(c.lastFoundRandomPositionTime, MyTime::time);

  // Near: 20 m ahead, away from the player.
  egg->SteerFrog(*frog, c, {0, 0, -10});
  // The player is at z = -10 and the frog at the origin, so away is +z and the target lands at z =
  // 20.
  EXPECT_LT(Vector3::Distance(target->position(), Vector3(0, 0, 20)), 1e-3f);

  // At the side: this frame it still flees, then it heads for the centre for 10 s.
  frog->transform().SetPosition({195, 0, 0});
  egg->SteerFrog(*frog, c, {180, 0, 0});
  // Player at 180, frog at 195: fleeing 20 further gives 215, outside the stage. The same call
  // sets the lock, so the next one turns round and aims at 195 - 20 = 175.
  EXPECT_LT(Vector3::Distance(target->position(), Vector3(215, 0, 0)), 1e-3f);
  EXPECT_FLOAT_EQ(c.lockDirectionUntilTime, MyTime::time + 10);
  egg->SteerFrog(*frog, c, {180, 0, 0});
  EXPECT_LT(Vector3::Distance(target->position(), Vector3(175, 0, 0)), 1e-3f) << "toward the centre";
  // Ends the lock by hand. The frog is also moved in to 150, since staying near the side would
  // start a new lock; fleeing from 140 then gives 170.
  c.lockDirectionUntilTime = MyTime::time - 0.01f;
  frog->transform().SetPosition({150, 0, 0});
  egg->SteerFrog(*frog, c, {140, 0, 0});
  EXPECT_LT(Vector3::Distance(target->position(), Vector3(170, 0, 0)), 1e-3f) << "fleeing again";
}

TEST_F(QuestInteractablesTest, TheLastFrogGoneCompletesTheEggOrLeavesAChestOnceDone) {
  // The same hunt with the achievement open and done: the first pass must unlock it, the second
  // must leave a chest in its place.
  for (bool already : {false, true}) {
    SCOPED_TRACE(already ? "achievement done" : "achievement open");
    done.clear();
    if (already) done.push_back("a_frogEggs");
    unlocked.clear();
    chests.clear();
    InteractableEgg* egg = Egg({0, 0, 0});
    player->transform().SetPosition({0, 0, 100});
    ASSERT_TRUE(egg->Interact());
    Seconds(0.2f);
    std::vector<Enemy*> frogs = Frogs(*egg);
    ASSERT_EQ(frogs.size(), 3u);
    for (std::size_t i = 0; i < frogs.size(); ++i) {
      // Read before the kill, because afterwards the frog goes back to the pool and its position
      // no longer marks where it died.
      const Vector3 head = frogs[i]->GetHeadPosition();
      frogs[i]->Kill("Test");
      Seconds(0.5f);  // dissolved and back in the pool
      if (i + 1 < frogs.size()) {
        EXPECT_TRUE(unlocked.empty() && chests.empty()) << "frogs left";
        continue;
      }
      if (already) {
        EXPECT_TRUE(unlocked.empty());
        ASSERT_EQ(chests.size(), 1u);
        // The chest appears 2 above the head of the last frog. The tolerance of 0.5 leaves room
        // for slight movement around the moment of death.
        EXPECT_LT(Vector3::Distance(chests[0], head + Vector3(0, 2, 0)), 0.5f);
      } else {
        EXPECT_EQ(unlocked, (std::vector<std::string>{"a_frogEggs"}));
        EXPECT_TRUE(chests.empty());
      }
    }
    // Removes the used egg before the next pass puts a new one at the same point.
    engine::Destroy(&egg->gameObject());
    Frames(1);
  }
}

}  // namespace
