// The menu buttons that show saved progression: character tiles, tier alerts, challenge toggles,
// quest-category tabs and hat tiles, over a test save and registry.
#include "ui/menus/progress_buttons.h"

#include <gtest/gtest.h>

#include "core/data/data_services.h"
#include "core/input/scripted_input_backend.h"
#include "engine/render/render.h"
#include "progression/challenge_data.h"
#include "progression/my_achievements.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ranks.h"
#include "ui/menus/ui_text_popup.h"

namespace {

using engine::Engine;

// Gives the menu buttons a test save, in-memory texts and a canvas to live on. A test fills the
// save through progression(), builds a button with Make, attaches the labels and overlays it needs
// and then calls the button's setter, which reads the save. Later changes to the save reach a
// button through an event or another call of the setter.
class ProgressButtonsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("PopupText", "CHARACTER_NOT_UNLOCKED", "Not unlocked yet");
    canvas = engine::ui::CreateCanvas("Canvas");
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    saves = std::make_unique<testsupport::TestSaves>();
    // The hook is static, so the old one is kept for TearDown. The replacement looks texts up in
    // the in-memory tables and ignores its third argument.
    previousLocalize = DataServices::localize;
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return LocalizationUtility::GetLocalizedString(table, key);
    };
  }
  void TearDown() override {
    // The test save is released first, while the engine objects still exist and before the hooks
    // and managers are put back.
    saves.reset();
    DataServices::localize = previousLocalize;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Image and Button go on before B, so both are already on the object when B is added.
  template <class B>
  B* Make(engine::Transform& parent, const std::string& name) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  // Overlays start hidden, so one found active was switched on by the component under test.
  engine::GameObject* Overlay(engine::Component& owner, const std::string& name) {
    engine::GameObject* o = engine::GameObject::Create(name, &owner.transform());
    o->SetActive(false);
    return o;
  }
  // The reference is valid only while the fixture holds its test save, that is between SetUp and
  // TearDown.
  ProgressionSaveFile& progression() { return *saves->saves.progression; }

  engine::Canvas* canvas = nullptr;
  engine::EventSystem* es = nullptr;
  std::unique_ptr<testsupport::TestSaves> saves;
  decltype(DataServices::localize) previousLocalize;
};

TEST_F(ProgressButtonsTest, CharacterTileShowsWhatTheSaveAllows) {
  auto quest = std::make_shared<MyAchievement>();
  quest->internalName = "a_foxQuest";
  struct Case {
    const char* what;
    // What the case puts into the character and the save; the fields after it are what the tile
    // must show.
    bool exists, enabled, requirementDone, blackedOut, purchased;
    std::string name;
    engine::Color icon;
    bool canUse, purchaseOverlay, unavailable;
    std::string reason, price;
  };
  const engine::Color white = engine::Color::white, black = engine::Color::black;
  const Case cases[] = {
      {"none", false, true, false, false, false, "???", white, false, false, false, "Character not enabled..",
       ""},
      {"disabled", true, false, false, false, false, "???", white, false, false, false,
       "Character not enabled..", ""},
      {"locked, blacked out", true, true, false, true, false, "??", black, false, false, true,
       "Not unlocked yet", ""},
      {"locked, visible", true, true, false, false, false, "Fox", black, false, false, false,
       "Not unlocked yet", ""},
      {"unlocked, not bought", true, true, true, false, false, "Fox", white, true, true, false, "",
       "<size=110%><sprite name=silver></size> 1,750"},
      {"unlocked and bought", true, true, true, false, true, "Fox", white, true, false, false, "", ""},
  };
  // The scene's icon manager, as the run layer's icon hook hands it to the menus.
  engine::Sprite question;
  MenuIcons icons;
  icons.questionMark = &question;
  // The hook below refers to the local icons, so the old one has to be back before this test ends.
  // An ASSERT failing in between would return early and leave the hook pointing at a dead object.
  const auto previousIcons = MenuIcons::current;
  MenuIcons::current = [&icons]() -> const MenuIcons* { return &icons; };
  for (const Case& c : cases) {
    auto* tile = Make<MyButtonCharacter>(canvas->transform(), c.what);
    tile->t_name = engine::ui::CreateChild<engine::Label>(tile->transform(), "Name");
    tile->t_price = engine::ui::CreateChild<engine::Label>(tile->transform(), "Price");
    tile->i_icon = engine::ui::CreateChild<engine::Image>(tile->transform(), "Icon");
    tile->requiresPurchaseOverlay = Overlay(*tile, "Buy");
    tile->unavailableOverlay = Overlay(*tile, "Unavailable");
    std::shared_ptr<CharacterData> d;
    if (c.exists) {
      d = std::make_shared<CharacterData>();
      d->name = "Fox";
      d->localizedName = {"Characters", "FOX_NAME"};
      d->isEnabled = c.enabled;
      // The price label expects 1,750 for this 1000, so the tile shows a computed price with a
      // thousands separator and not this field as it stands.
      d->price = 1000;
      d->achievementRequirement = quest;
      // Three quests are out of reach, as the save holds none in the blacked-out case; zero makes
      // the character visible from the start.
      d->numQuestsRequiredForVisibilityInCharacterSelection = c.blackedOut ? 3 : 0;
    }
    testsupport::SetLocalizationEntry("Characters", "FOX_NAME", "Fox");
    // All cases share one save, so the quest and the purchase of an earlier case must not count
    // for the next.
    progression().achievements.Clear();
    progression().purchases.Clear();
    if (c.requirementDone) progression().achievements.Add("a_foxQuest");
    if (d && c.purchased) progression().purchases.Add(d->GetInternalName());
    // Starts from an empty reason, so the empty text expected for usable characters means that
    // SetCharacter reported no obstacle.
    tile->cantUseCharacterReason.clear();
    tile->SetCharacter(d);
    EXPECT_EQ(tile->t_name->text(), c.name) << c.what;
    EXPECT_EQ(tile->canUseCharacter, c.canUse) << c.what;
    EXPECT_EQ(tile->cantUseCharacterReason, c.reason) << c.what;
    // Without an enabled character the icon is the question mark, and its colour is not part of
    // the case.
    if (c.exists && c.enabled) EXPECT_EQ(tile->i_icon->color, c.icon) << c.what;
    EXPECT_EQ(tile->requiresPurchaseOverlay->activeSelf(), c.purchaseOverlay) << c.what;
    EXPECT_EQ(tile->unavailableOverlay->activeSelf(), c.unavailable) << c.what;
    EXPECT_EQ(tile->t_price->text(), c.price) << c.what;
    // A disabled character is treated like none at all: the tile does not keep the data it was
    // given.
    EXPECT_EQ(tile->characterData != nullptr, c.exists && c.enabled) << c.what;
    EXPECT_EQ(tile->i_icon->sprite == &question, !(c.exists && c.enabled)) << c.what << ": the question mark";
  }
  // No icon manager in the scene: the tile keeps the picture it had.
  MenuIcons::current = []() -> const MenuIcons* { return nullptr; };
  // This tile has no price label, overlays or icon hook result, so SetCharacter must also cope
  // with parts that were never attached.
  auto* bare = Make<MyButtonCharacter>(canvas->transform(), "No icons");
  bare->t_name = engine::ui::CreateChild<engine::Label>(bare->transform(), "Name");
  bare->i_icon = engine::ui::CreateChild<engine::Image>(bare->transform(), "Icon");
  bare->i_icon->sprite = &question;
  bare->SetCharacter(nullptr);
  EXPECT_EQ(bare->t_name->text(), "???");
  EXPECT_EQ(bare->i_icon->sprite, &question);
  MenuIcons::current = previousIcons;
}

TEST_F(ProgressButtonsTest, CharacterTileRefreshesOnAPurchaseAndConfirmsOnSubmitWhileCurrent) {
  ScriptedInputBackend keys;
  auto* tile = Make<MyButtonCharacter>(canvas->transform(), "Tile");
  tile->requiresPurchaseOverlay = Overlay(*tile, "Buy");
  auto d = std::make_shared<CharacterData>();
  d->name = "Fox";
  // No achievement requirement is set, so the character counts as unlocked and only the purchase
  // is missing.
  d->price = 100;
  tile->SetCharacter(d);
  ASSERT_TRUE(tile->requiresPurchaseOverlay->activeSelf());
  // The save is changed before the event is raised, because the tile looks the purchase up again
  // when the event arrives.
  progression().purchases.Add(d->GetInternalName());
  UnlocksFooter::A_Purchased.Raise(d.get());
  EXPECT_FALSE(tile->requiresPurchaseOverlay->activeSelf());

  std::vector<MyButtonCharacter*> selected, confirmed;
  MyButtonCharacter::A_Select.AddLambda([&](MyButtonCharacter* b) { selected.push_back(b); });
  MyButtonCharacter::A_Confirm.AddLambda([&](MyButtonCharacter* b) { confirmed.push_back(b); });
  keys.Tap(MyInputManager::UISubmit);
  Engine::RunFrames(1);
  EXPECT_TRUE(confirmed.empty()) << "not hovered";
  // Submit goes to the current button alone; the same key did nothing a moment ago while the tile
  // was not hovered.
  ButtonManager::ForceHoverButton(tile);
  EXPECT_EQ(selected.size(), 2u);  // the selection and the forced hover both start hovering
  keys.Tap(MyInputManager::UISubmit);
  Engine::RunFrames(1);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0], tile);
  // The events are static and their listeners refer to the vectors of this test, so they must not
  // outlive it.
  MyButtonCharacter::A_Select.Clear();
  MyButtonCharacter::A_Confirm.Clear();
}

// A tier's number is its position among its siblings, which ties the third button to the saved
// notification 2.
TEST_F(ProgressButtonsTest, TierAtChildTwoShowsAndClearsItsMapAlert) {
  engine::RectTransform* row = engine::ui::CreateChild(canvas->transform(), "Tiers");
  auto* group = row->gameObject().AddComponent<SelectionGroupToggleSingle>();
  std::vector<SelectionGroupToggleSingleButtonTier*> tiers;
  for (int i = 0; i < 3; ++i) {
    auto* t = Make<SelectionGroupToggleSingleButtonTier>(row->transform(), "Tier" + std::to_string(i));
    t->alert = Overlay(*t, "Alert");
    t->completedIcon = Overlay(*t, "Done");
    tiers.push_back(t);
  }
  // Called once all three buttons exist, so the group knows them by index when one is clicked.
  group->FindButtons();
  auto map = std::make_shared<MapData>();
  map->eMap = EMap::Desert;
  progression().menuMeta.GetMapProgress(EMap::Desert).tierNotifications.Add(2);
  // Marks tier 0 alone as completed. The same call compares each tier with the map's
  // notifications, so only tier 2 raises its alert.
  for (int i = 0; i < 3; ++i) tiers[i]->SetCompleted(i == 0, map);
  EXPECT_TRUE(tiers[0]->completedIcon->activeSelf());
  EXPECT_FALSE(tiers[1]->completedIcon->activeSelf());
  EXPECT_FALSE(tiers[1]->alert->activeSelf());
  ASSERT_TRUE(tiers[2]->alert->activeSelf());
  tiers[1]->GetButton()->Press();  // no alert: the notifications stay
  EXPECT_TRUE(progression().menuMeta.GetMapProgress(EMap::Desert).tierNotifications.Contains(2));
  // The click clears both the visible alert and the saved notification; with only the first gone,
  // the alert would return the next time the tier is set.
  tiers[2]->GetButton()->Press();
  EXPECT_FALSE(tiers[2]->alert->activeSelf());
  EXPECT_FALSE(progression().menuMeta.GetMapProgress(EMap::Desert).tierNotifications.Contains(2));
  EXPECT_EQ(group->GetSelectedIndex(), 2);  // the group's own click still chose it
}

TEST_F(ProgressButtonsTest, ChallengeToggleShowsNameAndSilverOrHidesBehindQuestionMarks) {
  auto* b = Make<SelectionGroupToggleSingleButtonChallenge>(canvas->transform(), "Challenge");
  b->t_name = engine::ui::CreateChild<engine::Label>(b->transform(), "Name");
  b->t_silver = engine::ui::CreateChild<engine::Label>(b->transform(), "Silver");
  b->completedIcon = Overlay(*b, "Done");
  b->unselectableOverlay = Overlay(*b, "Locked");
  auto c = std::make_shared<ChallengeData>();
  c->name = "Turbo";
  c->internalName = "a_forest1_turbo";
  // The label prints the multiplier in its short form, 1.5 after the silver sprite, without
  // trailing zeros.
  c->silverMultiplier = 1.5f;
  b->Set(c);
  EXPECT_TRUE(b->isShowing());
  EXPECT_EQ(b->t_name->text(), "Turbo");
  EXPECT_EQ(b->t_silver->text(), "<sprite name=silver> 1.5");
  EXPECT_FALSE(b->completedIcon->activeSelf());
  EXPECT_FALSE(b->unselectableOverlay->activeSelf());
  // A challenge counts as completed when its internal name is among the saved achievements.
  progression().achievements.Add("a_forest1_turbo");
  // Changing the shared data does not update the button by itself; it needs another Set.
  c->isHidden = true;
  b->Set(c);
  EXPECT_FALSE(b->isShowing());
  EXPECT_EQ(b->t_name->text(), "??");
  EXPECT_EQ(b->t_silver->text(), "");
  EXPECT_TRUE(b->completedIcon->activeSelf()) << "completion shows on a hidden challenge too";
  EXPECT_TRUE(b->unselectableOverlay->activeSelf());
  EXPECT_TRUE(b->canSelect()) << "showing does not change selectability";
  std::vector<SelectionGroupToggleSingleButtonChallenge*> hovered;
  SelectionGroupToggleSingleButtonChallenge::A_ChallengeHovered.AddLambda(
      [&](SelectionGroupToggleSingleButtonChallenge* x) { hovered.push_back(x); });
  ButtonManager::ForceHoverButton(b);
  // Checks only that the hover was reported, since a forced hover may report more than once, as it
  // does for the character tile.
  EXPECT_FALSE(hovered.empty());
  // Drops the listener before the local vector it refers to goes out of scope.
  SelectionGroupToggleSingleButtonChallenge::A_ChallengeHovered.Clear();
}

TEST_F(ProgressButtonsTest, AHiddenChallengeSaysItIsLockedWhenClickedAShownOneSaysNothing) {
  testsupport::SetLocalizationEntry("PopupText", "CHALLENGE_LOCKED", "Locked");
  AlwaysUi root;
  // The button reaches the popup through this static pointer, which names a local and is therefore
  // set back to null at the end.
  AlwaysUi::Instance = &root;
  engine::RectTransform* popupRect = engine::ui::CreateChild(canvas->transform(), "Popup");
  UiTextPopup* popup = popupRect->gameObject().AddComponent<UiTextPopup>();
  popup->parent = &popupRect->gameObject();
  popup->t_text = engine::ui::CreateChild<engine::Label>(popupRect->transform(), "Text");
  // The popup starts closed, so finding it open after the click means the click opened it.
  popupRect->gameObject().SetActive(false);
  root.UiTextPopup = popup;
  auto* b = Make<SelectionGroupToggleSingleButtonChallenge>(canvas->transform(), "Challenge");
  b->t_name = engine::ui::CreateChild<engine::Label>(b->transform(), "Name");
  b->t_silver = engine::ui::CreateChild<engine::Label>(b->transform(), "Silver");
  auto c = std::make_shared<ChallengeData>();
  c->name = "Turbo";
  c->internalName = "a_forest1_turbo";
  c->isHidden = true;
  b->Set(c);
  ASSERT_FALSE(b->isShowing());
  b->GetButton()->Press();
  EXPECT_TRUE(popupRect->gameObject().activeSelf());
  EXPECT_EQ(popup->t_text->text(), "Locked");
  // Closed by hand, so the second click is judged from a closed popup again.
  popupRect->gameObject().SetActive(false);
  c->isHidden = false;
  b->Set(c);
  ASSERT_TRUE(b->isShowing());
  b->GetButton()->Press();
  EXPECT_FALSE(popupRect->gameObject().activeSelf());
  AlwaysUi::Instance = nullptr;
}

// The tab counts enabled, visible achievements of its own type: three weapons, two of them done,
// gives "2 / 3". One of those two is claimed, which leaves 1 unclaimed.
TEST_F(ProgressButtonsTest, QuestTabCountsItsTypeAndDropsClaims) {
  testsupport::TestRegistry registry;
  // Returns the shared entry so a caller can still hide or disable it after it was registered;
  // this must happen before the tab's Set does the counting.
  auto add = [&](const std::string& name, EAchievementType type) {
    auto a = std::make_shared<MyAchievement>();
    a->internalName = name;
    a->achievementType = type;
    registry.data.unsortedAchievements.push_back(a);
    return a;
  };
  auto a1 = add("a_one", EAchievementType::Weapons);
  auto a2 = add("a_two", EAchievementType::Weapons);
  add("a_three", EAchievementType::Weapons);
  add("a_other", EAchievementType::Items);
  // Not counted: a secret still open, a disabled one.
  add("a_secret", EAchievementType::Weapons)->isHidden = true;
  add("a_off", EAchievementType::Weapons)->isEnabled = false;
  progression().achievements.Add("a_one");
  progression().achievements.Add("a_two");
  progression().achievements.Add("a_other");
  progression().claimedAchievements.Add("a_one");
  auto* tab = Make<MyButtonTabsQuest>(canvas->transform(), "Weapons");
  tab->background = tab->GetComponent<engine::Image>();
  tab->t_progress = engine::ui::CreateChild<engine::Label>(tab->transform(), "Progress");
  tab->t_unlcaimed = engine::ui::CreateChild<engine::Label>(tab->transform(), "Unclaimed");
  tab->i_progressBar = engine::ui::CreateChild<engine::Image>(tab->transform(), "Bar");
  tab->unclaimedUi = Overlay(*tab, "Alert");
  tab->Set(EAchievementType::Weapons);
  EXPECT_EQ(tab->t_progress->text(), "2 / 3");
  // The bar shows progress by its horizontal scale, so 2 of 3 is a scale of 0.667.
  EXPECT_NEAR(tab->i_progressBar->transform().localScale().x, 2.0f / 3.0f, 1e-6);
  EXPECT_EQ(tab->unclaimed, 1);
  EXPECT_EQ(tab->t_unlcaimed->text(), "1");
  EXPECT_TRUE(tab->unclaimedUi->activeSelf());
  ProgressionSaveFile::A_AchievementClaimed.Raise(
      registry.data.unsortedAchievements[3].get());  // another type
  EXPECT_EQ(tab->unclaimed, 1);
  // The save's claimed list still lacks a_two, so the drop to 0 comes from the event itself and
  // not from counting the save again.
  ProgressionSaveFile::A_AchievementClaimed.Raise(a2.get());
  EXPECT_EQ(tab->unclaimed, 0);
  EXPECT_EQ(tab->t_unlcaimed->text(), "0");
  EXPECT_FALSE(tab->unclaimedUi->activeSelf());
  (void)a1;
}

// Hovering and choosing are separate: the pointer only sets the popup's preview hat, a click
// stores the chosen one, and SetSelected merely recolours the tile.
TEST_F(ProgressButtonsTest, HatTilePreviewsUnderThePointerAndChoosesOnClick) {
  engine::RectTransform* root = engine::ui::CreateChild(canvas->transform(), "Hats");
  auto* popup = root->gameObject().AddComponent<HatSelectionPopupWindow>();
  auto* tile = Make<MyButtonHat>(root->transform(), "Hat");
  tile->hatSelectionPopupWindow = popup;
  tile->background = tile->GetComponent<engine::Image>();
  tile->defaultColor = engine::Color::gray;
  tile->selectedColor = engine::Color::green;
  auto hat = std::make_shared<HatData>();
  hat->name = "Crown";
  tile->Set(hat);
  // The pointer event is handed straight to the handlers, so the test needs no mouse position or
  // frame.
  engine::PointerEventData pointer;
  tile->OnPointerEnter(pointer);
  EXPECT_TRUE(tile->isHovering);
  EXPECT_EQ(popup->hatDataHover, hat);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr) << "a pointer preview hovers no button";
  tile->OnPointerExit(pointer);
  EXPECT_FALSE(tile->isHovering);
  tile->GetButton()->Press();
  EXPECT_EQ(popup->selectedHatBeforeOpenWindow, hat);
  tile->SetSelected(true);
  EXPECT_EQ(tile->background->color, engine::Color::green);
  tile->SetSelected(false);
  EXPECT_EQ(tile->background->color, engine::Color::gray);
}

}  // namespace
