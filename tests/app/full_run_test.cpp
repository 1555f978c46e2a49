// A whole run of the real program, headless and seeded: the boot, the content and the hooks, and a
// scripted player who buys a chest and takes its item, calls each stage's boss at its altar and
// kills it, takes the next-stage portal (the item and the gold go along), calls the last stage's
// final altar, fights the final boss through its pylon sets and ends the run at the final portal
// that shows after the boss's death, which records the finished tier and saves the progression. Played twice with one seed, both runs end in one state hash.
#include "app/state_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/item_data.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/final_boss_cinematic.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "interactables/chest_templates.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_chest.h"
#include "interactables/portals.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/save_manager.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/inventory/player_inventory.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/chest_window_ui.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/upgrade_picker.h"
#include "ui/hud/ui_manager.h"

namespace {

constexpr uint32_t kSeed = 24680;
// The top tier of a three-stage map: the first two stages show the next-stage portal, the last
// has the final altar.
constexpr int kTier = 2;

class FullRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    testsupport::EndRealBootTest();
    EncounterWindows::nextMapQueue.clear();
    MyRandom::random.reset();  // later tests seed it from the tick counter, as the program does
  }

  static void Frame() { engine::Engine::RunFrame(1.0 / 60); }
  // Frames until `done` holds, at most `seconds` of engine time; true when it held.
  static bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }
  // The stage plays and its player is there (not the last stage's, teleported away).
  static bool Playing() {
    return GameManager::Instance && GameManager::Instance->isPlaying && MyPlayer::Instance &&
           MyPlayer::Instance->gameObject().activeInHierarchy();
  }

  // Between the final fight's frames: a reward window (the weapons' kills level the player up) is
  // taken, and the player's shield, which takes any one hit whole, is kept up. The fight's own hits
  // are checked on their own; this run follows the fight's course, so the boss must not end it.
  static bool Tend() {
    UiManager* ui = UiManager::Instance.get();
    if (ui && ui->encounterWindows && ui->encounterWindows->encounterInProgress) TakeRewards();
    if (MyPlayer* p = MyPlayer::Instance.get(); p && p->inventory && p->inventory->playerHealth) {
      PlayerHealth& health = *p->inventory->playerHealth;
      health.shield = std::max(health.shield, 1.0e6f);
      health.hp = health.maxHp;
    }
    return true;
  }

  // The rewards the script earned take their first choice, one window at a time, so the next use
  // is not blocked by an open reward window: a level-up (the boss's experience) takes its first
  // offer, a chest window (the open chest a boss drops, picked up within the player's pickup range,
  // in the portal's second too, when it opens on the next stage) is opened and its item taken. Any
  // other window left open fails here, by name.
  static void TakeRewards() {
    EncounterWindows* queue = nullptr;
    for (int frame = 0; frame < 60 * 30; ++frame) {
      UiManager* ui = UiManager::Instance.get();
      queue = ui ? ui->encounterWindows.get() : nullptr;
      if (!queue || !queue->encounterInProgress) return;
      BaseEncounterWindow* active = queue->activeEncounterWindow.get();
      if (auto* screen = dynamic_cast<LevelupScreen*>(active);
          screen && screen->IsShown() && screen->upgradePicker && !screen->upgradePicker->offers.empty()) {
        screen->upgradePicker->OnOfferClicked(0);
        for (int i = 0; i < 3; ++i) Frame();
        continue;
      }
      if (auto* chest = dynamic_cast<ChestWindowUi*>(active); chest && chest->IsOpen()) {
        if (chest->b_take && chest->b_take->activeSelf()) {
          chest->TakeButton();
          for (int i = 0; i < 3; ++i) Frame();
          continue;
        }
        if (chest->b_open && chest->b_open->activeSelf()) chest->OpenButton();
      }
      Frame();
    }
    BaseEncounterWindow* left = queue ? queue->activeEncounterWindow.get() : nullptr;
    FAIL() << "a reward window stays open: " << (left ? left->gameObject().name() : std::string("none"));
  }

  // Puts an interactable just in front of the player, lets the detector hover it and uses it
  // as the player's Interact action does.
  static void Use(BaseInteractable& target, const char* what) {
    TakeRewards();
    if (::testing::Test::HasFatalFailure()) return;
    MyPlayer* player = MyPlayer::Instance.get();
    ASSERT_NE(player, nullptr) << what;
    target.transform().SetPosition(player->transform().position() + player->transform().forward() * 2.0f);
    engine::Physics::SyncTransforms();  // a collider that stood still until now follows the move
    // The stage's own objects near the spawn (chests, pots) step aside for the script's target.
    std::vector<engine::Handle<engine::GameObject>> aside;  // some may be gone by the use's end
    for (BaseInteractable* other : engine::FindObjectsOfType<BaseInteractable>())
      if (other != &target && other->gameObject().CompareTag("Interactable") &&
          (other->transform().position() - player->transform().position()).magnitude() < 12) {
        other->gameObject().SetTag("Untagged");
        aside.emplace_back(&other->gameObject());
      }
    auto* detector = player->GetComponent<DetectInteractables>();
    ASSERT_NE(detector, nullptr);
    ASSERT_TRUE(RunUntil([&] { return detector->currentInteractable.get() == &target; }, 0.5f))
        << what << " is hovered once in reach; hovered instead: "
        << (detector->currentInteractable ? detector->currentInteractable->gameObject().name() : std::string("nothing"));
    bool used = false;
    const auto token = DetectInteractables::A_Interacted.AddLambda([&](BaseInteractable*, bool result) { used = result; });
    detector->TryInteract();
    DetectInteractables::A_Interacted.RemoveToken(token);
    for (const engine::Handle<engine::GameObject>& other : aside)
      if (engine::GameObject* go = other.get()) go->SetTag("Interactable");
    ASSERT_TRUE(used) << what << " was used";
  }

  // The final-boss stage: the opening (bars, the meteor, the spawn portal, the boss's rise), then
  // the fight. The script stands in each surfaced pylon's zone until it is charged and strikes the
  // boss past each threshold and at last past its health; the final portal shows 10 s after the
  // boss left play.
  void FinalFight() {
    ASSERT_TRUE(RunUntil(
        [] { return MapController::IsFinalBossStage() && engine::FindObjectOfType<FinalFightController>(); },
        15))
        << "the final-boss stage loads";
    FinalFightController* fight = engine::FindObjectOfType<FinalFightController>();
    auto* opening = engine::FindObjectOfType<FianlBossCinematic>();
    ASSERT_NE(opening, nullptr);
    ASSERT_TRUE(RunUntil([&] { return GameManager::Instance && GameManager::Instance->cutscene; }, 1))
        << "the opening holds the player";
    EXPECT_FALSE(fight->boss) << "no boss before the opening calls it";
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(fight->boss); }, 9)) << "the boss spawns 7 s in";
    EXPECT_TRUE(FinalFightController::isFightingFinalBoss);
    ASSERT_TRUE(RunUntil(Playing, 10)) << "the spawn portal delivers the player";
    Enemy* boss = fight->boss.get();
    ASSERT_TRUE(RunUntil([&] { return boss->CanTakeDamage(); }, 5)) << "the boss has risen";

    auto hit = [&](float damage) {
      DamageContainer dc;
      dc.procCoefficient = 0;
      dc.damageSource = "Test";
      dc.damage = damage;
      dc.flags = DcFlags::BypassAll;
      dc.enemy = boss;
      boss->DamageExternal(dc);
    };
    for (float ratio : {0.7f, 0.45f, 0.2f}) {
      SCOPED_TRACE("a hit to " + std::to_string(ratio));
      ASSERT_TRUE(RunUntil([&] { return Tend() && boss->CanTakeDamage(); }, 2));
      const int phase = fight->currentPhase();
      hit(boss->hp - ratio * boss->maxHp);
      EXPECT_EQ(fight->currentPhase(), phase + 1);
      ASSERT_TRUE(fight->ArePylonsActive()) << "a pylon set rises";
      EXPECT_TRUE(boss->isInvulnerable);
      std::vector<engine::Handle<BossPylon>> set = fight->activePylons;
      for (const engine::Handle<BossPylon>& pylon : set) {
        ASSERT_TRUE(RunUntil([&] { return Tend() && pylon->moveTime >= 1; }, 3)) << "the pylon surfaces in 2 s";
        auto standIn = [&] {
          if (engine::Rigidbody* body = RunState::StagePlayerBody().get()) {
            body->SetPosition(pylon->transform().position() + engine::Vector3::up);
            body->SetVelocity(engine::Vector3::zero);
          }
          return Tend() && pylon->completed;
        };
        ASSERT_TRUE(RunUntil(standIn, 7)) << "standing in its zone charges it";
      }
      EXPECT_FALSE(fight->ArePylonsActive());
      EXPECT_FALSE(boss->isInvulnerable) << "the charged set ends the boss's shield";
    }
    EXPECT_EQ(fight->currentPhase(), 3);
    float releasedAt = -1;
    const auto token =
        FinalFightController::A_BossDefeated.AddLambda([&](bool) { releasedAt = MyTime::time; });
    ASSERT_TRUE(RunUntil(
        [&] {
          if (Enemy* e = fight->boss.get(); e && e->CanTakeDamage()) hit(e->hp * 10 + 1000);
          return fight->isBossDefeated();
        },
        15))
        << "the boss dies and leaves play";
    FinalFightController::A_BossDefeated.RemoveToken(token);
    EXPECT_FALSE(FinalFightController::isFightingFinalBoss);
    ASSERT_GE(releasedAt, 0);
    auto portalShown = [] {
      auto* p = engine::FindObjectOfType<InteractablePortalFinal>();
      return p && p->gameObject().activeInHierarchy();
    };
    EXPECT_FALSE(portalShown()) << "the final portal waits";
    ASSERT_TRUE(RunUntil([&] { return Tend() && portalShown(); }, 11)) << "the final portal shows 10 s after the release";
    EXPECT_NEAR(MyTime::time - releasedAt, 10, 0.1f);
  }

  // One run from a fresh data folder; its final state hash goes to `hash`.
  void PlayRun(const std::string& root, uint64_t& hash) {
    ASSERT_EQ(testsupport::BeginRealBootTest(root), "");
    engine::Random::InitState(kSeed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(static_cast<int>(kSeed));
    testsupport::StartRenderer(true, 640, 360);
    ASSERT_EQ(testsupport::StartInput(), "");
    testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    ASSERT_TRUE(RunUntil([] { return engine::Localization::isInitialized(); }, 2));
    ASSERT_TRUE(WindowRun::Start([] {
      std::string error;
      return StartTestRun("", kTier, "", {}, error);
    }));
    ASSERT_TRUE(RunUntil(Playing, 15)) << "the run's first stage did not start";
    ASSERT_TRUE(MapController::runConfig);
    ASSERT_EQ(MapController::runConfig->mapTierIndex, kTier);
    ASSERT_EQ(MapController::index, 0);
    engine::Engine::RunFrames(30);

    // The chest: bought with exactly its price plus 40, opened, its item taken; the price is paid
    // at the window's close.
    PlayerInventory& inventory = *MyPlayer::Instance->inventory;
    ASSERT_TRUE(UiManager::Instance && UiManager::Instance->encounterWindows);
    auto* window = dynamic_cast<ChestWindowUi*>(UiManager::Instance->encounterWindows->chestWindow.get());
    ASSERT_NE(window, nullptr);
    auto* chest = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal))->GetComponent<InteractableChest>();
    ASSERT_NE(chest, nullptr);
    const int price = chest->GetPrice();
    inventory.ChangeGold(price + 40 - static_cast<int>(inventory.gold()));
    Use(*chest, "the chest");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return window->b_open && window->b_open->activeSelf(); }, 2));
    window->OpenButton();
    ASSERT_NE(window->itemData, nullptr);
    const EItem item = window->itemData->eItem;
    ASSERT_TRUE(RunUntil([&] { return window->b_take->activeSelf(); }, 6)) << "the reveal offers Take";
    window->TakeButton();
    EXPECT_FALSE(window->IsOpen());
    EXPECT_FALSE(MyTime::paused);
    const int held = inventory.itemInventory->GetAmount(item);
    ASSERT_GE(held, 1);
    ASSERT_EQ(inventory.gold(), 40.0f) << "the price was paid at the close";

    // Each stage before the last: the altar's bosses die, its next-stage portal shows and takes the
    // player on with the item and the gold.
    for (int stage = 0; stage < kTier; ++stage) {
      SCOPED_TRACE("stage " + std::to_string(stage));
      auto* altar = engine::FindObjectOfType<InteractableBossSpawner>();
      ASSERT_NE(altar, nullptr) << "the stage has its boss altar";
      Use(*altar, "the boss altar");
      if (HasFatalFailure()) return;
      ASSERT_TRUE(altar->bossEnemies && !altar->bossEnemies->empty()) << "the stage's boss was summoned";
      // Each boss takes a hit past its hp and armour as soon as it has arrived.
      auto strike = [&] {
        for (const engine::Handle<Enemy>& boss : *altar->bossEnemies)
          if (Enemy* e = boss.get(); e && e->CanTakeDamage()) {
            DamageContainer dc;
            dc.procCoefficient = 0;
            dc.damageSource = "Test";
            dc.damage = e->hp * 10 + 1000;
            dc.flags = DcFlags::BypassAll;
            dc.enemy = e;
            e->DamageExternal(dc);
          }
        return altar->portal && altar->portal->activeSelf();
      };
      ASSERT_TRUE(RunUntil(strike, 10)) << "the portal shows once the bosses are gone; defeated "
                                        << altar->numBossesDefeated << ", left " << altar->bossEnemies->size();
      EXPECT_GE(altar->numBossesDefeated, 1);

      auto* portal = altar->portal->GetComponent<InteractablePortal>();
      ASSERT_NE(portal, nullptr);
      Use(*portal, "the portal");
      if (HasFatalFailure()) return;
      const float goldAtPortal = MyPlayer::Instance->inventory->gold();
      ASSERT_TRUE(RunUntil([stage] { return MapController::index == stage + 1 && Playing(); }, 15))
          << "the next stage loads";
      PlayerInventory& next = *MyPlayer::Instance->inventory;
      EXPECT_EQ(next.itemInventory->GetAmount(item), held) << "the item came along";
      EXPECT_GE(goldAtPortal, 40.0f);
      EXPECT_GE(next.gold(), goldAtPortal) << "the gold came along";
      engine::Engine::RunFrames(30);
    }

    // The map's last stage has the final altar in the boss altar's place: the final-boss stage
    // next, with its final portal.
    ASSERT_TRUE(MapController::IsLastStage());
    ASSERT_EQ(engine::FindObjectOfType<InteractableBossSpawner>(), nullptr);
    auto* finalAltar = engine::FindObjectOfType<InteractableBossSpawnerFinal>();
    ASSERT_NE(finalAltar, nullptr) << "the last stage has its final altar";
    Use(*finalAltar, "the final altar");
    if (HasFatalFailure()) return;
    FinalFight();
    if (HasFatalFailure()) return;
    auto* finalPortal = engine::FindObjectOfType<InteractablePortalFinal>();
    ASSERT_NE(finalPortal, nullptr) << "the final-boss stage shows its final portal";

    // The final portal wins the run; the records and the progression are written two seconds on.
    ASSERT_TRUE(SaveManager::Instance && SaveManager::Instance->progression);
    const std::string progressionFile = SaveManager::GetProgressionPath();
    std::filesystem::remove(progressionFile);
    Use(*finalPortal, "the final portal");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(progressionFile); }, 6)) << "the progression is saved";
    engine::Engine::RunFrames(60 * 4);
    EXPECT_TRUE(MyTime::paused) << "the run ended paused on its statistics";
    ASSERT_TRUE(MapController::currentMap);
    MapProgress& progress = SaveManager::Instance->progression->menuMeta.GetMapProgress(MapController::currentMap->eMap);
    EXPECT_TRUE(progress.IsTierCompleted(kTier));
    EXPECT_EQ(progress.GetNumTierRuns(kTier), 1) << "the win is one run of its tier";
    const float* fastest = progress.tierFastestTimes.Find(kTier);
    ASSERT_NE(fastest, nullptr) << "the tier-final stage's boss gave the tier a time";
    EXPECT_GT(*fastest, 0);
    hash = GameStateHash();
  }

  testsupport::TempFolder first, second;
};

TEST_F(FullRunTest, AChestTheBossThePortalAndTheFinalPortalEndInOneStateTwiceWithOneSeed) {
  uint64_t a = 0, b = 0;
  PlayRun(first.path(), a);
  if (HasFatalFailure()) return;
  testsupport::EndRealBootTest();
  EncounterWindows::nextMapQueue.clear();
  PlayRun(second.path(), b);
  if (HasFatalFailure()) return;
  EXPECT_NE(a, 0u);
  EXPECT_EQ(FormatStateHash(a), FormatStateHash(b)) << "two runs with one seed ended apart";
  std::printf("full-run-state-hash %s\n", FormatStateHash(a).c_str());
}

}  // namespace
