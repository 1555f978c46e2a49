/*
 * Coroutines that bring the player's inventory or run statistics to just short of an achievement,
 * make the last change through the ordinary game call, and log whether the unlock followed. They
 * share one pattern: wait for a player, give up with a log line if the state is unsuitable, seed,
 * act, report. The log is their only result. The pot routine is longer because it needs a physical
 * pot under the player's detector, so it moves the player and interacts with a copy. Register
 * makes the routines available by name and must run before the pot routine.
 */
#include "diagnostics/probes/achievement_probes.h"

#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/stat_modifier.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "interactables/base_interactable.h"
#include "interactables/detect_interactables.h"
#include "interactables/small_rewards.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/my_achievements.h"
#include "progression/run_stats.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "world/map_generation_controller.h"

namespace {

bool Done(const char* name) {
  return MyAchievements::IsAchievementDone(name);
}

// Used both as the condition of the wait and as the check after it. The tests run left to right,
// so the inventory is known to exist before its member is read.
bool HasItems(MyPlayer& p) {
  return p.inventory && p.inventory->itemInventory && DataManager::Instance;
}
bool HasTomes(MyPlayer& p) {
  return p.inventory && p.inventory->tomeInventory && DataManager::Instance;
}
bool HasWeapons(MyPlayer& p) {
  return p.inventory && p.inventory->weaponInventory && DataManager::Instance;
}

// After the readiness wait a player that never started still counts: only what the probe needs
// must be there.
MyPlayer* Usable(MyPlayer* player, bool (*needs)(MyPlayer&)) {
  // The null test comes first, so the needs functions may take a reference and never see a missing
  // player.
  return player && needs(*player) ? player : nullptr;
}

InteractablePot* PlainPot() {
  for (InteractablePot* pot : engine::FindObjectsOfType<InteractablePot>())
    if (pot && !pot->isSilver && !pot->isBig) return pot;
  return nullptr;
}

// Accepts null and passes it on at each step, so callers can hand over the result of a handle
// without testing it first.
DetectInteractables* DetectorOf(MyPlayer* player) {
  PlayerInput* input = player ? player->playerInput.get() : nullptr;
  return input ? input->detectInteractables.get() : nullptr;
}

// Uses find rather than the index operator, which would insert an empty Luck entry just by
// counting. No inventory and no entry both count as 0.
std::size_t LuckModifiers(const MyPlayer& player) {
  if (!player.inventory || !player.inventory->statInventory) return 0;
  const auto& changes = player.inventory->statInventory->permanentChanges;
  auto it = changes.find(EStat::Luck);
  return it == changes.end() ? 0 : it->second.size();
}

}  // namespace

engine::Routine AchievementProbes::Item() {
  MyPlayer* found = nullptr;
  co_await WaitForReadyPlayer(found, readiness, HasItems);
  MyPlayer* player = Usable(found, HasItems);
  if (!player) {
    engine::Log::Info("Item achievement probe: missing player, inventory or data");
    co_return;
  }
  ItemInventory& items = *player->inventory->itemInventory;
  const bool before = Done("a_kevin");
  // The crystal count must start at 0. With one already held, the first add below would reach
  // three and afterTwo would no longer describe two crystals.
  if (before || items.GetAmount(EItem::LeechingCrystal) > 0) {
    engine::Log::Info("Item achievement probe: unsuitable initial state");
    co_return;
  }
  SavedWaves().SwitchOff();
  // Adding in two steps shows which one unlocks: afterTwo=false with afterThree=true pins it on
  // the last add.
  items.AddItem(EItem::LeechingCrystal, 2);
  const bool afterTwo = Done("a_kevin");
  items.AddItem(EItem::LeechingCrystal);
  const bool afterThree = Done("a_kevin");
  engine::Log::Info("Item achievement probe: before={0}, afterTwo={1}, count={2}, afterThree={3}", before,
                    afterTwo, items.GetAmount(EItem::LeechingCrystal), afterThree);
}

engine::Routine AchievementProbes::Tome() {
  MyPlayer* found = nullptr;
  co_await WaitForReadyPlayer(found, readiness, HasTomes);
  MyPlayer* player = Usable(found, HasTomes);
  // A non-null player has passed HasTomes, which also tests DataManager::Instance, so the instance
  // can be used here.
  std::shared_ptr<TomeData> agility = player ? DataManager::Instance->GetTome(ETome::Agility) : nullptr;
  if (!player || !agility) {
    engine::Log::Info("Tome achievement probe: missing player, inventory or data");
    co_return;
  }
  TomeInventory& tomes = *player->inventory->tomeInventory;
  const bool before = Done("a_turboSocks");
  if (before || tomes.GetTomeLevel(ETome::Agility) != 0) {
    engine::Log::Info("Tome achievement probe: unsuitable initial state");
    co_return;
  }
  SavedWaves().SwitchOff();
  // Written straight into the map, so AddTome runs just once and the unlock can be put down to
  // that single call.
  tomes.tomeLevels[ETome::Agility] = 4;
  tomes.AddTome(*agility, StatModifierList{}, ERarity::New);
  engine::Log::Info("Tome achievement probe: seededLevel=4, before={0}, levelAfter={1}, unlocked={2}", before,
                    tomes.GetTomeLevel(ETome::Agility), Done("a_turboSocks"));
}

engine::Routine AchievementProbes::Weapon() {
  MyPlayer* found = nullptr;
  co_await WaitForReadyPlayer(found, readiness, HasWeapons);
  MyPlayer* player = Usable(found, HasWeapons);
  if (!player) {
    engine::Log::Info("Weapon achievement probe: missing player, inventory or data");
    co_return;
  }
  if (Done("a_durationTome")) {
    engine::Log::Info("Weapon achievement probe: already unlocked");
    co_return;
  }
  SavedWaves().SwitchOff();
  WeaponInventory& weapons = *player->inventory->weaponInventory;
  std::shared_ptr<WeaponData> axe = DataManager::Instance->GetWeapon(EWeapon::Axe);
  if (!weapons.GetWeapon(EWeapon::Axe) && axe) weapons.AddWeapon(axe.get(), nullptr);
  // Looked up again after the add, so one null test covers both missing axe data and an add that
  // did not take effect.
  WeaponBase* held = weapons.GetWeapon(EWeapon::Axe);
  if (!held) {
    engine::Log::Info("Weapon achievement probe: axe was not added");
    co_return;
  }
  held->level = 9;
  // Read after the level is seeded, so it also shows whether seeding alone caused the unlock.
  const bool before = Done("a_durationTome");
  weapons.AddWeapon(axe.get(), nullptr);
  engine::Log::Info("Weapon achievement probe: seededLevel=9, before={0}, levelAfter={1}, unlocked={2}",
                    before, weapons.GetWeaponLevel(EWeapon::Axe), Done("a_durationTome"));
}

engine::Routine AchievementProbes::Pot() {
  const float deadline = ProbeClock::Now() + readiness;
  MyPlayer* player = nullptr;
  InteractablePot* pot = nullptr;
  while (ProbeClock::Now() < deadline) {
    player = StagePlayer();
    pot = PlainPot();
    if (!MapGenerationController::isGenerating && player && player->hasStarted && DetectorOf(player) && pot)
      break;
    co_await engine::NextFrame();
  }
  // Both are looked up afresh because the loop may have ended by timeout right after a suspended
  // frame, when the earlier pointers could be out of date.
  player = StagePlayer();
  pot = PlainPot();
  if (!player || !pot || !DetectorOf(player)) {
    engine::Log::Info("Pot achievement probe: player, detector or pot unavailable");
    co_return;
  }
  // Raw pointers are not kept across the waits below. The stage may destroy either object
  // meanwhile, so they are fetched from these handles again after a wait.
  engine::Handle<MyPlayer> playerHandle = player;
  engine::Handle<InteractablePot> potHandle = pot;

  co_await engine::RealSeconds(2);
  // The class name is needed: the local hides the constant of the same name, and unqualified it
  // would refer to itself.
  const float inputDeadline = ProbeClock::Now() + AchievementProbes::inputDeadline;
  auto blocked = [&] {
    GameManager* game = GameManager::Instance.get();
    MyPlayer* p = playerHandle.get();
    return MyTime::paused || (game && game->cutscene) || (p && p->isTeleporting);
  };
  while (blocked() && ProbeClock::Now() < inputDeadline) co_await engine::NextFrame();
  if (blocked()) {
    GameManager* game = GameManager::Instance.get();
    engine::Log::Info("Pot achievement probe: input unavailable paused={0}, cutscene={1}, teleporting={2}",
                      MyTime::paused, game && game->cutscene,
                      playerHandle.get() && playerHandle->isTeleporting);
    co_return;
  }
  player = playerHandle.get();
  pot = potHandle.get();
  if (!player || !pot) co_return;  // the stage went on without them: nothing was changed yet

  const bool unlockedAtStart = Done("a_xpTome");
  const int runPots = RunStats::GetStat("potsBroken");
  // Seeding only adds, so a run already past the seed cannot be used. A count equal to the seed is
  // fine and adds 0.
  if (runPots > seededPots || unlockedAtStart) {
    engine::Log::Info("Pot achievement probe: unsuitable state unlocked={0}, runPots={1}", unlockedAtStart,
                      runPots);
    co_return;
  }
  // Tops the counter up to the seed: with a seed of 19 and 5 pots broken it adds 14. The result
  // line prints 19 as fixed text, so change it together with seededPots.
  RunStats::AddValue("potsBroken", seededPots - runPots);
  SavedWaves().SwitchOff();
  // From here on, each way out has to call Restore and destroy the copy if there is one.
  SavedBodyConstraints constraints;
  if (engine::Rigidbody* body = player->gameObject().GetComponent<engine::Rigidbody>()) {
    constraints.FreezeAll(*body);
    body->SetVelocity({0, 0, 0});
    body->SetPosition(body->position() + engine::Vector3{0, 10, 0});
    engine::Physics::SyncTransforms();
  }

  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  engine::Handle<engine::GameObject> copy;
  // The position is read after the lift and two physics steps, so the copy appears where the
  // detector is now. If either object is gone, the copy handle stays empty.
  if (DetectInteractables* detector = DetectorOf(playerHandle.get()); detector && potHandle.get()) {
    copy = engine::Instantiate(potHandle->gameObject(), detector->transform().position(),
                               potHandle->transform().rotation());
    if (copy.get()) copy->SetActive(true);
    engine::Physics::SyncTransforms();
  }

  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  co_await engine::RealSeconds(0.5f);

  player = playerHandle.get();
  DetectInteractables* detector = DetectorOf(player);
  if (!player || !detector) {
    constraints.Restore();
    if (copy.get()) engine::Destroy(copy.get());
    co_return;
  }
  // The member is found by name, so both strings and the handle type must match what Register
  // passes to NamedMembers.
  BaseInteractable* current = NamedMembers::Field<engine::Handle<BaseInteractable>>(
                                  *detector, "DetectInteractables", "currentInteractable")
                                  .get();
  engine::GameObject* copied = copy.get();
  // Compares object identity, so another interactable near the detector does not count as the
  // copy.
  const bool selected = current && copied && &current->gameObject() == copied;
  const engine::Collider* collider = copied ? copied->GetComponent<engine::Collider>() : nullptr;
  GameManager* game = GameManager::Instance.get();
  engine::Log::Info(
      "Pot achievement probe: detector={0}, pot={1}, selected={2}, active={3}, potLayer={4}, potTag={5}, "
      "collider={6}, queriesTriggers={7}, paused={8}, cutscene={9}, teleporting={10}",
      detector->transform().position(), copied ? copied->transform().position() : engine::Vector3{},
      current ? current->gameObject().name() : std::string("none"), detector->isActiveAndEnabled(),
      copied ? copied->layer() : -1, copied ? copied->tag() : std::string(), collider && collider->enabled(),
      engine::Physics::queriesHitTriggers(), MyTime::paused, game && game->cutscene, player->isTeleporting);

  const bool before = Done("a_xpTome");
  const std::size_t luckBefore = LuckModifiers(*player);
  // Skipped if something else is selected, as the call would act on that object instead. The
  // result is still logged, with selected=false.
  if (selected) detector->TryInteract();
  player = playerHandle.get();
  std::size_t added = 0;
  float newest = 0;
  if (player && player->inventory && player->inventory->statInventory) {
    const std::size_t now = LuckModifiers(*player);
    // The sizes are unsigned, so a plain subtraction would wrap if modifiers had gone: 3 before
    // and 2 now gives 0 here. A value above 0 also ensures that the list read by back() is not
    // empty.
    added = now > luckBefore ? now - luckBefore : 0;
    if (added > 0)
      newest = player->inventory->statInventory->permanentChanges[EStat::Luck].back()->modification;
  }
  engine::Log::Info(
      "Pot achievement probe: seeded=19, selectedPot={0}, before={1}, runPotsAfter={2}, unlocked={3}, "
      "stage={4}, "
      "newLuckModifiers={5}, luckAmount={6:F4}",
      selected, before, RunStats::GetStat("potsBroken"), Done("a_xpTome"), MapController::index, added,
      newest);
  // The handle is tested again because the interaction may already have destroyed the copy.
  constraints.Restore();
  if (copy.get()) engine::Destroy(copy.get());
}

void AchievementProbes::Register(ProbeRegistry& registry) {
  // The names here are the ones the pot routine looks up, so a rename has to be made in both
  // places.
  NamedMembers::Register("DetectInteractables", "currentInteractable",
                         &DetectInteractables::currentInteractable);
  registry.Add("ProbePotAchievement", [](const ProbeArgs&) { return Pot(); });
  registry.Add("ProbeWeaponAchievement", [](const ProbeArgs&) { return Weapon(); });
  registry.Add("ProbeItemAchievement", [](const ProbeArgs&) { return Item(); });
  registry.Add("ProbeTomeAchievement", [](const ProbeArgs&) { return Tome(); });
}
