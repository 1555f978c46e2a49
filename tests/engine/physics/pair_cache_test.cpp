// The broadphase pair cache that lists each proxy's partners: driven side by side with Bullet's own
// cache through the same adds, moves and removals, it holds the same pairs in the same order and
// leaves the dispatcher's manifolds in the same order, so a step's results cannot tell them apart.
#include "engine/physics/bullet/pair_cache.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::physics_detail::PairCache;

// A collision world over the given pair cache, with a row of sphere objects (not yet added).
struct Scene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  std::unique_ptr<btOverlappingPairCache> cache;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  btSphereShape sphere{1.0f};
  btBoxShape box{btVector3(0.8f, 0.8f, 0.8f)};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<bool> in;

  Scene(std::unique_ptr<btOverlappingPairCache> c, int count) : cache(std::move(c)) {
    broadphase = std::make_unique<btDbvtBroadphase>(cache.get());
    world = std::make_unique<btCollisionWorld>(&dispatcher, broadphase.get(), &config);
    for (int i = 0; i < count; ++i) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(i % 3 == 0 ? static_cast<btCollisionShape*>(&box) : &sphere);
      o->setUserIndex(i);
      objects.push_back(std::move(o));
      in.push_back(false);
    }
  }
  ~Scene() {
    for (size_t i = 0; i < objects.size(); ++i)
      if (in[i]) world->removeCollisionObject(objects[i].get());
  }
  void Place(int i, btVector3 p) {
    objects[static_cast<size_t>(i)]->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
    if (in[static_cast<size_t>(i)]) world->updateSingleAabb(objects[static_cast<size_t>(i)].get());
  }
  void Add(int i) {
    world->addCollisionObject(objects[static_cast<size_t>(i)].get());
    in[static_cast<size_t>(i)] = true;
  }
  void Remove(int i) {
    world->removeCollisionObject(objects[static_cast<size_t>(i)].get());
    in[static_cast<size_t>(i)] = false;
  }
  // The pairs as (object, object) in array order, then the manifolds the same way.
  std::string Order() {
    std::string out;
    const btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      out += std::to_string(a->getUserIndex()) + "-" + std::to_string(b->getUserIndex()) + " ";
    }
    out += "| ";
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      out += std::to_string(m->getBody0()->getUserIndex()) + "-" +
             std::to_string(m->getBody1()->getUserIndex()) + ":" + std::to_string(m->getNumContacts()) + " ";
    }
    return out;
  }
};

TEST(PairCacheTest, KeepsThePairsAndManifoldsInBulletsOrderThroughChurn) {
  constexpr int kObjects = 48;
  Scene plain(std::make_unique<btHashedOverlappingPairCache>(), kObjects);
  auto own = std::make_unique<PairCache>();
  PairCache* cache = own.get();
  Scene listed(std::move(own), kObjects);

  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> where(-5.0f, 5.0f);
  std::uniform_int_distribution<int> which(0, kObjects - 1), what(0, 9);
  for (Scene* s : {&plain, &listed})
    for (int i = 0; i < kObjects; ++i)
      s->Place(i, btVector3(static_cast<float>(i % 8) * 1.5f, 0, static_cast<float>(i / 8) * 1.5f));
  for (int i = 0; i < kObjects; i += 2) plain.Add(i), listed.Add(i);

  int removals = 0;
  for (int round = 0; round < 600; ++round) {
    // A few changes a round, as many objects come and go in a step.
    for (int n = 0; n < 4; ++n) {
      const int i = which(rng), op = what(rng);
      const btVector3 p(where(rng), where(rng) * 0.3f, where(rng));
      for (Scene* s : {&plain, &listed}) {
        if (op < 4) {
          s->Place(i, p);
        } else if (op < 7) {
          if (!s->in[static_cast<size_t>(i)]) s->Place(i, p), s->Add(i);
        } else if (s->in[static_cast<size_t>(i)]) {
          s->Remove(i);
          if (s == &listed) ++removals;
        }
      }
    }
    plain.world->performDiscreteCollisionDetection();
    listed.world->performDiscreteCollisionDetection();
    ASSERT_EQ(listed.Order(), plain.Order()) << "round " << round;
    int partners = 0;
    for (int i = 0; i < kObjects; ++i)
      if (listed.in[static_cast<size_t>(i)])
        partners += cache->PartnerCount(listed.objects[static_cast<size_t>(i)]->getBroadphaseHandle());
    ASSERT_EQ(partners, 2 * cache->getNumOverlappingPairs()) << "round " << round;
  }
  EXPECT_GT(removals, 100);
  EXPECT_GT(cache->pairsRemoved(), 100u) << "the churn ended pairs";
  EXPECT_EQ(cache->pairsAdded() - cache->pairsRemoved(),
            static_cast<uint64_t>(cache->getNumOverlappingPairs()));
}

// One proxy in many pairs at once (the ground under every projectile): removing the others one by
// one, and then it, keeps the order too.
TEST(PairCacheTest, AProxyInManyPairsLeavesInBulletsOrder) {
  constexpr int kObjects = 40;
  Scene plain(std::make_unique<btHashedOverlappingPairCache>(), kObjects);
  Scene listed(std::make_unique<PairCache>(), kObjects);
  for (Scene* s : {&plain, &listed}) {
    s->objects[0]->setCollisionShape(new btBoxShape(btVector3(50, 1, 50)));  // freed below
    for (int i = 0; i < kObjects; ++i)
      s->Place(i, btVector3(i == 0 ? 0.0f : static_cast<float>(i % 7) * 2.5f, i == 0 ? -1.5f : 0.0f,
                            static_cast<float>(i / 7) * 2.5f));
    for (int i = 0; i < kObjects; ++i) s->Add(i);
  }
  for (int step = 0; step < 3; ++step)
    plain.world->performDiscreteCollisionDetection(), listed.world->performDiscreteCollisionDetection();
  ASSERT_EQ(listed.Order(), plain.Order());
  for (int i : {5, 17, 2, 39, 0, 11, 30}) {
    plain.Remove(i), listed.Remove(i);
    plain.world->performDiscreteCollisionDetection(), listed.world->performDiscreteCollisionDetection();
    ASSERT_EQ(listed.Order(), plain.Order()) << "after removing " << i;
  }
  for (Scene* s : {&plain, &listed}) delete s->objects[0]->getCollisionShape();
}

}  // namespace
