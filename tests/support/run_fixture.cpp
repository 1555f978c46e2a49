/*
 * Builds and tears down the global state that run tests lean on. RunTest resets the engine and the
 * statics around each test, while TestRegistry and TestSaves install themselves in the game's
 * global hooks for as long as they live. Tests fill the registry through the Add methods, which
 * create small data objects and file them where the game looks them up. Create both helpers after
 * the reset, since it clears hooks and events they or the test may have set.
 */
#include "support/run_fixture.h"

#include <filesystem>

#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "progression/saves/simple_encryptor.h"

#include "combat/projectile_scythe.h"
#include "combat/weapon_base.h"
#include "core/data/data_services.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/loading_screen.h"
#include "run/run/map_controller.h"
#include "core/stats/player_stats.h"
#include "core/stats/stat_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy_manager.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "core/stats/xp_utility.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/progression_save_file.h"
#include "support/game_statics.h"
#include "support/stat_run.h"
#include "ui/hud/score_ui.h"
#include "ui/menus/character_menu.h"

namespace testsupport {

// The driver's low execution order makes this run before components with higher numbers, so they
// read the current frame's time and not the last one's.
void ClockDriver::Update() { MyTime::Update(); }
void ClockDriver::FixedUpdate() { MyTime::FixedUpdate(); }

// Clearing an event drops its subscribers too, so anything that listens must subscribe after this
// call. The hooks set to null would otherwise still call into objects of an earlier test.
void ResetRunStatics() {
  ResetRunCoreStatics();
  ResetStaticServices();
  ResetStatStatics();
  DataServices::Reset();
  ItemInventory::findPlayerItemInventory = nullptr;
  StatUtility::findHeldWeapon = nullptr;
  ProgressionSaveFile::runExperienceSource = nullptr;
  PlayerInventory::goldThisFrame = 0;
  PlayerInventory::A_GoldChange.Clear();
  WeaponInventory::A_WeaponAdded.Clear();
  WeaponInventory::A_WeaponToggled.Clear();
  WeaponInventory::A_WeaponRemoved.Clear();
  WeaponBase::A_WeaponStatUpdate.Clear();
  PlayerXp::A_XpAdded.Clear();
  PlayerXp::A_LevelUp.Clear();
  PlayerHealth::A_Died.Clear();
  PlayerHealth::A_TakeDamage.Clear();
  PlayerHealth::A_Heal.Clear();
  PlayerHealth::A_StoppedDamage.Clear();
  MyPlayer::Instance.Reset();
  MyPlayer::A_PlayerInventoryInitialized.Clear();
  MyPlayer::A_PrePlayerSpawn.Clear();
  PoolManager::Instance.Reset();
  LoadingScreen::isLoading = false;
  LoadingScreen::beginLoad = nullptr;
  MyRandom::random.reset();
  ProjectileScythe::nextHitIsBig = false;
  CharacterMenu::selectedCharacter = ECharacter::Fox;
  engine::SceneManager::sceneLoaded.Clear();
}

// ---- TestRegistry -------------------------------------------------------------------------------

TestRegistry::TestRegistry() { DataManager::Instance = &data; }

// Lets go of the instance only when it is still this registry. If a second registry was built
// after this one, destroying the first leaves the second in place.
TestRegistry::~TestRegistry() {
  if (DataManager::Instance == &data) DataManager::Instance = nullptr;
}

std::shared_ptr<WeaponData> TestRegistry::AddWeapon(EWeapon id, bool hasCrosshair) {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = id;
  w->name = std::string(engine::EnumName(id));
  w->hasCrosshair = hasCrosshair;
  w->damage = 10;
  w->endCooldown = 1;
  (void)w->Init();
  data.weapons.Add(id, w);
  data.unsortedWeapons.push_back(w);
  return w;
}

std::shared_ptr<TomeData> TestRegistry::AddTome(ETome id, EStat stat, EStatModifyType type, float value) {
  auto t = std::make_shared<TomeData>();
  t->eTome = id;
  t->name = std::string(engine::EnumName(id));
  *t->statModifier = StatModifier{stat, type, value};
  data.tomeData.Add(id, t);
  data.unsortedTomes.push_back(t);
  return t;
}

std::shared_ptr<CharacterData> TestRegistry::AddCharacter(ECharacter id, EWeapon startingWeapon) {
  auto c = std::make_shared<CharacterData>();
  c->eCharacter = id;
  c->name = std::string(engine::EnumName(id));
  // The weapon is linked only if it is already registered, so call AddWeapon first; otherwise the
  // character keeps the weapon field it was created with.
  if (const auto* w = data.weapons.Find(startingWeapon)) c->weapon = *w;
  data.characterData.Add(id, c);
  data.unsortedCharacterData.push_back(c);
  return c;
}

std::shared_ptr<MapData> TestRegistry::AddMap(EMap id, int stages) {
  auto m = std::make_shared<MapData>();
  m->eMap = id;
  m->name = std::string(engine::EnumName(id));
  // Makes the list exist even for zero stages, so the map then has an empty list and not an absent
  // one.
  m->stages.emplace();
  for (int i = 1; i <= stages; ++i) {
    auto s = std::make_shared<StageData>();
    s->name = engine::Format("{0}Stage{1}", m->name, i);
    s->stageTimeline = std::make_shared<StageTimeline>();
    // Stage times grow with the number: a map with 2 stages gets 300 and 600.
    s->stageTimeline->stageTime = 300.0f * static_cast<float>(i);
    m->stages->push_back(s);
  }
  data.maps.push_back(m);
  return m;
}

void TestRegistry::AddEnemy(EEnemy id, int hp) {
  auto e = std::make_shared<EnemyData>();
  e->enemyName = id;
  e->hp = hp;
  data.enemyData.Add(id, e);
}

void TestRegistry::AddShopItem(EShopItem id, int maxLevel) {
  auto s = std::make_shared<ShopItemData>();
  s->eShopItem = id;
  s->maxLevel = maxLevel;
  data.unsortedShopItems.push_back(s);
  // The registry indexes shop items only when it loads; the lookups read the index.
  const_cast<OrderedIndex<EShopItem, ShopItemData>&>(data.shopItems()).Add(id, s);
}

// ---- TestSaves ----------------------------------------------------------------------------------

TestSaves::TestSaves() {
  saves.Init();
  saves.config = std::make_unique<ConfigSaveFile>();
  saves.stats = std::make_unique<StatsSaveFile>();
  saves.progression = std::make_shared<ProgressionSaveFile>();
  // Both hooks capture this object and read the progression when called, so a later SetShopLevel
  // or a change of silver shows at once.
  DataServices::getShopItemLevel = [this](EShopItem item) { return saves.progression->GetShopItemLevel(item); };
  DataServices::getSilver = [this] { return saves.progression->silver; };
}

// The hooks point into this object and must go before it does. The loaded flag and the app folders
// are put back as well, since AllowWrites may have changed them for the whole process.
TestSaves::~TestSaves() {
  DataServices::getShopItemLevel = nullptr;
  DataServices::getSilver = nullptr;
  SaveManager::loaded = false;
  SaveManager::A_ProgressionSaved.Clear();
  SaveManager::A_StatsSaved.Clear();
  engine::SetAppFolders({});
}

// A key file that fails to load ends only this function: the test is marked failed, its body goes
// on, and neither the folders nor the loaded flag have been touched.
void TestSaves::AllowWrites(const std::string& root, const std::string& keyFile) {
  auto keys = engine::LoadKeyFile(keyFile);
  ASSERT_TRUE(keys.ok());
  SimpleEncryptor::UseKeys(std::move(keys.value()));
  engine::AppFolders folders;
  folders.root = root;
  folders.files = root + "/files";
  folders.cache = root + "/cache";
  folders.cacheTmp = root + "/cache/tmp";
  std::filesystem::create_directories(folders.files);
  engine::SetAppFolders(folders);
  // The save paths are asked for only once the new folders are set, and the directory each file
  // sits in is created ahead of the first write.
  for (const std::string& file : {SaveManager::GetProgressionPath(), SaveManager::GetStatsPath()})
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  SaveManager::loaded = true;
}

// The name is given twice, as the key in the table and inside the stored statistic, and the two
// must agree.
void TestSaves::SetStat(const std::string& name, float value) { saves.stats->stats.Set(name, MyStat(name, value)); }

void TestSaves::SetShopLevel(EShopItem item, int level) { saves.progression->shopItems.Set(item, level); }

// ---- RunTest ------------------------------------------------------------------------------------

void RunTest::SetUp() {
  // The engine goes first, so whatever its teardown leaves in the statics is wiped by the reset
  // that follows. TearDown keeps the same order.
  engine::Engine::Reset();
  ResetRunStatics();
  XpUtility::Init();
}

void RunTest::TearDown() {
  engine::Engine::Reset();
  ResetRunStatics();
}

void RunTest::DriveClock() {
  engine::GameObject* go = engine::GameObject::Create("Clock");
  // Without this a test that loads a scene would lose the clock along with the old scene's
  // objects.
  engine::DontDestroyOnLoad(go);
  go->AddComponent<ClockDriver>();
}

}  // namespace testsupport
