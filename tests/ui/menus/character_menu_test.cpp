// The character window over a test registry and save: the grid and its navigation, selecting and
// confirming, the information panel, and the preview.
#include "ui/menus/character_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "core/input/scripted_input_backend.h"
#include "core/stats/xp_utility.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/ranks.h"
#include "ui/menus/skin_selection.h"
#include "ui/menus/unlocks_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {

// The expected grid order, cell by cell. Tests rely on positions as well as on the sequence: cell
// 2 is Megachad and cell 4 is Ninja.
constexpr ECharacter kNine[] = {ECharacter::Fox,   ECharacter::Cl4nk,  ECharacter::Megachad,
                                ECharacter::Robinette, ECharacter::Ninja, ECharacter::Vlad,
                                ECharacter::Spaceman, ECharacter::Zoraziv, ECharacter::SirOofie};

// Owns a fresh registry, save and canvas for each test. A test adds its characters to the registry
// first and calls Build() afterwards, because the menu fills its grid once, on becoming active,
// and a character added later would get no tile.
class CharacterMenuTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    // The button manager, the window manager and the selected character are static, so without
    // these resets a hover or choice from an earlier test would leak into this one.
    ButtonManager::Reset();
    WindowManager::Reset();
    CharacterMenu::selectedCharacter = ECharacter::Fox;
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("PopupText", "CHARACTER_NOT_UNLOCKED", "Not unlocked yet");
    // Read before the hook is replaced, so that TearDown can put the same function back.
    previousLocalize = DataServices::localize;
    // Looks up the test table first, then uses the caller's fallback, and with an empty fallback
    // returns the key itself. CHARACTER_NOT_UNLOCKED in PopupText therefore gives "Not unlocked
    // yet", while an unlisted key with no fallback shows up as its own name.
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view fallback) {
      auto e = LocalizationUtility::TryGetEntry(table, key);
      return e ? *e : std::string(fallback.empty() ? key : fallback);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    // Runs before the test body, so a test that wants another saved character writes it into the
    // preferences after this and before Build().
    saves->saves.config->preferences.Init();
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
    // Shared requirement for locked characters. They stay locked until "a_lockQuest" is added to
    // the save's achievements, so a test decides the state by adding it or leaving it out.
    quest = std::make_shared<MyAchievement>();
    quest->internalName = "a_lockQuest";
  }
  void TearDown() override {
    // Harmless when a test has already dropped its saves, since resetting an empty unique_ptr does
    // nothing.
    saves.reset();
    DataServices::localize = previousLocalize;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    // The panel fixture installs a callback here that captures its own this; clearing it keeps a
    // later test from calling into a destroyed fixture.
    MenuIcons::current = nullptr;
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }

  // Nine characters priced so that the grid order is kNine; the prices repeat so sortingPriority
  // decides between equals.
  void NineCharacters() {
    // Prices run 0, 0, 100, 100, 200, 200, 300, 300, 400 and priorities alternate 0, 1. Cells 2
    // and 3 both cost 100, so Megachad (priority 0) must come before Robinette (priority 1); cell
    // 8 has its price to itself.
    for (int i = 0; i < 9; ++i) {
      auto c = registry.AddCharacter(kNine[i], EWeapon::HeroSword);
      c->price = (i / 2) * 100;
      c->sortingPriority = i % 2;
    }
    // Authored in reverse so that only the sort gives the grid order.
    std::reverse(registry.data.unsortedCharacterData.begin(), registry.data.unsortedCharacterData.end());
  }
  // Adds the image and the engine button before B, so both are already on the object when the
  // menu's own button component arrives. Tests reach the navigation links through GetButton() on
  // the result.
  template <class B>
  B* Button(engine::Transform& parent, const std::string& name) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  // Wires a whole window by hand and activates it last. Each call makes a separate window on the
  // same canvas, so a test can build a second one under changed conditions.
  CharacterMenu* Build() {
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "CharacterWindow");
    // Kept inactive while the fields are filled in; an active window would run its enable step
    // before the grid parent, tile template and buttons are set.
    root->gameObject().SetActive(false);
    auto* menu = root->gameObject().AddComponent<CharacterMenu>();
    menu->windowBackEscape = root->gameObject().AddComponent<BackEscape>();
    engine::RectTransform* grid = engine::ui::CreateChild(root->transform(), "Grid");
    // The tile template sits inside the grid it is used for. Nine characters are expected to give
    // exactly nine children, so the template must not remain as a tenth.
    auto* tile = Button<MyButtonCharacter>(grid->transform(), "CharacterButton");
    tile->t_name = engine::ui::CreateChild<engine::Label>(tile->transform(), "Name");
    menu->characterGridParent = &grid->transform();
    menu->characterPrefabUi = &tile->gameObject();
    menu->b_confirm = Button<MyButtonNormal>(root->transform(), "Confirm");
    menu->b_purchase = Button<MyButtonNormal>(root->transform(), "Purchase");
    menu->b_back = Button<MyButtonNormal>(root->transform(), "Back");
    menu->b_hatPrev = Button<MyButtonNormal>(root->transform(), "HatPrev");
    menu->b_hats = Button<MyButtonNormal>(root->transform(), "Hats");
    // The unlocks tab, hidden until "Purchase" opens it.
    engine::RectTransform* unlocksTab = engine::ui::CreateChild(canvas->transform(), "TabUnlocks");
    unlocksTab->gameObject().SetActive(false);
    unlocksTab->gameObject().AddComponent<Window>();
    menu->shopUi = MetaWindows::BuildUnlocksWindow(unlocksTab->gameObject()).ui;
    // The callback below outlives this function, so it captures a handle to the tab and not a
    // reference to a local.
    engine::Handle<engine::GameObject> tab = &unlocksTab->gameObject();
    // Stands in for the main menu's route to the unlocks tab: it counts the request and really
    // opens the tab, because buying goes on to hover a tile inside it. It captures the fixture,
    // which must therefore outlive the menu's use of it.
    menu->mainMenu = [this, tab] {
      ++wentToUnlocks;
      tab->SetActive(true);
    };
    // Activation is what builds the grid, so callers can read characterButtons straight after
    // Build() without running a frame.
    root->gameObject().SetActive(true);
    return menu;
  }
  // Turns the handles into plain pointers in grid order, so an index is a cell number. The result
  // is a snapshot: it is good only while those tiles exist.
  std::vector<MyButtonCharacter*> Grid(const CharacterMenu& m) {
    std::vector<MyButtonCharacter*> out;
    for (const auto& h : m.characterButtons) out.push_back(h.get());
    return out;
  }

  testsupport::TestRegistry registry;
  // Held by pointer so that a test can destroy the saves midway and check the behaviour without
  // them.
  std::unique_ptr<testsupport::TestSaves> saves;
  std::shared_ptr<MyAchievement> quest;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  int wentToUnlocks = 0;
  decltype(DataServices::localize) previousLocalize;
};

// Nine tiles in rows of four occupy cells 0-3, 4-7 and 8. Vertical links are four cells apart,
// horizontal links stop at the row ends, and the top row leads up to the back button.
TEST_F(CharacterMenuTest, GridSortsByPriceThenPriorityAndNavigatesInRowsOfFour) {
  NineCharacters();
  CharacterMenu* menu = Build();
  auto grid = Grid(*menu);
  // Must stop the test on failure, because the loops and table below index the vector without
  // bounds checks.
  ASSERT_EQ(grid.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    ASSERT_NE(grid[static_cast<std::size_t>(i)]->characterData, nullptr);
    EXPECT_EQ(grid[static_cast<std::size_t>(i)]->characterData->eCharacter, kNine[i]) << i;
  }
  auto sel = [&](int i) { return grid[static_cast<std::size_t>(i)]->GetButton(); };
  engine::Selectable* back = menu->b_back->GetButton();
  struct Case {
    int button;
    engine::Selectable *up, *down, *left, *right;
  };
  // The cells picked are the edges. Cell 3 ends a row, so it has no right link although cell 4
  // exists. Cell 4 goes down to 4 + 4 = 8, but cell 5 would need 9 and gets null. Cell 8 is alone
  // in its row and links only up.
  const Case cases[] = {
      {0, back, sel(4), nullptr, sel(1)}, {1, back, sel(5), sel(0), sel(2)}, {3, back, sel(7), sel(2), nullptr},
      {4, sel(0), sel(8), nullptr, sel(5)}, {5, sel(1), nullptr, sel(4), sel(6)}, {7, sel(3), nullptr, sel(6), nullptr},
      {8, sel(4), nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const engine::Navigation& nav = sel(c.button)->navigation;
    // In explicit mode the engine follows just the links set here, so a null target means no
    // movement instead of an automatic guess.
    EXPECT_EQ(nav.mode, engine::Navigation::Mode::Explicit);
    EXPECT_EQ(nav.selectOnUp.get(), c.up);
    EXPECT_EQ(nav.selectOnDown.get(), c.down);
    EXPECT_EQ(nav.selectOnLeft.get(), c.left);
    EXPECT_EQ(nav.selectOnRight.get(), c.right);
  }
  // Built once: another enable changes nothing.
  menu->gameObject().SetActive(false);
  menu->gameObject().SetActive(true);
  EXPECT_EQ(menu->characterButtons.size(), 9u);
  // Counts the real children as well as the list, which would catch tiles created again without
  // being recorded.
  EXPECT_EQ(menu->characterGridParent->childCount(), 9);
}

// Megachad is switched off and Ninja is saved as the choice. The disabled tile must still take up
// cell 2; were it dropped, Ninja would slide from cell 4 to cell 3.
TEST_F(CharacterMenuTest, ADisabledCharacterKeepsItsCellAndTheSavedChoiceIsTheStartButton) {
  NineCharacters();
  registry.data.GetCharacterData(ECharacter::Megachad)->isEnabled = false;
  saves->saves.config->preferences.selectedCharacter = ECharacter::Ninja;
  CharacterMenu* menu = Build();
  auto grid = Grid(*menu);
  ASSERT_EQ(grid.size(), 9u);
  // A disabled character leaves its tile without data, so code walking the grid has to expect a
  // null characterData.
  EXPECT_EQ(grid[2]->characterData, nullptr);
  EXPECT_EQ(grid[2]->t_name->text(), "???");
  EXPECT_EQ(menu->startBtn.get(), grid[4]);
  // Without saves there is no start button from the preferences.
  saves.reset();
  // The instance is a static pointer, cleared explicitly so that the second menu finds no save
  // manager to read preferences from.
  SaveManager::Instance = nullptr;
  CharacterMenu* other = Build();
  EXPECT_EQ(other->startBtn.get(), nullptr);
}

// Hovers one tile for each state and checks the buttons, the character for the next run and the
// saved preference. The cases run in a deliberate order, since the expected character carries over
// from one to the next.
TEST_F(CharacterMenuTest, SelectingByStateSetsConfirmPurchaseAndTheNextRunsCharacter) {
  auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::HeroSword);
  auto locked = registry.AddCharacter(ECharacter::Cl4nk, EWeapon::HeroSword);
  locked->achievementRequirement = quest;
  auto unbought = registry.AddCharacter(ECharacter::Megachad, EWeapon::HeroSword);
  unbought->price = 500;
  auto bought = registry.AddCharacter(ECharacter::Robinette, EWeapon::HeroSword);
  bought->price = 800;
  auto off = registry.AddCharacter(ECharacter::Ninja, EWeapon::HeroSword);
  off->isEnabled = false;
  off->price = 900;
  // A purchase is recorded under the character's internal name; that entry alone separates
  // Robinette from the unbought Megachad, as both have a price.
  saves->saves.progression->purchases.Add(bought->GetInternalName());
  CharacterMenu* menu = Build();
  auto grid = Grid(*menu);
  ASSERT_EQ(grid.size(), 5u);  // Fox, Cl4nk (0), Megachad 500, Robinette 800, Ninja 900
  struct Case {
    int button;
    const char* what;
    bool confirmShown, confirmInteractable, purchaseShown;
    // The character in effect after the hover, which is not always the hovered one.
    ECharacter next;
  };
  // Robinette is chosen first, and the disabled and locked tiles then leave that choice alone.
  // Megachad does replace it although not yet bought. It also comes last so that it is the
  // selected tile when BuyCharacter() runs below.
  const Case cases[] = {
      {3, "purchased", true, true, false, ECharacter::Robinette},
      {4, "disabled", true, false, false, ECharacter::Robinette},
      {1, "locked", true, false, false, ECharacter::Robinette},
      {2, "not purchased", false, false, true, ECharacter::Megachad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MyButtonCharacter* b = grid[static_cast<std::size_t>(c.button)];
    ButtonManager::ForceHoverButton(b);
    EXPECT_EQ(menu->selectedButton.get(), b);
    EXPECT_EQ(menu->b_confirm->gameObject().activeSelf(), c.confirmShown);
    EXPECT_EQ(menu->b_confirm->GetButton()->interactable(), c.confirmInteractable);
    EXPECT_EQ(menu->b_purchase->gameObject().activeSelf(), c.purchaseShown);
    EXPECT_EQ(CharacterMenu::selectedCharacter, c.next);
    EXPECT_EQ(saves->saves.config->preferences.selectedCharacter, c.next) << "in memory";
    const engine::Navigation& nav = menu->b_confirm->GetButton()->navigation;
    EXPECT_EQ(nav.selectOnDown.get(), menu->b_hats->GetButton());
    // Left from confirm returns to the tile just hovered, so this link has to be rewritten on
    // every selection.
    EXPECT_EQ(nav.selectOnLeft.get(), b->GetButton());
    EXPECT_TRUE(menu->windowBackEscape->enabled());
  }
  // Buying goes through the unlocks tab to the selected character's purchase.
  menu->BuyCharacter();
  EXPECT_EQ(wentToUnlocks, 1);
  MyButton* hovered = ButtonManager::GetCurrentButton();
  ASSERT_NE(hovered, nullptr);
  // The hover must land on a tile of the unlocks window, not just open the tab, so that the player
  // arrives at the item to be bought.
  UnlockContainer* tile = hovered->GetComponent<UnlockContainer>();
  ASSERT_NE(tile, nullptr) << "the hover is on an unlocks tile";
  EXPECT_EQ(tile->unlockable, unbought.get());
  EXPECT_EQ(menu->shopUi->tabButtons->current, 0) << "the characters tab";
}

// Follows confirm on all four kinds of tile. An owned character moves the hover to confirm, an
// unbought one moves it to purchase, and locked or disabled ones keep the hover and raise a popup.
TEST_F(CharacterMenuTest, ConfirmingMovesToConfirmOrPurchaseAndCancelComesBack) {
  ScriptedInputBackend keys;
  registry.AddCharacter(ECharacter::Fox, EWeapon::HeroSword);
  auto unbought = registry.AddCharacter(ECharacter::Cl4nk, EWeapon::HeroSword);
  unbought->price = 500;
  auto locked = registry.AddCharacter(ECharacter::Megachad, EWeapon::HeroSword);
  locked->achievementRequirement = quest;
  // Locked and priced at once: the refusal below shows that the lock is checked ahead of the
  // price, otherwise the hover would move to purchase. The price also fixes this tile at cell 2,
  // between 500 and 900.
  locked->price = 600;
  auto off = registry.AddCharacter(ECharacter::Ninja, EWeapon::HeroSword);
  off->isEnabled = false;
  off->price = 900;
  AlwaysUi root;
  AlwaysUi::Build(root, false);
  // The popup is reached through this static pointer, which here refers to a local object; it is
  // cleared at the end of the test, before that object goes out of scope.
  AlwaysUi::Instance = &root;
  CharacterMenu* menu = Build();
  auto grid = Grid(*menu);
  int selects = 0;
  // The callback refers to the local counter, so its token is removed before the test returns.
  auto token = MyButtonCharacter::A_Select.AddLambda([&](MyButtonCharacter*) { ++selects; });

  ButtonManager::ForceHoverButton(grid[0]);
  // The hover above already raised the event. Zeroing the counter leaves only what
  // OnConfirmCharacter itself raises.
  selects = 0;
  menu->OnConfirmCharacter(grid[0]);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), menu->b_confirm.get());
  EXPECT_EQ(selects, 1) << "the character's own hover once more";
  // With the hover on confirm, cancel has to step back to the grid, so the window's own back
  // handler is off until a character is hovered again.
  EXPECT_FALSE(menu->windowBackEscape->enabled());
  keys.Press(MyInputManager::UICancel);
  // One frame lets the menu see the press. The key is released right after, so it does not stay
  // held for the steps that follow.
  engine::Engine::RunFrames(1);
  keys.Release(MyInputManager::UICancel);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), grid[0]) << "cancel returns to the grid";
  EXPECT_TRUE(menu->windowBackEscape->enabled()) << "a character hover switches the back handler on";

  ButtonManager::ForceHoverButton(grid[1]);
  menu->OnConfirmCharacter(grid[1]);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), menu->b_purchase.get()) << "not bought: purchase";

  struct Refusal {
    int button;
    std::string text;
  };
  // The first text comes from the localization entry made in SetUp, which shows that the refusal
  // goes through the lookup hook.
  for (const Refusal& r : {Refusal{2, "Not unlocked yet"}, Refusal{3, "Character not enabled.."}}) {
    SCOPED_TRACE(r.text);
    MyButtonCharacter* b = grid[static_cast<std::size_t>(r.button)];
    ButtonManager::ForceHoverButton(b);
    menu->OnConfirmCharacter(b);
    UiTextPopup* popup = root.UiTextPopup.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->t_text->text(), r.text);
    EXPECT_EQ(popup->t_text->color, engine::Color(1, 0, 0, 1));
    // A refusal leaves the hover on the tile, and the back handler stays on because the player
    // never left the grid.
    EXPECT_EQ(ButtonManager::GetCurrentButton(), b);
    EXPECT_TRUE(menu->windowBackEscape->enabled());
  }
  MyButtonCharacter::A_Select.RemoveToken(token);
  AlwaysUi::Instance = nullptr;
}

// Switches confirm's navigation off and on again. Off changes only the mode; on restores explicit
// mode and moves the down link from the hats button to the previous-hat button.
TEST_F(CharacterMenuTest, StatWindowNavigationKeepsTargetsThenLeadsDownToThePreviousHat) {
  registry.AddCharacter(ECharacter::Fox, EWeapon::HeroSword);
  CharacterMenu* menu = Build();
  // Hovering first gives confirm its links, including the left one to this tile that must survive
  // the off and on steps.
  ButtonManager::ForceHoverButton(Grid(*menu)[0]);
  engine::Selectable* confirm = menu->b_confirm->GetButton();
  menu->DisableNavigationStatWindow();
  EXPECT_EQ(confirm->navigation.mode, engine::Navigation::Mode::None);
  EXPECT_EQ(confirm->navigation.selectOnDown.get(), menu->b_hats->GetButton()) << "targets kept";
  menu->EnableNavigationStatWindow();
  EXPECT_EQ(confirm->navigation.mode, engine::Navigation::Mode::Explicit);
  EXPECT_EQ(confirm->navigation.selectOnDown.get(), menu->b_hatPrev->GetButton());
  EXPECT_EQ(confirm->navigation.selectOnLeft.get(), Grid(*menu)[0]->GetButton());
}

}  // namespace

namespace {

// Adds what the information panel and the preview read: localized names, a weapon, icons and a
// rank source. The weapon is registered here because every character in these tests starts with
// it.
class CharacterPanelTest : public CharacterMenuTest {
 protected:
  void SetUp() override {
    CharacterMenuTest::SetUp();
    testsupport::SetLocalizationEntry("Characters", "FOX_NAME", "Fox");
    testsupport::SetLocalizationEntry("Characters", "FOX_DESC", "Quick and clever");
    testsupport::SetLocalizationEntry("Weapons", "SWORD_NAME", "Sword");
    testsupport::SetLocalizationEntry("Weapons", "SWORD_DESC", "Sharp");
    auto sword = registry.AddWeapon(EWeapon::HeroSword);
    sword->localizedName = {"Weapons", "SWORD_NAME"};
    sword->localizedDescription = {"Weapons", "SWORD_DESC"};
    XpUtility::Init();
    icons.questionMark = &question;
    icons.rankFrameIcon = &frame;
    rank0.name = "rank_0";
    rank1.name = "rank_1";
    // Two icons are enough to show the wrap-around: rank 12 picks index 12 mod 2 = 0.
    icons.rankIcons = {&rank0, &rank1};
    MenuIcons::current = [this] { return &icons; };
    // A fixed rank, independent of the save, so the rank text can be checked without working out
    // experience.
    DataServices::getCharacterRank = [](const CharacterData&) { return 12; };
  }
  // Clears its own hook first and leaves the icon callback to the base TearDown.
  void TearDown() override {
    DataServices::getCharacterRank = nullptr;
    CharacterMenuTest::TearDown();
  }
  // Builds a bare panel with every label and image the tests read. Unlike the window in Build(),
  // its root is active from the start, and tests drive it by calling OnCharacterSelected directly.
  CharacterInfoUI* Panel() {
    engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Info");
    auto* info = root->gameObject().AddComponent<CharacterInfoUI>();
    auto text = [&](const char* n) { return engine::ui::CreateChild<engine::Label>(root->transform(), n); };
    auto image = [&](const char* n) { return engine::ui::CreateChild<engine::Image>(root->transform(), n); };
    info->t_name = text("Name");
    info->t_description = text("Description");
    info->t_weaponName = text("WeaponName");
    info->t_weaponDesc = text("WeaponDesc");
    info->t_passiveName = text("PassiveName");
    info->t_passiveDesc = text("PassiveDesc");
    info->t_rank = text("Rank");
    info->t_runs = text("Runs");
    info->i_weapon = image("Weapon");
    info->i_passive = image("Passive");
    info->i_rankFrame = image("RankFrame");
    info->i_rankIcon = image("RankIcon");
    info->progressBar = image("Bar");
    info->i_character = image("Portrait");
    info->star = engine::GameObject::Create("Star", &root->transform());
    engine::RectTransform* req = engine::ui::CreateChild(root->transform(), "Requirements");
    info->reqContainer = MetaWindows::BuildRequirementRows(req->transform(), {0, 0}, {500, 80}, 20);
    engine::RectTransform* skins = engine::ui::CreateChild(root->transform(), "Skins");
    info->skinSelection = skins->gameObject().AddComponent<SkinSelection>();
    engine::RectTransform* skinTpl = engine::ui::CreateChild(skins->transform(), "Skin");
    // The template for skin tiles; its SkinContainer is added on the next line, before any
    // character is shown.
    info->skinSelection->skinContainerPrefab = &skinTpl->gameObject();
    skinTpl->gameObject().AddComponent<SkinContainer>();
    return info;
  }
  // Has both a quest and a price, so the save alone can make it locked, unlocked or purchased.
  // Call it once per test: each call appends Classic and Gold to the same skin list, and a second
  // would double the count.
  std::shared_ptr<CharacterData> Fox() {
    auto fox = registry.AddCharacter(ECharacter::Fox, EWeapon::HeroSword);
    fox->localizedName = {"Characters", "FOX_NAME"};
    fox->localizedDescription = {"Characters", "FOX_DESC"};
    fox->achievementRequirement = quest;
    fox->price = 300;
    fox->numQuestsRequiredForVisibilityInCharacterSelection = 0;
    for (const char* skin : {"Classic", "Gold"}) {
      auto s = std::make_shared<SkinData>();
      s->name = skin;
      s->character = ECharacter::Fox;
      registry.data.skinData[ECharacter::Fox].push_back(s);
    }
    return fox;
  }
  // A loose tile outside any grid. Passing null is allowed and gives a tile with no character.
  MyButtonCharacter* Tile(std::shared_ptr<CharacterData> d) {
    auto* tile = Button<MyButtonCharacter>(canvas->transform(), "Tile");
    tile->SetCharacter(std::move(d));
    return tile;
  }
  // Counts active tiles instead of the list's size, so tiles that are kept but hidden do not
  // count; empty handles are skipped before being followed.
  int ShownSkins(const CharacterInfoUI& info) {
    int n = 0;
    for (const auto& h : info.skinSelection->containers) n += h && h->gameObject().activeSelf();
    return n;
  }
  MenuIcons icons;
  engine::Sprite question, frame, rank0, rank1;
};

// Shows the same character in four states and then three special cases: a high rank, no character
// and no saves.
TEST_F(CharacterPanelTest, PanelShowsWhatTheCharactersStateAllows) {
  auto fox = Fox();
  CharacterInfoUI* info = Panel();
  // A reference into the save, not a copy: changes made through it reach the panel, and it must
  // not be used once the saves are reset.
  CharacterProgression& cp = saves->saves.progression->GetCharacterProgression(ECharacter::Fox);
  cp.numRuns = 3;
  struct Case {
    const char* what;
    bool questDone, purchased, blackedOut;
    std::string name, weapon, rank, runs;
    bool description, requirements, questionPortrait;
    int skins;
  };
  // The states open up step by step. Blackout hides even the name; a visible locked character
  // shows its name and requirements; unlocking adds weapon, rank, runs and both skins; buying
  // swaps the requirements for the description.
  const Case cases[] = {
      {"locked, blacked out", false, false, true, "??", "???", "", "", false, false, true, 0},
      {"locked, visible", false, false, false, "Fox", "???", "", "", false, true, true, 0},
      {"unlocked, not bought", true, false, false, "Fox", "Sword", "Rank 12", "3 Runs", false, true, false, 2},
      {"purchased", true, true, false, "Fox", "Sword", "Rank 12", "3 Runs", true, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists start empty in each round, otherwise a quest or purchase from the previous case
    // would carry over.
    saves->saves.progression->achievements.Clear();
    saves->saves.progression->purchases.Clear();
    if (c.questDone) saves->saves.progression->achievements.Add("a_lockQuest");
    if (c.purchased) saves->saves.progression->purchases.Add(fox->GetInternalName());
    // With no achievement in the save, a threshold of 5 blacks the character out and 0 leaves it
    // visible.
    fox->numQuestsRequiredForVisibilityInCharacterSelection = c.blackedOut ? 5 : 0;
    info->OnCharacterSelected(Tile(fox));
    EXPECT_EQ(info->t_name->text(), c.name);
    EXPECT_EQ(info->t_weaponName->text(), c.weapon);
    EXPECT_EQ(info->t_passiveName->text(), "???") << "no passive";
    EXPECT_EQ(info->t_rank->text(), c.rank);
    EXPECT_EQ(info->t_runs->text(), c.runs);
    EXPECT_EQ(info->t_description->gameObject().activeSelf(), c.description);
    EXPECT_EQ(info->reqContainer->gameObject().activeSelf(), c.requirements);
    EXPECT_EQ(info->i_character->sprite == &question, c.questionPortrait);
    EXPECT_EQ(ShownSkins(*info), c.skins);
    EXPECT_FALSE(info->star->activeSelf()) << "rank 12 has no star";
  }
  // The panel still shows the last case, the purchased one, so these checks depend on that row
  // staying last.
  EXPECT_EQ(info->t_description->text(), "Quick and clever");
  EXPECT_EQ(info->i_rankIcon->sprite, &rank0) << "rank 12 of two icons: 12 mod 2";
  EXPECT_EQ(info->i_rankFrame->sprite, &frame);
  EXPECT_EQ(info->i_rankFrame->color, MyColorUtility::rankTier1Color);
  // The bar is filled by scaling its width with the fraction of the current level reached.
  EXPECT_NEAR(info->progressBar->transform().localScale().x, XpUtility::CurrentLevelProgress(cp.xp), 1e-6f);
  // A missing character: "??" and blanks; from rank 100 the star shows.
  DataServices::getCharacterRank = [](const CharacterData&) { return 100; };
  cp.xp = 100000;
  info->OnCharacterSelected(Tile(fox));
  EXPECT_EQ(info->t_rank->text(), "Rank 100");
  // Follows a filled panel on purpose, to show that the old name, rank and requirements are
  // cleared and not left standing.
  info->OnCharacterSelected(Tile(nullptr));
  EXPECT_EQ(info->t_name->text(), "??");
  EXPECT_EQ(info->t_rank->text(), "");
  EXPECT_FALSE(info->reqContainer->gameObject().activeSelf());
  // Saves not loaded: the rank block stays blank.
  saves.reset();
  SaveManager::Instance = nullptr;
  info->OnCharacterSelected(Tile(fox));
  EXPECT_EQ(info->t_rank->text(), "");
}

// Drives the preview through the hover events that the character and skin tiles raise, then
// through direct calls, and checks when the model is rebuilt and what it wears.
TEST_F(CharacterPanelTest, PreviewRebuildsOnlyForAnotherCharacterAndHoveredSkinsShow) {
  auto fox = Fox();
  saves->saves.progression->achievements.Add("a_lockQuest");
  auto locked = registry.AddCharacter(ECharacter::Cl4nk, EWeapon::HeroSword);
  // Its name is never added to the save's achievements, so whatever requires it, first the
  // character and later a skin, stays locked throughout.
  auto lockQuest = std::make_shared<MyAchievement>();
  lockQuest->internalName = "a_never";
  locked->achievementRequirement = lockQuest;
  engine::GameObject* stage = engine::GameObject::Create("PreviewStage");
  auto* display = stage->AddComponent<CharacterDisplay>();
  display->playerRenderer = engine::GameObject::Create("PlayerRenderer", &stage->transform())->AddComponent<PreviewModel>();
  engine::Material* lockedMaterial = engine::Material::Create("Quillrun/Unlit");
  display->lockedMaterial = lockedMaterial;
  engine::Engine::RunFrames(1);  // started: listening
  MyButtonCharacter* tile = Tile(fox);
  // No direct call to the display here: the model must appear because the display listens to the
  // selection event raised by the hover.
  ButtonManager::ForceHoverButton(tile);
  PreviewModel* model = display->playerRenderer.get();
  ASSERT_TRUE(model->HasModel());
  EXPECT_EQ(model->character, fox);
  EXPECT_TRUE(model->idle);
  EXPECT_NEAR(model->transform().localEulerAngles().y, 180, 1e-3f) << "faces the camera";
  // Remembered by address, so the next check tells a kept model from an identical new one.
  engine::GameObject* built = model->model.get();
  display->OnCharacterSelected(fox);
  EXPECT_EQ(model->model.get(), built) << "the same character twice does not rebuild";
  // Skins: an unlocked one previews (bought or not), a locked one changes nothing.
  auto gold = registry.data.skinData[ECharacter::Fox][1];
  gold->skinType = ESkinType::Gold;
  // A static table shared by all preview models, so it is emptied again at the end of the test.
  PreviewModel::skinTypeColors = {{ESkinType::Gold, engine::Color(1, 0.8f, 0, 1)}};
  SkinContainer* container = engine::GameObject::Create("SkinC")->AddComponent<SkinContainer>();
  container->SetSkin(gold);
  SkinContainer::A_Hover.Raise(container);
  EXPECT_EQ(model->skin, gold);
  EXPECT_EQ(model->Parts()[0]->sharedMaterial()->color(), engine::Color(1, 0.8f, 0, 1));
  auto lockedSkin = std::make_shared<SkinData>();
  lockedSkin->name = "Locked";
  lockedSkin->unlockRequirement = lockQuest;
  container->SetSkin(lockedSkin);
  // Raised through the mouse event this time, so both hover events are covered. The locked skin
  // must leave gold in place.
  SkinContainer::A_HoverMouse.Raise(container);
  EXPECT_EQ(model->skin, gold);
  // A locked character wears the locked material on every part.
  display->OnCharacterSelected(locked);
  ASSERT_TRUE(model->HasModel());
  auto parts = model->Parts();
  // Without this, an empty list would let the loop below pass without checking a single material.
  ASSERT_FALSE(parts.empty());
  for (engine::Renderer* r : parts) EXPECT_EQ(r->sharedMaterial(), lockedMaterial);
  PreviewModel::skinTypeColors.clear();
}

}  // namespace
