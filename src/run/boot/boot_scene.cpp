#include "run/boot/boot_scene.h"

#include <memory>

#include "run/boot/always_manager.h"
#include "run/boot/main_menu_scene.h"
#include "core/data/data_manager.h"
#include "core/input/my_input_manager.h"
#include "core/time/late_fixed_update.h"
#include "diagnostics/remnants/debug_console.h"
#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/ui/ui.h"
#include "fx/audio/game_audio.h"
#include "mods/content/android_content_mods.h"
#include "mods/lua/android_lua_mods.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "run/run/map_controller.h"
#include "ui/framework/boot_preload.h"
#include "ui/hud/icon_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/photosens_warning.h"
#include "progression/saves/save_manager.h"
#include "progression/steam/steam_manager.h"

namespace {
// The string tables the menus and the run read; the first scene loads them before the main menu.
const std::vector<std::string> kPreloadTables = {"MainMenuOther", "PopupText", "Stats", "Rarities", "Enemies",
                                                 "QuestsUi", "DamageSources", "Game_Ui", "Tomes",
                                                 "Items", "ItemsGray", "Game_Interactables", "Game_Moai",
                                                 "Game_ShadyGuy", "Achievements", "Main Menu", "Other",
                                                 "ChallengesUi", "DynamicWindows", "Maps", "Stages",
                                                 "Characters", "Hats", "Weapons", "Passives", "Unlockables",
                                                 "ShopItems", "Skins"};
// The notice reads and writes the acceptance in the settings file.
void InstallNoticeSaves() {
  PhotosensWarning::saves.loaded = [] { return SaveManager::loaded; };
  PhotosensWarning::saves.accepted = []() -> std::optional<bool> {
    SaveManager* m = SaveManager::Instance;
    if (!m || !m->config) return std::nullopt;
    return m->config->otherSettings.hasAcceptedPhotoSensitivity;
  };
  PhotosensWarning::saves.acceptAndSave = [] {
    SaveManager* m = SaveManager::Instance;
    if (!m || !m->config) return;
    m->config->otherSettings.hasAcceptedPhotoSensitivity = true;
    m->SaveConfig();
  };
  PhotosensWarning::saves.savesLoaded = &SaveManager::A_SavesLoaded;
}
}  // namespace

void RegisterBootScene(const std::string& contentDir) {
  // Stat mods apply at every spawn. The hook runs before the first scene, so before the root's
  // Awake installs the run hooks; it is handed the player's two events itself.
  engine::Engine::AddStartupHook(engine::StartupPhase::BeforeSceneLoad, [] {
    AndroidLuaMods::Install(MyPlayer::A_PlayerInventoryInitialized, PlayerXp::A_LevelUp);
  });
  // Content packages register inside the data registry's announcement, before any save is read.
  engine::Engine::AddStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { AndroidContentMods::Install(); });
  IconManager::sheetPath = contentDir + "/ui/icons.json";
  IconManager::picturesPath = contentDir + "/ui/menu_icons.json";
  MainMenuScene::contentDir = contentDir;
  // The main menu, unless a test put its own scene under that name.
  if (!engine::SceneManager::IsRegistered(MapController::mainMenuSceneName)) RegisterMainMenuScene();
  engine::SceneManager::Register(kBootScene, [contentDir] {
    engine::GameObject* preloader = engine::GameObject::Create("LocalizationPreloader");
    preloader->AddComponent<LocalizationPreloader>()->tableNamesToPreload = kPreloadTables;
    // The prewarmer follows every later language change, so it outlives the first scene.
    engine::GameObject* prewarmer = engine::GameObject::Create("LocalizationPrewarmer");
    engine::DontDestroyOnLoad(prewarmer);
    LocalizationPrewarmer* warm = prewarmer->AddComponent<LocalizationPrewarmer>();
    warm->tableNamesToPreload = kPreloadTables;
    warm->UseCatalogueFonts();
    engine::GameObject* input = engine::GameObject::Create("InputManager");
    input->SetActive(false);
    input->AddComponent<MyInputManager>();
    LateFixedUpdate::CreateInScene();
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->SetActive(false);
    events->AddComponent<engine::EventSystem>();
    // The desktop debug console's remnant, its panel closed: nothing opens it in this edition.
    engine::GameObject* console = engine::GameObject::Create("DebugConsole");
    engine::DontDestroyOnLoad(console);
    engine::GameObject* panel = engine::GameObject::Create("ConsolePanel");
    panel->transform().SetParent(&console->transform(), false);
    panel->SetActive(false);
    console->AddComponent<DebugConsole>()->consoleTransform = panel;
    engine::GameObject* root = engine::GameObject::Create("AlwaysManager");
    engine::DontDestroyOnLoad(root);
    engine::DontDestroyOnLoad(input);
    engine::DontDestroyOnLoad(events);
    // Configured before it wakes: the root runs its whole boot in Awake.
    root->SetActive(false);
    AlwaysManager* always = root->AddComponent<AlwaysManager>();
    always->saveManager = std::make_shared<SaveManager>();
    always->dataManager = std::make_shared<DataManager>();
    always->contentDir = contentDir;
    always->steamManager = std::make_shared<SteamManager>();
    always->inputManagerObject = input;
    always->eventSystem = events;
    // The persistent UI root: the arrow, the prompts, the floating text, the settings applier
    // and the photosensitivity notice (shown until accepted).
    always->alwaysUi = std::make_shared<AlwaysUi>();
    AlwaysUi::Build(*always->alwaysUi, true);
    InstallNoticeSaves();
    root->SetActive(true);
    // After the root: the saves are loaded, so the volumes reach the mixer at once.
    game_audio::Build();
  });
}
