/*
 * Tests the microwave and the merchant on an enemy stage, with inventory, gold and prices kept in
 * the fixture. A microwave's Interact queues the window and records itself as
 * currentlyInteracting; UseMicrowave then takes the payment and one other item of its rarity, and
 * after the cooking time a further Interact hands over the copy. The merchant follows a similar
 * path, from Interact through its queued window to the picker's done event. Service hooks and
 * currentlyInteracting are static, so TearDown resets them.
 */
#include "interactables/interactable_microwave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/util/my_random.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "enemies/enemy_stage.h"
#include "interactables/interactable_shady_guy.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/microwave_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"

using engine::GameObject;

namespace {

// A microwave and a merchant against a stand-in inventory: the held items (in order, with counts),
// the gold and the chest price are kept here; the HUD's queue is real.
class MicrowaveTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    // Three Rare and two Legendary items give both rarities something to give up besides the
    // chosen item, and the Common one serves to show that other rarities are left alone. The Key's
    // maximum of 1 makes it a full stack as soon as it is held.
    for (auto [id, rarity, max] : {std::tuple{EItem::Oats, EItemRarity::Rare, 99}, {EItem::Key, EItemRarity::Rare, 1},
                                   {EItem::Borgar, EItemRarity::Rare, 99}, {EItem::Beacon, EItemRarity::Common, 99},
                                   {EItem::Wrench, EItemRarity::Legendary, 99}, {EItem::Pumpkin, EItemRarity::Legendary, 99}}) {
      auto d = std::make_shared<ItemData>();
      d->eItem = id;
      d->rarity = rarity;
      d->maxAmount = max;
      registry.data.itemData.Add(id, d);
    }
    saved = {EncounterServices::playerGold, EncounterServices::changeGold, EncounterServices::chestPrice};
    EncounterServices::playerGold = [this] { return std::optional<float>(gold); };
    EncounterServices::changeGold = [this](int v) { gold += static_cast<float>(v); };
    EncounterServices::chestPrice = [this] { return price; };
    MicrowaveServices::hasItemInventory = [] { return true; };
    // Entries used up stay in held with a count of 0, so they are filtered out here; the rest keep
    // the order in which they were added.
    MicrowaveServices::heldItems = [this] {
      std::vector<EItem> out;
      for (auto& [e, n] : held)
        if (n > 0) out.push_back(e);
      return out;
    };
    MicrowaveServices::itemAmount = [this](EItem e) { return Count(e); };
    MicrowaveServices::addItem = [this](EItem e) { Add(e); };
    // Lowers the count without erasing the entry. It does not stop at 0, so one removal too many
    // would show as a negative count.
    MicrowaveServices::removeItem = [this](EItem e, bool) {
      for (auto& [k, n] : held)
        if (k == e) --n;
    };
    // Just records which item was given up; the count itself changes through removeItem.
    MicrowaveServices::takeItem = [this](EItem e, engine::Transform&) { taken.push_back(e); };
    auto* hud = GameObject::Create("Hud");
    ui = hud->AddComponent<UiManager>();
    ui->encounterWindows = hud->AddComponent<EncounterWindows>();
  }
  void TearDown() override {
    EncounterServices::playerGold = std::get<0>(saved);
    EncounterServices::changeGold = std::get<1>(saved);
    EncounterServices::chestPrice = std::get<2>(saved);
    MicrowaveServices::Reset();
    ShadyGuyServices::Reset();
    // A microwave or merchant left here would be taken for the current one by the next test.
    InteractableMicrowave::currentlyInteracting.Reset();
    InteractableShadyGuy::currentlyInteracting.Reset();
    MyRandom::random.reset();
    // One clip is shared by the audio sources of a test and belongs to the fixture, so it is
    // destroyed once, here.
    if (clip) engine::AudioClip::Destroy(clip);
    EnemyStageTest::TearDown();
  }

  // Gives 0 both for an item that was not added and for one that has been used up.
  int Count(EItem e) const {
    for (auto& [k, n] : held)
      if (k == e) return n;
    return 0;
  }
  // Adds to an existing entry where there is one, so more copies do not make a second distinct
  // item.
  void Add(EItem e, int n = 1) {
    for (auto& [k, c] : held)
      if (k == e) {
        c += n;
        return;
      }
    held.emplace_back(e, n);
  }
  InteractableMicrowave* Microwave(EItemRarity rarity) {
    GameObject* go = GameObject::Create("Microwave");
    auto* m = go->AddComponent<InteractableMicrowave>();
    // Its four states (without clips) and its two sounds, so what it plays can be read back.
    auto controller = std::make_shared<engine::AnimatorController>();
    engine::AnimatorControllerLayer layer;
    for (const char* state : {"Idle", "Start", "Finish", "Explode"}) layer.states.push_back({state, nullptr, 1});
    controller->layers.push_back(layer);
    m->animator = go->AddComponent<engine::Animator>();
    m->animator->SetController(controller);
    // 44100 samples at 44100 Hz make one second of sound.
    if (!clip) clip = *engine::AudioClip::Create("microwave test", 44100, 1, 44100);
    for (auto* sfx : {&m->sfxStart, &m->sfxFinish}) {
      *sfx = GameObject::Create("Sfx", &go->transform())->AddComponent<engine::AudioSource>();
      (*sfx)->clip = clip;
    }
    // The clip is far shorter than the cooking, so without looping the hum would run out by itself
    // and its stop at the end would prove nothing.
    m->sfxStart->loop = true;
    Frames(1);
    // Set after the frame in which the component starts, so nothing done at start can replace
    // them. The uses have to be set along with the rarity, since they depend on it.
    m->rarity = rarity;
    m->usesLeft = InteractableMicrowave::GetUses(rarity);
    return m;
  }
  std::vector<EEncounter> Queued() const {
    return {ui->encounterWindows->rewardQueue.begin(), ui->encounterWindows->rewardQueue.end()};
  }

  std::tuple<decltype(EncounterServices::playerGold), decltype(EncounterServices::changeGold),
             decltype(EncounterServices::chestPrice)>
      saved;
  float gold = 100;
  float price = 25;
  std::vector<std::pair<EItem, int>> held;
  std::vector<EItem> taken;
  UiManager* ui = nullptr;
  engine::AudioClip* clip = nullptr;
};

// Also false when there is no animator, so a missing one fails the check and does not crash it.
bool InState(const InteractableMicrowave& m, const char* state) {
  return m.animator && m.animator->GetCurrentAnimatorStateInfo(0).IsName(state);
}

// A higher rarity cooks longer, from 4 to 10 seconds in steps of 2, and allows fewer uses, from 3
// down to 1.
TEST(MicrowaveRules, UsesCookTimesAndPricesByRarity) {
  struct Case {
    EItemRarity rarity;
    int uses;
    float seconds;
  } cases[] = {{EItemRarity::Common, 3, 4}, {EItemRarity::Rare, 2, 6}, {EItemRarity::Epic, 2, 8},
               {EItemRarity::Legendary, 1, 10}};
  for (const Case& c : cases) {
    InteractableMicrowave m;
    m.rarity = c.rarity;
    EXPECT_EQ(InteractableMicrowave::GetUses(c.rarity), c.uses);
    EXPECT_FLOAT_EQ(m.GetCookTime(), c.seconds);
  }
  // Both samples are ties at 0.34 of the chest price. Rounding halves up would turn 8.5 into 9,
  // and cutting off the fraction would turn 25.5 into 25, so together they pin down rounding to
  // the even number.
  EXPECT_EQ(InteractableMicrowave::PriceFor(25), 8);   // 8.5 to the even 8
  EXPECT_EQ(InteractableMicrowave::PriceFor(75), 26);  // 25.5 to the even 26
  EXPECT_EQ(InteractableMicrowave::PriceFor(0), 0);
}

TEST_F(MicrowaveTest, RefusalsComeBeforeTheWindowAndGoldEqualToThePriceIsEnough) {
  InteractableMicrowave* m = Microwave(EItemRarity::Rare);
  Add(EItem::Oats);
  Add(EItem::Key);
  // The chest price of 25 gives a microwave price of 8, so 7 is one short and 8 is just enough.
  gold = 7;  // the price is 8
  EXPECT_FALSE(m->Interact());
  EXPECT_TRUE(Queued().empty());
  gold = 8;
  held = {{EItem::Oats, 3}};  // one distinct Rare item, however many copies
  EXPECT_FALSE(m->Interact());
  EXPECT_TRUE(Queued().empty());
  Add(EItem::Key);
  // The result is false although the window was queued, so a caller that goes by the result does
  // not take it for a use.
  EXPECT_FALSE(m->Interact()) << "opening the window is not a use";
  EXPECT_EQ(Queued(), (std::vector<EEncounter>{EEncounter::Microwave}));
  // The window's callbacks find their microwave through this static handle.
  EXPECT_EQ(InteractableMicrowave::currentlyInteracting.get(), m);
  EXPECT_FLOAT_EQ(gold, 8) << "paid when cooking starts";
}

TEST_F(MicrowaveTest, TwoDistinctItemsCookIntoTwoOfTheChosenOne) {
  InteractableMicrowave* m = Microwave(EItemRarity::Rare);
  // One of each: the Oats are chosen, the Key is the one other Rare item and so must be given up,
  // and the Beacon is Common.
  held = {{EItem::Oats, 1}, {EItem::Key, 1}, {EItem::Beacon, 1}};
  std::vector<EItem> used;
  auto token = InteractableMicrowave::A_Used.AddLambda([&](EItem e) { used.push_back(e); });
  m->UseMicrowave(EItem::Oats);
  EXPECT_TRUE(m->isCooking);
  EXPECT_TRUE(InState(*m, "Start"));
  EXPECT_TRUE(m->sfxStart->isPlaying()) << "the cooking hum";
  EXPECT_EQ(used, (std::vector<EItem>{EItem::Oats}));
  EXPECT_EQ(taken, (std::vector<EItem>{EItem::Key}));
  EXPECT_EQ(Count(EItem::Key), 0);
  EXPECT_EQ(Count(EItem::Beacon), 1) << "only the microwave's rarity is given up";
  // Starting to cook costs 8 of the 100 gold.
  EXPECT_FLOAT_EQ(gold, 92);
  EXPECT_FALSE(m->Interact()) << "cooking";
  EXPECT_FALSE(m->CanInteract());
  // A Rare cooks for 6 seconds, so 5.9 is just before the end and the next 0.2 takes it to 6.1.
  Seconds(5.9f);
  EXPECT_FALSE(m->hasItem);
  Seconds(0.2f);
  ASSERT_TRUE(m->hasItem);
  EXPECT_TRUE(InState(*m, "Finish"));
  EXPECT_FALSE(m->sfxStart->isPlaying());
  EXPECT_EQ(m->sfxFinish->playCount(), 1);
  // Taking the finished item is the interaction that returns true. The Oats go from 1 to 2, as the
  // original was kept while cooking.
  EXPECT_TRUE(m->Interact());
  EXPECT_TRUE(InState(*m, "Idle"));
  EXPECT_EQ(Count(EItem::Oats), 2);
  EXPECT_FALSE(m->CanInteract()) << "selectable again only 0.5 s after a take";
  Seconds(0.6f);
  EXPECT_TRUE(m->CanInteract());
  // One of a Rare's two uses is gone, so this microwave can cook again.
  EXPECT_EQ(m->usesLeft, 1);
  InteractableMicrowave::A_Used.RemoveToken(token);
}

TEST_F(MicrowaveTest, AChoiceWithNothingElseToGiveUpDoesNothing) {
  InteractableMicrowave* m = Microwave(EItemRarity::Rare);
  // A second copy of the chosen item does not serve as the one to give up. The attempt stops
  // before anything is spent: gold, uses and both copies stay, and no event is raised.
  held = {{EItem::Oats, 2}};
  int used = 0;
  auto token = InteractableMicrowave::A_Used.AddLambda([&](EItem) { ++used; });
  m->UseMicrowave(EItem::Oats);
  EXPECT_FALSE(m->isCooking);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(m->usesLeft, 2);
  EXPECT_FLOAT_EQ(gold, 100);
  EXPECT_EQ(Count(EItem::Oats), 2);
  InteractableMicrowave::A_Used.RemoveToken(token);
}

TEST_F(MicrowaveTest, ALegendaryCooksOnceAndExplodesHalfASecondAfterItsItemIsTaken) {
  // A Legendary has a single use, so the first cooked item is also its last.
  InteractableMicrowave* m = Microwave(EItemRarity::Legendary);
  held = {{EItem::Wrench, 1}, {EItem::Pumpkin, 1}};
  int exploded = 0;
  auto token = InteractableMicrowave::A_Exploded.AddLambda([&] { ++exploded; });
  m->UseMicrowave(EItem::Wrench);
  Seconds(9.9f);
  EXPECT_FALSE(m->hasItem);
  Seconds(0.2f);
  ASSERT_TRUE(m->hasItem);
  EXPECT_TRUE(m->Interact());
  EXPECT_EQ(Count(EItem::Wrench), 2);
  // 0.4 s after the take is still short of the half second; another 0.2 s makes 0.6 and passes it.
  Seconds(0.4f);
  EXPECT_EQ(exploded, 0);
  Seconds(0.2f);
  EXPECT_EQ(exploded, 1);
  EXPECT_TRUE(InState(*m, "Explode"));
  EXPECT_FALSE(m->CanInteract());
  // Two seconds are well past the 0.5 s pause that follows an ordinary take, so the refusal is
  // lasting and not that pause.
  Seconds(2);
  EXPECT_FALSE(m->CanInteract());
  InteractableMicrowave::A_Exploded.RemoveToken(token);
}

TEST_F(MicrowaveTest, TheWindowListsTheRaritysItemsOnceRefusesAFullStackAndCancelLeaves) {
  MicrowaveUi* window = MicrowaveUi::Build(ui->gameObject());
  ui->encounterWindows->microwaveWindow = window;
  InteractableMicrowave* m = Microwave(EItemRarity::Rare);
  // The window's hooks are wired to whichever microwave is current. The rarity is optional because
  // there may be none, while the price and use hooks dereference the handle and need one.
  MicrowaveUi::microwaveRarity = [] {
    InteractableMicrowave* current = InteractableMicrowave::currentlyInteracting.get();
    return current ? std::optional<EItemRarity>(current->rarity) : std::nullopt;
  };
  MicrowaveUi::microwavePrice = [] { return InteractableMicrowave::currentlyInteracting->GetPrice(); };
  MicrowaveUi::useMicrowave = [](EItem e) { InteractableMicrowave::currentlyInteracting->UseMicrowave(e); };
  MicrowaveUi::heldItems = [this] { return std::optional<std::vector<EItem>>(MicrowaveServices::heldItems()); };
  MicrowaveUi::itemAmount = [this](EItem e) { return Count(e); };
  // The Beacon is Common and is left out; the others appear once each in held order, whatever
  // their counts. Button 1 is therefore the Key and button 2 the Oats.
  held = {{EItem::Borgar, 4}, {EItem::Beacon, 1}, {EItem::Key, 1}, {EItem::Oats, 2}};
  // Makes this microwave the current one, which the hooks above rely on once the window opens.
  EXPECT_FALSE(m->Interact());
  ui->encounterWindows->AddEncounter(EEncounter::Microwave);
  window->Open(EEncounter::Microwave);
  std::vector<EItem> shown;
  // The list can contain null or switched-off buttons, so the active ones are what the player
  // sees.
  for (auto& b : window->itemPrefabs)
    if (b && b->gameObject().activeSelf()) shown.push_back(b->itemData->eItem);
  EXPECT_EQ(shown, (std::vector<EItem>{EItem::Borgar, EItem::Key, EItem::Oats}));
  EXPECT_EQ(window->t_price->text(), "<size=110%><sprite name=gold></size> 8");
  // The Key stacks to 1 and is held once: refused, the window stays.
  window->itemPrefabs[1]->SelectUpgrade();
  EXPECT_FALSE(m->isCooking);
  EXPECT_TRUE(window->gameObject().activeSelf());
  // Cancel: nothing cooked, the microwave still usable.
  window->CloseScreen();
  EXPECT_FALSE(m->isCooking);
  EXPECT_TRUE(m->CanInteract());
  // Another choice cooks and closes.
  window->Open(EEncounter::Microwave);
  window->itemPrefabs[2]->SelectUpgrade();
  EXPECT_TRUE(m->isCooking);
}

TEST_F(MicrowaveTest, AMerchantOffersAfterASecondPricesByItsFactorsAndOnlyTheBoughtOneGoes) {
  std::vector<std::shared_ptr<ItemData>> pool = {registry.data.GetItem(EItem::Oats), registry.data.GetItem(EItem::Key)};
  // Pool and base price are captured by reference, so a later change of base reaches the merchants
  // without new hooks.
  ShadyGuyServices::randomItems = [&](EItemRarity) { return pool; };
  int base = 100;
  ShadyGuyServices::itemPrice = [&](EItemRarity) { return base; };
  auto* a = GameObject::Create("MerchantA")->AddComponent<InteractableShadyGuy>();
  auto* b = GameObject::Create("MerchantB")->AddComponent<InteractableShadyGuy>();
  if (!clip) clip = *engine::AudioClip::Create("merchant test", 44100, 1, 44100);
  for (InteractableShadyGuy* s : {a, b}) {
    s->purchaseSfx = GameObject::Create("PurchaseSfx", &s->transform())->AddComponent<engine::AudioSource>();
    s->purchaseSfx->clip = clip;
  }
  Frames(1);
  EXPECT_FALSE(a->Interact());
  EXPECT_TRUE(Queued().empty()) << "no offers in the first second";
  Seconds(1.1f);
  ASSERT_EQ(a->items.size(), 2u) << "fewer than three when the pools give fewer";
  ASSERT_EQ(a->prices.size(), 2u);
  // Each price is its factor times the base, rounded: factors from 0.5 to 1.5 on a base of 100
  // give prices from 50 to 150.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_GE(a->pricesMultipliers[i], 0.5f);
    EXPECT_LE(a->pricesMultipliers[i], 1.5f);
    EXPECT_EQ(a->prices[i], engine::Mathf::RoundToInt(a->pricesMultipliers[i] * 100.0f));
  }
  const std::vector<float> factors = a->pricesMultipliers;
  base = 200;
  // A new Interact works the prices out again from the kept factors. A factor of 0.8, for example,
  // would move from 80 to 160 when the base doubles.
  EXPECT_FALSE(a->Interact());
  EXPECT_EQ(a->pricesMultipliers, factors) << "the factors are drawn once";
  EXPECT_EQ(a->prices[0], engine::Mathf::RoundToInt(factors[0] * 200.0f));
  EXPECT_EQ(Queued(), (std::vector<EEncounter>{EEncounter::ShadyGuy}));
  std::vector<InteractableShadyGuy*> sold;
  auto token = InteractableShadyGuy::A_ShadyGuyDone.AddLambda([&](InteractableShadyGuy* s) { sold.push_back(s); });
  // Taken while both merchants exist, because the raw pointer to the one that sold cannot be
  // relied on after its removal.
  engine::Handle<InteractableShadyGuy> aliveA(a), aliveB(b);
  // The event carries no argument, so the merchants themselves must tell whose sale it was.
  // Interact was called on a, so a is done and plays its sound, and b stays as it was.
  UpgradePicker::A_ShadyGuyDone.Raise();
  EXPECT_TRUE(a->done);
  EXPECT_FALSE(b->done);
  EXPECT_EQ(a->purchaseSfx->playCount(), 1);
  EXPECT_EQ(b->purchaseSfx->playCount(), 0);
  EXPECT_FALSE(a->CanInteract());
  EXPECT_EQ(sold, (std::vector<InteractableShadyGuy*>{a}));
  // The sold merchant is still there right after the sale, when its sound is checked, and is gone
  // by 1.1 s later.
  Seconds(1.1f);
  EXPECT_FALSE(aliveA);
  EXPECT_TRUE(aliveB);
  InteractableShadyGuy::A_ShadyGuyDone.RemoveToken(token);
}

}  // namespace
