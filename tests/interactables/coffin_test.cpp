/*
 * Opens graveyard coffins and gravestones on an enemy stage and checks which ghosts rise, when the
 * cage key appears and how the fog and the pointing arrow change. The coffin fixture replaces the
 * push and arrow services with recorders, so the tests read those effects from lists while the fog
 * is read from the global render settings. A coffin runs from use through its ghosts' deaths to
 * the key being taken, and the other coffins are refused in between. The kind of ghost depends on
 * a shared counter, not on which coffin or stone is used. Time passes only where a test asks for
 * it, so the waits are placed just beyond the moments they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state/run_state.h"
#include "enemies/enemy_stage.h"
#include "engine/render/render.h"
#include "interactables/crypt_interactables.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_cage_key.h"
#include "support/engine_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Four coffins on an enemy stage; the player stands at the origin, the coffins 10 m away.
class CoffinTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    // GhostGrave4 has no data here: the fourth coffin's ghost cannot spawn.
    for (EEnemy e : {EEnemy::GhostGrave1, EEnemy::GhostGrave2, EEnemy::GhostGrave3}) Kind(e, 50);
    // With the player at the origin and the first coffin at (10, 0, 0), the direction away from
    // that coffin is (-1, 0, 0), which the push check relies on.
    RunState::playerPosition = []() -> std::optional<Vector3> { return Vector3(0, 0, 0); };
    CryptServices::pushPlayer = [this](Vector3 v) { pushes.push_back(v); };
    CryptServices::pointArrow = [this](engine::Transform& t, Vector3 offset, float hide, float timeout,
                                       float scale) {
      arrows.push_back(&t);
      EXPECT_EQ(offset, Vector3(0, 4.5f, 0));
      EXPECT_FLOAT_EQ(hide, 0);
      EXPECT_FLOAT_EQ(timeout, 999999);
      EXPECT_FLOAT_EQ(scale, 1);
    };
    // A cleared arrow goes into the same list as a null entry, so the list also keeps the order of
    // pointing and clearing.
    CryptServices::clearArrow = [this] { arrows.push_back(nullptr); };
    // Known start values for the global fog: a coffin changes them and must later bring this
    // density back.
    engine::RenderSettings::fogDensity = 0.002f;
    engine::RenderSettings::fogColor = engine::Color(0.5f, 0.6f, 0.7f, 1);
    for (int i = 0; i < 4; ++i) coffins.push_back(Coffin(Vector3(10.0f * (i + 1), 0, 0)));
    Frames(1);
  }
  void TearDown() override {
    CryptServices::Reset();
    RunState::playerPosition = nullptr;
    EnemyStageTest::TearDown();
  }
  // Builds a coffin with the children it refers to. The object stays inactive until the references
  // are assigned, so the component does not become active with half of them empty. The key starts
  // hidden, because its appearance is what the tests look for.
  InteractableCoffin* Coffin(Vector3 at) {
    GameObject* go = GameObject::Create("Coffin");
    go->transform().SetPosition(at);
    go->SetActive(false);
    auto* coffin = go->AddComponent<InteractableCoffin>();
    GameObject* key = GameObject::Create("Key", &go->transform());
    key->AddComponent<InteractableCageKey>()->eItem = EItem::CryptKey;
    key->SetActive(false);
    coffin->keyPickup = key;
    coffin->zone = GameObject::Create("Zone", &go->transform());
    coffin->zoneRenderer = GameObject::Create("ZoneRenderer", &coffin->zone->transform());
    coffin->minimapIcon = GameObject::Create("Icon", &go->transform());
    GameObject* dome = GameObject::Create("FogOfWar", &go->transform());
    dome->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
    coffin->fogOfWarRenderer = dome->AddComponent<engine::MeshRenderer>();
    coffin->fogOfWarRenderer->SetEnabled(false);
    go->SetActive(true);
    return coffin;
  }
  // Lists the living enemies. Dead ones can still be in the manager's map, and an entry's handle
  // can be empty, so both are skipped.
  std::vector<Enemy*> Ghosts() {
    std::vector<Enemy*> out;
    for (auto& [id, h] : manager->enemies)
      if (Enemy* e = h.get(); e && !e->IsDead()) out.push_back(e);
    return out;
  }
  // Stands in for the detector: it uses the key and then raises the interaction event with the
  // result. The coffin reacts during this event, so calling Interact() alone would not end its
  // encounter here. No frame may run between the two calls, since a used key is destroyed at the
  // end of the frame.
  void TakeKey(InteractableCoffin* coffin) {
    auto* key = coffin->keyPickup->GetComponent<InteractableCageKey>();
    const bool used = key->Interact();
    DetectInteractables::A_Interacted.Raise(key, used);
  }

  std::vector<InteractableCoffin*> coffins;
  std::vector<Vector3> pushes;
  std::vector<engine::Transform*> arrows;
};

TEST_F(CoffinTest, WithOneCurseACoffinReleasesTwoGhostsAndItsKeyOnlyAfterBoth) {
  // One curse gives two ghosts in this test; the count has to be set before the coffin is used.
  gm->bossCurses = 1;
  InteractableCoffin* first = coffins[0];
  ASSERT_TRUE(first->CanInteract());
  ASSERT_TRUE(first->Interact());
  EXPECT_FALSE(first->Interact());
  std::vector<Enemy*> ghosts = Ghosts();
  ASSERT_EQ(ghosts.size(), 2u);
  for (Enemy* g : ghosts) {
    EXPECT_EQ(g->enemyData->enemyName, EEnemy::GhostGrave1);
    EXPECT_TRUE(g->IsBoss());
  }
  // While one coffin's fight runs the others are locked, although they have not been used
  // themselves.
  for (InteractableCoffin* other : {coffins[1], coffins[2], coffins[3]}) EXPECT_FALSE(other->CanInteract());
  EXPECT_FALSE(first->minimapIcon->activeSelf());
  // 0.3 s later the fog comes and the player is pushed away from the coffin, a little upwards.
  Seconds(0.32f);
  // This must stop the test on failure, because pushes[0] is read below.
  ASSERT_EQ(pushes.size(), 1u);
  // The sum (-1, 0.5, 0) has length 1.118, so the push is about (-19.7, 9.8, 0) with a total speed
  // of 22.
  const Vector3 expected = (Vector3(-1, 0, 0) + Vector3(0, 0.5f, 0)).normalized() * 22;
  EXPECT_LT((pushes[0] - expected).magnitude(), 1e-4f);
  EXPECT_TRUE(first->fogOfWarRenderer->enabled());
  Seconds(3.1f);
  // About 3.4 s after the use the fog has reached its full density. The red part went from 0.5 to
  // 0.175, which is 35 % of the start value.
  EXPECT_NEAR(engine::RenderSettings::fogDensity, 0.015f, 1e-6f);
  EXPECT_NEAR(engine::RenderSettings::fogColor.r, 0.5f * 0.35f, 1e-4f) << "65 % toward black";
  EXPECT_NEAR(first->zoneRenderer->transform().localScale().x, 1, 1e-5f);
  // The ghosts are killed one at a time with half a second between, so a key that appeared after
  // the first death would be caught.
  ghosts[0]->Kill("Test");
  Seconds(0.5f);
  EXPECT_FALSE(first->keyPickup->activeSelf()) << "one ghost is still there";
  ghosts[1]->Kill("Test");
  Seconds(0.5f);
  ASSERT_TRUE(first->keyPickup->activeSelf());
  // Comparing the whole list also proves that the arrow was set once and never pointed at anything
  // but the key.
  EXPECT_EQ(arrows, (std::vector<engine::Transform*>{&first->keyPickup->transform()}));
  TakeKey(first);
  EXPECT_FALSE(first->zone->activeSelf());
  EXPECT_FALSE(first->fogOfWarRenderer->gameObject().activeSelf());
  EXPECT_EQ(arrows.back(), nullptr) << "the arrow is cleared";
  EXPECT_TRUE(coffins[1]->CanInteract()) << "the other coffins are free";
  Seconds(3.1f);
  EXPECT_NEAR(engine::RenderSettings::fogDensity, 0.002f, 1e-6f) << "the fog is back";
  // The next coffin releases the next kind.
  ASSERT_TRUE(coffins[1]->Interact());
  // The first two ghosts are dead and therefore not in this list, so it holds just the second
  // coffin's.
  for (Enemy* g : Ghosts()) EXPECT_EQ(g->enemyData->enemyName, EEnemy::GhostGrave2);
}

TEST_F(CoffinTest, ACoffinWhoseGhostCannotSpawnShowsItsKeyAtOnce) {
  testsupport::LogCapture log;
  // Index 3 selects GhostGrave4, the kind SetUp gives no data, so the spawn fails although the
  // coffin itself is used normally.
  InteractableCoffin::currentGhostIndex = 3;
  ASSERT_TRUE(coffins[0]->Interact());
  EXPECT_TRUE(log.Contains("Could not spawn Graveyard coffin ghost."));
  EXPECT_TRUE(Ghosts().empty());
  EXPECT_TRUE(coffins[0]->keyPickup->activeSelf()) << "keys, the boss room and the boss stay reachable";
  TakeKey(coffins[0]);
  EXPECT_TRUE(coffins[1]->CanInteract());
}

// The four kinds repeat: index 4 gives GhostGrave1 again, so a fifth opening still has a valid
// kind.
TEST(CoffinGhosts, TheKindFollowsTheCoffinsOpenedBefore) {
  EXPECT_EQ(InteractableCoffin::GhostKind(0), EEnemy::GhostGrave1);
  EXPECT_EQ(InteractableCoffin::GhostKind(1), EEnemy::GhostGrave2);
  EXPECT_EQ(InteractableCoffin::GhostKind(2), EEnemy::GhostGrave3);
  EXPECT_EQ(InteractableCoffin::GhostKind(3), EEnemy::GhostGrave4);
  EXPECT_EQ(InteractableCoffin::GhostKind(4), EEnemy::GhostGrave1);
}

// Adds nothing to the enemy stage; it gives the gravestone tests a suite name of their own.
class GravestoneTest : public enemytest::EnemyStageTest {};

TEST_F(GravestoneTest, EachGravestoneWakesAStrongerGhostUpToTheRedOne) {
  for (EEnemy e : {EEnemy::Ghost, EEnemy::GreaterGhost, EEnemy::GhostPurple, EEnemy::GhostRed}) Kind(e, 20);
  std::vector<InteractableGravestone*> stones;
  for (int i = 0; i < 5; ++i) {
    auto* stone = GameObject::Create("Gravestone")->AddComponent<InteractableGravestone>();
    // The stones stand at x = 0, 5, 10, 15 and 20 and are used in that order, which is how the
    // newest ghost is recognised below.
    stone->transform().SetPosition(Vector3(5.0f * i, 0, 5));
    stones.push_back(stone);
  }
  EXPECT_TRUE(stones[0]->ShowInDebug());
  EXPECT_EQ(stones[0]->GetDebugName(), "Gravestones");
  // Five stones but four kinds: from the fourth stone on the ghost stays GhostRed instead of
  // starting over.
  const EEnemy expected[] = {EEnemy::Ghost, EEnemy::GreaterGhost, EEnemy::GhostPurple, EEnemy::GhostRed,
                             EEnemy::GhostRed};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(stones[i]->Interact());
    EXPECT_FALSE(stones[i]->gameObject().activeSelf());
    // The newest ghost is the one with the greatest x, as each stone lies 5 m further along x than
    // the one before. Using the stones in another order would pick the wrong ghost.
    Enemy* newest = nullptr;
    for (auto& [id, h] : manager->enemies)
      if (Enemy* e = h.get();
          e && (!newest || e->transform().position().x > newest->transform().position().x))
        newest = e;
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->enemyData->enemyName, expected[i]) << i;
  }
  EXPECT_FALSE(stones[0]->Interact());
  // The refused second use of the first stone must not raise the counter, which stays at the five
  // successful uses.
  EXPECT_EQ(InteractableGravestone::numInteractions, 5);
}

}  // namespace
