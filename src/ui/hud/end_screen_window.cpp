/*
 * Builds the end screen as a tree of objects under the HUD: block wipe, backdrop, death banner,
 * statistics page, leaderboard panel, victory card and the death's post-processing. BuildEndScreen
 * creates the DeathScreen component first, then hands it each part, while the helpers above it
 * fill the handles of the page components. The visible parts start inactive, and DeathScreen
 * together with those components switches them on later. Button actions carry a handle to the
 * screen and test it when clicked. Creation order matters, because later siblings draw over
 * earlier ones.
 */
#include "ui/hud/end_screen_window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/ui_animation.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/hud_widgets.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/hud/victory_screen.h"

namespace {

using engine::Color;
using engine::TextAlignment;
using engine::Vector2;

// Looks a caption up in the one string table this screen uses. Captions are resolved while
// building, so the text is fixed in the language of that moment.
std::string RoundOver(const char* key) { return LocalizationUtility::GetLocalizedString("Game_RoundOver", key); }

// A sound source playing one of the content's clips (none when the clip is not there).
engine::AudioSource* Sound(engine::GameObject& owner, const char* clip, float volume = 1) {
  // Adds a new source on each call, so one object can carry several sounds with their own volume
  // and loop setting, as the victory card does with three.
  auto* source = owner.AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Find(clip);
  source->volume = volume;
  return source;
}

// A button that scales and fades in through its animation; hidden until shown.
UiAnimation* AnimatedButton(engine::Transform& parent, const std::string& name, Vector2 position, const std::string& caption,
                            std::function<void()> action) {
  // The action is moved into the button, which outlives this call; whatever it captures must
  // therefore be held by value or handle.
  MyButtonNormal* b = hudw::Button(parent, name, position, {380, 90}, caption, std::move(action));
  auto* anim = b->gameObject().AddComponent<UiAnimation>();
  // The animation works on the button's background image, and it is the animation that is
  // returned, so callers reach the button through its gameObject.
  anim->element = b->background;
  b->gameObject().SetActive(false);
  return anim;
}

// A row of inventory icons under a title.
engine::RectTransform* IconRow(engine::Transform& parent, const std::string& name, Vector2 position) {
  // Makes an empty row that the statistics component fills later. The eighth icon starts a second
  // line.
  engine::RectTransform* row = hudw::Rect(parent, name, position, {480, 72});
  auto* grid = row->gameObject().AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {64, 64};
  grid->spacing = {6, 6};
  grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 7;
  return row;
}

// Creates the 144 blocks once, while the screen is built. Their order in wipe.blocks is the order
// of the fill, so it must not be changed after the sort.
void BuildBlocks(engine::Transform& parent, DeathScreenBlocksUI& wipe) {
  // 16 x 9 blocks of 120 px cover the 1920 x 1080 reference screen; the outer ones fill first.
  struct Cell {
    int x, y;
    float distance;
  };
  std::vector<Cell> cells;
  // Distance is measured from the grid's middle, (7.5, 4). The vertical part is stretched by 16 /
  // 9, so the middle of the top edge (about 7.1) counts nearly as far out as the middle of a side
  // (7.5), and the fill closes in from the four edges at about the same time. A corner comes to
  // about 10.3.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x)
      cells.push_back({x, y, std::hypot(static_cast<float>(x) - 7.5f, (static_cast<float>(y) - 4) * 16.0f / 9.0f)});
  // Descending order puts the outer cells first. The four corners tie, and the stable sort keeps
  // them as scanned, so the fill starts at (0, 0), the lower left, and is the same on each run.
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.distance > b.distance; });
  for (const Cell& c : cells) {
    // Centres run from -900 to 900 and from -480 to 480 in steps of 120. The blocks are 122 wide
    // and high, so neighbours overlap by 2 and no seam shows between them.
    engine::Image* block = hudw::Panel(parent, "DeathBlock", {-900.0f + 120.0f * static_cast<float>(c.x), -480.0f + 120.0f * static_cast<float>(c.y)},
                                       {122, 122}, Color(0.02f, 0.0f, 0.0f, 1));
    wipe.blocks.emplace_back(block);
  }
}

// The component already sits on the page; this function adds the widgets below it and gives it the
// row template and the parent for the copies.
void BuildDamageTable(engine::Transform& page, GameOverDamageSourcesUi& table) {
  engine::Transform& t = hudw::Rect(page, "DamageTable", {40, 90}, {700, 560})->transform();
  hudw::Text(t, "DamageHeaderSource", {-150, 260}, {360, 40}, 26, TextAlignment::Left)->SetText(RoundOver("DAMAGE_SOURCE"));
  // This header and the next two use the same x and width as the row labels below (90, 200 and
  // 300), so a column must be moved in both places.
  hudw::Text(t, "DamageHeaderLevel", {90, 260}, {80, 40}, 26, TextAlignment::Center)->SetText(RoundOver("DAMAGE_LEVEL"));
  hudw::Text(t, "DamageHeaderDamage", {200, 260}, {140, 40}, 26, TextAlignment::Right)->SetText(RoundOver("DAMAGE_TOTAL"));
  hudw::Text(t, "DamageHeaderDps", {300, 260}, {100, 40}, 26, TextAlignment::Right)->SetText(RoundOver("DAMAGE_DPS"));
  engine::RectTransform* rows = hudw::Rect(t, "DamageRows", {0, -20}, {700, 500});
  // The layout only stacks the rows, which keep their 700 x 52. With a spacing of 6, eight rows
  // take 8 * 52 + 7 * 6 = 458 of the 500 available.
  auto* layout = rows->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 6;
  layout->childControlHeight = false;
  layout->childControlWidth = false;
  // The row template, hidden; the table's rows are its copies.
  engine::Image* row = hudw::Panel(rows->transform(), "DamageRow", {0, 0}, {700, 52}, Color(1, 1, 1, 0.06f));
  engine::Transform& r = row->transform();
  auto* entry = row->gameObject().AddComponent<DamageSourceEntry>();
  entry->icon = hudw::Panel(r, "DamageIcon", {-320, 0}, {44, 44}, Color::white);
  entry->t_sourceName = hudw::Text(r, "DamageName", {-120, 0}, {340, 48}, 26, TextAlignment::Left);
  entry->t_lvl = hudw::Text(r, "DamageLevel", {90, 0}, {80, 48}, 26, TextAlignment::Center);
  entry->t_dmg = hudw::Text(r, "DamageValue", {200, 0}, {140, 48}, 26, TextAlignment::Right);
  entry->t_dps = hudw::Text(r, "DamageDps", {300, 0}, {100, 48}, 26, TextAlignment::Right, Color(0.8f, 0.8f, 0.8f, 1));
  row->gameObject().SetActive(false);
  // Handed over as an object, with its DamageSourceEntry already wired, so a copy comes with its
  // icon and four labels.
  table.damageSourcePrefab = &row->gameObject();
  table.damageSourceParent = rows;
}

// Builds a scrolling list in three layers: a fixed view that clips, a content rectangle that grows
// with its entries, and the entries that are copied into it.
void BuildQuestsList(engine::Transform& page, QuestsCompletedUi& list) {
  engine::Transform& t = hudw::Rect(page, "QuestsCompleted", {620, 90}, {420, 560})->transform();
  hudw::Text(t, "QuestsTitle", {0, 260}, {420, 40}, 26, TextAlignment::Center)->SetText(RoundOver("QUESTS_COMPLETED"));
  engine::RectTransform* view = hudw::Rect(t, "QuestsView", {0, -20}, {420, 500});
  // Cuts off entries that reach outside the 420 x 500 view; without it they would be drawn over
  // the title and the buttons below.
  view->gameObject().AddComponent<engine::RectMask2D>();
  auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
  engine::RectTransform* content = hudw::Rect(view->transform(), "QuestsContent", {0, 0}, {420, 500});
  // Anchored across the top edge with the pivot at the top, so the list begins at the top of the
  // view and grows downwards. A sizeDelta of zero then means the width of the view, replacing the
  // size given above.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 0};
  auto* layout = content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 8;
  layout->childControlHeight = false;
  layout->childControlWidth = false;
  // Sets the content's height from the layout's preferred height, which is what gives the scroll
  // view its range: five entries need 5 * 110 + 4 * 8 = 582, more than the 500 of the view, so the
  // list scrolls.
  auto* fitter = content->gameObject().AddComponent<engine::ContentSizeFitter>();
  fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content;
  scroll->viewport = view;
  // The entry template lives outside the list, so the layout never counts it.
  engine::Image* entry = hudw::Panel(t, "QuestEntry", {0, 0}, {410, 110}, Color(1, 1, 1, 0.08f), true);
  engine::Transform& e = entry->transform();
  auto* q = entry->gameObject().AddComponent<QuestsCompletedEntry>();
  q->icon = hudw::Panel(e, "QuestIcon", {-160, 0}, {70, 70}, Color::white);
  q->t_name = hudw::Text(e, "QuestName", {40, 30}, {310, 40}, 26, TextAlignment::Left);
  q->t_description = hudw::Text(e, "QuestDescription", {40, -8}, {310, 40}, 20, TextAlignment::Left, Color(0.8f, 0.8f, 0.8f, 1));
  q->t_unlock = hudw::Text(e, "QuestUnlock", {40, -38}, {310, 30}, 20, TextAlignment::Left, Color(1, 0.85f, 0.3f, 1));
  auto* anim = entry->gameObject().AddComponent<UiAnimation>();
  // The same image is the animation's element, the button's target graphic and the background of
  // MyButtonNormal, so fading and highlighting act on one picture.
  anim->element = entry;
  q->uiAnimation = anim;
  auto* button = entry->gameObject().AddComponent<engine::Button>();
  button->targetGraphic = entry;
  auto* b = entry->gameObject().AddComponent<MyButtonNormal>();
  b->background = entry;
  q->myButton = b;
  entry->gameObject().SetActive(false);
  list.prefab = &entry->gameObject();
  list.contentParent = content;
  list.scrollRect = scroll;
  // The source goes on the list component's own object, the page, and not on an entry, so the
  // sound does not depend on an entry staying alive.
  list.source = Sound(list.gameObject(), "ui_select", 0.5f);
}

// Lays out the page in three columns with two buttons below and returns it inactive. The screen
// comes as a handle because the button actions keep it long after this call.
engine::GameObject* BuildStatsPage(engine::Transform& pages, engine::Handle<DeathScreen> screen) {
  engine::Image* page = hudw::Panel(pages, "StatsWindow", {0, 0}, {1720, 960}, hudw::kPanel, true);
  engine::Transform& p = page->transform();
  hudw::Text(p, "StatsTitle", {0, 420}, {1600, 80}, 60, TextAlignment::Center)->SetText(RoundOver("SUMMARY_TITLE"));

  // The columns share the 1720 wide page: the summary covers x -830 to -350, the damage table -310
  // to 390 and the quests 410 to 830. Widening one means moving its neighbours.
  engine::RectTransform* summary = hudw::Rect(p, "Summary", {-590, 90}, {480, 560});
  engine::Transform& s = summary->transform();
  auto* stats = summary->gameObject().AddComponent<DeathStatsUi>();
  stats->i_character = hudw::Panel(s, "CharacterIcon", {-180, 230}, {96, 96}, Color::white);
  stats->t_characterName = hudw::Text(s, "CharacterName", {60, 230}, {340, 60}, 40, TextAlignment::Left);
  stats->t_stats = hudw::Text(s, "SummaryStats", {0, 90}, {480, 160}, 30, TextAlignment::TopLeft);
  stats->t_gold = hudw::Text(s, "SummaryGold", {0, -20}, {480, 44}, 30, TextAlignment::Left, Color(1, 0.85f, 0.3f, 1));
  stats->t_silver = hudw::Text(s, "SummarySilver", {0, -66}, {480, 44}, 30, TextAlignment::Left, Color(0.85f, 0.88f, 0.95f, 1));
  stats->t_unlocks = hudw::Text(s, "SummaryUnlocks", {0, -112}, {480, 44}, 30, TextAlignment::Left, Color(0.6f, 1, 0.6f, 1));
  stats->weaponsParent = IconRow(s, "SummaryWeapons", {0, -170});
  stats->tomesParent = IconRow(s, "SummaryTomes", {0, -248});
  stats->itemsParent = IconRow(s, "SummaryItems", {0, -326});
  // Raised from the row's 72, which holds one line of icons, to hold two: 2 * 64 + 6 = 134.
  stats->itemsParent->sizeDelta = {480, 150};
  // One template serves the weapon, tome and item rows.
  stats->inventoryItemPrefab = UpgradeInventoryUI::CreateItemTemplate();

  // Both components are added to the page itself, and the builders then hang their widgets under
  // it.
  BuildDamageTable(p, *page->gameObject().AddComponent<GameOverDamageSourcesUi>());
  BuildQuestsList(p, *page->gameObject().AddComponent<QuestsCompletedUi>());

  // The handle is copied into the action and tested at the click, so a button that outlives its
  // screen does nothing.
  hudw::Button(p, "MenuButton", {260, -400}, {380, 90}, RoundOver("BUTTON_MAIN_MENU"), [screen] {
    if (screen) screen->GoToMenu();
  });
  MyButtonNormal* restart = hudw::Button(p, "RestartButton", {-260, -400}, {380, 90}, RoundOver("BUTTON_RESTART"), [screen] {
    if (screen) screen->Restart();
  });
  restart->gameObject().SetActive(false);  // shown while a challenge runs
  // The screen needs this handle to show the button, since it is the only one on the page that
  // starts hidden.
  if (screen) screen->restartBtn = &restart->gameObject();
  page->gameObject().SetActive(false);
  return &page->gameObject();
}

// The card's burst: one shot of sparks flying out of the picture, on engine time (the clock is
// paused under the end screen).
engine::ParticleSystem* VictoryBurst(engine::Transform& parent) {
  // The drawing element and the particle system share one object: the system simulates, and the
  // element draws its particles among the other UI graphics.
  UiParticles* sparks = engine::ui::CreateChild<UiParticles>(parent, "VictoryBurst");
  sparks->raycastTarget = false;
  sparks->rectTransform()->anchoredPosition = {0, 40};
  engine::GameObject* go = &sparks->gameObject();
  // Off while the system is added and configured, then on again at the end, so that under an
  // active parent it does not wake with default settings.
  go->SetActive(false);
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  sparks->system = ps;
  ps->renderingEnabled = false;  // drawn by the UI, over the card
  ps->main.duration = 1.5f;
  ps->main.loop = false;
  // The sparks wait for an explicit play; activating the card's content alone does not set them
  // off.
  ps->main.playOnAwake = false;
  ps->main.useUnscaledTime = true;
  // With speeds of 300 to 700, lifetimes of 0.6 to 1.4 s and no gravity, a spark flies straight
  // for between 180 and 980 units.
  ps->main.startLifetime = engine::ParticleRange(0.6f, 1.4f);
  ps->main.startSpeed = engine::ParticleRange(300, 700);
  ps->main.startSize = engine::ParticleRange(10, 26);
  ps->main.gravityModifier = 0;
  ps->main.maxParticles = 120;
  // No continuous emission, so the sparks come from the burst alone.
  ps->emission.rateOverTime = engine::ParticleRange(0);
  ps->emission.SetBursts({engine::ParticleBurst{0, 80, 1, 0.01f, 1}});
  ps->shape.shapeType = engine::ParticleSystemShapeType::Circle;
  ps->shape.radius = 60;
  ps->colorOverLifetime.enabled = true;
  // Sparks fade to transparent as they age instead of vanishing abruptly at the end of their life.
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.to = 0.3f;
  go->SetActive(true);
  return ps;
}

// Builds the card with two switches: the root, which the end screen shows, and the content, which
// the card controls. The background lies outside the content, so it can be seen while the rest is
// still hidden.
engine::GameObject* BuildVictoryCard(engine::Transform& pages, engine::Handle<DeathScreen> screen) {
  engine::RectTransform* root = engine::ui::CreateChild(pages, "VictoryScreen");
  root->Stretch();
  engine::GameObject& go = root->gameObject();
  go.SetActive(false);  // its start runs when the end screen first shows it
  auto* card = go.AddComponent<VictoryScreen>();
  engine::Transform& t = root->transform();
  card->background = hudw::Cover(t, "VictoryBackground", Color::black, true);
  engine::RectTransform* content = engine::ui::CreateChild(t, "VictoryContent");
  content->Stretch();
  engine::Transform& c = content->transform();
  card->t_score = hudw::Text(c, "VictoryTitle", {0, 330}, {1400, 220}, 96, TextAlignment::Center);
  card->itemDisplay = hudw::Panel(c, "VictoryPicture", {0, 40}, {300, 300}, Color(1, 1, 1, 0.9f));
  // Without a default sprite sheet the picture is left without a sprite; the same holds for the
  // coins below.
  card->itemDisplay->sprite = engine::SpriteAsset::defaultAsset() ? engine::SpriteAsset::defaultAsset()->Find("star") : nullptr;
  card->itemNameText = hudw::Text(c, "VictoryName", {0, -150}, {900, 70}, 48, TextAlignment::Center);
  card->itemNameText->SetText(RoundOver("VICTORY"));
  card->extraText = hudw::Text(c, "VictorySilver", {0, -270}, {900, 140}, 64, TextAlignment::Center);
  // The silver text and the coins start hidden one by one, so they stay hidden when the content is
  // switched on until they are shown themselves.
  card->extraText->gameObject().SetActive(false);
  engine::Image* coins = hudw::Panel(c, "VictoryCoins", {-300, -250}, {96, 96}, Color::white);
  coins->sprite = engine::SpriteAsset::defaultAsset() ? engine::SpriteAsset::defaultAsset()->Find("silver") : nullptr;
  coins->gameObject().SetActive(false);
  card->coinFx = &coins->gameObject();
  card->ps = VictoryBurst(c);
  UiAnimation* button = AnimatedButton(c, "VictoryContinue", {0, -420}, RoundOver("BUTTON_CONTINUE"), [screen] {
    if (screen) screen->HideVictoryScreen();
  });
  // The card gets both the button's object and its animation, since the button is hidden
  // separately from the content around it.
  card->btnContinue = &button->gameObject();
  card->buttonAnimation = button;
  content->gameObject().SetActive(false);
  card->content = &content->gameObject();
  // The sounds sit on the root and not on the content, so hiding the content does not switch off
  // their object.
  card->sfx = Sound(go, "purchase");
  card->silverSfx = Sound(go, "pickup_silver", 0.3f);
  // Loops until it is stopped. The closing sound has its own source, so starting it does not
  // replace this clip or its volume.
  card->silverSfx->loop = true;
  card->silverSfxFinish = Sound(go, "pickup_gold");
  return &go;
}

}  // namespace

// The root stays active while its visible children start inactive, so the DeathScreen component is
// live before there is anything to see. The HUD's tree holds the objects; the returned pointer
// only refers to the component.
DeathScreen* BuildEndScreen(engine::GameObject& hud, UiManager& ui) {
  engine::RectTransform* root = engine::ui::CreateChild(hud.transform(), "DeathScreen");
  root->Stretch();
  engine::GameObject& go = root->gameObject();
  auto* screen = go.AddComponent<DeathScreen>();
  engine::Handle<DeathScreen> s = screen;
  engine::Transform& t = root->transform();
  screen->audio = Sound(go, "hit");

  engine::RectTransform* blocks = engine::ui::CreateChild(t, "DeathBlocks");
  blocks->Stretch();
  auto* wipe = blocks->gameObject().AddComponent<DeathScreenBlocksUI>();
  engine::Material* wipeMaterial = engine::Material::Create("Quillrun/DeathWipe");
  wipeMaterial->SetName("DeathWipe");
  wipe->material = wipeMaterial;
  wipe->audio = Sound(blocks->gameObject(), "smoke_puff");
  // The blocks are added while their parent is still active and are hidden together with it on the
  // next line, so showing that one object brings them back.
  BuildBlocks(blocks->transform(), *wipe);
  blocks->gameObject().SetActive(false);
  screen->blocksUi = wipe;

  engine::GameObject* background = &hudw::Cover(t, "DeathBackground", Color(0.05f, 0, 0, 0.88f), true)->gameObject();
  background->SetActive(false);
  screen->background = background;
  // Only the frame is made here. No texture is assigned, so the picture has to be supplied before
  // the element is shown.
  engine::RawImage* render = engine::ui::CreateChild<engine::RawImage>(t, "PlayerOnlyRender");
  render->rectTransform()->sizeDelta = {720, 720};
  render->raycastTarget = false;
  render->gameObject().SetActive(false);
  screen->playerOnlyRender = render;

  engine::RectTransform* banner = engine::ui::CreateChild(t, "DeadUiWindow");
  banner->Stretch();
  engine::Label* dead = hudw::Text(banner->transform(), "DeathBanner", {0, 380}, {1600, 180}, 140, TextAlignment::Center,
                                   Color(0.9f, 0.12f, 0.1f, 1));
  dead->SetText(RoundOver("YOU_DIED"));
  auto* deadAnim = banner->gameObject().AddComponent<UiAnimation>();
  // The animation sits on the stretched banner object but moves only the label inside it.
  deadAnim->element = dead;
  screen->t_dead = deadAnim;
  banner->gameObject().SetActive(false);
  screen->deadUiWindow = &banner->gameObject();

  engine::RectTransform* pages = engine::ui::CreateChild(t, "DeathPages");
  pages->Stretch();
  // The group covers the continue button and the statistics page, so one alpha fades both.
  screen->canvasGroup = pages->gameObject().AddComponent<engine::CanvasGroup>();
  engine::Transform& p = pages->transform();
  screen->b_continue = AnimatedButton(p, "DeathContinue", {0, -380}, RoundOver("BUTTON_CONTINUE"), [s] {
    if (s) s->ShowStats();
  });
  screen->statsWindow = BuildStatsPage(p, s);
  // The continue button and the statistics page are also inactive in themselves, so switching this
  // parent on shows neither; each must be activated as well.
  pages->gameObject().SetActive(false);
  // The card and the leaderboard show without the page group (ShowStats shows them alone).
  engine::GameObject* leaderboard = &hudw::Panel(t, "LeaderboardWindow", {0, 0}, {1200, 800}, hudw::kPanel)->gameObject();
  leaderboard->SetActive(false);  // nothing fills it in this edition
  screen->leaderboardsWindow = leaderboard;
  screen->victoryScreen = BuildVictoryCard(t, s);

  engine::GameObject* post = engine::GameObject::Create("DeathPP", &t);
  auto* volume = post->AddComponent<engine::PostProcessVolume>();
  // The volume gets a profile of its own, so changing the vignette or the colours at a death does
  // not alter another volume's picture.
  volume->profile = std::make_shared<engine::PostProcessProfile>();
  // Creates the colour grading with its default values, so that it exists when the death effect
  // comes to change it.
  volume->profile->colorGrading.emplace();
  engine::Vignette vignette;
  vignette.enabled = true;  // at intensity 0 it leaves the picture alone until the death
  volume->profile->vignette = vignette;
  auto* pp = post->AddComponent<DeathPP>();
  pp->volume = volume;

  // Registers the screen last, when its parts are wired, so code that reaches it through the
  // UiManager finds it complete.
  ui.deathScreen = screen;
  return screen;
}
