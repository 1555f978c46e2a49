/*
 * Diagnostic routines that stage one world object or window each, wait in real time, and log the
 * effect on the player: pots, chests, coins and xp. Register ties a row name to each routine, and
 * the registry hands it the controller and the player. Every routine logs a starting state and a
 * result, so the log lines are its output. The chest probes also change state shared with the run
 * (item pool, statistics, settings) and must reach their restore step on each way out. Objects
 * that have to outlive a wait are held by Handle and looked up again afterwards.
 */
#include "diagnostics/probes/world_object_probes.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/enums/chest.h"
#include "core/enums/encounter.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "interactables/small_rewards.h"
#include "items/item_inventory.h"
#include "items/item_utility.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/pools/pool_manager.h"
#include "run/run/map_controller.h"
#include "ui/framework/my_button.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "world/map_generation_controller.h"
#include "world/object_placement.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

using engine::GameObject;
using engine::Handle;
using engine::Vector3;

namespace {

// What a probe expects of the run and does not test for: missing, it is a probe error that ends
// the probe (the routine boundary logs it), never a dereference of nothing.
template <class T>
T& Expect(T* part, const char* what) {
  // The caller's text finishes the sentence, so pass a noun phrase: "the player" gives "the probe
  // expects the player".
  if (!part) throw std::runtime_error(std::string("the probe expects ") + what);
  return *part;
}

// The reference belongs to the player. Fetch it again after a wait instead of carrying it across a
// co_await.
PlayerInventory& Inventory(MyPlayer& player) {
  return Expect(player.inventory.get(), "the player's inventory");
}
ItemInventory& Items(MyPlayer& player) {
  return Expect(Inventory(player).itemInventory.get(), "the item inventory");
}
PlayerHealth& Health(MyPlayer& player) {
  return Expect(Inventory(player).playerHealth.get(), "the player's health");
}
// A missing PlayerXp reads as 0 here, while a missing inventory still throws.
int Xp(MyPlayer& player) {
  PlayerXp* xp = Inventory(player).playerXp.get();
  return xp ? xp->xp : 0;
}
int Clovers(MyPlayer& player) {
  return Items(player).GetAmount(EItem::Clover);
}

// Returns the run's live pool by reference, so clearing it or adding to it changes what the run
// itself can draw.
ItemUtility::ItemPool& CommonPool() {
  if (!RunUnlockables::availableItems) throw std::runtime_error("the probe expects the run's item pools");
  return (*RunUnlockables::availableItems)[EItemRarity::Common];
}

// Folds a missing SaveManager and a missing config into one null, so both end in the same error.
// The result is the live settings object, which is why the probes that write to it remember the
// old value.
ConfigSaveFile& Settings() {
  SaveManager* saves = SaveManager::Instance;
  return Expect(saves && saves->config ? saves->config.get() : nullptr, "the settings");
}

EncounterWindows& Encounters() {
  UiManager* ui = UiManager::Instance.get();
  return Expect(ui ? ui->encounterWindows.get() : nullptr, "the HUD's reward-window queue");
}

// A copy of `source` at the player's position + the player's forward direction x 1.5.
GameObject* PlaceInFront(const GameObject& source, MyPlayer& player, engine::Quaternion rotation) {
  // Example: a player at (10, 0, 4) facing (0, 0, 1) gets the copy at (10, 0, 5.5).
  const Vector3 at = player.transform().position() + player.transform().forward() * 1.5f;
  GameObject* copy = engine::Instantiate(source, at, rotation);
  // Switched on explicitly, so the copy is live whatever the state of its source.
  copy->SetActive(true);
  return copy;
}

// Matches by address, not by item kind: a second ItemData object for the same item would not be
// found.
bool InPool(const ItemUtility::ItemPool& pool, const ItemData* item) {
  return std::any_of(pool.begin(), pool.end(), [item](const auto& entry) { return entry.get() == item; });
}

// Objects in use are all those the pool counts less the idle ones: 12 in total with 9 inactive
// gives 3. A pool that does not exist counts as 0.
int ActiveCount(const StagePools::PoolPtr& pool) {
  return pool ? pool->CountAll() - pool->CountInactive() : 0;
}

std::string SelectedName() {
  MyButton* selected = ButtonManager::GetCurrentButton();
  return selected ? std::string(selected->gameObject().name()) : std::string("<none>");
}
// Compares the objects themselves, so two buttons sharing a name are told apart. An empty handle
// never matches, since it yields null and the selected object has an address.
bool Selected(const Handle<GameObject>& button) {
  MyButton* selected = ButtonManager::GetCurrentButton();
  return selected && button.get() == &selected->gameObject();
}
std::string ButtonName(const Handle<GameObject>& button) {
  return button ? std::string(button->name()) : std::string("<none>");
}
// A handle whose object has been destroyed tests false, so a destroyed button counts as inactive
// and is not dereferenced.
bool ActiveInScene(const Handle<GameObject>& go) {
  return go && go->activeInHierarchy();
}

// The horizontal axis that the current UI event system's input module reads for navigation.
std::string NavigationAxis() {
  // Either the event system or its module may be absent. The "<missing>" text keeps that case
  // distinct from an axis whose name is empty.
  engine::EventSystem* system = engine::EventSystem::current();
  engine::StandaloneInputModule* module = system ? system->inputModule() : nullptr;
  return module ? module->horizontalAxis : std::string("<missing>");
}

// Statistics a probe sets for its duration and puts back.
class SavedStats {
 public:
  // Appends, so it may be called several times before one Restore. Call it before the first change
  // to a statistic; if a name is saved twice, the later value is written last and wins.
  void Save(std::initializer_list<const char*> names) {
    for (const char* name : names) saved_.push_back({name, MyStats::GetStat(name)});
  }
  // Clearing the list turns a second call into a no-op.
  void Restore() {
    for (const auto& [name, value] : saved_) MyStats::SetValueForce(name, value);
    saved_.clear();
  }

 private:
  std::vector<std::pair<std::string, float>> saved_;
};

// The common item pool held at the Clover alone.
class SavedCommonPool {
 public:
  // The whole pool is copied before it is cleared. With the Clover as its one entry, an item drawn
  // from this pool can be recognised in the log by the Clover count.
  void ReplaceWithClover() {
    saved_ = CommonPool();
    held_ = true;
    CommonPool().clear();
    // Without a DataManager, or without a Clover in it, the pool stays empty and no error is
    // raised.
    if (DataManager* data = DataManager::Instance)
      if (auto clover = data->GetItem(EItem::Clover)) CommonPool().push_back(clover);
  }
  void Restore() {
    // The pools are checked first because CommonPool() throws without them, and this runs inside
    // catch handlers, where a new exception would replace the original one.
    if (!held_ || !RunUnlockables::availableItems) return;
    CommonPool() = saved_;
    held_ = false;
  }

 private:
  ItemUtility::ItemPool saved_;
  // Needed as a separate flag because a saved pool may itself be empty.
  bool held_ = false;
};

// A silver, not big pot among the object templates of one list of random map objects.
GameObject* SilverPotTemplate(const std::vector<RandomMapObject>* objects) {
  if (!objects) return nullptr;
  for (const RandomMapObject& entry : *objects)
    for (const std::string& name : entry.templates) {
      // The list holds template names, and a name that finds no template is passed over.
      GameObject* t = StageServices::FindTemplate(name);
      // The pot component may sit on a child, but the template's root is what gets returned, so
      // the copy includes the whole object.
      InteractablePot* pot = t ? t->GetComponentInChildren<InteractablePot>(true) : nullptr;
      if (pot && pot->isSilver && !pot->isBig) return t;
    }
  return nullptr;
}

}  // namespace

// The controller is dereferenced unconditionally and must be set. The player may be null, so each
// probe tests it before use. The probe pointer is captured by value because the inner lambda
// outlives the call to offer.
void WorldObjectProbes::Register(ProbeRegistry& registry) {
  using P = WorldObjectProbes;
  auto offer = [&registry](std::string_view row,
                           engine::Routine (*probe)(MapGenerationController&, MyPlayer*)) {
    registry.Add(row, [probe](const ProbeArgs& args) { return probe(*args.controller, args.player); });
  };
  offer("ProbePot", &P::ProbePot);
  offer("ProbeSilverPot", &P::ProbeSilverPot);
  offer("ProbeWorldChest", &P::ProbeWorldChest);
  offer("ProbeChestWindow", &P::ProbeChestWindow);
  offer("ProbeGoldCoins", &P::ProbeGoldCoins);
  offer("ProbeXpPickup", &P::ProbeXpPickup);
}

// ---- pots ----------------------------------------------------------------------------------------

engine::Routine WorldObjectProbes::ProbePot(MapGenerationController& controller, MyPlayer* p) {
  // The raw pointer p is used only before the first wait; later reads go through this handle,
  // because the player may be gone by then.
  Handle<MyPlayer> player = p;
  InteractablePot* source = nullptr;
  for (InteractablePot* pot : engine::FindObjectsOfType<InteractablePot>())
    if (pot && !pot->isSilver && !pot->isBig) {
      source = pot;
      break;
    }
  if (!source || !p) {
    engine::Log::Info("Android pot probe: no original small pot found");
    co_return;
  }
  const int seed = controller.androidPotProbeSeed;
  // Replaces the shared generator before the pot is copied, so rolls drawn from it start from the
  // same point for the same seed.
  MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
  PlayerHealth& health = Health(*p);
  // Leaves room to heal, so that a health orb can show in the final hp: a maxHp of 100 starts the
  // scenario at 50.
  if (seed == healthScenarioSeed) health.hp = health.maxHp / 2;
  GameObject* copy = PlaceInFront(source->gameObject(), *p, source->transform().rotation());
  // Reads as empty once the copy is destroyed, which is how the result line tells that the pot
  // broke.
  Handle<GameObject> held = copy;
  if (auto* pot = copy->GetComponent<InteractablePot>()) pot->androidProbeSeed = seed;
  engine::Log::Info("Android pot probe ready: seed={0}, source={1}, position={2}, xp={3}, gold={4}, hp={5}",
                    seed, source->gameObject().name(), copy->transform().position(), Xp(*p),
                    Inventory(*p).goldInt(), health.hp);
  co_await engine::RealSeconds(potWait);

  // Puts the player's body on the first health orb found, once a second. Player and orb are looked
  // up anew each round because either may have vanished; a round without an orb still waits, so
  // the loop always lasts potHealthSteps seconds.
  if (seed == healthScenarioSeed)
    for (int i = 0; i < static_cast<int>(potHealthSteps); ++i) {
      MyPlayer* now = player.get();
      Pickup* orb = nullptr;
      for (Pickup* pickup : engine::FindObjectsOfType<Pickup>())
        if (pickup && pickup->ePickup == EPickup::Health) {
          orb = pickup;
          break;
        }
      if (orb && now) {
        const Vector3 at = orb->transform().position();
        PlayerMovement* movement = now->Movement();
        if (engine::Rigidbody* body = movement ? movement->GetRb() : nullptr) body->SetPosition(at);
        engine::Log::Info("Android pot probe: moved player to health pickup at {0}", at);
      }
      co_await engine::RealSeconds(1);
    }

  MyPlayer& now = Expect(player.get(), "the player");
  engine::Log::Info("Android pot probe result: destroyed={0}, xp={1}, gold={2}, hp={3}", !held, Xp(now),
                    Inventory(now).goldInt(), Health(now).hp);
}

engine::Routine WorldObjectProbes::ProbeSilverPot(MapGenerationController& controller, MyPlayer* p) {
  Handle<MyPlayer> player = p;
  GameObject* t = nullptr;
  // The placer's own list is searched first; the current map's override list is consulted only if
  // that gave no silver pot.
  if (RandomObjectPlacer* placer = controller.randomObjectPlacer.get())
    t = SilverPotTemplate(&placer->randomObjects);
  if (!t && MapController::currentMap && !MapController::currentMap->randomObjectsOverride.empty())
    t = SilverPotTemplate(StageAssets::FindRandomObjects(MapController::currentMap->randomObjectsOverride));
  if (!t || !p) {
    engine::Log::Info("Android silver pot probe: original prefab unavailable");
    co_return;
  }
  GameObject* copy = PlaceInFront(*t, *p, t->transform().rotation());
  Handle<GameObject> held = copy;
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile& progression =
      Expect(saves && saves->progression ? saves->progression.get() : nullptr, "the progression");
  // Silver is read from the progression save, whereas gold comes from the run's inventory. A
  // reading of 40 here and 43 after the wait is a gain of 3.
  const int silverBefore = progression.silver;
  engine::Log::Info("Android silver pot probe ready: source={0}, silver={1}, position={2}", t->name(),
                    silverBefore, copy->transform().position());
  co_await engine::RealSeconds(silverPotWait);
  // The active count shows silver objects still out of the pool when the wait ends.
  PoolManager* pools = PoolManager::Instance.get();
  engine::Log::Info(
      "Android silver pot probe result: destroyed={0}, silverBefore={1}, silverAfter={2}, poolActive={3}",
      !held, silverBefore, progression.silver, pools ? ActiveCount(pools->silverPool) : 0);
}

// ---- chests --------------------------------------------------------------------------------------

engine::Routine WorldObjectProbes::ProbeWorldChest(MapGenerationController&, MyPlayer* p) {
  Handle<MyPlayer> player = p;
  std::vector<InteractableChest*> chests = engine::FindObjectsOfType<InteractableChest>();
  if (chests.empty() || !p) {
    engine::Log::Info("World chest probe: no spawned original chest found");
    co_return;
  }
  InteractableChest& first = *chests.front();
  // Copied now because it is logged after a wait, when the source chest may no longer exist.
  const std::string sourceName = first.gameObject().name();
  SavedCommonPool pool;
  SavedStats stats;
  // Saved ahead of every change below, including the gold adjustment, so Restore brings back the
  // values from before the probe.
  stats.Save({"chestsOpened", "chestsBought", "itemsPickedUp", "goldEarned", "goldSpent"});
  pool.ReplaceWithClover();
  MyStats::SetValueForce("chestsOpened", -1);
  const int savedSkip = Settings().cfGameSettings.skip_chest_animation;
  Settings().cfGameSettings.skip_chest_animation = 0;
  const int price = MoneyUtility::GetChestPrice();
  // Brings gold to exactly the price: at price 30, a player with 12 gets +18 and one with 50 gets
  // -20. If that price is charged, gold ends at 0.
  Inventory(*p).ChangeGold(price - Inventory(*p).goldInt());

  GameObject* copy = PlaceInFront(first.gameObject(), *p, first.transform().rotation());
  Handle<GameObject> held = copy;
  struct Shared {
    Handle<InteractableChest> chest;
    bool interacted = false;
  };
  // Lives on the heap because the listener below shares it, so the listener's data does not depend
  // on this routine's frame.
  auto shared = std::make_shared<Shared>();
  shared->chest = copy->GetComponent<InteractableChest>();
  if (InteractableChest* chest = shared->chest.get()) chest->chestType = EChest::Normal;
  const auto token =
      DetectInteractables::A_Interacted.AddLambda([shared](BaseInteractable* used, bool success) {
        // The event reports other interactables too. The null test comes first because an expired
        // chest handle also gives null, and the two would otherwise compare equal.
        if (!used || used != shared->chest.get()) return;
        shared->interacted = success;
        engine::Log::Info("World chest probe interaction: success={0}, paused={1}", success, MyTime::paused);
      });
  // Uses no player, so it can run after the player is gone. The settings are tested beforehand
  // because Settings() throws when they are missing.
  auto restore = [&] {
    DetectInteractables::A_Interacted.RemoveToken(token);
    if (GameObject* left = held.get()) engine::Destroy(left);
    pool.Restore();
    if (SaveManager::Instance && SaveManager::Instance->config)
      Settings().cfGameSettings.skip_chest_animation = savedSkip;
    stats.Restore();
  };

  co_await engine::RealSeconds(chestReadyWait);
  {
    // The block keeps these raw pointers from surviving into the next wait. Any missing link in
    // the chain ends as an empty prompt in the log, not as an error.
    MyPlayer* now = player.get();
    PlayerInput* input = now ? now->playerInput.get() : nullptr;
    DetectInteractables* detector = input ? input->detectInteractables.get() : nullptr;
    engine::Label* prompt = detector ? detector->t_interact.get() : nullptr;
    InteractableChest* chest = shared->chest.get();
    engine::Log::Info(
        "World chest probe ready: source={0}, position={1}, prompt={2}, price={3}, gold={4}, eligible={5}",
        sourceName, held ? held->transform().position() : Vector3::zero,
        prompt ? prompt->text() : std::string(), price, now ? Inventory(*now).goldInt() : 0,
        chest ? chest->CanInteract() : false);
  }
  // The probe does not open the chest itself. An interaction has to come from outside during this
  // wait and is noticed through the listener.
  co_await engine::RealSeconds(chestUseWait);
  MyPlayer* now = player.get();
  // Expect can throw here if the player is gone, so restore is handed over together with the body.
  // The destroyed flag must be read before restore runs, since restore destroys a copy that is
  // still there.
  Protected(
      [&] {
        MyPlayer& live = Expect(now, "the player");
        engine::Log::Info(
            "World chest probe result: interacted={0}, destroyed={1}, clover={2}, gold={3}, paused={4}",
            shared->interacted, !held, Clovers(live), Inventory(live).goldInt(), MyTime::paused);
      },
      restore);
}

engine::Routine WorldObjectProbes::ProbeChestWindow(MapGenerationController& controller, MyPlayer* p) {
  Handle<MyPlayer> player = p;
  if (!p) co_return;
  // The two flags act at different stages: pad decides who opens the chest, and at the take stage
  // banish is tested before pad. With both set, the chest is opened by controller and its item
  // then banished.
  const bool banish = controller.androidChestBanishProbe;
  const bool pad = controller.androidChestControllerProbe;
  SavedCommonPool pool;
  SavedStats stats;
  stats.Save({"chestsOpened", "itemsPickedUp"});
  pool.ReplaceWithClover();
  MyStats::SetValueForce("chestsOpened", 0);

  EncounterWindows* encounters = &Encounters();
  // A window of another type becomes null here and is reported by the Expect inside the try below,
  // where the changes made so far are undone.
  Handle<ChestWindowUi> window = dynamic_cast<ChestWindowUi*>(encounters->chestWindow.get());
  const int savedNavigation = Settings().cfControlSettings.horizontal_navigation;
  Settings().cfControlSettings.horizontal_navigation = 0;
  PlayerInventory& inventory = Inventory(*p);
  const int savedBanishes = inventory.banishes, savedBanishesUsed = inventory.banishesUsed;
  // These two are added before the banish setup empties the gold.
  stats.Save({"goldEarned", "goldSpent"});
  // Shares ownership, so the inventory outlives the player if need be, and both restore and the
  // later log lines can still use it.
  std::shared_ptr<PlayerInventory> heldInventory = p->inventory;
  auto restore = [&] {
    if (SaveManager::Instance && SaveManager::Instance->config)
      Settings().cfControlSettings.horizontal_navigation = savedNavigation;
    pool.Restore();
    stats.Restore();
    heldInventory->banishes = savedBanishes;
    heldInventory->banishesUsed = savedBanishesUsed;
  };

  // Setup can fail after shared state has been changed, so a failure restores first and then
  // passes the exception on.
  try {
    Expect(window.get(), "the chest window");
    if (banish) {
      // One banish is available and one counts as used, so the price asked later is the one for a
      // used count of 1. Gold goes to 0 so the first attempt has nothing to pay with.
      inventory.banishes = 1;
      inventory.banishesUsed = 1;
      inventory.ChangeGold(-inventory.goldInt());
    }
    encounters->AddEncounter(EEncounter::ChestNormal);
  } catch (...) {
    restore();
    throw;
  }
  co_await engine::RealSeconds(0.6f);

  // Runs one stage between waits: it checks that the window still exists, and on an exception
  // restores before passing it on. The body is an ordinary function and cannot wait, so every
  // co_await stays outside it.
  auto step = [&](auto&& body) {
    try {
      Expect(window.get(), "the chest window");
      body(*window);
    } catch (...) {
      restore();
      throw;
    }
  };
  step([&](ChestWindowUi& w) {
    engine::Log::Info("Chest window probe opened: active={0}, openButton={1}, paused={2}",
                      w.gameObject().activeInHierarchy(), ActiveInScene(w.b_open), MyTime::paused);
    engine::Log::Info("Chest window probe navigation before opening: axis={0}", NavigationAxis());
    if (pad) {
      engine::Log::Info("Chest window probe open focus: current={0}, open={1}, matches={2}", SelectedName(),
                        ButtonName(w.b_open), Selected(w.b_open));
      engine::Log::Info("Chest window probe: waiting for controller open");
    } else {
      w.OpenButton();
    }
  });
  if (pad) {
    // Gives the controller 30 seconds on ProbeClock, polling once a frame. The window is tested
    // before its button because it may disappear during the wait.
    const float deadline = ProbeClock::Now() + 30;
    while (window && ActiveInScene(window->b_open) && ProbeClock::Now() < deadline)
      co_await engine::NextFrame();
    // The loop also ends on a lost window or the deadline, so the outcome is tested again. This
    // exit lies outside step and has to call restore itself.
    if (!window || ActiveInScene(window->b_open)) {
      engine::Log::Info("Chest window probe: controller open timed out");
      restore();
      co_return;
    }
  }
  step([&](ChestWindowUi&) {
    engine::Log::Info("Chest window probe navigation after opening: axis={0}", NavigationAxis());
  });
  co_await engine::RealSeconds(5);
  step([&](ChestWindowUi& w) {
    engine::Log::Info("Chest window probe reveal: name={0}, description={1}, takeButton={2}, selected={3}",
                      w.t_itemName ? w.t_itemName->text() : std::string(),
                      w.t_itemDesc ? w.t_itemDesc->text() : std::string(), ActiveInScene(w.b_take),
                      w.itemData ? engine::ToText(w.itemData->eItem) : std::string("<none>"));
    ChestOpening& opening = Expect(w.chestOpening.get(), "the chest view");
    // The field is found through these strings, so renaming the class or the member needs the same
    // change here.
    engine::Log::Info("Chest window probe animation: skipped={0}",
                      NamedMembers::Field<bool>(opening, "ChestOpening", "skipped"));
    engine::Log::Info(
        "Chest window probe reveal state: clover={0}, inProgress={1}",
        heldInventory->itemInventory ? heldInventory->itemInventory->GetAmount(EItem::Clover) : 0,
        encounters->encounterInProgress);
    engine::Log::Info("Chest window probe focus: current={0}, take={1}, matches={2}", SelectedName(),
                      ButtonName(w.b_take), Selected(w.b_take));
  });
  co_await engine::RealSeconds(2);
  bool waitForPad = false;
  step([&](ChestWindowUi& w) {
    // If the take button is not showing, nothing is pressed, waitForPad stays false and the probe
    // goes straight to its final report.
    if (!ActiveInScene(w.b_take)) return;
    if (banish) {
      LevelupScreen& screen = Expect(w.levelupScreen.get(), "the chest window's level-up screen");
      // The cost and the item are read before the button is pressed, since a banish may change the
      // used count and what the window shows.
      const int cost = screen.GetShopToolPrice(screen.GetBanishesUsed());
      const ItemData* item = w.itemData.get();
      w.BanishButton();
      // Rejected means the attempt changed nothing: the encounter is still running and the item is
      // still in the pool.
      const bool rejected = encounters->encounterInProgress && InPool(CommonPool(), item);
      // Supplies exactly the price. With a cost of 20, the first press is made at 0 gold and the
      // second at 20.
      heldInventory->ChangeGold(cost);
      w.BanishButton();
      const bool banished = RunUnlockables::banishedItems && RunUnlockables::banishedItems->contains(item);
      engine::Log::Info(
          "Chest window probe banish: rejected={0}, cost={1}, gold={2}, banishes={3}, used={4}, removed={5}, "
          "banished={6}, inProgress={7}, itemAmount={8}",
          rejected, cost, heldInventory->goldInt(), heldInventory->banishes, heldInventory->banishesUsed,
          !InPool(CommonPool(), item), banished, encounters->encounterInProgress,
          heldInventory->itemInventory ? heldInventory->itemInventory->GetAmount(EItem::Clover) : 0);
      // The banished set is not covered by restore, so the item is taken out here; the pool entry
      // returns with the saved pool.
      if (RunUnlockables::banishedItems) RunUnlockables::banishedItems->erase(item);
    } else if (pad) {
      engine::Log::Info("Chest window probe: waiting for controller take");
      // Carries the decision out of the step body, which cannot wait itself.
      waitForPad = true;
    } else {
      w.TakeButton();
    }
  });
  if (waitForPad) {
    // Running out of time has no message of its own here; it shows as inProgress still true in the
    // next line logged.
    const float deadline = ProbeClock::Now() + 30;
    while (encounters->encounterInProgress && ProbeClock::Now() < deadline) co_await engine::NextFrame();
  }
  // The step needs the window object to exist even after closing, so a window destroyed by then
  // ends the probe with an error.
  step([&](ChestWindowUi& w) {
    engine::Log::Info(
        "Chest window probe taken: clover={0}, active={1}, paused={2}, inProgress={3}",
        heldInventory->itemInventory ? heldInventory->itemInventory->GetAmount(EItem::Clover) : 0,
        w.gameObject().activeInHierarchy(), MyTime::paused, encounters->encounterInProgress);
    engine::Log::Info("Chest window probe navigation after closing: axis={0}", NavigationAxis());
  });
  // Step restores only on failure, so the normal path does it here.
  restore();
}

// ---- pickups -------------------------------------------------------------------------------------

engine::Routine WorldObjectProbes::ProbeGoldCoins(MapGenerationController&, MyPlayer* p) {
  Handle<MyPlayer> player = p;
  if (!p) co_return;
  PoolManager& pools = Expect(PoolManager::Instance.get(), "the pool manager");
  StagePools::PoolPtr goldPool = pools.goldPool;
  // Read before the coins appear, so one collected immediately still counts: 40 before and 45
  // after logs a gain of 5.
  const int before = Inventory(*p).goldInt();
  MoneyUtility::SpawnMoney(coinAmount, p->transform().position() + Vector3::up);
  engine::Log::Info("Original coin probe spawned: active={0}, before={1}", ActiveCount(goldPool), before);
  co_await engine::RealSeconds(coinWait);
  MyPlayer& now = Expect(player.get(), "the player");
  const int gold = Inventory(now).goldInt();
  engine::Log::Info("Original coin probe result: active={0}, gold={1}, gained={2}", ActiveCount(goldPool),
                    gold, gold - before);
}

engine::Routine WorldObjectProbes::ProbeXpPickup(MapGenerationController& controller, MyPlayer* p) {
  Handle<MyPlayer> player = p;
  if (!p) co_return;
  PickupManager& pickups = Expect(PickupManager::Instance.get(), "the pickup manager");
  // Spawned at the player's own position. A failed spawn does not end the probe: the log then
  // shows active as false, value -1 and a zero position.
  Pickup* pickup =
      pickups.SpawnPickup(EPickup::Xp, p->transform().position(), controller.androidXpProbeValue, false, 0);
  engine::Log::Info("Original xp probe spawned: active={0}, value={1}, pickup={2}, player={3}, tag={4}",
                    pickup && pickup->gameObject().activeInHierarchy(), pickup ? pickup->value : -1,
                    pickup ? pickup->transform().position() : Vector3::zero, p->transform().position(),
                    p->gameObject().tag());
  co_await engine::RealSeconds(xpWait);
  MyPlayer& now = Expect(player.get(), "the player");
  // A logged total of 0 can also mean that PlayerXp is missing.
  PlayerXp* xp = Inventory(now).playerXp.get();
  engine::Log::Info("Original xp probe result: total={0}, level={1}", xp ? xp->xp : 0, xp ? xp->level : 0);
}
