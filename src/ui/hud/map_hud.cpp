/*
 * Builds the stage HUD's guidance parts as object trees in code and hands the finished scripts to
 * the objects that use them. BuildMapHud runs one builder per part under `ui.hud`; a builder keeps
 * the object with the part's script switched off until its fields are filled, then switches it on.
 * AddMinimapCamera works apart from them, on the player, and joins its picture to the corner view
 * through MinimapUi::Instance. Both map cameras render into textures that RawImages show, and
 * layer masks decide what each camera sees.
 */
#include "ui/hud/map_hud.h"

#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/debug_ui.h"
#include "ui/hud/full_map.h"
#include "ui/hud/input_tip_ui.h"
#include "ui/hud/minimap.h"
#include "ui/hud/objective_arrow.h"
#include "ui/hud/objective_ui.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/pause_window.h"
#include "ui/hud/stats_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

using engine::Color;
using engine::Vector2;

// Pins a rect to one point of its parent by giving both anchors the same value, so `size` is its
// real size. A negative `pivot.x`, the default, reuses the anchor as the pivot: anchor {1, 1} with
// position {-40, -120} puts the rect's own top right corner 40 left of and 120 below the parent's.
engine::RectTransform* Place(engine::Transform& parent, const char* name, Vector2 anchor, Vector2 position,
                             Vector2 size, Vector2 pivot = {-1, -1}) {
  engine::RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = pivot.x < 0 ? anchor : pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

// The pivot equals the anchor, so a box hung on an edge or corner grows inwards from it. It takes
// no pointer hits, and without a sprite name or a default sheet it stays a plain coloured
// rectangle.
engine::Image* Box(engine::Transform& parent, const char* name, Vector2 anchor, Vector2 position,
                   Vector2 size, Color color, const char* sprite = nullptr) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(parent, name);
  engine::RectTransform* r = image->rectTransform();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = anchor;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  image->color = color;
  image->raycastTarget = false;
  if (sprite)
    if (engine::SpriteAsset* sheet = engine::SpriteAsset::defaultAsset()) image->sprite = sheet->Find(sprite);
  return image;
}

// A quad (its face up once turned 90 degrees about x) drawn with `material`.
engine::GameObject* QuadObject(const char* name, engine::Material* material) {
  engine::GameObject* quad = engine::GameObject::Create(name);
  quad->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Quad);
  // The material is shared, so a caller can go on setting its colour and texture after the quad
  // exists, as `flat` in AddMinimapCamera does.
  quad->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return quad;
}

engine::AudioSource* Sound(engine::Transform& parent, const char* name, const char* clip) {
  auto* source = engine::GameObject::Create(name, &parent)->AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Find(clip);
  return source;
}

engine::LocalizedString HudText(const char* key) {
  return engine::LocalizedString("Game_HUD", key);
}

// The list on the left under the counters; each row is a box with its tick and its text, sized to
// the text, and slides in from beyond the screen's edge.
void BuildObjectives(engine::Transform& hud, UiManager& ui) {
  engine::RectTransform* root = Place(hud, "ObjectiveUi", {0, 1}, {40, -250}, {700, 400});
  root->gameObject().SetActive(false);
  auto* list = root->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  list->spacing = 8;
  list->childControlWidth = false;
  list->childControlHeight = false;
  auto* objectives = root->gameObject().AddComponent<ObjectiveUi>();

  // The row is a template: it stays inactive and ObjectiveUi receives it as `objectivePrefab`. Its
  // pivot is on the left edge, so a change of width moves only the right edge.
  engine::RectTransform* row = Place(root->transform(), "Objective", {0, 1}, {0, 0}, {300, 44}, {0, 0.5f});
  row->gameObject().SetActive(false);
  auto* prefab = row->gameObject().AddComponent<ObjectivePrefabUi>();
  auto* content = row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  content->spacing = 10;
  content->padding.right = 14;
  content->childAlignment = engine::TextAlignment::Left;
  content->childControlWidth = false;
  content->childControlHeight = false;
  // The row's width follows from its contents: the box at 32, the gap of 10, a text 200 wide and
  // the right padding of 14 come to 256, plus any left padding. The tick is a child of the box and
  // adds nothing.
  auto* fitter = row->gameObject().AddComponent<engine::ContentSizeFitter>();
  fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  engine::Image* overlay = Box(row->transform(), "Overlay", {0, 0}, {0, 0}, {0, 0}, Color(0, 0, 0, 1));
  overlay->rectTransform()->Stretch();
  // Without this the layout group would place the background as the row's first item instead of
  // leaving it stretched over the row. It is made first so that box and text draw over it.
  overlay->gameObject().AddComponent<engine::LayoutElement>()->ignoreLayout = true;
  engine::Image* box = Box(row->transform(), "CheckBox", {0, 0.5f}, {0, 0}, {32, 32},
                           Color(0.85f, 0.85f, 0.85f, 1), "objective_box");
  engine::Image* tick = Box(box->transform(), "CheckMark", {0.5f, 0.5f}, {0, 0}, {32, 32},
                            Color(0.3f, 1, 0.35f, 1), "objective_tick");
  tick->gameObject().SetActive(false);
  engine::Label* text = engine::ui::CreateChild<engine::Label>(row->transform(), "Text");
  text->fontSize = 26;
  text->alignment = engine::TextAlignment::Left;
  text->enableWordWrapping = false;
  text->raycastTarget = false;
  text->rectTransform()->sizeDelta = {200, 40};
  auto* sizer = text->gameObject().AddComponent<TextSizer>();
  sizer->Text = text;
  sizer->ControlAxes = TextSizer::Mode::Horizontal;
  prefab->checkBox = &box->gameObject();
  prefab->checkMark = &tick->gameObject();
  prefab->t_objective = text;
  prefab->content = content;
  prefab->textSizer = sizer;
  prefab->overlay = overlay;

  objectives->objectivePrefab = &row->gameObject();
  objectives->a_new = Sound(root->transform(), "NewObjective", "ui_input_set");
  objectives->a_complete = Sound(root->transform(), "CompleteObjective", "purchase");
  objectives->findBoss = HudText("OBJECTIVE_FIND_BOSS");
  objectives->defeatBoss = HudText("OBJECTIVE_DEFEAT_BOSS");
  objectives->defeatBossFinal = HudText("OBJECTIVE_DEFEAT_BOSS_FINAL");
  objectives->survive = HudText("OBJECTIVE_SURVIVE");
  objectives->enterPortal = HudText("OBJECTIVE_ENTER_PORTAL");
  objectives->graveyardCryptEscape = HudText("OBJECTIVE_GRAVEYARD_CRYPT_ESCAPE");
  objectives->graveyardCryptKeys = HudText("OBJECTIVE_GRAVEYARD_CRYPT_KEYS");
  objectives->graveyardFindCrypt = HudText("OBJECTIVE_GRAVEYARD_FIND_CRYPT");
  root->gameObject().SetActive(true);
  ui.objective = objectives;
}

// The marker moves over the whole HUD; its art points down at the place.
void BuildObjectiveArrow(engine::Transform& hud, UiManager& ui) {
  engine::RectTransform* area = Place(hud, "ObjectiveArrow", {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The zero-size rect is spread over the whole HUD here and also serves as `canvasRect`, so the
  // arrow has the full area as its frame of reference.
  area->Stretch();
  area->gameObject().SetActive(false);
  auto* arrow = area->gameObject().AddComponent<ObjectiveArrow>();
  engine::Image* marker = Box(area->transform(), "TutorialArrow", {0.5f, 0.5f}, {0, 0}, {56, 56},
                              Color(1, 0.85f, 0.2f, 1), "objective_arrow");
  arrow->tutorialArrow = marker->rectTransform();
  arrow->canvasRect = area;
  area->gameObject().SetActive(true);
  ui.objectiveArrow = arrow;
}

// One text row pinned to the parent's top left corner, with `y` negative downwards. Rows are 30
// high, so BuildDebugUi spaces them at 0, -30 and -60, using 90 of its panel's 100.
engine::Label* Line(engine::Transform& parent, const char* name, float y) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(parent, name);
  engine::RectTransform* r = label->rectTransform();
  r->anchorMin = r->anchorMax = r->pivot = {0, 1};
  r->anchoredPosition = {0, y};
  r->sizeDelta = {320, 30};
  label->fontSize = 24;
  label->alignment = engine::TextAlignment::Left;
  label->enableWordWrapping = false;
  label->raycastTarget = false;
  return label;
}

// The corner view: the camera's picture in a round frame, the compass ring with its letters, and
// the static that covers it when jammed.
void BuildMinimap(engine::Transform& hud) {
  engine::RectTransform* root = Place(hud, "MinimapUi", {1, 1}, {-40, -120}, {220, 220});
  root->gameObject().SetActive(false);
  auto* minimap = root->gameObject().AddComponent<MinimapUi>();
  // Later siblings cover earlier ones, so the order is back, ring, picture, static. The ring is
  // 262 across and the picture 212, which leaves a rim of 25 on each side.
  Box(root->transform(), "Back", {0.5f, 0.5f}, {0, 0}, {228, 228}, Color(0, 0, 0, 0.8f), "minimap_frame");
  // The ring lies under the picture, its rim showing around it.
  engine::Image* ring = Box(root->transform(), "Compass", {0.5f, 0.5f}, {0, 0}, {262, 262},
                            Color(0.9f, 0.85f, 0.7f, 1), "minimap_compass");
  minimap->border = ring->rectTransform();
  engine::RawImage* view = engine::ui::CreateChild<engine::RawImage>(root->transform(), "View");
  view->rectTransform()->sizeDelta = {212, 212};
  view->raycastTarget = false;
  minimap->view = view;
  struct Letter {
    const char* text;
    Vector2 at;
  } letters[] = {{"N", {0, 120}}, {"E", {120, 0}}, {"S", {0, -120}}, {"W", {-120, 0}}};
  for (const Letter& l : letters) {
    // The letters are children of the ring, so turning `border` carries them round. At 120 from
    // the centre they sit on the rim, between the picture's edge at 106 and the ring's at 131.
    engine::Label* letter = engine::ui::CreateChild<engine::Label>(ring->transform(), l.text);
    letter->rectTransform()->anchoredPosition = l.at;
    letter->rectTransform()->sizeDelta = {30, 30};
    letter->fontSize = 22;
    letter->alignment = engine::TextAlignment::Center;
    letter->raycastTarget = false;
    letter->SetText(l.text);
    minimap->directionLetters.emplace_back(&letter->transform());
  }
  engine::Image* jammer = Box(root->transform(), "Jammer", {0.5f, 0.5f}, {0, 0}, {212, 212},
                              Color(0.55f, 0.5f, 0.45f, 0.95f), "minimap_static");
  jammer->SetEnabled(false);
  minimap->jammer = jammer;
  root->gameObject().SetActive(true);
}

// A display of the map picture: it counts as an open map while shown.
engine::RawImage* MapPicture(engine::Transform& parent, const char* name, Vector2 position, float size,
                             engine::Texture* picture) {
  engine::RawImage* image = engine::ui::CreateChild<engine::RawImage>(parent, name);
  image->rectTransform()->anchoredPosition = position;
  image->rectTransform()->sizeDelta = {size, size};
  image->raycastTarget = false;
  image->texture = picture;
  image->gameObject().AddComponent<FullMapUi>();
  return image;
}

// The map camera high over the stage draws it and the fog plane into one picture, shown by the
// hold overlay (with the stats panel) and by the pause window's map page.
void BuildFullMap(engine::Transform& hud, UiManager& ui) {
  // The map and its camera sit on the HUD root, which is active from the stage's start: the
  // HUD proper may still be hidden when the stage finishes generating.
  engine::Transform& root = ui.transform();
  engine::GameObject* holder = engine::GameObject::Create("FullMap", &root);
  holder->SetActive(false);
  auto* map = holder->AddComponent<FullMap>();

  // Looking straight down from 1000 with a far plane of 2000, the camera reaches heights down to
  // -1000. A half-height of 500 covers 1000 by 1000 units in the square picture, so a pixel of the
  // 512 texture is about 2 units wide.
  engine::GameObject* cameraObject = engine::GameObject::Create("MapCamera", &root);
  cameraObject->transform().SetPosition({0, 1000, 0});
  cameraObject->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 500;
  camera->farClipPlane = 2000;
  camera->depth = -20;
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = Color(0.02f, 0.02f, 0.03f, 1);
  // Everything is drawn except the minimap layer and the UI; the fog plane's layer is then set
  // explicitly, so it is in the mask whatever the bracket removed. `~` applies to the bracket
  // alone.
  camera->cullingMask =
      ~(1 << MinimapLayer() | 1 << engine::LayerMask::NameToLayer("UI")) | 1 << FullMapLayer();
  if (auto texture = engine::RenderTexture::Create(512, 512, 24); texture) {
    texture.value()->SetName("FullMapPicture");
    camera->targetTexture = texture.value();
  }
  camera->SetEnabled(false);  // on while a map is shown
  map->mapCamera = camera;

  engine::Material* fog = engine::Material::Create("Quillrun/MapFog");
  engine::GameObject* plane = QuadObject("MapFogPlane", fog);
  plane->SetLayer(FullMapLayer());
  plane->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  map->mapMaterial = fog;
  map->fogPlane = &plane->transform();

  engine::RectTransform* overlay = Place(hud, "FullMapOverlay", {0.5f, 0.5f}, {0, 0}, {0, 0});
  overlay->Stretch();
  Box(overlay->transform(), "Shade", {0.5f, 0.5f}, {0, 0}, {4000, 4000}, Color(0, 0, 0, 0.55f));
  // Shifted left by 260, the 820 wide picture runs from -670 to 150 and leaves room on the right
  // for the stats panel.
  MapPicture(overlay->transform(), "FullMapView", {-260, 0}, 820, camera->targetTexture.get());
  overlay->gameObject().SetActive(false);
  map->mapDisplayTransform = &overlay->gameObject();
  // The panel is a child of the HUD, not of the overlay, so hiding the overlay does not hide it;
  // FullMap gets it as a separate window, and it starts off too.
  StatsUi* stats = BuildStatsPanel(hud, {640, -40});
  if (stats) {
    stats->gameObject().SetActive(false);
    map->statsWindow = &stats->gameObject();
  }
  // The pause window must be built before this point: with no `ui.pause` or no map page, the
  // picture is left out there and the hold overlay is unaffected. Both views share the camera's
  // one texture.
  if (PauseUi* pause = ui.pause.get())
    if (engine::GameObject* page = pause->map.get())
      MapPicture(page->transform(), "PauseMapView", {0, 0}, 560, camera->targetTexture.get());
  holder->SetActive(true);
}

void BuildInputTips(engine::Transform& hud) {
  engine::RectTransform* root = Place(hud, "InputTipUi", {0.5f, 0}, {0, 230}, {640, 70});
  root->gameObject().SetActive(false);
  auto* tips = root->gameObject().AddComponent<InputTipUi>();
  Box(root->transform(), "Back", {0.5f, 0.5f}, {0, 0}, {640, 70}, Color(0, 0, 0, 0.65f));
  // Glyph and text share the 640 wide bar without touching: the glyph slot spans 16 to 316, and
  // the text, hung on the right edge, spans 334 to 624.
  engine::RectTransform* glyph = Place(root->transform(), "Glyph", {0, 0.5f}, {16, 0}, {300, 54});
  tips->glyphSlot = &glyph->gameObject();
  engine::Label* text = engine::ui::CreateChild<engine::Label>(root->transform(), "Tip");
  text->rectTransform()->anchorMin = text->rectTransform()->anchorMax =
      text->rectTransform()->pivot = {1, 0.5f};
  text->rectTransform()->anchoredPosition = {-16, 0};
  text->rectTransform()->sizeDelta = {290, 54};
  text->fontSize = 32;
  text->alignment = engine::TextAlignment::Left;
  text->raycastTarget = false;
  tips->t_tip = text;
  tips->group = root->gameObject().AddComponent<engine::CanvasGroup>();
  // Opacity hides the tip at the start, not inactivity: the root is switched on below, so
  // InputTipUi is active while nothing is seen.
  tips->group->alpha = 0;
  tips->audio = Sound(root->transform(), "TipSound", "ui_select");
  root->gameObject().SetActive(true);
}

void BuildDebugUi(engine::Transform& hud) {
  engine::RectTransform* root = Place(hud, "DebugUI", {0, 1}, {12, -8}, {320, 100});
  root->gameObject().SetActive(false);
  auto* debug = root->gameObject().AddComponent<DebugUI>();
  debug->t_fps = Line(root->transform(), "Fps", 0);
  debug->t_speed = Line(root->transform(), "Speed", -30);
  debug->t_ram = Line(root->transform(), "Ram", -60);
  root->gameObject().SetActive(true);
}

}  // namespace

// Finds the layer by name or claims a free one, so later calls return the index the first one
// claimed. The search runs from 30 down to 8: if 30 already has a name and 29 has none, the result
// is 29. A slot that refuses the name is passed over, and with none left the result is 0.
int FullMapLayer() {
  static constexpr const char* kName = "FullMap";
  const int existing = engine::LayerMask::NameToLayer(kName);
  if (existing >= 0) return existing;
  for (int candidate = 30; candidate >= 8; --candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() &&
        engine::LayerMask::SetLayerName(candidate, kName))
      return candidate;
  return 0;
}

// With the two layers at 30 and 29 this is 0x60000000. A call also claims the full map's layer if
// nothing has done so yet.
int MapViewLayersMask() {
  return 1 << MinimapLayer() | 1 << FullMapLayer();
}

// Call it once `ui.hud` is set and the pause window is built: without the HUD object nothing is
// made, and BuildFullMap reads `ui.pause` only during this call.
void BuildMapHud(UiManager& ui) {
  engine::GameObject* hudObject = ui.hud.get();
  if (!hudObject) return;
  engine::Transform& hud = hudObject->transform();
  BuildObjectives(hud, ui);
  BuildObjectiveArrow(hud, ui);
  BuildMinimap(hud);
  BuildFullMap(hud, ui);
  BuildInputTips(hud);
  BuildDebugUi(hud);
}

MinimapCamera* AddMinimapCamera(engine::GameObject& player) {
  // Inactive children are searched too, so a switched-off camera is found and no second one is
  // made. A repeat call ends here and leaves the corner view's texture as it is.
  if (auto* existing = player.GetComponentInChildren<MinimapCamera>(true)) return existing;
  const int layer = MinimapLayer();
  engine::GameObject* cameraObject = engine::GameObject::Create("MinimapCamera", &player.transform());
  cameraObject->SetActive(false);
  cameraObject->transform().SetLocalPosition({0, 80, 0});
  cameraObject->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 70;  // the view radius
  camera->farClipPlane = 400;
  camera->depth = -10;
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = Color(0.05f, 0.07f, 0.06f, 1);
  camera->cullingMask = 1 << layer;
  if (auto texture = engine::RenderTexture::Create(256, 256, 24); texture) {
    texture.value()->SetName("MinimapPicture");
    camera->targetTexture = texture.value();
  }
  auto* script = cameraObject->AddComponent<MinimapCamera>();
  script->minimapCamera = camera;

  // Makes one flat quad on the minimap layer with a material of its own, so tint and sprite
  // cut-out are set per icon. With a null parent the quad stays at the scene's root.
  auto flat = [&](const char* name, engine::Transform* parent, Color color, engine::Vector3 scale,
                  const char* sprite) {
    engine::Material* material = engine::Material::Create("Quillrun/UnlitTransparent");
    engine::GameObject* quad = QuadObject(name, material);
    if (parent) quad->transform().SetParent(parent, false);
    quad->SetLayer(layer);
    quad->transform().SetLocalScale(scale);
    // Set after parenting and as a world rotation, so the quad lies flat whatever the parent's
    // rotation is at this moment.
    quad->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
    material->SetColor("_Color", color);
    if (sprite)
      if (engine::SpriteAsset* sheet = engine::SpriteAsset::defaultAsset())
        if (const engine::Sprite* s = sheet->Find(sprite)) {
          // The sheet's whole texture goes on the quad, and scale and offset cut out the sprite:
          // with uv x 0.25 and width 0.125 the quad shows the sheet from 0.25 to 0.375. If the
          // sprite is not found, the quad keeps just its colour.
          material->SetMainTexture(s->texture.get());
          material->SetTextureScale("_MainTex", {s->uv().width, s->uv().height});
          material->SetTextureOffset("_MainTex", {s->uv().x, s->uv().y});
        }
    return quad;
  };
  // The player's marker lies just above the ground copy, its point along the look.
  engine::GameObject* marker =
      flat("MinimapPlayerMarker", &player.transform(), Color(1, 1, 1, 1), {9, 9, 9}, "minimap_player");
  marker->transform().SetLocalPosition({0, 30, 0});
  script->playerIcon = marker;

  engine::GameObject* arrow =
      flat("MinimapRimArrow", nullptr, Color(1, 0, 0, 1), {10, 10, 10}, "minimap_arrow");
  // The arrow and the enemy icon are templates, so they stay inactive and are handed to the script
  // as prefabs.
  arrow->SetActive(false);
  auto* rim = arrow->AddComponent<Camera::MinimapArrow>();
  rim->arrowRenderer = arrow->GetComponent<engine::MeshRenderer>();
  script->arrowPrefab = arrow;

  engine::GameObject* enemyIcon =
      flat("MinimapEnemyIcon", nullptr, Color(1, 0.35f, 0.3f, 1), {4, 4, 4}, "minimap_enemy");
  enemyIcon->SetActive(false);
  script->enemyIconPrefab = enemyIcon;

  cameraObject->SetActive(true);
  // The link to the HUD is made from this side, so the corner view must exist by now; otherwise no
  // picture is attached here.
  if (MinimapUi* ui = MinimapUi::Instance.get())
    if (engine::RawImage* view = ui->view.get()) view->texture = camera->targetTexture.get();
  return script;
}
