// The picker's offer texts and its guard times, which run on engine time while the game is paused.
#include "ui/hud/upgrade_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/scripted_input_backend.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"

namespace {

class Offerable : public IUpgradable {
 public:
  Offerable(std::string n, int l, std::string d = "") : name(std::move(n)), level(l), description(std::move(d)) {}
  std::string GetName() const override { return name; }
  std::string GetUpgradeDescription(int, const StatModifierList&, ERarity) const override { return description; }
  std::string GetIcon() const override { return "icon"; }
  int GetLevel() const override { return level; }
  int GetMaxLevel() const override { return 40; }
  // Ignores the rarity, so the texts are the same whatever is rolled. The values try the rounding:
  // 1.256 gives "×1.26", 3.5 keeps one decimal as "+3.5", and -0.004 rounds to a plain "0" without
  // a minus sign.
  StatModifierList GetUpgradeOffer(ERarity) const override {
    return {MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Multiplication, 1.256f),
            MakeStatModifier(EStat::Armor, EStatModifyType::Addition, 3.5f),
            MakeStatModifier(EStat::Luck, EStatModifyType::Addition, -0.004f)};
  }
  std::string name;
  int level;
  std::string description;
};

TEST(UpgradeButtonTexts, ANewOfferSaysNewAndAHeldOneItsLevelWithStatLinesWhenItHasNoDescription) {
  UpgradeChoice fresh = UpgradePicker::MakeChoice(std::make_shared<Offerable>("Axe", 0));
  const UpgradeButtonTexts t = UpgradeButton::ForUpgrade(fresh);
  EXPECT_EQ(fresh.rarity, ERarity::New);
  EXPECT_EQ(t.level, "NEW");
  EXPECT_EQ(t.rarity, "New");
  EXPECT_EQ(t.name, "Axe");
  EXPECT_EQ(t.description, "DamageMultiplier: \u00d71.26\nArmor: +3.5\nLuck: 0");

  // Level 4 makes it a held offer. It returns the same three modifiers, but its own description
  // takes the place of the stat lines.
  UpgradeChoice held = UpgradePicker::MakeChoice(std::make_shared<Offerable>("Bow", 4, "Sharper"));
  const UpgradeButtonTexts h = UpgradeButton::ForUpgrade(held);
  EXPECT_EQ(h.level, "LVL 4");
  EXPECT_NE(held.rarity, ERarity::New) << "a held offer rolls a real rarity";
  EXPECT_EQ(h.description, "Sharper");
  EXPECT_EQ(UpgradeButton::PriceLabel(1234567), "<color=white><sprite name=gold> 1,234,567");
}

// A weapon-like unlockable whose display name is missing.
class Unnamed : public UnlockableBase, public IUpgradable {
 public:
  // The empty name forces the fallback. The class derives from both bases because the internal
  // name belongs to the unlockable side, which Offerable does not have.
  std::string GetName() const override { return ""; }
  std::string GetUpgradeDescription(int, const StatModifierList&, ERarity) const override { return ""; }
  std::string GetIcon() const override { return ""; }
  int GetLevel() const override { return 2; }
  int GetMaxLevel() const override { return 40; }
  // With no modifiers and no description, the offer has nothing to print and its description stays
  // empty.
  StatModifierList GetUpgradeOffer(ERarity) const override { return {}; }
  const MyAchievement* GetUnlockRequirement() const override { return nullptr; }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override { return "Weapon"; }
  std::string GetInternalName() const override { return "IronAxe"; }
};

TEST(UpgradeButtonTexts, AnEmptyNameShowsTheInternalName) {
  const UpgradeButtonTexts t = UpgradeButton::ForUpgrade(UpgradePicker::MakeChoice(std::make_shared<Unnamed>()));
  EXPECT_EQ(t.name, "IronAxe");
  EXPECT_EQ(t.level, "LVL 2");
  EXPECT_EQ(t.description, "") << "no description and no stat changes";
}

class PickerGuardTest : public testsupport::EngineTest {
 protected:
  // Starts the clock and the input, saves the static hooks, then wires a HUD with window queue,
  // level-up screen and picker.
  void SetUp() override {
    EngineTest::SetUp();
    MyTime::Init();
    engine::Input::Reset();
    engine::Input::InstallLoopHook();
    auto source = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before ownership moves to Input. It stays usable until Input is
    // reset in TearDown.
    device = source.get();
    engine::Input::SetSource(std::move(source));
    // Saved before they are replaced; the new ones capture `this` and may not outlive the fixture.
    savedRandom = UpgradePicker::getRandomUpgrades;
    savedAdd = UpgradePicker::addUpgrade;
    savedExists = EncounterWindows::playerExists;
    UpgradePicker::getRandomUpgrades = [this] { return upgrades; };
    // Records the name alone, so `taken` is the full list of what the picker granted, in order.
    UpgradePicker::addUpgrade = [this](const IUpgradable& u, const StatModifierList&, ERarity) {
      taken.push_back(u.GetName());
    };
    // No player is created here, so the queue is told that there is one.
    EncounterWindows::playerExists = [] { return true; };
    engine::GameObject* hud = engine::GameObject::Create("HUD");
    ui = hud->AddComponent<UiManager>();
    queue = hud->AddComponent<EncounterWindows>();
    ui->encounterWindows = queue;
    engine::GameObject* levelup = engine::GameObject::Create("Levelup", &hud->transform());
    screen = levelup->AddComponent<LevelupScreen>();
    picker = levelup->AddComponent<UpgradePicker>();
    // Screen and picker refer to each other, and the queue reaches both through the screen.
    picker->levelupScreen = screen;
    screen->upgradePicker = picker;
    queue->levelupScreen = screen;
  }
  void TearDown() override {
    UpgradePicker::getRandomUpgrades = savedRandom;
    UpgradePicker::addUpgrade = savedAdd;
    EncounterWindows::playerExists = savedExists;
    engine::Engine::Reset();
    engine::Input::Reset();
    UiManager::Instance = {};
    // Some tests end with a window still open, which leaves the game paused. The flag is static
    // and would carry over into the next test.
    MyTime::paused = false;
    EngineTest::TearDown();
  }
  // Names the offers "A", "B", "C" and so on, all new. It has to be called before Open, since the
  // picker takes the list that is there when it asks.
  void Offers(int n) {
    upgrades.clear();
    for (int i = 0; i < n; ++i) upgrades.push_back(std::make_shared<Offerable>(std::string(1, static_cast<char>('A' + i)), 0));
  }
  void Open() { queue->AddEncounter(EEncounter::Levelup); }
  // Cuts to whole frames and adds one, so it never falls short: 0.3 s runs 19 frames, or 0.317 s.
  static void Wait(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f) + 1;
    for (int i = 0; i < frames; ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  engine::ScriptedInput* device = nullptr;
  std::vector<std::shared_ptr<IUpgradable>> upgrades;
  std::vector<std::string> taken;
  std::function<std::vector<std::shared_ptr<IUpgradable>>()> savedRandom;
  std::function<void(const IUpgradable&, const StatModifierList&, ERarity)> savedAdd;
  std::function<bool()> savedExists;
  UiManager* ui = nullptr;
  EncounterWindows* queue = nullptr;
  LevelupScreen* screen = nullptr;
  UpgradePicker* picker = nullptr;
};

TEST_F(PickerGuardTest, OffersIgnoreClicksForHalfASecondOfEngineTimeWhileTheGameIsPaused) {
  Offers(3);
  Open();
  // The pause is what gives the test its meaning: a guard on game time would never run out here.
  ASSERT_TRUE(MyTime::paused);
  Wait(0.3f);
  picker->ClickOffer(0);
  EXPECT_TRUE(taken.empty());
  // 35 frames in all, or 0.583 s, so the same click now passes the 0.5 s guard.
  Wait(0.25f);
  picker->ClickOffer(0);
  EXPECT_EQ(taken, (std::vector<std::string>{"A"}));
}

TEST_F(PickerGuardTest, DigitKeysWaitAndTakeTheHighestDigitPressedWhenThatOfferExists) {
  // The second case is the telling one: 2 and 3 pressed with two offers take nothing, because the
  // highest digit decides and there is no falling back to 2. With 1 and 2 pressed, the second
  // offer "B" is taken.
  struct Case {
    std::vector<engine::KeyCode> keys;
    int offers;
    std::vector<std::string> expected;
  } cases[] = {
      {{engine::KeyCode::Alpha3}, 2, {}},
      {{engine::KeyCode::Alpha2, engine::KeyCode::Alpha3}, 2, {}},
      {{engine::KeyCode::Alpha1, engine::KeyCode::Alpha2}, 2, {"B"}},
      {{engine::KeyCode::Alpha1}, 3, {"A"}},
  };
  for (const Case& c : cases) {
    taken.clear();
    Offers(c.offers);
    Open();
    // Longer than both guards, so only the choice of digit decides the result.
    Wait(0.6f);
    for (engine::KeyCode k : c.keys) device->Tap(k);
    engine::Engine::RunFrame(1.0 / 60);
    EXPECT_EQ(taken, c.expected) << c.offers << " offers";
    // Where nothing was taken the window is still open. It is closed by hand, so the next case
    // opens its own and does not wait behind this one.
    if (queue->encounterInProgress) queue->RewardFinished();
  }
}

TEST_F(PickerGuardTest, ADigitKeyTakesAnOfferAfterTheShortGuardWhileClicksStillWait) {
  Offers(3);
  Open();
  // Pressed on the first frame, 1/60 s after opening and well within 0.15 s.
  device->Tap(engine::KeyCode::Alpha2);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(taken.empty()) << "digit keys wait 0.15 s";
  // About 0.23 s after opening: the digit guard is over and the click guard is not. `taken` being
  // still empty also shows that the early press was dropped and not kept for later.
  Wait(0.2f);
  picker->ClickOffer(1);
  EXPECT_TRUE(taken.empty()) << "the buttons take no click for 0.5 s";
  device->Tap(engine::KeyCode::Alpha2);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(taken, (std::vector<std::string>{"B"}));
}

TEST_F(PickerGuardTest, AClickRightAfterBanishModeEndsIsIgnored) {
  Offers(3);
  Open();
  // Lets the opening guard run out first, so the click below can be refused only because banish
  // mode has just ended.
  Wait(0.6f);
  picker->StartBanishMode();
  picker->StopBanishMode();
  picker->ClickOffer(1);
  EXPECT_TRUE(taken.empty());
  // Ending banish mode starts a new wait of the same length, and after 0.55 s the click counts
  // again.
  Wait(0.55f);
  picker->ClickOffer(1);
  EXPECT_EQ(taken, (std::vector<std::string>{"B"}));
}

TEST_F(PickerGuardTest, TheNumberKeySettingOffTurnsDigitKeysOff) {
  testsupport::TestSaves saves;
  // Set before the window opens. The wait of 0.6 s rules out the guard as the reason why the key
  // does nothing.
  saves.saves.config->cfControlSettings.select_upgrades_with_number_keys = 0;
  Offers(3);
  Open();
  Wait(0.6f);
  device->Tap(engine::KeyCode::Alpha1);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(screen->IsShown());
}

TEST_F(PickerGuardTest, CancelClosesOnlyTheMerchantAndElsewhereOnlyEndsBanishMode) {
  // Feeds named actions such as UICancel, apart from the key presses that `device` sends.
  ScriptedInputBackend actions;
  Offers(3);
  Open();
  Wait(0.6f);
  // The first cancel has banish mode to end, and that is all it may do on a level-up.
  picker->StartBanishMode();
  actions.Tap(MyInputManager::UICancel);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(picker->banishMode);
  EXPECT_TRUE(screen->IsShown()) << "a level-up window stays open on cancel";
  // Closes the level-up by hand, so the merchant's window opens at once and is not queued.
  queue->RewardFinished();

  queue->AddEncounter(EEncounter::ShadyGuy);
  ASSERT_TRUE(screen->IsShown()) << "a merchant window stays open even with nothing to sell";
  // Sent without any wait after opening, so closing the merchant is not held back by the click
  // guard. The pause has to end together with the window.
  actions.Tap(MyInputManager::UICancel);
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(screen->IsShown());
  EXPECT_FALSE(MyTime::paused);
  EXPECT_TRUE(taken.empty());
}

}  // namespace
