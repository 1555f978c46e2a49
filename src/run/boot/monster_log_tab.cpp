/*
 * Builds the monster log inside a menu tab entirely in code: a paged list on the left, a detail
 * panel on the right and a live enemy preview. Small helpers create rectangles, labels, fills and
 * page buttons, and BuildLogsTab wires the results into LogsUi, LogsDisplayEnemy and EnemyDisplay,
 * which hold the pointers. The preview is a real model far from the scenery; its own camera draws
 * it into a render texture that the panel's display also holds. A reserved layer keeps that model
 * out of the other cameras, so those cameras must exist before the tab is built.
 */
#include "run/boot/monster_log_tab.h"

#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/ui_animation_components.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/monster_log.h"
#include "ui/menus/navigation.h"

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

constexpr Color kPanel{0.06f, 0.07f, 0.10f, 0.82f};
constexpr Color kEntry{0.16f, 0.18f, 0.24f, 1};
constexpr Color kEntryHover{0.30f, 0.33f, 0.44f, 1};
// Where the preview enemy stands: far below the scenery, drawn only by the preview camera.
constexpr engine::Vector3 kPreviewSpot{0, -400, 0};

// Both anchors sit on one point, so sizeDelta is the plain width and height and does not stretch
// with the parent. The position is the offset from that anchor to the pivot.
RectTransform* Rect(Transform& parent, const std::string& name, Vector2 anchor, Vector2 pivot,
                    Vector2 position, Vector2 size) {
  RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

// Labels are centred on the parent and take no raycasts, so text lying on a button does not catch
// the clicks meant for it.
engine::Label* Text(Transform& parent, const std::string& name, Vector2 position, Vector2 size,
                    float fontSize, engine::TextAlignment alignment = engine::TextAlignment::Left) {
  RectTransform* r = Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  engine::Label* l = r->gameObject().AddComponent<engine::Label>();
  l->fontSize = fontSize;
  l->alignment = alignment;
  l->raycastTarget = false;
  return l;
}

// Leaves the image's raycast setting alone; callers switch it off for decoration and keep it for
// button backgrounds.
engine::Image* Fill(RectTransform& r, Color color) {
  engine::Image* i = r.gameObject().AddComponent<engine::Image>();
  i->color = color;
  return i;
}

// The one background image serves both the button, as its target graphic, and MyButtonNormal, so
// the two act on the same picture.
MyButtonNormal* PageButton(Transform& parent, const char* name, const char* text, Vector2 position) {
  RectTransform* r = Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {90, 70});
  engine::Image* bg = Fill(*r, kEntry);
  engine::Button* b = r->gameObject().AddComponent<engine::Button>();
  b->targetGraphic = bg;
  MyButtonNormal* mb = r->gameObject().AddComponent<MyButtonNormal>();
  mb->background = bg;
  Text(r->transform(), "Text", {0, 0}, {90, 70}, 40, engine::TextAlignment::Center)->SetText(text);
  return mb;
}

// The layer the preview draws on, named on the first free slot from 12 (the stage scenes leave it).
int PreviewLayer() {
  // A layer already named by an earlier build is found here and reused; the search then does not
  // run, so rebuilding the menu takes no second slot.
  int layer = engine::LayerMask::NameToLayer(EnemyDisplay::layerName);
  for (int candidate = 12; layer < 0 && candidate < 32; ++candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() &&
        engine::LayerMask::SetLayerName(candidate, EnemyDisplay::layerName))
      layer = candidate;
  // Still negative when no slot from 12 to 31 could be named; the caller must test for that before
  // shifting by it.
  return layer;
}

}  // namespace

LogsUi* BuildLogsTab(engine::GameObject& tab) {
  Transform& t = tab.transform();
  // The board is 1500 wide, so it spans -750 to 750. The list, centred at -380 and 640 wide,
  // covers -700 to -60, and the detail panel, centred at 360 and 700 wide, covers 10 to 710.
  // Widening either one means moving the other.
  RectTransform* board = Rect(t, "MonsterLog", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1500, 820});
  Fill(*board, kPanel);
  LogsUi* logs = board->gameObject().AddComponent<LogsUi>();
  logs->t_title = Text(board->transform(), "Title", {0, 360}, {1400, 70}, 52, engine::TextAlignment::Center);

  // The list: 530 high with 100-high entries, five a page, laid out top-down.
  RectTransform* list = Rect(board->transform(), "List", {0.5f, 0.5f}, {0.5f, 0.5f}, {-380, 10}, {640, 530});
  engine::VerticalLayoutGroup* column = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  // Entries keep the height given to them below. Five of 100 take 500 of the 530, and a sixth
  // would not fit.
  column->childControlHeight = false;
  column->childForceExpandWidth = true;
  column->childAlignment = engine::TextAlignment::Top;
  logs->content = list;
  RectTransform* entry = Rect(list->transform(), "Entry", {0.5f, 1}, {0.5f, 1}, {0, 0}, {640, 100});
  entry->gameObject().AddComponent<LogEntryPrefab>();
  engine::Image* entryBg = Fill(*entry, kEntry);
  engine::Button* entryButton = entry->gameObject().AddComponent<engine::Button>();
  entryButton->targetGraphic = entryBg;
  MyButtonLog* log = entry->gameObject().AddComponent<MyButtonLog>();
  log->background = entryBg;
  log->defaultColor = kEntry;
  log->hoverColor = kEntryHover;
  log->t_enemyName = Text(entry->transform(), "Name", {10, 0}, {560, 90}, 38);
  RectTransform* alert = Rect(entry->transform(), "ClaimAlert", {1, 0.5f}, {0.5f, 0.5f}, {-40, 0}, {34, 34});
  Fill(*alert, Color(1, 0.78f, 0.15f, 1))->raycastTarget = false;
  alert->gameObject().AddComponent<AnimateUi>();
  log->claimAlert = &alert->gameObject();
  // Shares the claim alert's place, 40 in from the right edge, so the two icons would overlap if
  // shown together.
  RectTransform* logged = Rect(entry->transform(), "Logged", {1, 0.5f}, {0.5f, 0.5f}, {-40, 0}, {30, 30});
  Fill(*logged, Color(0.3f, 0.9f, 0.35f, 1))->raycastTarget = false;
  log->greenLoggedIcon = &logged->gameObject();
  logs->entryPrefab = entry;

  MyButtonNormal* previous = PageButton(board->transform(), "PagePrevious", "<", {-560, -320});
  MyButtonNormal* next = PageButton(board->transform(), "PageNext", ">", {-200, -320});
  // The listeners hold a handle and not the raw pointer, so a click that arrives after the log is
  // destroyed does nothing.
  engine::Handle<LogsUi> handle = logs;
  previous->GetButton()->AddListener([handle] {
    if (LogsUi* l = handle.get()) l->FlipPage(-1);
  });
  next->GetButton()->AddListener([handle] {
    if (LogsUi* l = handle.get()) l->FlipPage(1);
  });
  logs->t_pages =
      Text(board->transform(), "Pages", {-380, -320}, {180, 70}, 40, engine::TextAlignment::Center);
  TabsExplicitNavigation* nav = board->gameObject().AddComponent<TabsExplicitNavigation>();
  nav->content = &list->transform();
  // Added from left to right, as they stand on the board.
  nav->bottomButtons.emplace_back(static_cast<engine::Selectable*>(previous->GetButton()));
  nav->bottomButtons.emplace_back(static_cast<engine::Selectable*>(next->GetButton()));
  nav->manualRefresh = true;
  logs->entryNavigation = nav;

  // The detail panel on the right.
  RectTransform* detail =
      Rect(board->transform(), "Detail", {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 0}, {700, 700});
  LogsDisplayEnemy* display = detail->gameObject().AddComponent<LogsDisplayEnemy>();
  Transform& d = detail->transform();
  display->t_enemyName = Text(d, "EnemyName", {0, 310}, {680, 60}, 46, engine::TextAlignment::Center);
  RectTransform* previewBox = Rect(d, "Preview", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {360, 360});
  engine::RawImage* preview = previewBox->gameObject().AddComponent<engine::RawImage>();
  preview->raycastTarget = false;
  display->enemyRenderer = preview;
  display->t_enemyDescription =
      Text(d, "Description", {0, -60}, {680, 40}, 26, engine::TextAlignment::Center);
  display->t_enemyStats = Text(d, "Stats", {-170, -100}, {340, 40}, 26);
  display->t_enemyMaps = Text(d, "Maps", {170, -100}, {340, 40}, 26);
  display->t_killsCounter = Text(d, "Kills", {-170, -150}, {340, 50}, 34);
  display->t_challengeCounter =
      Text(d, "Challenge", {170, -150}, {340, 50}, 34, engine::TextAlignment::Right);
  RectTransform* barBack = Rect(d, "BarBack", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -205}, {640, 30});
  Fill(*barBack, Color(0.12f, 0.12f, 0.15f, 1))->raycastTarget = false;
  // Anchor and pivot both sit on the left edge, so a change of width grows or shrinks the bar from
  // the right: 320 would fill the left half of the 640 backing.
  RectTransform* bar = Rect(barBack->transform(), "Bar", {0, 0.5f}, {0, 0.5f}, {0, 0}, {640, 30});
  engine::Image* barImage = Fill(*bar, Color(0.95f, 0.75f, 0.2f, 1));
  barImage->raycastTarget = false;
  display->barProgress = barImage;
  for (int i = 0; i < 6; ++i) {
    // The dots are centred as a row: x runs -125, -75, -25, 25, 75, 125. Another number of dots
    // needs another start, 25 to the left for each dot added.
    RectTransform* dot = Rect(d, "Dot" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f},
                              {-125.0f + 50.0f * static_cast<float>(i), -255}, {30, 30});
    engine::Image* dotImage = Fill(*dot, display->dotColorIncomplete);
    dotImage->raycastTarget = false;
    display->challengeProgress.emplace_back(dotImage);
  }
  RectTransform* coin = Rect(d, "RewardCoin", {0.5f, 0.5f}, {0.5f, 0.5f}, {-60, -310}, {44, 44});
  engine::Image* coinImage = Fill(*coin, Color(0.85f, 0.88f, 0.95f, 1));
  coinImage->raycastTarget = false;
  coin->gameObject().AddComponent<ScaleOnAwake>();
  display->i_rewardCoin = coinImage;
  display->t_reward = Text(d, "Reward", {40, -310}, {140, 50}, 38);
  // If the material cannot be created, the display's field is simply left as it was; the texture
  // below is handled the same way.
  if (engine::Material* rainbow = engine::Material::Create("Quillrun/UnlitTransparent")) {
    rainbow->SetName("LogRainbow");
    rainbow->SetColor(Color(1, 0.45f, 0.95f, 1));
    display->rainbow = rainbow;
  }
  // A plain dark tile, 8 by 8 pixels of one colour, handed to the display as its texture for
  // unknown enemies.
  if (auto unknown = engine::Texture2D::Create(8, 8); unknown) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) (*unknown)->SetPixel(x, y, Color(0.1f, 0.1f, 0.12f, 1));
    (*unknown)->Apply();
    (*unknown)->SetName("UnknownEnemy");
    display->unknownTexture = *unknown;
  }
  logs->logDisplay = display;

  // The preview: the enemy's walk under a camera of its own that draws only the preview layer into
  // the texture the panel shows; every other camera leaves that layer out.
  const int layer = PreviewLayer();
  // Model and camera hang under the tab, so they belong to it and go when it is destroyed.
  engine::GameObject* stage = engine::GameObject::Create("EnemyPreview", &tab.transform());
  engine::GameObject* model = engine::GameObject::Create("PreviewEnemy", &stage->transform());
  // Set as a world position, because the parents lie in the user interface and their own place
  // must not shift the model.
  model->transform().SetPosition(kPreviewSpot);
  model->AddComponent<engine::MeshFilter>();
  engine::MeshRenderer* renderer = model->AddComponent<engine::MeshRenderer>();
  AnimatedMesh* walk = model->AddComponent<AnimatedMesh>();
  engine::GameObject* camObject = engine::GameObject::Create("PreviewCamera", &stage->transform());
  camObject->transform().SetPosition(kPreviewSpot + engine::Vector3(0, 0.6f, -4));
  camObject->transform().LookAt(kPreviewSpot);
  engine::Camera* cam = camObject->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.08f, 0.09f, 0.13f, 1);
  cam->fieldOfView = 40;
  cam->depth = -10;
  // Camera and display must get the same texture: one draws into it, the other shows it. If it
  // cannot be created, both go without.
  if (auto target = engine::RenderTexture::Create(512, 512); target) {
    (*target)->SetName("EnemyPreviewTexture");
    cam->targetTexture = *target;
    display->renderTexture = *target;
  }
  // Without a free layer the masks stay untouched, as a shift by a negative number is undefined;
  // only the distance then keeps the model apart from the scenery.
  if (layer >= 0) {
    model->SetLayer(layer);
    // The mask has one bit per layer: layer 12 gives 4096. This camera keeps just that bit, and
    // the loop clears it from the others without touching the rest of their masks.
    cam->cullingMask = 1 << layer;
    for (engine::Camera* other : engine::Camera::allCameras())
      if (other != cam) other->cullingMask &= ~(1 << layer);
  }
  EnemyDisplay* enemyDisplay = stage->AddComponent<EnemyDisplay>();
  enemyDisplay->animatedMesh = walk;
  enemyDisplay->meshRenderer = renderer;
  enemyDisplay->camera = cam;
  enemyDisplay->cameraDistance = 1.2f;
  return logs;
}
