// The unlocks window as the main menu builds it: the tabs' lists and orders, the tile and footer
// in each state, activation, buying, badges, requirement rows and the extra block.
#include "ui/menus/unlocks_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/cosmetic_data.h"
#include "core/data/data_services.h"
#include "core/data/item_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats_new.h"
#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/navigation.h"

namespace {

using engine::Engine;

// A lambda subscription that ends with its scope: the events are static, the captures are not.
template <class E, class F>
auto Subscribe(E& event, F&& f) {
  // Braces fill the members left to right, so the lambda is added while the guard is being made.
  // The guard is returned as a temporary and built straight in the caller's variable, so the token
  // is removed once, when that variable leaves its scope.
  struct Guard {
    E& event;
    typename E::Token token;
    ~Guard() { event.RemoveToken(token); }
  };
  return Guard{event, event.AddLambda(std::forward<F>(f))};
}

// Fixture that gives each test a headless renderer, text tables held in memory, saves that count
// as loaded, an event system and a canvas. A test registers its data, calls Build and then drives
// the window through tab presses, Select or direct calls. Managers and hooks are static and
// outlive a test, which is why SetUp resets the managers and TearDown undoes the rest.
class UnlocksUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("Main Menu", "BUTTON_BUY_PURCHASE", "Purchase");
    testsupport::SetLocalizationEntry("Unlockables", "SUGGESTED_BY", "Suggested by {author}");
    testsupport::SetLocalizationEntry("Unlockables", "WEAPON", "Weapon");
    testsupport::SetLocalizationEntry("Unlockables", "EXTRA_WEAPON_TITLE", "Upgrades");
    // Each stat is named by its own key, so the extra block's lines can be compared with plain
    // stat names.
    for (const char* stat :
         {"AttackSpeed", "DamageMultiplier", "Projectiles", "MaxHealth", "MoveSpeedMultiplier", "JumpHeight",
          "PickupRange", "Armor", "FallDamageReduction"})
      testsupport::SetLocalizationEntry("Stats", std::string(stat) + "_NAME", stat);
    // Kept before the hook is replaced; TearDown puts it back.
    previousLocalize = DataServices::localize;
    // Looks the key up in the test's own tables. Without an entry it gives the fallback, and with
    // an empty fallback the key itself, so a missing text shows up as its key in a failed
    // comparison.
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view fallback) {
      auto e = LocalizationUtility::TryGetEntry(table, key);
      return e ? *e : std::string(fallback.empty() ? key : fallback);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    saves->saves.config->preferences.Init();
    SaveManager::loaded = true;
    // Select goes through this event system, so the tests move the hover the way navigation does
    // and not by calling the button manager.
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
  }
  // Saves go first, then the static hooks and managers, and the engine and renderer last. The
  // hooks have to be cleared here because a test's lambda may hold references to its locals, which
  // are gone by now.
  void TearDown() override {
    saves.reset();
    DataServices::localize = previousLocalize;
    UnlocksExtraInformation::makeDummyInventory = nullptr;
    MyButtonUnlock::submitPressed = nullptr;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }

  // Makes a quest whose text reads "Do " and its name. With the defaults it has no stat and a
  // target of 0. Making one does not complete it: a test does that by adding the name to the saved
  // achievements.
  std::shared_ptr<MyAchievement> Quest(const std::string& name, const std::string& stat = "",
                                       int target = 0) {
    auto a = std::make_shared<MyAchievement>();
    a->internalName = name;
    a->localizedDescription = {"Achievements", name};
    testsupport::SetLocalizationEntry("Achievements", name, "Do " + name);
    a->statName = stat;
    a->targetValue = target;
    return a;
  }
  // Builds the window in a tab that stays inactive until its parts are complete, then switches it
  // on. What a test registers before this call is on the first list; data added later needs
  // another tab press to be listed. Tab numbers used here are 0 for characters, 1 for weapons, 3
  // for items and 4 for hats.
  UnlocksWindowParts Build() {
    engine::RectTransform* tab = engine::ui::CreateChild(canvas->transform(), "TabUnlocks");
    tab->Stretch();
    tab->gameObject().SetActive(false);
    tab->gameObject().AddComponent<Window>();
    UnlocksWindowParts parts = MetaWindows::BuildUnlocksWindow(tab->gameObject());
    tab->gameObject().SetActive(true);
    Engine::RunFrames(2);  // the tab row presses its start tab
    return parts;
  }
  // Takes the unlockables from the tiles in the order shown, so one vector comparison checks both
  // which are listed and their order.
  std::vector<const UnlockableBase*> Shown(const UnlocksUi& ui) {
    std::vector<const UnlockableBase*> out;
    for (UnlockContainer* t : ui.ShownTiles()) out.push_back(t->unlockable);
    return out;
  }
  // Finds the tile by what it shows now and gives null if it is not listed. Tiles are pooled, so
  // after a change of tab a pointer found earlier may stand for another unlockable.
  UnlockContainer* TileOf(const UnlocksUi& ui, const UnlockableBase* u) {
    for (UnlockContainer* t : ui.ShownTiles())
      if (t->unlockable == u) return t;
    return nullptr;
  }
  // The tile must not be null, as it is used before the assertion. A failed ASSERT leaves only
  // this helper, and the test goes on after the call.
  void Select(UnlockContainer* tile) {
    es->SetSelectedGameObject(&tile->gameObject());
    ASSERT_EQ(ButtonManager::GetCurrentButton(), tile->GetComponent<MyButton>());
  }
  // Reads the object's own flag, not that of its parents, and an empty handle counts as not
  // active.
  bool Active(const engine::Handle<engine::GameObject>& h) { return h && h->activeSelf(); }
  template <class C>
  bool Shows(const engine::Handle<C>& h) {
    return h && h->gameObject().activeSelf();
  }

  testsupport::TestRegistry registry;
  // A pointer, so that SetUp can create the saves once the engine is up and TearDown can drop them
  // before it goes down.
  std::unique_ptr<testsupport::TestSaves> saves;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  // Takes its type from the hook itself, so it still fits if the hook's signature changes.
  decltype(DataServices::localize) previousLocalize;
};

// Each list is registered in an order other than the expected one, so a list left unsorted fails.
// Ninja and Megachad tie at 100 and only the priority of -1 puts Ninja first, though it was added
// second.
TEST_F(UnlocksUiTest, EachTabListsItsKindInItsOwnOrderAndReusesThePool) {
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
  auto chad = registry.AddCharacter(ECharacter::Megachad, EWeapon::None);
  chad->price = 100;
  auto ninja = registry.AddCharacter(ECharacter::Ninja, EWeapon::None);
  ninja->price = 100;
  ninja->sortingPriority = -1;
  auto hidden = registry.AddCharacter(ECharacter::Vlad, EWeapon::None);
  hidden->showInUnlocks = false;
  auto off = registry.AddCharacter(ECharacter::Robinette, EWeapon::None);
  off->isEnabled = false;
  // Adds the item straight to the registry's unsorted list. The prices work against the rarities:
  // the common item costs 99 and must still come before the rare ones at 5 and 50 and the
  // legendary at 10.
  auto item = [&](EItem id, EItemRarity rarity, int price) {
    auto i = std::make_shared<ItemData>();
    i->eItem = id;
    i->name = std::string(engine::EnumName(id));
    i->rarity = rarity;
    i->price = price;
    registry.data.unsortedItems.push_back(i);
    return i;
  };
  auto legendary = item(EItem::Key, EItemRarity::Legendary, 10);
  auto cheapRare = item(EItem::Beer, EItemRarity::Rare, 5);
  auto rare = item(EItem::GymSauce, EItemRarity::Rare, 50);
  auto common = item(EItem::Battery, EItemRarity::Common, 99);
  // The internal name and the localized text are the same, so the expected order holds whichever
  // of them the sort reads.
  auto hat = [&](const std::string& name, int priority, int price) {
    auto h = std::make_shared<HatData>();
    h->name = name;
    h->localizedName = {"Hats", name};
    testsupport::SetLocalizationEntry("Hats", name, name);
    h->sortingPriority = priority;
    h->price = price;
    registry.data.unsortedHats.push_back(h);
    return h;
  };
  // Top is the dearest at 99, yet its priority of -1 puts it first, the reverse of the characters'
  // tab, where price counts before priority. Zed and Abe tie on both and Zed is added first, so
  // only the name can put Abe ahead.
  auto zed = hat("Zed", 0, 10), abe = hat("Abe", 0, 10), top = hat("Top", -1, 99);

  UnlocksWindowParts w = Build();
  ASSERT_NE(w.ui, nullptr);
  EXPECT_EQ(Shown(*w.ui), (std::vector<const UnlockableBase*>{fox.get(), ninja.get(), chad.get()}))
      << "price, then priority; hidden and disabled ones take no tile";
  // Gives the footer a tile to remember; without it the check after the tab change would hold for
  // a footer that never had one.
  Select(TileOf(*w.ui, chad.get()));
  EXPECT_EQ(w.footer->lastSelected.get(), TileOf(*w.ui, chad.get()));

  w.tabs->ButtonPressed(3, true);
  EXPECT_EQ(Shown(*w.ui),
            (std::vector<const UnlockableBase*>{common.get(), cheapRare.get(), rare.get(), legendary.get()}))
      << "items by rarity, then price";
  EXPECT_FALSE(w.footer->lastSelected) << "a tab change forgets the footer's tile";
  // The characters needed three tiles and the items four.
  EXPECT_EQ(w.ui->unlockContainers.size(), 4u) << "the pool grew to the longest list";
  EXPECT_EQ(TileOf(*w.ui, rare.get())->backgroundUnlocked->color,
            MyColorUtility::GetItemRarityColor(EItemRarity::Rare))
      << "an item's background takes its rarity colour";

  w.tabs->ButtonPressed(4, true);
  EXPECT_EQ(Shown(*w.ui), (std::vector<const UnlockableBase*>{top.get(), abe.get(), zed.get()}))
      << "hats by priority, price, name";
  EXPECT_EQ(w.ui->unlockContainers.size(), 4u) << "reused, not grown";
  // These tiles carried rarity colours a moment ago, so showing a hat has to put the default
  // colour back.
  EXPECT_EQ(TileOf(*w.ui, abe.get())->backgroundUnlocked->color,
            TileOf(*w.ui, abe.get())->defaultBackgroundColor);
}

// Four weapons stand for the four states: disabled, locked by a quest, unlocked but not bought,
// and owned. The table then checks each listed tile together with the footer that selecting it
// brings up.
TEST_F(UnlocksUiTest, TileAndFooterShowEachStateOfAnUnlockable) {
  auto quest = Quest("a_kills", "kills", 100);
  // With 250 kills the quest for 100 is passed, while the one for 1000 is still open and has
  // progress to show.
  saves->SetStat("kills", 250);
  // Registers a weapon with its own name and a shared description, so the footer's texts can be
  // compared with known strings.
  auto make = [&](EWeapon id, int price) {
    auto w = registry.AddWeapon(id);
    w->price = price;
    w->localizedName = {"Weapons", std::string(engine::EnumName(id))};
    w->localizedDescription = {"Weapons", std::string(engine::EnumName(id)) + "_DESC"};
    testsupport::SetLocalizationEntry("Weapons", std::string(engine::EnumName(id)),
                                      std::string(engine::EnumName(id)));
    testsupport::SetLocalizationEntry("Weapons", std::string(engine::EnumName(id)) + "_DESC", "Its text");
    return w;
  };
  auto disabled = make(EWeapon::Axe, 10);
  disabled->isEnabled = false;
  auto locked = make(EWeapon::Bow, 20);
  locked->AchievementRequirement = Quest("a_locked", "kills", 1000);
  auto unbought = make(EWeapon::Katana, 30);
  unbought->AchievementRequirement = quest;
  auto bought = make(EWeapon::Revolver, 40);
  bought->author = "Ana";
  // The recorded name is what unlocks the Katana. The Revolver has no quest and only needs its
  // purchase recorded to count as owned.
  saves->saves.progression->achievements.Add("a_kills");
  saves->saves.progression->purchases.Add(bought->GetInternalName());
  UnlocksWindowParts w = Build();
  w.tabs->ButtonPressed(1, true);
  ASSERT_EQ(w.ui->ShownTiles().size(), 3u) << "the disabled weapon is not listed";

  // Not enabled: the footer big tile shows it as the full release's.
  w.footer->unlockContainer->Set(disabled.get());
  // The disabled weapon has no tile to select, so it is handed to the footer's big tile directly.
  EXPECT_TRUE(w.footer->unlockContainer->fullGameOnly);
  EXPECT_TRUE(Shows(w.footer->unlockContainer->fullReleaseOnly));
  EXPECT_EQ(w.footer->unlockContainer->icon->sprite, w.footer->unlockContainer->t_unknown);

  // Expected look of one state. The first two flags belong to the tile and the others to the
  // footer. The values for bars, rowsAt and rowsSize are compared only where rows is true, so
  // those of the bought weapon are not checked.
  struct Row {
    const char* what;
    const UnlockableBase* u;
    bool unlocked, overlay, buy, rows, bars, description, author, extra;
    engine::Vector2 rowsAt, rowsSize;
  };
  // The locked weapon has no buy button and its requirements get a box 1000 wide; with the buy
  // button showing the box is 800 wide and sits further left. The bought weapon has to stay last,
  // because the text checks after the loop read the footer as that selection left it.
  const Row rows[] = {
      {"locked", locked.get(), false, false, false, true, true, false, false, false, {662, -100}, {1000, 77}},
      {"unlocked, not bought",
       unbought.get(),
       true,
       true,
       true,
       true,
       false,
       false,
       false,
       false,
       {563, -100},
       {800, 77}},
      {"bought", bought.get(), true, false, false, false, false, true, true, true, {563, -100}, {800, 77}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    UnlockContainer* tile = TileOf(*w.ui, r.u);
    ASSERT_NE(tile, nullptr);
    // A locked icon is drawn in opaque black, so only its outline can be seen.
    EXPECT_EQ(tile->icon->color, r.unlocked ? engine::Color::white : engine::Color(0, 0, 0, 1));
    EXPECT_EQ(tile->backgroundLocked->gameObject().activeSelf(), !r.unlocked);
    EXPECT_EQ(Active(tile->notPurchasedOverlay), r.overlay);
    EXPECT_FALSE(Shows(tile->fullReleaseOnly));
    // The tile's own look is checked before this line; what follows reads the footer, which
    // changes with the selection.
    Select(tile);
    UnlocksFooter& f = *w.footer;
    EXPECT_EQ(f.t_unlockName->text(), r.u->GetName());
    EXPECT_EQ(Active(f.buyContainer), r.buy);
    // Compared in each state, also where the buy container is hidden. GetPrice gives the amount in
    // silver, which can differ from the price field.
    EXPECT_EQ(f.t_buyPrice->text(), "<sprite name=silver> " + std::to_string(r.u->GetPrice()));
    EXPECT_EQ(Shows(f.requirementsContainer), r.rows);
    if (r.rows) {
      // The first row is the quest's. The Katana's quest has a stat too, but it is recorded as
      // done, so its row is expected without a progress bar.
      RequirementPrefab* row0 = f.requirementsContainer->reqContainers[0].get();
      EXPECT_EQ(Active(row0->progress), r.bars);
      auto* rect = f.requirementsContainer->GetComponent<engine::RectTransform>();
      EXPECT_EQ(rect->anchoredPosition, r.rowsAt);
      EXPECT_EQ(rect->sizeDelta, r.rowsSize);
    }
    EXPECT_EQ(Shows(f.t_unlockDescription), r.description);
    EXPECT_EQ(Shows(f.t_suggestedBy), r.author);
    EXPECT_EQ(Shows(f.extraInformation), r.extra);
  }
  EXPECT_EQ(w.footer->t_unlockDescription->text(), "Its text");
  EXPECT_EQ(w.footer->t_suggestedBy->text(), "Suggested by Ana");
  // Owned without an author: no author line.
  bought->author.clear();
  // Going to another tile first makes the return to the bought one a real change of selection, so
  // the footer reads the cleared author.
  Select(TileOf(*w.ui, unbought.get()));
  Select(TileOf(*w.ui, bought.get()));
  EXPECT_FALSE(Shows(w.footer->t_suggestedBy));
}

// The weapon is unlocked and bought before the window is built, so at first only the Toggler's
// level keeps its switch hidden.
TEST_F(UnlocksUiTest, ActivationNeedsTheTogglerAndSwitchesByASubmitAfterTheHover) {
  auto weapon = registry.AddWeapon(EWeapon::Bow);
  weapon->price = 20;
  weapon->AchievementRequirement = Quest("a_bow");
  auto free = registry.AddWeapon(EWeapon::Axe);  // no price, no quest: never switchable
  saves->saves.progression->achievements.Add("a_bow");
  saves->saves.progression->purchases.Add(weapon->GetInternalName());
  registry.AddShopItem(EShopItem::Toggler, 1);
  UnlocksWindowParts w = Build();
  w.tabs->ButtonPressed(1, true);
  UnlockContainer* tile = TileOf(*w.ui, weapon.get());
  ASSERT_NE(tile, nullptr);
  EXPECT_FALSE(Active(tile->activationToggle)) << "Toggler level 0";

  saves->SetShopLevel(EShopItem::Toggler, 1);
  // Pressing the same tab again refreshes the tiles, which then take up the new shop level.
  w.tabs->ButtonPressed(1, true);
  EXPECT_TRUE(Active(tile->activationToggle));
  EXPECT_TRUE(Active(tile->activationToggleCheckmark));
  EXPECT_FALSE(Active(TileOf(*w.ui, free.get())->activationToggle));

  bool submit = false;
  // The lambda reads the local flag by reference, so the test decides in which frames a submit is
  // seen. It is raised for one frame at a time.
  MyButtonUnlock::submitPressed = [&submit] { return submit; };
  Select(tile);
  submit = true;
  Engine::RunFrames(1);
  submit = false;
  EXPECT_FALSE(saves->saves.progression->inactivated.Contains(weapon->GetInternalName()))
      << "a submit in the hover's first 0.05 s does nothing";
  // Six frames without a submit take the hover past its first 0.05 s, so the next one counts.
  Engine::RunFrames(6);
  submit = true;
  Engine::RunFrames(1);
  submit = false;
  EXPECT_TRUE(saves->saves.progression->inactivated.Contains(weapon->GetInternalName())) << "switched off";
  EXPECT_FALSE(Active(tile->activationToggleCheckmark));
  EXPECT_TRUE(Active(tile->unactivatedOverlay));
  // Called directly, with neither a submit nor the wait. The same call that switches off also
  // switches on again, and the saved list, the checkmark and the overlay have to change together.
  tile->ToggleActivation();
  EXPECT_FALSE(saves->saves.progression->inactivated.Contains(weapon->GetInternalName())) << "on again";
  EXPECT_TRUE(Active(tile->activationToggleCheckmark));
  EXPECT_FALSE(Active(tile->unactivatedOverlay));
}

// Goes through the refusals first (no selection, too little silver, a locked tile) and then one
// purchase, so each refusal is checked against a save in which nothing has been bought.
TEST_F(UnlocksUiTest, BuyingTakesTheSilverAnnouncesAndKeepsTheHoverOnTheTile) {
  auto cheap = registry.AddCharacter(ECharacter::Megachad, EWeapon::None);
  cheap->price = 100;  // 175 silver
  auto locked = registry.AddCharacter(ECharacter::Ninja, EWeapon::None);
  locked->price = 10;
  locked->achievementRequirement = Quest("a_never");
  // 170 lies between the price field of 100 and the 175 silver charged, so a comparison with the
  // raw price would let the purchase through and fail the check below.
  saves->saves.progression->silver = 170;
  UnlocksWindowParts w = Build();
  int announced = 0;
  // Counts only announcements for this character. The guard is declared after the counter and so
  // is destroyed before it, and the event never holds a reference to a dead local.
  const auto purchasedSub =
      Subscribe(UnlocksFooter::A_Purchased, [&](const UnlockableBase* u) { announced += u == cheap.get(); });
  // No selection: nothing.
  w.footer->TryBuyUnlockable();
  UnlockContainer* tile = TileOf(*w.ui, cheap.get());
  Select(tile);
  Engine::RunFrames(12);
  tile->GetComponent<MyButton>()->GetButton()->Press();
  EXPECT_EQ(ButtonManager::GetCurrentButton(), w.footer->buyButton.get())
      << "a tile click moves to the buy button";
  w.footer->TryBuyUnlockable();
  EXPECT_EQ(saves->saves.progression->silver, 170) << "too little silver";
  EXPECT_EQ(announced, 0);
  Select(TileOf(*w.ui, locked.get()));
  // Far more than the tile costs, so only its open quest can stop the purchase.
  saves->saves.progression->silver = 1000;
  w.footer->TryBuyUnlockable();
  EXPECT_EQ(saves->saves.progression->silver, 1000) << "a locked tile";
  EXPECT_FALSE(Active(w.footer->buyContainer));

  Select(tile);
  w.footer->TryBuyUnlockable();
  EXPECT_EQ(saves->saves.progression->silver, 1000 - 175);
  EXPECT_TRUE(saves->saves.progression->purchases.Contains(cheap->GetInternalName()));
  EXPECT_EQ(announced, 1);
  // The buy container is hidden after a purchase, so a hover left on its button would sit on
  // something no longer shown.
  EXPECT_EQ(ButtonManager::GetCurrentButton(), tile->GetComponent<MyButton>())
      << "the hover back on the tile";
  EXPECT_FALSE(Active(tile->notPurchasedOverlay));
  EXPECT_FALSE(Active(w.footer->buyContainer)) << "the footer was refreshed";
  EXPECT_TRUE(Shows(w.footer->t_unlockDescription));
  // 825 silver is left, enough for another 175, so it is the recorded purchase that stops the
  // second one.
  w.footer->TryBuyUnlockable();
  EXPECT_EQ(saves->saves.progression->silver, 1000 - 175) << "bought once";

  // Without loaded saves buying does nothing.
  auto other = registry.AddCharacter(ECharacter::Vlad, EWeapon::None);
  other->price = 10;
  // Vlad was registered after the window was built and gets a tile only when the tab lists its
  // characters again.
  w.tabs->ButtonPressed(0, true);
  // Off for the selection and the attempt only, and on again before the result is read.
  SaveManager::loaded = false;
  Select(TileOf(*w.ui, other.get()));
  w.footer->TryBuyUnlockable();
  SaveManager::loaded = true;
  EXPECT_FALSE(saves->saves.progression->purchases.Contains(other->GetInternalName()));
}

// One weapon and one character are new and the other weapon is not, so the test can tell a badge
// cleared for its own category from badges cleared everywhere.
TEST_F(UnlocksUiTest, SelectingANewTileClearsItsBadgeAndItsCategorysAtOnce) {
  auto a = registry.AddWeapon(EWeapon::Bow);
  auto b = registry.AddWeapon(EWeapon::Axe);
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::None);
  saves->saves.progression->newUnlockables.Add(a->GetInternalName());
  saves->saves.progression->newUnlockables.Add(fox->GetInternalName());
  UnlocksWindowParts w = Build();
  // The characters' tab is open at this point, so the category badges do not depend on which list
  // is showing.
  EXPECT_TRUE(Active(w.ui->exclWeapon));
  EXPECT_TRUE(Active(w.ui->exclChar));
  EXPECT_FALSE(Active(w.ui->exclTome));
  w.tabs->ButtonPressed(1, true);
  UnlockContainer* tile = TileOf(*w.ui, a.get());
  EXPECT_TRUE(Active(tile->alert));
  EXPECT_FALSE(Active(TileOf(*w.ui, b.get())->alert));
  Select(tile);
  EXPECT_FALSE(Active(tile->alert));
  // The name leaves the save as well, so the badge does not come back when the list is next
  // filled. It was the only new weapon, which is why the category's badge goes too, while Fox
  // keeps the characters' badge.
  EXPECT_FALSE(saves->saves.progression->newUnlockables.Contains(a->GetInternalName()));
  EXPECT_FALSE(Active(w.ui->exclWeapon)) << "the category's badge goes at once";
  EXPECT_TRUE(Active(w.ui->exclChar));
}

// Calls Set on the rows directly, without a selection. Ninja has a quest and a weapon still to be
// bought, Vlad only the weapon, and null stands for nothing to show.
TEST_F(UnlocksUiTest, RequirementRowsListTheQuestAndThePurchaseFirst) {
  auto bow = registry.AddWeapon(EWeapon::Bow);
  bow->price = 10;
  bow->localizedName = {"Weapons", "Bow"};
  testsupport::SetLocalizationEntry("Weapons", "Bow", "Bow");
  bow->AchievementRequirement = Quest("a_bow");
  auto both = registry.AddCharacter(ECharacter::Ninja, EWeapon::Bow);
  both->achievementRequirement = Quest("a_kills", "kills", 1000);
  saves->SetStat("kills", 2500);  // clamped to the target
  auto weaponOnly = registry.AddCharacter(ECharacter::Vlad, EWeapon::Bow);
  UnlocksWindowParts w = Build();
  RequirementsContainer& rows = *w.footer->requirementsContainer;
  rows.Set(both.get());
  // Both references are used across several Set calls, which works because the rows are filled
  // again and not rebuilt.
  RequirementPrefab& r0 = *rows.reqContainers[0];
  RequirementPrefab& r1 = *rows.reqContainers[1];
  EXPECT_TRUE(r0.gameObject().activeSelf());
  EXPECT_TRUE(r1.gameObject().activeSelf());
  EXPECT_EQ(r0.t_requirement->text(), "Do a_kills");
  EXPECT_EQ(r0.t_progress->text(), "1,000 / 1,000");
  // The bar's x scale is the share of the target reached: 2500 is cut to 1000 of 1000 and gives 1,
  // and further down 250 of 1000 gives 0.25. The colour is taken from the same share.
  EXPECT_FLOAT_EQ(r0.progressBar->transform().localScale().x, 1);
  EXPECT_EQ(r0.progressBar->color, MyColorUtility::GetRedToGreenGradient(1));
  EXPECT_FALSE(r0.checkMark->activeSelf()) << "the stat is there, the quest not yet recorded";
  EXPECT_EQ(r1.t_requirement->text(), "Purchase: Weapon - Bow");
  EXPECT_FALSE(r1.progress->activeSelf());

  // Without a quest the purchase moves up into the first row and the second is hidden, so a row's
  // place does not tell what kind of requirement it holds.
  rows.Set(weaponOnly.get());
  EXPECT_TRUE(r0.gameObject().activeSelf());
  EXPECT_FALSE(r1.gameObject().activeSelf());
  EXPECT_EQ(r0.t_requirement->text(), "Purchase: Weapon - Bow");
  saves->saves.progression->purchases.Add(bow->GetInternalName());
  rows.Set(weaponOnly.get());
  EXPECT_TRUE(r0.checkMark->activeSelf()) << "bought";

  saves->SetStat("kills", 250);
  rows.Set(both.get());
  EXPECT_EQ(r0.t_progress->text(), "250 / 1,000");
  EXPECT_FLOAT_EQ(r0.progressBar->transform().localScale().x, 0.25f);
  EXPECT_EQ(r0.progressBar->color, MyColorUtility::GetRedToGreenGradient(0.25f));
  rows.Set(nullptr);
  EXPECT_FALSE(r0.gameObject().activeSelf());
}

// A character's starting stats as the block reads them, counted as they come and go.
struct CountedInventory : StartingStatsInventory {
  // Static, so the test can count objects that the block owns and deletes; they have to be zeroed
  // before use.
  static inline int made = 0, gone = 0;
  CountedInventory() { ++made; }
  ~CountedInventory() override { ++gone; }
  // Only MaxHealth differs from its base value, which gives the block one known number to show.
  float GetRawStat(EStat stat) const override {
    return stat == EStat::MaxHealth ? 150.0f : PlayerStatsNew::GetBaseValue(stat);
  }
};

// Checks the two static list builders first and then the block that turns their results into text.
TEST_F(UnlocksUiTest, ExtraBlockListsWeaponUpgradesAndCharacterStartingStats) {
  auto weapon = registry.AddWeapon(EWeapon::Bow);
  weapon->upgradeData = std::make_shared<UpgradeData>();
  // Listed out of order and with Projectiles twice. AttackSpeed is not among them and is still
  // expected in the result, so the list adds it by itself.
  weapon->upgradeData->upgradeModifiers = {
      MakeStatModifier(EStat::Projectiles, EStatModifyType::Addition, 1),
      MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0.1f),
      MakeStatModifier(EStat::Projectiles, EStatModifyType::Addition, 1)};
  EXPECT_EQ(UnlocksExtraInformation::WeaponStatNames(*weapon),
            (std::vector<std::string>{"AttackSpeed", "DamageMultiplier", "Projectiles", "Projectiles"}))
      << "sorted ordinally, duplicates kept";

  auto tank = registry.AddCharacter(ECharacter::Megachad, EWeapon::None);
  // One modifier for each case: MaxHealth is already among the four fixed stats and must not
  // appear twice, FallDamageReduction is left out, and Armor is added at the end.
  tank->statModifiers = {MakeStatModifier(EStat::MaxHealth, EStatModifyType::Flat, 50),
                         MakeStatModifier(EStat::FallDamageReduction, EStatModifyType::Addition, 1),
                         MakeStatModifier(EStat::Armor, EStatModifyType::Addition, 0.1f)};
  const auto stats = UnlocksExtraInformation::CharacterStats(*tank);
  std::vector<EStat> order;
  for (const auto& [s, negative] : stats) order.push_back(s);
  EXPECT_EQ(order, (std::vector<EStat>{EStat::MaxHealth, EStat::MoveSpeedMultiplier, EStat::JumpHeight,
                                       EStat::PickupRange, EStat::Armor}))
      << "the four, then the modifiers' stats, never FallDamageReduction";

  // Stands in for building a real character's inventory; the character passed in is not used.
  UnlocksExtraInformation::makeDummyInventory = [](std::shared_ptr<CharacterData>) {
    return std::make_unique<CountedInventory>();
  };
  CountedInventory::made = CountedInventory::gone = 0;
  UnlocksWindowParts w = Build();
  UnlocksExtraInformation& block = *w.footer->extraInformation;
  block.TrySetInfo(weapon.get());
  EXPECT_EQ(block.t_title->text(), "Upgrades");
  EXPECT_EQ(block.t_info->text(), "- AttackSpeed\n- DamageMultiplier\n- Projectiles\n- Projectiles\n");
  EXPECT_FALSE(block.t_infoNumbers->gameObject().activeSelf());

  block.TrySetInfo(tank.get());
  EXPECT_TRUE(block.t_infoNumbers->gameObject().activeSelf());
  const std::string numbers = block.t_infoNumbers->text();
  // Only the first line is compared, and MaxHealth comes first in the order checked above: 150 in
  // total, with +50 in brackets.
  EXPECT_EQ(numbers.substr(0, numbers.find('\n')),
            "150 <color=#24ff36>(<b><color=#24ff36>+50</color></b>)</color>")
      << numbers;
  EXPECT_EQ(block.t_info->text().find("FallDamage"), std::string::npos);
  // The weapon shown before needed no inventory, so this is the first one made.
  EXPECT_EQ(CountedInventory::made, 1);
  block.TrySetInfo(tank.get());
  // Setting the same character again still makes a new inventory, and the one before it has to be
  // deleted, which leaves one alive.
  EXPECT_EQ(CountedInventory::made, 2);
  EXPECT_EQ(CountedInventory::gone, 1) << "the previous inventory is cleaned up when replaced";
  block.TrySetInfo(nullptr);
  EXPECT_FALSE(block.gameObject().activeSelf()) << "anything else hides the block";
  // Destroy takes effect with the frame run next, so the count is read after it. The block
  // reference must not be used from here on.
  engine::Destroy(&block.gameObject());
  Engine::RunFrames(1);
  EXPECT_EQ(CountedInventory::gone, 2) << "and when the block goes";
}

}  // namespace
