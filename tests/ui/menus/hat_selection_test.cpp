// The hat row and its popup: which hats are offered, choosing and previewing, and the fallbacks.
#include "ui/menus/hat_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_services.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/progress_buttons.h"

namespace {

// Each test has three hats, two characters, scripted pointer input and fresh saves. Build wires
// the row to its popup, SelectCharacter raises the tile's event, and the tests then compare the
// stored preference, the labels and the recorded hovers. Most tests change saves only after Build,
// but purchases and stored hats set before it shape the first list.
class HatSelectionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    engine::Input::Reset();
    auto src = std::make_unique<engine::ScriptedInput>();
    // Taken before the move, since Input owns the source afterwards. The pointer is good until
    // Input::Reset in TearDown.
    pointer = src.get();
    engine::Input::SetSource(std::move(src));
    engine::Input::InstallLoopHook();
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization();
    testsupport::SetLocalizationEntry("Other", "NO_HAT", "No hat");
    // The localize hook is static, so the old one is kept and put back in TearDown.
    previousLocalize = DataServices::localize;
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return LocalizationUtility::GetLocalizedString(table, key);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    saves->saves.config->preferences.Init();
    es = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine::ui::CreateCanvas("Canvas");
    // A (not bought), B and C (bought; C is free), authored out of hat order.
    c = Hat(EHat::Crown, "C", 0, 2);
    // The hats are registered as C, A, B with priorities 2, 0, 1, so a list in the order B, C can
    // only come from sorting.
    a = Hat(EHat::Glasses, "A", 10, 0);
    b = Hat(EHat::Kevin, "B", 20, 1);
    // B counts as bought through this entry, C through its price of 0, and A costs 10 and has no
    // entry.
    saves->saves.progression->purchases.Add(b->GetInternalName());
    fox = registry.AddCharacter(ECharacter::Fox, EWeapon::HeroSword);
    clank = registry.AddCharacter(ECharacter::Cl4nk, EWeapon::HeroSword);
    // Records each previewed hat by name, with "none" for null. The lambda holds this fixture, so
    // its token must be removed before the fixture goes away.
    hoverToken = HatSelection::A_HatHover.AddLambda([this](const HatData* h) { hovered.push_back(h ? h->name : "none"); });
  }
  void TearDown() override {
    HatSelection::A_HatHover.RemoveToken(hoverToken);
    DataServices::localize = previousLocalize;
    // One test has already reset the saves by now; resetting an empty unique_ptr does nothing.
    saves.reset();
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    engine::Input::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
  }
  // Puts the hat in both registry collections: the unsorted list keeps the order of the calls and
  // the map finds a hat by its id. Each name is its own translation, so labels can be compared
  // with "A", "B" or "C".
  std::shared_ptr<HatData> Hat(EHat id, const std::string& name, int price, int priority) {
    auto h = std::make_shared<HatData>();
    h->eHat = id;
    h->name = name;
    h->localizedName = {"Hats", name};
    testsupport::SetLocalizationEntry("Hats", name, name);
    h->price = price;
    h->sortingPriority = priority;
    registry.data.unsortedHats.push_back(h);
    registry.data.hatData.Add(id, h);
    return h;
  }
  // Makes a child with Image, Button and then B, so B finds both when it is added.
  template <class B>
  B* Button(engine::Transform& parent, const std::string& name) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  // The hat row (inactive until the test opens the character window) with its popup.
  void Build() {
    engine::RectTransform* row = engine::ui::CreateChild(canvas->transform(), "HatRow");
    // Held inactive while the parts are assigned. Activating it earlier would enable the selection
    // without its popup or button template.
    row->gameObject().SetActive(false);
    selection = row->gameObject().AddComponent<HatSelection>();
    selection->t_hatName = engine::ui::CreateChild<engine::Label>(row->transform(), "HatName");
    selection->i_hatIcon = engine::ui::CreateChild<engine::Image>(row->transform(), "HatIcon");
    selection->noHatTexture = &noHat;
    hatButton = Button<MyButtonNormal>(canvas->transform(), "HatsButton");
    engine::RectTransform* popupRt = engine::ui::CreateChild(canvas->transform(), "HatPopup");
    popupRt->sizeDelta = {600, 400};
    popupRt->gameObject().SetActive(false);
    popup = popupRt->gameObject().AddComponent<HatSelectionPopupWindow>();
    popup->hatSelection = selection;
    popup->b_hats = hatButton;
    popup->windowRect = popupRt;
    // The template sits inside the popup but is not one of its hatButtons, so the counts below
    // leave it out.
    auto* tpl = Button<MyButtonHat>(popupRt->transform(), "HatButton");
    tpl->background = tpl->GetComponent<engine::Image>();
    tpl->defaultColor = engine::Color::gray;
    tpl->selectedColor = engine::Color::green;
    tpl->noHatTexture = &noHat;
    tpl->i_hatIcon = engine::ui::CreateChild<engine::Image>(tpl->transform(), "Icon");
    popup->hatButtonPrefab = &tpl->gameObject();
    selection->hatSelectionPopupWindow = popup;
    // Enabling the row builds the offered list and the popup's buttons, so both can be read as
    // soon as Build returns.
    row->gameObject().SetActive(true);
  }
  // Raises the select event directly, as a click on a character tile would. Each call leaves one
  // more tile on the canvas.
  void SelectCharacter(std::shared_ptr<CharacterData> d) {
    auto* tile = Button<MyButtonCharacter>(canvas->transform(), "Tile");
    tile->SetCharacter(std::move(d));
    MyButtonCharacter::A_Select.Raise(tile);
  }
  std::vector<std::string> Offered() const {
    std::vector<std::string> out;
    for (const auto& h : selection->availableHats) out.push_back(h ? h->name : "none");
    return out;
  }
  // at() throws on an index past the end, so a missing button fails the test instead of reading
  // stray memory.
  MyButtonHat* PopupButton(std::size_t i) const { return popup->hatButtons.at(i).get(); }
  // A button is marked when its background is green, the selected colour given to the template;
  // the others stay gray.
  int Marked() const {
    int n = 0;
    for (const auto& h : popup->hatButtons) n += h && h->background->color == engine::Color::green;
    return n;
  }

  // Members are destroyed in reverse order, so the registry outlives the saves declared after it.
  testsupport::TestRegistry registry;
  std::unique_ptr<testsupport::TestSaves> saves;
  engine::ScriptedInput* pointer = nullptr;
  engine::EventSystem* es = nullptr;
  engine::Canvas* canvas = nullptr;
  std::shared_ptr<HatData> a, b, c;
  std::shared_ptr<CharacterData> fox, clank;
  HatSelection* selection = nullptr;
  HatSelectionPopupWindow* popup = nullptr;
  MyButtonNormal* hatButton = nullptr;
  engine::Sprite noHat;
  std::vector<std::string> hovered;
  uint64_t hoverToken = 0;
  decltype(DataServices::localize) previousLocalize;
};

TEST_F(HatSelectionTest, OffersNoHatThenTheBoughtHatsInHatOrderAndStoresAClickPerCharacter) {
  Build();
  // Index 0 is a null entry meaning no hat, and the popup buttons follow the same indices.
  EXPECT_EQ(Offered(), (std::vector<std::string>{"none", "B", "C"}));
  ASSERT_GE(popup->hatButtons.size(), 3u);
  EXPECT_EQ(PopupButton(0)->hatData, nullptr);
  EXPECT_EQ(PopupButton(1)->hatData, b);
  EXPECT_EQ(PopupButton(2)->hatData, c);
  SelectCharacter(fox);
  EXPECT_EQ(selection->t_hatName->text(), "No hat");
  EXPECT_EQ(selection->i_hatIcon->sprite, &noHat);
  // With nothing stored for Fox, the popup starts on the no-hat button, and that one is marked.
  EXPECT_EQ(popup->startBtn.get(), PopupButton(0));
  EXPECT_EQ(Marked(), 1);

  int changed = 0;
  auto token = HatSelection::A_HatChanged.AddLambda([&] { ++changed; });
  popup->gameObject().SetActive(true);
  // One press has to store the hat, raise the change event, close the popup and hand the focus
  // back, all before it returns, as no frame runs here.
  PopupButton(2)->GetButton()->Press();  // C
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(popup->gameObject().activeSelf()) << "a click closes the popup";
  EXPECT_EQ(ButtonManager::GetCurrentButton(), hatButton) << "the focus goes back to the hat button";
  EXPECT_EQ(saves->saves.config->preferences.GetCharacterHat(ECharacter::Fox), EHat::Crown);
  // The choice is stored under the selected character only.
  EXPECT_EQ(saves->saves.config->preferences.GetCharacterHat(ECharacter::Cl4nk), EHat::None);
  EXPECT_EQ(selection->t_hatName->text(), "C");
  EXPECT_EQ(popup->startBtn.get(), PopupButton(2));
  EXPECT_EQ(hovered.back(), "C") << "closing shows the clicked hat";
  SelectCharacter(clank);
  // Selecting another character reads that character's stored hat, so the label follows even
  // though nothing was clicked.
  EXPECT_EQ(selection->t_hatName->text(), "No hat") << "each character keeps its own hat";
  SelectCharacter(fox);
  EXPECT_EQ(selection->t_hatName->text(), "C");
  HatSelection::A_HatChanged.RemoveToken(token);
}

TEST_F(HatSelectionTest, ThePreviousHatButtonStepsBackRoundTheOfferedHats) {
  Build();
  SelectCharacter(fox);
  int changed = 0;
  auto token = HatSelection::A_HatChanged.AddLambda([&] { ++changed; });
  // none, B, C offered: back from none wraps to C, then B, then none again.
  const std::vector<EHat> expected = {EHat::Crown, EHat::Kevin, EHat::None};
  // The list is none, B, C at indices 0 to 2. Stepping by -1 from 0 wraps to 2, then goes to 1 and
  // back to 0.
  for (EHat hat : expected) {
    selection->StepHat(-1);
    EXPECT_EQ(saves->saves.config->preferences.GetCharacterHat(ECharacter::Fox), hat);
  }
  // The step back to no hat is announced like any other.
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(selection->t_hatName->text(), "No hat");
  EXPECT_EQ(saves->saves.config->preferences.GetCharacterHat(ECharacter::Cl4nk), EHat::None) << "only Fox's hat moved";
  // A stored hat that is not offered (A, not bought) steps from no hat.
  saves->saves.config->preferences.SetCharacterHat(ECharacter::Fox, EHat::Glasses);
  // The preference was written directly, so the character is selected again to make the row read
  // it.
  SelectCharacter(fox);
  // A is not in the list and so counts as index 0; one step forward lands on index 1, which is B.
  selection->StepHat(+1);
  EXPECT_EQ(saves->saves.config->preferences.GetCharacterHat(ECharacter::Fox), EHat::Kevin);
  HatSelection::A_HatChanged.RemoveToken(token);
}

TEST_F(HatSelectionTest, AHoverThenAPressOutsideShowsTheLastClickedHat) {
  Build();
  SelectCharacter(fox);
  popup->gameObject().SetActive(true);
  // Drops the previews recorded while selecting the character, so that what follows comes from the
  // hover.
  hovered.clear();
  ButtonManager::ForceHoverButton(PopupButton(1));  // B previews
  ASSERT_FALSE(hovered.empty());
  EXPECT_EQ(hovered.back(), "B");
  // A press outside the popup's area closes it: no click yet, so no hat.
  pointer->MoveMouse({5, 5});
  // The button is held for a whole frame, because the popup sees the press only while a frame
  // runs.
  pointer->MouseButton(0, true);
  engine::Engine::RunFrames(1);
  pointer->MouseButton(0, false);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_EQ(hovered.back(), "none");
  // After a click on C, a preview of B ends on C again.
  popup->gameObject().SetActive(true);
  PopupButton(2)->GetButton()->Press();
  popup->gameObject().SetActive(true);
  ButtonManager::ForceHoverButton(PopupButton(1));
  // Ending the hover of B falls back to C, the last clicked hat, and not to no hat.
  popup->StopHoverButton(b);
  EXPECT_EQ(hovered.back(), "C");
  popup->StopHoverButton(c);  // not the hovered one: nothing
  EXPECT_EQ(hovered.back(), "C");
  // A press inside keeps it open.
  engine::Engine::RunFrames(1);
  // The middle of the 1920x1080 screen lies inside the 600x400 popup, unlike (5, 5) before.
  pointer->MoveMouse({960, 540});
  pointer->MouseButton(0, true);
  engine::Engine::RunFrames(1);
  pointer->MouseButton(0, false);
  EXPECT_TRUE(popup->gameObject().activeSelf());
}

TEST_F(HatSelectionTest, AStoredHatNoLongerBoughtShowsWithNoButtonMarked) {
  // Stored before Build, as a save might hold a hat that is no longer offered.
  saves->saves.config->preferences.SetCharacterHat(ECharacter::Fox, EHat::Glasses);  // A, not bought
  Build();
  SelectCharacter(fox);
  EXPECT_EQ(selection->t_hatName->text(), "A");
  // The row shows the stored hat even though it is missing from the offered list.
  EXPECT_EQ(selection->selectedHatData, a);
  EXPECT_EQ(popup->startBtn.get(), PopupButton(0)) << "the start falls back to no hat";
  // The popup starts on the no-hat button without marking it, since no hat is not what is stored.
  EXPECT_EQ(Marked(), 0);
}

TEST_F(HatSelectionTest, PopupButtonsOnlyGrowAndABoughtHatShowsAtTheNextEnable) {
  // Takes away B's entry, and the next line gives C a price, so neither hat is offered any more.
  saves->saves.progression->purchases.Clear();
  c->price = 5;  // nothing bought: only no hat
  Build();
  EXPECT_EQ(Offered(), std::vector<std::string>{"none"});
  EXPECT_EQ(popup->hatButtons.size(), 1u);
  saves->saves.progression->purchases.Add(a->GetInternalName());
  saves->saves.progression->purchases.Add(c->GetInternalName());
  // Purchases are read again only when the row is enabled, hence the switch off and on.
  selection->gameObject().SetActive(false);
  selection->gameObject().SetActive(true);
  // A comes before C by priority, and B stays out because its entry was cleared.
  EXPECT_EQ(Offered(), (std::vector<std::string>{"none", "A", "C"}));
  EXPECT_EQ(popup->hatButtons.size(), 3u);
  saves->saves.progression->purchases.Remove(c->GetInternalName());
  selection->gameObject().SetActive(false);
  selection->gameObject().SetActive(true);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"none", "A"}));
  // The list has two entries but three buttons remain, so code that walks hatButtons must not take
  // its size for the number of offered hats.
  EXPECT_EQ(popup->hatButtons.size(), 3u) << "buttons are never removed";
  // Without saves only no hat is offered, and nothing is stored.
  saves.reset();
  // The manager pointer is cleared as well, so the row finds no saves when it is enabled.
  SaveManager::Instance = nullptr;
  selection->gameObject().SetActive(false);
  selection->gameObject().SetActive(true);
  EXPECT_EQ(Offered(), std::vector<std::string>{"none"});
  // With nowhere to store the choice, the label still has to change.
  selection->SelectHat(a);
  EXPECT_EQ(selection->t_hatName->text(), "A");
}

}  // namespace
