// The menu's scenery: walking figures, alert marks and coin bursts.
#include "ui/menus/menu_scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/random/random.h"
#include "engine/render/render.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/game_statics.h"
#include "support/run_fixture.h"

namespace {

// Builds small scenes for the menu's moving parts and checks them by running whole frames, at 60 a
// second. Scene sets up the walking figures and Figures reads them back as plain numbers; the
// alert, coin burst and attractor tests build their own objects.
class MenuSceneryTest : public testsupport::EngineTest {
 protected:
  // A figure template between two ends 20 units apart.
  MenuEnts* Scene() {
    engine::GameObject* root = engine::GameObject::Create("Scenery");
    engine::GameObject* left = engine::GameObject::Create("Left", &root->transform());
    left->transform().SetPosition({-10, 0, 5});
    engine::GameObject* right = engine::GameObject::Create("Right", &root->transform());
    right->transform().SetPosition({10, 0, 5});
    engine::GameObject* ent = engine::GameObject::Create("Ent", &root->transform());
    // A template scale other than 1 shows that a figure's random size multiplies it. The range
    // test divides by 2 to get that factor back.
    ent->transform().SetLocalScale({2, 2, 2});
    // The fields are filled after the component is added, which is early enough because the
    // figures are made in the first frame a test runs.
    auto* ents = root->AddComponent<MenuEnts>();
    ents->entPrefab = ent;
    ents->leftPos = &left->transform();
    ents->rightPos = &right->transform();
    return ents;
  }
  struct Figure {
    float x, z, scale, speed;
    int dir;
  };
  // Copies values instead of keeping pointers, since the first round's figures are compared after
  // the engine has been reset.
  std::vector<Figure> Figures(const MenuEnts& m) {
    std::vector<Figure> out;
    for (const auto& e : m.ents) {
      const engine::Transform& t = e.obj->transform();
      out.push_back({t.position().x, t.position().z, t.localScale().x, e.speed, e.dir});
    }
    return out;
  }
};

TEST_F(MenuSceneryTest, FiguresFromOneSeedAreTheSameAndStayInTheirRanges) {
  std::vector<Figure> first;
  for (int round = 0; round < 2; ++round) {
    engine::Engine::Reset();
    // Seeding comes after the reset and before the scene, so both rounds draw their random numbers
    // from the same starting point.
    engine::Random::InitState(1234);
    MenuEnts* ents = Scene();
    engine::Engine::RunFrames(1);
    std::vector<Figure> figures = Figures(*ents);
    ASSERT_GE(figures.size(), 1u);
    ASSERT_LE(figures.size(), 6u);
    EXPECT_FALSE(ents->entPrefab->activeSelf()) << "the template is hidden";
    for (const Figure& f : figures) {
      // The factor sets the speed as well: a figure of 0.85 walks 1.19 units a second and one of
      // 1.5 walks 2.1.
      const float r = f.scale / 2;
      EXPECT_GE(r, 0.85f);
      EXPECT_LE(r, 1.5f);
      EXPECT_NEAR(f.speed, r * 1.4f, 1e-5f);
      // Both ends stand at depth 5, so a figure is set back from them by 0 to 50 units.
      EXPECT_GE(f.z, 5.0f);
      EXPECT_LE(f.z, 55.0f);
      EXPECT_TRUE(f.dir == 1 || f.dir == -1);
      // The ends are at -10 and 10. The fastest step is 2.1 / 60 = 0.035 units, so the 0.1 of
      // slack covers a figure that has already walked in this frame.
      EXPECT_GE(f.x, -10.1f);
      EXPECT_LE(f.x, 10.1f);
    }
    if (round == 0) {
      first = figures;
    } else {
      ASSERT_EQ(first.size(), figures.size());
      for (std::size_t i = 0; i < figures.size(); ++i) {
        // Exact float comparison is meant: the same seed must give the same draws in the same
        // order. Speed is left out because it was checked against the scale above.
        EXPECT_EQ(first[i].x, figures[i].x);
        EXPECT_EQ(first[i].z, figures[i].z);
        EXPECT_EQ(first[i].scale, figures[i].scale);
        EXPECT_EQ(first[i].dir, figures[i].dir);
      }
    }
  }
  // Over many seeds every count from 1 to 6 turns up.
  std::vector<int> counts(7, 0);
  // The seeds are fixed numbers, so the spread of counts is the same on each run and not a matter
  // of luck.
  for (int seed = 0; seed < 120; ++seed) {
    engine::Engine::Reset();
    engine::Random::InitState(seed);
    MenuEnts* ents = Scene();
    engine::Engine::RunFrames(1);
    // The number of figures is the slot index, which is why there are seven slots for counts up to
    // 6. Slot 0 would collect empty scenes and has to stay at 0.
    ++counts[ents->ents.size()];
  }
  for (int n = 1; n <= 6; ++n) EXPECT_GT(counts[static_cast<std::size_t>(n)], 0) << n;
  EXPECT_EQ(counts[0], 0);
}

TEST_F(MenuSceneryTest, AFigurePassingAnEndComesInAtTheOtherInTheSameFrame) {
  MenuEnts* ents = Scene();
  engine::Engine::RunFrames(1);
  ASSERT_FALSE(ents->ents.empty());
  // The reference is used across several frames, which holds because the figure that leaves is
  // moved and reused; the list does not change.
  MenuEnts::EntData& walker = ents->ents[0];
  walker.dir = 1;
  walker.speed = 60;  // one unit a frame
  // One step leads to 10.5, past the right end at 10. The figure is put exactly on the left end at
  // -10, so the extra half unit is not carried over.
  walker.obj->transform().SetPosition({9.5f, 0, 7});
  engine::Engine::RunFrames(1);
  EXPECT_FLOAT_EQ(walker.obj->transform().position().x, -10);
  EXPECT_FLOAT_EQ(walker.obj->transform().position().z, 7) << "depth is kept";
  walker.dir = -1;
  // The mirror case: -9.5 steps to -10.5, past the left end, and lands exactly on 10.
  walker.obj->transform().SetPosition({-9.5f, 0, 7});
  engine::Engine::RunFrames(1);
  EXPECT_FLOAT_EQ(walker.obj->transform().position().x, 10);
  // Away from the ends a frame is a plain step, here from 0 to -1 with the direction still at -1.
  walker.obj->transform().SetPosition({0, 0, 7});
  engine::Engine::RunFrames(1);
  EXPECT_FLOAT_EQ(walker.obj->transform().position().x, -1);
}

TEST_F(MenuSceneryTest, AlertMarksShowNewsAndUnvisitedMenus) {
  testsupport::TestSaves saves;
  ProgressionSaveFile& p = *saves.saves.progression;
  engine::GameObject* root = engine::GameObject::Create("Menu");
  // The object stays inactive until the marks and the save flags are in place, because the refresh
  // on enabling reads them.
  root->SetActive(false);
  auto* alerts = root->AddComponent<MenuAlerts>();
  // Marks start switched off, so one that is on afterwards was turned on by the refresh.
  auto mark = [&](const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name, &root->transform());
    o->SetActive(false);
    return o;
  };
  alerts->alertUnlocks = mark("Unlocks");
  alerts->alertQuests = mark("Quests");
  alerts->alertShop = mark("Shop");
  // A mark has two reasons to show: its menu was not visited yet, or it holds something new. The
  // first refresh tests the visit flags alone, with the lists of new items still empty.
  p.menuMeta.hasVisitedUnlocks = true;
  p.menuMeta.hasVisitedShop = true;
  p.menuMeta.hasVisitedQuests = false;
  root->SetActive(true);  // enabling refreshes
  EXPECT_FALSE(alerts->alertUnlocks->activeSelf());
  EXPECT_FALSE(alerts->alertShop->activeSelf()) << "a visited shop without new items";
  EXPECT_TRUE(alerts->alertQuests->activeSelf()) << "unvisited quests, nothing to claim";
  p.menuMeta.hasVisitedQuests = true;
  // Now all three menus count as visited, so the shop and unlock marks can come on only through
  // their new entries, while the quest mark loses its one reason and goes off.
  p.newShopItems.Add("Refresh");
  p.newUnlockables.Add("Sword");
  SaveManager::A_SavesLoaded.Raise();
  EXPECT_TRUE(alerts->alertShop->activeSelf());
  EXPECT_TRUE(alerts->alertUnlocks->activeSelf());
  EXPECT_FALSE(alerts->alertQuests->activeSelf());
  engine::DestroyImmediate(root);
  SaveManager::A_SavesLoaded.Raise();  // unsubscribed with the component
}

// A recording attractor stands for the counter's: the burst registers its first child's particle
// system and the self-destroying clone takes it off again.
TEST_F(MenuSceneryTest, CoinBurstRegistersItsParticlesUntilTheCloneIsGone) {
  engine::GameObject* root = engine::GameObject::Create("Menu");
  auto* particles = root->AddComponent<MenuParticles>();
  // The shared instance is set as soon as the component is added, before any frame has run.
  EXPECT_EQ(MenuParticles::Instance.get(), particles);
  engine::GameObject* effect = engine::GameObject::Create("CoinBurst");
  effect->AddComponent<DestroyAfter>()->lifetime = 0.5f;
  engine::GameObject* coins = engine::GameObject::Create("Coins", &effect->transform());
  struct FakeParticles : engine::Component {};
  coins->AddComponent<FakeParticles>();
  engine::GameObject* parent = engine::GameObject::Create("Effects");
  auto* attractor = engine::GameObject::Create("Counter")->AddComponent<UiParticleAttractor>();
  // The particle system is looked up through a static hook, which lets an empty component play its
  // part. The hook is cleared at the end so that later tests do not inherit it.
  MenuParticles::findParticleSystem = [](engine::GameObject& g) -> engine::Component* { return g.GetComponent<FakeParticles>(); };

  particles->CoinEffect({1, 2, 3});  // nothing set yet
  EXPECT_EQ(parent->transform().childCount(), 0);
  particles->coinEffect = effect;
  particles->cointEffectParent = &parent->transform();
  particles->CoinEffect({1, 2, 3});
  EXPECT_EQ(parent->transform().childCount(), 0) << "no attractor: no burst";
  // With the effect, its parent and the attractor all set, the same call now makes a clone. Each
  // of the calls above lacked at least one of them and did nothing.
  particles->coinAttractor = attractor;
  particles->CoinEffect({1, 2, 3});
  ASSERT_EQ(parent->transform().childCount(), 1);
  engine::Transform* clone = parent->transform().GetChild(0);
  EXPECT_EQ(clone->position(), engine::Vector3(1, 2, 3));
  ASSERT_EQ(attractor->particleSystems.size(), 1u);
  // The attractor must hold the system on the clone's child, not the template's, or it would pull
  // particles that are not on show.
  EXPECT_EQ(attractor->particleSystems[0].get(), clone->GetChild(0)->gameObject().GetComponent<FakeParticles>());
  effect->SetActive(false);  // the template itself never ages
  // 40 frames are 0.67 s, past the clone's lifetime of 0.5 s. Its end must also empty the
  // attractor's list, which would otherwise keep an entry for a system that is gone.
  engine::Engine::RunFrames(40);
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_TRUE(attractor->particleSystems.empty());
  MenuParticles::findParticleSystem = nullptr;
}

TEST_F(MenuSceneryTest, TheAttractorPullsTheCoinsToTheCounterAfterTheirFreeFlight) {
  engine::GameObject* burst = engine::GameObject::Create("Burst");
  auto* ps = burst->AddComponent<engine::ParticleSystem>();
  ps->renderingEnabled = false;
  ps->main.loop = false;
  ps->main.useUnscaledTime = true;
  ps->main.startLifetime = engine::ParticleRange(5);  // longer than the test: only arriving ends them
  ps->main.startSpeed = engine::ParticleRange(100);
  ps->main.gravityModifier = 0;
  ps->emission.rateOverTime = engine::ParticleRange(0);
  // One burst of 10 at time 0, with the steady rate at 0, makes the particle count exact.
  ps->emission.SetBursts({engine::ParticleBurst{0, 10}});
  ps->shape.shapeType = engine::ParticleSystemShapeType::Circle;
  ps->shape.radius = 5;
  ps->Play();
  engine::GameObject* counter = engine::GameObject::Create("Counter");
  counter->transform().SetPosition({400, 300, 0});
  auto* attractor = engine::GameObject::Create("Attractor")->AddComponent<UiParticleAttractor>();
  attractor->target = &counter->transform();
  attractor->AddParticleSystem(ps);
  engine::Engine::RunFrames(6);  // 0.1 s: their own flight
  ASSERT_EQ(ps->particleCount(), 10);
  // Taking the farthest coin makes an upper limit hold for every coin. With no coins left it gives
  // 0, so the counts are checked separately.
  auto farthest = [&] {
    float d = 0;
    for (const engine::Particle& p : ps->particles())
      d = std::max(d, (p.position - engine::Vector3(400, 300, 0)).magnitude());
    return d;
  };
  // The counter is 500 units from the burst. In 0.1 s at speed 100 a coin flies 10 units from a
  // circle of radius 5, so unpulled coins are still at least 485 away.
  const float early = farthest();
  EXPECT_GT(early, 400) << "not pulled during the free flight";
  // 21 frames in all. With the early distance near 500, even the slowest coin has to be within
  // about 400 units by now.
  engine::Engine::RunFrames(15);  // 0.35 s
  EXPECT_LT(farthest(), early * 0.8f) << "pulled toward the counter";
  // This makes 81 frames or 1.35 s, far below the particles' own lifetime of 5 s, so a count of 0
  // cannot come from ageing.
  engine::Engine::RunFrames(60);
  EXPECT_EQ(ps->particleCount(), 0) << "every coin arrived and is gone";
}

}  // namespace
