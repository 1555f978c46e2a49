// The whole graveyard as the real program plays it, headless and seeded. A save that has beaten the
// skeleton king has the Graveyard open, so the test run picks it in the menu's map list without a
// lock to bypass. The run starts in the generated crypt, whose exit door takes the player out to the
// stage; each coffin's ghosts fall to the player's weapons and its key is taken; the crypt door
// takes the four keys into the boss crypt, whose exit starts the boss room; the player lights the
// room's lamps, the weapons beat the Ghost King, and the room's exit brings the player back to the
// stage with the crypt cleared. Played twice with one seed, both runs end in one state hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/state_hash.h"
#include "combat/raycast_utility.h"
#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/enemy.h"
#include "engine/app/app.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "interactables/crypt_interactables.h"
#include "interactables/detect_interactables.h"
#include "interactables/graveyard_boss_room.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "support/engine_fixture.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_picker.h"
#include "ui/menus/main_menu.h"
#include "world/rsg_controller.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector3;

constexpr int32_t kSeed = 4747;

// A handler on a static event, removed when the guard goes (also on an early return).
template <class... Args>
class Subscription {
 public:
  Subscription(engine::Event<Args...>& event, std::function<void(Args...)> handler)
      : event_(event), token_(event.AddLambda(std::move(handler))) {}
  ~Subscription() { event_.RemoveToken(token_); }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

 private:
  engine::Event<Args...>& event_;
  uint64_t token_;
};

class GraveyardRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    testsupport::EndRealBootTest();
    InstallRunHooks();
    EncounterWindows::nextMapQueue.clear();
    MyRandom::random.reset();  // later tests seed it from the tick counter, as the program does
  }

  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  // Frames until `done` holds, at most `seconds` of engine time, the player tended between them;
  // true when it held.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
      Tend();
      Frame();
    }
    return done();
  }
  static bool Playing() {
    return GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance &&
           MyPlayer::Instance->gameObject().activeInHierarchy();
  }
  static MyPlayer& Player() { return *MyPlayer::Instance; }

  // The player stays alive through the fights (the attacks are tested on their own), and a reward
  // window the kills' experience opens takes its first offer, so that no window pauses the run.
  static void Tend() {
    MyPlayer* p = MyPlayer::Instance.get();
    if (!p || !p->inventory || !p->inventory->playerHealth) return;
    p->isInvincible = true;
    p->damageCooldownOverAtTime = FLT_MAX;
    PlayerHealth& health = *p->inventory->playerHealth;
    health.hp = health.maxHp;
    UiManager* ui = UiManager::Instance.get();
    EncounterWindows* queue = ui ? ui->encounterWindows.get() : nullptr;
    if (!queue || !queue->encounterInProgress) return;
    BaseEncounterWindow* active = queue->activeEncounterWindow.get();
    if (auto* screen = dynamic_cast<LevelupScreen*>(active);
        screen && screen->IsShown() && screen->upgradePicker && !screen->upgradePicker->offers.empty())
      screen->upgradePicker->OnOfferClicked(0);
    else if (auto* chest = dynamic_cast<ChestWindowUi*>(active); chest && chest->IsOpen()) {
      if (chest->b_take && chest->b_take->activeSelf())
        chest->TakeButton();
      else if (chest->b_open && chest->b_open->activeSelf())
        chest->OpenButton();
    }
  }

  // The player's weapons deal `bonus` more damage multiplier (one named stat, replaced each time).
  static void DamageBonus(float bonus) {
    Player().inventory->statInventory->ChangeMovingStat(
        "graveyard run damage", MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, bonus));
  }

  // The player stands `distance` before `target` on the floor below it, facing it.
  static void StandBefore(Vector3 target, float distance) {
    MyPlayer& player = Player();
    Vector3 d = target - player.transform().position();
    d.y = 0;
    d = d.magnitude() < 1e-3f ? Vector3::forward : d.normalized();
    const Vector3 above = target - d * distance + Vector3::up * 1.5f;
    const Vector3 floor = RaycastUtility::RayToGround(above, 20);
    player.TeleportPlayerImmediate(floor + Vector3::up * 1.2f, d, d, 0);
  }

  // Walks up to `distance` before an interactable, lets the detector hover it and uses it as the
  // Interact action does. Other interactables within reach step aside for the use.
  static void Use(BaseInteractable& target, const char* what, float distance = 2) {
    StandBefore(target.transform().position(), distance);
    std::vector<engine::Handle<engine::GameObject>> aside;
    const Vector3 at = Player().transform().position();
    for (BaseInteractable* other : engine::FindObjectsOfType<BaseInteractable>())
      if (other != &target && other->gameObject().CompareTag("Interactable") &&
          (other->transform().position() - at).magnitude() < 8) {
        other->gameObject().SetTag("Untagged");
        aside.emplace_back(&other->gameObject());
      }
    auto* detector = Player().GetComponent<DetectInteractables>();
    ASSERT_NE(detector, nullptr);
    const bool hovered = RunUntil([&] { return detector->currentInteractable.get() == &target; }, 1);
    bool used = false;
    if (hovered) {
      Subscription<BaseInteractable*, bool> seen(DetectInteractables::A_Interacted,
                                                 [&](BaseInteractable*, bool result) { used = result; });
      detector->TryInteract();
    }
    for (const engine::Handle<engine::GameObject>& other : aside)
      if (engine::GameObject* go = other.get()) go->SetTag("Interactable");
    ASSERT_TRUE(hovered) << what << " is hovered once in reach; hovered instead: "
                         << (detector->currentInteractable
                                 ? detector->currentInteractable->gameObject().name()
                                 : std::string("nothing"));
    ASSERT_TRUE(used) << what << " was used";
  }

  // The damage sources of the weapons the player holds now.
  static std::set<std::string> PlayerWeaponSources() {
    std::set<std::string> sources;
    for (const auto& [kind, weapon] : Player().inventory->weaponInventory->weapons)
      sources.insert(weapon->weaponData->damageSourceName);
    return sources;
  }

  static int Keys() { return Player().inventory->itemInventory->GetAmount(EItem::CryptKey); }

  // A save that has beaten the skeleton king: the Graveyard's requirement is met.
  static void PrepareSave() {
    ProgressionSaveFile progression;
    progression.achievements.Add("a_graveyard");
    auto encrypted = SimpleEncryptor::Encrypt(engine::json::WriteSave(progression.ToJson()));
    ASSERT_TRUE(encrypted.ok());
    const fs::path path = SaveManager::GetProgressionPath();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *encrypted;
  }

  // One run from a fresh data folder; its final state hash goes to `hash`.
  void PlayRun(const std::string& root, uint64_t& hash) {
    ASSERT_EQ(testsupport::BeginRealBootTest(root), "");
    PrepareSave();
    if (HasFatalFailure()) return;
    engine::AppOptions app;
    app.seed = kSeed;
    SeedRandomSources(app);
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.headless = true;
    ASSERT_EQ(BootGame(options), 0);
    {
      int opened = 0;
      Subscription<> menu(MainMenu::A_MenuOpened, [&] { ++opened; });
      for (int i = 0; i < 60 * 20 && !opened; ++i) Frame();
      ASSERT_EQ(opened, 1) << "the main menu did not open";
    }

    // The Graveyard, chosen in the map list: the save opens it, so nothing is bypassed.
    options.testRun = true;
    options.testMap = "Graveyard";
    {
      testsupport::LogCapture log;
      ASSERT_EQ(StartGameRun(options), 0);
      ASSERT_TRUE(RunUntil(Playing, 20)) << "the Graveyard's stage did not start";
      EXPECT_FALSE(log.Contains("Test run: the save locks"));
    }
    ASSERT_EQ(MapController::runConfig->mapData->eMap, EMap::Graveyard);
    GameManager& game = *GameManager::Instance;
    ASSERT_TRUE(game.isCrypt) << "the run starts in the crypt";
    engine::Handle<RsgController> rsg = RsgController::Instance.get();
    ASSERT_TRUE(rsg && rsg->rsgEnd);
    DamageBonus(40);

    // Out of the crypt through its exit door.
    auto* exit = rsg->rsgEnd->GetComponent<InteractableCryptLeave>();
    ASSERT_NE(exit, nullptr);
    Use(*exit, "the crypt's exit", 0.01f);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return !game.isCrypt; }, 2)) << "the exit leaves the crypt";
    EXPECT_TRUE(rsg->allPieces.empty()) << "the crypt is cleared behind the player";

    // The four coffins: each one's ghosts fall to the weapons, then its key is taken.
    std::vector<engine::Handle<InteractableCoffin>> coffins;
    for (InteractableCoffin* coffin : engine::FindObjectsOfType<InteractableCoffin>())
      coffins.emplace_back(coffin);
    ASSERT_EQ(coffins.size(), 4u);
    std::set<std::string> ghostKillers;
    int ghosts = 0;
    for (std::size_t i = 0; i < coffins.size(); ++i) {
      SCOPED_TRACE("coffin " + std::to_string(i));
      InteractableCoffin& coffin = *coffins[i];
      ASSERT_TRUE(coffin.CanInteract());
      Use(coffin, "the coffin");
      if (HasFatalFailure()) return;
      ghosts += static_cast<int>(coffin.minibossEnemies.size());
      std::vector<engine::Handle<Enemy>> released = coffin.minibossEnemies;
      ASSERT_FALSE(released.empty()) << "the coffin releases its ghosts";
      if (i + 1 < coffins.size()) EXPECT_FALSE(coffins[i + 1]->CanInteract()) << "the other coffins wait";
      Subscription<Enemy*, DamageContainer&> died(Enemy::A_EnemyDied, [&](Enemy* e, DamageContainer& dc) {
        for (const engine::Handle<Enemy>& g : released)
          if (g.get() == e) ghostKillers.insert(dc.damageSource);
      });
      engine::Handle<engine::GameObject> key = coffin.keyPickup;
      ASSERT_TRUE(key);
      // The player keeps near the ghosts, so that they stay in the weapons' reach.
      int frame = 0;
      ASSERT_TRUE(RunUntil(
          [&] {
            if (++frame % 60 == 0)
              for (const engine::Handle<Enemy>& g : released)
                if (Enemy* e = g.get(); e && !e->IsDead()) {
                  StandBefore(e->transform().position(), 5);
                  break;
                }
            return key->activeInHierarchy();
          },
          40))
          << "the key shows once the ghosts are gone";
      auto* pickup = key->GetComponent<BaseInteractable>();
      ASSERT_NE(pickup, nullptr);
      Use(*pickup, "the key", 1);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(RunUntil([&] { return Keys() == static_cast<int>(i) + 1; }, 1));
      ASSERT_TRUE(RunUntil([&] { return !InteractableCoffin::hasActiveFight; }, 1));
    }
    EXPECT_GE(ghosts, 4);
    for (const std::string& source : ghostKillers)
      EXPECT_TRUE(PlayerWeaponSources().count(source))
          << "a ghost fell to " << source << ", not to the player's weapons";

    // The crypt door lets the four keys into the boss crypt; its exit starts the boss room.
    EXPECT_EQ(Keys(), 4);
    auto* door = engine::FindObjectOfType<InteractableCrypt>();
    ASSERT_NE(door, nullptr);
    Use(*door, "the crypt door");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil(
        [&] {
          rsg = RsgController::Instance.get();
          return game.isCrypt && rsg && rsg->rsgEnd && !rsg->allPieces.empty();
        },
        2))
        << "the door opens the boss crypt";
    auto* bossExit = rsg->rsgEnd->GetComponent<InteractableCryptLeave>();
    ASSERT_NE(bossExit, nullptr);
    Use(*bossExit, "the boss crypt's exit", 0.01f);
    if (HasFatalFailure()) return;
    engine::Handle<GraveyardBossRoom> room = dynamic_cast<GraveyardBossRoom*>(rsg->roomBoss.get());
    ASSERT_TRUE(room);
    ASSERT_TRUE(RunUntil([&] { return room->gameObject().activeInHierarchy(); }, 2)) << "the boss room opens";

    // The fight: the player keeps every lamp lit, standing in a dark one's zone until it lights
    // (a lamp lit before the boss comes counts; the boss's darkness puts out those the player is not
    // in); once all four burn, the weapons, given a bonus scaled to the boss, beat it.
    ASSERT_EQ(room->lamps.size(), 4u);
    std::set<const BossLamp*> lit;
    int mostLit = 0;
    engine::Handle<BossLamp> standing;
    std::string killedBy;
    engine::Handle<Enemy> king;
    {
      Subscription<Enemy*, DamageContainer&> died(Enemy::A_EnemyDied, [&](Enemy* e, DamageContainer& dc) {
        if (e && e == king.get()) killedBy = dc.damageSource;
      });
      ASSERT_TRUE(RunUntil(
          [&] {
            if (!king && room->bossEnemy) king = room->bossEnemy;
            for (const engine::Handle<BossLamp>& l : room->lamps)
              if (l && l->isTurnedOn) lit.insert(l.get());
            if (king && room->lampCount == 4 && mostLit < 4) DamageBonus(0.02f * king->maxHp);
            mostLit = std::max(mostLit, room->lampCount);
            BossLamp* dark = nullptr;
            for (const engine::Handle<BossLamp>& l : room->lamps)
              if (l && !l->isTurnedOn) {
                dark = l.get();
                break;
              }
            const bool outside =
                standing && (Player().transform().position() - standing->transform().position()).magnitude() >
                                standing->zoneRadius;
            if (dark && (dark != standing.get() || outside)) {
              StandBefore(dark->transform().position(), 0.01f);
              standing = dark;
            }
            return room->isBossDefeated;
          },
          90))
          << "the Ghost King fell";
    }
    EXPECT_EQ(lit.size(), 4u) << "every lamp was lit";
    EXPECT_EQ(mostLit, 4) << "the four lamps burned together";
    ASSERT_TRUE(king);
    EXPECT_EQ(king->enemyData->enemyName, EEnemy::GhostKing);
    EXPECT_TRUE(PlayerWeaponSources().count(killedBy)) << "the Ghost King fell to " << killedBy;

    // The room's exit, open once the fight is over, takes the player back to the stage.
    engine::GameObject* leaveObject = room->interactableGhostBossLeave.get();
    ASSERT_NE(leaveObject, nullptr);
    engine::Handle<InteractableGhostBossLeave> leave =
        leaveObject->GetComponent<InteractableGhostBossLeave>();
    ASSERT_TRUE(leave);
    ASSERT_TRUE(RunUntil([&] { return leave->CanInteract(); }, 1)) << "the fight's end opens the exit";
    // The exit's alcove lies behind the metal gate, which slides open 3 s after the fight's end.
    ASSERT_TRUE(room->metalGate);
    EXPECT_FALSE(room->metalGate->isOpen);
    ASSERT_TRUE(RunUntil([&] { return room->metalGate->isOpen; }, 4)) << "the gate opens";
    Use(*leave, "the boss room's exit", 0.01f);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return !room || !room->gameObject().activeInHierarchy(); }, 2))
        << "the exit closes the room";
    EXPECT_FALSE(game.isCrypt);
    Vector3 back = Player().transform().position() - leave->teleportPosition;
    back.y = 0;
    EXPECT_LT(back.magnitude(), 1) << "the player is back on the stage, where the boss crypt's door stands";
    EXPECT_TRUE(!rsg || rsg->allPieces.empty()) << "the boss crypt is cleared";
    EXPECT_TRUE(Playing()) << "the stage plays on";
    hash = GameStateHash();
  }

  testsupport::TempFolder first, second;
};

TEST_F(GraveyardRunTest, TheCryptTheCoffinsTheBossRoomAndTheWayBackEndInOneStateTwiceWithOneSeed) {
  uint64_t a = 0, b = 0;
  PlayRun(first.path(), a);
  if (HasFatalFailure()) return;
  testsupport::EndRealBootTest();
  EncounterWindows::nextMapQueue.clear();
  PlayRun(second.path(), b);
  if (HasFatalFailure()) return;
  EXPECT_NE(a, 0u);
  EXPECT_EQ(FormatStateHash(a), FormatStateHash(b)) << "two runs with one seed ended apart";
}

}  // namespace
