/*
 * Checks how items store their stat changes and how those reach the stat table and the shown text,
 * and which class the factory makes for an id. A count change rewrites the modifiers inside the
 * item and queues the stat; the table recomputes it at the next physics step, so the tests step
 * before they read a stat. Stat items the factory makes with a null inventory take another path:
 * they fill in descriptions but store nothing. Much of the shared state is static, so the fixture
 * resets it before and after each test.
 */
#include "items/stat_items.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/loop/loop.h"
#include "combat/weapon_base.h"
#include "core/data/weapon_data.h"
#include "items/enemy_event_items.h"
#include "items/glove_items.h"
#include "items/item_factory.h"
#include "items/item_level_cap.h"
#include "items/item_mirror.h"
#include "items/on_hit_items.h"
#include "items/player_event_items.h"
#include "items/pre_attack_items.h"
#include "support/game_statics.h"
#include "support/stat_run.h"

namespace {

// Resets before the test as well as after it, so a test neither inherits statics from another
// suite nor leaves its own behind. The teardown runs the two testsupport resets in the opposite
// order of the setup.
class StatItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetStaticServices();
  }
  void TearDown() override {
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
  }
};

// The item's stored modifier of (stat, type), or nothing.
const StatModifier* Held(const ItemBase& item, EStat stat, EStatModifyType type) {
  // The result points into the item's own container, so it is good only until the modifiers change
  // or the item goes. Null means either no entry for the stat or none of this type.
  auto it = item.statModifiers.find(stat);
  if (it == item.statModifiers.end()) return nullptr;
  for (const StatModifier& m : it->second.GetModifiers())
    if (m.modifyType == type) return &m;
  return nullptr;
}

// One expected modifier; perCopy is signed, as with Beer's -0.05 on MaxHealth.
struct Change {
  EStat stat;
  EStatModifyType type;
  float perCopy;
};

// Follows each item through three copies, one removal and full removal, so both the stored
// modifier and the recomputed base value are seen as the stack grows and shrinks.
TEST_F(StatItemsTest, EveryStatItemHoldsItsPerCopyValueTimesTheStack) {
  const std::vector<std::pair<EItem, std::vector<Change>>> table = {
      {EItem::Backpack, {{EStat::Projectiles, EStatModifyType::Flat, 1}}},
      {EItem::Battery, {{EStat::AttackSpeed, EStatModifyType::Flat, 0.08f}}},
      {EItem::Beer,
       {{EStat::DamageMultiplier, EStatModifyType::Addition, 0.2f}, {EStat::MaxHealth, EStatModifyType::Addition, -0.05f}}},
      {EItem::Chonkplate, {{EStat::Overheal, EStatModifyType::Flat, 0.75f}, {EStat::Lifesteal, EStatModifyType::Flat, 0.2f}}},
      {EItem::Clover, {{EStat::Luck, EStatModifyType::Flat, 0.1f}}},
      {EItem::ForbiddenJuice, {{EStat::CritChance, EStatModifyType::Flat, 0.1f}}},
      {EItem::GymSauce, {{EStat::DamageMultiplier, EStatModifyType::Flat, 0.1f}}},
      {EItem::LeechingCrystal,
       {{EStat::MaxHealth, EStatModifyType::Flat, 50}, {EStat::HealthRegen, EStatModifyType::Addition, -0.5f}}},
      {EItem::Medkit, {{EStat::HealthRegen, EStatModifyType::Flat, 45}}},
      {EItem::Oats, {{EStat::MaxHealth, EStatModifyType::Flat, 25}}},
      {EItem::OldMask, {{EStat::EliteSpawnIncrease, EStatModifyType::Flat, 0.15f}}},
      {EItem::Skuleg, {{EStat::Difficulty, EStatModifyType::Flat, 0.07f}}},
      {EItem::SlipperyRing, {{EStat::Evasion, EStatModifyType::Flat, 0.15f}}},
      {EItem::TimeBracelet, {{EStat::XpIncreaseMultiplier, EStatModifyType::Flat, 0.08f}}},
      {EItem::TurboSocks, {{EStat::MoveSpeedMultiplier, EStatModifyType::Addition, 0.15f}}},
  };
  for (const auto& [eItem, changes] : table) {
    SCOPED_TRACE(engine::Format("{0}", eItem));
    // A run of its own for each item, so that no modifier of the previous one is in the base
    // values.
    testsupport::StatRun run;
    std::map<EStat, float> before;
    for (const Change& c : changes) before[c.stat] = run.stats->statValuesMap[c.stat].baseValue;
    std::vector<EStat> recomputed;
    PlayerStatsNew::A_StatUpdate.AddLambda([&](EStat s) { recomputed.push_back(s); });

    run.items.AddItem(eItem, 3);
    ItemBase* item = run.items.GetItem(eItem);
    ASSERT_NE(item, nullptr);
    for (const Change& c : changes) {
      const StatModifier* m = Held(*item, c.stat, c.type);
      ASSERT_NE(m, nullptr);
      // Oats hold 25 x 3 = 75 and Beer 0.2 x 3 = 0.6, each in a single modifier that is rewritten
      // as the stack grows.
      EXPECT_FLOAT_EQ(m->modification, c.perCopy * 3);
      EXPECT_EQ(item->statModifiers[c.stat].GetModifiers().size(), 1u) << "one modifier per type, not one per copy";
    }
    EXPECT_TRUE(recomputed.empty()) << "the stat table recomputes at its own tick";
    run.PhysicsStepAt(1);
    for (const Change& c : changes) {
      EXPECT_EQ(std::count(recomputed.begin(), recomputed.end(), c.stat), 1) << "queued three times, recomputed once";
      const StatComponents& parts = run.stats->statValuesMap[c.stat];
      // Flat changes go into baseValue, so they can be seen there; an Addition is checked through
      // the stored modifier alone.
      if (c.type == EStatModifyType::Flat) EXPECT_NEAR(parts.baseValue - before[c.stat], c.perCopy * 3, 1e-4f);
    }

    run.items.RemoveItem(eItem, false);
    // Removal rewrites the modifier for the smaller stack: Oats fall from 75 to 50.
    for (const Change& c : changes) EXPECT_FLOAT_EQ(Held(*item, c.stat, c.type)->modification, c.perCopy * 2);
    run.items.RemoveItem(eItem, false);
    run.items.RemoveItem(eItem, false);
    // The third removal drops the item from the inventory, so the item pointer must not be used
    // from here on.
    EXPECT_EQ(run.items.GetItem(eItem), nullptr);
    run.PhysicsStepAt(2);
    for (const Change& c : changes)
      EXPECT_NEAR(run.stats->statValuesMap[c.stat].baseValue, before[c.stat], 1e-4f) << "nothing of the item stays";
    // The handler refers to this pass's vector and the event is static; left in place it would
    // write to a dead vector in the next pass.
    PlayerStatsNew::A_StatUpdate.Clear();
    run.items.Cleanup();
  }
}

TEST_F(StatItemsTest, OatsAndBeerFollowTheStackInTheRecomputedStat) {
  testsupport::StatRun run;
  // Steps first so that the raw value is worked out before it is kept as the starting point.
  run.PhysicsStepAt(0);
  const float health = run.stats->GetRawStat(EStat::MaxHealth);
  run.items.AddItem(EItem::Oats, 3);
  run.PhysicsStepAt(1);
  EXPECT_FLOAT_EQ(run.stats->GetRawStat(EStat::MaxHealth), health + 75);
  run.items.RemoveItem(EItem::Oats, false);
  run.PhysicsStepAt(2);
  EXPECT_FLOAT_EQ(run.stats->GetRawStat(EStat::MaxHealth), health + 50);

  run.items.AddItem(EItem::Beer, 2);
  const ItemBase* beer = run.items.GetItem(EItem::Beer);
  EXPECT_FLOAT_EQ(Held(*beer, EStat::DamageMultiplier, EStatModifyType::Addition)->modification, 0.4f);
  EXPECT_FLOAT_EQ(Held(*beer, EStat::MaxHealth, EStatModifyType::Addition)->modification, -0.1f);
  run.PhysicsStepAt(3);
  // Two Beers store -0.1 as an Addition, which scales the whole base including the 50 from the two
  // Oats left: (health + 50) x 0.9.
  EXPECT_NEAR(run.stats->GetRawStat(EStat::MaxHealth), (health + 50) * 0.9f, 1e-3f);
  run.items.Cleanup();
}

TEST_F(StatItemsTest, DescriptionOnlyItemsShowThePerCopyValues) {
  struct Case {
    EItem item;
    std::string text;
    std::string shown;
  };
  // The stat decides the form, not the modify type: Battery's flat 0.08 shows as +8% while the
  // flat 25 of Oats shows as +25. A stat's key number may differ from its value's: Chonkplate
  // pairs value1 with stat2.
  const std::vector<Case> cases = {
      {EItem::Battery, "{stat1} {value1}", "Attack Speed +8%"},
      {EItem::Beer, "{value1} {stat1}, {value2} {stat2}", "+20% Damage Multiplier, -5% Max Health"},
      {EItem::Chonkplate, "{value1} {stat2}, {value2} {stat3}", "75% Overheal, 20% Lifesteal"},
      {EItem::TurboSocks, "{value1}", "+15%"},
      {EItem::Backpack, "{value1} {stat1}", "+1 Projectiles"},
      {EItem::LeechingCrystal, "{value1} {value2}", "+50 -50%"},
      {EItem::Oats, "{value1}", "+25"},
      {EItem::Skuleg, "{value1}", "+7%"},
      {EItem::TimeBracelet, "{time_bracelet}: {value1}", "Time Bracelet: +8%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<ItemBase> item = ItemFactory::CreateItem(c.item, nullptr);
    // The amount is still 0 here, so the shown value is that of one copy and not the value times
    // the stack.
    item->OnInitOrAmountChanged();
    EXPECT_TRUE(item->statModifiers.empty()) << "a description-only item never stores a stat";
    EXPECT_EQ(item->GetDescription(c.text), c.shown);
  }
}

TEST_F(StatItemsTest, ShownNumbersHaveAtMostSevenSignificantDigits) {
  // 0.15f x 100 is about 15.0000006; cut to seven significant digits it reads 15, where more
  // digits would show the float error. The helper adds neither a plus nor a percent sign.
  EXPECT_EQ(ItemPercentText(0.15f), "15");
  EXPECT_EQ(ItemPercentText(0.075f), "7.5");
  EXPECT_EQ(ItemPercentText(0.025f), "2.5");
  EXPECT_EQ(ItemPercentText(-0.05f), "-5");
  EXPECT_EQ(ItemNumberText(0), "0");
}

}  // namespace

namespace {

std::shared_ptr<WeaponData> FireStaff() {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = EWeapon::FireStaff;
  w->damage = 10;
  w->projectiles = 1;
  w->endCooldown = 1;
  (void)w->Init();
  return w;
}

// Items, passive abilities and weapon passives keep their stat changes in the same container: one
// modifier per modify type, a later one of a type replacing the earlier, in first-stored order.
TEST_F(StatItemsTest, EveryOwnerKeepsOneModifierPerTypeInFirstStoredOrder) {
  // The third entry has the type of the first, so it replaces the 2 with 3 in place; the order
  // stays Multiplication, then Flat.
  const std::vector<StatModifier> sets = {{EStat::DamageMultiplier, EStatModifyType::Multiplication, 2},
                                          {EStat::DamageMultiplier, EStatModifyType::Flat, 5},
                                          {EStat::DamageMultiplier, EStatModifyType::Multiplication, 3}};
  auto check = [](const StatModifierMap& map, const char* owner) {
    SCOPED_TRACE(owner);
    const auto& mods = map.at(EStat::DamageMultiplier).GetModifiers();
    // An ASSERT returns from the lambda only, so a failing owner does not keep the others from
    // being checked.
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0].modifyType, EStatModifyType::Multiplication);
    EXPECT_FLOAT_EQ(mods[0].modification, 3);
    EXPECT_EQ(mods[1].modifyType, EStatModifyType::Flat);
  };

  ItemInventory inventory;
  ItemNoImplementation item(EItem::Beer, &inventory);
  PassiveAbility passive(EPassive::None);
  class PlainPassive : public WeaponPassive {
   public:
    using WeaponPassive::WeaponPassive;
    void Init() override {}
    void Cleanup() override {}
  };
  WeaponBase weapon(FireStaff());
  weapon.passive = std::make_unique<PlainPassive>(weapon);
  for (const StatModifier& m : sets) {
    item.SetStat(m);
    passive.SetStat(m);
    weapon.passive->SetStat(m);
  }
  check(item.statModifiers, "item");
  check(passive.statModifiers, "passive ability");
  check(weapon.passive->statModifiers, "weapon passive");
  // The weapon's fold reads the passive's container: (10 + 5) x 3.
  EXPECT_FLOAT_EQ(weapon.GetValue(EStat::DamageMultiplier), 45);
  // Releases the passive while the weapon it was built for is still whole.
  weapon.passive.reset();
}

// Pins the sequence: the amount changes first, then the item updates itself, then the event goes
// out, so a listener sees an item that is already up to date.
TEST_F(StatItemsTest, HookOrderOfTheFirstAndTheLastCopy) {
  std::vector<std::string> log;
  class Logged : public ItemNoImplementation {
   public:
    Logged(std::vector<std::string>* log) : ItemNoImplementation(EItem::Oats, nullptr), log_(log) {}
    void OnInitOrAmountChanged() override { log_->push_back("changed " + std::to_string(amount)); }

   private:
    std::vector<std::string>* log_;
  };
  ItemBase::A_ItemAdded.AddLambda([&](ItemBase* i) { log.push_back("added " + std::to_string(i->amount)); });
  ItemBase::A_ItemRemoved.AddLambda([&](ItemBase* i) { log.push_back("removed " + std::to_string(i->amount)); });
  Logged item(&log);
  item.AddAmount();
  item.RemoveAmount();
  EXPECT_EQ(log, (std::vector<std::string>{"changed 1", "added 1", "changed 0", "removed 0"}));
  ItemBase::A_ItemAdded.Clear();
  ItemBase::A_ItemRemoved.Clear();
}

TEST_F(StatItemsTest, SetStatOnTheDescriptionOnlyItemChangesNothingAndRaisesNothing) {
  int raised = 0;
  ItemInventory::A_StatsChanged.AddLambda([&](EStat) { ++raised; });
  std::unique_ptr<ItemBase> beer = ItemFactory::CreateItem(EItem::Beer, nullptr);
  // SetStat is called directly and then a copy is added; neither may store a modifier or raise the
  // event.
  beer->SetStat({EStat::Luck, EStatModifyType::Flat, 1});
  beer->AddAmount();
  EXPECT_TRUE(beer->statModifiers.empty());
  EXPECT_EQ(raised, 0);
  // A key the item does not know stays in the text as written.
  EXPECT_EQ(beer->GetDescription("plain {value9}"), "plain {value9}");
  std::unique_ptr<ItemBase> anvilLike = ItemFactory::CreateItem(EItem::CageKey, nullptr);
  EXPECT_EQ(anvilLike->GetDescription("plain {value1}"), "plain {value1}") << "no keys: the plain text";
}

// typeid compares the exact class, whereas dynamic_cast would also accept a class derived from T.
template <class T>
bool Is(const ItemBase& item) {
  return typeid(item) == typeid(T);
}

TEST_F(StatItemsTest, FactoryMakesTheClassOfEachId) {
  ItemInventory inventory;
  EXPECT_NE(dynamic_cast<ItemPotSteel*>(ItemFactory::CreateItem(EItem::Pot, &inventory).get()), nullptr);
  EXPECT_NE(dynamic_cast<ItemOats*>(ItemFactory::CreateItem(EItem::Oats, &inventory).get()), nullptr);
  for (EItem e : {EItem::CageKey, EItem::GoldenRing, EItem::CryptKey}) {
    std::unique_ptr<ItemBase> made = ItemFactory::CreateItem(e, &inventory);
    EXPECT_EQ(typeid(*made), typeid(ItemNoImplementation));
  }
  // A plain function pointer lets one table hold checks for different classes.
  struct Made {
    EItem item;
    bool (*isClass)(const ItemBase&);
  };
  const Made hitTime[] = {
      {EItem::BossBuster, &Is<ItemBossBuster>},       {EItem::BrassKnuckles, &Is<ItemBrassKnuckles>},
      {EItem::GiantFork, &Is<ItemGiantFork>},         {EItem::TacticalGlasses, &Is<ItemTacticalGlasses>},
      {EItem::BloodyCleaver, &Is<ItemBloodyCleaver>}, {EItem::Dragonfire, &Is<ItemDragonfire>},
      {EItem::EagleClaw, &Is<ItemEagleClaw>},         {EItem::GrandmasSecretTonic, &Is<ItemGrandmasSecretTonic>},
      {EItem::IceCrystal, &Is<ItemIceCrystal>},       {EItem::IceCube, &Is<ItemIceCube>},
      {EItem::LightningOrb, &Is<ItemLightningOrb>},   {EItem::MoldyCheese, &Is<ItemMoldyCheese>},
      {EItem::QuinsMask, &Is<ItemQuinsMask>},         {EItem::SluttyCannon, &Is<ItemSluttyCannon>},
      {EItem::Snek, &Is<ItemSnek>},                   {EItem::SpicyMeatball, &Is<ItemSpicyMeatball>},
      {EItem::UnstableTransfusion, &Is<ItemUnstableTransfusion>}, {EItem::WeebHeadset, &Is<ItemWeebHeadset>},
      {EItem::Zorver, &Is<ItemZorver>},               {EItem::GloveBlood, &Is<ItemGlovesBlood>},
      {EItem::GloveCurse, &Is<ItemGlovesCursed>},     {EItem::GloveLightning, &Is<ItemGlovesLightning>},
      {EItem::GlovePoison, &Is<ItemGlovesPoison>},    {EItem::GlovePower, &Is<ItemGlovesPower>},
  };
  for (const Made& m : hitTime) {
    std::unique_ptr<ItemBase> made = ItemFactory::CreateItem(m.item, &inventory);
    EXPECT_TRUE(m.isClass(*made)) << engine::EnumName(m.item);
    // The on-hit and pre-attack families answer their hooks; the glove and on-hit items the on-hit one.
    const bool preAttack = m.item == EItem::BossBuster || m.item == EItem::BrassKnuckles ||
                           m.item == EItem::GiantFork || m.item == EItem::TacticalGlasses || m.item == EItem::EagleClaw;
    EXPECT_EQ(made->HasPreAttackProc(), preAttack) << engine::EnumName(m.item);
    const bool onHit = !(m.item == EItem::BossBuster || m.item == EItem::BrassKnuckles || m.item == EItem::GiantFork ||
                         m.item == EItem::TacticalGlasses);
    EXPECT_EQ(made->HasOnHitEffectProc(), onHit) << engine::EnumName(m.item);
  }
  const Made events[] = {
      {EItem::Cactus, &Is<ItemCactus>},           {EItem::CowardsCloak, &Is<ItemCowardsCloak>},
      {EItem::ElectricPlug, &Is<ItemElectricPlug>}, {EItem::Feathers, &Is<ItemFlappyFeathers>},
      {EItem::GoldenShield, &Is<ItemGoldenShield>}, {EItem::HolyBook, &Is<ItemHolyBook>},
      {EItem::Mirror, &Is<ItemMirror>},           {EItem::PhantomShroud, &Is<ItemPhantomShroud>},
      {EItem::Scarf, &Is<ItemScarf>},             {EItem::SpeedBoi, &Is<ItemSpeedBoi>},
      {EItem::ToxicBarrel, &Is<ItemToxicBarrel>}, {EItem::Borgar, &Is<ItemBorgor>},
      {EItem::CursedDoll, &Is<ItemCursedDoll>},   {EItem::DemonBlade, &Is<ItemDemonBlade>},
      {EItem::DemonicBlood, &Is<ItemDemonicBlood>}, {EItem::DemonicSoul, &Is<ItemDemonicSoul>},
      {EItem::JoesDagger, &Is<ItemJoesDagger>},   {EItem::Kevin, &Is<ItemKevin>},
      {EItem::SoulHarvester, &Is<ItemSoulHarvester>},
  };
  for (const Made& m : events) {
    std::unique_ptr<ItemBase> made = ItemFactory::CreateItem(m.item, &inventory);
    EXPECT_TRUE(m.isClass(*made)) << engine::EnumName(m.item);
    EXPECT_FALSE(made->HasOnHitEffectProc()) << engine::EnumName(m.item);
    // PhantomShroud and JoesDagger are the two in this table that also take part while a hit is
    // built.
    EXPECT_EQ(made->HasPreAttackProc(), m.item == EItem::PhantomShroud || m.item == EItem::JoesDagger)
        << engine::EnumName(m.item);
  }
  // Every built-in id makes an item of its own id; only the three held-only ids make the empty one.
  for (int id = 0; id <= 87; ++id) {
    const auto e = static_cast<EItem>(id);
    std::unique_ptr<ItemBase> made = ItemFactory::CreateItem(e, &inventory);
    ASSERT_NE(made, nullptr) << id;
    EXPECT_EQ(made->eItem, e) << id;
    EXPECT_EQ(made->amount, 0) << id;
    const bool heldOnly = e == EItem::CageKey || e == EItem::GoldenRing || e == EItem::CryptKey;
    EXPECT_EQ(typeid(*made) == typeid(ItemNoImplementation), heldOnly) << engine::EnumName(e);
  }
  auto* beer = dynamic_cast<ItemBeer*>(ItemFactory::CreateItem(EItem::Beer, nullptr).get());
  ASSERT_NE(beer, nullptr);
  // 88 is one past the last built-in id and -1 one before the first; both must throw with the
  // field name and the number in the message.
  for (int id : {88, -1}) {
    try {
      ItemFactory::CreateItem(static_cast<EItem>(id), &inventory);
      ADD_FAILURE() << id << " was made";
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find("eItem"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(std::to_string(id)), std::string::npos);
    }
  }
}

}  // namespace
