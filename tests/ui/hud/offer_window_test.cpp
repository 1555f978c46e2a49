// The drawn level-up window over recorded hooks: the merchant's priced items and the refusal of
// one the player cannot pay, the moai's free items, the inventory panel's slots, and the controller
// tooltips of an offer's links.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/item_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/reward_windows.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_button.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/hud/upgrade_picker.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/ui_text_popup.h"

namespace {

// Drives the level-up window through its static hooks, with the fixture acting as the run: it
// supplies the offers and allowances, and records the items added and the moai modes asked for. A
// test fills the fixture's fields, opens an encounter, presses the drawn buttons and compares the
// window with those fields. Linked is a minimal offer whose name and description are chosen by the
// test, which is how link markup gets into the window. Presses need a wait after opening, because
// freshly filled buttons ignore them for half a second.
class Linked : public IUpgradable {
 public:
  Linked(std::string n, std::string d) : name(std::move(n)), description(std::move(d)) {}
  std::string GetName() const override { return name; }
  // Returns the given text whatever the level, modifiers or rarity, so the links in it reach the
  // window in the order the test wrote them.
  std::string GetUpgradeDescription(int, const StatModifierList&, ERarity) const override { return description; }
  std::string GetIcon() const override { return ""; }
  int GetLevel() const override { return 0; }
  int GetMaxLevel() const override { return 40; }
  StatModifierList GetUpgradeOffer(ERarity) const override { return {}; }
  std::string name, description;
};

// Replaces seven static hooks with lambdas that capture this, keeping the earlier ones in saved so
// that TearDown can put them back.
class OfferWindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    MyTime::paused = false;
    UiManager::Instance = {};
    engine::Input::Reset();
    engine::Input::InstallLoopHook();
    auto source = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before ownership passes to Input. It is how a test presses pad
    // buttons later, and it is good until Input is reset.
    device = source.get();
    engine::Input::SetSource(std::move(source));
    testsupport::UseMemoryLocalization();
    // The order here must match both the tuple's declaration and the indices used in TearDown.
    saved = {LevelupScreen::allowances, UpgradePicker::getRandomUpgrades, UpgradePicker::merchantOffers,
             UpgradePicker::getRandomItemsMoai, UpgradePicker::addItem, EncounterWindows::playerExists,
             UpgradeInventoryUI::readInventory};
    LevelupScreen::allowances = [this]() -> std::optional<RewardAllowances> {
      // The window gets pointers to the fixture's counters, so anything it spends shows up in
      // these fields. Gold goes through two functions instead: one reads the balance and one adds
      // a signed amount, so a price of 30 arrives as -30.
      RewardAllowances a{&skips, &refreshes, &banishes, &used, &used2, &used3, {}, {}};
      a.gold = [this] { return gold; };
      a.changeGold = [this](int amount) { gold += static_cast<float>(amount); };
      return a;
    };
    UpgradePicker::getRandomUpgrades = [this] { return upgrades; };
    UpgradePicker::merchantOffers = [this] { return merchant; };
    // Notes the mode it was asked for, then returns two items for mode 0 and three for any other,
    // so the number of offers shows which mode was used. It reads items when called, after the
    // loop below has filled the list.
    UpgradePicker::getRandomItemsMoai = [this](int mode) {
      moaiModes.push_back(mode);
      return std::vector<std::shared_ptr<ItemData>>(mode == 0 ? 2 : 3, items[0]);
    };
    UpgradePicker::addItem = [this](const ItemData& item) { added.push_back(item.eItem); };
    EncounterWindows::playerExists = [] { return true; };
    // Empty unless a test fills held, and read afresh at each call, so a test can change the
    // inventory between encounters.
    UpgradeInventoryUI::readInventory = [this] { return held; };
    // Fixes the order the tests rely on: items[0] is the key, items[1] the wrench and items[2] the
    // medkit.
    for (EItem e : {EItem::Key, EItem::Wrench, EItem::Medkit}) {
      auto item = std::make_shared<ItemData>();
      item->eItem = e;
      items.push_back(item);
    }
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->AddComponent<engine::EventSystem>();
    AlwaysUi::Build(always, false);
    engine::GameObject* hud = engine::GameObject::Create("HUD");
    // The HUD stays inactive until its windows are built, so that activation finds the manager's
    // references already filled.
    hud->SetActive(false);
    ui = hud->AddComponent<UiManager>();
    BuildRewardWindows(*hud, *ui);
    hud->SetActive(true);
    screen = dynamic_cast<LevelupScreen*>(ui->encounterWindows->levelupScreen.get());
    picker = screen->upgradePicker.get();
  }
  void TearDown() override {
    // The engine goes first, while the hooks and the fields behind them still exist; the saved
    // hooks are restored after that.
    engine::Engine::Reset();
    engine::Input::Reset();
    LevelupScreen::allowances = std::get<0>(saved);
    UpgradePicker::getRandomUpgrades = std::get<1>(saved);
    UpgradePicker::merchantOffers = std::get<2>(saved);
    UpgradePicker::getRandomItemsMoai = std::get<3>(saved);
    UpgradePicker::addItem = std::get<4>(saved);
    EncounterWindows::playerExists = std::get<5>(saved);
    UpgradeInventoryUI::readInventory = std::get<6>(saved);
    // The instance refers to a member of this fixture and must not outlive it.
    AlwaysUi::Instance = nullptr;
    UiManager::Instance = {};
    testsupport::ClearLocalization();
    MyTime::paused = false;
    EngineTest::TearDown();
  }
  // The extra frame makes up for truncation, so the wait is not shorter than asked: 0.6 s runs 37
  // frames.
  void Wait(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  engine::ScriptedInput* device = nullptr;
  AlwaysUi always;
  // One refresh is available by default, which the moai and tooltip tests spend; a test that
  // banishes sets its own count.
  int skips = 0, refreshes = 1, banishes = 0, used = 0, used2 = 0, used3 = 0;
  float gold = 0;
  std::vector<std::shared_ptr<IUpgradable>> upgrades;
  std::vector<std::shared_ptr<ItemData>> items;
  std::vector<std::pair<std::shared_ptr<ItemData>, int>> merchant;
  std::vector<int> moaiModes;
  std::vector<EItem> added;
  // No value means that the hook has no inventory to report.
  std::optional<InventorySnapshot> held;
  std::tuple<decltype(LevelupScreen::allowances), decltype(UpgradePicker::getRandomUpgrades),
             decltype(UpgradePicker::merchantOffers), decltype(UpgradePicker::getRandomItemsMoai),
             decltype(UpgradePicker::addItem), decltype(EncounterWindows::playerExists),
             decltype(UpgradeInventoryUI::readInventory)>
      saved;
  UiManager* ui = nullptr;
  LevelupScreen* screen = nullptr;
  UpgradePicker* picker = nullptr;
};

TEST_F(OfferWindowTest, AMerchantItemThePlayerCannotPayIsRefusedAndAnAffordableOneIsBoughtAndPaid) {
  merchant = {{items[0], 120}, {items[1], 30}};
  // One short of the dearer item's price, so the refusal is tested right at its limit while the
  // other item stays affordable.
  gold = 119;
  int done = 0;
  // The handler counts into a local variable, so the token is removed before the test ends.
  auto token = UpgradePicker::A_ShadyGuyDone.AddLambda([&done] { ++done; });
  ui->encounterWindows->AddEncounter(EEncounter::ShadyGuy);
  ASSERT_TRUE(screen->IsShown());
  ASSERT_EQ(picker->GetNumUpgrades(), 2);
  UpgradeButton& dear = *picker->buttons[0];
  EXPECT_TRUE(dear.overlayCantAfford->activeSelf());
  EXPECT_FALSE(picker->buttons[1]->overlayCantAfford->activeSelf());
  EXPECT_EQ(dear.t_level->text(), "<color=white><sprite name=gold> 120");
  EXPECT_FALSE(picker->buttons[2]->gameObject().activeSelf()) << "the third slot stays hidden";
  EXPECT_FALSE(screen->b_skip->gameObject().activeSelf() || screen->b_refresh->gameObject().activeSelf());
  EXPECT_TRUE(screen->b_leave->gameObject().activeSelf());

  // Pressed at once on purpose. The item is affordable, so its not being added can be put down to
  // the delay alone.
  picker->buttons[1]->GetButton()->Press();
  EXPECT_TRUE(added.empty()) << "a freshly filled button takes no press for 0.5 s";
  Wait(0.6f);
  // Past the delay, this press is refused for its price. Nothing is added or paid, the window
  // stays open for another choice, and the reason appears in the popup.
  dear.GetButton()->Press();
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(gold, 119);
  EXPECT_TRUE(screen->IsShown());
  EXPECT_EQ(picker->lastRefusal, "CANT_AFFORD");
  UiTextPopup& popup = *always.UiTextPopup;
  EXPECT_TRUE(popup.parent->activeSelf());
  EXPECT_EQ(popup.t_text->color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(popup.desiredScale, engine::Vector3::one);
  EXPECT_EQ(done, 0);

  // Pressed in the window that just refused, which shows that a refusal does not block a later
  // purchase. 119 - 30 leaves 89, and the purchase closes the window and lifts the pause.
  picker->buttons[1]->GetButton()->Press();
  EXPECT_EQ(added, (std::vector<EItem>{EItem::Wrench}));
  EXPECT_EQ(gold, 89);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(screen->IsShown());
  EXPECT_FALSE(MyTime::paused);
  UpgradePicker::A_ShadyGuyDone.RemoveToken(token);
}

TEST_F(OfferWindowTest, AMoaiOffersItsDrawForTheModeItRolledAndARefreshKeepsTheMode) {
  gold = 100;
  LevelupScreen::hasRefreshes = false;
  // The mode is rolled anew for each encounter, so repeating it gives several modes a chance to
  // appear. The checks are written in terms of whichever mode came up.
  for (int round = 0; round < 12; ++round) {
    moaiModes.clear();
    ui->encounterWindows->AddEncounter(EEncounter::Moai);
    ASSERT_TRUE(screen->IsShown());
    const int mode = screen->moaiLuckMode;
    ASSERT_GE(mode, 0);
    ASSERT_LE(mode, 3);
    // One request with the same mode the window keeps, so the draw and the flavour text cannot
    // disagree.
    EXPECT_EQ(moaiModes, (std::vector<int>{mode}));
    EXPECT_EQ(picker->GetNumUpgrades(), mode == 0 ? 2 : 3);
    const std::string flavour = screen->t_description->text();
    bool known = false;
    // A mode has three possible lines, with keys such as MOAI_2_0 to MOAI_2_2, and which one is
    // shown is left open.
    for (int line = 0; line < 3; ++line)
      known |= flavour == LocalizationUtility::GetLocalizedString("Game_Moai", "MOAI_" + std::to_string(mode) + "_" +
                                                                                   std::to_string(line));
    EXPECT_TRUE(known) << flavour;
    EXPECT_EQ(picker->buttons[0]->t_level->text(), "") << "a free item shows no level";
    // Done in the first round alone, since the fixture grants a single refresh. A second entry
    // with the same mode shows that the items were drawn again without a new roll.
    if (round == 0) {
      ASSERT_TRUE(screen->Refresh());
      EXPECT_EQ(moaiModes, (std::vector<int>{mode, mode}));
      EXPECT_EQ(screen->moaiLuckMode, mode);
    }
    // Without this wait the press would be ignored and the window would still be open when the
    // next round adds its encounter.
    Wait(0.6f);
    picker->buttons[0]->GetButton()->Press();
    EXPECT_FALSE(screen->IsShown());
  }
}

// Five offers meet three buttons. The list is cut from the end, so the third button carries the
// third price and the last two offers are dropped.
TEST_F(OfferWindowTest, AMerchantListLongerThanTheButtonsIsCutToThem) {
  merchant = {{items[0], 1}, {items[1], 2}, {items[2], 3}, {items[0], 4}, {items[1], 5}};
  gold = 100;
  ui->encounterWindows->AddEncounter(EEncounter::ShadyGuy);
  EXPECT_EQ(picker->GetNumUpgrades(), 3);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(picker->buttons[i]->gameObject().activeSelf()) << i;
  EXPECT_EQ(picker->buttons[2]->price, 3);
}

// The hover overlay follows the pointer, while the banish overlay needs both the pointer and
// banish mode. The offer is hovered once without the mode and once with it, and then the mode ends
// while the pointer is still there.
TEST_F(OfferWindowTest, BanishModeShowsItsOverlayAndAHoveredOffersBanishOverlayUntilItEnds) {
  banishes = 1;
  upgrades = {std::make_shared<Linked>("A", ""), std::make_shared<Linked>("B", "")};
  ui->encounterWindows->AddEncounter(EEncounter::Levelup);
  UpgradeButton& offer = *picker->buttons[1];
  offer.StartHover();
  EXPECT_TRUE(offer.backgroundOverlay->activeSelf());
  EXPECT_FALSE(offer.banishOverlay->activeSelf()) << "not in banish mode";
  offer.StopHover();
  ASSERT_TRUE(screen->StartBanish());
  EXPECT_TRUE(picker->banisModeOverlay->activeSelf());
  offer.StartHover();
  EXPECT_TRUE(offer.banishOverlay->activeSelf());
  // The offer is still hovered here, so ending the mode has to clear its banish overlay itself and
  // cannot leave that to StopHover.
  picker->StopBanishMode();
  EXPECT_FALSE(picker->banisModeOverlay->activeSelf());
  EXPECT_FALSE(offer.banishOverlay->activeSelf());
  offer.StopHover();
  EXPECT_FALSE(offer.backgroundOverlay->activeSelf());
}

// The moai's mode is 0 to 2, and 3 when the engine's next roll is at most 0.01.
TEST_F(OfferWindowTest, AMoaiRollsTheRareModeThreeWhenTheFollowingRollIsAtMostOnePercent) {
  int seed = -1;
  // Looks for a seed by replaying the window's two rolls in order: the mode from 0 to 2, then the
  // value compared with 0.01. About one seed in a hundred fits, so the search normally ends early.
  // If the window rolled in another order, or once more in between, the seed found here would no
  // longer lead to mode 3.
  for (int s = 1; s < 200000 && seed < 0; ++s) {
    engine::Random::InitState(s);
    engine::Random::Range(0, 3);
    if (engine::Random::value() <= 0.01f) seed = s;
  }
  ASSERT_GE(seed, 0);
  // Seeded directly before the encounter, because the search has advanced the generator and any
  // roll in between would shift the sequence.
  engine::Random::InitState(seed);
  ui->encounterWindows->AddEncounter(EEncounter::Moai);
  EXPECT_EQ(screen->moaiLuckMode, 3);
  EXPECT_EQ(moaiModes, (std::vector<int>{3}));
  EXPECT_EQ(picker->GetNumUpgrades(), 3);
}

// Slots fill in a fixed order: what is held, then empty ones up to the number available, then
// locked ones up to four. One bow with two slots gives held, empty, locked, locked; two tomes with
// three slots give held, held, empty, locked.
TEST_F(OfferWindowTest, TheInventoryPanelShowsHeldEmptyAndLockedSlotsAndBanishedItemsOnlyWhenThereAreAny) {
  // These are told apart by address, so default contents are enough.
  WeaponData bow, axe, sword;
  TomeData agility, armor;
  ItemData key;
  InventorySnapshot s;
  s.availableWeaponSlots = 2;
  s.weapons = {&bow};
  s.availableTomeSlots = 3;
  s.tomes = {&agility, &armor};
  held = s;
  upgrades = {std::make_shared<Linked>("A", "")};
  ui->encounterWindows->AddEncounter(EEncounter::Levelup);
  UpgradeInventoryUI& panel = *screen->upgradeInventoryUi;
  using S = InventoryItemPrefabUI::EState;
  auto states = [](const std::vector<engine::Handle<InventoryItemPrefabUI>>& list) {
    std::vector<S> out;
    for (const auto& e : list) out.push_back(e->state);
    return out;
  };
  EXPECT_EQ(states(panel.weaponContainers), (std::vector<S>{S::Held, S::Empty, S::Locked, S::Locked}));
  EXPECT_EQ(states(panel.tomeContainers), (std::vector<S>{S::Held, S::Held, S::Empty, S::Locked}));
  EXPECT_EQ(panel.weaponContainers[0]->item, &bow);
  EXPECT_EQ(panel.tomeContainers[1]->item, &armor);
  EXPECT_FALSE(panel.banishedRow->activeSelf());

  // Ends the first encounter, so that the second one fills the same panel again from the changed
  // inventory.
  ui->encounterWindows->RewardFinished();
  held->banishedItems = {&key};
  held->weapons.push_back(&axe);
  held->weapons.push_back(&sword);  // more held than the slots allow: all shown
  ui->encounterWindows->AddEncounter(EEncounter::Levelup);
  EXPECT_TRUE(panel.banishedRow->activeSelf());
  ASSERT_EQ(panel.banishedItemContainers.size(), 1u);
  EXPECT_EQ(panel.banishedItemContainers[0]->state, S::Banished);
  EXPECT_EQ(panel.banishedItemContainers[0]->item, &key);
  EXPECT_EQ(states(panel.weaponContainers), (std::vector<S>{S::Held, S::Held, S::Held, S::Locked}));
  // Still four after a second fill; appending new entries would have given eight.
  EXPECT_EQ(panel.weaponContainers.size(), 4u) << "entries are reused";
}

TEST_F(OfferWindowTest, ControllerTooltipsCycleThroughTheNameAndDescriptionLinksAndTheHintReadsR3) {
  // Three links, one in the name and two in the description, and they must open in that order. The
  // second offer has none, for the case where no hint is drawn.
  upgrades = {std::make_shared<Linked>("<link=\"Bow\">Bow</link>",
                                       "<link=\"Damage\">Damage</link> and <link=\"Armor\">Armor</link>"),
              std::make_shared<Linked>("Plain", "nothing linked")};
  std::vector<std::string> opened;
  int closes = 0;
  auto t1 = ToolTipsText::A_OpenTooltip.AddLambda([&opened](const std::string& id, engine::Vector2) { opened.push_back(id); });
  auto t2 = ToolTipsText::A_CloseTooltip.AddLambda([&closes](const std::string&) { ++closes; });
  ui->encounterWindows->AddEncounter(EEncounter::Levelup);
  // The frame lets the picker notice the selected offer and draw its hint.
  engine::Engine::RunFrames(1);
  UpgradeButton& first = *picker->buttons[0];
  ASSERT_EQ(picker->tooltipSelectedOffer.get(), &first);
  engine::Label* hint = picker->controllerTooltipHint.get();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->gameObject().name(), "Controller tooltip hint");
  EXPECT_EQ(hint->text(), "R3: details");
  EXPECT_EQ(hint->transform().parent(), &first.transform());
  engine::RectTransform* rt = hint->rectTransform();
  // Anchors and pivot share the bottom right corner, so the position of (-8, 2) insets the hint 8
  // from the right edge and 2 from the bottom.
  EXPECT_EQ(rt->anchorMin, engine::Vector2(1, 0));
  EXPECT_EQ(rt->anchorMax, engine::Vector2(1, 0));
  EXPECT_EQ(rt->pivot, engine::Vector2(1, 0));
  EXPECT_EQ(rt->anchoredPosition, engine::Vector2(-8, 2));
  EXPECT_EQ(rt->sizeDelta, engine::Vector2(260, 28));
  EXPECT_LE(hint->fontSize, 22);
  EXPECT_EQ(hint->color, engine::Color::white);

  device->AddController(0, "Pad");
  // A frame follows both the press and the release, so every call counts as a new press and not as
  // a button held down.
  auto r3 = [this] {
    device->PadButton(0, engine::PadButton::RightStick, true);
    engine::Engine::RunFrames(1);
    device->PadButton(0, engine::PadButton::RightStick, false);
    engine::Engine::RunFrames(1);
  };
  r3();
  r3();
  r3();
  EXPECT_EQ(opened, (std::vector<std::string>{"Bow", "Damage", "Armor"}));
  EXPECT_EQ(picker->controllerTooltipIndex, 2);
  // The index runs 0, 1, 2 for the three links, and one more press goes to -1, meaning that no
  // tooltip is open.
  r3();
  EXPECT_EQ(picker->controllerTooltipIndex, -1) << "the fourth press closes all";
  EXPECT_EQ(picker->controllerTooltip.get(), nullptr);
  EXPECT_GE(closes, 1);

  // Redrawn offers reset the index and the hint; an offer without links has none.
  r3();
  ASSERT_EQ(picker->controllerTooltipIndex, 0);
  gold = 0;
  ASSERT_TRUE(screen->Refresh());
  engine::Engine::RunFrames(1);
  EXPECT_EQ(picker->controllerTooltipIndex, -1);
  engine::EventSystem::current()->SetSelectedGameObject(&picker->buttons[1]->gameObject());
  engine::Engine::RunFrames(1);
  EXPECT_EQ(picker->tooltipSelectedOffer.get(), picker->buttons[1].get());
  EXPECT_EQ(picker->controllerTooltipHint.get(), nullptr);

  // A Spanish locale reads "R3: explicación".
  auto spanish = std::make_unique<engine::MemoryTableSource>();
  spanish->locales.push_back({"es-419", "Espa\u00f1ol", "Espa\u00f1ol"});
  // The source has to be installed and initialised before its locale can be selected.
  engine::Localization::SetSource(std::move(spanish));
  engine::Localization::Initialize();
  const engine::Status es = engine::Localization::SetSelectedLocale("es-419");
  ASSERT_TRUE(es.ok()) << es.message();
  // Selection moves from the second offer back to the first, which makes the picker build a new
  // hint, now in the selected language.
  engine::EventSystem::current()->SetSelectedGameObject(&picker->buttons[0]->gameObject());
  engine::Engine::RunFrames(1);
  ASSERT_NE(picker->controllerTooltipHint.get(), nullptr);
  EXPECT_EQ(picker->controllerTooltipHint->text(), "R3: explicaci\u00f3n");
  // Both handlers write to locals of this test, so they are removed before those go out of scope.
  ToolTipsText::A_OpenTooltip.RemoveToken(t1);
  ToolTipsText::A_CloseTooltip.RemoveToken(t2);
}

}  // namespace
