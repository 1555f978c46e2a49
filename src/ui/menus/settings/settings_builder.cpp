// The settings window's objects: the tab row over six scrolling pages, one template per row kind
// (made once, copied per field by the window) and the two reset buttons.
#include <array>

#include "engine/log/log.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/localized_label.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/config_settings_utility.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"
#include "ui/menus/settings/key_listener.h"
#include "ui/menus/settings/language_window.h"
#include "ui/menus/settings/settings_window.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::TextAlignment;
using engine::Transform;
using engine::Vector2;

const Color kPanel(0.08f, 0.08f, 0.11f, 0.94f);
// Row and hover share one white at different strengths, so hovering brightens whatever lies behind
// and keeps its hue.
const Color kRow(1, 1, 1, 0.04f);
const Color kRowHover(1, 1, 1, 0.14f);
const Color kButton(0.22f, 0.22f, 0.3f, 1);
const Color kTab(0.18f, 0.18f, 0.24f, 1);
// The slider's fill and the header text use this colour too, so a change here reaches beyond the
// tabs.
const Color kTabSelected(0.95f, 0.7f, 0.25f, 1);

// Row widths and the width of the page content come from this value. The value column is centred
// at a quarter of it, 350 to the right of the row's middle.
constexpr float kRowWidth = 1400;
constexpr float kRowHeight = 76;

// What size means depends on the anchors: where they meet in one point it is the real size, and
// where they span the parent it is added to the parent's, so {0, 0} fills the parent exactly.
RectTransform* Rect(Transform& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

RectTransform* Centered(Transform& parent, const std::string& name, Vector2 position, Vector2 size) {
  return Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

engine::Label* Text(Transform& parent, const std::string& name, Vector2 position, Vector2 size,
                    float fontSize, TextAlignment alignment = TextAlignment::Center) {
  engine::Label* l = engine::ui::CreateChild<engine::Label>(parent, name);
  RectTransform* r = l->rectTransform();
  r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
  r->anchoredPosition = position;
  r->sizeDelta = size;
  l->fontSize = fontSize;
  l->alignment = alignment;
  // Labels made here ignore the pointer, so a click lands on the button or row behind them.
  l->raycastTarget = false;
  return l;
}

// The pointer passes through unless the caller asks otherwise. Buttons, setting rows, the slider's
// track, the value field and the panel ask for it; decoration does not.
engine::Image* Fill(RectTransform& r, Color color, bool raycast = false) {
  engine::Image* image = r.gameObject().AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

// A small clickable button with a label; `click` runs on the pointer's click and on submit.
engine::Button* SmallButton(Transform& parent, const std::string& name, const std::string& text,
                            Vector2 position, Vector2 size) {
  RectTransform* r = Centered(parent, name, position, size);
  engine::Image* bg = Fill(*r, kButton, true);
  engine::Button* b = r->gameObject().AddComponent<engine::Button>();
  b->targetGraphic = bg;
  // Left and right change the row's value; only up and down move between rows.
  b->navigation.mode = engine::Navigation::Mode::None;
  Text(r->transform(), "Text", {0, 0}, size, 34)->SetText(text);
  return b;
}

// The parts every row has: the row's own button (it takes the window's focus), its label on the
// left and the disabled overlay with its reason.
template <class Row>
Row* RowTemplate(Transform& templates, const std::string& name) {
  RectTransform* r = Centered(templates, name, {0, 0}, {kRowWidth, kRowHeight});
  GameObject& go = r->gameObject();
  engine::LayoutElement* le = go.AddComponent<engine::LayoutElement>();
  // States the same size as the rect above, so the two have to be changed together.
  le->preferredHeight = kRowHeight;
  le->preferredWidth = kRowWidth;
  engine::Image* bg = Fill(*r, kRow, true);
  engine::Button* button = go.AddComponent<engine::Button>();
  button->targetGraphic = bg;
  // Explicit, but without targets yet: a row's neighbours are known only once its copy stands in a
  // page.
  button->navigation.mode = engine::Navigation::Mode::Explicit;
  MyButtonSetting* mb = go.AddComponent<MyButtonSetting>();
  mb->background = bg;
  mb->defaultColor = kRow;
  mb->hoverColor = kRowHover;
  mb->hoverScale = 1.0f;
  // Row can be any component that offers settingName, t_disabledText and disabledOverlay and that
  // betterSetting accepts. The controls particular to a kind are added by BuildTemplates
  // afterwards.
  Row* row = go.AddComponent<Row>();
  mb->betterSetting = row;
  // The name takes the left half: centred at -350 and 660 wide, it runs from -680 to -20 and
  // leaves 20 free at each end. The reason text below mirrors it on the right, over the value.
  row->settingName = Text(r->transform(), "Name", {-kRowWidth / 4, 0}, {kRowWidth / 2 - 40, kRowHeight}, 32,
                          TextAlignment::Left);
  RectTransform* overlay = Rect(r->transform(), "Disabled", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // Spans the row and lets the pointer through, so by itself it dims the row without blocking it.
  Fill(*overlay, Color(0.05f, 0.05f, 0.05f, 0.78f));
  row->t_disabledText =
      Text(overlay->transform(), "Reason", {kRowWidth / 4, 0}, {kRowWidth / 2 - 40, kRowHeight}, 26);
  row->disabledOverlay = &overlay->gameObject();
  overlay->gameObject().SetActive(false);
  return row;
}

// One tab page: a masked viewport over a list that grows with its rows, kept scrolled to the
// focused row.
Transform* Page(Transform& area, const std::string& name, MyButtonTabs& tab) {
  RectTransform* page = Rect(area, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  page->gameObject().AddComponent<engine::RectMask2D>();
  engine::ScrollRect* scroll = page->gameObject().AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  scroll->scrollSensitivity = 60;
  // Anchor and pivot both sit at the top edge, so the list grows downwards as rows are added. Its
  // width is fixed, and the height of 0 is replaced by the fitter.
  RectTransform* content =
      Rect(page->transform(), "Content", {0.5f, 1}, {0.5f, 1}, {0, 0}, {kRowWidth, 0}, {0.5f, 1});
  auto* layout = content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 6;
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childAlignment = TextAlignment::Top;
  auto* fitter = content->gameObject().AddComponent<engine::ContentSizeFitter>();
  fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content;
  // The page is its own viewport, so mask, scrolling and navigation live on one object and are
  // switched off together with it.
  scroll->viewport = page;
  auto* autoScroll = page->gameObject().AddComponent<AutoScrollRect>();
  autoScroll->scrollRect = scroll;
  autoScroll->viewport = page;
  autoScroll->content = content;
  auto* nav = page->gameObject().AddComponent<TabsExplicitNavigation>();
  nav->content = &content->transform();
  // The tab must already have its engine button at this point, which is why the caller adds the
  // button before the tab component and calls Page last.
  nav->topButton = tab.GetButton();
  nav->manualRefresh = true;
  auto* update = page->gameObject().AddComponent<UpdateNavOnSettingChanged>();
  update->navigation = nav;
  update->autoScrollRect = autoScroll;
  tab.associatedContent = &page->gameObject();
  // Pages start hidden; the tab keeps the page as its associated content and so has what it needs
  // to show it.
  page->gameObject().SetActive(false);
  // The content is returned rather than the page, because rows and reset buttons belong in the
  // list. The page's own components are reached from it by searching upwards.
  return &content->transform();
}

// Leaves each finished template in a prefab field of Settings. The fields point at the objects
// under `templates`, so those have to stay alive for as long as rows are copied from them.
void BuildTemplates(Settings& s, Transform& templates) {
  {
    EnumSetting* row = RowTemplate<EnumSetting>(templates, "EnumRow");
    Transform& t = row->transform();
    // The value spans 160 to 540. The arrows, 64 wide and centred 250 to either side, span 68 to
    // 132 and 568 to 632, so nothing overlaps.
    row->valueText = Text(t, "Value", {kRowWidth / 4, 0}, {380, kRowHeight}, 30);
    row->leftButton = SmallButton(t, "Left", "<", {kRowWidth / 4 - 250, 0}, {64, 60});
    row->rightButton = SmallButton(t, "Right", ">", {kRowWidth / 4 + 250, 0}, {64, 60});
    s.enumPrefab = &row->gameObject();
  }
  {
    SliderSetting* row = RowTemplate<SliderSetting>(templates, "SliderRow");
    Transform& t = row->transform();
    // The track spans 60 to 480 and the value field further down spans 515 to 665, which leaves a
    // gap of 35 between them.
    RectTransform* track = Centered(t, "Slider", {kRowWidth / 4 - 80, 0}, {420, 22});
    Fill(*track, Color(1, 1, 1, 0.15f), true);
    engine::Slider* slider = track->gameObject().AddComponent<engine::Slider>();
    // Like the arrow buttons, the slider takes no part in navigation, so the focus stays with the
    // row.
    slider->navigation.mode = engine::Navigation::Mode::None;
    RectTransform* fillRect = Rect(track->transform(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    engine::Image* fill = Fill(*fillRect, kTabSelected);
    // The bar covers the whole track and fillAmount decides how much of it is drawn, so its rect
    // need not be resized as the value changes.
    fill->type = engine::ImageType::Filled;
    fill->fillAmount = 0;
    RectTransform* handle = Rect(track->transform(), "Handle", {0, 0.5f}, {0, 0.5f}, {0, 0}, {26, 44});
    Fill(*handle, Color::white);
    // The row component receives the fill and the handle, while the slider is not given them, so
    // keeping them in step with the value is left to SliderSetting.
    row->slider = slider;
    row->fill = fill;
    row->handle = handle;
    RectTransform* field = Centered(t, "ValueField", {kRowWidth / 4 + 240, 0}, {150, 56});
    engine::Image* fieldBg = Fill(*field, Color(0, 0, 0, 0.5f), true);
    engine::InputField* input = field->gameObject().AddComponent<engine::InputField>();
    input->targetGraphic = fieldBg;
    input->navigation.mode = engine::Navigation::Mode::None;
    input->characterLimit = 8;
    input->textComponent = Text(field->transform(), "Text", {0, 0}, {150, 56}, 30);
    row->valueText = input;
    s.sliderPrefab = &row->gameObject();
  }
  // Builds the same row twice, first for the resolution and then for the language. The language
  // row also gets a LanguageSettingButton, which makes it follow changes made in the language
  // window.
  for (bool language : {false, true}) {
    BetterDropdownSetting* row =
        RowTemplate<BetterDropdownSetting>(templates, language ? "LanguageRow" : "ResolutionRow");
    Transform& t = row->transform();
    engine::Button* open = SmallButton(t, "Open", "", {kRowWidth / 4, 0}, {460, 60});
    // The button is made with empty text and its label doubles as the row's value display.
    row->title = open->GetComponentInChildren<engine::Label>(true);
    row->resButton = open;
    if (language) {
      row->gameObject().AddComponent<LanguageSettingButton>()->betterSetting = row;
      s.languagePrefab = &row->gameObject();
    } else
      s.resolutionPrefab = &row->gameObject();
  }
  {
    InputSetting* row = RowTemplate<InputSetting>(templates, "ControlRow");
    Transform& t = row->transform();
    RectTransform* slot = Centered(t, "KeyDisplay", {kRowWidth / 4, 0}, {460, 60});
    Fill(*slot, Color(0, 0, 0, 0.4f));
    slot->gameObject().AddComponent<KeyDisplay>();
    row->keyLabel = Text(slot->transform(), "Text", {0, 0}, {460, 60}, 30);
    s.controlPrefab = &row->gameObject();
    // Both prefab fields share one template, so a change to it shows in either use.
    s.controlPrefabNew = &row->gameObject();
  }
  {
    // Built without RowTemplate because it only displays something: it has no button, hover or
    // overlay, and its background ignores the pointer.
    RectTransform* r = Centered(templates, "ControllerRow", {0, 0}, {kRowWidth, kRowHeight});
    engine::LayoutElement* le = r->gameObject().AddComponent<engine::LayoutElement>();
    le->preferredHeight = kRowHeight;
    le->preferredWidth = kRowWidth;
    Fill(*r, kRow);
    Text(r->transform(), "Name", {-kRowWidth / 4, 0}, {kRowWidth / 2 - 40, kRowHeight}, 32,
         TextAlignment::Left)
        ->SetText(ConfigSettingsUtility::SettingNameToReadable("controller", nullptr));
    auto* display = r->gameObject().AddComponent<SettingsCurrentController>();
    display->t_controller = Text(r->transform(), "Controller", {kRowWidth / 4, 0}, {560, kRowHeight}, 30);
    s.controllerDisplayPrefab = &r->gameObject();
  }
  {
    RectTransform* r = Centered(templates, "HeaderRow", {0, 0}, {kRowWidth, 90});
    engine::LayoutElement* le = r->gameObject().AddComponent<engine::LayoutElement>();
    le->preferredHeight = 90;
    le->preferredWidth = kRowWidth;
    r->gameObject().AddComponent<SettingsHeaderMonoObject>();
    // The label spans -43 to 27 in a row that reaches from -45 to 45, and its text sits at the
    // bottom, close to the rows it heads.
    engine::Label* l = Text(r->transform(), "Text", {0, -8}, {kRowWidth, 70}, 44, TextAlignment::BottomLeft);
    l->color = kTabSelected;
    s.headerPrefab = &r->gameObject();
  }
  // A locked row's overlay covers its controls too: it is drawn after them.
  for (int i = 0; i < templates.childCount(); ++i)
    if (BetterSetting* row = templates.GetChild(i)->gameObject().GetComponent<BetterSetting>())
      if (GameObject* overlay = row->disabledOverlay.get()) overlay->transform().SetAsLastSibling();
}

}  // namespace

// Builds the window under `parent` and returns its Settings already active. Tabs come before their
// pages, pages before the content fields, and the templates before activation. An empty `back`
// gives a window without a back button.
Settings* BuildSettingsWindow(Transform& parent, std::function<void()> back) {
  RectTransform* root = Rect(parent, "SettingsWindow", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  GameObject& go = root->gameObject();
  // Configured before it wakes: the window reads its whole tree when it starts.
  go.SetActive(false);
  Transform& t = root->transform();
  RectTransform* panel = Centered(t, "Panel", {0, -10}, {1560, 980});
  Fill(*panel, kPanel, true);
  Transform& p = panel->transform();

  Settings* s = go.AddComponent<Settings>();
  // A parent that is itself a Window is reused, and then the start button and the shoulder tabs
  // below belong to it; otherwise the root becomes a window of its own.
  Window* window = parent.gameObject().GetComponent<Window>();
  if (!window) window = go.AddComponent<Window>();
  s->settingsWindow = window;
  // Read once, so AlwaysUi and its resolution window have to exist before this call for the
  // settings to know them.
  if (AlwaysUi::Instance) s->resolutionWindow = AlwaysUi::Instance->resolutionWindow;

  // The order matters: the content fields and both reset buttons pick their pages by index, so
  // moving or adding an entry means adjusting those as well.
  static constexpr std::array<const char*, 6> kTabs = {"GAME",  "VIDEO",   "CONTROLS",
                                                       "AUDIO", "VISUALS", "OTHER"};
  RectTransform* tabRow = Centered(p, "Tabs", {0, 430}, {1500, 70});
  auto* tabs = tabRow->gameObject().AddComponent<ButtonNavigationSelectionOnly>();
  auto* shoulder = tabRow->gameObject().AddComponent<ControllerShoulderTabs>();
  shoulder->tabs = tabs;
  shoulder->parentWindow = window;
  RectTransform* area = Centered(p, "Pages", {0, -30}, {1480, 800});
  std::array<Transform*, 6> pages{};
  std::vector<MyButtonTabs*> tabButtons;
  for (size_t i = 0; i < kTabs.size(); ++i) {
    // Tabs stand 250 apart around the middle, so the six centres run from -625 to 625, and at 236
    // wide they leave gaps of 14.
    const float x = -625 + 250 * static_cast<float>(i);
    RectTransform* r = Centered(tabRow->transform(), std::string("Tab") + kTabs[i], {x, 0}, {236, 64});
    engine::Image* bg = Fill(*r, kTab, true);
    engine::Button* b = r->gameObject().AddComponent<engine::Button>();
    b->targetGraphic = bg;
    MyButtonTabs* tab = r->gameObject().AddComponent<MyButtonTabs>();
    tab->background = bg;
    tab->defaultColor = kTab;
    tab->selectedColor = kTabSelected;
    // The names in kTabs are parts of text keys, such as TAB_GAME, as well as of object names, so
    // changing one also changes which text is looked up.
    LocalizedLabel::Bind(*Text(r->transform(), "Text", {0, 0}, {236, 64}, 30), "SettingsHeaders",
                         std::string("TAB_") + kTabs[i]);
    tabButtons.push_back(tab);
    pages[i] = Page(area->transform(), std::string("Page") + kTabs[i], *tab);
  }
  // The tabs lead left and right to each other; down into their page's first row.
  for (size_t i = 0; i < tabButtons.size(); ++i) {
    engine::Button* b = tabButtons[i]->GetButton();
    b->navigation.mode = engine::Navigation::Mode::Explicit;
    // The ends stay open: the first tab has no left neighbour and the last no right one. A second
    // loop is needed because a tab's right neighbour does not exist yet while the tab is being
    // built.
    if (i > 0) b->navigation.selectOnLeft = tabButtons[i - 1]->GetButton();
    if (i + 1 < tabButtons.size()) b->navigation.selectOnRight = tabButtons[i + 1]->GetButton();
  }
  s->gameContent = pages[0];
  s->videoContent = pages[1];
  s->controlContent = pages[2];
  s->audioContent = pages[3];
  s->visualsContent = pages[4];
  s->otherContent = pages[5];
  // The argument includes inactive objects, which is needed because the page and the root are both
  // switched off at this moment.
  s->gameContentNav = pages[0]->GetComponentInParent<TabsExplicitNavigation>(true);

  engine::Handle<Settings> self = s;
  // The helper captures by reference and is used only within this function. The click handlers
  // live longer, so they capture the handle by value. The button has a row's size and sits in the
  // page's list, so it scrolls with the settings.
  auto resetButton = [&](Transform& page, const std::string& name, const char* textKey,
                         std::function<void()> click) {
    RectTransform* r = Centered(page, name, {0, 0}, {kRowWidth, kRowHeight});
    engine::LayoutElement* le = r->gameObject().AddComponent<engine::LayoutElement>();
    le->preferredHeight = kRowHeight;
    le->preferredWidth = kRowWidth;
    engine::Image* bg = Fill(*r, kButton, true);
    engine::Button* b = r->gameObject().AddComponent<engine::Button>();
    b->targetGraphic = bg;
    b->navigation.mode = engine::Navigation::Mode::Explicit;
    MyButtonNormal* mb = r->gameObject().AddComponent<MyButtonNormal>();
    mb->background = bg;
    mb->hoverScale = 1.0f;
    LocalizedLabel::Bind(*Text(r->transform(), "Text", {0, 0}, {kRowWidth, kRowHeight}, 34),
                         "SettingsHeaders", textKey);
    b->AddListener(std::move(click));
    return &r->gameObject();
  };
  s->btn_resetSettings = resetButton(*pages[5], "ResetSettings", "RESET_SETTINGS", [self] {
    if (Settings* w = self.get()) w->TryResetSaveFile();
  });
  s->b_resetControls = resetButton(*pages[2], "ResetControls", "RESET_CONTROLS", [self] {
    if (Settings* w = self.get()) w->ResetControls();
  });

  // Without a callback the Escape handling is left out along with the button.
  if (back) {
    // Placed on the root, not the panel: the panel's lower edge lies at -500 and the button spans
    // -535 to -475, so it straddles that edge.
    RectTransform* r = Centered(t, "Back", {-640, -505}, {240, 60});
    engine::Image* bg = Fill(*r, kButton, true);
    engine::Button* b = r->gameObject().AddComponent<engine::Button>();
    b->targetGraphic = bg;
    MyButtonNormal* mb = r->gameObject().AddComponent<MyButtonNormal>();
    mb->background = bg;
    LocalizedLabel::Bind(*Text(r->transform(), "Text", {0, 0}, {260, 70}, 34), "Main Menu",
                         "MENU_BUTTON_BACK");
    b->AddListener(std::move(back));
    r->gameObject().AddComponent<BackEscape>();
  }

  // Created apart from the window, so the templates are not among the objects the window reads in
  // its own tree.
  GameObject* templates = GameObject::CreateTemplate("SettingsRowTemplates");
  BuildTemplates(*s, templates->transform());
  window->startBtn = tabButtons[0];
  // Activation wakes the components, so the contents, prefabs and start button all have to be
  // assigned by now.
  go.SetActive(true);
  return s;
}
