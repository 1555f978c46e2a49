/*
 * Builds the whole main menu in code: a canvas, one holder object with the MainMenu controller,
 * and a tab for each page. The small helpers at the top make rectangles, labels, panels, overlays
 * and buttons; the tab builders combine them and store the results in the controllers' fields. The
 * holder stays inactive until all this is wired, because its components read the scene when they
 * wake. Some steps depend on earlier ones: the alerts need the main tab's buttons, and the meta
 * tabs need the character menu and the coin attractor. Button actions hold handles to the
 * controller.
 */
#include "run/boot/main_menu_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/util/my_color_utility.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "mods/ui/android_mods_menu.h"
#include "run/boot/menu_scenery_scene.h"
#include "run/boot/monster_log_tab.h"
#include "run/boot/purchase_card.h"
#include "run/run/default_run.h"
#include "run/run/map_controller.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/localized_label.h"
#include "ui/framework/selection_group.h"
#include "ui/framework/ui_particles.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/xp_and_gold.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/leaderboard_ui.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/map_stats.h"
#include "ui/menus/menu_camera.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/music_selection_ui.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/quests_window.h"
#include "ui/menus/run_setup_windows.h"
#include "ui/menus/settings/language_window.h"
#include "ui/menus/settings/settings_window.h"
#include "ui/menus/small_menu_texts.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// The alpha below 1 lets the scenery show through the panels and keeps locked entries readable
// under their cover; the button colour is opaque.
constexpr Color kPanel{0.06f, 0.07f, 0.10f, 0.82f};
constexpr Color kButton{0.20f, 0.22f, 0.30f, 1};
constexpr Color kLock{0.05f, 0.05f, 0.06f, 0.78f};
constexpr const char* kNoHatIcon = "icons/hats/None";

std::string MenuText(const char* key) { return LocalizationUtility::GetLocalizedString("Main Menu", key); }

// Where the two anchors are equal on an axis, size is the real size there. Where they differ, the
// element stretches with its parent and size is added to the stretched length: anchors 0 to 1 with
// a size of -48 in a parent 820 wide give 772.
RectTransform* Rect(Transform& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 position, Vector2 size) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

engine::Label* Label(Transform& parent, const std::string& name, const std::string& text, float size,
                     engine::TextAlignment alignment = engine::TextAlignment::Center) {
  engine::Label* l = engine::ui::CreateChild<engine::Label>(parent, name);
  // The label fills its parent, so a caller places text by making a rectangle for it and putting
  // the label inside.
  l->rectTransform()->Stretch();
  l->fontSize = size;
  l->alignment = alignment;
  // Text must not catch the pointer, or it would cover the button panel under it and take its
  // clicks.
  l->raycastTarget = false;
  l->SetText(text);
  return l;
}

engine::Image* Panel(RectTransform& r, Color color) {
  engine::Image* image = r.gameObject().AddComponent<engine::Image>();
  image->color = color;
  return image;
}

GameObject* Overlay(Transform& parent, const std::string& name, Color color) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  r->Stretch();
  // An overlay covers its parent completely, so it must let the pointer through to the button
  // below. It also starts hidden; a caller that wants it visible or blocking has to change that
  // afterwards.
  Panel(*r, color)->raycastTarget = false;
  r->gameObject().SetActive(false);
  return &r->gameObject();
}

// A menu button: a tinted panel, its label, and an action on click.
template <class B = MyButtonNormal>
B* MenuButton(Transform& parent, const std::string& name, const std::string& text, Vector2 position, Vector2 size,
              std::function<void()> action = nullptr) {
  // Always placed relative to the parent's centre; callers that need a corner change the anchors,
  // pivot and position afterwards.
  RectTransform* r = Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  engine::Image* background = Panel(*r, kButton);
  engine::Button* button = r->gameObject().AddComponent<engine::Button>();
  button->targetGraphic = background;
  B* b = r->gameObject().AddComponent<B>();
  // The class B is chosen by the caller, and background is set only when B derives from
  // MyButtonNormal, so a button class without that field still compiles.
  if constexpr (std::is_base_of_v<MyButtonNormal, B>) b->background = background;
  Label(r->transform(), "Text", text, 34);
  // Without an action no listener is added, which suits template entries and buttons whose
  // component handles the click.
  if (action) button->AddListener(std::move(action));
  return b;
}

// A tab: a full-screen object with its own window, shown by the menu's tab switch (a tab whose
// window is a window of its own kind gets it from its builder).
GameObject* Tab(Transform& canvas, const std::string& name, bool shown, bool plainWindow = true) {
  RectTransform* r = engine::ui::CreateChild(canvas, name);
  r->Stretch();
  // Only the quests tab passes false for plainWindow; with a second Window from here it would have
  // two.
  if (plainWindow) r->gameObject().AddComponent<Window>();
  r->gameObject().SetActive(shown);
  return &r->gameObject();
}

MyButtonNormal* BackButton(GameObject& tab, std::function<void()> back) {
  // The button is created at the centre and then moved: anchors and pivot at the lower left corner
  // put its own corner 40 units in from both edges.
  MyButtonNormal* b = MenuButton(tab.transform(), "Back", MenuText("MENU_BUTTON_BACK"), {0, 0}, {260, 80}, back);
  // The label gets its text at creation and is then bound to the same key. The search passes true
  // to include inactive objects, which matters as the menu is still inactive while it is built.
  LocalizedLabel::Bind(*b->GetComponentInChildren<engine::Label>(true), "Main Menu", "MENU_BUTTON_BACK");
  RectTransform* r = b->GetComponent<RectTransform>();
  r->anchorMin = r->anchorMax = {0, 0};
  r->pivot = {0, 0};
  r->anchoredPosition = {40, 40};
  b->gameObject().AddComponent<BackEscape>();
  return b;
}

// The silver balance in a window's corner (the HUD's counter).
GoldCounter* SilverCounter(RectTransform& slot) {
  GoldCounter* counter = slot.gameObject().AddComponent<GoldCounter>();
  counter->t_silver = Label(slot.transform(), "Silver", "", 38);
  return counter;
}

// The meta windows in their tabs: unlocks, shop and quests, each with its back button (the
// unlocks and shop ones top left, out of their footers' way) and silver counter.
void BuildMetaTabs(MainMenu& menu, CharacterMenu* characters, UiParticleAttractor* coins) {
  engine::Handle<MainMenu> m = &menu;
  // Turns the lower left placement made by BackButton into an upper left one. The pivot moves
  // along with the anchors, so the offset of 40 and -30 is measured from the button's own upper
  // left corner.
  auto topLeft = [](MyButtonNormal* b) {
    RectTransform* r = b->GetComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {40, -30};
  };
  UnlocksWindowParts unlocks = MetaWindows::BuildUnlocksWindow(*menu.tabUnlocks);
  topLeft(BackButton(*menu.tabUnlocks, [m] { m->GoToMenu(); }));
  SilverCounter(*unlocks.silverSlot);
  // Gives the character menu the unlocks window as its shop; the caller may pass null when there
  // is no character menu.
  if (characters) characters->shopUi = unlocks.ui;

  ShopWindowParts shop = MetaWindows::BuildShopWindow(*menu.tabShop);
  topLeft(BackButton(*menu.tabShop, [m] { m->GoToMenu(); }));
  SilverCounter(*shop.silverSlot);

  // The back button comes first here, since the quests window is built with a reference to it.
  MyButtonNormal* back = BackButton(*menu.quests, [m] { m->GoToMenu(); });
  QuestsWindowParts quests = MetaWindows::BuildQuestsWindow(*menu.quests, back->GetButton());
  GoldCounter* silver = SilverCounter(*quests.silverSlot);
  // Claimed coins fly to this counter.
  if (coins) coins->target = &silver->transform();
}

void BuildMainTab(MainMenu& menu, GameObject& tab) {
  Transform& t = tab.transform();
  RectTransform* title = Rect(t, "Title", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -60}, {1000, 140});
  Label(title->transform(), "Text", "QUILLRUN", 110);
  // The actions are copied into the buttons and run long after this function has returned, so they
  // capture the handle by value and not the local reference.
  engine::Handle<MainMenu> m = &menu;
  struct Entry {
    const char* name;
    const char* key;
    std::function<void()> action;
    engine::Handle<GameObject>* gated;
  };
  const std::vector<Entry> entries = {
      {"Play", "MENU_BUTTON_PLAY", [m] { m->GoToCharacterSelection(); }, nullptr},
      {"Unlocks", "MENU_BUTTON_UNLOCKS", [m] { m->GoToUnlocks(); }, &menu.btnUnlocks},
      {"Quests", "MENU_BUTTON_QUESTS", [m] { m->GoToQuests(); }, &menu.btnQuests},
      {"Shop", "MENU_BUTTON_SHOP", [m] { m->GoToShop(); }, &menu.btnShop},
      {"Leaderboards", "MENU_BUTTON_LEADERBOARDS", [m] { m->GoToLeaderboards(); }, &menu.leaderboards},
      {"Logs", "MENU_BUTTON_LOGS", [m] { m->GoToLogs(); }, nullptr},
      {"Settings", "MENU_BUTTON_SETTINGS", [m] { m->GoToSettings(); }, nullptr},
      {"Credits", "MENU_BUTTON_CREDITS", [m] { m->GoToCredits(); }, nullptr},
      {"Exit", "MENU_BUTTON_EXIT", [m] { m->ExitGame(); }, nullptr},
  };
  // One column: the buttons not earned yet take no room.
  RectTransform* column = Rect(t, "MainButtons", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {-560, 263}, {460, 760});
  // Nine buttons of 66 with eight gaps of 10 take 674 of the column's 760. The column hangs from
  // its top edge, so with fewer buttons shown the list gets shorter from below and Play stays
  // where it is.
  engine::VerticalLayoutGroup* stack = column->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  stack->spacing = 10;
  stack->childAlignment = engine::TextAlignment::Top;
  // The layout only positions the buttons; their size of 460 by 66 is kept.
  stack->childControlWidth = stack->childControlHeight = false;
  MyButton* first = nullptr;
  for (const Entry& e : entries) {
    MyButtonNormal* b =
        MenuButton(column->transform(), std::string("Btn") + e.name, MenuText(e.key), {0, 0}, {460, 66}, e.action);
    LocalizedLabel::Bind(*b->GetComponentInChildren<engine::Label>(true), "Main Menu", e.key);
    if (!first) first = b;
    // A gated button is stored in its MainMenu field and starts hidden, so that the controller can
    // show it later. Entries with a null pointer are visible from the start and are not stored
    // this way.
    if (e.gated) {
      *e.gated = &b->gameObject();
      b->gameObject().SetActive(false);
    }
  }
  // The first entry of the list is Play, so its place at the top also decides which button the
  // window starts on. Putting another entry first would change both.
  menu.btnPlay = first;
  if (Window* w = tab.GetComponent<Window>()) w->startBtn = first;
  // The quests closest to done, on the right; shown once enough runs were played.
  QuickQuestsWindow* quick = MetaWindows::BuildQuickQuests(t, {480, -40});
  quick->gameObject().SetActive(false);
  menu.quickQuests = &quick->gameObject();

  RectTransform* version = Rect(t, "Version", {1, 0}, {1, 0}, {1, 0}, {-30, 20}, {400, 50});
  VersionNumber* versionNumber = version->gameObject().AddComponent<VersionNumber>();
  versionNumber->t_version = Label(version->transform(), "Text", "", 28, engine::TextAlignment::Right);

  // Low enough that the line's swing (10 degrees either way, a pulse in size) never reaches the title.
  RectTransform* fact = Rect(t, "Funfact", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {330, -295}, {700, 60});
  Funfact* funfact = fact->gameObject().AddComponent<Funfact>();
  funfact->t_text = Label(fact->transform(), "Text", "", 32);
  funfact->t_text->color = Color(1, 0.9f, 0.35f, 1);

  // The current language's name, bottom left; its click opens the language window.
  MyButtonNormal* language = MenuButton(t, "Language", "", {-820, -430}, {220, 60});
  RectTransform* languageRect = language->GetComponent<RectTransform>();
  // Moving the pivot to the left edge while the position stays at -820 pins that edge, so a longer
  // language name widens the button to the right and not off the screen.
  languageRect->pivot = {0, 0.5f};
  language->gameObject().AddComponent<LanguageButton>();
  auto* languageLabel = language->gameObject().AddComponent<LanguageButtonMenu>();
  languageLabel->languageText = language->GetComponentInChildren<engine::Label>(true);
  auto* wrapper = language->gameObject().AddComponent<ButtonTextWrapper>();
  wrapper->paddingX = 36;
  wrapper->paddingY = 12;
  wrapper->Configure();
  languageLabel->buttonTextWrapper = wrapper;

  // The link component sits on the tab and both link buttons call it through a handle.
  LinkButton* links = tab.AddComponent<LinkButton>();
  engine::Handle<LinkButton> l = links;
  MenuButton(t, "Discord", "Discord", {760, -430}, {200, 60}, [l] { l->Discord(); });
  MenuButton(t, "Youtube", "YouTube", {540, -430}, {200, 60}, [l] { l->Youtube(); });
}

// The character window is the character tab: its confirm leads on to the maps, back to the menu,
// purchase to the unlocks tab.
GameObject* BuildCharactersTab(MainMenu& menu, Transform& parent) {
  CharacterWindow w = RunSetupWindows::BuildCharacterWindow(parent);
  engine::Handle<MainMenu> m = &menu;
  engine::Handle<CharacterMenu> window = w.menu;
  // The scenery shows through behind the grid and the preview.
  if (engine::Image* cover = w.root->GetComponent<engine::Image>()) cover->color = Color(0.04f, 0.05f, 0.08f, 0.45f);
  w.menu->b_confirm->GetButton()->AddListener([m] { m->GoToMapSelection(); });
  w.menu->b_back->GetButton()->AddListener([m] { m->GoToMenu(); });
  w.menu->b_purchase->GetButton()->AddListener([window] {
    // The handle is resolved at the click, and nothing happens if the character menu is gone by
    // then. The move to the unlocks tab goes through the mainMenu callback set below.
    if (CharacterMenu* c = window.get()) c->BuyCharacter();
  });
  w.menu->mainMenu = [m] { m->GoToUnlocks(); };
  // The same picture is needed in two places: the hat selection itself and the tile its popup uses
  // as a template. The template is set here, before the menu wakes. A missing popup or template is
  // skipped.
  w.hats->noHatTexture = FindMenuIcon(kNoHatIcon);
  if (HatSelectionPopupWindow* popup = w.hats->hatSelectionPopupWindow.get(); popup && popup->hatButtonPrefab)
    if (MyButtonHat* tile = popup->hatButtonPrefab->GetComponent<MyButtonHat>()) tile->noHatTexture = w.hats->noHatTexture;
  return w.root;
}

// The challenge list of map selection, opened by the statistics' challenges button: its start
// button starts the run as map selection's does, its back button returns to the maps.
ChallengesUi* BuildChallengesWindow(MapSelectionUi& selection, Transform& parent) {
  ChallengesUi* window = RunSetupWindows::BuildChallengesWindow(parent);
  engine::Handle<MapSelectionUi> sel = &selection;
  engine::Handle<ChallengesUi> handle = window;
  // The window has its own start button, placed inside it, because it opens over the maps tab.
  // Both start buttons end in the same StartMap call.
  MyButtonNormal* start = MenuButton(window->transform(), "Confirm", MenuText("MENU_BUTTON_START"), {560, -372}, {300, 60},
                                     [sel] {
                                       if (MapSelectionUi* s = sel.get()) s->StartMap();
                                     });
  window->btn_confirm = start;
  MyButtonNormal* back = MenuButton(window->transform(), "Back", MenuText("MENU_BUTTON_BACK"), {-560, -372}, {260, 60},
                                    [handle] {
                                      // Hides only this window, so the maps tab below is shown
                                      // again with its selection as it was.
                                      if (ChallengesUi* w = handle.get()) w->gameObject().SetActive(false);
                                    });
  back->gameObject().AddComponent<BackEscape>();
  // OpenMenuWindow finds the window through this field; while it is unset, asking for the
  // challenges does nothing.
  selection.challengesUi = window;
  return window;
}

SelectionGroupToggleSingleButtonTier* TierButton(Transform& parent, int tier, Vector2 position) {
  // The tier index counts from 0 while the name and the text count from 1, so index 0 becomes
  // "Tier1" and is shown as 1. The colour is looked up with the index itself.
  SelectionGroupToggleSingleButtonTier* b = MenuButton<SelectionGroupToggleSingleButtonTier>(
      parent, "Tier" + std::to_string(tier + 1),
      LocalizationUtility::GetLocalizedString("Other", "TIER_SMART", {{"tier", std::to_string(tier + 1)}}), position,
      {250, 80});
  b->GetComponentInChildren<engine::Label>(true)->color = MyColorUtility::GetTierColor(tier);
  // The four overlays are children added one after another and cover the same area, so their order
  // decides how their tints stack. All are hidden at first; the button's own state decides which
  // are shown.
  b->unselectableOverlay = Overlay(b->transform(), "Lock", kLock);
  b->completedIcon = Overlay(b->transform(), "Completed", Color(0.3f, 0.85f, 0.35f, 0.35f));
  b->alert = Overlay(b->transform(), "New", Color(1, 0.8f, 0.2f, 0.35f));
  GameObject* chosen = Overlay(b->transform(), "Chosen", Color(1, 1, 1, 0.15f));
  b->enableOnSelect.push_back(chosen);
  return b;
}

void BuildMapsTab(MainMenu& menu, GameObject& tab) {
  Transform& t = tab.transform();
  engine::Handle<MainMenu> m = &menu;
  // Hidden before the selection component is added, so that it does not wake half wired. This
  // function does not show the tab again.
  tab.SetActive(false);
  MapSelectionUi* selection = tab.AddComponent<MapSelectionUi>();
  menu.mapSelectionUi = selection;

  // The map list on the left: one template entry, the others are made from it.
  RectTransform* list = Rect(t, "MapList", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {60, 40}, {620, 760});
  Panel(*list, kPanel);
  engine::VerticalLayoutGroup* layout = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  // With 16 of padding and 12 between entries, four rows at the preferred height of 160 need 708
  // of the list's 760.
  layout->padding = {16, 16, 16, 16};
  layout->spacing = 12;
  layout->childForceExpandWidth = true;
  layout->childForceExpandHeight = false;
  SelectionGroupToggleSingle* mapGroup = list->gameObject().AddComponent<SelectionGroupToggleSingle>();
  MapSelectionWindow* window = list->gameObject().AddComponent<MapSelectionWindow>();
  window->selectionGroup = mapGroup;
  SelectionGroupToggleSingleButton* entryButton =
      MenuButton<SelectionGroupToggleSingleButton>(list->transform(), "MapEntry", "", {0, 0}, {580, 150});
  entryButton->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 160;
  // MenuButton always adds a centred label; the entry has its own name and description fields, so
  // that label is removed.
  engine::Destroy(entryButton->GetComponentInChildren<engine::Label>(true)->gameObject());
  MapEntry* entry = entryButton->gameObject().AddComponent<MapEntry>();
  entry->buttonScript = entryButton;
  RectTransform* icon = Rect(entryButton->transform(), "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {120, 120});
  entry->mapIcon = Panel(*icon, Color::white);
  // Anchored across the full width, the text starts at 150, clear of the icon that ends at 132,
  // and the size of -170 leaves 20 free at the right edge.
  RectTransform* name = Rect(entryButton->transform(), "Name", {0, 1}, {1, 1}, {0, 1}, {150, -10}, {-170, 56});
  entry->t_name = Label(name->transform(), "Text", "", 40, engine::TextAlignment::Left);
  // The height is the entry's less 76, counted from 10 above the bottom, so its top lies 66 below
  // the entry's top. That is just where the name ends (10 plus 56), so the two meet without
  // overlapping at any entry height.
  RectTransform* description = Rect(entryButton->transform(), "Description", {0, 0}, {1, 1}, {0, 0}, {150, 10}, {-170, -76});
  entry->t_description = Label(description->transform(), "Text", "", 24, engine::TextAlignment::TopLeft);
  entry->locked = Overlay(entryButton->transform(), "Locked", kLock);
  // The lock cover is shared: the entry and its button both point to the same object, so either
  // one can switch it.
  entryButton->unselectableOverlay = entry->locked;
  entry->notificationIcon = Overlay(entryButton->transform(), "New", Color(1, 0.8f, 0.2f, 0.25f));
  entryButton->enableOnSelect.push_back(Overlay(entryButton->transform(), "Chosen", Color(1, 1, 1, 0.12f)));
  // The finished entry serves as the window's template, so anything added to it has to be in place
  // before the window makes its list.
  window->mapEntryPrefab = &entryButton->gameObject();

  // Tiers and the challenges button in the middle, statistics and records on the right.
  RectTransform* tiers = Rect(t, "Tiers", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 300}, {820, 100});
  SelectionGroupToggleSingle* tierGroup = tiers->gameObject().AddComponent<SelectionGroupToggleSingle>();
  RectTransform* statsRect = Rect(t, "MapStats", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, -60}, {820, 560});
  Panel(*statsRect, kPanel);
  MapStatsWindow* stats = statsRect->gameObject().AddComponent<MapStatsWindow>();
  MapStatsInfoUi* info = statsRect->gameObject().AddComponent<MapStatsInfoUi>();
  stats->tierSelection = tierGroup;
  stats->mapSelectionUi = selection;
  // The three buttons stand at -270, 0 and 270. At 250 wide that leaves gaps of 20, and the row
  // takes 790 of the 820 available. They are pushed in tier order, so the position in the list is
  // the tier index.
  for (int i = 0; i < 3; ++i) stats->tierButtons.push_back(TierButton(tiers->transform(), i, {-270.0f + 270.0f * i, 0}));
  Transform& s = statsRect->transform();
  RectTransform* specs = Rect(s, "Specs", {0, 1}, {1, 1}, {0, 1}, {24, -20}, {-48, 150});
  stats->t_mapSpecs = Label(specs->transform(), "Text", "", 32, engine::TextAlignment::TopLeft);
  // One text row of the record block: y is the distance down from the panel's top and size is the
  // font size. Rows are 50 high and 50 apart, from -190 to -390, so the last ends at 440 of the
  // panel's 560 and stays above the winners' icons, which begin at 476.
  auto line = [&](const char* n, float y, float size) {
    RectTransform* r = Rect(s, n, {0, 1}, {1, 1}, {0, 1}, {24, y}, {-48, 50});
    return Label(r->transform(), "Text", "", size, engine::TextAlignment::Left);
  };
  info->t_mapName = line("RecordMap", -190, 40);
  info->t_tier = line("RecordTier", -240, 34);
  info->t_mapRuns = line("RecordRuns", -290, 30);
  info->t_highscore = line("RecordKills", -340, 30);
  info->t_fastestTime = line("RecordTime", -390, 30);
  RectTransform* mapIcon = Rect(s, "RecordIcon", {1, 1}, {1, 1}, {1, 1}, {-24, -190}, {120, 120});
  info->mapIcon = Panel(*mapIcon, Color::white);
  RectTransform* winners = Rect(s, "Winners", {0, 0}, {1, 0}, {0, 0}, {24, 20}, {-48, 64});
  winners->gameObject().AddComponent<engine::HorizontalLayoutGroup>()->spacing = 8;
  RectTransform* winner = engine::ui::CreateChild(winners->transform(), "Winner");
  winner->gameObject().AddComponent<engine::LayoutElement>()->preferredWidth = 64;
  info->characterIconPrefab = Panel(*winner, Color::white);
  // The winner icon is a hidden template inside the row, to be copied for each character shown.
  winner->gameObject().SetActive(false);

  engine::Handle<MapSelectionUi> sel = selection;
  MyButtonNormal* challenges =
      MenuButton(t, "Challenges", MenuText("MENU_BUTTON_CHALLENGES"), {720, 300}, {300, 80}, [m] {
        // The hook is read at the click and not while building, so a handler set later is used
        // too, and with none set the click does nothing.
        if (MainMenuScene::openWindow) MainMenuScene::openWindow("Challenges", *m);
      });
  challenges->disabledOverlay = Overlay(challenges->transform(), "Inactive", kLock);
  challenges->state = MyButton::EButtonState::InactiveWithSelection;  // opens once a tier is won
  stats->btnChallenges = challenges;
  stats->newChallengesIndicator = Overlay(challenges->transform(), "New", Color(1, 0.8f, 0.2f, 0.35f));

  MyButtonNormal* confirm =
      MenuButton(t, "Confirm", MenuText("MENU_BUTTON_START"), {700, -420}, {320, 90}, [sel] { sel->StartMap(); });
  // The jukebox line under the statistics: the run's music track.
  MusicSelectionUi* jukebox = RunSetupWindows::BuildJukebox(t);
  jukebox->GetComponent<RectTransform>()->anchoredPosition = {120, -400};
  // Returns the selection's run configuration as it is at the time of the call, or null once the
  // selection is gone, so the jukebox never holds on to an old one.
  jukebox->mapSelection = [sel]() -> RunConfig* { return sel ? sel->runConfig.get() : nullptr; };
  selection->btnConfirm = confirm;
  selection->mapSelectionGroup = mapGroup;
  selection->tierSelectionGroup = tierGroup;
  selection->mapButtonsWindow = window;
  selection->mapStatsWindow = stats;
  // The default is the Forest map; if the data has no such map it is the first one in the list,
  // and with an empty list it is null. Without a data manager the field keeps its initial value.
  if (DataManager* data = DataManager::Instance)
    selection->defaultMapData = data->GetMap(EMap::Forest) ? data->GetMap(EMap::Forest)
                                                           : (data->maps.empty() ? nullptr : data->maps.front());
  BackButton(tab, [m] { m->GoToCharacterSelection(); });
  BuildChallengesWindow(*selection, t);
}

// A claimed reward's coins: one burst of gold coins drawn as UI over the windows, which the
// attractor draws to the silver counter; the burst is gone after 1.5 s. A hidden object of the
// menu, copied per claim.
GameObject* CoinBurst(Transform& parent) {
  RectTransform* root = Rect(parent, "CoinBurst", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Hidden before the timer is added, so the countdown belongs to the activated copies and the
  // template is not destroyed.
  root->gameObject().SetActive(false);
  root->gameObject().AddComponent<DestroyAfter>()->lifetime = 1.5f;
  UiParticles* coins = engine::ui::CreateChild<UiParticles>(root->transform(), "Coins");
  coins->raycastTarget = false;
  engine::ParticleSystem* system = coins->gameObject().AddComponent<engine::ParticleSystem>();
  coins->system = system;
  system->renderingEnabled = false;  // drawn by the UI
  system->main.duration = 0.5f;
  system->main.loop = false;
  // Unscaled time keeps the coins moving even when the game's time scale is zero.
  system->main.useUnscaledTime = true;
  // The longest life of 1.4 s ends before the object's 1.5 s, so no coin is cut off in flight.
  system->main.startLifetime = {1.2f, 1.4f};
  system->main.startSpeed = {250, 520};
  system->main.startSize = {16, 26};
  system->main.startColor = Color(1, 0.84f, 0.25f, 1);
  system->main.gravityModifier = 0;
  system->main.maxParticles = 40;
  // No steady emission; all 14 coins come from the single burst at time 0, well under the limit of
  // 40 particles.
  system->emission.rateOverTime = 0;
  system->emission.SetBursts({engine::ParticleBurst{0, 14}});
  system->shape.shapeType = engine::ParticleSystemShapeType::Circle;
  system->shape.radius = 10;
  return &root->gameObject();
}

// The news marks on the unlocks, quests and shop buttons.
void BuildAlerts(MainMenu& menu) {
  MenuAlerts* alerts = menu.gameObject().AddComponent<MenuAlerts>();
  // Returns null for a button that does not exist, leaving that alert unset. The mark is centred
  // slightly inside the button's upper right corner and ignores the pointer, so the button stays
  // clickable under it.
  auto mark = [](GameObject* button) -> GameObject* {
    if (!button) return nullptr;
    RectTransform* r = Rect(button->transform(), "Alert", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-14, -14}, {22, 22});
    Panel(*r, Color(1, 0.78f, 0.15f, 1))->raycastTarget = false;
    return &r->gameObject();
  };
  alerts->alertUnlocks = mark(menu.btnUnlocks.get());
  alerts->alertQuests = mark(menu.btnQuests.get());
  alerts->alertShop = mark(menu.btnShop.get());
}

void BuildCreditsTab(MainMenu& menu, GameObject& tab) {
  engine::Handle<MainMenu> m = &menu;
  RectTransform* view = Rect(tab.transform(), "CreditsView", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1100, 760});
  Panel(*view, kPanel);
  // The text block is 1600 high in a view of 760, so 840 units can be scrolled; the mask cuts off
  // what lies outside the view.
  view->gameObject().AddComponent<engine::RectMask2D>();
  engine::ScrollRect* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
  RectTransform* content = Rect(view->transform(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1600});
  scroll->content = content;
  AboutText* about = content->gameObject().AddComponent<AboutText>();
  about->text = Label(content->transform(), "Text", "", 34, engine::TextAlignment::Top);
  about->SetText(LocalizationUtility::GetLocalizedString("Main Menu", "ABOUT_HEADER"),
                 LocalizationUtility::GetLocalizedString("Main Menu", "CREDITS_BODY"));
  CreditsWindow* credits = tab.AddComponent<CreditsWindow>();
  credits->scrollRect = scroll;
  BackButton(tab, [m] { m->GoToMenu(); });
}

void BuildLeaderboardTab(MainMenu& menu, GameObject& tab) {
  engine::Handle<MainMenu> m = &menu;
  RectTransform* board = Rect(tab.transform(), "Board", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1000, 700});
  Panel(*board, kPanel);
  RectTransform* row = Rect(board->transform(), "Row", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-40, 90});
  row->gameObject().AddComponent<engine::Button>();
  LeaderboardEntryUi* entry = row->gameObject().AddComponent<LeaderboardEntryUi>();
  Panel(*row, kButton);
  // The row is split by anchors into 20, 50 and 30 percent for rank, name and score. Of the row's
  // 960 units that is 192, 480 and 288, and the columns follow if the board's width is changed.
  RectTransform* nameCell = Rect(row->transform(), "NameCell", {0.2f, 0}, {0.7f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  entry->playerName = Label(nameCell->transform(), "Name", "", 40);
  RectTransform* rank = Rect(row->transform(), "Rank", {0, 0}, {0.2f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  entry->rank = Label(rank->transform(), "Text", "", 36);
  RectTransform* score = Rect(row->transform(), "Score", {0.7f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  entry->score = Label(score->transform(), "Text", "", 36);
  entry->hoverOverlay = Overlay(row->transform(), "Hover", Color(1, 1, 1, 0.1f));
  GameObject* buffering = Overlay(board->transform(), "Buffering", Color(0, 0, 0, 0.3f));
  // Overlays start hidden, so the buffering cover is switched on explicitly.
  buffering->SetActive(true);
  RectTransform* reset = Rect(board->transform(), "Reset", {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 50});
  engine::Label* resetText = Label(reset->transform(), "Text", "", 28);
  LeaderboardUiNew* ui = board->gameObject().AddComponent<LeaderboardUiNew>();
  ui->buffering = buffering;
  ui->t_reset = resetText;
  ui->ShowUnavailable();  // the references were set after its creation step
  BackButton(tab, [m] { m->GoToMenu(); });
}

// A layer by name, on the preferred slot when it is free (the stage scenes name it the same way).
void NameLayer(const char* name, int preferred) {
  // An existing layer of this name is kept wherever it is. Otherwise the search goes upwards from
  // the preferred slot to 31 and takes the first unnamed one that accepts the name: with 11 taken
  // by another name, 12 is next. Lower slots are not tried, and with none free the layer stays
  // unnamed.
  if (engine::LayerMask::NameToLayer(name) >= 0) return;
  for (int candidate = preferred; candidate < 32; ++candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() && engine::LayerMask::SetLayerName(candidate, name)) return;
}

}  // namespace

MainMenu* BuildMainMenu() {
  // The runs this menu starts load the stage scenes; the player's models (the character preview's
  // too) are made on the stages' player layer, so it is named before the first one is built.
  RegisterRunStageScenes();
  NameLayer("Player", 11);
  GameObject* icons = GameObject::Create("IconManager");
  icons->AddComponent<IconManager>();

  engine::Canvas* canvas = engine::ui::CreateCanvas("MainMenuCanvas");
  // Configured before it wakes: the controller's creation and start steps read the whole scene.
  RectTransform* holderRect = engine::ui::CreateChild(canvas->transform(), "MainMenu");
  holderRect->Stretch();
  GameObject* holder = &holderRect->gameObject();
  holder->SetActive(false);
  MainMenu* menu = holder->AddComponent<MainMenu>();
  // A failure here is only logged and the build goes on, so the menu remains usable with scenery
  // missing.
  if (engine::Status scenery = BuildMenuScenery(*menu, MainMenuScene::contentDir); !scenery)
    engine::Log::Error("The menu scenery is incomplete: {0}", scenery.message());
  Transform& t = holder->transform();
  // All the tabs are made before any is filled, since the builders and button actions reach them
  // through the controller's fields. Their order as children also fixes which is drawn over which.
  menu->tabMenu = Tab(t, "TabMenu", true);
  menu->tabMaps = Tab(t, "TabMaps", true);
  menu->tabShop = Tab(t, "TabShop", false);
  menu->tabUnlocks = Tab(t, "TabUnlocks", false);
  menu->tabLogs = Tab(t, "TabLogs", false);
  menu->settings = Tab(t, "TabSettings", false);
  menu->credits = Tab(t, "TabCredits", false);
  menu->quests = Tab(t, "TabQuests", false, false);
  menu->leaderboardsFull = Tab(t, "TabLeaderboards", false);
  BuildMainTab(*menu, *menu->tabMenu);
  menu->tabCharacters = BuildCharactersTab(*menu, t);
  // Has to follow BuildMainTab, which stores the unlocks, quests and shop buttons that the marks
  // are attached to; before that the fields are empty and no mark would be made.
  BuildAlerts(*menu);
  BuildMapsTab(*menu, *menu->tabMaps);
  BuildCreditsTab(*menu, *menu->credits);
  BuildLeaderboardTab(*menu, *menu->leaderboardsFull);
  BuildLogsTab(*menu->tabLogs);
  engine::Handle<MainMenu> m = menu;
  BackButton(*menu->tabLogs, [m] { m->GoToMenu(); });
  BuildSettingsWindow(menu->settings->transform(), [m] { m->GoToMenu(); });
  // Fully transparent, so it is invisible, but with raycasts switched on it catches every click
  // while it is active. It is added after the tabs so that it lies over them.
  menu->blockRaycastOverlay = Overlay(t, "BlockRaycast", Color(0, 0, 0, 0));
  menu->blockRaycastOverlay->GetComponent<engine::Image>()->raycastTarget = true;
  GameObject* particles = Overlay(t, "NewButtonParticles", Color(1, 0.85f, 0.3f, 0.6f));
  particles->GetComponent<RectTransform>()->Stretch();
  // Overlay stretches over the whole parent; setting both anchors to the centre turns the size
  // below into a real one, 500 by 80, a little larger than a main button of 460 by 66.
  particles->GetComponent<RectTransform>()->anchorMin = particles->GetComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
  particles->GetComponent<RectTransform>()->sizeDelta = {500, 80};
  menu->newButtonParticles = particles;
  GameObject* coins = GameObject::Create("MenuParticles", &t);
  MenuParticles* particlesHome = coins->AddComponent<MenuParticles>();
  particlesHome->cointEffectParent = &t;
  particlesHome->coinAttractor = coins->AddComponent<UiParticleAttractor>();
  particlesHome->coinEffect = CoinBurst(t);
  // Comes after the particle objects because the quests tab's silver counter becomes the
  // attractor's target, and after the character tab because the unlocks window is handed to its
  // menu.
  BuildMetaTabs(*menu, menu->tabCharacters ? menu->tabCharacters->GetComponent<CharacterMenu>() : nullptr,
                particlesHome->coinAttractor.get());
  // Registered dressers run while the holder is still inactive but the tabs are complete, so they
  // can find every page and what they add wakes together with the rest.
  for (const auto& dress : MainMenuScene::dressers) dress(*menu);
  // The mods button beside Play and the mods panel behind it.
  holder->AddComponent<AndroidModsMenu>();
  // From here on the components wake and start. Fields set after this line would come too late for
  // those steps.
  holder->SetActive(true);
  BuildPurchaseCard(*canvas);  // over every tab
  return menu;
}

// Opens a window by name; an unknown name, or a menu whose maps tab or challenge window does not
// exist, is ignored.
void OpenMenuWindow(const std::string& name, MainMenu& menu) {
  MapSelectionUi* maps = menu.mapSelectionUi.get();
  if (name == "Challenges" && maps && maps->challengesUi) maps->challengesUi->gameObject().SetActive(true);
}

void RegisterMainMenuScene() {
  // A handler that is already set is kept, so registering again or after a custom one does not
  // replace it.
  if (!MainMenuScene::openWindow) MainMenuScene::openWindow = OpenMenuWindow;
  // The builder runs each time the scene is loaded and creates a new menu; the returned pointer is
  // not needed, as the objects belong to the scene.
  engine::SceneManager::Register(MapController::mainMenuSceneName, [] { BuildMainMenu(); });
}
