// The on-hit items on a small combat stage with a seeded shared generator: their chances scale by
// the hit's proc coefficient (the certain stacks do not), their own hits carry proc coefficient 0,
// and each does what its hit promises: poison, marks, freezes, charms, splashes, strikes, rockets.
#include "items/on_hit_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/projectile_rocket.h"
#include "core/stats/stat_components.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuff.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/physics/physics.h"
#include "items/item_no_implementation.h"
#include "progression/saves/my_stats.h"
#include "support/item_stage.h"
#include "support/run_fixture.h"

namespace {

using engine::Vector3;

// Stacks a debuff kind has on the enemy: still waiting and already on.
int Stacks(const Enemy& e, EDebuff kind) {
  int stacks = 0;
  if (auto it = e.debuffsToAdd.find(kind); it != e.debuffsToAdd.end()) stacks += it->second.stacks;
  // The pointer is tested as well as the key, since the map can hold a kind whose debuff pointer
  // is null; such an entry counts as no stacks.
  if (auto it = e.debuffs.find(kind); it != e.debuffs.end() && it->second) stacks += it->second->GetStacks();
  return stacks;
}
// Looks at the waiting requests and not at debuffs already on. An entry with zero stacks still
// counts as requested, which is how the UnstableTransfusion test tells an empty mark from no mark.
bool Requested(const Enemy& e, EDebuff kind) {
  return e.debuffsToAdd.contains(kind);
}

// The hits enemies took, in order.
struct HitLog {
  struct Hit {
    Enemy* enemy;
    DamageContainer dc;
  };
  std::vector<Hit> hits;
  engine::Event<Enemy*, DamageContainer&>::Token token;
  HitLog() {
    // The container arrives by reference and is copied into the log, so later changes to it do not
    // reach the recorded hit. The lambda captures this, so a log has to stay where it was
    // constructed until its destructor removes the token.
    token = Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc}); });
  }
  ~HitLog() { Enemy::A_Damage.RemoveToken(token); }
  // Returns copies, so a result stays valid after hits is cleared or grows. Callers that need hits
  // from a later step have to ask again.
  std::vector<Hit> From(std::string_view source) const {
    std::vector<Hit> out;
    for (const Hit& h : hits)
      if (h.dc.damageSource == source) out.push_back(h);
    return out;
  }
};

class OnHitItemsTest : public testing::Test {
 protected:
  void SetUp() override { world = std::make_unique<itemtest::ItemStage>(23); }
  void TearDown() override { world.reset(); }

  // The inventory owns the item and the returned reference points into it, so it must not outlive
  // the current world. Tests write chances through it after the item has been added, which makes a
  // random effect certain or impossible.
  template <class T>
  T& Hold(EItem item, int copies) {
    world->items().AddItem(item, copies);
    T* held = dynamic_cast<T*>(world->items().GetItem(item));
    EXPECT_NE(held, nullptr);
    return *held;
  }
  // A player hit of `damage` on the enemy, through the real intake and the inventory's pass.
  static void PlayerHit(Enemy& enemy, float damage, float proc = 1, std::string_view source = "Test",
                        bool crit = false, EElement element = EElement::Neutral) {
    DamageContainer dc(proc, source);
    dc.damage = damage;
    dc.crit = crit;
    dc.element = element;
    dc.enemy = &enemy;
    dc.direction = {0, 0, 1};
    dc.knockback = 2;
    enemy.DamageFromPlayerWeapon(dc);
  }
  // The inventory's copy of a hit, as the pass hands it over.
  static DamageContainer Copy(Enemy& enemy, float damage, float proc, bool crit = false,
                              EElement element = EElement::Neutral) {
    // No damage is dealt here: tests pass the container straight to one item's ProcOnHitEffects,
    // so the only hits a HitLog sees are those the item deals itself. Direction and knockback are
    // not set, and a test that needs them fills them in.
    DamageContainer dc(proc, "Test");
    dc.damage = damage;
    dc.crit = crit;
    dc.element = element;
    dc.enemy = &enemy;
    return dc;
  }
  // The large default health keeps a dummy alive through long loops of hits. A test that wants a
  // death passes a small value.
  Enemy* Dummy(Vector3 at, float hp = 1e6f) { return world->stage.AddDummy(at, hp); }
  // A dummy with a movement body (its steering off).
  Enemy* Runner(Vector3 at, bool grounded = true) {
    Enemy* e = Dummy(at);
    auto* body = e->gameObject().AddComponent<engine::Rigidbody>();
    // With gravity off and the movement component disabled, an upward speed on the body has to
    // come from the item under test. The EagleClaw test relies on this when it expects exactly
    // zero for the airborne enemy.
    body->SetUseGravity(false);
    auto* movement = e->gameObject().AddComponent<EnemyMovementRb>();
    movement->rb = body;
    movement->enemy = e;
    movement->SetEnabled(false);
    movement->grounded = grounded;
    e->enemyMovement = movement;
    return e;
  }

  std::unique_ptr<itemtest::ItemStage> world;
};

// ---- The shared rules ---------------------------------------------------------------------------

TEST_F(OnHitItemsTest, HalfAProcCoefficientHalvesEveryChanceAndExtraStackButNotTheCertainStacks) {
  struct Case {
    const char* what;
    EItem item;
    int copies;
    EDebuff kind;
    // Whether one hit's result counts as the chance coming up.
    std::function<bool(const Enemy&)> cameUp;
    EElement element;
    double atFull, atHalf;
  };
  // atFull and atHalf are the expected shares of draws at coefficients 1 and 0.5. A single scaled
  // roll halves: 0.075 / 0.825 is about 0.091 and drops to about 0.045. BloodyCleaver needs two
  // scaled rolls to succeed, so its share falls to a quarter, from 0.5 x 0.5 = 0.25 to 0.25 x 0.25
  // = 0.0625. Certain stacks stay at 1 in both columns.
  const Case cases[] = {
      {"IceCrystal freezes", EItem::IceCrystal, 1, EDebuff::Freeze,
       [](const Enemy& e) { return Requested(e, EDebuff::Freeze); }, EElement::Neutral, 0.075 / 0.825,
       0.5 * 0.075 / 0.825},
      {"MoldyCheese x3 adds a second stack", EItem::MoldyCheese, 3, EDebuff::Poison,
       [](const Enemy& e) { return Stacks(e, EDebuff::Poison) == 2; }, EElement::Neutral, 0.2, 0.1},
      {"MoldyCheese x3 always adds the first", EItem::MoldyCheese, 3, EDebuff::Poison,
       [](const Enemy& e) { return Stacks(e, EDebuff::Poison) >= 1; }, EElement::Neutral, 1, 1},
      {"Snek always adds 4", EItem::Snek, 1, EDebuff::Poison,
       [](const Enemy& e) { return Stacks(e, EDebuff::Poison) == 4; }, EElement::Neutral, 1, 1},
      {"BloodyCleaver: the gate and the extra mark", EItem::BloodyCleaver, 1, EDebuff::Bloodmark,
       [](const Enemy& e) { return Stacks(e, EDebuff::Bloodmark) == 1; }, EElement::Neutral, 0.25, 0.0625},
      {"Dragonfire burns fire hits", EItem::Dragonfire, 1, EDebuff::Burn,
       [](const Enemy& e) { return Requested(e, EDebuff::Burn); }, EElement::Fire, 0.15 / 0.65,
       0.5 * 0.15 / 0.65},
      {"LightningOrb stuns lightning hits", EItem::LightningOrb, 1, EDebuff::Stun,
       [](const Enemy& e) { return Requested(e, EDebuff::Stun); }, EElement::Lightning, 0.9 * 0.25 / 0.85,
       0.45 * 0.25 / 0.85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old stage is destroyed before the next is built, so two never exist together. Each case
    // starts from the same seed, so its draws do not depend on its place in the table.
    world.reset();
    world = std::make_unique<itemtest::ItemStage>(31);
    world->items().AddItem(c.item, c.copies);
    ItemBase* item = world->items().GetItem(c.item);
    Enemy* enemy = Dummy({0, 1, 50});  // beyond the lightning orb's reach from the player
    for (float proc : {1.0f, 0.5f}) {
      // For a share near 0.25 the standard error over 12000 draws is about 0.004, so the tolerance
      // of 0.015 is nearly four of them. Fewer draws would need a wider tolerance.
      constexpr int kDraws = 12000;
      int up = 0;
      for (int i = 0; i < kDraws; ++i) {
        DamageContainer dc = Copy(*enemy, 10, proc, false, c.element);
        item->ProcOnHitEffects(dc);
        up += c.cameUp(*enemy) ? 1 : 0;
        // No step runs in this loop, so requests stay in the waiting map. Clearing it makes the
        // next reading show one hit's result instead of a running total.
        enemy->debuffsToAdd.clear();
      }
      EXPECT_NEAR(up / static_cast<double>(kDraws), proc == 1 ? c.atFull : c.atHalf, 0.015) << "pc " << proc;
    }
  }
}

// A stand-in that records every hit the pass hands it.
class RecordingItem : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  std::vector<std::string> sources;
  bool HasOnHitEffectProc() override { return true; }
  void ProcOnHitEffects(DamageContainer& dc) override { sources.push_back(dc.damageSource); }
};

// Zorver is made certain to proc, and a recording item sits beside it in the on-hit pass. If
// Zorver's main hit or splash started a pass of its own, the recorder would hold more than the
// single source "Test".
TEST_F(OnHitItemsTest, AnItemsOwnHitsCarryProcCoefficientZeroAndStartNoPass) {
  ItemZorver& zorver = Hold<ItemZorver>(EItem::Zorver, 1);
  zorver.chance = 1;
  ItemInventory& items = world->items();
  // The recorder is placed by hand under the Anvil key, because AddItem would not create this test
  // class. It needs the item map, the set of on-hit items and the sorted list, plus an amount of
  // 1, to stand as a held item in the pass.
  items.items[EItem::Anvil] = std::make_unique<RecordingItem>(EItem::Anvil, &items);
  items.items[EItem::Anvil]->amount = 1;
  items.itemsWithOnHitProcs.Add(EItem::Anvil);
  items.itemsWithOnHitSorted.push_back(EItem::Anvil);
  auto* recording = static_cast<RecordingItem*>(items.GetItem(EItem::Anvil));
  Enemy* enemy = Dummy({0, 1, 10});
  HitLog log;
  PlayerHit(*enemy, 10);
  // Requiring two hits first keeps the loop below from passing on an empty list.
  ASSERT_GE(log.From("Zorver").size(), 2u) << "the main hit and its splash";
  for (const auto& hit : log.From("Zorver")) EXPECT_EQ(hit.dc.procCoefficient, 0);
  EXPECT_EQ(recording->sources, std::vector<std::string>{"Test"})
      << "only the player's own hit started a pass";
}

// ---- Poison and marks ---------------------------------------------------------------------------

TEST_F(OnHitItemsTest, MoldyCheeseCountsItsStacksIntoTheLifetimeStatisticAtTheNextStep) {
  testsupport::TestSaves saves;
  Hold<ItemMoldyCheese>(EItem::MoldyCheese, 3);
  Enemy* enemy = Dummy({0, 1, 10});
  int added = 0;
  for (int i = 0; i < 20; ++i) {
    // Requests pile up across the 20 hits because no step runs, so each hit is measured as the
    // difference it makes. Three copies give at least one stack a hit, hence the lower bound of
    // 20.
    const int before = Stacks(*enemy, EDebuff::Poison);
    PlayerHit(*enemy, 1);
    added += Stacks(*enemy, EDebuff::Poison) - before;
  }
  ASSERT_GE(added, 20);
  EXPECT_FLOAT_EQ(MyStats::GetStat("moldyCheeseProcs"), 0) << "counted at the step";
  world->Steps(1);
  EXPECT_FLOAT_EQ(MyStats::GetStat("moldyCheeseProcs"), static_cast<float>(added));
}

TEST_F(OnHitItemsTest, SneksBiteDealsTheRemainingPoisonAtOnceAtTheNextStep) {
  ItemSnek& snek = Hold<ItemSnek>(EItem::Snek, 1);
  EXPECT_FLOAT_EQ(snek.poisonBurstChanceTotal, 0.05f);
  // With the bite ruled out, the first hit only puts poison on. The chance is raised to 1 once the
  // stacks are active, so the second hit is the one that bites.
  snek.poisonBurstChanceTotal = 0;
  Enemy* enemy = Dummy({0, 1, 10});
  PlayerHit(*enemy, 1);
  world->Steps(1);  // the four stacks go on
  ASSERT_TRUE(enemy->HasDebuff(EDebuff::Poison));
  snek.poisonBurstChanceTotal = 1;
  HitLog log;
  PlayerHit(*enemy, 1);  // four more stacks wait, and the bite
  ASSERT_EQ(log.From("Snek").size(), 1u) << "the bite's own hit";
  EXPECT_FLOAT_EQ(log.From("Snek")[0].dc.damage, 1 * snek.damageRatio);
  world->Steps(1);
  // The log is read again because the earlier result was a copy. Entry 0 is the bite's immediate
  // hit and entry 1 the burst added by the step.
  const auto bites = log.From("Snek");
  ASSERT_EQ(bites.size(), 2u) << "the burst at the step";
  EXPECT_EQ(bites[1].dc.damageEffect, EDamageEffect::Poison);
  // All the ticks still to come of eight stacks (the waiting four counted in), in one hit.
  const float ticks = bites[1].dc.damage / DebuffPoison::GetPoisonDamagePerTick(8);
  // Dividing by the damage of one eight-stack tick turns the burst into a number of ticks, which
  // must come out whole. The bounds below accept 8 to 10 ticks and do not fix the exact count.
  EXPECT_NEAR(ticks, std::round(ticks), 1e-4);
  EXPECT_GE(ticks, 8);
  EXPECT_LE(ticks, 10);
  EXPECT_FALSE(enemy->HasDebuff(EDebuff::Poison)) << "the poison is spent";
  EXPECT_FALSE(Requested(*enemy, EDebuff::Poison)) << "and the waiting stacks with it";
}

TEST_F(OnHitItemsTest, BloodyCleaverMarksOnceAHitAtMostAndMarksWhatLifestealDrewFrom) {
  Hold<ItemBloodyCleaver>(EItem::BloodyCleaver, 2);
  Enemy* enemy = Dummy({0, 1, 10});
  for (int i = 0; i < 200; ++i) {
    DamageContainer dc = Copy(*enemy, 10, 1);
    world->items().GetItem(EItem::BloodyCleaver)->ProcOnHitEffects(dc);
    ASSERT_EQ(Stacks(*enemy, EDebuff::Bloodmark), 1) << "two copies: exactly one mark a hit";
    enemy->debuffsToAdd.clear();
  }
  ItemPlayer::A_LifestealProc.Raise(enemy, 3);
  EXPECT_FALSE(Requested(*enemy, EDebuff::Bloodmark)) << "marked at the step";
  // Ticks the inventory alone instead of running a whole step, so the new mark is still in the
  // waiting map, where its stacks, duration and source can be read.
  world->items().Tick();
  ASSERT_TRUE(Requested(*enemy, EDebuff::Bloodmark));
  const Enemy::AddDebuffContainer& mark = enemy->debuffsToAdd.find(EDebuff::Bloodmark)->second;
  // Two copies times the 3 points raised above give 6 stacks.
  EXPECT_EQ(mark.stacks, 2 * 3) << "a x points";
  EXPECT_FLOAT_EQ(mark.duration, 4);
  EXPECT_EQ(mark.dc.damageSource, "Bloodmark");
}

TEST_F(OnHitItemsTest, UnstableTransfusionAsksForAnEmptyMarkWhenOnlyItsGatePasses) {
  Hold<ItemUnstableTransfusion>(EItem::UnstableTransfusion, 1);
  Enemy* enemy = Dummy({0, 1, 10});
  constexpr int kDraws = 12000;
  // A gate is a hit that requests the mark at all; an empty one is a request that carries zero
  // stacks. Counting them apart separates the first roll from the roll for a stack.
  int gates = 0, empty = 0;
  for (int i = 0; i < kDraws; ++i) {
    DamageContainer dc = Copy(*enemy, 10, 1);
    world->items().GetItem(EItem::UnstableTransfusion)->ProcOnHitEffects(dc);
    if (Requested(*enemy, EDebuff::Bloodmark)) {
      ++gates;
      empty += Stacks(*enemy, EDebuff::Bloodmark) == 0 ? 1 : 0;
    }
    enemy->debuffsToAdd.clear();
  }
  EXPECT_NEAR(gates / static_cast<double>(kDraws), 0.35, 0.015);
  // The share is taken among passed gates, about 0.35 x 12000 = 4200 draws, so the tolerance is
  // wider than the one above.
  EXPECT_NEAR(empty / static_cast<double>(gates), 0.65, 0.03);
}

// ---- Damage around the hit ----------------------------------------------------------------------

TEST_F(OnHitItemsTest, ZorverSplashesUnmultipliedAroundTheStruckEnemyUntilItsFifthProcInAStep) {
  ItemZorver& zorver = Hold<ItemZorver>(EItem::Zorver, 1);
  EXPECT_FLOAT_EQ(zorver.chance, 0.02f);
  EXPECT_FLOAT_EQ(zorver.damageMultiplier, 20);
  EXPECT_FLOAT_EQ(zorver.radius, 7);
  zorver.chance = 1;
  // Player and enemies share x = 0 and the player stands at z = 0. The offset from player to enemy
  // therefore has the enemy's own z, about 10 or 16, where a normalised direction would give about
  // 1.
  world->stage.player->transform().SetPosition({0, 1, 0});
  Enemy* struck = Dummy({0, 1, 10});
  // With a radius of 7 around the struck enemy at z = 10, this one is 6 away and gets splashed,
  // while the next is 8 away and does not.
  Enemy* near = Dummy({0, 1, 16});
  Enemy* far = Dummy({0, 1, 18});
  HitLog log;
  // All six hits fall within one step, since nothing advances the world between them. That is what
  // lets the splash cap show.
  for (int i = 0; i < 6; ++i) PlayerHit(*struck, 10);
  const auto hits = log.From("Zorver");
  int mains = 0, splashes = 0;
  for (const auto& hit : hits) {
    // Main hits and splashes share the source name "Zorver"; the damage effect tells them apart.
    // The main hit deals 20 x 10 = 200.
    if (hit.dc.damageEffect == EDamageEffect::Zorv) {
      ++mains;
      EXPECT_EQ(hit.enemy, struck);
      EXPECT_FLOAT_EQ(hit.dc.damage, 200);
    } else {
      ++splashes;
      EXPECT_NE(hit.enemy, far);
      EXPECT_FLOAT_EQ(hit.dc.damage, 10) << "unmultiplied";
      EXPECT_FLOAT_EQ(hit.dc.knockback, 2.5f);
      EXPECT_NEAR(hit.dc.direction.z, hit.enemy->GetCenterPosition().z, 1e-4)
          << "from the player, not normalised";
    }
  }
  EXPECT_EQ(mains, 6) << "the main hit every time";
  EXPECT_EQ(splashes, 4 * 2) << "four splashes, each on the struck enemy and its neighbour";
  (void)near;
  world->Steps(1);
  log.hits.clear();
  PlayerHit(*struck, 10);
  // One main hit plus a splash on each of the two enemies in range makes three, so the count of
  // procs started again with the step.
  EXPECT_EQ(log.From("Zorver").size(), 3u) << "a new step splashes again";
}

TEST_F(OnHitItemsTest, GrandmasTonicTurnsTheStepsCritsNearAnEnemyIntoOneLateHit) {
  ItemGrandmasSecretTonic& tonic = Hold<ItemGrandmasSecretTonic>(EItem::GrandmasSecretTonic, 1);
  EXPECT_FLOAT_EQ(tonic.radius, 4);
  tonic.procChance = 1;
  Enemy* struck = Dummy({0, 1, 10});
  Enemy* near = Dummy({0, 1, 13});
  HitLog log;
  for (int i = 0; i < 5; ++i) {
    DamageContainer plain = Copy(*struck, 100, 1, false);
    tonic.ProcOnHitEffects(plain);
  }
  // The step runs before the log is checked because the tonic deals its damage late; checking
  // straight after the loop would prove nothing about non-crits.
  world->Steps(1);
  EXPECT_TRUE(log.From("GrandmasSecretTonic").empty()) << "non-crits never";
  for (int i = 0; i < 2; ++i) {
    DamageContainer crit = Copy(*struck, 100, 1, true);
    tonic.ProcOnHitEffects(crit);
  }
  EXPECT_TRUE(log.From("GrandmasSecretTonic").empty()) << "dealt late in the step";
  world->Steps(1);
  const auto hits = log.From("GrandmasSecretTonic");
  ASSERT_EQ(hits.size(), 2u) << "one hit for each enemy near";
  for (const auto& hit : hits) {
    // Two crits of 100 gather 200, and each enemy within radius 4 takes half of that. The second
    // dummy is 3 away from the struck one.
    EXPECT_FLOAT_EQ(hit.dc.damage, 100) << "half of 2 x 100";
    EXPECT_EQ(hit.dc.procCoefficient, 0);
  }
  EXPECT_TRUE((hits[0].enemy == struck && hits[1].enemy == near) ||
              (hits[0].enemy == near && hits[1].enemy == struck));
}

TEST_F(OnHitItemsTest, QuinsMaskAnswersOnlyReflectedDamage) {
  testsupport::TestRegistry registry;
  // The weapon is registered before the mask is set up, with the damage source name that the
  // AegisShield case below uses.
  registry.AddWeapon(EWeapon::Aegis)->damageSourceName = "AegisShield";
  ItemQuinsMask mask(EItem::QuinsMask, &world->items());
  // This mask lives outside the inventory, so the test makes the setup calls itself and ends with
  // Cleanup. The chance is written after OnInitOrAmountChanged so that the setup cannot replace
  // it.
  mask.Init();
  mask.amount = 1;
  mask.OnInitOrAmountChanged();
  mask.procChance = 1;
  Enemy* struck = Dummy({0, 1, 10});
  struct Case {
    const char* source;
    bool answers;
  };
  for (Case c : {Case{"Thorns", true}, Case{"Cactus", true}, Case{"AegisShield", true},
                 Case{"ElectricPlug", true}, Case{"FireStaff", false}, Case{"Zorver", false}}) {
    SCOPED_TRACE(c.source);
    HitLog log;
    DamageContainer dc = Copy(*struck, 30, 1);
    dc.damageSource = c.source;
    mask.ProcOnHitEffects(dc);
    const auto hits = log.From("QuinsMask");
    EXPECT_EQ(!hits.empty(), c.answers);
    if (c.answers) EXPECT_FLOAT_EQ(hits[0].dc.damage, 15);
  }
  mask.Cleanup();
}

TEST_F(OnHitItemsTest, WeebHeadsetCharmsAtTwoPercentUpToFiftyCopiesAndNeverTwice) {
  struct Case {
    int copies;
    bool exactlyTwoPercent;
  };
  for (Case c : {Case{1, true}, Case{25, true}, Case{50, true}, Case{60, false}}) {
    ItemWeebHeadset headset(EItem::WeebHeadset, &world->items());
    headset.amount = c.copies;
    headset.OnInitOrAmountChanged();
    if (c.exactlyTwoPercent)
      EXPECT_FLOAT_EQ(headset.charmChance, 0.02f) << c.copies;
    else
      EXPECT_GT(headset.charmChance, 0.02f) << c.copies;
  }
  ItemWeebHeadset& headset = Hold<ItemWeebHeadset>(EItem::WeebHeadset, 1);
  Enemy* plain = Dummy({0, 1, 10});  // no movement to take the charm: it stays charmable
  constexpr int kDraws = 20000;
  int charms = 0;
  for (int i = 0; i < kDraws; ++i) {
    DamageContainer dc = Copy(*plain, 10, 1);
    headset.ProcOnHitEffects(dc);
    charms += Requested(*plain, EDebuff::Charm) ? 1 : 0;
    plain->debuffsToAdd.clear();
    // Starts a new step for the headset alone. The item stops at 100 charms a step, and about 400
    // are expected here (0.02 x 20000), so without this call the measured share would be cut
    // short.
    headset.Tick();
  }
  EXPECT_NEAR(charms / static_cast<double>(kDraws), 0.02, 0.004);

  headset.charmChance = 1;
  Enemy* runner = Runner({0, 1, 14});
  DamageContainer first = Copy(*runner, 10, 1);
  headset.ProcOnHitEffects(first);
  ASSERT_EQ(runner->enemyMovement->state, EEnemyMovementState::Charmed);
  // Drops the request made by the first, successful charm, so that a request found after the loop
  // can only come from the repeated hits.
  runner->debuffsToAdd.clear();
  for (int i = 0; i < 20; ++i) {
    DamageContainer again = Copy(*runner, 10, 1);
    headset.ProcOnHitEffects(again);
  }
  EXPECT_FALSE(Requested(*runner, EDebuff::Charm)) << "a charmed enemy is not charmed again";
}

// ---- Elements -----------------------------------------------------------------------------------

TEST_F(OnHitItemsTest, LightningOrbScansOnceAStepAndStrikesALoneEnemyOnlyWhileItLives) {
  ItemLightningOrb& orb = Hold<ItemLightningOrb>(EItem::LightningOrb, 1);
  orb.procChance = 1;
  world->stage.player->transform().SetPosition({0, 1, 0});
  Enemy* lone = Dummy({0, 1, 20}, 35);  // strikes of 25 x 0.4
  Enemy* elsewhere = Dummy({0, 1, 60});
  world->Steps(1);
  HitLog log;
  // The counter is static and keeps earlier searches, so the test compares differences.
  const int64_t queries = EnemyTargeting::queriesRun;
  for (int i = 0; i < 6; ++i) {
    DamageContainer dc = Copy(*elsewhere, 25, 1);
    orb.ProcOnHitEffects(dc);
    // Other searches in between must not make the orb scan again.
    const EnemyTargeting::ColliderBuffer* found = nullptr;
    EnemyTargeting::GetEnemiesInRadius({0, 1, 100 + 10.0f * static_cast<float>(i)}, 3, found);
  }
  EXPECT_EQ(EnemyTargeting::queriesRun - queries, 1 + 6) << "one scan of its own for the whole step";
  const auto strikes = log.From("LightningOrb");
  // Each strike deals 25 x 0.4 = 10, so health goes 35, 25, 15, 5 and then below zero. The fifth
  // and sixth procs find the lone enemy dead and add no strike.
  ASSERT_EQ(strikes.size(), 4u) << "35 hp takes four strikes of 10; then nothing is left to strike";
  for (const auto& hit : strikes) {
    EXPECT_EQ(hit.enemy, lone);
    EXPECT_EQ(hit.dc.element, EElement::Lightning);
    EXPECT_EQ(hit.dc.procCoefficient, 0);
  }
  EXPECT_TRUE(lone->IsDead());
}

TEST_F(OnHitItemsTest, EagleClawRaisesHitsOnAirborneEnemiesAndKnocksUpOnlyGroundedOnes) {
  ItemEagleClaw& claw = Hold<ItemEagleClaw>(EItem::EagleClaw, 2);
  Enemy* grounded = Runner({0, 1, 10}, true);
  Enemy* airborne = Runner({5, 1, 10}, false);
  struct Case {
    const char* what;
    Enemy* enemy;
    float addition;
  };
  // Two copies add 1.32 for the airborne enemy and nothing for the grounded one. A container
  // without an enemy gets the bonus as well, so PreAttack has to accept a null enemy.
  for (Case c :
       {Case{"grounded", grounded, 0}, Case{"airborne", airborne, 1.32f}, Case{"no enemy", nullptr, 1.32f}}) {
    SCOPED_TRACE(c.what);
    DamageContainer dc(1, "Test");
    dc.enemy = c.enemy;
    StatComponents modifier;
    modifier.Recycle();
    claw.PreAttack(dc, modifier);
    EXPECT_FLOAT_EQ(modifier.additiveValue, c.addition);
  }
  claw.procChance = 1;
  for (Enemy* e : {grounded, airborne}) {
    DamageContainer dc = Copy(*e, 10, 1);
    dc.direction = {0, 0, 1};
    claw.ProcOnHitEffects(dc);
  }
  // No step runs after the proc, so these are the speeds the item set, before physics could change
  // them. The backward push follows the direction of +z given above.
  EXPECT_GT(grounded->enemyMovement->rb->velocity().y, 0) << "knocked up";
  EXPECT_GT(grounded->enemyMovement->knockbackVelocity.z, 0) << "and back";
  EXPECT_FLOAT_EQ(airborne->enemyMovement->rb->velocity().y, 0);
}

TEST_F(OnHitItemsTest, IceCubeAnnouncesEveryFreezeItApplies) {
  ItemIceCube& cube = Hold<ItemIceCube>(EItem::IceCube, 2);
  int announced = 0;
  const auto token = ItemIceCube::A_FreezeEnemy.AddLambda([&] { ++announced; });
  Enemy* enemy = Dummy({0, 1, 10});
  int freezes = 0;
  for (int i = 0; i < 400; ++i) {
    DamageContainer dc = Copy(*enemy, 10, 1, false, i % 2 ? EElement::Ice : EElement::Neutral);
    cube.ProcOnHitEffects(dc);
    // Adds up stacks instead of counting requests, because the announcements are compared with the
    // number of freezes and one request can hold several.
    if (auto it = enemy->debuffsToAdd.find(EDebuff::Freeze); it != enemy->debuffsToAdd.end())
      freezes += it->second.stacks;
    enemy->debuffsToAdd.clear();
  }
  // The handler captures a local counter by reference, so it has to be removed before the test
  // ends. The event is static and outlives this scope.
  ItemIceCube::A_FreezeEnemy.RemoveToken(token);
  EXPECT_GT(freezes, 50);
  EXPECT_EQ(announced, freezes);
}

// ---- Per-step caps ------------------------------------------------------------------------------

TEST_F(OnHitItemsTest, EachCappedItemStopsAtItsCapInAStepAndStartsOverInTheNext) {
  Enemy* enemy = Dummy({0, 1, 10});
  auto hitsOf = [](const HitLog& log, const char* source) {
    return static_cast<int>(log.From(source).size());
  };
  {
    SCOPED_TRACE("SluttyCannon");
    ItemSluttyCannon& cannon = Hold<ItemSluttyCannon>(EItem::SluttyCannon, 1);
    cannon.procChance = 1;
    // Counts the rockets present in the scene. No step runs in this block, so earlier rockets
    // remain and the count is cumulative.
    auto rockets = [] {
      int n = 0;
      for (const Rocket* r : engine::FindObjectsOfType<Rocket>())
        n += r->damageSource == "SluttyCannon" ? 1 : 0;
      return n;
    };
    for (int i = 0; i < 10; ++i) {
      DamageContainer dc = Copy(*enemy, 10, 1);
      cannon.ProcOnHitEffects(dc);
    }
    EXPECT_EQ(rockets(), 4);
    // Ticking only the cannon opens a new step for its cap without moving the rockets. The count
    // then goes from 4 to 5, which shows that one more was fired.
    cannon.Tick();
    DamageContainer dc = Copy(*enemy, 10, 1);
    cannon.ProcOnHitEffects(dc);
    EXPECT_EQ(rockets(), 5);
  }
  struct Case {
    const char* source;
    int cap;
    std::function<void(DamageContainer&)> proc;
  };
  ItemSpicyMeatball& meatball = Hold<ItemSpicyMeatball>(EItem::SpicyMeatball, 1);
  meatball.procChance = 1;
  ItemQuinsMask& mask = Hold<ItemQuinsMask>(EItem::QuinsMask, 1);
  mask.procChance = 1;
  ItemWeebHeadset& headset = Hold<ItemWeebHeadset>(EItem::WeebHeadset, 1);
  headset.charmChance = 1;
  const Case cases[] = {
      {"SpicyMeatball", 50, [&](DamageContainer& dc) { meatball.ProcOnHitEffects(dc); }},
      {"QuinsMask", 100,
       [&](DamageContainer& dc) {
         // The mask answers reflected damage only, so the source is changed before the hit is
         // handed over.
         dc.damageSource = "Thorns";
         mask.ProcOnHitEffects(dc);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    HitLog log;
    // Twenty hits beyond the cap, 70 for the meatball and 120 for the mask, make the count reveal
    // the limit.
    for (int i = 0; i < c.cap + 20; ++i) {
      DamageContainer dc = Copy(*enemy, 1, 1);
      c.proc(dc);
    }
    EXPECT_EQ(hitsOf(log, c.source), c.cap);
  }
  int charms = 0;
  for (int i = 0; i < 120; ++i) {
    DamageContainer dc = Copy(*enemy, 1, 1);
    headset.ProcOnHitEffects(dc);
    charms += Requested(*enemy, EDebuff::Charm) ? 1 : 0;
    enemy->debuffsToAdd.clear();
  }
  EXPECT_EQ(charms, 100) << "WeebHeadset";
  ItemGrandmasSecretTonic& tonic = Hold<ItemGrandmasSecretTonic>(EItem::GrandmasSecretTonic, 1);
  tonic.procChance = 1;
  HitLog log;
  for (int i = 0; i < 120; ++i) {
    DamageContainer dc = Copy(*enemy, 1, 1, true);
    tonic.ProcOnHitEffects(dc);
  }
  // Calls the tonic's late step directly to deal what it gathered. Of the 120 crits of 1 damage,
  // 100 count, and half of that total gives one hit of 50.
  tonic.LateFixedUpdate();
  ASSERT_EQ(hitsOf(log, "GrandmasSecretTonic"), 1);
  EXPECT_FLOAT_EQ(log.From("GrandmasSecretTonic")[0].dc.damage, 100 * 0.5f) << "100 procs gathered";
}

}  // namespace
