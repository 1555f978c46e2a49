// The gloves' blasts on a small combat stage: who they hit and for how much, their own effect on
// each enemy, their cooldowns and chances, and that no blast sets off another.
#include "items/glove_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/physics/physics.h"
#include "support/item_stage.h"

namespace {

using engine::Vector3;

// -1 means nothing is queued, which keeps it apart from an entry with zero stacks. The tests read
// this straight after the hit, with no step in between, while the debuffs are still waiting to be
// applied.
int PendingStacks(const Enemy& e, EDebuff kind) {
  auto it = e.debuffsToAdd.find(kind);
  return it == e.debuffsToAdd.end() ? -1 : it->second.stacks;
}

// Keeps a copy of every damage record as it is raised, so a test can look at a blast after it is
// over. The lambda holds this object's address, so the destructor has to take it off the static
// event.
struct HitLog {
  struct Hit {
    Enemy* enemy;
    DamageContainer dc;
  };
  std::vector<Hit> hits;
  engine::Event<Enemy*, DamageContainer&>::Token token;
  HitLog() {
    token = Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc}); });
  }
  ~HitLog() { Enemy::A_Damage.RemoveToken(token); }
  std::vector<Hit> From(std::string_view source) const {
    std::vector<Hit> out;
    for (const Hit& h : hits)
      if (h.dc.damageSource == source) out.push_back(h);
    return out;
  }
};

class GloveItemsTest : public testing::Test {
 protected:
  void Make(StatModifierList stats = {}, uint32_t seed = 41) {
    // The old stage is torn down before the new one is built. Assigning alone would construct the
    // second while the first still lives. Enemies and items obtained earlier are gone after this
    // call.
    world.reset();
    world = std::make_unique<itemtest::ItemStage>(seed, std::move(stats));
  }
  void SetUp() override { Make(); }
  void TearDown() override { world.reset(); }

  template <class T>
  T& Hold(EItem item, int copies) {
    world->items().AddItem(item, copies);
    // The cast also checks that the inventory made the expected class for this item id. The object
    // stays the inventory's; tests only change its fields.
    T* held = dynamic_cast<T*>(world->items().GetItem(item));
    EXPECT_NE(held, nullptr);
    return *held;
  }
  // A million hp, so that no blast in these tests kills and the health lost can be read off
  // exactly enough.
  Enemy* Dummy(Vector3 at, float hp = 1e6f) { return world->stage.AddDummy(at, hp); }
  // The struck enemy at `centre` and `others` more around it at `distance`.
  std::vector<Enemy*> Ring(Vector3 centre, int others, float distance) {
    std::vector<Enemy*> enemies{Dummy(centre)};
    for (int i = 0; i < others; ++i) {
      // The others are spread evenly over a full circle, so they are all equally far from the
      // centre and a blast there takes in all of them or none.
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(others);
      enemies.push_back(Dummy(centre + Vector3(std::cos(a), 0, std::sin(a)) * distance));
    }
    return enemies;
  }
  // Goes through the weapon intake, so the gloves held hear the hit by themselves. Tests that need
  // only the glove's reaction call ProcOnHitEffects instead, which leaves the struck enemy without
  // the hit's own damage.
  static void PlayerHit(Enemy& enemy, float damage, bool crit = false) {
    DamageContainer dc(1, "Test");
    dc.damage = damage;
    dc.crit = crit;
    dc.enemy = &enemy;
    enemy.DamageFromPlayerWeapon(dc);
  }

  std::unique_ptr<itemtest::ItemStage> world;
};

TEST_F(GloveItemsTest, TheBloodGloveMarksAndHealsForEachEnemyOfItsBlastThenRests) {
  Hold<ItemGlovesBlood>(EItem::GloveBlood, 2);
  const std::vector<Enemy*> enemies = Ring({0, 1, 20}, 7, 6);
  Dummy({0, 1, 31});  // 11 away: outside the blast
  HitLog log;
  PlayerHit(*enemies[0], 1);
  const auto blast = log.From("GloveBlood");
  ASSERT_EQ(blast.size(), 8u);
  ASSERT_EQ(world->heals.size(), 8u) << "one heal per enemy hit";
  for (const auto& heal : world->heals) {
    EXPECT_FLOAT_EQ(heal.amount, 8) << "7.5 % of 100, half to even";
    EXPECT_TRUE(heal.allowOverheal);
  }
  for (Enemy* e : enemies) {
    EXPECT_EQ(PendingStacks(*e, EDebuff::Bloodmark), 2) << "a stacks";
    // Each enemy loses 3.15 * 2 * 10 = 63, and the struck one 1 more. Floats near a million lie
    // 0.0625 apart and the comparison allows four such steps, 0.25, so that single point is still
    // told apart.
    EXPECT_FLOAT_EQ(e->hp, 1e6f - 3.15f * 2 * 10 - (e == enemies[0] ? 1 : 0))
        << "the blast, and the hit itself";
  }
  world->heals.clear();
  MyTime::time += 8.9f;
  PlayerHit(*enemies[0], 1);
  EXPECT_TRUE(world->heals.empty()) << "resting for 9 s";
  // 9.01 s after the blast. The refused hit at 8.9 s must not have started the rest anew, or this
  // one would be refused too.
  MyTime::time += 0.11f;
  PlayerHit(*enemies[0], 1);
  EXPECT_EQ(world->heals.size(), 8u);
}

TEST_F(GloveItemsTest, TheBlastDoesNotDependOnTheHitThatSetItOffAndRollsItsOwnCrit) {
  struct Case {
    const char* what;
    float triggerDamage;
    bool triggerCrit;
    float critChance;
    float blastDamage;
    bool blastCrit;
  };
  // The first two cases change only the triggering hit, from 1 to a crit of 5000, and the blast
  // stays at 30. The third changes only the player's crit chance, and the blast doubles to 60.
  const Case cases[] = {
      {"a weak hit", 1, false, 0, 30, false},
      {"a crit", 5000, true, 0, 30, false},
      {"a weak hit, the player always crits", 1, false, 1, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new stage for each case, since the crit chance is given when the stage is built. It also
    // starts the glove without a rest left over from the case before.
    Make({MakeStatModifier(EStat::CritChance, EStatModifyType::Flat, c.critChance)});
    Hold<ItemGlovesLightning>(EItem::GloveLightning, 1);
    Enemy* struck = Dummy({0, 1, 20});
    Enemy* near = Dummy({0, 1, 25});
    HitLog log;
    PlayerHit(*struck, c.triggerDamage, c.triggerCrit);
    const auto blast = log.From("GloveLightning");
    ASSERT_EQ(blast.size(), 2u);
    for (const auto& hit : blast) {
      EXPECT_FLOAT_EQ(hit.dc.damage, c.blastDamage);
      EXPECT_EQ(hit.dc.crit, c.blastCrit);
      EXPECT_EQ(hit.dc.procCoefficient, 0);
      EXPECT_EQ(PendingStacks(*hit.enemy, EDebuff::Stun), 1) << "stunned";
    }
    (void)near;
  }
}

TEST_F(GloveItemsTest, ThePoisonGloveGivesTenStacksWhateverItsStackAndHitsHarderWithIt) {
  // Five copies raise the damage from 1.5 * 10 = 15 to 75 an enemy, while the poison stays at 10
  // stacks.
  for (int copies : {1, 5}) {
    SCOPED_TRACE(copies);
    Make();
    Hold<ItemGlovesPoison>(EItem::GlovePoison, copies);
    const std::vector<Enemy*> enemies = Ring({0, 1, 20}, 3, 12);
    HitLog log;
    PlayerHit(*enemies[0], 1);
    ASSERT_EQ(log.From("GlovePoison").size(), 4u) << "its radius is 15";
    for (Enemy* e : enemies) {
      EXPECT_EQ(PendingStacks(*e, EDebuff::Poison), 10);
      EXPECT_FLOAT_EQ(e->hp, 1e6f - 1.5f * static_cast<float>(copies) * 10 - (e == enemies[0] ? 1 : 0));
    }
  }
}

TEST_F(GloveItemsTest, TheCursedGloveProcsRarelyTradesHealthAndDifficultyAndRollsOneCritPerBlast) {
  // Both stats are read before the glove is held, because holding it changes them.
  const float maxHp = world->run.Stat(EStat::MaxHealth);
  const float difficulty = world->run.Stat(EStat::Difficulty);
  ItemGlovesCursed& glove = Hold<ItemGlovesCursed>(EItem::GloveCurse, 1);
  // 0.025 / 8.05 is about 0.0031, the rate that the draws below then measure.
  EXPECT_NEAR(glove.procChance, 0.5f * 0.05f / 8.05f, 1e-7f);
  // A single enemy in reach means one logged hit a blast, so the size of the log is the number of
  // blasts.
  Enemy* lone = Dummy({0, 1, 20});
  constexpr int kDraws = 200000;
  int blasts = 0;
  HitLog log;
  // The clock does not move during the draws, so a glove resting for a set time could blast at
  // most once. The count reached shows that this one goes by its chance.
  for (int i = 0; i < kDraws; ++i) {
    DamageContainer dc(1, "Test");
    dc.enemy = lone;
    glove.ProcOnHitEffects(dc);
    glove.Tick();
  }
  blasts = static_cast<int>(log.From("GloveCurse").size());
  // About 621 blasts are expected in 200000 draws, with a deviation near 25. The tolerance of
  // 0.0004 allows 80 either way, a little over three deviations.
  EXPECT_NEAR(blasts / static_cast<double>(kDraws), 0.0031, 0.0004);

  world->items().AddItem(EItem::GloveCurse);
  world->Steps(1);
  // For two copies, 0.64 is 0.8 applied twice, and the 0.2 of difficulty below is 0.1 added twice.
  EXPECT_NEAR(world->run.Stat(EStat::MaxHealth), maxHp * 0.64f, 1e-3f);
  EXPECT_NEAR(world->run.Stat(EStat::Difficulty), difficulty + 0.2f, 1e-5f);

  // Half the blasts crit, each as a whole.
  Make({MakeStatModifier(EStat::CritChance, EStatModifyType::Flat, 0.5f)});
  ItemGlovesCursed& held = Hold<ItemGlovesCursed>(EItem::GloveCurse, 1);
  // Set after the glove is held, since taking it up computes the chance. Every call below now
  // blasts.
  held.procChance = 1;
  const std::vector<Enemy*> enemies = Ring({0, 1, 20}, 2, 2);
  HitLog blastsLog;
  int crits = 0;
  for (int i = 0; i < 60; ++i) {
    // Cleared every round, so the three hits found belong to this blast alone.
    blastsLog.hits.clear();
    DamageContainer dc(1, "Test");
    dc.enemy = enemies[0];
    held.ProcOnHitEffects(dc);
    const auto hits = blastsLog.From("GloveCurse");
    ASSERT_EQ(hits.size(), 3u);
    for (const auto& hit : hits) {
      // Were each enemy rolled separately at one half, three results would agree only a quarter of
      // the time, so sixty blasts in agreement rule that out.
      EXPECT_EQ(hit.dc.crit, hits[0].dc.crit) << "one roll for the blast";
      EXPECT_FLOAT_EQ(hit.dc.damage, hits[0].dc.damage);
    }
    crits += hits[0].dc.crit ? 1 : 0;
  }
  // Thirty crits are expected from sixty blasts; the limits lie about five deviations away.
  EXPECT_GT(crits, 10);
  EXPECT_LT(crits, 50);
}

TEST_F(GloveItemsTest, ThePowerGloveGrowsWithItsStackThrowsEnemiesAsFarAsTheyGoAndRestsOnlyAfterABlast) {
  struct Case {
    int copies;
    float radius, cooldown;
  };
  // The radius is 10 plus 5 a copy: 15 for one and 60 for ten. The cooldown is down to 0.2 by
  // fifteen copies and goes no lower at twenty.
  for (Case c : {Case{1, 15, 1.5f}, Case{10, 60, 1.2f}, Case{15, 85, 0.2f}, Case{20, 110, 0.2f}}) {
    // Made outside the inventory, so the amount can be set directly. Radius and cooldown are
    // derived from it in OnInitOrAmountChanged, which therefore has to be called after the change.
    ItemGlovesPower glove(EItem::GlovePower, &world->items());
    glove.amount = c.copies;
    glove.OnInitOrAmountChanged();
    EXPECT_FLOAT_EQ(glove.radius, c.radius) << c.copies;
    EXPECT_FLOAT_EQ(glove.cooldown, c.cooldown) << c.copies;
  }
  ItemGlovesPower& glove = Hold<ItemGlovesPower>(EItem::GlovePower, 1);
  glove.procChance = 1;
  world->stage.player->transform().SetPosition({0, 1, 0});
  Enemy* struck = Dummy({0, 1, 20});
  // The blast searches the enemy layer, so the struck enemy itself is not found and the search
  // comes back empty.
  struck->gameObject().SetLayer(0);  // off the enemy layer, as a dead enemy is
  engine::Physics::SyncTransforms();
  DamageContainer alone(1, "Test");
  alone.enemy = struck;
  glove.ProcOnHitEffects(alone);
  EXPECT_FLOAT_EQ(glove.readyAtTime, 0) << "nothing near: no cooldown";

  Enemy* pushed = Dummy({0, 1, 24});
  // The push is read back from the movement's knockbackVelocity, so this dummy gets a body and a
  // movement joined by hand.
  auto* body = pushed->gameObject().AddComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  auto* movement = pushed->gameObject().AddComponent<EnemyMovementRb>();
  movement->rb = body;
  movement->enemy = pushed;
  movement->SetEnabled(false);
  pushed->enemyMovement = movement;
  MyTime::time += 0.05f;  // past the shared scan's memory of the empty search
  HitLog log;
  glove.ProcOnHitEffects(alone);
  const auto blast = log.From("GlovePower");
  ASSERT_EQ(blast.size(), 1u);
  EXPECT_FLOAT_EQ(blast[0].dc.knockback, 9999);
  // The direction is the plain offset from the player at z 0 to the enemy at z 24, not made unit
  // length. Measured from the struck enemy at z 20 it would be 4.
  EXPECT_NEAR(blast[0].dc.direction.z, 24, 1e-4) << "away from the player";
  EXPECT_NEAR(movement->knockbackVelocity.magnitude(),
              EnemyMovementRb::maxKnockback * EnemyMovementRb::knockbackConstant, 1e-3)
      << "held to the enemy's cap";
  EXPECT_FLOAT_EQ(glove.readyAtTime, MyTime::time + 1.5f);
  log.hits.clear();
  // The same hit at the same moment: with the chance at 1, only the cooldown can stop it.
  glove.ProcOnHitEffects(alone);
  EXPECT_TRUE(log.hits.empty()) << "resting";
}

TEST_F(GloveItemsTest, ACooldownGloveThatFindsNoEnemyTriesAgainAFiftiethOfASecondLater) {
  ItemGlovesBlood& glove = Hold<ItemGlovesBlood>(EItem::GloveBlood, 1);
  Enemy* struck = Dummy({0, 1, 20});
  struck->gameObject().SetLayer(0);
  engine::Physics::SyncTransforms();
  DamageContainer dc(1, "Test");
  dc.enemy = struck;
  glove.ProcOnHitEffects(dc);
  // Only a short wait, not the full 9 s rest that follows a blast that hits. The power glove
  // differs here: after an empty search it leaves its ready time as it was.
  EXPECT_FLOAT_EQ(glove.readyAtTime, MyTime::time + 0.02f);
  EXPECT_TRUE(world->heals.empty());
}

TEST_F(GloveItemsTest, ABlastNeverSetsOffAnotherGlove) {
  for (EItem glove : {EItem::GloveBlood, EItem::GloveLightning, EItem::GlovePoison, EItem::GlovePower})
    world->items().AddItem(glove);
  // The power glove goes by chance, so it is forced here to make all four gloves answer the one
  // hit.
  static_cast<ItemGlovesPower*>(world->items().GetItem(EItem::GlovePower))->procChance = 1;
  const std::vector<Enemy*> enemies = Ring({0, 1, 20}, 3, 5);
  HitLog log;
  PlayerHit(*enemies[0], 1);
  for (const char* source : {"GloveBlood", "GloveLightning", "GlovePoison", "GlovePower"}) {
    SCOPED_TRACE(source);
    const auto hits = log.From(source);
    // Four enemies, so four hits from each glove. A blast that set off a glove again would add
    // hits under that glove's name.
    EXPECT_EQ(hits.size(), enemies.size()) << "one blast, one hit per enemy";
    for (const auto& hit : hits) EXPECT_EQ(hit.dc.procCoefficient, 0);
  }
}

}  // namespace
