// The mods menu on a small main menu (its tabs and Play button), headless: what each draw shows,
// paging, toggles and their stored flags, the navigation links, when the opener shows, the two
// languages, and the import's round trip through the receiver object.
#include "mods/ui/android_mods_menu.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/input/scripted_input_backend.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/config_save_file.h"
#include "support/engine_fixture.h"
#include "support/localization_tables.h"
#include "support/lua_library.h"
#include "support/run_fixture.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "ui/framework/my_button.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/main_menu.h"

namespace {

namespace fs = std::filesystem;
using engine::Button;
using engine::GameObject;

// Runs AndroidModsMenu on a hand-built main menu, with real mod folders, preferences and hand-over
// files in a temporary folder. SetUp points the process-wide engine state at that folder, Build
// makes the objects, and Open presses the opener as a player would. The mod list is read when the
// panel opens, so mods are installed or removed before Open. Results are read from the menu's own
// fields, from the labels it has drawn, from the log and from the disk. An import is played by
// writing the hand-over file and sending the picker's answer to the receiver object.
const std::string kFixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/stat";

// Much of what the menu touches is static or a singleton, so the fixture resets it on both sides
// of a test; otherwise stored flags, folders or registered buttons would carry over into the next
// one.
class ModsMenuTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RenderOptions o;
    o.headless = true;
    // The layout test counts on this size: its x of 960 is the middle of a 1920 wide screen.
    o.width = 1920;
    o.height = 1080;
    engine::RenderSystem::Initialize(o);
    engine::ui::InstallLoopHooks();
    WindowManager::Reset();
    ButtonManager::Reset();
    // Only the files and cache folders are created below; the mods folder is left out on purpose
    // of the tests that start without mods.
    engine::AppFolders folders{data.path(), data / "files", data / "cache", data / "cache/tmp"};
    fs::create_directories(folders.files);
    fs::create_directories(folders.cache);
    engine::SetAppFolders(folders);
    engine::PlatformBridge::Instance().Reset();
    // The bridge gets the same two folders as SetAppFolders, so code that asks either of them ends
    // up in the same place.
    engine::PlatformBridge::Instance().SetFolders(folders.files, folders.cache);
    engine::SharedPreferences::ResetAll();
    engine::PlayerPrefs::Reset();
    testsupport::UseBuiltLuaLibrary();
    testsupport::UseMemoryLocalization({"es-AR", "fr"});
    saves = std::make_unique<testsupport::TestSaves>();
    saves->AllowWrites(data.path(), testsupport::GameKeyFile());
    // This flag and SaveManager::loaded are both conditions for the opener to show. With either
    // one false, Open would stop at its assertion.
    saves->saves.config->otherSettings.hasAcceptedPhotoSensitivity = true;
    // A static that one test switches off, hence set again before each test.
    SaveManager::loaded = true;
    backend = std::make_unique<ScriptedInputBackend>();
    // Selected() dereferences the current event system without a check, so one has to exist before
    // any test asks for the selection.
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  // The scripted input and the saves go first, while the engine is still up. Rendering is shut
  // down after the base class has torn down its part, and the folders are cleared last.
  void TearDown() override {
    backend.reset();
    saves.reset();
    testsupport::ClearLocalization();
    engine::PlatformBridge::Instance().Reset();
    engine::SharedPreferences::ResetAll();
    engine::PlayerPrefs::Reset();
    WindowManager::Reset();
    ButtonManager::Reset();
    EngineTest::TearDown();
    engine::RenderSystem::Shutdown();
    engine::SetAppFolders({});
  }

  // The main menu's controller on its object, with the three tabs the menu reads and Play.
  void Build(bool withPlay = true) {
    // Builds just as much of the main menu as the mods menu reads. With withPlay false there is no
    // Play button and btnPlay is left unset, which is the case where the mods menu must switch
    // itself off.
    engine::Canvas* canvas = engine::ui::CreateCanvas("MainMenuCanvas");
    engine::RectTransform* holderRect = engine::ui::CreateChild(canvas->transform(), "MainMenu");
    holder = &holderRect->gameObject();
    // Kept inactive until the tabs and Play are wired, so that the mods menu starts up on a
    // complete main menu and not on null fields.
    holder->SetActive(false);
    mainMenu = holder->AddComponent<MainMenu>();
    mainMenu->tabMenu = &engine::ui::CreateChild(holder->transform(), "TabMenu")->gameObject();
    mainMenu->settings = &engine::ui::CreateChild(holder->transform(), "TabSettings")->gameObject();
    mainMenu->credits = &engine::ui::CreateChild(holder->transform(), "TabCredits")->gameObject();
    // The opener shows on the main tab alone, so the other two tabs start hidden.
    mainMenu->settings->SetActive(false);
    mainMenu->credits->SetActive(false);
    if (withPlay) {
      engine::Image* image = engine::ui::CreateChild<engine::Image>(mainMenu->tabMenu->transform(), "Play");
      image->rectTransform()->anchoredPosition = {-400, -400};
      playButton = image->gameObject().AddComponent<Button>();
      MyButtonNormal* my = image->gameObject().AddComponent<MyButtonNormal>();
      my->background = image;
      mainMenu->btnPlay = my;
      // Explicit mode, a neighbour below and wrapAround are set so that the navigation test can
      // tell whether the menu keeps them when it adds its own link on the right.
      playButton->navigation.mode = engine::Navigation::Mode::Explicit;
      Button* quit = engine::ui::CreateChild<Button>(mainMenu->tabMenu->transform(), "Quit");
      playButton->navigation.selectOnDown = quit;
      playButton->navigation.wrapAround = true;
    }
    mods = holder->AddComponent<AndroidModsMenu>();
    holder->SetActive(true);
    // One frame lets the menu do its start-up work before the test looks at it.
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  // The fixture's folder name is also the name of the installed folder. Copying the same fixture
  // twice throws, because fs::copy is not told to overwrite existing files.
  void Install(const std::string& fixture) {
    fs::create_directories(data / "files/Mods");
    fs::copy(kFixtures + "/" + fixture, data / ("files/Mods/" + fixture), fs::copy_options::recursive);
  }
  void InstallPagers() {
    // Seven is one more than the six rows a page holds, the smallest number that makes a second
    // page.
    for (int i = 1; i <= 7; ++i) Install("pager-" + std::to_string(i));
  }
  // The visible texts of the panel, in drawing order: labels of texts and of buttons.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& h : mods->rows) {
      GameObject* g = h.get();
      // The handles can outlive their objects, so a destroyed one yields null and is skipped, as
      // is one that is hidden.
      if (!g || !g->activeInHierarchy()) continue;
      // A plain text has its label on the object itself and a button has it on a child, so the
      // object is tried first.
      engine::Label* label = g->GetComponent<engine::Label>();
      if (!label) label = g->GetComponentInChildren<engine::Label>();
      if (label) out.push_back(label->text());
    }
    return out;
  }
  GameObject* Selected() const { return engine::EventSystem::current()->currentSelectedGameObject(); }
  // Gives an empty string when nothing is selected or the selected object has no label, so a lost
  // selection shows up as a failed comparison and not as a crash.
  std::string SelectedLabel() const {
    GameObject* s = Selected();
    engine::Label* l = s ? s->GetComponentInChildren<engine::Label>() : nullptr;
    return l ? l->text() : "";
  }
  // An ASSERT inside a helper leaves just the helper: the test is marked as failed but carries on
  // after the call.
  void Open() {
    ASSERT_TRUE(mods->opener->gameObject().activeInHierarchy());
    mods->opener->Press();
  }

  // Declared first and so destroyed last: the folder outlives the members below that may still use
  // files in it.
  testsupport::TempFolder data;
  std::unique_ptr<testsupport::TestSaves> saves;
  std::unique_ptr<ScriptedInputBackend> backend;
  // Plain pointers filled in by Build and owned by the engine. After DestroyImmediate(mods) the
  // last of them dangles and must not be used again.
  GameObject* holder = nullptr;
  MainMenu* mainMenu = nullptr;
  Button* playButton = nullptr;
  AndroidModsMenu* mods = nullptr;
};

TEST_F(ModsMenuTest, WithoutModsThePanelShowsItsTextsAndSelectsBack) {
  // Starts listening before Build, because the line checked next is logged while the menu
  // initializes.
  testsupport::LogCapture log;
  Build();
  EXPECT_TRUE(log.Contains("I Mods menu initialized: tab=True settings=False credits=False"));
  GameObject* canvas = GameObject::Find("Mods menu canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponent<engine::Canvas>()->sortingOrder, 400);
  EXPECT_EQ(mods->opener->gameObject().name(), "Mods");
  Open();
  EXPECT_TRUE(mods->open);
  EXPECT_FALSE(mods->opener->gameObject().activeInHierarchy());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"MODS", "Changes apply when starting a run",
                                               "No mods installed", "Back", "Import ZIP"}));
  // With no row to take the selection it falls to Back, so a controller always has a starting
  // point on the open panel.
  EXPECT_EQ(Selected(), &mods->backButton->gameObject());
  // Back closes it and selects the opener.
  mods->backButton->Press();
  EXPECT_FALSE(mods->open);
  EXPECT_FALSE(mods->panel->activeSelf());
  EXPECT_EQ(Selected(), &mods->opener->gameObject());
}

TEST_F(ModsMenuTest, ElementsSitWhereTheLayoutPutsThem) {
  InstallPagers();
  Build();
  Open();
  // The second page is the one with Previous and a single row; Next is missing there, which is why
  // the table has no entry for it.
  mods->nextButton->Press();
  mods->status = "Imported and disabled: x";
  // Redraws so that the new status appears. The argument does not choose the page: the table still
  // expects pager-7 and Previous, which belong to the second one.
  mods->Draw(0);
  struct Row {
    const char* text;
    float x, y, w, h;
  };
  // Positions count from the bottom left corner, as the zero anchor below confirms. Previous and
  // Back are 340 apart and 260 wide, which leaves a gap of 80 between them.
  const Row rows[] = {{"MODS", 960, 940, 900, 90},
                      {"Changes apply when starting a run", 960, 860, 1100, 55},
                      {"Imported and disabled: x", 960, 235, 1050, 50},
                      {"pager-7    On", 960, 760, 950, 70},
                      {"Previous", 620, 155, 260, 70},
                      {"Back", 960, 155, 260, 70},
                      {"Import ZIP", 960, 70, 310, 60}};
  // Looked up by text, so this test does not depend on the order in which the elements are drawn.
  std::map<std::string, engine::RectTransform*> byText;
  for (const auto& h : mods->rows) {
    GameObject* g = h.get();
    if (!g || !g->activeInHierarchy()) continue;
    engine::Label* label = g->GetComponent<engine::Label>() ? g->GetComponent<engine::Label>()
                                                            : g->GetComponentInChildren<engine::Label>();
    byText[label->text()] = g->GetComponent<engine::RectTransform>();
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // Must come before the lookup, since operator[] on a missing text would insert a null pointer
    // that the next lines dereference.
    ASSERT_TRUE(byText.count(r.text));
    engine::RectTransform* rect = byText[r.text];
    EXPECT_EQ(rect->anchorMin, engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchoredPosition, engine::Vector2(r.x, r.y));
    EXPECT_EQ(rect->sizeDelta, engine::Vector2(r.w, r.h));
  }
  // A button: named after its label, its image the target graphic, highlighted and selected alike.
  Button* back = mods->backButton.get();
  EXPECT_EQ(back->gameObject().name(), "Back");
  engine::Image* image = back->GetComponent<engine::Image>();
  EXPECT_EQ(back->targetGraphic.get(), image);
  EXPECT_EQ(image->color, engine::Color(0.18f, 0.28f, 0.27f, 1));
  EXPECT_EQ(back->colors.highlightedColor, engine::Color(0.73f, 1, 0.85f, 1));
  EXPECT_EQ(back->colors.selectedColor, engine::Color(0.73f, 1, 0.85f, 1));
  engine::Label* label = back->GetComponentInChildren<engine::Label>();
  EXPECT_EQ(label->gameObject().name(), "Label");
  // The label may shrink from 32 down to 18 to fit its text into the button.
  EXPECT_TRUE(label->enableAutoSizing);
  EXPECT_EQ(label->fontSizeMin, 18);
  EXPECT_EQ(label->fontSizeMax, 32);
  EXPECT_FALSE(label->raycastTarget);
  EXPECT_FALSE(GameObject::Find("Mods background")->GetComponent<engine::Image>()->raycastTarget);
  EXPECT_EQ(GameObject::Find("Mods panel")->GetComponent<engine::Image>()->color,
            engine::Color(0.02f, 0.07f, 0.08f, 0.95f));
}

TEST_F(ModsMenuTest, SevenModsMakeTwoPages) {
  InstallPagers();
  Build();
  Open();
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"MODS", "Changes apply when starting a run", "pager-1    On",
                                      "pager-2    On", "pager-3    On", "pager-4    On", "pager-5    On",
                                      "pager-6    On", "Back", "Next", "Import ZIP"}));
  // Opening or turning a page selects the first mod on it, so the selection never stays on a
  // button of the previous page.
  EXPECT_EQ(SelectedLabel(), "pager-1    On");
  mods->nextButton->Press();
  Frames(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"MODS", "Changes apply when starting a run", "pager-7    On",
                                               "Previous", "Back", "Import ZIP"}));
  EXPECT_EQ(SelectedLabel(), "pager-7    On");
  mods->previousButton->Press();
  EXPECT_EQ(mods->page, 0);
  EXPECT_EQ(SelectedLabel(), "pager-1    On");
}

TEST_F(ModsMenuTest, AToggleKeepsItsRowSelectedAndStoresTheFlag) {
  InstallPagers();
  Build();
  Open();
  // Rows count from zero, so index 3 is pager-4.
  mods->rowButtons[3]->Press();
  Frames(1);
  EXPECT_EQ(SelectedLabel(), "pager-4    Off");
  // The title and the notice take places 0 and 1 and the rows start at 2, so the fourth row is at
  // 2 + 3 = 5.
  EXPECT_EQ(Shown()[5], "pager-4    Off");
  auto prefs = AndroidLuaMods::ModPreferences();
  ASSERT_TRUE(prefs);
  EXPECT_TRUE((*prefs)->contains("pager-4"));
  // The fallback passed in is true, so a false can come only from a stored value and not from a
  // missing key.
  EXPECT_FALSE((*prefs)->getBoolean("pager-4", true));
  // Stored in the file, so the next process reads it too; the list is read again on the next open.
  engine::SharedPreferences::ResetAll();
  mods->backButton->Press();
  Open();
  EXPECT_EQ(Shown()[5], "pager-4    Off");

  // A commit that fails: the record flips, nothing is redrawn, the warning says why.
  (*AndroidLuaMods::ModPreferences())->FailCommits(1);
  testsupport::LogCapture log;
  // Kept to compare addresses: a redraw would build new buttons, so finding the same pointer after
  // the press shows that none took place.
  Button* row = mods->rowButtons[0].get();
  row->Press();
  EXPECT_TRUE(log.Contains("W Could not save mod choice"));
  EXPECT_FALSE(mods->mods[0].enabled);
  EXPECT_EQ(mods->rowButtons[0].get(), row) << "not redrawn";
  // The label still says On while the record already says off, because the text changes only with
  // a redraw.
  EXPECT_EQ(row->GetComponentInChildren<engine::Label>()->text(), "pager-1    On");
}

TEST_F(ModsMenuTest, NavigationLinksAsTheLayoutReads) {
  InstallPagers();
  Build();
  // Play keeps its explicit neighbours and gets the opener on its right; the opener leads back.
  EXPECT_EQ(playButton->navigation.mode, engine::Navigation::Mode::Explicit);
  // Only the right-hand link is the menu's own; the mode, the link below and wrapAround come from
  // Build and must come through unchanged.
  EXPECT_EQ(playButton->navigation.selectOnRight.get(), mods->opener.get());
  EXPECT_NE(playButton->navigation.selectOnDown.get(), nullptr);
  EXPECT_TRUE(playButton->navigation.wrapAround);
  EXPECT_EQ(mods->opener->navigation.selectOnLeft.get(), playButton);
  Open();
  // Goes forward and back again, so the links checked are those of a page that was redrawn and not
  // of the first draw.
  mods->nextButton->Press();
  mods->previousButton->Press();
  // A reference to the menu's own list, so it follows later redraws; the buttons inside it are
  // replaced when the page changes.
  auto& r = mods->rowButtons;
  // Stops here if the page is not full, since the checks below index up to r[5].
  ASSERT_EQ(r.size(), 6u);
  using S = engine::Selectable*;
  auto nav = [](Button* b) { return b->navigation; };
  EXPECT_EQ(nav(r[0].get()).selectOnUp.get(), nullptr);
  EXPECT_EQ(nav(r[0].get()).selectOnDown.get(), S(r[1].get()));
  EXPECT_EQ(nav(r[3].get()).selectOnUp.get(), S(r[2].get()));
  EXPECT_EQ(nav(r[5].get()).selectOnDown.get(), S(mods->backButton.get()));
  EXPECT_EQ(nav(r[5].get()).selectOnLeft.get(), nullptr);
  EXPECT_EQ(nav(mods->backButton.get()).selectOnUp.get(), S(r[5].get()));
  EXPECT_EQ(nav(mods->backButton.get()).selectOnDown.get(), S(mods->importButton.get()));
  EXPECT_EQ(nav(mods->backButton.get()).selectOnLeft.get(), nullptr) << "no Previous on the first page";
  EXPECT_EQ(nav(mods->backButton.get()).selectOnRight.get(), S(mods->nextButton.get()));
  EXPECT_EQ(nav(mods->nextButton.get()).selectOnLeft.get(), S(mods->backButton.get()));
  EXPECT_EQ(nav(mods->nextButton.get()).selectOnDown.get(), S(mods->importButton.get()));
  EXPECT_EQ(nav(mods->importButton.get()).selectOnUp.get(), S(mods->backButton.get()));
  EXPECT_EQ(nav(mods->importButton.get()).selectOnDown.get(), nullptr);
  // On the second page the sides swap: Back now has Previous on its left and nothing on its right,
  // and Previous leads up to the first row of this page.
  mods->nextButton->Press();
  EXPECT_EQ(nav(mods->previousButton.get()).selectOnRight.get(), S(mods->backButton.get()));
  EXPECT_EQ(nav(mods->previousButton.get()).selectOnUp.get(), S(mods->rowButtons[0].get()));
  EXPECT_EQ(nav(mods->backButton.get()).selectOnLeft.get(), S(mods->previousButton.get()));
  EXPECT_EQ(nav(mods->backButton.get()).selectOnRight.get(), nullptr);
  // With no rows the buttons lead nowhere upward.
  fs::remove_all(data / "files/Mods");
  // The list is read again on opening, so closing and reopening is what makes the removed mods
  // vanish from the panel.
  mods->backButton->Press();
  Open();
  EXPECT_EQ(nav(mods->backButton.get()).selectOnUp.get(), nullptr);
  // Destroying the menu gives Play its navigation back.
  engine::DestroyImmediate(mods);
  EXPECT_EQ(playButton->navigation.selectOnRight.get(), nullptr);
  // The canvas is looked for after a frame has run, which gives its removal time to take effect.
  Frames(1);
  EXPECT_EQ(GameObject::Find("Mods menu canvas"), nullptr);
}

TEST_F(ModsMenuTest, TheOpenerShowsOnlyOnTheMainTabWithLoadedSavesAndTheNoticeAccepted) {
  Build();
  EXPECT_TRUE(mods->opener->gameObject().activeSelf());
  SaveManager::loaded = false;
  // The menu checks these conditions as frames run, so a change to a flag or a tab shows after the
  // next frame and not at once.
  Frames(1);
  EXPECT_FALSE(mods->opener->gameObject().activeSelf()) << "saves not loaded";
  SaveManager::loaded = true;
  saves->saves.config->otherSettings.hasAcceptedPhotoSensitivity = false;
  Frames(1);
  EXPECT_FALSE(mods->opener->gameObject().activeSelf()) << "notice not accepted";
  saves->saves.config->otherSettings.hasAcceptedPhotoSensitivity = true;
  Frames(1);
  EXPECT_TRUE(mods->opener->gameObject().activeSelf());
  // Another tab while open: closed at the next frame, the opener hidden until the main tab is back.
  Open();
  // The main tab stays active here; another tab becoming active is enough to close the panel.
  mainMenu->settings->SetActive(true);
  Frames(1);
  EXPECT_FALSE(mods->open);
  EXPECT_FALSE(mods->panel->activeSelf());
  EXPECT_FALSE(mods->opener->gameObject().activeSelf());
  mainMenu->settings->SetActive(false);
  mainMenu->credits->SetActive(true);
  Frames(1);
  EXPECT_FALSE(mods->opener->gameObject().activeSelf());
  mainMenu->credits->SetActive(false);
  Frames(1);
  EXPECT_TRUE(mods->opener->gameObject().activeSelf());
  // The abort action closes the panel.
  Open();
  // The tap is picked up by the next frame, and closing this way selects the opener just as Back
  // does.
  backend->Tap("UIAbort");
  Frames(1);
  EXPECT_FALSE(mods->open);
  EXPECT_EQ(Selected(), &mods->opener->gameObject());
}

TEST_F(ModsMenuTest, ASpanishLocaleShowsEveryTextInSpanish) {
  InstallPagers();
  // Sorts ahead of the pager mods and makes eight in all: page one holds fast and pager-1 to
  // pager-5, page two the remaining two.
  Install("fast");
  // Set before Build, because the opener gets its text while the menu is built.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("es-AR"));
  Build();
  EXPECT_EQ(mods->opener->GetComponentInChildren<engine::Label>()->text(), "Mods");
  Open();
  mods->rowButtons[0]->Press();
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"MODS", "Los cambios se aplican al iniciar una partida",
                                      "fast    Desactivado", "pager-1    Activado", "pager-2    Activado",
                                      "pager-3    Activado", "pager-4    Activado", "pager-5    Activado",
                                      "Volver", "Siguiente", "Importar ZIP"}));
  mods->nextButton->Press();
  // Title, notice, pager-6 and pager-7 take places 0 to 3, so the Previous button is at 4.
  EXPECT_EQ(Shown()[4], "Anterior");
  fs::remove_all(data / "files/Mods");
  mods->backButton->Press();
  Open();
  EXPECT_EQ(Shown()[2], "No hay mods instalados");
  // Any answer that is neither "ok" nor "cancel" is shown as the reason. The prefix is translated
  // and the reason itself is passed through as it came.
  mods->OnImportResult("no file chosen");
  // With no mods the "none installed" text is drawn before the status, so the status is at 3. With
  // mods it comes before the rows, at 2.
  EXPECT_EQ(Shown()[3], "No se pudo importar: no file chosen");
  // A locale the game knows but for which the menu has no texts of its own, so it falls back to
  // English.
  ASSERT_TRUE(engine::Localization::SetSelectedLocale("fr"));
  mods->Draw(0);
  EXPECT_EQ(Shown()[2], "No mods installed");
}

TEST_F(ModsMenuTest, WithoutPlayTheMenuSwitchesItselfOff) {
  Build(/*withPlay=*/false);
  // The menu hangs its opener on Play's navigation. Without Play it disables itself and builds no
  // canvas, and the frame in Build must pass without a crash.
  EXPECT_FALSE(mods->enabled());
  EXPECT_EQ(GameObject::Find("Mods menu canvas"), nullptr);
}

TEST_F(ModsMenuTest, AnImportRoundTripsThroughThePickerAndTheReceiverObject) {
  InstallPagers();
  Build();
  Open();
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  std::vector<std::string> started;
  // Stands in for the system's picker and records which activity was asked for; the answer is sent
  // by hand further down.
  bridge.SetActivityHandler([&](const std::string& c) { started.push_back(c); });
  mods->importButton->Press();
  // The platform addresses its answer to an object by name, so this name is part of the contract
  // with the picker.
  GameObject* receiver = GameObject::Find("AndroidModImportReceiver");
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->transform().parent(), &holder->transform());
  // The component sits on the menu's object, while the named object is a child of it that takes
  // the message.
  EXPECT_NE(holder->GetComponent<AndroidModImportReceiver>(), nullptr);
  EXPECT_TRUE(started.empty()) << "the picker starts on the UI thread";
  bridge.RunUiTasks();
  EXPECT_EQ(started, (std::vector<std::string>{"ModPickerActivity"}));
  // A second import reuses the receiver object.
  mods->importButton->Press();
  bridge.RunUiTasks();
  EXPECT_EQ(started.size(), 2u);

  // "ok": the hand-over file installs as a disabled mod, shown on its page; the file is gone.
  const std::string handOver = data / "cache/quillrun-mod-import.zip";
  // The stream closes with the statement, so the archive is complete before the answer is sent.
  // Its manifest says enabled, yet the mod must arrive switched off: an import never starts
  // running by itself.
  std::ofstream(handOver, std::ios::binary) << testsupport::WriteZip(
      {{"zzmod/", "", testsupport::ZipEntrySpec::Kind::Directory},
       {"zzmod/manifest.json", R"({"id": "zzmod", "api": 1, "enabled": true, "hook": "xp_multiplier"})"},
       {"zzmod/main.lua", "return 1.1"}});
  receiver->SendMessage("OnPickerResult", "ok");
  EXPECT_EQ(mods->status, "Imported and disabled: zzmod");
  // The menu turns to the page with the new mod. Sorted by name, zzmod is the eighth of eight,
  // index 7, and 7 / 6 gives page 1.
  EXPECT_EQ(mods->page, 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"MODS", "Changes apply when starting a run",
                                               "Imported and disabled: zzmod", "pager-7    On",
                                               "zzmod    Off", "Previous", "Back", "Import ZIP"}));
  EXPECT_EQ(SelectedLabel(), "pager-7    On");
  EXPECT_FALSE(fs::exists(handOver));
  EXPECT_TRUE(fs::exists(data / "files/Mods/zzmod/main.lua"));

  // "cancel" changes nothing, not even the drawn objects.
  const auto rowsBefore = mods->rows;
  receiver->SendMessage("OnPickerResult", "cancel");
  EXPECT_EQ(mods->rows, rowsBefore);
  EXPECT_EQ(mods->status, "Imported and disabled: zzmod");
  // Any other text is the failure; the hand-over file is not looked at.
  std::ofstream(handOver) << "kept";
  receiver->SendMessage("OnPickerResult", "Could not open the file");
  EXPECT_EQ(mods->status, "Import failed: Could not open the file");
  EXPECT_TRUE(fs::exists(handOver));
  // A damaged file is refused with the reader's message, and removed.
  receiver->SendMessage("OnPickerResult", "ok");
  // This is the file with the text "kept" from above. It is removed after the failed try, so a bad
  // archive is not met again on the next import.
  EXPECT_EQ(mods->status, "Import failed: Not a zip archive");
  EXPECT_FALSE(fs::exists(handOver));
  // No file at all.
  receiver->SendMessage("OnPickerResult", "ok");
  EXPECT_TRUE(mods->status.starts_with("Import failed: Could not open")) << mods->status;
  // A hand-over path that is a link is not followed.
  fs::create_symlink(data / "files/Mods/pager-1/main.lua", handOver);
  receiver->SendMessage("OnPickerResult", "ok");
  EXPECT_TRUE(mods->status.starts_with("Import failed: ")) << mods->status;
  // Asks about the link itself, where fs::exists would look at the target. The link must go and
  // the script behind it must stay.
  EXPECT_FALSE(fs::is_symlink(handOver));
  EXPECT_TRUE(fs::exists(data / "files/Mods/pager-1/main.lua"));

  // A failing picker is logged.
  bridge.FailCall(engine::BridgeCall::StartActivity, "no activity for the intent");
  testsupport::LogCapture log;
  // The failure appears in the log only once the UI tasks run, since that is when the activity is
  // started.
  mods->importButton->Press();
  bridge.RunUiTasks();
  EXPECT_TRUE(log.Contains("E Mod picker failed: no activity for the intent"));
}

TEST_F(ModsMenuTest, AFailedRenameLeavesNoModAndNoStagingFolder) {
  Build();
  Open();
  const std::string handOver = data / "cache/quillrun-mod-import.zip";
  std::ofstream(handOver, std::ios::binary) << testsupport::WriteZip(
      {{"mymod/manifest.json", R"({"id": "mymod", "api": 1, "hook": "xp_multiplier"})"},
       {"mymod/main.lua", "return 1.1"}});
  engine::PosixFileSystem real;
  engine::FaultyFileSystem faulty(real);
  faulty.FailKind(engine::FsOp::RenameDirectory, EIO);
  {
    // The fault covers just this call. Only directory renames fail, so removing the staging folder
    // and the hand-over file still works.
    engine::ScopedFileSystem use(faulty);
    mods->OnImportResult("ok");
  }
  EXPECT_TRUE(mods->status.starts_with("Import failed: Could not RenameDirectory")) << mods->status;
  EXPECT_NE(mods->status.find("(injected)"), std::string::npos);
  EXPECT_FALSE(fs::exists(data / "files/Mods/mymod"));
  // The iterator throws if the folder is missing, so this also shows that the failed import left
  // the mods folder itself in place.
  for (const auto& e : fs::directory_iterator(data / "files/Mods"))
    EXPECT_FALSE(e.path().filename().string().starts_with(".import-")) << e.path();
  EXPECT_FALSE(fs::exists(handOver));
  // An answer after the menu is gone reaches no one.
  mods->importButton->Press();
  AndroidModImportReceiver* receiver = holder->GetComponent<AndroidModImportReceiver>();
  engine::DestroyImmediate(mods);
  // The receiver is on the main menu's object and outlives the mods menu. A late answer must end
  // there without touching the destroyed menu.
  receiver->Complete("ok");
  EXPECT_FALSE(fs::exists(data / "files/Mods/mymod"));
}

}  // namespace
