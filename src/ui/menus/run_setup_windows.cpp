/*
 * Builds the character window, the challenges window and the jukebox in code, as trees of UI
 * objects whose components point at one another. The helpers in the unnamed namespace each make
 * one placed widget, and the three builders put them together. Repeated entries (characters,
 * skins, hats, challenges) are built once as a template, whose object is handed to the owning
 * component as its prefab. Much of the wiring depends on order, since a field can only be set once
 * the object it points to exists. Click listeners hold handles, so they do nothing after their
 * target is gone.
 */
#include "ui/menus/run_setup_windows.h"

#include <string>

#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/localized_label.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/character_spin.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/meta_windows.h"
#include "ui/menus/music_selection_ui.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/skin_selection.h"
#include "ui/menus/unlocks_ui.h"

namespace {

const engine::Color kPanel{0.08f, 0.08f, 0.11f, 0.92f};
const engine::Color kTile{0.22f, 0.22f, 0.27f, 1};
const engine::Color kButton{0.3f, 0.3f, 0.36f, 1};
const engine::Color kSelectedHat{0.95f, 0.75f, 0.2f, 1};

// Finds the layer that only the preview uses. A layer already bearing the name is taken; otherwise
// the first unnamed one from 30 down to 9 is given the name, so that the next call finds it by
// name. If none can be named, layer 31 is used without a name.
int PreviewLayer() {
  int layer = engine::LayerMask::NameToLayer(RunSetupWindows::previewLayerName);
  if (layer >= 0) return layer;
  for (int candidate = 30; candidate > 8; --candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() &&
        engine::LayerMask::SetLayerName(candidate, RunSetupWindows::previewLayerName))
      return candidate;
  return 31;
}

engine::RectTransform* Rect(engine::Transform& parent, const std::string& name, engine::Vector2 pos,
                            engine::Vector2 size) {
  engine::RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

engine::Label* Text(engine::Transform& parent, const std::string& name, engine::Vector2 pos,
                    engine::Vector2 size, float fontSize,
                    engine::TextAlignment align = engine::TextAlignment::Left) {
  auto* l = engine::ui::CreateChild<engine::Label>(parent, name);
  l->rectTransform()->anchoredPosition = pos;
  l->rectTransform()->sizeDelta = size;
  l->fontSize = fontSize;
  l->alignment = align;
  // Text takes no pointer hits, so a click on a button's label reaches the button behind it.
  l->raycastTarget = false;
  return l;
}

engine::Image* Picture(engine::Transform& parent, const std::string& name, engine::Vector2 pos,
                       engine::Vector2 size, engine::Color color = engine::Color::white) {
  auto* i = engine::ui::CreateChild<engine::Image>(parent, name);
  i->rectTransform()->anchoredPosition = pos;
  i->rectTransform()->sizeDelta = size;
  i->color = color;
  // Pictures let the pointer through too, which lets icons and overlays lie on top of a button
  // without blocking it.
  i->raycastTarget = false;
  return i;
}

// Makes a clickable object carrying a component of type B. The image keeps its raycast target,
// unlike those from Picture, and so gives the button its clickable area. B is added last, so the
// image and the engine button are already there for it to find.
template <class B>
B* Button(engine::Transform& parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size,
          engine::Color color) {
  engine::RectTransform* r = Rect(parent, name, pos, size);
  r->gameObject().AddComponent<engine::Image>()->color = color;
  r->gameObject().AddComponent<engine::Button>();
  return r->gameObject().AddComponent<B>();
}

MyButtonNormal* TextButton(engine::Transform& parent, const std::string& name, const std::string& text,
                           engine::Vector2 pos, engine::Vector2 size) {
  auto* b = Button<MyButtonNormal>(parent, name, pos, size, kButton);
  b->background = b->GetComponent<engine::Image>();
  b->SetColor(kButton);
  // The label is as large as the button and centred, so the text sits in the middle whatever the
  // size.
  Text(b->transform(), "Text", {0, 0}, size, 34, engine::TextAlignment::Center)->SetText(text);
  return b;
}

// A button whose label is the main menu table's `key`, rewritten when the language changes.
MyButtonNormal* MenuTextButton(engine::Transform& parent, const std::string& name, const char* key,
                               engine::Vector2 pos, engine::Vector2 size) {
  MyButtonNormal* b = TextButton(parent, name, "", pos, size);
  // The dereference relies on TextButton having just created the label; its text is left empty
  // because the binding supplies it.
  LocalizedLabel::Bind(*b->GetComponentInChildren<engine::Label>(true), "Main Menu", key);
  return b;
}

// Makes a coloured cover that starts hidden; the component that receives the object decides when
// to show it.
engine::GameObject* Overlay(engine::Transform& parent, const std::string& name, engine::Vector2 size,
                            engine::Color color) {
  engine::Image* i = Picture(parent, name, {0, 0}, size, color);
  i->gameObject().SetActive(false);
  return &i->gameObject();
}

}  // namespace

CharacterWindow RunSetupWindows::BuildCharacterWindow(engine::Transform& canvas) {
  CharacterWindow w;
  engine::RectTransform* root = Rect(canvas, characterWindowName, {0, 0}, {1920, 1080});
  // Hidden before anything is added, so the whole tree below is built and wired while inactive.
  root->gameObject().SetActive(false);
  w.root = &root->gameObject();
  root->gameObject().AddComponent<engine::Image>()->color = kPanel;
  CharacterMenu* menu = root->gameObject().AddComponent<CharacterMenu>();
  w.menu = menu;

  // The grid: 4 columns of tiles on the left, room for seven rows.
  constexpr float cell = 118, gap = 8;
  // Four tiles of 118 and three gaps of 8 make the grid 496 wide; seven rows and six gaps make it
  // 874 high.
  engine::RectTransform* grid =
      Rect(root->transform(), "CharacterGrid", {-660, -10}, {4 * cell + 3 * gap, 7 * cell + 6 * gap});
  auto* layout = grid->gameObject().AddComponent<engine::GridLayoutGroup>();
  layout->cellSize = {cell, cell};
  layout->spacing = {gap, gap};
  layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  layout->constraintCount = 4;
  // The one tile built here is the template; the menu gets it as its prefab together with the grid
  // as parent.
  auto* tile = Button<MyButtonCharacter>(grid->transform(), "CharacterButton", {0, 0}, {cell, cell}, kTile);
  tile->i_icon = Picture(tile->transform(), "Icon", {0, 10}, {82, 82});
  tile->t_name = Text(tile->transform(), "Name", {0, -46}, {cell - 4, 26}, 18, engine::TextAlignment::Center);
  tile->t_price =
      Text(tile->transform(), "Price", {0, 46}, {cell - 4, 24}, 17, engine::TextAlignment::Center);
  tile->hoverOverlay = Overlay(tile->transform(), "Hover", {cell, cell}, {1, 1, 1, 0.15f});
  tile->unavailableOverlay = Overlay(tile->transform(), "Unavailable", {cell, cell}, {0, 0, 0, 0.55f});
  tile->requiresPurchaseOverlay =
      Overlay(tile->transform(), "RequiresPurchase", {cell, cell}, {0.95f, 0.75f, 0.2f, 0.18f});
  tile->star = Overlay(tile->transform(), "Star", {24, 24}, {1, 0.93f, 0.16f, 1});
  menu->characterGridParent = &grid->transform();
  menu->characterPrefabUi = &tile->gameObject();

  // The preview: a camera far below the landscape draws the model into a texture the window shows.
  const int layer = PreviewLayer();
  // The stage is a child of the window, so hiding the window hides the preview as well.
  engine::GameObject* stage = engine::GameObject::Create("CharacterPreviewStage", &root->transform());
  stage->SetLayer(layer);
  // The world position is set after parenting, so the stage ends up at height -500 wherever the
  // canvas is.
  stage->transform().SetPosition({0, -500, 0});
  // The camera hangs from the swing while the model hangs from the stage, so turning the swing
  // carries the camera round and leaves the model still.
  engine::GameObject* swing = engine::GameObject::Create("CharacterPreviewSwing", &stage->transform());
  swing->SetLayer(layer);
  engine::GameObject* camGo = engine::GameObject::Create("CharacterPreviewCamera", &swing->transform());
  camGo->transform().SetLocalPosition({0, 1.1f, -4.2f});
  // LookAt takes a world point, hence the stage's position is added: the camera aims at height
  // -500 + 0.95 = -499.05. It has to be placed first, as the direction depends on where it stands.
  camGo->transform().LookAt(stage->transform().position() + engine::Vector3(0, 0.95f, 0));
  engine::Camera* cam = camGo->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  // Alpha 0 keeps the texture transparent around the model, so the window's panel shows through.
  cam->backgroundColor = {0, 0, 0, 0};
  // A mask with a single bit: the camera draws this layer alone, so a model object on another
  // layer would not appear in the preview.
  cam->cullingMask = 1 << layer;
  cam->fieldOfView = 35;
  if (auto texture = engine::RenderTexture::Create(previewTextureSize, previewTextureSize); texture) {
    (*texture)->SetName("CharacterPreviewTexture");
    cam->targetTexture = *texture;
  }
  w.previewCamera = cam;
  engine::GameObject* modelGo = engine::GameObject::Create("PlayerRenderer", &stage->transform());
  modelGo->SetLayer(layer);
  // The installed function may also return null; both cases end in the plain PreviewModel, so
  // model is set from here on.
  PreviewModel* model = addPlayerRenderer ? addPlayerRenderer(*modelGo) : nullptr;
  if (!model) model = modelGo->AddComponent<PreviewModel>();
  // Called only now because it needs the transforms of both the camera and the model.
  if (addPreviewSwing) addPreviewSwing(*swing, camGo->transform(), modelGo->transform());
  auto* display = stage->AddComponent<CharacterDisplay>();
  display->playerRenderer = model;
  // Unlit and nearly black, so a model wearing it shows as a dark silhouette.
  engine::Material* locked = engine::Material::Create("Quillrun/Unlit");
  locked->SetName("LockedCharacter");
  locked->SetColor(engine::Color(0.02f, 0.02f, 0.03f, 1));
  display->lockedMaterial = locked;
  w.display = display;
  // The view is square like the 512 by 512 texture, so the picture is scaled without being
  // stretched.
  engine::RectTransform* view = Rect(root->transform(), "CharacterPreview", {40, 80}, {620, 620});
  auto* raw = view->gameObject().AddComponent<engine::RawImage>();
  // The texture is read back from the camera, so the camera's target must already be set.
  raw->texture = cam->targetTexture.get();
  // The spin gets the model's own transform, apart from the swing that carries the camera, so the
  // two motions do not disturb each other.
  view->gameObject().AddComponent<CharacterSpin>()->playerRenderer = &modelGo->transform();

  // The information panel on the right.
  engine::RectTransform* panel = Rect(root->transform(), "CharacterInfo", {640, 80}, {560, 760});
  panel->gameObject().AddComponent<engine::Image>()->color = {0.13f, 0.13f, 0.17f, 1};
  auto* info = panel->gameObject().AddComponent<CharacterInfoUI>();
  w.info = info;
  auto& p = panel->transform();
  info->i_character = Picture(p, "Portrait", {-200, 300}, {120, 120});
  info->t_name = Text(p, "Name", {60, 320}, {380, 60}, 48);
  info->i_rankFrame = Picture(p, "RankFrame", {-200, 170}, {110, 110});
  // A child of the frame, so the icon stays centred in it if the frame is moved.
  info->i_rankIcon = Picture(info->i_rankFrame->transform(), "RankIcon", {0, 0}, {72, 72});
  info->star = &Picture(p, "Star", {-150, 220}, {34, 34}, {1, 0.93f, 0.16f, 1})->gameObject();
  info->t_rank = Text(p, "Rank", {60, 195}, {380, 44}, 32);
  info->t_runs = Text(p, "Runs", {60, 150}, {380, 40}, 28);
  Picture(p, "ProgressBack", {60, 115}, {380, 14}, {0.25f, 0.25f, 0.3f, 1});
  engine::Image* bar = Picture(p, "ProgressBar", {-130, 115}, {380, 14}, {0.4f, 0.85f, 1, 1});
  // With the pivot at the left edge a change of width grows the bar to the right. This is also why
  // its x differs from that of the background: 60 - 380 / 2 = -130 is the background's left edge.
  bar->rectTransform()->pivot = {0, 0.5f};
  info->progressBar = bar;
  info->t_description = Text(p, "Description", {0, 40}, {520, 90}, 26, engine::TextAlignment::TopLeft);
  info->i_weapon = Picture(p, "WeaponIcon", {-220, -60}, {64, 64});
  info->t_weaponName = Text(p, "WeaponName", {40, -45}, {440, 36}, 28);
  info->t_weaponDesc = Text(p, "WeaponDesc", {40, -80}, {440, 34}, 22);
  info->i_passive = Picture(p, "PassiveIcon", {-220, -150}, {64, 64});
  info->t_passiveName = Text(p, "PassiveName", {40, -135}, {440, 36}, 28);
  info->t_passiveDesc = Text(p, "PassiveDesc", {40, -170}, {440, 34}, 22);
  // Two rows below the passive, hanging from the panel's top left corner.
  info->reqContainer = MetaWindows::BuildRequirementRows(p, {20, -580}, {520, 90}, 22);
  engine::RectTransform* skins = Rect(p, "Skins", {0, -330}, {520, 70});
  auto* skinRow = skins->gameObject().AddComponent<SkinSelection>();
  auto* skinLayout = skins->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  skinLayout->spacing = 8;
  // The layout only places the tiles; their own size of 68 by 68 is kept.
  skinLayout->childControlWidth = skinLayout->childControlHeight = false;
  // A skin tile: the selected one bright, the others shaded; a locked one covered; an unbought one
  // dimmed under its price.
  auto* skinTpl = Button<SkinContainer>(skins->transform(), "SkinContainer", {0, 0}, {68, 68}, kSelectedHat);
  // The back is 60 wide inside a tile of 68, leaving a rim of 4 on each side in the selection
  // colour.
  Picture(skinTpl->transform(), "Back", {0, 0}, {60, 60}, kTile);
  skinTpl->skinIcon = Picture(skinTpl->transform(), "Icon", {0, 0}, {52, 52});
  skinTpl->notSelectedOverlay =
      Overlay(skinTpl->transform(), "NotSelected", {68, 68}, {0.08f, 0.08f, 0.11f, 0.6f});
  skinTpl->purchaseOverlay = Overlay(skinTpl->transform(), "Purchase", {60, 60}, {0, 0, 0, 0.45f});
  // The price is a child of the purchase overlay, so the two appear and vanish together.
  skinTpl->t_price = Text(skinTpl->purchaseOverlay->transform(), "Price", {0, -18}, {66, 24}, 17,
                          engine::TextAlignment::Center);
  skinTpl->locked = Overlay(skinTpl->transform(), "Locked", {60, 60}, {0.02f, 0.02f, 0.03f, 0.92f});
  skinRow->skinContainerPrefab = &skinTpl->gameObject();
  info->skinSelection = skinRow;
  // The information panel and the menu share this one skin row, so both work on the same
  // selection.
  menu->skinSelection = skinRow;

  // The buttons and the hat row under the preview.
  menu->b_back = MenuTextButton(root->transform(), "Back", "MENU_BUTTON_BACK", {-820, 470}, {200, 70});
  // Cancel clicks the back button while the grid has the focus.
  menu->windowBackEscape = menu->b_back->gameObject().AddComponent<BackEscape>();
  menu->b_confirm =
      MenuTextButton(root->transform(), "Confirm", "MENU_BUTTON_CONFIRM", {640, -400}, {360, 90});
  // Purchase lies exactly over Confirm, with the same place and size, and starts hidden so that
  // only one of them shows at first.
  menu->b_purchase =
      MenuTextButton(root->transform(), "Purchase", "MENU_BUTTON_PURCHASE", {640, -400}, {360, 90});
  menu->b_purchase->gameObject().SetActive(false);
  // Set here rather than with the skin row because the confirm button did not exist until now.
  skinRow->b_confirm = menu->b_confirm;
  engine::RectTransform* hatRow = Rect(root->transform(), "HatRow", {40, -300}, {520, 80});
  hatRow->gameObject().AddComponent<engine::Image>()->color = {0.13f, 0.13f, 0.17f, 1};
  auto* hats = hatRow->gameObject().AddComponent<HatSelection>();
  w.hats = hats;
  hats->i_hatIcon = Picture(hatRow->transform(), "HatIcon", {-200, 0}, {64, 64});
  hats->t_hatName = Text(hatRow->transform(), "HatName", {40, 0}, {380, 60}, 30);
  menu->b_hatPrev = TextButton(root->transform(), "HatPrev", "<", {-260, -300}, {70, 70});
  // The row is captured as a handle, and stepping by -1 asks for the hat before the current one.
  menu->b_hatPrev->GetButton()->AddListener([row = engine::Handle<HatSelection>(hats)] {
    if (HatSelection* h = row.get()) h->StepHat(-1);
  });
  MyButtonNormal* hatButton =
      MenuTextButton(root->transform(), "Hats", "MENU_BUTTON_HATS", {40, -400}, {260, 70});
  menu->b_hats = hatButton;

  engine::RectTransform* popupRt = Rect(root->transform(), "HatSelectionPopupWindow", {40, -80}, {620, 360});
  // The popup has its own hidden state, so showing the character window does not open it.
  popupRt->gameObject().SetActive(false);
  popupRt->gameObject().AddComponent<engine::Image>()->color = {0.1f, 0.1f, 0.14f, 0.98f};
  auto* popup = popupRt->gameObject().AddComponent<HatSelectionPopupWindow>();
  popup->hatSelection = hats;
  popup->b_hats = hatButton;
  popup->windowRect = popupRt;
  // Five cells of 100 and four gaps of 12 take 548 of the grid's 580 width.
  engine::RectTransform* hatGrid = Rect(popupRt->transform(), "HatGrid", {0, 0}, {580, 320});
  auto* hatLayout = hatGrid->gameObject().AddComponent<engine::GridLayoutGroup>();
  hatLayout->cellSize = {100, 100};
  hatLayout->spacing = {12, 12};
  hatLayout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  hatLayout->constraintCount = 5;
  auto* hatTpl = Button<MyButtonHat>(hatGrid->transform(), "HatButton", {0, 0}, {100, 100}, kTile);
  hatTpl->background = hatTpl->GetComponent<engine::Image>();
  hatTpl->defaultColor = kTile;
  hatTpl->selectedColor = kSelectedHat;
  hatTpl->i_hatIcon = Picture(hatTpl->transform(), "Icon", {0, 0}, {76, 76});
  hatTpl->hatSelectionPopupWindow = popup;
  popup->hatButtonPrefab = &hatTpl->gameObject();
  // This closes the circle: the popup already points to the hat row, and the row can point back
  // only once the popup exists.
  hats->hatSelectionPopupWindow = popup;
  // The button only ever shows the popup; a second click does not hide it again.
  hatButton->GetButton()->AddListener([popupHandle = engine::Handle<HatSelectionPopupWindow>(popup)] {
    if (HatSelectionPopupWindow* p = popupHandle.get()) p->gameObject().SetActive(true);
  });
  return w;
}

// Builds the list of challenges on the left and the details of one challenge on the right, hidden
// until its root is shown. The component's fields are the only links to the widgets, and the texts
// are created empty.
ChallengesUi* RunSetupWindows::BuildChallengesWindow(engine::Transform& parent) {
  engine::RectTransform* root = Rect(parent, challengesWindowName, {0, 0}, {1500, 820});
  root->gameObject().SetActive(false);
  root->gameObject().AddComponent<engine::Image>()->color = kPanel;
  auto* w = root->gameObject().AddComponent<ChallengesUi>();
  auto& r = root->transform();
  w->t_header = Text(r, "Header", {0, 360}, {1400, 70}, 52, engine::TextAlignment::Center);
  engine::RectTransform* list = Rect(r, "ChallengeList", {-420, -20}, {560, 680});
  auto* layout = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 10;
  layout->childControlWidth = layout->childControlHeight = false;
  w->challengesSelectionGroup = list->gameObject().AddComponent<SelectionGroupToggleSingle>();
  // A run may go without a challenge, so the group has to accept having nothing selected.
  w->challengesSelectionGroup->canSelectNothing = true;
  auto* tpl = Button<SelectionGroupToggleSingleButtonChallenge>(list->transform(), "ChallengeButton", {0, 0},
                                                                {560, 80}, kTile);
  tpl->t_name = Text(tpl->transform(), "Name", {-60, 0}, {420, 70}, 32);
  // Right-aligned, so multipliers of different length line up at x = 210 + 130 / 2 = 275, just
  // inside the tile's edge at 280.
  tpl->t_silver = Text(tpl->transform(), "Silver", {210, 0}, {130, 70}, 28, engine::TextAlignment::Right);
  tpl->completedIcon = Overlay(tpl->transform(), "Completed", {26, 26}, {0, 0.77f, 1, 1});
  // It covers the whole tile but lets the pointer through, so it only dims the entry; it does not
  // itself stop a click.
  tpl->unselectableOverlay = Overlay(tpl->transform(), "Unselectable", {560, 80}, {0, 0, 0, 0.45f});
  // The field takes a list of objects; the tinted frame is its single entry.
  tpl->enableOnSelect = {Overlay(tpl->transform(), "SelectedFrame", {560, 80}, {0.95f, 0.75f, 0.2f, 0.25f})};
  w->challengeButtonPrefab = &tpl->gameObject();
  w->t_name = Text(r, "Name", {300, 260}, {800, 60}, 44);
  w->t_description = Text(r, "Description", {300, 190}, {800, 70}, 28, engine::TextAlignment::TopLeft);
  w->t_winCondition = Text(r, "WinCondition", {300, 130}, {800, 44}, 28);
  w->t_silver = Text(r, "Silver", {300, 80}, {800, 44}, 28);
  // Tall and aligned to the top left, so several lines of figures fill it downwards from a fixed
  // first line.
  w->t_stats = Text(r, "Stats", {300, -40}, {800, 180}, 28, engine::TextAlignment::TopLeft);
  w->t_author = Text(r, "Author", {300, -160}, {800, 40}, 24);
  w->t_completed = Text(r, "Completed", {300, -210}, {800, 44}, 30);
  w->t_reward = Text(r, "Reward", {300, -260}, {800, 44}, 28);
  w->t_leaderboards = Text(r, "Leaderboards", {300, -320}, {800, 40}, 22);
  return w;
}

// Builds the track name between two arrow buttons. Unlike the two windows its root is left active
// and has no background, so it shows whenever its parent does.
MusicSelectionUi* RunSetupWindows::BuildJukebox(engine::Transform& parent) {
  engine::RectTransform* root = Rect(parent, "MusicSelectionUi", {0, 0}, {520, 70});
  auto* jukebox = root->gameObject().AddComponent<MusicSelectionUi>();
  jukebox->t_trackName =
      Text(root->transform(), "TrackName", {0, 0}, {360, 60}, 30, engine::TextAlignment::Center);
  // Both listeners copy this one handle, so neither arrow touches a jukebox that has been
  // destroyed.
  engine::Handle<MusicSelectionUi> handle = jukebox;
  // The label reaches 180 to either side and the arrows start at 225 - 30 = 195, so a gap of 15
  // keeps them apart.
  TextButton(root->transform(), "Previous", "<", {-225, 0}, {60, 60})->GetButton()->AddListener([handle] {
    if (MusicSelectionUi* j = handle.get()) j->Flip(-1);
  });
  TextButton(root->transform(), "Next", ">", {225, 0}, {60, 60})->GetButton()->AddListener([handle] {
    if (MusicSelectionUi* j = handle.get()) j->Flip(+1);
  });
  return jukebox;
}
