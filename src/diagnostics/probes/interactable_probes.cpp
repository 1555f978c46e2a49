/*
 * Drives two stage objects through a live player and logs what happens at every stage: a microwave
 * copied in front of the player, and a greed shrine moved onto the player's interaction detector.
 * Both probes are coroutines that span many frames, so objects needed after a wait are held as
 * handles and looked up again. Helpers at the top read inventory, hover, coin and log state, and
 * mostly answer with zero or null when a part is missing, so the log lines still work. The
 * microwave probe destroys its copy when a step fails; the shrine probe switches waves and weapons
 * off and restores them.
 */
#include "diagnostics/probes/interactable_probes.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/input/my_input_manager.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy_manager.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "items/item_inventory.h"
#include "pickups/money_utility.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "run/inventory/player_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "ui/framework/my_button.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/microwave_ui.h"
#include "ui/hud/shrine_logs.h"
#include "ui/hud/ui_manager.h"
#include "world/map_generation_controller.h"
#include "world/object_placement.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Handle;
using engine::Vector3;

namespace {

// Turns a null part into a runtime_error that names it, for example "the probe expects the
// player". It serves the steps that have no sensible fallback; the probes' catch blocks clean up
// and rethrow it.
template <class T>
T& Expect(T* part, const char* what) {
  if (!part) throw std::runtime_error(std::string("the probe expects ") + what);
  return *part;
}

PlayerInventory& Inventory(MyPlayer& player) {
  return Expect(player.inventory.get(), "the player's inventory");
}
// A missing player, inventory or item list counts as 0, so this can be called after any wait. A
// logged 0 may therefore mean that the player is gone rather than that the item is.
int Amount(MyPlayer* player, EItem item) {
  PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
  return inventory && inventory->itemInventory ? inventory->itemInventory->GetAmount(item) : 0;
}
float Gold(MyPlayer* player) {
  return player && player->inventory ? player->inventory->gold() : 0.0f;
}

DetectInteractables* Detector(MyPlayer* player) {
  PlayerInput* input = player ? player->playerInput.get() : nullptr;
  return input ? input->detectInteractables.get() : nullptr;
}
// The field is looked up by the two strings and read as the given type, so a rename or a change of
// type has to be carried over to this call. Null means no detector or nothing hovered.
BaseInteractable* Hovered(DetectInteractables* detector) {
  if (!detector) return nullptr;
  return NamedMembers::Field<Handle<BaseInteractable>>(*detector, "DetectInteractables",
                                                       "currentInteractable")
      .get();
}
std::string NameOrNone(const BaseInteractable* interactable) {
  return interactable ? std::string(interactable->gameObject().name()) : std::string("<none>");
}

// The Graveyard's microwave template: over the entries of its random-object override, each
// entry's first template with a microwave on itself or a child; the last such entry wins.
GameObject* MicrowaveTemplate() {
  DataManager* data = DataManager::Instance;
  if (!data) return nullptr;
  for (const auto& map : data->maps) {
    if (!map || map->eMap != EMap::Graveyard) continue;
    const std::vector<RandomMapObject>* objects =
        map->randomObjectsOverride.empty() ? nullptr
                                           : StageAssets::FindRandomObjects(map->randomObjectsOverride);
    GameObject* found = nullptr;
    if (objects)
      for (const RandomMapObject& entry : *objects)
        for (const std::string& name : entry.templates) {
          GameObject* t = StageServices::FindTemplate(name);
          if (t && t->GetComponentInChildren<InteractableMicrowave>(true)) {
            found = t;
            // Leaves only the loop over this entry's templates. The next entry is still searched
            // and may replace the find.
            break;
          }
        }
    // The first Graveyard map decides, even when it yields null; later maps are not tried.
    return found;
  }
  return nullptr;
}

// Rows are matched by texture rather than by sprite object, so two different sprites on the same
// texture count as the same picture.
const engine::Texture2D* IconTexture(const engine::Sprite* sprite) {
  return sprite ? sprite->texture.get() : nullptr;
}

// The first shown row whose icon is the item's picture.
MicrowaveItemButton* RowFor(MicrowaveUi& window, EItem item) {
  DataManager* data = DataManager::Instance;
  std::shared_ptr<ItemData> itemData = data ? data->GetItem(item) : nullptr;
  const engine::Texture2D* wanted = itemData && IconManager::Instance
                                        ? IconTexture(IconManager::Instance->GetIcon(itemData->GetIcon()))
                                        : nullptr;
  // Without this exit a row whose icon has no texture would match, because null equals null.
  if (!wanted) return nullptr;
  auto& rows =
      NamedMembers::Field<std::vector<Handle<MicrowaveItemButton>>>(window, "MicrowaveUi", "itemPrefabs");
  for (const auto& handle : rows) {
    MicrowaveItemButton* row = handle.get();
    // The list can hold rows that are not on screen; pressing one of those would not test the
    // visible choice.
    if (!row || !row->gameObject().activeInHierarchy()) continue;
    engine::Image* image = row->icon.get();
    if (image && IconTexture(image->sprite) == wanted) return row;
  }
  return nullptr;
}

std::string SelectedName() {
  MyButton* selected = ButtonManager::GetCurrentButton();
  return selected ? std::string(selected->gameObject().name()) : std::string("<none>");
}

bool ActiveSelf(const Handle<GameObject>& go) {
  return go && go->activeSelf();
}

// Coins in play are those the pool has made less those lying idle in it: 50 made and 42 idle gives
// 8.
int ActiveCoins() {
  PoolManager* pools = PoolManager::Instance.get();
  return pools && pools->goldPool ? pools->goldPool->CountAll() - pools->goldPool->CountInactive() : 0;
}

// Uses find rather than the index operator, so that reading a stat without changes does not insert
// an empty entry into the player's data.
int PermanentChanges(StatInventory& stats, EStat stat) {
  auto it = stats.permanentChanges.find(stat);
  return it == stats.permanentChanges.end() ? 0 : static_cast<int>(it->second.size());
}

// The shrine log's rows, inactive ones included: the row template's parent holds them; -1 without
// a HUD, a log, a template or a parent.
int LogRows(std::vector<ShrineLogEntry*>* rows = nullptr) {
  UiManager* ui = UiManager::Instance.get();
  ShrineLogs* logs = ui ? ui->shrineLogs.get() : nullptr;
  GameObject* prefab = logs ? logs->prefab.get() : nullptr;
  engine::Transform* parent = prefab ? prefab->transform().parent() : nullptr;
  // The -1 keeps "no log to read" apart from a log with 0 rows; the shrine probe relies on that
  // difference.
  if (!parent) return -1;
  int count = 0;
  for (int i = 0; i < parent->childCount(); ++i)
    if (auto* entry = parent->GetChild(i)->gameObject().GetComponent<ShrineLogEntry>()) {
      // The row template is itself a child of this parent, so it is counted too if it carries the
      // component. That does not disturb a comparison of two counts.
      ++count;
      if (rows) rows->push_back(entry);
    }
  return count;
}

}  // namespace

// The controller is dereferenced here and must be set. The player is passed on as a pointer,
// because the microwave probe handles a null one itself.
void InteractableProbes::Register(ProbeRegistry& registry) {
  registry.Add("ProbeMicrowave",
               [](const ProbeArgs& args) { return ProbeMicrowave(*args.controller, args.player); });
  registry.Add("ProbeGreedShrine", [](const ProbeArgs& args) { return ProbeGreedShrine(*args.controller); });
}

// ---- the microwave ------------------------------------------------------------------------------

engine::Routine InteractableProbes::ProbeMicrowave(MapGenerationController& controller, MyPlayer* p) {
  // With the flag set, the probe only waits and reports while the window, the choice and the
  // collection are worked from a controller. Without it, the probe calls Interact and presses the
  // button itself.
  const bool pad = controller.androidMicrowaveControllerProbe;
  Handle<MyPlayer> player = p;
  GameObject* t = MicrowaveTemplate();
  if (!t || !p) {
    engine::Log::Info("Microwave probe: original prefab missing");
    co_return;
  }
  PlayerInventory& inventory = Inventory(*p);
  // Enemies are not switched off in this probe, so the high health helps the player outlast the
  // waits.
  Expect(inventory.playerHealth.get(), "the player's health").hp = 100000;
  ItemInventory& items = Expect(inventory.itemInventory.get(), "the item inventory");
  // Clover is the item picked in the window later on; Borgar's count is logged beside it to show
  // what the exchange does to the other item.
  items.AddItem(EItem::Clover);
  items.AddItem(EItem::Borgar);
  // ChangeGold takes a difference, not a total: a player with 37 gold gets +63 and one with 250
  // gets -150, so both end at 100.
  inventory.ChangeGold(100 - inventory.goldInt());

  GameObject* copy = engine::Instantiate(*t, p->transform().position() + p->transform().forward() * 2,
                                         engine::Quaternion::identity);
  copy->SetActive(true);
  Handle<GameObject> held = copy;
  Handle<InteractableMicrowave> machine = copy->GetComponentInChildren<InteractableMicrowave>(true);
  // Captures by reference, which holds across waits because the locals live in the coroutine's
  // frame. Going through the handle makes a second call, or one after the copy has gone, harmless.
  auto destroyCopy = [&] {
    if (GameObject* left = held.get()) engine::Destroy(left);
  };
  // Gives the copy a frame to set itself up before its rarity and remaining uses are overwritten
  // below.
  co_await engine::NextFrame();

  int cloverBefore = 0;
  Handle<MicrowaveUi> window;
  // A throw in here would leave the copy standing in the stage, so it is destroyed first and the
  // error is then passed on.
  try {
    InteractableMicrowave& m = Expect(machine.get(), "the copy's microwave");
    NamedMembers::Field<EItemRarity>(m, "InteractableMicrowave", "rarity") = EItemRarity::Common;
    NamedMembers::Field<int>(m, "InteractableMicrowave", "usesLeft") = 1;
    // Taken after the Clover was added above, so a later rise can only come from something that
    // happened since.
    cloverBefore = Amount(player.get(), EItem::Clover);
    engine::Log::Info("Microwave probe ready: eligible={0}, clover={1}, borgar={2}, gold={3}, price={4}",
                      m.CanInteract(), cloverBefore, Amount(player.get(), EItem::Borgar), Gold(player.get()),
                      m.GetPrice());
    UiManager* ui = UiManager::Instance.get();
    EncounterWindows* encounters = ui ? ui->encounterWindows.get() : nullptr;
    // Stays null without a UI or with a window of another type. The wait below is then skipped and
    // the probe ends with the "did not open" line.
    window = encounters ? dynamic_cast<MicrowaveUi*>(encounters->microwaveWindow.get()) : nullptr;
    if (!pad) m.Interact();
  } catch (...) {
    destroyCopy();
    throw;
  }
  if (pad) {
    co_await engine::RealSeconds(1);
    DetectInteractables* detector = Detector(player.get());
    BaseInteractable* hovered = Hovered(detector);
    engine::Log::Info("Microwave probe waiting for controller interaction: detected={0}, current={1}",
                      hovered && hovered == machine.get(), NameOrNone(hovered));
    // The wait ends when the window opens, when it is destroyed or after the deadline. All three
    // meet at the check below, which tells them apart only as open or not open.
    const float deadline = ProbeClock::Now() + 30;
    while (window && !window->gameObject().activeInHierarchy() && ProbeClock::Now() < deadline) {
      if (engine::Input::GetKeyDown(engine::JoystickButton(2))) {
        // Looked up again at the moment of the press, since the player may have moved or been
        // replaced since the last look.
        detector = Detector(player.get());
        hovered = Hovered(detector);
        MyPlayer* now = player.get();
        engine::Log::Info(
            "Microwave probe interact key: action={0}, detected={1}, current={2}, paused={3}, player={4}, "
            "machine={5}",
            MyInputManager::GetButtonDown("Interact"), hovered && hovered == machine.get(),
            NameOrNone(hovered), MyTime::paused, now ? now->transform().position() : Vector3::zero,
            machine ? machine->transform().position() : Vector3::zero);
      }
      co_await engine::NextFrame();
    }
  }
  // One more frame, so that a window opened by Interact has had time to show before it is
  // inspected.
  co_await engine::NextFrame();

  if (!window || !window->gameObject().activeInHierarchy()) {
    engine::Log::Info("Microwave probe: selection window did not open");
    destroyCopy();
    co_return;
  }
  MicrowaveItemButton* row = nullptr;
  try {
    row = RowFor(*window, EItem::Clover);
    engine::Log::Info("Microwave probe window: open={0}, target={1}, price={2}",
                      window->gameObject().activeInHierarchy(), row != nullptr,
                      window->t_price ? window->t_price->text() : std::string());
  } catch (...) {
    destroyCopy();
    throw;
  }
  // Ends without a further line, as the log above has already said whether the row was found.
  if (!row || !row->GetButton()) {
    destroyCopy();
    co_return;
  }
  if (pad) {
    engine::Log::Info(
        "Microwave probe waiting for controller selection: selected={0}, target={1}, matches={2}",
        SelectedName(), row->gameObject().name(), ButtonManager::GetCurrentButton() == row);
    const float deadline = ProbeClock::Now() + 30;
    // A closed window does not prove a choice, since it can also be left without one. Whether the
    // machine is cooking decides that below.
    while (window && window->gameObject().activeInHierarchy() && ProbeClock::Now() < deadline)
      co_await engine::NextFrame();
    if (!machine || !machine->isCooking) {
      engine::Log::Info("Microwave probe: controller selection did not start cooking");
      destroyCopy();
      co_return;
    }
  } else {
    row->GetButton()->Press();
  }

  if (!machine) co_return;
  engine::Log::Info(
      "Microwave probe started: cooking={0}, uses={1}, clover={2}, borgar={3}, gold={4}, paused={5}",
      machine->isCooking, machine->usesLeft, Amount(player.get(), EItem::Clover),
      Amount(player.get(), EItem::Borgar), Gold(player.get()), MyTime::paused);
  {
    // Running out of time is not reported here; the probe goes on, and the eligible value read
    // next shows whether the machine was ready.
    const float deadline = ProbeClock::Now() + 20;
    while (machine && machine->isCooking && ProbeClock::Now() < deadline) co_await engine::NextFrame();
  }
  if (!machine) co_return;
  const bool eligible = machine->CanInteract();
  bool collected = false;
  if (!pad) {
    // The short circuit means that Interact is called only on a machine that says it can be used.
    collected = eligible && machine->Interact();
  } else {
    co_await engine::RealSeconds(1);
    BaseInteractable* hovered = Hovered(Detector(player.get()));
    engine::Log::Info(
        "Microwave probe waiting for controller collection: eligible={0}, detected={1}, current={2}",
        machine && machine->CanInteract(), hovered && hovered == machine.get(), NameOrNone(hovered));
    const float deadline = ProbeClock::Now() + 30;
    // Any change ends the wait, but only a rise counts as collected: from 3 to 4 is a success,
    // while a drop to 2, or to 0 because the player is gone, logs false.
    while (Amount(player.get(), EItem::Clover) == cloverBefore && ProbeClock::Now() < deadline)
      co_await engine::NextFrame();
    collected = Amount(player.get(), EItem::Clover) > cloverBefore;
  }
  engine::Log::Info(
      "Microwave probe collected: eligible={0}, collected={1}, clover={2}, borgar={3}, gold={4}", eligible,
      collected, Amount(player.get(), EItem::Clover), Amount(player.get(), EItem::Borgar),
      Gold(player.get()));
  co_await engine::RealSeconds(1);
  // If the machine has gone by now, both values are logged as false.
  InteractableMicrowave* m = machine.get();
  engine::Log::Info("Microwave probe final: exploded={0}, minimap={1}", m && ActiveSelf(m->explosion),
                    m && ActiveSelf(m->minimapIcon));
  destroyCopy();
}

// ---- the greed shrine ---------------------------------------------------------------------------

engine::Routine InteractableProbes::ProbeGreedShrine(MapGenerationController&) {
  MyPlayer* p = nullptr;
  // The condition covers what the probe uses next: a player who is not teleporting, no cutscene, a
  // stat inventory, a working detector and an enemy manager. The player can still be null
  // afterwards, which is checked below.
  co_await WaitForReadyPlayer(p, 120, [](MyPlayer& player) {
    GameManager* manager = GameManager::Instance.get();
    DetectInteractables* detector = Detector(&player);
    return !player.isTeleporting && manager && !manager->cutscene && player.inventory &&
           player.inventory->statInventory && detector && detector->enabled() &&
           detector->gameObject().activeInHierarchy() && EnemyManager::Instance.get();
  });
  Handle<MyPlayer> player = p;
  RandomObjectPlacer* placer = engine::FindObjectOfType<RandomObjectPlacer>();
  InteractableShrineGreed* shrine = engine::FindObjectOfType<InteractableShrineGreed>();
  // Noted before the fallback, so the log tells a shrine placed by the stage from a copy made
  // here.
  const bool generated = shrine != nullptr;
  if (!shrine && placer && !placer->greedShrineSpawns.templates.empty())
    if (GameObject* t = StageServices::FindTemplate(placer->greedShrineSpawns.templates.front())) {
      GameObject* copy = engine::Instantiate(*t, t->transform().position(), t->transform().rotation());
      copy->SetActive(true);
      shrine = copy->GetComponentInChildren<InteractableShrineGreed>(true);
    }
  DetectInteractables* detector = Detector(p);
  // A missing placer is logged but does not end the probe by itself, as a shrine found in the
  // stage needs none.
  if (!p || !detector || !shrine || !EnemyManager::Instance.get()) {
    engine::Log::Info("Greed shrine probe: missing player={0}, detector={1}, shrine={2}, placer={3}",
                      p == nullptr, detector == nullptr, shrine == nullptr, placer == nullptr);
    co_return;
  }
  Handle<InteractableShrineGreed> heldShrine = shrine;
  Handle<DetectInteractables> heldDetector = detector;
  // With waves and weapons off, gold from fresh kills is less likely to mix with the shrine's
  // coins in the difference measured at the end.
  auto waves = std::make_shared<SavedWaves>();
  auto weapons = std::make_shared<DisabledWeapons>();
  waves->SwitchOff();
  weapons->DisableAll(Inventory(*p));
  Expect(Inventory(*p).playerHealth.get(), "the player's health").hp = 10000;
  // The shrine is brought to the detector instead of walking the player there. The moved transform
  // must reach the physics engine and a step must pass before the overlap can be noticed.
  shrine->transform().SetPosition(detector->transform().position());
  engine::Physics::SyncTransforms();
  co_await WaitPhysicsStep();

  float goldBefore = 0;
  int expectedGold = 0;
  try {
    MyPlayer& now = Expect(player.get(), "the player");
    InteractableShrineGreed& s = Expect(heldShrine.get(), "the greed shrine");
    DetectInteractables& d = Expect(heldDetector.get(), "the player's interaction detector");
    StatInventory& stats = Expect(Inventory(now).statInventory.get(), "the stat inventory");
    const bool detected = Hovered(&d) == &s;
    // A shrine without a stat effect falls back to MaxHealth, so the change counts logged below
    // are then those of MaxHealth.
    const EStat stat =
        s.statEffect && s.statEffect->statModifier ? s.statEffect->statModifier->stat : EStat::MaxHealth;
    const int changesBefore = PermanentChanges(stats, stat);
    goldBefore = Gold(&now);
    // Worked out before the interaction, so the expected sum rests on the chest price the shrine
    // starts from.
    expectedGold = InteractableShrineGreed::GoldFor(MoneyUtility::GetChestPrice());
    const int entriesBefore = LogRows();
    // Goes through the detector as a player's key press would, not straight to the shrine. If the
    // shrine was not detected nothing is triggered, and the log lines show the unchanged state.
    if (detected) d.TryInteract();
    std::vector<ShrineLogEntry*> rows;
    const int entriesAfter = std::max(0, LogRows(&rows));
    ShrineLogEntry* entry =
        entriesBefore >= 0 && entriesBefore < entriesAfter && !rows.empty() ? rows.back() : nullptr;
    engine::Log::Info("Greed shrine log probe: entries={0}->{1}, text={2}, active={3}", entriesBefore,
                      entriesAfter, entry && entry->text ? entry->text->text() : std::string("<none>"),
                      entry && entry->gameObject().activeSelf());
    engine::Log::Info(
        "Greed shrine probe interaction: generated={0}, detected={1}, used={2}, stat={3}, changes={4}->{5}, "
        "expectedGold={6}, coinsActive={7}, effects={8}/{9}",
        generated, detected, !s.CanInteract(), stat, changesBefore, PermanentChanges(stats, stat),
        expectedGold, ActiveCoins(), ActiveSelf(s.fx), ActiveSelf(s.fxLoop));
  } catch (...) {
    // Waves and weapons must be put back on this path as well, or the run would go on without them
    // after a failed probe.
    waves->Restore();
    weapons->Restore();
    throw;
  }
  // Leaves time for the coins to reach the player. Coins still active in the next line explain a
  // difference that falls short of the expected gold.
  co_await engine::RealSeconds(12);
  const float goldAfter = Gold(player.get());
  engine::Log::Info(
      "Greed shrine probe pickup: goldBefore={0}, goldAfter={1}, delta={2}, expectedGold={3}, "
      "coinsActive={4}",
      goldBefore, goldAfter, goldAfter - goldBefore, expectedGold, ActiveCoins());
  // Any new early exit added after the switch-off needs these same two calls.
  waves->Restore();
  weapons->Restore();
}
