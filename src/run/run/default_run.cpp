/*
 * Turns the text of a test-run request into map, tier, stage, weapon and item values and starts
 * that run, directly or by driving the main menu. TestRunNameError judges names without loaded
 * data; StartTestRun resolves them against the DataManager and packs the result into a
 * TestRunRequest. With a menu present, the request moves into a TestRunThroughMenu component,
 * which plays it in its first Update. On both routes the stage choice goes into static fields of
 * MapController, and the rest into the RunConfig, before the map is started. ApplyTestWeapons and
 * ApplyTestItems then work on a player inventory from such lists.
 */
#include "run/run/default_run.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/data/item_data.h"
#include "core/data/weapon_data.h"
#include "core/enums/map.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "items/item_inventory.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/map_controller.h"
#include "run/stage/final_boss_map_scene.h"
#include "run/stage/generated_map_scene.h"
#include "run/stage/headless_stage.h"
#include "ui/framework/selection_group.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_entry.h"
#include "ui/menus/map_selection.h"
#include "world/stage_assets.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The sizes are equal here, so one index serves both strings. std::tolower is undefined for
  // negative values, hence the casts to unsigned char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void RegisterRunStageScenes() {
  const bool testFloor = engine::LaunchExtras::Instance().GetBooleanExtra(testFloorExtra, false);
  if (StageAssets::loaded() && !testFloor) {
    RegisterGeneratedMapScene();
    RegisterFinalBossMapScene();
  }
  // Reached when the stage assets are not loaded or the launch asks for the test floor; the return
  // above keeps the two kinds of scene from both being registered.
  RegisterHeadlessStageScenes();
}

std::string TestRunNameError(const std::string& map, int tier, const std::vector<std::string>& weapons,
                             const std::vector<std::pair<std::string, int>>& items, bool mapsFixed) {
  // A content map ("package/map", its id with "/" for ":") is known only once packages load.
  if (mapsFixed && !map.empty() && map.find('/') == std::string::npos) {
    // An empty map name and one with a slash never get here: the first means a default choice, the
    // second can't be judged yet.
    const std::optional<EMap> kind = engine::ParseEnumIgnoreCase<EMap>(map);
    if (!kind || *kind == EMap::None) return "--test-run: unknown map \"" + map + "\"";
  }
  if (tier < 0 || tier > 2) return "--test-run: tier " + std::to_string(tier) + " is not 0, 1 or 2";
  for (const std::string& name : weapons) {
    const std::optional<EWeapon> kind = engine::ParseEnumIgnoreCase<EWeapon>(name);
    // None is a value of the enum, so its name may parse; it is refused separately because it is
    // no weapon to hold.
    if (!kind || *kind == EWeapon::None) return "--test-weapons: unknown weapon \"" + name + "\"";
  }
  // Counts are not judged here; StartTestRun refuses one below 1.
  for (const auto& [name, count] : items) {
    // A content item ("package/item") is known only once packages load.
    if (name.find('/') != std::string::npos) continue;
    const std::optional<EItem> kind = engine::ParseEnumIgnoreCase<EItem>(name);
    if (!kind) return "--test-items: unknown item \"" + name + "\"";
  }
  return {};
}

namespace {
// A content map named by its id with "/" for ":" ("grove/grove").
bool IsContentMap(const MapData& map, const std::string& name) {
  // The cast gives null for a map that is not of the content type, so such a map can only match by
  // its plain name.
  const auto* content = dynamic_cast<const VantreloExternalMapData*>(&map);
  if (!content || name.find('/') == std::string::npos) return false;
  // "grove/grove" becomes "grove:grove" and is compared exactly, so unlike SameName this match
  // depends on case.
  std::string id = name;
  std::replace(id.begin(), id.end(), '/', ':');
  return content->externalId == id;
}
// A registered content item named by its id with "/" for ":" ("surge/surge").
std::optional<EItem> ContentItem(const DataManager& data, const std::string& name) {
  std::string id = name;
  std::replace(id.begin(), id.end(), '/', ':');
  for (const auto& item : data.unsortedItems) {
    const auto* content = dynamic_cast<const VantreloItemData*>(item.get());
    if (content && content->externalId == id) return content->eItem;
  }
  return std::nullopt;
}
}  // namespace

bool StartTestRun(const std::string& map, int tier, const std::string& stage, const std::vector<std::string>& weapons,
                  std::string& error, const std::vector<std::pair<std::string, int>>& items) {
  DataManager* data = DataManager::Instance;
  // The character check also covers the begin() dereference further down, which needs at least one
  // entry.
  if (!data || data->characterData.size() == 0 || data->maps.empty()) {
    error = "the data registry has no character or no map";
    return false;
  }
  std::shared_ptr<MapData> chosen;
  // The first enabled match wins. A disabled map is passed over even when named exactly, and then
  // ends in the unknown-map error.
  for (const auto& m : data->maps) {
    if (!m || !m->isEnabled) continue;
    if (map.empty() || SameName(m->name, map) || IsContentMap(*m, map)) {
      chosen = m;
      break;
    }
  }
  if (!chosen) {
    error = "--test-run: unknown map \"" + map + "\"";
    return false;
  }
  if (tier < 0 || tier > 2) {
    error = "--test-run: tier " + std::to_string(tier) + " is not 0, 1 or 2";
    return false;
  }
  // A map without a stage list counts as having 0 stages: an empty stage text still gives index 0,
  // while any other text, "final" included, is refused below.
  const int stages = chosen->stages ? static_cast<int>(chosen->stages->size()) : 0;
  int stageIndex = 0;
  // "final": the map's final-boss stage at once, as its last stage's final altar would load it.
  const bool finalStage = SameName(stage, "final") && stages > 0;
  // With three stages, "final" and "2" both give index 2, but only "final" also sets finalStage.
  if (finalStage) {
    stageIndex = stages - 1;
  } else if (!stage.empty()) {
    // -1 stands for "not found" and fails the range check below unless a number or a name replaces
    // it.
    stageIndex = -1;
    bool digits = std::all_of(stage.begin(), stage.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most eight digits reach std::stoi, so the largest value is 99999999 and it can't overflow
    // an int. Longer digit strings are tried as stage names instead.
    if (digits && stage.size() < 9) stageIndex = std::stoi(stage);
    else
      for (int i = 0; i < stages; ++i)
        if (SameName((*chosen->stages)[static_cast<std::size_t>(i)]->name, stage)) stageIndex = i;
    if (stageIndex < 0 || stageIndex >= stages) {
      error = "--test-run: map " + chosen->name + " has no stage \"" + stage + "\"";
      return false;
    }
  }
  std::vector<EWeapon> kinds;
  for (const std::string& name : weapons) {
    const std::optional<EWeapon> kind = engine::ParseEnumIgnoreCase<EWeapon>(name);
    // A name must be a real kind and also have an entry in the loaded weapon data, which
    // TestRunNameError can't know.
    if (!kind || *kind == EWeapon::None || !data->weapons.Find(*kind)) {
      error = "--test-weapons: unknown weapon \"" + name + "\"";
      return false;
    }
    // Repeated weapons are dropped and the first mention keeps its place: A, B, A becomes A, B.
    if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
  }
  std::vector<std::pair<EItem, int>> itemCounts;
  for (const auto& [name, count] : items) {
    // The slash decides the route: plain names are parsed as enum values, the others are searched
    // among the registered content items.
    std::optional<EItem> kind = name.find('/') == std::string::npos ? engine::ParseEnumIgnoreCase<EItem>(name)
                                                                    : ContentItem(*data, name);
    std::shared_ptr<ItemData> known;
    if (!kind || !data->TryGetItem(*kind, known) || !known) {
      error = "--test-items: unknown item \"" + name + "\"";
      return false;
    }
    if (count < 1) {
      error = "--test-items: item \"" + name + "\" needs a count of 1 or more";
      return false;
    }
    // Repeated items are not merged; counts of 2 and 3 for the same item stay two entries and are
    // added one after the other.
    itemCounts.emplace_back(*kind, count);
  }
  CharacterMenu::selectedCharacter = data->characterData.begin()->first;
  // Generated stages need the stage generator's data; without it the stages are the test floor,
  // and so they are when the launch asks for it (its movement course is there to try things on).
  RegisterRunStageScenes();
  // The lists are moved out here, so from this line on both routes must read them from the
  // request, not from kinds or itemCounts.
  TestRunRequest request{chosen, tier, stageIndex, std::move(kinds), std::move(itemCounts), finalStage};
  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  if (!menu) {
    auto config = std::make_shared<RunConfig>();
    config->mapData = chosen;
    config->mapTierIndex = tier;
    config->testWeapons = std::move(request.weapons);
    config->testItems = std::move(request.items);
    // Set before StartNewMap, because the RunConfig filled here does not carry the stage index or
    // the final-stage choice.
    MapController::firstStageIndex = stageIndex;
    MapController::startAtFinalStage = finalStage;
    MapController::StartNewMap(config);
    return true;
  }
  // The frame after the menu opened: at once when it already has, else when it announces it.
  if (menu->startCalled()) {
    TestRunThroughMenu::Schedule(std::move(request));
  } else {
    // The lambda outlives this call, so the request has to live in shared memory rather than on
    // the stack.
    auto shared = std::make_shared<TestRunRequest>(std::move(request));
    // The lambda needs its own token to unsubscribe, but AddLambda returns it only after the
    // lambda is built. The shared slot is captured first and filled afterwards. Unsubscribing
    // makes it run once, which matters because the request is moved out on that run.
    auto token = std::make_shared<engine::Event<>::Token>(0);
    *token = MainMenu::A_MenuOpened.AddLambda([shared, token] {
      MainMenu::A_MenuOpened.RemoveToken(*token);
      TestRunThroughMenu::Schedule(std::move(*shared));
    });
  }
  return true;
}

void TestRunThroughMenu::Schedule(TestRunRequest request) {
  engine::GameObject* holder = engine::GameObject::Create("TestRunThroughMenu");
  // The request is set right after the component is added, so it has to be in place before the
  // first Update reads it.
  holder->AddComponent<TestRunThroughMenu>()->request = std::move(request);
}

// Tries the menu's own buttons first and writes to the run configuration only what they did not
// take.
void TestRunThroughMenu::Update() {
  if (done_) return;
  done_ = true;
  // The code below still uses request, so it relies on the object outliving this call; done_ stops
  // a second pass should Update be called again.
  engine::Destroy(&gameObject());
  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  MapSelectionUi* selection = menu ? menu->mapSelectionUi.get() : nullptr;
  if (!menu || !selection) {
    engine::Log::Error("Test run: the main menu has no map selection");
    return;
  }
  menu->GoToMapSelection();
  // The run configuration is used without a null check from here on, so it must exist before any
  // button is chosen.
  if (!selection->runConfig) selection->Init();
  bool bypassed = false;
  bool mapChosen = false;
  if (SelectionGroupToggleSingle* maps = selection->mapSelectionGroup.get()) {
    maps->FindButtons();
    for (int i = 0; SelectionGroupToggleSingleButton* b = maps->GetButton(i); ++i) {
      MapEntry* entry = b->GetComponent<MapEntry>();
      // Entries are matched by the map object itself, not by name, so the request must hold the
      // same instance the menu shows.
      if (!entry || entry->mapData() != request.map) continue;
      if (b->canSelect()) {
        maps->ForceSelect(i);
        // Success is read back from the configuration instead of being assumed from the selection
        // call.
        mapChosen = selection->runConfig->mapData == request.map;
      }
      // The right entry was found, so the search ends even if it can't be selected; mapChosen then
      // stays false and the map is written directly.
      break;
    }
  }
  if (!mapChosen) {
    selection->runConfig->mapData = request.map;
    bypassed = true;
  }
  bool tierChosen = false;
  if (SelectionGroupToggleSingle* tiers = selection->tierSelectionGroup.get()) {
    tiers->FindButtons();
    // The tier number doubles as the button index, so tier 0 is the first button.
    SelectionGroupToggleSingleButton* b = tiers->GetButton(request.tier);
    if (b && b->canSelect() && b->gameObject().activeInHierarchy()) {
      tiers->ForceSelect(request.tier);
      tierChosen = selection->runConfig->mapTierIndex == request.tier;
    }
  }
  // The tier is also applied when only the map was bypassed: with a locked map and a tier button
  // that worked, ApplyTier still runs.
  if (!tierChosen || bypassed) {
    selection->ApplyTier(request.tier);
    if (!tierChosen) bypassed = true;
  }
  if (bypassed)
    engine::Log::Info("Test run: the save locks map {0} or tier {1}; set on the run configuration directly",
                      request.map->name, request.tier);
  // Moved only after the last other use of the request's lists, and before StartMap, which must
  // find the configuration and the MapController fields complete.
  selection->runConfig->testWeapons = std::move(request.weapons);
  selection->runConfig->testItems = std::move(request.items);
  MapController::firstStageIndex = request.stageIndex;
  MapController::startAtFinalStage = request.finalStage;
  selection->StartMap();
}

void ApplyTestWeapons(PlayerInventory& inventory, const std::vector<EWeapon>& weapons) {
  if (weapons.empty()) return;
  DataManager* data = DataManager::Instance;
  WeaponInventory& held = *inventory.weaponInventory;
  const CharacterData* character = inventory.characterData.get();
  const EWeapon starting = character && character->weapon ? character->weapon->eWeapon : EWeapon::None;
  // With starting weapon A, the list {A, B} leaves A on and adds B, while {B} switches A off and
  // adds B.
  if (std::find(weapons.begin(), weapons.end(), starting) == weapons.end()) held.ToggleWeapon(starting, false);
  for (EWeapon kind : weapons) {
    if (kind == starting || !data) continue;
    held.AddWeapon(data->GetWeapon(kind).get(), nullptr);
  }
  engine::Log::Info("Test run weapons: {0} held", held.GetNumWeapons());
}

void ApplyTestItems(PlayerInventory& inventory, const std::vector<std::pair<EItem, int>>& items) {
  if (items.empty() || !inventory.itemInventory) return;
  ItemInventory& held = *inventory.itemInventory;
  for (const auto& [kind, count] : items) held.AddItem(kind, count);
  engine::Log::Info("Test run items: {0} kinds held", held.items.Count());
}
