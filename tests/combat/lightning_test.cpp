// Lightning: the strike, the chain's hops and where they stop, and the chain visual's points and
// life.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "combat/chain_lightning.h"
#include "combat/weapon_templates.h"
#include "combat/weapon_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/audio/audio.h"
#include "engine/loop/loop.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// Checks lightning in two parts: the damage a strike and its chain deal, and the visual that draws
// the chain. The damage tests call the weapon helpers directly on dummies, without a weapon, and
// read the hits from a listener that stores one of these records per damage event, in the order
// dealt. The visual tests build their own objects and follow them through engine frames, or
// through being switched off and on, because a visual must show its own look again when it is
// reused.
struct Hit {
  Enemy* enemy;
  float damage;
  float proc;
  EElement element;
  // True when the hit still carries the damage source name that the fixture's Source() writes.
  bool weapon;
};

class LightningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) {
      hits.push_back({e, dc.damage, dc.procCoefficient, dc.element, dc.damageSource == "Source"});
    });
  }
  void TearDown() override { Enemy::A_Damage.Clear(); }
  // Sets the damage outright, so a hop can be checked as a plain fraction of it: 40 gives 20.
  DamageContainer Source(float damage) {
    DamageContainer dc(1, "Source");
    dc.damage = damage;
    return dc;
  }

  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  std::vector<Hit> hits;
};

TEST_F(LightningTest, AChainHitsEveryOtherEnemyOnceForHalfTheSourceHitAndStopsWhenNoneIsLeft) {
  Enemy* first = stage->AddDummy({0, 1, 0}, 1000);
  Enemy* a = stage->AddDummy({2, 1, 0}, 1000);
  Enemy* b = stage->AddDummy({0, 1, 2}, 1000);
  stage->AddDummy({40, 1, 0}, 1000);  // out of reach
  DamageContainer dc = Source(40);
  // Three hops are allowed but just two other enemies stand within 5 units, so the chain ends
  // early instead of going back to one it has already hit.
  WeaponUtility::LightningStrike(*first, 3, dc, 5, 0.25f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].enemy, first);
  EXPECT_FLOAT_EQ(hits[0].damage, 40);
  std::vector<Enemy*> hopped = {hits[1].enemy, hits[2].enemy};
  // Both candidates are 2 units from the first enemy, so either may come first.
  EXPECT_TRUE((hopped == std::vector<Enemy*>{a, b}) || (hopped == std::vector<Enemy*>{b, a}));
  for (size_t i = 1; i < hits.size(); ++i) {
    EXPECT_FLOAT_EQ(hits[i].damage, 20) << "half the source hit on every hop, never halved again";
    EXPECT_FLOAT_EQ(hits[i].proc, 0.25f);
    EXPECT_EQ(hits[i].element, EElement::Lightning);
  }
}

TEST_F(LightningTest, AChainWhoseOnlyCandidateIsDyingStops) {
  Enemy* first = stage->AddDummy({0, 1, 0}, 1000);
  Enemy* dying = stage->AddDummy({2, 1, 0}, 1000);
  stage->AddDummy({4, 1, 0}, 1000);  // in reach of the dying one only
  // The dying enemy is 2 units away, within the reach of 2.5; the one behind it is 4 away. A chain
  // that passed through the dying one would reach the last and leave a hit.
  dying->isDyingNextFrame = true;
  WeaponUtility::ChainLightning(*first, 3, 2.5f, Source(10), 1);
  // Also shows that ChainLightning itself deals nothing to the enemy it starts from; that hit
  // belongs to LightningStrike.
  EXPECT_TRUE(hits.empty());
}

TEST_F(LightningTest, WithoutVisualsTheDamageIsStillDealt) {
  Enemy* first = stage->AddDummy({0, 1, 0}, 1000);
  stage->AddDummy({2, 1, 0}, 1000);
  DamageContainer dc = Source(8);
  WeaponUtility::LightningStrike(*first, 1, dc, 5, 1);
  // The strike on the first enemy plus its one hop, which deals half of 8.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_FLOAT_EQ(hits[1].damage, 4);
}

TEST_F(LightningTest, AChainVisualDrawsItsPointsAndLivesBriefAfterItsLastSet) {
  auto* go = engine::GameObject::Create("Chain");
  auto* line = go->AddComponent<engine::LineRenderer>();
  auto* chain = go->AddComponent<ChainLightning>();
  chain->Set({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(line->positionCount(), 3);
  engine::Engine::RunFrames(6);  // 0.1 s
  chain->Set({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}});
  EXPECT_EQ(line->positionCount(), 4);
  EXPECT_FLOAT_EQ(line->GetPosition(0).x, 5);
  engine::Engine::RunFrames(6);  // 0.1 s after the second Set
  // By now 0.2 s have passed since the first Set but 0.1 s since the second, so a Set must restart
  // the life. The next six frames bring it to 0.2 s, and the visual is off.
  EXPECT_TRUE(go->activeSelf());
  engine::Engine::RunFrames(6);
  EXPECT_FALSE(go->activeSelf());
  std::vector<Vector3> many(65, Vector3{1, 2, 3});
  // A Set on a switched-off visual switches it on again and keeps every point of a long chain.
  chain->Set(many);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(line->positionCount(), 65);
}

// A tinted use recolours the visual's particles and line (alphas kept) and voices it; back in the
// pool it shows its own look again, so the next, built-in use is untouched.
TEST_F(LightningTest, AContentLookLastsUntilTheVisualIsSwitchedOff) {
  engine::GameObject* go = engine::Instantiate(*WeaponTemplates::Find("effects/ChainLightning"));
  go->SetActive(true);
  // Placed on a child object, so Apply has to look below the root to find it.
  auto* spark = engine::GameObject::Create("Spark", &go->transform())->AddComponent<engine::ParticleSystem>();
  spark->main.startColor = engine::Color(0.2f, 0.3f, 0.4f, 0.5f);
  auto* line = go->GetComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr) << "the chain is an engine line";
  // Taken before Apply, as the reference for both the kept alphas and the restored colours.
  const engine::Color lineStart = line->startColor, lineEnd = line->endColor;
  auto* source = go->AddComponent<engine::AudioSource>();
  engine::AudioClip* own = *engine::AudioClip::Create("own", 800, 1, 8000);
  std::ifstream file(std::string(QUILLRUN_SOURCE_DIR) + "/content/audio/zap.ogg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The clip is loaded under the name that Apply is given below, which is how the look finds it.
  auto loaded = engine::AudioClip::LoadOggFromMemory("test-zap", bytes);
  ASSERT_TRUE(loaded) << loaded.message();
  engine::AudioClip* zap = *loaded;
  source->clip = own;
  source->pitch = 1.3f;
  const engine::Color tint(1, 0, 0.5f, 1);
  VantreloLightningAppearance::Apply(*go, tint, "test-zap");
  auto* look = go->GetComponent<VantreloLightningAppearance>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->particles.size(), 1u);
  // The particles take the tint whole, so alpha goes from 0.5 to 1, while the line below takes the
  // tint's red, green and blue and keeps its own alphas.
  EXPECT_EQ(spark->main.startColor, tint);
  EXPECT_TRUE(spark->isPlaying()) << "stopped and played again";
  EXPECT_EQ(line->startColor, engine::Color(1, 0, 0.5f, lineStart.a));
  EXPECT_EQ(line->endColor, engine::Color(1, 0, 0.5f, lineEnd.a));
  EXPECT_EQ(source->clip.get(), zap);
  EXPECT_FLOAT_EQ(source->pitch, 1);
  EXPECT_TRUE(look->configured);

  // Switching the object off is what undoes the look: colours, clip and pitch all return, and
  // configured turns false so that the next Apply starts from the visual's own values.
  go->SetActive(false);
  EXPECT_EQ(spark->main.startColor, engine::Color(0.2f, 0.3f, 0.4f, 0.5f));
  EXPECT_EQ(line->startColor, lineStart);
  EXPECT_EQ(line->endColor, lineEnd);
  EXPECT_EQ(source->clip.get(), own);
  EXPECT_FLOAT_EQ(source->pitch, 1.3f);
  EXPECT_FALSE(look->configured);
  go->SetActive(true);
  EXPECT_EQ(line->startColor, lineStart) << "a built-in use next shows its own colours";
  // A sound without a tint leaves the colours alone.
  VantreloLightningAppearance::Apply(*go, std::nullopt, "test-zap");
  EXPECT_EQ(line->startColor, lineStart);
  EXPECT_EQ(source->clip.get(), zap);
}

}  // namespace
