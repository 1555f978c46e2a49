// The encounter window on the stage HUD's reward queue, over a stand-in player (stats, health and
// the score popups recorded here): the charge shrine's rarity offers and its dark-red decline, the
// balance shrine's pair, the button pools, the guard times of clicks and digit keys, refusals, and
// an encounter without data.
#include "ui/hud/encounter_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/encounter_services.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "engine/input/input.h"
#include "engine/log/assert.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {

// Opens encounters through the HUD's real reward queue and checks which buttons appear, when they
// accept input and what a choice does to the player. The fixture stands in for the player: its
// static hooks read and change hp, stats and scores, and a scripted device supplies the keys. A
// test usually fills the altar's offers, calls Open, waits until the guard times are over, then
// presses a button or taps a key. Time advances only through RunFrame, so these guards can be
// measured in frames.
bool Near(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
         std::abs(a.a - b.a) < 1e-3f;
}

class EncounterUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    UiManager::Instance = {};
    engine::Input::Reset();
    engine::Input::InstallLoopHook();
    auto source = std::make_unique<engine::ScriptedInput>();
    // The plain pointer is taken before ownership moves to the input system. It stays usable until
    // TearDown resets the input.
    device = source.get();
    engine::Input::SetSource(std::move(source));
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("Game_Ui", "IGNORE_OFFERS", "Ignore");
    testsupport::SetLocalizationEntry("Rarities", "Legendary", "Legendary!");
    // Both generators get a fixed seed, so the rolled offers are the same in each run. The tests
    // still compare with window->offers rather than with fixed results.
    MyRandom::random = std::make_unique<engine::SystemRandom>(11);
    engine::Random::InitState(11);
    DataManager::Instance = &data;
    // The window looks up its data by encounter type. These entries carry only the type; the
    // altar's offers are filled in by the tests.
    for (EEncounter e : {EEncounter::RandomStats, EEncounter::BalanceShrine, EEncounter::GreedAltar}) {
      auto d = std::make_shared<EncounterData>();
      d->encounterType = e;
      data.encounterData.Add(e, d);
    }
    greed = data.encounterData.Find(EEncounter::GreedAltar)->get();

    using S = EncounterServices;
    // The order of the members here must match the declaration of saved and the tie in TearDown,
    // which assigns them back by position.
    saved = {S::playerHealth, S::playerStatInventory, S::addScore, S::damageExternal,
             EncounterWindows::playerExists};
    S::playerHealth = [this]() -> std::optional<std::pair<float, float>> {
      return std::pair<float, float>(hp, 100);
    };
    S::playerStatInventory = [this] { return &stats; };
    S::addScore = [this](const std::string& d, const std::string& h) { scores.push_back(h + "|" + d); };
    S::damageExternal = [this](float amount) { hp -= amount; };
    EncounterWindows::playerExists = [] { return true; };

    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    AlwaysUi::Build(always, false);
    engine::GameObject* hud = engine::GameObject::Create("HUD");
    // Kept inactive while the windows are built, so that nothing wakes in a half-wired tree.
    hud->SetActive(false);
    ui = hud->AddComponent<UiManager>();
    BuildRewardWindows(*hud, *ui);
    hud->SetActive(true);
    window = dynamic_cast<EncounterUi*>(ui->encounterWindows->genericEncounterWindow.get());
    ASSERT_NE(window, nullptr);
    engine::Engine::RunFrame(1.0 / 60);
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::Input::Reset();
    using S = EncounterServices;
    std::tie(S::playerHealth, S::playerStatInventory, S::addScore, S::damageExternal,
             EncounterWindows::playerExists) = saved;
    AlwaysUi::Instance = nullptr;
    UiManager::Instance = {};
    DataManager::Instance = nullptr;
    MyRandom::random.reset();
    testsupport::ClearLocalization();
    MyTime::paused = false;
    EngineTest::TearDown();
  }
  // Runs one frame more than the time needs, so a guard of exactly this length has surely passed:
  // 0.6 s becomes 36 + 1 frames.
  static void Wait(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  // Goes through the queue rather than the window itself, and runs the frame in which the opening
  // takes effect. Offers must therefore be set before this call.
  void Open(EEncounter e) {
    ui->encounterWindows->AddEncounter(e);
    engine::Engine::RunFrame(1.0 / 60);
  }
  // Pools keep surplus buttons inactive, so these are filtered out. The result follows the order
  // of the offers, with the decline last.
  std::vector<EncounterButton*> Shown() const {
    std::vector<EncounterButton*> out;
    for (const auto& b : window->ActiveButtons())
      if (b && b->gameObject().activeSelf()) out.push_back(b.get());
    return out;
  }
  static EffectStat Stat(EStat stat, EStatModifyType type, float value) {
    EffectStat e;
    e.effectType = EEncounterEffect::StatChange;
    e.statModifier = MakeStatModifier(stat, type, value);
    return e;
  }
  // Counts the changes recorded for a stat and does not add up their values: one armor change of 2
  // gives 1.
  float Permanent(EStat stat) const {
    const auto it = stats.permanentChanges.find(stat);
    return it == stats.permanentChanges.end() ? 0 : static_cast<float>(it->second.size());
  }
  // Presses through the button component, so the click guard and the refusal apply just as for a
  // real click.
  void Press(EncounterButton* b) {
    if (engine::Button* button = b->GetButton()) button->Press();
  }

  engine::ScriptedInput* device = nullptr;
  AlwaysUi always;
  DataManager data;
  EncounterData* greed = nullptr;
  StatInventory stats;
  float hp = 40;
  std::vector<std::string> scores;
  UiManager* ui = nullptr;
  EncounterUi* window = nullptr;
  std::tuple<decltype(EncounterServices::playerHealth), decltype(EncounterServices::playerStatInventory),
             decltype(EncounterServices::addScore), decltype(EncounterServices::damageExternal),
             decltype(EncounterWindows::playerExists)>
      saved;
};

TEST_F(EncounterUiTest, AChargeShrineShowsThreeRarityOffersAndADarkRedDeclineWithoutAStrip) {
  Open(EEncounter::RandomStats);
  ASSERT_TRUE(window->IsOpen());
  EXPECT_TRUE(MyTime::paused);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  ASSERT_EQ(window->offers.size(), 3u);
  // The template is used as a button itself, not only copied, so a pool of n buttons needs n - 1
  // copies.
  EXPECT_EQ(window->rarityButtons.front()->gameObject().name(), window->b_generic->name())
      << "the template's own button is the pool's first";
  for (int i = 0; i < 3; ++i) {
    const ERarity rarity = window->offers[static_cast<size_t>(i)].rarity;
    EXPECT_EQ(shown[static_cast<size_t>(i)]->index, i);
    EXPECT_TRUE(shown[static_cast<size_t>(i)]->rarityContainer->activeSelf());
    EXPECT_EQ(shown[static_cast<size_t>(i)]->t_rarity->text(), LocalizationUtility::GetRarity(rarity));
    EXPECT_TRUE(
        Near(shown[static_cast<size_t>(i)]->iconBorder->color, MyColorUtility::RarityToColor(rarity)));
    EXPECT_TRUE(Near(shown[static_cast<size_t>(i)]->iconBackground->color,
                     MyColorUtility::GetRarityColorBackground(rarity)));
    EXPECT_TRUE(Near(shown[static_cast<size_t>(i)]->background->color,
                     MyColorUtility::GetRarityColorBackground(rarity)));
    EXPECT_EQ(shown[static_cast<size_t>(i)]->t_description->text(),
              window->offers[static_cast<size_t>(i)].GetEffectsDescription());
  }
  EncounterButton* decline = shown[3];
  EXPECT_FALSE(decline->rarityContainer->activeSelf());
  EXPECT_EQ(decline->t_description->text(), "Ignore");
  // The decline's red is darkened to a fifth in each colour channel, giving about 0.2, 0.039 and
  // 0.028, while the alpha stays at 1.
  EXPECT_TRUE(Near(decline->background->color,
                   engine::Color(1.0f * 0.2f, 50 / 255.0f * 0.2f, 36 / 255.0f * 0.2f, 1)));

  // Key 4 is the decline's place: no key chooses it.
  Wait(0.6f);
  device->Tap(engine::KeyCode::Alpha4);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(window->IsOpen());
  Press(decline);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(window->gameObject().activeSelf());
  EXPECT_FALSE(window->particles->activeSelf());
  // Closing alone is not enough: the decline must leave no trace in the stats and raise no popup.
  EXPECT_TRUE(stats.permanentChanges.empty()) << "the decline applies nothing";
  EXPECT_TRUE(scores.empty());
  EXPECT_FALSE(MyTime::paused) << "play resumes";
}

TEST_F(EncounterUiTest, ABalanceShrineShowsTwoOffersWithoutStripsAndADecline) {
  Open(EEncounter::BalanceShrine);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  for (EncounterButton* b : shown) EXPECT_FALSE(b->rarityContainer->activeSelf());
  // The template goes to whichever pool is used first. The charge shrine gives it to the rarity
  // pool, this shrine to the generic one.
  EXPECT_TRUE(window->rarityButtons.empty()) << "the generic pool took the template";
  Wait(0.6f);
  // Digit keys count from 1 and offers from 0, so this key takes offers[1], which can still be
  // read after the window has closed.
  device->Tap(engine::KeyCode::Alpha2);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(window->IsOpen());
  const EncounterOffer& taken = window->offers[1];
  ASSERT_EQ(taken.effects.size(), 2u);
  // At least one rather than exactly one, so the check also holds if both effects change the same
  // stat.
  for (const EffectStat& e : taken.effects)
    EXPECT_GE(Permanent(e.statModifier->stat), 1) << "both effects apply";
}

TEST_F(EncounterUiTest, AnOfferOfTwoStatChangesAppliesBothWithAPopupEach) {
  greed->offers = {EncounterOffer{
      ERarity::Common,
      {Stat(EStat::Luck, EStatModifyType::Flat, 1), Stat(EStat::Armor, EStatModifyType::Flat, 2)}}};
  Open(EEncounter::GreedAltar);
  Wait(0.6f);
  Press(Shown()[0]);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(Permanent(EStat::Luck), 1);
  EXPECT_EQ(Permanent(EStat::Armor), 1);
  // Popups are counted per effect, not per offer, so a single choice brings two.
  EXPECT_EQ(scores.size(), 2u) << "one popup per effect";
}

TEST_F(EncounterUiTest, PoolsGrowByCopiesUnderTheTemplatesParentNeverShrinkAndHideTheirSurplus) {
  EffectStat luck = Stat(EStat::Luck, EStatModifyType::Flat, 1);
  greed->offers.assign(4, EncounterOffer{ERarity::Common, {luck}});
  Open(EEncounter::GreedAltar);
  // Four offers and the decline make five buttons, the template's own among them.
  EXPECT_EQ(window->genericButtons.size(), 5u);
  for (const auto& b : window->genericButtons)
    EXPECT_EQ(b->transform().parent(), window->b_generic->transform().parent());
  // The decline's index equals the number of offers, here 4 and after the next opening 1. Calling
  // ChooseOffer directly goes past the click guard, so no waiting is needed.
  window->ChooseOffer(4);
  greed->offers.assign(1, EncounterOffer{ERarity::Common, {luck}});
  Open(EEncounter::GreedAltar);
  // The pool keeps its five buttons although two would do; the other three are only hidden.
  EXPECT_EQ(window->genericButtons.size(), 5u);
  EXPECT_EQ(Shown().size(), 2u);
  window->ChooseOffer(1);

  // No offers at all: the decline alone, and it still closes.
  greed->offers.clear();
  Open(EEncounter::GreedAltar);
  ASSERT_EQ(Shown().size(), 1u);
  Wait(0.6f);
  Press(Shown()[0]);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(MyTime::paused);
}

TEST_F(EncounterUiTest, KeysWaitAShortGuardClicksWaitHalfASecondAndTheHighestDigitWins) {
  EffectStat luck = Stat(EStat::Luck, EStatModifyType::Flat, 1);
  EffectStat armor = Stat(EStat::Armor, EStatModifyType::Flat, 1);
  greed->offers = {EncounterOffer{ERarity::Common, {luck}}, EncounterOffer{ERarity::Common, {armor}}};
  Open(EEncounter::GreedAltar);
  // Tapped right after opening, within the key guard, so the key must be dropped. It must not be
  // kept for later either, as the window is still open after the wait below.
  device->Tap(engine::KeyCode::Alpha1);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(window->IsOpen()) << "digit keys wait 0.15 s";
  // Brings the window past the 0.15 s of the keys but not to the 0.5 s of the buttons, so the two
  // guards can be told apart.
  Wait(0.2f);
  Press(Shown()[0]);
  EXPECT_TRUE(window->IsOpen()) << "a button takes no click for 0.5 s";
  device->Tap(engine::KeyCode::Alpha3);  // no third offer
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(window->IsOpen());
  // Both keys go down in the same frame. Only one offer may be taken, and the armor change without
  // a luck change shows that it was the second.
  device->Tap(engine::KeyCode::Alpha1);
  device->Tap(engine::KeyCode::Alpha2);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(Permanent(EStat::Armor), 1);
  EXPECT_EQ(Permanent(EStat::Luck), 0);
}

TEST_F(EncounterUiTest, AnOfferThePlayerCannotPayIsRefusedAtItsButtonAndTheWindowStays) {
  EffectStat blood;
  blood.effectType = EEncounterEffect::EHealth;
  blood.value = -0.5f;
  greed->offers = {EncounterOffer{ERarity::Common, {blood}}};
  Open(EEncounter::GreedAltar);
  EncounterButton* offer = Shown()[0];
  // Whether the player can pay is settled when the button is set up, before any click, together
  // with the reason shown on refusal.
  EXPECT_FALSE(offer->canAccept);
  EXPECT_EQ(offer->cantAcceptReason, "Not enough HP");
  Wait(0.6f);
  UiTextPopup* popup = always.UiTextPopup.get();
  ASSERT_NE(popup, nullptr);
  Press(offer);
  EXPECT_TRUE(window->IsOpen());
  EXPECT_TRUE(popup->parent->activeSelf());
  EXPECT_EQ(popup->t_text->text(), "Not enough HP");
  EXPECT_TRUE(Near(popup->t_text->color, engine::Color(1, 0.25f, 0.25f, 1)));
  // Hidden by hand, so that seeing it again proves the key raised it anew and it was not left over
  // from the click.
  popup->parent->SetActive(false);
  device->Tap(engine::KeyCode::Alpha1);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(window->IsOpen()) << "a key refuses as the click does";
  EXPECT_TRUE(popup->parent->activeSelf());
  EXPECT_FLOAT_EQ(hp, 40);
  EXPECT_TRUE(scores.empty());
}

TEST_F(EncounterUiTest, TheLayoutIsRebuiltOnceInTheThirdLateFrameAndHoverShowsTheOverlay) {
  Open(EEncounter::BalanceShrine);  // the opening frame's late step was the first
  // The counter falls by one in each late step: 2, 1 and 0 in the first three, then -1, where it
  // rests with nothing left to do.
  EXPECT_EQ(window->rebuildAfterFrames, 2);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(window->rebuildAfterFrames, 1);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(window->rebuildAfterFrames, 0);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(window->rebuildAfterFrames, -1);
  EncounterButton* b = Shown()[1];
  b->StartHover();
  EXPECT_TRUE(b->selectedOverlay->enabled());
  b->StopHover();
  EXPECT_FALSE(b->selectedOverlay->enabled());
}

TEST_F(EncounterUiTest, AnEncounterWithoutDataLogsItsNameShowsNothingAndFinishesTheReward) {
  data.encounterData.Clear();
  testsupport::LogCapture log;
  // The missing data is reported as an error, which must not end the test run. The previous
  // setting is restored directly after Open, before the checks.
  const bool fatal = engine::AssertsFatal();
  engine::SetAssertsFatal(false);
  Open(EEncounter::RandomStats);
  engine::SetAssertsFatal(fatal);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(window->gameObject().activeSelf());
  // The queue must be free again, or later encounters would wait behind one that never opened. For
  // the same reason the game may not stay paused.
  EXPECT_FALSE(ui->encounterWindows->encounterInProgress);
  EXPECT_FALSE(MyTime::paused);
  EXPECT_TRUE(log.Contains("RandomStats")) << "the error names the value";
}

}  // namespace
