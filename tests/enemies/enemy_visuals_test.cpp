// The enemy's look: the slot order of its debuff table, the tint that follows the table's first
// entry, the invulnerability rim, the dissolve that waits while paused, and the icon row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "enemies/debuff_table.h"
#include "enemies/enemy_dissolve.h"
#include "enemies/enemy_renderer.h"
#include "enemies/enemy_status_symbols.h"
#include "enemy_stage.h"
#include "engine/render/render.h"

using namespace enemytest;

namespace {

// ---- The table --------------------------------------------------------------------------------

std::string Order(const SlotOrderTable<char, int>& t) {
  std::string out;
  for (const auto& [key, value] : t) out += key;
  return out;
}

TEST(SlotOrderTable, IteratesInInsertionOrderAndRefillsTheMostRecentlyFreedSlot) {
  struct Case {
    const char* steps;  // +k adds k, -k removes k, ! clears
    const char* order;
  };
  const Case table[] = {
      {"+d+a+c", "dac"},             // insertion order, not key order
      {"+d+a+c-d+b", "bac"},         // b takes d's slot
      {"+d+a+c-a-d+x+y", "xyc"},     // the freed slots are refilled last-freed first
      {"+d+a+c-a-d+x+y+z", "xycz"},  // then the table grows at its end
      {"+d+a-a+a", "da"},            // a key removed and added again keeps its old place
      {"+d+a+c-a!+c+a", "ca"},       // clearing forgets the freed slots
      {"+a+a+b", "ab"},              // adding a present key changes nothing
      {"-a+b", "b"},                 // removing a missing key frees nothing
  };
  for (const Case& c : table) {
    SlotOrderTable<char, int> t;
    int value = 0;
    for (const char* s = c.steps; *s; ++s) {
      if (*s == '!') {
        t.clear();
      } else if (*s == '+') {
        t[*++s] = ++value;
      } else {
        t.erase(*++s);
      }
    }
    EXPECT_EQ(Order(t), c.order) << c.steps;
    EXPECT_EQ(t.size(), std::string(c.order).size()) << c.steps;
  }
}

TEST(SlotOrderTable, FindsAndReportsPresence) {
  SlotOrderTable<char, int> t;
  t['q'] = 7;
  auto [it, created] = t.try_emplace('q');
  EXPECT_FALSE(created);
  EXPECT_EQ(it->second, 7);
  EXPECT_EQ(t.count('q'), 1u);
  EXPECT_TRUE(t.find('z') == t.end());
  EXPECT_EQ(t.erase('q'), 1u);
  EXPECT_TRUE(t.empty());
  EXPECT_TRUE(t.find('q') == t.end());
}

// ---- The tint ---------------------------------------------------------------------------------

engine::Color Hex(std::string_view hex) {
  return MyColorUtility::GetHexToColor(hex);
}

class EnemyLookTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    e = Risen();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->enemyRenderer);
    ASSERT_TRUE(e->renderer);
    e->hp = e->maxHp = 1e6f;
    manager->nextDebuffTickTime = 1e9f;  // the test ticks by hand
  }
  void Add(EDebuff kind, float seconds) {
    e->AddDebuff(kind, nullptr, seconds, 1);
    Frames(1);
    manager->nextDebuffTickTime = 1e9f;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) e->DebuffTick();
  }
  engine::MaterialPropertyBlock Block() const {
    engine::MaterialPropertyBlock block;
    e->renderer->GetPropertyBlock(block);
    return block;
  }
  engine::Color Specular() const { return Block().GetColor(EnemyRenderer::specularColorKey); }
  engine::Color Albedo() const { return Block().GetColor(EnemyRenderer::albedoColorKey); }
  std::string Kinds() const {
    std::string out;
    for (const auto& [kind, debuff] : e->debuffs) out += std::string(engine::EnumName(kind)) + " ";
    return out;
  }

  Enemy* e = nullptr;
};

TEST_F(EnemyLookTest, TheFirstEntryOfTheTableChoosesTheTint) {
  const engine::Color freeze = Hex(EnemyRenderer::freezeColorSpecularHex);
  const engine::Color stun = Hex(EnemyRenderer::stunColorSpecularHex);
  Add(EDebuff::Freeze, 1);  // 2 ticks
  Add(EDebuff::Stun, 3);    // 6 ticks
  EXPECT_EQ(Kinds(), "Freeze Stun ");
  EXPECT_EQ(Specular(), freeze) << "the freeze came first";
  EXPECT_EQ(Albedo(), Hex(EnemyRenderer::freezeColorAlbedoHex));
  Ticks(2);
  EXPECT_EQ(Kinds(), "Stun ");
  EXPECT_EQ(Specular(), stun) << "the freeze ended: the stun shows";
  EXPECT_EQ(Albedo(), Hex(EnemyRenderer::stunColorAlbedoHex));

  // A burn added now takes the freeze's freed first slot, ahead of the stun: it keeps the colours
  // chosen so far, so the stunned enemy looks untinted.
  Add(EDebuff::Burn, 3);
  EXPECT_EQ(Kinds(), "Burn Stun ");
  EXPECT_EQ(Specular(), EnemyRenderer::untintedSpecular);
  EXPECT_EQ(Albedo(), EnemyRenderer::untintedAlbedo);
}

TEST_F(EnemyLookTest, AKindAddedAfterARemovalTakesTheFreedSlot) {
  Add(EDebuff::Burn, 1);  // 2 ticks
  Add(EDebuff::Freeze, 4);
  EXPECT_EQ(Kinds(), "Burn Freeze ");
  EXPECT_EQ(Specular(), EnemyRenderer::untintedSpecular) << "the burn leads, not the freeze";
  Ticks(2);
  EXPECT_EQ(Specular(), Hex(EnemyRenderer::freezeColorSpecularHex));
  Add(EDebuff::Stun, 4);  // into the burn's slot, before the freeze
  EXPECT_EQ(Kinds(), "Stun Freeze ");
  EXPECT_EQ(Specular(), Hex(EnemyRenderer::stunColorSpecularHex));
  Add(EDebuff::Poison, 4);  // no freed slot left: at the end
  EXPECT_EQ(Kinds(), "Stun Freeze Poison ");
}

TEST_F(EnemyLookTest, PendingKindsApplyInTheOrderTheyWereAskedFor) {
  // Asked in one step, stun before freeze: the stun is applied first and leads the table, whatever
  // the kinds' values are.
  e->AddDebuff(EDebuff::Stun, nullptr, 2, 1);
  e->AddDebuff(EDebuff::Freeze, nullptr, 2, 1);
  Frames(1);
  EXPECT_EQ(Kinds(), "Stun Freeze ");
  EXPECT_EQ(Specular(), Hex(EnemyRenderer::stunColorSpecularHex));
}

TEST_F(EnemyLookTest, EchoColoursUnlessAFreezeOrStunLeads) {
  const engine::Color echo = Hex(EnemyRenderer::echoColorSpecularHex);
  const engine::Color freeze = Hex(EnemyRenderer::freezeColorSpecularHex);
  struct Case {
    std::vector<EDebuff> kinds;
    engine::Color specular;
  };
  const Case cases[] = {
      {{EDebuff::Freeze, EDebuff::Echo}, freeze},
      {{EDebuff::Echo, EDebuff::Freeze}, echo},
      {{EDebuff::Poison, EDebuff::Echo}, echo},
      {{EDebuff::Burn}, EnemyRenderer::untintedSpecular},
  };
  for (const Case& c : cases) {
    e->ClearAllDebuffs();
    for (EDebuff kind : c.kinds) Add(kind, 4);
    EXPECT_EQ(Specular(), c.specular) << Kinds();
  }
}

TEST_F(EnemyLookTest, TheTintIsWrittenOnlyWhenTheSpecularColourChanges) {
  Add(EDebuff::Echo, 4);
  ASSERT_EQ(Specular(), Hex(EnemyRenderer::echoColorSpecularHex));
  // Mark the block; a refresh that leaves the specular colour as it is must not rewrite it.
  engine::MaterialPropertyBlock block = Block();
  const engine::Color marker(0.25f, 0.5f, 0.75f, 1);
  block.SetColor(EnemyRenderer::albedoColorKey, marker);
  e->renderer->SetPropertyBlock(block);
  Add(EDebuff::Poison, 4);
  EXPECT_EQ(Albedo(), marker);
  Add(EDebuff::Stun, 4);  // behind the echo: still the echo colours
  EXPECT_EQ(Albedo(), marker);
  e->RemoveDebuff(EDebuff::Echo, false);  // the poison now leads: untinted, a new specular colour
  EXPECT_EQ(Specular(), EnemyRenderer::untintedSpecular);
  EXPECT_EQ(Albedo(), EnemyRenderer::untintedAlbedo);
}

TEST_F(EnemyLookTest, InvulnerabilityShowsACyanRimAndASpawnClearsTheBlock) {
  e->MakeInvulnerable(true);
  EXPECT_EQ(Block().GetColor(EnemyRenderer::rimColorKey), engine::Color(0, 1, 1, 1));
  e->MakeInvulnerable(false);
  EXPECT_EQ(Block().GetColor(EnemyRenderer::rimColorKey), engine::Color(0, 1, 1, 0));
  Add(EDebuff::Freeze, 4);
  e->ReleaseToPool();
  Enemy* again = Spawn();
  ASSERT_EQ(again, e) << "the same pooled object";
  EXPECT_FALSE(Block().HasProperty(EnemyRenderer::rimColorKey));
  Add(EDebuff::Freeze, 4);
  EXPECT_EQ(Specular(), Hex(EnemyRenderer::freezeColorSpecularHex)) << "a new life tints again";
}

// ---- Dissolve ----------------------------------------------------------------------------------

TEST_F(EnemyLookTest, TheDissolveWaitsWhilePausedAndResumesWhereItWas) {
  bool released = false;
  Enemy::A_EnemyReleasedFromPool.AddLambda([&](Enemy* gone) { released = released || gone == e; });
  e->Kill("test");
  ASSERT_TRUE(e->dissolve);
  Frames(5);  // 0.1 s of 0.3
  const float part = e->dissolve->dissolveAmount;
  EXPECT_GT(part, 0.2f);
  EXPECT_LT(part, 0.5f);
  EXPECT_FLOAT_EQ(Block().GetFloat(EnemyDissolve::dissolveAmountKey), part);
  EXPECT_FLOAT_EQ(Block().GetFloat(EnemyDissolve::displacementKey), part * EnemyDissolve::displaceTarget);
  MyTime::Pause();
  Frames(50);
  EXPECT_FLOAT_EQ(e->dissolve->dissolveAmount, part);
  EXPECT_FALSE(released);
  MyTime::Unpause();
  Frames(20);
  EXPECT_TRUE(released);
  EXPECT_FLOAT_EQ(e->dissolve->dissolveAmount, 1);
}

// ---- Icons ------------------------------------------------------------------------------------

TEST(EnemyStatusSymbolsRow, TheIconsOfTheFlagsAreCentredInOrder) {
  engine::Engine::Reset();
  engine::GameObject* row = engine::Instantiate(EnemyStatusSymbols::CreateTemplate());
  EnemyStatusSymbols* s = row->GetComponent<EnemyStatusSymbols>();
  ASSERT_NE(s, nullptr);
  const float d = s->size + s->padding;
  struct Case {
    bool elite, boss, challenge;
    std::vector<float> x;  // of the shown icons, elite, boss, challenge
  };
  const Case cases[] = {
      {true, false, false, {0}},
      {true, true, false, {-d / 2, d / 2}},
      {false, true, true, {-d / 2, d / 2}},
      {true, true, true, {-d, 0, d}},
      {false, false, false, {}},
  };
  for (const Case& c : cases) {
    s->Set(c.elite, c.boss, c.challenge);
    std::vector<float> x;
    for (const auto* icon : {&s->elite, &s->boss, &s->challenge}) {
      if ((*icon)->activeSelf()) x.push_back((*icon)->transform().localPosition().x);
    }
    ASSERT_EQ(x.size(), c.x.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-5f) << i;
    EXPECT_EQ(s->bossMinimapIcon->activeSelf(), c.boss);
  }
  engine::Engine::Reset();
}

TEST_F(EnemyLookTest, AnEliteBossCarriesTwoIconsOverItsHead) {
  Enemy* boss = Spawn({5, 0, 5}, EEnemyFlag::Boss | EEnemyFlag::Elite, 0, true);
  ASSERT_NE(boss, nullptr);
  ASSERT_TRUE(boss->statusSymbols) << "the stage's pools carry the shared icon row";
  EXPECT_EQ(boss->statusSymbols->ActiveCount(), 2);
  EXPECT_TRUE(boss->statusSymbols->bossMinimapIcon->activeSelf());
  const float over = boss->statusSymbols->transform().position().y - boss->GetFeetPosition().y;
  EXPECT_NEAR(over, boss->meshHeight + 0.5f, 1e-3f);
  EXPECT_FALSE(e->statusSymbols) << "a plain enemy has none";
}

// ---- The crowd in the window ------------------------------------------------------------------

TEST_F(EnemyLookTest, EachKindDrawsAsItsOwnShapeAndColourInOneInstancedCall) {
  engine::RenderOptions o;
  o.headless = true;
  engine::RenderSystem::Initialize(o);
  ASSERT_TRUE(engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders"));
  e->ReleaseToPool();
  auto cubes = Kind(EEnemy::Goblin, 50);
  cubes->shape = "Cube";
  cubes->color = "#20A040";
  auto spheres = Kind(EEnemy::Slime, 50);
  spheres->shape = "Sphere";
  spheres->color = "#3060E0";
  std::vector<Enemy*> crowd;
  for (int i = 0; i < 6; ++i)
    crowd.push_back(Spawn({static_cast<float>(i) * 2, 0, 10}, EEnemyFlag::None, 0, true, cubes.get()));
  for (int i = 0; i < 4; ++i)
    crowd.push_back(Spawn({static_cast<float>(i) * 2, 0, 14}, EEnemyFlag::None, 0, true, spheres.get()));
  Seconds(0.8f);
  crowd[0]->AddDebuff(EDebuff::Freeze, nullptr, 5, 1);  // a tinted enemy stays in its batch
  Frames(1);
  engine::GameObject* cam = engine::GameObject::Create("Cam");
  cam->transform().SetPosition({5, 12, -12});
  cam->transform().SetRotation(engine::Quaternion::Euler(35, 0, 0));
  cam->AddComponent<engine::Camera>();
  engine::RenderSystem::RenderFrame();
  const engine::CameraRecord& c = engine::RenderSystem::lastFrame().cameras.at(0);
  int cubeCount = 0, sphereCount = 0;
  for (const engine::BatchRecord& b : c.batches) {
    // The kinds walk: each draws one of its shape's walk meshes ("Cube_walk1").
    if (b.mesh.starts_with("Cube")) {
      cubeCount += b.instanceCount;
      EXPECT_EQ(b.material.GetColor("_Color"), Hex("#20A040"));
    }
    if (b.mesh.starts_with("Sphere")) {
      sphereCount += b.instanceCount;
      EXPECT_EQ(b.material.GetColor("_Color"), Hex("#3060E0"));
    }
    EXPECT_EQ(b.material.shader, "Quillrun/Enemy");
  }
  EXPECT_EQ(cubeCount, 6);
  EXPECT_EQ(sphereCount, 4);
  for (const engine::DrawRecord& d : c.draws)
    EXPECT_NE(d.material.shader, "Quillrun/Enemy") << d.object << " drawn alone";
  engine::RenderSystem::Shutdown();
}

}  // namespace
