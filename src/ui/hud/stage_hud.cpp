/*
 * Assembles the stage HUD in code. BuildStageHud hangs a group of widgets per feature under the
 * HUD object or the UI root, and AddZapBar hangs a world-space bar on the player. The helpers at
 * the top make rects, images, labels and sounds; the Build functions combine them, store the
 * pieces in the fields of the feature's component and, except for the stage title, switch the
 * group on once it is wired. Later siblings draw over earlier ones, so the order of creation is
 * also the order of layers. Components that other code must reach are handed to UiManager.
 */
#include "ui/hud/stage_hud.h"

#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/achievement_popup.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/boss_rows.h"
#include "ui/hud/color_filter_ui.h"
#include "ui/hud/crosshair_ui.h"
#include "ui/hud/gold_filter_ui.h"
#include "ui/hud/water_filter_ui.h"
#include "ui/hud/health_ui.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/hud_timers.h"
#include "ui/hud/map_hud.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/map_title.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/shrine_information_ui.h"
#include "ui/hud/shrine_logs.h"
#include "ui/hud/xp_and_gold.h"

namespace {

using engine::Color;
using engine::Vector2;

// A rect pinned at `anchor` of its parent (0..1 each way), its pivot there too.
engine::RectTransform* Place(engine::Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
  engine::RectTransform* r = engine::ui::CreateChild(parent, name);
  r->anchorMin = r->anchorMax = anchor;
  // With pivot and anchor equal, position is the gap between the same point of both rects: anchor
  // {1, 1} with position {-40, -20} puts the rect's top right corner 40 left of and 20 below the
  // parent's.
  r->pivot = anchor;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return r;
}

engine::Image* Box(engine::Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                   Color color, Vector2 pivot = {-1, -1}) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(parent, name);
  engine::RectTransform* r = image->rectTransform();
  r->anchorMin = r->anchorMax = anchor;
  // A negative x means that no pivot was passed, and the anchor then serves as the pivot, as in
  // Place.
  r->pivot = pivot.x < 0 ? anchor : pivot;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  image->color = color;
  // HUD images must not catch the pointer, or they would block the windows and buttons beneath
  // them.
  image->raycastTarget = false;
  return image;
}

// A bar's fill: stretched over its back and scaled from its left end.
engine::Image* Fill(engine::Transform& back, const char* name, Color color) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(back, name);
  engine::RectTransform* r = image->rectTransform();
  r->Stretch();
  // The pivot on the left edge keeps that end still while the x scale changes: on a back 460 wide,
  // a scale of 0.25 leaves the left 115 filled. Callers set the bar's amount through the scale,
  // not through the width.
  r->pivot = {0, 0.5f};
  image->color = color;
  image->raycastTarget = false;
  return image;
}

engine::Label* Text(engine::Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                    float fontSize, engine::TextAlignment alignment = engine::TextAlignment::Center) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(parent, name);
  engine::RectTransform* r = label->rectTransform();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = anchor;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  label->fontSize = fontSize;
  label->alignment = alignment;
  // Long text runs past the rect on one line instead of wrapping; a caller that wants several
  // lines turns wrapping back on.
  label->enableWordWrapping = false;
  label->raycastTarget = false;
  return label;
}

engine::Image* FullScreen(engine::Transform& parent, const char* name, Color color) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(parent, name);
  // Stretching ties the image to its parent's size, so it fills the screen only when the parent
  // does too. Groups that use it are therefore stretched first.
  image->rectTransform()->Stretch();
  image->color = color;
  image->raycastTarget = false;
  return image;
}

// A full-screen tint that leaves the middle of the screen clear, so even at full opacity the game
// stays in sight.
engine::Image* Vignette(engine::Transform& parent, const char* name, Color color) {
  engine::Image* image = FullScreen(parent, name, color);
  if (engine::SpriteAsset* sheet = engine::SpriteAsset::defaultAsset()) image->sprite = sheet->Find("vignette");
  return image;
}

engine::AudioSource* Sound(engine::Transform& parent, const char* name, const char* clip, bool loop) {
  auto* source = engine::GameObject::Create(name, &parent)->AddComponent<engine::AudioSource>();
  // Only the clip and the loop flag are set here; starting the sound is left to the component that
  // receives the source.
  source->clip = engine::AudioClip::Find(clip);
  source->loop = loop;
  return source;
}

// The components of this layout are configured before they wake: each group is built inactive.
template <class T>
T* Group(engine::Transform& parent, const char* name, engine::RectTransform*& root, Vector2 anchor = {0.5f, 0.5f},
         Vector2 position = {}, Vector2 size = {100, 100}) {
  root = Place(parent, name, anchor, position, size);
  // Has to come before AddComponent: on an active object T would wake at once, with its fields
  // still empty. The caller gets the object back through root, adds the children, fills the fields
  // and then activates it.
  root->gameObject().SetActive(false);
  return root->gameObject().AddComponent<T>();
}

void BuildHealth(engine::Transform& hud) {
  engine::RectTransform* root = nullptr;
  auto* health = Group<HealthUI>(hud, "HealthUI", root, {0, 0}, {40, 70}, {460, 70});
  engine::Image* back = Box(root->transform(), "HpBack", {0, 0}, {0, 0}, {460, 34}, Color(0.05f, 0.05f, 0.07f, 0.75f));
  // Both fills cover the same back, so the order of these three calls sets the layers: overheal at
  // the bottom, health over it and the number on top.
  health->overhealBar = &Fill(back->transform(), "OverhealFill", Color(1, 0.85f, 0.3f, 0.85f))->transform();
  health->healthBar = &Fill(back->transform(), "HpFill", Color(1, 0, 0, 0.75f))->transform();
  health->t_hp = Text(back->transform(), "HpText", {0.5f, 0.5f}, {0, 0}, {440, 34}, 24);
  // The health bar is 34 tall and the shield starts at 40, which leaves a gap of 6. The shield
  // ends at 56, inside the group's 70.
  engine::RectTransform* shieldParent = Place(root->transform(), "ShieldBar", {0, 0}, {0, 40}, {460, 16});
  engine::Image* shieldBack = Box(shieldParent->transform(), "ShieldBack", {0, 0}, {0, 0}, {460, 16},
                                  Color(0.05f, 0.05f, 0.1f, 0.75f));
  health->shieldBar = &Fill(shieldBack->transform(), "ShieldFill", Color(0.35f, 0.7f, 1, 0.9f))->transform();
  health->t_shield = Text(shieldBack->transform(), "ShieldText", {0.5f, 0.5f}, {0, 0}, {440, 16}, 14);
  health->canvasGroup = root->gameObject().AddComponent<engine::CanvasGroup>();
  root->gameObject().SetActive(true);

  engine::Image* vignette = Vignette(hud, "LowHpVignette", Color(0.7f, 0, 0, 0));
  // LowHpUi sits on the image itself rather than on a Group, so the same inactive, configure,
  // activate sequence is done by hand here.
  vignette->gameObject().SetActive(false);
  auto* low = vignette->gameObject().AddComponent<LowHpUi>();
  low->vignette = vignette;
  // The image is created with alpha 0, so it is invisible until its alpha is raised; this is the
  // ceiling handed to the component for that.
  low->maxOpacity = 0.6f;
  vignette->gameObject().SetActive(true);
}

void BuildXp(engine::Transform& hud) {
  engine::RectTransform* root = nullptr;
  auto* xp = Group<XpBarUI>(hud, "XpBarUI", root, {0.5f, 0}, {0, 12}, {1840, 22});
  engine::Image* back = Box(root->transform(), "XpBack", {0.5f, 0.5f}, {0, 0}, {1840, 22}, Color(0.05f, 0.05f, 0.1f, 0.7f));
  engine::Image* fill = Fill(back->transform(), "XpFill", Color(0.3f, 0.65f, 1, 1));
  // An x scale of 0 shows an empty bar until the first experience value is applied.
  fill->transform().SetLocalScale({0, 1, 1});
  // The fill gets a material of its own, so changing it does not touch other images. The rainbow
  // one is created beside it and only stored, ready to be swapped in.
  fill->material = engine::Material::Create("Quillrun/Unlit");
  fill->material->SetName("XpBarDefault");
  engine::Material* rainbow = engine::Material::Create("Quillrun/Unlit");
  rainbow->SetName("XpBarRainbow");
  rainbow->SetColor(Color(1, 0.55f, 0.9f, 1));
  xp->xpBar = fill;
  xp->rainbow = rainbow;
  xp->t_levelText = Text(root->transform(), "LevelText", {0.5f, 0.5f}, {0, 24}, {300, 30}, 24);
  root->gameObject().SetActive(true);
}

void BuildCounters(engine::Transform& hud) {
  engine::RectTransform* root = nullptr;
  auto* counters = Group<KillsAndGoldCounter>(hud, "KillsAndGoldCounter", root, {0, 1}, {40, -64}, {720, 44});
  engine::RectTransform* row = Place(root->transform(), "Counters", {0, 1}, {0, 0}, {720, 44});
  // Four cells side by side, each 160 wide with 28 between them.
  int cells = 0;
  // The counter is captured by reference and grows with every call, so the order of the calls
  // below is the order on screen. The cells start at x 0, 188, 376 and 564.
  auto cell = [&](const char* name) {
    engine::RectTransform* holder =
        Place(row->transform(), name, {0, 0.5f}, {static_cast<float>(cells++) * (160 + 28), 0}, {160, 44});
    engine::Label* label = engine::ui::CreateChild<engine::Label>(holder->transform(), "Text");
    // The label is a child that fills its cell, so the cell keeps its place whatever is done to
    // the label.
    label->rectTransform()->Stretch();
    label->fontSize = 30;
    label->alignment = engine::TextAlignment::Left;
    label->enableWordWrapping = false;
    label->raycastTarget = false;
    return label;
  };
  counters->t_kills = cell("Kills");
  counters->t_gold = cell("Gold");
  counters->t_silver = cell("Silver");
  counters->t_chestPrice = cell("ChestPrice");
  root->gameObject().SetActive(true);

  engine::RectTransform* popupsRoot = nullptr;
  // The counters start 64 below the top and are 44 tall, so they end at 108; starting at 114
  // leaves 6 between them and the popups.
  auto* popups = Group<XpAndGoldHUD>(hud, "XpAndGoldHUD", popupsRoot, {0, 1}, {40, -114}, {400, 120});
  auto popup = [&](const char* name, const char* prefix, float y, Color color) {
    engine::RectTransform* r = Place(popupsRoot->transform(), name, {0, 1}, {0, y}, {240, 36});
    // Each popup has an active flag of its own. It is switched off before its component is added
    // and stays off when popupsRoot is activated below, so no popup shows at the start.
    r->gameObject().SetActive(false);
    auto* p = r->gameObject().AddComponent<XpAndGoldText>();
    p->prefix = prefix;
    engine::Label* label = r->gameObject().AddComponent<engine::Label>();
    label->fontSize = 28;
    label->color = color;
    label->alignment = engine::TextAlignment::Left;
    label->raycastTarget = false;
    p->text = label;
    return p;
  };
  // The popups are 36 tall and 38 apart, so they never overlap: the third starts at 76 and ends at
  // 112, inside the group's 120. The sprite tags in the prefixes put an icon in the line of text.
  popups->xpText = popup("XpPopup", "+XP ", 0, Color(0.45f, 0.8f, 1, 1));
  popups->goldText = popup("GoldPopup", "+<sprite name=gold> ", -38, Color(1, 0.85f, 0.25f, 1));
  popups->silverText = popup("SilverPopup", "+<sprite name=silver> ", -76, Color(0.85f, 0.88f, 0.95f, 1));
  popupsRoot->gameObject().SetActive(true);

  engine::RectTransform* silverRoot = nullptr;
  // Pinned to the top right corner, level with the counters on the left; the text is right-aligned
  // so that it grows away from the screen edge.
  auto* silver = Group<GoldCounter>(hud, "GoldCounter", silverRoot, {1, 1}, {-40, -64}, {260, 44});
  silver->t_silver = Text(silverRoot->transform(), "Text", {1, 0.5f}, {0, 0}, {260, 44}, 30, engine::TextAlignment::Right);
  silverRoot->gameObject().SetActive(true);

  engine::RectTransform* stonksRoot = nullptr;
  auto* stonks = Group<StonksText>(hud, "StonksText", stonksRoot, {0.5f, 0.5f}, {0, 300}, {300, 60});
  stonks->t_gold = Text(stonksRoot->transform(), "Text", {0.5f, 0.5f}, {0, 0}, {300, 60}, 44);
  stonks->t_gold->color = Color(1, 0.85f, 0.2f, 1);
  stonksRoot->gameObject().SetActive(true);
}

void BuildClocks(engine::Transform& hud) {
  engine::RectTransform* root = nullptr;
  auto* timer = Group<GameTimer>(hud, "GameTimer", root, {0.5f, 1}, {0, -64}, {400, 110});
  timer->t_timerRun = Text(root->transform(), "RunTimer", {0.5f, 1}, {0, 0}, {400, 40}, 28);
  // The stage clock starts 2 below the run clock, which is 40 tall, and is set larger to stand out
  // as the main one.
  timer->t_timerStage = Text(root->transform(), "StageTimer", {0.5f, 1}, {0, -42}, {400, 60}, 44);
  root->gameObject().SetActive(true);

  engine::RectTransform* swarmRoot = nullptr;
  // The clocks end at 64 + 110 = 174 below the top, so this block starts 10 under them.
  auto* swarm = Group<FinalSwarmSilverUi>(hud, "FinalSwarmSilverUi", swarmRoot, {0.5f, 1}, {0, -184}, {360, 80});
  engine::RectTransform* content = Place(swarmRoot->transform(), "Content", {0.5f, 0.5f}, {0, 0}, {360, 80});
  engine::Image* glow = Box(content->transform(), "OutlineGlow", {0.5f, 0.5f}, {0, 0}, {360, 80}, Color(1, 1, 1, 0.25f));
  glow->material = engine::Material::Create("Quillrun/Unlit");
  glow->material->SetName("FinalSwarmGlow");
  swarm->outlineGlow = glow;
  engine::Image* coin = Box(content->transform(), "Coin", {0, 0.5f}, {10, 8}, {40, 40}, Color(0.85f, 0.88f, 0.95f, 1));
  // Without a default sprite sheet the coin has no sprite and appears as a plain coloured square.
  coin->sprite = engine::SpriteAsset::defaultAsset() ? engine::SpriteAsset::defaultAsset()->Find("silver") : nullptr;
  swarm->coin = &coin->transform();
  swarm->t_silverMultiplier = Text(content->transform(), "Multiplier", {0, 0.5f}, {60, 8}, {140, 44}, 36,
                                   engine::TextAlignment::Left);
  swarm->t_difficulty = Text(content->transform(), "Difficulty", {1, 0.5f}, {-10, 8}, {150, 44}, 30,
                             engine::TextAlignment::Right);
  engine::Image* barBack = Box(content->transform(), "ProgressBack", {0.5f, 0}, {0, 6}, {340, 10}, Color(0, 0, 0, 0.6f));
  swarm->progressBar = Fill(barBack->transform(), "Progress", Color::white);
  // Easy green through orange to a cooked red.
  swarm->colorGradient.keys = {{0, Color(0.35f, 0.9f, 0.4f, 1)}, {0.5f, Color(1, 0.6f, 0.15f, 1)}, {1, Color(0.9f, 0.1f, 0.1f, 1)}};
  // Content is hidden, not the group. The component's own object stays active and can go on
  // running while there is nothing to show; switching off the group would stop it as well.
  swarm->contentParent = &content->gameObject();
  content->gameObject().SetActive(false);
  swarmRoot->gameObject().SetActive(true);

  engine::RectTransform* freezeRoot = nullptr;
  auto* freeze = Group<TimeFreezeUi>(hud, "TimeFreezeUi", freezeRoot);
  // Group has already given the rect its default size of 100 by 100; stretching replaces that, so
  // the full-screen children really cover the screen.
  freezeRoot->Stretch();
  freeze->vignette = Vignette(freezeRoot->transform(), "FreezeVignette", Color(0.45f, 0.7f, 1, 0));
  // The vignette and the swirl start both transparent and inactive, so showing either takes an
  // activation as well as an alpha above 0.
  freeze->vignette->gameObject().SetActive(false);
  freeze->swirl = Box(freezeRoot->transform(), "Swirl", {0.5f, 0.5f}, {0, 0}, {900, 900}, Color(0.7f, 0.85f, 1, 0));
  freeze->swirl->gameObject().SetActive(false);
  freeze->a_start = Sound(freezeRoot->transform(), "TimeFreezeStart", "robinette_air", false);
  freeze->a_end = Sound(freezeRoot->transform(), "TimeFreezeEnd", "smoke_puff", false);
  // Of the three sources only this one loops, so it has to be stopped explicitly when the freeze
  // ends; the other two run out by themselves.
  freeze->a_loop = Sound(freezeRoot->transform(), "TimeFreezeLoop", "ambience_crypt", true);
  freezeRoot->gameObject().SetActive(true);

  engine::RectTransform* goldRoot = nullptr;
  auto* gold = Group<GoldFilterUI>(hud, "GoldFilterUI", goldRoot);
  goldRoot->Stretch();
  gold->canvas = goldRoot->gameObject().AddComponent<engine::CanvasGroup>();
  // The group's alpha multiplies into all its children, so this one value fades the tint and both
  // lines together. At 0 the filter is invisible while its object stays active.
  gold->canvas->alpha = 0;
  gold->goldenUi = FullScreen(goldRoot->transform(), "Golden", Color(1, 0.8f, 0.15f, 0.2f));
  // One line is 1400 wide and 8 tall, the other 8 wide and 1400 tall; they cross at the centre.
  // Only their transforms are stored, so the component can move or turn them but not recolour them
  // directly.
  gold->lines1 = &Box(goldRoot->transform(), "Lines1", {0.5f, 0.5f}, {0, 0}, {1400, 8}, Color(1, 0.92f, 0.5f, 0.35f))->transform();
  gold->lines2 = &Box(goldRoot->transform(), "Lines2", {0.5f, 0.5f}, {0, 0}, {8, 1400}, Color(1, 0.92f, 0.5f, 0.35f))->transform();
  goldRoot->gameObject().SetActive(true);

  engine::RectTransform* waterRoot = nullptr;
  auto* water = Group<WaterFilterUI>(hud, "WaterFilterUI", waterRoot);
  waterRoot->Stretch();
  water->group = waterRoot->gameObject().AddComponent<engine::CanvasGroup>();
  water->group->alpha = 0;
  // The tint's alpha is a ceiling that the group's alpha scales down: with the group at 0.5, the
  // 0.6 shows as 0.3. The black is a starting colour that can be replaced through i_color.
  water->i_color = FullScreen(waterRoot->transform(), "Tint", Color(0, 0, 0, 0.6f));
  waterRoot->gameObject().SetActive(true);
}

void BuildCrosshair(engine::Transform& hud) {
  engine::RectTransform* root = nullptr;
  auto* crosshair = Group<CrosshairUi>(hud, "CrosshairUi", root);
  root->Stretch();
  engine::RectTransform* parent = Place(root->transform(), "Crosshair", {0.5f, 0.5f}, {0, 0}, {10, 10});
  parent->pivot = {0.5f, 0.5f};
  // Ring and dot both hang on this small centred rect, so moving or scaling it affects the whole
  // crosshair at once.
  crosshair->parentCrosshair = parent;
  crosshair->group = root->gameObject().AddComponent<engine::CanvasGroup>();
  crosshair->crosshairOuter = Box(parent->transform(), "Ring", {0.5f, 0.5f}, {0, 0}, {40, 40}, Color(1, 1, 1, 0.55f),
                                  {0.5f, 0.5f});
  crosshair->crosshairInner = Box(parent->transform(), "Dot", {0.5f, 0.5f}, {0, 0}, {6, 6}, Color::white, {0.5f, 0.5f});
  crosshair->hoveringEnemyColor = Color(1, 0.3f, 0.25f, 1);
  crosshair->hoveringMarkedEnemyColor = Color(1, 0.8f, 0.1f, 1);
  // Only the two images are hidden. The group is activated below, so the component wakes and can
  // switch them on when a crosshair is wanted.
  crosshair->crosshairOuter->gameObject().SetActive(false);
  crosshair->crosshairInner->gameObject().SetActive(false);
  root->gameObject().SetActive(true);
}

void BuildBossRows(engine::Transform& hud) {
  engine::RectTransform* root = nullptr;
  auto* bosses = Group<TargetOfInterestUi>(hud, "TargetOfInterestUi", root, {0.5f, 1}, {0, -274}, {1200, 70});
  auto* stack = root->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  stack->spacing = 6;
  engine::RectTransform* line = engine::ui::CreateChild(root->transform(), "BossLine");
  // Three rows of 390 with two gaps of 12 need 1194, which fits the width of 1200. A fourth row or
  // a wider one would not.
  line->sizeDelta = {1200, 64};
  auto* layout = line->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  layout->spacing = 12;
  layout->childForceExpandWidth = true;
  // The rows are made once, up front, and handed over through prefabs, so despite that name they
  // are the very rows to be shown and not templates. Their number is the most bosses that can be
  // listed at once.
  for (int i = 0; i < 3; ++i) {
    engine::RectTransform* r = engine::ui::CreateChild(line->transform(), "BossRow");
    r->sizeDelta = {390, 64};
    // The row is active at this point, but its parent group is not, so the component does not wake
    // before its fields are filled.
    auto* row = r->gameObject().AddComponent<TargetOfInterestPrefab>();
    engine::Label* name = engine::ui::CreateChild<engine::Label>(r->transform(), "Name");
    engine::RectTransform* nameRect = name->rectTransform();
    // The anchors span the parent's width, so a width of 0 in sizeDelta means exactly as wide as
    // the row; the strip is 26 tall and hangs from the top edge.
    nameRect->anchorMin = {0, 1};
    nameRect->anchorMax = {1, 1};
    nameRect->pivot = {0.5f, 1};
    nameRect->sizeDelta = {0, 26};
    name->fontSize = 22;
    name->alignment = engine::TextAlignment::Left;
    name->enableWordWrapping = false;
    name->raycastTarget = false;
    row->t_name = name;
    // The bar covers heights 4 to 30 of the row and the name 38 to 64, so the two do not touch.
    engine::Image* back = Box(r->transform(), "HpBack", {0, 0}, {0, 4}, {390, 26}, Color(0.05f, 0.05f, 0.07f, 0.8f));
    row->hpBar = Fill(back->transform(), "HpFill", Color(0.85f, 0.12f, 0.1f, 1));
    // Made after the health fill and therefore drawn over it, with the poison over both and the
    // text last. Bloodmark and poison start at scale 0, so a fresh row shows plain health.
    row->bloodmark = Fill(back->transform(), "Bloodmark", Color(0.55f, 0, 0.05f, 1));
    row->bloodmark->transform().SetLocalScale({0, 1, 1});
    // The poison has a fixed width of 390 rather than stretching, so it matches the back only as
    // long as both numbers agree. Its left pivot lets it be scaled from the left end or moved
    // along the bar.
    row->poison = Box(back->transform(), "Poison", {0, 0.5f}, {0, 0}, {390, 26}, Color(0.35f, 0.85f, 0.2f, 1), {0, 0.5f});
    row->poison->transform().SetLocalScale({0, 1, 1});
    row->t_hp = Text(back->transform(), "HpText", {0.5f, 0.5f}, {0, 0}, {380, 26}, 18);
    row->t_armor = Text(r->transform(), "Armor", {1, 1}, {0, 0}, {200, 26}, 20, engine::TextAlignment::Right);
    row->canvasGroup = r->gameObject().AddComponent<engine::CanvasGroup>();
    // The same red that the fill was created with, kept so that the bar can return to it after the
    // invulnerable colour. Change both together.
    row->defaultColor = Color(0.85f, 0.12f, 0.1f, 1);
    row->invulnerableColor = Color(0.6f, 0.6f, 0.68f, 1);
    bosses->prefabs.emplace_back(row);
    // Switched off before the group is activated, so an unused row neither wakes nor takes up room
    // in the line.
    r->gameObject().SetActive(false);
  }
  root->gameObject().SetActive(true);

  engine::RectTransform* infoRoot = nullptr;
  auto* info = Group<EnemyInformationUi>(hud, "EnemyInformationUi", infoRoot, {1, 0.5f}, {-40, 0}, {360, 220});
  engine::Image* panel = Box(infoRoot->transform(), "Panel", {1, 0.5f}, {0, 0}, {360, 220}, Color(0, 0, 0, 0.6f));
  // The component gets the panel as the part to show and hide, while its own object stays active
  // and keeps running.
  info->parent = &panel->gameObject();
  info->t_enemies = Text(panel->transform(), "Enemies", {0.5f, 1}, {0, -8}, {340, 30}, 24);
  engine::Image* countBack = Box(panel->transform(), "EnemiesBack", {0.5f, 1}, {0, -44}, {340, 10}, Color(0.2f, 0.2f, 0.2f, 1));
  info->i_enemies = Fill(countBack->transform(), "EnemiesFill", Color(0.9f, 0.35f, 0.3f, 1));
  auto entry = [&](const char* name, float y) {
    engine::RectTransform* r = Place(panel->transform(), name, {0.5f, 1}, {0, y}, {340, 40});
    auto* e = r->gameObject().AddComponent<ScalingEntry>();
    e->t_text = Text(r->transform(), "Text", {0, 1}, {0, 0}, {120, 24}, 20, engine::TextAlignment::Left);
    e->parentSquare = Box(r->transform(), "Bar", {1, 1}, {0, -2}, {200, 14}, Color(0.15f, 0.15f, 0.15f, 1));
    auto segment = [&](const char* segName, Color c) {
      // Segments start with width 0 at the bar's left end, all three in the same spot. Whoever
      // fills the entry has to set their widths and shift each one past those before it.
      engine::Image* s = Box(e->parentSquare->transform(), segName, {0, 0.5f}, {0, 0}, {0, 14}, c, {0, 0.5f});
      return s;
    };
    e->timeSquare = segment("Time", Color(0.35f, 0.7f, 1, 1));
    e->stageSquare = segment("Stage", Color(1, 0.75f, 0.2f, 1));
    e->finalSwarmSquare = segment("FinalSwarm", Color(0.9f, 0.2f, 0.2f, 1));
    return e;
  };
  // The entries are 40 tall and 48 apart; the last one ends at 160 + 40 = 200, inside the panel's
  // 220.
  info->scalingEntryHp = entry("HpScaling", -64);
  info->scalingEntryDmg = entry("DamageScaling", -112);
  info->scalingEntrySpeed = entry("SpeedScaling", -160);
  infoRoot->gameObject().SetActive(true);
}

// The run's shrine log down the left side, under the counters: one small row per logged change.
void BuildShrineLogs(engine::Transform& hud, UiManager& ui) {
  engine::RectTransform* root = nullptr;
  // The popups above end at 114 + 120 = 234, so the log starts 16 under them. The group has no
  // height of its own; its rows run on downwards from the top left corner.
  auto* logs = Group<ShrineLogs>(hud, "ShrineLogs", root, {0, 1}, {40, -250}, {360, 0});
  auto* stack = root->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  stack->spacing = 2;
  // With height control off the stack only places the rows and each keeps its own 26; otherwise it
  // would size them itself.
  stack->childControlHeight = false;
  stack->childForceExpandHeight = false;
  stack->childAlignment = engine::TextAlignment::TopLeft;
  root->pivot = {0, 1};
  engine::RectTransform* row = engine::ui::CreateChild(root->transform(), "ShrineLogRow");
  row->sizeDelta = {360, 26};
  auto* entry = row->gameObject().AddComponent<ShrineLogEntry>();
  entry->text = Text(row->transform(), "Text", {0, 0.5f}, {0, 0}, {360, 26}, 22, engine::TextAlignment::Left);
  // The template is a child of the stack, and AddLog puts its copies under the same parent, so the
  // stack lays them out. Being inactive, the template takes no place among them.
  row->gameObject().SetActive(false);
  logs->prefab = &row->gameObject();
  // The prefab has to be set before this: once active, the log starts and replays the run's
  // changes, and without a template AddLog would make no rows.
  root->gameObject().SetActive(true);
  ui.shrineLogs = logs;
}

// The alert banner over the middle of the screen and the score popups beneath it.
// The interactables' debug table at the right edge, under the scaling panel; hidden unless
// debug_shrines is 1.
void BuildShrineInformation(engine::Transform& root) {
  engine::RectTransform* holder = nullptr;
  auto* info = Group<ShrineInformationUi>(root, "ShrineInformationUi", holder, {1, 0.5f}, {-40, -140}, {360, 0});
  engine::Image* panel = Box(holder->transform(), "Panel", {1, 1}, {0, 0}, {360, 0}, Color(0, 0, 0, 0.6f));
  panel->rectTransform()->pivot = {1, 1};
  // The stack sits on the panel, not on the holder, so its padding keeps the rows inside the dark
  // background.
  auto* stack = panel->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  stack->padding.left = stack->padding.right = 10;
  stack->padding.top = stack->padding.bottom = 6;
  stack->spacing = 2;
  stack->childControlHeight = false;
  stack->childControlWidth = false;
  stack->childForceExpandHeight = false;
  engine::RectTransform* row = engine::ui::CreateChild(panel->transform(), "ShrineInformationRow");
  // The width is the panel's 360 less 10 of padding on each side. Name and values share it as 250
  // and 90, so a change to one needs a change to the other.
  row->sizeDelta = {340, 26};
  auto* entry = row->gameObject().AddComponent<ShrineInformationPrefab>();
  entry->t_name = Text(row->transform(), "Name", {0, 0.5f}, {0, 0}, {250, 26}, 20, engine::TextAlignment::Left);
  entry->t_values = Text(row->transform(), "Values", {1, 0.5f}, {0, 0}, {90, 26}, 20, engine::TextAlignment::Right);
  row->gameObject().SetActive(false);
  info->prefab = &row->gameObject();
  info->parent = &panel->gameObject();
  // Only the panel is hidden; the holder is activated next, so the component runs and can open the
  // panel later.
  panel->gameObject().SetActive(false);
  holder->gameObject().SetActive(true);
}

void BuildNotices(engine::Transform& hud, UiManager& ui) {
  engine::RectTransform* alertRoot = nullptr;
  auto* alert = Group<AlertUi>(hud, "AlertUi", alertRoot, {0.5f, 0.5f}, {0, 250}, {1400, 90});
  alert->t_alert = Text(alertRoot->transform(), "Alert", {0.5f, 0.5f}, {0, 0}, {1400, 90}, 62);
  // The banner's label is hidden rather than its group, which keeps the component awake and its
  // sound source usable while no alert shows.
  alert->t_alert->gameObject().SetActive(false);
  alert->audio = Sound(alertRoot->transform(), "AlertSound", "warning", false);
  // The source starts with the swarm clip; the three clips are looked up once here, so an alert
  // only has to pick one.
  alert->c_swarm = engine::AudioClip::Find("warning");
  alert->c_finalSwarm = engine::AudioClip::Find("hell_rumble");
  alert->c_boss = engine::AudioClip::Find("shield_break");
  alertRoot->gameObject().SetActive(true);
  ui.alertUi = alert;

  engine::RectTransform* scoreRoot = nullptr;
  auto* score = Group<ScoreUi>(hud, "ScoreUi", scoreRoot, {0.5f, 0.5f}, {0, 120}, {900, 160});
  score->scoreSound = Sound(scoreRoot->transform(), "ScoreSound", "pickup_xp", false);
  score->negativeSound = Sound(scoreRoot->transform(), "NegativeScoreSound", "ui_abort", false);
  // Rows lie on top of one another; the newest, made or reused last, draws over the older.
  engine::RectTransform* row = Place(scoreRoot->transform(), "ScoreRow", {0.5f, 0.5f}, {0, 0}, {900, 160});
  auto* prefab = row->gameObject().AddComponent<ScoreUiPrefab>();
  prefab->t_score = Text(row->transform(), "Score", {0.5f, 0.5f}, {0, 30}, {900, 70}, 56);
  engine::RectTransform* descHolder =
      Place(row->transform(), "DescHolder", {0.5f, 0.5f}, {0, -35}, {900, 44});
  prefab->t_desc = Text(descHolder->transform(), "Desc", {0.5f, 0.5f}, {0, 0}, {900, 44}, 32);
  // The row is a template and stays hidden; score and description are placed above and below its
  // centre, at 30 and -35.
  row->gameObject().SetActive(false);
  score->prefab = &row->gameObject();
  scoreRoot->gameObject().SetActive(true);
  ui.scoreUi = score;
}

// The stage title over the upper middle, the achievement panel sliding down at the top right and
// the challenge card over the whole screen.
void BuildProgressNotices(engine::Transform& hud, UiManager& ui) {
  engine::RectTransform* titleRoot = nullptr;
  // This group is never activated here, so its component does not wake until the title is first
  // shown. The fields must all be complete by the end of this function all the same.
  auto* title = Group<MapTitle>(hud, "MapTitle", titleRoot, {0.5f, 0.5f}, {0, 280}, {1200, 220});
  title->titleCanvasGroup = titleRoot->gameObject().AddComponent<engine::CanvasGroup>();
  title->t_tier = Text(titleRoot->transform(), "Tier", {0.5f, 0.5f}, {0, 80}, {1200, 44}, 34);
  title->t_title = Text(titleRoot->transform(), "Title", {0.5f, 0.5f}, {0, 20}, {1200, 84}, 76);
  title->t_description = Text(titleRoot->transform(), "Description", {0.5f, 0.5f}, {0, -62}, {1200, 44}, 32);
  title->t_description->color = Color(0.88f, 0.88f, 0.9f, 1);
  // Stored as table and key, not as finished text, so the wording is looked up when it is needed.
  title->cryptTitle = LocalizedText{"Other", "CRYPT_TITLE"};
  title->cryptDesc = LocalizedText{"Other", "CRYPT_DESC"};
  title->textSfx = Sound(titleRoot->transform(), "TitleSound", "door", false);
  title->letterSfx = Sound(titleRoot->transform(), "LetterSound", "ui_select", false);
  // First under the root, so the reward windows draw over a title still showing.
  titleRoot->transform().SetAsFirstSibling();
  ui.mapTile = title;  // stays hidden until a stage or a crypt exit starts it

  engine::RectTransform* achievementRoot = nullptr;
  auto* achievement =
      Group<AchievementPopup>(hud, "AchievementPopup", achievementRoot, {1, 1}, {-40, -20}, {520, 130});
  engine::Image* panel = Box(achievementRoot->transform(), "Panel", {1, 1}, {0, 0}, {520, 130}, Color(0.08f, 0.08f, 0.12f, 0.92f));
  // The panel is what slides; the root stays fixed at the corner, so positions can be given
  // relative to it.
  achievement->content = panel->rectTransform();
  achievement->icon = Box(panel->transform(), "Icon", {0, 0.5f}, {16, 0}, {96, 96}, Color::white);
  // The text starts at 128: 16 of margin, 96 of icon and 16 of gap. With a width of 376 it ends at
  // 504, which leaves 16 on the right of the panel's 520.
  achievement->t_title = Text(panel->transform(), "Title", {0, 1}, {128, -14}, {376, 44}, 32, engine::TextAlignment::Left);
  achievement->t_title->color = Color(1, 0.85f, 0.3f, 1);
  achievement->t_description =
      Text(panel->transform(), "Description", {0, 1}, {128, -62}, {376, 56}, 22, engine::TextAlignment::TopLeft);
  // Text switches wrapping off, so the description turns it on again to use its height of 56 for
  // more than one line.
  achievement->t_description->enableWordWrapping = true;
  achievement->sfx = Sound(achievementRoot->transform(), "AchievementSound", "purchase", false);
  panel->gameObject().SetActive(false);
  achievementRoot->gameObject().SetActive(true);

  engine::RectTransform* cardRoot = nullptr;
  auto* card = Group<ChallengeCompletedUi>(hud, "ChallengeCompletedUi", cardRoot);
  cardRoot->Stretch();
  engine::RectTransform* content = Place(cardRoot->transform(), "Content", {0.5f, 0.5f}, {0, 0}, {100, 100});
  content->Stretch();
  card->content = &content->gameObject();
  card->canvasGroup = content->gameObject().AddComponent<engine::CanvasGroup>();
  card->background = FullScreen(content->transform(), "Backdrop", Color(0.02f, 0.02f, 0.04f, 0));
  engine::RectTransform* particles = Place(content->transform(), "Particles", {0.5f, 0.5f}, {0, 0}, {1200, 600});
  for (int i = 0; i < 16; ++i) {
    // Spreads 16 sparks evenly over an ellipse, 22.5 degrees apart: spark 0 lies at (520, 0) and
    // spark 4 at (0, 260). Both radii stay inside the 1200 by 600 rect.
    const float a = 6.2831853f * static_cast<float>(i) / 16;
    Box(particles->transform(), "Spark", {0.5f, 0.5f}, {std::cos(a) * 520, std::sin(a) * 260}, {14, 14},
        Color(1, 0.8f, 0.25f, 0.9f));
  }
  card->particles = &particles->gameObject();
  engine::Label* heading = Text(content->transform(), "Heading", {0.5f, 0.5f}, {0, 90}, {1400, 120}, 96);
  heading->color = Color(1, 0.85f, 0.3f, 1);
  // Looked up once while the HUD is built, so a later change of language does not reach this
  // heading by itself.
  heading->SetText(LocalizationUtility::GetLocalizedString("ChallengesUi", "CHALLENGE_COMPLETED"));
  card->text = &heading->transform();
  engine::Image* box = Box(content->transform(), "ChallengeBox", {0.5f, 0.5f}, {0, -50}, {900, 90}, Color(0.12f, 0.12f, 0.18f, 0.95f));
  card->challengeBox = &box->transform();
  card->t_header = Text(box->transform(), "Name", {0.5f, 0.5f}, {0, 0}, {880, 80}, 48);
  card->sfx = Sound(cardRoot->transform(), "ChallengeSound", "flex", false);
  content->gameObject().SetActive(false);
  // The sparks have a switch of their own besides the content's, so showing the card does not show
  // them until they are turned on too.
  particles->gameObject().SetActive(false);
  cardRoot->gameObject().SetActive(true);
}

}  // namespace

void BuildStageHud(UiManager& ui) {
  engine::GameObject* hudObject = ui.hud.get();
  // Without a HUD object nothing at all is built, not even the groups that would hang under the UI
  // root.
  if (!hudObject) return;
  engine::Transform& hud = hudObject->transform();
  // The tint lies under the meters, so the numbers stay readable inside a coloured volume.
  engine::RectTransform* tintRoot = nullptr;
  auto* tint = Group<ColorFilterUI>(hud, "ColorFilterUI", tintRoot);
  tintRoot->Stretch();
  tint->i_color = FullScreen(tintRoot->transform(), "Tint", Color(1, 1, 1, 0.6f));
  tint->group = tintRoot->gameObject().AddComponent<engine::CanvasGroup>();
  tint->group->alpha = 0;
  tintRoot->gameObject().SetActive(true);
  ui.colorFilterUi = tint;

  // The order here is the order of layers. The freeze, gold and water screens made in BuildClocks
  // draw over health, experience and counters, while boss rows and crosshair, made after them,
  // draw over those screens.
  BuildHealth(hud);
  BuildXp(hud);
  BuildCounters(hud);
  BuildClocks(hud);
  BuildBossRows(hud);
  BuildCrosshair(hud);
  BuildShrineLogs(hud, ui);
  BuildNotices(hud, ui);
  BuildMapHud(ui);
  // Under the root rather than the HUD proper: the title shows while the portal still delivers the
  // player, and the notices whatever the HUD's own visibility.
  BuildProgressNotices(ui.transform(), ui);
  BuildShrineInformation(ui.transform());
}

void AddZapBar(engine::GameObject& player) {
  // The argument true includes inactive children. The bar is left inactive below, so without it a
  // second call would miss the bar and add another.
  if (player.GetComponentInChildren<ZapBar>(true)) return;
  engine::GameObject* root = engine::GameObject::Create("ZapBar", &player.transform());
  root->transform().SetLocalPosition({0, 2.6f, 0});
  // Inactive before the component is added, so ZapBar does not wake with empty fields. The root is
  // still inactive when this function returns.
  root->SetActive(false);
  auto* bar = root->AddComponent<ZapBar>();
  engine::GameObject* canvasObject = engine::GameObject::Create("Canvas", &root->transform());
  // Shrinks canvas units to world size: 120 by 30 becomes 1.2 by 0.3 in the player's local space,
  // so the sizes below can be given as on a screen.
  canvasObject->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  canvasObject->AddComponent<engine::RectTransform>()->sizeDelta = {120, 30};
  canvasObject->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
  engine::Image* icon = Box(canvasObject->transform(), "ZapIcon", {0, 0.5f}, {0, 0}, {24, 24}, Color(1, 0.95f, 0.3f, 1));
  // Icon and bar hang on opposite ends of the canvas: 24 + 90 = 114 of the 120, which leaves 6
  // between them.
  engine::Image* back = Box(canvasObject->transform(), "ZapBack", {1, 0.5f}, {0, 0}, {90, 12}, Color(0, 0, 0, 0.6f));
  engine::Image* fill = Fill(back->transform(), "ZapFill", Color(0.5f, 0.85f, 1, 1));
  fill->transform().SetLocalScale({0, 1, 1});
  icon->gameObject().SetActive(false);
  back->gameObject().SetActive(false);
  // Icon and bar are stored as objects, to be shown and hidden separately. The fill is stored as a
  // transform because its amount is its x scale, which starts at 0.
  bar->zapIcon = &icon->gameObject();
  bar->zapBar = &back->gameObject();
  bar->barFill = &fill->transform();
}
