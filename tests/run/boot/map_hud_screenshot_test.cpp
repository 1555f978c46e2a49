// The stage HUD's guidance in the window run, offscreen and seeded, from a fresh data folder: the
// first objective comes 5 s in, a new player's jump tip about 10.5 s in and Space turns it green;
// the minimap's corner shows the ground copy, the player's marker and the compass ring; holding Tab
// shows the full map, clear along the walked path and fogged elsewhere; the debug settings show
// their three lines. Then the altar: its red rim arrow once seen, summoned through the interact
// detector, its boss killed by the player's weapons, the ticked rows with the portal arrow inside
// the HUD and the minimap's arrow in the portal colour; the minimap jammed under "blind"; the pause
// window's map page. Shots are checked by pixels (QUILLRUN_KEEP_SCREENSHOT_DIR keeps them). Under
// CI a missing GL context is a failure, not a skip.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "combat/raycast_utility.h"
#include "combat/weapon_base.h"
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "interactables/detect_interactables.h"
#include "interactables/portals.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/real_boot_fixture.h"
#include "ui/hud/debug_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/full_map.h"
#include "ui/hud/input_tip_ui.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/minimap.h"
#include "ui/hud/objective_arrow.h"
#include "ui/hud/objective_ui.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"
#include "ui/menus/current_settings.h"

namespace {

using engine::KeyCode;
using engine::Vector3;

struct Rgb {
  int r, g, b;
};

class MapHudScreenshotTest : public testsupport::WindowBootFixture {
 protected:
  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  // The next frame as a decoded PNG, kept under `name` when asked.
  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / (name + ".png");
    engine::RenderSystem::CaptureScreenshot(png);
    Frame();
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }
  // Pixels inside the screen rect of a UI element that pass `test`.
  static int Count(const testsupport::PngImage& image, engine::Rect screen,
                   const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = static_cast<int>(screen.y); y < static_cast<int>(screen.y + screen.height); ++y)
      for (int x = static_cast<int>(screen.x); x < static_cast<int>(screen.x + screen.width); ++x) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const uint8_t* p = image.At(x, image.height - 1 - y);  // screen rects count from the bottom
        n += test(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      }
    return n;
  }
  // Pixels passing `test` in a square of `half` pixels around the minimap camera's view of `world`
  // in the corner's picture.
  static int CountAround(const testsupport::PngImage& image, const engine::Camera& minimapCamera,
                         engine::Rect corner, Vector3 world, int half, const std::function<bool(Rgb)>& test) {
    const Vector3 v = minimapCamera.WorldToViewportPoint(world);
    const float x = corner.x + v.x * corner.width, y = corner.y + v.y * corner.height;
    return Count(image, engine::Rect(x - half, y - half, 2.0f * half, 2.0f * half), test);
  }
  // Puts the player on the ground `distance` from `target` (horizontally), facing it, on the side
  // nearest the stage's centre so the spot stays on the stage.
  void StandAway(Vector3 target, float distance) {
    Vector3 best = target;
    float bestFromCentre = 1e9f;
    for (int i = 0; i < 16; ++i) {
      const float a = i * 3.14159265f / 8;
      const Vector3 at = target + Vector3(std::cos(a), 0, std::sin(a)) * distance;
      const float fromCentre = Vector3(at.x, 0, at.z).magnitude();
      if (fromCentre < bestFromCentre) bestFromCentre = fromCentre, best = at;
    }
    Vector3 d = target - best;
    d.y = 0;
    d = d.normalized();
    best.y = target.y;
    const Vector3 at = RaycastUtility::RayToGround(best + Vector3::up * 200, 400) + Vector3::up * 1.2f;
    MyPlayer::Instance->TeleportPlayerImmediate(at, d, d, 10);
  }
  static engine::Rect ScreenOf(const engine::Component& c) {
    return engine::RectTransformUtility::ScreenRect(*c.gameObject().GetComponent<engine::RectTransform>());
  }
};

TEST_F(MapHudScreenshotTest, ObjectivesTipsMinimapFullMapAndDebugLinesShowInTheWindow) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TextServices::Install(testsupport::ContentDir());  // the texts, as the program's boot has them
  Boot(false, 960, 540, false, 1);  // a tier above the first stage, so the altar's defeat opens a portal
  QR_NEED_OFFSCREEN_GL();
  // The photosensitivity notice of a fresh install goes first.
  for (int i = 0; i < 3; ++i) {
    device->Tap(KeyCode::Return);
    Frame();
  }
  ASSERT_TRUE(RunUntil([] { return GameManager::Instance && GameManager::Instance->isPlaying; }, 20));
  UiManager* ui = UiManager::Instance.get();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->objective);
  ObjectiveUi& objectives = *ui->objective;
  InputTipUi* tips = engine::FindObjectOfType<InputTipUi>();
  ASSERT_NE(tips, nullptr);

  // The first objective.
  ASSERT_TRUE(RunUntil([&] { return !objectives.Rows().empty(); }, 12));
  EXPECT_EQ(objectives.Rows()[0]->t_objective->text(), "Find the boss altar");

  // Walking: a straight line from the spawn, so the fog clears along it.
  device->Press(KeyCode::W);
  ASSERT_TRUE(RunUntil([&] { return !tips->currentAction.empty(); }, 20)) << "the jump tip is fully shown";
  device->Release(KeyCode::W);
  EXPECT_EQ(tips->currentAction, "Jump");
  EXPECT_EQ(tips->t_tip->text(), "Jump");
  Frame();
  auto tipShot = Shot("tip");
  ASSERT_TRUE(tipShot);
  // White text on the tip's dark box, and its glyph's letters beside it.
  EXPECT_GT(Count(*tipShot, ScreenOf(*tips), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 60)
      << "the tip's text and glyph";
  device->Tap(KeyCode::Space);
  Frame();
  Frame();
  EXPECT_TRUE(tips->skipping);
  EXPECT_EQ(tips->t_tip->color, engine::Color(0, 1, 0, 1));

  // The minimap's corner: the height-shaded ground, the white marker, the ring.
  MinimapUi* minimap = MinimapUi::Instance.get();
  ASSERT_NE(minimap, nullptr);
  ASSERT_TRUE(minimap->view && minimap->view->texture) << "the corner shows the minimap camera's picture";
  auto mapShot = Shot("minimap");
  ASSERT_TRUE(mapShot);
  const engine::Rect corner = ScreenOf(*minimap->view);
  const int ground = Count(*mapShot, corner, [](Rgb c) { return c.g > c.b && c.g > 40 && c.r < 230; });
  const int marker = Count(*mapShot, corner, [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; });
  EXPECT_GT(ground, static_cast<int>(corner.width * corner.height * 0.3f))
      << "the ground copy fills the view";
  EXPECT_GT(marker, 8) << "the player's marker";
  EXPECT_LT(marker, static_cast<int>(corner.width * corner.height * 0.2f)) << "not a white square";

  // Tab held: the full map with the stats panel, clear where the player walked.
  FullMap* map = FullMap::Instance.get();
  ASSERT_NE(map, nullptr);
  const int queued = static_cast<int>(map->revealedIndices.size());
  EXPECT_GT(queued, 1) << "the walk queued cells while no map was shown";
  device->Press(KeyCode::Tab);
  Frame();
  Frame();
  ASSERT_TRUE(map->mapDisplayTransform->activeSelf());
  ASSERT_TRUE(map->statsWindow->activeSelf());
  EXPECT_GT(map->mapsOpen, 0);
  EXPECT_TRUE(map->revealedIndices.empty()) << "cleared in the step after the map showed";
  auto fullShot = Shot("full_map");
  ASSERT_TRUE(fullShot);
  const engine::Rect picture = ScreenOf(*map->mapDisplayTransform->transform()
                                             .Find("FullMapView")
                                             ->gameObject()
                                             .GetComponent<engine::RawImage>());
  const int clear = Count(*fullShot, picture, [](Rgb c) { return c.g > 60; });
  const int fogged = Count(*fullShot, picture, [](Rgb c) { return c.r < 30 && c.g < 30 && c.b < 40; });
  // A small stage clears much of itself in a few steps (the disc is 110 units wide either way).
  EXPECT_GT(clear, 500) << "the walked path shows the stage";
  EXPECT_GT(fogged, 500) << "the rest is fogged";
  int open = 0, closed = 0;
  for (const engine::Color32& cell : map->pixels) {
    open += cell.r == 255;
    closed += cell.r == 0;
  }
  EXPECT_GT(open, 0);
  EXPECT_GT(closed, 0);
  device->Release(KeyCode::Tab);
  Frame();
  Frame();
  EXPECT_FALSE(map->mapDisplayTransform->activeSelf());
  EXPECT_FALSE(map->statsWindow->activeSelf());

  // The debug settings, each line at once.
  DebugUI* debug = engine::FindObjectOfType<DebugUI>();
  ASSERT_NE(debug, nullptr);
  for (const char* key : {"debug_fps", "debug_speed", "debug_ram"})
    CurrentSettings::A_SettingUpdated.Raise(key, std::any(0), std::any(1));
  RunUntil([] { return false; }, 0.6f);
  EXPECT_EQ(debug->t_fps->text().rfind("FPS: ", 0), 0u) << debug->t_fps->text();
  EXPECT_EQ(debug->t_speed->text().rfind("SPD: ", 0), 0u) << debug->t_speed->text();
  EXPECT_EQ(debug->t_ram->text().rfind("RAM: ", 0), 0u) << debug->t_ram->text();
  EXPECT_NE(debug->t_ram->text(), "RAM: ?");
  auto debugShot = Shot("debug");
  ASSERT_TRUE(debugShot);
  for (const auto* line : {debug->t_fps.get(), debug->t_speed.get(), debug->t_ram.get()})
    EXPECT_GT(Count(*debugShot, ScreenOf(*line), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
              15)
        << line->text();

  // The altar, seen within the minimap's view radius, gets a red rim arrow that shows once the
  // player is beyond the rim. The stage's waves stay away and the player takes no hits, so the
  // script's fight is the altar's boss alone.
  ASSERT_TRUE(EnemyManager::Instance);
  EnemyManager::Instance->enabledWaves = false;
  player->isInvincible = true;
  player->damageCooldownOverAtTime = FLT_MAX;
  auto* altar = engine::FindObjectOfType<InteractableBossSpawner>();
  ASSERT_NE(altar, nullptr);
  MinimapCamera* minimapCamera = MinimapCamera::Instance.get();
  ASSERT_TRUE(minimapCamera && minimapCamera->minimapCamera);
  ASSERT_EQ(minimapCamera->bossSpawner.get(), &altar->transform());
  const Vector3 altarAt = altar->transform().position();
  const float radius = minimapCamera->ViewRadius();
  StandAway(altarAt, radius * 0.5f);
  Frame();
  Frame();
  engine::Handle<Camera::MinimapArrow> altarArrow = minimapCamera->ArrowOf(&altar->transform());
  ASSERT_TRUE(altarArrow) << "the altar is seen within the view radius";
  EXPECT_FALSE(altarArrow->gameObject().activeSelf()) << "inside the rim the arrow hides";
  StandAway(altarAt, radius * 1.25f);
  ASSERT_TRUE(RunUntil([&] { return altarArrow && altarArrow->gameObject().activeSelf(); }, 0.1f))
      << "beyond the rim it shows";
  auto red = [](Rgb c) { return c.r > 170 && c.g < 80 && c.b < 80; };
  auto spottedShot = Shot("minimap_altar_arrow");
  ASSERT_TRUE(spottedShot);
  ASSERT_TRUE(altarArrow);
  EXPECT_GT(CountAround(*spottedShot, *minimapCamera->minimapCamera, corner,
                        altarArrow->transform().position(), 9, red),
            12)
      << "the altar's red arrow at the rim";

  // The altar summoned through the interact detector: its arrow goes, the boss comes.
  StandAway(altarAt, 3);
  std::vector<engine::Handle<engine::GameObject>> aside;  // the stage's other interactables near the altar
  for (BaseInteractable* other : engine::FindObjectsOfType<BaseInteractable>())
    if (other != altar && other->gameObject().CompareTag("Interactable") &&
        (other->transform().position() - altarAt).magnitude() < 12) {
      other->gameObject().SetTag("Untagged");
      aside.emplace_back(&other->gameObject());
    }
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  ASSERT_TRUE(RunUntil([&] { return detector->currentInteractable.get() == altar; }, 1))
      << "the altar is hovered from before it";
  detector->TryInteract();
  for (const engine::Handle<engine::GameObject>& other : aside)
    if (engine::GameObject* go = other.get()) go->SetTag("Interactable");
  ASSERT_TRUE(altar->bossEnemies && !altar->bossEnemies->empty()) << "the altar summoned its boss";
  EXPECT_FALSE(minimapCamera->ArrowOf(&altar->transform())) << "the summoned altar loses its arrow";

  // The boss killed by the player's weapons (given a damage bonus scaled to it).
  Enemy* first = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const engine::Handle<Enemy>& boss : *altar->bossEnemies)
          if (Enemy* e = boss.get(); e && e->CanTakeDamage()) first = e;
        return first != nullptr;
      },
      8))
      << "the boss arrives";
  std::set<std::string> weaponSources;
  for (const auto& [kind, weapon] : player->inventory->weaponInventory->weapons)
    weaponSources.insert(weapon->weaponData->damageSourceName);
  ASSERT_FALSE(weaponSources.empty());
  player->inventory->statInventory->ChangeMovingStat(
      "altar fight damage",
      MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 0.05f * first->maxHp));
  std::set<std::string> killers;
  const uint64_t diedToken = Enemy::A_EnemyDied.AddLambda([&killers](Enemy* e, DamageContainer& dc) {
    if (e->IsBoss()) killers.insert(dc.damageSource);
  });
  int frame = 0;
  const bool opened = RunUntil(
      [&] {
        if (frame++ % 60 == 0)
          for (const engine::Handle<Enemy>& boss : *altar->bossEnemies)
            if (Enemy* e = boss.get()) {
              StandAway(e->transform().position(), 6);
              break;
            }
        return altar->portal && altar->portal->activeSelf();
      },
      20);
  Enemy::A_EnemyDied.RemoveToken(diedToken);
  ASSERT_TRUE(opened) << "the boss died and the portal opened within 20 s; defeated "
                      << altar->numBossesDefeated << ", left " << altar->bossEnemies->size();
  ASSERT_FALSE(killers.empty());
  for (const std::string& killer : killers)
    EXPECT_TRUE(weaponSources.count(killer)) << "killed by " << killer << ", not by the player's weapons";

  // Away from the portal: the ticked rows and the new one, the portal arrow inside the HUD, the
  // minimap's arrow back in the portal colour at the rim.
  StandAway(altarAt, radius * 1.25f);
  RunUntil([] { return false; }, 1.2f);
  ASSERT_GE(objectives.Rows().size(), 3u);
  EXPECT_TRUE(objectives.Rows()[0]->completed) << "the altar was found";
  EXPECT_TRUE(objectives.Rows()[1]->completed) << "the boss was defeated";
  EXPECT_EQ(objectives.Rows().back()->localizedObjective.key, objectives.enterPortal.key);
  ObjectiveArrow* arrow = ObjectiveArrow::Instance.get();
  ASSERT_NE(arrow, nullptr);
  ASSERT_TRUE(arrow->tutorialArrow && arrow->canvasRect);
  EXPECT_EQ(arrow->target.get(), &altar->portal->transform()) << "the arrow points at the portal";
  ASSERT_FALSE(arrow->IsHidden());
  engine::Handle<Camera::MinimapArrow> portalArrow = minimapCamera->ArrowOf(&altar->transform());
  ASSERT_TRUE(portalArrow) << "the opened portal gives the altar an arrow again";
  EXPECT_EQ(portalArrow->material->color(), minimapCamera->portalColor);
  auto portalShot = Shot("portal");
  ASSERT_TRUE(portalShot && portalArrow);
  const engine::Rect tick = ScreenOf(*objectives.Rows()[0]->checkMark->GetComponent<engine::Image>());
  auto green = [](Rgb c) { return c.g > 190 && c.r < 150 && c.b < 170; };
  EXPECT_GT(Count(*portalShot, tick, green), Count(*tipShot, tick, green) + 20) << "the ticked row's mark";
  const engine::Vector2 markerAt = arrow->tutorialArrow->anchoredPosition;
  const engine::Rect area = arrow->canvasRect->rect();
  EXPECT_LE(std::abs(markerAt.x), ObjectiveArrow::kEdge * area.width + 0.5f);
  EXPECT_LE(std::abs(markerAt.y), ObjectiveArrow::kEdge * area.height + 0.5f);
  EXPECT_GT(Count(*portalShot, ScreenOf(*arrow->tutorialArrow),
                  [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 110; }),
            60)
      << "the portal arrow's yellow marker";
  EXPECT_GT(
      CountAround(*portalShot, *minimapCamera->minimapCamera, corner, portalArrow->transform().position(), 9,
                  [](Rgb c) { return c.r < 90 && c.g > 120 && c.g < 210 && c.b > 200; }),
      12)
      << "the rim arrow in the portal colour";

  // The boss's experience raises levels as it flies in: each offer's first choice, until no window
  // has been open for a second.
  EncounterWindows* queue = ui->encounterWindows.get();
  ASSERT_NE(queue, nullptr);
  auto takeLevelUps = [&] {
    int idle = 0;
    return RunUntil(
        [&] {
          auto* screen = dynamic_cast<LevelupScreen*>(queue->activeEncounterWindow.get());
          if (screen && screen->IsShown() && screen->upgradePicker && !screen->upgradePicker->offers.empty())
            screen->upgradePicker->OnOfferClicked(0);
          idle = queue->HasEncounter() ? 0 : idle + 1;
          return idle >= 60;
        },
        15);
  };
  ASSERT_TRUE(takeLevelUps()) << "a reward window stays open";

  // "Blind": the minimap jams, its static nearing its colour on the game clock.
  ChallengesTracker::modifierNames.insert(ChallengesTracker::MODIFIER_BLIND);
  engine::Image* jammer = MinimapUi::Instance->jammer.get();
  const float fullAlpha = MinimapUi::Instance->jammerColor.a;
  Frame();
  EXPECT_TRUE(jammer->enabled());
  EXPECT_LT(jammer->color.a, 0.05f * fullAlpha) << "the static comes in slowly";
  ASSERT_TRUE(takeLevelUps());  // a level-up window would stop the game clock the static follows
  ASSERT_TRUE(RunUntil([&] { return jammer->color.a > 0.7f * fullAlpha; }, 8)) << jammer->color.a;
  auto blindShot = Shot("minimap_blind");
  ChallengesTracker::modifierNames.erase(ChallengesTracker::MODIFIER_BLIND);
  ASSERT_TRUE(blindShot);
  auto grey = [](Rgb c) {
    return std::abs(c.r - c.g) < 22 && std::abs(c.g - c.b) < 28 && c.r > 60 && c.r < 235;
  };
  EXPECT_GT(Count(*blindShot, corner, grey),
            Count(*mapShot, corner, grey) + static_cast<int>(corner.width * corner.height * 0.25f))
      << "the static covers the ground";

  // The pause window's map page shows the same picture, clear along the walk and fogged elsewhere.
  ASSERT_TRUE(ui->pause);
  ASSERT_TRUE(takeLevelUps()) << "a reward window stays open";
  device->Tap(KeyCode::Escape);
  Frame();
  Frame();
  ASSERT_TRUE(ui->pause->IsPaused());
  device->Press(KeyCode::Tab);  // held, as for the overlay
  Frame();
  Frame();
  ASSERT_TRUE(ui->pause->map && ui->pause->map->activeInHierarchy())
      << "Tab held in the pause window opens its map page";
  EXPECT_GT(map->mapsOpen, 0);
  auto pauseShot = Shot("pause_map");
  ASSERT_TRUE(pauseShot);
  const engine::Rect page = ScreenOf(
      *ui->pause->map->transform().Find("PauseMapView")->gameObject().GetComponent<engine::RawImage>());
  EXPECT_GT(Count(*pauseShot, page, [](Rgb c) { return c.g > 60; }), 500)
      << "the walked path shows the stage";
  // The script's stands have cleared most of this small stage by now; a corner stays unseen.
  int stillClosed = 0;
  for (const engine::Color32& cell : map->pixels) stillClosed += cell.r == 0;
  ASSERT_GT(stillClosed, 0);
  EXPECT_GT(Count(*pauseShot, page, [](Rgb c) { return c.r < 30 && c.g < 30 && c.b < 40; }), 60)
      << "the unseen corner is fogged";
  device->Release(KeyCode::Tab);
  Frame();
  Frame();
  EXPECT_FALSE(ui->pause->map->activeInHierarchy()) << "released, the main page comes back";
  EXPECT_TRUE(ui->pause->IsPaused());
}

}  // namespace
