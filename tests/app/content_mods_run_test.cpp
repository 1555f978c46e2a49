// Content packages in the real program: a good item installed from its archive and switched on,
// broken packages copied in and switched on, and the program's own boot. The broken ones are
// skipped in folder order and named in one dialog, the item loads and plays in a run, and nothing
// is written under "Mods". In the window the dialog is a modal box over the menu until OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "combat/chain_lightning.h"
#include "core/data/cosmetic_data.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "items/item_inventory.h"
#include "mods/content/android_content_mods.h"
#include "mods/content/vantrelo_content_archive.h"
#include "mods/content/vantrelo_content_ids.h"
#include "mods/content/vantrelo_external_animator.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_renderer.h"
#include "player/player_xp.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/engine_fixture.h"
#include "support/gl_guard.h"
#include "support/lua_library.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/progress_buttons.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyCode;

constexpr int kWidth = 1280, kHeight = 720;
const std::string kFixtures = std::string(QUILLRUN_SOURCE_DIR) + "/tests/mods/fixtures/content";

std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string line = fs::relative(e.path(), folder).generic_string();
    if (e.is_regular_file()) line += "=" + std::to_string(fs::file_size(e.path()));
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Rgb {
  int r, g, b;
};

template <class P>
float Share(const testsupport::PngImage& image, engine::Rect r, P pred) {
  int n = 0, all = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const uint8_t* p = image.At(x, image.height - 1 - y);
      n += pred(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
      ++all;
    }
  return all ? static_cast<float>(n) / all : 0;
}

bool Near(Rgb c, int r, int g, int b, int tolerance = 14) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class ContentModsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
    engine::PlatformBridge::Instance().Reset();
    engine::PlatformBridge::Instance().SetFolders(temp / "files", temp / "cache");
    fs::create_directories(temp / "cache");
    engine::InstallPlatformLoopHooks();
  }
  void TearDown() override {
    // The character the test spawned is no launch of the next test.
    engine::LaunchExtras::Instance().Clear();
    engine::PlatformBridge::Instance().Reset();
    testsupport::EndRealBootTest();
    InstallRunHooks();
  }

  std::string Mods() const { return temp / "files/Mods"; }
  void Enable(const std::string& id) {
    auto prefs = engine::SharedPreferences::Open("quillrun_mod_state");
    ASSERT_TRUE(prefs);
    ASSERT_TRUE((*prefs)->edit().putBoolean(id, true).commit());
  }
  // charm from its archive; two broken copies of it, each broken by one change.
  void InstallPackages() {
    const std::string archive =
        testsupport::WriteZip(testsupport::EntriesOfFolder(kFixtures + "/charm", "", false));
    engine::MemoryInputStream stream(archive);
    auto installed = VantreloContentArchive::Install(&stream, Mods());
    ASSERT_TRUE(installed) << installed.error().message;
    Enable("charm");
    for (const auto& [id, from, to] : {std::tuple<std::string, std::string, std::string>{
                                           "broken-a", "\"rarity\": \"Common\"", "\"rarity\": \"Mythic\""},
                                       {"broken-b", "\"size\": 79", "\"size\": 80"}}) {
      fs::create_directories(Mods() + "/" + id);
      fs::copy(kFixtures + "/charm", Mods() + "/" + id, fs::copy_options::recursive);
      std::ifstream in(Mods() + "/" + id + "/manifest.json");
      std::stringstream s;
      s << in.rdbuf();
      std::string text = s.str();
      text.replace(text.find("\"id\": \"charm\""), 13, "\"id\": \"" + id + "\"");
      text.replace(text.find(from), from.size(), to);
      std::ofstream(Mods() + "/" + id + "/manifest.json", std::ios::trunc) << text;
      Enable(id);
    }
    engine::SharedPreferences::ResetAll();
  }
  void Launch(bool window, int width = kWidth, int height = kHeight) {
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.headless = !window;
    options.width = width;
    options.height = height;
    ASSERT_EQ(BootGame(options), 0);
    if (window) QR_NEED_OFFSCREEN_GL();
    engine::Engine::SetVirtualRealTime(true);
    device = testsupport::UseScriptedInput();
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) Frames(1);
    ASSERT_TRUE(MapController::IsMainMenu());
    ASSERT_TRUE(WindowRun::Start());
    Frames(40);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  void Key(KeyCode key) {
    device->Press(key);
    Frames(1);
    device->Release(key);
    Frames(8);
  }

  testsupport::TempFolder temp;
  engine::ScriptedInput* device = nullptr;
};

TEST_F(ContentModsRunTest, BrokenPackagesShareOneDialogAndTheItemPlaysInARun) {
  InstallPackages();
  if (HasFatalFailure()) return;
  const auto before = Tree(Mods());
  testsupport::LogCapture log;
  Launch(false);
  if (HasFatalFailure()) return;
  std::vector<std::string> content;
  for (const std::string& line : log.lines)
    if (line.find("Content mod") != std::string::npos) content.push_back(line);
  EXPECT_EQ(content, (std::vector<std::string>{"W Content mod skipped: broken-a: invalid item definition",
                                               "W Content mod skipped: broken-b: content size mismatch",
                                               "I Content mod loaded: charm item=charm"}));
  const auto& dialogs = engine::PlatformBridge::Instance().dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Some mods could not be loaded");
  EXPECT_EQ(dialogs[0].message.substr(0, 30), "Mods: broken-a, broken-b\n\nRetu");
  EXPECT_EQ(Tree(Mods()), before) << "the loader wrote under Mods";

  // A run: the item is in the pool of its rarity, and two copies give 2 armor each.
  GameBootOptions run;
  run.contentDir = testsupport::ContentDir();
  run.headless = true;
  run.testRun = true;
  ASSERT_EQ(StartGameRun(run), 0);
  for (int i = 0; i < 60 * 10 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frames(1);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  std::shared_ptr<ItemData> charm;
  const auto id = static_cast<EItem>(VantreloContentIds::Item("charm", "charm"));
  ASSERT_TRUE(DataManager::Instance->TryGetItem(id, charm));
  EXPECT_TRUE(RunUnlockables::IsInPool(charm.get()));
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  PlayerInventory& inventory = *player->inventory;
  const float armor = inventory.playerStats->GetRawStat(EStat::Armor);
  inventory.itemInventory->AddItem(id, 2);
  inventory.statInventory->Tick();
  inventory.playerStats->ForceUpdateStats();
  EXPECT_FLOAT_EQ(inventory.playerStats->GetRawStat(EStat::Armor), armor + 4);
  const int errors = log.Errors();
  Frames(120);
  EXPECT_EQ(log.Errors(), errors);
}

TEST_F(ContentModsRunTest, TheDialogCoversTheMenuUntilOk) {
  InstallPackages();
  if (HasFatalFailure()) return;
  Launch(true);
  if (HasFatalFailure()) return;
  engine::GameObject* dialog = engine::GameObject::Find("Alert dialog");
  ASSERT_NE(dialog, nullptr) << "no dialog on screen";
  const std::string png = temp / "content_dialog.png";
  engine::RenderSystem::CaptureScreenshot(png);
  Frames(1);
  if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    fs::copy_file(png, std::string(keep) + "/content_dialog.png", fs::copy_options::overwrite_existing);
  auto image = testsupport::ReadPng(png);
  ASSERT_TRUE(image);
  const float k = kWidth / 1920.0f;
  auto at = [&](float x, float y, float w, float h) { return engine::Rect{x * k, y * k, w * k, h * k}; };
  // The box in its light colour, centred; the OK button in blue under the text; dark text in the box.
  EXPECT_GT(Share(*image, at(440, 300, 60, 480), [](Rgb c) { return Near(c, 237, 237, 230); }), 0.95f);
  EXPECT_GT(Share(*image, at(840, 320, 60, 60), [](Rgb c) { return Near(c, 41, 107, 199); }), 0.9f);
  EXPECT_GT(Share(*image, at(500, 700, 920, 60), [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }),
            0.02f);
  EXPECT_GT(Share(*image, at(860, 330, 200, 60), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
            0.01f);
  // The menu behind is shaded.
  EXPECT_GT(Share(*image, at(0, 0, 300, 1080), [](Rgb c) { return c.r < 110 && c.g < 110 && c.b < 110; }),
            0.9f);

  // Submit clicks OK; the dialog goes, and the press reached nothing behind it.
  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  ASSERT_NE(menu, nullptr);
  Key(KeyCode::Return);
  EXPECT_EQ(engine::GameObject::Find("Alert dialog"), nullptr);
  EXPECT_TRUE(menu->tabMenu->activeSelf());
  EXPECT_FALSE(menu->tabCharacters->activeSelf());
  // The menu takes input again: the selection is back on Play, and submit opens the characters.
  ASSERT_EQ(engine::EventSystem::current()->currentSelectedGameObject(),
            &menu->btnPlay->GetButton()->gameObject());
  Key(KeyCode::Return);
  EXPECT_TRUE(menu->tabCharacters->activeSelf());
}

// The content character in the real program: the hero and the grove installed from their
// archives and switched on, a hero broken by one change beside them; the test run plays the grove
// as the hero, whose bolt strikes and kills the grove's Forest enemies, and whose kills raise a level
// that gives the passive's Armor.
TEST_F(ContentModsRunTest, TheHeroPlaysTheGroveAndItsBoltKills) {
  testsupport::UseBuiltLuaLibrary();
  for (const char* name : {"grove", "hero"}) {
    const std::string archive =
        testsupport::WriteZip(testsupport::EntriesOfFolder(kFixtures + "/" + name, "", false));
    engine::MemoryInputStream stream(archive);
    auto installed = VantreloContentArchive::Install(&stream, Mods());
    ASSERT_TRUE(installed) << installed.error().message;
    Enable(name);
  }
  fs::copy(kFixtures + "/hero", Mods() + "/hero-ghost", fs::copy_options::recursive);
  {
    std::ifstream in(Mods() + "/hero-ghost/manifest.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string m = text.str();
    m.replace(m.find("\"id\": \"hero\""), 12, "\"id\": \"hero-ghost\"");
    m.replace(m.find("\"model\": \"HeroModel\""), 20, "\"model\": \"Ghost\"");
    std::ofstream(Mods() + "/hero-ghost/manifest.json", std::ios::trunc) << m;
  }
  Enable("hero-ghost");
  engine::SharedPreferences::ResetAll();

  struct Play {
    std::vector<std::string> content;
    int boltHits = 0, boltKills = 0;
    std::set<std::string> sources;
    std::string character;
    std::vector<std::string> enemies;
    int level = 0;
    float armorGain = 0;
  };
  const auto cid = static_cast<ECharacter>(VantreloContentIds::Character("hero", "hero"));
  const auto bolt = static_cast<EWeapon>(VantreloContentIds::Weapon("hero", "bolt"));
  auto play = [&]() {
    Play out;
    testsupport::LogCapture log;
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.headless = true;
    options.width = kWidth;
    options.height = kHeight;
    engine::LaunchExtras::Instance().PutString("quillrun_spawn_character", "hero:hero");
    EXPECT_EQ(BootGame(options), 0);
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) Frames(1);
    for (const std::string& line : log.lines)
      if (line.find("Content mod") != std::string::npos) out.content.push_back(line);
    GameBootOptions run = options;
    run.testRun = true;
    run.testMap = "grove/grove";
    EXPECT_EQ(StartGameRun(run), 0);
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i)
      Frames(1);
    if (!GameManager::Instance || !GameManager::Instance->isPlaying || !MyPlayer::Instance) {
      ADD_FAILURE() << "the grove's run did not start";
      return out;
    }
    MyPlayer* player = MyPlayer::Instance.get();
    std::shared_ptr<CharacterData> data;
    if (DataManager::Instance->TryGetCharacterData(player->character, data))
      out.character = data->GetInternalName();
    PlayerInventory& inventory = *player->inventory;
    const float armor = inventory.playerStats->GetRawStat(EStat::Armor);
    int levelUps = 0;
    const auto up = PlayerXp::A_LevelUp.AddLambda([&](int) { ++levelUps; });
    const WeaponInventory& weapons = *player->inventory->weaponInventory;
    EXPECT_TRUE(std::any_of(weapons.weapons.begin(), weapons.weapons.end(), [&](const auto& w) {
      return w.first == bolt;
    })) << "the hero holds its bolt";
    // A weapon's hits name its kind; a content kind has no member name, so its number.
    const std::string source = std::to_string(static_cast<int32_t>(bolt));
    const auto hit = Enemy::A_Damage.AddLambda([&](Enemy*, DamageContainer& dc) {
      out.sources.insert(dc.damageSource);
      if (dc.damageSource == source) ++out.boltHits;
    });
    const auto died = Enemy::A_EnemyDied.AddLambda([&](Enemy* e, DamageContainer& dc) {
      if (dc.damageSource == source) ++out.boltKills;
      out.enemies.push_back(std::string(engine::EnumName(e->enemyData->enemyName)));
    });
    for (int i = 0; i < 60 * 40 && out.boltKills == 0; ++i) {
      player->isInvincible = true;
      Frames(1);
    }
    Enemy::A_Damage.RemoveToken(hit);
    Enemy::A_EnemyDied.RemoveToken(died);
    // The kills' experience, picked up as it comes, raises the level: the passive's Armor follows.
    for (int i = 0; i < 60 * 180 && levelUps == 0; ++i) {
      player->isInvincible = true;
      Frames(1);
    }
    PlayerXp::A_LevelUp.RemoveToken(up);
    inventory.statInventory->Tick();
    inventory.playerStats->ForceUpdateStats();
    out.level = inventory.playerXp->level;
    out.armorGain = inventory.playerStats->GetRawStat(EStat::Armor) - armor;
    return out;
  };
  const Play first = play();
  EXPECT_EQ(first.content, (std::vector<std::string>{
                               "I Content mod loaded: grove map=grove",
                               "I Content mod loaded: hero character=hero weapon=bolt",
                               "W Content mod skipped: hero-ghost: model missing",
                           }));
  EXPECT_EQ(first.character, "hero:hero");
  EXPECT_GT(first.boltHits, 0) << "bolt is " << testing::PrintToString(first.sources);
  EXPECT_GT(first.boltKills, 0) << "the bolt killed an enemy within 40 s";
  ASSERT_GT(first.level, 0) << "no level within 3 minutes";
  EXPECT_NEAR(first.armorGain, 0.02f * first.level, 1e-4f) << "Seasoned gives 0.02 Armor per level";
}

// The hero in the window: its portrait in the character grid; then the grove's test run as the
// hero, wearing the hat chosen for it: the grove's magenta ground, the hero's orange model posed by
// its clip with the hat on its anchor, and the bolt's "#33CCFF" strike on the enemy it hits.
TEST_F(ContentModsRunTest, TheHeroShowsItsPortraitModelHatAndBoltInTheWindow) {
  testsupport::UseBuiltLuaLibrary();
  for (const char* name : {"grove", "hero"}) {
    const std::string archive =
        testsupport::WriteZip(testsupport::EntriesOfFolder(kFixtures + "/" + name, "", false));
    engine::MemoryInputStream stream(archive);
    auto installed = VantreloContentArchive::Install(&stream, Mods());
    ASSERT_TRUE(installed) << installed.error().message;
    Enable(name);
  }
  engine::SharedPreferences::ResetAll();
  const auto cid = static_cast<ECharacter>(VantreloContentIds::Character("hero", "hero"));
  const std::string bolt = std::to_string(VantreloContentIds::Weapon("hero", "bolt"));
  engine::LaunchExtras::Instance().PutString("quillrun_spawn_character", "hero:hero");
  // A small window: the run plays until the bolt's first hit. Seeded, so it plays the same.
  constexpr int w = 640, h = 360;
  engine::AppOptions seeded;
  seeded.seed = 7;
  SeedRandomSources(seeded);
  Launch(true, w, h);
  if (HasFatalFailure()) return;
  auto keep = [&](const std::string& png) {
    if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      fs::copy_file(temp / png, std::string(dir) + "/" + png, fs::copy_options::overwrite_existing);
  };
  auto shot = [&](const std::string& png) {
    engine::RenderSystem::CaptureScreenshot(temp / png);
    Frames(1);
    keep(png);
    return testsupport::ReadPng(temp / png);
  };

  // The character grid shows the hero's portrait (a flat 220, 90, 90) in its button's icon.
  Key(KeyCode::Return);
  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  ASSERT_TRUE(menu && menu->tabCharacters->activeSelf());
  Frames(20);
  CharacterMenu* characters = engine::FindObjectOfType<CharacterMenu>();
  ASSERT_NE(characters, nullptr);
  MyButtonCharacter* heroButton = nullptr;
  for (const auto& h : characters->characterButtons)
    if (h && h->characterData && h->characterData->eCharacter == cid) heroButton = h.get();
  ASSERT_NE(heroButton, nullptr) << "no button for the hero in the grid";
  ASSERT_TRUE(heroButton->i_icon && heroButton->i_icon->gameObject().activeInHierarchy());
  auto grid = shot("hero_grid.png");
  ASSERT_TRUE(grid);
  const auto* iconRect = heroButton->i_icon->gameObject().GetComponent<engine::RectTransform>();
  ASSERT_NE(iconRect, nullptr);
  engine::Rect icon = engine::RectTransformUtility::ScreenRect(*iconRect);
  icon = engine::Rect{icon.x + icon.width * 0.25f, icon.y + icon.height * 0.25f, icon.width * 0.5f,
                      icon.height * 0.5f};
  EXPECT_GT(Share(*grid, icon, [](Rgb c) { return Near(c, 220, 90, 90, 24); }), 0.8f)
      << "the portrait at " << icon.x << "," << icon.y << " " << icon.width << "x" << icon.height;

  // The hero wears the Magic hat in the grove's run.
  SaveManager::Instance->config->preferences.SetCharacterHat(cid, EHat::Magic);
  GameBootOptions run;
  run.contentDir = testsupport::ContentDir();
  run.headless = false;
  run.width = w;
  run.height = h;
  run.testRun = true;
  run.testMap = "grove/grove";
  ASSERT_EQ(StartGameRun(run), 0);
  for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frames(1);
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_NE(player, nullptr);
  player->isInvincible = true;
  Frames(30);
  PlayerRenderer* model = player->playerRenderer.get();
  ASSERT_TRUE(model && model->HasRenderer());
  ASSERT_TRUE(model->externalAnimator) << "the hero's model has no clip sampler";
  ASSERT_TRUE(model->externalHatAnchor);
  EXPECT_EQ(model->hatTransform->parent(), model->externalHatAnchor.get());
  EXPECT_TRUE(model->hatTransform->gameObject().activeInHierarchy());
  // Standing: the idle clip poses the hips where it stands at the sampler's time.
  const VantreloExternalAnimator& sampler = *model->externalAnimator;
  ASSERT_TRUE(sampler.current);
  EXPECT_EQ(sampler.current->name, "idle");
  const float lift = model->rendererObject->transform().FindChild("Hips", true)->localPosition().y - 0.6f;
  EXPECT_NEAR(lift, 0.02f * (sampler.time < 0.5f ? sampler.time : 1 - sampler.time) / 0.5f, 1e-4f);
  auto stage = shot("hero_stage.png");
  ASSERT_TRUE(stage);
  const float k = w / 1280.0f;
  auto box = [&](float x, float y, float w, float h) { return engine::Rect{x * k, y * k, w * k, h * k}; };
  // Low on both sides, above the HUD's bars: the grove's magenta ground.
  for (float x : {40.0f, 1040.0f})
    EXPECT_GT(Share(*stage, box(x, 90, 200, 60), [](Rgb c) { return c.r > 90 && c.b > 40 && c.g < 30; }),
              0.8f)
        << "ground at " << x;
  // The hero's orange body and the hat's purple above it, both about the screen's middle.
  auto orange = [](Rgb c) { return c.r > c.g + 40 && c.g > c.b + 40; };
  auto purple = [](Rgb c) { return c.b > c.r + 30 && c.r > c.g + 10 && c.g < 120; };
  const engine::Rect middle = box(590, 230, 100, 160);
  EXPECT_GT(Share(*stage, middle, orange), 0.05f) << "the hero's body";
  EXPECT_GT(Share(*stage, middle, purple), 0.002f) << "the hat";

  // The bolt strikes the first enemy in its reach: its tint shows where it hit.
  int hits = 0;
  engine::Vector3 struck;
  const auto token = Enemy::A_Damage.AddLambda([&](Enemy* e, DamageContainer& dc) {
    if (dc.damageSource != bolt) return;
    if (hits++ == 0) struck = e->transform().position();
  });
  for (int i = 0; i < 60 * 40 && hits == 0; ++i) {
    player->isInvincible = true;
    Frames(1);
  }
  Enemy::A_Damage.RemoveToken(token);
  ASSERT_GT(hits, 0) << "the bolt hit nothing within 40 s";
  // The strike that hit it wears the bolt's tint: its sparks start in "#33CCFF". (Where the strike
  // lands on screen depends on the enemy's way in, so its picture is kept, not measured.)
  int tinted = 0;
  for (VantreloLightningAppearance* look : engine::FindObjectsOfType<VantreloLightningAppearance>(false))
    for (const auto& particles : look->particles)
      if (particles && particles->main.startColor == engine::Color(0.2f, 0.8f, 1.0f, 1.0f)) ++tinted;
  EXPECT_GT(tinted, 0) << "no strike in the bolt's tint";
  shot("hero_strike.png");
}

}  // namespace
