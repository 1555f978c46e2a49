// Map selection over a test registry and save: the map list's order and links, the tier restored
// per map, the choices and their hover moves, the start of the run, the map entries and the
// statistics panel.
#include "ui/menus/map_selection.h"

#include <gtest/gtest.h>

#include "core/data/data_services.h"
#include "core/data/external_data.h"
#include "core/util/my_color_utility.h"
#include "engine/render/render.h"
#include "progression/challenge_data.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/run_fixture.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/ui_text_popup.h"

namespace {

using engine::GameObject;

// The tests drive the real selection window, map list and statistics panel over an in-memory save
// and registry. A test first arranges progress and requirements, then calls Build to wire the
// object tree and Init to fill it, because Init reads the save to pick the tier. After that it
// chooses maps and tiers through the selection groups and checks runConfig, the labels and the
// current button. SetUp replaces static hooks that outlive a test, so TearDown has to clear or
// restore them.
class MapSelectionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    engine::RenderSystem::Initialize(o);
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::UseMemoryLocalization({"es"});
    testsupport::SetLocalizationEntry("Other", "TIER", "Tier");
    testsupport::SetLocalizationEntry("Other", "RUNS", "Runs");
    testsupport::SetLocalizationEntry("ChallengesUi", "STAGES", "Stages: {numStages}");
    testsupport::SetLocalizationEntry("Stats", "SilverIncreaseMultiplier_NAME", "Silver Gain");
    testsupport::SetLocalizationEntry("Maps", "Forest_NAME", "Forest");
    testsupport::SetLocalizationEntry("Maps", "Desert_NAME", "Desert");
    testsupport::SetLocalizationEntry("Achievements", "a_desert_DESC", "Win on the forest");
    // The earlier hook is kept so that TearDown can put it back. The replacement ignores its third
    // argument and reads the in-memory tables filled above.
    previousLocalize = DataServices::localize;
    DataServices::localize = [](std::string_view table, std::string_view key, std::string_view) {
      return LocalizationUtility::GetLocalizedString(table, key);
    };
    saves = std::make_unique<testsupport::TestSaves>();
    // Set again for each test, so the test that clears it does not affect the next one.
    SaveManager::loaded = true;
    registry = std::make_unique<testsupport::TestRegistry>();
    // Registered out of their list order on purpose: the list sorts them.
    hell = registry->AddMap(EMap::Hell, 3);
    hell->unlockOrder = 3;
    forest = registry->AddMap(EMap::Forest, 3);
    forest->unlockOrder = 0;
    forest->localizedName = {"Maps", "Forest_NAME"};
    desert = registry->AddMap(EMap::Desert, 3);
    desert->unlockOrder = 1;
    desert->localizedName = {"Maps", "Desert_NAME"};
    // The tier button test relies on this map showing just its first tier button.
    graveyard = registry->AddMap(EMap::Graveyard, 2);
    graveyard->unlockOrder = 2;
    // Confirming records the configuration instead of starting a run. The lambda holds this
    // fixture, so TearDown must clear the hook before the fixture goes away.
    MapSelectionUi::startNewMap = [this](std::shared_ptr<RunConfig> c) { started.push_back(c); };
  }
  void TearDown() override {
    MapSelectionUi::startNewMap = nullptr;
    // Released in the reverse of the order SetUp created them, the registry before the saves.
    registry.reset();
    saves.reset();
    DataServices::localize = previousLocalize;
    ButtonManager::Reset();
    WindowManager::Reset();
    testsupport::ClearLocalization();
    EngineTest::TearDown();
    // The renderer was started after the engine fixture and is shut down after it, once the
    // fixture's own teardown has run.
    engine::RenderSystem::Shutdown();
  }

  // The reference points into the fixture's saves and is valid until TearDown resets them.
  ProgressionSaveFile& progression() { return *saves->saves.progression; }

  // Makes a child that can be clicked. The image and the engine button go on before the script, so
  // the script has both on its object from the start.
  template <class B>
  B* Button(engine::Transform& parent, const std::string& name) {
    engine::RectTransform* r = engine::ui::CreateChild(parent, name);
    r->gameObject().AddComponent<engine::Image>();
    r->gameObject().AddComponent<engine::Button>();
    return r->gameObject().AddComponent<B>();
  }
  // Overlays and icons start switched off, so a test that finds one active knows the code under
  // test turned it on.
  GameObject* Hidden(engine::Transform& parent, const std::string& name) {
    GameObject* o = GameObject::Create(name, &parent);
    o->SetActive(false);
    return o;
  }

  // The window as a scene would have it; Init is left to the test.
  void Build() {
    canvas = engine::ui::CreateCanvas("Canvas");
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    GameObject* root = GameObject::Create("MapSelection", &canvas->transform());
    // The root stays inactive while the tree is put together and is switched on as the last step
    // of Build, so nothing that runs on activation meets a half-wired window.
    root->SetActive(false);
    GameObject* listObject = GameObject::Create("Maps", &root->transform());
    mapGroup = listObject->AddComponent<SelectionGroupToggleSingle>();
    list = listObject->AddComponent<MapSelectionWindow>();
    list->selectionGroup = mapGroup;
    // This button serves as the prefab for the list's entries and also sits under the list itself.
    // With four maps the group must still end up with four buttons, so it may not count as a
    // fifth.
    auto* entryButton = Button<SelectionGroupToggleSingleButton>(listObject->transform(), "MapEntry");
    entryButton->unselectableOverlay = Hidden(entryButton->transform(), "Unselectable");
    MapEntry* entry = entryButton->gameObject().AddComponent<MapEntry>();
    entry->buttonScript = entryButton;
    entry->t_name = engine::ui::CreateChild<engine::Label>(entryButton->transform(), "Name");
    entry->t_description = engine::ui::CreateChild<engine::Label>(entryButton->transform(), "Description");
    entry->locked = Hidden(entryButton->transform(), "Locked");
    entry->notificationIcon = Hidden(entryButton->transform(), "New");
    list->mapEntryPrefab = &entryButton->gameObject();

    GameObject* tiersObject = GameObject::Create("Tiers", &root->transform());
    tierGroup = tiersObject->AddComponent<SelectionGroupToggleSingle>();
    GameObject* statsObject = GameObject::Create("Stats", &root->transform());
    stats = statsObject->AddComponent<MapStatsWindow>();
    info = statsObject->AddComponent<MapStatsInfoUi>();
    stats->tierSelection = tierGroup;
    // The position in tierButtons is the tier index, so the buttons have to be added in tier
    // order. Three cover the largest map here, and a map with fewer tiers hides the rest.
    for (int i = 0; i < 3; ++i) {
      auto* tier = Button<SelectionGroupToggleSingleButtonTier>(tiersObject->transform(), "Tier" + std::to_string(i));
      tier->unselectableOverlay = Hidden(tier->transform(), "Lock");
      tier->completedIcon = Hidden(tier->transform(), "Done");
      tier->alert = Hidden(tier->transform(), "Alert");
      stats->tierButtons.push_back(tier);
    }
    stats->t_mapSpecs = engine::ui::CreateChild<engine::Label>(statsObject->transform(), "Specs");
    challenges = Button<MyButtonNormal>(statsObject->transform(), "Challenges");
    // The challenge test expects to find this same state again after moving to a map where nothing
    // is won.
    challenges->state = MyButton::EButtonState::InactiveWithSelection;  // as the scene sets it
    stats->btnChallenges = challenges;
    stats->newChallengesIndicator = Hidden(statsObject->transform(), "NewChallenges");
    info->t_tier = engine::ui::CreateChild<engine::Label>(statsObject->transform(), "TierText");
    info->t_mapRuns = engine::ui::CreateChild<engine::Label>(statsObject->transform(), "Runs");
    info->t_highscore = engine::ui::CreateChild<engine::Label>(statsObject->transform(), "Best");
    info->t_fastestTime = engine::ui::CreateChild<engine::Label>(statsObject->transform(), "Fastest");
    info->t_mapName = engine::ui::CreateChild<engine::Label>(statsObject->transform(), "MapName");
    GameObject* icons = GameObject::Create("Icons", &statsObject->transform());
    // The panel makes its winner icons from this one. They are kept in characterIcons, which the
    // records test counts.
    info->characterIconPrefab = engine::ui::CreateChild<engine::Image>(icons->transform(), "Icon");

    ui = root->AddComponent<MapSelectionUi>();
    ui->mapSelectionGroup = mapGroup;
    ui->tierSelectionGroup = tierGroup;
    ui->mapButtonsWindow = list;
    ui->mapStatsWindow = stats;
    // Init falls back on this map, which is why the tests find the forest chosen before they
    // choose anything.
    ui->defaultMapData = forest;
    confirm = Button<MyButtonNormal>(root->transform(), "Confirm");
    ui->btnConfirm = confirm;
    // The window and the panel point at each other, so both have to exist before this link can be
    // made.
    stats->mapSelectionUi = ui;
    root->SetActive(true);
  }

  // Valid after Init and for an index within the list, since neither the button nor the component
  // is checked for null.
  MapEntry* Entry(int i) { return mapGroup->GetButton(i)->GetComponent<MapEntry>(); }
  // Walks the buttons until GetButton returns null past the end. The result is -1 for a map that
  // is not listed, so the callers ask for registered maps.
  int EntryIndex(EMap map) {
    for (int i = 0; mapGroup->GetButton(i); ++i)
      if (Entry(i)->mapData()->eMap == map) return i;
    return -1;
  }
  // Reports the button to the group directly instead of pressing it. A locked map passed this way
  // must still be refused, which the locked map test checks.
  void ChooseMap(EMap map) { mapGroup->OnButtonSelect(mapGroup->GetButton(EntryIndex(map))); }
  void ChooseTier(int tier) { tierGroup->OnButtonSelect(tierGroup->GetButton(tier)); }
  // Puts an achievement requirement on the desert, which locks the map until the save's
  // achievements contain "a_desert". A test that wants the map open adds that name as well.
  void UnlockDesert() {
    auto achievement = std::make_shared<MyAchievement>();
    achievement->internalName = "a_desert";
    achievement->localizedDescription = {"Achievements", "a_desert_DESC"};
    desert->achievementRequirement = achievement;
  }

  decltype(DataServices::localize) previousLocalize;
  std::unique_ptr<testsupport::TestSaves> saves;
  std::unique_ptr<testsupport::TestRegistry> registry;
  // Shared with the registry, so a test can change a map after Build and the window's entries see
  // the change.
  std::shared_ptr<MapData> forest, desert, graveyard, hell;
  // Filled by the startNewMap hook, one element per started run.
  std::vector<std::shared_ptr<RunConfig>> started;
  // The pointers from here down are null until Build sets them. The engine's objects own what they
  // point to.
  engine::Canvas* canvas = nullptr;
  SelectionGroupToggleSingle* mapGroup = nullptr;
  SelectionGroupToggleSingle* tierGroup = nullptr;
  MapSelectionWindow* list = nullptr;
  MapStatsWindow* stats = nullptr;
  MapStatsInfoUi* info = nullptr;
  MapSelectionUi* ui = nullptr;
  MyButtonNormal* confirm = nullptr;
  MyButtonNormal* challenges = nullptr;
};

TEST(MapSelectionSort, BuiltInsByUnlockOrderThenModMapsByNameThenId) {
  auto builtIn = [](EMap id, int order) {
    auto m = std::make_shared<MapData>();
    m->eMap = id;
    m->unlockOrder = order;
    return std::shared_ptr<MapData>(m);
  };
  // The order -5 would put these maps ahead of the forest's 0 if it were read, so their place at
  // the end shows that it is not.
  auto mod = [](const char* name, const char* id) {
    auto m = std::make_shared<VantreloExternalMapData>();
    m->displayName = name;
    m->externalId = id;
    m->unlockOrder = -5;  // ignored for mod maps
    return std::shared_ptr<MapData>(m);
  };
  const auto hellA = builtIn(EMap::Hell, 3), forestA = builtIn(EMap::Forest, 0), desertA = builtIn(EMap::Desert, 1);
  const auto twin = builtIn(EMap::Graveyard, 1);  // same order as the desert: registry order decides
  // The names "Alpha" and "alpha" count as equal because case is ignored, so the ids decide and
  // p:a comes before p:b. A case-sensitive comparison would put "Alpha" first.
  const auto zed = mod("zed", "p:a"), alphaB = mod("Alpha", "p:b"), alphaA = mod("alpha", "p:a");
  const auto sorted =
      MapSelectionWindow::SortMaps({zed, hellA, nullptr, alphaB, forestA, desertA, twin, alphaA});
  // Eight pointers go in and seven come out, because the null one is dropped. The desert stays
  // ahead of its twin, as both have order 1 and the desert came first in the input.
  const std::vector<std::shared_ptr<MapData>> expected = {forestA, desertA, twin, hellA, alphaA, alphaB, zed};
  EXPECT_EQ(sorted, expected);
}

// The rows fit one rule: the remembered tier is limited to highest + 1 and to stages - 1, and is
// not allowed below 0. For example 2, 0, 3 gives the smallest of 2, 1 and 2, which is 1.
TEST(MapSelectionTier, RestoredTierFollowsCompletionsAndStages) {
  struct Row {
    // Tiers count from 0, so highest is -1 when no tier has been won.
    int last, highest, stages, tier;
  };
  const Row rows[] = {
      {2, -1, 3, 0},  // nothing won: tier 0 whatever was remembered
      {2, 0, 3, 1},   // one above the highest win
      {5, 4, 3, 2},   // clamped to the last stage
      {-1, 1, 3, 0},  // a negative memory
      {1, 1, 3, 1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(MapSelectionUi::RestoredTier(r.last, r.highest, r.stages), r.tier) << r.last << " " << r.highest;
}

TEST_F(MapSelectionTest, InitListsTheMapsInOrderOnceAndLinksThemUpAndDown) {
  Build();
  ui->Init();
  ui->Init();  // again, as the menu probes do: still one list and one handler per group
  // Checked fatally, because the lines below index the four entries.
  ASSERT_EQ(mapGroup->buttons.size(), 4u);
  const EMap order[] = {EMap::Forest, EMap::Desert, EMap::Graveyard, EMap::Hell};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(i)->mapData()->eMap, order[i]) << i;
  // A second handler would make each choice run twice, so a repeated Init may not subscribe again.
  EXPECT_EQ(mapGroup->A_ButtonSelected.Count(), 1);
  EXPECT_EQ(tierGroup->A_ButtonSelected.Count(), 2);  // the window's handler and the statistics panel's
  engine::Button* first = mapGroup->GetButton(0)->GetButton();
  engine::Button* second = mapGroup->GetButton(1)->GetButton();
  engine::Button* last = mapGroup->GetButton(3)->GetButton();
  EXPECT_EQ(first->navigation.selectOnDown.get(), second);
  EXPECT_EQ(second->navigation.selectOnUp.get(), first);
  EXPECT_EQ(first->navigation.selectOnUp.get(), nullptr);  // the ends keep their own links
  EXPECT_EQ(last->navigation.selectOnDown.get(), nullptr);
  // The list leads right to the chosen tier, the tiers lead left (the first also up) to the map.
  engine::Button* tier0 = tierGroup->GetButton(0)->GetButton();
  // The second entry is not the chosen map, yet it leads right to the chosen tier as well.
  EXPECT_EQ(second->navigation.selectOnRight.get(), tier0);
  // Going left returns to the forest, the chosen map, which is first in the list.
  EXPECT_EQ(tier0->navigation.selectOnLeft.get(), first);
  EXPECT_EQ(tier0->navigation.selectOnUp.get(), first);
  EXPECT_EQ(tierGroup->GetButton(1)->GetButton()->navigation.selectOnUp.get(), nullptr);
  EXPECT_EQ(ui->runConfig->mapData, forest);
  // The stage has to follow the tier index, here tier 0 and the first stage.
  EXPECT_EQ(ui->runConfig->stageData, (*forest->stages)[0]);
}

TEST_F(MapSelectionTest, InitRestoresTheRememberedTierAndApplyTierStoresIt) {
  // The highest win is now 0, so the tiers up to 1 are open and the remembered 2 is lowered to 1.
  progression().menuMeta.GetMapProgress(EMap::Forest).CompleteTier(0);
  progression().menuMeta.SetTier(EMap::Forest, 2);  // only tier 1 is open: restored as 1
  Build();
  ui->Init();
  EXPECT_EQ(ui->runConfig->mapTierIndex, 1);
  EXPECT_EQ(ui->runConfig->stageData, (*forest->stages)[1]);
  // The restored tier is written back, so the save's 2 has become 1.
  EXPECT_EQ(progression().menuMeta.GetLastSelectedTier(EMap::Forest), 1);
  EXPECT_EQ(tierGroup->GetSelectedIndex(), 1);
  // A map without stages: ApplyTier does nothing.
  auto empty = std::make_shared<MapData>();
  empty->eMap = EMap::Hell;
  // Makes the stage list present but empty, which is a different case from a list that was not
  // set.
  empty->stages.emplace();
  // Placed in the configuration directly, so no map choice runs and tier 1 is still in effect when
  // ApplyTier is called.
  ui->runConfig->mapData = empty;
  ui->ApplyTier(0);
  // The index is still the forest's 1, not the 0 that was passed in.
  EXPECT_EQ(ui->runConfig->mapTierIndex, 1);
}

TEST_F(MapSelectionTest, NoSavesLoadedRestoresTierZeroAndStoresNothing) {
  // Has to come before Init, which decides there whether the save is read.
  SaveManager::loaded = false;
  progression().menuMeta.GetMapProgress(EMap::Forest).CompleteTier(0);
  // With the save in use these values would restore tier 1, so the 0 below shows that they were
  // not read.
  progression().menuMeta.SetTier(EMap::Forest, 1);
  Build();
  ui->Init();
  EXPECT_EQ(ui->runConfig->mapTierIndex, 0);
  // Had tier 0 been stored, the remembered 1 would be lost.
  EXPECT_EQ(progression().menuMeta.GetLastSelectedTier(EMap::Forest), 1);
  // Without progression only tier 0 opens, nothing is won, and the challenges stay closed.
  EXPECT_TRUE(stats->tierButtons[0]->canSelect());
  EXPECT_FALSE(stats->tierButtons[1]->canSelect());
  EXPECT_FALSE(stats->tierButtons[0]->completedIcon->activeSelf());
  EXPECT_NE(challenges->state, MyButton::EButtonState::Active);
}

TEST_F(MapSelectionTest, ALockedTierSaysWhyWhenClickedAndStaysUnchosen) {
  testsupport::SetLocalizationEntry("PopupText", "TIER_LOCKED", "Win the tier before this one to open it");
  AlwaysUi root;
  AlwaysUi::Instance = &root;
  // The popup gets a canvas of its own, since Build has not yet made the window's canvas. It is
  // switched off below, so that seeing it active means the click opened it.
  engine::RectTransform* popupRect = engine::ui::CreateChild(GameObject::Create("Canvas")->AddComponent<engine::Canvas>()->transform(), "Popup");
  UiTextPopup* popup = popupRect->gameObject().AddComponent<UiTextPopup>();
  popup->parent = &popupRect->gameObject();
  popup->t_text = engine::ui::CreateChild<engine::Label>(popupRect->transform(), "Text");
  popupRect->gameObject().SetActive(false);
  root.UiTextPopup = popup;
  Build();
  ui->Init();
  ASSERT_FALSE(stats->tierButtons[1]->canSelect());
  // Presses the engine button, so the click runs through the tier button's script, where a locked
  // tier answers with the message. ChooseTier would go straight to the group.
  stats->tierButtons[1]->GetButton()->Press();
  EXPECT_TRUE(popupRect->gameObject().activeSelf()) << "the message shows";
  EXPECT_EQ(popup->t_text->text(), "Win the tier before this one to open it");
  EXPECT_EQ(ui->runConfig->mapTierIndex, 0) << "the locked tier is not chosen";
  // Hidden by hand, so that the next check sees just what pressing the open tier does.
  popupRect->gameObject().SetActive(false);
  stats->tierButtons[0]->GetButton()->Press();
  EXPECT_FALSE(popupRect->gameObject().activeSelf()) << "an open tier says nothing";
  // The object is local to this test, so the static pointer may not outlive it.
  AlwaysUi::Instance = nullptr;
}

TEST_F(MapSelectionTest, AnotherMapClearsTheChallengeTheSameMapKeepsItAndHoversTheTier) {
  Build();
  ui->Init();
  auto challenge = std::make_shared<ChallengeData>();
  ui->SetChallenge(challenge);
  ChooseMap(EMap::Forest);  // the same map again
  EXPECT_EQ(ui->runConfig->challenge, challenge);
  // Choosing the map that is already chosen counts as moving on, so the hover goes to its tier
  // button.
  EXPECT_EQ(ButtonManager::GetCurrentButton(), tierGroup->GetButton(0));
  ChooseMap(EMap::Hell);  // locked? Hell has no requirement in this registry: it is open
  EXPECT_EQ(ui->runConfig->challenge, nullptr);
  EXPECT_EQ(ui->runConfig->mapData, hell);
}

TEST_F(MapSelectionTest, TheChosenTierAgainLeadsToConfirmExceptFirstAfterAMapChange) {
  // One win on each map opens tier 1 there and leaves tier 2 locked, which the last step needs.
  progression().menuMeta.GetMapProgress(EMap::Forest).CompleteTier(0);
  progression().menuMeta.GetMapProgress(EMap::Hell).CompleteTier(0);
  Build();
  ui->Init();
  ChooseTier(1);
  EXPECT_EQ(ui->runConfig->mapTierIndex, 1);
  // Clears the hover, so a current button found afterwards was put there by the choice that
  // follows.
  ButtonManager::SetNull();
  ChooseTier(1);  // again: on to the start button
  EXPECT_EQ(ButtonManager::GetCurrentButton(), confirm);
  ChooseMap(EMap::Hell);
  ButtonManager::SetNull();
  // The first choice after a map change is absorbed. Otherwise arriving on the tier already chosen
  // for the new map would jump on to the start button.
  ChooseTier(0);  // the map's tier, first time after the change: only the flag clears
  EXPECT_EQ(ButtonManager::GetCurrentButton(), nullptr);
  ChooseTier(0);
  EXPECT_EQ(ButtonManager::GetCurrentButton(), confirm);
  ChooseTier(2);  // locked: ignored
  EXPECT_EQ(ui->runConfig->mapTierIndex, 0);
}

TEST_F(MapSelectionTest, ConfirmTwiceStartsOneRunAndWithoutConfigurationOnlyLogs) {
  // The desert has a requirement and the next line meets it, so this run also shows that an earned
  // map can be started.
  UnlockDesert();
  progression().achievements.Add("a_desert");
  Build();
  ui->Init();
  ChooseMap(EMap::Desert);
  ui->StartMap();
  // A double click on confirm must not start a second run.
  ui->StartMap();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->mapData, desert);
  EXPECT_EQ(started[0]->stageData, (*desert->stages)[0]);

  // Init is not called on this one, so it has no configuration to start from.
  MapSelectionUi* bare = GameObject::Create("Bare")->AddComponent<MapSelectionUi>();
  // Created after the two calls above, so the captured lines come from the bare window alone.
  testsupport::LogCapture log;
  bare->StartMap();
  EXPECT_EQ(started.size(), 1u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "E Cannot start a run because the map selection has no RunConfig.");
}

TEST_F(MapSelectionTest, LockedMapShowsItsRequirementAndCannotBeChosen) {
  UnlockDesert();
  Build();
  ui->Init();
  MapEntry* entry = Entry(EntryIndex(EMap::Desert));
  // The real name stays hidden while the map is locked.
  EXPECT_EQ(entry->t_name->text(), "??");
  // English takes the fallback word without a lookup.
  EXPECT_EQ(entry->t_description->text(), "Requires:<size=85%>\nWin on the forest");
  EXPECT_TRUE(entry->locked->activeSelf());
  EXPECT_FALSE(entry->buttonScript->canSelect());
  // The refused choice leaves the configuration on the default map.
  ChooseMap(EMap::Desert);
  EXPECT_EQ(ui->runConfig->mapData, forest);
  // A disabled requirement counts as done.
  desert->achievementRequirement->isEnabled = false;
  // Set works out the locked state anew, so the same entry can go from locked to open.
  entry->Set(desert);
  EXPECT_EQ(entry->t_name->text(), "Desert");
  EXPECT_FALSE(entry->locked->activeSelf());
  EXPECT_TRUE(entry->buttonScript->canSelect());
}

TEST_F(MapSelectionTest, NewMapBadgeClearsWhenThatMapIsChosen) {
  // The save lists new maps by name, not by enum value.
  progression().newMaps.Add("Desert");
  progression().newMaps.Add("Hell");
  Build();
  ui->Init();
  MapEntry* desertEntry = Entry(EntryIndex(EMap::Desert));
  MapEntry* hellEntry = Entry(EntryIndex(EMap::Hell));
  EXPECT_TRUE(desertEntry->notificationIcon->activeSelf());
  ChooseMap(EMap::Desert);
  EXPECT_FALSE(desertEntry->notificationIcon->activeSelf());
  // The name leaves the save as well as the icon leaving the entry, so the badge does not return
  // when the list is built again.
  EXPECT_FALSE(progression().newMaps.Contains("Desert"));
  EXPECT_TRUE(hellEntry->notificationIcon->activeSelf());  // another map's badge stays
  EXPECT_TRUE(progression().newMaps.Contains("Hell"));
}

TEST_F(MapSelectionTest, EntriesRenderAgainInANewLanguage) {
  Build();
  ui->Init();
  MapEntry* entry = Entry(EntryIndex(EMap::Forest));
  EXPECT_EQ(entry->t_name->text(), "Forest");
  testsupport::SetLocaleEntry("es", "Maps", "Forest_NAME", "Bosque");
  // Changing the locale is enough to redraw the name, as neither Init nor Set is called again.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("es").ok());
  EXPECT_EQ(entry->t_name->text(), "Bosque");
}

TEST_F(MapSelectionTest, TierButtonsFollowTheMapsCompletions) {
  MapProgress& forestProgress = progression().menuMeta.GetMapProgress(EMap::Forest);
  forestProgress.CompleteTier(0);
  // A notification for tier index 1 shows up as the alert on the second button.
  forestProgress.tierNotifications.Add(1);
  Build();
  ui->Init();
  EXPECT_TRUE(stats->tierButtons[0]->completedIcon->activeSelf());
  EXPECT_TRUE(stats->tierButtons[1]->canSelect());
  // Open and won are separate states: the win on tier 0 opens tier 1 without marking it completed.
  EXPECT_FALSE(stats->tierButtons[1]->completedIcon->activeSelf());
  EXPECT_TRUE(stats->tierButtons[1]->alert->activeSelf());
  // The highest win is 0, so tier 1 is the last one open and tier 2 shows its overlay.
  EXPECT_FALSE(stats->tierButtons[2]->canSelect());
  EXPECT_TRUE(stats->tierButtons[2]->unselectableOverlay->activeSelf());
  ChooseMap(EMap::Graveyard);  // one tier only
  // Tiers the map does not have are hidden entirely, unlike locked ones, which stay visible under
  // an overlay.
  EXPECT_TRUE(stats->tierButtons[0]->gameObject().activeSelf());
  EXPECT_FALSE(stats->tierButtons[1]->gameObject().activeSelf());
  EXPECT_FALSE(stats->tierButtons[2]->gameObject().activeSelf());
}

TEST_F(MapSelectionTest, ChallengesOpenOnAWonTierAndTheSummaryNamesTheRun) {
  MapProgress& p = progression().menuMeta.GetMapProgress(EMap::Forest);
  p.CompleteTier(0);
  p.CompleteTier(1);
  // Emptied first so that the set holds tier 1 alone, whatever completing the two tiers may have
  // put in it.
  p.tierChallengeNotifications.Clear();
  p.tierChallengeNotifications.Add(1);
  progression().menuMeta.SetTier(EMap::Forest, 1);
  Build();
  ui->Init();
  EXPECT_EQ(ui->runConfig->mapTierIndex, 1);
  EXPECT_EQ(challenges->state, MyButton::EButtonState::Active);
  EXPECT_TRUE(stats->newChallengesIndicator->activeSelf());
  // The text ends with a line break, and the challenge's name goes after it once one is set.
  EXPECT_EQ(stats->t_mapSpecs->text(), "Stages: 2\n<sprite name=silver> 1.1x Silver Gain\n");
  auto challenge = std::make_shared<ChallengeData>();
  challenge->localizedName = {"Maps", "Desert_NAME"};  // any localized title
  ui->SetChallenge(challenge);
  EXPECT_EQ(stats->t_mapSpecs->text(),
            "Stages: 2\n<sprite name=silver> 1.1x Silver Gain\n<color=orange>Desert</color>");
  ChooseMap(EMap::Hell);  // nothing won there: inactive but still selectable
  EXPECT_EQ(challenges->state, MyButton::EButtonState::InactiveWithSelection);
}

TEST_F(MapSelectionTest, RecordsShowTheTierInItsLighterColourAndItsWinners) {
  registry->AddCharacter(ECharacter::Fox, EWeapon::None);
  registry->AddCharacter(ECharacter::Cl4nk, EWeapon::None);
  registry->AddCharacter(ECharacter::Monke, EWeapon::None);
  registry->AddCharacter(ECharacter::Zoraziv, EWeapon::None);
  registry->AddCharacter(ECharacter::Ninja, EWeapon::None);
  MapProgress& p = progression().menuMeta.GetMapProgress(EMap::Forest);
  // All five win tier 0, and then two of them win tier 1 as well. That makes seven runs, which the
  // panel has to keep apart by tier.
  for (ECharacter c : {ECharacter::Fox, ECharacter::Cl4nk, ECharacter::Monke, ECharacter::Zoraziv, ECharacter::Ninja})
    p.OnRunFinished(c, true, 0);
  p.OnRunFinished(ECharacter::Fox, true, 1);
  p.OnRunFinished(ECharacter::Monke, true, 1);
  // SetKills takes no tier. With the last tier set to 1 beforehand, the kills show up as the
  // record of tier 1.
  p.lastSelectTier = 1;
  p.SetKills(12345);
  Build();
  ui->Init();
  // Tier 1 is won, so tier 2 is open although it has no runs. The panel must cope with a tier that
  // has no record.
  ChooseTier(2);  // never played
  // The label counts from 1, so index 2 reads as 3.
  EXPECT_EQ(info->t_tier->text(), "Tier 3");
  const engine::Color c = MyColorUtility::GetTierColor(2);
  // Each channel moves a quarter of the way to 1, so 0.6 would become 0.7. Alpha is treated the
  // same way.
  EXPECT_FLOAT_EQ(info->t_tier->color.r, c.r + (1 - c.r) * 0.25f);
  EXPECT_FLOAT_EQ(info->t_tier->color.a, c.a + (1 - c.a) * 0.25f);
  EXPECT_EQ(info->t_mapRuns->text(), "0 Runs");
  EXPECT_EQ(info->t_highscore->text(), "-");
  EXPECT_EQ(info->t_fastestTime->text(), "-");
  ChooseTier(0);
  // Counts the active icons instead of the vector's size, because unused slots stay in the vector
  // switched off.
  auto shownIcons = [&] {
    int n = 0;
    for (const auto& icon : info->characterIcons) n += icon->gameObject().activeSelf() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shownIcons(), 5);
  // The two wins on tier 1 are left out, otherwise this would read 7.
  EXPECT_EQ(info->t_mapRuns->text(), "5 Runs");
  ChooseTier(1);
  // Tier 0 was shown first, so five slots exist by now and three of them must be switched off
  // again.
  EXPECT_EQ(shownIcons(), 2);
  EXPECT_EQ(info->characterIcons.size(), 5u);  // slots are kept
  // The 12345 kills are shortened to thousands with one decimal, 12.3K.
  EXPECT_EQ(info->t_highscore->text(), "<size=110%><sprite name=skull></size> 12.3K");
}

}  // namespace
