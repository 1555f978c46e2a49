/*
 * Builds the unlocks, shop and quests windows and the quick quests panel in code, out of rects,
 * images, labels and buttons. Small helpers create one kind of child and hand it back; the Build
 * functions place these and store them in the fields of the components that run the windows. The
 * object is switched off while its window component is added and filled, then put back as it was.
 * Each list gets one tile, row or tab as a template, which the window component receives as its
 * prefab.
 */
#include "ui/menus/meta_windows.h"

#include <string>

#include "engine/ui/ui.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"
#include "ui/framework/window_navigation.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/quests_window.h"
#include "ui/menus/ranks.h"
#include "ui/menus/shop_window.h"
#include "ui/menus/unlocks_ui.h"

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

// Colours are red, green, blue and alpha; at 0.9 the panels let a little of the scene show
// through.
const Color kPanel{0.07f, 0.08f, 0.11f, 0.9f};
const Color kTile{0.2f, 0.21f, 0.26f, 1};
const Color kTabDefault{0.18f, 0.19f, 0.24f, 1};
const Color kTabSelected{0.95f, 0.75f, 0.2f, 1};
const Color kButton{0.24f, 0.26f, 0.34f, 1};
const Color kLocked{0.09f, 0.09f, 0.11f, 1};
const Color kBadge{1, 0.78f, 0.15f, 1};
// Also the fill of an unticked check box and of a shop level not yet bought, so a change here
// reaches all three.
const Color kBarBack{0.2f, 0.2f, 0.24f, 1};
const Color kCheck{0.3f, 0.9f, 0.4f, 1};

// A rect under `parent`, anchored and pivoted at `anchor` (the parent's point it hangs from).
RectTransform* Rect(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
  // With anchor {1, 1} and pos {-40, -30} the rect's top right corner lies 40 left of and 30 below
  // the parent's top right corner.
  RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = anchor;
  r->anchoredPosition = pos;
  // Both anchors are the same point, so sizeDelta is the size itself; with spread anchors it would
  // be added to the parent's extent.
  r->sizeDelta = size;
  return r;
}

RectTransform* Centered(Transform& parent, const std::string& name, Vector2 pos, Vector2 size) {
  return Rect(parent, name, {0.5f, 0.5f}, pos, size);
}

engine::Label* Text(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                    float fontSize, engine::TextAlignment align = engine::TextAlignment::Left) {
  RectTransform* r = Rect(parent, name, anchor, pos, size);
  auto* l = r->gameObject().AddComponent<engine::Label>();
  l->fontSize = fontSize;
  l->alignment = align;
  // Labels lie on top of buttons and must let the pointer through to them. BuildUnlocksWindow
  // turns this back on for the one label that has links.
  l->raycastTarget = false;
  return l;
}

engine::Image* Picture(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                       Color color) {
  RectTransform* r = Rect(parent, name, anchor, pos, size);
  auto* i = r->gameObject().AddComponent<engine::Image>();
  i->color = color;
  i->raycastTarget = false;
  return i;
}

engine::Image* Fill(Transform& parent, const std::string& name, Color color) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  // Stretched over the parent, so it needs no size and follows the parent when that is resized.
  r->Stretch();
  auto* i = r->gameObject().AddComponent<engine::Image>();
  i->color = color;
  i->raycastTarget = false;
  return i;
}

engine::GameObject* Overlay(Transform& parent, const std::string& name, Color color) {
  // Comes from Fill and so takes no pointer events: a shown overlay darkens or tints a button
  // without blocking it. It starts hidden, and the owner switches it on.
  engine::GameObject* o = &Fill(parent, name, color)->gameObject();
  o->SetActive(false);
  return o;
}

// A horizontal bar that grows from its left end: its scale is the fraction.
engine::Image* ProgressBar(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                           Vector2 size) {
  // The back is created first because later siblings are drawn over earlier ones.
  Picture(parent, name + "Back", anchor, pos, size, kBarBack);
  engine::Image* bar = Picture(parent, name, anchor, pos, size, Color::white);
  bar->rectTransform()->pivot = {0, bar->rectTransform()->pivot.y};
  // With the pivot moved to the left edge, the position has to move too or the bar would leave its
  // back. For anchor x 0.5, pos x 0 and width 420 it becomes -210, so the full bar runs from -210
  // to 210. For anchor x 0 the shift is 0.
  bar->rectTransform()->anchoredPosition = {pos.x - anchor.x * size.x, pos.y};
  return bar;
}

// Puts an image, an engine button that tints this image, and the menu's own button type B on one
// object. B comes last, when the button and image it works with are already there.
template <class B>
B* ButtonAt(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
            Color color) {
  RectTransform* r = Rect(parent, name, anchor, pos, size);
  auto* image = r->gameObject().AddComponent<engine::Image>();
  image->color = color;
  r->gameObject().AddComponent<engine::Button>()->targetGraphic = image;
  B* b = r->gameObject().AddComponent<B>();
  // Decided at compile time, so a B that doesn't derive from MyButtonNormal needs neither
  // background nor SetColor. TabRow, for one, fills in the fields of its tabs itself.
  if constexpr (std::is_base_of_v<MyButtonNormal, B>) {
    b->background = image;
    b->SetColor(color);
  }
  return b;
}

MyButtonNormal* TextButton(Transform& parent, const std::string& name, const std::string& text,
                           Vector2 anchor, Vector2 pos, Vector2 size, float fontSize = 32) {
  MyButtonNormal* b = ButtonAt<MyButtonNormal>(parent, name, anchor, pos, size, kButton);
  // The label has the button's own size, so centred text is centred on the button.
  engine::Label* l =
      Text(b->transform(), "Text", {0.5f, 0.5f}, {0, 0}, size, fontSize, engine::TextAlignment::Center);
  l->SetText(text);
  // Created after the label so that it dims the text along with the button.
  b->disabledOverlay = Overlay(b->transform(), "Disabled", Color(0, 0, 0, 0.55f));
  return b;
}

// A row of tabs: a tab button per title, one selected; the shoulder buttons step through them.
ButtonNavigationSelectionOnly* TabRow(engine::GameObject& tab, Transform& parent,
                                      const std::vector<std::string>& titles, Vector2 pos, Vector2 tabSize,
                                      std::vector<MyButtonTabs*>& out) {
  // Five tabs of 230 with four gaps of 10 make 1190. It needs at least one title, because size() -
  // 1 is unsigned and would wrap around for an empty list.
  RectTransform* row =
      Rect(parent, "Tabs", {0.5f, 1}, pos, {tabSize.x * titles.size() + 10 * (titles.size() - 1), tabSize.y});
  auto* layout = row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  layout->spacing = 10;
  // The layout places the tabs but leaves their size alone, so tabSize holds. This is also why the
  // tabs are created at {0, 0}.
  layout->childControlWidth = layout->childControlHeight = false;
  auto* nav = row->gameObject().AddComponent<ButtonNavigationSelectionOnly>();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto* b = ButtonAt<MyButtonTabs>(row->transform(), "Tab" + std::to_string(i), {0.5f, 0.5f}, {0, 0},
                                     tabSize, kTabDefault);
    b->background = b->GetComponent<engine::Image>();
    b->defaultColor = kTabDefault;
    b->selectedColor = kTabSelected;
    Text(b->transform(), "Text", {0.5f, 0.5f}, {0, 0}, tabSize, 30, engine::TextAlignment::Center)
        ->SetText(titles[i]);
    // Tabs are appended, and the linking loop below walks all of out, so the caller has to pass it
    // in empty.
    out.push_back(b);
  }
  // Links along the row; down is set by the grid or list below.
  for (std::size_t i = 0; i < out.size(); ++i) {
    engine::Button* b = out[i]->GetButton();
    if (!b) continue;
    // Done in a second pass, since a tab's right neighbour doesn't exist yet while the tab is
    // built. The first tab has no left link and the last no right one, so moving along the row
    // doesn't wrap around.
    window_navigation::SetExplicit(*b, nullptr, nullptr, i > 0 ? out[i - 1]->GetButton() : nullptr,
                                   i + 1 < out.size() ? out[i + 1]->GetButton() : nullptr);
  }
  auto* shoulder = tab.AddComponent<ControllerShoulderTabs>();
  shoulder->tabs = nav;
  // Looked up at this moment, so a window component has to be on the tab object before TabRow runs
  // to be found.
  shoulder->parentWindow = tab.GetComponent<Window>();
  return nav;
}

// A scrolled list or grid: the viewport masks, the content grows downwards from its top.
struct ScrollList {
  RectTransform* viewport = nullptr;
  RectTransform* content = nullptr;
  AutoScrollRect* autoScroll = nullptr;
};

ScrollList Scrolled(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
  ScrollList s;
  s.viewport = Rect(parent, name, anchor, pos, size);
  // The panel image is the backdrop of the list; the mask beside it clips the content to the same
  // rect.
  s.viewport->gameObject().AddComponent<engine::Image>()->color = kPanel;
  s.viewport->gameObject().AddComponent<engine::RectMask2D>();
  auto* scroll = s.viewport->gameObject().AddComponent<engine::ScrollRect>();
  s.content = engine::ui::CreateChild(s.viewport->transform(), "Content");
  // The anchors span the viewport's top edge, so with a zero sizeDelta the content is as wide as
  // the viewport. The pivot at the top keeps the first row in place while the height grows
  // downwards.
  s.content->anchorMin = {0, 1};
  s.content->anchorMax = {1, 1};
  s.content->pivot = {0.5f, 1};
  s.content->sizeDelta = {0, 0};
  auto* fitter = s.content->gameObject().AddComponent<engine::ContentSizeFitter>();
  // The height follows the layout group that the caller adds to the content. Without such a group
  // there is nothing to measure, and the scroll range would not match the rows.
  fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = s.content;
  scroll->viewport = s.viewport;
  s.autoScroll = s.viewport->gameObject().AddComponent<AutoScrollRect>();
  // The automatic scroller works on the same viewport and content as the scroll rect, so the two
  // sets of references have to stay alike.
  s.autoScroll->scrollRect = scroll;
  s.autoScroll->viewport = s.viewport;
  s.autoScroll->content = s.content;
  return s;
}

// Makes just the empty panel in the top right corner; the Build functions return it in their parts
// so that the caller can fill it.
RectTransform* SilverSlot(Transform& parent) {
  RectTransform* slot = Rect(parent, "SilverSlot", {1, 1}, {-40, -30}, {320, 70});
  slot->gameObject().AddComponent<engine::Image>()->color = kPanel;
  return slot;
}

// One tile of the unlocks grid (or the footer's big tile, without a button).
UnlockContainer* UnlockTile(Transform& parent, const std::string& name, Vector2 size, bool withButton) {
  // Centred at {0, 0} as a neutral start: in the grid the layout moves it, and for a footer tile
  // the caller sets new anchors.
  RectTransform* r = Centered(parent, name, {0, 0}, size);
  UnlockContainer* tile = nullptr;
  if (withButton) {
    auto* frame = r->gameObject().AddComponent<engine::Image>();
    frame->color = kTile;
    r->gameObject().AddComponent<engine::Button>()->targetGraphic = frame;
    auto* b = r->gameObject().AddComponent<MyButtonUnlock>();
    b->background = frame;
    b->SetColor(kTile);
  }
  tile = r->gameObject().AddComponent<UnlockContainer>();
  // The button and the container sit on the same object, but the container is added later, so the
  // link is made here. Without a button the lookup gives null and is skipped.
  if (MyButtonUnlock* b = r->gameObject().GetComponent<MyButtonUnlock>()) b->unlockContainer = tile;
  // On a button tile the backgrounds are 8 smaller than the frame: 124 becomes 116, which leaves a
  // 4 wide rim of the frame visible all round. Without a frame they fill the whole tile.
  const float inset = withButton ? 8 : 0;
  const Vector2 inner{size.x - inset, size.y - inset};
  // The order of creation is the drawing order: locked background, unlocked background, icon, then
  // the markers and overlays. Moving a line here changes what covers what.
  tile->backgroundLocked = Picture(r->transform(), "BackgroundLocked", {0.5f, 0.5f}, {0, 0}, inner, kLocked);
  tile->backgroundUnlocked =
      Picture(r->transform(), "BackgroundUnlocked", {0.5f, 0.5f}, {0, 0}, inner, Color::white);
  // Sizes follow the tile: at 124 the icon is about 77 wide and sits about 7 above the centre,
  // which leaves room for the price below.
  tile->icon = Picture(r->transform(), "Icon", {0.5f, 0.5f}, {0, size.y * 0.06f},
                       {size.x * 0.62f, size.y * 0.62f}, Color::white);
  tile->fullReleaseOnly = Picture(r->transform(), "FullReleaseOnly", {0, 1}, {4, -4},
                                  {size.x * 0.3f, size.y * 0.18f}, Color(0.6f, 0.2f, 0.9f, 1));
  tile->notPurchasedOverlay = Overlay(r->transform(), "NotPurchased", Color(0.02f, 0.02f, 0.04f, 0.55f));
  tile->t_price = Text(r->transform(), "Price", {0.5f, 0}, {0, 2}, {size.x, size.y * 0.24f}, size.y * 0.17f,
                       engine::TextAlignment::Center);
  // The price moves under the overlay so that both show and hide together. The overlay covers the
  // whole tile, so the same anchors still put the price at the bottom edge.
  if (engine::Label* price = tile->t_price.get())
    price->transform().SetParent(&tile->notPurchasedOverlay->transform(), false);
  tile->alert = &Picture(r->transform(), "Alert", {1, 1}, {-4, -4}, {22, 22}, kBadge)->gameObject();
  tile->alert->SetActive(false);
  engine::Image* toggle =
      Picture(r->transform(), "ActivationToggle", {0, 1}, {6, -6}, {26, 26}, Color(0.1f, 0.1f, 0.1f, 1));
  tile->activationToggle = &toggle->gameObject();
  tile->activationToggleCheckmark =
      &Picture(toggle->transform(), "Checkmark", {0.5f, 0.5f}, {0, 0}, {18, 18}, kCheck)->gameObject();
  tile->unactivatedOverlay = Overlay(r->transform(), "Unactivated", Color(0.35f, 0.05f, 0.05f, 0.55f));
  // The unactivated overlay was created after the toggle and would cover it. As last sibling the
  // toggle stays bright on top of the tint.
  toggle->transform().SetAsLastSibling();
  tile->activationToggle->SetActive(false);
  // Without the shared icons the field is left unset.
  if (const MenuIcons* icons = MenuIcons::Get()) tile->t_unknown = icons->questionMark;
  return tile;
}

// One requirement row: check box, text, and the bar with its number on the right.
RequirementPrefab* RequirementRow(Transform& parent, const std::string& name, Vector2 size, float fontSize) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  // The layout group of the parent places the row, so it gets a size and no anchors of its own.
  r->sizeDelta = size;
  r->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = size.y;
  auto* row = r->gameObject().AddComponent<RequirementPrefab>();
  // The box is 0.7 of the row height and its mark 0.45, so a rim of the box stays visible around
  // the mark. The mark is a child of the box and moves with it.
  engine::Image* box =
      Picture(r->transform(), "CheckBox", {0, 0.5f}, {0, 0}, {size.y * 0.7f, size.y * 0.7f}, kBarBack);
  row->checkMark =
      &Picture(box->transform(), "CheckMark", {0.5f, 0.5f}, {0, 0}, {size.y * 0.45f, size.y * 0.45f}, kCheck)
           ->gameObject();
  // The text begins one full row height from the left, past the box, which takes up 0.7 of that.
  row->t_requirement =
      Text(r->transform(), "Requirement", {0, 0.5f}, {size.y, 0}, {size.x * 0.62f, size.y}, fontSize);
  // Bar, back and number share this parent, so switching off row->progress hides all three for a
  // requirement without progress.
  RectTransform* progress = Rect(r->transform(), "Progress", {1, 0.5f}, {0, 0}, {size.x * 0.34f, size.y});
  row->progress = &progress->gameObject();
  row->progressBar =
      ProgressBar(progress->transform(), "Bar", {0, 0.5f}, {0, 0}, {size.x * 0.34f, size.y * 0.5f});
  // Created after the bar so that the number is drawn over it.
  row->t_progress = Text(progress->transform(), "Number", {0.5f, 0.5f}, {0, 0}, {size.x * 0.34f, size.y},
                         fontSize * 0.85f, engine::TextAlignment::Center);
  return row;
}

}  // namespace

// Used by the unlocks and shop footers. The rows are made once, here, and the container receives
// them in a list to fill and reuse.
RequirementsContainer* MetaWindows::BuildRequirementRows(Transform& parent, Vector2 position, Vector2 size,
                                                         float fontSize) {
  RectTransform* r = Rect(parent, "Requirements", {0, 1}, position, size);
  auto* layout = r->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 4;
  layout->childControlWidth = true;
  layout->childForceExpandWidth = true;  // the rows span the list
  // Heights stay with the rows, so rowSize.y decides them and the rows aren't stretched to fill
  // the rect.
  layout->childControlHeight = false;
  layout->childForceExpandHeight = false;
  auto* rows = r->gameObject().AddComponent<RequirementsContainer>();
  // A font size of 26 gives rows 41.6 high. Small fonts stop at 30: size 18 would give 28.8.
  const Vector2 rowSize{size.x, std::max(30.0f, fontSize * 1.6f)};
  // Row0 is pushed first and is the upper one, so index order and screen order agree.
  for (int i = 0; i < 2; ++i)
    rows->reqContainers.push_back(
        RequirementRow(r->transform(), "Row" + std::to_string(i), rowSize, fontSize));
  return rows;
}

UnlocksWindowParts MetaWindows::BuildUnlocksWindow(engine::GameObject& tab) {
  UnlocksWindowParts parts;
  Transform& t = tab.transform();
  // Built inactive so the window's creation steps see their fields set.
  const bool wasActive = tab.activeSelf();
  // Restored from wasActive at the end and not simply switched on, because a tab that was hidden
  // has to stay hidden.
  tab.SetActive(false);
  std::vector<std::string> titles;
  // The order of the keys is the order of the tabs, and tab i later gets badges[i]. A key moved
  // here needs its badge moved as well.
  for (const char* key : {"CHARACTER", "WEAPON", "TOME_BOOK", "ITEM", "HAT"})
    titles.push_back(LocalizationUtility::GetLocalizedString("Unlockables", key));
  std::vector<MyButtonTabs*> tabButtons;
  parts.tabs = TabRow(tab, t, titles, {0, -40}, {230, 70}, tabButtons);  // clear of the silver counter
  parts.shoulderTabs = tab.GetComponent<ControllerShoulderTabs>();

  // The grid: nine columns of tiles, scrolled.
  ScrollList list = Scrolled(t, "UnlockGrid", {0.5f, 1}, {0, -130}, {1240, 470});
  parts.scroll = list.autoScroll;
  auto* grid = list.content->gameObject().AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {124, 124};
  grid->spacing = {12, 12};
  grid->padding = {16, 16, 16, 16};
  grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 9;
  // This one tile is the template: UnlocksUi receives it as prefab, with the content as the parent
  // for the tiles it shows.
  UnlockContainer* tpl = UnlockTile(list.content->transform(), "UnlockContainer", {124, 124}, true);
  auto* gridNav = tab.AddComponent<TabGridNavigation>();
  // Navigation is pointed at the grid's parent and not at single buttons, since the real tiles
  // don't exist yet.
  gridNav->buttonsParent = &list.content->gameObject();

  auto* ui = tab.AddComponent<UnlocksUi>();
  parts.ui = ui;
  ui->unlockContainerPrefab = &tpl->gameObject();
  ui->contentParent = &list.content->transform();
  ui->tabButtons = parts.tabs;
  ui->tabGridNavigation = gridNav;
  // Pointers to the window's own handles, so the loop below can write into five separate fields by
  // index.
  engine::Handle<engine::GameObject>* badges[] = {&ui->exclChar, &ui->exclWeapon, &ui->exclTome,
                                                  &ui->exclItem, &ui->exclHats};
  // The 5 is the length of badges and keeps the index inside it if the list of tabs grows.
  for (std::size_t i = 0; i < tabButtons.size() && i < 5; ++i) {
    engine::Image* badge = Picture(tabButtons[i]->transform(), "Alert", {1, 1}, {-6, -6}, {22, 22}, kBadge);
    badge->gameObject().SetActive(false);
    *badges[i] = &badge->gameObject();
  }

  // The footer along the bottom: big tile, name, texts, requirement rows, buy area, extra block.
  RectTransform* footerRect = Rect(t, "UnlocksFooter", {0.5f, 0}, {0, 40}, {1800, 400});
  footerRect->gameObject().AddComponent<engine::Image>()->color = kPanel;
  Transform& f = footerRect->transform();
  UnlockContainer* big = UnlockTile(f, "FooterTile", {220, 220}, false);
  // UnlockTile centred the tile. Moving anchors and pivot together to the top left makes {30, -30}
  // the offset of its own top left corner from the footer's.
  if (auto* r = big->GetComponent<RectTransform>()) {
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {30, -30};
  }
  auto* footer = footerRect->gameObject().AddComponent<UnlocksFooter>();
  parts.footer = footer;
  footer->unlockContainer = big;
  // The text column starts at 290: the margin of 30, the tile's 220 and a gap of 40.
  footer->t_unlockName = Text(f, "Name", {0, 1}, {290, -20}, {700, 70}, 52);
  footer->t_unlockDescription =
      Text(f, "Description", {0, 1}, {290, -100}, {860, 200}, 28, engine::TextAlignment::TopLeft);
  footer->t_suggestedBy = Text(f, "SuggestedBy", {0, 1}, {290, -320}, {860, 40}, 24);
  footer->requirementsContainer = BuildRequirementRows(f, {662, -100}, {1000, 77}, 26);
  // Price and button hang in one rect, so the footer can show or hide the purchase as a whole
  // through buyContainer.
  RectTransform* buyArea = Rect(f, "BuyArea", {1, 1}, {-30, -100}, {360, 200});
  footer->buyContainer = &buyArea->gameObject();
  footer->t_buyPrice =
      Text(buyArea->transform(), "Price", {0.5f, 1}, {0, 0}, {360, 70}, 44, engine::TextAlignment::Center);
  MyButtonNormal* buy =
      TextButton(buyArea->transform(), "Buy",
                 LocalizationUtility::GetLocalizedString("Main Menu", "MENU_BUTTON_PURCHASE"), {0.5f, 0},
                 {0, 10}, {320, 90});
  footer->buyButton = buy;
  // Hidden at first, so no price or button shows before something has been selected.
  buyArea->gameObject().SetActive(false);
  RectTransform* extraRect = Rect(f, "ExtraInformation", {1, 1}, {-30, -20}, {560, 360});
  auto* extra = extraRect->gameObject().AddComponent<UnlocksExtraInformation>();
  extra->titleStringWeapons = LocalizationUtility::GetLocalizedString("Unlockables", "EXTRA_WEAPON_TITLE");
  extra->titleStringCharacters =
      LocalizationUtility::GetLocalizedString("Unlockables", "EXTRA_CHARACTER_TITLE");
  // Names and numbers are two labels side by side, 300 and 260 wide in a block of 560. Both start
  // 56 down with the same font size, so line n of one stands next to line n of the other.
  extra->t_title = Text(extraRect->transform(), "Title", {0, 1}, {0, 0}, {560, 50}, 32);
  extra->t_info =
      Text(extraRect->transform(), "Info", {0, 1}, {0, -56}, {300, 300}, 24, engine::TextAlignment::TopLeft);
  extra->t_infoNumbers = Text(extraRect->transform(), "Numbers", {0, 1}, {300, -56}, {260, 300}, 24,
                              engine::TextAlignment::TopLeft);
  // The stat names are links: their descriptions open in the persistent root's link box.
  extra->t_info->raycastTarget = true;
  extra->t_info->gameObject().AddComponent<ToolTipsText>();
  footer->extraInformation = extra;
  footer->tabNavigation = parts.tabs;
  footer->parentWindow = tab.GetComponent<Window>();
  // The listener belongs to the button and may outlive the footer, so it keeps a handle and checks
  // it at each click instead of holding a bare pointer.
  engine::Handle<UnlocksFooter> footerHandle = footer;
  buy->GetButton()->AddListener([footerHandle] {
    if (UnlocksFooter* fo = footerHandle.get()) fo->TryBuyUnlockable();
  });
  parts.silverSlot = SilverSlot(t);
  // From here on the window components may run their creation steps, so every field they read has
  // to be set above this line.
  tab.SetActive(wasActive);
  return parts;
}

ShopWindowParts MetaWindows::BuildShopWindow(engine::GameObject& tab) {
  ShopWindowParts parts;
  Transform& t = tab.transform();
  const bool wasActive = tab.activeSelf();
  // Switched off for the same reason as in BuildUnlocksWindow: ShopWindow is added below, long
  // before its buttons and footer are assigned.
  tab.SetActive(false);
  Text(t, "Title", {0.5f, 1}, {0, -30}, {900, 80}, 60, engine::TextAlignment::Center)
      ->SetText(LocalizationUtility::GetLocalizedString("Main Menu", "MENU_BUTTON_SHOP"));
  RectTransform* listRect = Rect(t, "ShopGrid", {0.5f, 1}, {0, -130}, {1240, 440});
  listRect->gameObject().AddComponent<engine::Image>()->color = kPanel;
  auto* grid = listRect->gameObject().AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {220, 190};
  grid->spacing = {16, 16};
  grid->padding = {20, 20, 20, 20};
  grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  // Five columns need 5 * 220 + 4 * 16 + 2 * 20 = 1204 of the 1240 width. Two rows need 436 of the
  // 440 height, so the panel holds ten tiles; it has no scrolling for a third row.
  grid->constraintCount = 5;

  // Makes both the grid's template and the large footer tile, so the two look alike and offer
  // ShopContainer the same parts. Without the button a tile can't be selected or clicked.
  auto makeTile = [](Transform& parent, const std::string& name, Vector2 size, bool withButton) {
    RectTransform* r = Centered(parent, name, {0, 0}, size);
    if (withButton) {
      auto* frame = r->gameObject().AddComponent<engine::Image>();
      frame->color = kTile;
      r->gameObject().AddComponent<engine::Button>()->targetGraphic = frame;
      auto* b = r->gameObject().AddComponent<MyButtonShop>();
      b->background = frame;
      b->SetColor(kTile);
    }
    auto* tile = r->gameObject().AddComponent<ShopContainer>();
    // Null for the footer tile, which has no button to link.
    if (auto* b = r->gameObject().GetComponent<MyButtonShop>()) b->shopContainer = tile;
    // Taken off at either size, so the footer tile's backgrounds are also 8 smaller than its rect.
    const Vector2 inner{size.x - 8, size.y - 8};
    tile->backgroundLocked =
        &Picture(r->transform(), "BackgroundLocked", {0.5f, 0.5f}, {0, 0}, inner, kLocked)->gameObject();
    tile->backgroundUnlocked = &Picture(r->transform(), "BackgroundUnlocked", {0.5f, 0.5f}, {0, 0}, inner,
                                        Color(0.26f, 0.3f, 0.4f, 1))
                                    ->gameObject();
    tile->icon = Picture(r->transform(), "Icon", {0.5f, 0.5f}, {0, size.y * 0.1f},
                         {size.y * 0.5f, size.y * 0.5f}, Color::white);
    // The strip is 20 narrower than the tile. On a 220 wide tile that leaves 200, and ten pips of
    // 16 with nine gaps of 4 take 196.
    RectTransform* pips = Rect(r->transform(), "Levels", {0.5f, 0}, {0, 10}, {size.x - 20, 20});
    auto* pipLayout = pips->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    pipLayout->spacing = 4;  // ten pips fit a tile
    pipLayout->childAlignment = engine::TextAlignment::Center;
    pipLayout->childControlWidth = pipLayout->childControlHeight = false;
    for (int i = 0; i < 10; ++i) {
      // Each pip is a dark square with a smaller hidden Bought square inside; showing that child
      // marks the level as bought.
      engine::Image* pip =
          Picture(pips->transform(), "Pip" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {16, 16}, kBarBack);
      Picture(pip->transform(), "Bought", {0.5f, 0.5f}, {0, 0}, {12, 12}, kBadge)
          ->gameObject()
          .SetActive(false);
    }
    // The container gets just the strip and not the single pips, so their order and the Bought
    // child inside each are part of what it can rely on.
    tile->levelsParent = &pips->transform();
    tile->alert = &Picture(r->transform(), "Alert", {1, 1}, {-6, -6}, {22, 22}, kBadge)->gameObject();
    tile->alert->SetActive(false);
    return tile;
  };
  // Serves as the prefab of the grid; its size equals the grid's cellSize.
  ShopContainer* tpl = makeTile(listRect->transform(), "ShopContainer", {220, 190}, true);

  auto* shop = tab.AddComponent<ShopWindow>();
  parts.shop = shop;
  shop->shopContainerPrefab = &tpl->gameObject();
  shop->contentParent = &listRect->transform();
  auto* gridNav = tab.AddComponent<TabGridNavigation>();
  gridNav->buttonsParent = &listRect->gameObject();
  shop->navigation = gridNav;

  RectTransform* footerRect = Rect(t, "ShopFooter", {0.5f, 0}, {0, 40}, {1800, 400});
  footerRect->gameObject().AddComponent<engine::Image>()->color = kPanel;
  Transform& f = footerRect->transform();
  auto* footer = footerRect->gameObject().AddComponent<ShopFooter>();
  // Larger than a grid tile at 260 by 240; the parts inside scale with it, apart from the pips and
  // the alert, which have fixed sizes.
  ShopContainer* big = makeTile(f, "FooterTile", {260, 240}, false);
  if (auto* r = big->GetComponent<RectTransform>()) {
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {30, -30};
  }
  footer->shopContainer = big;
  // The texts start at 320: the margin of 30, the tile's 260 and a gap of 30.
  footer->t_title = Text(f, "Title", {0, 1}, {320, -20}, {800, 70}, 52);
  footer->t_description =
      Text(f, "Description", {0, 1}, {320, -100}, {860, 260}, 28, engine::TextAlignment::TopLeft);
  footer->requirementsContainer = BuildRequirementRows(f, {320, -100}, {1000, 77}, 26);
  // Two equal blocks side by side: the refund block ends 30 from the right edge, and the buy block
  // ends at 420, which is 30 + 360 + 30.
  RectTransform* buyArea = Rect(f, "Buy", {1, 1}, {-420, -60}, {360, 300});
  RectTransform* refundArea = Rect(f, "Refund", {1, 1}, {-30, -60}, {360, 300});
  // The footer holds the blocks to show or hide them, while the price labels and buttons inside
  // them go to ShopWindow.
  footer->buy = &buyArea->gameObject();
  footer->refund = &refundArea->gameObject();
  shop->t_buy =
      Text(buyArea->transform(), "Price", {0.5f, 1}, {0, 0}, {360, 70}, 44, engine::TextAlignment::Center);
  shop->t_refund =
      Text(refundArea->transform(), "Price", {0.5f, 1}, {0, 0}, {360, 70}, 44, engine::TextAlignment::Center);
  MyButtonNormal* buy =
      TextButton(buyArea->transform(), "BtnBuy",
                 LocalizationUtility::GetLocalizedString("Main Menu", "MENU_BUTTON_PURCHASE"), {0.5f, 1},
                 {0, -90}, {320, 90});
  MyButtonNormal* refund = TextButton(refundArea->transform(), "BtnRefund",
                                      LocalizationUtility::GetLocalizedString("Main Menu", "BUTTON_REFUND"),
                                      {0.5f, 1}, {0, -90}, {320, 90});
  shop->btnBuy = buy;
  shop->btnRefund = refund;
  shop->shopFooter = footer;
  // One handle serves both listeners; after the window is gone a click does nothing.
  engine::Handle<ShopWindow> handle = shop;
  buy->GetButton()->AddListener([handle] {
    if (ShopWindow* s = handle.get()) s->Buy();
  });
  refund->GetButton()->AddListener([handle] {
    if (ShopWindow* s = handle.get()) s->Refund();
  });
  parts.silverSlot = SilverSlot(t);
  tab.SetActive(wasActive);
  return parts;
}

// Unlike the other two windows this one builds its parts first and adds its window component near
// the end, so the tab is switched off just for that last stretch.
QuestsWindowParts MetaWindows::BuildQuestsWindow(engine::GameObject& tab, engine::Button* backButton) {
  QuestsWindowParts parts;
  Transform& t = tab.transform();
  // The tabs: one template; the window copies it per achievement type it shows.
  // Left of centre, clear of the silver counter in the top right corner.
  RectTransform* row = Rect(t, "Tabs", {0.5f, 1}, {-190, -40}, {1500, 90});
  auto* layout = row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  layout->spacing = 8;
  layout->childAlignment = engine::TextAlignment::Center;
  // Copies of the template keep its 180 by 90, and the layout only lines them up.
  layout->childControlWidth = layout->childControlHeight = false;
  auto* tabTpl =
      ButtonAt<MyButtonTabsQuest>(row->transform(), "Tab", {0.5f, 0.5f}, {0, 0}, {180, 90}, kTabDefault);
  // The window links the tabs along the row (the last one to the back button) and down to the list.
  tabTpl->GetComponent<engine::Button>()->navigation.mode = engine::Navigation::Mode::Explicit;
  // ButtonAt doesn't hand its image to a tab, so the background is fetched from the object here.
  tabTpl->background = tabTpl->GetComponent<engine::Image>();
  tabTpl->defaultColor = kTabDefault;
  tabTpl->selectedColor = kTabSelected;
  Text(tabTpl->transform(), "Title", {0.5f, 1}, {0, -4}, {176, 44}, 28, engine::TextAlignment::Center);
  tabTpl->t_progress =
      Text(tabTpl->transform(), "Progress", {0.5f, 0}, {0, 18}, {176, 30}, 20, engine::TextAlignment::Center);
  tabTpl->i_progressBar = ProgressBar(tabTpl->transform(), "Bar", {0.5f, 0}, {0, 6}, {160, 8});
  // Offset by 6 and 10, the badge sticks out past the tab's top right corner. Its count is a
  // child, so unclaimedUi switches both together.
  RectTransform* unclaimed = Rect(tabTpl->transform(), "Unclaimed", {1, 1}, {6, 10}, {36, 36});
  unclaimed->gameObject().AddComponent<engine::Image>()->color = Color(0.9f, 0.2f, 0.2f, 1);
  tabTpl->t_unlcaimed = Text(unclaimed->transform(), "Count", {0.5f, 0.5f}, {0, 0}, {36, 36}, 22,
                             engine::TextAlignment::Center);
  tabTpl->unclaimedUi = &unclaimed->gameObject();
  // Placed on the row that will hold the copied tabs; QuestsWindowNew and the shoulder buttons
  // both get this same object further down.
  auto* tabNav = row->gameObject().AddComponent<ButtonNavigationSelectionOnly>();

  // The list of quests, scrolled.
  ScrollList list = Scrolled(t, "QuestList", {0.5f, 1}, {-260, -150}, {1280, 560});
  parts.scroll = list.autoScroll;
  auto* vlayout = list.content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  vlayout->spacing = 8;
  vlayout->padding = {12, 12, 12, 12};
  vlayout->childControlWidth = true;
  vlayout->childForceExpandWidth = true;  // the rows span the list
  vlayout->childControlHeight = false;
  vlayout->childForceExpandHeight = false;
  // The layout sets the width: 1280 less 12 of padding on either side is 1256, so of this size the
  // height of 96 is what lasts.
  RectTransform* questRect = Centered(list.content->transform(), "Quest", {0, 0}, {1240, 96});
  questRect->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 96;
  auto* bg = questRect->gameObject().AddComponent<engine::Image>();
  questRect->gameObject().AddComponent<engine::Button>()->targetGraphic = bg;
  auto* quest = questRect->gameObject().AddComponent<MyButtonQuest>();
  Transform& q = questRect->transform();
  // One image is both the row's coloured background and the graphic of its button, so the two
  // share a colour.
  quest->i_colorBg = bg;
  quest->i_colorOutline = Picture(q, "Outline", {0, 0.5f}, {0, 0}, {8, 96}, Color::white);
  quest->i_icon = Picture(q, "Icon", {0, 0.5f}, {20, 0}, {76, 76}, Color::white);
  quest->t_description = Text(q, "Description", {0, 1}, {110, -8}, {760, 50}, 28);
  quest->t_progress = Text(q, "Progress", {0, 0}, {110, 8}, {300, 30}, 22);
  quest->i_progressBar = ProgressBar(q, "Bar", {0, 0}, {420, 16}, {400, 12});
  // The amount sits in a container of its own, which lets the row hide the reward as a unit.
  RectTransform* reward = Rect(q, "Reward", {1, 0.5f}, {-20, 0}, {240, 80});
  quest->rewardContainer = &reward->gameObject();
  quest->t_reward =
      Text(reward->transform(), "Amount", {0.5f, 0.5f}, {0, 0}, {240, 80}, 34, engine::TextAlignment::Right);
  quest->i_completeCheck = Picture(q, "Check", {1, 0.5f}, {-280, 0}, {40, 40}, Color::white);
  // Covers the whole row but takes no pointer events, so a click on it still reaches the row's
  // button. The claim amount is its child and appears with it.
  quest->claimOverlay = Overlay(q, "ClaimOverlay", Color(0.95f, 0.75f, 0.2f, 0.35f));
  quest->t_claimAmount = Text(quest->claimOverlay->transform(), "ClaimAmount", {1, 0.5f}, {-20, 0}, {300, 80},
                              38, engine::TextAlignment::Right);
  // Created last so that the highlight also lies over the claim overlay.
  quest->hoveringOverlay = Overlay(q, "Hover", Color(1, 1, 1, 0.08f));
  auto* vertNav = tab.AddComponent<TabVerticalNavigation>();
  // Points at the content and not at the template row, so the rows added later are what it moves
  // through.
  vertNav->buttonsParent = &list.content->gameObject();

  // The total and the toggle at the top right; the footer on the right.
  RectTransform* side = Rect(t, "Side", {0.5f, 1}, {650, -150}, {480, 560});
  side->gameObject().AddComponent<engine::Image>()->color = kPanel;
  Transform& s = side->transform();
  // Total label, bar and toggle are kept in locals until the window component that owns them is
  // added below.
  engine::Label* total = Text(s, "Total", {0.5f, 1}, {0, -10}, {440, 50}, 36, engine::TextAlignment::Center);
  engine::Image* totalBar = ProgressBar(s, "TotalBar", {0.5f, 1}, {0, -66}, {420, 14});
  auto* toggle = ButtonAt<MyButtonToggle>(s, "HideCompleted", {0, 1}, {20, -96}, {48, 48}, kButton);
  // The whole tick is an overlay, hidden at first, so the toggle looks off until its state is
  // applied.
  toggle->toggleIcon = Overlay(toggle->transform(), "On", kCheck);
  Text(s, "HideCompletedText", {0, 1}, {80, -96}, {380, 48}, 24)
      ->SetText(LocalizationUtility::GetLocalizedString("Main Menu", "QUESTS_HIDE_COMPLETED"));
  auto* footer = side->gameObject().AddComponent<QuestsFooter>();
  // The unlock tile is reused without a button, purely to show a picture; the lines below move it
  // to the top left and take off what a quest has no use for.
  UnlockContainer* icon = UnlockTile(s, "QuestIcon", {120, 120}, false);
  if (auto* r = icon->GetComponent<RectTransform>()) {
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {20, -170};
  }
  // The quest's icon alone: no release marker, the tiles' own background.
  if (engine::Image* marker = icon->fullReleaseOnly.get()) marker->gameObject().SetActive(false);
  // UnlockTile paints this white for the unlocks grid, so the container's own colour is put back.
  if (engine::Image* bg = icon->backgroundUnlocked.get()) bg->color = icon->defaultBackgroundColor;
  footer->achievementContainer = icon;
  // The icon spans 20 to 140, so a mark 30 wide placed at 110 sits in its top right corner. It is
  // created after the icon and is drawn over it.
  footer->checkMark = &Picture(s, "CheckMark", {0, 1}, {110, -170}, {30, 30}, kCheck)->gameObject();
  footer->t_description =
      Text(s, "Description", {0, 1}, {160, -170}, {300, 150}, 24, engine::TextAlignment::TopLeft);
  footer->t_unlock = Text(s, "Unlock", {0, 1}, {20, -330}, {440, 60}, 24, engine::TextAlignment::TopLeft);
  footer->t_reward = Text(s, "Reward", {0, 1}, {20, -400}, {440, 50}, 28);
  footer->t_progress = Text(s, "Progress", {0, 1}, {20, -460}, {440, 40}, 26);
  footer->i_progressBar = ProgressBar(s, "ProgressBar", {0, 1}, {20, -510}, {440, 14});

  // Built inactive so its creation step sees its fields set.
  const bool wasActive = tab.activeSelf();
  tab.SetActive(false);
  auto* window = tab.AddComponent<QuestsWindowNew>();
  parts.window = window;
  // Passed in by the caller, since the back button lies outside what is built here; the last tab
  // links to it.
  window->backBtn = backButton;
  // Row and tab templates go to the window as prefabs. They were complete before this point, so
  // copies carry all their parts.
  window->questPrefab = &questRect->gameObject();
  window->tabPrefab = &tabTpl->gameObject();
  window->tabNavigation = tabNav;
  window->tabVertNavigation = vertNav;
  window->progressBar = totalBar;
  window->t_totalProgress = total;
  window->toggleHideCompleted = toggle;
  auto* shoulder = tab.AddComponent<ControllerShoulderTabs>();
  shoulder->tabs = tabNav;
  // Set to the window just created, so no lookup is needed as in TabRow.
  shoulder->parentWindow = window;
  parts.silverSlot = SilverSlot(t);
  tab.SetActive(wasActive);
  return parts;
}

// Builds a small panel under any parent, with one row as template and one label for the case that
// nothing is left to do.
QuickQuestsWindow* MetaWindows::BuildQuickQuests(Transform& parent, Vector2 position) {
  RectTransform* r = Rect(parent, "QuickQuests", {0.5f, 0.5f}, position, {560, 420});
  auto* layout = r->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 8;
  layout->childControlWidth = true;
  layout->childForceExpandWidth = true;  // the rows span the list
  // Rows take the panel's width of 560 but keep their own height of 92.
  layout->childControlHeight = false;
  layout->childForceExpandHeight = false;
  // Created without anchors because the layout group decides where it goes.
  RectTransform* rowRect = engine::ui::CreateChild(r->transform(), "QuickQuest");
  rowRect->sizeDelta = {560, 92};
  rowRect->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 92;
  rowRect->gameObject().AddComponent<engine::Image>()->color = kPanel;
  auto* row = rowRect->gameObject().AddComponent<QuickQuestContainer>();
  Transform& q = rowRect->transform();
  row->icon = Picture(q, "Icon", {0, 0.5f}, {10, 0}, {70, 70}, Color::white);
  // Texts start at 92, past the icon, which ends at 10 + 70 = 80.
  row->t_name = Text(q, "Name", {0, 1}, {92, -4}, {450, 34}, 26);
  row->t_desc = Text(q, "Description", {0, 1}, {92, -38}, {450, 30}, 20);
  row->progress = ProgressBar(q, "Bar", {0, 0}, {92, 10}, {300, 12});
  row->t_progress = Text(q, "Progress", {1, 0}, {-10, 2}, {140, 28}, 22, engine::TextAlignment::Right);
  // A child of the same layout as the rows, so when shown it takes a place in the column and its
  // own anchor has no say.
  engine::Label* done = Text(r->transform(), "AllQuestsCompleted", {0.5f, 0.5f}, {0, 0}, {560, 60}, 28,
                             engine::TextAlignment::Center);
  done->SetText(LocalizationUtility::GetLocalizedString("Main Menu", "QUESTS_ALL_COMPLETED"));
  // Hidden until the panel finds no quests to list; a hidden child takes no space in the layout.
  done->gameObject().SetActive(false);
  const bool wasActive = r->gameObject().activeSelf();
  // Switches off the panel's own object and not the parent, so whatever else hangs under the
  // parent is undisturbed while the two fields are set.
  r->gameObject().SetActive(false);
  auto* panel = r->gameObject().AddComponent<QuickQuestsWindow>();
  panel->prefab = &rowRect->gameObject();
  panel->allQuestsCompletedText = &done->gameObject();
  r->gameObject().SetActive(wasActive);
  return panel;
}
